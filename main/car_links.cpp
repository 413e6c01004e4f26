// The car subsystem's view of the program above it: the game flow and the track streamer.
#include "cars/car_hooks.h"
#include "main/flow/game_flow.h"
#include "world/track/track_streamer.h"

namespace {

const bool sInstalled = [] {
    gCarHooks.mGameFlowState = [] { return static_cast<int>(TheGameFlowManager.GetState()); };
    gCarHooks.mTrackMakeSpaceInPool = [](int bytes) {
        return TheTrackStreamer.MakeSpaceInPool(bytes, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
    };
    return true;
}();

} // namespace
