// The game-flow manager: loading is written as chains of plain step
// functions, one pending at a time, run from the frame's game-flow service.
// A step that schedules a different step has it run in the same service; a
// step that reschedules itself polls once per frame. The loading chains of
// the front end and the race regions build on this.
#pragma once

enum GameFlowState {
    GAMEFLOW_STATE_NONE = 0,
    GAMEFLOW_STATE_LOADING_FRONTEND = 1,
    GAMEFLOW_STATE_UNLOADING_FRONTEND = 2,
    GAMEFLOW_STATE_IN_FRONTEND = 3,
    GAMEFLOW_STATE_LOADING_REGION = 4,
    GAMEFLOW_STATE_LOADING_TRACK = 5,
    GAMEFLOW_STATE_RACING = 6,
    GAMEFLOW_STATE_UNLOADING_TRACK = 7,
    GAMEFLOW_STATE_UNLOADING_REGION = 8,
};

class GameFlowManager {
public:
    typedef void (*Step)(int parameter);

    // Runs pending steps (above), then CheckForDemoDiscTimeout.
    void Service();
    void CheckForDemoDiscTimeout() {}
    // Replaces whatever is pending; name is a constant text for reports.
    void SetSingleFunction(Step step, int parameter, const char* name);
    bool IsPending() const { return mStep != nullptr; }
    const char* GetPendingName() const { return mStepName; }

    // Shows the wrist-strap screen until it is done (reduced frames), then
    // schedules "LoadingFrontEnd".
    void LoadFrontend();

    GameFlowState GetState() const { return mState; }
    void SetState(GameFlowState state) { mState = state; }
    bool IsInFrontend() const { return mState == GAMEFLOW_STATE_IN_FRONTEND; }
    bool IsInGame() const { return mState == GAMEFLOW_STATE_RACING; }

private:
    Step mStep = nullptr;
    int mParameter = 0;
    const char* mStepName = nullptr;
    GameFlowState mState = GAMEFLOW_STATE_NONE;
};

extern GameFlowManager TheGameFlowManager;

// The first step of the front end's loading chain: the state says the front end is loading.
void BeginGameFlowLoadingFrontEnd(int);

// Every frame: raises the streaming loading bar (with a pause request) while a
// running simulation outside the front end waits for sections, lowers it after.
void HandleTrackStreamerLoadingBar();
