#include "cars/loading/car_loader.h"

#include "cars/data/car_part_db.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/file_layer_test_support.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "foundation/memory/heap.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <memory>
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

// Requests against a disc with the sample type's texture file (and an empty
// one for a second type): holds, sharing by name and hash, eviction.
class CarLoaderRequests : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        CarLoaderPoolsResetForTests(); // the heap they lived in was reset
        DiscFile("CARS/SAMPLE/TEXTURES.BIN", std::string(256, 'T'));
        DiscFile("CARS/EMPTY/TEXTURES.BIN", "");
        kltools::ChunkWriter w;
        kltools::WriteCarTypesChunk(w, {{"NOFILES", "nofiles", 0xB0u, 0, 0, 0, 0, false},
                                        {"SAMPLE", "samplecar", 0xB1u, 1, 0, 0, 0, false},
                                        {"EMPTY", "emptycar", 0xB2u, 2, 0, 0, 0, false}});
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
    }
    void TearDown() override {
        mLoader.UnloadEverything();
        EXPECT_EQ(mLoader.GetNumRideInfos(), 0);
        EXPECT_TRUE(mLoader.SolidPacks().IsEmpty());
        EXPECT_TRUE(mLoader.TexturePacks().IsEmpty());
        EXPECT_TRUE(mLoader.SkinLayers().IsEmpty());
        mBundle.reset();
        CarLoaderPoolsResetForTests();
        FileLayerFixture::TearDown();
    }
    int LoadType(int type) {
        RideInfo ride(type, 0, 0, 0, nullptr);
        return mLoader.Load(&ride);
    }
    std::unique_ptr<LoadedBundle> mBundle;
    CarLoader mLoader;
};

// Each test runs on a fresh heap (the fixture's), so nothing a test leaves
// in the heap outlives it.
TEST_F(CarLoaderRequests, ResourceCostByMemoryClass) {
    mBundle.reset();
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
    for (const auto& c : cases)
        EXPECT_EQ(CarInfo_GetResourceCost(c.mType, c.mPlayer, c.mSpare, c.mLite), c.mKB * 1024)
            << std::hex << c.mType << " " << c.mPlayer << c.mSpare << c.mLite;
}

TEST(CarLoaderBudget, LoadingModeAndFrontEnd) {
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
TEST_F(CarLoaderRequests, CarPoolCarvedFromTheStreamingPool) {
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
    loader.SetMemoryPoolSize(0);
    EXPECT_EQ(CarLoaderMemoryPoolNumber, -1);
    EXPECT_EQ(CarInfo_GetResourcePool(), 0);
    EXPECT_EQ(bGetMemoryPoolNum("Cars"), -1);
    bCloseMemoryPool(7);
    bFree(streaming);
}

TEST_F(CarLoaderRequests, OneTypeSharesItsPacksAndTextures) {
    const int a = LoadType(1), b = LoadType(1);
    ASSERT_GE(a, 0);
    ASSERT_EQ(b, a + 1);
    ASSERT_EQ(mLoader.SolidPacks().CountElements(), 1);
    ASSERT_EQ(mLoader.TexturePacks().CountElements(), 1);
    const LoadedSolidPack* solid = mLoader.SolidPacks().GetHead();
    const LoadedTexturePack* textures = mLoader.TexturePacks().GetHead();
    EXPECT_STREQ(solid->mName, "CARS\\SAMPLE\\GEOMETRY.BIN");
    EXPECT_STREQ(textures->mName, "CARS\\SAMPLE\\TEXTURES.BIN");
    EXPECT_EQ(solid->mRefCount, 2);
    EXPECT_EQ(textures->mRefCount, 2);
    EXPECT_EQ(textures->mLoadState, LOAD_STATE_NONE);
    const LoadedRideInfo* first = mLoader.FindLoadedRideInfo(a);
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->mSkin.mNumPermanentLayers, 0);
    EXPECT_EQ(first->mSkin.mPermanentLayers[0]->mTextureHash, bStringHash("samplecar_SKIN1"));
    EXPECT_EQ(first->mSkin.mPermanentLayers[0]->mRefCount, 2);
    EXPECT_EQ(mLoader.SkinLayers().CountElements(), first->mSkin.mNumPermanentLayers);
    EXPECT_FALSE(mLoader.IsLoaded(a));

    // Released before loading began: gone at once; the other keeps the packs.
    mLoader.Unload(a);
    EXPECT_EQ(mLoader.FindLoadedRideInfo(a), nullptr);
    EXPECT_EQ(mLoader.GetNumRideInfos(), 1);
    EXPECT_EQ(mLoader.SolidPacks().GetHead()->mRefCount, 1);
    EXPECT_EQ(mLoader.TexturePacks().GetHead()->mRefCount, 1);
    mLoader.Unload(a); // no such record: nothing
    mLoader.Unload(b);
    EXPECT_EQ(mLoader.GetNumRideInfos(), 0);
    EXPECT_TRUE(mLoader.SolidPacks().IsEmpty());
    EXPECT_TRUE(mLoader.TexturePacks().IsEmpty());
    EXPECT_TRUE(mLoader.SkinLayers().IsEmpty());
}

