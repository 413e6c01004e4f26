// The series, split-screen, practice and demo post-race flows and the
// practice menu's screen.
#include "fe/ingame/flows/postrace_more_flows.h"

#include "data/dal_manager.h"
#include "data/dal_post_race_results.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "save/dal_demo_commands.h"

#include <cstdio>

namespace {
// Id of the value the demo page reads for the player's finishing place.
constexpr int kDalFirstRacerPosition = 1054;
} // namespace

// ---- Series ----

FEStateManager* SeriesPostRaceStateManager::CreateInstance(FEStateManager* parent) {
    return new SeriesPostRaceStateManager(parent);
}

// The handler is bound to this object and listens on the front end's port for as long as the flow
// lives.
SeriesPostRaceStateManager::SeriesPostRaceStateManager(FEStateManager* parent) : FEPostRaceStateManager(parent) {
    mExitHeatHandler = Verude::Handler::Create<MNotifyExitHeat>(this, &SeriesPostRaceStateManager::OnMNotifyExitHeat,
                                                                Verude::kPortFrontend, 0);
}

// Without this the port would still hold a handler that points at a destroyed flow.
SeriesPostRaceStateManager::~SeriesPostRaceStateManager() { Verude::Handler::Destroy(mExitHeatHandler); }

// The player list is pushed under kStateRewards, which is the state the handlers below test for,
// although the page is not the rewards page.
void SeriesPostRaceStateManager::Start() { Push(kpacPlayerListScreenName, kStateRewards); }

// Fills the standings and, for an online event, starts the countdown. The timer is set here and
// not in Start, so the time it takes to bring the page up is not taken from the player's 5
// seconds.
void SeriesPostRaceStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState != kStateRewards) return;
    // HandleScreenTick will not end the page before this is set.
    mScreenReady = true;
    PlayerList* page = PlayerList::mpInstance;
    if (page == nullptr) return;
    SetupPlayerList(kPlayerListNormal);
    // The timer is hidden first, so the offline return just below leaves the page without one.
    page->ShowTimer(false);
    if (!mOnlineEvent) return;
    page->SetButtonVisiblity(PlayerList::kButtonContinue, false);
    // 20000 ticks are the 5 s of the online page, which makes 4000 ticks a second.
    mTimer.Set(kOnlineCountdownTicks);
    page->SetTimerTitle(PostRaceTimer::kTitleKey);
    page->ShowTimer(true);
    // The time is printed once here, so the display is right before the first tick comes.
    char text[32];
    mTimer.PrintToString(text);
    page->SetTimerDisplay(text);
}

// Counts down, ends the online page when the time is up and refreshes the display. mScreenReady
// keeps a tick that comes before HandleScreenConstructed from taking a timer not yet set for one
// that has run out, and mExitIssued keeps later ticks from asking for the exit again.
void SeriesPostRaceStateManager::HandleScreenTick() {
    mTimer.CountDown();
    char text[32];
    mTimer.PrintToString(text);
    // Offline the timer never runs and never ends the page.
    if (mTimer.GetSeconds() <= 0.0f && !mExitIssued && mOnlineEvent && mScreenReady) ExitPostRace(kExitNextHeat);
    // The page is looked up on each tick and may be absent, in which case the text is dropped.
    if (mCurrentState == kStateRewards && mOnlineEvent)
        if (PlayerList* page = PlayerList::mpInstance) page->SetTimerDisplay(text);
}

// Online the press is ignored, since the countdown or the exit notice ends the page there.
void SeriesPostRaceStateManager::HandlePadAccept() {
    if (mCurrentState == kStateRewards && !mOnlineEvent) ExitPostRace(kExitNextHeat);
}

// Both triggers step to the same next player; the direction chooses just the sound. The sound
// comes before the check for another player, so a lone player hears it too.
void SeriesPostRaceStateManager::SwitchPlayer(bool left) {
    if (mCurrentState != kStateStats && mCurrentState != kStateRewards) return;
    FESound::Play(left ? kSoundPlayerLeft : kSoundPlayerRight);
    const int next = GetNextPlayerID(mCurrentPlayer);
    // The same id back means there is nobody to switch to, and the page is left as it is.
    if (next == mCurrentPlayer) return;
    mCurrentPlayer = next;
    if (mCurrentState == kStateStats) SetupStatsPage(next);
    else SetupRewards(next);
}

