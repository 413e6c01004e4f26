// The race-day event editor: up to eight events, each a race mode, a race
// type of it, a race of that type on the chosen track and, for lap races,
// the laps, on "FE_RaceDayDefineEvents_NEW.fng". Finished, a standard race
// day is created and saved to its slot; a challenge one is created and
// raced at once through the car choice. It edits the slot's options of the
// outer editor (race_day_editor.h) in place.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"
#include "sim/iface/fe_race_day_screens.h"

// The editor's choice for one event line. Copied whole.
struct FERaceDayEventEventBuffer {
    u8 mMode = 0;        // 0 grip, 1 speed, 2 drag, 3 drift
    u8 mTypeIndex = 0;   // into the mode's types
    u8 mRaceIndex = 0;   // into the type's races
    u8 mLengthIndex = 0; // 0-based: laps = index + 1
};
static_assert(sizeof(FERaceDayEventEventBuffer) == 4);

// The car choice a challenge race day is raced through; empty: the car choice flow.
struct FERaceDayEventCalls {
    FEStateManager* (*mCreateCarSelect)(FEStateManager* parent, int mode, u32 hubKey, int slot) = nullptr;
};
inline FERaceDayEventCalls gFERaceDayEventCalls;

class FERaceDayEventManageStateManager : public FEStateManager {
public:
    enum State : int {
        kStateBuilding = 0, kStateRebuilt = 1, kStateLines = 2, kStateMode = 3, kStateType = 4, kStateRace = 5,
        kStateLaps = 6, kStateFinishStandard = 8, kStateFinishChallenge = 9, kStateCarSelect = 10, kStateMemcard = 11,
        kStateSaving = 12, kStateStopDialog = 13, kStateSaveDialog = 14,
    };
    // The package is named in upper case on disc; names match whatever their case.
    static constexpr const char* kPackage = "FE_RaceDayDefineEvents_New.fng";
    static constexpr int kMaxEvents = FERaceDayManageScreenOptions::kMaxEvents;
    static constexpr int kNumModes = FERaceDayEventManageModeScreenOptions::kNumModes;
    static constexpr int kMemcardSave = 18;
    static constexpr u32 kTextStop = 0x997FA8BE, kTextSave = 0xACB93AD3;
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundDown = 5, kSoundUp = 6, kSoundButton5 = 12,
                         kSoundRefused = 18, kSoundDownRefused = 20, kSoundUpRefused = 21, kSoundLeftRefused = 22,
                         kSoundRightRefused = 23;

    // options: the slot's, owned by the parent flow.
    FERaceDayEventManageStateManager(FEStateManager* parent, FERaceDayManageScreenOptions* options, int slot);
    ~FERaceDayEventManageStateManager() override;
    const char* GetFlowName() const override { return "FERaceDayEventManageStateManager"; }

    void Start() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleChildFlowDone(int code) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadDown() override;
    void HandlePadButton(int button) override;
    void HandlePadLeft(u32 hash) override;
    void HandlePadUp() override;
    void HandlePadRight(u32 hash) override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleShowDialog() override;
    void HandleStateChange() override;

    const FERaceDayEventEventBuffer& GetBuffer(int i) const { return mBuffers[i]; }
    const FERaceDayEventManageModeScreenOptions& GetModes() const { return mModes; }
    int Index() const { return mOptions->mSelectedEvent; }
    int Count() const { return mOptions->mEventCount; }

    static FERaceDayEventManageStateManager* sInstance;
    static u8 mRaceDaySlotId; // the slot being edited, 0-4

private:
    FERaceDayEventEventBuffer& Current() { return mBuffers[Index() < kMaxEvents ? Index() : kMaxEvents - 1]; }
    bool IsDefined(int i) const { return i < Count(); }
    bool IsChallenge() const;
    bool ModeHasTypes(int mode) const { return mModes.mModes[mode].mCount > 0; }
    const FERaceDayEventData* RaceOf(const FERaceDayEventEventBuffer& b) const;
    void GoToFinish();
    void ConfirmLine();
    void DeleteCurrentEvent();
    void RestoreEvent();
    void Step(int by);
    void CommitEvents();
    void CreateRaceDay(u32* hubKey);

    FERaceDayManageScreenOptions* mOptions; // the parent's
    FERaceDayEventManageModeScreenOptions mModes;
    FERaceDayEventEventBuffer mBuffers[kMaxEvents];
    FERaceDayEventEventBuffer mSavedBuffer;
};

class FERaceDayEventManageScreen : public MenuScreen {
public:
    static constexpr u32 kTextAddEvent = 0x16F64E40, kTextOneMarker = 0x664C9A61, kTextMarkers = 0x308B9FCE,
                         kTextFinishStandard = 0xE1F55A9C, kTextFinishChallenge = 0xA20D3D80,
                         kTextCounter = 0x483F6065, kTextHeats = 0x1C3EA72B, kTextLaps = 0x9140B543;
    static constexpr int kDalTrackLocationName = 4008;
    // The package's messages that light the add line once the list has moved.
    static constexpr u32 kFirstListMessage = 0xA1A26BA4, kEndListMessage = 0xA1A26BAC;

    explicit FERaceDayEventManageScreen(ScreenConstructorData* data);
    ~FERaceDayEventManageScreen() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FERaceDayEventManageScreen(data); }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    void Init(FERaceDayManageScreenOptions* options, const FERaceDayEventManageModeScreenOptions* modes);
    void AddEvent();
    void RemoveEvent();
    void FreezeEventHighlight();
    void HighlightEvent();
    void UnHighlightEvent();
    void DisplayModeOptions(const FERaceDayEventEventBuffer& buffer);
    void HideModeOptions();
    void EnableMode(int mode);
    void DisableMode();
    void HighlightNextMode(int oldMode) { MoveModeHighlight(oldMode); }
    void HighlightPrevMode(int oldMode) { MoveModeHighlight(oldMode); }
    void EnableRow(int row);
    void DisableRow(int row);
    void UpdateArrows(int row, int index, int count);
    void UpdateData(const FERaceDayEventEventBuffer& buffer);
    // The current line's text, or that of line index + 1 when one is given.
    void SetSlotNameToEvent(const FERaceDayEventEventBuffer& buffer, int index = -1);
    void ShowAddText(int index);
    void SetSelectionToRaceDay();
    void HighlightFinish(bool on);
    bool IsFinishHighlighted() const { return mFinishHighlighted; }
    void ShowButton5Help(bool show);

    static FERaceDayEventManageScreen* spInstance;

private:
    void Line(int n, const char* script);
    void PlaceFinish(int n);
    void MoveModeHighlight(int oldMode);
    void FinishCaption();
    const FERaceDayEventData* RaceOf(const FERaceDayEventEventBuffer& b) const;

    FERaceDayManageScreenOptions* mOptions = nullptr;               // the flow's; not owned
    const FERaceDayEventManageModeScreenOptions* mModes = nullptr;  // the flow's; not owned
    FERaceDayEventEventBuffer mCurrentBuffer;
    bool mPanelsShown = false;
    bool mFinishHighlighted = false;
};
