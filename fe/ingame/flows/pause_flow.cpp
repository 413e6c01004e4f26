// The pause menu's flow, its screen and the demonstration pause.
#include "fe/ingame/flows/pause_flow.h"

#include "data/dal_career_commands.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "data/dal_vehicle_commands.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/flows/loading_screens.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/pre_race_matchup.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "save/dal_demo_commands.h"
#include "save/fe_career.h"
#include "save/save_startup.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"

#include <cstdio>
#include <iterator>

// Set by the screen's constructor and cleared by its destructor. It is null while no pause screen
// exists, so the flow tests it before touching the menu.
FePauseMain* FePauseMain::spInstance = nullptr;

namespace {

// Rows with these ids are dropped whatever the race, before IsFiltered looks at any game state.
constexpr int kPauseFilterTable[] = {155, 160, 165, 169, 210, 212, 139, 135, 128};
// Option ids for which CanDefaultOption refuses a reset, so button 5 plays the refusal sound on
// them.
constexpr int kNotDefaultable[] = {0, 116, 120, 146, 147, 151, 152, 153, 154, 173, 174};
// Compared with the result of GetRaceType. Its "unknown" answer of -1 is not listed, so the
// best-line row stays when the race type can't be read.
constexpr int kBestLineHiddenRaceTypes[] = {0, 3, 16, 26};
// Both ends are included, so 53 to 64 covers twelve ids. HandleWidgetValueChanged sends these to
// the mute handler instead of writing a value.
constexpr int kFirstMuteOption = 53, kLastMuteOption = 64;
constexpr int kQuitEntryPoint = 3;
constexpr int kLoadingHintQuitDDay = 2;
constexpr int kQuitLoadingRequest = 4, kQuitLoadingDirection = 5;
constexpr int kEscapedQuit = 2;
// The limit itself counts: an online player at 90.0 loses the quit row, one at 89.9 still has it.
constexpr float kOnlineQuitShare = 90.0f;
constexpr const char* kX360Pause = "X360_Pause.fng";

template <class T, size_t N>
bool InPauseTable(const T (&table)[N], int value) {
    for (const T& v : table)
        if (v == value) return true;
    return false;
}

// The fallback is loaded before the read and the read's own result is not looked at. A caller that
// must tell a failed read from a real value calls GetInt itself, as the restart row in IsFiltered
// does.
int PauseDalInt(int id, int fallback = 0, int a1 = -1) {
    int v = fallback;
    gTheDALManager.GetInt(id, v, a1);
    return v;
}

int PauseControllingPlayer() { return FEManager::mInstance ? FEManager::mInstance->GetControllingPlayer() : 0; }


// Only the first non-null local player decides, because the loop returns on it. A missing HUD or
// fade interface counts as not fading, and later players are not asked.
bool PauseFirstLocalHudFading() {
    for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL)) {
        if (player == nullptr) continue;
        const FEngHud* hud = player->GetHud();
        const IFadeToBlack* fade = hud ? hud->QueryFadeToBlack() : nullptr;
        return fade && fade->IsFading();
    }
    return false;
}

// Takes the place of a child flow whose create hook is not set, so the switch to a child still has
// one to run. Callers here pass code 0, which HandleDamagedFixFlowDone reads as "go on with the
// restart".
FEStateManager* PauseChildAtOnce(FEStateManager* parent, int code, const char* name) {
    return new FEExitAtOnceFlow(parent, code, name);
}

// Both quit paths in HandleFlowDone call this. Without a career there is nothing to clear.
void PauseClearSplitScreenRaceDay() {
    if (FE::Career::FECareer::sInstance) FE::Career::FECareer::sInstance->mSSLastEvent = -1;
}

// Visibility and script are set together, so the group's animation agrees with whether it is
// drawn.
void ShowPauseGroup(const char* package, u32 hash, bool show) {
    FEObject* o = FE::Object::FindObject(package, hash);
    FE::Object::SetVisibility(o, show);
    FE::Object::SetScript(o, FEHashUpper(show ? "SHOW" : "HIDE"), true);
}

} // namespace

// ---- The screen ---------------------------------------------------------------------

FePauseMain::FePauseMain(ScreenConstructorData* data) : FEAnimMenu(data) { spInstance = this; }

