// The car figures, bars, detuning, colours and display hashes of the screens.
#include "save/cardb/vehicle_stats.h"

#include "foundation/base/name_hash.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/player_car_db.h"
#include "cars/data/preset_ride_format.h"
#include "cars/data/ride_info.h"
#include "data/dal_manager.h"
#include "data/dal_text_calls.h"
#include "physics/performance/upgrades.h"
#include "sim/attrib/database.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace DALVehicleCommands {

namespace {

// Checks the blueprint before touching the database, so a caller that gets a record back can index
// a per-blueprint array with the same number. A missing car, a free record slot and a car without
// a customisation record all end in null.
FECarCustomizationRecord* StatsCustomization(u32 handle, int blueprint) {
    if (blueprint < 0 || blueprint >= FECarCustomizationRecord::kNumBlueprints) return nullptr;
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    FECarRecord* car = db.GetCarRecordByHandle(handle);
    return car != nullptr && !car->IsFree() ? db.GetCustomizationRec(*car) : nullptr;
}

// A mode as a blueprint type: grip stands for any mode outside 0-3.
Physics::Info::BluePrintType BluePrintOf(RaceMode mode) {
    return int(mode) >= 0 && int(mode) <= 3 ? int(mode) : 0;
}

// A ride written into the private copy of a car's attributes; false for a
// key naming no vehicle or without a ride.
bool RideOnVehicle(RideInfo* ride, Attrib::Gen::pvehicle& vehicle) {
    if (ride == nullptr || !vehicle.IsValid()) return false;
    ride->WriteTo(vehicle, true);
    return true;
}

} // namespace

void GetCarStats::Execute() {
    const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(mHandle);
    // All outputs keep their constructed zeros when the handle finds no car or a free slot.
    if (car == nullptr || car->IsFree()) return;
    const Attrib::Gen::pvehicle pv(car->mVehicleKey, 0);
    const Physics::Info::CorrectedPerformance perf(pv, 0);
    // Figures are read by fixed position in the performance type numbering: 10 is top speed in
    // mph, 30 to 33 are the engine figures. The two times stand in reverse order, 0-100 at 0 and
    // 0-60 at 1.
    const float* f = perf.mStats.mFigures;
    constexpr float kMpsPerMph = 0.44703f, kKmhPerMps = 3.6f;
    mHorsepower = f[30], mHorsepowerRPM = f[31], mTorque = f[32], mTorqueRPM = f[33];
    // Goes through metres per second: 0.44703 x 3.6 is about 1.6093, so 100 mph gives about 160.93
    // km/h.
    mTopSpeedMph = f[10], mTopSpeedKmh = f[10] * kMpsPerMph * kKmhPerMps;
    mTime0to60 = f[1], mTime0to100 = f[0];
}

void GetVehiclePerformance::Execute() {
    if (!mVehicle.IsValid()) return;
    // Has to come before the performance is built, because that is evaluated from the attributes
    // the ride has just changed. Only the copy held in this command is written.
    if (mRide != nullptr) mRide->WriteTo(mVehicle, true);
    using namespace Physics;
    const Info::BluePrintType bp = int(mMode) >= 0 && int(mMode) <= 3 ? int(mMode) : 0;
    const Info::CorrectedPerformance perf(mVehicle, bp);
    // The composite type has to follow the same mode as the blueprint above. Mode 4, for instance,
    // is rated with blueprint 0 and the grip composite.
    u32 type = PERFORMANCE_GRIP;
    if (mMode == RaceMode::Drift) type = PERFORMANCE_DRIFT;
    else if (mMode == RaceMode::Drag) type = PERFORMANCE_DRAG;
    else if (mMode == RaceMode::Speed) type = PERFORMANCE_RIRED_CHALLENGE;
    mRating = perf.mLevels.mLevels[type];
}

