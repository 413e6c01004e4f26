// The car lot: its lists by drive train, stepping, buying and the dialogs.
#include "fe/garage/car_lot_flow.h"

#include "cars/data/ride_info.h"
#include "data/dal_career.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/garage/garage_car_screens.h"
#include "fe/garage/garage_flow_calls.h"
#include "fe/garage/garage_main.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/bstring.h"
#include "platform/os_report.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_stats.h"
#include "save/user_profile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using DALVehicleCommands::RaceMode;

// Runs the car lot as a state machine: the pad, button and screen handlers look at mCurrentState
// to decide what an input means. The first lot screen builds the lists once, and stepping or
// filtering then moves mCurrent or swaps mShown and redraws through ShowCurrentCar, which also
// sets the mPrice and mLocked that buying relies on. Accept checks the car limit, then a held
// marker, then cash, and leads through dialogs to the race-mode choice, where Purchase makes the
// car, takes payment and starts customisation. Photo mode and customisation run as child flows,
// and their end comes back through HandleChildFlowDone.
FECarLotStateManager* FECarLotStateManager::sInstance = nullptr;

// An installed hook supplies the customisation flow. Without one the child is an FEExitAtOnceFlow,
// and the handle and both flags go unused.
FEStateManager* FEGarageCreateCustomize(FEStateManager* parent, u32 handle, bool fromCarLot, bool fromGarageHub) {
    if (gFEGarageFlowCalls.mCreateCustomize)
        return gFEGarageFlowCalls.mCreateCustomize(parent, handle, fromCarLot, fromGarageHub);
    return new FEExitAtOnceFlow(parent, 0, "FECustomizeStateManager");
}

namespace {

int CarLotDalInt(int id, int a1 = -1) {
    // Starts at 0 because the result of GetInt is not looked at: if it writes nothing, callers
    // read 0.
    int v = 0;
    gTheDALManager.GetInt(id, v, a1);
    return v;
}

// The free-car markers held (the data-access int tells only whether any are).
int CarLotMarkers() {
    DALGameSource* game = DALGame::GetSource();
    return game != nullptr ? game->NumMarkers(FECarLotStateManager::kFreeCarMarker) : 0;
}

// Treats a record marked free like a missing one, so callers need only a single null test.
FECarRecord* CarLotRecord(u32 handle) {
    FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(handle);
    return car != nullptr && !car->IsFree() ? car : nullptr;
}

bool CarLotHasProfile() { return UserProfile::Get() != nullptr; }

const char* CarLotManufacturer(u32 handle) {
    if (gFEGarageFlowCalls.mManufacturerName) {
        const char* name = gFEGarageFlowCalls.mManufacturerName(handle);
        // A null name from the hook becomes an empty string, because SortByManufacturer passes the
        // result straight to bStrCmp.
        return name != nullptr ? name : "";
    }
    const FECarRecord* car = CarLotRecord(handle);
    return car != nullptr ? car->GetManufacturerName() : "";
}

// Unless a hook answers, the tier is worked out on a temporary ride of the car's type with stock
// parts, and for Grip whatever race mode the buyer picks later.
int CarLotTier(const FECarRecord& car) {
    if (gFEGarageFlowCalls.mCarTier) return gFEGarageFlowCalls.mCarTier(car.mHandle);
    auto ride = std::make_unique<RideInfo>(); // too big for the stack
    ride->Init(car.GetType(), CarRenderUsage(0), 0, 0, 0, nullptr);
    ride->SetStockParts();
    DALVehicleCommands::GetTierForCustomizableCar tier(ride.get(), car.mVehicleKey, RaceMode::Grip);
    tier.Execute();
    return tier.mTier;
}

void CarLotCam(const char* take) {
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->PlayICECam(take);
}

u32 CarLotH(const char* name) { return FEHashUpper(name); }

// Once per run of the program the garage car's drawing is switched on here.
bool sCarLotRenderingChecked = false;

} // namespace

FECarLotStateManager::FECarLotStateManager(FEStateManager* parent, int entryPoint) : FEStateManager(parent, entryPoint) {
    CarLotCam("FEICECAM_CAM5");
    sInstance = this;
}

FECarLotStateManager::~FECarLotStateManager() {
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->ShowRandomCar();
    // Cleared only while it still points here, so a manager constructed before this one is
    // destroyed keeps its own entry.
    if (sInstance == this) sInstance = nullptr;
}

// The state is still kStatePhotoMode when HandleChildFlowDone calls this after photo mode. Pushing
// the lot under that state makes HandleScreenConstructed restore the view instead of building the
// lists.
void FECarLotStateManager::Start() { Push(kPackage, mCurrentState == kStatePhotoMode ? kStatePhotoMode : kStateLot); }

