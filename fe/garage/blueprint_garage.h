// The blueprint garage's screen ("FECarsBlueprints.fng"): the player's cars
// one at a time, filtered by race mode, with name, logo, mode, damage, cash
// and tier; the current car's three blueprint slots; and a pop-up menu of
// actions on the selected slot. The garage flow drives it from its pad
// handlers; the screen only turns an accept on the menu into an option.
#pragma once
#include "data/dal_vehicle_commands.h"
#include "fe/garage/stat_widget.h"
#include "fe/ui/menu_screen.h"
#include "save/cardb/vehicle_commands.h"

#include <vector>

class FECarsBlueprints : public MenuScreen {
public:
    static constexpr const char* kPackage = "FECarsBlueprints.fng";
    static constexpr int kSlots = 3, kMaxMenuItems = 5, kAllModes = 4, kKeepFilter = -2;
    static constexpr u32 kEmptySlotText = 0xAEE31E40;
    // Cars whose blueprints may not be edited.
    static constexpr u32 kNoEditCars[2] = {0x949D39B4, 0xFA42AB55};
    enum Option : u32 { kOptionEdit = 0, kOptionSummary = 1, kOptionCopy = 2, kOptionCopyOnly = 3, kOptionActivate = 4 };

    struct MenuItem {
        u32 mOption = 0;
        bool mEnabled = false;
    };

    explicit FECarsBlueprints(ScreenConstructorData* data);
    ~FECarsBlueprints() override;

    int GetNumCars() const { return mCarCount; }
    DALVehicleCommands::CarInfo GetSelectedCar() const;
    const DALBlueprintInfo& GetBlueprint(int i) const { return mBlueprints[i >= 0 && i < kSlots ? i : 0]; }
    int GetNumBlueprints() const;
    int GetFirstInactiveBlueprintIndex() const;
    // Downloaded blueprints are not offered: both stay false.
    bool IsDownloadedBlueprint() const { return false; }
    bool IsMaxDLCBlueprints() const { return false; }

    void ShowCarType(const DALVehicleCommands::CarInfo& info);
    void SetCarFilter(int filter, unsigned selectHandle);
    void ScrollCarFilter(int direction);
    void ScrollCar(int direction);
    void ScrollBlueprint(int direction);
    void ScrollMenu(int direction);
    void SetMenuVisible(bool visible);
    void RefreshBlueprintList(int slot);
    void SetApplyBlueprintMode(bool on);
    void SetDamageLevel(int level);
    void SetCarRepairText();
    void SetCarSellText();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    int GetCarFilter() const { return mCarFilter; }
    int GetCurrentCar() const { return mCurrentCar; }
    int GetSelectedBlueprint() const { return mSelectedBlueprint; }
    bool IsMenuVisible() const { return mMenuVisible; }
    int GetMenuCursor() const { return mMenuCursor; }
    int GetMenuItemCount() const { return mMenuItemCount; }
    const MenuItem& GetMenuItem(int i) const { return mMenuItems[i >= 0 && i < kMaxMenuItems ? i : 0]; }
    // The garage flow may grey an item; accepting it then does nothing.
    void SetMenuItemEnabled(int i, bool enabled) {
        if (i >= 0 && i < mMenuItemCount) mMenuItems[i].mEnabled = enabled;
    }

    static FECarsBlueprints* sInstance;
    static FECarsBlueprints* sInstance2;

private:
    void UpdateCarList(unsigned selectHandle);
    void TraceCarList() const;
    void UpdateCarDisplay();
    void UpdateBlueprintList();
    void UpdateBlueprintDisplay();
    void UpdateStats();
    void UpdateMenuList();
    void UpdateMenuDisplay();
    void UpdateHelpbars();
    void AddMenuItem(u32 option, u32 text);

    int mCarCount = 0;
    std::vector<DALVehicleCommands::CarInfo> mCars;
    DALBlueprintInfo mBlueprints[kSlots] = {};
    DALVehicleCommands::CarInfo mCarType;
    int mCarFilter = kAllModes;
    int mCurrentCar = 0;
    int mSelectedBlueprint = 0;
    bool mMenuVisible = false;
    int mMenuCursor = 0;
    int mMenuItemCount = 0;
    u32 mEmptySlotText = kEmptySlotText;
    MenuItem mMenuItems[kMaxMenuItems];
    FECustomizeStatsWidget mStats;
};
