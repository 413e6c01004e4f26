// The garage's car select: its one-placeholder list, stepping and back.
#include "fe/garage/car_select_flow.h"

#include "save/cardb/player_car_db.h"

void QRCarSelectBustedManager::SetSelectedCar(unsigned handle) {
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    mCarRecord = db.GetCarRecordByHandle(handle);
    // A free record carries the handle -1 too: it is no car.
    if (mCarRecord != nullptr && mCarRecord->IsFree()) mCarRecord = nullptr;
    mCareerRecord = mCarRecord != nullptr ? db.GetCareerRecordByHandle(mCarRecord->mCareer) : nullptr;
}

FECarSelectStateManager::FECarSelectStateManager(FEStateManager* parent, int entryPoint)
    : FEStateManager(parent, entryPoint) {
    InitFilter();
}

void FECarSelectStateManager::InitFilter() {
    if (mEntryPoint == 0) mFilter = kStockCarsFilter;
}

void FECarSelectStateManager::Start() {
    QRCarSelectBustedManager::bPlayerJustGotBusted = false;
    Push(GetCarSelectPackageName(), 0);
}

void FECarSelectStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mEntryPoint == 0) BuildCarList();
}

// The list is emptied and no car is taken into it, so the name, price and
// tier orders have nothing to sort: only the placeholder is ever listed.
bool FECarSelectStateManager::BuildCarList() {
    while (SelectableCar* e = mCars.RemoveHead()) delete e;
    mCurrent = nullptr;
    if (mCars.IsEmpty()) mCars.AddTail(new SelectableCar(kNoCar, false));
    if (mCurrent == nullptr) mCurrent = mCars.GetHead();
    mBusted.SetSelectedCar(mCurrent->mHandle);
    return mCurrent->mHandle != kNoCar;
}

void FECarSelectStateManager::ScrollCars(int direction) {
    if (mCurrent == nullptr) return;
    mCurrent = direction < 0 ? mCars.GetPrevCircular(mCurrent) : mCars.GetNextCircular(mCurrent);
    mBusted.SetSelectedCar(mCurrent->mHandle);
}

void FECarSelectStateManager::HandlePadBack() {
    if (mCurrentState == 0) Exit(kExitBackedOut, true);
}

int FECarSelectStateManager::HandleNotifySound(u32 message, int trigger) {
    for (u32 silent : kSilentMessages)
        if (message == silent) return -1;
    return trigger;
}
