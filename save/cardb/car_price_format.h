// The price collections that part and kit prices are read from: a car_part
// record's layout and a car_kit record's layout each reference one, and its
// price array holds one entry per part or kit number. Shared by the car
// value commands and the disc writer.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

#include <cstddef>

namespace DALVehicleCommands {

// The price array of a price collection, and the kit class.
inline constexpr u32 kPriceArray = 0x3EF64943;
inline constexpr u32 kCarKitClass = 0x837E2233;
// The class the disc's price collections are written in (the reference names
// its class, so any class serves).
inline constexpr u32 kCarPriceClass = stringhash32("car_price");

// One entry of a price collection's price array: the price, and for parts
// the flag that makes it count.
inline constexpr char kPriceEntryTypeName[] = "CarPrice";
struct PriceEntry {
    s32 mPrice;
    u8 mFlag;
    u8 mPad[3];
};
static_assert(sizeof(PriceEntry) == 8);
// The same array may hold the garage's front-end part data in place of price
// entries (one 56-byte element per part or kit number): its price is the
// word at offset 8 and its tier the byte after it. A priced part of tier 0
// is the stock part, which the car's own price already holds, so it counts
// only from tier 1 up; a kit counts its price as it stands.
inline constexpr char kFEPartDataEntryTypeName[] = "FEPartData";
inline constexpr u32 kFEPartDataEntrySize = 56;
inline constexpr u32 kFEPartDataPriceAt = 8;
inline constexpr u32 kFEPartDataTierAt = 12;
// The layout of a car_kit record as its price reads it: the reference to its
// price collection, then its kit type in the fourth word and whether the
// player may sculpt it in the byte after.
struct CarKitPriceLayout {
    u32 mPriceClass;
    u32 mPriceKey;
    u32 mCache; // the reference's cache: never read here
    s32 mKitType;
    u8 mSculptable; // 0: the kit's shape is fixed
    u8 mPad[3];
};
static_assert(sizeof(CarKitPriceLayout) == 20 && offsetof(CarKitPriceLayout, mSculptable) == 16);

} // namespace DALVehicleCommands
