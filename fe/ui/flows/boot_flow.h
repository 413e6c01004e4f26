// The boot flow, the first flow the front end runs: a list of nodes walked
// in order, each a plain state, a screen or a movie with its own timer,
// time-out and skip rule: the black screen, the optional language choice,
// the memory-card check, the maker's bumper, the Home menu's lock-out
// released, the attract movie, the splash with its press-start prompt
// (attract again after 30 s idle) and the boot-up save check.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "sim/iface/unplug_error_allowable.h"

// Starts a movie as a package holding that movie object would (its end
// arrives as FEStateManager::MovieComplete); installed by the program.
// Empty: every movie counts as finished at once.
inline void (*gFEStartMovie)(const char* movie) = nullptr;
// The development setting SkipFEBootFlow; empty: false.
inline bool (*gFESkipBootFlow)() = nullptr;

// What the boot and main-menu flows ask of the layers around them,
// installed by the program. Every entry may be empty (as noted).
struct FEFlowCalls {
    // The memory-card flow of an entry point (the saved data's front end);
    // empty: a flow that hands back at once with 1.
    FEStateManager* (*mCreateMemcardFlow)(FEStateManager* parent, int entryPoint) = nullptr;
    // The hub map flow of an entry point (the career front end); empty: one
    // that hands back at once with 1.
    FEStateManager* (*mCreateHubMapFlow)(FEStateManager* parent, int entryPoint) = nullptr;
    // The options flow; empty: the front end's own.
    FEStateManager* (*mCreateOptionsFlow)(FEStateManager* parent, int entryPoint) = nullptr;
    bool (*mShowLanguageSelect)() = nullptr; // BuildRegion::ShowLanguageSelect; empty: false
    void (*mSetMovieLooping)(bool looping) = nullptr;
    void (*mExitTheGame)() = nullptr;                          // sets ExitTheGameFlag
    void (*mLoadingScreenOn)(int request, int direction) = nullptr; // fires ELoadingScreenOn
    bool (*mSkipCareerIntro)() = nullptr;                       // the setting SkipCareerIntro; empty: false
    // The front end's strap notice shows over the black screen (the
    // development setting ShowStrapNotice); empty: false.
    bool (*mShowStrapNotice)() = nullptr;
};
inline FEFlowCalls gFEFlowCalls;

// A least form of a child flow another part of the front end brings: it
// hands back at once with its exit code.
class FEExitAtOnceFlow : public FEStateManager {
public:
    FEExitAtOnceFlow(FEStateManager* parent, int exitCode, const char* name)
        : FEStateManager(parent), mCode(exitCode), mName(name) {}
    const char* GetFlowName() const override { return mName; }
    void Start() override { Exit(mCode, false); }

private:
    int mCode;
    const char* mName;
};

// The memory-card flow of an entry point, or its least form when the program
// installed none.
inline FEStateManager* FECreateMemcardFlow(FEStateManager* parent, int entryPoint) {
    return gFEFlowCalls.mCreateMemcardFlow ? gFEFlowCalls.mCreateMemcardFlow(parent, entryPoint)
                                           : new FEExitAtOnceFlow(parent, 1, "FEMemcardStateManager");
}

struct FEBootFlowStateParameters {
    bool mIsMovie = false;
    bool mCanSkip = false;
    float mSkipDelay = 0.0f; // seconds; nonzero: skippable once run this long
    int mScreenState = 0;
    int mTimeOut = 0; // seconds; -1 never
    const char* mName = nullptr;
    bool mIsScreen = false;
};

class FEBootFlowState : public bTNode<FEBootFlowState> {
public:
    static constexpr int kUnset = 0x7FFFFFFF;
    FEBootFlowState(int nodeState, const FEBootFlowStateParameters& p);
    virtual ~FEBootFlowState() = default;
    virtual bool CanSkip() const;
    // Once past its time-out (never for -1): the timer is cleared and true.
    virtual bool HasTimedOut();
    virtual void StartTimer();
    float Elapsed() const;

    char mName[256] = {};
    bool mCanSkip, mIsMovie, mIsScreen;
    float mSkipDelay;
    int mNodeState, mScreenState, mTimeOut;
    int mTimerStart = kUnset; // ticks of the wall clock, 1/4000 s
};

