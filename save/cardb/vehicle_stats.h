// The car figures and display hashes the garage, car-select and mode screens
// show: a car's engine figures and times, the performance bars' levels and
// fills, the wind-tunnel readout's tuning values, the detuning a blueprint
// carries, the colour of a bar level and the hashes of a mode or a part slot.
#pragma once
#include "data/dal_race_modes.h"
#include "sim/iface/dal_interface.h"
#include "platform/os_types.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"

#include <memory>

class RideInfo;
class FECarRecord;

namespace DALVehicleCommands {

// A car's engine figures and times from the analytic performance model of
// its pvehicle, evaluated for grip (the player's customisation not applied).
class GetCarStats : public DLCommandObject {
public:
    explicit GetCarStats(u32 handle) : mHandle(handle) {}
    void Execute() override;
    float mHorsepower = 0.0f, mHorsepowerRPM = 0.0f, mTorque = 0.0f, mTorqueRPM = 0.0f;
    float mTopSpeedMph = 0.0f, mTopSpeedKmh = 0.0f, mTime0to60 = 0.0f, mTime0to100 = 0.0f;

private:
    u32 mHandle;
};

// A car's rating for a race mode: the corrected level of the mode's
// composite performance (grip for grip and any mode but drift, drag and speed).
class GetVehiclePerformance : public DLCommandObject {
public:
    // The accessor is copied; the ride is already written into it.
    GetVehiclePerformance(const Attrib::Gen::pvehicle& vehicle, RaceMode mode) : mVehicle(vehicle), mMode(mode) {}
    // The caller's ride is written into the copy first (null: as the accessor stands).
    GetVehiclePerformance(RideInfo* ride, const Attrib::Gen::pvehicle& vehicle, RaceMode mode)
        : mVehicle(vehicle), mMode(mode), mRide(ride) {}
    void Execute() override;
    float mRating = 0.0f;

private:
    Attrib::Gen::pvehicle mVehicle;
    RaceMode mMode;
    RideInfo* mRide = nullptr;
};

// The tier (1 to 4) of a car for a race mode, rated with its ride: a preset
// car's preset, any other car's active blueprint; 0 for a missing car, a car
// without a vehicle or without a customisation record.
// A race mode and a blueprint type are one numbering here, so the handle form
// serves both. The ride form rates the caller's ride on a vehicle key (the
// garage's basket car); a null ride or a key naming no vehicle gives 0.
class GetTierForCustomizableCar : public DLCommandObject {
public:
    GetTierForCustomizableCar(u32 handle, RaceMode mode) : mHandle(handle), mMode(mode) {}
    GetTierForCustomizableCar(RideInfo* ride, u32 vehicleKey, RaceMode mode)
        : mHandle(0), mMode(mode), mRide(ride), mVehicleKey(vehicleKey), mByRide(true) {}
    void Execute() override;
    u8 mTier = 0;

private:
    u32 mHandle;
    RaceMode mMode;
    RideInfo* mRide = nullptr;
    u32 mVehicleKey = 0;
    bool mByRide = false;
};

// The wind tunnel's readout of the caller's ride on a vehicle key, rated for
// grip: the downforce tuning's two values, two that stay 0.0, the tunnel
// figure, top speed in km/h and mph, horsepower and the 60-0 braking time.
// A null ride or a key naming no vehicle leaves them as constructed.
class GetWindTunnelCarStats : public DLCommandObject {
public:
    // The tuning setting the first two values follow.
    static constexpr u32 kTuningClass = 0xBBADA6D1, kTuningSetting = 0xC36CD979;
    GetWindTunnelCarStats(RideInfo* ride, u32 vehicleKey) : mRide(ride), mVehicleKey(vehicleKey) {}
    void Execute() override;
    float mValues[9] = {};

private:
    RideInfo* mRide;
    u32 mVehicleKey;
};

// One performance bar: a value in 0 to 0.99 cut into four levels of 0.25.
struct SliderBar {
    int mLevel = 0;     // 0 to 3
    float mFill = 0.0f; // within the level; never shown below 0.005
    u32 mLabel = 0;
};
// The bar of a value (clamped to 0 to 0.99 first).
SliderBar SliderBarOf(float value, u32 label);
// The labels of the three bars: the first and third fixed, the second by the mode.
u32 SliderBarLabel(int bar, RaceMode mode);

// The performance type a bar shows: the first and third fixed, the second by the mode.
u32 SliderBarType(int bar, RaceMode mode);

// The three performance bars of a car: each type's position between the
// stock and high-end levels of its corrected performance at the ride's
// bar modifiers, moved by what changed in the ride since it was prepared.
// Built from a car record and one of its blueprints (it must have a
// customisation record), from an existing car's handle and a mode (its
// player ride), or from the caller's ride on a vehicle key. Without a ride
// the bars stay as constructed.
class GetSliderStats : public DLCommandObject {
public:
    GetSliderStats(const FECarRecord* car, int blueprint);
    GetSliderStats(u32 handle, RaceMode mode);
    GetSliderStats(RideInfo* ride, u32 vehicleKey, RaceMode mode);
    ~GetSliderStats() override;
    GetSliderStats(const GetSliderStats&) = delete;
    GetSliderStats& operator=(const GetSliderStats&) = delete;
    void Execute() override;
    bool HasRide() const { return mRide != nullptr; }
    SliderBar mBars[3];

private:
    void Prepare();
    std::unique_ptr<RideInfo> mOwnedRide;
    RideInfo* mRide = nullptr;
    u32 mVehicleKey = 0;
    RaceMode mMode = RaceMode::Grip;
    bool mPrepared = false;
    Physics::Info::CorrectedPerformance mStoredCorrected;
    Physics::Info::Performance mStored;
};

// The wind tunnel's two tuning values from the ride's tuning setting (clamped to 0 to 1).
void WindTunnelTuning(float tuning, float& first, float& second);

// A blueprint's detuning in percent: ceil(-100 x its performance delta);
// 0 for a missing car, customisation record or a blueprint outside 0-2.
class GetPerformanceDetuning : public DLCommandObject {
public:
    GetPerformanceDetuning(u32 handle, int blueprint) : mHandle(handle), mBlueprint(blueprint) {}
    void Execute() override;
    int mDetuning = 0;

private:
    u32 mHandle;
    int mBlueprint;
};

class ResetPerformanceDetuning : public DLCommandObject {
public:
    ResetPerformanceDetuning(u32 handle, int blueprint) : mHandle(handle), mBlueprint(blueprint) {}
    void Execute() override;

private:
    u32 mHandle;
    int mBlueprint;
};

// The colour of a bar level or tier, 0-255 a channel (the front end's colour
// type lives above this layer).
struct LevelColour {
    int mRed = 0, mGreen = 0, mBlue = 0, mAlpha = 0;
};
class GetLevelColour : public DLCommandObject {
public:
    explicit GetLevelColour(int level) : mLevel(level) {}
    void Execute() override;
    LevelColour mColour;

private:
    int mLevel;
};

class GetModeHashes : public DLCommandObject {
public:
    explicit GetModeHashes(int mode) : mMode(mode) {} // a RaceMode 0-4, or -1
    void Execute() override;
    u32 mIcon = 0, mCustomizeIcon = 0, mText = 0;

private:
    int mMode;
};

// The change one part makes to one performance type between two rides of a
// car, as the part screens print it: its label (metric or imperial by the
// units option) and the change in the type's localised format, or plainly
// with two decimals where the type has none. Null rides leave it as built.
class GetPartStats : public DLCommandObject {
public:
    static constexpr int kUnitsOption = 5052; // 1 metric
    GetPartStats(RideInfo* before, RideInfo* after, u32 performanceType)
        : mBefore(before), mAfter(after), mType(performanceType) {}
    void Execute() override;
    char mText[60] = "";
    u32 mLabel = 0;

private:
    RideInfo* mBefore;
    RideInfo* mAfter;
    u32 mType;
};

class GetSlotHashes : public DLCommandObject {
public:
    explicit GetSlotHashes(int slot) : mSlot(slot) {}
    void Execute() override;
    u32 mName = 0, mText = 0;

private:
    int mSlot;
};

} // namespace DALVehicleCommands
