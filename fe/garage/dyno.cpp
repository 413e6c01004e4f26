// The dyno screen: its fixed rows, its pending rows and the timed rows the
// simulated run fills.
#include "fe/garage/dyno.h"

#include "cars/data/ride_info.h"
#include "data/dal_manager.h"
#include "data/dal_race_modes.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "foundation/base/name_hash.h"
#include "messages/message_ports.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/vehicle_stats.h"
#include "sim/attrib/attrib.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Shows the figures of the car being customised and the results of a simulated run. Setup builds
// the car from the shopping cart, fills the stat bars, registers for the results message and then
// starts the run through the hooks in sCalls. SetupDynoStats writes the rows known at once and
// marks the timed ones as pending; HandleDynoResults fills those when the message arrives. Both
// choose their rows by RowMode and their units by the speedometer option, so a change to one row
// layout usually needs the same change in the other.
FEDyno* FEDyno::sInstance = nullptr;
FEDyno::Calls FEDyno::sCalls;

namespace {

using LocArg = FE::String::LocArg;
constexpr float kDynoNmPerFootPound = 1.3558f, kDynoPoundsPerKg = 2.2046f, kDynoKgPerPound = 0.45359f;
constexpr float kDynoKmPerMile = 1.60931f, kDynoFeetPerMetre = 3.2808f;
constexpr u32 kDynoTimeFormat = 0xDEDF6E62u, kDynoMetricSpeed = 0x30A6B176u, kDynoImperialSpeed = 0x199F9378u;
constexpr int kDynoModeDrift = 1, kDynoModeDrag = 2, kDynoModeSpeed = 3;
constexpr float kDynoTopSpeedFor70to150 = 150.0f;

// Only the value 1 means metric. The start value of 0 gives imperial units if the option is not
// written.
bool DynoIsMetric() {
    int units = 0;
    gTheDALManager.GetInt(Localize::kSpeedometerUnitsOption, units);
    return units == 1;
}

void DynoSwitches(bool run, bool fullSpeed, int optimisation) {
    if (FEDyno::sCalls.mSwitches) FEDyno::sCalls.mSwitches(run, fullSpeed, optimisation);
}

// Mass and red line of the vehicle collection the car's "vehicle" names.
void DynoVehicleFigures(const Attrib::Gen::pvehicle& car, DynoFigures& out) {
    // Cleared first, so that each early return leaves 0 and not the figures of an earlier car.
    out.mMass = out.mRedLine = 0.0f;
    if (!car.IsValid() || car.Num_vehicle() == 0) return;
    const Attrib::Collection* c = car.vehicle(0).GetCollection();
    const void* layout = c ? c->GetLayout() : nullptr;
    // The size check guards the cast below: a class with a smaller layout would be read past its
    // end.
    if (layout == nullptr || c->GetClass() == nullptr || c->GetClass()->GetLayoutSize() < sizeof(Attrib::Gen::VehicleLayout))
        return;
    const auto& l = *static_cast<const Attrib::Gen::VehicleLayout*>(layout);
    out.mMass = l.MASS;
    out.mRedLine = l.RED_LINE;
}

} // namespace

FEDyno::FEDyno(ScreenConstructorData* data) : MenuScreen(data), mStats(data->mPackageName, 3, 0.0f, 0.25f) {
    sInstance = this;
}

FEDyno::~FEDyno() {
    if (sInstance == this) sInstance = nullptr;
    // The handler is bound to this object, so it goes first and no result can arrive while the
    // rest is taken down.
    Verude::Handler::Destroy(mResults);
    UnloadSimCar();
    DynoSwitches(false, false, 4);
}

// A missing record or a mode other than the three named gives 0, which selects the default rows in
// both switches.
int FEDyno::RowMode() const {
    const FECarCustomizationRecord* record = gCarCustomizeManager.GetTuningCarRecord();
    const int mode = record ? record->GetMode() : 0;
    return mode == kDynoModeDrift || mode == kDynoModeDrag || mode == kDynoModeSpeed ? mode : 0;
}

