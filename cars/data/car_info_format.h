// The car-info chunks of the global bundle: the car type records, the per-slot
// car-type lists and the part packs. One definition for the loader, the
// tools/ writer and the fuzz target; records are used in place.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

namespace CarInfo {

constexpr u32 kChunkCarTypes = 0x00034600;
constexpr u32 kChunkSlotTypes = 0x00034607;
constexpr u32 kChunkSlotAnimHookups = 0x00034608;
constexpr u32 kChunkSlotHide = 0x00034609;
constexpr u32 kChunkPartPack = 0x80034602;

constexpr int kNumSlots = 165;
constexpr int kNumPartIds = 113;
constexpr int kSlotListLength = 32;
constexpr u32 kOwnType = 0xFFFFFFFFu;      // in a slot list: the car's own type
constexpr u32 kCarTypeAlignment = 16;      // car type records start on this boundary of the payload
constexpr u32 kSlotHideClosedOffset = 128; // the hide-when-closed table inside the 0x34609 payload
constexpr int kPackSubChunks = 7;
constexpr u32 kPartRecordsOffset = 8;      // the part records start this far into their sub-chunk

} // namespace CarInfo

// A car type (208 bytes). Fields not read by the car subsystem keep their bytes.
struct CarTypeInfo {
    char mCarTypeName[16];    // NUL-terminated; builds part names and file names
    char mBaseModelName[64];  // NUL-terminated; lower-cased it keys the pvehicle record
    u32 mTypeKey;             // compared with a car type id's key by every lookup
    u32 mUnused54;
    u8 mUnused58[8];
    float mVectors[3][4];     // three float triples, each padded to 16 bytes
    u32 mCarType;             // the car type id GetCarType returns
    u32 mUsageType;           // 1, 2: instances may share one resource cost; LOD limits
    u32 mResourceCostClass;   // bStringHash compared with the loader's cost table
    u8 mUnused9C[12];
    u32 mWordsA8[5];
    u8 mBytesBC[16];          // byte 0xC7 (index 11) non-zero: takes a composite skin
    u32 mDefaultBasePaint;    // part name hash of the default BODY_PAINT part

    bool TakesCompositeSkin() const { return mBytesBC[11] != 0; }
};
static_assert(sizeof(CarTypeInfo) == 208 && offsetof(CarTypeInfo, mTypeKey) == 0x50 &&
              offsetof(CarTypeInfo, mVectors) == 0x60 && offsetof(CarTypeInfo, mCarType) == 0x90 &&
              offsetof(CarTypeInfo, mUsageType) == 0x94 && offsetof(CarTypeInfo, mResourceCostClass) == 0x98 &&
              offsetof(CarTypeInfo, mWordsA8) == 0xA8 && offsetof(CarTypeInfo, mBytesBC) == 0xBC &&
              offsetof(CarTypeInfo, mDefaultBasePaint) == 0xCC);

// One (car type, slot) pair whose list replaces the slot's default list.
struct CarSlotTypeOverride {
    u32 mCarTypeNameHash;
    u32 mSlot;
    u32 mTypes[CarInfo::kSlotListLength];
};
static_assert(sizeof(CarSlotTypeOverride) == 136);
constexpr u32 kSlotTypeDefaultsBytes = CarInfo::kNumSlots * CarInfo::kSlotListLength * 4;
static_assert(kSlotTypeDefaultsBytes == 21120);

struct CarPartAttribute {
    u32 mKey;   // bStringHash of the attribute name
    u32 mValue;
};
static_assert(sizeof(CarPartAttribute) == 8);

// [model set][LOD][variant]; 0xFFFFFFFF empty.
struct CarPartModelTable {
    static constexpr u32 kEmpty = 0xFFFFFFFFu;
    u8 mNamesFlag;  // 0: entries are model name hashes; else they name strings (addresses after load)
    u8 mUnused1;
    u16 mUnused2;
    u32 mEntries[1][5][12];
};
static_assert(sizeof(CarPartModelTable) == 244);

struct CarPartPack;

// A part of a pack: the 16-byte record, also handed out by value as DBCarPart.
struct CarPartRecord {
    static constexpr u16 kNoAttributes = 0xFFFF;
    u8 mValid;            // 1: holds a part
    u8 mCarTypeIndex;     // into the pack's car type name hashes; records are sorted by it
    u16 mAttributeTable;  // offset in 2-byte units into the attribute tables
    u32 mCollection;      // the part's car_part collection key
    u16 mKit;
    u16 mPaintBits;
    u8 mCarried;          // not interpreted here
    u8 mPad[3];
};
static_assert(sizeof(CarPartRecord) == 16 && offsetof(CarPartRecord, mCollection) == 4 &&
              offsetof(CarPartRecord, mKit) == 8 && offsetof(CarPartRecord, mPaintBits) == 10 &&
              offsetof(CarPartRecord, mCarried) == 12);

// The pack header (64 bytes, the first sub-chunk). The table locations are
// filled in place at load; the counts come from the file.
struct CarPartPack {
    Ptr32<CarPartPack> mNext;
    Ptr32<CarPartPack> mPrev;
    u32 mUnused08;
    Ptr32<const char> mStrings;
    u32 mStringsSize;             // bytes
    Ptr32<u8> mAttributeTables;   // runs of {s16 count, s16 index x count}
    u32 mUnused18;
    Ptr32<CarPartAttribute> mAttributes;
    u32 mNumAttributes;
    Ptr32<u32> mCarTypeNameHashes;
    u32 mNumCarTypeNameHashes;
    Ptr32<CarPartModelTable> mModelTables;
    u32 mNumModelTables;
    Ptr32<CarPartRecord> mParts;
    u32 mNumParts;
    u32 mFirstPart;               // global index of the pack's first part
};
static_assert(sizeof(CarPartPack) == 64 && offsetof(CarPartPack, mStrings) == 0x0C &&
              offsetof(CarPartPack, mAttributes) == 0x1C && offsetof(CarPartPack, mCarTypeNameHashes) == 0x24 &&
              offsetof(CarPartPack, mModelTables) == 0x2C && offsetof(CarPartPack, mParts) == 0x34 &&
              offsetof(CarPartPack, mFirstPart) == 0x3C);
