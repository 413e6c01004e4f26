// The car figures, bars, detuning, colours and display hashes of the screens.
#include "save/cardb/vehicle_stats.h"

#include "foundation/base/name_hash.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/player_car_db.h"
#include "cars/data/preset_ride_format.h"
#include "cars/data/ride_info.h"
#include "sim/attrib/database.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace DALVehicleCommands {

namespace {

FECarCustomizationRecord* StatsCustomization(u32 handle, int blueprint) {
    if (blueprint < 0 || blueprint >= FECarCustomizationRecord::kNumBlueprints) return nullptr;
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    FECarRecord* car = db.GetCarRecordByHandle(handle);
    return car != nullptr && !car->IsFree() ? db.GetCustomizationRec(*car) : nullptr;
}

} // namespace

void GetCarStats::Execute() {
    const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(mHandle);
    if (car == nullptr || car->IsFree()) return;
    const Attrib::Gen::pvehicle pv(car->mVehicleKey, 0);
    const Physics::Info::CorrectedPerformance perf(pv, 0);
    const float* f = perf.mStats.mFigures;
    constexpr float kMpsPerMph = 0.44703f, kKmhPerMps = 3.6f;
    mHorsepower = f[30], mHorsepowerRPM = f[31], mTorque = f[32], mTorqueRPM = f[33];
    mTopSpeedMph = f[10], mTopSpeedKmh = f[10] * kMpsPerMph * kKmhPerMps;
    mTime0to60 = f[1], mTime0to100 = f[0];
}

void GetVehiclePerformance::Execute() {
    if (!mVehicle.IsValid()) return;
    using namespace Physics;
    const Info::BluePrintType bp = int(mMode) >= 0 && int(mMode) <= 3 ? int(mMode) : 0;
    const Info::CorrectedPerformance perf(mVehicle, bp);
    u32 type = PERFORMANCE_GRIP;
    if (mMode == RaceMode::Drift) type = PERFORMANCE_DRIFT;
    else if (mMode == RaceMode::Drag) type = PERFORMANCE_DRAG;
    else if (mMode == RaceMode::Speed) type = PERFORMANCE_RIRED_CHALLENGE;
    mRating = perf.mLevels.mLevels[type];
}

// The ride goes into the accessor's private copy of the car's attributes, so
// rating one car leaves the shared vehicle as it is.
void GetTierForCustomizableCar::Execute() {
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    const FECarRecord* car = db.GetCarRecordByHandle(mHandle);
    if (car == nullptr || car->IsFree()) return;
    Attrib::Gen::pvehicle vehicle(Attrib::Key(car->mVehicleKey), 0);
    if (!vehicle.IsValid()) return;
    auto ride = std::make_unique<RideInfo>();
    if (Attrib::FindCollection(Attrib::Gen::kPresetRideClass, mHandle) != nullptr) {
        ride->FillWithPreset(mHandle);
    } else {
        const FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
        if (custom == nullptr) return;
        ride->Init(custom->GetCarType(), 0, 0, 0, 0, nullptr);
        if (!custom->WriteRecordIntoRide(custom->GetActiveBlueprint(), ride.get())) return;
    }
    ride->WriteTo(vehicle, true);
    const Physics::Info::BluePrintType bp = int(mMode);
    mTier = u8(Physics::Info::GetTier(vehicle, Physics::Info::GetPerformanceTypeAssociatedWithBluePrintType(bp), bp) + 1);
}

SliderBar SliderBarOf(float value, u32 label) {
    constexpr float kMaxBar = 0.99f, kLevelWidth = 0.25f, kLeastFill = 0.005f;
    SliderBar bar;
    const float v = std::clamp(value, 0.0f, kMaxBar);
    bar.mLevel = int(4.0f * v);
    bar.mFill = std::max(v - kLevelWidth * float(bar.mLevel), kLeastFill);
    bar.mLabel = label;
    return bar;
}

u32 SliderBarLabel(int bar, RaceMode mode) {
    if (bar == 0) return 0x4F6559A5;
    if (bar == 2) return 0x75DD0DE2;
    switch (mode) {
    case RaceMode::Drift: return 0xD4D2A8B9;
    case RaceMode::Drag: return 0xE6EFE83C;
    case RaceMode::Speed: return 0x25D97F0D;
    default: return 0xBDD79F54;
    }
}

