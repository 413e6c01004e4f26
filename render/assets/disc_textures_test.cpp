// The sample disc's textures: the dynamic textures' stream pack and the
// development track's texture pack load from the files mkdisc wrote, one
// texture drawn on a quad on a headless GL context shows its texels, the
// particle, glow, flare and shadow textures shape what they draw, and the
// track's section solids find their textures and light materials.
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/file_layer_test_support.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "platform/os_cache.h"
#include "render/shading/scene_lights.h"
#include "render/shading/sun_and_sky.h"
#include "render/assets/solid.h"
#include "render/assets/stream_pack.h"
#include "render/assets/texture_anim.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/shading/light_flare_format.h"
#include "render/shading/light_material.h"
#include "render/effects/lens_flare.h"
#include "render/engine/screen_quad.h"
#include "sim/iface/render_calls.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace disc_textures_test {
using namespace kltest;

std::string ReadDiscFile(const char* path) {
    std::ifstream in(std::string(KL_SAMPLE_DISC) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gFifo[kFifoSize];

class DiscTextures : public FileLayerFixture {
protected:
    void SetUp() override {
        eTexturesResetForTests();
        StreamPacksResetForTests();
        FileLayerFixture::SetUp();
        InitQueuedFiles();
        ToviFile::SetSearchPath("test:");
        InitStreamingPacks();
    }
    void TearDown() override {
        StreamPacksResetForTests();
        eTexturesResetForTests();
        TextureAnimationsResetForTests(); // the track's pack has an animation now
        eSolidsResetForTests();
        FileLayerFixture::TearDown();
    }
    void Settle() {
        for (int i = 0; i < 3000 && (StreamingTexturePackLoader.IsLoading(nullptr) || IsQueuedFileBusy()); ++i) {
            ServiceQueuedFiles();
            THREAD_yield(1);
        }
    }
};

void Done(void* done) { *static_cast<bool*>(done) = true; }

// The texture's texels read back from a size x size quad drawn with it alone
// (at most the 640 x 480 screen; height: the quad's height, 0 for square).
bool DrawAndRead(TextureInfo* t, std::vector<u8>* pixels, std::string* error, int size = 16, int height = 0) {
    const f32 w = f32(size), h = f32(height ? height : size);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    char err[256] = {};
    std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(err, sizeof(err));
    if (!context) return *error = err, false;
    GxGlExecutor executor(*context);
    if (!executor.Init(640, 528, err, sizeof(err))) return *error = err, false;
    GxSetBackend(&executor);
    GXInit(gFifo, kFifoSize);
    executor.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, 1);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    eClearCachedTextureState();
    eSetTexture(t, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, 0), GXTexCoord2f32(0, 0);
    GXPosition3f32(w, 0, 0), GXTexCoord2f32(1, 0);
    GXPosition3f32(w, h, 0), GXTexCoord2f32(1, 1);
    GXPosition3f32(0, h, 0), GXTexCoord2f32(0, 1);
    GXEnd();
    GXFlush();
    pixels->assign(size_t(w) * size_t(h) * 4, 0);
    executor.ReadColor(0, 0, u32(w), u32(h), pixels->data());
    GxSetBackend(nullptr);
    return true;
}

// The race's global bundle in a heap block, its texture pack loaded for as
// long as the test holds it (on a failed assertion too).
struct GlobalTexturePack {
    void* mBundle = nullptr;
    bChunk* mPack = nullptr;
    int mPackSize = 0;
    bool Load(const std::string& file) {
        if (file.empty()) return false;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        mBundle = bMalloc(int(file.size()), bMallocAlignFlags(128));
        std::memcpy(mBundle, file.data(), file.size());
        bChunk* pack = static_cast<bChunk*>(mBundle);
        bChunk* end = reinterpret_cast<bChunk*>(static_cast<u8*>(mBundle) + file.size());
        while (pack < end && pack->GetID() != 0xB3300000u) pack = pack->GetNext();
        if (pack >= end) return false;
        mPack = pack;
        mPackSize = int(8 + pack->GetSize());
        LoadChunks(mPack, mPackSize, "GLOBAL\\InGameA.bun");
        return true;
    }
    ~GlobalTexturePack() {
        if (mPack) UnloadChunks(mPack, mPackSize, "GLOBAL\\InGameA.bun");
        if (mBundle) bFree(mBundle);
    }
};

TEST_F(DiscTextures, TheDynamicTexturesLoadAndOneDrawsItsTexels) {
    const std::string dyntex = ReadDiscFile("GLOBAL/DYNTEX.BIN");
    ASSERT_GT(dyntex.size(), 65u) << "no sample disc at " << KL_SAMPLE_DISC;
    mDriver.AddFile("GLOBAL\\DYNTEX.BIN", dyntex);
    ASSERT_TRUE(eLoadStreamingTexturePack("GLOBAL\\DYNTEX.BIN", nullptr, nullptr, 0));
    Settle();
    const u32 hashes[] = {0xAB0E817Du, bStringHash("SKY_CLOUDS"), bStringHash("SKY_HORIZON")};
    bool done = false;
    eLoadStreamingTexture(hashes, 3, Done, &done, 0, -1);
    Settle();
    ASSERT_TRUE(done);
    ASSERT_EQ(eStreamPackLoader::GetCallbackFailures(), 0);
    for (u32 h : hashes) EXPECT_NE(GetTextureInfo(h, false, false), nullptr) << std::hex << h;
    TextureInfo* t = GetTextureInfo(0xAB0E817Du, false, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mNameHash, 0xAB0E817Du); // a bare hash, carried as such

    std::vector<u8> pixels;
    std::string error;
    if (!DrawAndRead(t, &pixels, &error)) {
        if (std::getenv("CI")) FAIL() << "no headless GL context: " << error;
        GTEST_SKIP() << "SKIPPED: no headless GL context (" << error << ")";
    }
    // The writer's gradient (x * 16, y * 16, 0x80) through RGB565.
    for (int y : {0, 5, 15})
        for (int x : {0, 7, 15}) {
            const u8* p = &pixels[size_t((y * 16 + x) * 4)];
            SCOPED_TRACE(testing::Message() << "texel " << x << "," << y);
            EXPECT_NEAR(p[0], x * 16, 8);
            EXPECT_NEAR(p[1], y * 16, 4);
            EXPECT_NEAR(p[2], 0x80, 8);
        }
    eUnloadStreamingTexturePack("GLOBAL\\DYNTEX.BIN");
}

// The front end's wrist-strap notice for the build's region ("NA") in each
// of the disc's languages, and its 16:9 form, stream in with the logo; drawn
// full screen, the text is white on black across the middle, and the 16:9
// form leaves the outer eighths black for the wide screen to stretch into.
TEST_F(DiscTextures, TheStrapNoticesStreamInAndDrawTheirTextInTheMiddle) {
    const std::string dyntex = ReadDiscFile("GLOBAL/DYNTEX.BIN");
    ASSERT_GT(dyntex.size(), 65u) << "no sample disc at " << KL_SAMPLE_DISC;
    mDriver.AddFile("GLOBAL\\DYNTEX.BIN", dyntex);
    ASSERT_TRUE(eLoadStreamingTexturePack("GLOBAL\\DYNTEX.BIN", nullptr, nullptr, 0));
    Settle();
    const char* const names[] = {"WII_STRAP_NOTICE_NA_ENGLISH", "WII_STRAP_NOTICE_NA_ENGLISH_WS", "WII_STRAP_NOTICE_NA_FRENCH",
                                 "WII_STRAP_NOTICE_NA_FRENCH_WS", "WII_STRAP_NOTICE_NA_GERMAN", "WII_STRAP_NOTICE_NA_GERMAN_WS",
                                 "ZQF07_LOGO"};
    for (const char* name : names) {
        const u32 hash = bStringHash(name);
        bool done = false;
        eLoadStreamingTexture(&hash, 1, Done, &done, 0, -1);
        Settle();
        ASSERT_TRUE(done) << name;
        EXPECT_NE(GetTextureInfo(hash, false, false), nullptr) << name;
    }
    ASSERT_EQ(eStreamPackLoader::GetCallbackFailures(), 0);
    for (const char* name : {"WII_STRAP_NOTICE_NA_ENGLISH", "WII_STRAP_NOTICE_NA_ENGLISH_WS"}) {
        SCOPED_TRACE(name);
        const bool wide = std::strstr(name, "_WS") != nullptr;
        std::vector<u8> pixels;
        std::string error;
        if (!DrawAndRead(GetTextureInfo(bStringHash(name), false, false), &pixels, &error, 640, 448)) {
            if (std::getenv("CI")) FAIL() << "no headless GL context: " << error;
            GTEST_SKIP() << "SKIPPED: no headless GL context (" << error << ")";
        }
        auto lit = [&](int x0, int x1, int y0, int y1) {
            bool any = false;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) any = any || pixels[size_t(y * 640 + x) * 4] > 160;
            return any;
        };
        EXPECT_TRUE(lit(160, 480, 100, 348)) << "the text across the middle";
        EXPECT_FALSE(lit(0, 640, 0, 16)) << "black above the text";
        EXPECT_FALSE(lit(0, 640, 432, 448)) << "black below it";
        if (wide) {
            EXPECT_FALSE(lit(0, 80, 0, 448) || lit(560, 640, 0, 448)) << "the outer eighths black on 16:9";
        }
    }
    eUnloadStreamingTexturePack("GLOBAL\\DYNTEX.BIN");
}

