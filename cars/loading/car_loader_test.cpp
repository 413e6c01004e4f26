#include "cars/loading/car_loader.h"

#include "cars/car_hooks.h"
#include "cars/data/car_part_db.h"
#include "cars/loading/car_build_hooks.h"
#include "cars/skins/vinyl_data.h"
#include "cars/skins/vinyl_offset_table.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/file_layer_test_support.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "foundation/files/memory_file_format.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/thread.h"
#include "render/assets/defrag_fixer.h"
#include "render/assets/stream_pack.h"
#include "render/assets/texture_pack.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/memory_file_writer.h"
#include "tools/cars/sample_cars.h"
#include "tools/cars/vinyl_writer.h"
#include "tools/render/solid_writer.h"
#include "tools/render/stream_pack_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

std::vector<std::pair<eStreamPackCallback, void*>> gDelayed;

void RunDelayed() {
    auto now = gDelayed;
    gDelayed.clear();
    for (auto& d : now) d.first(d.second);
}

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A texture stream pack of 8x8 textures with these names.
std::string TexturesFile(const std::vector<std::string>& names) {
    kltools::TexturePackDesc d;
    d.mName = "CARTEX";
    d.mFileName = "TEXTURES.BIN";
    uint8_t first = 1;
    for (const std::string& n : names) {
        kltools::TextureDesc t;
        t.mName = n;
        t.mImage = std::vector<uint8_t>(128, first++); // 8x8 RGB565
        d.mTextures.push_back(t);
    }
    return AsString(kltools::TextureStreamPackFile(d));
}

// A solid stream pack with one small solid per hash.
std::string GeometryFile(const std::vector<u32>& hashes) {
    kltools::SolidListDesc list;
    for (u32 h : hashes) {
        kltools::SolidDesc s;
        s.mName = "MODEL_" + std::to_string(h);
        s.mNameHash = h;
        s.mPlatform = false;
        list.mSolids.push_back(s);
    }
    return AsString(kltools::SolidStreamPackFile(list));
}

} // namespace

// The loader over queued reads of a scriptable device and the real stream-pack
// loader, with delayed callbacks run when the test services resource loading.
class CarLoaderFixture : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        eTexturesResetForTests();
        StreamPacksResetForTests();
        FileLayerFixture::SetUp();
        CarLoaderPoolsResetForTests(); // the heap they lived in was reset
        InitQueuedFiles();
        ToviFile::SetSearchPath("test:");
        InitStreamingPacks();
        gDelayed.clear();
        gStreamPackHooks.mSetDelayedResourceCallback = [](eStreamPackCallback fn, void* param) {
            gDelayed.push_back({fn, param});
        };
        gStreamPackHooks.mServiceResourceLoading = [] {
            ServiceQueuedFiles();
            RunDelayed();
            return 0;
        };
    }
    void TearDown() override {
        gStreamPackHooks = StreamPackHooks{};
        gCarHooks = CarHooks{};
        StreamPacksResetForTests();
        eTexturesResetForTests();
        CarLoaderPoolsResetForTests();
        FileLayerFixture::TearDown();
    }
    // Services resource loading until the loader and the file queue are idle.
    void Settle(CarLoader& loader) {
        for (int i = 0; i < 5000; ++i) {
            ServiceQueuedFiles();
            RunDelayed();
            if (loader.GetLoadingState() == CarLoader::CARLOADER_IDLE && !IsQueuedFileBusy() && gDelayed.empty()) return;
            THREAD_yield(1);
        }
        ADD_FAILURE() << "the car loader did not settle";
    }
    std::vector<std::string> ReadFiles() {
        std::vector<std::string> out;
        for (const auto& r : mDriver.Reads()) out.push_back(r.mFile);
        return out;
    }
};

