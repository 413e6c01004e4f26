// The race day's repairs: the repair screen filled with the repair player's
// cars, costs and markers, and a repair paid by a marker or by cash.
#include "fe/career/hub_flow.h"

#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "fe/career/hub_internal.h"
#include "fe/career/hub_repair.h"
#include "fe/career/hub_screen.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"

namespace {

// The split-screen titles are indexed by the player number.
constexpr u32 kRepairTitle = 0xA59D8F56, kRepairForcedSubtitle = 0x52BD24C4, kRepairSplitSubtitle = 0x92CA055D,
              kRepairSplitTitle[2] = {0x7B070984, 0x7B070985};

int RepairDal(int id, int a1 = -1, int a2 = -1) {
    int v = 0;
    gTheDALManager.GetInt(id, v, a1, a2, -1);
    return v;
}

} // namespace

// Rebuilds the screen's data from the career values and then shows it. It runs again after each
// repair, so it has to start from nothing.
void FEHubStateManager::InitRepairCarsScreen() {
    FeForcedCarRepairScreen* screen = FeForcedCarRepairScreen::mInstance;
    if (screen == nullptr) return;
    const int p = Player(mRepairPlayer);
    FeForcedCarRepairScreen::Data& d = screen->GetData();
    // Resets the count, the total cost and all the rows; without it a second fill would append to
    // the first.
    d = FeForcedCarRepairScreen::Data{};
    d.mCash = RepairDal(DALCareer::kCash);
    d.mRepairMarkers = RepairDal(DALCareer::kRepairMarkers, p);
    d.mTotalRepairMarkers = RepairDal(DALCareer::kTotalRepairMarkers, p);
    // Types with no car are skipped, so a row's number is not its car type. Filling stops at
    // kRows.
    for (int type = 0; type < kCarTypes && d.mCount < FeForcedCarRepairScreen::kRows; ++type) {
        const u32 car = mCarTable[type][p];
        if (car == kNoCar) continue;
        u32 handle = 0, name = 0;
        GetCarHandleAndNameHashForType(type, p, handle, name);
        const int level = RepairDal(DALCareer::kCarDamageLevel, int(car), p);
        FeForcedCarRepairScreen::Car& row = d.mCars[d.mCount++];
        row.mName = name;
        // A level outside 0 to 3 counts as intact, which keeps the row in the range the damage
        // bars accept.
        row.mLevel = level >= 0 && level <= 3 ? level : 0;
        // Holds the car table's value, not the handle looked up above; the repair passes it back
        // to clear the damage.
        row.mHandle = car;
        // Cash costs are read only in a career outside a challenge; elsewhere the row costs 0.
        row.mCost = mCareer && !mChallenge ? RepairDal(DALCareer::kCarDamageCost, int(car)) : 0;
        d.mTotalCost += row.mCost;
        // An intact car keeps both payment flags false, so no callout offers a repair for it.
        if (row.mLevel == 0) continue;
        row.mCanPayCash = mCareer && d.mCash >= row.mCost;
        // A wreck, level 3, takes a total-repair marker; levels 1 and 2 take an ordinary one.
        row.mCanUseMarker = row.mLevel == 3 ? d.mTotalRepairMarkers >= 1 : d.mRepairMarkers >= 1;
    }
    d.mTitle = kRepairTitle;
    // Entry mode 1 comes first: in split screen it keeps the common title and shows its own
    // subtitle.
    if (mEntryMode == 1) {
        d.mSubtitle = kRepairForcedSubtitle;
    } else if (mSplitScreen) {
        d.mSubtitle = kRepairSplitSubtitle;
        d.mTitle = kRepairSplitTitle[p];
    }
    // The hiding comes before the refresh, which reads the flag that HideCashElements sets.
    if (!mCareer) screen->HideCashElements();
    if (mSplitScreen) screen->HideTotalRepairMarkers();
    screen->RefreshDisplay();
}

// Pays for the highlighted car, clears its damage and refills the screen. An intact car costs
// nothing and only has the opponent car's level set.
void FEHubStateManager::RepairFromMainRepairScreen(int paidWith) {
    FeForcedCarRepairScreen* screen = FeForcedCarRepairScreen::mInstance;
    if (screen == nullptr || screen->GetData().mCount == 0) return;
    const int p = Player(mRepairPlayer);
    const FeForcedCarRepairScreen::Car car = screen->Highlighted();
    if (car.mLevel == 0) {
        SetGOpponentCarDamageLevel(p);
        return;
    }
    // Relies on the flags of the last fill, so a payment they don't allow leaves the markers, the
    // cash and the car untouched.
    if ((paidWith == kRepairUsingCash && !car.mCanPayCash) || (paidWith == kRepairUsingMarker && !car.mCanUseMarker)) return;
    FESound::Play(1);
    if (paidWith == kRepairUsingMarker) {
        gTheDALManager.IncrementInt(car.mLevel == 3 ? DALCareer::kTotalRepairMarkers : DALCareer::kRepairMarkers, -1, p);
    } else {
        gTheDALManager.IncrementInt(DALCareer::kCash, -car.mCost);
        DALOnlineCommands::SendRVarCareerRepairCosts costs(car.mCost);
        costs.Execute();
    }
    gTheDALManager.SetInt(DALCareer::kCarDamageLevel, 0, int(car.mHandle), p, -1);
    FEHubScreen* hub = Screen();
    // The hub shows the player's current car, so its damage changes only when that is the car
    // repaired.
    if (hub && car.mHandle == u32(RepairDal(DALCareer::kCar, p))) hub->UpdateDamageLevel(0, p);
    if (hub && mCareer)
        if (FEObject* cash = HubFE::Find(hub->GetPackageName(), HubFE::Hash("CASH_DATA"))) {
            const char* format = Localize::GetLocalizedString(0xE97F5CFC);
            FE::String::Printf(cash, format ? format : "{0:d}", {FE::String::LocArg::Int(RepairDal(DALCareer::kCash))});
        }
    SetGOpponentCarDamageLevel(p);
    // Comes last, so the refill reads the reduced cash or markers and works out anew what each row
    // can afford. The highlight returns to row 1.
    InitRepairCarsScreen();
}
