// The race-result flow and the result tables it puts on the matchup screen.
#include "fe/ingame/flows/race_result_flow.h"

#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "data/dal_post_race_results.h"
#include "data/dal_text_calls.h"
#include "fe/engine/localize.h"
#include "fe/ingame/flows/event_matchup.h"
#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"
#include "platform/os_report.h"

using DALCareerCommands::CarDamageInfoFromRace;

namespace {
// Leads from the end of a race to an exit that continues, restarts or abandons. Start picks the
// statistics screen after a crash and the matchup screen otherwise; HandleScreenConstructed fills
// whichever was built. The current state ties the rest together: pad, dialog and child-flow
// handlers test it before acting, and so ignore input meant for another page. Online,
// HandleScreenTick counts down and makes the exit itself.
int ResultRealTick() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }
} // namespace

FEStateManager* FERaceResultStateManager::CreateInstance(FEStateManager* parent) {
    return new FERaceResultStateManager(parent);
}

FERaceResultStateManager::FERaceResultStateManager(FEStateManager* parent)
    : FEPostRaceStateManager(parent), mDamage(new CarDamageInfoFromRace(0)) {
    // With the front end skipped, the command isn't run and mDamage keeps its constructed values.
    // The object exists either way, and this flow owns it until the destructor.
    const bool skipFE = gFEManagerCalls.mSkipFE && gFEManagerCalls.mSkipFE();
    if (!skipFE) gTheDALManager.HandleCommand(mDamage, -1);
}

FERaceResultStateManager::~FERaceResultStateManager() { delete mDamage; }

void FERaceResultStateManager::Start() {
    FEPostRaceStateManager::Start();
    GetEventMatchupType type;
    gTheDALManager.HandleCommand(&type, -1);
    FEEventMatchup::keTableType = FEEventMatchup::TableTypeOf(type.mMatchupType);
    mTimerTicks = kCountdownTicks;
    // Reference for the first tick; a stale value here would distort the first elapsed time.
    mLastRealTick = ResultRealTick();
    mCrashed = GetInt(kDalCrashing, 0) == 1;
    // Both screens start in kStateResults; after a crash, HandleScreenConstructed moves on to
    // kStateCrashedStats.
    Push(mCrashed ? kpacStatsScreenName : kpacMatchupScreenName, kStateResults);
}

void FERaceResultStateManager::HandleScreenConstructed(MenuScreen*) {
    mScreenReady = true;
    FEEventMatchupScreen* matchup = FEEventMatchupScreen::mpInstance;
    FePostRaceStats* stats = FePostRaceStats::sInstance;
    if (mCurrentState == kStateResults && mCrashed && stats != nullptr) {
        // Shown, not hidden: the player accepts on this page, and no later
        // show-screen notice is sure to come.
        stats->ShowScreen(true);
        stats->ShowAButton(true);
        stats->ShowBButton(false);
        stats->ShowTotaledArt(true);
        // From here accept leads to the restart question or the leave notice, even online; in
        // kStateResults it would mean continue.
        ChangeState(kStateCrashedStats);
    } else if (mCurrentState == kStateResults && matchup != nullptr) {
        SetupEventMachup();
        if (mOnlineEvent) {
            matchup->SetTimerTitle(PostRaceTimer::kTitleKey);
            matchup->ShowTimer(true);
            char text[32];
            DALText::PrintTime(text, mTimerTicks, 0);
            matchup->SetTimerDisplay(text);
            // Online, HandlePadAccept ignores the press on this page, so the button isn't offered.
            matchup->SetButtonVisiblity(FEEventMatchupScreen::kButtonContinue, false);
        } else {
            matchup->ShowTimer(false);
        }
    } else if (mCurrentState == kStateStats && stats != nullptr) {
        if (GetInt(kDalSplitScreenEvent) == 0) stats->ShowArrows(false);
        if (mOnlineEvent) {
            PostRaceTimer::SetTitle(stats->GetPackageName(), PostRaceTimer::kTitleKey);
            stats->ShowTimer(true);
            char text[32];
            DALText::PrintTime(text, mTimerTicks, 0);
            PostRaceTimer::SetDisplay(stats->GetPackageName(), text);
        } else {
            stats->ShowTimer(false);
        }
        stats->ShowBButton(true);
        // Each time the page is built it starts with player 0; NextPlayer moves on from there.
        mCurrentPlayer = 0;
        SetupStatsPage(0);
        if (sTrace) {
            char text[512];
            stats->Describe(text, int(sizeof text));
            OSReport("fe: statistics page: %s\n", text);
        }
    }
}

