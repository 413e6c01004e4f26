// The race-day event editor's flow and screen.
#include "fe/career/race_day_events.h"

#include "data/dal_manager.h"
#include "data/dal_race_day_commands.h"
#include "fe/career/car_select.h"
#include "fe/career/hub_internal.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "platform/os_report.h"

#include <cstring>

// Lets the player build a race day as a list of events, each picked by mode, type, race and
// length, then saves it or starts it as a challenge. The state manager turns pad input into state
// changes and buffer edits, and the screen draws the result by running scripts on named objects.
// They share the options object, whose event count and selected index both sides read, so the
// order of changing an index and redrawing matters. Choices stay in the manager's buffers until
// CommitEvents copies the matching races into the options, which must come before the race day is
// created.
FERaceDayEventManageStateManager* FERaceDayEventManageStateManager::sInstance = nullptr;
// Static, so it outlives the flow and keeps the slot of the last one constructed. The slot passed
// in is narrowed to eight bits.
u8 FERaceDayEventManageStateManager::mRaceDaySlotId = 0;
FERaceDayEventManageScreen* FERaceDayEventManageScreen::spInstance = nullptr;

namespace {

using Editor = FERaceDayEventManageStateManager;

void EventSound(int id) { FESound::Play(id); }
FERaceDayEventManageScreen* EventScreen() { return FERaceDayEventManageScreen::spInstance; }

// The race a buffer points at among the modes' races; null when any index is past its list.
const FERaceDayEventData* RaceIn(const FERaceDayEventManageModeScreenOptions& modes, const FERaceDayEventEventBuffer& b) {
    // The checks run from the outermost list inwards, since each index is only meaningful inside
    // the list chosen before it. An empty list fails for index 0 too. The pointer returned refers
    // to an element of the modes' own lists, so it lasts only as long as those lists stay
    // unchanged.
    if (b.mMode >= Editor::kNumModes) return nullptr;
    const auto& types = modes.mModes[b.mMode].mTypes;
    if (b.mTypeIndex >= types.size()) return nullptr;
    const auto& races = types[b.mTypeIndex].mRaces;
    return b.mRaceIndex < races.size() ? &races[b.mRaceIndex] : nullptr;
}

// Sounds of the editing rows, played by name.
constexpr const char* kNavUp = "SOUND_MAP_MENU_NAV_UP";
constexpr const char* kNavDown = "SOUND_MAP_MENU_NAV_DOWN";
constexpr const char* kNavLeft = "SOUND_MAP_MENU_NAV_LEFT";
constexpr const char* kNavRight = "SOUND_MAP_MENU_NAV_RIGHT";

} // namespace

// ---- The flow ------------------------------------------------------------------------

FERaceDayEventManageStateManager::FERaceDayEventManageStateManager(FEStateManager* parent,
                                                                   FERaceDayManageScreenOptions* options, int slot)
    : FEStateManager(parent), mOptions(options) {
    // The screen has no pointer to the flow and reaches it through this static, so it is set
    // before anything else happens.
    sInstance = this;
    mRaceDaySlotId = u8(slot);
    // The list always starts empty.
    mOptions->mEventCount = 0;
    mOptions->mSelectedEvent = 0;
    // Supplies mModes to the query that looks up the races on offer. RaceOf, Step and the screen
    // all read that object later, so the query runs here, before Start pushes the screen.
    DALRaceDayCommands::GetRaceDayAvailableRaces races(mOptions, &mModes);
    gTheDALManager.HandleCommand(&races, -1);
}

// The pointer is cleared only while it still names this object; a newer flow that has taken it
// over keeps its registration.
FERaceDayEventManageStateManager::~FERaceDayEventManageStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

void FERaceDayEventManageStateManager::Start() { Push(kPackage, kStateBuilding); }

bool FERaceDayEventManageStateManager::IsChallenge() const {
    // mSelected is an index into the challenge list: entry 0 means a standard race day and every
    // other entry a challenge.
    return mOptions->mLists[FERaceDayManageScreenOptions::kChallenge].mSelected != 0;
}

const FERaceDayEventData* FERaceDayEventManageStateManager::RaceOf(const FERaceDayEventEventBuffer& b) const {
    return RaceIn(mModes, b);
}

// The two finish states look the same on screen but differ on accept: the standard one asks
// whether to save, the challenge one creates the race day at once and goes on to car select.
void FERaceDayEventManageStateManager::GoToFinish() {
    ChangeState(IsChallenge() ? kStateFinishChallenge : kStateFinishStandard);
}

// Turns the buffers, which hold only indices, into full race records in the options. It must run
// before CreateRaceDay, which hands those options to the create command.
void FERaceDayEventManageStateManager::CommitEvents() {
    for (int i = 0; i < Count(); ++i) {
        const FERaceDayEventData* race = RaceOf(mBuffers[i]);
        if (race == nullptr) continue;
        FERaceDayEventData& e = mOptions->mEvents[i];
        // The whole record is copied first and the count overwritten afterwards; the other way
        // round the copy would wipe the chosen laps. With a limit of 5 and a length index of 2,
        // mCount becomes 3.
        e = *race;
        // A lap race stores the laps chosen; heats and single runs keep their own.
        if (race->mCountLimit > 1) e.mCount = u8(mBuffers[i].mLengthIndex + 1);
    }
}