// The notice can arrive when the countdown has already ended the page, or twice. The exit guard in
// ExitPostRace lets the first one through and drops the rest.
void SeriesPostRaceStateManager::OnMNotifyExitHeat(const MNotifyExitHeat&) { ExitPostRace(kExitNextHeat); }

// ---- Split screen ----

FEStateManager* SplitPostRaceStateManager::CreateInstance(FEStateManager* parent) {
    return new SplitPostRaceStateManager(parent);
}

// The page has a state of its own, 12, so that accept, back and the triggers can tell it from the
// results and stats pages.
void SplitPostRaceStateManager::Start() { Push(kpacSplitRewardsScreenName, kStateSplitRewards); }

// The rewards are filled in once both the state and the page's instance agree, since the call can
// also come for another screen.
void SplitPostRaceStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState != kStateSplitRewards || FEPostRaceRewardsSplit::sInstance == nullptr) return;
    mScreenReady = true;
    SetupSplitScreenRewards(0);
}

// Shows the page that belongs to the current state, if it exists. In other states, such as those
// of the dialogs, nothing is shown.
void SplitPostRaceStateManager::HandleShowScreen() {
    if (mCurrentState == kStateResults && FePostRaceResults::sInstance) FePostRaceResults::sInstance->ShowScreen(true);
    else if (mCurrentState == kStateStats && FePostRaceStats::sInstance) FePostRaceStats::sInstance->ShowScreen(true);
    else if (mCurrentState == kStateSplitRewards && FEPostRaceRewardsSplit::sInstance)
        FEPostRaceRewardsSplit::sInstance->ShowScreen(true);
}

// On the split rewards an accept leaves the race, while on the results or stats it goes forward to
// the rewards page. Other states ignore it and play no sound.
void SplitPostRaceStateManager::HandlePadAccept() {
    if (mCurrentState == kStateSplitRewards) {
        ExitPostRace(kExitContinue);
        FESound::Play(kSoundAccept);
    } else if (mCurrentState == kStateResults || mCurrentState == kStateStats) {
        SwitchForward(kpacRewardsScreenName, kStateRewards, 1);
        FESound::Play(kSoundAccept);
    }
}

// The restart is issued directly, with no dialog in between, and just from the split rewards.
void SplitPostRaceStateManager::HandlePadBack() {
    if (mCurrentState != kStateSplitRewards) return;
    ExitPostRace(kExitRestart);
    FESound::Play(kSoundBack);
}

// The state is tested before the sound is played, so the triggers are silent on the split rewards.
// The stats page plays the sound even when there is no other player.
void SplitPostRaceStateManager::SwitchPlayer(bool left) {
    if (mCurrentState != kStateStats) return;
    FESound::Play(left ? kSoundPlayerLeft : kSoundPlayerRight);
    const int next = GetNextPlayerID(mCurrentPlayer);
    if (next == mCurrentPlayer) return;
    mCurrentPlayer = next;
    SetupStatsPage(next);
}

// Each dialog state has its own question. The number after the text's hash is the count of
// buttons, and the slots that are not used get 0. The order of the hashes matters, because
// HandleButtonPressed asks for a button by its index.
void SplitPostRaceStateManager::HandleShowDialog() {
    const u32 ok = bStringHash("COMMON_OK_CAPS"), cancel = bStringHash("COMMON_CANCEL_CAPS");
    const u32 yes = bStringHash("COMMON_YES_CAPS"), no = bStringHash("COMMON_NO_CAPS");
    switch (mCurrentState) {
    case 14: FEDialogScreen::ShowDialog(0x7459DB3Eu, 1, ok, 0, 0, false); break;
    case 17: FEDialogScreen::ShowDialog(0x1F4C706Bu, 2, no, yes, 0, false); break;
    case 20:
    case 24: FEDialogScreen::ShowDialog(0xC2D52129u, 1, cancel, 0, 0, false); break;
    case 21: FEDialogScreen::ShowDialog(0xC2D52129u, 1, ok, 0, 0, false); break;
    case 22: FEDialogScreen::ShowDialog(0x939A0D54u, 1, ok, 0, 0, false); break;
    default: break;
    }
}

