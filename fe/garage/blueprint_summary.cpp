// The blueprint summary's pages and its flow.
#include "fe/garage/blueprint_summary.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "foundation/base/name_hash.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_report.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_stats.h"
#include "sim/attrib/attrib.h"

#include <cstdio>
#include <cstring>

using DALVehicleCommands::RaceMode;
using LocArg = FE::String::LocArg;

// Shows one blueprint of one car as a summary with two pages. The flow copies the figures out of
// the summary command once, at construction, then pushes the screen. When the screen exists,
// HandleScreenConstructed fills its bars and tier badge and moves to the physics page. A refresh
// empties the flow's rows, adds the mode and owner, lets one of the two row builders append its
// figures in the player's units, and hands the list to the screen to print. Flow and screen meet
// through the static mInstance, which is null while no screen exists, so the flow tests it before
// use.
FEBlueprintSummary* FEBlueprintSummary::mInstance = nullptr;
FEBlueprintSummaryStateManager* FEBlueprintSummaryStateManager::sInstance = nullptr;

namespace {

constexpr float kKgPerPound = 0.45359f, kNmPerFootPound = 1.3558f, kKmPerMile = 1.60931f, kMetresPerFoot = 0.3048f;
// These must match the integer values of RaceMode, since the flow passes int(mRaceMode) to the row
// builders. Modes 3 and 4 have no constant here and take the default branch.
constexpr int kModeGrip = 0, kModeDrift = 1, kModeDrag = 2;
constexpr u32 kTimeFormat = 0xDEDF6E62, kMetricSpeedFormat = 0x30A6B176, kImperialSpeedFormat = 0x199F9378;
constexpr u32 kMetricDistanceFormat = 0xEE93A843;
constexpr u32 kPhysicsToggleText = 0xFED3F3B0, kPlayerToggleText = 0xE2130E11;
constexpr u32 kTopSpeedTooLowText = 0xB33CC978;
constexpr float kTopSpeedFor70to150 = 150.0f;
constexpr int kDalSpeedoUnits = Localize::kSpeedometerUnitsOption;
constexpr u32 kFrontEndRefKey = Attrib::StringHash32("frontend");
constexpr u32 kModelKey = Attrib::StringHash32("MODEL");

// The value starts as the fallback, so a read that writes nothing yields the fallback.
int SummaryDalInt(int id, int fallback = 0) {
    int v = fallback;
    gTheDALManager.GetInt(id, v);
    return v;
}

// Just the option value 1 means metric. Another value, or the fallback 0, selects imperial units.
bool SummaryIsMetric() { return SummaryDalInt(kDalSpeedoUnits) == 1; }

// The localised format of hash filled with the values; a format missing from
// the tables reads as the empty text, and arguments it names beyond the list
// come out empty or 0 from the formatter.
void SummaryFormat(char* out, u32 format, FE::String::LocArgs args) {
    const char* f = Localize::GetLocalizedString(format);
    // The size passed is fixed at bpsRow::kBytes, so out must hold at least 100 bytes.
    FE::String::LocSNPrintf(out, bpsRow::kBytes, f ? f : "", args);
}

// Never returns null, so the result can go straight into a row or a format argument.
const char* SummaryText(u32 hash) {
    const char* t = Localize::GetLocalizedString(hash);
    return t ? t : "";
}

// Appends finished rows to the caller's list and settles the unit questions in one place. It keeps
// a reference to that list, so it must not outlive it.
struct SummaryRowSink {
    std::vector<std::unique_ptr<bpsRow>>& mRows;
    bool mMetric;
    void Add(u32 label, const char* value) { mRows.push_back(std::make_unique<bpsRow>(SummaryText(label), value)); }
    // For labels that name a unit or a speed themselves: the label follows the unit system, while
    // the caller has already converted the value.
    void Add(u32 metricLabel, u32 imperialLabel, const char* value) {
        Add(mMetric ? metricLabel : imperialLabel, value);
    }
    // Seconds read the same in both systems, so one format serves and the unit choice affects the
    // label alone.
    void Time(u32 metricLabel, u32 imperialLabel, float seconds) {
        char v[bpsRow::kBytes];
        SummaryFormat(v, kTimeFormat, {LocArg::Decimal(seconds)});
        Add(metricLabel, imperialLabel, v);
    }
    void Count(u32 label, int n) {
        char v[bpsRow::kBytes];
        FE::String::LocSNPrintf(v, sizeof v, "{0:d}", {LocArg::Int(n)});
        Add(label, v);
    }
    // Takes mph whatever the units. With metric on, 100 mph is multiplied by 1.60931 and shown as
    // 160.931, subject to the format's rounding.
    void Speed(u32 label, float mph) {
        char v[bpsRow::kBytes];
        if (mMetric) SummaryFormat(v, kMetricSpeedFormat, {LocArg::Decimal(mph * kKmPerMile)});
        else SummaryFormat(v, kImperialSpeedFormat, {LocArg::Decimal(mph)});
        Add(label, v);
    }
};

void SummarySetText(const char* package, const char* name, u32 text) {
    FE::String::SetLanguageHash(FE::String::FindString(package, FEHashUpper(name)), text);
}

// Formats in two steps. The localised result is passed on as an argument to "{0:s}", so braces
// inside it are not read as placeholders a second time.
void SummaryPrintInto(const char* package, const char* name, u32 format, FE::String::LocArgs args) {
    char v[bpsRow::kBytes];
    SummaryFormat(v, format, args);
    FE::String::Printf(FE::String::FindString(package, FEHashUpper(name)), "{0:s}", {LocArg::Text(v)});
}

} // namespace

