// The event system's name keys (Hash32, Hash64) and the implicit-tree search
// over key arrays that the event registry, the query registry and the filter
// variables use.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

#include <compare>

namespace EventSys {

// One 32-bit name key: the stringhash32 of the name (0 for null or ""), so it
// is the same key as a UCrc32 of that name.
class Hash32 {
public:
    constexpr Hash32() : mHash(0) {}
    constexpr explicit Hash32(u32 key) : mHash(key) {}
    constexpr Hash32(const char* name) : mHash(stringhash32(name)) {}

    constexpr u32 GetValue() const { return mHash; }
    constexpr friend bool operator==(Hash32 a, Hash32 b) { return a.mHash == b.mHash; }
    constexpr friend std::strong_ordering operator<=>(Hash32 a, Hash32 b) { return a.mHash <=> b.mHash; }

private:
    u32 mHash;
};
static_assert(sizeof(Hash32) == 4 && alignof(Hash32) == 4);

// The level of the 64-bit name key: high word 0xABCDEF00, low word 0x11223344.
inline constexpr u64 kHash64Level = 0xABCDEF0011223344ull;

// One 64-bit name key, stored high word first (as in the data: records hold
// it as two platform-order words, the high one at the lower address).
class Hash64 {
public:
    constexpr Hash64() : mHigh(0), mLow(0) {}
    constexpr explicit Hash64(u64 key) : mHigh(static_cast<u32>(key >> 32)), mLow(static_cast<u32>(key)) {}
    // lookup8 of the name's bytes with kHash64Level; 0 for null or "".
    Hash64(const char* name);

    constexpr u64 GetValue() const { return (u64(mHigh) << 32) | mLow; }
    constexpr friend bool operator==(Hash64 a, Hash64 b) { return a.GetValue() == b.GetValue(); }
    constexpr friend std::strong_ordering operator<=>(Hash64 a, Hash64 b) { return a.GetValue() <=> b.GetValue(); }

private:
    u32 mHigh;
    u32 mLow;
};
static_assert(sizeof(Hash64) == 8 && alignof(Hash64) == 4);

namespace BTree {

// Keys stored in implicit-tree order: root at 0, the children of i at 2i + 1
// (smaller keys) and 2i + 2 (larger keys), compared unsigned. The result is the
// key's index; any result of n or more means "not found". `keyOf` reads the key
// of one element, for keys that sit inside larger records.
template <class Element, class Key, class KeyOf>
unsigned Search(unsigned n, const Element* elements, Key key, KeyOf keyOf) {
    unsigned i = 0;
    while (i < n) {
        Key here = keyOf(elements[i]);
        if (here == key) break;
        i = key < here ? 2 * i + 1 : 2 * i + 2;
    }
    return i;
}

template <class Key>
unsigned Search(unsigned n, const Key* keys, Key key) {
    return Search(n, keys, key, [](const Key& k) { return k; });
}

} // namespace BTree
} // namespace EventSys
