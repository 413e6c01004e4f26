// The development car browser on "UI_DebugCarCustomize.fng": a ride of its
// own, shown on the garage car at once, stepped through every usable vehicle
// and preset ride, the car slots with their parts and kits, and the body
// kits; the vinyl layers are edited through the tweak variables below. Only a
// development build that allows it opens it (CreateIfAllowed); its preset
// dump goes to the save store, never the disc.
#pragma once
#include "cars/data/car_part_db.h"
#include "cars/data/ride_info.h"
#include "fe/ui/fe_state_manager.h"

#include <memory>
#include <vector>

class FEDebugCarStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "UI_DebugCarCustomize.fng";
    static constexpr int kNumSlots = 165;
    static constexpr int kMemcardSave = 16;
    static constexpr KIT_TYPE kKitTypes[3] = {KIT_TYPE_STOCK, KIT_TYPE_WIDEBODY, KIT_TYPE_AUTOSCULPT};
    static constexpr const char* kKitTypeNames[3] = {"STOCK", "WIDEBODY", "AUTOSCULPT"};
    static constexpr const char* kMaterialNames[9] = {
        "MATERIAL_NONE",    "MATERIAL_CARBON",  "MATERIAL_CHROME",  "MATERIAL_MAGSILVER", "MATERIAL_UNUSED1",
        "MATERIAL_UNUSED2", "MATERIAL_UNUSED3", "MATERIAL_UNUSED4", "MATERIAL_UNUSED5"};
    // The save-store file the preset dump goes to (a name the store takes).
    static constexpr const char* kDumpFile = "PRESETS.TXT";

    // The tweaks a developer sets while the program runs (-1: none asked).
    static inline int CarDebugSetCar = -1, CarDebugSetSlot = -1, CarDebugSetPart = 0;
    static inline int VinylNumLayers = 0, VinylCurrentLayer = -1, LastVinylLayer = 0;
    static inline u32 VinylLayersChecksum = 0;

    FEDebugCarStateManager(FEStateManager* parent, int entryPoint);
    ~FEDebugCarStateManager() override;
    // Null unless the development build allows the browser (gFEGarageFlowCalls).
    static FEStateManager* CreateIfAllowed(FEStateManager* parent);
    const char* GetFlowName() const override { return "FEDebugCarStateManager"; }

    void Start() override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
    void HandlePadLeft(u32 row) override { Row(row, -1); }
    void HandlePadRight(u32 row) override { Row(row, +1); }
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleScreenTick() override;

    // The usable vehicles and presets, in order (the screen fills them).
    void SetLists(std::vector<u32> vehicles, std::vector<u32> presets);
    void SetCurrentCar(int index);
    void ScrollNextCar();
    void ScrollPrevCar();
    bool JumpToPresetRide(int index);
    void ScrollNextPresetRide();
    void ScrollPrevPresetRide();
    void JumpToCarSlot(int slot);
    void ScrollNextCarSlot();
    void ScrollPrevCarSlot();
    void JumpToFirstPart();
    void JumpToLastPart();
    void JumpToFirstKit();
    void JumpToLastKit();
    void JumpToKit(DBCarPart* part);
    void ScrollNextPart();
    void ScrollPrevPart();
    void ScrollNextKit();
    void ScrollPrevKit();
    void RefreshPartData();
    void RefreshBodyKitName();
    void ScrollBodyKitType(int direction);
    void ScrollBodyKitNumber(int direction);
    void BackupRideInfo();
    bool HasRideInfoChanged() const;
    void SaveCustomizationData();
    // The working ride's parts as preset data, into the save store; false when it cannot be written.
    bool DumpForPreset() const;

    int GetCarIndex() const { return mCarIndex; }
    int GetPresetIndex() const { return mPresetIndex; }
    int GetCurrentSlot() const { return mSlot; }
    u32 GetVehicleKey() const { return mVehicleKey; }
    RideInfo& GetWorkingRide() { return *mRide; }
    const SafeCarPart& GetSavedPart() const { return mSavedPart; }

private:
    void Row(u32 row, int direction);
    void FetchPart();
    void ShowRide();
    void RefreshWorkingRide();
    void TickVinyls();
    int CarType() const;
    void PrintValue(int row, const char* text) const;

    std::vector<u32> mPresets;  // preset ride keys
    std::vector<u32> mVehicles; // pvehicle keys
    int mKitTypeIndex = 0;
    int mKitNumber = 0;
    int mSlot = 0;
    std::unique_ptr<RideInfo> mRide;   // the ride shown and edited
    std::unique_ptr<RideInfo> mBackup; // its parts at the last backup
    u32 mPresetKey = 0;
    int mPresetIndex = -1; // -1: a plain vehicle is shown
    u32 mVehicleKey = 0;
    int mCarIndex = 0;
    SafeCarPart mSavedPart;   // what the slot keeps when the developer leaves it
    SafeCarPart mCurrentPart; // the part browsed in the slot
    int mPartCount = 0, mPartIndex = 0;
    int mKitCount = 0, mKitIndex = 0;
};