// Requests against a disc with the sample type's texture file (and an empty
// one for a second type): holds, sharing by name and hash, eviction.
class CarLoaderRequests : public CarLoaderFixture {
protected:
    void SetUp() override {
        CarLoaderFixture::SetUp();
        mDriver.AddFile("CARS\\SAMPLE\\TEXTURES.BIN", TexturesFile({"samplecar_SKIN1"}));
        mDriver.AddFile("CARS\\SAMPLE\\GEOMETRY.BIN", GeometryFile({1u}));
        mDriver.AddFile("CARS\\EMPTY\\TEXTURES.BIN", "");
        kltools::ChunkWriter w;
        kltools::WriteCarTypesChunk(w, {{"NOFILES", "nofiles", 0xB0u, 0, 0, 0, 0, false},
                                        {"SAMPLE", "samplecar", 0xB1u, 1, 0, 0, 0, false},
                                        {"EMPTY", "emptycar", 0xB2u, 2, 0, 0, 0, false}});
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
    }
    void TearDown() override {
        mLoader.UnloadEverything(); // complete cars stay cached
        mLoader.UnloadUnallocatedRideInfos(0);
        EXPECT_EQ(mLoader.GetNumRideInfos(), 0);
        EXPECT_TRUE(mLoader.SolidPacks().IsEmpty());
        EXPECT_TRUE(mLoader.TexturePacks().IsEmpty());
        EXPECT_TRUE(mLoader.SkinLayers().IsEmpty());
        mBundle.reset();
        CarLoaderFixture::TearDown();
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
    Settle(mLoader);
    for (int id : ids) EXPECT_TRUE(mLoader.IsLoaded(id)) << id;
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

// The sample car types with their part pack: a ride with a body and a front
// bumper (a sculpt region, so it has morph targets), its geometry pack
// holding every model it names and its texture pack its skin textures.
class CarLoaderSteps : public CarLoaderFixture {
protected:
    void SetUp() override {
        CarLoaderFixture::SetUp();
        kltools::ChunkWriter w;
        kltools::WriteSampleCarInfoChunks(w);
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        for (int i = 0; i < GetNumCarTypes(); ++i)
            if (std::string(GetCarTypeName(i)) == "SAMPLECAR") mType = i;
        ASSERT_GT(mType, 0);
        mRide = RideInfo(mType, 0, 0, 0, nullptr);
        for (int slot : {int(CARSLOTID_BODY), int(CARSLOTID_BUMPER_FRONT)}) {
            DBCarPart* part = CarPartDB.GetFirstCarPart(nullptr, mType, slot, 0, -1);
            ASSERT_NE(part, nullptr) << slot;
            mRide.SetCarPart(slot, part);
        }
        LoadedCar probe;
        probe.mRideInfo = &mRide;
        std::vector<u32> hashes(kMaxModelHashes);
        mPermanent.assign(hashes.begin(), hashes.begin() + probe.GetModelHashes(hashes.data(), kMaxModelHashes, true, false));
        mTemporary.assign(hashes.begin(), hashes.begin() + probe.GetModelHashes(hashes.data(), kMaxModelHashes, false, false));
        ASSERT_FALSE(mPermanent.empty());
        ASSERT_FALSE(mTemporary.empty());
        std::vector<u32> all = mPermanent;
        all.insert(all.end(), mTemporary.begin(), mTemporary.end());
        mGeometry = GeometryFile(all);
        mDriver.AddFile("CARS\\SAMPLECAR\\GEOMETRY.BIN", mGeometry);
        LoadedSkin skin;
        skin.mRideInfo = &mRide;
        u32 tex[128];
        const int n = skin.GetTextureHashes(tex, kMaxSkinLayers, true);
        ASSERT_GT(n, 0);
        mSkinTextures.assign(tex, tex + n);
        mTextures = TexturesFile({"samplecar_SKIN1"});
        mDriver.AddFile("CARS\\SAMPLECAR\\TEXTURES.BIN", mTextures);
        // Room for the car pool inside a streaming pool of our own.
        mStreaming = bMalloc(kStreamingBytes, bMallocAlignFlags(128));
        bInitMemoryPool(7, mStreaming, kStreamingBytes, "test streaming");
        mLoader.SetMemoryPoolSize(kCarBytes);
        ASSERT_GE(CarLoaderMemoryPoolNumber, 0);
    }
    void TearDown() override {
        mLoader.UnloadEverything();
        mLoader.UnloadUnallocatedRideInfos(0);
        EXPECT_EQ(mLoader.GetNumRideInfos(), 0);
        EXPECT_TRUE(mLoader.SolidPacks().IsEmpty());
        EXPECT_TRUE(mLoader.TexturePacks().IsEmpty());
        EXPECT_TRUE(mLoader.SkinLayers().IsEmpty());
        EXPECT_EQ(StreamingSolidPackLoader.GetNumPacks(), 0);
        EXPECT_EQ(StreamingTexturePackLoader.GetNumPacks(), 0);
        mLoader.SetMemoryPoolSize(0);
        bCloseMemoryPool(7);
        bFree(mStreaming);
        mBundle.reset();
        CarLoaderFixture::TearDown();
    }
    int Loaded(u32 hash) {
        eStreamingEntry* e = StreamingSolidPackLoader.GetStreamingEntry(hash);
        return e ? e->mRefCount : -1;
    }
    static constexpr int kStreamingBytes = 2 << 20, kCarBytes = 512 << 10;
    std::unique_ptr<LoadedBundle> mBundle;
    int mType = -1;
    RideInfo mRide;
    std::vector<u32> mPermanent, mTemporary, mSkinTextures;
    std::string mGeometry, mTextures;
    void* mStreaming = nullptr;
    CarLoader mLoader;
};

namespace {
std::vector<std::string> gTrace;
void UserCallback(void* p) { gTrace.push_back(static_cast<const char*>(p)); }
} // namespace

// One step at a time in order: the geometry header, the morph targets, the
// base models, the texture header, the skin textures; the user's callback
// once, after the car is complete, at the next resource service.
TEST_F(CarLoaderSteps, StepsRunOneAtATimeInOrder) {
    gTrace.clear();
    mLoader.SetLoadingMode(CarLoader::LOADING_MODE_INGAME, 0);
    const int id = mLoader.Load(&mRide);
    ASSERT_GE(id, 0);
    const size_t base = mDriver.Reads().size();
    mLoader.BeginLoading(UserCallback, const_cast<char*>("user"));
    EXPECT_EQ(mLoader.GetLoadingState(), CarLoader::CARLOADER_LOADING);
    mLoader.BeginLoading(UserCallback, const_cast<char*>("second")); // not stored while loading
    const LoadedRideInfo* r = mLoader.FindLoadedRideInfo(id);
    std::vector<std::string> steps;
    auto note = [&](const char* s) {
        if (steps.empty() || steps.back() != s) steps.push_back(s);
    };
    for (int i = 0; i < 5000 && gTrace.empty(); ++i) {
        // Never two steps at once: while one set loads, the ones after it have not started.
        if (r->mCar.mSolidPack->mLoadState == LOAD_STATE_LOADING) note("geometry header");
        else if (r->mCar.mTemporaryState == LOAD_STATE_LOADING) note("morph targets");
        else if (r->mCar.mPermanentState == LOAD_STATE_LOADING) note("models");
        else if (r->mSkin.mTexturePack->mLoadState == LOAD_STATE_LOADING) note("texture header");
        else if (r->mSkin.mPermanentState == LOAD_STATE_LOADING) note("skin textures");
        if (r->mCar.mTemporaryState == LOAD_STATE_LOADING) { EXPECT_EQ(r->mCar.mPermanentState, LOAD_STATE_NONE); }
        if (r->mCar.mPermanentState == LOAD_STATE_LOADING) {
            EXPECT_EQ(r->mSkin.mTexturePack->mLoadState, LOAD_STATE_NONE);
        }
        if (!gTrace.empty()) break;
        EXPECT_FALSE(mLoader.IsLoaded(id) && mLoader.GetLoadingState() == CarLoader::CARLOADER_LOADING);
        ServiceQueuedFiles();
        RunDelayed();
        THREAD_yield(1);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"geometry header", "morph targets", "models", "texture header",
                                               "skin textures"}));
    ASSERT_EQ(gTrace, std::vector<std::string>{"user"});
    EXPECT_TRUE(mLoader.IsLoaded(id));
    EXPECT_EQ(mLoader.GetLoadingState(), CarLoader::CARLOADER_IDLE);
    // The reads: the geometry pack's header and its models, then the texture pack's.
    std::vector<std::string> files;
    const auto reads = mDriver.Reads();
    for (size_t i = base; i < reads.size(); ++i)
        if (files.empty() || files.back() != reads[i].mFile) files.push_back(reads[i].mFile);
    EXPECT_EQ(files, (std::vector<std::string>{"CARS\\SAMPLECAR\\GEOMETRY.BIN", "CARS\\SAMPLECAR\\TEXTURES.BIN"}));
    for (u32 h : mPermanent) EXPECT_EQ(Loaded(h), 1) << std::hex << h;
    // In a race the morph targets go once posed.
    for (u32 h : mTemporary) EXPECT_EQ(Loaded(h), 0) << std::hex << h;
    EXPECT_EQ(r->mCar.mTemporaryState, LOAD_STATE_DROPPED);
    mLoader.Unload(id);
    EXPECT_EQ(mLoader.GetNumRideInfos(), 1) << "a started car stays cached";
}

