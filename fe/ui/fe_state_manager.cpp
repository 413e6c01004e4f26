/*
 * Runs a chain of menu flows, each a state machine with at most one child flow, and carries their
 * screen changes out in steps. A request such as Switch or PopBack parks its target in members,
 * then LeaveCurrentScreen asks the top screen to go. Its finished exit reaches OnExitComplete,
 * which queues the pop, and the destroyed screen comes back through OnScreenDestructed to
 * ProcessScreenTransition for the next step. Parked values must therefore be set before the leave
 * is sent. Input goes to the deepest active flow, and a parent owns its child.
 */
#include "fe/ui/fe_state_manager.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/menu_screen.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "platform/os_report.h"
#include "sim/events/event_registry.h"

#include <cstdio>
#include <cstring>
#include <new>

int gSkipMovieFromTimeOut = 0;
int FEStateManager::sMoviesCompleted = 0;
FEStateManager* FEStateManager::sRoot = nullptr;
bool FEStateManager::sTrace = false;

namespace {

const u32 kLeaveBack = FEHashUpper("LEAVE_BACK");
const u32 kLeaveAccept = FEHashUpper("LEAVE_ACCEPT");

// The pad notifications by button number, pressed then released.
struct ButtonNames {
    // Indexed by ePadButton: 0 to 9 are the numbered buttons, 10 to 14 the named ones, so kNone
    // (15) is also the size.
    u32 mPressed[FEStateManager::kNone];
    u32 mReleased[FEStateManager::kNone];
    ButtonNames() {
        char name[32];
        for (int i = 0; i <= 9; ++i) {
            std::snprintf(name, sizeof name, "PAD_BUTTON%d", i);
            mPressed[i] = FEHashUpper(name);
            std::snprintf(name, sizeof name, "PAD_BUTTON%d_RELEASED", i);
            mReleased[i] = FEHashUpper(name);
        }
        // The order here must follow ePadButton from kLTrigger (10) to kGenericButton (14),
        // because entry i lands in slot 10 + i.
        const char* const pressed[] = {"PAD_LTRIGGER", "PAD_RTRIGGER", "PAD_ACCEPT", "PAD_START", "BUTTON_PRESSED"};
        const char* const released[] = {"PAD_LTRIGGER_RELEASED", "PAD_RTRIGGER_RELEASED", "PAD_ACCEPT_RELEASED",
                                        "PAD_START_RELEASED", "BUTTON_RELEASED"};
        for (int i = 0; i < 5; ++i) {
            mPressed[10 + i] = FEHashUpper(pressed[i]);
            mReleased[10 + i] = FEHashUpper(released[i]);
        }
    }
};

// Built on the first call, so a caller running during static initialisation still gets a filled
// table.
const ButtonNames& Buttons() {
    static const ButtonNames sNames;
    return sNames;
}

constexpr EventSys::EventDefinition kDeleteChildManagerDefinition{stringhash32("EDeleteChildManager"),
                                                                  "EDeleteChildManager", 0, nullptr, 0, nullptr, 4};

} // namespace

const EventSys::EventDefinition EDeleteChildManager::EventDefinition = kDeleteChildManagerDefinition;
namespace {
const EventSys::EventRegistration sRegisterDeleteChildManager(EDeleteChildManager::EventDefinition);
} // namespace

// The flow is a native pointer: it lives on the program's heap, which a
// 32-bit slot cannot reach, so the event takes 32 bytes of its queue.
EDeleteChildManager::EDeleteChildManager(FEStateManager* flow) : Event(sizeof(EDeleteChildManager)), mFlow(flow) {}
// The event owns the flow: the deletion happens when the event is destroyed, not in a handler.
EDeleteChildManager::~EDeleteChildManager() { delete mFlow; }
const char* EDeleteChildManager::GetEventName() const { return EventDefinition.mName; }

// ---- Construction and ownership --------------------------------------------------