// The ride goes into the accessor's private copy of the car's attributes, so
// rating one car leaves the shared vehicle as it is.
void GetTierForCustomizableCar::Execute() {
    // Two ways in: the caller's ride on a vehicle key, or a ride built here from the car's handle.
    // Every early return on either path leaves mTier at 0, which therefore means no rating.
    if (mByRide) {
        Attrib::Gen::pvehicle vehicle(Attrib::Key(mVehicleKey), 0);
        if (!RideOnVehicle(mRide, vehicle)) return;
        const Physics::Info::BluePrintType bp = BluePrintOf(mMode);
        // GetTier counts from 0, so one is added to give 1 to 4 and keep 0 free for no rating.
        mTier = u8(Physics::Info::GetTier(vehicle, Physics::Info::GetPerformanceTypeAssociatedWithBluePrintType(bp), bp) + 1);
        return;
    }
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    const FECarRecord* car = db.GetCarRecordByHandle(mHandle);
    if (car == nullptr || car->IsFree()) return;
    Attrib::Gen::pvehicle vehicle(Attrib::Key(car->mVehicleKey), 0);
    if (!vehicle.IsValid()) return;
    auto ride = std::make_unique<RideInfo>();
    // The handle doubles as the key of a preset ride. This is tried first, so a preset car is
    // rated without needing a customisation record.
    if (Attrib::FindCollection(Attrib::Gen::kPresetRideClass, mHandle) != nullptr) {
        ride->FillWithPreset(mHandle);
    } else {
        const FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
        if (custom == nullptr) return;
        ride->Init(custom->GetCarType(), 0, 0, 0, 0, nullptr);
        // The ride must be initialised with the car type before the blueprint's parts are written
        // into it. If the record cannot be written, the car stays unrated rather than being rated
        // on a partly filled ride.
        if (!custom->WriteRecordIntoRide(custom->GetActiveBlueprint(), ride.get())) return;
    }
    ride->WriteTo(vehicle, true);
    const Physics::Info::BluePrintType bp = int(mMode);
    mTier = u8(Physics::Info::GetTier(vehicle, Physics::Info::GetPerformanceTypeAssociatedWithBluePrintType(bp), bp) + 1);
}

// The level is the quarter the value falls in and the fill is what remains, in the value's own
// units, so it stays below about 0.25. For 0.6: int(2.4) is level 2 and the fill is 0.6 - 0.5 =
// 0.1. A value of 1.0 is clamped to 0.99, giving level 3 and fill 0.24; without the clamp it would
// give level 4. Exactly 0.5 gives level 2 with the least fill, 0.005.
SliderBar SliderBarOf(float value, u32 label) {
    constexpr float kMaxBar = 0.99f, kLevelWidth = 0.25f, kLeastFill = 0.005f;
    SliderBar bar;
    const float v = std::clamp(value, 0.0f, kMaxBar);
    bar.mLevel = int(4.0f * v);
    bar.mFill = std::max(v - kLevelWidth * float(bar.mLevel), kLeastFill);
    bar.mLabel = label;
    return bar;
}

// Uses the same cases as SliderBarType; change both together, or a bar will carry the label of
// another performance type.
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

void GetWindTunnelCarStats::Execute() {
    Attrib::Gen::pvehicle pv(Attrib::Key(mVehicleKey), 0);
    if (!RideOnVehicle(mRide, pv)) return;
    const Physics::Info::CorrectedPerformance perf(pv, 0);
    const float* f = perf.mStats.mFigures;
    // The tuning comes from the ride itself, not from the vehicle it was written into.
    const float tuning = mRide->GetTuning(Attrib::RefSpec(kTuningClass, kTuningSetting)).mValue;
    WindTunnelTuning(tuning, mValues[0], mValues[1]);
    constexpr float kKmPerMile = 1609.34f / 1000.0f;
    // A linear reading of figure 59: 0 gives 0.75 and 1 gives 1.055. Entries 2 and 3 are not
    // written.
    mValues[4] = 0.305f * f[59] + 0.75f;
    mValues[5] = f[10] * kKmPerMile;
    mValues[6] = f[10];
    mValues[7] = f[30];
    mValues[8] = f[5];
}

