// The front end's flows: small state machines that own the screens they push
// and run at most one child flow each. The root is the front-end manager;
// the deepest flow whose child is absent or finished reacts to input and to
// the screens' notifications. A flow changes screens by queuing package
// commands on the engine host and by sending the package in control a leave
// message, whose exit script ends with "EXIT_COMPLETE".
#pragma once
#include "foundation/base/list.h"
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

class MenuScreen;

// One remembered choice: the option chosen in a state.
struct FEStateOption : public bTNode<FEStateOption> {
    FEStateOption(int state, u32 hash) : mState(state), mOptionHash(hash) {}
    int mState;
    u32 mOptionHash;
};

// Set while a movie may be skipped whatever the flow said (a timed-out
// attract loop); read by GetCanSkipMovie.
extern int gSkipMovieFromTimeOut;

class FEStateManager {
public:
    enum ePadButton : int {
        kPadButton0 = 0,
        kPadButton9 = 9,
        kLTrigger = 10,
        kRTrigger = 11,
        kAccept = 12,
        kStart = 13,
        kGenericButton = 14,
        kNone = 15,
    };
    enum eTransition : int { kIdle = 0, kDialog = 1, kExiting = 3, kFinished = -1 };
    static constexpr int kPackageNameSize = 128;

    explicit FEStateManager(FEStateManager* parent);
    FEStateManager(FEStateManager* parent, int entryPoint);
    virtual ~FEStateManager();
    FEStateManager(const FEStateManager&) = delete;
    FEStateManager& operator=(const FEStateManager&) = delete;

    // ---- Virtual entry points: each passes through every flow of the chain ----
    virtual void OnEvent(int event);
    virtual int OnNotifySound(u32 message, int trigger);
    virtual void OnPadButton(int button);
    virtual void OnPadButtonRelease(int button); // a button, or an object's hash (above 11)
    virtual void OnRefresh();
    virtual void OnScreenConstructed(MenuScreen* screen);
    virtual void OnScreenDestructed();
    virtual void OnScreenTick();
    virtual void SetCanSkipMovie(bool canSkip) { mCanSkipMovie = canSkip; }
    virtual bool GetCanSkipMovie() const;
    virtual void Start() = 0;
    virtual void SetInitialOption(MenuScreen* screen);
    // The flow's class name, for the trace.
    virtual const char* GetFlowName() const { return "FEStateManager"; }

    // ---- Handlers: what a derived flow overrides; every default does nothing ----
    virtual void HandleAnimationLoaded() {}
    virtual void HandleAutosave() {}
    virtual void HandleButtonPressed(u32) {}
    virtual void HandleButtonReleased(u32) {}
    virtual void HandleButtonHighlight(u32) {}
    virtual void HandleChildFlowStart() {}
    virtual void HandleChildFlowDone(int) {}
    virtual void HandleEasterEggActivated(int) {}
    virtual void HandleEnterComplete() {}
    virtual void HandleEnterStarted() {}
    virtual void HandleShowScreen() {}
    virtual void HandleHideScreen() {}
    virtual void HandleEvent(int) {}
    virtual void HandleExitAll() {}
    virtual void HandleExitComplete() {}
    virtual void HandleFlowDone() {}
    virtual bool HandleIsGameMode(int) const { return false; }
    virtual void HandleMouseChanged() {}
    virtual void HandleMouseWheelDown() {}
    virtual void HandleMouseWheelUp() {}
    virtual void HandleMovieComplete() {}
    virtual void HandleMovieStarted() {}
    // The trigger to play for a screen's sound notification; -1 plays nothing.
    virtual int HandleNotifySound(u32, int trigger) { return trigger; }
    virtual void HandleOnlineDisconnect() {}
    virtual void HandleOnlineGameDisconnect() {}
    virtual void HandleOptionHighlighted(u32) {}
    virtual void HandleOptionSelected(u32, int) {}
    virtual void HandlePackageDestructed() {}
    virtual void HandlePadAccept() {}
    virtual void HandlePadBack() {}
    virtual void HandlePadDown() {}
    virtual void HandlePadButton(int) {}        // buttons 0-9 (one handler, by number)
    virtual void HandlePadButtonRelease(int) {} // likewise
    virtual void HandleLTrigger() {}
    virtual void HandleLTriggerRelease() {}
    virtual void HandlePadLeft(u32) {}
    virtual void HandlePadUp() {}
    virtual void HandlePadRight(u32) {}
    virtual void HandlePadStart() {}
    virtual void HandlePadQuit() {}
    virtual void HandleRefresh() {}
    virtual void HandleRTrigger() {}
    virtual void HandleRTriggerRelease() {}
    virtual void HandleScreenConstructed(MenuScreen*) {}
    virtual void HandleScreenDestructed() {}
    virtual void HandleScreenTick() {}
    virtual void HandleScreenTimeout() {}
    virtual void HandleShowDialog() {}
    virtual void HandleSignInComplete() {}
    virtual void HandleStateChange() {}
    virtual void HandleWidgetValueChanged(u32, float) {}