FePauseMain::~FePauseMain() {
    // The test matters if a newer screen was constructed before this one is destroyed: the pointer
    // then belongs to the newer screen and must stay.
    if (spInstance == this) spInstance = nullptr;
}

void FePauseMain::ChangeYHelpText(const char* text) { FE::String::Printf(mPackageName, kYHelpText, text ? text : ""); }

void FePauseMain::ShowYHelp(bool show) {
    mYHelpShown = show;
    ShowPauseGroup(mPackageName, kYHelpGroup, show);
}

void FePauseMain::SetTitleText(u32 languageHash) { FE::String::SetLanguageHash(mPackageName, kTitleTextObject, languageHash); }

// ---- The flow -----------------------------------------------------------------------

FEPauseStateManager::FEPauseStateManager(FEStateManager* parent) : FEStateManager(parent) {
    // The damage record is created even when the front end is skipped; only the command that runs
    // it is left out. HandleRestartRequest can therefore use mDamage without a null test.
    mDamage = new DALCareerCommands::CarDamageInfoFromRace(0);
    if (!(gFEManagerCalls.mSkipFE && gFEManagerCalls.mSkipFE())) gTheDALManager.HandleCommand(mDamage, -1);
}

FEPauseStateManager::~FEPauseStateManager() {
    delete mDamage;
    // A saved menu is still held here if the flow ends before HandlePauseScreenConstructed has
    // used it up.
    delete mSavedMenu;
    while (FETreeDataNode* n = mOnlinePlayers.RemoveHead()) delete n;
}

FEStateManager* FEPauseStateManager::CreateInstance(FEStateManager* parent) {
    // With the hook unset, or answering false, the ordinary pause flow is made. The caller
    // receives a new object either way.
    if (gFEPauseFlowCalls.mSkipFEDemo && gFEPauseFlowCalls.mSkipFEDemo()) return new FEWiiDemoPauseStateManager(parent);
    return new FEPauseStateManager(parent);
}

// Each test names something that must not be interrupted: a package holding the controls, a
// playing cutscene, a HUD fade, the pre-race matchup, a memory card flow or a loading screen. One
// hit is enough to refuse.
bool FEPauseStateManager::CanPause() const {
    if (PackageHoldsControls(kX360Pause)) return false;
    if (const INIS* nis = INIS::Get(); nis && nis->IsPlaying()) return false;
    if (PauseFirstLocalHudFading()) return false;
    if (FEPreRaceMatchupStateManager::sInstance) return false;
    if (MemcardFlowPresence::sInstance) return false;
    // A loading screen standing is its package up, whether or not it holds the controls yet.
    if (LoadingScreenBase::sLoadingScreen || PackageHoldsControls(GetLoadingScreenPackageName())) return false;
    return true;
}

void FEPauseStateManager::Start() {
    if (!CanPause()) {
        // A refused pause leaves by the resume exit, so HandleFlowDone asks for the HUD just as it
        // does when the player backs out of the menu.
        Exit(kExitResume, true);
        return;
    }
    // Read once and kept for the life of the flow: it picks the online dialogs and drives
    // HandleScreenTick. The menu's root and filters read the online value afresh.
    mOnline = PauseDalInt(kDalOnlineEvent) == 1;
    if (gFEManagerCalls.mSetSoundControlState) gFEManagerCalls.mSetSoundControlState(true, 1, kSoundReason);
    ShowPauseMainMenu(kStateMain);
}

// The source's race parameters come first, and the event's race type is asked only when there are
// none. The result is -1 when there is no source or the event gives no type.
int FEPauseStateManager::GetRaceType() {
    DALRaceSource* races = DALRace::GetSource();
    if (races == nullptr) return -1;
    if (races->HasRaceParameters()) return races->RaceType();
    int type = -1;
    return races->EventRaceType(type) ? type : -1;
}

bool FEPauseStateManager::PlayerHasValidBluePrint() {
    const int car = PauseDalInt(DALIds::kCareerCar, -1);
    if (car == -1) return false;
    // An unset hook counts as "not customizable", which gives the practice menu without tuning.
    if (!(gFEPauseFlowCalls.mIsCustomizableCar && gFEPauseFlowCalls.mIsCustomizableCar(unsigned(car)))) return false;
    DALVehicleCommands::GetBlueprintInfo info{unsigned(car)};
    info.Execute();
    // Numbers below 3 pass: an active number of 2 gives the tunable practice menu, 3 the plain
    // one.
    return info.ActiveNumber() < 3;
}

