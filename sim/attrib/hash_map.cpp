// The attribute table: insertion, rebuild, removal with and without repair.
#include "sim/attrib/hash_map.h"

#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/probe_table_internal.h"
#include "sim/attrib/type_desc.h"

namespace Attrib {

// Keeps attribute entries in one slot array. Add puts an entry down through Place and grows the
// array through RebuildTable when it is full or a chain gets too long. A rebuild moves the entries
// to new storage, so slot pointers from Find and addresses of inline values go stale. Remove
// locates the value first, then empties the slot. The reference count is only counted here; acting
// on its drop to 0 is left to the caller of Release.
void* HashMap::Node::GetPointer(void* layout, void* staticBlock) const {
    if (IsLayout()) return layout ? static_cast<u8*>(layout) + GetValueWord() : nullptr;
    if (IsStatic()) return staticBlock ? static_cast<u8*>(staticBlock) + GetValueWord() : nullptr;
    if (IsArray()) return mPtr.Get();
    if (IsInline()) return const_cast<Ptr32<void>*>(&mPtr);
    return mPtr.Get();
}

// Leaves mMax alone: it describes the chain that starts at this slot, which can outlive the slot's
// own entry.
void HashMap::Node::Empty() {
    mKey = 0;
    mPtr.Set(this);
    mTypeIndex = 0;
    mFlags = 0;
}

HashMap::HashMap(unsigned slots, unsigned rotation, bool exact)
    : mTable(nullptr), mTableSize(0), mNumEntries(0), mRefCount(0), mMaxProbe(0), mRotation(u8(rotation & 31)) {
    if (slots != 0) RebuildTable(exact ? slots : Probe::GrowthSize(slots - 1));
}

HashMap::~HashMap() { FreeSlots(mTable, mTableSize, nullptr); }

unsigned HashMap::Home(u32 key) const {
    const unsigned r = mRotation;
    // Rotation 0 is a separate case because a shift by 32 is undefined in C++. The modulo below
    // needs a table that has slots.
    const u32 rotated = r == 0 ? key : (key << r) | (key >> (32 - r));
    return rotated % mTableSize;
}

HashMap::Node* HashMap::Find(u32 key) const {
    const unsigned i = FindIndex(key);
    return ValidIndex(i) ? &mTable[i] : nullptr;
}

unsigned HashMap::FindIndex(u32 key) const { return Probe::FindIndex(*this, key, mNumEntries); }

unsigned HashMap::GetNextValidIndex(int i) const {
    for (unsigned s = unsigned(i + 1); s < mTableSize; ++s)
        if (mTable[s].IsValid()) return s;
    return mTableSize;
}

bool HashMap::Release() {
    if (mRefCount == 0) return false;
    return --mRefCount == 0;
}

// mMax is not copied, since it belongs to the chain of the target slot and not to the entry being
// moved.
void HashMap::MoveEntry(unsigned from, unsigned to) {
    Node& a = mTable[to];
    const Node& b = mTable[from];
    a.mKey = b.mKey;
    a.mPtr = b.mPtr;
    a.mTypeIndex = b.mTypeIndex;
    a.mFlags = b.mFlags;
}

bool HashMap::Place(const Node& entry) {
    unsigned slot = 0, steps = 0;
    if (!Probe::FindFreeSlot(*this, entry.mKey, slot, steps)) return false;
    // More steps would not fit the 8-bit mMax. The check comes before the slot is written, so the
    // caller can rebuild and try again.
    if (steps > kMaxProbeLength) return false;
    Node& n = mTable[slot];
    n.mKey = entry.mKey;
    n.mPtr = entry.mPtr;
    n.mTypeIndex = entry.mTypeIndex;
    // The in-use bit is set here, so flags passed to Add need not carry it.
    n.mFlags = u8(entry.mFlags | kEntryInUse);
    Probe::NotePlacement(*this, Home(entry.mKey), steps);
    ++mNumEntries;
    return true;
}

bool HashMap::Add(u32 key, u32 typeKey, u32 valueWord, u8 flags, bool noRebuild) {
    if (mNumEntries == mTableSize) {
        // Looking for the key before growing keeps a refused duplicate from enlarging a full
        // table. A table without slots also counts as full (0 == 0) and grows to 1 slot.
        if (Find(key) != nullptr || mTableSize >= kMaxSlots) return false;
        RebuildTable(Probe::GrowthSize(mTableSize));
    }
    if (Find(key) != nullptr) return false;
    Node entry;
    entry.mKey = key;
    entry.mPtr.SetRaw(valueWord);
    entry.mTypeIndex = TypeIndexOf(typeKey);
    entry.mMax = 0;
    entry.mFlags = flags;
    while (!Place(entry)) {
        // The chain outgrew what a slot records: spread the table out.
        if (mTableSize >= kMaxSlots) return false;
        RebuildTable(Probe::GrowthSize(mTableSize));
    }
    if (!noRebuild && mMaxProbe > kRebuildProbeLength && mTableSize < kMaxSlots)
        RebuildTable(Probe::GrowthSize(mTableSize));
    return true;
}

void* HashMap::Remove(Node* entry, void* layout, void* staticBlock, bool repair) {
    if (entry == nullptr || entry < mTable || entry >= mTable + mTableSize || !entry->IsValid()) return nullptr;
    // Must come before the slot is emptied, which overwrites both the flags and the value word.
    void* value = entry->GetPointer(layout, staticBlock);
    const unsigned h = unsigned(entry - mTable);
    if (repair) {
        Probe::RemoveWithRepair(*this, h);
    } else {
        entry->Empty();
        // With the probe length gone, keys displaced from this home can no longer be looked up, so
        // this path suits only a table being emptied whole.
        entry->mMax = 0;
    }
    --mNumEntries;
    return value;
}

HashMap::Node* HashMap::AllocSlots(unsigned n) {
    Node* slots = static_cast<Node*>(Alloc(n * unsigned(sizeof(Node))));
    for (unsigned i = 0; i < n; ++i) {
        slots[i].Empty();
        slots[i].mMax = 0;
    }
    return slots;
}

void HashMap::FreeSlots(Node* slots, unsigned n, const char* name) {
    if (slots != nullptr) Free(slots, n * unsigned(sizeof(Node)), name);
}

void HashMap::RebuildTable(unsigned n) {
    if (n == 0) return;
    // Reads the entry count before the loop resets it.
    if (n < mNumEntries) n = mNumEntries;
    if (n > kMaxSlots) n = kMaxSlots;
    // The old slots stay untouched until the loop ends, so each retry can place all entries again
    // from the start.
    Node* old = mTable;
    const unsigned oldSize = mTableSize;
    for (;; ++n) {
        mTable = AllocSlots(n);
        mTableSize = u16(n);
        mNumEntries = 0;
        mMaxProbe = 0;
        bool placed = true;
        for (unsigned i = 0; i < oldSize && placed; ++i)
            if (old[i].IsValid()) placed = Place(old[i]);
        if (placed || n >= kMaxSlots) break;
        // A chain longer than a slot records: try one slot more.
        FreeSlots(mTable, n, nullptr);
    }
    FreeSlots(old, oldSize, "Attrib::HashMapTable");
}

} // namespace Attrib