// Copies the texts, so the row does not depend on the caller's buffers, which are often locals
// reused for the next row. Null becomes an empty text, and longer texts are cut to fit with their
// terminator.
bpsRow::bpsRow(const char* label, const char* value, const char* sharer) {
    std::snprintf(mLabel, sizeof mLabel, "%s", label ? label : "");
    std::snprintf(mValue, sizeof mValue, "%s", value ? value : "");
    // Without a sharer the array keeps its zero fill, and Refresh takes that empty name as a sign
    // to leave the sharer text hidden.
    if (sharer != nullptr) std::snprintf(mSharerName, sizeof mSharerName, "%s", sharer);
}

// Copies the values unconverted, in the command's own units. Conversion waits until the rows are
// built, so a changed unit option shows at the next refresh without running the command again. The
// command must have been executed first.
BlueprintFigures BlueprintFigures::From(const DALVehicleCommands::GetBlueprintSummary& s) {
    BlueprintFigures f;
    f.mHorsepower = s.GetPhysicsHorsepowerValue(), f.mHorsepowerRPM = s.GetPhysicsHorsepowerRPM();
    f.mTorque = s.GetPhysicsTorqueValue(), f.mTorqueRPM = s.GetPhysicsTorqueRPM();
    f.mWeight = s.GetPhysicsWeight(), f.mWeightToPower = s.GetPhysicsWeightToPowerRatio(), f.mRedLine = s.GetPhysicsRedLine();
    f.mQuarterMile = s.GetPhysicsDragTimeQuarterMile(), f.mSixtyFoot = s.GetPhysicsDragTime60ft();
    f.mTrapSpeed = s.GetPhysicsDragTrapRired();
    f.mHighLateral = s.GetPhysicsDriftHighLateralStability(), f.mLowLateral = s.GetPhysicsDriftLowLateralStability();
    f.mTime0to60 = s.GetPhysicsGripTime0to60(), f.mTime0to100 = s.GetPhysicsGripTime0to100();
    // Despite the name this is a braking distance in feet: the grip page converts it with
    // kMetresPerFoot and prints it with a distance format.
    f.mTime60to0 = s.GetPhysicsGripTime60to0();
    f.mTopSpeed = s.GetPhysicsRiredTopRired(), f.mTime70to150 = s.GetPhysicsRired70to150();
    f.mTime0to100to0 = s.GetPhysicsRired0to100to0();
    f.mRaces = s.GetPlayerNumRaces(), f.mWins = s.GetPlayerNumWins(), f.mTotalled = s.GetPlayerNumTotaled();
    f.mWinPercentage = s.GetPlayerWinPercentage();
    f.mBestQuarterMile = s.GetPlayerDragFastestQuarterMile(), f.mBest60ft = s.GetPlayerDragFastest60ft();
    f.mBestTrapSpeed = s.GetPlayerDragHigestTrapRired(), f.mLongestWheelie = s.GetPlayerDragLongestWheelie();
    f.mMostDrifts = s.GetPlayerDriftHighestNumberOfDrifts(), f.mBestDriftScore = s.GetPlayerDriftHigestDriftScore();
    f.mBest0to60 = s.GetPlayerGripFastest0to60(), f.mBest0to100 = s.GetPlayerGripFastest0to100();
    f.mBestTopSpeed = s.GetPlayerRiredHighestTopRired(), f.mBestRecordedSpeed = s.GetPlayerRiredHighestRecordedRired();
    f.mBestSpeed0to100 = s.GetPlayerRiredFastest0To100(), f.mBest70to150 = s.GetPlayerRiredFastest70To150();
    return f;
}

