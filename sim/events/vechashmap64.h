// The event system's map from 64-bit keys to object pointers: one node array
// with linear probing, where each slot records how far the keys whose search
// starts at it had to probe, so a lookup examines exactly that many slots.
// The message system's port table is its one instance.
#pragma once
#include "platform/os_types.h"

#include <new>

namespace EventSys::Internal {

// Rotates the key left by n bits and keeps the low 32.
constexpr u32 RotateNTo32(u64 key, unsigned n) {
    n &= 63;
    return static_cast<u32>(n == 0 ? key : (key << n) | (key >> (64 - n)));
}

// The index rules every table policy shares: a key's home is its low 32 bits
// modulo the capacity, the slot after i is (i + 1) modulo the capacity.
// Owners derive and add Alloc(bytes) and Free(pointer, bytes), and may change
// TableSize and GrowRequest.
struct vechashmap_policy {
    static u32 TableSize(u32 n) { return n; }
    static u32 GrowRequest(u32 n, bool) { return n; }
    static u32 KeyIndex(u64 key, u32 capacity) { return RotateNTo32(key, 0) % capacity; }
    static u32 WrapIndex(u32 index, u32 capacity) { return index % capacity; }
};

// Keys are never 0: an empty slot reads as key 0. MaxSearch is the longest
// search the owner tolerates before Add rebuilds the table.
template <class KeyType, class T, class Policy, unsigned MaxSearch>
class vechashmap_base {
public:
    class Node {
    public:
        T* Get() const { return IsValid() ? mValue : nullptr; }
        KeyType Key() const { return IsValid() ? mKey : KeyType(0); }
        bool IsValid() const { return mValue != Self(); }
        u32 GetSearchLength() const { return mSearchLength; }
        void SetSearchLength(u32 n) {
            if (n > mSearchLength) mSearchLength = n;
        }

    private:
        friend class vechashmap_base;
        // An empty slot's value points at the node itself.
        T* Self() const { return reinterpret_cast<T*>(const_cast<Node*>(this)); }
        void Empty() {
            mKey = 0;
            mValue = Self();
        }
        KeyType mKey;
        T* mValue;
        u32 mSearchLength; // belongs to the slot as the home of keys, not to its key
    };

    // A rebuild that still leaves a search longer than MaxSearch tries one
    // more slot at a time, at most this many times, and otherwise settles at
    // the size asked for: keys sharing their low 32 bits share a home at every
    // size, so growth alone may never get there. Lookups are exact either way.
    static constexpr u32 kMaxRebuildGrowth = 64;

    explicit vechashmap_base(u32 n = 0) {
        if (n > 0) RebuildTable(Policy::TableSize(n));
    }
    ~vechashmap_base() {
        if (mTable != nullptr) Policy::Free(mTable, sizeof(Node) * mCapacity);
    }
    vechashmap_base(const vechashmap_base&) = delete;
    vechashmap_base& operator=(const vechashmap_base&) = delete;

    u32 Capacity() const { return mCapacity; }
    u32 Count() const { return mCount; }
    u32 LongestSearch() const { return mLongest; }
    const Node& GetNode(u32 slot) const { return mTable[slot]; }

    // Rehashes every key into a new table of n slots (nothing for 0). The old
    // table stays when the policy has no memory.
    void RebuildTable(u32 n) {
        if (n == 0) return;
        Rebuild rebuild{*this, mTable, mCapacity};
        if (!rebuild.Build(n)) return;
        for (u32 extra = 1; mLongest > MaxSearch && extra <= kMaxRebuildGrowth; ++extra)
            if (!rebuild.Build(n + extra)) break;
        if (mLongest > MaxSearch && mCapacity != n) rebuild.Build(n);
        if (rebuild.mOld != nullptr) Policy::Free(rebuild.mOld, sizeof(Node) * rebuild.mOldCapacity);
    }

    // False when the key is 0, already stored, or the table is full and the
    // policy grants no more slots.
    bool InternalAdd(KeyType key, T* value) {
        if (key == 0) return false;
        if (mCapacity == 0 || mCount == mCapacity) {
            const u32 grow = Policy::GrowRequest(mCapacity, true);
            if (grow <= mCapacity) return false;
            RebuildTable(grow);
            if (mCount == mCapacity) return false;
        }
        return Place(key, value);
    }

    // InternalAdd, then the owner's rebuild when a search grew past MaxSearch.
    bool Add(KeyType key, T* value) {
        if (!InternalAdd(key, value)) return false;
        if (mLongest > MaxSearch) RebuildTable(Policy::GrowRequest(mCapacity, true));
        return true;
    }

    // The key's slot, or the capacity when it is absent.
    u32 FindIndex(KeyType key) const {
        if (mCount == 0 || key == 0) return mCapacity;
        u32 i = Policy::KeyIndex(key, mCapacity);
        const u32 steps = mTable[i].mSearchLength;
        for (u32 s = 0; s < steps && mTable[i].mKey != key; ++s) i = Next(i);
        return (mTable[i].IsValid() && mTable[i].mKey == key) ? i : mCapacity;
    }

