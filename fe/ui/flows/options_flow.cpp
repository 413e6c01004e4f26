// The options flow over the main menu's or the hub screen's tree menu.
#include "fe/ui/flows/options_flow.h"

#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/controller_config.h"
#include "fe/ui/flows/credits.h"
#include "fe/ui/flows/jukebox.h"
#include "fe/ui/flows/main_menu_flow.h"
#include "fe/ui/flows/pc_options.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "platform/os_report.h"
#include "save/dal_options_commands.h"

#include <cstdio>

// Runs the options tree on a menu screen that another flow put up: the hub's or the main menu's,
// chosen by entry point in GetScreen. While the player moves through the tree, the state number
// follows the depth; other states stand for dialogs, the PC options screen and child flows.
// Changed values go to the DAL manager at once and set mSettingsChanged, which sends the way out
// through a memcard save. Jukebox, credits and controller flows take over from the tree, so its
// state is saved in mSavedMenu beforehand and dealt with in kStateRebuild afterwards.
FEOptionsHubScreen* FEOptionsHubScreen::spInstance = nullptr;

namespace {

// Ids no options level may default: categories that lead to further
// categories, the assist entry and the options entries themselves.
constexpr int kOptionsNoDefaults[] = {146, 147, 151, 152, 153, 154, 50, 120, 27};
// What the hub's options leave out.
constexpr int kOptionsHubFiltered[] = {210, 180, 212, 139, 135};

// With no timer hook the clock stands at 0, and the keep countdown doesn't move.
int OptionsNow() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

int OptionsDalInt(int id, int player = -1) {
    int v = 0;
    gTheDALManager.GetInt(id, v, player);
    return v;
}

// Null gives false, so the result of GetDataNode can be passed in unchecked.
bool IsOptionSetting(const FETreeDataNode* node) {
    return node && (node->mNodeType == FETreeDataNode::kSlider || node->mNodeType == FETreeDataNode::kList);
}

} // namespace

FEOptionsStateManager::FEOptionsStateManager(FEStateManager* parent, int entry) : FEStateManager(parent, entry) {}

// The flow owns the saved tree state; this frees one that no rebuild used up.
FEOptionsStateManager::~FEOptionsStateManager() { delete mSavedMenu; }

FEStateManager* FEOptionsStateManager::CreateInstance(FEStateManager* parent, int entry) {
    return new FEOptionsStateManager(parent, entry);
}

// Pushes no screen, as the tree menu is already up.
void FEOptionsStateManager::Start() { ChangeState(kStateList); }

// ---- The menu ----------------------------------------------------------------------

FEAnimMenu* FEOptionsStateManager::GetScreen() const {
    if (mEntryPoint == kEntryHub) return FEOptionsHubScreen::spInstance ? FEOptionsHubScreen::spInstance->GetTreeMenu() : nullptr;
    return FeMainMenu::mInstance;
}

int FEOptionsStateManager::GetOptionHighlighted() const {
    const FEAnimMenu* s = GetScreen();
    return s ? s->GetOptionHighlighted() : -1;
}

void FEOptionsStateManager::SetTreeInputEnabled(bool enabled) {
    if (FEAnimMenu* s = GetScreen()) s->SetTreeInputEnabled(enabled);
}

// A preview that is switched off marks a value being edited. The pad handlers return early on
// this, so that a press meant for the value doesn't also move the state. With no screen the answer
// is false.
bool FEOptionsStateManager::IsEditingValue() const {
    const FEAnimMenu* s = GetScreen();
    return s && !s->IsPreviewEnabled();
}

void FEOptionsStateManager::SetStateData() {
    FEAnimMenu* s = GetScreen();
    if (s == nullptr) return;
    // Frees an earlier snapshot that was not used before taking the new one.
    delete mSavedMenu;
    mSavedMenu = s->GetStateData();
}

void FEOptionsStateManager::CollapseTree() {
    // The Back press is queued as a package message, so the tree handles it later like one from
    // the pad.
    if (const FEAnimMenu* s = GetScreen()) cFEng::Get().QueuePackageMessage(FEAnimMenu::kPadBack, s->GetPackageName(), nullptr);
}