FEStateManager::FEStateManager(FEStateManager* parent) : mParent(parent) {}
FEStateManager::FEStateManager(FEStateManager* parent, int entryPoint) : mEntryPoint(entryPoint), mParent(parent) {}

FEStateManager::~FEStateManager() {
    // Children go at once rather than through the queue, since a child left waiting there would
    // keep an mParent pointing at this destroyed flow.
    DeleteChildManagers(false);
    delete[] mPendingPackage;
    while (FEStateOption* o = mOptionHistory.RemoveHead()) delete o;
    if (sRoot == this) sRoot = nullptr;
}

void FEStateManager::DeleteChildManagers(bool deferred) {
    if (mChild == nullptr) return;
    FEStateManager* child = mChild;
    // The child is unlinked before it is deleted, so nothing called from its destructor can reach
    // it again through this flow.
    mChild = nullptr;
    if (mPendingManager == child) mPendingManager = nullptr;
    if (!deferred) {
        delete child;
        return;
    }
    void* at = EventSys::Event::Allocate(sizeof(EDeleteChildManager), EventSys::kQueueGeneral);
    // A full queue cannot take the event: deleting now is the one way not to lose the flow.
    if (at != nullptr) new (at) EDeleteChildManager(child);
    else delete child;
}

// Takes ownership of child. It must not be the child already held, which the first line gives up
// for deletion.
void FEStateManager::SetChildManager(FEStateManager* child) {
    DeleteChildManagers(true);
    mChild = child;
}

// The parent's hook runs before the child's Start, so it can prepare things before the child
// pushes its first screen. The hook runs even with no child.
void FEStateManager::StartChildManager() {
    HandleChildFlowStart();
    if (mChild) mChild->Start();
}

void FEStateManager::PushChildManager(FEStateManager* child, int state) {
    ChangeState(state);
    SetChildManager(child);
    StartChildManager();
}

// The state changes now, but the child waits in mPendingManager until popCount screens have gone.
// With 2, this call leaves the first, ProcessScreenTransition counts down to 1 and leaves the
// second, then reaches 0 and starts the child. A count of 0 acts like 1.
void FEStateManager::SwitchChildManager(FEStateManager* child, int state, int popCount) {
    ChangeState(state);
    mPendingManager = child;
    mPopCount = popCount;
    LeaveCurrentScreen(kLeaveAccept);
}

// ---- State and screen changes ----------------------------------------------------

void FEStateManager::ChangeState(int state) {
    // Both members are updated before HandleStateChange, so the handler can compare them. Changing
    // to the state already current makes the two equal, and the older previous state is lost.
    mPreviousState = mCurrentState;
    mCurrentState = state;
    if (sTrace) OSReport("fe: %s state %d\n", GetFlowName(), state);
    HandleStateChange();
}

// The change waits for ProcessScreenTransition. A separate flag marks it as pending, so -1 remains
// usable as a state, and a second call before then replaces the first.
void FEStateManager::SetNextState(int state) {
    mNextState = state;
    mNextStatePending = true;
}

void FEStateManager::Push(const char* package, int state) {
    ChangeState(state);
    if (sTrace) OSReport("fe: push %s %d\n", package ? package : "", state);
    // The host's push enables every pad, hides the race's HUDs while racing,
    // clears the data argument and pushes with the controlling player's mask.
    cFEng::Get().QueuePackagePush(package, 0);
    // Remembers the last package this flow asked for. Popping does not restore the earlier name.
    bSafeStrCpy(mPackageName, package ? package : "", kPackageNameSize);
}

// The new state takes effect once the screen has gone, so until then handlers still see the old
// one.
void FEStateManager::PopBack(int state) {
    SetNextState(state);
    LeaveCurrentScreen(kLeaveBack);
}

void FEStateManager::PopForward(int state) {
    SetNextState(state);
    LeaveCurrentScreen(kLeaveAccept);
}