void FERaceResultStateManager::HandleScreenTick() {
    // The countdown runs on the wall clock, as the pages do while the game is paused.
    const int now = ResultRealTick();
    const int elapsed = now - mLastRealTick;
    mLastRealTick = now;
    // A clock that stands still or steps back leaves the count alone, and the count stops at 0:
    // with 500 ticks left, 120 elapsed leave 380 and 700 leave 0.
    if (mTimerTicks > 0 && elapsed > 0) mTimerTicks = elapsed >= mTimerTicks ? 0 : mTimerTicks - elapsed;
    char text[32];
    DALText::PrintTime(text, mTimerTicks, 0);
    // The count runs down offline too, but ends the flow only online, and only while no exit has
    // been issued.
    if (mTimerTicks <= 0 && !mExitIssued && mOnlineEvent) ExitPostRace(kExitContinue);
    if (mCurrentState == kStateResults && FEEventMatchupScreen::mpInstance)
        FEEventMatchupScreen::mpInstance->SetTimerDisplay(text);
    else if (mCurrentState == kStateStats && FePostRaceStats::sInstance)
        PostRaceTimer::SetDisplay(FePostRaceStats::sInstance->GetPackageName(), text);
}

// Holds online once kLockTicks or fewer remain. Paging between table and statistics is refused
// then, so no screen switch starts just before the countdown's exit.
bool FERaceResultStateManager::InLastSecondLock() const {
    return mOnlineEvent && !mExitIssued && mTimerTicks <= kLockTicks;
}

void FERaceResultStateManager::HandlePadBack() {
    if (InLastSecondLock() || mCurrentState != kStateStats) return;
    SwitchBack(kpacMatchupScreenName, kStateResults, 1);
    FESound::Play(kSoundBack);
}

void FERaceResultStateManager::HandlePadButton(int button) {
    // Only button 4 on the result table leads to the statistics; HandlePadBack is the way back.
    if (button != 4 || InLastSecondLock() || mCurrentState != kStateResults) return;
    SwitchForward(kpacStatsScreenName, kStateStats, 1);
    FESound::Play(kSoundForward);
}

void FERaceResultStateManager::HandlePadAccept() {
    // Online, accept counts on the crash page alone. On the statistics page it does nothing
    // offline either, as neither branch below names that state.
    if (mOnlineEvent && mCurrentState != kStateCrashedStats) return;
    if (mCurrentState == kStateResults) {
        ExitPostRace(kExitContinue);
        FESound::Play(kSoundAccept);
    } else if (mCurrentState == kStateCrashedStats) {
        // At least one totalled repair marker brings the restart question; with none, only the
        // leave notice is shown.
        ShowDialog(mDamage != nullptr && mDamage->mTotalledRepairMarkers >= 1 ? kStateRestartQuestion : kStateLeaveNotice);
        FESound::Play(kSoundAccept);
    }
}

void FERaceResultStateManager::NextPlayer(bool right) {
    if (mCurrentState != kStateStats) return;
    const int next = GetNextPlayerID(mCurrentPlayer);
    // The same number back means there is no other player to show, so the page isn't set up again.
    if (next == mCurrentPlayer) return;
    mCurrentPlayer = next;
    SetupStatsPage(next);
    if (right) FESound::Play(kSoundPlayerRight);
}

void FERaceResultStateManager::HandleShowDialog() {
    // The label order matters: NO is first and YES second, and HandleButtonPressed takes index 1
    // as the yes.
    if (mCurrentState == kStateRestartQuestion)
        FEDialogScreen::ShowDialog(kRestartText, 2, bStringHash("COMMON_NO_CAPS"), bStringHash("COMMON_YES_CAPS"), 0, false);
    else if (mCurrentState == kStateLeaveNotice)
        FEDialogScreen::ShowDialog(kLeaveText, 1, bStringHash("COMMON_OK_CAPS"), 0, 0, false);
}

void FERaceResultStateManager::HandleButtonPressed(u32 button) {
    if (mCurrentState == kStateRestartQuestion) {
        // The 0 test keeps a press without a hash from matching an unused button. Any answer but
        // yes abandons the race.
        if (button != 0 && button == FEDialogScreen::GetButtonHash(1)) HandleRestartRequest(mDamage);
        else ExitPostRace(kExitAbandon);
    } else if (mCurrentState == kStateLeaveNotice) {
        ExitPostRace(kExitAbandon);
    }
}

void FERaceResultStateManager::HandleTotaledFixFlowDone(int exitCode) {
    // Code 1 returns to the crash page, where accept can ask again; code 0 restarts the race.
    // Other codes change nothing.
    if (exitCode == 1) {
        // The repair question may have reused the restart question's dialog: it goes with the cancel.
        if (FEDialogScreen::GetInstance()) PopBack(kStateCrashedStats);
        else ChangeState(kStateCrashedStats);
    } else if (exitCode == 0) {
        ExitPostRace(kExitRestart);
    }
}

