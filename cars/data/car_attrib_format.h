// The attribute-database records of a car's part lists: the class and
// attribute keys, the slot entry of a car_parts record and the fixed part of
// a car_part record, shared by the lookups and the tools' vault writer.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

namespace Attrib {
class RefSpec;
}

namespace CarAttrib {

// Class keys.
inline constexpr u32 kCarClass = stringhash32("car");
inline constexpr u32 kCarPartsClass = stringhash32("car_parts");
inline constexpr u32 kCarPartClass = 0x201CBC7Eu;
inline constexpr u32 kCarKitsClass = stringhash32("car_kits");
inline constexpr u32 kCarArtClass = stringhash32("car_art");

// Attributes of a car record: references to its slot list, kit lists and art map.
inline constexpr u32 kCarParts = stringhash32("car_parts");
inline constexpr u32 kCarKits = stringhash32("car_kits");
inline constexpr u32 kCarArt = stringhash32("car_art");
inline constexpr u32 kStockPaint = stringhash32("stockPaint");
inline constexpr u32 kDefaultPaint = stringhash32("defaultPaint"); // text: a light material name
// Attributes of a car_part record beyond its fixed part.
inline constexpr u32 kArt = stringhash32("art");
inline constexpr u32 kPhysics = 0x6B868DDFu;
inline constexpr u32 kAudio = 0xDC74F6BDu;
// The kit arrays of a car_kits record, by KIT_TYPE.
inline constexpr u32 kKitArrays[4] = {stringhash32("base_kit"), stringhash32("stock_kit"),
                                      stringhash32("autosculpt_kit"), stringhash32("widebody_kit")};

// The tuning slider list: its class, its one collection and its array of
// slider references; the slider the body sculpt drives.
inline constexpr u32 kSliderListClass = stringhash32("physics_tuning_slider_list");
inline constexpr u32 kSliders = stringhash32("sliders");

inline constexpr char kSlotEntryTypeName[] = "CCarSlotEntry";
inline constexpr u32 kSlotEntryType = stringhash32(kSlotEntryTypeName);
inline constexpr char kKitEntryTypeName[] = "CCarKitSlotEntry";
inline constexpr u32 kKitEntryType = stringhash32(kKitEntryTypeName);
inline constexpr char kStockPaintTypeName[] = "CarStockPaint";
inline constexpr u32 kStockPaintType = stringhash32(kStockPaintTypeName);

} // namespace CarAttrib

// The collection key of the slider list and of the slider driven by the sculpt.
inline constexpr u32 kTuningSliderListKey = 0x20C0A1F4u;
inline constexpr u32 kSculptSliderKey = 0xBBADA6D1u;

// Part kinds of a car_part record; any other value is a part of the car's own type.
enum CarPartKind : u32 {
    kCarPartUniversal = 1,        // shared by every car
    kCarPartIndexed = 2,          // its n-th choice is the n-th database part of the slot
    kCarPartUniversalNoArt = 3,   // universal, looked up even without art
};

// One attribute of a car_parts record: the car_part references of one slot.
struct CCarSlotEntry {
    Ptr32<const Attrib::RefSpec> mParts; // array of mNumParts 12-byte references
    u32 mNumParts;
    Ptr32<const char> mSlotName;         // a car slot name
};
static_assert(sizeof(CCarSlotEntry) == 12 && offsetof(CCarSlotEntry, mNumParts) == 4 &&
              offsetof(CCarSlotEntry, mSlotName) == 8);

// One part entry of a car_kit record: a reference to a car_part record and
// the slot it goes in.
struct CCarKitSlotEntry {
    u32 mPartClass;
    u32 mPartKey;   // the car_part record
    u32 mCache;     // the reference's cache: never read here
    Ptr32<const char> mSlotName;
};
static_assert(sizeof(CCarKitSlotEntry) == 16 && offsetof(CCarKitSlotEntry, mSlotName) == 12);

// One element of a car record's stockPaint array: the paint a new ride of
// the type wears in one paint slot, as a group and a swatch car_part record.
struct CarStockPaint {
    u32 mPaintSlot;   // 0..11; others are skipped by the ride
    u32 mGroupClass;  // reference to the group's car_part record
    u32 mGroupKey;
    u32 mGroupCache;  // the reference's cache: never read here
    u32 mSwatchClass; // reference to the swatch's car_part record
    u32 mSwatchKey;
    u32 mSwatchCache;
    u32 mSwatchKit;
    float mSaturation; // unclamped, as the sliders keep them
    float mValue;
};
static_assert(sizeof(CarStockPaint) == 40 && offsetof(CarStockPaint, mGroupKey) == 8 &&
              offsetof(CarStockPaint, mSwatchKey) == 20 && offsetof(CarStockPaint, mSwatchKit) == 28 &&
              offsetof(CarStockPaint, mSaturation) == 32);

// The fixed part of a car_part record.
struct CarPartLayout {
    Ptr32<const char> mBaseName;   // null or "" for a part of the car's own type
    Ptr32<const char> mNameSuffix;
    u32 mKind;                     // CarPartKind
    u32 mFirstKit;
    u32 mLastKit;
    // A reference to the part's price collection, whose price array is
    // indexed by the part's kit number (0 class and key: no price).
    u32 mPriceClass;
    u32 mPriceKey;
    u32 mPriceCache; // the reference's cache: never read here
};
static_assert(sizeof(CarPartLayout) == 32 && offsetof(CarPartLayout, mKind) == 8 &&
              offsetof(CarPartLayout, mFirstKit) == 12 && offsetof(CarPartLayout, mLastKit) == 16 &&
              offsetof(CarPartLayout, mPriceClass) == 20);
