// The streaming positions. No track sections exist to load yet, so the service
// steps have nothing to do and loading is always complete.
#include "world/track_streamer.h"

#include "sim/iface/world_calls.h"

// Keeps a small table of streaming positions, each with its own set flag, and hooks it up to the
// simulation. During static initialization a lambda fills entries of the simulation's world call
// table, which forward to the one global streamer and, while one exists, to the grid maker.
WGridMaker* WGridMaker::fgGridMaker = nullptr;
TrackStreamer TheTrackStreamer;

void TrackStreamer::ClearStreamingPositions() {
    // Only the flags drop; the old positions stay readable, so ask HasStreamingPosition before
    // trusting GetStreamingPosition.
    for (bool& set : mSet) set = false;
}

void TrackStreamer::SetStreamingPosition(int index, const bVector3* position) {
    // A bad index or null leaves position and flag as they were.
    if (index < 0 || index >= kMaxStreamingPositions || position == nullptr) return;
    mPositions[index] = *position;
    mSet[index] = true;
}

bool TrackStreamer::HasStreamingPosition(int index) const {
    return index >= 0 && index < kMaxStreamingPositions && mSet[index];
}

void TrackStreamer::ServiceGameState() {}
void TrackStreamer::ServiceNonGameState() {}
void TrackStreamer::BlockUntilLoadingComplete() {}
bool TrackStreamer::CheckLoadingBar() const { return false; }

namespace {
const bool sInstalled = [] {
    Sim::WorldCalls& c = Sim::gWorldCalls;
    c.mSetGridStart = [](const UMath::Vector3& position) {
        if (WGridMaker::fgGridMaker != nullptr) WGridMaker::fgGridMaker->SetStartPos(position);
    };
    c.mClearStreamingPositions = [] { TheTrackStreamer.ClearStreamingPositions(); };
    c.mSetStreamingPosition = [](int index, const UMath::Vector3& p) {
        // A local is enough here, since SetStreamingPosition copies the value before it returns.
        const bVector3 position(p.x, p.y, p.z);
        TheTrackStreamer.SetStreamingPosition(index, &position);
    };
    c.mServiceGameState = [] { TheTrackStreamer.ServiceGameState(); };
    c.mServiceNonGameState = [] { TheTrackStreamer.ServiceNonGameState(); };
    c.mBlockUntilLoadingComplete = [] { TheTrackStreamer.BlockUntilLoadingComplete(); };
    return true;
}();
} // namespace