// Expects CommitEvents to have run. The hub key is read from the command straight after it is
// handled; a caller with no use for the key passes null, as the save path does.
void FERaceDayEventManageStateManager::CreateRaceDay(u32* hubKey) {
    DALRaceDayCommands::CreateActiveRaceDay create(mOptions, mRaceDaySlotId, &mModes);
    gTheDALManager.HandleCommand(&create, -1);
    if (hubKey) *hubKey = create.mHubKey;
}

void FERaceDayEventManageStateManager::HandleScreenConstructed(MenuScreen*) {
    FERaceDayEventManageScreen* screen = EventScreen();
    if (screen == nullptr) return;
    // First showing: the event count is still 0, so Init draws just the add line, and the flow
    // moves to line selection.
    if (mCurrentState == kStateBuilding) {
        screen->Init(mOptions, &mModes);
        ChangeState(kStateLines);
    } else if (mCurrentState == kStateRebuilt) {
        // Returning from car select: Init redraws the lines from the names CommitEvents stored in
        // the options, not from the buffers.
        screen->Init(mOptions, &mModes);
        // Init marks the panels as not shown, and HideModeOptions does nothing in that condition.
        // Displaying them first is what lets the leave script run.
        screen->DisplayModeOptions(Current());
        screen->HideModeOptions();
        screen->UnHighlightEvent();
        screen->SetSelectionToRaceDay();
        // Undoes the decrement made in HandleChildFlowDone. It comes after SetSelectionToRaceDay,
        // which places the finish button from the lowered index. With two events and the finish
        // reached from the add line, the index goes 3, 2, then back to 3.
        ++mOptions->mSelectedEvent;
        ChangeState(kStateFinishChallenge);
    }
}

void FERaceDayEventManageStateManager::HandleStateChange() {
    FERaceDayEventManageScreen* screen = EventScreen();
    // Handled ahead of the screen check because starting the memory card flow needs no editor
    // screen.
    if (mCurrentState == kStateSaving) {
        PushChildManager(FECreateMemcardFlow(this, kMemcardSave), kStateMemcard);
        return;
    }
    if (screen == nullptr) return;
    FERaceDayEventEventBuffer& b = Current();
    // Each editing state switches off the rows next to it, since the player can arrive from above
    // or below. DisableRow also turns a row's arrows off, so the row being entered has them set
    // again by UpdateArrows.
    switch (mCurrentState) {
    case kStateLines:
        screen->HighlightEvent();
        screen->HighlightFinish(false);
        screen->DisableRow(1);
        if (IsDefined(Index())) {
            screen->DisplayModeOptions(b);
            screen->ShowButton5Help(true);
        }
        return;
    case kStateMode:
        // RestoreEvent copies this back when editing is cancelled. It holds the buffer as it was
        // at the latest entry into the mode state.
        mSavedBuffer = b;
        screen->DisplayModeOptions(b);
        screen->EnableMode(b.mMode);
        screen->DisableRow(1);
        screen->ShowButton5Help(false);
        return;
    case kStateType:
        screen->UpdateArrows(1, b.mTypeIndex, mModes.mModes[b.mMode].mCount);
        screen->DisableMode();
        screen->EnableRow(1);
        screen->DisableRow(2);
        return;
    case kStateRace: {
        const auto& types = mModes.mModes[b.mMode].mTypes;
        // A type index past the list gives a count of 0, which leaves the right arrow inactive
        // instead of reading beyond the list.
        screen->UpdateArrows(2, b.mRaceIndex, b.mTypeIndex < types.size() ? types[b.mTypeIndex].mCount : 0);
        screen->DisableRow(1);
        screen->EnableRow(2);
        screen->DisableRow(3);
        return;
    }
    case kStateLaps: {
        const FERaceDayEventData* race = RaceOf(b);
        // With no race behind the buffer the limit counts as 0, so the right arrow stays inactive.
        screen->UpdateArrows(3, b.mLengthIndex, race ? race->mCountLimit : 0);
        screen->DisableRow(2);
        screen->EnableRow(3);
        return;
    }
    case kStateFinishStandard:
    case kStateFinishChallenge:
        screen->DisableRow(1);
        screen->DisableMode();
        screen->UnHighlightEvent();
        screen->HighlightFinish(true);
        return;
    default: return;
    }
}

void FERaceDayEventManageStateManager::HandleShowDialog() {
    if (mCurrentState == kStateStopDialog) FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kTextStop));
    else if (mCurrentState == kStateSaveDialog) FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kTextSave));
}