void FEDyno::Setup(DALVehicleCommands::CarInfo info) {
    mStats.Setup(info);
    auto car = std::make_unique<RideInfo>();
    car->Init(gCarCustomizeManager.GetCarType(), CarRenderUsage(0), 0, 0, 0, nullptr);
    gCarCustomizeManager.CreateShoppingCartRideInfo(car.get());
    // Without a car record the key is 0, and the commands are still sent with it.
    const FECarRecord* record = gCarCustomizeManager.GetCarRecord();
    const u32 key = record ? record->mVehicleKey : 0;
    DALVehicleCommands::GetSliderStats stats(car.get(), key, info.mMode);
    // The command carries its own answer: the bars are read from it as soon as HandleCommand
    // returns. The tier below works the same way.
    gTheDALManager.HandleCommand(&stats, -1);
    for (unsigned i = 0; i < 3; ++i)
        mStats.SetValue(i, stats.mBars[i].mLabel, unsigned(stats.mBars[i].mLevel), stats.mBars[i].mFill, 0.0f);
    DALVehicleCommands::GetTierForCustomizableCar tier(car.get(), key, info.mMode);
    gTheDALManager.HandleCommand(&tier, -1);
    mStats.SetTier(u8(tier.mTier));
    // Registered before LoadSimCar starts the run, so that even an early result finds its handler.
    mResults = Verude::Handler::Create<MDynoResults, FEDyno, FEDyno>(this, &FEDyno::HandleDynoResults, Verude::kPortYo, 0);
    LoadSimCar();
}

void FEDyno::LoadSimCar() {
    // The loading display started here is ended by HandleDynoResults, or by UnloadSimCar if the
    // screen closes first.
    cFEng::Get().QueuePackageMessage(FEHashUpper("LOADING"), mPackageName, nullptr);
    const FECarRecord* record = gCarCustomizeManager.GetCarRecord();
    Attrib::Gen::pvehicle vehicle(record ? record->mVehicleKey : 0, 0);
    auto ride = std::make_unique<RideInfo>();
    ride->Init(gCarCustomizeManager.GetCarType(), CarRenderUsage(0), 0, 0, 0, nullptr);
    gCarCustomizeManager.CreateShoppingCartRideInfo(ride.get());
    // The ride is written to the vehicle before the hooks below receive it, so they work on the
    // car with its cart parts.
    if (vehicle.IsValid()) ride->WriteTo(vehicle, true);
    const FECarCustomizationRecord* custom = gCarCustomizeManager.GetTuningCarRecord();
    // This is the record's mode as it stands, unlike RowMode, which turns unknown modes into 0.
    const int blueprintType = custom ? custom->GetMode() : 0;
    if (sCalls.mFigures && vehicle.IsValid()) sCalls.mFigures(vehicle, blueprintType, mFigures);
    // Must follow the hook: it overwrites mass and red line in the same figures, with 0 if the
    // vehicle collection cannot be read.
    DynoVehicleFigures(vehicle, mFigures);
    if (sCalls.mLoadSimCar) sCalls.mLoadSimCar(vehicle, ride.get());
    // Kept so that HandleDynoResults can pass the same type when it drops full speed.
    mBlueprintType = blueprintType;
    DynoSwitches(true, true, blueprintType);
    SetupDynoStats();
}

void FEDyno::UnloadSimCar() {
    cFEng::Get().QueuePackageMessage(FEHashUpper("LOADING_DONE"), mPackageName, nullptr);
    if (sCalls.mUnloadSimCar) sCalls.mUnloadSimCar();
}

// Rows count from 0 but the objects in the package from 1: row 0 writes HEADER_DATA_1 and DATA_1.
// A row outside the range is ignored.
void FEDyno::SetStat(int row, u32 nameText, u32 formatText, FE::String::LocArgs args) {
    if (row < 0 || row >= kRows) return;
    char name[32];
    std::snprintf(name, sizeof name, "HEADER_DATA_%d", row + 1);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper(name), nameText);
    // A format missing from the tables reads as empty; what it names beyond
    // the arguments comes out empty or 0 from the formatter.
    const char* format = Localize::GetLocalizedString(formatText);
    char value[128];
    FE::String::LocSNPrintf(value, sizeof value, format ? format : "", args);
    std::snprintf(name, sizeof name, "DATA_%d", row + 1);
    FE::String::Printf(FE::String::FindString(mPackageName, FEHashUpper(name)), "{0:s}", {LocArg::Text(value)});
}

