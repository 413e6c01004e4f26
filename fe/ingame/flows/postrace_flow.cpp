// The post-race base flow, its page builders and the single-player flow.
#include "fe/ingame/flows/postrace_flow.h"

#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "data/dal_post_race.h"
#include "data/dal_post_race_results.h"
#include "fe/engine/localize.h"
#include "fe/ingame/flows/car_repair.h"
#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "save/fe_career.h"
#include "sim/iface/camera_calls.h"

#include <algorithm>

using DALCareerCommands::CarDamageInfoFromRace;

namespace {
// Front-end entry point and career location a race-day race leaves for.
constexpr int kQuitEntryAfterDDay = 3, kQuitLocationAfterDDay = 0;
constexpr int kLoadingHintAbandon = 4;
constexpr int kNextHeatLoadingRequest = 4, kNextHeatLoadingDirection = 7;
constexpr int kLoadingOffWhenResultsStart = 10;
constexpr int kEscapedAbandon = 2;
// Compared with kDalCurrentHeat when a heat ends: on heat 2 HandleFlowDone asks for no loading
// screen, on other values it does.
constexpr int kLastHeat = 2;

// Used by the race-day and abandon exits; a restart, the outro and the next heat leave
// mSSLastEvent as it is. Without a career object it does nothing.
void ClearPendingEventsPlayed() {
    if (FE::Career::FECareer* career = FE::Career::FECareer::sInstance) career->mSSLastEvent = -1;
}
} // namespace

// ---- Base flow ----

FEPostRaceStateManager::FEPostRaceStateManager(FEStateManager* parent) : FEStateManager(parent) {
    // Read once here and kept for the life of the flow, so the page builders test the member,
    // whereas the other event flags are fetched afresh through GetInt.
    mOnlineEvent = GetInt(kDalOnlineEvent) != 0;
    Sim::Call(gFEPostRaceCalls.mLoadingScreenOff, kLoadingOffWhenResultsStart);
}

int FEPostRaceStateManager::GetInt(int id, int racer) {
    // The value starts at 0 and the manager's result is not checked, so an id that writes nothing
    // reads as 0, which the flag tests in this flow take as "no".
    int value = 0;
    gTheDALManager.GetInt(id, value, racer);
    return value;
}

void FEPostRaceStateManager::HandleEnterComplete() {
    // Runs the exit that ExitPostRace put off. Just the fact of the request was kept, not its
    // code, so a restart (8) asked for too early leaves as continue (9). mExitDeferred stays set
    // afterwards; mExitIssued is what stops a later entry from leaving twice.
    if (mExitDeferred && mScreenReady) ExitPostRace(kExitContinue);
}

void FEPostRaceStateManager::ExitPostRace(int code) {
    if (!mScreenReady) {
        mExitDeferred = true;
        return;
    }
    // From here on the first code wins: if restart (8) is followed by continue (9), the second
    // call returns without touching the state.
    if (mExitIssued) return;
    mExitIssued = true; // before the exit: the screens' leaving may ask again
    // HandleFlowDone picks its branch from mCurrentState, so the code has to be in place before
    // Exit runs.
    ChangeState(code);
    Exit(code, true);
}

// Decides whether a restart can go ahead at once or needs a repair first. An event without damage,
// or a null record, restarts directly, so the code below may use the record freely.
void FEPostRaceStateManager::HandleRestartRequest(CarDamageInfoFromRace* damage) {
    if (GetInt(kDalEventHasDamage) == 0 || damage == nullptr) {
        ExitPostRace(kExitRestart);
        return;
    }
    // In a challenge hub the player is not asked: the repair is made with cash and the restart
    // follows immediately.
    if (GetInt(kDalChallengeHub) != 0) {
        damage->Repair(DALCareerCommands::kRepairWithCash);
        ExitPostRace(kExitRestart);
        return;
    }
    // Level 3 opens the totaled-car flow, levels 1 and 2 the damaged-car flow, and any other
    // level, such as 0, restarts without a question. Both children run under kStateRepair (36), so
    // either one's exit code comes back by way of HandleTotaledFixFlowDone.
    switch (damage->mDamageLevel) {
    case 3: PushChildManager(new FixTotaledCarStateManager(this, damage), kStateRepair); break;
    case 1:
    case 2: PushChildManager(new FixDamagedCarStateManager(this, damage), kStateRepair); break;
    default: ExitPostRace(kExitRestart); break;
    }
}