// Answers both dialogs. Button 0 goes back to the state the dialog was opened from; any other
// button counts as agreement.
void FERaceDayEventManageStateManager::HandleButtonPressed(u32 hash) {
    if (mCurrentState != kStateStopDialog && mCurrentState != kStateSaveDialog) return;
    if (hash == FEDialogScreen::GetButtonHash(0)) {
        PopBack(mPreviousState);
        return;
    }
    if (mCurrentState == kStateStopDialog) {
        // Leaving touches nothing of the slot's record: the parent shows its settings again.
        mOptions->mEventCount = 0;
        mOptions->mSelectedEvent = 0;
        Exit(1, true);
        return;
    }
    // The order is fixed: the events go into the options, the race day is created from the
    // options, and then the save command works on the slot that was just filled.
    CommitEvents();
    CreateRaceDay(nullptr);
    DALRaceDayCommands::SaveActiveRaceDay save(mRaceDaySlotId);
    gTheDALManager.HandleCommand(&save, -1);
    if (sTrace) {
        OSReport("fe: race day made in slot %d: %d event(s), races", int(mRaceDaySlotId), Count());
        for (int i = 0; i < Count(); ++i) OSReport(" %08x", unsigned(mOptions->mEvents[i].mRaceKey));
        OSReport("\n");
    }
    PopForward(kStateSaving);
}

void FERaceDayEventManageStateManager::HandleChildFlowDone(int code) {
    // Only the save dialog leads to the memory card flow, and it opens from the standard finish,
    // so that is the state to return to on failure.
    if (mCurrentState == kStateMemcard) {
        if (code == 1) {
            Exit(0, true);
            return;
        }
        // Mend: every other code (2, and the save's failures 3, 4, 6 and 7)
        // drops the race day again and leaves the player on the finish button.
        DALRaceDayCommands::CancelSaveForActiveRaceDay cancel(mRaceDaySlotId);
        gTheDALManager.HandleCommand(&cancel, -1);
        ChangeState(kStateFinishStandard);
        return;
    }
    if (mCurrentState != kStateCarSelect) return;
    if (code == 2) {
        Exit(0, true);
        return;
    }
    // Any code but 2 means the player came back without going on. The race day was created before
    // car select opened, so it is cancelled here. The index steps back from the finish button to a
    // line, so that the rebuilt screen has a buffer to display; HandleScreenConstructed raises it
    // again.
    --mOptions->mSelectedEvent;
    DALRaceDayCommands::CancelSaveForActiveRaceDay cancel(mRaceDaySlotId);
    gTheDALManager.HandleCommand(&cancel, -1);
    Push(kPackage, kStateRebuilt);
}

// ---- Lines ---------------------------------------------------------------------------

void FERaceDayEventManageStateManager::ConfirmLine() {
    FERaceDayEventManageScreen* screen = EventScreen();
    EventSound(kSoundAccept);
    if (screen) {
        // Highlight and name both go by the selected index, so they are drawn before that index
        // moves on.
        screen->UnHighlightEvent();
        for (int row = 1; row <= 3; ++row) screen->DisableRow(row);
        screen->SetSlotNameToEvent(Current());
    }
    if (Index() == Count() && Count() < kMaxEvents) {
        ++mOptions->mEventCount;
        if (screen) screen->AddEvent();
    }
    if (Index() < kMaxEvents) ++mOptions->mSelectedEvent;
    if (screen) {
        if (IsDefined(Index())) screen->DisplayModeOptions(Current());
        else screen->HideModeOptions();
    }
    // Once the selection has passed the last possible line there is nothing left to add, so the
    // flow goes directly to the finish button.
    if (Index() < kMaxEvents) ChangeState(kStateLines);
    else GoToFinish();
}

// Closes the gap by moving each later buffer down one place and renaming its line. The caller must
// make sure the selected line holds an event, as the count is lowered without a check. With three
// events and index 0, buffers 1 and 2 move to 0 and 1, and the count becomes 2.
void FERaceDayEventManageStateManager::DeleteCurrentEvent() {
    FERaceDayEventManageScreen* screen = EventScreen();
    if (screen) screen->UnHighlightEvent();
    for (int i = Index(); i + 1 < Count(); ++i) {
        mBuffers[i] = mBuffers[i + 1];
        if (screen) screen->SetSlotNameToEvent(mBuffers[i], i);
    }
    --mOptions->mEventCount;
    if (screen) {
        // Uses the lowered count: the line that held the last event now offers to add one.
        // RemoveEvent then hides the line below it.
        screen->ShowAddText(Count());
        screen->RemoveEvent();
        // Equal when the last event was the one deleted: the selection now rests on the add line,
        // which has no event to show or delete.
        if (Index() == Count()) screen->HideModeOptions();
        else screen->DisplayModeOptions(Current());
        screen->HighlightEvent();
        if (Count() == 0 || Index() == Count()) screen->ShowButton5Help(false);
    }
}