void FEDyno::SetupDynoStats() {
    // The figures come in mixed units: torque in foot-pounds and weight to power in pounds are
    // converted for metric, while mass is in kilograms and is converted for imperial. A mass of
    // 1500 shows as 1500 or as 3306.9.
    const bool metric = DynoIsMetric();
    const DynoFigures& f = mFigures;
    SetStat(0, 0x98963E95u, 0x78B9E1D8u, {LocArg::Decimal(f.mHorsepower), LocArg::Decimal(f.mHorsepowerRPM)});
    // The engine speed of the torque peak reads the same in both units.
    if (metric)
        SetStat(1, 0xFC746667u, 0xCF4D0EE3u,
                {LocArg::Decimal(f.mPeakTorque * kDynoNmPerFootPound), LocArg::Decimal(f.mPeakTorqueRPM)});
    else SetStat(1, 0xFC746667u, 0x62B4B1C0u, {LocArg::Decimal(f.mPeakTorque), LocArg::Decimal(f.mPeakTorqueRPM)});
    if (metric) SetStat(2, 0x69F82984u, 0x2B3D8945u, {LocArg::Decimal(f.mMass)});
    else SetStat(2, 0x69F82984u, 0x084A1A74u, {LocArg::Decimal(f.mMass * kDynoPoundsPerKg)});
    if (metric) SetStat(3, 0x8F13C624u, 0xFABFB535u, {LocArg::Decimal(f.mWeightToPower * kDynoKgPerPound)});
    else SetStat(3, 0x8F13C624u, 0xD71BEF84u, {LocArg::Decimal(f.mWeightToPower)});
    SetStat(4, 0xEAA1410Au, 0xE0F0F842u, {LocArg::Decimal(f.mRedLine)});
    // The number of rows in use. Nine suits the speed and default cases; the other two lower it.
    int used = 9;
    switch (RowMode()) {
    case kDynoModeDrift: {
        // Straight-line fits from the level figures: 1.0 at both speeds gives 1.055 for high and
        // 1.15 for low. The unit changes only the speed named in the row, 100 for 60 and 160 for
        // 100, never the value.
        const float high = 0.305f * f.mLevelGs60 + 0.75f, low = 0.3f * f.mLevelGs100 + 0.85f;
        const u32 format = metric ? 0x68A858A2u : 0x68A86124u;
        SetStat(5, 0xF389B63Au, format, {LocArg::Int(metric ? 100 : 60), LocArg::Decimal(high)});
        SetStat(6, 0xDC067528u, format, {LocArg::Int(metric ? 160 : 100), LocArg::Decimal(low)});
        used = 7;
        break;
    }
    // These rows take the same name texts here as in HandleDynoResults, so the headings stay put
    // when the times arrive.
    case kDynoModeDrag:
        Pending(5, 0xE27184C1u);
        Pending(6, metric ? 0x82EA5842u : 0xADB41110u);
        Pending(7, 0xD86A97A2u);
        used = 8;
        break;
    case kDynoModeSpeed:
        Pending(5, 0xC4607DD2u);
        Pending(6, metric ? 0x3D7CE578u : 0x2F7DFA34u);
        Pending(7, metric ? 0xF197CDB9u : 0xA1DE1570u);
        Pending(8, metric ? 0x8E6BDEE7u : 0x04E0EA23u);
        break;
    default: // grip, and a car of no mode
        Pending(5, metric ? 0x2F7DF1B2u : 0x0D33B129u);
        Pending(6, metric ? 0x3D7CE578u : 0x2F7DFA34u);
        Pending(7, metric ? 0x88B25754u : 0x32B04442u);
        // Known without a run, so it is written now; the default case of HandleDynoResults fills
        // only rows 5 to 7 and leaves this one alone.
        SetStat(8, 0x131E9BA6u, 0x365745A8u, {LocArg::Decimal(0.305f * f.mLevelGs60 + 0.75f)});
        break;
    }
    // The message number is the row count less two: 7 rows send SET_5, 8 send SET_6 and 9 send
    // SET_7.
    cFEng::Get().QueuePackageMessage(FE::String::HashString("SET_%d", used - 2), mPackageName, nullptr);
    // Heading and value are hidden together. With 7 rows in use this starts at HEADER_DATA_8 and
    // DATA_8.
    for (int row = used; row < kRows; ++row) {
        char name[32];
        std::snprintf(name, sizeof name, "HEADER_DATA_%d", row + 1);
        FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, FEHashUpper(name)), false);
        std::snprintf(name, sizeof name, "DATA_%d", row + 1);
        FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, FEHashUpper(name)), false);
    }
    for (u32 hidden : kHiddenObjects) FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, hidden), false);
}