// Exit code 0 from the repair child means go on with the restart, 1 means cancel and return to the
// rewards page. Other codes change nothing, and the flow stays in its present state.
void FEPostRaceStateManager::HandleTotaledFixFlowDone(int exitCode) {
    if (exitCode == 0) {
        ExitPostRace(kExitRestart);
    } else if (exitCode == 1) {
        // A repair question the child answered may still be the restart
        // question's dialog, which the child reused: it goes with the cancel.
        if (FEDialogScreen::GetInstance()) PopBack(kStateRewards);
        else ChangeState(kStateRewards);
    }
}

void FEPostRaceStateManager::HandleDamagedFixFlowDone(int exitCode) { HandleTotaledFixFlowDone(exitCode); }

// Unfreezes the camera by a queued message and then makes the camera restart call. Each exit in
// HandleFlowDone goes through here except the next heat.
void FEPostRaceStateManager::SetUpExitCameras() {
    MFreezeCamera(false).Enqueue(Verude::kPortCameraMessagePort, 0);
    Sim::Call(Sim::gCameraCalls.mRestartRace);
}

// By now mCurrentState holds the exit code that ExitPostRace stored. Any other state sends nothing
// to gameplay.
void FEPostRaceStateManager::HandleFlowDone() {
    switch (mCurrentState) {
    case kExitRestart:
        SetUpExitCameras();
        Sim::Call(gFEPostRaceCalls.mRestartRace);
        break;
    case kExitContinue:
        // The hook is called only after a race-day race and only if it is installed. If it returns
        // true, the game is unpaused and the hub is requested in the world; otherwise the next
        // branch quits to the front end.
        if (GetInt(kDalDDayRace) == 1 && gFEPostRaceCalls.mHubAfterRaceDay && gFEPostRaceCalls.mHubAfterRaceDay()) {
            ClearPendingEventsPlayed();
            SetUpExitCameras();
            Sim::Call(gFEPostRaceCalls.mUnPause);
            if (sTrace) OSReport("fe: %s: back to the race day's hub\n", GetFlowName());
            if (FEManager::mInstance) FEManager::mInstance->OnHubScreenRequest();
        } else if (GetInt(kDalDDayRace) == 1) {
            // A race day without the hub ends the race for good: gameplay is told of the escape,
            // the game is unpaused, and then the front end is entered at entry point 3, location
            // 0.
            ClearPendingEventsPlayed();
            SetUpExitCameras();
            MNotifyEscaped(kEscapedAbandon).Enqueue(Verude::kPortGameplay, 0);
            Sim::Call(gFEPostRaceCalls.mUnPause);
            Sim::Call(gFEPostRaceCalls.mQuitToFE, kQuitEntryAfterDDay, kQuitLocationAfterDDay);
        } else {
            // An ordinary race does not quit from here. Gameplay is told that the flow is ready
            // for the outro, and mSSLastEvent is left alone.
            SetUpExitCameras();
            if (sTrace) OSReport("fe: %s: ready for the outro\n", GetFlowName());
            MFlowReadyForOutro().Enqueue(Verude::kPortGameplay, 0);
            Sim::Call(gFEPostRaceCalls.mUnPause);
        }
        break;
    case kExitNextHeat:
        if (GetInt(kDalCurrentHeat) != kLastHeat)
            Sim::Call(gFEPostRaceCalls.mLoadingScreenOn, kNextHeatLoadingRequest, kNextHeatLoadingDirection);
        // Sent for the last heat too; only the loading screen request above depends on the heat
        // number. This exit neither resets the cameras nor unpauses.
        MNotifyExitHeat().Enqueue(Verude::kPortGameplay, 0);
        break;
    case kExitAbandon:
        ClearPendingEventsPlayed();
        if (FEManager::mInstance) FEManager::mInstance->mLoadingHint = kLoadingHintAbandon;
        SetUpExitCameras();
        Sim::Call(gFEPostRaceCalls.mUnPause);
        MNotifyEscaped(kEscapedAbandon).Enqueue(Verude::kPortGameplay, 0);
        break;
    default: break;
    }
}