    // ---- Construction and ownership ----
    // deferred: the child is deleted when the event queue runs (it may be on
    // the call stack now); else at once. The flow forgets it either way.
    void DeleteChildManagers(bool deferred);
    void SetChildManager(FEStateManager* child);
    void StartChildManager();
    void PushChildManager(FEStateManager* child, int state);
    void SwitchChildManager(FEStateManager* child, int state, int popCount);

    // ---- State and screen changes ----
    void ChangeState(int state);
    void SetNextState(int state);
    void Push(const char* package, int state);
    void PopBack(int state);
    void PopForward(int state);
    void Switch(const char* package, u32 message, int state, int popCount);
    void SwitchBack(const char* package, int state, int popCount);
    void SwitchForward(const char* package, int state, int popCount);
    void SetNextScreen(const char* package);
    void LeaveCurrentScreen(u32 message);
    void ShowDialog(int state);
    void SwitchDialogForward(int state);
    void PushMovie(const char* movie, int state, bool canSkip);
    void SwitchMovie(const char* movie, int state);

    // ---- Leaving ----
    void Exit(int exitCode, bool popScreens);
    void Exit(bool popScreens);
    void ExitAll();

    // ---- Queries ----
    bool IsGameMode(int mode) const;
    static ePadButton TranslateFEButtonHash(u32 hash);
    // One of the "..._RELEASED" notifications of the table.
    static bool IsReleaseHash(u32 hash);
    bool IsActive() const { return mTransition != kFinished; }
    FEStateManager* GetActiveChild() const { return mChild && mChild->IsActive() ? mChild : nullptr; }
    FEStateManager* GetDeepestActive();
    int GetCurrentState() const { return mCurrentState; }
    int GetPreviousState() const { return mPreviousState; }
    int GetEntryPoint() const { return mEntryPoint; }
    int GetExitCode() const { return mExitCode; }
    int GetScreenCount() const { return mScreenCount; }
    int GetPopCount() const { return mPopCount; }
    int GetTransition() const { return mTransition; }
    const char* GetPackageName() const { return mPackageName; }
    FEStateManager* GetParent() const { return mParent; }
    FEStateManager* GetChild() const { return mChild; }
    int CountOptionHistory() const { return mOptionHistory.CountElements(); }

    // ---- Notifications, reaching the deepest active flow ----
    void OnAutosave();
    void OnButtonHighlight(u32 hash);
    void OnButtonPressed(u32 hash);
    void OnEasterEggActivated(int item);
    void OnEnterComplete();
    void OnEnterStarted();
    void OnHideScreen();
    void OnShowScreen();
    void OnMouseChanged();
    void OnMouseWheelUp();
    void OnMouseWheelDown();
    void OnMovieComplete();
    void OnMovieStarted();
    void OnOptionHighlighted(u32 hash);
    void OnPadAccept();
    void OnPadBack();
    void OnPadDown();
    void OnPadUp();
    void OnPadStart();
    void OnPadQuit();
    void OnPadLeft(u32 hash);
    void OnPadRight(u32 hash);
    void OnSignInComplete();
    void OnWidgetValueChanged(u32 hash, float value);
    void OnOptionSelected(u32 hash, int button);
    // From a screen's destructor, on the root: a counted screen goes.
    void OnScreenDestructing(MenuScreen* screen);
    void OnExitComplete();
    void OnExitAll();
    // On the parent when its child has handed back.
    void OnChildFlowDone(int exitCode);

    // A movie of the platform's player has ended: counted, and told to the
    // front end's root flow when there is one.
    static void MovieComplete();
    static int sMoviesCompleted;
    // The root the screens and the platform reach (the front-end manager).
    static FEStateManager* GetRoot();
    static void SetRoot(FEStateManager* root) { sRoot = root; }
    // Prints one line per package push and pop a flow asks for and per state
    // change ("fe: push FeMainMenu.fng 5", "fe: pop 1", "fe: FEMainStateManager
    // state 2"); set by --trace-fe.
    static bool sTrace;

protected:
    void ProcessScreenTransition();

    int mCurrentState = 0;
    int mEntryPoint = 0;
    int mExitCode = -1;
    int mNextState = -1;
    int mPreviousState = -1;
    int mTransition = kIdle;
    char mPackageName[kPackageNameSize] = {};
    char* mPendingPackage = nullptr;
    bool mNextStatePending = false;
    bool mExitAll = false;
    int mScreenCount = 0;
    int mPopCount = 0;
    FEStateManager* mParent = nullptr;
    FEStateManager* mChild = nullptr;
    FEStateManager* mPendingManager = nullptr;
    bTList<FEStateOption> mOptionHistory; // newest first
    bool mCanSkipMovie = false;

private:
    static FEStateManager* sRoot;
};

// Deletes a flow when the event queue runs it, so a flow can finish while it
// is still on the call stack.
class EDeleteChildManager : public EventSys::Event {
public:
    explicit EDeleteChildManager(FEStateManager* flow);
    ~EDeleteChildManager() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    FEStateManager* mFlow;
};
