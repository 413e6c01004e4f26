// The sample disc's car files through the queued files and the stream-pack
// loader: a race-mode request for the sample car, made as a car's render
// connection makes it, completes with every model and skin texture the
// ride names found, and unloading leaves the car pool as it was.
#include "cars/data/car_part_db.h"
#include "cars/loading/car_build_hooks.h"
#include "cars/loading/car_loader.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/file_layer_test_support.h"
#include "foundation/files/memory_file_format.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/thread.h"
#include "render/assets/solid.h"
#include "render/assets/stream_pack.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_pack_format.h"
#include "tools/attrib/sample_vaults.h"
#include "render/shading/light_material.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/cars/sample_car_morphs.h"
#include "tools/render/solid_writer.h"
#include "tools/cars/sample_car_render.h"
#include "tools/cars/sample_cars.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace car_loading_test {

std::vector<std::pair<eStreamPackCallback, void*>> gDelayed;

void RunDelayed() {
    auto now = gDelayed;
    gDelayed.clear();
    for (auto& d : now) d.first(d.second);
}

class SampleDiscCarLoading : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        eTexturesResetForTests();
        StreamPacksResetForTests();
        FileLayerFixture::SetUp();
        CarLoaderPoolsResetForTests();
        CarRenderResetForTests(); // the render state's pools lived in the heap just reset
        InitQueuedFiles();
        ToviFile::SetSearchPath("test:");
        InitStreamingPacks();
        gStreamPackHooks.mSetDelayedResourceCallback = [](eStreamPackCallback fn, void* p) { gDelayed.push_back({fn, p}); };
        gStreamPackHooks.mServiceResourceLoading = [] {
            ServiceQueuedFiles();
            RunDelayed();
            return 0;
        };
        // Every car file of the disc, under the name the game opens it by.
        const std::filesystem::path disc(KL_SAMPLE_DISC);
        for (const auto& e : std::filesystem::recursive_directory_iterator(disc / "CARS")) {
            if (!e.is_regular_file()) continue;
            std::string rel = std::filesystem::relative(e.path(), disc).string();
            for (char& c : rel)
                if (c == '/') c = '\\';
            std::ifstream in(e.path(), std::ios::binary);
            mDriver.AddFile(rel, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    void TearDown() override {
        TheCarLoader.UnloadEverything(); // after a failed check too: no record outlives its pools
        TheCarLoader.UnloadUnallocatedRideInfos(0);
        TheCarLoader.SetMemoryPoolSize(0); // nor the car pool its heap
        gStreamPackHooks = StreamPackHooks{};
        StreamPacksResetForTests();
        eTexturesResetForTests();
        CarLoaderPoolsResetForTests();
        elResetForTests(); // the material and model pools go with the fixture's heap
        eSolidsResetForTests();
        FileLayerFixture::TearDown();
    }
};

TEST_F(SampleDiscCarLoading, ARaceRequestForTheSampleCarCompletesAndLeavesThePoolEmpty) {
    kltools::ChunkWriter w;
    kltools::WriteSampleCarInfoChunks(w); // the global bundle's car-info chunks
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
    int type = -1;
    for (int i = 0; i < GetNumCarTypes(); ++i)
        if (std::string(GetCarTypeName(i)) == kltools::kSampleCarTypeName) type = i;
    ASSERT_GT(type, 0);
    RideInfo ride(type, 0, 0, 0, nullptr);
    for (int slot : {CARSLOTID_BODY, CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR, CARSLOTID_WHEEL_FRONT,
                     CARSLOTID_WHEEL_REAR, CARSLOTID_HEADLIGHT_LEFT, CARSLOTID_BRAKELIGHT_LEFT, CARSLOTID_SEAT_LEFT})
        if (DBCarPart* p = CarPartDB.GetFirstCarPart(nullptr, type, slot, 0, -1)) ride.SetCarPart(slot, p);

    constexpr int kStreamingBytes = 2 << 20, kCarBytes = 512 << 10;
    void* streaming = bMalloc(kStreamingBytes, bMallocAlignFlags(128));
    bInitMemoryPool(7, streaming, kStreamingBytes, "test streaming");
    CarLoader& loader = TheCarLoader;
    loader.SetLoadingMode(CarLoader::LOADING_MODE_INGAME, 0);
    loader.SetMemoryPoolSize(kCarBytes);
    const int pool = CarLoaderMemoryPoolNumber;
    ASSERT_GE(pool, 0);
    const int freeAtStart = bCountFreeMemory(pool);

    const int id = loader.Load(&ride);
    ASSERT_GE(id, 0);
    loader.BeginLoading(nullptr, nullptr);
    for (int i = 0; i < 5000 && !loader.IsLoaded(id); ++i) {
        ServiceQueuedFiles();
        RunDelayed();
        THREAD_yield(1);
    }
    ASSERT_TRUE(loader.IsLoaded(id));
    const LoadedRideInfo* r = loader.FindLoadedRideInfo(id);
    ASSERT_NE(r->mCar.mSolidPack->mStreamingPack, nullptr);
    ASSERT_NE(r->mSkin.mTexturePack->mStreamingPack, nullptr);
    // Every model of the ride is on the disc and loaded.
    u32 models[kMaxModelHashes];
    const int n = r->mCar.GetModelHashes(models, kMaxModelHashes, true, false);
    ASSERT_GE(n, 8); // one or more LODs of each of the eight parts
    for (int i = 0; i < n; ++i) {
        const eStreamingEntry* e = StreamingSolidPackLoader.GetStreamingEntry(models[i]);
        ASSERT_NE(e, nullptr) << std::hex << models[i];
        EXPECT_EQ(e->mRefCount, 1) << std::hex << models[i];
    }
    // The body skin loaded into the car pool.
    const eStreamingEntry* skin = StreamingTexturePackLoader.GetStreamingEntry(bStringHash("samplecar_SKIN1"));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->mRefCount, 1);
    EXPECT_TRUE(bIsInMemoryPool(pool, eStreamPackLoader::GetEntryBlock(skin, nullptr)));

    // The render state built over the loaded car has a model for every
    // installed slot at each LOD the ride names.
    {
        CarRenderInfo info(&ride);
        int checked = 0;
        for (int slot = 0; slot < kNumCarPartModelSlots; ++slot) {
            const DBCarPart* part = ride.GetPart(slot);
            if (part == nullptr) continue;
            for (int l = info.mMinLOD; l <= info.mMaxLOD; ++l) {
                CARPART_LOD lo = info.mMinLOD, hi = info.mMaxLOD;
                const int m = ride.GetSpecialLODRangeForCarSlot(slot, &lo, &hi, false, 0, true)
                                  ? std::min(std::max<int>(l, lo), int(hi))
                                  : l;
                if (part->GetModelNameHash(0, m, 0) == 0) continue;
                ++checked;
                ASSERT_NE(info.GetModel(slot, l), nullptr) << "slot " << slot << " LOD " << l;
                EXPECT_NE(info.GetModel(slot, l)->GetSolid(), nullptr);
            }
        }
        EXPECT_GE(checked, 8);
    }
    loader.Unload(id);
    loader.UnloadEverything();
    loader.UnloadUnallocatedRideInfos(0);
    EXPECT_EQ(loader.GetNumRideInfos(), 0);
    EXPECT_EQ(bCountFreeMemory(pool), freeAtStart) << "the car pool is empty again";
    EXPECT_EQ(StreamingSolidPackLoader.GetNumPacks(), 0);
    EXPECT_EQ(StreamingTexturePackLoader.GetNumPacks(), 0);
    loader.SetMemoryPoolSize(0);
    bCloseMemoryPool(7);
    bFree(streaming);
}