int FEPostRaceStateManager::GetNextPlayerID(int player) const {
    // In a split-screen event this toggles, 0 to 1 and 1 to 0. Otherwise the answer is always 0,
    // so SwitchPlayer sees no change for player 0.
    return GetInt(kDalSplitScreenEvent) != 0 && player == 0 ? 1 : 0;
}

// ---- Page builders ----

void FEPostRaceStateManager::SetupRewards(int player) {
    FEPostRaceRewards* page = FEPostRaceRewards::sInstance;
    if (page == nullptr) return;
    const bool dday = GetInt(kDalDDayRace) != 0;
    const bool splitHub = GetInt(kDalSplitScreenHub) != 0;
    // Race day returns early: no rewards command is run, and the cash and shadow steps at the end
    // are skipped, so the shadow button has to be hidden here.
    if (dday) {
        page->SetScreenMode(FEPostRaceRewards::kModeDDay);
        page->SetAButtonText(Localize::GetLocalizedString(kDDayAcceptText));
        page->SetButtonVisiblity(FEPostRaceRewards::kButtonShadow, false);
        return;
    }
    // The split-screen hub hides the back button to match CanRestart, which refuses a restart on
    // the same data id.
    if (splitHub) {
        page->SetScreenMode(FEPostRaceRewards::kModeSplit);
        SetupSplitScreenRewards(player);
        page->SetButtonVisiblity(FEPostRaceRewards::kButtonBack, false);
    } else {
        SetupSingleRewards(player);
        if (mOnlineEvent) {
            page->SetButtonVisiblity(FEPostRaceRewards::kButtonBack, false);
            page->SetButtonVisiblity(FEPostRaceRewards::kButtonShadow, false);
        }
    }
    if (GetInt(kDalEventHasCash) == 0) page->HideCashGroup();
    // CanSaveShadow is false in the base class, so the button goes away unless a derived flow
    // overrides it.
    if (!CanSaveShadow()) page->SetButtonVisiblity(FEPostRaceRewards::kButtonShadow, false);
}

void FEPostRaceStateManager::SetupSingleRewards(int player) {
    FEPostRaceRewards* page = FEPostRaceRewards::sInstance;
    if (page == nullptr) return;
    DL_PR_GetRewards rewards;
    // The player must be set before the command runs, because the command fills the remaining
    // fields for that player and the page is then copied from them.
    rewards.mPlayer = player;
    gTheDALManager.HandleCommand(&rewards, -1);
    page->SetPlayerName(rewards.mPlayerName);
    page->SetYourScoreField(rewards.mYourScore);
    page->SetCashValue(rewards.mCashValue);
    for (int i = 0; i < 3; ++i) {
        page->SetRewardTitle(i, rewards.mRewardTitles[i]);
        page->SetRewardValue(i, rewards.mRewardValues[i]);
    }
    page->SetTargetTimeTitle(rewards.mTargetTitle);
    page->SetTargetTimeValue(rewards.mTargetValue);
    page->SetFinishTimeTitle(rewards.mFinishTitle);
    page->SetFinishTimeValue(rewards.mFinishValue);
    page->SetTargetTimePointDifference(rewards.mTargetDifference);
    page->SetPositionDescription(rewards.mPositionDescription);
    page->SetDamageDescription(rewards.mDamageDescription);
    page->SetMainTitle(rewards.mMainTitle);
    page->SetPlacementString(rewards.mPlacement);
    if (rewards.mHideTopLine) page->HideTopLine();
}