void FERaceDayEventManageStateManager::RestoreEvent() {
    // A line that is not yet an event has no earlier choice to return to, so its buffer keeps what
    // was picked.
    if (!IsDefined(Index())) return;
    Current() = mSavedBuffer;
    if (EventScreen()) EventScreen()->UpdateData(Current());
}

// Left and Right on the row being edited: the value moves within its range.
void FERaceDayEventManageStateManager::Step(int by) {
    FERaceDayEventManageScreen* screen = EventScreen();
    FERaceDayEventEventBuffer& b = Current();
    const auto& types = mModes.mModes[b.mMode].mTypes;
    int value = 0, count = 0;
    switch (mCurrentState) {
    case kStateMode: value = b.mMode, count = kNumModes; break;
    case kStateType: value = b.mTypeIndex, count = int(types.size()); break;
    case kStateRace: value = b.mRaceIndex, count = b.mTypeIndex < types.size() ? int(types[b.mTypeIndex].mRaces.size()) : 0; break;
    case kStateLaps: {
        const FERaceDayEventData* race = RaceOf(b);
        value = b.mLengthIndex, count = race ? race->mCountLimit : 0;
        break;
    }
    default: return;
    }
    const int next = value + by;
    // Values stop at both ends and do not wrap. With 3 types, index 2 and a step of +1, next is 3
    // and the move is refused. A count of 0 refuses both directions.
    if (next < 0 || next >= count) {
        EventSound(by < 0 ? kSoundLeftRefused : kSoundRightRefused);
        return;
    }
    switch (mCurrentState) {
    case kStateMode: {
        const int old = b.mMode;
        // The type, race and length indices belong to the old mode's lists, so the whole buffer
        // starts afresh and only the new mode is written. The old mode is kept aside for the
        // screen, which has to clear its highlight.
        b = FERaceDayEventEventBuffer();
        b.mMode = u8(next);
        if (screen) {
            if (by < 0) screen->HighlightPrevMode(old);
            else screen->HighlightNextMode(old);
        }
        break;
    }
    case kStateType:
        // A new type has its own races, so the race and length below it return to the first entry;
        // an old index could lie past the end of the shorter list.
        b.mTypeIndex = u8(next), b.mRaceIndex = 0, b.mLengthIndex = 0;
        if (screen) screen->UpdateArrows(1, next, count);
        break;
    case kStateRace:
        // The count limit belongs to the race, so the length chosen for the previous one is
        // dropped.
        b.mRaceIndex = u8(next), b.mLengthIndex = 0;
        if (screen) screen->UpdateArrows(2, next, count);
        break;
    default:
        b.mLengthIndex = u8(next);
        if (screen) screen->UpdateArrows(3, next, count);
        break;
    }
    // Runs after the buffer is final, so the counters and names match the value just set.
    if (screen) screen->UpdateData(b);
    FESound::Play(by < 0 ? kNavLeft : kNavRight);
}

// ---- Pad input -----------------------------------------------------------------------

void FERaceDayEventManageStateManager::HandlePadAccept() {
    switch (mCurrentState) {
    case kStateLines:
        EventSound(kSoundAccept);
        if (EventScreen()) EventScreen()->FreezeEventHighlight();
        ChangeState(kStateMode);
        return;
    case kStateMode:
    case kStateType:
    case kStateRace:
    case kStateLaps:
        // Accept confirms the event from any row, with the rows not visited keeping their current
        // values. A mode without types has no race to confirm and is refused.
        if (!ModeHasTypes(Current().mMode)) EventSound(kSoundRefused);
        else ConfirmLine();
        return;
    case kStateFinishStandard:
        EventSound(kSoundAccept);
        ShowDialog(kStateSaveDialog);
        return;
    case kStateFinishChallenge: {
        // No dialog here: the race day has to exist before car select opens, because the hub key
        // passed on comes from creating it. HandleChildFlowDone cancels it again if the player
        // backs out.
        CommitEvents();
        u32 hubKey = 0;
        CreateRaceDay(&hubKey);
        EventSound(kSoundAccept);
        const int mode = mOptions->mPlayMode == 1 ? 5 : 4;
        FEStateManager* cars = nullptr;
        // A registered hook replaces the built-in car select and receives the slot as an argument.
        // The built-in one is told its slot in a separate call, made before the flow is switched
        // to it.
        if (gFERaceDayEventCalls.mCreateCarSelect) {
            cars = gFERaceDayEventCalls.mCreateCarSelect(this, mode, hubKey, mRaceDaySlotId);
        } else {
            auto* choice = static_cast<FEHubMapCarSelectStateManager*>(FEHubMapCarSelectStateManager::Create(this, mode, hubKey, false));
            choice->SetRaceDaySlot(mRaceDaySlotId);
            cars = choice;
        }
        SwitchChildManager(cars, kStateCarSelect, 1);
        return;
    }
    default: return;
    }
}