// ---- Building the menu -----------------------------------------------------------------

namespace {
// The rows a run's log shows for the menu it put up, as the player reads them.
void TracePauseRows(int root, bTList<FETreeDataNode>& nodes) {
    char line[256];
    int n = std::snprintf(line, sizeof line, "fe: pause menu: root %d,", root);
    // snprintf returns the length it wanted, not what it wrote, so n can pass the end of the
    // buffer. With n at 250 and a row needing 20, five characters fit, n becomes 270, and the loop
    // stops before the remaining size is computed from it.
    for (FETreeDataNode* node = nodes.GetHead(); node != nodes.EndOfList() && n > 0 && n < int(sizeof line);
         node = node->GetNext())
        n += std::snprintf(line + n, sizeof line - size_t(n), " %d \"%s\"", node->mId, node->mLabel ? node->mLabel : "");
    OSReport("%s\n", line);
}
} // namespace

void FEPauseStateManager::HandleScreenConstructed(MenuScreen*) {
    // The dialogs and child flows have states of their own, and a screen constructed in one of
    // those must not be filled with pause rows.
    if (mCurrentState == kStateMain || mCurrentState == kStateFirstLevel) HandlePauseScreenConstructed();
}

void FEPauseStateManager::HandlePauseScreenConstructed() {
    FePauseMain* menu = FePauseMain::spInstance;
    if (menu == nullptr) return;
    // Coming back from the jukebox or the controller options restores the level and row the player
    // left. The snapshot serves once: it is deleted and nulled here, so the next construction
    // builds from the tree again.
    if (mSavedMenu) {
        menu->Init(mSavedMenu);
        delete mSavedMenu;
        mSavedMenu = nullptr;
        return;
    }
    menu->SetTitleHash(kTitle);
    // The order of the tests is the priority: a race-day race wins over practice, and practice
    // over online. The online title is set only when the online root is chosen.
    int root = kRootRace;
    if (PauseDalInt(kDalDDayRace) == 1) {
        root = kRootDDay;
    } else if (PauseDalInt(kDalPracticeRace) == 1) {
        root = PlayerHasValidBluePrint() ? kRootPracticeTunable : kRootPractice;
    } else if (PauseDalInt(kDalOnlineEvent) == 1) {
        root = kRootOnline;
        menu->SetTitleText(kOnlineTitle);
    }
    bTList<FETreeDataNode> nodes;
    FETreeData::GetChildren(root, &nodes);
    // Filtering comes before AddLevel so that the menu never receives a hidden row.
    FilterOptionsForPauseMenu(&nodes);
    if (sTrace) TracePauseRows(root, nodes);
    menu->AddLevel(&nodes);
}

void FEPauseStateManager::FilterOptionsForPauseMenu(bTList<FETreeDataNode>* list) const {
    for (FETreeDataNode* n = list->GetHead(); n != list->EndOfList();) {
        // The next node is fetched first, because the current one may be unlinked and deleted
        // before the loop moves on.
        FETreeDataNode* next = n->GetNext();
        if (IsFiltered(n->mId)) {
            n->Remove();
            delete n;
        }
        n = next;
    }
}

// True means the row is hidden. Ids without a rule are shown. The answer depends on the state at
// the time of the call, so the same level can lose or gain rows between two builds.
bool FEPauseStateManager::IsFiltered(int id) const {
    if (InPauseTable(kPauseFilterTable, id)) return true;
    switch (id) {
    case kOptionRestart: {
        int crashing = 1; // a failed read counts as crashing
        if (!gTheDALManager.GetInt(kDalIsCrashing, crashing, 0)) crashing = 1;
        return crashing != 0;
    }
    case kOptionBestLine: return InPauseTable(kBestLineHiddenRaceTypes, GetRaceType());
    case kOptionQuit: {
        // Offline, quitting is always offered. Online, the row goes once the hurry-up countdown
        // runs in an existing race, or once the controlling player has completed the share in
        // kOnlineQuitShare.
        if (PauseDalInt(kDalOnlineEvent) != 1) return false;
        if (Sim::CallOr(false, gHudCalls.mRaceExists) && Sim::CallOr(false, gHudCalls.mHurryUpRunning)) return true;
        float share = 0.0f;
        gTheDALManager.GetFloat(kDalPercentCompleted, share, PauseControllingPlayer());
        return share >= kOnlineQuitShare;
    }
    case kOptionHudOptions:
    case kOptionAssistLevel:
    // These three rows are hidden in split screen.
    case kOptionPhotoMode: return PauseDalInt(DALHub::kIsSplitScreenHub) == 1;
    // With no players listed the row would open onto an empty preview.
    case kOptionOnlinePlayers: return mOnlinePlayers.IsEmpty();
    case kOptionWheelOnly: {
        const int port = FEManager::mInstance ? FEManager::mInstance->GetCurrControllingPlayerJoyPort() : -1;
        // The row needs a positive answer: with the hook unset it is hidden. Without a manager the
        // port asked about is -1.
        return !(gFEManagerCalls.mIsJoystickTypeWheel && gFEManagerCalls.mIsJoystickTypeWheel(port));
    }
    default: return false;
    }
}