TEST_F(DiscTextures, TheTrackBundleCarriesItsSurfaceTextures) {
    const std::string track = ReadDiscFile("TRACKS/L6R.BUN");
    ASSERT_FALSE(track.empty());
    void* bundle = bMalloc(int(track.size()), bMallocAlignFlags(128));
    std::memcpy(bundle, track.data(), track.size());
    // Only its texture pack: the other chunks' loaders live above the renderer.
    bChunk* pack = static_cast<bChunk*>(bundle);
    bChunk* end = reinterpret_cast<bChunk*>(static_cast<u8*>(bundle) + track.size());
    while (pack < end && pack->GetID() != 0xB3300000u) pack = pack->GetNext();
    ASSERT_LT(pack, end);
    const int packSize = int(8 + pack->GetSize());
    LoadChunks(pack, packSize, "TRACKS\\L6R.BUN");
    struct Expect {
        const char* mName;
        u32 mFormat;
    } expect[] = {{"ROAD", 4}, {"KERB", 14}, {"VERGE", 9}, {"GRASS", 6}};
    for (const Expect& e : expect) {
        TextureInfo* t = GetTextureInfo(bStringHash(e.mName), false, false);
        ASSERT_NE(t, nullptr) << e.mName;
        EXPECT_EQ(t->mPlatInfo->GetTexFormat(), e.mFormat) << e.mName;
        EXPECT_EQ(t->HasPalette(), e.mFormat == 9) << e.mName;
    }
    UnloadChunks(pack, packSize, "TRACKS\\L6R.BUN");
    // Its light materials: "DEFAULT" becomes the fallback while they are loaded.
    elInit();
    std::vector<bChunk*> materials;
    for (bChunk* c = static_cast<bChunk*>(bundle); c < end; c = c->GetNext())
        if (c->GetID() == LightMaterialData::kChunkLightMaterial) materials.push_back(c);
    ASSERT_EQ(materials.size(), 2u);
    for (bChunk* c : materials) LoadChunks(c, int(8 + c->GetSize()), "TRACKS\\L6R.BUN");
    EXPECT_EQ(elGetDefaultLightMaterial()->mNameHash, LightMaterialData::kDefaultHash);
    ASSERT_NE(elGetLightMaterial(bStringHash("ROAD"), 0), nullptr);
    EXPECT_GT(elGetLightMaterial(bStringHash("ROAD"), 0)->mPlatInfo->mSpecularHighRGBA, 0u);
    for (bChunk* c : materials) UnloadChunks(c, int(8 + c->GetSize()), "TRACKS\\L6R.BUN");
    EXPECT_EQ(elGetDefaultLightMaterial()->mNameHash, 0u);
    elResetForTests();
    bFree(bundle);
    EXPECT_EQ(GetTextureInfo(bStringHash("ROAD"), false, false), nullptr);
}