// The stock sample car as the disc has it: its render state reads the car's
// ecar record through its pvehicle record, finds the named markers on its
// solids and paints its body with the stock paint.
TEST_F(SampleDiscCarLoading, TheStockSampleCarsRenderStateHasItsMarkersTyresAndPaint) {
    // The pools first: the attribute database then takes from what is left.
    constexpr int kStreamingBytes = 1 << 20, kCarBytes = 512 << 10;
    void* streaming = bMalloc(kStreamingBytes, bMallocAlignFlags(128));
    bInitMemoryPool(7, streaming, kStreamingBytes, "test streaming");
    CarLoader& loader = TheCarLoader;
    loader.SetLoadingMode(CarLoader::LOADING_MODE_INGAME, 0);
    loader.SetMemoryPoolSize(kCarBytes);
    elInit();
    kltools::ChunkWriter w;
    kltools::WriteSampleCarInfoChunks(w, true); // with the dent pieces, whose models the disc's geometry carries
    kltools::WriteSampleCarLightMaterials(w);
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
    AttribTest::LoadedPack vault(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(vault.mVault, nullptr) << Attrib::GetVaultLoadFault();
    RideInfo ride(1, 0, 0, 0, nullptr);
    ride.SetStockParts();
    ASSERT_TRUE(ride.IsCustomPaintValid(0));
    const int id = loader.Load(&ride);
    ASSERT_GE(id, 0);
    loader.BeginLoading(nullptr, nullptr);
    for (int i = 0; i < 5000 && !loader.IsLoaded(id); ++i) {
        ServiceQueuedFiles();
        RunDelayed();
        THREAD_yield(1);
    }
    ASSERT_TRUE(loader.IsLoaded(id));
    {
        CarRenderInfo info(&ride);
        for (int slot : {CARSLOTID_BODY, CARSLOTID_BUMPER_REAR, CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR})
            for (int l = info.mMinLOD; l <= info.mMaxLOD; ++l) ASSERT_NE(info.GetModel(slot, l), nullptr) << slot << " " << l;
        // Tyres from the ecar record the pvehicle record names (not the class default).
        EXPECT_FLOAT_EQ(info.mTireOffsets[2].w, 0.33f);
        EXPECT_FLOAT_EQ(info.mWheelYRenderOffsets[0], -0.75f); // kit art 0 adds nothing
        EXPECT_FLOAT_EQ(info.mWheelYRenderOffsets[1], 0.75f);
        // Each wheel model's own brake marker.
        EXPECT_FLOAT_EQ(info.mBrakeMarkerY[0], 0.06f);
        EXPECT_FLOAT_EQ(info.mBrakeMarkerY[1], 0.05f);
        // Plates and exhaust tips on the bumpers; no centre tip.
        EXPECT_NE(info.GetMarker(0), nullptr);
        EXPECT_NE(info.GetMarker(1), nullptr);
        EXPECT_EQ(info.GetMarker(2), nullptr);
        ASSERT_NE(info.GetMarker(3), nullptr);
        EXPECT_FLOAT_EQ(info.GetMarker(3)->mMatrix[13], -0.45f);
        // Effect positions: the engine, both exhaust outlets, the brake lights and the rear plate.
        auto count = [&](int p) {
            int n = 0;
            for (const CarEmitterPosition* e = info.GetEmitterPositionList(p); e; e = e->mNext) ++n;
            return n;
        };
        EXPECT_EQ(count(9), 1);
        EXPECT_EQ(count(10), 2);
        EXPECT_EQ(count(22), 1);
        EXPECT_EQ(count(23), 1);
        EXPECT_EQ(count(27), 1);
        // The body is drawn with the stock paint's own material; the wheels in silver.
        EXPECT_EQ(ride.GetMaterialForCustomPaintSlot(0), ride.GetCustomPaintLightMat(0));
        EXPECT_EQ(ride.GetMaterialForCustomPaintSlot(1), elGetLightMaterial(bStringHash("MAGSILVER"), 0));
        EXPECT_STREQ(info.mDynamicLightPack.mLights.GetHead()->mLight.mName, "SAMPLECAR:HEADLIGHT");
        const eLightMaterialRecord* paint = ride.GetCustomPaintLightMat(0);
        const u32 red = u32(255.0f * paint->P(0x68) * paint->P(0x64));
        EXPECT_EQ(info.GetBodyPaint() >> 24, red);
        EXPECT_EQ(info.GetBodyPaint() & 0xFF, 255u); // the materials' diffuse alpha is 1
        // The dent pieces came with the bumpers and the body, loaded and
        // hidden; rear damage shows the rear one and cracks the rear glass.
        for (int slot = CARSLOTID_DAMAGE0_FRONT; slot <= CARSLOTID_DAMAGE0_REARRIGHT; ++slot) {
            ASSERT_NE(info.GetModel(slot, info.mMinLOD), nullptr) << slot;
            EXPECT_NE(info.GetModel(slot, info.mMinLOD)->GetSolid(), nullptr) << slot;
            EXPECT_TRUE(info.IsHidden(slot, info.mMinLOD)) << slot;
        }
        info.SetDamageInfo(DamageZone::Info(3u << (3 * DamageZone::DZ_REAR)));
        EXPECT_FALSE(info.IsHidden(CARSLOTID_DAMAGE0_REAR, info.mMinLOD));
        EXPECT_TRUE(info.IsHidden(CARSLOTID_DAMAGE0_FRONT, info.mMinLOD));
        EXPECT_EQ(info.mWindowTextures.GetNewNameHash(CarRenderInfo::REPLACETEX_WINDOW_REAR_DEFROST),
                  bStringHash("WINDOW_DAMAGE0"));
    }
    // The glass those names switch between is in the in-game bundle's texture
    // pack (loaded here on its own, where it lies in the file modulo 128).
    {
        std::ifstream in(std::string(KL_SAMPLE_DISC) + "/GLOBAL/InGameA.bun", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        u32 id = 0, size = 0;
        size_t at = 0;
        for (size_t p = 0; p + 8 <= bytes.size(); p += 8 + size_t(size)) {
            std::memcpy(&id, &bytes[p], 4);
            std::memcpy(&size, &bytes[p + 4], 4);
            if (id == TexturePackData::kChunkPack) {
                at = p;
                break;
            }
        }
        ASSERT_EQ(id, TexturePackData::kChunkPack);
        ASSERT_LE(at + 8 + size, bytes.size());
        const size_t pad = at % 128;
        u8* memory = static_cast<u8*>(bMalloc(int(pad + 8 + size), bMallocAlignFlags(128)));
        std::memcpy(memory + pad, &bytes[at], 8 + size);
        LoadChunks(reinterpret_cast<bChunk*>(memory + pad), int(8 + size), "GLOBAL\\InGameA.bun");
        for (const char* glass : {"WINDOW_FRONT", "REAR_DEFROSTER", "WINDOW_DAMAGE0"})
            EXPECT_NE(GetTextureInfo(bStringHash(glass), false, false), nullptr) << glass;
        UnloadChunks(reinterpret_cast<bChunk*>(memory + pad), int(8 + size), "GLOBAL\\InGameA.bun");
        bFree(memory);
    }
    loader.Unload(id);
    loader.UnloadEverything();
    loader.UnloadUnallocatedRideInfos(0);
    loader.SetMemoryPoolSize(0);
    bCloseMemoryPool(7);
    bFree(streaming);
}

// The sample disc's car files on a host disc of their own, read through the
// disc file system as the game reads them.
class SampleDiscCarStartUp : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        eTexturesResetForTests();
        StreamPacksResetForTests();
        FileLayerFixture::SetUp();
        CarLoaderPoolsResetForTests();
        InitQueuedFiles();
        InitStreamingPacks();
        gStreamPackHooks.mSetDelayedResourceCallback = [](eStreamPackCallback fn, void* p) { gDelayed.push_back({fn, p}); };
        gStreamPackHooks.mServiceResourceLoading = [] {
            ServiceQueuedFiles();
            RunDelayed();
            return 0;
        };
        const std::filesystem::path disc(KL_SAMPLE_DISC);
        std::filesystem::copy(disc / "CARS", mDisc / "CARS", std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(mDisc / "GLOBAL");
        std::filesystem::copy(disc / "GLOBAL" / "CarHeadersMemoryFile.bin", mDisc / "GLOBAL" / "CarHeadersMemoryFile.bin");
    }
    void TearDown() override {
        TheCarLoader.UnloadEverything();
        TheCarLoader.UnloadUnallocatedRideInfos(0);
        TheCarLoader.SetMemoryPoolSize(0);
        gStreamPackHooks = StreamPackHooks{};
        StreamPacksResetForTests();
        eTexturesResetForTests();
        CarLoaderPoolsResetForTests();
        elResetForTests(); // the material and model pools go with the fixture's heap
        eSolidsResetForTests();
        FileLayerFixture::TearDown();
    }
};

const char* const kSharedGeometry[] = {
    "CARS\\GROUP01\\GEOMETRY.BIN", "CARS\\GROUP02\\GEOMETRY.BIN", "CARS\\GROUP03\\GEOMETRY.BIN",
    "CARS\\GROUP04\\GEOMETRY.BIN", "CARS\\GROUP05\\GEOMETRY.BIN", "CARS\\GROUP06\\GEOMETRY.BIN",
    "CARS\\GROUP07\\GEOMETRY.BIN", "CARS\\GROUP08\\GEOMETRY.BIN", "CARS\\BRAKE\\GEOMETRY.BIN",
    "CARS\\BRAKEROTOR\\GEOMETRY.BIN", "CARS\\SPOILER\\GEOMETRY.BIN", "CARS\\ROOFSCOOP\\GEOMETRY.BIN",
    "CARS\\EXHAUST\\GEOMETRY.BIN", "CARS\\SEAT\\GEOMETRY.BIN",
};

const char* const kSharedTextures[] = {
    "CARS\\TEXTURES.BIN",          "CARS\\SPOILER\\TEXTURES.BIN",    "CARS\\EXHAUST\\TEXTURES.BIN",
    "CARS\\SEAT\\TEXTURES.BIN",    "CARS\\GROUP01\\TEXTURES.BIN",    "CARS\\GROUP02\\TEXTURES.BIN",
    "CARS\\GROUP03\\TEXTURES.BIN", "CARS\\GROUP04\\TEXTURES.BIN",    "CARS\\GROUP05\\TEXTURES.BIN",
    "CARS\\GROUP06\\TEXTURES.BIN", "CARS\\GROUP07\\TEXTURES.BIN",    "CARS\\GROUP08\\TEXTURES.BIN",
    "CARS\\BRAKE\\TEXTURES.BIN",   "CARS\\BRAKEROTOR\\TEXTURES.BIN", "CARS\\VINYLS\\LIVERYTEXTURES.BIN",
};

// Start-up brings in the shared car packs' headers (the geometry ones from
// the car-headers memory file, which is gone again afterwards); then, at a
// race start, a client asks for the sample car as a car's render
// connection does (request, begin loading, poll each frame) and the car
// completes from the disc. Releasing it leaves the car pool empty.
TEST_F(SampleDiscCarStartUp, StartUpHeadersThenARaceStartLoadsTheSampleCarFromTheDisc) {
    constexpr int kStreamingBytes = 2 << 20, kCarBytes = 1 << 20;
    void* streaming = bMalloc(kStreamingBytes, bMallocAlignFlags(128));
    bInitMemoryPool(7, streaming, kStreamingBytes, "test streaming");
    kltools::ChunkWriter w;
    kltools::WriteSampleCarInfoChunks(w);
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
    CarLoader& loader = TheCarLoader;
    loader.SetMemoryPoolSize(kCarBytes);
    const int pool = CarLoaderMemoryPoolNumber;
    ASSERT_GE(pool, 0);

    {
        kltest::ReportCapture reports;
        loader.LoadStreamingHeaders();
        EXPECT_EQ(reports.Get().find("CarHeadersMemoryFile.bin is not used"), std::string::npos) << reports.Get();
    }
    for (const char* name : kSharedGeometry) {
        const eStreamingPack* pack = StreamingSolidPackLoader.GetLoadedStreamingPack(name);
        ASSERT_NE(pack, nullptr) << name;
        EXPECT_NE(pack->mHeaderChunks, nullptr) << name;
        EXPECT_EQ(FindMemoryFileEntry(name), nullptr) << name << ": the memory file outlived start-up";
    }
    EXPECT_EQ(StreamingTexturePackLoader.GetNumPacks(), 15);
    const int freeAtRaceStart = bCountFreeMemory(pool);

    loader.SetLoadingMode(CarLoader::LOADING_MODE_INGAME, 0);
    int type = -1;
    for (int i = 0; i < GetNumCarTypes(); ++i)
        if (std::string(GetCarTypeName(i)) == kltools::kSampleCarTypeName) type = i;
    ASSERT_GT(type, 0);
    RideInfo ride(type, 0, 0, 0, nullptr);
    for (int slot : {CARSLOTID_BODY, CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR, CARSLOTID_WHEEL_FRONT,
                     CARSLOTID_WHEEL_REAR, CARSLOTID_HEADLIGHT_LEFT, CARSLOTID_BRAKELIGHT_LEFT, CARSLOTID_SEAT_LEFT})
        if (DBCarPart* p = CarPartDB.GetFirstCarPart(nullptr, type, slot, 0, -1)) ride.SetCarPart(slot, p);
    const int id = loader.Load(&ride);
    ASSERT_GE(id, 0);
    loader.BeginLoading(nullptr, nullptr);
    int frames = 0;
    for (; frames < 5000 && !loader.IsLoaded(id); ++frames) {
        ServiceQueuedFiles();
        RunDelayed();
        THREAD_yield(1);
    }
    ASSERT_TRUE(loader.IsLoaded(id)) << "after " << frames << " frames";
    const LoadedRideInfo* r = loader.FindLoadedRideInfo(id);
    ASSERT_NE(r->mCar.mSolidPack->mStreamingPack, nullptr);
    ASSERT_NE(r->mSkin.mTexturePack->mStreamingPack, nullptr);
    u32 models[kMaxModelHashes];
    const int n = r->mCar.GetModelHashes(models, kMaxModelHashes, true, false);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        const eStreamingEntry* e = StreamingSolidPackLoader.GetStreamingEntry(models[i]);
        ASSERT_NE(e, nullptr) << std::hex << models[i];
        EXPECT_TRUE(bIsInMemoryPool(pool, eStreamPackLoader::GetEntryBlock(e, nullptr))) << std::hex << models[i];
    }
    // In a race the morph targets went once posed.
    EXPECT_EQ(r->mCar.mTemporaryState, LOAD_STATE_DROPPED);

    loader.Unload(id);
    loader.UnloadEverything();
    loader.UnloadUnallocatedRideInfos(0);
    EXPECT_EQ(loader.GetNumRideInfos(), 0);
    EXPECT_TRUE(loader.SolidPacks().IsEmpty());
    EXPECT_TRUE(loader.TexturePacks().IsEmpty());
    EXPECT_EQ(bCountFreeMemory(pool), freeAtRaceStart) << "the car pool is as it was at the race start";
    loader.SetMemoryPoolSize(0);
    // The shared packs live as long as the program; the test's ends here.
    for (const char* name : kSharedGeometry) eUnloadStreamingSolidPack(name);
    for (const char* name : kSharedTextures) eUnloadStreamingTexturePack(name);
    EXPECT_EQ(StreamingSolidPackLoader.GetNumPacks(), 0);
    EXPECT_EQ(StreamingTexturePackLoader.GetNumPacks(), 0);
    EXPECT_TRUE(TexturePackList.IsEmpty());
    bCloseMemoryPool(7);
    bFree(streaming);
}