// The morph targets stay after posing only in the front end, for a ride marked as being sculpted.
TEST_F(CarLoaderSteps, MorphTargetsStayOnlyWhileSculptingInTheFrontEnd) {
    const struct {
        int mMode;
        bool mSculpting;
        int mRefs;
        u8 mState;
    } cases[] = {{CarLoader::LOADING_MODE_FRONTEND, true, 1, LOAD_STATE_LOADED},
                 {CarLoader::LOADING_MODE_FRONTEND, false, 0, LOAD_STATE_DROPPED},
                 {CarLoader::LOADING_MODE_INGAME, true, 0, LOAD_STATE_DROPPED}};
    for (const auto& c : cases) {
        mLoader.SetLoadingMode(c.mMode, 0);
        mRide.SetBeingSculpted(c.mSculpting);
        const int id = mLoader.Load(&mRide);
        mLoader.BeginLoading(nullptr, nullptr);
        Settle(mLoader);
        ASSERT_TRUE(mLoader.IsLoaded(id)) << c.mMode << c.mSculpting;
        EXPECT_EQ(mLoader.FindLoadedRideInfo(id)->mCar.mTemporaryState, c.mState) << c.mMode << c.mSculpting;
        for (u32 h : mTemporary) EXPECT_EQ(Loaded(h), c.mRefs) << c.mMode << c.mSculpting;
        mLoader.Unload(id);
        mLoader.UnloadUnallocatedRideInfos(0);
        EXPECT_EQ(StreamingSolidPackLoader.GetNumPacks(), 0);
    }
}

// A usage-type-2 car reads its geometry file whole and streams no models.
TEST_F(CarLoaderSteps, UsageTypeTwoLoadsItsGeometryWhole) {
    CarTypeInfo* type = const_cast<CarTypeInfo*>(GetCarTypeInfo(mType));
    const u32 usage = type->mUsageType;
    type->mUsageType = 2;
    const size_t base = mDriver.Reads().size();
    const int id = mLoader.Load(&mRide);
    mLoader.BeginLoading(nullptr, nullptr);
    Settle(mLoader);
    EXPECT_TRUE(mLoader.IsLoaded(id));
    const LoadedSolidPack* pack = mLoader.SolidPacks().GetHead();
    ASSERT_NE(pack->mResourceFile, nullptr);
    EXPECT_EQ(pack->mStreamingPack, nullptr);
    EXPECT_TRUE(bIsInMemoryPool(CarLoaderMemoryPoolNumber, pack->mResourceFile));
    EXPECT_EQ(bGetMallocSize(pack->mResourceFile), bFileSize("CARS\\SAMPLECAR\\GEOMETRY.BIN"));
    const auto reads = mDriver.Reads();
    int geometryReads = 0;
    for (size_t i = base; i < reads.size(); ++i) geometryReads += reads[i].mFile == "CARS\\SAMPLECAR\\GEOMETRY.BIN";
    EXPECT_EQ(geometryReads, 1);
    EXPECT_EQ(StreamingSolidPackLoader.GetNumPacks(), 0);
    mLoader.Unload(id);
    mLoader.UnloadUnallocatedRideInfos(0);
    type->mUsageType = usage;
}

// Files the stream-pack loader refuses (cut short, damaged) count as loaded,
// with a message naming them: the car completes without them, never hangs.
TEST_F(CarLoaderSteps, RefusedCarFilesDoNotHang) {
    const struct {
        const char* mFile;
        std::string mBytes;
    } cases[] = {{"CARS\\SAMPLECAR\\TEXTURES.BIN", std::string(40, 'x')},
                 {"CARS\\SAMPLECAR\\TEXTURES.BIN", std::string(4096, 'x')},
                 {"CARS\\SAMPLECAR\\GEOMETRY.BIN", std::string(40, 'x')},
                 {"CARS\\SAMPLECAR\\GEOMETRY.BIN", std::string(4096, 'x')}};
    for (const auto& c : cases) {
        mDriver.AddFile(c.mFile, c.mBytes);
        kltest::ReportCapture reports;
        const int id = mLoader.Load(&mRide);
        ASSERT_GE(id, 0);
        mLoader.BeginLoading(nullptr, nullptr);
        Settle(mLoader);
        EXPECT_TRUE(mLoader.IsLoaded(id)) << c.mFile << " " << c.mBytes.size();
        EXPECT_NE(reports.Get().find(c.mFile), std::string::npos) << reports.Get();
        mLoader.Unload(id);
        mLoader.UnloadUnallocatedRideInfos(0);
        mDriver.AddFile("CARS\\SAMPLECAR\\GEOMETRY.BIN", mGeometry);
        mDriver.AddFile("CARS\\SAMPLECAR\\TEXTURES.BIN", mTextures);
    }
}