void SplitPostRaceStateManager::HandleStateChange() {
    if (mCurrentState != 21) return;
    ChangeState(19);
    HandleShowDialog();
}

void SplitPostRaceStateManager::HandleButtonPressed(u32 button) {
    switch (mCurrentState) {
    case 17:
        // In state 17 the dialog was opened with "no" as its first button, so index 0 is the
        // refusal, which goes back a page.
        if (button == FEDialogScreen::GetButtonHash(0)) {
            FESound::Play(kSoundBack);
            PopBack(kStateRewards);
        }
        break;
    // The dialogs of states 14 and 20 have a single button, so there is no need to look at which
    // one was pressed.
    case 14:
    case 19:
    case 20:
        FESound::Play(kSoundBack);
        PopBack(kStateRewards);
        break;
    default: break;
    }
}

// ---- Practice menu screen ----

FEPostRacePractice* FEPostRacePractice::sInstance = nullptr;
// The index is the button's meaning to the flow: 0 restarts and 1 leaves. The order must stay in
// step with PracticePostRaceStateManager::HandleButtonPressed.
const u32 FEPostRacePractice::sSmallButtonHashes[kButtons] = {
    FEHashUpper("BUTTON_1_SMALL"), FEHashUpper("BUTTON_2_SMALL"), FEHashUpper("BUTTON_3_SMALL")};

namespace {
// The hashes of the two pad messages that NotificationMessage listens for.
struct PracticeMessages {
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
};
const PracticeMessages& PracticeMsg() {
    // Built on the first call and kept, so the names are not hashed again for every message the
    // screen gets.
    static const PracticeMessages m;
    return m;
}
} // namespace

// The instance is published for the flow, which reaches the page through it and does nothing while
// it is null.
FEPostRacePractice::FEPostRacePractice(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    Setup();
}

FEPostRacePractice::~FEPostRacePractice() {
    // If a newer page has been built before this one is destroyed, its pointer must survive.
    if (sInstance == this) sInstance = nullptr;
}

// An index such as 3 or -1 gives 0 instead of reading past the table.
u32 FEPostRacePractice::GetButtonHash(int i) { return i >= 0 && i < kButtons ? sSmallButtonHashes[i] : 0; }

// Moves the highlight to one button and marks another as the last. Both are indices into
// sSmallButtonHashes and are not checked, so callers must pass 0 to 2.
void FEPostRacePractice::MakeCurrent(int button, int last) {
    FE::Button::SetCurrentButton(mPackageName, sSmallButtonHashes[button], true);
    FE::Button::SetLastButton(mPackageName, u8(sSmallButtonHashes[last] & 0xFF));
}

// Switches on the first two buttons and puts the highlight on the first. The third keeps the state
// its package gives it until SetNumberOfButtons is called.
void FEPostRacePractice::Setup() {
    for (int i = 0; i < kButtons; ++i) mButtons[i] = FE::Object::FindObject(mPackageName, sSmallButtonHashes[i]);
    FE::Button::SetButtonState(mPackageName, sSmallButtonHashes[0], true);
    FE::Button::SetButtonState(mPackageName, sSmallButtonHashes[1], true);
    MakeCurrent(0, 1);
}

// An object the package lacks is passed over, and a null text prints as empty. The text goes in as
// an argument and not as the format, so braces in it are not read as placeholders.
void FEPostRacePractice::Print(const char* object, const char* text) {
    if (FEObject* o = FE::Object::FindObject(mPackageName, FEHashUpper(object)))
        FE::String::Printf(o, "{0:s}", {FE::String::LocArg::Text(text ? text : "")});
}

// The captions are objects apart from the buttons, so a text can be set for a button that is
// switched off.
void FEPostRacePractice::SetButton1String(const char* text) { Print("TEXT_GROUP_1", text); }
void FEPostRacePractice::SetButton2String(const char* text) { Print("TEXT_GROUP_2", text); }
void FEPostRacePractice::SetButton3String(const char* text) { Print("TEXT_GROUP_3", text); }
// The numbers in the package's names do not follow the lines: the first line is MAIN_STRING_2 and
// _3, the second MAIN_STRING and _1.
void FEPostRacePractice::SetResult1Label(const char* text) { Print("MAIN_STRING_2", text); }
void FEPostRacePractice::SetResult1Value(const char* text) { Print("MAIN_STRING_3", text); }
void FEPostRacePractice::SetResult2Label(const char* text) { Print("MAIN_STRING", text); }
void FEPostRacePractice::SetResult2Value(const char* text) { Print("MAIN_STRING_1", text); }

