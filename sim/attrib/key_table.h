// Attrib::VecHashMap: the key tables of the attribute database (classes by
// class key, each class's collections by collection key). Linear probing with
// per-slot probe lengths like the attribute table, home = key modulo the slot
// count, growth by Probe::GrowthSize, and a rebuild that keeps adding one slot
// until no chain exceeds MaxSearch. Storage comes from the Policy
// (static void* Alloc(unsigned bytes), static void Free(void*, unsigned bytes))
// or from a buffer the caller supplies and keeps.
#pragma once
#include "platform/os_types.h"
#include "sim/attrib/probe_table_internal.h"

#include <new>

namespace Attrib {

template <class Key, class T, class Policy, unsigned MaxSearch>
class VecHashMap {
public:
    // A slot: key, the object (the slot itself while empty), the probe length.
    // Native pointers make it 16 bytes rather than the console's 12; callers
    // size supplied buffers with GetNodeSize.
    struct Node {
        Key mKey;
        T* mValue;
        u32 mMax;

        Node() : mKey(0), mValue(SelfMark()), mMax(0) {}
        bool IsValid() const { return mValue != SelfMark(); }
        Key GetKey() const { return IsValid() ? mKey : Key(0); }
        void Empty() {
            mKey = 0;
            mValue = SelfMark();
        }

    private:
        T* SelfMark() const { return reinterpret_cast<T*>(const_cast<Node*>(this)); }
    };

    static constexpr unsigned kMaxSlots = 0xFFFF;
    static constexpr unsigned GetNodeSize() { return unsigned(sizeof(Node)); }

    explicit VecHashMap(unsigned slots = 0) { RebuildTable(slots); }
    ~VecHashMap() { Clear(); }
    VecHashMap(const VecHashMap&) = delete;
    VecHashMap& operator=(const VecHashMap&) = delete;

    T* Find(Key key) const {
        const unsigned i = FindIndex(key);
        return ValidIndex(i) ? mTable[i].mValue : nullptr;
    }
    unsigned FindIndex(Key key) const { return Probe::FindIndex(*this, key, mNumEntries); }
    bool ValidIndex(unsigned i) const { return i < mTableSize && mTable[i].IsValid(); }
    // The first slot in use after i (i = -1 starts at 0); the slot count when none.
    unsigned GetNextValidIndex(int i) const {
        for (unsigned s = unsigned(i + 1); s < mTableSize; ++s)
            if (mTable[s].IsValid()) return s;
        return mTableSize;
    }
    const Node& GetNode(unsigned i) const { return mTable[i]; }

    // False when the key is already held (the table is left unchanged), for
    // key 0 (an empty slot's key: it could never be found), or when the table
    // is at its largest and full.
    bool Add(Key key, T* value) {
        if (key == Key(0)) return false;
        if (mNumEntries == mTableSize) {
            if (FindIndex(key) != mTableSize) return false;
            if (mTableSize >= kMaxSlots) return false;
            RebuildTable(Probe::GrowthSize(mTableSize));
            if (mNumEntries == mTableSize) return false;
        }
        if (!Insert(key, value)) return false;
        if (mMaxProbe > MaxSearch && mTableSize < kMaxSlots) RebuildTable(Probe::GrowthSize(mTableSize));
        return true;
    }

    T* Remove(Key key) { return RemoveIndex(FindIndex(key)); }
    T* RemoveIndex(unsigned i) {
        if (!ValidIndex(i)) return nullptr;
        T* value = mTable[i].mValue;
        Probe::RemoveWithRepair(*this, i);
        --mNumEntries;
        return value;
    }

    void Reserve(unsigned n) { RebuildTable(n); }

