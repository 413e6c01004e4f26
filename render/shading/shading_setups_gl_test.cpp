// Model and effect set-ups on a headless GL context: world geometry shows its
// texels, the sky set-up scales them, a strip-builder strip and a billboard
// particle cover the corners they were given.
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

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
        GXTexObj tex;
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

} // namespace