// What the car loader hands to posing, checked while the shapes are still
// in: per region, whether its sculpted model has its table, its base and ten
// target shapes loaded, and the outline each target carries.
struct PosedRegion {
    bool mSeen = false, mTable = false;
    int mShapes = 0, mOutlined = 0;
};
PosedRegion gPosedBumper, gPosedSkirt, gPosedHood, gPosedScoop;

void CheckPosedRegion(const u32* hashes, int region, PosedRegion* out) {
    const u32* h = hashes + 12 * region;
    eSolid* sculpted = h[0] ? eFindSolid(h[0]) : nullptr;
    if (sculpted == nullptr) return;
    out->mSeen = true;
    out->mTable = sculpted->GetMorphTargets() != nullptr;
    for (int m = 1; m < 12; ++m) {
        eSolid* shape = h[m] ? eFindSolid(h[m]) : nullptr;
        if (shape == nullptr) continue;
        ++out->mShapes;
        const eSolidSelectionHeader* sel = shape->mSelection.Get();
        if (m < 2 || sel == nullptr || sel->mNumSets != 1) continue;
        // Target m - 1's outline, as the writer made it for the shape's vertices.
        const eSolidPlatInfo* plat = shape->mPlatInfo.Get();
        const auto expected = kltools::SampleCarOutline(m - 1, plat ? plat->mNumMorphable : 0);
        const eSolidSelectionSet& set = sel->mSets.Get()[0];
        const u16* edges = set.mBlock.Get();
        bool same = set.mNumRecords == expected.size() && edges != nullptr;
        for (size_t e = 0; same && e < expected.size(); ++e)
            same = edges[5 * e] == expected[e][0] && edges[5 * e + 1] == expected[e][1] && edges[5 * e + 4] == 0;
        if (same) ++out->mOutlined;
    }
}

