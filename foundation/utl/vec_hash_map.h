// VecHashMap: 64-bit keys to object pointers in one array of slots, linear
// probing, where each slot remembers how far the keys whose home it is had to
// probe, so a lookup examines exactly that many slots. Key 0 means "no key".
//
// The policy supplies the slots: static void* Alloc(unsigned bytes) and
// static void Free(void* p, unsigned bytes).
#pragma once
#include <cstdint>
#include <new>

template <class Key, class T, class Policy, unsigned Rotation, unsigned MaxSearch>
class VecHashMap {
public:
    // Native pointers make a node 24 bytes rather than the console's 16.
    struct Node {
        Key mKey;
        T* mValue;          // points at the node itself while the slot is empty
        uint32_t mSearchLength; // steps the farthest key with this home needed

        Node() : mKey(0), mValue(EmptyMark()), mSearchLength(0) {}
        bool IsValid() const { return mValue != EmptyMark(); }
        T* Get() const { return IsValid() ? mValue : nullptr; }
        Key GetKey() const { return IsValid() ? mKey : Key(0); }
        void SetSearchLength(uint32_t n) {
            if (n > mSearchLength) mSearchLength = n;
        }
        void Empty() {
            mKey = 0;
            mValue = EmptyMark();
        }

    private:
        T* EmptyMark() const { return reinterpret_cast<T*>(const_cast<Node*>(this)); }
    };

    static constexpr unsigned kMaxCapacity = 0xFFFF; // the slot count is 16-bit

    explicit VecHashMap(unsigned size = 0)
        : mTable(nullptr), mCapacity(0), mCount(0), mBorrowed(0), mLongestSearch(0) {
        RebuildTable(size);
    }
    ~VecHashMap() { Clear(); }
    VecHashMap(const VecHashMap&) = delete;
    VecHashMap& operator=(const VecHashMap&) = delete;

    void Reserve(unsigned n) { RebuildTable(n); }

    // Rehashes into n slots (never fewer than the keys held, at most
    // kMaxCapacity), growing one slot at a time until no search exceeds MaxSearch.
    void RebuildTable(unsigned n) {
        if (n == 0) {
            if (!mBorrowed && mCount == 0 && mTable != nullptr) {
                Policy::Free(mTable, mCapacity * unsigned(sizeof(Node)));
                mTable = nullptr;
                mCapacity = 0;
            }
            return;
        }
        if (n < mCount) n = mCount;
        if (n > kMaxCapacity) n = kMaxCapacity;
        for (;;) {
            Node* old = mTable;
            const unsigned oldCapacity = mCapacity;
            const bool release = !mBorrowed;
            Node* fresh = static_cast<Node*>(Policy::Alloc(n * unsigned(sizeof(Node))));
            if (fresh == nullptr) return; // keep the old table
            mTable = fresh;
            mCapacity = uint16_t(n);
            mCount = 0;
            mLongestSearch = 0;
            mBorrowed = 0;
            CopyFromOldTable(old, oldCapacity, release);
            if (mLongestSearch <= MaxSearch || n >= kMaxCapacity) return;
            ++n;
        }
    }

    // Adds key -> value; false when the key is held already, is 0, or the
    // table is full and cannot grow.
    bool Add(Key key, T* value) {
        if (!InternalAdd(key, value)) return false;
        if (mLongestSearch > MaxSearch) RebuildTable(mCapacity);
        return true;
    }

    bool InternalAdd(Key key, T* value) {
        if (key == Key(0)) return false;
        if (mCount == mCapacity) {
            // Rebuilding at the same size would leave no free slot and the
            // probe below would never end: grow instead.
            if (mCapacity >= kMaxCapacity) return false;
            if (FindIndex(key) != mCapacity) return false;
            RebuildTable(GrowSize(mCapacity));
            if (mCount == mCapacity) return false; // the policy gave no larger table
        }
        unsigned i = Home(key);
        uint32_t steps = 0;
        while (mTable[i].IsValid()) {
            if (mTable[i].mKey == key) return false;
            i = Next(i);
            ++steps;
        }
        mTable[i].mKey = key;
        mTable[i].mValue = value;
        mTable[Home(key)].SetSearchLength(steps);
        if (steps > mLongestSearch) mLongestSearch = uint16_t(steps > 0xFFFF ? 0xFFFF : steps);
        ++mCount;
        return true;
    }

    // The slot holding key, or the capacity when it is absent.
    unsigned FindIndex(Key key) const {
        if (mCount == 0 || key == Key(0)) return mCapacity;
        unsigned i = Home(key);
        for (uint32_t left = mTable[i].mSearchLength; mTable[i].mKey != key && left != 0; --left) i = Next(i);
        return mTable[i].mKey == key ? i : mCapacity;
    }
    T* Find(Key key) const {
        const unsigned i = FindIndex(key);
        return i < mCapacity ? mTable[i].mValue : nullptr;
    }