void FEStateManager::Switch(const char* package, u32 message, int state, int popCount) {
    mPopCount = popCount;
    SetNextState(state);
    // The leave may complete at once (no screen to leave) and reach
    // ProcessScreenTransition: the package must be known before.
    SetNextScreen(package);
    LeaveCurrentScreen(message);
}

void FEStateManager::SwitchBack(const char* package, int state, int popCount) {
    Switch(package, kLeaveBack, state, popCount);
}

void FEStateManager::SwitchForward(const char* package, int state, int popCount) {
    Switch(package, kLeaveAccept, state, popCount);
}

// Keeps its own copy, so the caller's string may go before the transition completes. Null cancels
// a package still waiting.
void FEStateManager::SetNextScreen(const char* package) {
    delete[] mPendingPackage;
    mPendingPackage = nullptr;
    if (package == nullptr) return;
    const size_t n = std::strlen(package) + 1;
    mPendingPackage = new char[n];
    std::memcpy(mPendingPackage, package, n);
}

void FEStateManager::LeaveCurrentScreen(u32 message) {
    cFEng& host = cFEng::Get();
    FEPackage* package = host.FindPackageWithControl();
    // Error packages sit over the screens: the screen to leave is below them.
    while (package && package->mIsErrorPackage) package = static_cast<FEPackage*>(package->mPrev);
    // With no screen to wait for, no exit script will ever report back, so the exit is completed
    // here directly.
    if (package == nullptr) {
        OnExitComplete();
        return;
    }
    host.QueuePackageMessage(message, package->GetName(), nullptr);
    host.QueueMessage(message, package->GetName(), 0xFFFFFFFFu, 0xFFu);
}

void FEStateManager::ShowDialog(int state) {
    ChangeState(state);
    HandleShowDialog();
}

void FEStateManager::SwitchDialogForward(int state) {
    // Set before the leave, which may complete at once. ProcessScreenTransition applies the new
    // state first and then calls HandleShowDialog, so the dialog can be picked by that state.
    mTransition = kDialog;
    PopForward(state);
}

void FEStateManager::PushMovie(const char* movie, int state, bool canSkip) {
    SetCanSkipMovie(canSkip);
    ChangeState(state);
    // The movie screen is queued with the engine, not through this flow's
    // push, so the trace names the movie here.
    if (sTrace) OSReport("fe: movie %s\n", movie && movie[0] ? movie : FEAnyMovieScreen::GetMovieName());
    FEAnyMovieScreen::PushMovie(movie);
}

// Leaves the skip permission alone, so the one given by an earlier PushMovie or SetCanSkipMovie
// still holds.
void FEStateManager::SwitchMovie(const char* movie, int state) {
    ChangeState(state);
    if (sTrace) OSReport("fe: movie %s\n", movie && movie[0] ? movie : FEAnyMovieScreen::GetMovieName());
    FEAnyMovieScreen::SwitchMovie(movie);
}

bool FEStateManager::GetCanSkipMovie() const { return mCanSkipMovie || gSkipMovieFromTimeOut != 0; }

// ---- Leaving -------------------------------------------------------------------

void FEStateManager::Exit(int exitCode, bool popScreens) {
    mExitCode = exitCode;
    Exit(popScreens);
}

void FEStateManager::Exit(bool popScreens) {
    // A zero count makes ProcessScreenTransition skip the popping and hand back to the parent with
    // the screens still up.
    if (!popScreens) mScreenCount = 0;
    mTransition = kExiting;
    // The parent in mPendingManager is the mark for handing control back, as opposed to a new
    // child waiting to start.
    mPendingManager = mParent;
    ProcessScreenTransition();
}

void FEStateManager::ExitAll() {
    if (mParent) mExitAll = true;
    Exit(true);
}