void FEPauseStateManager::HandleOptionHighlighted(u32 id) {
    FePauseMain* menu = FePauseMain::spInstance;
    if (menu == nullptr) return;
    const FEAnimMenuLevel* level = menu->GetCurrentLevel();
    const FETreeDataNode* node = level ? level->GetHighlightedNode() : nullptr;
    // Sliders and lists hold a value to edit, so they get the Y help. On other rows it is hidden
    // only while the preview is enabled, which leaves the help alone during editing.
    if (node && (node->mNodeType == FETreeDataNode::kSlider || node->mNodeType == FETreeDataNode::kList)) {
        menu->ChangeYHelpText(Localize::GetLocalizedString(kYHelpValue));
        menu->ShowYHelp(true);
    } else if (menu->IsPreviewEnabled()) {
        menu->ShowYHelp(false);
    }
    if (node) RefreshCurrentTreeNode(node->mId);
    // This row's children come from the flow's own player list, not from the option tree, so the
    // tree lookup below is skipped.
    if (int(id) == kOptionOnlinePlayers) {
        menu->SetPreview(&mOnlinePlayers);
        return;
    }
    bTList<FETreeDataNode> children;
    FETreeData::GetChildren(int(id), &children);
    // The preview passes the same filter as the real menu, so it doesn't promise rows that opening
    // the option would not show.
    FilterOptionsForPauseMenu(&children);
    menu->SetPreview(&children);
}

// Fetches a new copy of the node so that the highlighted row shows the value now stored. The copy
// belongs to this method and is deleted on every path; standard rows are not refreshed.
void FEPauseStateManager::RefreshCurrentTreeNode(int id) {
    FePauseMain* menu = FePauseMain::spInstance;
    FETreeDataNode* fresh = FETreeData::GetDataNode(id);
    if (menu && fresh && fresh->mNodeType != FETreeDataNode::kStandard) menu->RefreshCurrentNodeData(fresh);
    delete fresh;
}

// ---- Choosing -------------------------------------------------------------------------

void FEPauseStateManager::HandleOptionSelected(u32 id, int) {
    FePauseMain* menu = FePauseMain::spInstance;
    if (menu && !menu->IsPreviewEnabled()) return; // a value is being edited
    switch (mCurrentState) {
    case kStateMain: HandleMainLevelChoice(int(id)); return;
    case kStateFirstLevel:
        if (int(id) == kOptionJukebox) {
            // The snapshot is taken while the menu screen still exists. HandleChildFlowDone later
            // returns to the first level, where HandlePauseScreenConstructed restores it.
            SaveMenuState();
            FEStateManager* jukebox = gFEPauseFlowCalls.mCreateJukeboxFlow ? gFEPauseFlowCalls.mCreateJukeboxFlow(this, 0)
                                                                            : PauseChildAtOnce(this, 0, "FEJukeboxStateManager");
            SwitchChildManager(jukebox, kStateJukebox, 1);
        } else if (int(id) == kOptionControls) {
            SaveMenuState();
            FEStateManager* controls = gFEPauseFlowCalls.mCreateControllerOptionsFlow
                                           ? gFEPauseFlowCalls.mCreateControllerOptionsFlow(this)
                                           : PauseChildAtOnce(this, 0, "FEWiiControllerOptionsStateManager");
            SwitchChildManager(controls, kStateControllerOptions, 1);
        } else {
            ChangeState(2);
        }
        return;
    // Below the first level the state number is the depth: choosing a row in state 3 goes to 4,
    // and HandlePadBack goes back to 3.
    case 2:
    case 3:
    case 4:
    case 5: ChangeState(mCurrentState + 1); return;
    default: return;
    }
}