// Runs the same command as SetupSingleRewards but writes to the page's split fields and sets no
// cash value. SwitchPlayer calls it directly to show the other player, without redoing the screen
// mode or the buttons.
void FEPostRaceStateManager::SetupSplitScreenRewards(int player) {
    FEPostRaceRewards* page = FEPostRaceRewards::sInstance;
    if (page == nullptr) return;
    DL_PR_GetRewards rewards;
    rewards.mPlayer = player;
    gTheDALManager.HandleCommand(&rewards, -1);
    page->SetSplitPlayerName(rewards.mPlayerName);
    page->SetSplitYourScoreField(rewards.mYourScore);
    for (int i = 0; i < 3; ++i) {
        page->SetSplitRewardTitle(i, rewards.mRewardTitles[i]);
        page->SetSplitRewardValue(i, rewards.mRewardValues[i]);
    }
    page->SetSplitMainTitle(rewards.mMainTitle);
    page->SetSplitPlacementString(rewards.mPlacement);
    page->SetSplitTargetTimeTitle(rewards.mTargetTitle);
    page->SetSplitTargetTimeValue(rewards.mTargetValue);
    page->SetSplitFinishTimeTitle(rewards.mFinishTitle);
    page->SetSplitFinishTimeValue(rewards.mFinishValue);
    page->SetSplitTargetTimePointDifference(rewards.mTargetDifference);
    page->SetSplitPositionDescription(rewards.mPositionDescription);
    page->SetSplitDamageDescription(rewards.mDamageDescription);
    if (rewards.mHideTopLine) page->HideTopLine();
}

void FEPostRaceStateManager::SetupStatsPage(int player) {
    FePostRaceStats* page = FePostRaceStats::sInstance;
    // Only the two local players, 0 and 1, have a statistics page here; any other index leaves the
    // page untouched.
    if ((player != 0 && player != 1) || page == nullptr) return;
    DL_PR_GetStatsList stats;
    stats.mRacerIndex = player;
    gTheDALManager.HandleCommand(&stats, -1);
    page->SetPlayerName(stats.mRacerName);
    // The old rows must go first: SwitchPlayer rebuilds this page for the other player, and the
    // rows would otherwise be added to the previous ones.
    page->ClearData();
    page->ShowTotaledArt(false);
    for (size_t i = 0; i < stats.mList.size(); ++i)
        page->AddDatum(new StatDatum(stats.GetStatsData(int(i), 0), stats.GetStatsData(int(i), 1),
                                     stats.GetStatsData(int(i), 2), 0));
    // The arrows appear under the same condition that lets SwitchPlayer change the player.
    page->ShowArrows(GetInt(kDalSplitScreenEvent) != 0);
    page->SetNumSlotsVisible(unsigned(stats.mList.size()));
    page->RefreshHeader();
    page->ShowAButton(false);
}

void FEPostRaceStateManager::SetupMultiClassResults() {
    FEPostRaceMultiClass* page = FEPostRaceMultiClass::sInstance;
    if (page == nullptr) return;
    DL_PR_GetStandingsList standings;
    gTheDALManager.HandleCommand(&standings, -1);
    page->ClearData();
    for (size_t i = 0; i < standings.mList.size(); ++i) {
        // A missing standing still gets a placeholder row, so row numbers keep matching the
        // standings and the slot count set below equals the number of rows added.
        if (const DL_PR_PlayerStanding* s = standings.GetStanding(unsigned(i)))
            page->AddDatum(new StatDatum(s->mText[0], s->mText[1], s->mText[2], s->mTag));
        else
            page->AddDatum(new StatDatum(kpacInvalidString, kpacInvalidString, kpacInvalidString, 0));
    }
    for (int i = 0; i < 3; ++i) page->SetSlotTitle(i, standings.GetSlotTitle(i));
    page->SetPermanentRow(0, standings.GetClassResult(0));
    page->SetPermanentRow(1, standings.GetClassResult(1));
    page->SetNumSlotsVisible(unsigned(standings.mList.size()));
    page->RefreshHeader();
    page->SetMainTitle(standings.mMainTitle);
    page->SetPlacementString(standings.mPlacement);
    // Turns a position counted from 1 into a row counted from 0: position 3 gives row 2. Position
    // 0, which GetInt also returns when nothing was written, would give -1 and is raised to 0.
    page->SetInitialPosition(std::max(GetInt(kDalPosition, 0) - 1, 0), -1);
}

