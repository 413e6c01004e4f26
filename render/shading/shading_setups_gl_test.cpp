// Model and effect set-ups on a headless GL context: world geometry shows its
// texels, the sky set-up scales them, a strip-builder strip and a billboard
// particle cover the corners they were given, and a lit car part of the
// normal-carrying solid format shows the specular and environment colours its
// vertices give light channel 1.
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "platform/os_cache.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/light_context.h"
#include "render/shading/light_material.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace shading_setups_gl_test {

constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gFifo[kFifoSize];
alignas(32) u8 gTexels[8 * 4]; // one I8 tile

class SetUpsOnGL : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // LeakSanitizer's exit scan has crashed walking the stacks of a full
        // machine's worth of rasteriser threads; two draw these tests as well.
        setenv("LP_NUM_THREADS", "2", 0);
        char err[256] = {};
        mContext = GxEglHeadless::Create(err, sizeof(err));
        if (!mContext) {
            if (std::getenv("CI")) FAIL() << "no headless GL context: " << err;
            GTEST_SKIP() << "SKIPPED: no headless GL context (" << err << ")";
        }
        mExecutor = std::make_unique<GxGlExecutor>(*mContext);
        ASSERT_TRUE(mExecutor->Init(640, 528, err, sizeof(err))) << err;
        GxSetBackend(mExecutor.get());
        GXInit(gFifo, kFifoSize);
        mExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        Mtx44 ortho;
        C_MTXOrtho(ortho, 0, 480, 0, 640, 0, 1);
        GXSetProjection(ortho, GX_ORTHOGRAPHIC);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
        eResetShadingState();
        eLight_NoLighting(true);
        std::memset(gTexels, 160, sizeof gTexels);
        GXTexObj& tex = mTexels;
        GXInitTexObj(&tex, gTexels, 8, 4, GX_TF_I8, GX_REPEAT, GX_REPEAT, GX_FALSE);
        GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&tex, GX_TEXMAP0);
        bMatrix4 id;
        bIdentity(&id);
        eLoadPosMtxImm(id, GX_PNMTX0);
        Mtx t = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadTexMtxImm(t, GX_TEXMTX0, GX_MTX2x4);
        View& v = View::sViews[EVIEW_PLAYER1];
        bIdentity(&v.mPlatInfo->mViewMatrix);
    }
    void TearDown() override {
        if (mExecutor) GxSetBackend(nullptr);
    }
    u8 Red(int x, int y) {
        GXFlush();
        u8 p[4];
        mExecutor->ReadColor(u32(x), u32(y), 1, 1, p);
        return p[0];
    }
    void Channel(int x, int y, u8 out[3]) {
        GXFlush();
        u8 p[4];
        mExecutor->ReadColor(u32(x), u32(y), 1, 1, p);
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
    // A screen rectangle in format 0 (position, colour, texture coordinate, direct).
    static void Quad(float x0, float y0, float x1, float y1, u32 colour) {
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        const float c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& p : c) GXPosition3f32(p[0], p[1], 0), GXColor1u32(colour), GXTexCoord2f32(p[0] / 8, p[1] / 4);
        GXEnd();
    }

    std::unique_ptr<GxEglHeadless> mContext;
    std::unique_ptr<GxGlExecutor> mExecutor;
    GXTexObj mTexels; // the I8 tile of 160, on map 0
};

TEST_F(SetUpsOnGL, WorldGeometryShowsItsTexelsAndTheSkyScalesThem) {
    for (u8& c : WorldDarkenScale) c = 255;
    vsModel(0, -1);
    ps_Model(PSM_WORLD, nullptr, 0, nullptr);
    Quad(16, 16, 64, 64, 0x80808080u); // vertex colour 128: the doubling gives the texel itself
    EXPECT_NEAR(Red(40, 40), 160, 3);
    SkyColorScale = GXColor{128, 255, 64, 255};
    ps_Model(PSM_SKY, nullptr, 0, nullptr);
    Quad(100, 16, 160, 64, 0x80808080u);
    u8 sky[3];
    Channel(130, 40, sky);
    EXPECT_NEAR(sky[0], 80, 3);
    EXPECT_NEAR(sky[1], 160, 3);
    EXPECT_NEAR(sky[2], 40, 3);
    EXPECT_EQ(Red(8, 8), 0); // the clear colour outside
    SkyColorScale = GXColor{255, 255, 255, 255};
}

TEST_F(SetUpsOnGL, AStripBuilderStripCoversItsCorners) {
    eInitStrip();
    eBeginStrip(nullptr, 0, nullptr);
    const float corners[4][2] = {{200, 100}, {300, 100}, {200, 200}, {300, 200}};
    for (const auto& c : corners) {
        eAddVertex(bVector3(c[0], c[1], 0));
        eAddColour(0xFFFFFFFFu);
        eAddUV(0, 0);
    }
    ASSERT_EQ(eEndStrip(&View::sViews[EVIEW_PLAYER1]), 1);
    EXPECT_NEAR(Red(250, 150), 160, 4);
    EXPECT_NEAR(Red(202, 102), 160, 4);
    EXPECT_NEAR(Red(297, 197), 160, 4);
    EXPECT_EQ(Red(197, 150), 0);
    EXPECT_EQ(Red(250, 203), 0);
}