bool FECarLotStateManager::SortByManufacturer(const Car& a, const Car& b) {
    if (!CarLotHasProfile() || CarLotRecord(a.mHandle) == nullptr || CarLotRecord(b.mHandle) == nullptr) return false;
    return bStrCmp(CarLotManufacturer(a.mHandle), CarLotManufacturer(b.mHandle)) < 0;
}

// RaceMode::Any doubles as "not a mode button", which HandleButtonPressed tests before it buys.
RaceMode FECarLotStateManager::GetButtonPressed(u32 button) {
    switch (button) {
    case FEModeSelectDialog::kGripButton: return RaceMode::Grip;
    case FEModeSelectDialog::kDriftButton: return RaceMode::Drift;
    case FEModeSelectDialog::kDragButton: return RaceMode::Drag;
    case FEModeSelectDialog::kSpeedButton: return RaceMode::Speed;
    default: return RaceMode::Any;
    }
}

// The range check also covers an empty list, where index 0 is already out of range. The pointer
// leads into mShown, so it must not be kept across StepFilter, which replaces that vector.
const FECarLotStateManager::Car* FECarLotStateManager::GetShownCar() const {
    return mCurrent >= 0 && mCurrent < int(mShown.size()) ? &mShown[size_t(mCurrent)] : nullptr;
}

// Filter 3 and any value outside 0 to 2 give the full list, so mByDriveTrain is never indexed out
// of bounds.
const std::vector<FECarLotStateManager::Car>& FECarLotStateManager::ListOf(int filter) const {
    return filter >= 0 && filter < kAllDriveTrains ? mByDriveTrain[filter] : mAll;
}

// ---- Building and showing ----

void FECarLotStateManager::BuildLot() {
    // Set before the early return below, so a build without a profile counts as done too.
    mBuilt = true;
    DALVehicleCommands::GetStockCars stock;
    if (gFEGarageFlowCalls.mStockCars) gFEGarageFlowCalls.mStockCars(stock.mCars);
    else gTheDALManager.HandleCommand(&stock, -1);
    // Cars without a record are dropped before the sort, which then orders
    // by name alone (a strict order); cars of one maker keep no defined order.
    std::erase_if(stock.mCars, [](const Car& car) { return CarLotRecord(car.mHandle) == nullptr; });
    std::sort(stock.mCars.begin(), stock.mCars.end(), &SortByManufacturer);
    if (!CarLotHasProfile()) return;
    for (const Car& car : stock.mCars) {
        // A car with a drive train outside 0 to 2 is reachable only through the full list; the
        // check keeps the array index valid.
        if (car.mDriveTrain >= 0 && car.mDriveTrain < kAllDriveTrains) mByDriveTrain[car.mDriveTrain].push_back(car);
        mAll.push_back(car);
    }
    mFilter = kAllDriveTrains;
    if (FECarLot::mInstance) FECarLot::mInstance->SetDriveTrain(mFilter);
    mShown = mAll;
    ShowCurrentCar();
}

// The price comes from mPrice, not from the car passed in, so mPrice must be set for that car
// first. Cash is whatever amount the caller hands over.
void FECarLotStateManager::RefreshLotScreen(const Car& car, int cash) const {
    if (FECarLot::mInstance == nullptr) return;
    DALVehicleCommands::GetCarStats stats(car.mHandle);
    gTheDALManager.HandleCommand(&stats, -1);
    const unsigned price = unsigned(mPrice);
    const char driveTrain = char(car.mDriveTrain);
    FECarLot::mInstance->RefreshCarInfo(price, cash, car.mNameHash, car.mManuLogoHash, driveTrain, stats);
}

