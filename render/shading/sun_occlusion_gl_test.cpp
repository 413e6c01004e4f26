// The sun's occlusion probe on a headless GL context: the device's pixel
// counters see how much of the probe square passes the depth test.
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "render/assets/texture_pack.h"
#include "render/engine/display.h"
#include "render/engine/screen_quad.h"
#include "render/shading/shading_setups.h"
#include "render/shading/sun_and_sky.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace sun_occlusion_gl_test {

constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gFifo[kFifoSize];

// A screen rectangle at depth z, opaque grey.
ePoly Rect(float x0, float y0, float x1, float y1, float z) {
    ePoly p;
    const float c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        p.mCorners[i][0] = c[i][0], p.mCorners[i][1] = c[i][1], p.mCorners[i][2] = z;
        p.mColours[i] = 0x808080FFu;
    }
    return p;
}

TEST(SunOcclusionOnGL, ASunHalfBehindANearerQuadIsHalfVisible) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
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
    eResetShadingState(); // the shading caches of an earlier test's device describe no state of this one
    // Screen pixels, depth 0 (nearest) to 10, as the screen quads draw.
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, -10);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);

    // An opaque texture with nothing to sample: the probe draws by vertex colour.
    static TextureInfo blank = {};
    TextureInfo* const savedDefault = DefaultTextureInfo;
    DefaultTextureInfo = &blank;
    eInitSunPat();
    const float x = 320.0f, y = 240.0f; // the probe covers 304..336 x 224..256

    struct Case {
        const char* mWhat;
        float mCoverTo; // the occluder spans from x 0 to here; 0: none
        float mLow, mHigh;
    } cases[] = {
        {"in the open", 0.0f, 0.95f, 1.0f},
        {"half behind a nearer quad", 320.0f, 0.45f, 0.55f},
        {"wholly behind it", 400.0f, 0.0f, 0.05f},
    };
    for (const Case& c : cases) {
        executor.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        if (c.mCoverTo > 0.0f) {
            ePoly cover = Rect(0.0f, 0.0f, c.mCoverTo, 480.0f, 0.5f);
            eViewPlatInterface::Render(nullptr, &cover, &blank, QUAD_VERTEX_COLOUR);
        }
        eFrameCounter = 0; // a testing frame
        SunVisibility = 1.0f;
        eCalcSunVisibility(nullptr, x, y);
        EXPECT_GE(SunVisibility, c.mLow) << c.mWhat;
        EXPECT_LE(SunVisibility, c.mHigh) << c.mWhat;
    }
    DefaultTextureInfo = savedDefault;
    GxSetBackend(nullptr);
}

} // namespace sun_occlusion_gl_test
