// The race-day editor's slot and settings flows and their screen.
#include "fe/career/race_day_editor.h"

#include "data/dal_manager.h"
#include "data/dal_race_day_commands.h"
#include "fe/career/hub_internal.h"
#include "fe/career/race_day_events.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "platform/os_report.h"

// Drives the race-day editor's outer flow and paints its screen. The wrapper checks entry and
// slot, pushes the managing flow and hands that flow's end code to its own parent. The managing
// flow reads all slot options up front, and pad handlers move between slot choice, settings and
// the events button; after a ChangeState, HandleStateChange redraws what the new state needs. Flow
// and screen find each other through static instance pointers, and the screen edits the flow's
// option records in place through mOptions. DisplayRaceDaySettings must therefore have run before
// row or event calls have any effect.
FERaceDayManageStateManager* FERaceDayManageStateManager::sInstance = nullptr;
FERaceDayManageScreen* FERaceDayManageScreen::spInstance = nullptr;

namespace {

using Manage = FERaceDayManageStateManager;

void ManageSound(int id) { FESound::Play(id); }

FERaceDayManageScreen* ManageScreen() { return FERaceDayManageScreen::spInstance; }

u32 PlayModeTitle(int playMode) {
    // Values other than 0 and 1 share the third title, so the index stays inside the three-entry
    // table: 1 gives entry 1, while 2 or 7 gives entry 2.
    return FERaceDayManageScreen::kTitlePlayMode[playMode == 0 || playMode == 1 ? playMode : 2];
}

} // namespace

// ---- The wrapper ---------------------------------------------------------------------

FERaceDayStateManager::FERaceDayStateManager(FEStateManager* parent, int entry, int slot)
    : FEStateManager(parent, entry), mRequestedSlot(s8(slot >= 0 && slot < Manage::kNumSlots ? slot : -1)) {}

void FERaceDayStateManager::Start() {
    // Entries 1 and 2 are play modes as they stand; any other entry, 0 or 5 for instance, becomes
    // play mode 0.
    const int playMode = mEntryPoint == 1 || mEntryPoint == 2 ? mEntryPoint : 0;
    PushChildManager(new FERaceDayManageStateManager(this, playMode, mRequestedSlot), 0);
}

void FERaceDayStateManager::HandleChildFlowDone(int code) {
    // State 0 is the one Start pushed the child with. Codes 0 to 2 go to the parent unchanged, so
    // backing out of slot choice, which ends the child with 1, ends the wrapper with 1 too.
    if (mCurrentState == 0 && code >= 0 && code <= 2) Exit(code, false);
}

// ---- The slot and settings flow ------------------------------------------------------

FERaceDayManageStateManager::FERaceDayManageStateManager(FEStateManager* parent, int playMode, int slot)
    : FEStateManager(parent), mRequestedSlot(s8(slot >= 0 && slot < kNumSlots ? slot : -1)), mPlayMode(u8(playMode)) {
    // Published in the constructor, before any screen exists, so other code can reach the flow by
    // this pointer from the start.
    sInstance = this;
    for (int i = 0; i < kNumSlots; ++i) {
        FERaceDayManageScreenOptions& o = mSlotOptions[i];
        // The reset comes first because it would wipe the play mode set on the next line; the mode
        // in turn is in place before ReadSlot hands the record to the data layer.
        o = FERaceDayManageScreenOptions();
        o.mPlayMode = mPlayMode;
        ReadSlot(i);
    }
    // mRequestedSlot keeps the -1 that means "none", which HandleScreenConstructed tests later,
    // while the index used by Current() must be valid at once and so falls back to slot 0.
    mCurrentSlot = u8(mRequestedSlot >= 0 ? mRequestedSlot : 0);
}

FERaceDayManageStateManager::~FERaceDayManageStateManager() {
    // Cleared just when it still points here, so a flow constructed before this one is destroyed
    // keeps its own registration.
    if (sInstance == this) sInstance = nullptr;
}

// Fills one slot's options through a data-layer command that gets a pointer to the array entry.
// Besides the constructor, the deletion path calls it, since the cached options would otherwise
// still describe the deleted race day.
void FERaceDayManageStateManager::ReadSlot(int slot) {
    DALRaceDayCommands::GetRaceDaySlotOptionsForIndex read(u8(slot), &mSlotOptions[slot]);
    gTheDALManager.HandleCommand(&read, -1);
}

