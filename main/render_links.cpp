// The renderer's view of the program above it: the game flow, the main loop's
// clocks and video mode, and the front end's screens.
#include "fe/ui/fe_manager.h"
#include "fe/ui/system_screens.h"
#include "main/flow/game_flow.h"
#include "main/real_time.h"
#include "render/engine/render_hooks.h"

namespace {

const bool sInstalled = [] {
    RenderHooks& h = gRenderHooks;
    h.mGameFlowState = [] { return static_cast<int>(TheGameFlowManager.GetState()); };
    h.mVideoMode = &GetVideoMode;
    h.mFrameLoopCounter = [] { return RealLoopCounter; };
    h.mWallClockTimer = [] { return static_cast<unsigned>(RealTimer.GetPackedTime()); };
    h.mWorldTimer = [] { return static_cast<unsigned>(WorldTimer.GetPackedTime()); };
    h.mStrapScreenUp = [] { return WiiStrapScreen::mObj != nullptr && WiiStrapScreen::mObj->mShowing; };
    h.mRenderFrontEnd = [] {
        if (FEManager::mInstance) FEManager::mInstance->Render();
    };
    h.mHomeMenuExists = [] { return WiiHomeMenu::mObj != nullptr; };
    return true;
}();

} // namespace