namespace {
CarLoader* gEvictLoader = nullptr;
int gCachedAtSkinDrop = -1;
} // namespace

// Making more room than there is: the cached car goes first; skin textures of
// held cars are dropped only after compaction could not help, and the car
// stays complete (its textures are not brought back).
TEST_F(CarLoaderSteps, MakingRoomEvictsCachedCarsBeforeDroppingSkins) {
    mLoader.SetLoadingMode(CarLoader::LOADING_MODE_INGAME, 0);
    const int cached = mLoader.Load(&mRide), held = mLoader.Load(&mRide);
    mLoader.BeginLoading(nullptr, nullptr);
    Settle(mLoader);
    ASSERT_TRUE(mLoader.IsLoaded(cached));
    ASSERT_TRUE(mLoader.IsLoaded(held));
    mLoader.Unload(cached);
    ASSERT_EQ(mLoader.GetNumRideInfos(), 2);
    gEvictLoader = &mLoader;
    gCachedAtSkinDrop = -1;
    gStreamPackHooks.mRefreshAllRenderInfo = [](int) { gCachedAtSkinDrop = gEvictLoader->GetNumRideInfos(); };
    EXPECT_TRUE(mLoader.MakeSpaceInPool(1024)) << "room enough: nothing goes";
    EXPECT_EQ(mLoader.GetNumRideInfos(), 2);
    EXPECT_FALSE(mLoader.MakeSpaceInPool(kCarBytes * 2));
    EXPECT_EQ(gCachedAtSkinDrop, 1) << "the cached car went before the skin was dropped";
    ASSERT_EQ(mLoader.GetNumRideInfos(), 1);
    const LoadedRideInfo* r = mLoader.FindLoadedRideInfo(held);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mSkin.mNumPermanentLayers, 0);
    EXPECT_EQ(r->mSkin.mPermanentState, LOAD_STATE_LOADED);
    EXPECT_TRUE(mLoader.IsLoaded(held));
    EXPECT_EQ(StreamingTexturePackLoader.GetStreamingEntry(bStringHash("samplecar_SKIN1"))->mRefCount, 0);
    mLoader.Unload(held);
}

namespace {

// What the build hooks and the device saw, in the order the loader caused it.
std::vector<std::string> gBuild;
int gSlicesLeft = 0;
int gServices = 0;
std::vector<int> gSliceServices; // the service each rasterisation slice ran in

// The device whose reads are being traced and how many of them are noted.
kltest::TestDriver* gTracedDriver = nullptr;
size_t* gTracedSeen = nullptr;

// Appends the device's reads since the last call, one entry per run of reads of one file.
void NoteReads(kltest::TestDriver& driver, size_t& seen) {
    const auto reads = driver.Reads();
    for (; seen < reads.size(); ++seen) {
        const std::string entry = "read " + reads[seen].mFile;
        if (gBuild.empty() || gBuild.back() != entry) gBuild.push_back(entry);
    }
}

// A build step notes the reads before it first: the device thread records a
// read before its bytes arrive, so every read that led to this step is in by
// now, even one that finished after the service loop last looked.
void NoteStep(const char* step) {
    if (gTracedDriver) NoteReads(*gTracedDriver, *gTracedSeen);
    gBuild.push_back(step);
}

void InstallTracingBuildHooks() {
    gBuild.clear();
    gSliceServices.clear();
    gCarBuildHooks.mAllocateDummySkin = [](RideInfo*) -> u32 {
        NoteStep("lend skin");
        return 0x51C1u;
    };
    gCarBuildHooks.mDeAllocateDummySkin = [](RideInfo*) { NoteStep("return skin"); };
    gCarBuildHooks.mCompositeSkin = [](RideInfo*) { NoteStep("compose"); };
    gCarBuildHooks.mInitializeSkin = [](RideInfo*) { NoteStep("rasterise"); };
    gCarBuildHooks.mDoSkinTask = [] {
        gSliceServices.push_back(gServices);
        return --gSlicesLeft > 0 ? 1 : 2;
    };
    gCarBuildHooks.mPose = [](RideInfo*, const u32*, int n) {
        if (n == 12 * kNumSculptRegions) NoteStep("pose");
    };
    gCarBuildHooks.mSmoothNormals = [](const u32*, int) { NoteStep("smooth"); };
}

} // namespace

