// The game-flow manager: the single scheduler that moves the program between
// the front end and a race region. Loading is written as chains of plain step
// functions, one pending at a time, run from the frame's game-flow service. A
// step that schedules a different step has it run in the same service; a step
// that reschedules itself polls once per frame; a step that waits for a
// callback leaves nothing pending and the callback goes on.
#pragma once

class ResourceFile;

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
    // Replaces whatever is pending and clears the waiting flag; name is a constant text for reports.
    void SetSingleFunction(Step step, int parameter, const char* name);
    void SetSingleFunction(Step step, const char* name, int parameter = 0) { SetSingleFunction(step, parameter, name); }
    void SetWaitingForCallback(const char* name, int subStep);
    void ClearWaitingForCallback() { mWaiting = false; }
    bool IsPending() const { return mStep != nullptr; }
    const char* GetPendingName() const { return mStepName; }
    bool IsWaiting() const { return mWaiting; }
    const char* GetAwaitedName() const { return mAwaitedName; }
    int GetAwaitedStep() const { return mAwaitedStep; }

    void LoadFrontend();
    void UnloadFrontend();
    void LoadTrack();
    void UnloadTrack();
    void ReloadTrack();
    bool IsPaused() const;

    GameFlowState GetState() const { return mState; }
    void SetState(GameFlowState state);
    bool IsInFrontend() const { return mState == GAMEFLOW_STATE_IN_FRONTEND; }
    bool IsInGame() const { return mState == GAMEFLOW_STATE_RACING; }

    // Called with every state set (development reports, tests); null: none.
    typedef void (*StateListener)(GameFlowState state);
    static StateListener SetStateListener(StateListener listener);

private:
    Step mStep = nullptr;
    int mParameter = 0;
    const char* mStepName = nullptr;
    const char* mLastReported = nullptr; // a polling step is reported once
    bool mWaiting = false;
    const char* mAwaitedName = nullptr;
    int mAwaitedStep = 0;
    GameFlowState mState = GAMEFLOW_STATE_NONE;
};

extern GameFlowManager TheGameFlowManager;

// The loader of a race region: the in-game bundles and the track bundle.
class RegionLoader {
public:
    void BeginLoading();
    static void LoadHandler(void* self);
    void FinishedLoading();
    void Unload();

    int mSubStep = 0;
    ResourceFile* mInGameA = nullptr;
    ResourceFile* mInGameB = nullptr;
    ResourceFile* mTrack = nullptr;
};
extern RegionLoader TheRegionLoader;

class TrackLoader {
public:
    void BeginLoading();
    void LoadHandler();
    void Unload();
    static void InitTopologyAndSceneryGroups();
    static void CloseTopologyAndSceneryGroups();

    int mSubStep = 0;
};
extern TrackLoader TheTrackLoader;

// The steps of the chains, by their names in reports.
void BeginGameFlowLoadingFrontEnd(int);
void GameFlowLoadingFrontEndPart1(void*);
void GameFlowLoadingFrontEndPart2(void*);
void GameFlowLoadingFrontEndPart3(void*);
void GameFlowLoadingFrontEndPart4(void*);
void LoadFrontEndRegion();
void WaitForFESimulation(int);
void GameFlowLoadingFrontEndPart5(int);
void DelayWaitForLoadingScreen(int);
void EndGameFlowLoadingFrontEnd(int);
void BeginGameFlowUnloadingFrontEnd(int);
void BeginGameFlowLoadRegion(int);
void BeginGameFlowLoadTrack(int);
void BeginWorldLoad(int);
void WaitForSimulation(int);
void FinishedGameLoading(int);
// next 0: the front end follows; 1: the same region again; other values: nothing.
void BeginGameFlowUnloadTrack(int next);

// Car pool and frame buffers for the coming region, reallocated only when either changes.
void ReconfigureMemory(bool splitScreen);
bool IsRaceSplitScreen();

// Copies name to out (outSize bytes, always terminated); a separate time-of-day
// file is never needed on this platform, so the name stays unchanged. False
// when the name does not fit.
bool GetTODFilename(int timeOfDay, const char* name, char* out, int outSize);
// "TRACKS\<pattern with the loaded track's directory name>": built bounded;
// a track without a record or with an unterminated or overlong name stops with a message.
void BuildTrackFilename(const char* pattern, char* out, int outSize);

void EnableBarrierSceneryGroup(const char* name, bool flag);
void InitTopologyAndSceneryGroups();
void CloseTopologyAndSceneryGroups();

// Every frame: raises the streaming loading bar (with a pause request) while a
// running simulation outside the front end waits for sections, lowers it after.
void HandleTrackStreamerLoadingBar();
extern bool TrackStreamerLoadingBarUp;
extern void* InGameMemoryFile;

void EnterGameplay();
void ExitGameplay();
void EnterRaceActivity();
void ExitRaceActivity();

// The demo play timer: not counted while regions load.
class DemoDiscManager {
public:
    void SuspendPlayTimer();
    void ResumePlayTimer();
    void SetEndReason(int) {}
    float GetPlaySeconds() const { return mPlaySeconds; }

private:
    unsigned mPlayStart = 0; // ticker at the start; 0 when unset
    float mPlaySeconds = 0.0f;
    [[maybe_unused]] float mSecond = -1.0f;
    [[maybe_unused]] short mValue = 10;
};
extern DemoDiscManager TheDemoDiscManager;

// Unloads whatever region is loaded when the program leaves (not the console's
// way: it never leaves; here the run ends and memory is handed back).
void UnloadRegionsForExit();