void FEDyno::HandleDynoResults(const MDynoResults& r) {
    const bool metric = DynoIsMetric();
    switch (RowMode()) {
    // Only the rows are skipped: the switches and the end of the loading display below still
    // apply.
    case kDynoModeDrift: break; // the drift rows are fixed
    case kDynoModeDrag:
        SetStat(5, 0xE27184C1u, kDynoTimeFormat, {LocArg::Decimal(r.GetTimeQuarterMile())});
        SetStat(6, metric ? 0x82EA5842u : 0xADB41110u, kDynoTimeFormat, {LocArg::Decimal(r.GetTime60Ft())});
        // Speeds arrive in miles per hour, so 100 shows as 160.931 in metric.
        if (metric) SetStat(7, 0xD86A97A2u, kDynoMetricSpeed, {LocArg::Decimal(r.GetRiredQuarterMile() * kDynoKmPerMile)});
        else SetStat(7, 0xD86A97A2u, kDynoImperialSpeed, {LocArg::Decimal(r.GetRiredQuarterMile())});
        break;
    case kDynoModeSpeed:
        if (metric) SetStat(5, 0xC4607DD2u, kDynoMetricSpeed, {LocArg::Decimal(r.GetTopRired() * kDynoKmPerMile)});
        else SetStat(5, 0xC4607DD2u, kDynoImperialSpeed, {LocArg::Decimal(r.GetTopRired())});
        SetStat(6, metric ? 0x3D7CE578u : 0x2F7DFA34u, kDynoTimeFormat, {LocArg::Decimal(r.GetTime0To100())});
        // A car that never reaches 150 mph has no 70-150 time.
        if (r.GetTopRired() >= kDynoTopSpeedFor70to150)
            SetStat(7, metric ? 0xF197CDB9u : 0xA1DE1570u, kDynoTimeFormat, {LocArg::Decimal(r.GetTime70To150())});
        else SetStat(7, metric ? 0xF197CDB9u : 0xA1DE1570u, kTopSpeedTooLowText, {});
        // This row has no time of its own in the message; it is the sum of speeding up and
        // braking, so 10 and 4 seconds show as 14.
        SetStat(8, metric ? 0x8E6BDEE7u : 0x04E0EA23u, kDynoTimeFormat,
                {LocArg::Decimal(r.GetTime0To100() + r.GetTime100To0())});
        break;
    default:
        SetStat(5, metric ? 0x2F7DF1B2u : 0x0D33B129u, kDynoTimeFormat, {LocArg::Decimal(r.GetTime0To60())});
        SetStat(6, metric ? 0x3D7CE578u : 0x2F7DFA34u, kDynoTimeFormat, {LocArg::Decimal(r.GetTime0To100())});
        // Braking distance arrives in metres, so here the imperial side converts: 35 becomes
        // 114.828 feet.
        if (metric) SetStat(7, 0x88B25754u, 0xEE93A843u, {LocArg::Decimal(r.GetDistance60To0())});
        else SetStat(7, 0xE1081DCBu, 0x76A976ADu, {LocArg::Decimal(r.GetDistance60To0() * kDynoFeetPerMetre)});
        break;
    }
    // The run stays on but no longer at full speed, now that its results are shown.
    DynoSwitches(true, false, mBlueprintType);
    cFEng::Get().QueuePackageMessage(FEHashUpper("LOADING_DONE"), mPackageName, nullptr);
}
