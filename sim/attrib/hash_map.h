// Attrib::HashMap: the attribute table of a collection (its own attributes)
// and of a class (its keyed layout fields). Open addressing with linear
// probing; each slot records the probe length of the keys whose home it is, so
// a lookup examines only those slots. Slots come from the attribute allocator.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"
#include "sim/attrib/attrib_format.h"

namespace Attrib {

class HashMap {
public:
    // One slot, 12 bytes. An empty slot has key 0, flags 0 and its value word
    // pointing at the slot itself.
    struct Node {
        u32 mKey;
        Ptr32<void> mPtr; // the value word: the value itself, an offset, or a pointer (entry flags)
        u16 mTypeIndex;
        u8 mMax;          // probe length of this slot as a home slot; stays with the slot
        u8 mFlags;

        bool IsValid() const { return (mFlags & kEntryInUse) != 0; }
        u32 GetKey() const { return IsValid() ? mKey : 0; }
        u32 GetValueWord() const { return mPtr.Raw(); }
        bool IsInline() const { return (mFlags & kEntryInline) != 0; }
        bool IsLayout() const { return (mFlags & kEntryLayout) != 0; }
        bool IsStatic() const { return (mFlags & kEntryStatic) != 0; }
        bool IsArray() const { return (mFlags & kEntryArray) != 0; }
        bool IsOwned() const { return (mFlags & kEntryOwned) != 0; }
        // The value (single values) or the array header (arrays), given the
        // layout block and the class's static block the entry is read with.
        void* GetPointer(void* layout, void* staticBlock) const;
        void Empty();
    };
    static_assert(sizeof(Node) == 12);

    static constexpr unsigned kMaxSlots = 0xFFFF;
    static constexpr unsigned kMaxProbeLength = 255;  // what a slot's 8-bit field records
    static constexpr unsigned kRebuildProbeLength = 16; // run-time tables rebuild beyond this

    // Slots 0 gives no storage. Otherwise rebuilds to `slots` when exact, else
    // to the growth size of slots - 1.
    HashMap(unsigned slots, unsigned rotation, bool exact);
    ~HashMap();
    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    Node* Find(u32 key) const;
    unsigned FindIndex(u32 key) const; // the slot count when absent
    bool ValidIndex(unsigned i) const { return i < mTableSize && mTable[i].IsValid(); }
    unsigned GetNextValidIndex(int i) const; // -1 starts at 0; the slot count when none
    Node* GetNode(unsigned i) const { return &mTable[i]; }

    // Inserts key with the type index of typeKey; false when the key is
    // present. noRebuild (tables built from vault data) skips the rebuild for
    // long chains, except where a chain would outgrow what a slot records.
    bool Add(u32 key, u32 typeKey, u32 valueWord, u8 flags, bool noRebuild);
    // Empties the entry's slot (with chain repair, or without when the whole
    // table is being emptied) and returns the located value it had.
    void* Remove(Node* entry, void* layout, void* staticBlock, bool repair);
    void RebuildTable(unsigned slots);

    // The reference count of the owning collection or class.
    void AddRef() { ++mRefCount; }
    bool Release(); // true when the count went from 1 to 0; a count of 0 stays 0
    unsigned GetRefCount() const { return mRefCount; }

    unsigned Size() const { return mNumEntries; }
    unsigned Slots() const { return mTableSize; }
    unsigned MaxProbe() const { return mMaxProbe; }
    unsigned Rotation() const { return mRotation; }
    unsigned Home(u32 key) const;

    // Slot access for the shared probing core.
    u32 SlotKey(unsigned i) const { return mTable[i].mKey; }
    bool InUse(unsigned i) const { return mTable[i].IsValid(); }
    unsigned Probe(unsigned i) const { return mTable[i].mMax; }
    void SetProbe(unsigned i, unsigned n) { mTable[i].mMax = u8(n); }
    void SetMaxProbe(unsigned n) { mMaxProbe = u8(n); }
    void MoveEntry(unsigned from, unsigned to);
    void EmptySlot(unsigned i) { mTable[i].Empty(); }

private:
    bool Place(const Node& entry); // into a free slot from its home; false when its chain is too long
    Node* AllocSlots(unsigned n);
    void FreeSlots(Node* slots, unsigned n, const char* name);

    Node* mTable;       // null while no slots are held
    u16 mTableSize;     // slots
    u16 mNumEntries;
    u16 mRefCount;
    u8 mMaxProbe;       // largest probe length of any slot
    u8 mRotation;       // key rotation 0..31
};

} // namespace Attrib
