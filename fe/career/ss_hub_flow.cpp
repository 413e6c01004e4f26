// The split-screen race day's states: the arrival questions, the match
// bookkeeping, the refusals, the repair turns, the launch and the result.
#include "fe/career/ss_hub_flow.h"

#include "data/dal_career.h"
#include "data/dal_hub.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/hub_screen.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/fe_tree_data.h"
#include "save/fe_career.h"

#include <cstdio>

namespace {

constexpr int kSSProfileLoadedId = 19001, kSSEventModeId = 3057;
// The game-mode variant options the transmission sets, by button (first, second, other).
constexpr int kSSTransmissionOptions[4] = {5113, 5107, 5116, 5102};
// A row is picked by the dialog button and a column pairs with the option at the same place in
// kSSTransmissionOptions. The second button, row 1, therefore writes 0 to option 5113 and 1 to
// 5107, 5116 and 5102. Both tables must keep the same column order.
constexpr int kSSTransmissionValues[3][4] = {{0, 0, 0, 0}, {0, 1, 1, 1}, {1, 2, 2, 2}};

void SSControllingPlayer(int player) {
    if (FEManager* root = FEManager::mInstance) root->SetControllingPlayer(player);
}

// Turns a dialog button's hash back into its position, 0 to 2. An unknown hash gives -1, which the
// handlers below treat like the last choice, not as an error.
int SSButtonIndex(u32 button) {
    for (int i = 0; i < 3; ++i)
        if (button == FEDialogScreen::GetButtonHash(i)) return i;
    return -1;
}

} // namespace

// Player 0 holds control from the start, and each player's pad port is taken from the career. With
// no career the ports stay as they were.
FESSHubStateManager::FESSHubStateManager(FEStateManager* parent, int entryMode) : FEHubStateManager(parent, entryMode) {
    SSControllingPlayer(0);
    if (const FE::Career::FECareer* career = FE::Career::FECareer::sInstance)
        for (int p = 0; p < kPlayers; ++p) FEManager::SetPlayersJoystickPort(p, career->GetSSPlayerPort(p));
}

bool FESSHubStateManager::ProfileLoaded() { return DalInt(kSSProfileLoadedId) != 0; }

int FESSHubStateManager::RepairMarkers(int player) { return DalInt(DALCareer::kRepairMarkers, player); }

void FESSHubStateManager::InitMainRootMenu() {
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    bTList<FETreeDataNode> menu;
    for (auto [option, text] : {std::pair{kOptionEvents, 0x2DF74038u}, std::pair{kOptionRetire, 0x2DF709C0u}})
        menu.AddTail(new FETreeDataNode(option, Localize::GetLocalizedString(text), -1, text));
    // Nodes still in the list after this call are deleted here, so the screen must not hold
    // pointers to them.
    screen->AddLevel(&menu);
    while (FETreeDataNode* n = menu.RemoveHead()) delete n;
}

// Player 0's score is stored even when no screen exists; only the display is skipped.
void FESSHubStateManager::UpdateScoresAndConditions() {
    DALHubCommands::GetScoresAndConditions scores;
    scores.Execute();
    mScore = scores.mScore0;
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    screen->UpdateSplitScreenScore(scores.mScore0, 0);
    screen->UpdateSplitScreenScore(scores.mScore1, 1);
}

// Follows the event's hash to its mode, the mode to a car type, and the type to this player's car.
// Only damage level 3 with no repair marker rules the car out: level 3 with one marker is
// playable, and so is level 2 with none. The level starts at 0, so a lookup that writes nothing
// also counts as playable.
bool FESSHubStateManager::EventPlayable(int player, int eventIndex) const {
    const int key = DalInt(DALHub::kEventHash, eventIndex);
    const int type = GetDALHubCarTypeFromDALEventModeType(DalInt(kSSEventModeId, key));
    const u32 car = CarOfType(type, player);
    int level = 0;
    gTheDALManager.GetInt(DALCareer::kCarDamageLevel, level, int(car), Player(player), -1);
    return level != 3 || RepairMarkers(player) >= 1;
}

// Returns whether an unplayed event remains that both players can race. Without a current hub or a
// career it returns false, which the caller answers with the result dialog.
bool FESSHubStateManager::CheckSSPostEventState() {
    if (!(gFEHubCalls.mHasCurrentHub && gFEHubCalls.mHasCurrentHub())) return false;
    FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    if (career == nullptr) return false;
    if (mEnteringFromMap) career->ClearSSHubSettings();
    // kStateLaunch stores the event's index before the race, and it is marked as played here on
    // the return to the hub. The -1 has to be filtered out because the cast would make it a huge
    // index.
    if (career->mSSLastEvent != -1) career->SetSSEventsPlayed(u32(career->mSSLastEvent));
    bool any = false;
    const int events = DalInt(DALHub::kNumEvents);
    for (int i = 0; i < events; ++i) {
        if (career->GetSSEventsPlayed(u32(i))) continue;
        const bool playable[2] = {EventPlayable(0, i), EventPlayable(1, i)};
        if (playable[0] && playable[1]) any = true;
        // A player without a car for the event gives the other its points, once a match.
        for (int p = 0; p < kPlayers; ++p) {
            if (playable[p] || career->GetSSEventsNoCars(u32(i), u32(p))) continue;
            // The mark is set before the bonus is considered, so building the hub screen again
            // cannot pay twice. If only player 0 lacks a car, player 1 - 0 = 1 gets the points; if
            // both lack one, both are marked and nobody is paid.
            career->SetSSEventsNoCars(u32(i), u32(p));
            if (playable[1 - p] && gFEHubCalls.mAppendScore) gFEHubCalls.mAppendScore(1 - p, u32(GetNoCarsBonusPoints()));
        }
    }
    return any;
}

