// Test fixtures of the animation library: the memory hooks pointed at a
// counting malloc, and a static arena (below 4 GB in this non-PIE program,
// guarded by the sanitizer after its end) where objects are linked in place.
#pragma once
#include "anim/lib/uqgl4_memory.h"
#include "platform/os_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace AnimLibTest {

inline int& LiveBlocks() {
    static int sLive = 0;
    return sLive;
}
inline bool& RefuseAllocations() {
    static bool sRefuse = false;
    return sRefuse;
}

inline void* CountingMalloc(unsigned size, const char*) {
    if (RefuseAllocations()) return nullptr;
    ++LiveBlocks();
    return std::malloc(size ? size : 1);
}
inline void CountingFree(void* p, unsigned) {
    --LiveBlocks();
    std::free(p);
}

class HookFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LiveBlocks() = 0;
        RefuseAllocations() = false;
        UqGL4Internal::SetMallocOverride(CountingMalloc);
        UqGL4Internal::SetFreeOverride(CountingFree);
    }
    void TearDown() override {
        UqGL4Internal::SetMallocOverride(nullptr);
        UqGL4Internal::SetFreeOverride(nullptr);
    }
};

// A few arenas, so that several objects can be loaded at once.
constexpr unsigned kArenaSize = 16 * 1024;
alignas(64) inline u8 gArenas[4][kArenaSize];

// The image at the end of arena n (its start 4-byte aligned).
inline u8* PlaceAtEnd(const std::vector<u8>& image, int n = 0) {
    size_t at = (kArenaSize - image.size()) & ~size_t(3);
    u8* p = gArenas[n] + at;
    if (!image.empty()) std::memcpy(p, image.data(), image.size());
    return p;
}

inline u32 ReadBE32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
inline u32 ReadNative32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline u32 Addr(const void* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }

} // namespace AnimLibTest