// Main rows that act at once are handled by id; the rest open the first submenu level. No menu
// snapshot is saved for tuning or photo mode, so the main menu is rebuilt after them.
void FEPauseStateManager::HandleMainLevelChoice(int id) {
    switch (id) {
    case kOptionQuit: ShowDialog(mOnline ? kStateQuitDialogOnline : kStateQuitDialog); return;
    case kOptionRestart: ShowDialog(mOnline ? kStateRestartDialogOnline : kStateRestartDialog); return;
    case kOptionPhotoMode: GoToPhotoMode(); return;
    case kOptionTuning: {
        FEStateManager* tuning = gFEPauseFlowCalls.mCreateTuningFlow ? gFEPauseFlowCalls.mCreateTuningFlow(this, 1)
                                                                     : PauseChildAtOnce(this, 0, "FECustomizeTuningStateManager");
        SwitchChildManager(tuning, kStateTuning, 1);
        return;
    }
    default: ChangeState(kStateFirstLevel); return;
    }
}

void FEPauseStateManager::GoToPhotoMode() {
    // The car is -1 when none can be read, and the photo flow is still created with that value.
    const int car = PauseDalInt(DALIds::kCareerCar, -1);
    FEStateManager* photo = gFEPauseFlowCalls.mCreatePhotoModeFlow ? gFEPauseFlowCalls.mCreatePhotoModeFlow(this, 0, car)
                                                                   : PauseChildAtOnce(this, 0, "FEPhotoModeStateManager");
    SwitchChildManager(photo, kStatePhotoMode, 1);
}

void FEPauseStateManager::SaveMenuState() {
    // Dropping the earlier snapshot first means one is held at most. Without a screen the result
    // is null, and the next menu is built from its root.
    delete mSavedMenu;
    mSavedMenu = FePauseMain::spInstance ? FePauseMain::spInstance->GetStateData() : nullptr;
}

// ---- Values ---------------------------------------------------------------------------

void FEPauseStateManager::HandleWidgetValueChanged(u32 id, float dalIdValue) {
    // The mute rows are handled by their id alone; the data id carried in the second argument is
    // not used for them.
    if (int(id) >= kFirstMuteOption && int(id) <= kLastMuteOption) {
        HandleMutePlayer(int(id));
        return;
    }
    FePauseMain* menu = FePauseMain::spInstance;
    if (menu == nullptr) return;
    const int dalId = int(dalIdValue);
    const float value = menu->GetCurOptionValue();
    const int player = PauseControllingPlayer();
    // The float write is tried first and the integer write only if that is refused. The integer
    // form drops the fraction, so 2.7 would be stored as 2.
    const bool written = gTheDALManager.SetFloat(dalId, value, player) || gTheDALManager.SetInt(dalId, int(value), player);
    // When neither write is accepted, nothing that depends on the new value may run: no row
    // refresh, no aspect change, no save.
    if (!written) return;
    RefreshCurrentTreeNode(int(id));
    if (dalId == kDalWidescreen) menu->SetAspectRatio();
    // Turning autosave on starts the memory card flow straight away; turning it off does not.
    if (dalId == kDalAutosave && int(value) != 0) PushMemcard();
}

void FEPauseStateManager::PushMemcard() {
    // The menu stays up beneath the pushed flow, so its input is switched off here.
    // HandleChildFlowDone switches it on again when the memory card state ends.
    if (FePauseMain::spInstance) FePauseMain::spInstance->SetTreeInputEnabled(false);
    PushChildManager(FECreateMemcardFlow(this, 6), kStateMemcard);
}

void FEPauseStateManager::HandlePadButton(int button) {
    if (button == 5) HandlePadButton5();
}

void FEPauseStateManager::HandlePadButton5() {
    const int id = FePauseMain::spInstance ? FePauseMain::spInstance->GetOptionHighlighted() : -1;
    if (CanDefaultOption(id)) {
        FESound::Play(kSoundReset);
        ShowDialog(kStateResetDialog);
    } else {
        FESound::Play(kSoundRefused);
    }
}