int RegionOfSlot(int slot) {
    for (int r = 0; r < kNumSculptRegions; ++r)
        if (AutoSculptRegionSlotList[r] == slot) return r;
    return -1;
}

// The sample car as the disc has it, fitted with the sculptable skirt, hood
// and roof scoop: its part pack brings the dent pieces with the bumpers and
// the skirt (their models from the car's geometry file, the roof scoop's from
// the shared roof-scoop pack), and when the loader poses the car the front
// bumper, the skirt, the hood and the roof scoop each have their table, base
// and ten shapes in, every shape with the outline of its zone.
TEST_F(SampleDiscCarStartUp, TheDiscsSampleCarCarriesItsDentsMorphsAndZoneOutlines) {
    if (!kltools::kSampleDiscCarriesSculptData) GTEST_SKIP() << "the sample disc does not carry the sculpt data yet";
    constexpr int kStreamingBytes = 2 << 20, kCarBytes = 1 << 20;
    void* streaming = bMalloc(kStreamingBytes, bMallocAlignFlags(128));
    bInitMemoryPool(7, streaming, kStreamingBytes, "test streaming");
    kltools::ChunkWriter w;
    // The global bundle's car-info chunks as the disc writes them, with the dent pieces.
    kltools::WriteSampleCarInfoChunks(w, true);
    LoadedBundle bundle(w.Take(), "GLOBAL\\GLOBALB.BUN");
    CarLoader& loader = TheCarLoader;
    loader.SetMemoryPoolSize(kCarBytes);
    loader.LoadStreamingHeaders();
    loader.SetLoadingMode(CarLoader::LOADING_MODE_INGAME, 0);
    int type = -1;
    for (int i = 0; i < GetNumCarTypes(); ++i)
        if (std::string(GetCarTypeName(i)) == kltools::kSampleCarTypeName) type = i;
    ASSERT_GT(type, 0);
    RideInfo ride(type, 0, 0, 0, nullptr);
    for (int slot : {CARSLOTID_BODY, CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR, CARSLOTID_SKIRT_LEFT, CARSLOTID_HOOD,
                     CARSLOTID_ROOFSCOOP}) {
        DBCarPart* p = CarPartDB.GetFirstCarPart(nullptr, type, slot, 0, -1);
        ASSERT_NE(p, nullptr) << slot;
        ride.SetPart(slot, p, true); // as a kit fits it: the body and the morphing parts bring their dent pieces
    }

    const CarBuildHooks hooks = gCarBuildHooks;
    gPosedBumper = gPosedSkirt = gPosedHood = gPosedScoop = PosedRegion{};
    gCarBuildHooks.mPose = [](RideInfo*, const u32* hashes, int n) {
        if (n < 12 * kNumSculptRegions) return;
        CheckPosedRegion(hashes, RegionOfSlot(CARSLOTID_BUMPER_FRONT), &gPosedBumper);
        CheckPosedRegion(hashes, RegionOfSlot(CARSLOTID_SKIRT_LEFT), &gPosedSkirt);
        CheckPosedRegion(hashes, RegionOfSlot(CARSLOTID_HOOD), &gPosedHood);
        CheckPosedRegion(hashes, RegionOfSlot(CARSLOTID_ROOFSCOOP), &gPosedScoop);
    };
    const int id = loader.Load(&ride);
    ASSERT_GE(id, 0);
    loader.BeginLoading(nullptr, nullptr);
    for (int i = 0; i < 5000 && !loader.IsLoaded(id); ++i) {
        ServiceQueuedFiles();
        RunDelayed();
        THREAD_yield(1);
    }
    gCarBuildHooks = hooks;
    ASSERT_TRUE(loader.IsLoaded(id));

    for (const auto& [name, posed] :
         {std::pair{"front bumper", gPosedBumper}, std::pair{"left skirt", gPosedSkirt}, std::pair{"hood", gPosedHood},
          std::pair{"roof scoop", gPosedScoop}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(posed.mSeen) << "its sculpted model was not in when the car was posed";
        EXPECT_TRUE(posed.mTable);
        EXPECT_EQ(posed.mShapes, 11) << "the base and ten target shapes";
        EXPECT_EQ(posed.mOutlined, 10) << "every target shape with its zone's outline";
    }
    // The dent pieces stay in with the car, each from the disc's geometry.
    const LoadedRideInfo* r = loader.FindLoadedRideInfo(id);
    u32 models[kMaxModelHashes];
    const int n = r->mCar.GetModelHashes(models, kMaxModelHashes, true, false);
    for (const char* piece : {"DAMAGE0_FRONT", "DAMAGE0_REAR", "DAMAGE0_FRONTLEFT", "DAMAGE0_FRONTRIGHT",
                              "DAMAGE0_REARLEFT", "DAMAGE0_REARRIGHT"}) {
        const u32 hash = bStringHash((std::string(kltools::kSampleCarTypeName) + "_KIT00_" + piece + "_A").c_str());
        EXPECT_NE(std::find(models, models + n, hash), models + n) << piece << " is not among the car's models";
        EXPECT_NE(eFindSolid(hash), nullptr) << piece;
    }

    loader.Unload(id);
    loader.UnloadEverything();
    loader.UnloadUnallocatedRideInfos(0);
    loader.SetMemoryPoolSize(0);
    for (const char* name : kSharedGeometry) eUnloadStreamingSolidPack(name);
    for (const char* name : kSharedTextures) eUnloadStreamingTexturePack(name);
    bCloseMemoryPool(7);
    bFree(streaming);
}

// The sample car's sculptable parts as the tools' car writer builds them
// (11-record tables, 14-byte morph vertices): the front bumper, the left
// skirt, the hood and the roof scoops name their eleven shapes, and a full weight on a target poses the
// drawn model into its shape; weights 0 give the base shape back.
TEST(SampleCarMorphs, TheSampleBumperSkirtHoodAndRoofScoopsPoseIntoTheirTargets) {
    elInit();
    eInitModels();
    const std::string car = kltools::kSampleCarTypeName;
    const std::string stems[] = {car + "_KIT00_BUMPER_FRONT", car + "_KIT00_SKIRT_LEFT", car + "_KIT00_HOOD",
                                 car + "_KIT00_ROOFSCOOP", car + "_KIT01_ROOFSCOOP"};
    kltools::SolidListDesc list;
    std::vector<kltools::SolidVertexDesc> shape(3);
    shape[1].mPosition[0] = shape[2].mPosition[1] = 0.5f;
    for (const std::string& stem : stems)
        for (int t = -1; t <= 10; ++t) {
            kltools::SolidDesc s;
            s.mName = t < 0 ? stem + "_A" : stem + "_T" + std::to_string(t) + "_A";
            s.mVertices = shape;
            s.mStrips = {{.mIndices = {0, 1, 2}, .mTexture0 = kSolidNoTexture}};
            ASSERT_TRUE(kltools::AddSampleCarMorphs(s)) << s.mName;
            list.mSolids.push_back(s);
        }
    kltools::SolidDesc other;
    other.mName = car + "_KIT00_BODY_A";
    EXPECT_FALSE(kltools::AddSampleCarMorphs(other)) << "only the sculptable parts";
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, list);
    LoadedBundle bundle(w.Take(), "CARS\\SAMPLECAR\\GEOMETRY.BIN");
    for (const std::string& stem : stems) {
        SCOPED_TRACE(stem);
        eSolid* body = eFindSolid(bStringHash((stem + "_A").c_str()));
        ASSERT_NE(body, nullptr);
        eMorphTarget* table = body->GetMorphTargets();
        ASSERT_NE(table, nullptr);
        for (int t = 0; t < SolidData::kNumMorphTargets; ++t)
            EXPECT_EQ(table[t].mNameHash, bStringHash((stem + "_T" + std::to_string(t) + "_A").c_str())) << t;
        body->InitMorph();
        EXPECT_TRUE(body->mFlags & SolidData::kFlagMorphed);
        const eSolidPlatInfo* plat = body->mPlatInfo.Get();
        ASSERT_EQ(plat->mNumMorphable, 3);
        const s16* drawn = reinterpret_cast<const s16*>(plat->mVertexData.Get() + plat->mPositionOffset);
        body->PoseMorph();
        const std::vector<s16> rest(drawn, drawn + 3 * plat->mNumMorphable);
        for (int target : {1, 5, 10}) {
            table[target].mWeight = 1.0f;
            body->PoseMorph();
            for (int v = 0; v < plat->mNumMorphable; ++v) {
                float d[3];
                kltools::SampleCarMorphOffset(target, shape, v, d);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR((drawn[3 * v + c] - rest[size_t(3 * v + c)]) / 2048.0f, d[c], 1.5f / 2048)
                        << target << " " << v << " " << c;
            }
            table[target].mWeight = 0.0f;
        }
        body->PoseMorph();
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), drawn)) << "weights 0: the base shape again";
    }
}

} // namespace car_loading_test
