// The world's calls into the game flow and the main loop: resource servicing
// and delayed callbacks for the track streamer, the racing state, the
// wall-clock frame, world time and the SkipFE start settings.
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/real_time.h"
#include "world/track/track_streamer.h"
#include "world/world_object.h"

namespace {

const bool sInstalled = [] {
    TrackStreamerHooks& t = gTrackStreamerHooks;
    t.ServiceResourceLoading = &ServiceResourceLoading;
    t.SetDelayedResourceCallback = [](void (*fn)(void*), void* param) { SetDelayedResourceCallback(fn, param, false); };
    t.IsRacing = [] { return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING; };
    t.GetWallClockFrame = [] { return RealLoopCounter; };

    WorldObjectHooks& w = gWorldObjectHooks;
    w.ResetWorldTime = &ResetWorldTime;
    w.SetWorldLoopCounter = [](int value) { WorldLoopCounter = value; };
    w.IsSkipFE = [] { return SkipFE != 0; };
    w.GetSkipFEOverrideStartPosition = [](UMath::Vector3& render) {
        render = UMath::Vector3{SkipFEOverrideStartPosition[0], SkipFEOverrideStartPosition[1], SkipFEOverrideStartPosition[2]};
        return true;
    };
    return true;
}();

} // namespace
