// The part packages as the disc holds them: a collection of the class
// "package" whose layout references the collection of its front-end data and
// gives its type, with an array of the parts it holds and one of the cars it
// is offered for. Shared by the garage and the disc writer.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace PackageFormat {
inline constexpr u32 kClass = 0xEC2B167Au;       // "package"
inline constexpr u32 kFEDataArray = 0x70755671u; // element 0: the package's FEPartData
inline constexpr u32 kPartsArray = 0xB30E8B4Bu;  // "parts"
inline constexpr u32 kCarsArray = 0xE3DF4BFDu;   // "cars"
inline constexpr const char* kPartEntryTypeName = "PackagePart";

struct Layout {
    u32 mDataClass, mDataKey, mPad; // a reference: the collection holding the front-end data
    s32 mType;                      // 0 power, 1 handling
};
static_assert(sizeof(Layout) == 16 && offsetof(Layout, mType) == 12);
struct PartEntry {
    u32 mClass, mKey, mPad; // a car_part collection
    u8 mIndex;              // the variant
    u8 mPad2[3];
};
static_assert(sizeof(PartEntry) == 16 && offsetof(PartEntry, mIndex) == 12);
struct CarEntry {
    u32 mClass, mKey, mPad; // a car collection
};
static_assert(sizeof(CarEntry) == 12);
// A car collection of the full layout names its car type at 52 of its 60
// bytes; one without it is keyed by its car type's name, lower-cased.
inline constexpr unsigned kCarLayoutSize = 60, kCarTypeNameOffset = 52;
} // namespace PackageFormat
