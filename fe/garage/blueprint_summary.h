// The blueprint summary: one blueprint of one car on "FEBlueprint_Summary.fng"
// - its race mode, its owner, the player's results with it and the car's
// computed figures, with the three performance bars and the tier badge. A
// small flow shows it; pad button 4 turns between the physics page (first)
// and the player page. Units follow the speedometer option.
#pragma once
#include "cars/data/ride_info.h"
#include "data/dal_vehicle_commands.h"
#include "fe/garage/stat_widget.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"
#include "save/cardb/vehicle_commands.h"

#include <memory>
#include <vector>

// One text row: label, value and sharer name, each cut at 99 characters.
struct bpsRow {
    static constexpr int kBytes = 100;
    bpsRow(const char* label, const char* value, const char* sharer = nullptr);
    char mLabel[kBytes] = {};
    char mValue[kBytes] = {};
    char mSharerName[kBytes] = {};
};

// The figures a page shows, as the summary command gives them (speeds in
// mph, weights in pounds, distances in feet).
struct BlueprintFigures {
    float mHorsepower = 0, mHorsepowerRPM = 0, mTorque = 0, mTorqueRPM = 0, mWeight = 0, mWeightToPower = 0, mRedLine = 0;
    float mQuarterMile = 0, mSixtyFoot = 0, mTrapSpeed = 0;
    float mHighLateral = 0, mLowLateral = 0;
    float mTime0to60 = 0, mTime0to100 = 0, mTime60to0 = 0;
    float mTopSpeed = 0, mTime70to150 = 0, mTime0to100to0 = 0;
    int mRaces = 0, mWins = 0, mTotalled = 0;
    float mWinPercentage = 0;
    float mBestQuarterMile = 0, mBest60ft = 0, mBestTrapSpeed = 0, mLongestWheelie = 0;
    float mMostDrifts = 0, mBestDriftScore = 0;
    float mBest0to60 = 0, mBest0to100 = 0;
    float mBestTopSpeed = 0, mBestRecordedSpeed = 0, mBestSpeed0to100 = 0, mBest70to150 = 0;
    static BlueprintFigures From(const DALVehicleCommands::GetBlueprintSummary& summary);
};

// The rows of the two pages for a race mode (4, none, takes the speed rows)
// in the units given (metric or imperial).
void BuildBlueprintPhysicsRows(const char* package, const BlueprintFigures& f, int mode, bool metric,
                               std::vector<std::unique_ptr<bpsRow>>& rows);
void BuildBlueprintPlayerRows(const char* package, const BlueprintFigures& f, int mode, bool metric,
                              std::vector<std::unique_ptr<bpsRow>>& rows);

class FEBlueprintSummary : public MenuScreen {
public:
    static constexpr const char* kPackage = "FEBlueprint_Summary.fng";
    static constexpr int kShownRows = 11, kRowsWithoutScroll = 10;

    explicit FEBlueprintSummary(ScreenConstructorData* data);
    ~FEBlueprintSummary() override;

    virtual void Setup(RideInfo* car, unsigned long carTypeKey, DALVehicleCommands::RaceMode mode);
    void UpdateStats(const DALVehicleCommands::GetSliderStats& stats);
    void Refresh(const std::vector<std::unique_ptr<bpsRow>>& rows);
    void SetCarTitle(unsigned textHash);
    void SetModeIcon(unsigned textureHash);

    static FEBlueprintSummary* mInstance;

private:
    FECustomizeStatsWidget mStats;
};

class FEBlueprintSummaryStateManager : public FEStateManager {
public:
    static constexpr int kStatePushed = 1, kStatePhysics = 2, kStatePlayer = 3;
    static constexpr u32 kNoTitle = 0x881F8EFA;

    FEBlueprintSummaryStateManager(FEStateManager* parent, const DALVehicleCommands::CarInfo& info,
                                   BLUEPRINT_NUMBER blueprint);
    ~FEBlueprintSummaryStateManager() override;
    const char* GetFlowName() const override { return "FEBlueprintSummaryStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleStateChange() override;
    void HandlePadButton(int button) override;
    void HandlePadBack() override;
    void HandleButtonPressed(u32) override;
    virtual void HandleBlueprintDownload() {}

    void RefreshScreen();
    const std::vector<std::unique_ptr<bpsRow>>& GetRows() const { return mRows; }
    BlueprintFigures& Figures() { return mFigures; }
    u32 GetCarTypeKey() const { return mCarTypeKey; }
    DALVehicleCommands::RaceMode GetRaceMode() const { return mRaceMode; }
    const char* GetOwnerName() const { return mOwnerName; }
    u32 GetTitle() const { return mTitle; }
    BLUEPRINT_NUMBER GetBlueprint() const { return mBlueprint; }

    // The hub's car actions: the summary of the career car's active
    // blueprint, or null when the car is not customisable or has no active
    // blueprint (the hub then says there is none).
    static FEBlueprintSummaryStateManager* CreateForCareerCar(FEStateManager* parent);

    static FEBlueprintSummaryStateManager* sInstance;

private:
    void UpdateTitle();
    RideInfo mCar;
    u32 mCarTypeKey = 0;
    BLUEPRINT_NUMBER mBlueprint;
    DALVehicleCommands::RaceMode mRaceMode = DALVehicleCommands::RaceMode::Grip;
    std::unique_ptr<DALVehicleCommands::GetBlueprintSummary> mSummary;
    BlueprintFigures mFigures;
    std::vector<std::unique_ptr<bpsRow>> mRows;
    char mOwnerName[32] = {};
    u32 mTitle = 0;
};