void FEOptionsStateManager::RefreshCurrentTreeNode(int id) {
    FEAnimMenu* s = GetScreen();
    // The node returned is the caller's to delete, whether or not a screen was there to take its
    // data.
    FETreeDataNode* node = FETreeData::GetDataNode(id);
    if (s && node) s->RefreshCurrentNodeData(node);
    delete node;
}

bool FEOptionsStateManager::IsFiltered(int id) const {
    if (mEntryPoint != kEntryHub) return false; // the main menu's filter table holds only id 0, which no row has
    for (int f : kOptionsHubFiltered)
        if (id == f) return true;
    // Speech volume is dropped only when the hub is a custom or free style one.
    return id == kSpeechVolume && (OptionsDalInt(kDalCustomHub) != 0 || OptionsDalInt(kDalFreeStyleHub) != 0);
}

void FEOptionsStateManager::FilterOptions(bTList<FETreeDataNode>* list) const {
    if (list == nullptr) return;
    for (FETreeDataNode* n = list->GetHead(); n != list->EndOfList();) {
        // Fetched before the node can be unlinked and deleted; after that its own link can't be
        // read.
        FETreeDataNode* next = n->GetNext();
        if (IsFiltered(n->mId)) {
            n->Remove();
            delete n;
        }
        n = next;
    }
}

void FEOptionsStateManager::ShowDefaultButton(bool show) {
    if (mEntryPoint == kEntryHub) {
        if (FEOptionsHubScreen* hub = FEOptionsHubScreen::spInstance) {
            hub->ShowYHelp(show);
            hub->ShowDefaultsButton(show);
        }
        return;
    }
    FeMainMenu* menu = FeMainMenu::mInstance;
    if (menu == nullptr) return;
    menu->ShowYHelp(show);
    // Hiding needs no text, so the help strings are written only when the button is shown.
    if (!show) return;
    const char* text = Localize::GetLocalizedString(kDefaultsHelp);
    for (u32 help : kHelpStrings) FE::String::Printf(menu->GetPackageName(), help, text ? text : "");
}

int FEOptionsStateManager::Player() const { return FEManager::mInstance ? FEManager::mInstance->GetControllingPlayer() : 0; }

void FEOptionsStateManager::PushMemcard(int entry, int state) {
    // Both states that come through here, the save on exit and autosave on, turn input back on in
    // HandleChildFlowDone.
    SetTreeInputEnabled(false);
    PushChildManager(FECreateMemcardFlow(this, entry), state);
}

// ---- Highlights and selections -------------------------------------------------------

void FEOptionsStateManager::HandleOptionHighlighted(u32 option) {
    const int id = int(option);
    FEAnimMenu* screen = GetScreen();
    // The assist row returns early, leaving the preview and defaults button as they were.
    if (id == kAssist || screen == nullptr) return;
    if (id == kOptionsMain || id == kOptionsHub) {
        // Stepped back out of the options.
        if (mSettingsChanged) PushMemcard(kMemcardSaveSettings, kStateSaveOnExit);
        else Exit(0, false);
        return;
    }
    FETreeDataNode* node = FETreeData::GetDataNode(id);
    // Settings get the defaults button and other rows lose it, except during an edit, when the
    // button stays as it is.
    if (IsOptionSetting(node)) ShowDefaultButton(true);
    else if (!IsEditingValue()) ShowDefaultButton(false);
    delete node;
    bTList<FETreeDataNode> children;
    FETreeData::GetChildren(id, &children);
    // Filtered before the preview is set, so rows the hub leaves out don't show even for a moment.
    FilterOptions(&children);
    screen->SetPreview(&children);
}

