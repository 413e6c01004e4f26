// The race-day editor's outer part: the wrapper flow the career map starts,
// the flow behind the slot and settings screen "FE_RaceDayCreation.fng" with
// the options of the five custom race-day slots, and that screen. A filled
// slot may be deleted; an empty one takes its four settings and goes on to
// the event editor (race_day_events.h), which creates, saves or races it.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"
#include "sim/iface/fe_race_day_screens.h"

class FERaceDayStateManager : public FEStateManager {
public:
    // entry 1: play mode 1 (two players), 2: play mode 2, any other 0; slot -1 for none.
    FERaceDayStateManager(FEStateManager* parent, int entry, int slot);
    static FEStateManager* Create(FEStateManager* parent, int entry, int slot) {
        return new FERaceDayStateManager(parent, entry, slot);
    }
    const char* GetFlowName() const override { return "FERaceDayStateManager"; }
    void Start() override;
    void HandleChildFlowDone(int code) override;

private:
    s8 mRequestedSlot;
};

class FERaceDayManageStateManager : public FEStateManager {
public:
    enum State : int {
        kStateStarting = 0, kStateSlots = 1, kStateSettings = 2, kStateEventsButton = 3, kStateEventEditor = 4,
        kStateRebuilt = 6, kStateDeleteDialog = 7, kStateMemcardAfterDelete = 8,
        // The screen pushed again when the memory-card flow took it away.
        kStateRebuiltAfterDelete = 9,
    };
    static constexpr const char* kPackage = "FE_RaceDayCreation.fng";
    static constexpr int kNumSlots = 5, kNumRows = FERaceDayManageScreenOptions::kNumLists;
    static constexpr int kMemcardSave = 16;
    static constexpr int kRichPresence = 5;
    static constexpr u32 kTextDelete = 0x1A6A6197, kTextDeleteShared = 0xA35C786D;
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundDown = 5, kSoundUp = 6, kSoundLeft = 7, kSoundRight = 8,
                         kSoundButton5 = 12, kSoundPrevious = 13, kSoundNext = 14, kSoundDownRefused = 20,
                         kSoundUpRefused = 21, kSoundLeftRefused = 22, kSoundRightRefused = 23;

    FERaceDayManageStateManager(FEStateManager* parent, int playMode, int slot);
    ~FERaceDayManageStateManager() override;
    const char* GetFlowName() const override { return "FERaceDayManageStateManager"; }

    void Start() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleChildFlowDone(int code) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadDown() override;
    void HandlePadButton(int button) override;
    void HandleLTrigger() override;
    void HandlePadLeft(u32 hash) override;
    void HandlePadUp() override;
    void HandlePadRight(u32 hash) override;
    void HandleRTrigger() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleShowDialog() override;
    void HandleStateChange() override;

    int GetCurrentSlot() const { return mCurrentSlot; }
    int GetPlayMode() const { return mPlayMode; }
    FERaceDayManageScreenOptions& GetSlotOptions(int slot) { return mSlotOptions[slot]; }
    FERaceDayManageScreenOptions& Current() { return mSlotOptions[mCurrentSlot]; }

    static FERaceDayManageStateManager* sInstance;

private:
    void StartEventEditor();
    void RefreshSlot();
    void ReadSlot(int slot);

    FERaceDayManageScreenOptions mSlotOptions[kNumSlots];
    u8 mCurrentSlot = 0;  // 0-4
    s8 mRequestedSlot;    // -1: none
    u8 mPlayMode;         // of new race days, 0-2
};

class FERaceDayManageScreen : public MenuScreen {
public:
    static constexpr u32 kTitlePlayMode[3] = {0x5FA7FDFC, 0xE1BF6641, 0xD6400B2E};
    static constexpr u32 kTextFilledTitle = 0xB57FAD27, kTextFilledDescription = 0xD47E5E06, kTextFilledHelp = 0x0F24F1A1;
    static constexpr u32 kTextEmptyTitle = 0xF5EC47A6, kTextEmptyDescription = 0xA5AA2BF7, kTextEmptyHelp = 0x159D2F37;
    static constexpr u32 kTextSlotName = 0x273AB144; // "... %d" with the slot + 1
    static constexpr u32 kTextKindDescription = 0xF618A216, kTextDifficultyDescription = 0xB02FD4E8,
                         kTextOneMarkerDescription = 0x35E04AE3, kTextMarkersDescription = 0xB949F32C,
                         kTextDefineEvents = 0x12F5E32E;
    static constexpr int kDalTrackDescription = 4010;
    static constexpr int kFirstSlotTexture = 116; // "WII_HUB_%d" of slot 0

    explicit FERaceDayManageScreen(ScreenConstructorData* data);
    ~FERaceDayManageScreen() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FERaceDayManageScreen(data); }

    // slots: the five slots' options (the flow's; not owned).
    void Init(const FERaceDayManageScreenOptions* slots, int playMode);
    void EnableSlot(int slot, bool filled);
    void UnhighlightSlot();
    void DisplayRaceDaySettings(FERaceDayManageScreenOptions* options, int slot);
    void DisableSettings();
    void EnableSetting(int row);
    bool HighlightNextSetting();
    bool HighlightPrevSetting();
    void DisplayEventDetails();
    void DisableEventDetails();
    void EnableEventDetails();
    void HighlightEvent(bool forward);

    int GetCurrentRow() const { return mCurrentRow; }

    static FERaceDayManageScreen* spInstance;

private:
    void RowLook(int row, bool highlighted);
    void ShowSelected(int row);
    void ShowTrackDescription();

    FERaceDayManageScreenOptions* mOptions = nullptr; // the flow's; not owned
    s8 mCurrentRow = -1;
    u8 mPlayMode = 1;
};