void FERaceDayEventManageStateManager::HandlePadBack() {
    FERaceDayEventManageScreen* screen = EventScreen();
    switch (mCurrentState) {
    case kStateLines:
    case kStateFinishStandard:
    case kStateFinishChallenge:
        EventSound(kSoundBack);
        ShowDialog(kStateStopDialog);
        return;
    case kStateMode:
    case kStateType:
    case kStateRace:
    case kStateLaps:
        // Restores the buffer before the state changes, so that the line state draws the old
        // choice and not the abandoned one.
        RestoreEvent();
        if (screen) {
            if (mCurrentState == kStateMode) {
                // DisableMode goes by the screen's own copy of the buffer, so it runs before
                // DisplayModeOptions replaces that copy with the restored one.
                screen->DisableMode();
                screen->DisplayModeOptions(Current());
            } else {
                // Turns the state into a row number: type gives 1, race 2 and laps 3. This depends
                // on the four editing states being consecutive and in that order, as do the steps
                // of one in HandlePadUp and HandlePadDown.
                screen->DisableRow(mCurrentState - kStateMode);
            }
        }
        EventSound(kSoundBack);
        ChangeState(kStateLines);
        return;
    default: return;
    }
}

void FERaceDayEventManageStateManager::HandlePadUp() {
    FERaceDayEventManageScreen* screen = EventScreen();
    switch (mCurrentState) {
    case kStateLines:
        if (Index() == 0) {
            EventSound(kSoundUpRefused);
            return;
        }
        // The highlight is cleared while the index still names the old line; after the decrement
        // the wrong line would be cleared.
        if (screen) screen->UnHighlightEvent();
        --mOptions->mSelectedEvent;
        EventSound(kSoundUp);
        if (screen) {
            screen->HighlightEvent();
            // No check is needed for whether the line is defined: a line above the selected one is
            // an event already made.
            screen->DisplayModeOptions(Current());
            screen->ShowButton5Help(true);
        }
        return;
    case kStateMode: EventSound(kSoundUpRefused); return;
    case kStateType:
    case kStateRace:
    case kStateLaps:
        FESound::Play(kNavUp);
        ChangeState(mCurrentState - 1);
        return;
    case kStateFinishStandard:
    case kStateFinishChallenge:
        EventSound(kSoundUp);
        // Reaching the finish raised the index by one, so leaving it lowers the index again and
        // the selection lands on the line the player came from.
        --mOptions->mSelectedEvent;
        ChangeState(kStateLines);
        return;
    default: return;
    }
}

void FERaceDayEventManageStateManager::HandlePadDown() {
    FERaceDayEventManageScreen* screen = EventScreen();
    switch (mCurrentState) {
    case kStateLines:
        if (IsDefined(Index())) {
            if (screen) screen->UnHighlightEvent();
            ++mOptions->mSelectedEvent;
            EventSound(kSoundDown);
            if (Index() >= kMaxEvents) {
                EventSound(kSoundDown);
                GoToFinish();
                return;
            }
            if (screen) {
                screen->HighlightEvent();
                if (IsDefined(Index())) screen->DisplayModeOptions(Current());
                else screen->HideModeOptions();
                screen->ShowButton5Help(IsDefined(Index()));
            }
        } else if (Count() > 0) {
            ++mOptions->mSelectedEvent;
            EventSound(kSoundDown);
            GoToFinish();
        } else {
            EventSound(kSoundDownRefused);
        }
        return;
    case kStateMode:
        // A mode with no types has nothing to show in the rows below, so the selection stays where
        // it is.
        if (!ModeHasTypes(Current().mMode)) return;
        FESound::Play(kNavDown);
        ChangeState(kStateType);
        return;
    case kStateType:
    case kStateRace:
        FESound::Play(kNavDown);
        ChangeState(mCurrentState + 1);
        return;
    case kStateLaps:
    case kStateFinishChallenge: EventSound(kSoundDownRefused); return;
    default: return;
    }
}

void FERaceDayEventManageStateManager::HandlePadLeft(u32) { Step(-1); }
void FERaceDayEventManageStateManager::HandlePadRight(u32) { Step(+1); }

void FERaceDayEventManageStateManager::HandlePadButton(int button) {
    // Deleting is allowed only while choosing a line that holds an event. DeleteCurrentEvent
    // relies on this test.
    if (button != 5 || mCurrentState != kStateLines || !IsDefined(Index())) return;
    EventSound(kSoundButton5);
    DeleteCurrentEvent();
}

// ---- The screen ----------------------------------------------------------------------

FERaceDayEventManageScreen::FERaceDayEventManageScreen(ScreenConstructorData* data) : MenuScreen(data) { spInstance = this; }

// As with the flow, a newer screen that has already registered itself is left in place.
FERaceDayEventManageScreen::~FERaceDayEventManageScreen() {
    if (spInstance == this) spInstance = nullptr;
}

const FERaceDayEventData* FERaceDayEventManageScreen::RaceOf(const FERaceDayEventEventBuffer& b) const {
    // Before Init there are no modes, so every lookup gives null.
    return mModes ? RaceIn(*mModes, b) : nullptr;
}