// Appends to rows without clearing them, so the caller's mode and owner rows stay on top.
// Horsepower and torque go straight to their own text objects in the package and take no row.
void BuildBlueprintPhysicsRows(const char* package, const BlueprintFigures& f, int mode, bool metric,
                               std::vector<std::unique_ptr<bpsRow>>& rows) {
    SummaryRowSink out{rows, metric};
    SummarySetText(package, "TOGGLE_DATA_1", kPhysicsToggleText);
    SummarySetText(package, "PC_TOGGLE_DATA_1", kPhysicsToggleText);
    SummaryPrintInto(package, "HORSEPOWER_DATA", 0x78B9E1D8, {LocArg::Decimal(f.mHorsepower), LocArg::Decimal(f.mHorsepowerRPM)});
    char v[bpsRow::kBytes];
    // The weight has to be converted together with the choice of format, because the format only
    // prints the number it is given.
    SummaryFormat(v, metric ? 0x2B3D8945 : 0x084A1A74, {LocArg::Decimal(metric ? f.mWeight * kKgPerPound : f.mWeight)});
    out.Add(0x69F82984, v);
    // Pounds per horsepower becomes kilograms per horsepower with the weight factor alone; the
    // power part is not converted.
    SummaryFormat(v, metric ? 0xFABFB535 : 0xD71BEF84,
           {LocArg::Decimal(metric ? f.mWeightToPower * kKgPerPound : f.mWeightToPower)});
    out.Add(0x8F13C624, v);
    // The engine speed of the torque figure is the same in both units.
    SummaryPrintInto(package, "TORQUE_DATA", metric ? 0xCF4D0EE3 : 0x62B4B1C0,
              {LocArg::Decimal(metric ? f.mTorque * kNmPerFootPound : f.mTorque), LocArg::Decimal(f.mTorqueRPM)});
    SummaryFormat(v, 0xE0F0F842, {LocArg::Decimal(f.mRedLine)});
    out.Add(0xEAA1410A, v);
    switch (mode) {
    case kModeDrag:
        out.Time(0xC3F016E8, 0xC3F016E8, f.mQuarterMile);
        out.Time(0x7672C3C9, 0xADB41110, f.mSixtyFoot);
        out.Speed(0x96979837, f.mTrapSpeed);
        break;
    case kModeDrift:
        // The reference speeds in the text are round numbers for each system: 160 beside 100 here
        // and 100 beside 60 below. The lateral figure itself is not converted.
        if (metric) SummaryFormat(v, 0x68A858A2, {LocArg::Int(160), LocArg::Decimal(f.mHighLateral)});
        else SummaryFormat(v, 0x68A86124, {LocArg::Int(100), LocArg::Decimal(f.mHighLateral)});
        out.Add(0xDC067528, v);
        if (metric) SummaryFormat(v, 0x68A858A2, {LocArg::Int(100), LocArg::Decimal(f.mLowLateral)});
        else SummaryFormat(v, 0x68A86124, {LocArg::Int(60), LocArg::Decimal(f.mLowLateral)});
        out.Add(0xF389B63A, v);
        break;
    case kModeGrip:
        // The two labels differ because the speeds they name do; the measured time is the same one
        // in both systems.
        out.Time(0x2F7DF1B2, 0x0D33B129, f.mTime0to60);
        out.Time(0x3D7CE578, 0x2F7DFA34, f.mTime0to100);
        if (metric) SummaryFormat(v, kMetricDistanceFormat, {LocArg::Decimal(f.mTime60to0 * kMetresPerFoot)});
        else SummaryFormat(v, 0x449D8226, {LocArg::Decimal(f.mTime60to0)});
        out.Add(0x88B25754, 0xE1081DCB, v);
        break;
    default: // speed, and a car of no mode
        out.Speed(0x8F415DB3, f.mTopSpeed);
        // A car that never reaches 150 has no 70-150 time (compared in mph).
        if (f.mTopSpeed < kTopSpeedFor70to150) out.Add(0x10193B92, 0xAA8CAC29, SummaryText(kTopSpeedTooLowText));
        else out.Time(0x10193B92, 0xAA8CAC29, f.mTime70to150);
        out.Time(0x8E6BDEE7, 0x04E0EA23, f.mTime0to100to0);
        break;
    }
}