// Brings the screen, the garage scene, mPrice and mLocked in line with the car at mCurrent.
// Everything that changes the index or the list has to call this afterwards, or accept would judge
// the new car by the old price and lock.
void FECarLotStateManager::ShowCurrentCar() {
    FECarLot* screen = FECarLot::mInstance;
    const Car* car = GetShownCar();
    FECarRecord* record = car != nullptr ? CarLotRecord(car->mHandle) : nullptr;
    if (screen == nullptr || !CarLotHasProfile() || record == nullptr) {
        // An empty drive-train list shows no car: the garage drops the last one.
        if (car == nullptr && FeGarageMain::spInstance) FeGarageMain::spInstance->CancelCarLoad();
        return;
    }
    const char* package = screen->GetPackageName();
    FE::Object::SetScript(package, CarLotH("MODE_ICON_DRIFT"), CarLotH(car->mDriveTrain == 1 ? "INACTIVE" : "ACTIVE"), true);
    if (FeGarageMain* garage = FeGarageMain::spInstance) {
        if (garage->GetCarState() != 1) garage->CancelCarLoad();
        garage->SetRideInfo(car->mHandle, BLUEPRINT_0);
        if (!sCarLotRenderingChecked) {
            sCarLotRenderingChecked = true;
            if (!garage->IsCarRendering()) garage->EnableCarRendering();
        }
    }
    // Must come before RefreshLotScreen below, which reads mPrice.
    mPrice = car->mCost;
    char tier[32];
    std::snprintf(tier, sizeof tier, "CAR_TIER_%d", CarLotTier(*record));
    // The image object is looked up as CAR_TIER_1 whatever the tier; only its texture changes.
    // Tier 3, for example, puts the texture CAR_TIER_3 on that same object.
    FE::Image::SetTextureHash(FE::Image::FindImage(package, "CAR_TIER_1"), bStringHash(tier));
    // Kept for HandlePadAccept, which refuses a locked car without looking up its record again.
    mLocked = !record->IsUnlocked();
    FE::Object::SetVisibility(FE::Object::FindObject(package, CarLotH("HELP_SELECT_GROUP_1")), !mLocked);
    FE::Object::SetScript(package, CarLotH("LOCK_ICON"), CarLotH(mLocked ? "SHOW" : "HIDE"), true);
    RefreshLotScreen(*car, CarLotDalInt(DALCareer::kCash));
    if (sTrace) {
        const char* name = Localize::GetLocalizedString(car->mNameHash);
        OSReport("fe: car lot: car %d of %d, drive-train filter %d, drive train %d, price %d, %s: \"%s\"\n", mCurrent + 1,
                 int(mShown.size()), mFilter, car->mDriveTrain, mPrice, mLocked ? "locked" : "unlocked",
                 name != nullptr ? name : "");
    }
    const char* count = Localize::GetLocalizedString(kTextCount);
    // The index counts from 0 and the display from 1: mCurrent 0 in a list of 12 is given as 1 and
    // 12.
    FE::String::Printf(package, CarLotH("NUMBER_OF_DATA"), count ? count : "",
                       {FE::String::LocArg::Int(mCurrent + 1), FE::String::LocArg::Int(int(mShown.size()))});
}

void FECarLotStateManager::HandleScreenConstructed(MenuScreen*) {
    switch (mCurrentState) {
    case kStateLot:
        // BuildLot appends to the lists without clearing them, so running it again would list
        // every car twice.
        if (!mBuilt) BuildLot();
        return;
    case kStatePhotoMode:
        // The lot screen has been constructed anew, while mFilter, mShown and mCurrent have lived
        // on in this manager. They are put back on the screen, so the player returns to the car
        // that was photographed.
        if (FECarLot::mInstance) FECarLot::mInstance->SetDriveTrain(mFilter);
        ShowCurrentCar();
        // Back to kStateLot, since stepping, accept and back test for that state and would ignore
        // the pad under kStatePhotoMode.
        ChangeState(kStateLot);
        return;
    case kStateModeSelect: SetUpModeSelect(); return;
    default: return;
    }
}

// ---- Stepping ----

void FECarLotStateManager::StepCar(int direction) {
    const int n = int(mShown.size());
    // Wraps at both ends. The second + n is needed because % keeps the sign in C++: with 5 cars,
    // stepping left from 0 gives -1 % 5 = -1, then -1 + 5 = 4, the last car. An empty list skips
    // the line, which would otherwise divide by zero.
    if (n > 0) mCurrent = ((mCurrent + direction) % n + n) % n;
    ShowCurrentCar();
    FESound::Play(direction < 0 ? kSoundLeft : kSoundRight);
}

void FECarLotStateManager::StepModeButton(int sound, int endSound) {
    if (FEModeSelectDialog::mInstance == nullptr) return;
    const FEObject* current = FE::Button::GetCurrentButton(FEModeSelectDialog::mInstance->GetPackageName());
    const u32 hash = current != nullptr ? current->mNameHash : 0;
    // The same button as last time means the press moved nothing, so the end sound plays.
    // SetUpModeSelect stores the starting button, which makes the first press compare correctly.
    if (hash == mModeButton) {
        FESound::Play(endSound);
        return;
    }
    FESound::Play(sound);
    mModeButton = hash;
}

void FECarLotStateManager::HandlePadLeft(u32) {
    if (mCurrentState == kStateLot) StepCar(-1);
    else if (mCurrentState == kStateModeSelect) StepModeButton(kSoundLeft, kSoundLeftEnd);
}

