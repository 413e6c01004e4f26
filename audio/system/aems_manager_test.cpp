// Module-bank places from the game's memory: 32-byte aligned blocks the
// manager gives back, and a place the memory cannot hold refused rather than fatal.
#include "audio/system/aems_manager.h"

#include "foundation/memory/heap.h"
#include "platform/os_arena.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

TEST(AemsManager, PlacesAreAlignedBlocksAndTooLargeOnesAreRefused) {
    ASSERT_TRUE(PlatformArenaInit());
    bMemoryResetForTests();
    bMemoryInit();
    void* p = UqXAemsManager::AsyncResidentAllocCB(4000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    UqXAemsManager::FreeResident(p);
    EXPECT_EQ(UqXAemsManager::ResidentAllocCB(nullptr, INT_MAX - 64, INT_MAX - 64), nullptr);
    EXPECT_EQ(UqXAemsManager::AsyncResidentAllocCB(0), nullptr);
}