void FESSHubStateManager::HandleScreenConstructed(MenuScreen* built) {
    FEHubScreen* screen = Screen();
    if (mCurrentState != kStateHubScreen || screen == nullptr) return FEHubStateManager::HandleScreenConstructed(built);
    screen->SetSplitScreen();
    screen->UpdateDamageLevel(DalInt(DALCareer::kCurrentCarDamageLevel, 1), 1);
    // This may append bonus points, so it runs before the base handler. Its answer is kept until
    // afterwards, because the result dialog has to open on top of what the base has set up.
    const bool any = CheckSSPostEventState();
    FEHubStateManager::HandleScreenConstructed(built);
    if (!any) ShowDialog(kStateResult);
}

// On arrival from the map the driver questions take over the first highlight, and false tells the
// caller so. With a loaded profile the turns start at player 1, so player 0 is not asked. Menu
// input stays off until the last transmission answer.
bool FESSHubStateManager::InitialOptionHighlightAction() {
    if (!FEHubStateManager::InitialOptionHighlightAction()) return false;
    if (mCurrentState != kStateMainMenu || !mEnteringFromMap) return true;
    mAidsTurnPlayer = ProfileLoaded() ? 1 : 0;
    MenuInput(false);
    ChangeState(kStateAids);
    return false;
}

// The question and repair states work as loops: each entry handles the player in its turn counter,
// and the state is entered again once the counter has moved on. With two players and a loaded
// profile, aids runs for player 1, comes back with 2, and passes on to transmission.
void FESSHubStateManager::HandleStateChange() {
    FEHubStateManager::HandleStateChange();
    switch (mCurrentState) {
    case kStateAids:
        if (mAidsTurnPlayer >= mNumPlayers) {
            mTransmissionTurnPlayer = ProfileLoaded() ? 1 : 0;
            ChangeState(kStateTransmission);
            return;
        }
        SSControllingPlayer(mAidsTurnPlayer);
        ShowDialog(kStateAidsDialog);
        return;
    case kStateTransmission:
        if (mTransmissionTurnPlayer >= mNumPlayers) {
            SSControllingPlayer(0);
            MenuInput(true);
            ChangeState(kStateMainMenu);
            return;
        }
        SSControllingPlayer(mTransmissionTurnPlayer);
        ShowDialog(kStateTransmissionDialog);
        return;
    case kStateRepairTurns: {
        if (mRepairTurnPlayer >= mNumPlayers) {
            ChangeState(kStateLaunch);
            return;
        }
        const int p = mRepairTurnPlayer;
        // A damaged car is offered its repair only to a player who has a marker for it.
        if (DalInt(DALCareer::kCurrentCarDamageLevel, p) != 0 && RepairMarkers(p) >= 1) {
            SSControllingPlayer(p);
            mRepairPlayer = p;
            Push(kForcedRepairPackage, kStateForcedRepair);
            return;
        }
        // The counter must advance before the state is entered again, or the same player would be
        // examined without end.
        ++mRepairTurnPlayer;
        ChangeState(kStateRepairTurns);
        return;
    }
    case kStateLaunch: {
        SSControllingPlayer(0);
        for (int p = 0; p < mNumPlayers; ++p) {
            DALHubCommands::SelectCar select(false, u32(DalInt(DALCareer::kCar, p)), p);
            select.Execute();
        }
        // Recorded before the launch, since CheckSSPostEventState relies on it to mark the event
        // as played.
        if (FE::Career::FECareer* career = FE::Career::FECareer::sInstance) career->mSSLastEvent = mSelectedEvent;
        LaunchEvent();
        return;
    }
    default: return;
    }
}

// In the event list the option is the event's index, and both players' cars change to suit the
// highlighted event.
void FESSHubStateManager::HandleOptionHighlighted(u32 option) {
    if (mCurrentState != kStateEventList) return FEHubStateManager::HandleOptionHighlighted(option);
    for (int p = 0; p < mNumPlayers; ++p) ChangeCarBasedOnEventIndex(int(option), p, false);
    UpdateTrackPreview(int(option));
    mHighlightedEvent = int(option);
}