void FEPostRaceStateManager::SetupPlayerList(int state) {
    PlayerList* page = PlayerList::mpInstance;
    if (page == nullptr) return;
    if (mOnlineEvent) page->SetButtonVisiblity(PlayerList::kButtonContinue, false);
    DL_PR_GetSeriesStandings series;
    // Any nonzero state asks for the final standings; kPlayerListFinal (1) does, kPlayerListNormal
    // (0) does not.
    series.mFinal = state != 0;
    gTheDALManager.HandleCommand(&series, -1);
    page->ClearData();
    page->SetScreenTitle(series.mTitle);
    for (int i = 0; i < 5; ++i) page->SetTableTitle(i, series.mHeadings[i]);
    for (size_t i = 0; i < series.mList.size(); ++i) {
        const SeriesStanding* s = series.GetStanding(unsigned(i));
        if (s == nullptr) continue;
        page->AddDatum(new SeriesDatum(s->mPosition, s->mName, s->mTotal, s->mRounds[0], s->mRounds[1], s->mRounds[2],
                                       s->mOpponent));
    }
    page->RefreshHeader();
    page->SetNumSlotsVisible(int(series.mList.size()));
    // The highlight is one above the row index: row 0 gives 1, and a row of -1 gives 0. The first
    // player's highlight is set in either case, while the second player's is set only when that
    // row is not -1.
    page->HighlightSelection(std::max(series.mPlayer1Row + 1, 0));
    if (series.mPlayer2Row != -1) page->HighlightSelection2(std::max(series.mPlayer2Row + 1, 0));
}

// ---- Single-player flow ----

FEStateManager* SinglePlayerPostRaceStateManager::CreateInstance(FEStateManager* parent) {
    return new SinglePlayerPostRaceStateManager(parent);
}

SinglePlayerPostRaceStateManager::SinglePlayerPostRaceStateManager(FEStateManager* parent)
    : FEPostRaceStateManager(parent), mDamage(new CarDamageInfoFromRace(0)) {
    // When the front end is skipped the damage record is still created but not filled by the data
    // layer, so mDamage is never null for HandleRestartRequest.
    const bool skipFE = gFEManagerCalls.mSkipFE && gFEManagerCalls.mSkipFE();
    if (!skipFE) gTheDALManager.HandleCommand(mDamage, -1);
}

SinglePlayerPostRaceStateManager::~SinglePlayerPostRaceStateManager() { delete mDamage; }

// mScreenReady is still false at this point, so an exit asked for before the rewards page is
// constructed is deferred.
void SinglePlayerPostRaceStateManager::Start() { Push(kpacRewardsScreenName, kStateRewards); }

bool SinglePlayerPostRaceStateManager::CanRestart() const { return GetInt(kDalSplitScreenHub) == 0; }

void SinglePlayerPostRaceStateManager::ShowRewards() {
    if (FEPostRaceRewards* rewards = FEPostRaceRewards::sInstance) rewards->ShowTimer(false);
    // Showing the page starts again from the first player, even if the triggers had switched to
    // the second.
    mCurrentPlayer = 0;
    SetupRewards(0);
    if (sTrace && FEPostRaceRewards::sInstance) {
        char layout[160];
        FEPostRaceRewards::sInstance->DescribeLayout(layout, int(sizeof layout));
        OSReport("fe: rewards page: %s\n", layout);
    }
}

