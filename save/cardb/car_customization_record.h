// What an owned car carries of its customisation: three blueprints (each a
// packed VehicleCustomizations), the body kits it owns and has fitted, the
// paint swatch steps the garage shows, and the lock, use and tier marks.
// Building a ride from a blueprint goes through the save layer's
// FECustomizationRecord, the part the car code reads.
#pragma once
#include "data/dal_blueprint_stats.h"
#include "save/cardb/car_records.h"

#include <cstring>

class RideInfo;
namespace Attrib::Gen {
class pvehicle;
}

struct FEPaintSV {
    u8 mS = 0;
    u8 mV = 0;
};

class FECarCustomizationRecord {
public:
    static constexpr int kNumBlueprints = 3;
    static constexpr int kNumKitTypes = 4;
    static constexpr int kNumPaintSlots = VehicleCustomizations::kNumPaintSlots;

    FECarCustomizationRecord() { Default(nullptr); }

    // The pool gets the owned-part list back (none: the list is dropped).
    void Default(FEPartPool* pool);
    void Release(FEPartPool* pool) {
        Default(pool);
        mHandle = CarDB::kNoHandle;
    }
    void SetHandle(u8 h) { mHandle = h; }
    u8 GetHandle() const { return mHandle; }
    bool IsFree() const { return mHandle == CarDB::kNoHandle; }

    void SetCarType(int type);
    int GetCarType() const { return mCarType; }
    void SetMode(int mode);
    int GetMode() const { return mBlueprints[0].mBlueprintType; }

    bool SetActiveBlueprint(int n);
    int GetActiveBlueprint() const { return mActive; }
    bool SetBlueprintLocked(int n, bool on);
    bool GetBlueprintLocked(int n) const { return n >= 0 && n < kNumBlueprints && mLocked[n] != 0; }
    bool IsBlueprintUsed(int n) const { return n >= 0 && n < kNumBlueprints && mUsed[n] != 0; }
    void SetBlueprintUsed(int n, bool on) {
        if (n >= 0 && n < kNumBlueprints) mUsed[n] = on ? 1 : 0;
    }
    bool ClearBlueprint(int n);
    // Stock parts for the record's car type; the mode the record had stays.
    bool SetBlueprintToStock(int n);
    // The same from a ride the caller built (none: the blueprint is only cleared).
    bool SetBlueprintToStockFast(int n, const RideInfo* ride);

    // Tier byte n (0-2): the car's performance tier + 1 for the record's
    // mode, of the vehicle as the blueprint builds it; n outside 0-2 is ignored.
    void UpdateBlueprintTier(int n, Attrib::Gen::pvehicle& vehicle);
    void UpdateBlueprintTier(int n, u32 vehicleKey);
    // All three with one ride; with copySecond blueprint 2 takes blueprint 1's.
    void UpdateBlueprintTier(u32 vehicleKey, bool copySecond);
    int GetBlueprintTier(int n) const { return n >= 0 && n < kNumBlueprints ? mTier[n] : 0; }

    bool IsBodykitInstalled(int n, int type, u32 kit) const;
    bool SetBodykitInstalled(int n, int type, u32 kit);
    bool GetInstalledBodykit(int n, int& type, u32& kit) const;
    bool AddBodykitToInventory(int type, u32 kit);
    bool IsBodykitInInventory(int type, u32 kit) const;

    // Swatch steps: saturation 1 - S / 13, value 1 - V / 8.
    void GetPaintSV(int n, int i, u8& s, u8& v) const;
    void SetPaintSV(int n, int i, u8 s, u8 v);

    bool SetSculptZoneAmount(int n, int zone, int control, float amount);
    float GetSculptZoneAmount(int n, int zone, int control) const;

    // The part joins the record's owned-part list in the active database's
    // pool, with its paintable bit; false when the part database does not
    // know the part for the record's car type, or the pool is full.
    bool AddPartToInventory(int slot, const DBCarPart* part);
    bool IsPartInInventory(const DBCarPart* part) const;

    void SetFastVinyl(bool on) { mFastVinyl = on ? 1 : 0; }
    bool IsFastVinyl() const { return mFastVinyl != 0; }

    // False, ride untouched, without a ride, for a blueprint outside 0-2 or
    // when the car code refuses the blueprint.
    bool WriteRecordIntoRide(int n, RideInfo* ride) const;
    void WriteRideIntoRecord(const RideInfo* ride, int n);
    void WriteToGame(int n, VehicleCustomizations* out) const;
    void WriteGameToRecord(int n, const VehicleCustomizations* in);

    // Blueprint n, or null outside 0-2.
    VehicleCustomizations* GetBlueprint(int n) { return n >= 0 && n < kNumBlueprints ? &mBlueprints[n] : nullptr; }
    const VehicleCustomizations* GetBlueprint(int n) const {
        return n >= 0 && n < kNumBlueprints ? &mBlueprints[n] : nullptr;
    }

    u16 mPartList = FEPartPool::kEnd;
    u16 mReservedList = FEPartPool::kEnd;
    VehicleCustomizations mBlueprints[kNumBlueprints];
    s32 mKitType[kNumBlueprints] = {1, 1, 1};
    u32 mKitNumber[kNumBlueprints] = {};
    u32 mOwnedKits[kNumKitTypes] = {};
    FEBlueprintStats mStats[kNumBlueprints];
    u8 mReserved[kNumBlueprints][28] = {};
    s32 mReservedWords[2] = {};
    u8 mHandle = CarDB::kNoHandle;
    s32 mCarType = 0;
    FEPaintSV mSwatches[kNumBlueprints][kNumPaintSlots];
    float mPerformanceDelta[kNumBlueprints] = {};
    u8 mFastVinyl = 0;
    u8 mLocked[kNumBlueprints] = {};
    s32 mActive = 0;
    u8 mUsed[kNumBlueprints] = {};
    u8 mTier[kNumBlueprints] = {1, 1, 1};

private:
    void SwatchesFromBlueprint(int n);
};