void FESSHubStateManager::HandleOptionSelected(u32 option, int button) {
    if (mCurrentState != kStateEventList) return FEHubStateManager::HandleOptionSelected(option, button);
    const int i = int(option);
    // Zero stands for no refusal, so the text of an earlier one must be cleared first. A played
    // event takes precedence over missing cars, and both cars missing over one.
    mRefusalText = 0;
    const FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    if (career && career->GetSSEventsPlayed(u32(i))) {
        mRefusalText = kTextPlayed;
    } else {
        const bool a = EventPlayable(0, i), b = EventPlayable(1, i);
        if (!a && !b) mRefusalText = kTextNeither;
        else if (!a) mRefusalText = kTextNoCar[0];
        else if (!b) mRefusalText = kTextNoCar[1];
    }
    if (mRefusalText != 0) {
        ShowDialog(kStateRefused);
        return;
    }
    mSelectedEvent = i;
    mRepairTurnPlayer = 0;
    MenuInput(false);
    ChangeState(kStateRepairTurns);
}

void FESSHubStateManager::HandlePadBack() {
    if (mCurrentState != kStateRepairScreen) return FEHubStateManager::HandlePadBack();
    // Back on a player's repair screen ends that player's turn.
    ++mRepairTurnPlayer;
    // Backing out does not cancel the event: the next player gets a turn, and after the last one
    // the race launches with the car unrepaired.
    PopBack(kStateRepairTurns);
}

void FESSHubStateManager::HandleShowDialog() {
    MenuInput(false);
    switch (mCurrentState) {
    case kStateAidsDialog: {
        const u32 message = mAidsTurnPlayer == 0 ? 0x67519441 : mAidsTurnPlayer == 1 ? 0x53936922 : 0x2B01FEEC;
        FEDialogScreen::ShowDialog(message, 3, 0xD18E484E, 0x8B139859, 0xDD697FF5, false);
        return;
    }
    case kStateTransmissionDialog:
        FEDialogScreen::ShowDialog(mTransmissionTurnPlayer == 0 ? 0x9387B61F : 0x7FC98B00, 2, 0x9F42C871, 0xB9897388, 0, false);
        return;
    case kStateResult: {
        // Both scores are read afresh because mScore holds player 0's alone. Equal scores give the
        // draw text; otherwise the winner is shown counting from 1, so 300 against 500 names
        // player 2.
        DALHubCommands::GetScoresAndConditions scores;
        scores.Execute();
        char text[256];
        const char* draw = Localize::GetLocalizedString(kTextDraw);
        if (scores.mScore0 == scores.mScore1) std::snprintf(text, sizeof text, "%s", draw ? draw : "");
        else
            FE::String::LocSNPrintf(text, int(sizeof text), Localize::GetLocalizedString(kTextWinner),
                                    {FE::String::LocArg::Int(scores.mScore0 > scores.mScore1 ? 1 : 2)});
        mResultText = text;
        const char* leave = Localize::GetLocalizedString(0x8CD76F81);
        const char* again = Localize::GetLocalizedString(0xEB3E42CB);
        FEDialogScreen::ShowDialog(text, leave ? leave : "", again ? again : "", nullptr, false);
        return;
    }
    case kStateRefused: {
        const char* text = Localize::GetLocalizedString(mRefusalText);
        FEDialogScreen::ShowOk(text ? text : "");
        return;
    }
    default: FEHubStateManager::HandleShowDialog(); return;
    }
}

void FESSHubStateManager::HandleButtonPressed(u32 button) {
    const int index = SSButtonIndex(button);
    switch (mCurrentState) {
    case kStateAidsDialog:
        SetDriverAidsFromDialogOption(index, mAidsTurnPlayer);
        // Moved on before returning to kStateAids, which would otherwise ask the same player
        // again.
        ++mAidsTurnPlayer;
        PopBack(kStateAids);
        return;
    case kStateTransmissionDialog:
        SetDriverTransmissionFromDialogOption(index, mTransmissionTurnPlayer);
        ++mTransmissionTurnPlayer;
        PopBack(kStateTransmission);
        return;
    case kStateResult: ExitWinnerDialog(index); return;
    case kStateRefused:
        // HandleShowDialog switched menu input off, so it has to come back on before the player
        // returns to the list.
        MenuInput(true);
        PopBack(mPreviousState);
        return;
    default: FEHubStateManager::HandleButtonPressed(button); return;
    }
}

// The button's position is the assist level itself; the third button and an unrecognised one both
// give 2.
void FESSHubStateManager::SetDriverAidsFromDialogOption(int button, int player) {
    gTheDALManager.SetInt(DALIds::kAssistLevel, button == 0 ? 0 : button == 1 ? 1 : 2, player, -1, -1);
}

void FESSHubStateManager::SetDriverTransmissionFromDialogOption(int button, int player) {
    const int row = button == 0 ? 0 : button == 1 ? 1 : 2;
    for (int i = 0; i < 4; ++i) gTheDALManager.SetInt(kSSTransmissionOptions[i], kSSTransmissionValues[row][i], player, -1, -1);
}

// The first button quits and any other result, -1 included, plays again. The exit code must be set
// before OnExitAll ends the flow.
void FESSHubStateManager::ExitWinnerDialog(int button) {
    mExitCodeField = button == 0 ? int(kExitQuit) : int(kExitPlayAgain);
    OnExitAll();
}