// Same contract as the physics builder: it appends, and switches the toggle texts to this page.
// Four shared rows come first, then two to four rows for the mode.
void BuildBlueprintPlayerRows(const char* package, const BlueprintFigures& f, int mode, bool metric,
                              std::vector<std::unique_ptr<bpsRow>>& rows) {
    SummaryRowSink out{rows, metric};
    SummarySetText(package, "TOGGLE_DATA_1", kPlayerToggleText);
    SummarySetText(package, "PC_TOGGLE_DATA_1", kPlayerToggleText);
    char v[bpsRow::kBytes];
    out.Count(0x76D8A40D, f.mRaces);
    out.Count(0xF418F5E0, f.mWins);
    SummaryFormat(v, 0x1141B47D, {LocArg::Decimal(f.mWinPercentage)});
    out.Add(0x8B0E1E1A, v);
    out.Count(0x9926797D, f.mTotalled);
    switch (mode) {
    case kModeDrag:
        out.Time(0xE27184C1, 0xE27184C1, f.mBestQuarterMile);
        out.Time(0x82EA5842, 0x398A5109, f.mBest60ft);
        out.Speed(0xD86A97A2, f.mBestTrapSpeed);
        // Stored in feet: a 100 ft wheelie shows as 30.48 metres with metric on.
        if (metric) SummaryFormat(v, kMetricDistanceFormat, {LocArg::Decimal(f.mLongestWheelie * kMetresPerFoot)});
        else SummaryFormat(v, 0x76A976AD, {LocArg::Decimal(f.mLongestWheelie)});
        out.Add(0x9DD70B0E, v);
        break;
    case kModeDrift:
        // The drift count is stored as a float, and the cast drops its fraction: 7.9 would show as
        // 7.
        out.Count(0xD78F6A4D, int(f.mMostDrifts));
        SummaryFormat(v, 0xCFEDAE10, {LocArg::Decimal(f.mBestDriftScore)});
        out.Add(0xC6B617AF, v);
        break;
    case kModeGrip:
        out.Time(0xCAE8154B, 0x19AB45A2, f.mBest0to60);
        out.Time(0xD8E70911, 0xCAE81DCD, f.mBest0to100);
        break;
    default:
        out.Speed(0x43AC9BBE, f.mBestTopSpeed);
        out.Speed(0xB29FE13A, f.mBestRecordedSpeed);
        out.Time(0xD8E70911, 0xCAE81DCD, f.mBestSpeed0to100);
        out.Time(0x10193B92, 0xAA8CAC29, f.mBest70to150);
        break;
    }
}

// ---- The screen ----

FEBlueprintSummary::FEBlueprintSummary(ScreenConstructorData* data)
    : MenuScreen(data), mStats(data->mPackageName, 3, 0.0f, 0.25f) {
    // Publishes the screen to the flow, which has no other pointer to it.
    mInstance = this;
}

FEBlueprintSummary::~FEBlueprintSummary() {
    // Clears the pointer only if it is still this screen's, so destroying an old screen after a
    // new one was built does not hide the new one.
    if (mInstance == this) mInstance = nullptr;
}

