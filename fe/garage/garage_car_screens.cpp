// My cars, the race-mode choice, the car lot and the showcase.
#include "fe/garage/garage_car_screens.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_state_manager.h"
#include "save/cardb/player_car_db.h"

#include <cstdio>

using DALVehicleCommands::RaceMode;
using LocArg = FE::String::LocArg;

// Set by the constructor and null while no dialog is open, so it needs a check before use.
FEModeSelectDialog* FEModeSelectDialog::mInstance = nullptr;
FECarLot* FECarLot::mInstance = nullptr;

namespace {

constexpr u32 kCarScreensMoney = 0xE97F5CFC;
// Indexed by drive train, 0 to 2; the fourth entry is the text for all cars and serves the lot's
// filter only.
constexpr u32 kCarScreensDriveTrains[4] = {0xDC9305E5, 0xDC9338F1, 0xDC92F0A0, 0xDC92EF3D};

// Gives 0 when GetInt leaves the value untouched.
int CarScreensDalInt(int id) {
    int v = 0;
    gTheDALManager.GetInt(id, v);
    return v;
}

// A text that is not loaded becomes an empty format, so Printf is never handed a null.
const char* CarScreensFormat(u32 hash) {
    const char* f = Localize::GetLocalizedString(hash);
    return f ? f : "";
}

void CarScreensMoney(const char* package, u32 object, int value) {
    FE::String::Printf(package, object, CarScreensFormat(kCarScreensMoney), {LocArg::Int(value)});
}

} // namespace

// ---- My cars ----

void CarDatum::NotificationMessage(u32 message, FEObject*, u32, u32) {
    // Messages that are not a pad button end here. For the rest the state manager gets the car's
    // handle, which is kNoCar when the empty place was picked.
    const FEStateManager::ePadButton button = FEStateManager::TranslateFEButtonHash(message);
    if (button == FEStateManager::kNone) return;
    if (FEStateManager* root = FEStateManager::GetRoot()) root->OnOptionSelected(mCarHandle, button);
}