void FERaceDayManageStateManager::Start() {
    if (FEManager::mInstance) FEManager::mInstance->SetRichPresence(kRichPresence);
    // The rest of the start-up waits for HandleScreenConstructed, which sees kStateStarting and
    // picks the first real state.
    Push(kPackage, kStateStarting);
}

// Redraws everything that depends on the current slot. It runs on entering slot choice and after
// each move left or right, where the state stays the same and HandleStateChange is not involved.
void FERaceDayManageStateManager::RefreshSlot() {
    if (sTrace)
        OSReport("fe: race-day slot %d: %s, %d event(s)\n", int(mCurrentSlot), Current().mInUse ? "filled" : "available",
                 Current().mInUse ? int(Current().mEventCount) : 0);
    FERaceDayManageScreen* screen = ManageScreen();
    if (screen == nullptr) return;
    screen->EnableSlot(mCurrentSlot, Current().mInUse != 0);
    // Must come before DisplayEventDetails, which takes filled or empty from the options pointer
    // stored here.
    screen->DisplayRaceDaySettings(&Current(), mCurrentSlot);
    screen->DisplayEventDetails();
}

void FERaceDayManageStateManager::StartEventEditor() {
    // The event editor works on this flow's own record of the slot, so the chosen settings are
    // still there when it ends and the screen is rebuilt.
    SwitchChildManager(new FERaceDayEventManageStateManager(this, &Current(), mCurrentSlot), kStateEventEditor, 1);
}

// Brings a newly built screen up to date and leaves the transitional state. A new screen has no
// options pointer, so which calls are needed before ChangeState depends on what the target state
// draws for itself.
void FERaceDayManageStateManager::HandleScreenConstructed(MenuScreen*) {
    FERaceDayManageScreen* screen = ManageScreen();
    if (screen == nullptr) return;
    switch (mCurrentState) {
    case kStateStarting:
        screen->Init(mSlotOptions, mPlayMode);
        if (mRequestedSlot < 0) {
            ChangeState(kStateSlots);
            return;
        }
        screen->EnableSlot(mCurrentSlot, Current().mInUse != 0);
        // Needed before kStateSettings is entered: EnableSetting returns without drawing while the
        // screen has no options.
        screen->DisplayRaceDaySettings(&Current(), mCurrentSlot);
        ChangeState(kStateSettings);
        return;
    case kStateRebuilt:
        screen->Init(mSlotOptions, mPlayMode);
        screen->EnableSlot(mCurrentSlot, Current().mInUse != 0);
        // EnableSlot has just lit the frame and arrows, and entering kStateEventsButton does not
        // dim them, so it is done here.
        screen->UnhighlightSlot();
        // EnableEventDetails does nothing without options, so the button would stay dim if this
        // call were missing.
        screen->DisplayRaceDaySettings(&Current(), mCurrentSlot);
        ChangeState(kStateEventsButton);
        return;
    case kStateRebuiltAfterDelete:
        screen->Init(mSlotOptions, mPlayMode);
        screen->EnableSlot(mCurrentSlot, Current().mInUse != 0);
        // No settings call is needed here, because entering kStateSlots runs RefreshSlot, which
        // passes the options to the screen.
        ChangeState(kStateSlots);
        return;
    default: return;
    }
}

void FERaceDayManageStateManager::HandleStateChange() {
    FERaceDayManageScreen* screen = ManageScreen();
    if (screen == nullptr) return;
    switch (mCurrentState) {
    case kStateSlots:
        // Also puts the event highlight back on the first event, because DisplayRaceDaySettings
        // resets mSelectedEvent.
        RefreshSlot();
        screen->DisableSettings();
        return;
    case kStateSettings:
        screen->UnhighlightSlot();
        screen->DisableEventDetails();
        // The row is kept per slot, so coming back to the settings resumes where the player left
        // them: Up from the events button lands on the last row again if that was the way down.
        screen->EnableSetting(Current().mCurrentRow);
        return;
    case kStateEventsButton:
        screen->DisableSettings();
        screen->EnableEventDetails();
        return;
    default: return;
    }
}

