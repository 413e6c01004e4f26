// Skin composition over writer-built textures and a writer-built stripe
// vinyl: lending dummy skins by checksum, the task count of a composition,
// the cached and paletted edit paths, unload notifications, the texture
// helpers and the rim tint.
#include "cars/skins/skin_composition.h"

#include "cars/data/ride_info.h"
#include "cars/skins/vinyl_test_support.h"
#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "platform/gx/gx.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "tools/cars/car_info_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using kltools::ChunkWriter;
namespace Tex = SkinTextures;

using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;
constexpr int kCompositionType = 0;
constexpr int kSize = 32;
constexpr u32 kStripeColour = 0xFFCC2211u;

u32 DummySkinHash(const char* prefix, int n) { return bStringHash(std::to_string(n).c_str(), bStringHash(prefix)); }

kltools::TextureDesc Texture(u32 hash, u32 format, int w, int h, size_t bytes, bool palette = false) {
    kltools::TextureDesc t;
    t.mName = "T" + std::to_string(hash); // names are unique in a pack
    t.mNameHash = hash;
    t.mFormat = format;
    t.mWidth = int16_t(w);
    t.mHeight = int16_t(h);
    t.mImage.assign(bytes, 0x5A);
    if (palette) t.mPalette.assign(512, 0x11);
    return t;
}

std::vector<uint8_t> CompositionBundle() {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", 0xABCD0001u, 0, 0, 0, 0, true}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_VECTORVINYL, CARSLOTID_WHEEL_FRONT}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {bStringHash("SAMPLE")};
    const u16 stripe = p.mStrings.Add("STRIPE"), rim = p.mStrings.Add("RIM");
    p.mParts.push_back({0, 0, 0,
                        {{kPartId, kltools::PartIdUpgradeGroup(CARPARTID_VECTORVINYL, 0, 0)},
                         {kSelector, 0},
                         {kPieces, kltools::TwoPieces(stripe)}}});
    p.mParts.push_back({0, 0, 0,
                        {{kPartId, kltools::PartIdUpgradeGroup(GetCarPartFromSlot(CARSLOTID_WHEEL_FRONT), 0, 0)},
                         {kSelector, 0},
                         {kPieces, kltools::TwoPieces(rim)},
                         {0x10C98090u, bStringHash("RIM7")}}});
    kltools::WritePartPackChunk(w, p);

    kltools::TexturePackDesc pack;
    const size_t rgba = size_t(kSize) * kSize * 4;
    for (int i = 1; i <= 8; ++i) pack.mTextures.push_back(Texture(DummySkinHash("DUMMY_SKIN", i), GX_TF_RGBA8, kSize, kSize, rgba));
    pack.mTextures.push_back(Texture(DummySkinHash("DUMMY_SKIN_LITE", 1), GX_TF_C8, kSize, kSize, kSize * kSize, true));
    pack.mTextures.push_back(Texture(Tex::kComposite, GX_TF_RGBA8, kSize, kSize, rgba));
    pack.mTextures.push_back(Texture(Tex::kLowerCache, GX_TF_RGBA8, kSize, kSize, rgba));
    pack.mTextures.push_back(Texture(Tex::kPalettedCache, GX_TF_C8, kSize, kSize, kSize * kSize, true));
    for (u32 h : {Tex::kFill, Tex::kLine, Tex::kStroke}) pack.mTextures.push_back(Texture(h, GX_TF_RGBA8, kSize, kSize, rgba));
    pack.mTextures.push_back(Texture(bStringHash("CMPR8"), GX_TF_CMPR, 8, 8, 32));
    pack.mTextures.push_back(Texture(bStringHash("C8"), GX_TF_C8, 8, 8, 64, true));
    // Rim textures: the destination and wheel 8 x 8, a mask of another size.
    pack.mTextures.push_back(Texture(bStringHash("DUMMY_WHEEL_FRONT1"), GX_TF_RGBA8, 8, 8, 256));
    pack.mTextures.push_back(Texture(bStringHash("_WHEEL", bStringHash("RIM7")), GX_TF_RGBA8, 8, 8, 256));
    pack.mTextures.push_back(Texture(bStringHash("_WHEEL_INNER_MASK", bStringHash("RIM7")), GX_TF_RGBA8, 16, 16, 1024));
    // The texture last by hash loads short of its data (a writer or loader
    // fault, left to their owners): a spare one takes that place.
    pack.mTextures.push_back(Texture(0xFFFFFFF0u, GX_TF_RGBA8, 8, 8, 256));
    kltools::WriteTexturePack(w, pack);
    // The blend buffer in a pack of its own, big enough for the 256-colour reduction's histogram.
    kltools::TexturePackDesc scratch;
    scratch.mName = "SCRATCH";
    scratch.mFileName = "SCRATCH.BIN";
    scratch.mDataKey = 0x5678;
    scratch.mTextures.push_back(Texture(Tex::kBlend, GX_TF_RGBA8, 256, 384, 393216));
    scratch.mTextures.push_back(Texture(0xFFFFFFF1u, GX_TF_RGBA8, 8, 8, 256));
    kltools::WriteTexturePack(w, scratch);
    return w.Take();
}