TEST_F(DiscTextures, TheTrackBundleCarriesItsSunRecordsAndALightPack) {
    const std::string track = ReadDiscFile("TRACKS/L6R.BUN");
    ASSERT_FALSE(track.empty());
    void* bundle = bMalloc(int(track.size()), bMallocAlignFlags(128));
    std::memcpy(bundle, track.data(), track.size());
    bChunk* end = reinterpret_cast<bChunk*>(static_cast<u8*>(bundle) + track.size());
    std::vector<bChunk*> chunks;
    for (bChunk* c = static_cast<bChunk*>(bundle); c < end; c = c->GetNext())
        if (c->GetID() == SunData::kChunkSun || c->GetID() == LightPackData::kChunkLightPack) chunks.push_back(c);
    ASSERT_EQ(chunks.size(), 2u);
    elResetLightPacksForTests();
    for (bChunk* c : chunks) LoadChunks(c, int(8 + c->GetSize()), "TRACKS\\L6R.BUN");
    EXPECT_EQ(GetNumSunInfo(), 2);
    SunTrackLoader(0);
    ASSERT_NE(GetCurrentSunInfo(), nullptr);
    EXPECT_EQ(GetCarShadowLightPosition().z, 7000.0f);
    SunTrackLoader(1);
    EXPECT_EQ(GetCarShadowLightPosition().z, 2500.0f);
    // The pack's point lights, found through its tree near the first one.
    ASSERT_EQ(GetNumLightPacks(), 1);
    const eLightPackHeader* pack = GetLightPack(0);
    ASSERT_EQ(pack->mNumLights, 4u);
    const eLight& warm = pack->mLights.Get()[0];
    eLightQuery q;
    const bVector3 at(warm.mPosition[0], warm.mPosition[1], warm.mPosition[2]);
    EXPECT_GE(elQueryLightDatabase(&q, &at), 1);
    EXPECT_EQ(q.mWeights[0], 1.0f);
    EXPECT_GT(q.mAmbient[3], 0.0f);
    for (bChunk* c : chunks) UnloadChunks(c, int(8 + c->GetSize()), "TRACKS\\L6R.BUN");
    EXPECT_EQ(GetNumLightPacks(), 0);
    EXPECT_EQ(GetNumSunInfo(), 0);
    bFree(bundle);
}

