// The records of attribute data used in place: field definitions, the three
// kinds of export load data and the entries of a loaded collection. The loader,
// the vault writer of tools/ and the fuzz target all use these definitions.
// Every field is in platform order; pointer fields are 4-byte slots fixed up by
// the vault's pointer records.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

namespace Attrib {

// Definition flags.
inline constexpr u8 kDefArray = 0x01;        // an array (in the layout: in place, capacity mMaxCount)
inline constexpr u8 kDefInLayout = 0x02;     // in the fixed layout, reachable by key through the class table
inline constexpr u8 kDefLayoutUnkeyed = 0x08; // in the fixed layout, reached only by offset
inline constexpr u8 kDefStatic = 0x10;       // in the class's static record

// One field of a class, 16 bytes; arrays of them are sorted by key (unsigned).
struct Definition {
    u32 mKey;
    u32 mType;      // type key
    u16 mOffset;    // in the layout block, or in the static record when static
    u16 mSize;      // bytes of one value of the type
    u16 mMaxCount;  // capacity of an array held in the layout
    u8 mFlags;
    u8 mReserved;

    bool IsArray() const { return (mFlags & kDefArray) != 0; }
    bool InLayout() const { return (mFlags & (kDefInLayout | kDefLayoutUnkeyed)) != 0; }
    bool IsStatic() const { return (mFlags & kDefStatic) != 0; }
};
static_assert(sizeof(Definition) == 16 && offsetof(Definition, mOffset) == 8 && offsetof(Definition, mFlags) == 14);

template <class V>
void Fields(V& v, Definition& d) {
    v(d.mKey); v(d.mType); v(d.mOffset); v(d.mSize); v(d.mMaxCount); v(d.mFlags); v(d.mReserved);
}

// The names of the export types; their keys are the keys of these names.
inline constexpr const char kDatabaseLoadDataName[] = "Attrib::DatabaseLoadData";
inline constexpr const char kClassLoadDataName[] = "Attrib::ClassLoadData";
inline constexpr const char kCollectionLoadDataName[] = "Attrib::CollectionLoadData";

// Database load data: this header, then mNumTypes u32 type sizes.
struct DatabaseLoadData {
    u32 mNumClasses;             // initial slot count of the class table
    u32 mDefaultDataSize;        // not used: the default area is static
    u32 mNumTypes;
    Ptr32<const char> mTypeNames; // mNumTypes NUL-terminated names one after another

    const u32* TypeSizes() const { return reinterpret_cast<const u32*>(this + 1); }
};
static_assert(sizeof(DatabaseLoadData) == 16 && offsetof(DatabaseLoadData, mTypeNames) == 12);

template <class V>
void Fields(V& v, DatabaseLoadData& d) {
    v(d.mNumClasses); v(d.mDefaultDataSize); v(d.mNumTypes); v(d.mTypeNames);
}

struct ClassLoadData {
    u32 mKey;
    u32 mNumCollections;           // initial slot count of the collection table
    u32 mNumDefinitions;
    Ptr32<const Definition> mDefinitions; // sorted by key; used in place
    u32 mStaticSize;               // size of the static record in the file
    Ptr32<const void> mStaticData;
    u32 mLayoutSize;
    u16 mTableRotation;            // key rotation of the class table (low byte used)
    u16 mTableSlots;               // slot count of the class table
};
static_assert(sizeof(ClassLoadData) == 32 && offsetof(ClassLoadData, mStaticData) == 20 &&
              offsetof(ClassLoadData, mTableSlots) == 30);

template <class V>
void Fields(V& v, ClassLoadData& d) {
    v(d.mKey); v(d.mNumCollections); v(d.mNumDefinitions); v(d.mDefinitions);
    v(d.mStaticSize); v(d.mStaticData); v(d.mLayoutSize); v(d.mTableRotation); v(d.mTableSlots);
}

// An entry of a loaded collection, 12 bytes.
struct CollectionEntry {
    u32 mKey;
    u32 mValue;     // a pointer fixed up by the vault, an offset or the value itself, per the flags
    u16 mTypeIndex; // into the collection's type keys
    u8 mFlags;      // entry flags (Collection), 0x80 excluded
    u8 mReserved;
};
static_assert(sizeof(CollectionEntry) == 12 && offsetof(CollectionEntry, mTypeIndex) == 8);

template <class V>
void Fields(V& v, CollectionEntry& e) {
    v(e.mKey); v(e.mValue); v(e.mTypeIndex); v(e.mFlags); v(e.mReserved);
}

// Collection load data: this header, mNumTypes u32 type keys, then mNumEntries entries.
struct CollectionLoadData {
    u32 mKey;
    u32 mClass;
    u32 mParent;        // 0 = none
    u32 mTableSlots;    // slot count of the attribute table
    u32 mTableRotation; // low byte used
    u32 mNumEntries;
    u16 mReserved;
    u16 mNumTypes;
    Ptr32<void> mLayout; // the layout block; used in place

    const u32* Types() const { return reinterpret_cast<const u32*>(this + 1); }
    const CollectionEntry* Entries() const { return reinterpret_cast<const CollectionEntry*>(Types() + mNumTypes); }
    static u32 SizeFor(u32 numTypes, u32 numEntries) {
        return u32(sizeof(CollectionLoadData)) + 4 * numTypes + u32(sizeof(CollectionEntry)) * numEntries;
    }
};
static_assert(sizeof(CollectionLoadData) == 32 && offsetof(CollectionLoadData, mNumTypes) == 26 &&
              offsetof(CollectionLoadData, mLayout) == 28);

template <class V>
void Fields(V& v, CollectionLoadData& d) {
    v(d.mKey); v(d.mClass); v(d.mParent); v(d.mTableSlots); v(d.mTableRotation);
    v(d.mNumEntries); v(d.mReserved); v(d.mNumTypes); v(d.mLayout);
}

// Entry flags of an attribute table slot.
inline constexpr u8 kEntryInUse = 0x80;
inline constexpr u8 kEntryInline = 0x40; // the value word holds the value (up to 4 bytes)
inline constexpr u8 kEntryStatic = 0x20; // the value word is an offset into the class's static block
inline constexpr u8 kEntryLayout = 0x10; // the value word is an offset into the layout block
inline constexpr u8 kEntryArray = 0x02;  // the value locates an Attrib::Array
inline constexpr u8 kEntryOwned = 0x01;  // the value word points at a block the collection frees

// The header of an Attrib::Array as it lies in data: elements follow at 8
// bytes, or at 16 when the aligned bit of mType is set.
inline constexpr u16 kArrayAligned = 0x8000;
inline constexpr u16 kArrayTypeMask = 0x7FFF;
inline constexpr u32 kArrayHeaderSize = 8;
inline constexpr u32 kArrayAlignedHeaderSize = 16;

} // namespace Attrib
