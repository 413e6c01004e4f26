// The garage's car select on "FECarLot.fng", started by my cars for a slot
// without a car: its list takes no car from the player's database and always
// holds one placeholder (handle -1), so stepping changes nothing and no car
// can be chosen. Back ends it with 7.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/list.h"

class FECarRecord;
class FECareerRecord;

struct SelectableCar : public bTNode<SelectableCar> {
    SelectableCar(u32 handle, bool selected) : mHandle(handle), mSelected(selected) {}
    u32 mHandle;    // -1 for the placeholder
    bool mSelected; // false
};

// The records of the car that is current in the list; null without one.
class QRCarSelectBustedManager {
public:
    virtual ~QRCarSelectBustedManager() = default;
    void SetSelectedCar(unsigned handle);
    FECareerRecord* mCareerRecord = nullptr;
    FECarRecord* mCarRecord = nullptr;
    // Cleared by the flow; nothing sets it.
    static inline bool bPlayerJustGotBusted = false;
};

class FECarSelectStateManager : public FEStateManager {
public:
    static constexpr int kExitBackedOut = 7;
    static constexpr u32 kStockCarsFilter = 0xF0001;
    static constexpr u32 kNameSortTypes = 0x20;
    static constexpr u32 kNoCar = 0xFFFFFFFFu;
    // The package messages that play no menu sound here.
    static constexpr u32 kSilentMessages[9] = {0x5163AEE5, 0xF4B32D4D, 0x47518BB8, 0x610FB234, 0x610FB237,
                                               0x610FB238, 0x6B283007, 0xB568E469, 0xAAD55216};

    FECarSelectStateManager(FEStateManager* parent, int entryPoint);
    ~FECarSelectStateManager() override = default;
    const char* GetFlowName() const override { return "FECarSelectStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadBack() override;
    void HandlePadLeft(u32) override { ScrollCars(-1); }
    void HandlePadRight(u32) override { ScrollCars(+1); }
    void HandlePadUp() override { ScrollFilter(-1); }
    void HandlePadDown() override { ScrollFilter(+1); }
    bool HandleIsGameMode(int) const override { return false; }
    int HandleNotifySound(u32 message, int trigger) override;

    virtual const char* GetCarSelectPackageName() const { return "FECarLot.fng"; }
    // True when the current entry is a car (never, with no car taken into the list).
    virtual bool BuildCarList();
    void InitFilter();

    u32 GetFilter() const { return mFilter; }
    const bTList<SelectableCar>& GetCars() const { return mCars; }
    const SelectableCar* GetCurrent() const { return mCurrent; }
    const QRCarSelectBustedManager& GetBustedManager() const { return mBusted; }

private:
    void ScrollCars(int direction);
    void ScrollFilter(int) {} // no filter is offered at entry point 0

    u32 mFilter = 0;
    bTList<SelectableCar> mCars; // owned
    SelectableCar* mCurrent = nullptr;
    [[maybe_unused]] int mUnread = 2;
    QRCarSelectBustedManager mBusted;
};
