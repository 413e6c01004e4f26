// The car choice before a race day: the player picks one car for each race
// mode the hub uses, a step per mode, and a bonus (backup) car where a mode
// offers two or more; two players choose in turn. The picks go into the
// career's car table as each step is confirmed, and leaving forward makes
// the car of the first event's mode the player's current car. The screen is
// "Car_Select.fng", with the highlighted car shown in the garage scene.
#pragma once
#include "data/dal_hub_commands.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/array_scroller.h"
#include "save/cardb/vehicle_commands.h"
#include "sim/iface/unplug_error_allowable.h"

#include <vector>

// The cars one race mode of a hub offers the players.
struct CustomizableCarsForRaceMode {
    static constexpr u8 kOwnCar = 1, kPresetCar = 2; // car flags
    static constexpr u32 kNone = 0xFFFFFFFFu;
    CustomizableCarsForRaceMode() = default;
    // Runs the data layer's car list of the hub for the mode.
    CustomizableCarsForRaceMode(u32 hubKey, int raceMode, bool allowPreset);
    void Add(const DALVehicleCommands::CarInfo& car, u8 flags);

    std::vector<DALVehicleCommands::CarInfo> mCars;
    std::vector<u8> mFlags; // one per car
    int mRaceMode = 4;      // 0 grip, 1 drift, 2 drag, 3 speed
    u8 mFilters = 0;        // OR of the car flags
    bool mSpecialEvents = false; // the hub has wheelie events (types 29 to 31)
    u32 mHubKey = 0;
    bool mAllowPreset = false;
    u32 mSelection[2] = {kNone, kNone}; // per player
};

// What the car choice asks of the layers around it. Every entry may be empty:
// the data layer's commands (or nothing, where noted) stand in.
struct FECarSelectCalls {
    // The cars of one race mode of the hub; empty: the data layer's list.
    void (*mCarsForHub)(u32 hubKey, int raceMode, bool allowPreset, CustomizableCarsForRaceMode& out) = nullptr;
    // The car's tier picture number and its three bars (levels 0-3, fills);
    // empty: the data layer's tier and slider figures.
    void (*mCarStats)(u32 handle, int blueprint, int raceMode, int& tier, int levels[3], float fills[3]) = nullptr;
    // The blueprint summary of a car's blueprint; empty: none is offered.
    FEStateManager* (*mCreateBlueprintSummary)(FEStateManager* parent, const DALVehicleCommands::CarInfo& car,
                                               int blueprint) = nullptr;
    // The garage scene's camera take; empty: the map flow's (none when that is empty too).
    void (*mPlayICECam)(const char* take) = nullptr;
};
inline constinit FECarSelectCalls gFECarSelectCalls;

// The three performance bars of a car on a package: "STATS_LEVEL_%d" shows
// the level from 1, "STATS_BAR_%d" spans its fill of "STATS_BACKING_%d".
void ShowCarStatBars(const char* package, const int levels[3], const float fills[3]);
// A car's tier picture number and bars (the installed entry, else the data layer's figures).
void CarSelectCarStats(u32 handle, int blueprint, int raceMode, int& tier, int levels[3], float fills[3]);

struct CarSelectDatum : public ArrayDatum {
    static constexpr u8 kPlaceholder = 4;
    CarSelectDatum(u32 name, u32 handle, u8 type) : ArrayDatum(name, handle), mName(name), mHandle(handle), mType(type) {}
    u32 mName;
    u32 mHandle; // kNone for the placeholder
    u8 mType;    // the race mode the car is offered for
};

class FECarSelectArraySlot : public ArraySlot {
public:
    FECarSelectArraySlot(FEObject* image, FEObject* text) : ArraySlot(image), mText(text) {}
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;
    FEObject* mText;
};

