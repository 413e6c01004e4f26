// The game-flow manager's step chain and the front end's first step.
#include "main/flow/game_flow.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/system_screens.h"
#include "main/flow/global_loading.h"
#include "main/main_loop.h"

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

// The streaming loading bar is raised only while the player is outside the
// loaded area and sections are loading; no track sections stream yet, so it
// never goes up.
void HandleTrackStreamerLoadingBar() {}
