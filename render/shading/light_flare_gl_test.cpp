// One light flare drawn on a headless GL context: a flare whose quad lands on
// the middle of the screen (the view's matrix is the identity and the
// projection the screen's) shows the colour its parameter entry and
// intensity give, over the half-size its depth and size scale give.
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_state.h"
#include "render/engine/screen_quad.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/light_flare.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"
#include "sim/iface/camera.h"
#include "tools/render/light_flare_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace light_flare_gl_test {

constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gFifo[kFifoSize];

// The five flare textures, plain white (RGB565), so that the quad shows its colour alone.
std::vector<uint8_t> FlareTextures() {
    kltools::TexturePackDesc p;
    p.mName = "FLAREGL";
    p.mFileName = "FLAREGL.BIN";
    p.mDataKey = 0xF1A2E001u;
    for (u32 hash : LightFlareData::kTextureHashes) {
        kltools::TextureDesc t = kltools::EncodedTexture("FLARE" + std::to_string(hash), 4, 8, 8,
                                                         std::vector<uint8_t>(8 * 8 * 4, 0xFF));
        t.mNameHash = hash;
        p.mTextures.push_back(t);
    }
    return kltools::TexturePackBundle(p);
}

ePoly gDrawnPoly;
void Keep(const View*, const eLightFlare*, int, const ePoly& poly, TextureInfo*) { gDrawnPoly = poly; }

TEST(LightFlareOnGL, AFlareInTheMiddleShowsItsColourOverItsSize) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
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
    executor.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, 1);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    // Whatever earlier tests left cached belongs to another context.
    eResetRenderStateCache();
    eResetShadingState();
    eClearCachedTextureState();
    eInvalidateMeshSetupCache();

    eInitTextures();
    const std::vector<uint8_t> bytes = FlareTextures();
    void* memory = bMalloc(int(bytes.size()), bMallocAlignFlags(128));
    std::memcpy(memory, bytes.data(), bytes.size());
    LoadChunks(static_cast<bChunk*>(memory), int(bytes.size()), "FLAREGL.BUN");
    eInitLightFlarePool();
    ASSERT_NE(GetLightFlareTexture(2), nullptr);

    // A camera 50 in front of the screen's middle, its axes the world's: the
    // view's own matrix stays the identity, so world units are pixels.
    Camera camera;
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(-320.0f, -240.0f, 50.0f, 1.0f);
    camera.SetCameraMatrix(m, 0.0f);
    View& v = View::sViews[EVIEW_PLAYER1];
    Camera* savedCamera = v.mCamera;
    const float savedH = v.mH;
    v.mCamera = &camera;
    v.mH = 1000.0f; // depth 50 over 1,000: 0.05, held at entry 11's largest depth scale 0.02
    bIdentity(&v.mPlatInfo->mViewMatrix);
    for (bVector4& p : v.mPlatInfo->mPlanes) p = bVector4(0.0f, 0.0f, 0.0f, 1.0f);

    // Type 12 draws entry 11: sizes 30 to 40, grey 128, alpha 128. As an
    // environment pass at intensity 0.5: 1.5 x 0.5 = 0.75, half-size
    // (30 + 7.5) x 0.02 x 2.5 x 20 = 37.5, grey 96 (the modulate set-up doubles it).
    const float at[3] = {320.0f, 240.0f, 0.0f}, facing[3] = {0.0f, 0.0f, -1.0f};
    eLightFlare flare = kltools::MakeLightFlare(12, at, facing);
    gLightFlareQuadObserver = Keep;
    bMatrix4 identity;
    bIdentity(&identity);
    const int drawn = eRenderLightFlare(&v, &flare, &identity, 0.5f, LIGHT_REFLEXION_KEEP, FLARE_ENVMAP, 1.0f, 0.0f, 0, 20.0f);
    gLightFlareQuadObserver = nullptr;
    GXFlush();
    u8 row[640 * 4];
    executor.ReadColor(0, 240, 640, 1, row);
    v.mCamera = savedCamera;
    v.mH = savedH;
    UnloadChunks(static_cast<bChunk*>(memory), int(bytes.size()), "FLAREGL.BUN");
    bFree(memory);
    GxSetBackend(nullptr);

    ASSERT_EQ(drawn, 1);
    EXPECT_EQ(gDrawnPoly.mColours[0], 0x60606060u);
    // The centre moved 0.8 towards the camera (entry 11's offset) only in depth.
    EXPECT_NEAR(gDrawnPoly.mCorners[0][0], 320.0f - 37.5f, 1e-3f);
    EXPECT_NEAR(gDrawnPoly.mCorners[2][0], 320.0f + 37.5f, 1e-3f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(row[320 * 4 + c], 192, 3) << c;
    int first = -1, last = -1;
    for (int x = 0; x < 640; ++x)
        if (row[x * 4] > 96) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_NEAR(first, 283, 1);
    EXPECT_NEAR(last, 357, 1);
    EXPECT_EQ(row[250 * 4], 0);
}

} // namespace light_flare_gl_test