// Line n (1-9): its group, highlight and text.
void FERaceDayEventManageScreen::Line(int n, const char* script) {
    // Object names count lines from 1 while the selected index counts from 0, so callers add 1.
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", n), script);
    HubFE::Script(mPackageName, HubFE::Hashf("EVENTS_HIGHLIGHT_%d", n), script);
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_LIST_DATA_%d", n), script);
}

// Draws the whole screen from the options and resets its flags. It keeps both pointers without
// taking ownership, so the options and modes must outlive the screen's use of them. Most other
// methods read the options without a check and therefore need this call first.
void FERaceDayEventManageScreen::Init(FERaceDayManageScreenOptions* options, const FERaceDayEventManageModeScreenOptions* modes) {
    mOptions = options;
    mModes = modes;
    mPanelsShown = false;
    mFinishHighlighted = false;
    const int count = options->mEventCount;
    char script[16];
    // Counts the events plus the add line, capped at the maximum: 2 events give DELAY_3, while a
    // full list has no add line to count.
    std::snprintf(script, sizeof script, "DELAY_%d", count + 1 < Editor::kMaxEvents ? count + 1 : Editor::kMaxEvents);
    HubFE::Script(mPackageName, HubFE::Hash("EVENT_LIST"), script);
    for (int i = 0; i < count; ++i) {
        HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", i + 1), "SHOW");
        HubFE::Label(mPackageName, HubFE::Hashf("EVENT_LIST_DATA_%d", i + 1), options->mEvents[i].mEventName);
    }
    // A full list gets no add line.
    if (count < Editor::kMaxEvents) {
        HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", count + 1), "SHOW");
        ShowAddText(count);
    }
    const FERaceDayManageList* lists = options->mLists;
    auto selected = [](const FERaceDayManageList& l) {
        // A selection that is negative or past its list reads as 0 instead of going out of range.
        return l.mSelected >= 0 && size_t(l.mSelected) < l.mOptions.size() ? l.mOptions[size_t(l.mSelected)].mValue : 0u;
    };
    int location = 0;
    gTheDALManager.GetInt(kDalTrackLocationName, location, int(selected(lists[FERaceDayManageScreenOptions::kLocation])));
    HubFE::Label(mPackageName, HubFE::Hash("TRACK_NAME"), u32(location));
    HubFE::Label(mPackageName, HubFE::Hash("DIFFICULTY_DATA"), FE::String::HashString("HUB_DIFFICULTY_%d", int(selected(lists[FERaceDayManageScreenOptions::kDifficulty]))));
    const int markers = int(selected(lists[FERaceDayManageScreenOptions::kRepairMarkers]));
    // One marker has a fixed text of its own; every other number, 0 included, is put into the
    // plural text.
    if (markers == 1) {
        HubFE::Label(mPackageName, HubFE::Hash("REPAIR_MARKERS_DATA"), kTextOneMarker);
    } else if (FEObject* o = HubFE::Find(mPackageName, HubFE::Hash("REPAIR_MARKERS_DATA"))) {
        FE::String::Printf(o, Localize::GetLocalizedString(kTextMarkers), {FE::String::LocArg::Int(markers)});
    }
}

// Takes an index from 0, so passing the event count writes on the line just after the last event.
void FERaceDayEventManageScreen::ShowAddText(int index) {
    HubFE::Label(mPackageName, HubFE::Hashf("EVENT_LIST_DATA_%d", index + 1), kTextAddEvent);
}

void FERaceDayEventManageScreen::FinishCaption() {
    const bool challenge = mOptions->mLists[FERaceDayManageScreenOptions::kChallenge].mSelected != 0;
    HubFE::Label(mPackageName, HubFE::Hash("SAVE_RACE_DAY_TEXT"), challenge ? kTextFinishChallenge : kTextFinishStandard);
}

void FERaceDayEventManageScreen::PlaceFinish(int n) {
    char script[16];
    std::snprintf(script, sizeof script, "ITEM_%d", n);
    HubFE::Script(mPackageName, HubFE::Hash("SAVE_RACE_DAY"), script);
}

void FERaceDayEventManageScreen::AddEvent() {
    const int n = mOptions->mEventCount + 1;
    if (n <= Editor::kMaxEvents) {
        HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", n), "SHOW");
        ShowAddText(n - 1);
    }
    char script[16];
    std::snprintf(script, sizeof script, "STATIC_%d", n);
    HubFE::Script(mPackageName, HubFE::Hash("EVENT_LIST"), script);
    if (mOptions->mEventCount == 0) return;
    PlaceFinish(n);
    HubFE::Script(mPackageName, HubFE::Hash("SAVE_RACE_DAY_GROUP"), "SHOW");
    FinishCaption();
}