// Does at most one step per call and returns after asking for a leave; the next destroyed screen
// brings it back. The order matters: the parked state first, then a waiting package, a dialog, the
// screens of an exiting flow, the hand-back to the parent, and last a new child.
void FEStateManager::ProcessScreenTransition() {
    if (mNextStatePending) {
        // Cleared before ChangeState, so a next state set from inside HandleStateChange is not
        // wiped.
        mNextStatePending = false;
        ChangeState(mNextState);
    }
    if (mPendingPackage) {
        // One screen has already gone by now. With mPopCount 3 this gives 2 and then 1, each
        // asking for another leave, and at 0 the package is pushed. The extra screens get
        // LEAVE_BACK whatever message the first one had.
        if (--mPopCount > 0) {
            LeaveCurrentScreen(kLeaveBack);
            return;
        }
        if (sTrace) OSReport("fe: push %s %d\n", mPendingPackage, mCurrentState);
        cFEng::Get().QueuePackagePush(mPendingPackage, 0);
        bSafeStrCpy(mPackageName, mPendingPackage, kPackageNameSize);
        delete[] mPendingPackage;
        mPendingPackage = nullptr;
        return;
    }
    if (mTransition == kDialog) {
        // Reset before the handler, so a transition started from HandleShowDialog is not
        // overwritten.
        mTransition = kIdle;
        HandleShowDialog();
        return;
    }
    // The count falls in OnScreenDestructing, so a flow with two screens asks for a leave at 2 and
    // again at 1, and passes on to the hand-back at 0.
    if (mTransition == kExiting && mScreenCount > 0) {
        LeaveCurrentScreen(kLeaveBack);
        return;
    }
    // The null test matters for a root flow, whose null mParent would otherwise match an empty
    // mPendingManager.
    if (mPendingManager && mPendingManager == mParent) {
        mPendingManager = nullptr;
        // Marked finished before the parent is told, so GetActiveChild no longer returns this flow
        // and notifications stop at the parent.
        mTransition = kFinished;
        FEStateManager* parent = mParent;
        if (mExitAll) {
            HandleFlowDone();
            parent->OnExitAll();
        } else {
            parent->OnChildFlowDone(mExitCode);
            HandleFlowDone();
        }
        return;
    }
    if (mPendingManager) {
        if (--mPopCount > 0) {
            LeaveCurrentScreen(kLeaveBack);
            return;
        }
        FEStateManager* next = mPendingManager;
        SetChildManager(next);
        // Cleared before the child starts, so a transition processed during its Start cannot
        // install it a second time.
        mPendingManager = nullptr;
        StartChildManager();
    }
}

// ---- Queries -------------------------------------------------------------------

bool FEStateManager::IsGameMode(int mode) const {
    // True if this flow or an active flow below it answers yes; a finished child is not asked.
    if (HandleIsGameMode(mode)) return true;
    const FEStateManager* child = GetActiveChild();
    return child != nullptr && child->IsGameMode(mode);
}

// Press and release give the same button: PAD_BUTTON3 and PAD_BUTTON3_RELEASED both return 3.
// IsReleaseHash tells them apart.
FEStateManager::ePadButton FEStateManager::TranslateFEButtonHash(u32 hash) {
    const ButtonNames& b = Buttons();
    for (int i = 0; i < kNone; ++i)
        if (hash == b.mPressed[i] || hash == b.mReleased[i]) return ePadButton(i);
    return kNone;
}

bool FEStateManager::IsReleaseHash(u32 hash) {
    const ButtonNames& b = Buttons();
    for (int i = 0; i < kNone; ++i)
        if (hash == b.mReleased[i]) return true;
    return false;
}

FEStateManager* FEStateManager::GetDeepestActive() {
    FEStateManager* flow = this;
    while (FEStateManager* child = flow->GetActiveChild()) flow = child;
    return flow;
}

FEStateManager* FEStateManager::GetRoot() { return sRoot; }

void FEStateManager::MovieComplete() {
    // Counted even when there is no root flow to tell.
    ++sMoviesCompleted;
    if (sRoot) sRoot->OnMovieComplete();
}

// ---- Virtual entry points --------------------------------------------------------