// A reset needs four things: no value being edited, an id outside kNotDefaultable, a state from 2
// to the deepest level, and a parent in the option tree, since HandleReset finds the rows through
// that parent.
bool FEPauseStateManager::CanDefaultOption(int id) const {
    const FePauseMain* menu = FePauseMain::spInstance;
    if (menu && !menu->IsPreviewEnabled()) return false;
    if (InPauseTable(kNotDefaultable, id)) return false;
    if (mCurrentState < 2 || mCurrentState > kStateDeepestLevel) return false;
    return FETreeData::GetParentID(id) != -1;
}

void FEPauseStateManager::HandleReset() {
    FePauseMain* menu = FePauseMain::spInstance;
    const int id = menu ? menu->GetOptionHighlighted() : -1;
    bTList<FETreeDataNode> siblings;
    // The reset covers the whole level, not just the highlighted row: the list is the children of
    // that row's parent. Filtering it first leaves the values of hidden rows as they were.
    FETreeData::GetChildren(FETreeData::GetParentID(id), &siblings);
    FilterOptionsForPauseMenu(&siblings);
    SetOptionsToDefaultValue(&siblings);
    if (menu) menu->RefreshCurrentLevel(&siblings, true);
}

// Writes each row's default to the game data and to the node, so the same list can then refresh
// the menu. Rows without a positive data id have no stored value and are passed over.
void FEPauseStateManager::SetOptionsToDefaultValue(bTList<FETreeDataNode>* list) {
    const int player = PauseControllingPlayer();
    for (FETreeDataNode* n = list->GetHead(); n != list->EndOfList(); n = n->GetNext()) {
        const int dalId = n->mOptionId;
        if (dalId <= 0) continue;
        int value = 0;
        if (gTheDALManager.GetDefaultInt(dalId, value, player)) gTheDALManager.SetInt(dalId, value, player);
        if (dalId == kDalAutosave) {
            value = 1; // resetting always turns autosave on, and saves
            gTheDALManager.SetInt(dalId, value, player);
            // The save is only noted here, because this runs while the reset dialog is still the
            // current state. HandleStateChange starts the memory card flow later.
            mSavePending = true;
        }
        n->mValue = float(value);
        float floatValue = 0.0f;
        // Where an option has both an integer and a float default, the float is written last and
        // is the value the row shows.
        if (gTheDALManager.GetDefaultFloat(dalId, floatValue, player)) {
            gTheDALManager.SetFloat(dalId, floatValue, player);
            n->mValue = floatValue;
        }
        // The row's text is rebuilt last, once mValue has its final number.
        n->RefreshStringVal();
    }
}

// ---- Dialogs, restart and back ------------------------------------------------------------

void FEPauseStateManager::HandleShowDialog() {
    u32 question = 0;
    // The current state alone selects the question. Both online dialogs share one text, and a
    // state without a question puts up no dialog.
    switch (mCurrentState) {
    case kStateRestartDialog: question = kAskRestart; break;
    case kStateRestartDialogOnline:
    case kStateQuitDialogOnline: question = kAskOnline; break;
    case kStateQuitDialog: question = kAskQuit; break;
    case kStateResetDialog: question = kAskReset; break;
    default: return;
    }
    FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(question));
}

void FEPauseStateManager::HandleButtonPressed(u32 button) {
    // Apart from the reset dialog, any button other than this one counts as "no".
    const bool yes = button == FEDialogScreen::GetButtonHash(1);
    switch (mCurrentState) {
    case kStateRestartDialog:
        if (yes) HandleRestartRequest();
        else PopBack(kStateMain);
        return;
    case kStateRestartDialogOnline:
        if (yes) Exit(kExitRestart, true);
        else PopBack(mPreviousState);
        return;
    case kStateQuitDialog:
    case kStateQuitDialogOnline:
        if (yes) Exit(kExitQuit, true);
        else PopBack(kStateMain);
        return;
    case kStateResetDialog:
        if (yes) HandleReset();
        // The reset dialog closes only on one of its two own buttons; another hash leaves it up.
        // On "yes" the values are reset before the dialog state is left.
        if (yes || button == FEDialogScreen::GetButtonHash(0)) PopBack(mPreviousState);
        return;
    default: return;
    }
}

