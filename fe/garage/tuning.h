// Tuning a car: the flow (from the customisation flow, entry 0, tuning the
// blueprint being customised; from the pause menu, entry 1, tuning the car
// being raced), the screen on "FECustomization_TUNING.fng" listing one slider
// group at a time with the statistics and their change, and its slider rows.
// In the garage the tuning leaves through the cart; from the pause menu it
// is written to the car's record and to the raced car at once.
#pragma once
#include "cars/data/ride_info.h"
#include "fe/garage/stat_widget.h"
#include "fe/garage/tuning_part.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/widget_menu.h"

#include <memory>

class WMTuningSlider : public FESliderWidget {
public:
    static constexpr float kStep = 0.1f;
    WMTuningSlider(const unsigned& title, const float& lower, const float& upper, const float& value,
                   const unsigned& label1, const unsigned& label2, u32 slider, const unsigned& description, bool enabled);

    void Draw() override;
    void Act(const char* package, u32 message) override;

    // The slider value: (cursor x - origin) / half width.
    float GetCursorPos() const { return (mCursorX - mOrigin) / mHalfWidth; }
    // Both limits 0: the bars cover the whole scale.
    bool IsLocked() const { return mLeftLockSize == 1.0f && mRightLockSize == 1.0f; }
    u32 GetRef() const { return mSlider; }
    u32 GetDescription() const { return mDescription; }
    bool IsRideHeight() const { return GetTitleHash() == TuningKeys::kRideHeightTitle; }

    // One press from x inside the bounds: a step of 0.1 that stops at 0
    // when it crosses it, kept inside the bounds, and within 0.001 of 0 made 0.
    static float Step(float x, float lower, float upper, int direction);

private:
    float mLeftLockSize;  // x scale of the left bar: 1 + lower limit
    float mRightLockSize; // 1 - upper limit
    float mCursorX;       // the value until the first draw, then the cursor's x on screen
    u32 mFirstEndLabel, mSecondEndLabel;
    u32 mSlider;
    u32 mDescription;
    float mHalfWidth = 1.0f;
    float mLowerBound = 0.0f, mUpperBound = 0.0f;
    float mOrigin = 0.0f;
    bool mDrawn = false;
};

class FECustomizeTuning : public ArrayWidgetMenu {
public:
    static constexpr const char* kPackage = "FECustomization_TUNING.fng";
    static constexpr int kVisibleRows = 4;
    static constexpr u32 kHeadingObject = 0x2FAD414Eu;
    static constexpr u32 kGroupHeadings[4] = {0x4C24B975u, 0x2D8C4D34u, 0x259C59D6u, 0x683D5BF6u};

    explicit FECustomizeTuning(ScreenConstructorData* data);
    ~FECustomizeTuning() override;

    // Takes the part; preview is true in the garage, false from the pause menu.
    void Setup(TuningSelectablePart* part, RideInfo* car, unsigned long carTypeKey, DALVehicleCommands::CarInfo info,
               bool preview);
    void SetTuningGroup(int group);
    void SetupSliders(TuningSelectablePart::SliderType group);
    void StoreSliderValues();
    void RefreshHeader() override;
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    TuningSelectablePart* GetPart() const { return mPart.get(); }
    bool IsPreview() const { return mPreview; }
    int GetCurrentGroup() const { return mCurrentGroup; }
    WMTuningSlider* GetRow(int i);
    WMTuningSlider* GetCurrentRow();

    static FECustomizeTuning* sInstance;

private:
    FESoundTemplateScope mSounds;
    std::unique_ptr<TuningSelectablePart> mPart;
    RideInfo mWorkCar;
    std::unique_ptr<DALVehicleCommands::GetSliderStats> mBaseStats;
    u32 mCarTypeKey = 0;
    DALVehicleCommands::RaceMode mRaceMode = DALVehicleCommands::RaceMode::Any;
    FECustomizeCarStatsWidget mStats;
    bool mLeftFirstRow = false;
    int mCurrentGroup = 0;
    bool mPreview = true;
};

class FECustomizeTuningStateManager : public FEStateManager {
public:
    static constexpr int kStateTuning = 0, kStateCannotTune = 1, kStateHelp = 2, kStateReset = 3;
    static constexpr u32 kCannotTuneText = 0xAF0E6C81u, kResetText = 0x25B3C0DEu;
    static constexpr u32 kPresetFlag = 0x10u;

    // The customisation flow passes entry 0 and its car; the pause menu 1 and null.
    FECustomizeTuningStateManager(FEStateManager* parent, int entryPoint, DALVehicleCommands::CarInfo* info);
    ~FECustomizeTuningStateManager() override;
    const char* GetFlowName() const override { return "FECustomizeTuningStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadBack() override;
    void HandleButtonPressed(u32 button) override;
    void HandlePadButton(int button) override;
    void HandleLTrigger() override;
    void HandleRTrigger() override;
    void HandleShowDialog() override;

    int GetEntryPoint() const { return mEntry; }
    int GetCurrentGroup() const { return mCurrentGroup; }
    BLUEPRINT_NUMBER GetBlueprint() const { return mBlueprint; }
    const DALVehicleCommands::CarInfo& GetCarInfo() const { return mCarInfo; }

    static FECustomizeTuningStateManager* sInstance;

private:
    void ChangeGroup(int step);
    // Entry 1: the part into the car record's customisation record, for the blueprint.
    void InstallIntoRecord(TuningSelectablePart* part);

    int mEntry;
    int mCurrentGroup = 0;
    FECarRecord* mCarRecord = nullptr;
    BLUEPRINT_NUMBER mBlueprint = BLUEPRINT_ACTIVE;
    DALVehicleCommands::CarInfo mCarInfo;
    u32 mHelpText = 0;
};