// The particle effects' textures, from the race's global bundle, each drawn
// as a billboard particle of the emitters' drawing (white, opaque) over a dark
// ground: the middle of the quad shows the texel, its corners (outside the
// puff's disc and the shard's diamond) the ground, as a particle takes its
// shape from its texture's alpha and its blending from the texture.
TEST_F(DiscTextures, TheParticleTexturesShapeTheirBillboardsByTheirAlpha) {
    GlobalTexturePack global;
    ASSERT_TRUE(global.Load(ReadDiscFile("GLOBAL/InGameA.bun")));
    char err[256] = {};
    std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(err, sizeof(err));
    if (!context) {
        if (std::getenv("CI")) FAIL() << "no headless GL context: " << err;
        GTEST_SKIP() << "SKIPPED: no headless GL context (" << err << ")";
    }
    GxGlExecutor executor(*context);
    ASSERT_TRUE(executor.Init(640, 528, err, sizeof(err))) << err;
    GxSetBackend(&executor);
    GXInit(gFifo, kFifoSize);
    const struct {
        const char* mName;
        u8 mMiddle[3]; // the texel: the ambient of 128 is doubled to one
    } cases[] = {{"SMOKE", {0xB0, 0xB0, 0xB0}}, {"DUST", {0xA0, 0x88, 0x60}}, {"GLASS", {0xFF, 0xFF, 0xFF}}};
    constexpr u8 kGround = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        TextureInfo* t = GetTextureInfo(bStringHash(c.mName), false, false);
        ASSERT_NE(t, nullptr);
        executor.ClearEfb(GXColor{kGround, kGround, kGround, 255}, 0xFFFFFF);
        Mtx44 ortho;
        C_MTXOrtho(ortho, 0, 480, 0, 640, 0, 1);
        GXSetProjection(ortho, GX_ORTHOGRAPHIC);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
        eResetShadingState();
        eClearCachedTextureState();
        AmbientColor[0] = AmbientColor[1] = AmbientColor[2] = 128;
        View& view = View::sViews[EVIEW_PLAYER1];
        bIdentity(&view.mPlatInfo->mViewMatrix);
        PlatStartParticleRender(&view, t, 1);
        ePlatParticle particle{};
        particle.mPosition = bVector3(320, 240, 0);
        particle.mTexCorner1 = 0xFFFFFFFFu; // the whole texture, as an emitter spawns it
        PlatAddParticle(&particle, nullptr, nullptr, 0, nullptr, nullptr, 64.0f, 0xFFFFFFFFu);
        PlatEndParticleRender();
        GXFlush();
        auto at = [&](int x, int y, u8 out[3]) {
            u8 p[4];
            executor.ReadColor(u32(x), u32(y), 1, 1, p);
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
        };
        u8 middle[3];
        at(320, 240, middle);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(middle[k], c.mMiddle[k], 8) << "channel " << k;
        for (const auto& corner : {std::pair{260, 180}, std::pair{378, 180}, std::pair{260, 298}, std::pair{378, 298}}) {
            u8 p[3];
            at(corner.first, corner.second, p);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], kGround, 2) << "corner " << corner.first << "," << corner.second << " channel " << k;
        }
    }
    GxSetBackend(nullptr);
}

