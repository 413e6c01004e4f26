// One spark drawn on a headless GL context: a particle of the sparks texture
// becomes a streak from its head to its tail, raised by its width, and the
// quad shows the texture's texels over exactly that area.
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/effects/sprite_sparks.h"
#include "render/engine/render_state.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/shading_setups.h"
#include "tools/render/texture_pack_writer.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace sprite_sparks_gl_test {

constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gFifo[kFifoSize];

std::vector<uint8_t> SparkTexture() {
    kltools::TexturePackDesc p;
    p.mName = "SPARKGL";
    p.mFileName = "SPARKGL.BIN";
    p.mDataKey = 0x5A4C0001u;
    std::vector<uint8_t> texels;
    for (int i = 0; i < 8 * 8; ++i) texels.insert(texels.end(), {200, 100, 50, 255});
    kltools::TextureDesc t = kltools::EncodedTexture("PS2_SPARKS", 6, 8, 8, texels);
    p.mTextures.push_back(t);
    return kltools::TexturePackBundle(p);
}

TEST(SparksOnGL, AStreakOfTheSparksTextureCoversItsComputedQuad) {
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
    eResetRenderStateCache();
    eResetShadingState();
    eClearCachedTextureState();
    eInvalidateMeshSetupCache();

    eInitTextures();
    const std::vector<uint8_t> bytes = SparkTexture();
    void* memory = bMalloc(int(bytes.size()), bMallocAlignFlags(128));
    std::memcpy(memory, bytes.data(), bytes.size());
    LoadChunks(static_cast<bChunk*>(memory), int(bytes.size()), "SPARKGL.BUN");
    ASSERT_NE(GetTextureInfo(kSparksTexture, false, false), nullptr);

    // The view's matrix puts world x and z on the screen at 500 pixels a unit
    // (the streak is raised along z) and world y in depth.
    View& v = View::sViews[EVIEW_PLAYER1];
    bMatrix4& vm = v.mPlatInfo->mViewMatrix;
    const bMatrix4 saved = vm;
    vm.v0 = bVector4(500, 0, 0, 0);
    vm.v1 = bVector4(0, 0, 1, 0);
    vm.v2 = bVector4(0, 500, 0, 0);
    vm.v3 = bVector4(0, 0, 0, 1);

    // Head at (200, 200) pixels; 200/2048 s of flight at 4.096 units a second
    // puts the tail 200 pixels on; the width 200/2048 raises it by 48.8 pixels.
    gParticleList.Clear();
    NGParticle* p = gParticleList.GetNextParticle();
    ASSERT_NE(p, nullptr);
    *p = NGParticle{};
    p->mStart[0] = 0.4f, p->mStart[1] = -0.5f, p->mStart[2] = 0.4f;
    p->mVelocity[0] = 4.096f;
    p->mLife = 8191;
    p->mTrail = 200;
    p->mWidth = 200;
    p->mLook = 0;
    p->mColour = 0x80808080u; // 128 in each byte: the modulate set-up doubles it to the texel itself
    gParticleList.GeneratePolys();
    ASSERT_EQ(NGSpriteManager.Count(), 1);
    const SparkRecord spark = NGSpriteManager.At(0);
    NGSpriteManager.RenderAll(&v);
    EXPECT_EQ(NGSpriteManager.Count(), 0);
    GXFlush();
    auto at = [&](int x, int y) {
        u8 px[4];
        executor.ReadColor(u32(x), u32(y), 1, 1, px);
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    EXPECT_EQ(spark.mTextureKey, kSparksTexture);
    EXPECT_NEAR(spark.mTail.x * 500.0f, 400.0f, 1e-3f);
    EXPECT_NEAR(spark.mWidth * 500.0f, 48.828f, 1e-2f);
    for (auto [x, y] : {std::pair{300, 224}, {203, 203}, {397, 246}}) {
        const auto c = at(x, y);
        EXPECT_NEAR(c[0], 200, 4) << x << "," << y;
        EXPECT_NEAR(c[1], 100, 4) << x << "," << y;
        EXPECT_NEAR(c[2], 50, 4) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{196, 224}, {404, 224}, {300, 196}, {300, 252}}) EXPECT_EQ(at(x, y)[0], 0) << x << "," << y;

    vm = saved;
    gParticleList.Clear();
    UnloadChunks(static_cast<bChunk*>(memory), int(bytes.size()), "SPARKGL.BUN");
    bFree(memory);
    GxSetBackend(nullptr);
}

} // namespace sprite_sparks_gl_test
