// The cars of a race day: the cars each player brought in by hub car type,
// the car of each event's race mode, the shown car following the highlight
// after a short rest, the detuning before a career race, the damage handed
// to the race and the repair markers of custom and freestyle days.
#include "fe/career/hub_flow.h"

#include "data/dal_career.h"
#include "data/dal_hub.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "data/dal_vehicle_commands.h"
#include "fe/career/fe_hub_state.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/hub_screen.h"
#include "fe/engine/localize.h"
#include "save/fe_career.h"

namespace {

// Keeps a table of car handles by car type and player, and from it picks the car for the
// highlighted event. InitCarsBroughtIn fills the table first, as the lookups by type and by handle
// read it. An event index leads to the event's key, its mode, a car type and then a handle. A
// change of car is normally parked in mPendingCar until ProcessPendingCarChanges finds it has
// rested long enough, and ChangeCarBasedOnCarHandleImm then makes it current and stores it in the
// data layer.
constexpr int kHubEventModeId = 3057;

FE::Career::FECareer::eHubType HubCarsType(int carHubType) {
    return carHubType == 0 ? FE::Career::FECareer::kHubType0 : FE::Career::FECareer::kHubType1;
}

} // namespace

// Modes 1 to 4 become types 0 to 3, so mode 3 gives type 2; any other mode has no type of its own.
int FEHubStateManager::GetDALHubCarTypeFromDALEventModeType(int mode) {
    return mode >= 1 && mode <= 4 ? mode - 1 : kCarTypeNone;
}

int FEHubStateManager::GetVehicleCommandsRaceModeFromDalHubMode(int type) { return type >= 0 && type <= 3 ? type : 0; }

u32 FEHubStateManager::CarOfType(int type, int player) const {
    const int p = Player(player);
    if (type >= 0 && type < kCarTypes) return mCarTable[type][p];
    // "None" reads the current car, which the table's layout puts right after it.
    if (type == kCarTypeNone) return mCurrentCar[p];
    // Other types yield kNoCar, which ChangeCarBasedOnCarHandle ignores, so callers can pass the
    // result straight on.
    return kNoCar;
}

void FEHubStateManager::InitCarsBroughtIn() {
    FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    for (int p = 0; p < mNumPlayers; ++p) {
        for (int type = 0; type < kCarTypes; ++type)
            mCarTable[type][p] = career ? career->GetCarHandle(p, HubCarsType(mCarHubType), type) : kNoCar;
        mBackupCarType[p] = career ? (career->GetBackupCarType(p, HubCarsType(mCarHubType)) & 0xFF) : kCarTypeNone;
        // The backup's handle comes from the table rows filled just above, and its type is
        // range-checked before it is used as an index.
        mBackupCarHandle[p] = mBackupCarType[p] >= 0 && mBackupCarType[p] < kCarTypes ? mCarTable[mBackupCarType[p]][p] : kNoCar;
        u32 car = kNoCar;
        // Entering from the map picks the car for the selected event; otherwise the car already
        // stored for the player is kept.
        if (!mEnteringFromMap) {
            car = u32(DalInt(DALCareer::kCar, p));
        } else {
            if (career) career->ClearCustomHubDamageInfo(-1);
            const int key = DalInt(DALHub::kEventHash, mSelectedEvent);
            car = CarOfType(GetDALHubCarTypeFromDALEventModeType(DalInt(kHubEventModeId, key)), p);
        }
        // This queues the car and doesn't select it yet; mCurrentCar changes when the pending
        // changes are processed.
        ChangeCarBasedOnCarHandle(car, p, false);
    }
    mCarsBroughtIn = true;
}

int FEHubStateManager::GetCarTypeFromHandle(u32 handle, int player) const {
    // Without this test an empty table entry would match kNoCar and report a type. If one handle
    // stands under several types, the lowest type is returned.
    if (handle == kNoCar) return kCarTypeNone;
    for (int type = 0; type < kCarTypes; ++type)
        if (mCarTable[type][Player(player)] == handle) return type;
    return kCarTypeNone;
}

void FEHubStateManager::GetCarHandleAndNameHashForType(int type, int player, u32& handle, u32& nameHash) const {
    handle = CarOfType(type, player);
    const FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    nameHash = career ? career->GetCarNameHash(Player(player), HubCarsType(mCarHubType), type) : 0;
}

// The career is asked by type, not by handle, so a handle outside the table is looked up as
// kCarTypeNone.
u32 FEHubStateManager::GetCarNameHash(u32 handle, int player) const {
    const FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    return career ? career->GetCarNameHash(Player(player), HubCarsType(mCarHubType), GetCarTypeFromHandle(handle, player)) : 0;
}

u32 FEHubStateManager::GetCarManuLogoHash(u32 handle, int player) const {
    const FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    return career ? career->GetCarManuLogoHash(Player(player), HubCarsType(mCarHubType), GetCarTypeFromHandle(handle, player))
                  : 0;
}

void FEHubStateManager::ChangeCarBasedOnEventIndex(int eventIndex, int player, bool immediate) {
    const int key = DalInt(DALHub::kEventHash, eventIndex);
    const int type = GetDALHubCarTypeFromDALEventModeType(DalInt(kHubEventModeId, key));
    ChangeCarBasedOnCarHandle(CarOfType(type, player), player, immediate);
}

