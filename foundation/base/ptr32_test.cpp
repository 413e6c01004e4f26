// The 4-byte pointer slot: round trips of low addresses, refusal of high ones.
#include "foundation/base/ptr32.h"
#include "platform/os_arena.h"

#include <gtest/gtest.h>

namespace {
int sStaticValue = 7; // static data of a non-PIE executable sits below 4 GB
}

TEST(Ptr32, HoldsArenaAndStaticAddresses) {
    PlatformArenaConfig cfg;
    cfg.mMem1Size = 1 << 20;
    cfg.mMem2Size = 1 << 20;
    ASSERT_TRUE(PlatformArenaInit(cfg));
    Ptr32<int> slot;
    int* inArena = static_cast<int*>(OSGetMEM2ArenaLo());
    *inArena = 42;
    ASSERT_TRUE(slot.TrySet(inArena));
    EXPECT_EQ(slot.Get(), inArena);
    EXPECT_EQ(*slot, 42);
    slot = &sStaticValue;
    EXPECT_EQ(*slot, 7);
    slot.SetRaw(0);
    EXPECT_FALSE(slot);
}

TEST(Ptr32, RefusesAnAddressAbove4GB) {
    Ptr32<int> slot;
    slot.SetRaw(0x1234);
    int* high = reinterpret_cast<int*>(uintptr_t(0x100000000ull));
    EXPECT_FALSE(Ptr32<int>::Fits(high));
    EXPECT_FALSE(slot.TrySet(high));
    EXPECT_EQ(slot.Raw(), 0x1234u); // unchanged
}

TEST(Ptr32DeathTest, StoringAHighAddressStops) {
    Ptr32<int> slot;
    int* high = reinterpret_cast<int*>(uintptr_t(0x7F0000001000ull));
    EXPECT_DEATH(slot.Set(high), "does not fit in 32 bits");
}
