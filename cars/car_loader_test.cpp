/*
 * Checks the car budgets, the loading mode and the life of the car pool. The budget test loads
 * three car types built in memory and looks up their costs by key, while the mode test needs only
 * a loader of its own. The pool test works on the global loader, since the size query reads that
 * one, and so has to set up pool 7 first and take everything down again in reverse order.
 */
#include "cars/car_loader.h"

#include "cars/data/car_part_db.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "foundation/memory/heap.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Memory classes by the names of the budget table, and one it lacks.
std::vector<uint8_t> CarTypes() {
    kltools::ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"RACER", "racer", 0xA0u, 0, 0, bStringHash("Racing"), 0, false},
                                    {"COPCAR", "copcar", 0xA1u, 1, 0, bStringHash("Cop"), 0, false},
                                    {"ODD", "odd", 0xA2u, 2, 0, bStringHash("Truck"), 0, false}});
    return w.Take();
}

} // namespace

TEST(CarLoaderBudget, ResourceCostByMemoryClass) {
    LoadedBundle bundle(CarTypes(), "GLOBAL\\GLOBALB.BUN");
    const struct {
        u32 mType;
        bool mPlayer, mSpare, mLite;
        int mKB;
    } cases[] = {
        {0xA0u, false, false, false, 1000}, {0xA1u, false, false, false, 2000}, {0xA2u, false, false, false, 0},
        {0xFFu, false, false, false, 0},    {0xA1u, true, false, false, 1000},  {0xA0u, false, false, true, 2000},
        {0xA2u, true, false, true, 1000},   {0xA1u, false, true, false, 2000},  {0xFFu, false, false, true, 2000},
    };
    // The rows with flags show the precedence: 0xA2 with player and lite costs 1000 KB, the
    // player's figure and not the lite 2000, and 0xFF costs 0 until lite gives it a class.
    for (const auto& c : cases)
        EXPECT_EQ(CarInfo_GetResourceCost(c.mType, c.mPlayer, c.mSpare, c.mLite), c.mKB * 1024)
            << std::hex << c.mType << " " << c.mPlayer << c.mSpare << c.mLite;
}

TEST(CarLoaderBudget, LoadingModeAndFrontEnd) {
    // A local loader leaves the global one's mode alone. Mode 5 has no name in the enum, yet it is
    // stored as given and counts as not the front end.
    CarLoader loader;
    const struct {
        int mMode;
        bool mFrontEnd;
    } cases[] = {{CarLoader::LOADING_MODE_INGAME, false}, {CarLoader::LOADING_MODE_FRONTEND, true},
                 {CarLoader::LOADING_MODE_TEMPORARIES_IN_TRACK_POOL, false}, {5, false}};
    for (const auto& c : cases) {
        loader.SetLoadingMode(c.mMode, 1);
        EXPECT_EQ(loader.GetLoadingMode(), c.mMode);
        EXPECT_EQ(loader.IsFrontEnd(), c.mFrontEnd) << c.mMode;
    }
}

// The "Cars" pool inside pool 7: ordinary blocks from its low end, no debug
// fill, its size the car budget's pool; a same-size request keeps it; 0 removes it.
TEST(CarLoaderPool, CarvedFromTheStreamingPool) {
    constexpr int kStreamingBytes = 1 << 20, kCarBytes = 256 << 10;
    // From pool 0: pool blocks hold 32-bit pointer slots, so they live in low memory.
    void* streaming = bMalloc(kStreamingBytes, bMallocAlignFlags(128));
    bInitMemoryPool(7, streaming, kStreamingBytes, "test streaming");
    CarLoader& loader = TheCarLoader;
    loader.SetMemoryPoolSize(kCarBytes);
    const int pool = CarLoaderMemoryPoolNumber;
    ASSERT_GE(pool, 0);
    EXPECT_EQ(bGetMemoryPoolNum("Cars"), pool);
    EXPECT_EQ(CarInfo_GetResourcePool(), kCarBytes);
    EXPECT_FALSE(bSetMemoryPoolDebugFill(pool, false));
    void* a = bMalloc(1000, pool);
    void* b = bMalloc(1000, pool);
    EXPECT_LT(a, b) << "ordinary requests come from the low end";
    EXPECT_TRUE(bIsInMemoryPool(7, a));
    bFree(b);
    bFree(a);
    loader.SetMemoryPoolSize(kCarBytes);
    EXPECT_EQ(CarLoaderMemoryPoolNumber, pool);
    // Removing the car pool gives its buffer back to pool 7, so this has to come before pool 7
    // closes and its own memory is freed.
    loader.SetMemoryPoolSize(0);
    EXPECT_EQ(CarLoaderMemoryPoolNumber, -1);
    EXPECT_EQ(CarInfo_GetResourcePool(), 0);
    EXPECT_EQ(bGetMemoryPoolNum("Cars"), -1);
    bCloseMemoryPool(7);
    bFree(streaming);
}