// The screen of "Car_Select.fng".
class FEHubMapCarSelect : public ArrayScrollerMenu {
public:
    static constexpr u32 kSlotImage = 0x321D416F, kSlotText = 0x41C46A4F;
    static constexpr u32 kDropDown[4] = {0x48A0C5A4, 0xBD9A874B, 0x49D13770, 0x05F0FCE3}; // by race mode
    static constexpr u32 kBonusObject = 0xEBE8CFBC, kBonusIcon = 0xE1222BB1;
    static constexpr u32 kTitles[2] = {0x679B3495, 0xF453F317};
    static constexpr u32 kStepMarker = 0xB54D4550, kPicture = 0xBA661EC7, kCountText = 0x5E74C695,
                         kCountFormat = 0x483F6065, kPlaceholderName = 0x71B289C6;
    static constexpr u32 kStepPictures[5] = {0xBA661EC7, 0x1AD0D92E, 0x976BA193, 0x5552F0C6, 0xD6F8D15B};
    static constexpr u32 kStatsPanel = 0xC4F177A1, kTierImage = 0x1B4D866F, kModeIconImage = 0x3C12EF41,
                         kBlueprintButton = 0x4F617281, kBlueprintText = 0x612ACF56, kStatsGroup = 0x92F83B2D,
                         kRefresh = 0x0CCFC0DE;
    static constexpr const char* kModeIcons[4] = {"MODE_ICON_GRIP", "MODE_ICON_DRIFT", "MODE_ICON_DRAG",
                                                  "MODE_ICON_RIRED"};

    explicit FEHubMapCarSelect(ScreenConstructorData* data);
    ~FEHubMapCarSelect() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEHubMapCarSelect(data); }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    void Init(const std::vector<DALHubCommands::FEHubRaceModeType>& modes, u32 hubName, bool bonusStep);
    // datums: owned from here on.
    void ShowDropDown(int step, u32 title, std::vector<CarSelectDatum*>& datums, bool isBonusStep, bool refresh);
    void SetSelectedCarName();
    // tier: the picture's number; levels and fills: the three bars.
    void ShowCarStats(int tier, int raceMode, bool activeBlueprint, const int levels[3], const float fills[3]);
    void HideCarStats();
    void HideBluePrintSummaryButton();
    CarSelectDatum* CurrentDatum() const { return static_cast<CarSelectDatum*>(GetCurrentDatum()); }
    int GetSteps() const { return mSteps; }
    int GetStepHighlight() const { return mStepHighlight; }
    bool mBonusAllowed = false;

    static FEHubMapCarSelect* sInstance;

private:
    void ArrowScripts();
    void SetStatsShown(bool shown);
    std::vector<int> mStepModes; // the race mode of each step but the bonus one
    u8 mStepHighlight = 1; // 1-based
    u8 mSteps = 0;
    bool mBonusStep = false;
};

class FEHubMapCarSelectStateManager : public FEStateManager, public IUnplugErrorAllowable {
public:
    enum State : int {
        kStateBuilding = 0, kStateStep1 = 1, kStateStep5 = 5, kStateBlueprintSummary = 6, kStatePressStart = 7,
        kStateLeaveDialog = 8, kStateTutorialMovie = 9, kStateMemcard = 10, kStateSaveDialog = 11,
        kStateDragWarningRwd = 12, kStateDragWarning = 13,
    };
    static constexpr u8 kFilterOwn = 1, kFilterPreset = 2;
    static constexpr u32 kNone = 0xFFFFFFFFu;
    static constexpr const char* kPackage = "Car_Select.fng";
    static constexpr const char* kTutorialMovie = "Tutorial01_RaceWknd";
    static constexpr u32 kFilterToggle = 0xF40E4E73, kFilterLabel = 0x900B24F3, kFilterOwnText = 0xB04DAEDC,
                         kFilterPresetText = 0x0D5030B0, kAcceptPrompt = 0x9F34B537, kPlayerMarker = 0xB960C19A,
                         kPlayerText = 0xB98DB047, kPlayerOneText = 0x7B070984, kPlayerTwoText = 0x7B070985;
    static constexpr u32 kModeTitles[4] = {0xF91D79F0, 0x1C966D77, 0xF91BD3BC, 0x1DA4B30F};
    static constexpr u32 kBonusTitle = 0xA982F5F4;
    static constexpr u32 kTextLeave = 0x03A49DD7, kTextSaveDay = 0xACB93AD3, kTextDragWarningRwd = 0x78CEA6E8,
                         kTextDragWarning = 0xE19F0DC7;
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundBlueprint = 12, kSoundPrevFilter = 13,
                         kSoundNextFilter = 14;

