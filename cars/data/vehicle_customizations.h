// The packed form of a car's customisation: 1,920 bytes that the career and
// the save file keep as they stand. Parts are small indexes into the car's
// slot lists, so a record outlives any one load of the part database; parts
// the car's base and applied kits bring are not stored.
#pragma once
#include "cars/data/car_part_db.h"
#include "cars/skins/vinyl_transform.h"

#include <cstddef>

class RideInfo;
namespace Attrib {
class RefSpec;
namespace Gen {
class presetride;
struct PresetRidePaint;
} // namespace Gen
} // namespace Attrib

// Packed part index: bits 8-15 the slot entry of the car's car_parts list,
// bits 4-7 the part within the entry, bits 0-3 the kit; 0xFFFF = none.
// A record of it is one entry of the owned-part pool: the part and a link
// word, bit 15 the part's paintable flag, bits 0-14 the next entry of the
// same list (0x7FFF ends it).
struct FECarPartRecord {
    static constexpr u16 kNone = 0xFFFF;
    static constexpr u16 kEndOfList = 0x7FFF;
    static constexpr u16 kPaintableBit = 0x8000;

    FECarPartRecord() = default;
    FECarPartRecord(u16 partIndex, int paintable)
        : mPartIndex(partIndex), mLink((paintable & 1) != 0 ? 0xFFFF : kEndOfList) {}
    FECarPartRecord(const FECarPartRecord&) = default;
    // The part and its paintable flag; the target stays where it is in its list.
    FECarPartRecord& operator=(const FECarPartRecord& other) {
        if (this != &other) {
            mPartIndex = other.mPartIndex;
            mLink = u16((mLink & kEndOfList) | (other.mLink & kPaintableBit));
        }
        return *this;
    }
    void Default() { mPartIndex = kNone, mLink = kEndOfList; }
    bool IsFree() const { return mPartIndex == kNone; }
    bool IsPaintable() const { return (mLink & kPaintableBit) != 0; }
    u16 GetNext() const { return u16(mLink & kEndOfList); }
    void SetNext(u16 next) { mLink = u16((mLink & kPaintableBit) | (next & kEndOfList)); }

    // False (out untouched) for a value outside its field.
    static bool CompressIndexValues(u16& out, unsigned entry, unsigned part, unsigned kit);
    static void DecompressIndexValues(u16 packed, unsigned& entry, unsigned& part, unsigned& kit);

    u16 mPartIndex = kNone;
    u16 mLink = kEndOfList;
};
static_assert(sizeof(FECarPartRecord) == 4);

struct PackedVinylColor {
    u16 mHue; // packed index of the hue part in BODY_PAINT_SWATCH
    u8 mSaturation;
    u8 mBrightness;
};
static_assert(sizeof(PackedVinylColor) == 4);

struct PackedVinylLayer {
    s16 mVinyl; // the vinyl manager's index of the VECTORVINYL part, -1 = none
    VinylSystem::VinylTransformPacked mTransform;
    PackedVinylColor mColours[4];
};
static_assert(sizeof(PackedVinylLayer) == 26 && offsetof(PackedVinylLayer, mTransform) == 2 &&
              offsetof(PackedVinylLayer, mColours) == 10);

struct PackedDecalLayer {
    s16 mDecal;
    VinylSystem::VinylTransformPacked mTransform;
    PackedVinylColor mColour;
};
static_assert(sizeof(PackedDecalLayer) == 14 && offsetof(PackedDecalLayer, mColour) == 10);

struct PackedPaint {
    u16 mGroup;  // packed index of the part in the paint slot's group slot
    u16 mSwatch; // likewise for its swatch slot
    float mSaturation;
    float mValue;
};
static_assert(sizeof(PackedPaint) == 12);

class VehicleCustomizations {
public:
    static constexpr int kNumSlots = 165;
    static constexpr int kNumPaintSlots = 12;
    static constexpr int kMaxLayers = 20;
    static constexpr int kNumSculptRegions = 41;
    static constexpr int kNumSculptZones = 11;
    static constexpr int kNumTuning = 32;

    VehicleCustomizations() { Default(); }
    void Default();

    // A record from a save: the bytes as they stand, then every field that
    // could lead a rebuilt ride out of range is checked. False, with the
    // fault named in `fault` (when given), for a wrong size or a field out of range;
    // out is then left at its defaults.
    static bool FromSaved(const void* bytes, size_t size, VehicleCustomizations& out, char* fault = nullptr,
                          int faultSize = 0);
    // The first field out of range ("" when none): offset and fault.
    bool Check(char* fault, int faultSize) const;

    void ReadFrom(const RideInfo* ride);
    // A ready-made car: its parts over the stock car and kit, paints,
    // removed parts (back to "none") and sculpt; no layers.
    void ReadFrom(const Attrib::Gen::presetride& preset);
    bool SetCustomPaintFromPresetRide(int type, const Attrib::Gen::PresetRidePaint& paint);
    // The ride's car type must already be set.
    void WriteTo(RideInfo* ride) const;

    // ---- Parts ----
    bool SetInstalledPart(int type, int slot, const DBCarPart* part);
    bool SetInstalledPart(int type, unsigned entry, unsigned part, unsigned kit, int slot);
    bool SetInstalledPart(int slot, u16 packed);
    bool GetInstalledPart(int slot, int type, DBCarPart& out) const;
    u16 GetInstalledPart(int slot) const { return slot >= 0 && slot < kNumSlots ? mParts[slot] : FECarPartRecord::kNone; }

