// The index of one kind of object state block: reduced key -> the block's
// offset in the manager's state store, kept sorted by key in a fixed array
// (the store holds at most capacity / 16 blocks, so the array never fills
// before the store does and no node is ever allocated).
#pragma once
#include "platform/os_types.h"

class ObjectStateMap {
public:
    static constexpr unsigned kCapacity = 16384 / 16;

    struct Entry {
        u32 mKey;    // reduced key
        u32 mOffset; // of the block header from the store's base
    };

    unsigned Size() const { return mCount; }
    const Entry& At(unsigned i) const { return mEntries[i]; }
    Entry& At(unsigned i) { return mEntries[i]; }
    // The entry of the key, or null.
    Entry* Find(u32 key);
    // Sets the key's offset, adding the entry when new; false when full.
    bool Set(u32 key, u32 offset);
    void Erase(u32 key);
    void Clear() { mCount = 0; }

private:
    unsigned LowerBound(u32 key) const;

    Entry mEntries[kCapacity];
    unsigned mCount = 0;
};