void FEStateManager::OnEvent(int event) {
    // Each level calls the next one's virtual method, so a flow overriding this entry point can
    // act before its children. The notifications sent through GetDeepestActive skip the flows in
    // between.
    if (FEStateManager* child = GetActiveChild()) return child->OnEvent(event);
    HandleEvent(event);
}

int FEStateManager::OnNotifySound(u32 message, int trigger) {
    if (FEStateManager* child = GetActiveChild()) return child->OnNotifySound(message, trigger);
    return HandleNotifySound(message, trigger);
}

void FEStateManager::OnPadButton(int button) {
    if (FEStateManager* child = GetActiveChild()) return child->OnPadButton(button);
    // Button 4 goes to HandlePadButton(4) and 10 to HandleLTrigger, while 12 and above are ignored
    // here.
    if (button >= kPadButton0 && button <= kPadButton9) HandlePadButton(button);
    else if (button == kLTrigger) HandleLTrigger();
    else if (button == kRTrigger) HandleRTrigger();
}

void FEStateManager::OnPadButtonRelease(int button) {
    if (FEStateManager* child = GetActiveChild()) return child->OnPadButtonRelease(button);
    if (button >= kPadButton0 && button <= kPadButton9) HandlePadButtonRelease(button);
    else if (button == kLTrigger) HandleLTriggerRelease();
    else if (button == kRTrigger) HandleRTriggerRelease();
    else if (u32(button) > u32(kRTrigger)) HandleButtonReleased(u32(button));
}

void FEStateManager::OnRefresh() {
    if (FEStateManager* child = GetActiveChild()) return child->OnRefresh();
    HandleRefresh();
}

void FEStateManager::OnScreenConstructed(MenuScreen* screen) {
    // Counted before passing on, so each active flow in the chain counts its descendants' screens
    // as well as its own. OnScreenDestructing walks the same chain to take them off.
    ++mScreenCount;
    if (FEStateManager* child = GetActiveChild()) return child->OnScreenConstructed(screen);
    HandleScreenConstructed(screen);
    // Runs after the handler, so a state changed there is the one looked up in the history.
    SetInitialOption(screen);
}

void FEStateManager::OnScreenDestructed() {
    if (FEStateManager* child = GetActiveChild()) return child->OnScreenDestructed();
    HandleScreenDestructed();
    // Only the deepest active flow advances its transition; a parent with a pending change waits
    // while its child is active.
    ProcessScreenTransition();
}

void FEStateManager::OnScreenTick() {
    if (FEStateManager* child = GetActiveChild()) return child->OnScreenTick();
    HandleScreenTick();
}

// Reselects the newest option remembered for the current state and drops it along with everything
// newer. With states 7, 5, 2 in the history and 5 current, 7 and 5 go and 2 stays. Without a match
// the history is untouched.
void FEStateManager::SetInitialOption(MenuScreen* screen) {
    for (FEStateOption* o = mOptionHistory.GetHead(); o != mOptionHistory.EndOfList(); o = o->GetNext()) {
        if (o->mState != mCurrentState) continue;
        // Copied now because the loop below deletes o as well.
        const u32 hash = o->mOptionHash;
        // Choices made deeper than this state are forgotten with it.
        while (true) {
            FEStateOption* head = mOptionHistory.RemoveHead();
            const bool last = head == o;
            delete head;
            if (last) break;
        }
        if (screen) screen->SetInitialOptionUsingDescHash(int(hash));
        return;
    }
}

// ---- Notifications to the deepest active flow -----------------------------------