void FERaceDayManageStateManager::HandleShowDialog() {
    if (mCurrentState != kStateDeleteDialog) return;
    // A race day that is not shared gets the plain question; a shared one is asked about by its
    // save name, which a data-layer command fetches first.
    if (!Current().mShared) {
        FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kTextDelete));
        return;
    }
    DALRaceDayCommands::GetSharedRaceDaySaveName name(mCurrentSlot);
    gTheDALManager.HandleCommand(&name, -1);
    char text[512];
    FE::String::LocSNPrintf(text, int(sizeof text), Localize::GetLocalizedString(kTextDeleteShared),
                            {FE::String::LocArg::Text(name.mName)});
    FEDialogScreen::ShowYesNo(text);
}

void FERaceDayManageStateManager::HandleButtonPressed(u32 hash) {
    if (mCurrentState != kStateDeleteDialog) return;
    // Button 0 is No and returns to the state before the dialog. Any other hash goes on to the
    // deletion below.
    if (hash == FEDialogScreen::GetButtonHash(0)) {
        PopBack(mPreviousState);
        return;
    }
    // The record goes before the save, so the save writes the slot as empty.
    DALRaceDayCommands::CancelSaveForActiveRaceDay cancel(mCurrentSlot);
    gTheDALManager.HandleCommand(&cancel, -1);
    SwitchChildManager(FECreateMemcardFlow(this, kMemcardSave), kStateMemcardAfterDelete, 1);
}

void FERaceDayManageStateManager::HandleChildFlowDone(int code) {
    switch (mCurrentState) {
    case kStateEventEditor:
        // Code 1 means the editor was left without finishing, so this screen is pushed again and
        // returns to the events button. Code 0 means the race day was finished, and the whole flow
        // ends with 1.
        if (code == 1) Push(kPackage, kStateRebuilt);
        else if (code == 0) Exit(1, true);
        return;
    case kStateMemcardAfterDelete:
        // Mend: a memory-card flow ending with any code (the save's failures
        // 3, 4, 6 and 7 among them) comes back to slot choice as 1 and 2 do.
        ReadSlot(mCurrentSlot);
        if (FERaceDayManageScreen* screen = ManageScreen()) {
            // The markers of all slots are redrawn by Init, turning the deleted slot from FILLED
            // to AVAILABLE; ChangeState then refreshes the details of the current slot.
            screen->Init(mSlotOptions, mPlayMode);
            ChangeState(kStateSlots);
        } else {
            // Without a screen there is nothing to draw on yet. HandleScreenConstructed finishes
            // the same return to slot choice once the new one is built.
            Push(kPackage, kStateRebuiltAfterDelete);
        }
        return;
    default: return;
    }
}

// ---- Pad input -----------------------------------------------------------------------

void FERaceDayManageStateManager::HandlePadAccept() {
    switch (mCurrentState) {
    case kStateSlots:
        ManageSound(kSoundAccept);
        // A filled slot cannot be edited, so accepting it offers deletion; an empty one opens its
        // settings.
        if (Current().mInUse) ShowDialog(kStateDeleteDialog);
        else ChangeState(kStateSettings);
        return;
    case kStateSettings:
        ManageSound(kSoundAccept);
        // Accept skips the remaining rows: from row 0 as from row 3 it goes straight to the events
        // button.
        ChangeState(kStateEventsButton);
        return;
    case kStateEventsButton:
        ManageSound(kSoundAccept);
        StartEventEditor();
        return;
    default: return;
    }
}

void FERaceDayManageStateManager::HandlePadBack() {
    switch (mCurrentState) {
    case kStateSlots:
        ManageSound(kSoundBack);
        Exit(1, true);
        return;
    case kStateSettings:
        ManageSound(kSoundBack);
        ChangeState(kStateSlots);
        return;
    case kStateEventsButton:
        ManageSound(kSoundBack);
        // The settings step belongs to an empty slot; a filled one goes directly back to slot
        // choice.
        ChangeState(Current().mInUse ? kStateSlots : kStateSettings);
        return;
    case kStateDeleteDialog: PopBack(mPreviousState); return;
    default: return;
    }
}

