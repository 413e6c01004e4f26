// The totalled-car overlay, the spectator view and their screens.
#include "fe/ingame/flows/crash_spectator_flows.h"

#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ingame/hud/leaderboards.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/events/general_queue.h"
#include "sim/iface/player.h"


namespace {
// Null entries in the list are skipped. With no local player the result is null, and the per-tick
// leaderboard update then does nothing.
IPlayer* SpectatorFirstLocalPlayer() {
    for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL))
        if (player) return player;
    return nullptr;
}

// Puts an E on the event queue without running it here; the handler runs when the queue is
// flushed.
template <class E>
void FireInert() {
    EventSys::Queue<E>();
}
} // namespace

// Made by the view's triggers only.
const EventSys::EventDefinition ESpectatorCycleLeft::EventDefinition{
    stringhash32("ESpectatorCycleLeft"), "ESpectatorCycleLeft", 0, nullptr, 0, nullptr, 4};
const EventSys::EventDefinition ESpectatorCycleRight::EventDefinition{
    stringhash32("ESpectatorCycleRight"), "ESpectatorCycleRight", 0, nullptr, 0, nullptr, 4};
namespace {
const EventSys::EventRegistration sRegisterSpectatorCycleLeft(ESpectatorCycleLeft::EventDefinition);
const EventSys::EventRegistration sRegisterSpectatorCycleRight(ESpectatorCycleRight::EventDefinition);
} // namespace

// ---- Screens ----

FETotaledOverlay* FETotaledOverlay::sInstance = nullptr;

FETotaledOverlay::FETotaledOverlay(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    Setup();
}

FETotaledOverlay::~FETotaledOverlay() {
    // A newer overlay may have taken sInstance already, so only the overlay it still points to
    // clears it.
    if (sInstance == this) sInstance = nullptr;
}

FESpectatorOverlay* FESpectatorOverlay::sInstance = nullptr;

FESpectatorOverlay::FESpectatorOverlay(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    Setup();
}

FESpectatorOverlay::~FESpectatorOverlay() {
    delete mLeaderboard;
    if (sInstance == this) sInstance = nullptr;
}

void FESpectatorOverlay::Setup() {
    mLeaderboard = new LeaderBoard(nullptr, mPackageName, 0);
    IPlayer* player = SpectatorFirstLocalPlayer();
    mLeaderboard->StartNewMode(player, 0);
    mLeaderboard->Update(player);
    // Twice: the element's objects take its (hidden) state.
    mLeaderboard->Toggle();
    mLeaderboard->Toggle();
    mLeaderboard->SetToggleScores(true);
}

void FESpectatorOverlay::UpdateLeaderboard(IPlayer* player) {
    if (player == nullptr || mLeaderboard == nullptr) return;
    // The count is tested before it is raised: updates 1 to 6 see 0 to 5, and the seventh sees 6,
    // which is over 5, and shows the board. mLeaderboardShown then keeps this branch from running
    // again.
    if (mUpdateCount > kHiddenUpdates && !mLeaderboardShown) {
        mUpdateCount = 0;
        mLeaderboardShown = true;
        mLeaderboard->OnEvent(HudElement::kHudEventNone);
        mLeaderboard->Toggle();
    }
    mLeaderboard->Update(player);
    ++mUpdateCount;
}

void FESpectatorOverlay::ShowTimer(bool show) { PostRaceTimer::Show(mPackageName, show); }
void FESpectatorOverlay::SetTimerDisplay(const char* text) { PostRaceTimer::SetDisplay(mPackageName, text); }

// ---- Crash flow ----

FEStateManager* CrashFlowStateManager::CreateInstance(FEStateManager* parent) {
    return new CrashFlowStateManager(parent);
}

void CrashFlowStateManager::Start() { Push(FETotaledOverlay::kPackage, 0); }