void FEStateManager::OnAutosave() { GetDeepestActive()->HandleAutosave(); }
void FEStateManager::OnButtonHighlight(u32 hash) { GetDeepestActive()->HandleButtonHighlight(hash); }
void FEStateManager::OnButtonPressed(u32 hash) { GetDeepestActive()->HandleButtonPressed(hash); }
void FEStateManager::OnEasterEggActivated(int item) { GetDeepestActive()->HandleEasterEggActivated(item); }
void FEStateManager::OnEnterComplete() { GetDeepestActive()->HandleEnterComplete(); }
void FEStateManager::OnEnterStarted() { GetDeepestActive()->HandleEnterStarted(); }
void FEStateManager::OnHideScreen() { GetDeepestActive()->HandleHideScreen(); }
void FEStateManager::OnShowScreen() { GetDeepestActive()->HandleShowScreen(); }
void FEStateManager::OnMouseChanged() { GetDeepestActive()->HandleMouseChanged(); }
void FEStateManager::OnMouseWheelUp() { GetDeepestActive()->HandleMouseWheelUp(); }
void FEStateManager::OnMouseWheelDown() { GetDeepestActive()->HandleMouseWheelDown(); }
void FEStateManager::OnMovieComplete() { GetDeepestActive()->HandleMovieComplete(); }
void FEStateManager::OnMovieStarted() { GetDeepestActive()->HandleMovieStarted(); }
void FEStateManager::OnOptionHighlighted(u32 hash) { GetDeepestActive()->HandleOptionHighlighted(hash); }
void FEStateManager::OnPadAccept() { GetDeepestActive()->HandlePadAccept(); }
void FEStateManager::OnPadBack() { GetDeepestActive()->HandlePadBack(); }
void FEStateManager::OnPadDown() { GetDeepestActive()->HandlePadDown(); }
void FEStateManager::OnPadUp() { GetDeepestActive()->HandlePadUp(); }
void FEStateManager::OnPadStart() { GetDeepestActive()->HandlePadStart(); }
void FEStateManager::OnPadQuit() { GetDeepestActive()->HandlePadQuit(); }
void FEStateManager::OnPadLeft(u32 hash) { GetDeepestActive()->HandlePadLeft(hash); }
void FEStateManager::OnPadRight(u32 hash) { GetDeepestActive()->HandlePadRight(hash); }
void FEStateManager::OnSignInComplete() { GetDeepestActive()->HandleSignInComplete(); }
void FEStateManager::OnWidgetValueChanged(u32 hash, float value) {
    GetDeepestActive()->HandleWidgetValueChanged(hash, value);
}

void FEStateManager::OnOptionSelected(u32 hash, int button) {
    FEStateManager* flow = GetDeepestActive();
    // Recorded before the handler runs, since the handler may change the state and the choice
    // belongs to the state it was made in.
    flow->mOptionHistory.AddHead(new FEStateOption(flow->mCurrentState, hash));
    flow->HandleOptionSelected(hash, button);
}

void FEStateManager::OnScreenDestructing(MenuScreen* screen) {
    const FEPackage* package = screen ? screen->GetPackage() : nullptr;
    if (package == nullptr || package->mSavedControlMask == 0) return;
    for (FEStateManager* flow = this; flow; flow = flow->GetActiveChild())
        if (flow->mScreenCount > 0) --flow->mScreenCount;
}

void FEStateManager::OnExitComplete() {
    // The handler runs before the pop is queued, so what it parks is in place when the screen
    // goes.
    GetDeepestActive()->HandleExitComplete();
    if (sTrace) OSReport("fe: pop 1\n");
    cFEng::Get().QueuePackagePop(1);
}

void FEStateManager::OnExitAll() {
    DeleteChildManagers(true);
    // Goes no further up by itself; a flow that wants its own parent to leave too must do so in
    // HandleExitAll.
    HandleExitAll();
}

void FEStateManager::OnChildFlowDone(int exitCode) {
    // Deferred because the caller is normally that child, still inside its
    // ProcessScreenTransition. The exit code comes as an argument, as GetChild is null by the time
    // the handler runs.
    DeleteChildManagers(true);
    HandleChildFlowDone(exitCode);
    // A child pushed with state -1 returns the flow to where it was: from state 4 the push gives
    // current -1 and previous 4, and this restores 4. If the handler has already chosen another
    // state, that one stays. HandleStateChange is not called for the restore.
    if (mCurrentState == -1) {
        mCurrentState = mPreviousState;
        mPreviousState = -1;
    }
}
