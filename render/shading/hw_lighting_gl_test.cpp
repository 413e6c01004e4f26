// A strip lit by the car lighting mode on a headless GL context, through a
// stage that passes the rasterised colour on: ambient + key colour x N.L.
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/light_context.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace hw_lighting_gl_test {

constexpr u32 kFifoSize = 512 * 1024;
// GX wants its FIFO buffer aligned to 32 bytes.
alignas(32) u8 gFifo[kFifoSize];

TEST(CarLightingOnGL, AStripShowsAmbientPlusKeyColourTimesNDotL) {
    // Set before the context is created; the final 0 keeps a value the environment already has.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    char err[256] = {};
    std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(err, sizeof(err));
    if (!context) {
        // A missing context fails the test under CI and only skips it elsewhere.
        if (std::getenv("CI")) FAIL() << "no headless GL context: " << err;
        GTEST_SKIP() << "SKIPPED: no headless GL context (" << err << ")";
    }
    GxGlExecutor executor(*context);
    ASSERT_TRUE(executor.Init(640, 528, err, sizeof(err))) << err;
    GxSetBackend(&executor);
    GXInit(gFifo, kFifoSize);
    executor.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    Mtx44 ortho;
    // Top 0 and bottom 480 make one unit one pixel, with y running down.
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, 1);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    // With identity matrices the normals reach the light unchanged.
    Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXLoadNrmMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // The colour input d takes the rasterised colour and the others are zero, so the pixel is
    // exactly what the channel produced.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);

    // Key light 60 degrees off the normal (N.L = 0.5), colour (0.5, 1.0, 0.25); ambient (0.25, 0.125, 0.5).
    static eLightContext ctx;
    std::memset(&ctx, 0, sizeof(ctx));
    ctx.mColours[0] = bVector4(0.5f, 1.0f, 0.25f, 0.0f);
    ctx.mColours[1] = bVector4(0.25f, 0.125f, 0.5f, 0.0f);
    const float s = std::sqrt(3.0f) / 2.0f;
    // Column 0 becomes (0.866, 0, 0.5), a unit vector whose dot product with the normal (0, 0, 1)
    // is 0.5.
    ctx.mDirections[0].x = s, ctx.mDirections[2].x = 0.5f;
    bMatrix4 model;
    bIdentity(&model);
    // Forces another mode into the cache first, otherwise the car mode could return without
    // sending its light.
    eLight_NoLighting(true);
    // A null view leaves the light at about (8660, 0, 5000), so far from the 16-pixel quad that
    // N.L stays near 0.5 all over it.
    eLight_CarLighting_CPU_VDotN(nullptr, &ctx, nullptr, &model);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 corners[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    for (const auto& c : corners) GXPosition3f32(c[0], c[1], 0), GXNormal3f32(0, 0, 1), GXColor1u32(0xFFFFFFFF);
    GXEnd();
    GXFlush();
    u8 p[4];
    // Reads one pixel in the middle of the quad, away from its edges.
    executor.ReadColor(8, 8, 1, 1, p);
    // Bytes in 1/128 steps: key (64, 128, 32), ambient (32, 16, 64); lit = ambient + key x 0.5.
    EXPECT_NEAR(p[0], 32 + 32, 2);
    EXPECT_NEAR(p[1], 16 + 64, 2);
    EXPECT_NEAR(p[2], 64 + 16, 2);
    // Leaves a plain mode in the shared cache for later tests, and detaches the executor before it
    // goes out of scope.
    eLight_NoLighting(true);
    GxSetBackend(nullptr);
}

} // namespace hw_lighting_gl_test
