// Test fixtures of the heap's folder: small arenas mapped afresh for every test,
// and small pools carved from pool 0 so that addresses and sizes are exact.
#pragma once
#include "foundation/memory/heap.h"
#include "foundation/memory/memory_pool.h"
#include "platform/os_arena.h"

#include <gtest/gtest.h>

constexpr u32 kTestMem1Size = 4u << 20;
constexpr u32 kTestMem2Size = 2u << 20;

// Placed above the first 1 GB after the executable, where the kernel may start
// the randomised brk heap of a non-PIE program, and below ASan's shadow.
inline PlatformArenaConfig TestArenaConfig() {
    PlatformArenaConfig config;
    config.mMem1Base = 0x50000000;
    config.mMem1Size = kTestMem1Size;
    config.mMem2Base = 0x60000000;
    config.mMem2Size = kTestMem2Size;
    return config;
}

class HeapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        bMemoryResetForTests();
        ASSERT_TRUE(PlatformArenaInit(TestArenaConfig()));
    }
    void TearDown() override { bMemoryResetForTests(); }
};

struct TestPool {
    int mNumber;
    MemoryPool* mPool;
    u8* mBase;
    int mSize;
    u8* End() const { return mBase + mSize; }
};

// A pool of size bytes (a multiple of 16, so its end lies on a 16-byte boundary).
inline TestPool MakeTestPool(int size, const char* name = "Test Pool") {
    u8* block = static_cast<u8*>(bMalloc(size, 0));
    int number = bGetFreeMemoryPoolNum();
    bInitMemoryPool(number, block, size, name);
    return TestPool{number, bGetMemoryPool(number), block, size};
}

inline const AllocationHeader* HeaderOf(const void* p) {
    return reinterpret_cast<const AllocationHeader*>(static_cast<const u8*>(p) - sizeof(AllocationHeader));
}
