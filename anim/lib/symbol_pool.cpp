// The symbol hash and the name-keyed pools.
#include "anim/lib/symbol_pool.h"

#include "anim/lib/uqgl4_memory.h"

#include <cstring>

namespace UqGL4 {

using UqGL4Internal::UqGL4Free;
using UqGL4Internal::UqGL4Malloc;

// Reduces names to one-byte hashes and keeps pools that map names to pointers in an open-addressed
// table with linear probing. AddSymbol puts the value and a copy of the name in one block, and
// Insert places it, creating the table on first use and doubling it when the last slot fills. The
// pool owns its entries and table but never frees the values.
unsigned elfhash(const char* name) {
    unsigned h = 0;
    for (const char* p = name; *p; ++p) {
        h = (h << 4) + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(*p)));
        unsigned g = h & 0xF0000000u;
        if (g) h ^= g >> 24;
        // The top four bits are folded into bits 4 to 7 and cleared, so the next shift loses
        // nothing. For "ab" h goes from 0x61 to 0x672, and the result is 0x72.
        h &= ~g;
    }
    return h & 0xFF;
}

struct SymbolPool::Entry {
    void* mValue;
    unsigned mSize; // of the whole entry, for the free hook
    char mName[1];  // the name runs on past the struct
};

unsigned SymbolPool::Slot(const char* name) const {
    unsigned h = 0;
    for (const char* p = name; *p; ++p) h ^= (h << 5) ^ static_cast<unsigned>(static_cast<int>(static_cast<signed char>(*p)));
    // The slot depends on the capacity, so growing the table means placing each entry again.
    return h % mCapacity;
}

bool SymbolPool::Insert(Entry* entry) {
    if (!mSlots) {
        mCapacity = INIT_TABLE_SIZE;
        mSlots = static_cast<Entry**>(UqGL4Malloc(mCapacity * sizeof(Entry*), "UqGL4::SymbolPool::mpSymbolTable"));
        if (!mSlots) return false;
        std::memset(mSlots, 0, mCapacity * sizeof(Entry*));
    }
    unsigned slot = Slot(entry->mName);
    while (mSlots[slot]) slot = (slot + 1) % mCapacity;
    mSlots[slot] = entry;
    ++mCount;
    if (mCount < mCapacity) return true;

    // Full: rehash into twice the slots so that a probe always ends at an empty one.
    unsigned oldCapacity = mCapacity;
    Entry** old = mSlots;
    Entry** grown = static_cast<Entry**>(UqGL4Malloc(oldCapacity * 2 * sizeof(Entry*), "UqGL4::SymbolPool::mpSymbolTable"));
    if (!grown) {
        // Keep the table usable: the newest entry leaves, so one slot stays empty.
        mSlots[slot] = nullptr;
        --mCount;
        return false;
    }
    std::memset(grown, 0, oldCapacity * 2 * sizeof(Entry*));
    mSlots = grown;
    mCapacity = oldCapacity * 2;
    mCount = 0;
    // The table is full here, so every old slot holds an entry and needs no null test.
    for (unsigned i = 0; i < oldCapacity; ++i) {
        Entry* e = old[i];
        unsigned s = Slot(e->mName);
        while (mSlots[s]) s = (s + 1) % mCapacity;
        mSlots[s] = e;
        ++mCount;
    }
    UqGL4Free(old, oldCapacity * sizeof(Entry*));
    return true;
}

bool SymbolPool::AddSymbol(const char* name, void* value) {
    size_t length = std::strlen(name);
    unsigned size = static_cast<unsigned>(offsetof(Entry, mName) + length + 1);
    Entry* entry = static_cast<Entry*>(UqGL4Malloc(size, "UqGL4::SymbolEntry"));
    if (!entry) return false;
    entry->mValue = value;
    entry->mSize = size;
    std::memcpy(entry->mName, name, length + 1);
    if (Insert(entry)) return true;
    // After a failed Insert the table holds no pointer to the entry, so it can be freed here.
    UqGL4Free(entry, size);
    return false;
}

void* SymbolPool::Search(const char* name, bool& found) const {
    // The flag tells a stored null value from a missing name.
    found = false;
    if (!mSlots) return nullptr;
    unsigned slot = Slot(name);
    for (unsigned probe = 0; probe <= mCapacity; ++probe, slot = (slot + 1) % mCapacity) {
        const Entry* e = mSlots[slot];
        if (e && std::strcmp(e->mName, name) == 0) {
            found = true;
            return e->mValue;
        }
    }
    return nullptr;
}

// Keeps the table and its capacity for reuse; only the entries go.
void SymbolPool::Empty() {
    if (!mSlots) return;
    for (unsigned i = 0; i < mCapacity; ++i) {
        if (!mSlots[i]) continue;
        UqGL4Free(mSlots[i], mSlots[i]->mSize);
        mSlots[i] = nullptr;
    }
    mCount = 0;
}

void SymbolPool::FreeMemory() {
    // Entries must go first, as they are reachable only through the table.
    Empty();
    if (mSlots) UqGL4Free(mSlots, mCapacity * sizeof(Entry*));
    mSlots = nullptr;
    mCapacity = INIT_TABLE_SIZE;
}

} // namespace UqGL4
