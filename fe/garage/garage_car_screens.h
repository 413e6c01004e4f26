// The small car screens the garage's car flows drive: my cars (a row of the
// owned cars' logos; a pick reports the car's handle), the race-mode choice
// (four mode buttons, drift greyed for cars that cannot drift), the car lot
// (price, cash, name, logo, drive train and figures of the car shown) and
// the showcase, whose package alone says what it shows.
#pragma once
#include "fe/ui/menu_screen.h"
#include "fe/ui/widgets/array_scroller.h"
#include "fe/ui/widgets/slider.h"
#include "save/cardb/vehicle_commands.h"
#include "save/cardb/vehicle_stats.h"

class CarSlot : public ImageArraySlot {
public:
    using ImageArraySlot::ImageArraySlot;
};

// One owned car: its logo shown, its handle reported when picked.
struct CarDatum : public ArrayDatum {
    static constexpr u32 kNoCar = 0xFFFFFFFFu;
    CarDatum(u32 logoTexture, u32 handle, u32 nameText, u32 carHandle)
        : ArrayDatum(logoTexture, handle), mNameHash(nameText), mCarHandle(carHandle) {}
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    u32 mNameHash;
    u32 mCarHandle;
};

class FeMyCarsManager : public ArrayScrollerMenu {
public:
    static constexpr const char* kPackage = "FeMyCarsManager.fng";
    static constexpr u32 kRefreshMessage = 0x82252400;
    // Owned career cars of any type.
    static constexpr u32 kListFilter = 0xF0002;
    static constexpr u32 kPlaceholderLogo = 0x91D3A6BA, kPlaceholderName = 0x159D2F37;

    explicit FeMyCarsManager(ScreenConstructorData* data);
    ~FeMyCarsManager() override = default;
    void Setup();
    void RefreshCarList();
    void RefreshHeader() override { ArrayScrollerMenu::RefreshHeader(); }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

private:
    TwoStageSlider mAcceleration;
    TwoStageSlider mTopSpeed;
    TwoStageSlider mHandling;
};

class FEModeSelectDialog : public MenuScreen {
public:
    static constexpr const char* kPackage = "FE_ModeSelect.fng";
    static constexpr u32 kGripButton = 0x260C2FB0, kDriftButton = 0x213135D7, kDragButton = 0xD223FF01,
                         kSpeedButton = 0xE53C9F6F, kDriftUnavailable = 0x96D847AB;

    explicit FEModeSelectDialog(ScreenConstructorData* data);
    ~FEModeSelectDialog() override;
    void DisableDriftIcon();
    // Grip for grip and any value that is not drift, drag or speed.
    void SetCurrentButton(DALVehicleCommands::RaceMode mode);
    static u32 ButtonOf(DALVehicleCommands::RaceMode mode);

    static FEModeSelectDialog* mInstance;

private:
    FEPackage* mPackageObject;
};

class FECarLot : public MenuScreen {
public:
    static constexpr const char* kPackage = "FECarLot.fng";
    static constexpr int kUnitsOption = 5135; // 0 imperial, else metric

    explicit FECarLot(ScreenConstructorData* data);
    ~FECarLot() override;
    void RefreshCarInfo(const unsigned& price, const int& cash, const unsigned& nameText, const unsigned& logoTexture,
                        const char& driveTrain, const DALVehicleCommands::GetCarStats& stats);
    // 0-2 a drive train, 3 all cars; another value leaves the text.
    void SetDriveTrain(int filter);

    static FECarLot* mInstance;
};

class FeShowcase : public MenuScreen {
public:
    static constexpr const char* kPackage = "FeShowcase.fng";
    explicit FeShowcase(ScreenConstructorData* data) : MenuScreen(data) { Setup(); }
    void Setup() {}
};