void FECarLotStateManager::HandlePadRight(u32) {
    if (mCurrentState == kStateLot) StepCar(+1);
    else if (mCurrentState == kStateModeSelect) StepModeButton(kSoundRight, kSoundRightEnd);
}

void FECarLotStateManager::StepFilter(int filter, int sound) {
    mFilter = filter;
    mShown = ListOf(filter);
    // The old index may lie past the end of the new list: index 9 means nothing in a list of 6. It
    // has to be reset before ShowCurrentCar reads it.
    mCurrent = 0;
    if (FECarLot::mInstance) FECarLot::mInstance->SetDriveTrain(mFilter);
    FESound::Play(sound);
    ShowCurrentCar();
}

// The left trigger walks 0, 1, 2, all; the right trigger back.
void FECarLotStateManager::HandleLTrigger() { StepFilter((mFilter + 1) % (kAllDriveTrains + 1), kSoundPrevFilter); }
// Adding 3 modulo 4 steps back by one without going negative: 0 becomes 3 (all), 3 becomes 2.
void FECarLotStateManager::HandleRTrigger() { StepFilter((mFilter + kAllDriveTrains) % (kAllDriveTrains + 1), kSoundNextFilter); }

// ---- Buying ----

void FECarLotStateManager::HandlePadAccept() {
    if (mCurrentState != kStateLot) return;
    // Both tests are needed: an empty list leaves mLocked at the value of the car shown before it.
    if (mLocked || GetShownCar() == nullptr) {
        FESound::Play(kSoundRefused);
        return;
    }
    DALVehicleCommands::MaximumPurchasedCarsReached most;
    gTheDALManager.HandleCommand(&most, -1);
    if (most.mReached) {
        ShowDialog(kStateMaxCars);
        FESound::Play(kSoundRefused);
        return;
    }
    if (CarLotDalInt(DALRewards::kHasPlayerMarker, kFreeCarMarker) == 0) {
        // Set on this path too, because mPayWithCash may still hold the answer from an earlier
        // marker question.
        mPayWithCash = true;
        // A price equal to the cash is affordable; with 30000 in cash, a car at 30000 passes and
        // one at 30001 does not.
        if (mPrice > CarLotDalInt(DALCareer::kCash)) ShowDialog(kStateNoCash);
        else Push(kModeSelectPackage, kStateModeSelect);
    } else {
        ShowDialog(kStateMarkerQuestion);
    }
    FESound::Play(kSoundAccept);
}

// An open dialog is switched for the mode select, while from the lot itself the mode select is
// pushed.
void FECarLotStateManager::OpenModeSelect(bool fromDialog) {
    if (fromDialog) SwitchForward(kModeSelectPackage, kStateModeSelect, 1);
    else Push(kModeSelectPackage, kStateModeSelect);
}

void FECarLotStateManager::SetUpModeSelect() {
    FEModeSelectDialog* dialog = FEModeSelectDialog::mInstance;
    const Car* car = GetShownCar();
    if (dialog == nullptr || car == nullptr) return;
    const char* package = dialog->GetPackageName();
    // Drift is offered only for drive train 1. The other cars get the drift icon disabled, and
    // Grip is the starting button for all of them.
    if (car->mDriveTrain == 1) {
        FE::Object::SetScript(package, FEModeSelectDialog::kDriftButton, CarLotH("UNHIGHLIGHT"), true);
        FE::Object::SetScript(package, FEModeSelectDialog::kDriftUnavailable, CarLotH("HIDE"), true);
        FE::Button::SetButtonState(package, FEModeSelectDialog::kDriftButton, true);
    } else {
        dialog->DisableDriftIcon();
    }
    dialog->SetCurrentButton(RaceMode::Grip);
    const FEObject* current = FE::Button::GetCurrentButton(package);
    mModeButton = current != nullptr ? current->mNameHash : 0;
}