FeMyCarsManager::FeMyCarsManager(ScreenConstructorData* data) : ArrayScrollerMenu(data, 5, 1, true, false) {
    EnableSingleScrolling();
    for (int i = 1; i <= 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "EVENT_ICON_%d", i);
        // An image the package lacks is skipped, so the row can have fewer than five slots.
        if (FEObject* image = FE::Image::FindImage(mPackageName, name)) AddSlot(new CarSlot(image));
    }
    mAcceleration.Init(mPackageName, "ACCELERATION", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    mTopSpeed.Init(mPackageName, "TOPSPEED", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    mHandling.Init(mPackageName, "HANDLING", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Comes last, so the slots exist before the list is filled and positioned.
    Setup();
}

void FeMyCarsManager::Setup() { RefreshCarList(); }

void FeMyCarsManager::RefreshCarList() {
    // Read before ClearData, so that a refresh keeps the player's place; a negative index, with
    // nothing selected, becomes 0.
    const int position = GetCurrentIndex() >= 0 ? GetCurrentIndex() : 0;
    ClearData();
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    const DALVehicleCommands::CarTextCalls& text = DALVehicleCommands::gCarTextCalls;
    int added = 0;
    for (int i = 0; i < CarDB::kNumCarRecords; ++i) {
        const FECarRecord* car = db.GetCarByIndex(i);
        // Skips empty records, records without a handle and cars the filter does not match.
        if (car == nullptr || car->mHandle == CarDatum::kNoCar || !car->MatchesFilter(kListFilter)) continue;
        // The text hooks may be unset; the car is then still listed, with 0 for its logo or name.
        const u32 logo = text.mManuLogoHash ? text.mManuLogoHash(*car) : 0;
        const u32 name = text.mNameHash ? text.mNameHash(*car) : 0;
        AddDatum(new CarDatum(logo, car->mHandle, name, car->mHandle));
        ++added;
    }
    // With no car the row offers one empty place; picking it asks for a car.
    if (added == 0) AddDatum(new CarDatum(kPlaceholderLogo, CarDatum::kNoCar, kPlaceholderName, CarDatum::kNoCar));
    // The position is an index, not a car, so after a change in the list the same place may show
    // another car.
    SetInitialPosition(position, -1);
}

// The base class sees each message first, the refresh message included; only then is the list
// rebuilt.
void FeMyCarsManager::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
    if (message == kRefreshMessage) Setup();
}

// ---- The race-mode choice ----

FEModeSelectDialog::FEModeSelectDialog(ScreenConstructorData* data)
    : MenuScreen(data), mPackageObject(data->mPackage) {
    mInstance = this;
    FE::String::SetLanguageHash(mPackageName, 0x14D27F66, 0x83FA4A66);
}

FEModeSelectDialog::~FEModeSelectDialog() {
    // A newer dialog may have taken the pointer already, and the older one's end must not clear
    // it.
    if (mInstance == this) mInstance = nullptr;
}

// Plays the greyed look, shows the unavailable mark and switches the button off; the scripts alone
// would change only how it looks.
void FEModeSelectDialog::DisableDriftIcon() {
    FE::Object::SetScript(mPackageName, kDriftButton, FEHashUpper("Inactive"), true);
    FE::Object::SetScript(mPackageName, kDriftUnavailable, FEHashUpper("SHOW"), true);
    FE::Button::SetButtonState(mPackageName, kDriftButton, false);
}

u32 FEModeSelectDialog::ButtonOf(RaceMode mode) {
    switch (mode) {
    case RaceMode::Drift: return kDriftButton;
    case RaceMode::Drag: return kDragButton;
    case RaceMode::Speed: return kSpeedButton;
    default: return kGripButton;
    }
}

void FEModeSelectDialog::SetCurrentButton(RaceMode mode) {
    // The constructor takes the package from its data; without one there is no button to select.
    if (mPackageObject == nullptr) return;
    FE::Button::SetCurrentButton(mPackageName, ButtonOf(mode), true);
}

// ---- The car lot ----

FECarLot::FECarLot(ScreenConstructorData* data) : MenuScreen(data) {
    mInstance = this;
    // Shows the cash as soon as the lot opens; RefreshCarInfo writes the same object again with
    // the amount it is given.
    CarScreensMoney(mPackageName, FEHashUpper("CASH_DATA"), CarScreensDalInt(DALCareer::kCash));
    FE::String::SetLanguageHash(mPackageName, 0x7D5ABBC0, 0x090A1C88);
    FE::String::SetLanguageHash(mPackageName, 0x612ACF56, 0xBD60322E);
}

FECarLot::~FECarLot() {
    if (mInstance == this) mInstance = nullptr;
}

// Writes the whole panel for one car. The units option is read on each call, so a change shows at
// the next refresh. The arguments are references, but their values are used here and not kept.
void FECarLot::RefreshCarInfo(const unsigned& price, const int& cash, const unsigned& nameText,
                              const unsigned& logoTexture, const char& driveTrain,
                              const DALVehicleCommands::GetCarStats& stats) {
    const bool metric = CarScreensDalInt(kUnitsOption) != 0;
    CarScreensMoney(mPackageName, 0x281E2E87, int(price));
    CarScreensMoney(mPackageName, FEHashUpper("CASH_DATA"), cash);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("CAR_TYPE_DATA"), nameText);
    FE::Image::SetTextureHash(FE::Object::FindObject(mPackageName, 0xB270D4A5), logoTexture);
    // Both bounds matter, as the value indexes a table and a plain char may be signed. Anything
    // outside 0 to 2 leaves the previous text standing.
    if (driveTrain >= 0 && driveTrain <= 2)
        FE::String::SetLanguageHash(mPackageName, 0x8ACE2709, kCarScreensDriveTrains[int(driveTrain)]);
    // Only the last two labels, those of the acceleration times, depend on the units.
    const u32 labels[6] = {0xFE52954D, 0xDB1BC1F5, 0xFC746667, 0xC4607DD2, metric ? 0x2F7DF1B2u : 0x0D33B129u,
                           metric ? 0x3D7CE578u : 0x2F7DFA34u};
    // The six label objects have consecutive hashes, 0x7767EBC4 to 0x7767EBC9, so the index is
    // added to the first. The values below run likewise from 0x8ACE2709 to 0x8ACE270E, in the same
    // order.
    for (u32 i = 0; i < 6; ++i) FE::String::SetLanguageHash(mPackageName, 0x7767EBC4 + i, labels[i]);
    FE::String::Printf(mPackageName, 0x8ACE270A, CarScreensFormat(0x78B9E1D8),
                       {LocArg::Decimal(stats.mHorsepower), LocArg::Decimal(stats.mHorsepowerRPM)});
    // The engine speed of the torque figure is the same in both units.
    FE::String::Printf(mPackageName, 0x8ACE270B, CarScreensFormat(metric ? 0xCF4D0EE3 : 0x62B4B1C0),
                       {LocArg::Decimal(metric ? stats.mTorque * 1.3558f : stats.mTorque), LocArg::Decimal(stats.mTorqueRPM)});
    // The statistics carry the top speed in both units, so it is picked here, where torque is
    // multiplied: 100 lb-ft becomes 135.58 Nm.
    FE::String::Printf(mPackageName, 0x8ACE270C, CarScreensFormat(metric ? 0x30A6B176 : 0x199F9378),
                       {LocArg::Decimal(metric ? stats.mTopSpeedKmh : stats.mTopSpeedMph)});
    // Both times are written as they come, whichever units are set.
    FE::String::Printf(mPackageName, 0x8ACE270D, CarScreensFormat(0xDEDF6E62), {LocArg::Decimal(stats.mTime0to60)});
    FE::String::Printf(mPackageName, 0x8ACE270E, CarScreensFormat(0xDEDF6E62), {LocArg::Decimal(stats.mTime0to100)});
}

void FECarLot::SetDriveTrain(int filter) {
    // Accepts 3 as well, unlike the drive train of a single car, because a filter can stand for
    // all cars.
    if (filter >= 0 && filter <= 3) FE::String::SetLanguageHash(mPackageName, 0x7D7FFAD9, kCarScreensDriveTrains[filter]);
}