class FEBootFlowStateManager : public FEStateManager, public IUnplugErrorAllowable {
public:
    // Node and flow states.
    enum : int {
        kEnd = -1, kAttract = 0, kBootCheck = 1, kBlackScreen = 2, kStartupCheck = 3, kControllerCheck = 4,
        kBumper = 5, kStrapNotice = 6, kHomeRelease = 7, kLanguage = 8, kSplash = 10, kBootCheckRunning = 12, kBlackScreenShown = 13,
        kStartupCheckRunning = 14, kNoControllerDialog = 15, kLanguageShown = 16, kSplashShown = 17, kStrapNoticeShown = 18,
        kMoviePlaying = 23,
    };
    static constexpr float kSplashPromptDelay = 4.0f, kSplashIdle = 30.0f, kScreenTimeout = 3.0f;
    static constexpr unsigned kStartupLockout = 1;
    static constexpr u32 kNoControllerText = 0x6ACFD225;

    FEBootFlowStateManager(FEStateManager* parent, int entryPoint);
    ~FEBootFlowStateManager() override;
    // The platform's flow (its middle nodes).
    static FEBootFlowStateManager* CreateInstance(FEStateManager* parent, int entryPoint);
    const char* GetFlowName() const override { return "FEBootFlowStateManager"; }
    static FEBootFlowStateManager* sInstance;
    // Each front-end update: nothing now (the nodes run on screen ticks); kept for the manager.
    static void Update() {}

    bool IsUnplugMessageAllowed() override { return mUnplugAllowed; }
    virtual void AddState(int state, int timeOut, bool canSkip);
    virtual void AddScreenState(int state, const char* package, int timeOut, bool canSkip, int screenState, float skipDelay);
    virtual void AddMovieState(int state, const char* movie, int timeOut, bool canSkip, int screenState, float skipDelay);
    virtual void AddMovieState(int state, const char* movie, bool canSkip, int screenState, float skipDelay) {
        AddMovieState(state, movie, -1, canSkip, screenState, skipDelay);
    }
    virtual void BuildLanguageList();
    virtual int CalculateLastJoyEventTime();
    virtual void CheckForScreenTimeout();
    virtual void CheckForNextScreen();
    virtual bool DoControllerCheck() { return false; }
    virtual FEBootFlowState* FindAttractNode();
    virtual float GetScreenTimeoutValue() const { return kScreenTimeout; }
    virtual void JumpToAttract();
    virtual void PopToNextState();
    virtual void GotoNextState();
    virtual void InitStateList() = 0;

    void Start() override;
    bool HandleIsGameMode(int mode) const override { return mode == 13; }
    void HandleStateChange() override;
    void HandleScreenTick() override;
    void HandlePadStart() override;
    void HandlePadAccept() override;
    void HandleButtonPressed(u32) override;
    void HandleOptionSelected(u32 option, int button) override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleMovieStarted() override;
    void HandleMovieComplete() override;
    void HandleChildFlowDone(int exitCode) override;
    void HandleShowDialog() override;
    void HandleLTrigger() override {}
    void HandleRTrigger() override {}

    // The node states in list order (tests and traces).
    int CountNodes() const { return mNodes.CountElements(); }
    int NodeState(int i) { return mNodes.GetNode(i)->mNodeState; }
    FEBootFlowState* GetCurrentNode() const { return mCurrent; }
    bool IsBootCheckDone() const { return mMemcardCheckDone; }
    bool IsBlackPolyShown() const { return mBlackPolyShown; }

protected:
    static int Now();
    void EnterNode();
    void UpdateBlackPoly();
    void Advance(bool pop);
    void PlayMovie(FEBootFlowState* node, int state);
    static int Updates(); // the front-end manager's updates so far
    int mMovieStart = 0;  // the updates when the movie started
    bool mMovieEnded = false; // the movie ended: the next update's tick moves on
    int mMovieEndUpdate = 0;

    int mLastActivity = FEBootFlowState::kUnset;
    bTList<FEBootFlowState> mNodes; // owned
    FEBootFlowState* mAttract = nullptr;
    FEBootFlowState* mCurrent = nullptr;
    bool mMemcardCheckDone = false;
    bool mBlackPolyShown = true;
    bool mUnplugAllowed = false;
};

class WiiBootFlowStateManager : public FEBootFlowStateManager {
public:
    using FEBootFlowStateManager::FEBootFlowStateManager;
    void InitStateList() override;
};