void FEOptionsStateManager::HandleOptionSelected(u32 option, int) {
    if (IsEditingValue()) return;
    const int id = int(option);
    const int state = mCurrentState;
    // At the top, three ids open flows of their own and any other steps into its category. Further
    // down, selecting goes one state deeper unless HandleOption takes the id: an ordinary row in
    // state 4 leads to 5.
    if (state == kStateList) {
        FEStateManager* child = nullptr;
        int childState = 0;
        if (id == kJukebox) {
            child = new JukeboxStateManager(this, 0);
            childState = kStateJukebox;
        } else if (id == kCredits) {
            child = new FECreditsStateManager(this, FECreditsStateManager::kEntryLooping);
            childState = kStateCredits;
        } else if (id == kControllerOptions) {
            child = FeControllerOptionsStateManagerWii::CreateInstance(this);
            childState = kStateController;
        }
        if (child == nullptr) {
            ChangeState(kStateCategory);
            return;
        }
        // Has to come before the child takes over, while the tree can still be read.
        SetStateData();
        // The hub keeps its tree under the child, so only its input goes off. The main menu is
        // replaced by the child and is pushed anew by ComeBackToMenu.
        if (mEntryPoint == kEntryHub) {
            SetTreeInputEnabled(false);
            PushChildManager(child, childState);
        } else {
            SwitchChildManager(child, childState, 1);
        }
        return;
    }
    if (state >= kStateCategory && state <= 4) {
        if (!HandleOption(id)) ChangeState(state + 1);
    } else if (state == 5 || state == 6) {
        ChangeState(state + 1);
    }
}

// Returns true if the id opened something itself; false tells the caller to step one level deeper.
bool FEOptionsStateManager::HandleOption(int id) {
    // Kept for leaving the PC options screen, which can be entered from several depths.
    mReturnState = mCurrentState;
    if (id == kAssist) {
        ShowDialog(kStateAssist);
        return true;
    }
    if (id != kPCOptionsEntry) return false;
    SetTreeInputEnabled(false);
    SetStateData();
    DALOptionsCommands::SetupPCOptions setup;
    gTheDALManager.HandleCommand(&setup, -1);
    // Read after the setup command and before the screen opens, as this is the value
    // DeclineSetting goes back to.
    mPreviousPCValue = OptionsDalInt(kDalResolution);
    Push(kPCOptionsPackage, kStatePCOptions);
    return true;
}

// ---- Back, left, right and accept --------------------------------------------------------

void FEOptionsStateManager::HandlePadBack() {
    if (IsEditingValue()) return;
    ShowDefaultButton(false);
    const int state = mCurrentState;
    if (state == kStateList) {
        if (mSettingsChanged) PushMemcard(kMemcardSaveSettings, kStateSaveOnExit);
        else Exit(0, false);
    } else if (state >= kStateCategory && state <= kStateDeepest) {
        ChangeState(state - 1);
    } else if (state == kStatePCOptions) {
        // Discards the pending choice, then turns on the input HandleOption had turned off and
        // returns to the depth it came from.
        DALOptionsCommands::ConfirmPCOptions discard(false);
        gTheDALManager.HandleCommand(&discard, -1);
        SetTreeInputEnabled(true);
        PopBack(mReturnState);
    } else if (state == kStatePCKeep) {
        DeclineSetting();
    } else if (state == kStatePCApply) {
        PopBack(kStatePCOptions);
    } else if (state == kStateAssist) {
        PopBack(kStateCategory);
    } else if (state == kStateDefaults) {
        PopBack(mPreviousState);
    }
}

void FEOptionsStateManager::HandlePadLeft(u32) {
    if (IsEditingValue()) return;
    const int state = mCurrentState;
    // Left changes the value on the PC options screen and acts as Back elsewhere, but does nothing
    // in the four dialog states.
    if (state == kStatePCOptions) ChangePCOption(-1);
    else if (state != kStatePCKeep && state != kStatePCApply && state != kStateAssist && state != kStateDefaults)
        HandlePadBack();
}

void FEOptionsStateManager::HandlePadRight(u32) {
    if (IsEditingValue()) return;
    if (mCurrentState == kStatePCOptions) ChangePCOption(1);
    else HandlePadAccept();
}