void SinglePlayerPostRaceStateManager::HandleScreenConstructed(MenuScreen*) {
    // This override does not call the base version, so it sets the flag itself. Without it
    // ExitPostRace would defer each exit and the flow could not leave.
    mScreenReady = true;
    switch (mCurrentState) {
    case kStateRewards: ShowRewards(); break;
    case kStateResults:
        if (FePostRaceResults* results = FePostRaceResults::sInstance) results->ShowTimer(false);
        break;
    case kStateMultiClass:
        SetupMultiClassResults();
        if (FEPostRaceMultiClass* page = FEPostRaceMultiClass::sInstance) page->ShowTimer(false);
        break;
    case kStatePlayerList:
        SetupPlayerList(kPlayerListFinal);
        if (PlayerList* page = PlayerList::mpInstance) page->ShowTimer(false);
        break;
    case kStateStats:
        if (FePostRaceStats* stats = FePostRaceStats::sInstance) stats->ShowTimer(false);
        mCurrentPlayer = 0;
        SetupStatsPage(0);
        if (FePostRaceStats* stats = FePostRaceStats::sInstance) stats->ShowBButton(true);
        // If the rewards page exists as well, it is refilled along with the statistics, and both
        // then show player 0.
        if (FEPostRaceRewards::sInstance) ShowRewards();
        break;
    default: break;
    }
}

void SinglePlayerPostRaceStateManager::HandleShowScreen() {
    // Each state is paired with its own page and the page is checked for null. The multi-class and
    // player list states have no action here.
    if (mCurrentState == kStateRewards && FEPostRaceRewards::sInstance) FEPostRaceRewards::sInstance->ShowScreen(true);
    else if (mCurrentState == kStateResults && FePostRaceResults::sInstance) FePostRaceResults::sInstance->ShowScreen(true);
    else if (mCurrentState == kStateStats && FePostRaceStats::sInstance) FePostRaceStats::sInstance->ShowScreen(true);
}

void SinglePlayerPostRaceStateManager::HandlePadAccept() {
    if (mCurrentState == kStateRewards) {
        int key = 0;
        // The tests run left to right, so the opponent is looked up only for a career event
        // outside a custom hub, and key is used only after the lookup has succeeded.
        if (GetInt(kDalCareerEvent) == 1 && GetInt(kDalCustomHub) == 0 && gFEPostRaceCalls.mFirstPlayerOpponent &&
            gFEPostRaceCalls.mFirstPlayerOpponent(key)) {
            // Starting at -1 tells "no reward" apart from a reward of 0. If nothing is written, no
            // cash is added; a reward of 0 adds nothing but still sends the winnings command.
            int reward = -1;
            gTheDALManager.GetInt(kDalOpponentCashReward, reward, key);
            if (reward >= 0) {
                gTheDALManager.IncrementInt(kDalCareerCash, reward);
                DALOnlineCommands::SendRVarCareerWinnings winnings;
                gTheDALManager.HandleCommand(&winnings, -1);
            }
        }
        ExitPostRace(kExitContinue);
        FESound::Play(kSoundAccept);
    } else if (mCurrentState >= kStateResults && mCurrentState <= kStateStats) {
        // On the results, multi-class, player list and statistics pages (states 2 to 5) accept
        // does not leave the flow but goes back to the rewards page.
        SwitchForward(kpacRewardsScreenName, kStateRewards, 1);
        FESound::Play(kSoundAccept);
    }
}

void SinglePlayerPostRaceStateManager::HandlePadBack() {
    if (mCurrentState != kStateRewards || !CanRestart()) return;
    // The state given here, 27, is the one by which HandleShowDialog chooses the text and
    // HandleButtonPressed reads the answer.
    ShowDialog(kStateRestartQuestion);
    FESound::Play(kSoundBack);
}