// One-time filling when the screen appears. The bars are computed again by RefreshScreen, but the
// tier badge is set here alone, so a change of car or mode would need this call again.
void FEBlueprintSummary::Setup(RideInfo* car, unsigned long carTypeKey, RaceMode mode) {
    DALVehicleCommands::GetSliderStats stats(car, u32(carTypeKey), mode);
    stats.Execute();
    UpdateStats(stats);
    DALVehicleCommands::GetTierForCustomizableCar tier(car, u32(carTypeKey), mode);
    tier.Execute();
    FESetTierBadge(mPackageName, tier.mTier);
}

void FEBlueprintSummary::UpdateStats(const DALVehicleCommands::GetSliderStats& stats) {
    // The three indices match the count of 3 given to mStats in the constructor.
    for (unsigned i = 0; i < 3; ++i)
        mStats.SetValue(i, stats.mBars[i].mLabel, unsigned(stats.mBars[i].mLevel), stats.mBars[i].mFill);
}

// Prints the rows into numbered text objects, from 1 to kShownRows. Rows past the eleventh are not
// printed.
void FEBlueprintSummary::Refresh(const std::vector<std::unique_ptr<bpsRow>>& rows) {
    for (int n = 1; n <= kShownRows; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "HEADER_DATA_%d", n);
        FEString* header = FE::String::FindString(mPackageName, FEHashUpper(name));
        std::snprintf(name, sizeof name, "DATA_%d", n);
        FEString* data = FE::String::FindString(mPackageName, FEHashUpper(name));
        std::snprintf(name, sizeof name, "SHARED_SHARERNAME_%d", n);
        FEString* sharer = FE::String::FindString(mPackageName, FEHashUpper(name));
        // All three texts are hidden before the row is looked up, so switching from a long page to
        // a shorter one leaves no old lines behind.
        FE::Object::SetVisibility(header, false);
        FE::Object::SetVisibility(data, false);
        FE::Object::SetVisibility(sharer, false);
        if (size_t(n) > rows.size()) continue;
        // Object names count from 1 and the vector from 0, so DATA_1 shows rows[0].
        const bpsRow& row = *rows[size_t(n - 1)];
        FE::Object::SetVisibility(header, true);
        // The text is passed as an argument, not as the format, so braces in a label or profile
        // name print as they are.
        FE::String::Printf(header, "{0:s}", {LocArg::Text(row.mLabel)});
        FE::Object::SetVisibility(data, true);
        FE::String::Printf(data, "{0:s}", {LocArg::Text(row.mValue)});
        if (sharer != nullptr && row.mSharerName[0] != '\0') {
            FE::Object::SetVisibility(sharer, true);
            FE::String::Printf(sharer, "{0:s}", {LocArg::Text(row.mSharerName)});
        }
    }
    // The message depends on the row count. A drag player page has two heading rows, four shared
    // and four drag rows, ten in all, and sends STATS_OFF; an eleventh row would send STATS_ON.
    const char* message = rows.size() > size_t(kRowsWithoutScroll) ? "STATS_ON" : "STATS_OFF";
    cFEng::Get().QueuePackageMessage(FEHashUpper(message), mPackageName, nullptr);
}

void FEBlueprintSummary::SetCarTitle(unsigned textHash) {
    FE::String::SetLanguageHash(FE::String::FindString(mPackageName, FEHashUpper("CAR_TITLE_DATA")), textHash);
}

void FEBlueprintSummary::SetModeIcon(unsigned textureHash) {
    FE::Image::SetTextureHash(FE::Image::FindImage(mPackageName, "MODE_ICON"), textureHash);
}

// ---- The flow ----