void FEOptionsStateManager::HandlePadAccept() {
    // Nothing is applied yet; that waits for the second button of this dialog.
    if (mCurrentState == kStatePCOptions) ShowDialog(kStatePCApply);
}

// ---- Values and defaults -------------------------------------------------------------------

void FEOptionsStateManager::HandleWidgetValueChanged(u32 nodeId, float dataIdValue) {
    FEAnimMenu* screen = GetScreen();
    const int dataId = int(dataIdValue);
    const float value = screen ? screen->GetCurOptionValue() : 0.0f;
    mSettingsChanged = true;
    const int player = Player();
    // The float write is tried first, and 1 means it was taken. Otherwise the value is written as
    // an int with its fraction cut off, so 2.7 is stored as 2.
    if (gTheDALManager.SetFloat(dataId, value, player) == 1) {
        if (sTrace) OSReport("fe: option %d set to %.2f\n", dataId, double(value));
        RefreshCurrentTreeNode(int(nodeId));
        return;
    }
    int written = gTheDALManager.SetInt(dataId, int(value), player);
    // These settings are shared by both players, so they are written for player 1 too, and that
    // second result is the one tested below.
    for (int both : kBothPlayerIds)
        if (dataId == both) written = gTheDALManager.SetInt(dataId, int(value), 1);
    if (sTrace) OSReport("fe: option %d set to %d%s\n", dataId, int(value), written == 1 ? "" : " (not taken)");
    if (written != 1) return;
    RefreshCurrentTreeNode(int(nodeId));
    // Applied to the menu on screen at once, without waiting for it to be rebuilt.
    if (dataId == kDalWidescreen && screen) screen->SetAspectRatio();
    // Only switching autosave on starts the memcard flow; switching it off just stores the value.
    if (dataId == kDalAutosave && int(value) == 1) PushMemcard(kMemcardAutosaveOn, kStateAutosaveOn);
}

bool FEOptionsStateManager::CanDefaultOption(int id) const {
    if (IsEditingValue()) return false;
    for (int no : kOptionsNoDefaults)
        if (id == no) return false;
    // Defaults apply to rows inside the tree, not to the top list, dialogs or child flows.
    if (mCurrentState < kStateCategory || mCurrentState > kStateDeepest) return false;
    if (FETreeData::GetParentID(id) < 0) {
        // Said for the developer's console; the player sees nothing.
        char message[96];
        std::snprintf(message, sizeof message,
                      "Unable to Default options - Unable to find Parent for Tree Node with ID %d", id);
        return false;
    }
    return true;
}

void FEOptionsStateManager::HandlePadButton(int button) {
    // Only asks here; the reset itself waits for the second button of the dialog.
    if (button != 5 || !CanDefaultOption(GetOptionHighlighted())) return;
    FESound::Play(kSoundDefaults);
    ShowDialog(kStateDefaults);
}

// Resets the whole level the highlighted row belongs to, found through its parent. The filter must
// run first, or options the hub hides would be reset unseen.
void FEOptionsStateManager::HandleReset() {
    const int parent = FETreeData::GetParentID(GetOptionHighlighted());
    bTList<FETreeDataNode> level;
    FETreeData::GetChildren(parent, &level);
    FilterOptions(&level);
    SetOptionsToDefaultValue(&level);
}