    T* Remove(Key key) { return RemoveIndex(FindIndex(key)); }

    // Empties a slot and pulls chain tails back so that searches stay short;
    // returns the value that was there, or null.
    T* RemoveIndex(unsigned slot) {
        if (!ValidIndex(slot)) return nullptr;
        T* value = mTable[slot].mValue;
        const unsigned home = Home(mTable[slot].mKey);
        mTable[slot].Empty();
        --mCount;
        unsigned hole = slot;
        unsigned chain = home;
        // A key alone in its own home leaves no chain of its own to shorten.
        if (home == slot && mTable[home].mSearchLength == 0 && !FindChainReaching(hole, chain)) return value;
        for (;;) {
            hole = RepairChain(chain, hole);
            if (mTable[hole].mSearchLength > 0) {
                chain = hole;
            } else if (!FindChainReaching(hole, chain)) {
                break;
            }
        }
        return value;
    }

    bool ValidIndex(unsigned i) const { return mTable != nullptr && i < mCapacity && mTable[i].IsValid(); }
    // The first taken slot after i, or the capacity.
    unsigned GetNextValidIndex(unsigned i) const {
        if (mTable == nullptr) return mCapacity;
        for (++i; i < mCapacity; ++i)
            if (mTable[i].IsValid()) return i;
        return mCapacity;
    }

    void Clear() {
        if (!mBorrowed && mTable != nullptr) {
            Policy::Free(mTable, mCapacity * unsigned(sizeof(Node)));
            mTable = nullptr;
            mCapacity = 0;
        }
        if (mBorrowed && mTable != nullptr) {
            for (unsigned i = 0; i < mCapacity; ++i) new (&mTable[i]) Node();
        }
        mCount = 0;
        mLongestSearch = 0;
    }

    unsigned size() const { return mCount; }
    unsigned Capacity() const { return mCapacity; }
    unsigned LongestSearch() const { return mLongestSearch; }
    const Node& GetNode(unsigned i) const { return mTable[i]; }

    // Slot count after a full table: a quarter more, at least one.
    static unsigned GrowSize(unsigned n) { return n + n / 4 + 1; }

private:
    void CopyFromOldTable(Node* old, unsigned oldCapacity, bool release) {
        for (unsigned i = 0; i < mCapacity; ++i) new (&mTable[i]) Node();
        for (unsigned i = 0; i < oldCapacity; ++i)
            if (old[i].IsValid()) InternalAdd(old[i].mKey, old[i].mValue);
        if (release && old != nullptr) Policy::Free(old, oldCapacity * unsigned(sizeof(Node)));
    }

    unsigned Home(Key key) const {
        const uint64_t k = uint64_t(key);
        const uint64_t rotated = Rotation % 64 == 0 ? k : (k << (Rotation % 64)) | (k >> (64 - Rotation % 64));
        return unsigned(uint32_t(rotated) % mCapacity);
    }
    unsigned Next(unsigned i) const { return i + 1 == mCapacity ? 0 : i + 1; }
    unsigned Distance(unsigned from, unsigned to) const { return to >= from ? to - from : to + mCapacity - from; }

    // A home whose chain passes over the hole, the farthest first.
    bool FindChainReaching(unsigned hole, unsigned& chain) const {
        for (unsigned m = mLongestSearch; m >= 1; --m) {
            if (m >= mCapacity) continue;
            const unsigned a = (hole + mCapacity - m) % mCapacity;
            if (mTable[a].mSearchLength >= m) {
                chain = a;
                return true;
            }
        }
        return false;
    }

    // Moves the tail of chain `home` into the hole, shortens the chain and
    // returns the slot left empty.
    unsigned RepairChain(unsigned home, unsigned hole) {
        const uint32_t length = mTable[home].mSearchLength;
        const unsigned last = (home + length) % mCapacity;
        if (last != hole) {
            mTable[hole].mKey = mTable[last].mKey;
            mTable[hole].mValue = mTable[last].mValue;
            mTable[last].Empty();
        }
        uint32_t shorter = 0;
        for (uint32_t k = length; k-- > 1;) {
            const Node& n = mTable[(home + k) % mCapacity];
            if (n.IsValid() && Home(n.mKey) == home) {
                shorter = k;
                break;
            }
        }
        mTable[home].mSearchLength = shorter;
        if (length == mLongestSearch && shorter < length) {
            uint32_t longest = 0;
            for (unsigned i = 0; i < mCapacity; ++i)
                if (mTable[i].mSearchLength > longest) longest = mTable[i].mSearchLength;
            mLongestSearch = uint16_t(longest);
        }
        return last;
    }

    Node* mTable;            // the slots; null when none are held
    uint16_t mCapacity;      // number of slots
    uint16_t mCount;         // keys stored
    uint16_t mBorrowed;      // non-zero: the table belongs to someone else and is never released
    uint16_t mLongestSearch; // longest search length of any slot
};