void FERaceDayEventManageScreen::RemoveEvent() {
    const int n = mOptions->mEventCount + 1;
    char script[16];
    std::snprintf(script, sizeof script, "STATIC_%d", n);
    HubFE::Script(mPackageName, HubFE::Hash("EVENT_LIST"), script);
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", n + 1), "HIDE");
    PlaceFinish(n);
    if (mOptions->mEventCount == 0) HubFE::Script(mPackageName, HubFE::Hash("SAVE_RACE_DAY_GROUP"), "HIDE");
}

void FERaceDayEventManageScreen::HighlightEvent() { Line(mOptions->mSelectedEvent + 1, "HIGHLIGHT"); }
void FERaceDayEventManageScreen::UnHighlightEvent() { Line(mOptions->mSelectedEvent + 1, "UNHIGHLIGHT"); }

void FERaceDayEventManageScreen::FreezeEventHighlight() {
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", mOptions->mSelectedEvent + 1), "EDIT");
    HubFE::Script(mPackageName, HubFE::Hashf("EVENTS_HIGHLIGHT_%d", mOptions->mSelectedEvent + 1), "EDIT");
}

void FERaceDayEventManageScreen::DisplayModeOptions(const FERaceDayEventEventBuffer& buffer) {
    // Kept so that DisableMode, which takes no argument, knows which mode's highlight to hide.
    mCurrentBuffer = buffer;
    // The appear scripts run only when the panels are not out yet, so moving between events
    // changes the contents without replaying them.
    if (!mPanelsShown) {
        HubFE::Script(mPackageName, HubFE::Hash("MODE_OPTIONS_1"), "APPEAR");
        HubFE::Script(mPackageName, HubFE::Hash("MODE_OPTIONS_2"), "APPEAR");
        mPanelsShown = true;
    }
    for (int m = 1; m <= Editor::kNumModes; ++m) {
        HubFE::Script(mPackageName, HubFE::Hashf("MODE_YELLOW_HIGHLIGHT_%d", m), "HIDE");
        HubFE::Script(mPackageName, HubFE::Hashf("EVENT_ICON_GROUP_%d", m), "UNHIGHLIGHT");
    }
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_ICON_GROUP_%d", buffer.mMode + 1), "HIGHLIGHT");
    UpdateData(buffer);
}

void FERaceDayEventManageScreen::HideModeOptions() {
    if (!mPanelsShown) return;
    HubFE::Script(mPackageName, HubFE::Hash("MODE_OPTIONS_1"), "LEAVE");
    HubFE::Script(mPackageName, HubFE::Hash("MODE_OPTIONS_2"), "LEAVE");
    mPanelsShown = false;
}

void FERaceDayEventManageScreen::EnableMode(int mode) {
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_ICON_GROUP_%d", mode + 1), "HIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hashf("MODE_YELLOW_HIGHLIGHT_%d", mode + 1), "SHOW");
}

void FERaceDayEventManageScreen::DisableMode() {
    HubFE::Script(mPackageName, HubFE::Hashf("MODE_YELLOW_HIGHLIGHT_%d", mCurrentBuffer.mMode + 1), "HIDE");
}

// Called once the flow's buffer has its new mode; the screen's copy still has the old.
void FERaceDayEventManageScreen::MoveModeHighlight(int oldMode) {
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_ICON_GROUP_%d", oldMode + 1), "UNHIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hashf("MODE_YELLOW_HIGHLIGHT_%d", oldMode + 1), "HIDE");
    // Taken after the old mode's highlight is cleared. The flow's index can equal the maximum when
    // the finish button is selected, so it is capped at the last buffer.
    if (const Editor* flow = Editor::sInstance) mCurrentBuffer = flow->GetBuffer(flow->Index() < Editor::kMaxEvents ? flow->Index() : Editor::kMaxEvents - 1);
    HubFE::Script(mPackageName, HubFE::Hashf("EVENT_ICON_GROUP_%d", mCurrentBuffer.mMode + 1), "HIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hashf("MODE_YELLOW_HIGHLIGHT_%d", mCurrentBuffer.mMode + 1), "SHOW");
}

void FERaceDayEventManageScreen::EnableRow(int row) {
    HubFE::Script(mPackageName, HubFE::Hashf("UNDER_SCROLL_%d", row), "HIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_DATA_%d", row), "HIGHLIGHT");
}

void FERaceDayEventManageScreen::DisableRow(int row) {
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_LEFT_%d", row), "INACTIVE");
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_RIGHT_%d", row), "INACTIVE");
    HubFE::Script(mPackageName, HubFE::Hashf("UNDER_SCROLL_%d", row), "UNHIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_DATA_%d", row), "UNHIGHLIGHT");
}

void FERaceDayEventManageScreen::UpdateArrows(int row, int index, int count) {
    // The right arrow is active while a later entry exists, the left one while an earlier one
    // does. Index 0 of 1 leaves both inactive, index 2 of 5 makes both active, and a count of 0
    // with index 0 again leaves both inactive.
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_RIGHT_%d", row), index >= count - 1 ? "INACTIVE" : "ACTIVE");
    HubFE::Script(mPackageName, HubFE::Hashf("SCROLL_ARROW_LEFT_%d", row), index > 0 ? "ACTIVE" : "INACTIVE");
}