void FERaceDayManageStateManager::HandlePadUp() {
    FERaceDayManageScreenOptions& slot = Current();
    switch (mCurrentState) {
    case kStateSlots: ManageSound(kSoundUpRefused); return;
    case kStateSettings:
        ManageSound(kSoundUp);
        // Above row 0 lies slot choice. The stored row is left at 0, so opening the settings again
        // starts there.
        if (slot.mCurrentRow <= 0) {
            ChangeState(kStateSlots);
            return;
        }
        --slot.mCurrentRow;
        if (ManageScreen()) ManageScreen()->EnableSetting(slot.mCurrentRow);
        return;
    case kStateEventsButton:
        ManageSound(kSoundUp);
        ChangeState(slot.mInUse ? kStateSlots : kStateSettings);
        return;
    default: return;
    }
}

void FERaceDayManageStateManager::HandlePadDown() {
    FERaceDayManageScreenOptions& slot = Current();
    switch (mCurrentState) {
    case kStateSlots:
        if (slot.mInUse) {
            ManageSound(kSoundDownRefused);
            return;
        }
        ManageSound(kSoundDown);
        ChangeState(kStateSettings);
        return;
    case kStateSettings:
        ManageSound(kSoundDown);
        // Past the last row lies the events button. With four rows, Down on rows 0 to 2 moves on
        // by one and Down on row 3 changes state, keeping 3 as the stored row.
        if (slot.mCurrentRow >= kNumRows - 1) {
            ChangeState(kStateEventsButton);
            return;
        }
        ++slot.mCurrentRow;
        if (ManageScreen()) ManageScreen()->EnableSetting(slot.mCurrentRow);
        return;
    case kStateEventsButton: ManageSound(kSoundDownRefused); return;
    default: return;
    }
}

void FERaceDayManageStateManager::HandlePadLeft(u32) {
    if (mCurrentState == kStateSlots) {
        if (mCurrentSlot == 0) {
            ManageSound(kSoundLeftRefused);
            return;
        }
        --mCurrentSlot;
        RefreshSlot();
        ManageSound(kSoundLeft);
    } else if (mCurrentState == kStateSettings) {
        // The screen moves the selection and reports whether it could, and that answer picks the
        // sound. A missing screen counts as a refusal.
        ManageSound(ManageScreen() && ManageScreen()->HighlightPrevSetting() ? kSoundLeft : kSoundLeftRefused);
    }
}

void FERaceDayManageStateManager::HandlePadRight(u32) {
    if (mCurrentState == kStateSlots) {
        if (mCurrentSlot >= kNumSlots - 1) {
            ManageSound(kSoundRightRefused);
            return;
        }
        ++mCurrentSlot;
        RefreshSlot();
        ManageSound(kSoundRight);
    } else if (mCurrentState == kStateSettings) {
        ManageSound(ManageScreen() && ManageScreen()->HighlightNextSetting() ? kSoundRight : kSoundRightRefused);
    }
}

void FERaceDayManageStateManager::HandleLTrigger() {
    FERaceDayManageScreenOptions& slot = Current();
    // Stops silently at the first event. The index is lowered before HighlightEvent, which reads
    // it to find the icon to light.
    if (mCurrentState != kStateSlots || !slot.mInUse || slot.mSelectedEvent == 0) return;
    --slot.mSelectedEvent;
    ManageSound(kSoundPrevious);
    if (ManageScreen()) ManageScreen()->HighlightEvent(false);
}

void FERaceDayManageStateManager::HandleRTrigger() {
    FERaceDayManageScreenOptions& slot = Current();
    // With two events, index 0 passes (0 + 1 < 2) and becomes 1; a second press stops, as 1 + 1
    // reaches the count.
    if (mCurrentState != kStateSlots || !slot.mInUse || slot.mSelectedEvent + 1 >= slot.mEventCount) return;
    ManageSound(kSoundNext);
    ++slot.mSelectedEvent;
    if (ManageScreen()) ManageScreen()->HighlightEvent(true);
}

void FERaceDayManageStateManager::HandlePadButton(int button) {
    // A shortcut past the settings for an empty slot, taking its options as they stand. It matches
    // BUTTON5_HELP, which is hidden for a filled slot.
    if (button != 5 || Current().mInUse) return;
    ManageSound(kSoundButton5);
    StartEventEditor();
}

// ---- The screen ----------------------------------------------------------------------

FERaceDayManageScreen::FERaceDayManageScreen(ScreenConstructorData* data) : MenuScreen(data) {
    spInstance = this;
    // Object names count from 1 and textures from kFirstSlotTexture, hence the -1: SLOT_1_SUB gets
    // WII_HUB_116 and SLOT_5_SUB gets WII_HUB_120.
    for (int n = 1; n <= FERaceDayManageStateManager::kNumSlots; ++n)
        FE::Image::SetTextureHash(HubFE::Find(mPackageName, HubFE::Hashf("SLOT_%d_SUB", n)), HubFE::Hashf("WII_HUB_%d", kFirstSlotTexture - 1 + n));
}