TEST_F(CarLoaderRequests, RefusedRequests) {
    EXPECT_EQ(LoadType(0), -1) << "no texture file";
    EXPECT_EQ(LoadType(7), -1) << "no car type";
    EXPECT_EQ(mLoader.Load(nullptr), -1);
    // An empty texture file counts as loaded from the start.
    ASSERT_GE(LoadType(2), 0);
    EXPECT_EQ(mLoader.TexturePacks().GetHead()->mLoadState, LOAD_STATE_LOADED);
    // Twelve held records fill the pool: the thirteenth request fails cleanly.
    for (int i = 1; i < CarLoader::kMaxRideInfos; ++i) ASSERT_GE(LoadType(1), 0) << i;
    EXPECT_EQ(LoadType(1), -1);
    EXPECT_EQ(mLoader.GetNumRideInfos(), CarLoader::kMaxRideInfos);
}

// 9 records, 5 of them started and then released: the service frees slots
// down to 6 free by unloading the 4 oldest unheld ones.
TEST_F(CarLoaderRequests, ServiceEvictsTheOldestCachedCars) {
    int ids[9];
    for (int& id : ids) ASSERT_GE(id = LoadType(1), 0);
    mLoader.BeginLoading(nullptr, nullptr);
    for (int i : {0, 2, 4, 6, 7}) mLoader.Unload(ids[i]);
    EXPECT_EQ(mLoader.GetNumRideInfos(), 9) << "started records stay cached";
    EXPECT_EQ(mLoader.GetNumAllocatedRideInfos(), 4);
    mLoader.BeginLoading(nullptr, nullptr);
    EXPECT_EQ(mLoader.GetNumRideInfos(), 5);
    EXPECT_EQ(CarLoader::kMaxRideInfos - mLoader.GetNumRideInfos(), 7);
    for (int i : {0, 2, 4, 6}) EXPECT_EQ(mLoader.FindLoadedRideInfo(ids[i]), nullptr) << i;
    EXPECT_NE(mLoader.FindLoadedRideInfo(ids[7]), nullptr);
    EXPECT_EQ(mLoader.FindLoadedRideInfo(ids[7])->mAllocationCount, 0);
    mLoader.UnloadUnallocatedRideInfos(0);
    EXPECT_EQ(mLoader.GetNumRideInfos(), 4);
    EXPECT_EQ(mLoader.SolidPacks().GetHead()->mRefCount, 4);
}

// While a car is held the pool stays; once nothing is held it can go.
TEST_F(CarLoaderRequests, PoolChangeWhileHeldKeepsTheOldPool) {
    constexpr int kStreamingBytes = 1 << 20, kCarBytes = 256 << 10;
    void* streaming = bMalloc(kStreamingBytes, bMallocAlignFlags(128));
    bInitMemoryPool(7, streaming, kStreamingBytes, "test streaming");
    mLoader.SetMemoryPoolSize(kCarBytes);
    const int pool = CarLoaderMemoryPoolNumber;
    ASSERT_GE(pool, 0);
    const int held = LoadType(1);
    ASSERT_GE(held, 0);
    mLoader.SetMemoryPoolSize(kCarBytes / 2);
    EXPECT_EQ(mLoader.GetMemoryPoolSize(), kCarBytes);
    EXPECT_EQ(CarLoaderMemoryPoolNumber, pool);
    EXPECT_NE(mLoader.FindLoadedRideInfo(held), nullptr);
    mLoader.Unload(held);
    mLoader.SetMemoryPoolSize(0);
    EXPECT_EQ(mLoader.GetMemoryPoolSize(), 0);
    EXPECT_EQ(CarLoaderMemoryPoolNumber, -1);
    bCloseMemoryPool(7);
    bFree(streaming);
}
