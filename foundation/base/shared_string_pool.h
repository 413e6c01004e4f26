// The shared string pool: reference-counted copies of file and resource names,
// one copy per distinct string, in one fixed block carved into 8-byte units.
// A hash index over bStringHash finds an existing copy quickly. The pool never
// grows; a full pool answers null and holders treat the name as absent.
#pragma once
#include "foundation/base/bmutex.h"
#include "platform/os_types.h"

#include <cstddef>

class bSharedStringPool {
public:
    static constexpr int kIndexSlots = 2048; // slot = bStringHash & 0x7FF
    static constexpr int kUnitSize = 8;
    static constexpr int kHeaderSize = 6;     // entry bytes before the string
    static constexpr u32 kMaxUnits = 0xFFFF;  // entry sizes are 16-bit unit counts

    // Units an entry for a string of this length takes: header, text, terminator.
    static constexpr int UnitsFor(int length) { return (length + 14) / kUnitSize; }

    bSharedStringPool() = default;
    ~bSharedStringPool() { Close(); }
    bSharedStringPool(const bSharedStringPool&) = delete;
    bSharedStringPool& operator=(const bSharedStringPool&) = delete;

    // Takes size bytes (lowered to a multiple of 8, at most kMaxUnits units)
    // from pool 0 of the pooled heap; the whole block starts as one free entry.
    void Init(int size);
    // Frees the block and forgets everything.
    void Close();

    // The pool's copy of s with one more reference; null for a null s, an
    // uninitialised pool, or no free entry large enough.
    const char* Allocate(const char* s);
    // Drops one reference; null, pointers outside the block and strings that
    // hold no reference are ignored.
    void Free(const char* s);

    bool IsInitialized() const { return mBlock != nullptr; }
    u32 GetNumUnits() const { return mNumUnits; }
    u32 GetBytesUsed() const { return mBytesUsed; }
    u32 GetBytesUsedPeak() const { return mBytesUsedPeak; }
    u32 GetNumStrings() const { return mNumStrings; }
    u32 GetNumStringsPeak() const { return mNumStringsPeak; }
    // Walks the entries: they must tile the block, link back correctly, and no
    // two free entries may be neighbours. Returns the number of free entries, or -1.
    int CheckEntries() const;

private:
    struct Entry {
        u16 mUnits;     // size of this entry in units
        u16 mPrevUnits; // size of the preceding entry, 0 for the first
        s16 mRefCount;  // 0 = free
        char mText[2];  // the string and its terminator run on to the end of the entry
    };
    static_assert(sizeof(Entry) == 8 && offsetof(Entry, mText) == kHeaderSize);

    Entry* At(u32 unit) const { return reinterpret_cast<Entry*>(mBlock + unit * kUnitSize); }
    u32 UnitOf(const Entry* e) const { return u32(reinterpret_cast<const u8*>(e) - mBlock) / kUnitSize; }
    Entry* NextOf(const Entry* e) const; // null past the last entry
    Entry* PrevOf(const Entry* e) const; // null for the first
    Entry* FindUsed(const char* s) const;
    Entry* TakeFree(u32 need);

    u32 mNumUnits = 0;
    u32 mBlockSize = 0;
    u8* mBlock = nullptr; // owned (bMalloc); null while not initialised
    bMutex mMutex;
    u32 mBytesUsed = 0;
    u32 mBytesUsedPeak = 0;
    u32 mNumStrings = 0;
    u32 mNumStringsPeak = 0;
    Entry* mIndex[kIndexSlots] = {}; // the last entry stored in each slot, or null
    // Live strings per slot. Wide enough for every string the block can hold:
    // 8-bit counters would wrap at 128 colliding names and lose them.
    u32 mHashCounts[kIndexSlots] = {};
    Entry* mRover = nullptr; // where the next search for free space starts
};

// Created at start-up with 40,960 bytes.
extern bSharedStringPool gSharedStringPool;
constexpr int kSharedStringPoolSize = 0xA000;

void bInitSharedStringPool(int size);
const char* bAllocateSharedString(const char* s);
void bFreeSharedString(const char* s);