    // n = 0 frees owned storage of an empty table. Otherwise rehashes into n
    // slots (never fewer than the entries), then n + 1, ... until every chain
    // is within MaxSearch.
    void RebuildTable(unsigned n) {
        if (n == 0) {
            if (!mSupplied && mNumEntries == 0 && mTable != nullptr) {
                Policy::Free(mTable, mTableSize * GetNodeSize());
                mTable = nullptr;
                mTableSize = 0;
                mMaxProbe = 0;
            }
            return;
        }
        if (n < mNumEntries) n = mNumEntries;
        if (n > kMaxSlots) n = kMaxSlots;
        for (;; ++n) {
            Node* old = mTable;
            const unsigned oldSize = mTableSize;
            const bool oldOwned = !mSupplied;
            Node* fresh = static_cast<Node*>(Policy::Alloc(n * GetNodeSize()));
            Adopt(fresh, n, false);
            MoveFrom(old, oldSize);
            if (old != nullptr && oldOwned) Policy::Free(old, oldSize * GetNodeSize());
            if (mMaxProbe <= MaxSearch || n >= kMaxSlots) return;
        }
    }

    // Moves every entry into bytes / GetNodeSize() slots of the buffer (owned
    // by the caller), or of new owned storage when buffer is null. Refused
    // (false, nothing changes) when that many slots cannot hold the entries.
    bool SetTableBuffer(void* buffer, unsigned bytes) {
        const unsigned n = bytes / GetNodeSize();
        if (n > kMaxSlots || n < mNumEntries) return false;
        Node* old = mTable;
        const unsigned oldSize = mTableSize;
        const bool oldOwned = !mSupplied;
        Node* fresh = buffer ? static_cast<Node*>(buffer)
                             : (n ? static_cast<Node*>(Policy::Alloc(n * GetNodeSize())) : nullptr);
        Adopt(fresh, n, buffer != nullptr);
        MoveFrom(old, oldSize);
        if (old != nullptr && oldOwned) Policy::Free(old, oldSize * GetNodeSize());
        return true;
    }

    // Frees owned storage and forgets the entries; supplied storage is emptied and kept.
    void Clear() {
        if (!mSupplied && mTable != nullptr) {
            Policy::Free(mTable, mTableSize * GetNodeSize());
            mTable = nullptr;
            mTableSize = 0;
        }
        if (mSupplied)
            for (unsigned i = 0; i < mTableSize; ++i) new (&mTable[i]) Node();
        mNumEntries = 0;
        mMaxProbe = 0;
    }

    unsigned size() const { return mNumEntries; }
    unsigned Slots() const { return mTableSize; }
    unsigned MaxProbe() const { return mMaxProbe; }
    bool IsSupplied() const { return mSupplied != 0; }

    // Slot access for the shared probing core.
    unsigned Home(u32 key) const { return key % mTableSize; }
    u32 SlotKey(unsigned i) const { return mTable[i].mKey; }
    bool InUse(unsigned i) const { return mTable[i].IsValid(); }
    unsigned Probe(unsigned i) const { return mTable[i].mMax; }
    void SetProbe(unsigned i, unsigned n) { mTable[i].mMax = n; }
    void SetMaxProbe(unsigned n) { mMaxProbe = u16(n); }
    void MoveEntry(unsigned from, unsigned to) {
        mTable[to].mKey = mTable[from].mKey;
        mTable[to].mValue = mTable[from].mValue;
    }
    void EmptySlot(unsigned i) { mTable[i].Empty(); }

private:
    void Adopt(Node* slots, unsigned n, bool supplied) {
        for (unsigned i = 0; i < n; ++i) new (&slots[i]) Node();
        mTable = slots;
        mTableSize = u16(n);
        mNumEntries = 0;
        mMaxProbe = 0;
        mSupplied = supplied ? 1 : 0;
    }
    void MoveFrom(Node* old, unsigned oldSize) {
        for (unsigned i = 0; i < oldSize; ++i)
            if (old[i].IsValid()) Insert(old[i].mKey, old[i].mValue);
    }
    bool Insert(Key key, T* value) {
        unsigned slot = 0, steps = 0;
        if (!Probe::FindFreeSlot(*this, key, slot, steps)) return false;
        mTable[slot].mKey = key;
        mTable[slot].mValue = value;
        Probe::NotePlacement(*this, Home(key), steps);
        ++mNumEntries;
        return true;
    }

    Node* mTable = nullptr; // null while no slots are held
    u16 mTableSize = 0;
    u16 mNumEntries = 0;
    u16 mSupplied = 0;      // the storage belongs to the caller and is never freed
    u16 mMaxProbe = 0;
};

} // namespace Attrib