// Affordability is not checked again here: HandlePadAccept or HandleButtonPressed must already
// have compared mPrice with the cash and set mPayWithCash.
void FECarLotStateManager::Purchase(u32 button) {
    const Car* car = GetShownCar();
    if (car == nullptr) return;
    // Both amounts are read before payment. The new balance is computed from this cash, so 50000
    // less a price of 32000 stores 18000, and the trace prints them as the values before the
    // purchase.
    const int cash = CarLotDalInt(DALCareer::kCash), markers = CarLotMarkers();
    // The car is made first: a refused car (the database full) costs nothing.
    DALVehicleCommands::CreateCustomizableCar create(car->mHandle, GetButtonPressed(button));
    gTheDALManager.HandleCommand(&create, -1);
    if (create.mHandle == 0) {
        FESound::Play(kSoundRefused);
        PopBack(kStateLot);
        return;
    }
    if (mPayWithCash) {
        gTheDALManager.SetInt(DALCareer::kCash, cash - mPrice);
    } else {
        DALRewardsCommands::DL_RW_UtilizePlayerMarker use(kFreeCarMarker);
        gTheDALManager.HandleCommand(&use, -1);
    }
    RefreshLotScreen(*car, cash);
    if (sTrace)
        OSReport("fe: car lot: bought car %08x, drive train %d, race mode %d, paid with %s; cash %d to %d, "
                 "free-car markers %d to %d\n",
                 unsigned(create.mHandle), car->mDriveTrain, int(GetButtonPressed(button)),
                 mPayWithCash ? "cash" : "a free-car marker", cash, CarLotDalInt(DALCareer::kCash), markers,
                 CarLotMarkers());
    // Customisation gets the handle of the newly made car, not that of the stock car on show. The
    // state kStateCustomize is what later tells HandleChildFlowDone to end the lot.
    SwitchChildManager(FEGarageCreateCustomize(this, create.mHandle, true, false), kStateCustomize, 2);
    FESound::Play(kSoundAccept);
}

void FECarLotStateManager::HandleButtonPressed(u32 hash) {
    switch (mCurrentState) {
    case kStateMarkerQuestion:
        // Only this button spends the marker; any other hash in this state counts as paying with
        // cash.
        if (hash == FEDialogScreen::GetButtonHash(1)) {
            mPayWithCash = false;
            OpenModeSelect(true);
            return;
        }
        mPayWithCash = true;
        // HandlePadAccept skips the cash check when a marker is held, so it is made here once the
        // player has chosen cash.
        if (mPrice > CarLotDalInt(DALCareer::kCash)) SwitchDialogForward(kStateNoCash);
        else OpenModeSelect(true);
        return;
    case kStateMaxCars:
    case kStateNoCash: PopForward(kStateLot); return;
    case kStateModeSelect:
        if (GetButtonPressed(hash) != RaceMode::Any) Purchase(hash);
        return;
    default: return;
    }
}

void FECarLotStateManager::HandleShowDialog() {
    switch (mCurrentState) {
    case kStateMaxCars: {
        // Asked again because the text needs the limit itself, and HandlePadAccept kept nothing
        // from its own query.
        DALVehicleCommands::MaximumPurchasedCarsReached most;
        gTheDALManager.HandleCommand(&most, -1);
        const char* format = Localize::GetLocalizedString(kTextMaxCars);
        char text[256];
        FE::String::LocSNPrintf(text, int(sizeof text), format ? format : "", {FE::String::LocArg::Int(most.mLimit)});
        FEDialogScreen::ShowOk(text);
        return;
    }
    case kStateNoCash: FEDialogScreen::ShowOk(Localize::GetLocalizedString(kTextNoCash)); return;
    case kStateMarkerQuestion:
        FEDialogScreen::ShowDialog(kTextMarkerQuestion, 2, kButtonKeepMarker, kButtonUseMarker, 0, true);
        return;
    default: return;
    }
}

// ---- Photo mode, back and the children ----

void FECarLotStateManager::HandlePadButton(int button) {
    const Car* car = GetShownCar();
    // Photo mode opens only from the lot and only with a car shown, since the child flow is given
    // that car's handle.
    if (button != 4 || mCurrentState != kStateLot || car == nullptr) return;
    SwitchChildManager(new FEPhotoModeStateManager(this, FEPhotoModeStateManager::kEntryShowcase, car->mHandle),
                       kStatePhotoMode, 1);
    FESound::Play(kSoundPhoto);
}

void FECarLotStateManager::HandlePadBack() {
    if (mCurrentState == kStateLot) {
        CarLotCam("FEICECAM_CAM5BCK");
        Exit(true);
        FESound::Play(kSoundBack);
        return;
    }
    // Relies on the enum order: the mode select and the three dialogs are the contiguous states 1
    // to 4. Customisation (6) and photo mode (7) fall outside, so back does nothing here while a
    // child flow runs.
    if (mCurrentState >= kStateModeSelect && mCurrentState <= kStateMarkerQuestion) {
        PopBack(kStateLot);
        FESound::Play(kSoundBack);
    }
}

// Photo mode leads back to the lot through Start, while the end of customisation also ends the
// lot. The child's exit code makes no difference.
void FECarLotStateManager::HandleChildFlowDone(int) {
    if (mCurrentState == kStatePhotoMode) Start();
    else if (mCurrentState == kStateCustomize) Exit(true);
}