void CrashFlowStateManager::ExitCrashMode(int code) {
    // Before the overlay is built only the wish to leave is kept, not the code.
    // HandleEnterComplete later leaves with kExitDeferred whatever was asked for here.
    if (!mScreenReady) {
        mExitDeferred = true;
        return;
    }
    if (mExitIssued) return;
    // Set before the state changes and the flow leaves, so that a second request finds it and
    // stops.
    mExitIssued = true;
    // The exit code also becomes the state, because HandleFlowDone reads mCurrentState to decide
    // whether to tell gameplay.
    ChangeState(code);
    Exit(code, true);
}

void CrashFlowStateManager::HandleEnterComplete() {
    // Entry can complete with nothing deferred, the usual case, and then the overlay stays up.
    if (mExitDeferred && mScreenReady) ExitCrashMode(kExitDeferred);
}

void CrashFlowStateManager::HandlePadAccept() {
    if (mCurrentState == 0) ExitCrashMode(kExitAccepted);
}

void CrashFlowStateManager::HandleFlowDone() {
    if (mCurrentState == kExitTimedOut || mCurrentState == kExitAccepted || mCurrentState == kExitDeferred)
        MFlowReadyForOutro().Enqueue(Verude::kPortGameplay, 0);
}

// ---- Spectator view ----

FEStateManager* SpectatorViewStateManager::CreateInstance(FEStateManager* parent) {
    return new SpectatorViewStateManager(parent);
}

void SpectatorViewStateManager::Start() { Push(FESpectatorOverlay::kPackage, 0); }

// Works as ExitCrashMode does: deferred until the overlay is built, then carried out once.
void SpectatorViewStateManager::ExitSpectator(int code) {
    if (!mScreenReady) {
        mExitDeferred = true;
        return;
    }
    if (mExitIssued) return;
    mExitIssued = true;
    ChangeState(code);
    Exit(code, true);
}

void SpectatorViewStateManager::HandleEnterComplete() {
    if (mExitDeferred && mScreenReady) ExitSpectator(kExitDeferred);
}

void SpectatorViewStateManager::HandleScreenConstructed(MenuScreen*) {
    mScreenReady = true;
    // The countdown is set here and not in Start, so time spent loading the overlay does not
    // shorten the view: 80000 ticks make 20 s, or 4000 a second.
    mTimer.Set(kViewTicks);
    if (mCurrentState != 0) return;
    if (FESpectatorOverlay* overlay = FESpectatorOverlay::sInstance) {
        overlay->ShowTimer(true);
        char text[32];
        // The full time is put on screen at once instead of waiting for the first tick.
        mTimer.PrintToString(text);
        overlay->SetTimerDisplay(text);
    }
}

void SpectatorViewStateManager::HandleScreenTick() {
    // Counts down before the text is made, so the display and the run-out check below use the same
    // new time.
    mTimer.CountDown();
    char text[32];
    mTimer.PrintToString(text);
    // Mend: a tick before the overlay is built does not read the unset
    // countdown as run out.
    if (mScreenReady && mTimer.GetSeconds() <= 0.0f && !mExitIssued) ExitSpectator(kExitTimedOut);
    if (mCurrentState != 0) return;
    if (FESpectatorOverlay* overlay = FESpectatorOverlay::sInstance) {
        overlay->SetTimerDisplay(text);
        UpdateLeaderboard();
    }
}

void SpectatorViewStateManager::UpdateLeaderboard() {
    // The player is looked up afresh each tick. While there is none the overlay's update count
    // stands still, so the leaderboard stays hidden.
    IPlayer* player = SpectatorFirstLocalPlayer();
    if (player && FESpectatorOverlay::sInstance) FESpectatorOverlay::sInstance->UpdateLeaderboard(player);
}

void SpectatorViewStateManager::HandlePadAccept() {
    if (mCurrentState == 0) ExitSpectator(kExitAccepted);
}

void SpectatorViewStateManager::HandleLTrigger() {
    // After an accepted or deferred exit the state is 1 or 2, and the triggers do nothing.
    if (mCurrentState == 0) FireInert<ESpectatorCycleLeft>();
}

void SpectatorViewStateManager::HandleRTrigger() {
    if (mCurrentState == 0) FireInert<ESpectatorCycleRight>();
}