void SinglePlayerPostRaceStateManager::SwitchPlayer(bool left) {
    // With two players both triggers lead to the other one, so the direction only selects the
    // sound. Outside a split-screen event next stays 0 and the "no change" sound plays.
    const int next = GetNextPlayerID(mCurrentPlayer);
    if (next != mCurrentPlayer && GetInt(kDalSplitScreenEvent) != 0) {
        mCurrentPlayer = next;
        FESound::Play(left ? kSoundPlayerLeft : kSoundPlayerRight);
        if (mCurrentState == kStateStats) SetupStatsPage(next);
        else if (mCurrentState == kStateRewards) SetupSplitScreenRewards(next);
    } else {
        FESound::Play(left ? kSoundNoChangeLeft : kSoundNoChangeRight);
    }
}

void SinglePlayerPostRaceStateManager::HandleShowDialog() {
    const u32 ok = bStringHash("COMMON_OK_CAPS"), cancel = bStringHash("COMMON_CANCEL_CAPS");
    const u32 yes = bStringHash("COMMON_YES_CAPS"), no = bStringHash("COMMON_NO_CAPS");
    // The dialog is chosen by mCurrentState alone, so the state has to be set before this is
    // called.
    switch (mCurrentState) {
    case 14: FEDialogScreen::ShowDialog(0x7459DB3Eu, 1, ok, 0, 0, false); break;
    case 17: FEDialogScreen::ShowDialog(0x1F4C706Bu, 2, no, yes, 0, false); break;
    case 20:
    case 24: FEDialogScreen::ShowDialog(0xC2D52129u, 1, cancel, 0, 0, false); break;
    case 21: FEDialogScreen::ShowDialog(0xC2D52129u, 1, ok, 0, 0, false); break;
    case 22: FEDialogScreen::ShowDialog(0x939A0D54u, 1, ok, 0, 0, false); break;
    // No is passed before yes, which makes yes button 1, the one HandleButtonPressed takes as
    // agreement to restart.
    case kStateRestartQuestion: FEDialogScreen::ShowDialog(kRestartText, 2, no, yes, 0, false); break;
    default: break;
    }
}

void SinglePlayerPostRaceStateManager::HandleButtonPressed(u32 button) {
    switch (mCurrentState) {
    case kStateRestartQuestion:
        // A button value of 0 counts as a refusal, even if the hash of button 1 were 0 as well.
        // Agreement may still lead to a repair question before the restart.
        if (button != 0 && button == FEDialogScreen::GetButtonHash(1)) HandleRestartRequest(mDamage);
        else PopBack(kStateRewards);
        break;
    case 17:
        // Here button 0, the no, returns to the rewards page; other buttons have no effect in this
        // state.
        if (button == FEDialogScreen::GetButtonHash(0)) {
            FESound::Play(kSoundBack);
            PopBack(kStateRewards);
        }
        break;
    case 14:
    case 19:
    case 20:
        FESound::Play(kSoundBack);
        PopBack(kStateRewards);
        break;
    default: break;
    }
}

void SinglePlayerPostRaceStateManager::HandleStateChange() {
    if (mCurrentState == 29) {
        ChangeState(30);
        HandleShowDialog();
    } else if (mCurrentState == 32) {
        ChangeState(35);
        HandleShowDialog();
    }
}

void SinglePlayerPostRaceStateManager::HandleChildFlowDone(int exitCode) {
    // The state the flow was in while the child ran tells which child has finished. State 18
    // returns to wherever the flow was before, 21 goes to the rewards, and the two repair states
    // pass the exit code on.
    switch (mCurrentState) {
    case 18: ChangeState(mPreviousState); break;
    case 21: ChangeState(kStateRewards); break;
    case kStateRepair: HandleTotaledFixFlowDone(exitCode); break;
    case kStateDamagedRepair: HandleDamagedFixFlowDone(exitCode); break;
    default: break;
    }
}