void FEOptionsStateManager::SetOptionsToDefaultValue(bTList<FETreeDataNode>* list) {
    if (list == nullptr || IsEditingValue()) return;
    const int player = Player();
    for (FETreeDataNode* n = list->GetHead(); n != list->EndOfList(); n = n->GetNext()) {
        const int dataId = n->mOptionId;
        int i = 0;
        // Both kinds of default are tried for each row. A row with neither, such as a category,
        // passes through unchanged.
        if (gTheDALManager.GetDefaultInt(dataId, i, player) == 1) {
            if (dataId == kDalAutosave) {
                // Restoring the saving defaults always means saving automatically.
                i = 1;
                // Only noted here, because the defaults dialog is still up; HandleStateChange
                // starts the memcard flow later.
                mAutosaveSwitchedOn = true;
            }
            gTheDALManager.SetInt(dataId, i, player);
            mSettingsChanged = true; // restored settings are saved on the way out like any other change
            // The node needs the new value and text as well, since this same list refreshes the
            // screen at the end.
            n->mValue = float(i);
            n->RefreshStringVal();
        }
        float f = 0.0f;
        if (gTheDALManager.GetDefaultFloat(dataId, f, player) == 1) {
            gTheDALManager.SetFloat(dataId, f, player);
            mSettingsChanged = true;
            n->mValue = f;
            n->RefreshStringVal();
        }
    }
    if (FEAnimMenu* s = GetScreen()) s->RefreshCurrentLevel(list, true);
}

void FEOptionsStateManager::HandleStateChange() {
    if (!mAutosaveSwitchedOn) return;
    // Cleared before the push, so that the state change it brings can't start the flow twice.
    mAutosaveSwitchedOn = false;
    PushMemcard(kMemcardAutosaveOn, kStateAutosaveOn);
}

// ---- Dialogs -------------------------------------------------------------------------------

void FEOptionsStateManager::HandleShowDialog() {
    switch (mCurrentState) {
    case kStatePCKeep:
        mCountdown = kKeepCountdownTicks;
        // The clock is read now so the first tick counts from the opening of the dialog.
        mCountdownLast = OptionsNow();
        mCountdownRunning = true;
        FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kKeepText));
        break;
    case kStatePCApply: FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kApplyText)); break;
    case kStateAssist:
        FEDialogScreen::ShowDialog(kAssistTitle, 3, kAssistButtons[0], kAssistButtons[1], kAssistButtons[2], true);
        break;
    case kStateDefaults: FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kDefaultsText)); break;
    default: break;
    }
}

void FEOptionsStateManager::HandleButtonPressed(u32 hash) {
    const bool first = hash == FEDialogScreen::GetButtonHash(0);
    const bool second = hash == FEDialogScreen::GetButtonHash(1);
    switch (mCurrentState) {
    case kStateAssist:
        // Buttons 0, 1 and 2 stand for the same assist levels; any hash that is neither of the
        // first two stores 2.
        gTheDALManager.SetInt(kDalAssistLevel, first ? 0 : second ? 1 : 2, Player());
        PopBack(kStateCategory);
        break;
    case kStateDefaults:
        if (second) HandleReset();
        PopBack(mPreviousState);
        break;
    case kStatePCApply:
        if (first) {
            PopBack(kStatePCOptions);
        } else if (second) {
            // The new setting is applied before the player is asked to keep it, and the next
            // dialog's countdown takes it back if no answer comes.
            DALOptionsCommands::ConfirmPCOptions apply(true);
            gTheDALManager.HandleCommand(&apply, -1);
            ShowDialog(kStatePCKeep);
        }
        break;
    case kStatePCKeep:
        if (first) {
            DeclineSetting();
        } else if (second) {
            // Without this stop the next ticks would go on counting and decline a setting the
            // player has kept.
            mCountdownRunning = false;
            // The kept value becomes the one a later refusal returns to.
            mPreviousPCValue = OptionsDalInt(kDalResolution);
            PopBack(kStatePCOptions);
        }
        break;
    default: break;
    }
}

// ---- The PC options --------------------------------------------------------------------------

void FEOptionsStateManager::RefreshPCOptions() {
    if (FePCOptions::mInstance) FePCOptions::mInstance->RefreshHeader();
}

void FEOptionsStateManager::ChangePCOption(int step) {
    if (FePCOptions* pc = FePCOptions::mInstance) gTheDALManager.IncrementInt(pc->GetCurrentDALID(), step);
    RefreshPCOptions();
}