    FEHubMapCarSelectStateManager(FEStateManager* parent, int mode, u32 hubKey, bool confirmExit);
    ~FEHubMapCarSelectStateManager() override;
    // The entry the career map flow (and the king intro) start the car choice by.
    static FEStateManager* Create(FEStateManager* parent, int mode, u32 hubKey, bool confirmExit);
    const char* GetFlowName() const override { return "FEHubMapCarSelectStateManager"; }

    // The player's current car becomes the stored car of the race day's first event's mode.
    static void SelectCareerCar(int hubType, int player);
    // The car table's slot of an event mode (1 grip .. 4 speed); any other mode: slot 0.
    static int SlotOfEventMode(int eventMode);

    void Start() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleChildFlowStart() override;
    void HandleChildFlowDone(int code) override;
    void HandleFlowDone() override;
    void HandleOnlineDisconnect() override;
    void HandleOnlineGameDisconnect() override;
    void HandleOptionHighlighted(u32 hash) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
    void HandleLTrigger() override;
    void HandleRTrigger() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleShowDialog() override;
    bool IsUnplugMessageAllowed() override { return mUnplugAllowed; }
    // The race-day editor's slot the race day is saved in (editor modes 4 and 5).
    void SetRaceDaySlot(int slot) { mRaceDaySlot = slot; }

    // ---- For the screen and tests ----
    int GetStep() const { return mStep; }
    int GetCount() const { return mCount; }
    int GetPlayer() const { return mPlayer; }
    bool HasBonusStep() const { return mBonusStep; }
    u8 GetFilter() const { return mFilter; }
    u8 GetFilters() const { return mFilters; }
    bool IsWarned() const { return mWarned; }
    u32 GetShownCar() const { return mShownCar; }
    u32 GetBonusCar(int player) const { return mBonusCar[player & 1]; }
    int GetHubType() const { return mHubType; }
    const std::vector<CustomizableCarsForRaceMode>& GetLists() const { return mLists; }

    static FEHubMapCarSelectStateManager* sInstance;

private:
    bool OnStep() const { return mCurrentState >= kStateStep1 && mCurrentState <= kStateStep5; }
    void InitDataForScreen();
    void SetupCarSelectForChallengeHub();
    void SetCarsFromRaceType(bool refresh, bool keepFilter);
    u8 GetCarsFiltersForCurrentRaceType() const;
    void CycleCarsToSelect(bool right);
    void ShowCar(u32 handle);
    u32 GetCarToShow() const;
    bool IsAllCarsSelected() const;
    bool AllowedToSelectBonusCar();
    void HandleLastCarSelected();
    void SetupBlueprintDisplay();
    bool GetBluePrintInfoForCar(DALVehicleCommands::CarInfo& info, int& index) const;
    static int GetHubCarTypeFromVehicleType(int raceMode) { return raceMode >= 0 && raceMode <= 3 ? raceMode : 0; }
    void StoreCar(u32 handle, int slot) const;
    void SetBackupCarType(int type) const;
    void ShowFilterLabel() const;
    void PlayCam(const char* take) const;
    void StepBack();
    void TraceCarList(const std::vector<CarSelectDatum*>& datums) const;

    u32 mHubKey;
    u8 mStep = 0;
    u8 mCount = 0;
    u16 mDone[2] = {0, 0};
    DALHubCommands::GetRaceModeTypesFromHub mRaceModes;
    std::vector<CustomizableCarsForRaceMode> mLists;
    u32 mBonusCar[2] = {kNone, kNone};
    u32 mShownCar = kNone;
    bool mRenderingOn = false;
    bool mChallenge = false;
    bool mCustom = false;
    u8 mPlayer = 0;
    bool mConfirmExit;
    bool mBonusStep = false;
    u8 mFilter = kFilterOwn;
    u8 mFilters = kFilterOwn;
    int mHubType;
    bool mWarned = false;
    bool mUnplugAllowed = true;
    int mRaceDaySlot = 0;
};