// Switches off the buttons past the count, puts the highlight back on the first and runs the
// script that lays out the row. For n = 2 the third button goes off, the last button is index 1
// and the script is kScripts[1], "TWO_BUTTON".
void FEPostRacePractice::SetNumberOfButtons(int n) {
    static const char* const kScripts[3] = {"ONE_BUTTON", "TWO_BUTTON", "THREE_BUTTON"};
    // Checked before anything is touched, because n - 1 indexes both the scripts and the button
    // hashes.
    if (n < 1 || n > kButtons) return;
    if (n == 1) {
        FE::Button::SetButtonState(mPackageName, sSmallButtonHashes[1], false);
        FE::Button::SetButtonState(mPackageName, sSmallButtonHashes[2], false);
    } else if (n == 2) {
        FE::Button::SetButtonState(mPackageName, sSmallButtonHashes[2], false);
    }
    MakeCurrent(0, n - 1);
    FE::Object::SetScript(FE::Object::FindObject(mPackageName, FEHashUpper("BOTTOM_GROUP")), FEHashUpper(kScripts[n - 1]),
                          true);
}

void FEPostRacePractice::ShowScreen(bool show) {
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, FEHashUpper("MAIN_GROUP")), show);
    FEObject* current = FE::Button::GetCurrentButton(mPackageName);
    // The button that is current now becomes the reference for the next pad press, whether the
    // page is shown or hidden.
    mRememberedButton = current ? current->mNameHash : 0;
}

// Picks the sound for a left or right press by comparing the highlight with the remembered button,
// so it relies on the highlight having moved already. With button 0 remembered, a press that moved
// to button 1 plays sound 8; a second press that leaves it on 1 plays 23.
void FEPostRacePractice::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    const bool left = message == PracticeMsg().mPadLeft;
    if (!left && message != PracticeMsg().mPadRight) return;
    FEObject* current = FE::Button::GetCurrentButton(mPackageName);
    if (current == nullptr || current->mNameHash == mRememberedButton) {
        FESound::Play(left ? kSoundNoMoveLeft : kSoundNoMoveRight);
        return;
    }
    // Without this update a later press that moves nothing would still sound like a move.
    mRememberedButton = current->mNameHash;
    FESound::Play(left ? kSoundMoveLeft : kSoundMoveRight);
}

// ---- Practice flow ----

FEStateManager* PracticePostRaceStateManager::CreateInstance(FEStateManager* parent) {
    return new PracticePostRaceStateManager(parent);
}

void PracticePostRaceStateManager::Start() { Push(FEPostRacePractice::kPackage, kStatePracticeMenu); }

// The texts can be set only when the page exists, so the menu is filled here and not in Start.
void PracticePostRaceStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState != kStatePracticeMenu || FEPostRacePractice::sInstance == nullptr) return;
    mScreenReady = true;
    SetupPracticeMenu();
}

// Asks the data layer for the two result lines and writes them and the button captions to the
// page.
void PracticePostRaceStateManager::SetupPracticeMenu() {
    FEPostRacePractice* menu = FEPostRacePractice::sInstance;
    if (menu == nullptr) return;
    DL_PR_GetPracticeResults results;
    // The command fills the local results before it returns, and the lines below read them.
    gTheDALManager.HandleCommand(&results, -1);
    menu->SetNumberOfButtons(2);
    menu->SetButton1String(Localize::GetLocalizedString(kRestartText));
    menu->SetButton2String(Localize::GetLocalizedString(kLeaveText));
    // The third caption is written although the button has just been switched off.
    menu->SetButton3String("BUTTON 3");
    // The command's texts are cut to their fields' size whatever it left there.
    results.mTitles[0][31] = results.mTitles[1][31] = results.mValues[0][31] = results.mValues[1][31] = '\0';
    menu->SetResult1Label(results.mTitles[0]);
    menu->SetResult1Value(results.mValues[0]);
    menu->SetResult2Label(results.mTitles[1]);
    menu->SetResult2Value(results.mValues[1]);
}