// Serves a no, Back and a run-out countdown alike. Writing the old value isn't enough: it has to
// be applied too, as the new one already was. If 3 was tried over 2, then 2 is written and
// applied.
void FEOptionsStateManager::DeclineSetting() {
    const int dataId = FePCOptions::mInstance ? FePCOptions::mInstance->GetCurrentDALID() : kDalResolution;
    gTheDALManager.SetInt(dataId, mPreviousPCValue);
    DALOptionsCommands::ConfirmPCOptions apply(true);
    gTheDALManager.HandleCommand(&apply, -1);
    PopBack(kStatePCOptions);
    // Stops the ticks from declining again once the dialog is gone.
    mCountdownRunning = false;
    RefreshPCOptions();
}

void FEOptionsStateManager::HandleScreenTick() {
    if (!mCountdownRunning) return;
    const int now = OptionsNow();
    // Subtracts the time since the last tick, so the length doesn't depend on the frame rate. With
    // 100 left and ticks 60 apart, it goes to 40, then to -20, and the setting is declined.
    mCountdown -= now - mCountdownLast;
    mCountdownLast = now;
    if (0.00025f * float(mCountdown) <= 0.0f) DeclineSetting();
}

// ---- Screens and child flows -------------------------------------------------------------------

void FEOptionsStateManager::HandleScreenConstructed(MenuScreen* screen) {
    switch (mCurrentState) {
    // Puts the tree back after a child flow. The main menu is new and is filled from the snapshot,
    // which is freed only after Init has read it; the hub's tree was not taken down and needs just
    // its state and input back.
    case kStateRebuild:
        if (mSavedMenu == nullptr) return;
        if (mEntryPoint != kEntryHub) {
            if (FeMainMenu::mInstance) FeMainMenu::mInstance->Init(mSavedMenu);
            // (The garage scene's camera move comes with the garage front end.)
        }
        delete mSavedMenu;
        mSavedMenu = nullptr;
        ChangeState(kStateList);
        SetTreeInputEnabled(true);
        break;
    case kStatePCOptions:
        if (FePCOptions* pc = FePCOptions::mInstance) {
            pc->SetTitle(kPCOptionsTitle);
            // mPreviousPCValue was read just before the push, so the row opens on the current
            // resolution.
            pc->AddOption(kDalResolution, mPreviousPCValue);
            pc->SetInitialPosition(0, -1);
            pc->RefreshHeader();
        }
        break;
    case kStateAssist: {
        const int level = OptionsDalInt(kDalAssistLevel, Player());
        // Opens the dialog on the stored level; a value outside 0 to 2 matches no button and is
        // skipped.
        if (screen && level >= 0 && level <= 2) screen->SetInitialOption(level);
        break;
    }
    default: break;
    }
}

void FEOptionsStateManager::ComeBackToMenu() {
    if (mEntryPoint == kEntryHub) {
        SetTreeInputEnabled(true);
        ChangeState(kStateRebuild);
        // No screen gets built on this path, so the rebuild step is called by hand. Null will do,
        // as that case doesn't use the screen.
        HandleScreenConstructed(nullptr);
    } else {
        // The rebuild then runs when the pushed menu reports that it has been constructed.
        Push(kMainMenuPackage, kStateRebuild);
    }
}

void FEOptionsStateManager::HandleChildFlowDone(int exitCode) {
    switch (mCurrentState) {
    // Leaves whatever the exit code, so a save that didn't happen doesn't hold the player in the
    // options.
    case kStateSaveOnExit:
        SetTreeInputEnabled(true);
        Exit(0, false);
        break;
    case kStateJukebox:
        // Exit code 1 counts as a settings change, so leaving the options will save it.
        if (exitCode == 1) mSettingsChanged = true;
        ComeBackToMenu();
        break;
    case kStateController:
    case kStateCredits: ComeBackToMenu(); break;
    case kStateAutosaveOn:
        SetTreeInputEnabled(true);
        // The memcard flow may have changed the autosave setting, so its row is read again before
        // going back to the earlier state.
        RefreshCurrentTreeNode(kAutosaveRow);
        ChangeState(mPreviousState);
        break;
    default: break;
    }
}
