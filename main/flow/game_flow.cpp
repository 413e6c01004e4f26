// The game-flow manager's step chain and the front end's first step.
#include "main/flow/game_flow.h"

#include "data/dal_manager.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/system_screens.h"
#include "main/flow/global_loading.h"
#include "main/main_loop.h"
#include "sim/sim/sim_system.h"
#include "world/track_streamer.h"

GameFlowManager TheGameFlowManager;

void GameFlowManager::Service() {
    while (mStep) {
        Step step = mStep;
        int parameter = mParameter;
        mStep = nullptr;
        mParameter = 0;
        mStepName = nullptr;
        step(parameter);
        if (mStep == step) break; // a step that reschedules itself polls once per frame
    }
    CheckForDemoDiscTimeout();
}

void GameFlowManager::SetSingleFunction(Step step, int parameter, const char* name) {
    mStep = step;
    mParameter = parameter;
    mStepName = name;
}

void GameFlowManager::LoadFrontend() {
    if (FEManager::mInstance && FEManager::mInstance->mStartMode == 1) MiniMainLoop();
    ShowStrapScreenUntilDone();
    PopBootLoadingScreen("LoadFrontend");
    SetSingleFunction(&BeginGameFlowLoadingFrontEnd, 0, "LoadingFrontEnd");
}

void BeginGameFlowLoadingFrontEnd(int) { TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_FRONTEND); }

namespace {
bool sLoadingBarUp = false;
}

// The bar's package ("trackStreamerLoading.fng", pushed without control) waits
// for the front-end engine's package stack; the pause requests go out now.
void HandleTrackStreamerLoadingBar() {
    if (!sLoadingBarUp) {
        if (Sim::GetState() == Sim::kStateRunning && !TheGameFlowManager.IsInFrontend() &&
            TheTrackStreamer.CheckLoadingBar()) {
            sLoadingBarUp = true;
            DALPauseStates::RequestPause(false);
        }
    } else if (!TheTrackStreamer.CheckLoadingBar()) {
        sLoadingBarUp = false;
        DALPauseStates::RequestUnPause();
    }
}
