// The car subsystem's view of the program above it: the game flow, the track streamer and resource files.
#include "cars/car_hooks.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/main_loop.h"
#include "world/track/track_streamer.h"

namespace {

const bool sInstalled = [] {
    gCarHooks.mGameFlowState = [] { return static_cast<int>(TheGameFlowManager.GetState()); };
    gCarHooks.mTrackMakeSpaceInPool = [](int bytes) {
        return TheTrackStreamer.MakeSpaceInPool(bytes, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
    };
    gCarHooks.mLoadResidentFile = [](const char* name) {
        return LoadResourceFile(name, 6, 0, nullptr, nullptr) != nullptr;
    };
    gCarHooks.mUpdateEssentials = [] { UpdateEssentials(); };
    return true;
}();

} // namespace