// The number returned serves both as an index into the performance levels and as the key of a
// bar's modifier, so it must be valid for both.
u32 SliderBarType(int bar, RaceMode mode) {
    if (bar == 0) return 41;
    if (bar == 2) return 43;
    switch (mode) {
    case RaceMode::Drift: return 45;
    case RaceMode::Drag: return 42;
    case RaceMode::Speed: return 46;
    default: return 44;
    }
}

// Any failed check returns before mRide is set, so HasRide is false and Execute leaves the bars
// alone.
GetSliderStats::GetSliderStats(const FECarRecord* car, int blueprint) {
    const FEPlayerCarDB& db = CarDB::ActiveDatabase();
    const FECarCustomizationRecord* custom = car != nullptr && !car->IsFree() ? db.GetCustomizationRec(*car) : nullptr;
    if (custom == nullptr || blueprint < 0 || blueprint >= FECarCustomizationRecord::kNumBlueprints) return;
    mOwnedRide = std::make_unique<RideInfo>();
    mOwnedRide->Init(custom->GetCarType(), 0, 0, 0, 0, nullptr);
    if (!custom->WriteRecordIntoRide(blueprint, mOwnedRide.get())) {
        // Drops the partly filled ride, so no later call can work from it.
        mOwnedRide.reset();
        return;
    }
    mRide = mOwnedRide.get();
    mVehicleKey = car->mVehicleKey;
    // The mode is taken from the car record, not from the blueprint number; it picks the middle
    // bar and the blueprint type the car is rated with.
    mMode = RaceModes::VehicleRaceModeFromInt(car->GetMode());
    Prepare();
}

GetSliderStats::GetSliderStats(u32 handle, RaceMode mode) : mMode(mode) {
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    const FECarRecord* car = db.GetCarRecordByHandle(handle);
    if (car == nullptr || car->IsFree()) return;
    mOwnedRide = std::make_unique<RideInfo>();
    db.BuildRideForPlayer(handle, 0, mOwnedRide.get(), 0);
    mRide = mOwnedRide.get();
    mVehicleKey = car->mVehicleKey;
    Prepare();
}

// The ride is borrowed, so it must outlive the last Execute. Changes the caller makes to it after
// this constructor are what the bars show as movement.
GetSliderStats::GetSliderStats(RideInfo* ride, u32 vehicleKey, RaceMode mode)
    : mRide(ride), mVehicleKey(vehicleKey), mMode(mode) {
    Prepare();
}

// Defined here because the header only forward-declares RideInfo, and destroying the owned ride
// needs the complete type.
GetSliderStats::~GetSliderStats() = default;

// Takes the baseline that Execute compares against: the corrected performance with its stock and
// high references, and the plain performance of the ride as it is now. With a null ride or an
// unknown vehicle key mPrepared stays false.
void GetSliderStats::Prepare() {
    Attrib::Gen::pvehicle pv(Attrib::Key(mVehicleKey), 0);
    if (!RideOnVehicle(mRide, pv)) return;
    const Physics::Info::BluePrintType bp = BluePrintOf(mMode);
    mStoredCorrected = Physics::Info::CorrectedPerformance(pv, bp);
    mStored = Physics::Info::Performance(bp);
    mStored.Fetch(Attrib::Gen::ResolveVehicle(&pv));
    mPrepared = true;
}