void FEHubStateManager::ChangeCarBasedOnCarHandle(u32 handle, int player, bool immediate) {
    if (handle == kNoCar) return;
    const int p = Player(player);
    if (immediate) {
        // Drops a change still waiting, which would otherwise replace this car a moment later.
        mPendingCar[p] = kNoCar;
        ChangeCarBasedOnCarHandleImm(handle, p, true);
        return;
    }
    // A new request overwrites the waiting one and restarts its clock, so running quickly along
    // the events loads just the car where the highlight rests.
    mPendingCar[p] = handle;
    mPendingSince[p] = Now();
}

void FEHubStateManager::ChangeCarBasedOnCarHandleImm(u32 handle, int player, bool force) {
    const int p = Player(player);
    // Selecting the current car again does nothing unless forced.
    if (!force && handle == mCurrentCar[p]) return;
    mCurrentCar[p] = handle;
    DALHubCommands::SelectCar select(force, handle, p);
    select.Execute();
    gTheDALManager.SetInt(DALCareer::kCar, int(handle), p, -1, -1);
    UpdateSwitchedToBackup(handle);
}

void FEHubStateManager::ProcessPendingCarChanges(bool force) {
    for (int p = 0; p < kPlayers; ++p) {
        if (mPendingCar[p] == kNoCar) continue;
        const float elapsed = float(Now() - mPendingSince[p]) * kSecondsPerTick;
        // The wait must be exceeded, not just reached; force skips it.
        if (!force && !(elapsed > kCarChangeDelay)) continue;
        const u32 car = mPendingCar[p];
        mPendingCar[p] = kNoCar;
        // Unforced, so a highlight that has come back to the current car's event causes no new
        // selection.
        ChangeCarBasedOnCarHandleImm(car, p, false);
    }
}

void FEHubStateManager::SetCarListAsPreview() {
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    const int key = DalInt(DALHub::kEventHash, mSelectedEvent);
    const int type = GetDALHubCarTypeFromDALEventModeType(DalInt(kHubEventModeId, key));
    u32 car = kNoCar, name = 0;
    GetCarHandleAndNameHashForType(type, 0, car, name);
    bTList<FETreeDataNode> list;
    list.AddTail(new FETreeDataNode(int(car), Localize::GetLocalizedString(name), -1, name));
    // The backup is listed second when the event's own car is also the backup car.
    if (car != kNoCar && car == mBackupCarHandle[0]) {
        u32 backup = kNoCar, backupName = 0;
        GetCarHandleAndNameHashForType(kCarTypeBackup, 0, backup, backupName);
        list.AddTail(new FETreeDataNode(int(backup), Localize::GetLocalizedString(backupName), -1, backupName));
    }
    // The list and its nodes last just for this call and are deleted right after it, so the screen
    // mustn't keep pointers to them.
    screen->SetPreview(&list);
    while (FETreeDataNode* n = list.RemoveHead()) delete n;
}

// Covers the first player's column of the table; empty entries are skipped.
void FEHubStateManager::ResetPerformanceDetuning() {
    if (gFEHubStateCalls.mResetCarDetuning == nullptr) return;
    for (int type = 0; type < kCarTypes; ++type)
        if (mCarTable[type][0] != kNoCar) gFEHubStateCalls.mResetCarDetuning(mCarTable[type][0]);
}

void FEHubStateManager::SetGOpponentCarDamageLevel(int player) {
    // Starts at zero, so a read that leaves it alone hands over no damage.
    float damage = 0.0f;
    gTheDALManager.GetFloat(DALCareer::kCurrentCarFloatDamage, damage, player, -1, -1);
    if (gFEHubCalls.mDamageToRace) gFEHubCalls.mDamageToRace(player, damage);
}

void FEHubStateManager::SetWasInHubOnAllCars() {
    if (!mCareer || mChallenge) return;
    for (int type = 0; type < kCarTypes; ++type)
        if (mCarTable[type][0] != kNoCar) gTheDALManager.SetInt(DALHub::kIsFirstHubForCar, 0, int(mCarTable[type][0]), -1, -1);
}

void FEHubStateManager::InitNumRepairMarkers() {
    if (!mEnteringFromMap) return;
    int markers = 0;
    // A custom day without a current hub falls through to the freestyle test.
    if (mCustom && gFEHubCalls.mHasCurrentHub && gFEHubCalls.mHasCurrentHub()) {
        char name[64];
        bool shared = false, noIdentifier = true;
        // If the record can't be read, both marker counts keep their earlier values.
        if (!(gFEHubCalls.mCustomHubRecord && gFEHubCalls.mCustomHubRecord(name, int(sizeof name), shared, noIdentifier, markers)))
            return;
    } else if (mFreestyle) {
        markers = DalInt(DALHub::kRepairMarkersFreeStyle);
    } else {
        return;
    }
    // The same number goes in as markers left and as the total, for every player place and not
    // just the mNumPlayers in use.
    for (int p = 0; p < kPlayers; ++p) {
        gTheDALManager.SetInt(DALCareer::kRepairMarkers, markers, p, -1, -1);
        gTheDALManager.SetInt(DALCareer::kTotalRepairMarkers, markers, p, -1, -1);
    }
}