// Decides whether damage must be dealt with before the restart. In the challenge hub the repair is
// paid with cash at once and the restart follows. Elsewhere a damage level above 0 opens the
// repair flow, and level 0 restarts directly.
void FEPauseStateManager::HandleRestartRequest() {
    if (PauseDalInt(kDalEventHasDamage) == 1) {
        if (PauseDalInt(DALHub::kIsChallengeHub) == 1) {
            mDamage->Repair(DALCareerCommands::kRepairWithCash);
        } else if (mDamage->mDamageLevel > 0) {
            FEStateManager* repair = gFEPauseFlowCalls.mCreateRepairFlow ? gFEPauseFlowCalls.mCreateRepairFlow(this, mDamage)
                                                                         : PauseChildAtOnce(this, 0, "FEDamagedCarFixStateManager");
            SwitchChildManager(repair, kStateRepair, 1); // the question leaves first
            // The restart now waits for the repair flow: HandleDamagedFixFlowDone exits on code 0
            // and goes back to the main menu on code 1.
            return;
        }
    }
    Exit(kExitRestart, true);
}

void FEPauseStateManager::HandleDamagedFixFlowDone(int exitCode) {
    if (exitCode == 1) ChangeState(kStateMain);
    else if (exitCode == 0) Exit(kExitRestart, true);
}

void FEPauseStateManager::HandlePadBack() {
    FePauseMain* menu = FePauseMain::spInstance;
    // While a value is being edited, back must not leave the level as well.
    if (menu && !menu->IsPreviewEnabled()) return;
    if (menu) menu->ShowYHelp(false);
    // Back steps up one level at a time and resumes the race from the main level. In the reset
    // dialog it returns to the state before it, with no reset made.
    if (mCurrentState == kStateMain) Exit(kExitResume, true);
    else if (mCurrentState >= kStateFirstLevel && mCurrentState <= kStateDeepestLevel) ChangeState(mCurrentState - 1);
    else if (mCurrentState == kStateResetDialog) PopBack(mPreviousState);
}

void FEPauseStateManager::HandleRTrigger() {
    // The right trigger closes the pause menu from the main level only; deeper down it does
    // nothing.
    if (mCurrentState == kStateMain) HandlePadBack();
}

void FEPauseStateManager::HandlePadLeft(u32) {
    // Left is the counterpart: it steps back from deeper levels but can't resume the race by
    // accident from the main one.
    if (mCurrentState != kStateMain) HandlePadBack();
}

// ---- Children, state changes and the end --------------------------------------------------

void FEPauseStateManager::HandleChildFlowDone(int exitCode) {
    switch (mCurrentState) {
    case kStatePhotoMode:
    case kStateTuning: ShowPauseMainMenu(kStateMain); return;
    case kStateJukebox:
    case kStateControllerOptions: ShowPauseMainMenu(kStateFirstLevel); return;
    case kStateRepair: HandleDamagedFixFlowDone(exitCode); return;
    case kStateMemcard:
        // The menu was kept under the memory card flow, so it is not rebuilt: input comes back on,
        // the autosave value is read again, and the earlier state returns.
        if (FePauseMain::spInstance) FePauseMain::spInstance->SetTreeInputEnabled(true);
        RefreshCurrentTreeNode(kNodeAutosave);
        ChangeState(mPreviousState);
        return;
    default: return;
    }
}

void FEPauseStateManager::HandleStateChange() {
    if (!mSavePending) return;
    // The flag is cleared before the push, so a state change that follows from the push finds
    // nothing pending and doesn't start a second save.
    mSavePending = false;
    PushMemcard();
}

void FEPauseStateManager::HandleScreenTick() {
    // Repeated on each screen tick of an online pause, so the request to keep the player's car
    // input on is renewed as long as the menu is up.
    if (mOnline && gFEManagerCalls.mTogglePlayerCarInput) gFEManagerCalls.mTogglePlayerCarInput(true);
}

