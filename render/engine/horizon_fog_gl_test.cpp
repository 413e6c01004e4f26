// The horizon fog grid on a headless GL context: over a flat full intensity
// and a black scene, each grid point shows the fog colour at the alpha its
// strength gives (doubled by the fog's pixel set-up, saturating at 255).
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "render/effects/rain.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "render/engine/horizon_fog.h"
#include "render/engine/render_state.h"
#include "render/engine/render_target.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/assets/texture_plat.h"
#include "render/shading/shading_setups.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace horizon_fog_gl_test {

// Renders the fog grid once through the GL backend and compares the red channel at each strip
// vertex with the alpha stored for it. White fog over a black clear makes the red value a direct
// reading of the blended alpha. The test starts the engine's capture buffers, fills the intensity
// texture, fixes the fog values, draws, reads the pixels back, and restores the shared view before
// checking.
constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gFifo[kFifoSize];

TEST(HorizonFogOnGL, EachGridPointShowsItsComputedAlpha) {
    // The final 0 keeps a value already set in the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    char err[256] = {};
    std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(err, sizeof(err));
    if (!context) {
        // A missing context is a failure on CI, so the test cannot silently drop out there;
        // elsewhere it is skipped.
        if (std::getenv("CI")) FAIL() << "no headless GL context";
        GTEST_SKIP() << "SKIPPED: no headless GL context";
    }
    GxGlExecutor e(*context);
    ASSERT_TRUE(e.Init(640, 528, err, sizeof(err))) << err;
    GxSetBackend(&e);
    GXInit(gFifo, kFifoSize);
    // These caches skip state they believe is already set, so they are cleared for the new
    // backend.
    eResetRenderStateCache();
    eResetShadingState();
    eClearCachedTextureState();
    eInvalidateMeshSetupCache();
    eExStartup(); // the capture buffers and the grid
    SetScreenBuffers();
    ASSERT_NE(FullSizeIntensity.pixels, nullptr);
    std::memset(FullSizeIntensity.pixels, 0xFF, size_t(FullSizeIntensity.capacity));
    // The texels were changed in memory, so copies in the texture cache must be dropped.
    GXInvalidateTexAll();

    FogInfo = FogQuery{};
    FogInfo.mFalloff = 0.5f;
    FogInfo.mScaleX = FogInfo.mScaleY = 1.0f;
    FogInfo.mAlphaScale = 1.0f;
    FogInfo.mColour = PackFogColour(1.0f, 1.0f, 1.0f);
    View& v = View::sViews[EVIEW_PLAYER1];
    Camera* const camera = v.mCamera;
    v.mCamera = nullptr; // the horizon at the screen's centre
    eRenderTarget* const target = v.mRenderTarget;
    v.mRenderTarget = eGetRenderTarget(1);
    e.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    eSetCurrentRenderTarget(v.mRenderTarget);
    eSetOrthographicScreenQuadProjection(v.mRenderTarget);
    RenderHorizonFog();
    GXFlush();
    std::vector<u8> rgba(640 * 480 * 4);
    e.ReadColor(0, 0, 640, 480, rgba.data());
    // Put back before the checks, as the view is shared with other tests.
    v.mCamera = camera;
    v.mRenderTarget = target;
    int checked = 0;
    for (int k = 0; k < kHorizonFogVertices; ++k) {
        int c, r;
        HorizonFogVertexGrid(k, &c, &r);
        // Column 15 falls at x = 640 and row 7 at y = 480, one past the last pixel, hence the
        // limits.
        const int x = std::min(int(float(c) * 640.0f / 15.0f), 639), y = std::min(int(float(r) * 480.0f / 7.0f), 479);
        const int alpha = HORIZON_FOG_GRID_CLR_ARRAY[k][3];
        // An alpha of 108 should read about 216; from 128 up the result is 255.
        const int expected = std::min(255, 2 * alpha);
        EXPECT_NEAR(int(rgba[(size_t(y) * 640 + size_t(x)) * 4]), expected, 6) << "point " << c << "," << r;
        ++checked;
    }
    EXPECT_EQ(checked, kHorizonFogVertices);
    EXPECT_EQ(HORIZON_FOG_GRID_CLR_ARRAY[0][3], 0) << "the corner is far from the horizon";
    // Vertex 80 sits at (341, 205), so the distances are 21 and 35. 35 + 21 / 4 = 40, halved by
    // the falloff to 20, leaves 108.
    EXPECT_EQ(HORIZON_FOG_GRID_CLR_ARRAY[80][3], 108) << "column 8 of row 3: 40 px from the horizon";
    FogInfo = FogQuery{};
}

} // namespace horizon_fog_gl_test