void GetSliderStats::Execute() {
    if (!mPrepared) return;
    // A new accessor is filled on each call, so the ride is rated as it stands now; the baseline
    // from Prepare is not updated.
    Attrib::Gen::pvehicle pv(Attrib::Key(mVehicleKey), 0);
    if (!RideOnVehicle(mRide, pv)) return;
    Physics::Info::Performance fresh(BluePrintOf(mMode));
    fresh.Fetch(Attrib::Gen::ResolveVehicle(&pv));
    Refactor::Physics::Upgrades::PerformanceBars modifiers;
    Refactor::Physics::Upgrades::GetPerformanceBarsModifiers(*mRide, modifiers);
    for (int bar = 0; bar < 3; ++bar) {
        const u32 t = SliderBarType(bar, mMode);
        const auto it = modifiers.find(t);
        // A type without a modifier sits at the stock end of its range.
        const float at = it != modifiers.end() ? it->second : 0.0f;
        const float low = mStoredCorrected.mStockReference.mLevels.mLevels[t];
        const float high = mStoredCorrected.mHighReference.mLevels.mLevels[t];
        // Both sides are plain, uncorrected levels for the same blueprint type, so an unchanged
        // ride gives a delta of 0.
        const float delta = fresh.mLevels.mLevels[t] - mStored.mLevels.mLevels[t];
        // With low 0.3, high 0.7, a modifier of 0.5 and a delta of 0.05 the value is 0.3 + 0.2 +
        // 0.05 = 0.55, shown as level 2 with fill 0.05. Values outside 0 to 0.99 are clamped in
        // SliderBarOf.
        mBars[bar] = SliderBarOf(low + (high - low) * at + delta, SliderBarLabel(bar, mMode));
    }
}

namespace {

// The label and format of a performance type's change, metric then imperial
// (one hash standing for both where the two forms agree; 0: none).
struct PartStatsText {
    u32 mFirst, mLast;
    u32 mLabelMetric, mLabelImperial;
    u32 mFormatMetric, mFormatImperial;
};
// Ranges include both ends and must not overlap, since the lookup runs through the whole table and
// a later match would replace an earlier one. Types in no row, such as 5 or 31, keep label 0 and
// print plainly.
constexpr PartStatsText kPartStatsTexts[] = {
    {0, 0, 0xD8E70911, 0xCAE81DCD, 0xDEDF6E62, 0xDEDF6E62},
    {1, 1, 0xCAE8154B, 0x19AB45A2, 0xDEDF6E62, 0xDEDF6E62},
    {2, 2, 0xF197CDB9, 0xA1DE1570, 0xDEDF6E62, 0xDEDF6E62},
    {3, 4, 0x88B25754, 0xE1081DCB, 0xDEDF6E62, 0xDEDF6E62},
    {6, 6, 0x9206F7EE, 0x58887E72, 0xEE93A843, 0x449D8226},
    {7, 7, 0xDFDD8346, 0xDFDD8346, 0xDEDF6E62, 0xDEDF6E62},
    {8, 8, 0xE27184C1, 0xE27184C1, 0x30A6B176, 0x199F9378},
    {9, 9, 0x82EA5842, 0xADB41110, 0xDEDF6E62, 0xDEDF6E62},
    {10, 10, 0x8F415DB3, 0x8F415DB3, 0x30A6B176, 0x199F9378},
    {11, 13, 0xADB41110, 0xADB41110, 0, 0},
    {30, 30, 0xDB1BC1F5, 0xDB1BC1F5, 0, 0},
    {32, 32, 0xD7683F0A, 0xD7683F0A, 0, 0},
    {34, 34, 0x69F82984, 0x69F82984, 0x2B3D8945, 0x084A1A74},
    {35, 35, 0x8F13C624, 0x8F13C624, 0xFABFB535, 0xD71BEF84},
    {36, 36, 0x07FFA195, 0x07FFA195, 0, 0},
    {37, 37, 0x07BD89BC, 0x07BD89BC, 0, 0},
    {38, 38, 0x07FDFB61, 0x07FDFB61, 0, 0},
    {39, 39, 0xDF94EBCF, 0xDF94EBCF, 0, 0},
    {40, 40, 0x08CBCF54, 0x08CBCF54, 0, 0},
};

} // namespace