// Three 2,048-byte blocks, each one vinyl chunk (a square) padded with pad
// chunks; block b's vinyl is named by hash + b.
std::string VinylFile(u32 hash) {
    std::string file;
    for (u32 b = 0; b < 3; ++b) {
        kltools::VinylDesc v{"SQUARE", hash + b, 1.0f, {}};
        kltools::VinylPathSetDesc set;
        set.mPaths.push_back({{{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.8f, 0.8f},
                               {0.8f, 0.8f}, {0.2f, 0.8f}, {0.2f, 0.8f}, {0.2f, 0.8f}, {0.2f, 0.2f}, {0.2f, 0.2f},
                               {0.2f, 0.2f}}});
        set.mFill = VinylSystem::FillEffect{0xFFFF0000u};
        v.mPathSets.push_back(set);
        kltools::ChunkWriter w;
        kltools::WriteVinylChunk(w, v);
        std::vector<uint8_t> bytes = w.Take();
        bytes.resize(2048, 0);
        file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return file;
}

// A ride with one vinyl layer, its vector data located by a table of the
// test's own in a vinyl file of three 2,048-byte blocks.
class CarLoaderBuild : public CarLoaderSteps {
protected:
    void SetUp() override {
        CarLoaderSteps::SetUp();
        const DBCarPart* vinyl = CarPartDB.GetFirstCarPart(nullptr, mType, CARSLOTID_BUMPER_REAR, 0, -1);
        ASSERT_NE(vinyl, nullptr);
        mRide.InsertVinylLayer(0);
        mRide.SetVinylPart(0, vinyl);
        ASSERT_GE(mRide.GetNumVectorArtParts(), 1);
        mVinylHash = vinyl->GetPartNameHash();
        mTable[0] = {mVinylHash, 2048, 2048};
        mTable[1] = {mVinylHash + 1, 4096, 2048};
        gVinylOffsetTable = {mTable, 2};
        mDriver.AddFile("CARS\\VINYLS\\VINYLS.BIN", VinylFile(mVinylHash - 1));
        InstallTracingBuildHooks();
    }
    void TearDown() override {
        mDriver.SetReadLatency(0);
        mDriver.ClearFailures();
        CarLoaderSteps::TearDown();
        EXPECT_TRUE(mLoader.VinylLayers().IsEmpty());
        gVinylOffsetTable = {};
        gCarBuildHooks = CarBuildHooks{};
    }
    // Services resource loading, noting reads, until the car is complete.
    void LoadToTheEnd(int id, size_t& seen) {
        gTracedDriver = &mDriver;
        gTracedSeen = &seen;
        for (gServices = 0; gServices < 5000 && !mLoader.IsLoaded(id); ++gServices) {
            NoteReads(mDriver, seen);
            ServiceQueuedFiles();
            RunDelayed();
            THREAD_yield(1);
        }
        NoteReads(mDriver, seen);
        gTracedDriver = nullptr;
        gTracedSeen = nullptr;
    }
    u32 mVinylHash = 0;
    VinylSystem::VectorDataOffsetTable::Entry mTable[2];
};

// Through a slow device: the geometry (header, morph targets, models), the
// pose and smoothing of each LOD, the texture pack, the vinyl's bytes, then
// composition and rasterisation one slice per service; complete only then.
// In a race the vinyl data goes as soon as the skin is done.
TEST_F(CarLoaderBuild, ACarIsBuiltStepByStepThroughASlowDevice) {
    mDriver.SetReadLatency(3);
    mLoader.SetLoadingMode(CarLoader::LOADING_MODE_INGAME, 0);
    gSlicesLeft = 3;
    const int id = mLoader.Load(&mRide);
    ASSERT_GE(id, 0);
    EXPECT_EQ(mRide.GetCompositeSkinNameHash(), GetCarTypeInfo(mType)->TakesCompositeSkin() ? 0x51C1u : 0u);
    size_t seen = mDriver.Reads().size();
    mLoader.BeginLoading(nullptr, nullptr);
    const LoadedRideInfo* r = mLoader.FindLoadedRideInfo(id);
    ASSERT_EQ(r->mSkin.mNumVinylLayers, 1);
    EXPECT_EQ(r->mSkin.mVinylLayers[0]->mVinylHash, mVinylHash);
    LoadToTheEnd(id, seen);
    ASSERT_TRUE(mLoader.IsLoaded(id));

    std::vector<std::string> expected = {"lend skin", "read CARS\\SAMPLECAR\\GEOMETRY.BIN"};
    for (int lod = mRide.mMaxLod; lod >= mRide.mMinLod; --lod) expected.insert(expected.end(), {"pose", "smooth"});
    expected.insert(expected.end(), {"read CARS\\SAMPLECAR\\TEXTURES.BIN", "read CARS\\VINYLS\\VINYLS.BIN", "compose",
                                     "rasterise"});
    EXPECT_EQ(gBuild, expected);
    // Each slice in a service of its own, the last one completing the car.
    ASSERT_EQ(gSliceServices.size(), 3u);
    EXPECT_LT(gSliceServices[0], gSliceServices[1]);
    EXPECT_LT(gSliceServices[1], gSliceServices[2]);
    EXPECT_EQ(gSliceServices[2], gServices - 1) << "complete in the service of the last slice, not before";
    // The vinyl's one read: its block of the file, nothing more.
    int vinylReads = 0;
    for (const auto& read : mDriver.Reads())
        if (read.mFile == "CARS\\VINYLS\\VINYLS.BIN") {
            ++vinylReads;
            EXPECT_EQ(read.mOffset, 2048);
            EXPECT_EQ(read.mSize, 2048u);
        }
    EXPECT_EQ(vinylReads, 1);
    EXPECT_EQ(r->mSkin.mNumVinylLayers, 0) << "a race drops the vinyl data of a finished skin";
    EXPECT_EQ(gVinylManager.GetVinyl(mVinylHash), nullptr);
    EXPECT_TRUE(mLoader.VinylLayers().IsEmpty());
    EXPECT_EQ(r->mSkin.mVinylLayers[0], nullptr);
    mLoader.Unload(id);
    EXPECT_EQ(gBuild.back(), "return skin");
}

// In the front end the finished skin keeps its vinyl data (held in the car
// pool) until the car goes; a second car of the ride shares it.
TEST_F(CarLoaderBuild, TheFrontEndKeepsASkinsVinylDataAndSharesIt) {
    mLoader.SetLoadingMode(CarLoader::LOADING_MODE_FRONTEND, 0);
    const int a = mLoader.Load(&mRide), b = mLoader.Load(&mRide);
    size_t seen = mDriver.Reads().size();
    mLoader.BeginLoading(nullptr, nullptr);
    LoadToTheEnd(b, seen);
    ASSERT_TRUE(mLoader.IsLoaded(a));
    ASSERT_TRUE(mLoader.IsLoaded(b));
    ASSERT_EQ(mLoader.VinylLayers().CountElements(), 1);
    const LoadedVinylLayer* layer = mLoader.VinylLayers().GetHead();
    EXPECT_EQ(layer->mRefCount, 2);
    EXPECT_EQ(layer->mLoadState, LOAD_STATE_LOADED);
    ASSERT_NE(layer->mResourceFile, nullptr);
    EXPECT_TRUE(bIsInMemoryPool(CarLoaderMemoryPoolNumber, layer->mResourceFile));
    // Its chunk is the vinyl manager's while held.
    const VinylSystem::Vinyl* vinyl = gVinylManager.GetVinyl(mVinylHash);
    ASSERT_NE(vinyl, nullptr);
    EXPECT_TRUE(bIsInMemoryPool(CarLoaderMemoryPoolNumber, const_cast<VinylSystem::Vinyl*>(vinyl)));
    EXPECT_EQ(std::count(gBuild.begin(), gBuild.end(), "read CARS\\VINYLS\\VINYLS.BIN"), 1);
    mLoader.Unload(a);
    mLoader.Unload(b);
    mLoader.UnloadUnallocatedRideInfos(0);
    EXPECT_TRUE(mLoader.VinylLayers().IsEmpty());
    EXPECT_EQ(gVinylManager.GetVinyl(mVinylHash), nullptr);
}

// A device that cannot read a file, a vinyl table row past the end of the
// file and one pointing at no vinyl chunk: the car still completes, with a
// message naming the file.
struct FailedRead {
    const char* mFailing; // reads of it fail (null: none)
    u32 mVinylOffset, mVinylSize; // the vinyl's table row
    const char* mReport;  // what the report says
};
class CarLoaderFailedReads : public CarLoaderBuild, public ::testing::WithParamInterface<FailedRead> {};

TEST_P(CarLoaderFailedReads, RefuseThePieceNeverWaitForEver) {
    const FailedRead& c = GetParam();
    mDriver.SetReadLatency(1);
    if (c.mFailing) mDriver.FailReadsOf(c.mFailing);
    mTable[0] = {mVinylHash, c.mVinylOffset, c.mVinylSize};
    kltest::ReportCapture reports;
    const int id = mLoader.Load(&mRide);
    ASSERT_GE(id, 0);
    size_t seen = mDriver.Reads().size();
    mLoader.BeginLoading(nullptr, nullptr);
    LoadToTheEnd(id, seen);
    EXPECT_TRUE(mLoader.IsLoaded(id));
    EXPECT_NE(reports.Get().find(c.mReport), std::string::npos) << reports.Get();
    mLoader.Unload(id);
    mLoader.UnloadUnallocatedRideInfos(0);
}

INSTANTIATE_TEST_SUITE_P(
    CarFiles, CarLoaderFailedReads,
    ::testing::Values(FailedRead{"CARS\\SAMPLECAR\\GEOMETRY.BIN", 2048, 2048, "CARS\\SAMPLECAR\\GEOMETRY.BIN"},
                      FailedRead{"CARS\\SAMPLECAR\\TEXTURES.BIN", 2048, 2048, "CARS\\SAMPLECAR\\TEXTURES.BIN"},
                      FailedRead{nullptr, 4096, 4096, "VINYLS.BIN holds no 4096 bytes at 4096"},
                      FailedRead{nullptr, 2048 + 16, 2048, "VINYLS.BIN holds no vinyl chunk"},
                      FailedRead{"CARS\\VINYLS\\VINYLS.BIN", 2048, 2048, "VINYLS.BIN could not be read for vinyl"}));

namespace {
std::vector<std::string> gRoom;
CarLoader* gRoomLoader = nullptr;
void NoteRoom(const char* what) {
    gRoom.push_back(std::string(what) + " with " + std::to_string(gRoomLoader->GetNumRideInfos()) + " cars");
}
} // namespace

// Making more room than there is, in order: the cached car, then the skin
// leftovers and a compaction (which repairs every car), and only then the
// composited skin of the held car; no second compaction follows, since
// nothing was unloaded after the first.
TEST_F(CarLoaderBuild, MakingRoomTriesCachedCarsThenCompactionThenSkins) {
    mLoader.SetLoadingMode(CarLoader::LOADING_MODE_FRONTEND, 0);
    const int cached = mLoader.Load(&mRide), held = mLoader.Load(&mRide);
    size_t seen = 0;
    mLoader.BeginLoading(nullptr, nullptr);
    LoadToTheEnd(held, seen);
    ASSERT_TRUE(mLoader.IsLoaded(cached));
    mLoader.Unload(cached);
    gRoom.clear();
    gRoomLoader = &mLoader;
    gStreamPackHooks.mRefreshAllRenderInfo = [](int type) { NoteRoom(type == 0 ? "compaction" : "refresh one type"); };
    gCarBuildHooks.mNotifyPermanentTexturesUnloaded = [](const u32*, int) { NoteRoom("skin dropped"); };
    EXPECT_FALSE(mLoader.MakeSpaceInPool(kCarBytes * 2));
    EXPECT_EQ(gRoom, (std::vector<std::string>{"compaction with 1 cars", "skin dropped with 1 cars",
                                               "refresh one type with 1 cars"}));
    // The front end kept the held car's vinyl data until the leftovers went.
    EXPECT_TRUE(mLoader.VinylLayers().IsEmpty());
    EXPECT_TRUE(mLoader.IsLoaded(held));
    mLoader.Unload(held);
}

// A full skin-texture record pool: the cached car gives its records back
// and the request goes through; with no cached car left it fails whole,
// leaving no record behind.
TEST_F(CarLoaderRequests, AFullRecordPoolEvictsCachedCarsThenFailsCleanly) {
    const int cached = LoadType(1);
    ASSERT_GE(cached, 0);
    mLoader.BeginLoading(nullptr, nullptr);
    Settle(mLoader);
    ASSERT_TRUE(mLoader.IsLoaded(cached));
    mLoader.Unload(cached);
    ASSERT_EQ(mLoader.GetNumRideInfos(), 1);
    // Fill the pool to its last slot: the other car type needs more than that.
    std::vector<LoadedSkinLayer*> filler;
    for (LoadedSkinLayer* l; (l = new LoadedSkinLayer) != nullptr;) filler.push_back(l);
    delete filler.back();
    filler.pop_back();
    {
        RideInfo probe(2, 0, 0, 0, nullptr);
        LoadedSkin skin;
        skin.mRideInfo = &probe;
        u32 hashes[128];
        ASSERT_GT(skin.GetTextureHashes(hashes, kMaxSkinLayers, true), 1) << "the fixture's premise";
    }
    const int next = LoadType(2);
    EXPECT_GE(next, 0);
    EXPECT_EQ(mLoader.FindLoadedRideInfo(cached), nullptr) << "the cached car made room";
    mLoader.Unload(next);
    EXPECT_EQ(mLoader.GetNumRideInfos(), 0);
    // Nothing cached now: the request fails and leaves nothing behind.
    for (LoadedSkinLayer* l; (l = new LoadedSkinLayer) != nullptr;) filler.push_back(l);
    delete filler.back();
    filler.pop_back();
    kltest::ReportCapture reports;
    EXPECT_EQ(LoadType(2), -1);
    EXPECT_NE(reports.Get().find("car EMPTY is not loaded"), std::string::npos) << reports.Get();
    EXPECT_EQ(mLoader.GetNumRideInfos(), 0);
    EXPECT_TRUE(mLoader.SolidPacks().IsEmpty());
    EXPECT_TRUE(mLoader.TexturePacks().IsEmpty());
    for (LoadedSkinLayer* l : filler) delete l;
    EXPECT_TRUE(mLoader.SkinLayers().IsEmpty());
}

namespace {
const char* const kSharedGeometryNames[] = {
    "CARS\\GROUP01\\GEOMETRY.BIN", "CARS\\GROUP02\\GEOMETRY.BIN", "CARS\\GROUP03\\GEOMETRY.BIN",
    "CARS\\GROUP04\\GEOMETRY.BIN", "CARS\\GROUP05\\GEOMETRY.BIN", "CARS\\GROUP06\\GEOMETRY.BIN",
    "CARS\\GROUP07\\GEOMETRY.BIN", "CARS\\GROUP08\\GEOMETRY.BIN", "CARS\\BRAKE\\GEOMETRY.BIN",
    "CARS\\BRAKEROTOR\\GEOMETRY.BIN", "CARS\\SPOILER\\GEOMETRY.BIN", "CARS\\ROOFSCOOP\\GEOMETRY.BIN",
    "CARS\\EXHAUST\\GEOMETRY.BIN", "CARS\\SEAT\\GEOMETRY.BIN",
};
} // namespace

// The car-headers memory file stands in for the shared geometry packs while
// their headers load (none of them is then read from the disc) and is gone
// afterwards. One that names another file, or a pack of another size than
// the disc's, is not used: the headers are read from the disc instead.
TEST_F(CarLoaderFixture, TheCarHeadersMemoryFileServesOnlyTheSharedGeometryPacks) {
    std::vector<kltools::MemoryFileSource> sources;
    for (const char* name : kSharedGeometryNames) {
        const std::string bytes = GeometryFile({bStringHash(name)});
        mDriver.AddFile(name, bytes);
        sources.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end()), 0});
    }
    const struct {
        const char* mCase;
        int mEntry;            // changed entry, -1: none
        const char* mRename;   // its new name, or null
        int mGrow;             // bytes added to its file as the image has it
        const char* mReport;   // null: used
    } cases[] = {{"as built", -1, nullptr, 0, nullptr},
                 {"another file", 3, "CARS\\SAMPLE\\GEOMETRY.BIN", 0, "is not a shared geometry pack"},
                 {"another size", 5, nullptr, 16, "the disc's has"}};
    for (const auto& c : cases) {
        StreamPacksResetForTests();
        InitStreamingPacks();
        std::vector<kltools::MemoryFileSource> image = sources;
        if (c.mEntry >= 0 && c.mRename) image[size_t(c.mEntry)].mName = c.mRename;
        if (c.mEntry >= 0) image[size_t(c.mEntry)].mBytes.resize(image[size_t(c.mEntry)].mBytes.size() + size_t(c.mGrow));
        mDriver.AddFile("GLOBAL\\CARHEADERSMEMORYFILE.BIN", AsString(kltools::MemoryFileImage(image)));
        const size_t base = mDriver.Reads().size();
        kltest::ReportCapture reports;
        CarLoader loader;
        loader.LoadStreamingHeaders();
        int geometryReads = 0;
        const auto reads = mDriver.Reads();
        for (size_t i = base; i < reads.size(); ++i) geometryReads += reads[i].mFile.find("\\GEOMETRY.BIN") != std::string::npos;
        if (c.mReport) {
            EXPECT_NE(reports.Get().find(c.mReport), std::string::npos) << c.mCase << ": " << reports.Get();
            EXPECT_NE(reports.Get().find("is not used"), std::string::npos) << c.mCase;
            EXPECT_GT(geometryReads, 0) << c.mCase;
        } else {
            EXPECT_EQ(reports.Get().find("is not used"), std::string::npos) << reports.Get();
            EXPECT_EQ(geometryReads, 0) << "the memory file served every header";
        }
        for (const char* name : kSharedGeometryNames) {
            EXPECT_NE(StreamingSolidPackLoader.GetLoadedStreamingPack(name), nullptr) << c.mCase << " " << name;
            EXPECT_EQ(FindMemoryFileEntry(name), nullptr) << c.mCase << " " << name;
            eUnloadStreamingSolidPack(name);
        }
    }
}

