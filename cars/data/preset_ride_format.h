// Attribute class "presetride": a ready-made car (opponents, showroom and
// reward cars) as its car type record, kit, ride height and livery, and its
// parts, paints, removed parts and sculpt as arrays. The disc writer and the
// tests build records from these layouts.
#pragma once
#include "foundation/base/name_hash.h"
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

namespace Attrib::Gen {

inline constexpr Key kPresetRideClass = stringhash32("presetride");
inline constexpr Key kPresetRideLivery = 0xAEAFF734u; // the livery attribute (at layout offset 24)
inline constexpr Key kPresetRideCarType = stringhash32("CarType");
inline constexpr Key kPresetRideParts = stringhash32("Parts");
inline constexpr Key kPresetRidePaints = stringhash32("Paints");
inline constexpr Key kPresetRideRemovedParts = stringhash32("RemovedParts");
inline constexpr Key kPresetRideAutosculpt = stringhash32("Autosculpt");
inline constexpr char kPresetRidePartTypeName[] = "PresetRidePart";
inline constexpr char kPresetRidePaintTypeName[] = "PresetRidePaint";
inline constexpr char kPresetRideAutosculptTypeName[] = "PresetRideAutosculpt";

// A stored reference: class key, collection key, then the loader's cache word.
struct PresetRef {
    u32 mClass;
    u32 mCollection;
    u32 mCache; // never read here
};
static_assert(sizeof(PresetRef) == 12);

struct PresetRideLayout {
    PresetRef CarType; // the pvehicle record
    u32 mUnused12;
    float RideHeight; // 0..1
    u32 mUnused20;
    s32 LiveryID; // meaningful when the record has kPresetRideLivery
    s32 KitType;  // KIT_TYPE
    s32 KitIndex;
    s32 BlueprintType;
};
static_assert(sizeof(PresetRideLayout) == 40 && offsetof(PresetRideLayout, RideHeight) == 16 &&
              offsetof(PresetRideLayout, LiveryID) == 24 && offsetof(PresetRideLayout, KitType) == 28 &&
              offsetof(PresetRideLayout, KitIndex) == 32 && offsetof(PresetRideLayout, BlueprintType) == 36);

struct PresetRidePart {
    u32 mSlot; // CAR_SLOT_ID
    PresetRef mPart; // the car_part record
    u32 mPartIndex;
    u32 mKit;
};
static_assert(sizeof(PresetRidePart) == 24 && offsetof(PresetRidePart, mKit) == 20);

struct PresetRidePaint {
    u32 mPaintSlot;
    PresetRef mGroup;
    PresetRef mSwatch;
    u32 mSwatchKit;
    float mSaturation;
    float mValue;
};
static_assert(sizeof(PresetRidePaint) == 40 && offsetof(PresetRidePaint, mSwatchKit) == 28);

struct PresetRideAutosculpt {
    u32 mRegion;
    float mZones[10];
};
static_assert(sizeof(PresetRideAutosculpt) == 44);

class presetride : public Accessor<kPresetRideClass, PresetRideLayout> {
public:
    using Accessor::Accessor;
    presetride() : Accessor(static_cast<const Collection*>(nullptr), 0) {}

    bool HasLivery() const { return Contains(kPresetRideLivery); }
    unsigned Num_Parts() const { return NumOf(kPresetRideParts); }
    unsigned Num_Paints() const { return NumOf(kPresetRidePaints); }
    unsigned Num_RemovedParts() const { return NumOf(kPresetRideRemovedParts); }
    unsigned Num_Autosculpt() const { return NumOf(kPresetRideAutosculpt); }
    // Null beyond the array.
    const PresetRidePart* Parts(unsigned i) const { return At<PresetRidePart>(kPresetRideParts, i); }
    const PresetRidePaint* Paints(unsigned i) const { return At<PresetRidePaint>(kPresetRidePaints, i); }
    const u32* RemovedParts(unsigned i) const { return At<u32>(kPresetRideRemovedParts, i); }
    const PresetRideAutosculpt* Autosculpt(unsigned i) const { return At<PresetRideAutosculpt>(kPresetRideAutosculpt, i); }

private:
    template <class T>
    const T* At(Key key, unsigned i) const {
        return i < NumOf(key) ? static_cast<const T*>(GetAttributePointer(key, i)) : nullptr;
    }
};

} // namespace Attrib::Gen
