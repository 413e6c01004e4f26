// The car lot on "FECarLot.fng": the game's stock cars by manufacturer, one
// at a time in the garage scene, filtered by drive train; buying the shown
// car asks the race mode it is built for ("FE_ModeSelect.fng"), pays with
// cash or a free-car marker, makes the player's new car and hands it to
// customisation. The career map starts it.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "save/cardb/vehicle_commands.h"

#include <vector>

class FECarLotStateManager : public FEStateManager {
public:
    using Car = DALVehicleCommands::CarInfo;
    enum State : int {
        kStateLot = 0, kStateModeSelect = 1, kStateMaxCars = 2, kStateNoCash = 3, kStateMarkerQuestion = 4,
        kStateCustomize = 6, kStatePhotoMode = 7,
    };
    static constexpr const char* kPackage = "FECarLot.fng";
    static constexpr const char* kModeSelectPackage = "FE_ModeSelect.fng";
    static constexpr int kAllDriveTrains = 3;
    static constexpr int kFreeCarMarker = 17;
    static constexpr u32 kTextCount = 0x483F6065, kTextMaxCars = 0x9C982CBE, kTextNoCash = 0x971B8A21,
                         kTextMarkerQuestion = 0x1B77D8C7, kButtonKeepMarker = 0xBD60322E, kButtonUseMarker = 0x0BC33EA5;
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundLeft = 7, kSoundRight = 8, kSoundPhoto = 11,
                         kSoundPrevFilter = 13, kSoundNextFilter = 14, kSoundRefused = 18, kSoundLeftEnd = 22,
                         kSoundRightEnd = 23;

    FECarLotStateManager(FEStateManager* parent, int entryPoint);
    ~FECarLotStateManager() override;
    static FEStateManager* Create(FEStateManager* parent, int entryPoint) { return new FECarLotStateManager(parent, entryPoint); }
    const char* GetFlowName() const override { return "FECarLotStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadLeft(u32 hash) override;
    void HandlePadRight(u32 hash) override;
    void HandlePadBack() override;
    void HandlePadAccept() override;
    void HandlePadButton(int button) override;
    void HandleLTrigger() override;
    void HandleRTrigger() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleShowDialog() override;
    void HandleChildFlowDone(int code) override;

    // False when a record is missing: such cars keep no defined place.
    static bool SortByManufacturer(const Car& a, const Car& b);
    // A mode button's race mode; any other button is 4 (none).
    static DALVehicleCommands::RaceMode GetButtonPressed(u32 button);
    void ShowCurrentCar();

    int GetFilter() const { return mFilter; }
    int GetCurrentIndex() const { return mCurrent; }
    int GetCurrentPrice() const { return mPrice; }
    bool IsLocked() const { return mLocked; }
    bool PaysWithCash() const { return mPayWithCash; }
    const std::vector<Car>& GetShownCars() const { return mShown; }
    // The shown car; null for an empty list.
    const Car* GetShownCar() const;

    static FECarLotStateManager* sInstance;

private:
    void BuildLot();
    void StepCar(int direction);
    void StepFilter(int filter, int sound);
    void OpenModeSelect(bool fromDialog);
    void SetUpModeSelect();
    void StepModeButton(int sound, int endSound);
    void Purchase(u32 button);
    void RefreshLotScreen(const Car& car, int cash) const;
    const std::vector<Car>& ListOf(int filter) const;

    // By drive train 0, 1, 2, and every car.
    std::vector<Car> mByDriveTrain[3];
    std::vector<Car> mAll;
    std::vector<Car> mShown; // a copy of one of the four
    int mFilter = kAllDriveTrains;
    int mCurrent = 0;
    int mPrice = 0; // 0 when the car is given for free
    bool mPayWithCash = false;
    bool mLocked = false;
    bool mBuilt = false;
    u32 mModeButton = 0; // the race-mode dialog's last current button
};