FEBlueprintSummaryStateManager::FEBlueprintSummaryStateManager(FEStateManager* parent,
                                                               const DALVehicleCommands::CarInfo& info,
                                                               BLUEPRINT_NUMBER blueprint)
    : FEStateManager(parent), mBlueprint(blueprint), mRaceMode(info.mMode) {
    // Gathers everything the pages need before a screen exists. If the car or its customisation
    // record is not found, mCarTypeKey stays 0 and the owner name empty, but the summary command
    // still runs with the handle.
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    const FECarRecord* car = db.GetCarRecordByHandle(info.mHandle);
    const FECarCustomizationRecord* custom = car != nullptr ? db.GetCustomizationRec(*car) : nullptr;
    if (custom != nullptr) {
        mCarTypeKey = car->mVehicleKey;
        gTheDALManager.GetString(DALCareer::kProfileName, mOwnerName, int(sizeof mOwnerName));
        // Forces an end to the text, so a profile name that fills all 32 bytes is still
        // terminated.
        mOwnerName[sizeof mOwnerName - 1] = '\0';
        // The ride is set up for its car type first, then takes the parts of the chosen blueprint.
        // The bars and the tier are computed from this ride.
        mCar.Init(custom->GetCarType(), CarRenderUsage(0), 0, 0, 0, nullptr);
        custom->WriteRecordIntoRide(blueprint, &mCar);
    }
    mSummary = std::make_unique<DALVehicleCommands::GetBlueprintSummary>(info.mHandle, int(blueprint));
    // The command has to run before From reads its getters on the next line.
    gTheDALManager.HandleCommand(mSummary.get(), -1);
    mFigures = BlueprintFigures::From(*mSummary);
    sInstance = this;
}

FEBlueprintSummaryStateManager::~FEBlueprintSummaryStateManager() {
    mRows.clear();
    if (sInstance == this) sInstance = nullptr;
}

void FEBlueprintSummaryStateManager::Start() { Push(FEBlueprintSummary::kPackage, kStatePushed); }

void FEBlueprintSummaryStateManager::HandleScreenConstructed(MenuScreen*) {
    // Setup belongs to the first arrival of the screen. In a later state, or with no screen,
    // nothing is done and the page stays as it is.
    if (mCurrentState != kStatePushed || FEBlueprintSummary::mInstance == nullptr) return;
    FEBlueprintSummary::mInstance->Setup(&mCar, mCarTypeKey, mRaceMode);
    ChangeState(kStatePhysics);
}

void FEBlueprintSummaryStateManager::HandleStateChange() {
    // The pushed state has nothing to draw yet; the two page states redraw the whole screen.
    if ((mCurrentState == kStatePhysics || mCurrentState == kStatePlayer) && FEBlueprintSummary::mInstance != nullptr)
        RefreshScreen();
}

void FEBlueprintSummaryStateManager::HandlePadButton(int button) {
    // Button 4 is the page toggle. From the player page it goes to physics, and from another state
    // to the player page.
    if (button != 4) return;
    FESound::Play(1);
    ChangeState(mCurrentState == kStatePlayer ? kStatePhysics : kStatePlayer);
}

void FEBlueprintSummaryStateManager::HandlePadBack() {
    FESound::Play(2);
    Exit(true);
}

void FEBlueprintSummaryStateManager::HandleButtonPressed(u32) {
    FESound::Play(2);
    Exit(true);
}

void FEBlueprintSummaryStateManager::UpdateTitle() {
    // A title of 0 was never looked up and kNoTitle means the last attempt failed; both try again.
    // A title once found is kept for the life of the flow.
    if (mTitle != 0 && mTitle != kNoTitle) return;
    // Set before the search, so each early return below leaves the fallback in place.
    mTitle = kNoTitle;
    const Attrib::Collection* vehicle = Attrib::FindCollection(Attrib::Gen::kPVehicleClass, mCarTypeKey);
    if (vehicle == nullptr) return;
    const Attrib::Instance in(vehicle);
    // Without the game flow hook the code takes the path for play outside the front end.
    const bool frontEnd = gFEManagerCalls.mGameFlowState && gFEManagerCalls.mGameFlowState() == FEManager::kGameFlowInFrontEnd;
    if (frontEnd) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(in.GetAttributePointer(kFrontEndRefKey, 0));
        if (ref == nullptr || ref->GetCollectionKey() == 0 || DALVehicleCommands::gCarTextCalls.mNameHash == nullptr) return;
        // The name hook wants a car record, so a temporary one is filled with just the two keys
        // taken from the vehicle data.
        FECarRecord record;
        record.mFEKey = ref->GetCollectionKey();
        record.mVehicleKey = mCarTypeKey;
        if (const u32 name = DALVehicleCommands::gCarTextCalls.mNameHash(record)) mTitle = name;
        return;
    }
    const auto* model = static_cast<const Attrib::StringKey*>(in.GetAttributePointer(kModelKey, 0));
    char label[129];
    // The label is built from the model name; a missing model gives "CARNAME__SHORT". Its hash
    // becomes the title only if the string tables hold it.
    FE::String::LocSNPrintf(label, sizeof label, "CARNAME_{0:s}_SHORT",
                            {LocArg::Text(model && model->GetString() ? model->GetString() : "")});
    const u32 hash = FEHashUpper(label);
    if (Localize::DoesStringExist(hash)) mTitle = hash;
}