TEST_F(SetUpsOnGL, ABillboardParticleAtRotationZeroCoversItsComputedCorners) {
    AmbientColor[0] = AmbientColor[1] = AmbientColor[2] = 128; // times two: the texel as it is
    PlatStartParticleRender(&View::sViews[EVIEW_PLAYER1], nullptr, 0);
    ePlatParticle particle{};
    particle.mPosition = bVector3(400, 300, 0);
    particle.mTexCorner1 = 0xFFFFFFFFu;
    PlatAddParticle(&particle, nullptr, nullptr, 0, nullptr, nullptr, 20.0f, 0xFFFFFFFFu);
    PlatEndParticleRender();
    bVector3 c[4];
    PlatParticleCorners(particle.mPosition, 0, 20.0f, c);
    EXPECT_EQ(c[0].x, 420.0f);
    EXPECT_EQ(c[2].y, 280.0f);
    EXPECT_NEAR(Red(400, 300), 160, 4);
    EXPECT_NEAR(Red(382, 282), 160, 4);
    EXPECT_NEAR(Red(418, 318), 160, 4);
    EXPECT_EQ(Red(424, 300), 0);
    EXPECT_EQ(Red(400, 276), 0);
}

// Plain car parts lit per vertex (id 11) in solid format 2: the diffuse ramp
// is black, so what shows is channel 1 alone: its alpha (the specular value)
// scales the specular colour, its colour (the environment colour) the
// environment texel. Two quads differ only in their colour 1.
TEST_F(SetUpsOnGL, ACarPartShowsTheSpecularAndEnvironmentColoursItsVerticesGiveChannelOne) {
    static eLightMaterial material;
    eLightMaterialPlatInfo* mp = material.GetPlatInfo();
    ASSERT_NE(mp, nullptr);
    mp->mDiffuseLowRGBA = mp->mDiffuseHighRGBA = 0x000000FFu;
    mp->mSpecularLowRGBA = mp->mSpecularHighRGBA = 0x404040FFu;
    static eLightContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    ctx.mColours[0] = bVector4(1.0f, 1.0f, 1.0f, 0.0f); // the key light: 128 in the shaper colour
    ctx.mDirections[2].x = 1.0f;
    bMatrix4 model;
    bIdentity(&model);
    GXLoadTexObj(&mTexels, GX_TEXMAP1); // the environment texel, 160 like map 0's
    Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(id, GX_TEXMTX1, GX_MTX3x4);
    GXLoadTexMtxImm(id, GX_PTTEXMTX0 + 3, GX_MTX3x4);
    eLight_CarLighting_CPU_VDotN(&View::sViews[EVIEW_PLAYER1], &ctx, &material, &model);
    ps_Model(PSM_CAR_CPU, &material, 1, nullptr);
    vsVtxAttrFmt(0);
    vsModelSolid(2);

    // Format 2's arrays: s16 positions (11 fraction bits), s8 normals, RGBA8 colours, s16 coordinates.
    // Vertices 0-3 the first quad, 4-7 the second; colours 0-7 as colour 0, 8-15 as colour 1.
    alignas(32) static s16 positions[8][3];
    alignas(32) static s8 normals[8][3];
    alignas(32) static u32 colours[16];
    alignas(32) static s16 uvs[8][2];
    const float quads[2][2] = {{16, 16}, {80, 16}};
    for (int q = 0; q < 2; ++q)
        for (int k = 0; k < 4; ++k) {
            const int v = q * 4 + k;
            positions[v][0] = s16((quads[q][0] + (k == 1 || k == 2 ? 48 : 0)) * 2048 / 64);
            positions[v][1] = s16((quads[q][1] + (k >= 2 ? 48 : 0)) * 2048 / 64);
            positions[v][2] = 0;
            normals[v][0] = normals[v][1] = 0, normals[v][2] = 64;
            uvs[v][0] = uvs[v][1] = 0;
            colours[v] = 0xFFFFFFFFu;
            // Colour 1 as the lighting writes it: red, green, blue the environment colour, alpha the specular value.
            const u8 c1[4] = {u8(q ? 64 : 0), 0, u8(q ? 128 : 0), u8(q ? 255 : 0)};
            std::memcpy(&colours[8 + v], c1, 4);
        }
    DCFlushRange(positions, sizeof positions);
    DCFlushRange(colours, sizeof colours);
    GXSetArray(GX_VA_POS, positions, 6, sizeof positions);
    GXSetArray(GX_VA_NRM, normals, 3, sizeof normals);
    GXSetArray(GX_VA_CLR0, colours, 4, 8 * 4);
    GXSetArray(GX_VA_CLR1, &colours[8], 4, 8 * 4);
    GXSetArray(GX_VA_TEX0, uvs, 4, sizeof uvs);
    // The positions are in 1/64 of a pixel: the position matrix scales them back.
    bMatrix4 scale;
    bIdentity(&scale);
    scale.v0.x = scale.v1.y = 64.0f;
    eLoadPosMtxImm(scale, GX_PNMTX0);
    for (u16 q = 0; q < 2; ++q) {
        GXBegin(GX_QUADS, GX_VTXFMT2, 4);
        for (u16 k = 0; k < 4; ++k) {
            const u16 v = u16(q * 4 + k);
            GXPosition1x16(v), GXNormal1x16(v), GXColor1x16(v), GXColor1x16(v), GXTexCoord1x16(v);
        }
        GXEnd();
    }
    u8 dark[3], lit[3];
    Channel(40, 40, dark);
    Channel(104, 40, lit);
    // No specular value and no environment colour: black.
    EXPECT_LE(dark[0], 2);
    EXPECT_LE(dark[1], 2);
    EXPECT_LE(dark[2], 2);
    // Specular 2 x (2 x 128 x 64 / 255) = 128 in each channel; environment 160 x (64, 0, 128) / 255 on top.
    EXPECT_NEAR(lit[0], 128 + 40, 4);
    EXPECT_NEAR(lit[1], 128, 4);
    EXPECT_NEAR(lit[2], 128 + 80, 4);
    eLight_NoLighting(true);
}

} // namespace shading_setups_gl_test