// The sun's glow, the lens flare's elements, a character's shadow, the flood
// light's pool and the light flares' glows, from the race's global bundle,
// each drawn over a dark ground as the game draws it (the sun and the flare
// by their own drawing, the ground quads and light flares as the world quads
// they are, in their colours): where the texture's alpha is, the quad shows
// (the middle; on the ring, its rim), and its corners, where the alpha is
// none, show the ground. A texture without alpha draws its whole square.
TEST_F(DiscTextures, TheGlowFlareAndShadowTexturesShapeTheirQuadsByTheirAlpha) {
    GlobalTexturePack global;
    ASSERT_TRUE(global.Load(ReadDiscFile("GLOBAL/InGameA.bun")));
    char err[256] = {};
    std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(err, sizeof(err));
    if (!context) {
        if (std::getenv("CI")) FAIL() << "no headless GL context: " << err;
        GTEST_SKIP() << "SKIPPED: no headless GL context (" << err << ")";
    }
    GxGlExecutor executor(*context);
    ASSERT_TRUE(executor.Init(640, 528, err, sizeof(err))) << err;
    GxSetBackend(&executor);
    GXInit(gFifo, kFifoSize);
    ASSERT_NE(Sim::gRenderCalls.mRenderWorldQuad, nullptr);

    enum Drawing { kSun, kLensFlare, kWorldQuad };
    constexpr float kHalf = 48.0f; // the flare's and the world quads' half size on screen
    const struct {
        const char* mName;
        u32 mHash; // 0: the hash of the name
        Drawing mDrawing;
        u32 mColour;       // a world quad's: 0xRRGGBBAA, 128 is one
        float mShowsAt;    // where the quad shows, from the middle in half sizes along x
        u8 mShows[3];      // the colour there
    } cases[] = {
        // The sun's layer (159, 122, 90, alpha 127 x 0.7) doubled, times the
        // warm white texel, added by the glow's alpha in the middle (0.91).
        {"SUN_GLOW", kSunTextureHash, kSun, 0, 0.0f, {201, 187, 136}},
        // Flare elements of full white and alpha: added to the ground past white.
        {"LF_A", 0, kLensFlare, 0, 0.0f, {255, 255, 255}},
        {"LF_B", 0, kLensFlare, 0, 0.0f, {255, 255, 255}},
        {"LF_C", 0, kLensFlare, 0, 0.0f, {255, 255, 255}},
        {"LF_D", 0, kLensFlare, 0, 0.0f, {255, 255, 255}},
        {"LF_CRCL", 0, kLensFlare, 0, 0.0f, {255, 255, 255}},
        {"LF_FLAR", 0, kLensFlare, 0, 0.0f, {255, 255, 255}},
        {"LF_HXGN", 0, kLensFlare, 0, 0.0f, {255, 255, 255}},
        // The ring's rim falls between two texels of two thirds alpha.
        {"LF_RING", 0, kLensFlare, 0, 0.8f, {209, 209, 209}},
        {"LF_SUN", 0, kLensFlare, 0, 0.0f, {255, 255, 255}},
        // The shadow's colour (0x80808080): black over the ground at full alpha in its middle.
        {"CHARACTERSHADOW", 0, kWorldQuad, 0x80808080u, 0.0f, {0, 0, 0}},
        // The flood light's colour (0x50506090) doubled, added at full alpha.
        {"FLOODLIGHTSPOT", 0, kWorldQuad, 0x50506090u, 0.0f, {200, 200, 232}},
        // The light flares' glows at half intensity, added by their alpha (0.91 in the middle).
        {"LIGHTFLARE0", LightFlareData::kTextureHashes[0], kWorldQuad, 0x40404080u, 0.0f, {156, 156, 156}},
        {"LIGHTFLARE1", LightFlareData::kTextureHashes[1], kWorldQuad, 0x40404080u, 0.0f, {156, 156, 156}},
        {"LIGHTFLARE2", LightFlareData::kTextureHashes[2], kWorldQuad, 0x40404080u, 0.0f, {156, 156, 156}},
        {"LIGHTFLARE3", LightFlareData::kTextureHashes[3], kWorldQuad, 0x40404080u, 0.0f, {156, 156, 156}},
        {"LIGHTFLARE4", LightFlareData::kTextureHashes[4], kWorldQuad, 0x40404080u, 0.0f, {156, 156, 156}},
    };
    static_assert(LightFlareData::kNumTextures == 5);
    constexpr u8 kGround = 40;
    auto at = [&](float x, float y, u8 out[3]) {
        u8 p[4];
        executor.ReadColor(u32(x + 0.5f), u32(y + 0.5f), 1, 1, p);
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        TextureInfo* t = GetTextureInfo(c.mHash ? c.mHash : bStringHash(c.mName), false, false);
        ASSERT_NE(t, nullptr);
        executor.ClearEfb(GXColor{kGround, kGround, kGround, 255}, 0xFFFFFF);
        Mtx44 ortho;
        C_MTXOrtho(ortho, 0, 480, 0, 640, 0, -10);
        GXSetProjection(ortho, GX_ORTHOGRAPHIC);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
        Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(id, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        eResetShadingState();
        eLight_NoLighting(true); // a new GX context: the cached lighting mode is not its
        eClearCachedTextureState();
        View& view = View::sViews[EVIEW_PLAYER1];
        bIdentity(&view.mPlatInfo->mViewMatrix);
        // The quad's middle and its corner half-vectors on screen.
        float half[2][2] = {{kHalf, 0.0f}, {0.0f, kHalf}};
        if (c.mDrawing == kSun) {
            eInitSunPat();
            SunVisibility = 1.0f;
            ePoly square;
            eBuildSunPoly(&square, &sunCombinedLayer, 200.0f, 320.0f, 240.0f);
            // The square turns as it crosses the screen: its half-vectors from two corners.
            for (int k = 0; k < 2; ++k) {
                half[0][k] = 0.5f * (square.mCorners[1][k] - square.mCorners[0][k]);
                half[1][k] = 0.5f * (square.mCorners[3][k] - square.mCorners[0][k]);
            }
            eRenderSun(&view, 320.0f, 240.0f);
        } else if (c.mDrawing == kLensFlare) {
            // One element of the standard texture in the middle of the screen,
            // the sun half way out: its size scale of 2 gives it kHalf pixels.
            LensFlare flare(1, 1);
            static constexpr const char* kStandard[kLensFlareStandardTextures] = {
                "LF_A", "LF_B", "LF_C", "LF_D", "LF_CRCL", "LF_FLAR", "LF_HXGN", "LF_RING", "LF_SUN"};
            int index = 0;
            while (index < kLensFlareStandardTextures - 1 && std::strcmp(kStandard[index], c.mName) != 0) ++index;
            // Screen x is 320 a normalised unit and an element's width 0.525 of it; y is 240.
            flare.InitElement(0, 0, kHalf / (320.0f * 0.525f), kHalf / 240.0f, index, 0.0f, 0.0f, nullptr);
            flare.Element(0, 0)->mEnabled = 1;
            const float size[2] = {2.0f, 1.0f}, colour[6] = {1, 1, 1, 1, 1, 1}, alpha[2] = {1, 1};
            flare.ModifyElement(0, 0, 1, size);
            flare.ModifyElement(0, 0, 3, colour);
            flare.ModifyElement(0, 0, 4, alpha);
            flare.UpdateProjected(0, 0.5f, 0.0f, false, 1.0f);
            ASSERT_EQ(flare.Render(0), 1);
        } else {
            const float corners[4][3] = {{320 - kHalf, 240 - kHalf, 0}, {320 + kHalf, 240 - kHalf, 0},
                                         {320 + kHalf, 240 + kHalf, 0}, {320 - kHalf, 240 + kHalf, 0}};
            Sim::gRenderCalls.mRenderWorldQuad(&view, t, corners, c.mColour);
        }
        GXFlush();
        u8 shows[3];
        at(320.0f + c.mShowsAt * half[0][0], 240.0f + c.mShowsAt * half[0][1], shows);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(shows[k], c.mShows[k], 8) << "channel " << k;
        // Nine tenths of the way to each corner: outside the disc, the ring and the pool.
        std::vector<std::pair<float, float>> none;
        for (const float sa : {-0.9f, 0.9f})
            for (const float sb : {-0.9f, 0.9f})
                none.push_back({320.0f + sa * half[0][0] + sb * half[1][0], 240.0f + sa * half[0][1] + sb * half[1][1]});
        if (c.mShowsAt != 0.0f) none.push_back({320.0f, 240.0f}); // the ring's hole
        for (const auto& [x, y] : none) {
            u8 p[3];
            at(x, y, p);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], kGround, 2) << "at " << x << "," << y << " channel " << k;
        }
    }
    GxSetBackend(nullptr);
}