kltools::VinylDesc Stripe() {
    kltools::VinylDesc v;
    v.mName = "SAMPLE_STRIPE";
    kltools::VinylPathDesc rect;
    const std::pair<float, float> c[] = {{0.2f, 0.0f}, {0.8f, 0.0f}, {0.8f, 1.0f}, {0.2f, 1.0f}};
    rect.mPoints.push_back(c[0]);
    for (int i = 0; i < 4; ++i) {
        const auto a = c[i], b = c[(i + 1) % 4];
        for (int k = 1; k <= 3; ++k)
            rect.mPoints.push_back({a.first + (b.first - a.first) * float(k) / 3.0f, a.second + (b.second - a.second) * float(k) / 3.0f});
    }
    kltools::VinylPathSetDesc set;
    set.mPaths = {rect};
    set.mFill = VinylSystem::FillEffect{kStripeColour};
    v.mPathSets = {set};
    return v;
}

} // namespace

class SkinComposition : public ::testing::Test {
protected:
    void SetUp() override {
        mBundle = std::make_unique<LoadedBundle>(CompositionBundle(), "CARS\\TEXTURES.BUN");
        mVinyl = std::make_unique<LoadedVinyl>(Stripe());
        ASSERT_NE(mVinyl->Get(), nullptr);
        mSkins = std::make_unique<CarSkinManager>();
    }
    void TearDown() override {
        mSkins.reset();
        mVinyl.reset();
        mBundle.reset();
    }
    // A ride with n stripe layers, the k-th turned by k + turn.
    std::unique_ptr<RideInfo> Ride(int layers, int turn = 0, int skinClass = 0) {
        auto ride = std::make_unique<RideInfo>(kCompositionType, 0, 0, 0, nullptr);
        ride->Init(kCompositionType, 0, 0, 0, skinClass, nullptr);
        const DBCarPart* stripe =
            CarPartDB.GetFirstCarPart("test", kCompositionType, CARSLOTID_VECTORVINYL, bStringHash("SAMPLE_STRIPE"), -1);
        EXPECT_NE(stripe, nullptr);
        for (int i = 0; i < layers; ++i) {
            ride->InsertVinylLayer(i);
            ride->SetVinylPart(i, stripe);
            VinylSystem::VinylTransformPacked t;
            t.mRotation = u8(i + turn);
            ride->SetVinylTransform(i, t);
        }
        return ride;
    }
    // DoTask calls until finished (2) or failed (0); -1 past a bound.
    int RunToEnd(int& last) {
        for (int calls = 1; calls < 10000; ++calls)
            if ((last = mSkins->DoTask()) != 1) return calls;
        return -1;
    }
    // Rasteriser step calls for one layer of the ride, set up as composition
    // sets it up, until it answers done.
    int LayerSteps(RideInfo* ride, int layer) {
        auto rm = std::make_unique<RasterizationManager>();
        if (!rm->Initialize(GetTextureInfo(Tex::kComposite, false, false), kSize, kSize, ride, layer, false)) return -1;
        int calls = 1;
        while (!rm->GetRasterizer().Step(0.0f) && calls < 1000) ++calls;
        rm->Finalize();
        return calls;
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<LoadedVinyl> mVinyl;
    std::unique_ptr<CarSkinManager> mSkins;
};

TEST_F(SkinComposition, ACarWithoutLayersComposesNothing) {
    auto ride = Ride(0);
    EXPECT_EQ(mSkins->AllocateDummySkin(ride.get()), 0u);
    EXPECT_EQ(mSkins->Initialize(ride.get()), 1);
    EXPECT_EQ(mSkins->GetTask(), CarSkinManager::SKIN_TASK_IDLE);
    EXPECT_EQ(mSkins->DoTask(), 2);
}

TEST_F(SkinComposition, ACompositionTakesItsTaskCountAndIsShared) {
    for (int layers : {1, 3}) {
        SCOPED_TRACE(layers);
        mSkins->Reset();
        auto ride = Ride(layers, 10 * layers);
        const u32 skin = mSkins->AllocateDummySkin(ride.get());
        ASSERT_NE(skin, 0u);
        ride->SetCompositeSkinNameHash(skin);
        ASSERT_EQ(ride->GetCompositeSkinNameHash(), skin);
        int expected = 3;
        // The vinyls, then the window mask, whose set-up fails here (no mask
        // part): 2 calls for it instead of its steps and 3.
        ASSERT_EQ(ride->GetNumRasterizationLayers(), layers + ride->GetNumRasterizationWindowMasks());
        for (int l = 0; l < ride->GetNumRasterizationLayers(); ++l) {
            const int steps = LayerSteps(ride.get(), l);
            if (l < layers) {
                ASSERT_GT(steps, 1);
            }
            expected += steps < 0 ? 2 : steps + 2;
        }
        ASSERT_EQ(mSkins->Initialize(ride.get()), 1);
        int last = -1;
        // The clear, per layer its start, its steps, its end, then the copy and the idle call.
        EXPECT_EQ(RunToEnd(last), expected);
        EXPECT_EQ(last, 2);
        EXPECT_TRUE(mSkins->GetAllocationManager().SkinChecksumMatch(skin, ride->GetRasterizationAllLayersChecksum()));
        // The stripe's colour is in the tiled skin as the texture decoder reads
        // it: per 4 x 4 tile A, R pairs, then G, B pairs.
        const TextureInfo* t = GetTextureInfo(skin, false, false);
        ASSERT_NE(t, nullptr);
        const u8* tiles = t->mImageData.Get();
        int striped = 0;
        for (int tile = 0; tile < kSize * kSize / 16; ++tile)
            for (int i = 0; i < 16; ++i) {
                const u8* b = tiles + 64 * tile;
                const u32 argb = (u32(b[2 * i]) << 24) | (u32(b[2 * i + 1]) << 16) | (u32(b[32 + 2 * i]) << 8) | b[33 + 2 * i];
                striped += argb == kStripeColour;
            }
        EXPECT_GT(striped, 0);

        // The same layers share the skin, and are not composed again.
        auto twin = Ride(layers, 10 * layers);
        EXPECT_EQ(mSkins->AllocateDummySkin(twin.get()), skin);
        EXPECT_EQ(mSkins->GetAllocationManager().Find(skin)->mRefCount, 2);
        twin->SetCompositeSkinNameHash(skin);
        EXPECT_EQ(mSkins->Initialize(twin.get()), 1);
        EXPECT_EQ(mSkins->DoTask(), 2);
    }
}

TEST_F(SkinComposition, NinthNormalCarWithNewLayersGetsNoSkin) {
    std::vector<std::unique_ptr<RideInfo>> rides;
    for (int i = 0; i < 8; ++i) {
        rides.push_back(Ride(1, 20 + i));
        EXPECT_NE(mSkins->AllocateDummySkin(rides.back().get()), 0u) << i;
    }
    auto ninth = Ride(1, 99);
    EXPECT_EQ(mSkins->AllocateDummySkin(ninth.get()), 0u);
}

TEST_F(SkinComposition, UnloadingTheFillBufferAbandonsTheComposition) {
    auto ride = Ride(1, 3);
    ride->SetCompositeSkinNameHash(mSkins->AllocateDummySkin(ride.get()));
    ASSERT_EQ(mSkins->Initialize(ride.get()), 1);
    EXPECT_EQ(mSkins->DoTask(), 1); // clear
    EXPECT_EQ(mSkins->DoTask(), 1); // start
    const u32 fill = Tex::kFill;
    mSkins->NotifyTemporaryTexturesUnloaded(&fill, 1);
    EXPECT_EQ(mSkins->DoTask(), 2);
    EXPECT_FALSE(mSkins->GetAllocationManager().SkinChecksumMatch(ride->GetCompositeSkinNameHash(),
                                                                  ride->GetRasterizationAllLayersChecksum()));
}

TEST_F(SkinComposition, AnEditOverUnchangedLowerLayersCopiesTheCache) {
    auto ride = Ride(3, 40);
    ride->SetCompositeSkinNameHash(mSkins->AllocateDummySkin(ride.get()));
    ride->OpenVinylLayer(2);
    ASSERT_EQ(mSkins->Initialize(ride.get()), 1);
    int last;
    ASSERT_GT(RunToEnd(last), 0);
    EXPECT_EQ(last, 2);
    // A second edit of the open layer: the first task after the start copies the cache.
    VinylSystem::VinylTransformPacked t;
    t.mRotation = 77;
    ride->SetVinylTransform(2, t);
    ASSERT_EQ(mSkins->Initialize(ride.get()), 1);
    EXPECT_EQ(mSkins->DoTask(), 1);
    EXPECT_EQ(mSkins->GetTask(), CarSkinManager::SKIN_TASK_COPY_LOWER);
    EXPECT_EQ(mSkins->DoTask(), 1);
    EXPECT_EQ(mSkins->GetTask(), CarSkinManager::SKIN_TASK_START_LAYER);
    EXPECT_EQ(mSkins->GetLayer(), ride->GetOpenRasterizationLayer());
}

TEST_F(SkinComposition, AnEightBitSkinKeepsTheLastEntriesForTheOpenLayers) {
    auto ride = Ride(3, 60, 1);
    const u32 skin = mSkins->AllocateDummySkin(ride.get()); // skin class 1: a lite skin
    ASSERT_EQ(skin, mSkins->GetAllocationManager().Find(skin) ? skin : 0u);
    ASSERT_EQ(mSkins->GetAllocationManager().Find(skin)->mType, SkinAllocationManager::SKIN_LIGHT);
    ride->SetCompositeSkinNameHash(DummySkinHash("DUMMY_SKIN_LITE", 1)); // the one lite skin the pack holds
    const u32 liteSkin = DummySkinHash("DUMMY_SKIN_LITE", 1);
    ride->OpenVinylLayer(1); // a vinyl edit: two open layers
    ride->SetFastVinyl(1);
    ASSERT_EQ(ride->GetNumOpenRasterizationLayers(), 2);
    ASSERT_EQ(mSkins->Initialize(ride.get()), 1);
    EXPECT_EQ(mSkins->GetFirstOpenColour(), 254);
    EXPECT_EQ(mSkins->GetOpenColourCount(), 2);
    int last;
    ASSERT_GT(RunToEnd(last), 0);
    EXPECT_EQ(last, 2);
    TextureInfo* t = GetTextureInfo(liteSkin, false, false);
    ASSERT_NE(t, nullptr);
    u32* palette = TextureInfoPlatInterface::LockPalette(t);
    ASSERT_NE(palette, nullptr);
    // The palette keeps the texture's own 16-bit precision: compare through it.
    for (int i = 0; i < 2; ++i) {
        const u32 argb = mSkins->GetOpenColour(i);
        // The open vinyl's preview colour; the second open layer is the window
        // mask, which this car lacks, so its entry keeps a cleared colour.
        EXPECT_EQ(argb >> 24, i == 0 ? 0xFFu : 0u) << i;
        const u32 abgr = (argb & 0xFF00FF00u) | ((argb & 0xFFu) << 16) | ((argb >> 16) & 0xFFu);
        EXPECT_EQ(palette[254 + i], TextureInfoPlatInterface::Convert16To32(TextureInfoPlatInterface::Convert32To16(abgr)))
            << i;
    }
    TextureInfoPlatInterface::UnlockPalette(t, palette);
}

TEST_F(SkinComposition, FillTextureByFormat) {
    TextureInfo* cmpr = GetTextureInfo(bStringHash("CMPR8"), false, false);
    ASSERT_NE(cmpr, nullptr);
    EXPECT_TRUE(FillTexture(cmpr, 0xFFFF0000u));
    const u8* blocks = cmpr->mImageData.Get();
    for (int b = 0; b < 4; ++b) {
        u32 colours, indices;
        std::memcpy(&colours, blocks + 8 * b, 4);
        std::memcpy(&indices, blocks + 8 * b + 4, 4);
        EXPECT_EQ(colours, (31u << 11) | (31u << 27));
        EXPECT_EQ(indices, 0xFFFFFFFFu);
    }
    TextureInfo* c8 = GetTextureInfo(bStringHash("C8"), false, false);
    ASSERT_NE(c8, nullptr);
    u32* before = TextureInfoPlatInterface::LockPalette(c8);
    const u32 entry1 = before[1];
    TextureInfoPlatInterface::UnlockPalette(c8, before);
    EXPECT_TRUE(FillTexture(c8, 0xFF000000u));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(c8->mImageData.Get()[i], 0) << i;
    u32* after = TextureInfoPlatInterface::LockPalette(c8);
    EXPECT_EQ(after[0] & 0xFFFFFFu, 0u); // black
    EXPECT_EQ(after[1], entry1);
    TextureInfoPlatInterface::UnlockPalette(c8, after);
}

TEST_F(SkinComposition, RimsAndTemporaryTextures) {
    RideInfo ride(kCompositionType, 0, 0, 0, nullptr);
    const DBCarPart* rim = CarPartDB.GetFirstCarPart("test", kCompositionType, CARSLOTID_WHEEL_FRONT, bStringHash("SAMPLE_RIM"), -1);
    ASSERT_NE(rim, nullptr);
    ride.SetCarPart(CARSLOTID_WHEEL_FRONT, rim);
    EXPECT_EQ(GetWheelTextureHash(&ride, 0), bStringHash("_WHEEL", bStringHash("RIM7")));
    EXPECT_EQ(GetWheelTextureHash(&ride, 1), 0u);
    // No destination: nothing to do. A mask of another size fails.
    EXPECT_TRUE(CompositeWheel(&ride, 0, GetWheelTextureHash(&ride, 0), GetWheelTextureMaskHash(&ride, 0), 0));
    ride.SetCompositeNameHash(1, false);
    EXPECT_FALSE(CompositeRim(&ride));

    u32 table[16];
    const int n = GetTempCarSkinTextures(table, 0, 16, &ride);
    ASSERT_EQ(n, 2); // no layers: only the rim's pair
    EXPECT_EQ(table[0], GetWheelTextureHash(&ride, 0));
    EXPECT_EQ(table[1], GetWheelTextureMaskHash(&ride, 0));
    auto layered = Ride(1);
    EXPECT_EQ(GetTempCarSkinTextures(table, 0, 16, layered.get()), 5);
    EXPECT_EQ(GetTempCarSkinTextures(table, 0, 3, layered.get()), 3);

    EXPECT_EQ(ScaleColours(0x10203040u, 0xFF00FF00u), 0x10003000u);
    const u32 colours[2] = {0x10203040u, 0x01020304u};
    const float weights[2] = {1.0f, 0.001f};
    EXPECT_EQ(GetBlendColour(colours, weights, 2, false), 0x10203040u);
}