// The buttons are told apart by hash. Any other hash, the third button's included, leaves the menu
// up and plays nothing.
void PracticePostRaceStateManager::HandleButtonPressed(u32 button) {
    if (mCurrentState != kStatePracticeMenu) return;
    if (button == FEPostRacePractice::GetButtonHash(0)) {
        ExitPostRace(kExitRestart);
        FESound::Play(kSoundAccept);
    } else if (button == FEPostRacePractice::GetButtonHash(1)) {
        ExitPostRace(kExitContinue);
        FESound::Play(kSoundAccept);
    }
}

// A plain accept has a way out of its own: it goes on as after a heat, where the two buttons
// restart or continue.
void PracticePostRaceStateManager::HandlePadAccept() {
    if (mCurrentState != kStatePracticeMenu) return;
    ExitPostRace(kExitNextHeat);
    FESound::Play(kSoundAccept);
}

// ---- Demo ----

FEStateManager* FEDemoPostRaceStateManager::CreateInstance(FEStateManager* parent) {
    return new FEDemoPostRaceStateManager(parent);
}

// The demo's package runs under the ordinary results state, so the single-player handling of that
// state applies to it.
void FEDemoPostRaceStateManager::Start() { Push(kpacDemoResultsScreenName, kStateResults); }

void FEDemoPostRaceStateManager::HandleScreenConstructed(MenuScreen* screen) {
    if (mCurrentState == kStateResults)
        if (FePostRaceResults* results = FePostRaceResults::sInstance) {
            // With no position served the place is 0. A served 3 puts the bar on the script POS3.
            const int place = GetInt(kDalFirstRacerPosition, 0);
            results->HighlightSelection(place);
            if (sTrace) TraceHighlight(place);
        }
    // The base gets the call in every state, after the demo has set its highlight.
    SinglePlayerPostRaceStateManager::HandleScreenConstructed(screen);
}

// The trace reads the row back from the package's bar, so a run shows the
// disc's page carries the script the place asked for.
void FEDemoPostRaceStateManager::TraceHighlight(int place) {
    const FEObject* bar = FE::Object::FindObject(kpacDemoResultsScreenName, FEHashUpper("HIGHLIGHT_BAR"));
    // Row 0 in the report means that none of the POS scripts was set on the bar.
    int row = 0;
    // The test of row ends the loop at the first script found.
    for (int r = 1; r <= FePostRaceResults::kRows && row == 0; ++r) {
        char script[8];
        std::snprintf(script, sizeof script, "POS%d", r);
        if (FE::Object::IsScriptSet(bar, FEHashUpper(script))) row = r;
    }
    OSReport("fe: demo results: the player placed %d, the highlight bar on row %d\n", place, row);
}

void FEDemoPostRaceStateManager::HandleShowDialog() {
    // The driving-aid question belongs to the demo; dialogs of all other states are the
    // single-player flow's.
    if (mCurrentState != kStateAids) {
        SinglePlayerPostRaceStateManager::HandleShowDialog();
        return;
    }
    FEDialogScreen::ShowDialog(kAskAids, 3, kAidButtons[0], kAidButtons[1], kAidButtons[2], false);
}

// Takes the answer to the driving-aid question and restarts the race. Which button it was matters
// to the command alone, not to the exit.
void FEDemoPostRaceStateManager::HandleButtonPressed(u32 button) {
    if (mCurrentState != kStateAids) {
        SinglePlayerPostRaceStateManager::HandleButtonPressed(button);
        return;
    }
    // Tracing only reports the index of the answer; the command and the restart below run either
    // way.
    if (sTrace)
        for (int i = 0; i < 3; ++i)
            if (button != 0 && FEDialogScreen::GetButtonHash(i) == button)
                OSReport("fe: demo results: the driving-aid question's button %d\n", i);
    // The command is given the button's hash, not its index, and is handled before the exit so
    // that the aids are set when the restart is asked for.
    DALDemoCommands::SetDriverAidsFromDialogOption aids{button};
    gTheDALManager.HandleCommand(&aids, -1);
    ExitPostRace(kExitRestart);
}