    T* Find(KeyType key) const {
        const u32 slot = FindIndex(key);
        return slot < mCapacity ? mTable[slot].mValue : nullptr;
    }

    T* Remove(KeyType key) { return RemoveIndex(FindIndex(key)); }

    // Empties the slot and repairs the chains running over it. The value that
    // was stored, or null when the slot is out of range or empty.
    T* RemoveIndex(u32 slot) {
        if (slot >= mCapacity || !mTable[slot].IsValid()) return nullptr;
        T* value = mTable[slot].mValue;
        const u32 home = Policy::KeyIndex(mTable[slot].mKey, mCapacity);
        mTable[slot].Empty();
        --mCount;

        u32 hole = slot;
        u32 chain = home;
        bool found = !(home == slot && mTable[slot].mSearchLength == 0);
        if (!found) found = FindChainReaching(hole, chain);
        // Each repair lowers one search length, so this ends.
        while (found) {
            hole = Repair(chain, hole);
            if (mTable[hole].mSearchLength > 0) {
                chain = hole;
            } else if (!FindChainReaching(hole, chain)) {
                break;
            }
        }
        return value;
    }

private:
    // Builds tables from the old one; each new build replaces the last.
    struct Rebuild {
        vechashmap_base& mMap;
        Node* mOld;
        u32 mOldCapacity;
        Node* mBuilt = nullptr;

        bool Build(u32 size) {
            Node* table = static_cast<Node*>(Policy::Alloc(sizeof(Node) * size));
            if (table == nullptr) return false;
            if (mBuilt != nullptr) Policy::Free(mBuilt, sizeof(Node) * mMap.mCapacity);
            mBuilt = table;
            mMap.mTable = table;
            mMap.mCapacity = size;
            mMap.mCount = 0;
            mMap.mLongest = 0;
            for (u32 i = 0; i < size; ++i) {
                Node* node = new (&table[i]) Node;
                node->Empty();
                node->mSearchLength = 0;
            }
            for (u32 i = 0; i < mOldCapacity; ++i)
                if (mOld[i].IsValid()) mMap.Place(mOld[i].mKey, mOld[i].mValue);
            return true;
        }
    };

    u32 Next(u32 i) const { return Policy::WrapIndex(i + 1, mCapacity); }
    u32 Forward(u32 i, u32 m) const { return static_cast<u32>((u64(i) + m) % mCapacity); }
    u32 Back(u32 i, u32 m) const { return static_cast<u32>((u64(i) + mCapacity - m % mCapacity) % mCapacity); }

    // Steps 2-3 of adding: the first free slot from the key's home.
    bool Place(KeyType key, T* value) {
        const u32 home = Policy::KeyIndex(key, mCapacity);
        u32 i = home;
        u32 steps = 0;
        while (mTable[i].IsValid()) {
            if (mTable[i].mKey == key) return false;
            i = Next(i);
            if (++steps == mCapacity) return false;
        }
        mTable[i].mKey = key;
        mTable[i].mValue = value;
        mTable[home].SetSearchLength(steps);
        if (steps > mLongest) mLongest = steps;
        ++mCount;
        return true;
    }

    // The farthest home before the hole whose chain reaches it.
    bool FindChainReaching(u32 hole, u32& chain) const {
        for (u32 m = mLongest; m >= 1; --m) {
            const u32 c = Back(hole, m);
            if (mTable[c].mSearchLength >= m) {
                chain = c;
                return true;
            }
        }
        return false;
    }

    bool HomedAt(u32 slot, u32 home) const {
        return mTable[slot].IsValid() && Policy::KeyIndex(mTable[slot].mKey, mCapacity) == home;
    }

    // Moves the chain's last key into the hole and shortens the chain; returns
    // the slot that is now empty (the old hole when nothing moved).
    u32 Repair(u32 chain, u32 hole) {
        const u32 length = mTable[chain].mSearchLength;
        const u32 last = Forward(chain, length);
        u32 emptied = hole;
        if (last != hole && HomedAt(last, chain)) {
            mTable[hole].mKey = mTable[last].mKey;
            mTable[hole].mValue = mTable[last].mValue;
            mTable[last].Empty();
            emptied = last;
        }
        u32 shorter = 0;
        for (u32 k = length; k-- > 1;)
            if (HomedAt(Forward(chain, k), chain)) {
                shorter = k;
                break;
            }
        mTable[chain].mSearchLength = shorter;
        if (length == mLongest && shorter < length) {
            mLongest = 0;
            for (u32 i = 0; i < mCapacity; ++i)
                if (mTable[i].mSearchLength > mLongest) mLongest = mTable[i].mSearchLength;
        }
        return emptied;
    }

    Node* mTable = nullptr; // owned, through the policy; null before the first build
    u32 mCapacity = 0;
    u32 mCount = 0;
    u32 mLongest = 0;
};

template <class T, class Policy, unsigned MaxSearch>
class vechashmap64 : public vechashmap_base<unsigned long long, T, Policy, MaxSearch> {
public:
    explicit vechashmap64(unsigned n = 0) : vechashmap_base<unsigned long long, T, Policy, MaxSearch>(n) {}
};

} // namespace EventSys::Internal