void WindTunnelTuning(float tuning, float& first, float& second) {
    const float t = std::clamp(tuning, 0.0f, 1.0f);
    first = 0.7f * t + 0.2f;
    second = 0.8f * (1.0f - t) + 0.3f * t;
}

void GetPerformanceDetuning::Execute() {
    if (const FECarCustomizationRecord* c = StatsCustomization(mHandle, mBlueprint))
        mDetuning = int(std::ceil(-100.0f * c->mPerformanceDelta[mBlueprint]));
}

void ResetPerformanceDetuning::Execute() {
    if (FECarCustomizationRecord* c = StatsCustomization(mHandle, mBlueprint)) c->mPerformanceDelta[mBlueprint] = 0.0f;
}

void GetLevelColour::Execute() {
    static constexpr LevelColour kLevels[4] = {{200, 230, 110, 255}, {210, 240, 20, 255}, {240, 200, 20, 255},
                                               {255, 120, 0, 255}};
    mColour = mLevel >= 0 && mLevel < 4 ? kLevels[mLevel] : LevelColour{255, 255, 255, 255};
}

void GetModeHashes::Execute() {
    struct Mode {
        const char* mIcon;
        const char* mCustomize;
        u32 mText;
    };
    static constexpr Mode kModes[4] = {{"MODE_ICON_GRIP", "MODE_ICON_GRIP_CUSTOMIZE", 0x94E293B4},
                                       {"MODE_ICON_DRIFT", "MODE_ICON_DRIFT_CUSTOMIZE", 0x30FEBFBB},
                                       {"MODE_ICON_DRAG", "MODE_ICON_DRAG_CUSTOMIZE", 0x94E0ED80},
                                       {"MODE_ICON_RIRED", "MODE_ICON_RIRED_CUSTOMIZE", 0xA43F4555}};
    const u32 noCars = bStringHashUpper("NOCARS_ICONS");
    if (mMode >= 0 && mMode < 4) {
        mIcon = bStringHashUpper(kModes[mMode].mIcon);
        mCustomizeIcon = bStringHashUpper(kModes[mMode].mCustomize);
        mText = kModes[mMode].mText;
        return;
    }
    mIcon = noCars;
    mCustomizeIcon = mMode == 4 || mMode == -1 ? noCars : 0;
    mText = mMode == -1 ? 0x76995CCC : 0x003DF25C;
}

void GetSlotHashes::Execute() {
    struct Slot {
        int mFirst, mLast;
        const char* mName;
        u32 mText;
    };
    static constexpr Slot kSlots[] = {
        {8, 8, "VISUALS_BODY_KIT", 0xCE3EF6CC},      {10, 13, "PARTS_BRAKES", 0x6756F8C1},
        {72, 72, "VISUALS_EXHAUST_TIPS", 0x90FCE4C0}, {79, 79, "VISUALS_HOOD", 0xCE424268},
        {81, 81, "VISUALS_ROLL_CAGE", 0xAE07EF66},    {84, 84, "VISUALS_ROOF_SCOOP", 0x6710B2B7},
        {85, 86, "VISUALS_RACING_SEATS", 0x4565FF91}, {91, 91, "VISUALS_SPOILER", 0xB485D8BC},
        {95, 96, "VISUALS_WHEELS", 0x8A55C4E6},       {123, 123, "PARTS_DRIVETRAIN", 0x259C59D6},
        {124, 124, "PARTS_ENGINE", 0x2D8C4D34},       {125, 125, "PARTS_FORCED_INDUCTION", 0x9FD876FD},
        {131, 131, "PARTS_NITROUS", 0x79B1918A},      {147, 147, "PARTS_SUSPENSION", 0x4C24B975},
        {149, 149, "VISUALS_TIRES", 0x97607865},
    };
    for (const Slot& s : kSlots)
        if (mSlot >= s.mFirst && mSlot <= s.mLast) {
            mName = bStringHashUpper(s.mName);
            mText = s.mText;
            return;
        }
    mName = bStringHashUpper("VISUALS_BODY_KIT");
    mText = 0xBC9E5F3F;
}

} // namespace DALVehicleCommands
