// The simulation's calls into the track streamer (streaming position and
// services) and the streamer's call into the collision grid's start position.
#include "world/grid_maker.h"

#include "sim/iface/world_calls.h"
#include "world/track/track_streamer.h"


namespace {
// The lambda runs once, during static initialisation, to fill in the function pointers; the bool
// exists only to give it a place to run.
const bool sStreamCallsInstalled = [] {
    Sim::WorldCalls& c = Sim::gWorldCalls;
    // Without a grid maker the position is dropped, so the call may come before one exists.
    c.mSetGridStart = [](const UMath::Vector3& position) {
        if (WGridMaker::fgGridMaker != nullptr) WGridMaker::fgGridMaker->SetStartPos(position);
    };
    c.mClearStreamingPositions = [] { TheTrackStreamer.ClearStreamingPositions(); };
    c.mSetStreamingPosition = [](int index, const UMath::Vector3& p) {
        const bVector3 position(p.x, p.y, p.z);
        TheTrackStreamer.SetStreamingPosition(index, &position);
    };
    c.mServiceGameState = [] { TheTrackStreamer.ServiceGameState(); };
    c.mServiceNonGameState = [] { TheTrackStreamer.ServiceNonGameState(); };
    c.mBlockUntilLoadingComplete = [] { TheTrackStreamer.BlockUntilLoadingComplete(); };
    // The opposite direction: the streamer passes a position to the grid maker, converted from
    // bVector3 to the simulation's vector type with the same null check.
    gTrackStreamerHooks.SetGridStartPos = [](const bVector3& p) {
        if (WGridMaker::fgGridMaker != nullptr) WGridMaker::fgGridMaker->SetStartPos(UMath::Vector3{p.x, p.y, p.z});
    };
    return true;
}();
} // namespace