void FEBlueprintSummaryStateManager::RefreshScreen() {
    // Emptied even when no screen exists, so GetRows then reports none. The builders append, and
    // without this the pages would pile up.
    mRows.clear();
    FEBlueprintSummary* screen = FEBlueprintSummary::mInstance;
    if (screen == nullptr) return;
    DALVehicleCommands::GetModeHashes mode{int(mRaceMode)};
    mode.Execute();
    // Computed from the flow's own ride, so the bars do not depend on the page shown.
    DALVehicleCommands::GetSliderStats stats(&mCar, mCarTypeKey, mRaceMode);
    stats.Execute();
    screen->UpdateStats(stats);
    // These two rows must be added before the builder runs, since Refresh prints in list order.
    mRows.push_back(std::make_unique<bpsRow>(SummaryText(0x962B4C8F), SummaryText(mode.mText)));
    mRows.push_back(std::make_unique<bpsRow>(SummaryText(0x82789E60), mOwnerName));
    UpdateTitle();
    screen->SetCarTitle(mTitle);
    // Runs on the sample disc check the drawn bars against these figures.
    if (sTrace)
        OSReport("fe: blueprint summary of \"%s\": %s page, bars %d %.3f, %d %.3f, %d %.3f\n", SummaryText(mTitle),
                 mCurrentState == kStatePlayer ? "player" : "physics", stats.mBars[0].mLevel, double(stats.mBars[0].mFill),
                 stats.mBars[1].mLevel, double(stats.mBars[1].mFill), stats.mBars[2].mLevel, double(stats.mBars[2].mFill));
    screen->SetModeIcon(mode.mIcon);
    const char* package = screen->GetPackageName();
    if (mCurrentState == kStatePlayer) BuildBlueprintPlayerRows(package, mFigures, int(mRaceMode), SummaryIsMetric(), mRows);
    else BuildBlueprintPhysicsRows(package, mFigures, int(mRaceMode), SummaryIsMetric(), mRows);
    screen->Refresh(mRows);
}

// Runs through the conditions in turn and returns null at the first that fails. The caller gets a
// new flow that has read its figures but has not been started.
FEBlueprintSummaryStateManager* FEBlueprintSummaryStateManager::CreateForCareerCar(FEStateManager* parent) {
    int handle = -1;
    if (!gTheDALManager.GetInt(DALCareer::kCar, handle)) return nullptr;
    DALVehicleCommands::IsCustomizableCar customizable{u32(handle)};
    customizable.Execute();
    if (!customizable.mCustomizable) return nullptr;
    DALVehicleCommands::GetBlueprintInfo blueprints{u32(handle)};
    blueprints.Execute();
    const int active = blueprints.ActiveNumber();
    // Covers the case of no active blueprint as well as numbers beyond the three a car has, before
    // the value is cast to BLUEPRINT_NUMBER.
    if (active < 0 || active > 2) return nullptr;
    const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(u32(handle));
    if (car == nullptr) return nullptr;
    DALVehicleCommands::CarInfo info;
    info.mHandle = u32(handle);
    // The mode comes from the car's record, and decides which rows the pages show.
    info.mMode = RaceModes::VehicleRaceModeFromInt(car->GetMode());
    if (DALVehicleCommands::gCarTextCalls.mNameHash) info.mNameHash = DALVehicleCommands::gCarTextCalls.mNameHash(*car);
    return new FEBlueprintSummaryStateManager(parent, info, BLUEPRINT_NUMBER(active));
}