void GetPartStats::Execute() {
    if (mBefore == nullptr || mAfter == nullptr) return;
    Refactor::Physics::Upgrades::PerformanceBars deltas;
    deltas[mType] = 0.0f;
    // The change the part makes: the build with it less the build without.
    Refactor::Physics::Upgrades::CompareRideInfos(*mAfter, *mBefore, deltas);
    const float delta = deltas[mType];
    int units = 0;
    // Metric needs both a successful read of the option and the value 1; a failed read falls back
    // to imperial.
    const bool metric = gTheDALManager.GetInt(kUnitsOption, units, 0) != 0 && units == 1;
    u32 format = 0;
    for (const PartStatsText& t : kPartStatsTexts)
        if (mType >= t.mFirst && mType <= t.mLast) {
            mLabel = metric ? t.mLabelMetric : t.mLabelImperial;
            format = metric ? t.mFormatMetric : t.mFormatImperial;
        }
    // A format from the language files is a brace pattern given the change
    // as a decimal, so it can never read an argument it was not given.
    const char* localised = format != 0 ? DALText::Localized(format) : nullptr;
    // Also falls to the plain form when the format has no localised string. There a change of
    // 0.256 prints as 0.26.
    if (localised != nullptr) {
        const DALFormatArg args[] = {DALFormatArg::Decimal(double(delta))};
        DALText::Format(mText, int(sizeof mText), localised, args);
    } else {
        std::snprintf(mText, sizeof mText, "%0.2f", double(delta));
    }
}

// The two values move in opposite directions: tuning 0 gives 0.2 and 0.8, 0.5 gives 0.55 for both,
// and 1 gives 0.9 and 0.3.
void WindTunnelTuning(float tuning, float& first, float& second) {
    const float t = std::clamp(tuning, 0.0f, 1.0f);
    first = 0.7f * t + 0.2f;
    second = 0.8f * (1.0f - t) + 0.3f * t;
}

void GetPerformanceDetuning::Execute() {
    // The sign is turned round, so a negative delta reads as positive detuning. Rounding goes
    // upwards: -0.125 gives 12.5 and shows 13, while +0.125 gives -12.5 and shows -12.
    if (const FECarCustomizationRecord* c = StatsCustomization(mHandle, mBlueprint))
        mDetuning = int(std::ceil(-100.0f * c->mPerformanceDelta[mBlueprint]));
}

void ResetPerformanceDetuning::Execute() {
    // Writes through the pointer got from the active database; a later GetPerformanceDetuning that
    // reaches this record then reads 0.
    if (FECarCustomizationRecord* c = StatsCustomization(mHandle, mBlueprint)) c->mPerformanceDelta[mBlueprint] = 0.0f;
}

void GetLevelColour::Execute() {
    static constexpr LevelColour kLevels[4] = {{200, 230, 110, 255}, {210, 240, 20, 255}, {240, 200, 20, 255},
                                               {255, 120, 0, 255}};
    // Levels count from 0, as in SliderBar::mLevel; anything outside 0 to 3 becomes opaque white.
    mColour = mLevel >= 0 && mLevel < 4 ? kLevels[mLevel] : LevelColour{255, 255, 255, 255};
}

void GetModeHashes::Execute() {
    struct Mode {
        const char* mIcon;
        const char* mCustomize;
        u32 mText;
    };
    // Rows are indexed directly by mode number, so their order must stay grip, drift, drag, speed.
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
    // Modes 4 and -1 use the no-cars icon here too; any other number outside the table gets 0. The
    // text differs again: only -1 has its own, and mode 4 shares one with the rest.
    mCustomizeIcon = mMode == 4 || mMode == -1 ? noCars : 0;
    mText = mMode == -1 ? 0x76995CCC : 0x003DF25C;
}

void GetSlotHashes::Execute() {
    struct Slot {
        int mFirst, mLast;
        const char* mName;
        u32 mText;
    };
    // Slot ranges include both ends, so slot 11 falls under the brakes row; the first matching row
    // wins.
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
    // A slot in no row, such as 9, borrows the body kit name but has a text of its own, different
    // from that of slot 8.
    mName = bStringHashUpper("VISUALS_BODY_KIT");
    mText = 0xBC9E5F3F;
}

} // namespace DALVehicleCommands