void FERaceResultStateManager::HandleChildFlowDone(int exitCode) {
    // The state tells which repair flow has ended; in other states the result is dropped.
    if (mCurrentState == kStateRepair) HandleTotaledFixFlowDone(exitCode);
    else if (mCurrentState == kStateDamagedRepair) HandleDamagedFixFlowDone(exitCode);
}

// ---- The result tables ----

void FERaceResultStateManager::SetupEventMachup() {
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    if (screen == nullptr) return;
    GetMatchupResults results;
    // Fetched once and passed on by reference, so rows and titles come from the same answer.
    gTheDALManager.HandleCommand(&results, -1);
    screen->ShowBackground(false);
    switch (FEEventMatchup::keTableType) {
    case FEEventMatchup::kSingleLine:
        SetupSingleLineTable(results);
        screen->SetTableTitle(results.mTitle, 0);
        break;
    case FEEventMatchup::kDoubleLine:
        SetupDoubleLineTable(results);
        screen->SetTableTitle(results.mTitle, 0);
        break;
    case FEEventMatchup::kDivided:
        SetupDividedTable(results);
        screen->SetTableTitle(results.mTitle, 0);
        screen->SetTableTitle(results.mSubtitle, 1);
        break;
    default: break;
    }
    // The trace shows the table as the package's objects show it, row by row.
    if (!sTrace) return;
    for (int row = 1; row <= FEEventMatchupScreen::kRows; ++row) {
        char text[256];
        // Rows count from 1 here, and one that DescribeRow turns down is left out of the trace.
        if (screen->DescribeRow(row, text, int(sizeof text))) OSReport("fe: matchup row %d: %s\n", row, text);
    }
}

void FERaceResultStateManager::AddResultRows(const GetMatchupResults& results) {
    // Not tested for null here: both callers return early without a screen.
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    screen->ClearData();
    for (size_t i = 0; i < results.mList.size(); ++i) {
        // A null result still gets a row of placeholder text, so later results keep their list
        // index as row number.
        if (const EventMatchupResult* r = results.GetResult(unsigned(i)))
            screen->AddDatum(new FEEventMatchupDatum(r->mPosition, r->mName, r->mResult, u32(r->mRacerType), u32(i)));
        else
            screen->AddDatum(new FEEventMatchupDatum(kpacInvalidString, kpacInvalidString, kpacInvalidString, 0, u32(i)));
    }
}

void FERaceResultStateManager::SetupSingleLineTable(const GetMatchupResults& results) {
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    if (screen == nullptr) return;
    AddResultRows(results);
    screen->SetNumSlotsVisible(int(results.mList.size()), 0);
    screen->RefreshHeader();
}

void FERaceResultStateManager::SetupDividedTable(const GetMatchupResults& results) {
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    if (screen == nullptr) return;
    AddResultRows(results);
    screen->RefreshHeader();
    // One list feeds both parts, and each shows a fixed number of slots whatever the list's size.
    screen->SetNumSlotsVisible(FEEventMatchupScreen::kDividedTableRows, 0);
    screen->SetNumSlotsVisible(FEEventMatchupScreen::kDividedTableRows, 1);
    screen->RefreshHeader();
}

void FERaceResultStateManager::SetupDoubleLineTable(const GetMatchupResults& results) {
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    if (screen == nullptr) return;
    screen->ClearData();
    const bool inOrder = FEEventMatchup::PairsInOrder();
    const char* separator = Localize::GetLocalizedString(FEEventMatchup::kSeparatorText);
    int rows = 0;
    // The first null result ends the loop. Five results give 0 with 1, 2 with 3, then 4 alone:
    // three rows.
    for (unsigned n = 0;; n += 2) {
        const EventMatchupResult* a = results.GetResult(n);
        if (a == nullptr) break;
        const EventMatchupResult* b = results.GetResult(n + 1);
        // The unpaired result goes on the left whatever PairsInOrder says, with zeros and empty
        // text on the right.
        if (b == nullptr) {
            screen->AddDatum(new FEDoubleLineDatum(a->mGridNumber, 0, u32(a->mRacerType), 0, a->mName, a->mResult,
                                                   separator, "", "", ""));
            ++rows;
            break;
        }
        // Whole results are swapped, so grid number, type, name and result text stay together:
        // with n at 2 and the order reversed, 3 stands left and 2 right.
        const EventMatchupResult* left = inOrder ? a : b;
        const EventMatchupResult* right = inOrder ? b : a;
        screen->AddDatum(new FEDoubleLineDatum(left->mGridNumber, right->mGridNumber, u32(left->mRacerType),
                                               u32(right->mRacerType), left->mName, left->mResult, separator, "",
                                               right->mName, right->mResult));
        ++rows;
    }
    screen->SetNumSlotsVisible(rows, 0);
    screen->RefreshHeader();
}