void FERaceDayEventManageScreen::UpdateData(const FERaceDayEventEventBuffer& buffer) {
    if (mModes == nullptr || buffer.mMode >= Editor::kNumModes) return;
    const auto& mode = mModes->mModes[buffer.mMode];
    // With no races the notice appears and the rows keep their earlier text.
    if (mode.mCount <= 0) {
        HubFE::Script(mPackageName, HubFE::Hash("NO_RACES"), "SHOW");
        return;
    }
    HubFE::Script(mPackageName, HubFE::Hash("NO_RACES"), "HIDE");
    const char* counter = Localize::GetLocalizedString(kTextCounter);
    auto count = [&](const char* object, int position, int total) {
        if (FEObject* o = HubFE::Find(mPackageName, HubFE::Hash(object)))
            FE::String::Printf(o, counter, {FE::String::LocArg::Int(position), FE::String::LocArg::Int(total)});
    };
    if (buffer.mTypeIndex >= mode.mTypes.size()) return;
    const FERaceDayEventManageEventTypes& type = mode.mTypes[buffer.mTypeIndex];
    count("TYPE_COUNTER", buffer.mTypeIndex + 1, mode.mCount);
    HubFE::Label(mPackageName, HubFE::Hash("TYPE_NAME"), type.mLabelHash);
    const FERaceDayEventData* race = RaceOf(buffer);
    if (race == nullptr) return;
    count("RACE_COUNTER", buffer.mRaceIndex + 1, type.mCount);
    HubFE::Label(mPackageName, HubFE::Hash("RACE_NAME"), race->mLayoutName);
    count("LENGTH_COUNTER", buffer.mLengthIndex + 1, race->mCountLimit);
    // Follows the same rule as CommitEvents, so the number shown is the one stored: a limit of 5
    // and index 2 show 3, while a race with a limit of 1 shows its own count.
    HubFE::Number(mPackageName, HubFE::Hash("LENGTH_VALUE"), race->mCountLimit > 1 ? buffer.mLengthIndex + 1 : race->mCount);
    HubFE::Label(mPackageName, HubFE::Hash("LENGTH_CAPTION"), race->mCountKind == FERaceDayEventData::kHeats ? kTextHeats : kTextLaps);
}

void FERaceDayEventManageScreen::SetSlotNameToEvent(const FERaceDayEventEventBuffer& buffer, int index) {
    const FERaceDayEventData* race = RaceOf(buffer);
    if (race == nullptr) return;
    // A negative index means the selected line. DeleteCurrentEvent passes explicit indices because
    // it renames lines other than the selected one.
    const int line = (index >= 0 ? index : mOptions->mSelectedEvent) + 1;
    HubFE::Label(mPackageName, HubFE::Hashf("EVENT_LIST_DATA_%d", line), race->mEventName);
}

void FERaceDayEventManageScreen::SetSelectionToRaceDay() {
    UnHighlightEvent();
    if (mOptions->mSelectedEvent > 0) {
        PlaceFinish(mOptions->mSelectedEvent + 1);
        HubFE::Script(mPackageName, HubFE::Hash("SAVE_RACE_DAY_GROUP"), "SHOW");
        FinishCaption();
    }
    UnHighlightEvent();
    HighlightFinish(true);
}

void FERaceDayEventManageScreen::HighlightFinish(bool on) {
    // NotificationMessage reads this flag to keep list messages from highlighting a line while the
    // finish button is selected.
    mFinishHighlighted = on;
    HubFE::Script(mPackageName, HubFE::Hash("SAVE_RACE_DAY_TEXT"), on ? "HIGHLIGHT" : "UNHIGHLIGHT");
    HubFE::Script(mPackageName, HubFE::Hash("SAVE_RACE_DAY_FRAME"), on ? "HIGHLIGHT" : "UNHIGHLIGHT");
}

void FERaceDayEventManageScreen::ShowButton5Help(bool show) { HubFE::Script(mPackageName, HubFE::Hash("BUTTON5_HELP"), show ? "SHOW" : "HIDE"); }

void FERaceDayEventManageScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // List messages highlight the add line, but only after Init has supplied the options and while
    // the finish button is not selected. In every other case the message goes to the base class.
    if (message >= kFirstListMessage && message < kEndListMessage && !mFinishHighlighted && mOptions) {
        const int n = mOptions->mEventCount + 1;
        HubFE::Script(mPackageName, HubFE::Hashf("EVENT_GROUP_%d", n), "HIGHLIGHT");
        HubFE::Script(mPackageName, HubFE::Hashf("EVENTS_HIGHLIGHT_%d", n), "HIGHLIGHT");
        return;
    }
    MenuScreen::NotificationMessage(message, object, param1, param2);
}