TEST_F(DiscTextures, TheTrackSectionsSolidsDrawWithTheTracksTexturesAndMaterials) {
    const std::string track = ReadDiscFile("TRACKS/L6R.BUN");
    ASSERT_FALSE(track.empty());
    void* bundle = bMalloc(int(track.size()), bMallocAlignFlags(128));
    std::memcpy(bundle, track.data(), track.size());
    // Its textures, light materials and solids, in bundle order: the other chunks' loaders live above the renderer.
    elInit();
    eInitModels();
    bChunk* end = reinterpret_cast<bChunk*>(static_cast<u8*>(bundle) + track.size());
    std::vector<bChunk*> loaded;
    for (bChunk* c = static_cast<bChunk*>(bundle); c < end; c = c->GetNext())
        if (c->GetID() == 0xB3300000u || c->GetID() == LightMaterialData::kChunkLightMaterial || c->GetID() == SolidData::kChunkSolidList)
            loaded.push_back(c);
    for (bChunk* c : loaded) LoadChunks(c, int(8 + c->GetSize()), "TRACKS\\L6R.BUN");
    std::vector<std::unique_ptr<eModel>> handles;
    for (int k = 1; k <= 8; ++k)
        for (const char* kind : {"ROAD", "KERB", "VERGE", "BARRIER"}) {
            const std::string name = "A" + std::to_string(k) + "_" + kind;
            SCOPED_TRACE(name);
            handles.push_back(std::make_unique<eModel>(bStringHash(name.c_str())));
            eSolid* s = handles.back()->GetSolid();
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s->GetName(), name.c_str());
            ASSERT_EQ(s->mNumTextures, 1);
            EXPECT_NE(s->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(0, true, false)); // the track's own texture
            EXPECT_EQ(s->GetLightMaterialTable()[0].mMaterial.Get(),
                      elGetLightMaterial(bStringHash(kind[0] == 'R' ? "ROAD" : "DEFAULT"), 0));
            bVector3 lo, hi;
            ASSERT_TRUE(handles.back()->GetBoundingBox(&lo, &hi));
            EXPECT_GT(hi.x - lo.x + hi.y - lo.y, 10.0f);
        }
    eModel sign(bStringHash("A1_SIGN"));
    ASSERT_NE(sign.GetSolid(), nullptr);
    EXPECT_EQ(sign.GetSolid()->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(bStringHash("SIGN"), false, false));
    EXPECT_NE(sign.GetPostionMarker(bStringHash("FLARE")), nullptr);
    for (auto c = loaded.rbegin(); c != loaded.rend(); ++c) UnloadChunks(*c, int(8 + (*c)->GetSize()), "TRACKS\\L6R.BUN");
    for (auto& h : handles) EXPECT_EQ(h->GetSolid(), nullptr);
    handles.clear();
    sign.UnInit();
    elResetForTests();
    bFree(bundle);
}

} // namespace disc_textures_test