FERaceDayManageScreen::~FERaceDayManageScreen() {
    // A replacement screen may already have registered itself, so the pointer is cleared just when
    // it is still this one.
    if (spInstance == this) spInstance = nullptr;
}

void FERaceDayManageScreen::Init(const FERaceDayManageScreenOptions* slots, int playMode) {
    mPlayMode = u8(playMode);
    for (int n = 0; n < FERaceDayManageStateManager::kNumSlots; ++n)
        HubFE::Script(mPackageName, HubFE::Hashf("SLOT_%d_SUB", n + 1), slots[n].mInUse ? "FILLED" : "AVAILABLE");
    HubFE::Label(mPackageName, HubFE::Hash("TITLE_PLAY_MODE"), PlayModeTitle(playMode));
}

// An arrow is lit where a neighbouring slot exists: slot 0 lights the right one alone, slot 4 the
// left one alone. The flag for a filled slot is not used.
void FERaceDayManageScreen::EnableSlot(int slot, bool) {
    HubFE::Script(mPackageName, HubFE::Hash("SLOT_ARROW_LEFT"), slot > 0 ? "HIGHLIGHT" : "UNHIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hash("SLOT_ARROW_RIGHT"), slot < FERaceDayManageStateManager::kNumSlots - 1 ? "HIGHLIGHT" : "UNHIGHLIGHT");
    FEObject* icon = HubFE::Find(mPackageName, HubFE::Hash("SLOT_ICON"));
    FEObject* frame = HubFE::Find(mPackageName, HubFE::Hash("SLOT_HIGHLIGHT"));
    HubFE::Script(icon, "HIGHLIGHT");
    HubFE::Script(frame, "HIGHLIGHT");
    FE::Image::SetTextureHash(icon, HubFE::Hashf("WII_HUB_%d", kFirstSlotTexture + slot));
    FE::Image::SetTextureHash(frame, HubFE::Hashf("WII_HUB_HIGHLIGHT_%d", kFirstSlotTexture + slot));
}

void FERaceDayManageScreen::UnhighlightSlot() {
    for (const char* name : {"SLOT_ARROW_LEFT", "SLOT_ARROW_RIGHT", "SLOT_HIGHLIGHT"})
        HubFE::Script(mPackageName, HubFE::Hash(name), "UNHIGHLIGHT");
}

void FERaceDayManageScreen::DisplayRaceDaySettings(FERaceDayManageScreenOptions* options, int slot) {
    // Stored even when the next line returns early, so passing null detaches the screen and the
    // methods that check mOptions stop acting.
    mOptions = options;
    if (options == nullptr || options->mCurrentRow < 0) return;
    const bool filled = options->mInUse != 0;
    HubFE::Label(mPackageName, HubFE::Hash("TITLE_TEXT"), filled ? kTextFilledTitle : kTextEmptyTitle);
    HubFE::Label(mPackageName, HubFE::Hash("DESCRIPTION_TEXT"), filled ? kTextFilledDescription : kTextEmptyDescription);
    HubFE::Label(mPackageName, HubFE::Hash("HELP_TEXT"), filled ? kTextFilledHelp : kTextEmptyHelp);
    HubFE::Script(mPackageName, HubFE::Hash("BUTTON5_HELP"), filled ? "HIDE" : "SHOW");
    if (FEObject* name = HubFE::Find(mPackageName, HubFE::Hash("SLOT_NAME")))
        FE::String::Printf(name, Localize::GetLocalizedString(kTextSlotName), {FE::String::LocArg::Int(slot + 1)});
    for (int r = 0; r < FERaceDayManageStateManager::kNumRows; ++r) ShowSelected(r);
    // A filled slot shows the mode it was saved with, an empty one the mode this editor was opened
    // for.
    HubFE::Label(mPackageName, HubFE::Hash("PLAY_MODE_DATA"), PlayModeTitle(filled ? options->mPlayMode : mPlayMode));
    // Capped so that neither the icon objects nor mEvents are indexed past kMaxEvents.
    const int count = options->mEventCount < FERaceDayManageScreenOptions::kMaxEvents ? options->mEventCount
                                                                                    : FERaceDayManageScreenOptions::kMaxEvents;
    for (int i = 0; i < count; ++i) {
        HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", i + 1), "SHOW");
        FEObject* icon = HubFE::Find(mPackageName, HubFE::Hashf("EVENT_ICON_%d", i + 1));
        HubFE::Script(icon, "UNHIGHLIGHT");
        FE::Image::SetTextureHash(icon, options->mEvents[i].mModeIcon);
    }
    // Groups left over from a slot with more events must be hidden: going from five events to two
    // hides groups 3 to 5 again.
    for (int i = count; i < FERaceDayManageScreenOptions::kMaxEvents; ++i)
        HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", i + 1), "HIDE");
    // The index and the lit icon have to agree, since HighlightEvent dims the neighbour of the new
    // index and nothing else. Both therefore start at the first event.
    options->mSelectedEvent = 0;
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_ICON_%d", 1), "HIGHLIGHT");
    HubFE::Label(mPackageName, HubFE::Hash("EVENT_NAME"), options->mEvents[0].mEventName);
}

// The row's value object shows the label of its selected entry, when there is one.
void FERaceDayManageScreen::ShowSelected(int row) {
    const FERaceDayManageList& list = mOptions->mLists[row];
    if (list.mSelected < 0 || size_t(list.mSelected) >= list.mOptions.size()) return;
    HubFE::Label(mPackageName, HubFE::Hashf("SCROLL_DATA_%d", row + 1), list.mOptions[size_t(list.mSelected)].mLabelHash);
}

void FERaceDayManageScreen::RowLook(int row, bool highlighted) {
    const char* look = highlighted ? "HIGHLIGHT" : "UNHIGHLIGHT";
    HubFE::Script(mPackageName, HubFE::Hashf("UNDER_SCROLL_%d", row + 1), look);
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_DATA_%d", row + 1), look);
    // Arrows are switched off with the row but not switched on here, because which of them to
    // light depends on the list and is decided in EnableSetting.
    if (highlighted) return;
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_LEFT_%d", row + 1), "INACTIVE");
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_RIGHT_%d", row + 1), "INACTIVE");
}

void FERaceDayManageScreen::ShowTrackDescription() {
    const FERaceDayManageList& tracks = mOptions->mLists[FERaceDayManageScreenOptions::kLocation];
    if (tracks.mSelected < 0 || size_t(tracks.mSelected) >= tracks.mOptions.size()) return;
    int description = 0;
    // The selected track's value is the key of the lookup, and the number returned is used
    // directly as a text hash.
    gTheDALManager.GetInt(kDalTrackDescription, description, int(tracks.mOptions[size_t(tracks.mSelected)].mValue));
    HubFE::Label(mPackageName, HubFE::Hash("DESCRIPTION_TEXT"), u32(description));
}

void FERaceDayManageScreen::DisableSettings() {
    // The row index is kept after dimming; the range check covers a new screen, whose row is still
    // -1.
    if (mCurrentRow >= 0 && mCurrentRow < FERaceDayManageStateManager::kNumRows) RowLook(mCurrentRow, false);
}

void FERaceDayManageScreen::EnableSetting(int row) {
    if (mOptions == nullptr || row < 0 || row >= FERaceDayManageStateManager::kNumRows) return;
    // Dims the row that was current, so it must run before mCurrentRow is overwritten.
    DisableSettings();
    mCurrentRow = s8(row);
    RowLook(row, true);
    const FERaceDayManageList& list = mOptions->mLists[row];
    // A row of one entry never lights an arrow: there is nowhere to go.
    if (list.mOptions.size() >= 2) {
        if (size_t(list.mSelected) + 1 < list.mOptions.size()) HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_RIGHT_%d", row + 1), "ACTIVE");
        if (list.mSelected > 0) HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_LEFT_%d", row + 1), "ACTIVE");
    }
    switch (row) {
    case FERaceDayManageScreenOptions::kLocation: ShowTrackDescription(); return;
    case FERaceDayManageScreenOptions::kChallenge: HubFE::Label(mPackageName, HubFE::Hash("DESCRIPTION_TEXT"), kTextKindDescription); return;
    case FERaceDayManageScreenOptions::kDifficulty:
        HubFE::Label(mPackageName, HubFE::Hash("DESCRIPTION_TEXT"), kTextDifficultyDescription);
        return;
    default:
        HubFE::Label(mPackageName, HubFE::Hash("DESCRIPTION_TEXT"), mOptions->mPlayMode == 2 ? kTextOneMarkerDescription : kTextMarkersDescription);
        return;
    }
}

bool FERaceDayManageScreen::HighlightNextSetting() {
    if (mOptions == nullptr || mCurrentRow < 0 || mCurrentRow >= FERaceDayManageStateManager::kNumRows) return false;
    FERaceDayManageList& list = mOptions->mLists[mCurrentRow];
    // The negative test is needed: for -1, size_t(-1) + 1 wraps to 0 and would pass the end test.
    if (list.mSelected < 0 || size_t(list.mSelected) + 1 >= list.mOptions.size()) return false;
    ++list.mSelected;
    if (mCurrentRow == FERaceDayManageScreenOptions::kLocation) ShowTrackDescription();
    ShowSelected(mCurrentRow);
    // With two entries, moving from 0 to 1 makes 1 + 1 equal the size, so the right arrow goes
    // out. The left one is lit after each successful step, as there is now an entry behind.
    if (size_t(list.mSelected) + 1 == list.mOptions.size())
        HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_RIGHT_%d", mCurrentRow + 1), "INACTIVE");
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_LEFT_%d", mCurrentRow + 1), "ACTIVE");
    return true;
}

bool FERaceDayManageScreen::HighlightPrevSetting() {
    if (mOptions == nullptr || mCurrentRow < 0 || mCurrentRow >= FERaceDayManageStateManager::kNumRows) return false;
    FERaceDayManageList& list = mOptions->mLists[mCurrentRow];
    // Covers both the first entry and "nothing selected"; false makes the caller play the refusal
    // sound.
    if (list.mSelected <= 0) return false;
    --list.mSelected;
    if (mCurrentRow == FERaceDayManageScreenOptions::kLocation) ShowTrackDescription();
    ShowSelected(mCurrentRow);
    if (list.mSelected == 0) HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_LEFT_%d", mCurrentRow + 1), "INACTIVE");
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_RIGHT_%d", mCurrentRow + 1), "ACTIVE");
    return true;
}

void FERaceDayManageScreen::DisplayEventDetails() {
    // Without options the slot counts as empty, and the button is shown in place of the event
    // list.
    const bool filled = mOptions && mOptions->mInUse;
    HubFE::Script(mPackageName, HubFE::Hash("DEFINE_EVENTS_BUTTON"), filled ? "HIDE" : "SHOW");
    HubFE::Script(mPackageName, HubFE::Hash("EVENT_LIST"), filled ? "SHOW" : "HIDE");
}

void FERaceDayManageScreen::EnableEventDetails() {
    // A filled slot has this button hidden, so its look and the description text are left alone.
    if (mOptions == nullptr || mOptions->mInUse) return;
    HubFE::Script(mPackageName, HubFE::Hash("DEFINE_EVENTS_BUTTON"), "HIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hash("DEFINE_EVENTS_TEXT"), "HIGHLIGHT");
    HubFE::Label(mPackageName, HubFE::Hash("DESCRIPTION_TEXT"), kTextDefineEvents);
}

void FERaceDayManageScreen::DisableEventDetails() {
    if (mOptions == nullptr || mOptions->mInUse) return;
    HubFE::Script(mPackageName, HubFE::Hash("DEFINE_EVENTS_BUTTON"), "UNHIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hash("DEFINE_EVENTS_TEXT"), "UNHIGHLIGHT");
}

void FERaceDayManageScreen::HighlightEvent(bool forward) {
    if (mOptions == nullptr) return;
    const int i = mOptions->mSelectedEvent;
    if (i >= FERaceDayManageScreenOptions::kMaxEvents) return;
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_ICON_%d", i + 1), "HIGHLIGHT");
    HubFE::Label(mPackageName, HubFE::Hash("EVENT_NAME"), mOptions->mEvents[i].mEventName);
    // Dims the event just left, counting from 1. Moving forward to index 1 lights icon 2 and dims
    // icon 1; moving back to index 0 lights icon 1 and dims icon 2.
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_ICON_%d", forward ? i : i + 2), "UNHIGHLIGHT");
}