namespace {
struct Seen {
    u8* mOldVinyl = nullptr;
    void* mVinylFixed = nullptr;
    int mRefreshes = 0;
} gSeen;
} // namespace

// A compaction moves each kind of block through its owner: the geometry file
// loaded whole, the vinyl (whose chunk the vinyl manager finds at its new
// place) and the texture pack's entry (whose texture reads its new bytes);
// the cars are repaired while the fixer knows the moves, and it is empty after.
TEST_F(CarLoaderBuild, CompactionMovesEveryKindOfBlockThroughItsOwner) {
    mLoader.SetLoadingMode(CarLoader::LOADING_MODE_FRONTEND, 0); // the finished skin keeps its vinyl data
    CarTypeInfo* type = const_cast<CarTypeInfo*>(GetCarTypeInfo(mType));
    const u32 usage = type->mUsageType;
    type->mUsageType = 2; // the geometry file loaded whole
    u8* spacer = static_cast<u8*>(bMalloc(64 << 10, CarLoaderMemoryPoolNumber | bMallocAlignFlags(128)));
    const int id = mLoader.Load(&mRide);
    size_t seen = 0;
    mLoader.BeginLoading(nullptr, nullptr);
    LoadToTheEnd(id, seen);
    ASSERT_TRUE(mLoader.IsLoaded(id));
    EXPECT_FALSE(mLoader.DefragmentPool()) << "nothing unloaded yet";

    LoadedSolidPack* pack = mLoader.SolidPacks().GetHead();
    u8* const geometry = static_cast<u8*>(pack->mResourceFile);
    const LoadedVinylLayer* layer = mLoader.VinylLayers().GetHead();
    ASSERT_NE(layer, nullptr);
    u8* const vinylBlock = static_cast<u8*>(layer->mResourceFile);
    gSeen = Seen{};
    gSeen.mOldVinyl = reinterpret_cast<u8*>(gVinylManager.GetVinyl(mVinylHash));
    ASSERT_NE(gSeen.mOldVinyl, nullptr);
    // A texture of the car's pack streamed into the car pool, as skins' textures are.
    const u32 skin = bStringHash("samplecar_SKIN1");
    eLoadStreamingTexture(&skin, 1, nullptr, nullptr, CarLoaderMemoryPoolNumber, -1);
    Settle(mLoader);
    eStreamingEntry* entry = StreamingTexturePackLoader.GetStreamingEntry(skin);
    ASSERT_NE(entry, nullptr);
    u8* const entryBlock = static_cast<u8*>(eStreamPackLoader::GetEntryBlock(entry, nullptr));
    ASSERT_GT(geometry, spacer);
    ASSERT_GT(vinylBlock, spacer);
    ASSERT_GT(entryBlock, spacer);

    // A hole below the car, and an unload since the last compaction.
    bFree(spacer);
    mLoader.Unload(mLoader.Load(&mRide)); // never started: gone at once
    gStreamPackHooks.mRefreshAllRenderInfo = [](int type) {
        EXPECT_EQ(type, 0) << "every car";
        ++gSeen.mRefreshes;
        gSeen.mVinylFixed = gDefragFixer.Fix(gSeen.mOldVinyl);
    };
    ASSERT_TRUE(mLoader.DefragmentPool());
    EXPECT_GE(mLoader.GetLastDefragment().mNumMoved, 3);

    EXPECT_LT(pack->mResourceFile, geometry);
    EXPECT_EQ(std::memcmp(pack->mResourceFile, mGeometry.data(), mGeometry.size()), 0);
    u8* const newVinylBlock = static_cast<u8*>(layer->mResourceFile);
    EXPECT_LT(newVinylBlock, vinylBlock);
    u8* const vinyl = reinterpret_cast<u8*>(gVinylManager.GetVinyl(mVinylHash));
    EXPECT_EQ(vinyl, gSeen.mOldVinyl + (newVinylBlock - vinylBlock)) << "re-registered at its new place";
    EXPECT_EQ(gSeen.mRefreshes, 1);
    EXPECT_EQ(gSeen.mVinylFixed, vinyl) << "the repair saw the move";
    entry = StreamingTexturePackLoader.GetStreamingEntry(skin);
    u8* const newEntryBlock = static_cast<u8*>(eStreamPackLoader::GetEntryBlock(entry, nullptr));
    EXPECT_LT(newEntryBlock, entryBlock);
    const TextureInfo* texture = GetTextureInfo(skin, false, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_GE(texture->mImageData.Get(), newEntryBlock);
    EXPECT_LT(texture->mImageData.Get(), newEntryBlock + bGetMallocSize(newEntryBlock));
    EXPECT_EQ(gDefragFixer.Fix(gSeen.mOldVinyl), gSeen.mOldVinyl) << "empty after";
    EXPECT_FALSE(mLoader.DefragmentPool()) << "nothing unloaded since";
    bVerifyPoolIntegrity(CarLoaderMemoryPoolNumber);
    eUnloadStreamingTexture(&skin, 1);
    mLoader.Unload(id);
    mLoader.UnloadUnallocatedRideInfos(0);
    type->mUsageType = usage;
}
