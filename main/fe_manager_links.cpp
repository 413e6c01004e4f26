// The front-end manager and its bundle flows wired to the game: the
// development settings it starts by, the game flow's state and unloads, the
// loading screen's off event, the wall-clock tick counter, pad wheels and
// the resource files its bundle flows load; the general flows' quit, loading
// screen and career-intro setting.
#include "fe/ui/fe_bundle_flow.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/boot_flow.h"
#include "gameplay/career/kerbline_game.h"
#include "input/input_device.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/real_time.h"
#include "script/api/presentation_events.h"
#include "world/track/track_streamer.h"

namespace {

const bool sInstalled = [] {
    FEManagerCalls& c = gFEManagerCalls;
    c.mSkipFE = [] { return SkipFE != 0; };
    c.mGameFlowState = [] { return int(TheGameFlowManager.GetState()); };
    c.mUnloadFrontend = [] { TheGameFlowManager.UnloadFrontend(); };
    c.mUnloadTrack = [] { TheGameFlowManager.UnloadTrack(); };
    c.mLoadingScreenOff = [](int request) { ScriptApi::FireEvent<ScriptApi::ELoadingScreenOff>(request); };
    c.mRealTimer = [] { return RealTimer.GetPackedTime(); };
    c.mIsJoystickTypeWheel = &IsJoystickTypeWheel;

    FEFlowCalls& f = gFEFlowCalls;
    f.mExitTheGame = [] { ExitTheGameFlag = 1; };
    f.mLoadingScreenOn = [](int request, int direction) {
        ScriptApi::FireEvent<ScriptApi::ELoadingScreenOn>(request, direction);
    };
    f.mSkipCareerIntro = [] { return SkipCareerIntro; };

    FEBundleLoaderCalls& b = gFEBundleLoader;
    b.mMakeSpaceInPool = [](int size) {
        TheTrackStreamer.MakeSpaceInPool(size, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
    };
    b.mLoad = [](const char* name, int type, void (*done)(void*)) -> void* {
        if (type == FEBundleStateManager::kPoolFileType) {
            ResourceFile* f = CreateResourceFile(name, type, 0);
            if (!f) return nullptr;
            f->SetAllocationParams(FEBundleStateManager::kAllocationFlags, name);
            f->BeginLoading(done, nullptr);
            return f;
        }
        return LoadResourceFile(name, type, 0, done, nullptr);
    };
    b.mUnload = [](void* file) { UnloadResourceFile(static_cast<ResourceFile*>(file)); };
    return true;
}();

} // namespace