// The game is told what to do only here, after the flow has ended; the handlers above just choose
// an exit code.
void FEPauseStateManager::HandleFlowDone() {
    switch (mExitCode) {
    case kExitResume: FEngHud::sShouldCreateHUD = true; return;
    case kExitRestart:
        if (gFEPauseFlowCalls.mRestartRace) gFEPauseFlowCalls.mRestartRace();
        return;
    case kExitQuit:
        // A race-day quit sets the loading hint and returns early. It neither turns on the loading
        // screen here nor sends the escape message.
        if (PauseDalInt(kDalDDayRace) == 1) {
            PauseClearSplitScreenRaceDay();
            if (FEManager::mInstance) FEManager::mInstance->mLoadingHint = kLoadingHintQuitDDay;
            if (gFEPauseFlowCalls.mUnPause) gFEPauseFlowCalls.mUnPause();
            if (gFEPauseFlowCalls.mQuitToFE) gFEPauseFlowCalls.mQuitToFE(kQuitEntryPoint, 0);
            return;
        }
        // The loading screen is asked for before the game is unpaused, so the request stands by
        // the time the race could run again.
        if (gFEFlowCalls.mLoadingScreenOn) gFEFlowCalls.mLoadingScreenOn(kQuitLoadingRequest, kQuitLoadingDirection);
        PauseClearSplitScreenRaceDay();
        if (gFEPauseFlowCalls.mUnPause) gFEPauseFlowCalls.mUnPause();
        MNotifyEscaped(kEscapedQuit).Enqueue(Verude::kPortGameplay, 0);
        // Gameplay hears of the escape; no race of this game answers it with
        // the way out, so the menu leaves for the front end itself, as it
        // does after a race-day race.
        if (gFEPauseFlowCalls.mQuitToFE) gFEPauseFlowCalls.mQuitToFE(kQuitEntryPoint, 0);
        return;
    default: return;
    }
}

// ---- The demonstration pause -----------------------------------------------------------

void FEWiiDemoPauseStateManager::HandleScreenConstructed(MenuScreen* screen) {
    // Only the main level is replaced. Its two rows are made by hand, without the option tree or
    // the filters, and their labels are plain text because no label hash is given.
    if (mCurrentState != kStateMain) {
        FEPauseStateManager::HandleScreenConstructed(screen);
        return;
    }
    FePauseMain* menu = FePauseMain::spInstance;
    if (menu == nullptr) return;
    bTList<FETreeDataNode> nodes;
    nodes.AddTail(new FETreeDataNode(kOptionRestart, "RESTART", -1, FETreeDataNode::kNoLabelHash));
    nodes.AddTail(new FETreeDataNode(kOptionSetAssist, "SET ASSIST LEVEL", -1, FETreeDataNode::kNoLabelHash));
    menu->AddLevel(&nodes);
}

void FEWiiDemoPauseStateManager::HandleOptionSelected(u32 id, int button) {
    if (int(id) == kOptionSetAssist && mCurrentState == kStateMain) {
        ShowDialog(kStateAssistDialog);
        return;
    }
    // Restart passes through the base class, which opens the restart dialog; HandleShowDialog
    // below gives that dialog a different question.
    FEPauseStateManager::HandleOptionSelected(id, button);
}

// Restarting and setting the assist level both ask the same three-button question, so a restart in
// the demonstration always passes through the choice of driver aids.
void FEWiiDemoPauseStateManager::HandleShowDialog() {
    if (mCurrentState != kStateRestartDialog && mCurrentState != kStateAssistDialog) {
        FEPauseStateManager::HandleShowDialog();
        return;
    }
    FEDialogScreen::ShowDialog(kAskAssist, 3, kAssistButtons[0], kAssistButtons[1], kAssistButtons[2], true);
}

void FEWiiDemoPauseStateManager::HandleButtonPressed(u32 button) {
    if (mCurrentState != kStateRestartDialog && mCurrentState != kStateAssistDialog) {
        FEPauseStateManager::HandleButtonPressed(button);
        return;
    }
    // The pressed button's hash is itself the choice. It is applied before the exit, so the
    // restart comes after the aids are set. There is no "no" button; HandlePadBack is the way out
    // without choosing.
    DALDemoCommands::SetDriverAidsFromDialogOption aids{button};
    gTheDALManager.HandleCommand(&aids, -1);
    if (mCurrentState == kStateRestartDialog) Exit(kExitRestart, true);
    else PopBack(kStateMain);
}

void FEWiiDemoPauseStateManager::HandlePadBack() {
    // Backing out of either dialog returns to the main level and leaves the driver aids unchanged.
    if (mCurrentState == kStateRestartDialog || mCurrentState == kStateAssistDialog) PopBack(kStateMain);
    else FEPauseStateManager::HandlePadBack();
}