    // ---- Paint ----
    bool SetPaintSV(int paintSlot, float saturation, float value);
    bool IsCustomPaint(int paintSlot) const { return paintSlot >= 0 && paintSlot < kNumPaintSlots && mCustomPaint[paintSlot]; }
    const PackedPaint* GetPaint(int paintSlot) const {
        return paintSlot >= 0 && paintSlot < kNumPaintSlots ? &mPaints[paintSlot] : nullptr;
    }
    u8 GetPaintMode(int paintSlot) const { return paintSlot >= 0 && paintSlot < kNumPaintSlots ? mPaintModes[paintSlot] : 0; }

    // ---- Layers (vinyls; the decal forms take colour 0 only) ----
    int GetNumVinyls() const { return int(mNumVinyls > u32(kMaxLayers) ? kMaxLayers : mNumVinyls); }
    bool InsertVinylLayer(int i, const DBCarPart* part);
    bool DeleteVinylLayer(int i);
    bool MoveVinylLayer(bool down, int i);
    bool SetVinylPart(int i, const DBCarPart* part);
    bool GetVinylPart(int type, int i, DBCarPart& out) const;
    bool SetVinylTransform(int i, const VinylSystem::VinylTransformPacked* t);
    bool GetVinylTransform(int i, VinylSystem::VinylTransformPacked& out) const;
    bool SetVinylColor(int type, int i, int colour, const DBCarPart* hue, u8 saturation, u8 brightness);
    bool GetVinylColor(int type, int i, int colour, DBCarPart& hue, u8& saturation, u8& brightness) const;
    bool SetVinylMirror(int i, bool on);
    bool GetVinylMirror(int i) const;

    int GetNumDecals() const { return int(mNumDecals > u32(kMaxLayers) ? kMaxLayers : mNumDecals); }
    bool InsertDecalLayer(int i, const DBCarPart* part);
    bool DeleteDecalLayer(int i);
    bool MoveDecalLayer(bool down, int i);
    bool SetDecalPart(int i, const DBCarPart* part);
    bool GetDecalPart(int type, int i, DBCarPart& out) const;
    bool SetDecalTransform(int i, const VinylSystem::VinylTransformPacked* t);
    bool GetDecalTransform(int i, VinylSystem::VinylTransformPacked& out) const;
    bool SetDecalColor(int type, int i, int colour, const DBCarPart* hue, u8 saturation, u8 brightness);
    bool GetDecalColor(int type, int i, int colour, DBCarPart& hue, u8& saturation, u8& brightness) const;
    bool SetDecalMirror(int i, bool on);
    bool GetDecalMirror(int i) const;

    // ---- Sculpt and tuning ----
    bool SetSculptZoneAmount(int region, int zone, float amount);
    float GetSculptZoneAmount(int region, int zone) const; // -1 outside the ranges
    bool SetTuningValue(unsigned index, float value);
    bool SetTuningValue(const Attrib::RefSpec& slider, float value);
    float GetTuningValue(unsigned index) const { return index < unsigned(kNumTuning) ? mTuning[index] : 0.0f; }
    float GetTuningValue(const Attrib::RefSpec& slider) const;

    int GetCarType() const { return mCarType; }
    void SetCarType(int type) { mCarType = type; }
    int GetLiveryID() const { return mLivery; }
    void SetLiveryID(int id) { mLivery = id; }
    int GetBlueprintType() const { return mBlueprintType; }
    int GetKitKind() const { return mKitKind; }
    unsigned GetKitIndex() const { return mKitIndex; }
    float GetRideHeight() const { return mRideHeight; }
    void SetKit(int kind, unsigned index) { mKitKind = kind, mKitIndex = index; }

    // The stored bytes (1,920, as the save keeps them).
    const u8* Bytes() const { return reinterpret_cast<const u8*>(this); }


    u16 mParts[kNumSlots];
    u8 mCustomPaint[kNumPaintSlots];
    u8 mPad0[2];
    PackedPaint mPaints[kNumPaintSlots];
    u8 mPaintModes[kNumPaintSlots];
    s32 mBlueprintType;
    s32 mKitKind; // KIT_TYPE
    u32 mKitIndex;
    float mRideHeight; // 0..1
    PackedVinylLayer mVinyls[kMaxLayers];
    u32 mVinylMirror; // bit i: layer i
    u32 mNumVinyls;
    PackedDecalLayer mDecals[kMaxLayers];
    u32 mDecalMirror;
    u32 mNumDecals;
    s32 mLivery; // eLiveryID, -1 = none
    u8 mSculpt[kNumSculptRegions][kNumSculptZones]; // amount x 100, 0..100
    u8 mPad1;
    float mTuning[kNumTuning];
    s32 mCarType;
};
static_assert(sizeof(VehicleCustomizations) == 1920);
static_assert(offsetof(VehicleCustomizations, mCustomPaint) == 330 && offsetof(VehicleCustomizations, mPaints) == 344 &&
              offsetof(VehicleCustomizations, mPaintModes) == 488 &&
              offsetof(VehicleCustomizations, mBlueprintType) == 500 &&
              offsetof(VehicleCustomizations, mKitKind) == 504 && offsetof(VehicleCustomizations, mKitIndex) == 508 &&
              offsetof(VehicleCustomizations, mRideHeight) == 512 && offsetof(VehicleCustomizations, mVinyls) == 516 &&
              offsetof(VehicleCustomizations, mVinylMirror) == 1036 &&
              offsetof(VehicleCustomizations, mNumVinyls) == 1040 && offsetof(VehicleCustomizations, mDecals) == 1044 &&
              offsetof(VehicleCustomizations, mDecalMirror) == 1324 &&
              offsetof(VehicleCustomizations, mNumDecals) == 1328 && offsetof(VehicleCustomizations, mLivery) == 1332 &&
              offsetof(VehicleCustomizations, mSculpt) == 1336 && offsetof(VehicleCustomizations, mTuning) == 1788 &&
              offsetof(VehicleCustomizations, mCarType) == 1916);
