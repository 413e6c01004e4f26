// Pixels drawn by the GL executor on a headless context, checked against
// values worked out by hand (within 1): coverage, depth order, blending, the
// alpha test, texture-environment set-ups, textures, indexed geometry through
// display lists, lighting, and the program cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "platform/gx/gx_texture_codec.h"
#include "platform/os_cache.h"

namespace {

constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gPixelFifo[kFifoSize];

struct Rgba {
    int r, g, b, a;
};

class GxPixelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        char error[256] = {};
        sContext = GxEglHeadless::Create(error, sizeof(error));
        if (!sContext) {
            sError = error;
            return;
        }
        sExecutor = std::make_unique<GxGlExecutor>(*sContext);
        if (!sExecutor->Init(640, 528, error, sizeof(error))) {
            sError = error;
            sExecutor.reset();
        }
    }
    static void TearDownTestSuite() {
        GxSetBackend(nullptr);
        sExecutor.reset();
        sContext.reset();
    }

    void SetUp() override {
        if (!sExecutor) {
            // CI has Mesa: no context there is a failure, never a quiet pass.
            if (std::getenv("CI")) FAIL() << "no headless GL context: " << sError;
            GTEST_SKIP() << "SKIPPED: no headless GL context (" << sError << ")";
        }
        GxSetBackend(sExecutor.get());
        ASSERT_NE(GXInit(gPixelFifo, kFifoSize), nullptr);
        sExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        StartGx();
    }

    // The state every test starts from (GXInit's, then screen space and one
    // stage passing the vertex colour).
    static void StartGx() {
        ASSERT_NE(GXInit(gPixelFifo, kFifoSize), nullptr);
        // Screen space: 640 x 480 pixels, origin top-left, depth 0 (near) to -1 (far).
        Mtx44 ortho;
        C_MTXOrtho(ortho, 0, 480, 0, 640, 0, 1);
        GXSetProjection(ortho, GX_ORTHOGRAPHIC);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
        Mtx id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(id, GX_PNMTX0);
        GXLoadNrmMtxImm(id, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        VertexColour();
    }

    void TearDown() override {
        if (sExecutor) sExecutor->SetDrawing(true);
        GxSetBackend(nullptr);
    }

    // One stage: colour and alpha from the vertex.
    static void VertexColour() {
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
    // One stage: the texture of map 0 as it is.
    static void TextureOnly() {
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }

    // A quad over pixels [x0, x1) x [y0, y1) at view depth z (0 near .. -1 far),
    // texture coordinates s0..s1, t0..t1.
    static void Quad(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 rgba, f32 s0 = 0, f32 t0 = 0, f32 s1 = 1, f32 t1 = 1) {
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(x0, y0, z), GXColor1u32(rgba), GXTexCoord2f32(s0, t0);
        GXPosition3f32(x1, y0, z), GXColor1u32(rgba), GXTexCoord2f32(s1, t0);
        GXPosition3f32(x1, y1, z), GXColor1u32(rgba), GXTexCoord2f32(s1, t1);
        GXPosition3f32(x0, y1, z), GXColor1u32(rgba), GXTexCoord2f32(s0, t1);
        GXEnd();
    }

    static Rgba Pixel(u32 x, u32 y) {
        GXFlush();
        u8 p[4];
        sExecutor->ReadColor(x, y, 1, 1, p);
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    static u32 Depth(u32 x, u32 y) {
        GXFlush();
        u32 d = 0;
        sExecutor->ReadDepth(x, y, 1, 1, &d);
        return d;
    }

    static void ExpectRgb(const Rgba& p, int r, int g, int b, const char* what) {
        EXPECT_NEAR(p.r, r, 1) << what;
        EXPECT_NEAR(p.g, g, 1) << what;
        EXPECT_NEAR(p.b, b, 1) << what;
    }

    static std::unique_ptr<GxEglHeadless> sContext;
    static std::unique_ptr<GxGlExecutor> sExecutor;
    static std::string sError;
};

std::unique_ptr<GxEglHeadless> GxPixelTest::sContext;
std::unique_ptr<GxGlExecutor> GxPixelTest::sExecutor;
std::string GxPixelTest::sError;

TEST_F(GxPixelTest, QuadCoversExactlyItsPixelRectangle) {
    Quad(10, 20, 30, 25, 0, 0xFFFFFFFF);
    u8 rows[40 * 12 * 4];
    GXFlush();
    sExecutor->ReadColor(0, 16, 40, 12, rows);
    for (u32 y = 0; y < 12; ++y) {
        for (u32 x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30 && y + 16 >= 20 && y + 16 < 25;
            EXPECT_EQ(rows[4 * (y * 40 + x)], inside ? 255 : 0) << "pixel " << x << "," << y + 16;
        }
    }
}

TEST_F(GxPixelTest, DepthCompareOrdersLequalAndAlways) {
    // Near red first; a farther green quad fails LEQUAL but draws with ALWAYS.
    Quad(0, 0, 8, 8, -0.25f, 0xFF0000FF);
    Quad(0, 0, 8, 8, -0.75f, 0x00FF00FF);
    ExpectRgb(Pixel(4, 4), 255, 0, 0, "farther quad behind LEQUAL");
    Quad(0, 0, 8, 8, -0.25f, 0x0000FFFF);
    ExpectRgb(Pixel(4, 4), 0, 0, 255, "equal depth passes LEQUAL");
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Quad(0, 0, 8, 8, -0.75f, 0x00FF00FF);
    ExpectRgb(Pixel(4, 4), 0, 255, 0, "ALWAYS draws the farther quad");
    EXPECT_NEAR(Depth(4, 4), 0.75 * 0xFFFFFF, 2.0);
}

TEST_F(GxPixelTest, PerspectiveDepthAndFaceCulling) {
    // 90 degrees, near 1, far 100: a point at depth 2 has clip depth
    // (2/99 - 100/99) / 2 = -0.4949..., stored as 1 - 0.4949... = 0.50505.
    Mtx44 persp;
    C_MTXPerspective(persp, 90.0f, 640.0f / 480.0f, 1.0f, 100.0f);
    GXSetProjection(persp, GX_PERSPECTIVE);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}; // clockwise on the screen
    for (const auto& c : corners) GXPosition3f32(c[0], c[1], -2), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(0, 0);
    GXEnd();
    EXPECT_EQ(Pixel(320, 240).r, 255);
    EXPECT_EQ(Pixel(100, 240).r, 0) << "outside the quad's half-width of 640/4 pixels";
    EXPECT_NEAR(Depth(320, 240), 0.50505 * 0xFFFFFF, 64);
    // Clockwise on the screen faces front: culling back keeps it, culling front drops it.
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, 1);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetCullMode(GX_CULL_BACK);
    Quad(0, 0, 4, 4, 0, 0x00FF00FF);
    GXSetCullMode(GX_CULL_FRONT);
    Quad(4, 0, 8, 4, 0, 0x00FF00FF);
    EXPECT_EQ(Pixel(1, 1).g, 255);
    EXPECT_EQ(Pixel(5, 1).g, 0);
}

TEST_F(GxPixelTest, SourceAlphaBlendsWhiteHalfOverBlack) {
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    Quad(0, 0, 4, 4, 0, 0xFFFFFF80);
    ExpectRgb(Pixel(1, 1), 128, 128, 128, "white at alpha 128 over black");
}

TEST_F(GxPixelTest, AlphaCompareGreaterThan40DropsFortyKeepsFortyOne) {
    GXSetAlphaCompare(GX_GREATER, 40, GX_AOP_AND, GX_ALWAYS, 0);
    Quad(0, 0, 4, 4, 0, 0xFFFFFF28);  // alpha 40
    Quad(4, 0, 8, 4, 0, 0xFFFFFF29);  // alpha 41
    EXPECT_EQ(Pixel(1, 1).r, 0);
    EXPECT_EQ(Pixel(5, 1).r, 255);
    // Two tests joined by AND: 41 passes > 40 but fails < 41.
    GXSetAlphaCompare(GX_GREATER, 40, GX_AOP_AND, GX_LESS, 41);
    Quad(8, 0, 12, 4, 0, 0xFFFFFF29);
    EXPECT_EQ(Pixel(9, 1).r, 0);
}

struct TevCase {
    const char* name;
    void (*setup)();
    u32 vertex;       // RGBA
    u8 texel;         // I8 value of the texture
    int r, g, b, a;   // expected, -1: not checked
};

void Stage(u32 s, GXTexCoordID coord, GXTexMapID map, GXChannelID chan, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c,
           GXTevColorArg d, GXTevAlphaArg aa, GXTevAlphaArg ab, GXTevAlphaArg ac, GXTevAlphaArg ad,
           GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV) {
    const GXTevStageID st = static_cast<GXTevStageID>(s);
    GXSetTevOrder(st, coord, map, chan);
    GXSetTevColorIn(st, a, b, c, d);
    GXSetTevAlphaIn(st, aa, ab, ac, ad);
    GXSetTevColorOp(st, GX_TEV_ADD, GX_TB_ZERO, scale, GX_TRUE, out);
    GXSetTevAlphaOp(st, GX_TEV_ADD, GX_TB_ZERO, scale, GX_TRUE, out);
}

const TevCase kTevCases[] = {
    // Every lerp takes c in 0..256 (255 counts as 256) and rounds: (a (256 - c) + b c + 128) / 256.
    // Modulate: REG0 = 2 x vertex (the vertex colour arrives halved), then REG0 x texture.
    {"modulate", [] {
         GXSetNumTevStages(2);
         Stage(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CA_ZERO,
               GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA, GX_CS_SCALE_2, GX_TEVREG0);
         Stage(1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL, GX_CC_ZERO, GX_CC_C0, GX_CC_TEXC, GX_CC_ZERO, GX_CA_ZERO, GX_CA_A0,
               GX_CA_TEXA, GX_CA_ZERO);
     },
     0x40206040, 200, 101, 50, 151, 101},
    // Intensity clip: t, t x t, then 2 x (t x t)^2, alpha 0. t = 192: 145, then 2 x 83 = 166.
    {"intensity clip", [] {
         GXSetNumTevStages(3);
         Stage(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CA_ZERO,
               GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
         Stage(1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL, GX_CC_ZERO, GX_CC_CPREV, GX_CC_CPREV, GX_CC_ZERO,
               GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
         Stage(2, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL, GX_CC_ZERO, GX_CC_CPREV, GX_CC_CPREV, GX_CC_ZERO,
               GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CS_SCALE_2);
     },
     0xFFFFFFFF, 192, 166, 166, 166, 0},
    // K0 lerp: lerp(vertex, K0, texture): (10, 20, 30) towards K0 = (250, 120, 0) by 129/256.
    {"konst lerp", [] {
         GXSetTevKColor(GX_KCOLOR0, GXColor{250, 120, 0, 255});
         GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
         GXSetNumTevStages(1);
         Stage(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0, GX_CC_RASC, GX_CC_KONST, GX_CC_TEXC, GX_CC_ZERO, GX_CA_ZERO,
               GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
     },
     0x0A141EFF, 128, 131, 70, 15, 255},
    // Subtract with bias: d - a (c = 0 picks a) - 0.5: 200 - 40 - 128 = 32 etc.; clamped at 0.
    {"subtract with bias", [] {
         GXSetNumTevStages(1);
         GXSetTevColor(GX_TEVREG1, GXColor{40, 10, 250, 0});
         Stage(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL, GX_CC_C1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CA_ZERO, GX_CA_ZERO,
               GX_CA_ZERO, GX_CA_TEXA);
         GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_SUBHALF, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
     },
     0xFFFFFFFF, 200, 32, 62, 0, 200},
    // Swap table 1 takes the rasterised colour as (blue, red, green).
    {"swap table", [] {
         GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_BLUE, GX_CH_RED, GX_CH_GREEN, GX_CH_ALPHA);
         GXSetNumTevStages(1);
         Stage(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CA_ZERO,
               GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
         GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP1, GX_TEV_SWAP0);
     },
     0x102030FF, 0, 0x30, 0x10, 0x20, 255},
};

TEST_F(GxPixelTest, TevSetUpsComputeFromTheirInputs) {
    for (const TevCase& c : kTevCases) {
        alignas(32) u8 image[32];
        std::memset(image, c.texel, sizeof(image)); // an 8x4 I8 tile of one value
        GXTexObj tex;
        GXInitTexObj(&tex, image, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&tex, GX_TEXMAP0);
        GXInvalidateTexAll();
        c.setup();
        // Alpha is written only by the formats that store it.
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        sExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        Quad(0, 0, 8, 8, 0, c.vertex);
        const Rgba p = Pixel(4, 4);
        // Six bits a channel: within 4 of the exact value.
        EXPECT_NEAR(p.r, c.r, 4) << c.name;
        EXPECT_NEAR(p.g, c.g, 4) << c.name;
        EXPECT_NEAR(p.b, c.b, 4) << c.name;
        if (c.a >= 0) {
            EXPECT_NEAR(p.a, c.a, 4) << c.name;
        }
        // The same at eight bits without alpha.
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        Quad(0, 0, 8, 8, 0, c.vertex);
        ExpectRgb(Pixel(4, 4), c.r, c.g, c.b, c.name);
    }
}

TEST_F(GxPixelTest, PalettedTextureDrawsThroughItsSlot) {
    // C8 8x4 tile: index = x; palette RGB5A3 opaque entries 0..7: red ramp 0, 4, ..., 28 (5 bits).
    alignas(32) u8 image[32];
    for (u32 i = 0; i < 32; ++i) image[i] = static_cast<u8>(i % 8);
    alignas(32) u16 palette[256] = {};
    for (u32 i = 0; i < 8; ++i) palette[i] = static_cast<u16>(0x8000 | (i * 4) << 10);
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, palette, GX_TL_RGB5A3, 256);
    GXLoadTlut(&tlut, 3);
    GXTexObj tex;
    GXInitTexObjCI(&tex, image, 8, 4, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, 3);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextureOnly();
    Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
    for (u32 x = 0; x < 8; ++x) {
        const u32 r5 = x * 4;
        EXPECT_NEAR(Pixel(x, 1).r, static_cast<int>(r5 << 3 | r5 >> 2), 1) << "texel " << x;
    }
    // A new palette in the slot reaches the texture without a new texture object.
    for (u32 i = 0; i < 8; ++i) palette[i] = 0x8000 | 0x1F;
    GXLoadTlut(&tlut, 3);
    Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
    ExpectRgb(Pixel(5, 1), 0, 0, 255, "reloaded palette");
}

TEST_F(GxPixelTest, RepeatWrapsAndClampHoldsTheEdge) {
    // 8x4 I8: columns 0-3 dark (16), 4-7 bright (240).
    alignas(32) u8 image[32];
    for (u32 i = 0; i < 32; ++i) image[i] = (i % 8) < 4 ? 16 : 240;
    for (GXTexWrapMode wrap : {GX_REPEAT, GX_CLAMP}) {
        GXTexObj tex;
        GXInitTexObj(&tex, image, 8, 4, GX_TF_I8, wrap, wrap, GX_FALSE);
        GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&tex, GX_TEXMAP0);
        TextureOnly();
        // s from 0 to 2 over 16 pixels: the second half repeats, or holds texel 7.
        Quad(0, 0, 16, 4, 0, 0xFFFFFFFF, 0, 0, 2, 1);
        const bool repeat = wrap == GX_REPEAT;
        EXPECT_NEAR(Pixel(9, 1).r, repeat ? 16 : 240, 1) << (repeat ? "repeat" : "clamp");
        EXPECT_NEAR(Pixel(2, 1).r, 16, 1);
        EXPECT_NEAR(Pixel(6, 1).r, 240, 1);
    }
}

TEST_F(GxPixelTest, DepthTextureReplacesDepth) {
    // Z24X8 4x4: every texel 0x345678.
    alignas(32) u8 image[64];
    std::vector<u32> depth(16, 0x345678);
    ASSERT_EQ(GxEncodeDepth(GX_TF_Z24X8, 4, 4, depth.data(), image, sizeof(image)), 64u);
    GXTexObj tex;
    GXInitTexObj(&tex, image, 4, 4, GX_TF_Z24X8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextureOnly();
    GXSetZCompLoc(GX_FALSE);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
    Quad(0, 0, 4, 4, -0.5f, 0xFFFFFFFF);
    EXPECT_NEAR(Depth(1, 1), 0x345678, 1);
    GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
    Quad(0, 0, 4, 4, -0.5f, 0xFFFFFFFF);
    EXPECT_NEAR(Depth(1, 1), 0x7FFFFF, 2);
}

// A quad in a display list `list`, its four positions (s16 with 11 fraction
// bits) indexed by 16-bit indices and its colour by 8-bit ones, with the
// layout and arrays it needs set first; the list's size.
u32 RecordIndexedQuad(s16 (&positions)[4][3], u8 (&colours)[4], u8* list, u32 listBytes) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_S16, 11);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetArray(GX_VA_POS, positions, 6, sizeof(positions));
    GXSetArray(GX_VA_CLR0, colours, 4, sizeof(colours));
    GXBeginDisplayList(list, listBytes);
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    for (u16 i = 0; i < 4; ++i) GXPosition1x16(i), GXColor1x8(0);
    GXEnd();
    return GXEndDisplayList();
}

TEST_F(GxPixelTest, IndexedFixedPointDisplayListHitsTheSamePixelsAsFloats) {
    // Immediate f32 quad over [3, 11) x [5, 9), red.
    Quad(3, 5, 11, 9, 0, 0xFF0000FF);
    u8 expect[16 * 16 * 4], got[16 * 16 * 4];
    GXFlush();
    sExecutor->ReadColor(0, 0, 16, 16, expect);
    sExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    // The same corners as s16 with 11 fraction bits, indexed by 16-bit indices.
    alignas(32) static s16 positions[4][3] = {{3 << 11, 5 << 11, 0}, {11 << 11, 5 << 11, 0}, {11 << 11, 9 << 11, 0}, {3 << 11, 9 << 11, 0}};
    alignas(32) static u8 colors[4] = {0xFF, 0, 0, 0xFF};
    DCStoreRange(positions, sizeof(positions));
    alignas(32) static u8 list[64];
    const u32 size = RecordIndexedQuad(positions, colors, list, sizeof(list));
    ASSERT_EQ(size, 32u);
    GXCallDisplayList(list, size);
    GXFlush();
    sExecutor->ReadColor(0, 0, 16, 16, got);
    EXPECT_EQ(std::memcmp(expect, got, sizeof(got)), 0);
    EXPECT_EQ(got[4 * (6 * 16 + 4)], 255);
}

TEST_F(GxPixelTest, LightZeroLightsFacingNormalsToMaterialTurnedAwayToAmbient) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXLightObj light;
    GXInitLightPos(&light, 0, 0, 10000);
    GXInitLightDir(&light, 0, 0, -1);
    GXInitLightColor(&light, GXColor{255, 255, 255, 255});
    GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{64, 128, 32, 255});
    GXSetChanMatColor(GX_COLOR0A0, GXColor{200, 100, 250, 255});
    VertexColour();
    auto quad = [](f32 x, f32 nz) {
        GXBegin(GX_QUADS, GX_VTXFMT4, 4);
        const f32 corners[4][2] = {{x, 0}, {x + 8, 0}, {x + 8, 8}, {x, 8}};
        for (const auto& c : corners) GXPosition3f32(c[0], c[1], 0), GXNormal3f32(0, 0, nz);
        GXEnd();
    };
    quad(0, 1);   // faces the light
    quad(8, -1);  // turned away
    ExpectRgb(Pixel(4, 4), 200, 100, 250, "facing: material");
    // material x ambient: 200 x 64 / 255, 100 x 128 / 255, 250 x 32 / 255.
    ExpectRgb(Pixel(12, 4), 50, 50, 31, "turned away: material x ambient");
}

// An 8x4 I8 ramp on map 1 (or 0): texel x holds 30 x.
void LoadRamp(GXTexMapID map) {
    alignas(32) static u8 ramp[32];
    for (u32 i = 0; i < 32; ++i) ramp[i] = static_cast<u8>(30 * (i % 8));
    static GXTexObj tex;
    GXInitTexObj(&tex, ramp, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, map);
}

TEST_F(GxPixelTest, IndirectStageReplacesTheCoordinateWithMatrixOffsets) {
    // Map 0: every texel (r, g, b, a) = (7, 1, 6, 2); offsets read (s, t, u) = (a, b, g).
    alignas(32) static u8 offsets[64];
    u8 rgba[16 * 4];
    for (u32 i = 0; i < 16; ++i) rgba[4 * i] = 7, rgba[4 * i + 1] = 1, rgba[4 * i + 2] = 6, rgba[4 * i + 3] = 2;
    ASSERT_EQ(GxEncodeTexture(GX_TF_RGBA8, 4, 4, rgba, offsets, sizeof(offsets)), 64u);
    GXTexObj ind;
    GXInitTexObj(&ind, offsets, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&ind, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&ind, GX_TEXMAP0);
    LoadRamp(GX_TEXMAP1);
    struct Case {
        const char* name;
        f32 m[2][3];
        int expect;
    } cases[] = {
        {"s from alpha", {{0.5f, 0, 0}, {0, 0, 0}}, 60},   // texel 2
        {"s from green", {{0, 0, 0.5f}, {0, 0, 0}}, 30},   // texel 1
        {"s from blue", {{0, 0.5f, 0}, {0, 0, 0}}, 180},   // texel 6
    };
    for (const Case& c : cases) {
        GXSetNumTexGens(2);
        GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetNumIndStages(1);
        GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP0);
        GXSetIndTexMtx(GX_ITM_0, c.m, 1); // scale 2: (0.5 x 2) = one texel a unit
        TextureOnly();
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
        GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, GX_FALSE,
                         GX_FALSE, GX_ITBA_OFF);
        Quad(0, 0, 8, 8, 0, 0xFFFFFFFF);
        EXPECT_NEAR(Pixel(5, 5).r, c.expect, 1) << c.name;
    }
    GXSetNumIndStages(0);
    GXSetTevDirect(GX_TEVSTAGE0);
}

TEST_F(GxPixelTest, IndirectBiasAddsToThePreviousCoordinateAndARepeatReusesIt) {
    // Map 0: offsets (s, t, u) = (a, b, g) = (2, 129, 0) everywhere.
    alignas(32) static u8 offsets[64];
    u8 rgba[16 * 4];
    for (u32 i = 0; i < 16; ++i) rgba[4 * i] = 0, rgba[4 * i + 1] = 0, rgba[4 * i + 2] = 129, rgba[4 * i + 3] = 2;
    ASSERT_EQ(GxEncodeTexture(GX_TF_RGBA8, 4, 4, rgba, offsets, sizeof(offsets)), 64u);
    GXTexObj ind;
    GXInitTexObj(&ind, offsets, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&ind, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&ind, GX_TEXMAP0);
    // Map 1: an 8x4 I8 grid, texel (x, y) = 10 x + 60 y.
    alignas(32) static u8 grid[32];
    u8 g[32 * 4];
    for (u32 i = 0; i < 32; ++i) std::memset(g + 4 * i, 10 * (i % 8) + 60 * (i / 8), 4);
    ASSERT_EQ(GxEncodeTexture(GX_TF_I8, 8, 4, g, grid, sizeof(grid)), 32u);
    GXTexObj tex;
    GXInitTexObj(&tex, grid, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP1);
    GXSetNumTexGens(2);
    GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumIndStages(1);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP0);
    const f32 sFromA[2][3] = {{0.5f, 0, 0}, {0, 0, 0}}, tFromB[2][3] = {{0, 0, 0}, {0, 0.5f, 0}};
    GXSetIndTexMtx(GX_ITM_0, sFromA, 1);
    GXSetIndTexMtx(GX_ITM_1, tFromB, 1);
    struct Case {
        const char* name;
        u8 stages;
        int expect;
    } cases[] = {
        {"stage 0: s replaced by 2 texels", 1, 20},
        // s from the previous stage, t kept (row 0's centre) plus 129 - 128 rows.
        {"stage 1: biased t added to the previous coordinate", 2, 80},
        {"stage 2: the previous coordinate repeated", 3, 80},
    };
    for (const Case& c : cases) {
        GXSetNumTevStages(c.stages);
        for (u32 i = 0; i < c.stages; ++i) {
            const GXTevStageID st = GXTevStageID(i);
            GXSetTevOrder(st, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
            GXSetTevColorIn(st, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
            GXSetTevAlphaIn(st, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
            GXSetTevColorOp(st, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
            GXSetTevAlphaOp(st, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        }
        GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, GX_FALSE,
                         GX_FALSE, GX_ITBA_OFF);
        GXSetTevIndirect(GX_TEVSTAGE1, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_T, GX_ITM_1, GX_ITW_0, GX_ITW_OFF, GX_TRUE,
                         GX_FALSE, GX_ITBA_OFF);
        GXSetTevIndRepeat(GX_TEVSTAGE2);
        const f32 s = 0.5f / 8, t = 0.5f / 4;
        Quad(200, 200, 208, 208, 0, 0xFFFFFFFF, s, t, s, t);
        EXPECT_NEAR(Pixel(203, 203).r, c.expect, 1) << c.name;
    }
    GXSetNumIndStages(0);
    for (u32 i = 0; i < 3; ++i) GXSetTevDirect(GXTevStageID(i));
}

TEST_F(GxPixelTest, TexGenFromNormalAndPositionWithNormaliseAndPostTransform) {
    LoadRamp(GX_TEXMAP0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    // Post-transform: s = x / 2 + 1/2, t = y / 2 + 1/2 (a sphere map's shape).
    Mtx post = {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0, 1}};
    GXLoadTexMtxImm(post, GX_PTTEXMTX0, GX_MTX3x4);
    // Position: s = x / 64, q = 1.
    Mtx byPos = {{1.0f / 64, 0, 0, 0}, {0, 0, 0, 0.5f}, {0, 0, 0, 1}};
    GXLoadTexMtxImm(byPos, GX_TEXMTX1, GX_MTX3x4);
    TextureOnly();
    struct Case {
        const char* name;
        GXTexGenSrc src;
        u32 mtx;
        GXBool normalize;
        u32 postMtx;
        u32 x;
        int expect;
    } cases[] = {
        // Normal (1.2, 0, 1.6): normalised s = 0.8 -> texel 6; as it is s = 1.1, clamped -> texel 7.
        {"normal, normalised", GX_TG_NRM, GX_IDENTITY, GX_TRUE, GX_PTTEXMTX0, 4, 180},
        {"normal, not normalised", GX_TG_NRM, GX_IDENTITY, GX_FALSE, GX_PTTEXMTX0, 4, 210},
        // Pixel centre 44.5 / 64 x 8 = texel 5.
        {"position", GX_TG_POS, GX_TEXMTX1, GX_FALSE, GX_PTIDENTITY, 44, 150},
    };
    for (const Case& c : cases) {
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, c.src, c.mtx, c.normalize, c.postMtx);
        GXBegin(GX_QUADS, GX_VTXFMT5, 4);
        const f32 corners[4][2] = {{0, 0}, {64, 0}, {64, 8}, {0, 8}};
        for (const auto& p : corners) GXPosition3f32(p[0], p[1], 0), GXNormal3f32(1.2f, 0, 1.6f);
        GXEnd();
        EXPECT_NEAR(Pixel(c.x, 4).r, c.expect, 1) << c.name;
    }
}

// A set-up reading every kind of constant at once: the three registers and
// the previous one, the four konst colours and alphas, both colour channels,
// eight coordinates and maps, three offset matrices, both alpha references
// and the z texture's bias. It builds (its constants all fit beside the
// coordinates and colours a pixel is given) and each constant adds its share,
// the constants passed as flat inputs and as the fragment shader's uniforms.
TEST_F(GxPixelTest, ASetUpReadingEveryConstantBuildsAndAddsThemAll) {
    alignas(32) static u8 zero[32] = {}; // an 8x4 I8 tile of 0: each sample adds nothing
    GXTexObj tex;
    GXInitTexObj(&tex, zero, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXSetNumTexGens(8);
    for (u32 i = 0; i < 8; ++i) {
        GXSetTexCoordGen(static_cast<GXTexCoordID>(i), GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXLoadTexObj(&tex, static_cast<GXTexMapID>(i));
    }
    GXInvalidateTexAll();
    GXSetNumChans(2);
    GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR1A1, GXColor{0, 0, 32, 0});
    // Red from the registers, green from the konst colours, blue from the two channels;
    // alpha from the registers and the konst alphas, 255 in all.
    GXSetTevColor(GX_TEVPREV, GXColor{1, 0, 0, 1});
    GXSetTevColor(GX_TEVREG0, GXColor{2, 0, 0, 2});
    GXSetTevColor(GX_TEVREG1, GXColor{4, 0, 0, 4});
    GXSetTevColor(GX_TEVREG2, GXColor{8, 0, 0, 8});
    for (u32 k = 0; k < 4; ++k)
        GXSetTevKColor(static_cast<GXTevKColorID>(k), GXColor{0, static_cast<u8>(1u << k), 0, static_cast<u8>(16u << k)});
    // Stage s adds its argument to prev: a + (b - a) x tex, the texture 0.
    const GXTevColorArg colors[9] = {GX_CC_KONST, GX_CC_KONST, GX_CC_KONST, GX_CC_KONST, GX_CC_C0,
                                     GX_CC_C1,    GX_CC_C2,    GX_CC_RASC,  GX_CC_RASC};
    const GXTevAlphaArg alphas[9] = {GX_CA_KONST, GX_CA_KONST, GX_CA_KONST, GX_CA_KONST, GX_CA_A0,
                                     GX_CA_A1,    GX_CA_A2,    GX_CA_ZERO,  GX_CA_ZERO};
    GXSetNumTevStages(9);
    for (u32 s = 0; s < 9; ++s) {
        const GXTevStageID st = static_cast<GXTevStageID>(s);
        const GXChannelID chan = s == 7 ? GX_COLOR0A0 : s == 8 ? GX_COLOR1A1 : GX_COLOR_NULL;
        if (s < 8) GXSetTevOrder(st, static_cast<GXTexCoordID>(s), static_cast<GXTexMapID>(s), chan);
        else GXSetTevOrder(st, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, chan);
        GXSetTevColorIn(st, colors[s], GX_CC_ONE, s < 8 ? GX_CC_TEXC : GX_CC_ZERO, GX_CC_CPREV);
        GXSetTevAlphaIn(st, alphas[s], GX_CA_ZERO, s < 8 ? GX_CA_TEXA : GX_CA_ZERO, GX_CA_APREV);
        GXSetTevColorOp(st, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(st, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        if (s < 4) {
            GXSetTevKColorSel(st, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0 + s));
            GXSetTevKAlphaSel(st, static_cast<GXTevKAlphaSel>(GX_TEV_KASEL_K0_A + s));
        }
    }
    // Three offset stages, each through a matrix of zeros: the coordinates stay as they are.
    const f32 none[2][3] = {{0, 0, 0}, {0, 0, 0}};
    GXSetNumIndStages(3);
    for (u32 i = 0; i < 3; ++i) {
        const GXIndTexStageID ind = static_cast<GXIndTexStageID>(i);
        const GXIndTexMtxID mtx = static_cast<GXIndTexMtxID>(GX_ITM_0 + i);
        GXSetIndTexOrder(ind, GX_TEXCOORD0, GX_TEXMAP0);
        GXSetIndTexMtx(mtx, none, 0);
        GXSetTevIndirect(static_cast<GXTevStageID>(i), ind, GX_ITF_8, GX_ITB_NONE, mtx, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                         GX_FALSE, GX_ITBA_OFF);
    }
    // Drawn only where alpha is 255 exactly; the z texture (the last map's 0) adds nothing.
    GXSetAlphaCompare(GX_GEQUAL, 255, GX_AOP_AND, GX_LEQUAL, 255);
    GXSetZTexture(GX_ZT_ADD, GX_TF_Z8, 0);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    const u32 refusals = sExecutor->Refusals();
    const bool flat = sExecutor->FlatConstants();
    for (const bool passFlat : {true, false}) {
        sExecutor->SetFlatConstants(passFlat);
        const u32 compiled = sExecutor->ProgramsCompiled();
        sExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        Quad(0, 0, 8, 8, 0, 0x000010FF);
        ExpectRgb(Pixel(4, 4), 15, 15, 48, passFlat ? "every constant added, flat" : "every constant added, uniforms");
        EXPECT_EQ(sExecutor->ProgramsCompiled(), compiled + 1) << "a program of its own each way";
    }
    sExecutor->SetFlatConstants(flat);
    EXPECT_EQ(sExecutor->Refusals(), refusals);
    GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z8, 0);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetNumIndStages(0);
    for (u32 i = 0; i < 3; ++i) GXSetTevDirect(static_cast<GXTevStageID>(i));
    GXSetTevColor(GX_TEVPREV, GXColor{0, 0, 0, 0});
}

TEST_F(GxPixelTest, RepeatedSetUpCompilesNoSecondProgram) {
    auto setUp = [] {
        GXSetNumTevStages(2);
        Stage(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CA_ZERO,
              GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA, GX_CS_SCALE_2, GX_TEVREG1);
        Stage(1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C1, GX_CA_ZERO,
              GX_CA_ZERO, GX_CA_ZERO, GX_CA_A1);
    };
    setUp();
    Quad(0, 0, 4, 4, 0, 0x204060FF);
    GXFlush();
    const u32 compiled = sExecutor->ProgramsCompiled();
    VertexColour();
    Quad(0, 0, 4, 4, 0, 0x204060FF);
    GXFlush();
    EXPECT_LE(sExecutor->ProgramsCompiled(), compiled + 1);
    const u32 afterBoth = sExecutor->ProgramsCompiled();
    for (int i = 0; i < 3; ++i) {
        setUp();
        GXSetTevColor(GX_TEVREG0, GXColor{static_cast<u8>(i), 0, 0, 0}); // a uniform, not a new program
        Quad(0, 0, 4, 4, 0, 0x204060FF);
        VertexColour();
        Quad(0, 0, 4, 4, 0, 0x204060FF);
    }
    GXFlush();
    EXPECT_EQ(sExecutor->ProgramsCompiled(), afterBoth);
    ExpectRgb(Pixel(1, 1), 0x20, 0x40, 0x60, "last set-up drawn");
}

TEST_F(GxPixelTest, CpuEditsReachTheGpuAtStoreOrInvalidate) {
    alignas(32) static u8 image[32];
    std::memset(image, 50, sizeof(image));
    GXTexObj tex;
    GXInitTexObj(&tex, image, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextureOnly();
    Quad(0, 0, 4, 4, 0, 0xFFFFFFFF);
    EXPECT_NEAR(Pixel(1, 1).r, 50, 1);
    std::memset(image, 150, sizeof(image));
    Quad(0, 0, 4, 4, 0, 0xFFFFFFFF);
    EXPECT_NEAR(Pixel(1, 1).r, 50, 1) << "the cached copy is used until the CPU's edit is stored";
    DCStoreRange(image, sizeof(image));
    Quad(0, 0, 4, 4, 0, 0xFFFFFFFF);
    EXPECT_NEAR(Pixel(1, 1).r, 150, 1);
    std::memset(image, 220, sizeof(image));
    GXInvalidateTexAll();
    Quad(0, 0, 4, 4, 0, 0xFFFFFFFF);
    EXPECT_NEAR(Pixel(1, 1).r, 220, 1);
}

// The game invalidates every texture each frame: a texture whose memory has
// not changed since is not decoded again, one whose memory has is, and a
// palette loaded again as it was keeps the textures drawn through it.
TEST_F(GxPixelTest, InvalidatedTexturesAreDecodedAgainOnlyWhenTheirMemoryChanged) {
    alignas(32) static u8 image[32];
    std::memset(image, 60, sizeof(image));
    GXTexObj tex;
    GXInitTexObj(&tex, image, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextureOnly();
    Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
    EXPECT_NEAR(Pixel(1, 1).r, 60, 1);
    const u32 uploads = sExecutor->TexturesUploaded(), checked = sExecutor->TexturesChecked();
    for (int frame = 0; frame < 3; ++frame) {
        GXInvalidateTexAll();
        GXLoadTexObj(&tex, GX_TEXMAP0);
        Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
        EXPECT_NEAR(Pixel(1, 1).r, 60, 1);
    }
    EXPECT_EQ(sExecutor->TexturesUploaded(), uploads) << "unchanged memory is not decoded again";
    EXPECT_EQ(sExecutor->TexturesChecked(), checked + 3);
    image[8] = 200; // one texel of the second row: (0, 1)
    GXInvalidateTexAll();
    Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
    EXPECT_NEAR(Pixel(0, 1).r, 200, 1);
    EXPECT_NEAR(Pixel(1, 1).r, 60, 1);
    EXPECT_EQ(sExecutor->TexturesUploaded(), uploads + 1);

    alignas(32) static u8 indices[32] = {};
    alignas(32) static u16 palette[16] = {};
    palette[0] = 0x8000 | 0x1F << 10; // opaque red
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, palette, GX_TL_RGB5A3, 16);
    GXLoadTlut(&tlut, 2);
    GXTexObj ci;
    GXInitTexObjCI(&ci, indices, 8, 4, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, 2);
    GXInitTexObjLOD(&ci, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&ci, GX_TEXMAP0);
    Quad(0, 0, 4, 4, 0, 0xFFFFFFFF);
    ExpectRgb(Pixel(1, 1), 255, 0, 0, "paletted");
    const u32 paletted = sExecutor->TexturesUploaded();
    GXLoadTlut(&tlut, 2);
    Quad(0, 0, 4, 4, 0, 0xFFFFFFFF);
    EXPECT_EQ(sExecutor->TexturesUploaded(), paletted) << "the same palette again";
    palette[0] = 0x8000 | 0x1F;
    GXLoadTlut(&tlut, 2);
    Quad(0, 0, 4, 4, 0, 0xFFFFFFFF);
    ExpectRgb(Pixel(1, 1), 0, 0, 255, "a changed palette");
}

// The cache is keyed by address: two textures of the same bytes are two
// entries, and each follows its own memory once it is rewritten.
TEST_F(GxPixelTest, TexturesOfTheSameBytesAtTwoAddressesEachFollowTheirOwnMemory) {
    alignas(32) static u8 images[2][32];
    std::memset(images, 90, sizeof(images));
    GXTexObj tex[2];
    for (int i = 0; i < 2; ++i) {
        GXInitTexObj(&tex[i], images[i], 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        GXInitTexObjLOD(&tex[i], GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    }
    TextureOnly();
    auto draw = [&](int i) {
        GXLoadTexObj(&tex[i], GX_TEXMAP0);
        Quad(8.0f * i, 0, 8.0f * i + 8, 4, 0, 0xFFFFFFFF);
    };
    const u32 uploads = sExecutor->TexturesUploaded();
    draw(0), draw(1);
    GXFlush();
    EXPECT_EQ(sExecutor->TexturesUploaded(), uploads + 2);
    const struct {
        u8 first, second; // the bytes each image holds this frame
    } frames[] = {{90, 90}, {150, 90}, {150, 30}, {150, 30}, {90, 90}};
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << int(f.first) << ", " << int(f.second));
        std::memset(images[0], f.first, sizeof(images[0]));
        std::memset(images[1], f.second, sizeof(images[1]));
        GXInvalidateTexAll();
        draw(0), draw(1);
        EXPECT_NEAR(Pixel(1, 1).r, f.first, 1);
        EXPECT_NEAR(Pixel(9, 1).r, f.second, 1);
    }
    // Decoded again only for the frames whose memory moved: 150 . . 30 . . 90 90.
    EXPECT_EQ(sExecutor->TexturesUploaded(), uploads + 2 + 4);
}

// A copy's memory keeps the CPU's bytes (the copy stays on the GPU): where
// the CPU writes a texture of its own there, a streamed one, the texture over
// that memory draws the CPU's texels again, however the write is made known;
// an invalidation over memory left as it was keeps the copy; a later copy
// there is drawn again.
TEST_F(GxPixelTest, ACopysMemoryRewrittenByTheCpuDrawsAsTheMemoryAgain) {
    enum class Tell { Store, InvalidateAll, StoreOnAnotherThread };
    const struct {
        bool rewritten;
        Tell tell;
        const char* what;
    } cases[] = {
        {false, Tell::Store, "a store over the untouched memory"},
        {false, Tell::InvalidateAll, "the frame's invalidation"},
        {true, Tell::Store, "rewritten and stored"},
        {true, Tell::InvalidateAll, "rewritten, then every texture invalidated"},
        {true, Tell::StoreOnAnotherThread, "rewritten and stored on a loading thread"},
    };
    alignas(32) static u8 memory[4 * 4 * 4]; // one RGBA8 tile
    u8 cpu[4 * 4 * 4];
    for (u32 i = 0; i < 16; ++i) cpu[4 * i] = 30, cpu[4 * i + 1] = 160, cpu[4 * i + 2] = 90, cpu[4 * i + 3] = 255;
    u8 streamed[sizeof(memory)];
    ASSERT_EQ(GxEncodeTexture(GX_TF_RGBA8, 4, 4, cpu, streamed, sizeof(streamed)), sizeof(streamed));
    GXTexObj tex;
    GXInitTexObj(&tex, memory, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    auto drawn = [&] {
        TextureOnly();
        GXLoadTexObj(&tex, GX_TEXMAP0);
        Quad(100, 100, 104, 104, 0, 0xFFFFFFFF);
        return Pixel(101, 101);
    };
    auto copy = [&](GXColor efb) {
        sExecutor->ClearEfb(efb, 0xFFFFFF);
        GXSetTexCopySrc(0, 0, 4, 4);
        GXSetTexCopyDst(4, 4, GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(memory, GX_FALSE);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(memory, 0, sizeof(memory)); // a fresh buffer
        DCStoreRange(memory, sizeof(memory));
        copy(GXColor{200, 40, 40, 255});
        ExpectRgb(drawn(), 200, 40, 40, "the copy");
        if (c.rewritten) std::memcpy(memory, streamed, sizeof(memory));
        switch (c.tell) {
        case Tell::Store: DCStoreRange(memory, sizeof(memory)); break;
        case Tell::InvalidateAll: GXInvalidateTexAll(); break;
        case Tell::StoreOnAnotherThread: std::thread([] { DCStoreRange(memory, sizeof(memory)); }).join(); break;
        }
        if (c.rewritten) ExpectRgb(drawn(), 30, 160, 90, "the CPU's texels");
        else ExpectRgb(drawn(), 200, 40, 40, "the copy still");
        copy(GXColor{20, 220, 120, 255});
        ExpectRgb(drawn(), 20, 220, 120, "the next copy");
    }
}

TEST_F(GxPixelTest, AnExecutorMadeAfterAnotherDecodesTheSameTexelsAfresh) {
    // Each executor drew these texels and was invalidated since; the next one
    // (likely made in the memory of the one before) must upload them itself,
    // not take the old one's texture, a name it never made, as its own.
    alignas(32) static u8 image[32];
    std::memset(image, 160, sizeof(image));
    for (int generation = 0; generation < 3; ++generation) {
        SCOPED_TRACE(generation);
        GXTexObj tex;
        GXInitTexObj(&tex, image, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&tex, GX_TEXMAP0);
        TextureOnly();
        const u32 uploads = sExecutor->TexturesUploaded();
        Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
        EXPECT_NEAR(Pixel(1, 1).r, 160, 1);
        EXPECT_EQ(sExecutor->TexturesUploaded(), uploads + 1);
        GXInvalidateTexAll();
        GxSetBackend(nullptr);
        sExecutor.reset();
        sExecutor = std::make_unique<GxGlExecutor>(*sContext);
        char error[256] = {};
        ASSERT_TRUE(sExecutor->Init(640, 528, error, sizeof(error))) << error;
        SetUp();
    }
}

// ---- copies out of the EFB

// One-pixel quads: colour rgba at (x, y).
void Dot(u32 x, u32 y, u32 rgba) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 x0 = static_cast<f32>(x), y0 = static_cast<f32>(y);
    GXPosition3f32(x0, y0, 0), GXColor1u32(rgba), GXTexCoord2f32(0, 0);
    GXPosition3f32(x0 + 1, y0, 0), GXColor1u32(rgba), GXTexCoord2f32(1, 0);
    GXPosition3f32(x0 + 1, y0 + 1, 0), GXColor1u32(rgba), GXTexCoord2f32(1, 1);
    GXPosition3f32(x0, y0 + 1, 0), GXColor1u32(rgba), GXTexCoord2f32(0, 1);
    GXEnd();
}

TEST_F(GxPixelTest, HalfSizeCopyAveragesEachTwoByTwoBlockAndDrawsAsItsMemory) {
    // Four 2x2 blocks of a 4x4 square; block k's pixels are v, v+4, v+8, v+12
    // in red (mean v+6) and flat in green and blue.
    const u32 base[4] = {10, 60, 110, 160};
    const u32 flat[4][2] = {{200, 0}, {0, 200}, {50, 50}, {255, 255}};
    for (u32 k = 0; k < 4; ++k) {
        const u32 bx = (k & 1) * 2, by = (k >> 1) * 2;
        for (u32 i = 0; i < 4; ++i)
            Dot(bx + (i & 1), by + (i >> 1), (base[k] + 4 * i) << 24 | flat[k][0] << 16 | flat[k][1] << 8 | 0xFF);
    }
    alignas(32) static u8 dest[2 * 2 * 4];
    GXSetTexCopySrc(0, 0, 4, 4);
    GXSetTexCopyDst(4, 4, GX_TF_RGBA8, GX_TRUE);
    GXCopyTex(dest, GX_FALSE);
    GXPixModeSync();
    GXFlush();
    u8 out[16];
    ASSERT_TRUE(sExecutor->ReadCopy(dest, 2, 2, out));
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_EQ(out[4 * k], base[k] + 6) << "block " << k;
        EXPECT_EQ(out[4 * k + 1], flat[k][0]) << "block " << k;
        EXPECT_EQ(out[4 * k + 2], flat[k][1]) << "block " << k;
        EXPECT_EQ(out[4 * k + 3], 255) << "block " << k;
    }
    // A texture over that memory samples the copy, not the (untouched) memory.
    GXTexObj tex;
    GXInitTexObj(&tex, dest, 2, 2, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextureOnly();
    Quad(100, 100, 104, 104, 0, 0xFFFFFFFF);
    ExpectRgb(Pixel(102, 100), 66, 0, 200, "top-right block, drawn");
    ExpectRgb(Pixel(101, 103), 116, 50, 50, "bottom-left block, drawn");
    for (u8 b : dest) EXPECT_EQ(b, 0);
}

// A texel-for-texel copy from inside the EFB: each texel is its pixel, line
// 0 at row 0; a destination narrower than the source takes its left part;
// an EFB without alpha copies as opaque, read back and drawn (and a later
// copy there keeping alpha draws with its alpha again); the copy's clear
// then clears.
TEST_F(GxPixelTest, PlainCopyFromAnOffsetRectangleHoldsEachPixelTopLineFirst) {
    const struct {
        GXPixelFmt efb;
        u32 dstWidth;
        bool clear;
        const char* what;
    } cases[] = {
        {GX_PF_RGBA6_Z24, 6, false, "alpha kept"},
        {GX_PF_RGB8_Z24, 6, false, "opaque"},
        {GX_PF_RGB8_Z24, 4, true, "narrower, then cleared"},
        {GX_PF_RGBA6_Z24, 4, false, "alpha kept again"},
    };
    // Pixel (x, y) of the 6 x 5 rectangle at (20, 30): red 10 x, green 40 y, alpha 100 + x + y.
    auto expected = [](u32 x, u32 y) { return Rgba{u8(10 * x), u8(40 * y), 77, u8(100 + x + y)}; };
    alignas(32) static u8 dest[6 * 5 * 4];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sExecutor->ClearEfb(GXColor{1, 2, 3, 4}, 0xFFFFFF);
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR); // drawn with alpha, so the opaque case has alpha to hide
        for (u32 y = 0; y < 5; ++y)
            for (u32 x = 0; x < 6; ++x) {
                const Rgba e = expected(x, y);
                Dot(20 + x, 30 + y, u32(e.r) << 24 | u32(e.g) << 16 | u32(e.b) << 8 | e.a);
            }
        GXSetPixelFmt(c.efb, GX_ZC_LINEAR);
        GXSetCopyClear(GXColor{9, 8, 7, 6}, 0xFFFFFF);
        GXSetTexCopySrc(20, 30, 6, 5);
        GXSetTexCopyDst(u16(c.dstWidth), 5, GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(dest, c.clear ? GX_TRUE : GX_FALSE);
        GXFlush();
        u8 out[6 * 5 * 4];
        ASSERT_TRUE(sExecutor->ReadCopy(dest, c.dstWidth, 5, out));
        for (u32 y = 0; y < 5; ++y)
            for (u32 x = 0; x < c.dstWidth; ++x) {
                const u8* t = out + 4 * (y * c.dstWidth + x);
                Rgba e = expected(x, y);
                // The EFB keeps six bits a channel: 10 x quantises as it was drawn.
                e.r = u8((e.r >> 2 << 2) | (e.r >> 6)), e.g = u8((e.g >> 2 << 2) | (e.g >> 6));
                e.b = u8((e.b >> 2 << 2) | (e.b >> 6)), e.a = u8((e.a >> 2 << 2) | (e.a >> 6));
                if (c.efb != GX_PF_RGBA6_Z24) e.a = 255;
                EXPECT_EQ(t[0], e.r) << x << "," << y;
                EXPECT_EQ(t[1], e.g) << x << "," << y;
                EXPECT_EQ(t[2], e.b) << x << "," << y;
                EXPECT_EQ(t[3], e.a) << x << "," << y;
            }
        // Drawn with its own alpha scaling what it writes: the last texel of the bottom line.
        {
            const u32 x = c.dstWidth - 1, y = 4;
            const u8* t = out + 4 * (y * c.dstWidth + x);
            GXTexObj tex;
            GXInitTexObj(&tex, dest, u16(c.dstWidth), 5, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
            GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
            GXLoadTexObj(&tex, GX_TEXMAP0);
            TextureOnly();
            GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
            GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ZERO, GX_LO_CLEAR);
            Quad(100, 100, 100 + float(c.dstWidth), 105, 0, 0xFFFFFFFF);
            GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
            VertexColour();
            EXPECT_NEAR(Pixel(100 + x, 100 + y).g, t[1] * t[3] / 255.0, 1.0) << "drawn, alpha " << int(t[3]);
        }
        const Rgba after = Pixel(22, 31);
        if (c.clear) ExpectRgb(after, 9, 8, 7, "the copied rectangle cleared");
        else EXPECT_EQ(after.g, 40 >> 2 << 2 | 40 >> 6) << "left as drawn";
        ExpectRgb(Pixel(26, 31), 1, 2, 3, "beside the rectangle");
    }
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR); // as the stream starts
}

// A red copy reads back and draws its red in every channel, alpha included.
TEST_F(GxPixelTest, ARedCopyDrawsItsRedInEveryChannel) {
    alignas(32) static u8 dest[4 * 4];
    sExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    const u8 reds[4] = {16, 96, 160, 240};
    for (u32 x = 0; x < 4; ++x)
        for (u32 y = 0; y < 4; ++y) Dot(x, y, u32(reds[x]) << 24 | 0x2040FF);
    GXSetTexCopySrc(0, 0, 4, 4);
    GXSetTexCopyDst(4, 4, GX_TF_R8, GX_FALSE);
    GXCopyTex(dest, GX_FALSE);
    GXFlush();
    u8 out[4 * 4 * 4];
    ASSERT_TRUE(sExecutor->ReadCopy(dest, 4, 4, out));
    for (u32 x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(out[4 * (4 + x) + c], reds[x], 1) << "texel " << x << ", channel " << c;
    GXTexObj tex;
    GXInitTexObj(&tex, dest, 4, 4, GX_TF_R8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextureOnly();
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ZERO, GX_LO_CLEAR); // the texture's alpha scales what it writes
    Quad(100, 100, 104, 104, 0, 0xFFFFFFFF);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    for (u32 x = 0; x < 4; ++x) {
        const int v = reds[x] * reds[x] / 255;
        ExpectRgb(Pixel(100 + x, 101), v, v, v, "red times its own alpha");
    }
}

TEST_F(GxPixelTest, CopyWithClearClearsOnlyItsRectangleToTheClearColourAndDepth) {
    sExecutor->ClearEfb(GXColor{40, 50, 60, 255}, 0x00AAAA);
    alignas(32) static u8 dest[8 * 8 * 4];
    GXSetCopyClear(GXColor{1, 2, 3, 255}, 0x123456);
    GXSetTexCopySrc(10, 20, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(dest, GX_TRUE);
    GXFlush();
    u8 out[8 * 8 * 4];
    ASSERT_TRUE(sExecutor->ReadCopy(dest, 8, 8, out));
    EXPECT_EQ(out[0], 40) << "the copy holds the EFB before the clear";
    const struct {
        u32 x, y;
        bool cleared;
    } points[] = {{10, 20, true}, {17, 27, true}, {9, 20, false}, {18, 27, false}, {10, 19, false}, {17, 28, false}};
    for (const auto& p : points) {
        const Rgba c = Pixel(p.x, p.y);
        if (p.cleared) {
            ExpectRgb(c, 1, 2, 3, "inside");
            EXPECT_EQ(Depth(p.x, p.y), 0x123456u) << p.x << "," << p.y;
        } else {
            ExpectRgb(c, 40, 50, 60, "outside");
            EXPECT_EQ(Depth(p.x, p.y), 0x00AAAAu) << p.x << "," << p.y;
        }
    }
}

// While draws are skipped a quad leaves the EFB as it was and a copy writes
// nothing, but the copy's clear still clears its rectangle, and the state set
// meanwhile (here the blend) holds for the first draw once drawing resumes.
TEST_F(GxPixelTest, SkippedDrawsLeaveTheEfbButClearsAndStateStillApply) {
    sExecutor->ClearEfb(GXColor{40, 50, 60, 255}, 0xFFFFFF);
    alignas(32) static u8 dest[8 * 8 * 4];
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, GX_FALSE);
    sExecutor->SetDrawing(false);
    Quad(0, 0, 64, 64, 0, 0xFFFFFFFF);
    GXSetCopyClear(GXColor{1, 2, 3, 255}, 0xFFFFFF);
    GXCopyTex(dest, GX_FALSE);
    GXFlush();
    u8 out[8 * 8 * 4];
    EXPECT_FALSE(sExecutor->ReadCopy(dest, 8, 8, out)) << "a skipped copy writes nothing";
    ExpectRgb(Pixel(4, 4), 40, 50, 60, "a skipped quad draws nothing");
    GXSetTexCopySrc(16, 16, 8, 8);
    GXCopyTex(dest, GX_TRUE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    ExpectRgb(Pixel(20, 20), 1, 2, 3, "a skipped copy still clears");
    ExpectRgb(Pixel(30, 30), 40, 50, 60, "outside the copy's rectangle");
    sExecutor->SetDrawing(true);
    Quad(16, 16, 24, 24, 0, 0xFFFFFF80);
    ExpectRgb(Pixel(20, 20), 129, 129, 129, "drawn again, blended half over the clear");
}

// Frames passed over clear as the drawn ones do: after two such frames of
// three copies each (a whole rectangle, one inside it, one over half of it)
// the EFB holds the second frame's clears, each where it was made, and the
// first draw drawn again lands on them.
TEST_F(GxPixelTest, ClearsOfFramesPassedOverShowOnceDrawingResumes) {
    sExecutor->ClearEfb(GXColor{40, 50, 60, 255}, 0xFFFFFF);
    alignas(32) static u8 dest[32 * 32 * 4];
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, GX_FALSE);
    const struct {
        u32 x, y, w, h;
    } rects[] = {{0, 0, 32, 32}, {8, 8, 8, 8}, {16, 0, 16, 32}};
    sExecutor->SetDrawing(false);
    for (u8 frame = 0; frame < 2; ++frame) {
        Quad(0, 0, 64, 64, 0, 0xFFFFFFFF);
        for (u8 i = 0; i < 3; ++i) {
            const u8 level = static_cast<u8>(10 * (frame * 3 + i + 1));
            GXSetCopyClear(GXColor{level, level, level, 255}, 0x010101u * level);
            GXSetTexCopySrc(static_cast<u16>(rects[i].x), static_cast<u16>(rects[i].y), static_cast<u16>(rects[i].w),
                            static_cast<u16>(rects[i].h));
            GXCopyTex(dest, GX_TRUE);
        }
    }
    GXFlush();
    sExecutor->SetDrawing(true);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    Quad(0, 20, 8, 28, 0, 0xFFFFFF80);
    const struct {
        u32 x, y;
        int level;
        u32 depth;
        const char* what;
    } points[] = {{4, 4, 40, 0x282828, "the whole rectangle's clear"},
                  {10, 10, 50, 0x323232, "the clear inside it"},
                  {20, 10, 60, 0x3C3C3C, "the clear over its right half"},
                  {40, 40, -1, 0xFFFFFF, "outside every clear"}};
    for (const auto& p : points) {
        if (p.level < 0) ExpectRgb(Pixel(p.x, p.y), 40, 50, 60, p.what);
        else ExpectRgb(Pixel(p.x, p.y), p.level, p.level, p.level, p.what);
        EXPECT_EQ(Depth(p.x, p.y), p.depth) << p.what;
    }
    ExpectRgb(Pixel(4, 24), 148, 148, 148, "drawn again, blended half over the clear");
}

// A quad over [0, 8) x [0, 8) in a display list, its positions indexed by
// 16-bit indices and its colours by 8-bit ones: laid out and recorded by the
// frame passed over, called again by the drawn one.
alignas(32) s16 gListPositions[4][3] = {{0, 0, 0}, {8 << 11, 0, 0}, {8 << 11, 8 << 11, 0}, {0, 8 << 11, 0}};
alignas(32) u8 gListColours[4] = {255, 255, 255, 255};
alignas(32) u8 gIndexedList[64];
u32 gIndexedListSize = 0;
void RecordIndexedQuad() {
    gIndexedListSize = RecordIndexedQuad(gListPositions, gListColours, gIndexedList, sizeof(gIndexedList));
}

alignas(32) u8 gPassedOverImage[32];
void LoadPassedOverTexture(u8 value) {
    static GXTexObj tex;
    std::memset(gPassedOverImage, value, sizeof(gPassedOverImage));
    GXInitTexObj(&tex, gPassedOverImage, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
}

// What a frame passed over leaves for the next drawn one (textures loaded or
// rewritten, state set, matrices loaded, a vertex layout and its arrays set
// around draws and a display list passed over) is kept: each case's drawn frame is
// the same picture, byte for byte, whether the frames before it were drawn or
// passed over. Each frame starts by invalidating every texture, twice as the
// game's passes do, and ends with a copy that clears the whole EFB. (A copy
// passed over is not made: its destination keeps its last picture, as
// SkippedDrawsLeaveTheEfbButClearsAndStateStillApply shows.)
TEST_F(GxPixelTest, AFramePassedOverLeavesTheNextDrawnFrameAsDrawingItWould) {
    alignas(32) static u8 scratch[64 * 64 * 4];
    using Frame = void (*)();
    const struct {
        const char* what;
        Frame before, passed, drawn;
        u32 x, y; // a pixel of the drawn frame only what the frame passed over left puts there
        int red;
    } cases[] = {
        {"a texture loaded in the frame passed over", [] {},
         [] {
             LoadPassedOverTexture(90);
             TextureOnly();
             Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
         },
         [] { Quad(0, 0, 8, 4, 0, 0xFFFFFFFF); }, 2, 2, 90},
        {"a drawn texture's memory rewritten in the frame passed over",
         [] {
             LoadPassedOverTexture(60);
             TextureOnly();
             Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
         },
         [] {
             std::memset(gPassedOverImage, 170, sizeof(gPassedOverImage));
             GXInvalidateTexAll();
             Quad(0, 0, 8, 4, 0, 0xFFFFFFFF);
         },
         [] { Quad(0, 0, 8, 4, 0, 0xFFFFFFFF); }, 2, 2, 170},
        {"a constant, blending and a matrix set only in the frame passed over", [] {},
         [] {
             GXSetTevColor(GX_TEVREG0, GXColor{200, 100, 50, 128});
             GXSetNumTevStages(1);
             GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
             GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
             GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
             GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
             Mtx shift = {{1, 0, 0, 2}, {0, 1, 0, 2}, {0, 0, 1, 0}};
             GXLoadPosMtxImm(shift, GX_PNMTX1);
             GXSetCurrentMtx(GX_PNMTX1);
             Quad(0, 0, 8, 8, 0, 0xFFFFFFFF);
         },
         [] { Quad(0, 0, 4, 4, 0, 0xFFFFFFFF); }, 5, 5, 100},
        {"an indexed display list and a direct quad passed over, a constant set after them", [] {},
         [] {
             Quad(0, 0, 8, 8, 0, 0xFFFFFFFF);
             RecordIndexedQuad();
             GXCallDisplayList(gIndexedList, gIndexedListSize);
             GXSetTevColor(GX_TEVREG0, GXColor{120, 60, 30, 255});
             GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
         },
         [] { GXCallDisplayList(gIndexedList, gIndexedListSize); }, 6, 6, 120},
    };
    for (const auto& c : cases) {
        std::vector<u8> pictures[2];
        for (int pass = 0; pass < 2; ++pass) {
            const bool passedOver = pass == 1;
            StartGx();
            sExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
            GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
            GXSetTexCopySrc(0, 0, 64, 64);
            GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
            const Frame frames[] = {c.before, c.passed, c.drawn};
            for (int f = 0; f < 3; ++f) {
                sExecutor->SetDrawing(!(passedOver && f == 1));
                GXInvalidateTexAll();
                GXInvalidateTexAll();
                frames[f]();
                if (f == 2) break;
                GXCopyTex(scratch, GX_TRUE);
                GXFlush();
            }
            EXPECT_NEAR(Pixel(c.x, c.y).r, c.red, 1) << c.what << (passedOver ? ", passed over" : ", drawn");
            pictures[pass].resize(16 * 16 * 4);
            sExecutor->ReadColor(0, 0, 16, 16, pictures[pass].data());
            GXCopyTex(scratch, GX_TRUE);
            GXFlush();
        }
        EXPECT_EQ(pictures[0], pictures[1]) << c.what;
    }
}

// State set in a stream passed over with no copy after it holds for the next
// draw, which sets nothing itself: a display list drawn once before (so its
// set-up is already made) and again after. Each case sets up one kind of
// state: a constant, GL's fixed state, the stages' shape, a matrix.
TEST_F(GxPixelTest, StatePassedOverWithNoCopyAfterItHoldsForTheNextDraw) {
    using Set = void (*)();
    const struct {
        const char* what;
        Set set;
        u32 x, y;
        int red;
    } cases[] = {
        {"a constant", [] { GXSetTevColor(GX_TEVREG0, GXColor{200, 0, 0, 255}); }, 2, 2, 200},
        {"the scissor",
         [] {
             GXSetTevColor(GX_TEVREG0, GXColor{200, 0, 0, 255});
             GXSetScissor(0, 0, 4, 4);
         },
         6, 6, 50},
        {"the stage's input", [] { GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C1); }, 2, 2, 90},
        {"a position matrix",
         [] {
             Mtx shift = {{1, 0, 0, 8}, {0, 1, 0, 8}, {0, 0, 1, 0}};
             GXLoadPosMtxImm(shift, GX_PNMTX0);
         },
         10, 10, 50},
    };
    for (const auto& c : cases) {
        std::vector<u8> pictures[2];
        for (int pass = 0; pass < 2; ++pass) {
            StartGx();
            sExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
            RecordIndexedQuad();
            GXSetTevColor(GX_TEVREG0, GXColor{50, 0, 0, 255});
            GXSetTevColor(GX_TEVREG1, GXColor{90, 0, 0, 255});
            GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
            GXCallDisplayList(gIndexedList, gIndexedListSize);
            GXFlush();
            sExecutor->SetDrawing(pass == 0);
            c.set();
            GXFlush();
            sExecutor->SetDrawing(true);
            GXCallDisplayList(gIndexedList, gIndexedListSize);
            EXPECT_NEAR(Pixel(c.x, c.y).r, c.red, 1) << c.what << (pass ? ", passed over" : ", drawn");
            pictures[pass].resize(16 * 16 * 4);
            sExecutor->ReadColor(0, 0, 16, 16, pictures[pass].data());
        }
        EXPECT_EQ(pictures[0], pictures[1]) << c.what;
    }
}

TEST_F(GxPixelTest, TextureCopyFormatsQuantiseAsTheTextureReadsThem) {
    const struct {
        GXColor efb;
        GXTexFmt format;
        u8 r, g, b, a;
        const char* what;
    } cases[] = {
        {{90, 90, 90, 255}, GX_TF_I8, 90, 90, 90, 90, "I8 of grey is that grey"},
        {{255, 0, 0, 255}, GX_TF_I8, 76, 76, 76, 76, "I8 of red: its luma"},
        {{77, 1, 2, 200}, GX_TF_R8, 77, 77, 77, 77, "R8: red as intensity"},
        {{255, 130, 7, 10}, GX_TF_RGB565, 255, 130, 0, 255, "RGB565: 5-6-5 bits, opaque"},
        {{100, 200, 50, 255}, GX_TF_RGB5A3, 99, 206, 49, 255, "RGB5A3 opaque: 5 bits"},
        {{100, 200, 50, 96}, GX_TF_RGB5A3, 102, 204, 51, 109, "RGB5A3 translucent: 4-4-4-3 bits"},
        {{12, 34, 56, 78}, GX_TF_RGBA8, 12, 34, 56, 78, "RGBA8 as it is"},
    };
    alignas(32) static u8 dest[4 * 4 * 4];
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR); // an EFB that keeps alpha
    for (const auto& c : cases) {
        sExecutor->ClearEfb(c.efb, 0xFFFFFF);
        GXSetTexCopySrc(0, 0, 4, 4);
        GXSetTexCopyDst(4, 4, c.format, GX_FALSE);
        GXCopyTex(dest, GX_FALSE);
        GXFlush();
        u8 out[4 * 4 * 4];
        ASSERT_TRUE(sExecutor->ReadCopy(dest, 4, 4, out)) << c.what;
        EXPECT_EQ(out[20], c.r) << c.what;
        EXPECT_EQ(out[21], c.g) << c.what;
        EXPECT_EQ(out[22], c.b) << c.what;
        EXPECT_EQ(out[23], c.a) << c.what;
    }
    // Without alpha in the EFB a copy reads it as opaque, whatever was cleared there.
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    sExecutor->ClearEfb(GXColor{100, 200, 50, 0}, 0xFFFFFF);
    for (GXTexFmt format : {GX_TF_RGBA8, GX_TF_RGB5A3}) {
        GXSetTexCopySrc(0, 0, 4, 4);
        GXSetTexCopyDst(4, 4, format, GX_FALSE);
        GXCopyTex(dest, GX_FALSE);
        GXFlush();
        u8 out[4 * 4 * 4];
        ASSERT_TRUE(sExecutor->ReadCopy(dest, 4, 4, out));
        EXPECT_EQ(out[23], 255) << format;
        EXPECT_NEAR(out[21], 200, 6) << format;
    }
}

TEST_F(GxPixelTest, DepthCopiesHoldTheDepthBytesAndDrawThemThroughTheTev) {
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Quad(0, 0, 8, 8, -0.25f, 0xFFFFFFFF);
    const u32 d = Depth(2, 2);
    ASSERT_NEAR(d, 0x400000, 2);
    alignas(32) static u8 z16[8 * 8 * 2], z24[8 * 8 * 4];
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_Z16, GX_FALSE);
    GXCopyTex(z16, GX_FALSE);
    GXSetTexCopyDst(8, 8, GX_TF_Z24X8, GX_FALSE);
    GXCopyTex(z24, GX_FALSE);
    GXFlush();
    u8 out[8 * 8 * 4];
    ASSERT_TRUE(sExecutor->ReadCopy(z16, 8, 8, out));
    EXPECT_EQ(out[1], (d >> 16) & 0xFF);
    EXPECT_EQ(out[2], (d >> 8) & 0xFF);
    ASSERT_TRUE(sExecutor->ReadCopy(z24, 8, 8, out));
    EXPECT_EQ(out[0], (d >> 16) & 0xFF);
    EXPECT_EQ(out[1], (d >> 8) & 0xFF);
    EXPECT_EQ(out[2], d & 0xFF);
    // Drawn as a Z16 texture: the high byte in green, the low byte in blue.
    GXTexObj tex;
    GXInitTexObj(&tex, z16, 8, 8, GX_TF_Z16, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextureOnly();
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    Quad(200, 200, 208, 208, 0, 0xFFFFFFFF);
    const Rgba p = Pixel(203, 203);
    EXPECT_EQ(p.g, static_cast<int>((d >> 16) & 0xFF));
    EXPECT_EQ(p.b, static_cast<int>((d >> 8) & 0xFF));
}

TEST_F(GxPixelTest, DepthCopyReadsBackThroughAnIndirectStage) {
    // A depth whose 16-bit copy has two different bytes: 0.3 of the range.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Quad(0, 0, 8, 8, -0.3f, 0xFFFFFFFF);
    const u32 d = Depth(2, 2);
    ASSERT_NEAR(d, 0x4CCCCC, 2);
    alignas(32) static u8 z16[8 * 8 * 2];
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_Z16, GX_FALSE);
    GXCopyTex(z16, GX_FALSE);
    GXTexObj ind;
    GXInitTexObj(&ind, z16, 8, 8, GX_TF_Z16, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&ind, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&ind, GX_TEXMAP0);
    // Map 1: a 256-texel I8 ramp, texel x holding x, so the offset shows as the colour.
    alignas(32) static u8 ramp[256 * 4];
    u8 grey[256 * 4 * 4];
    for (u32 i = 0; i < 256 * 4; ++i) std::memset(grey + 4 * i, static_cast<int>(i % 256), 4);
    ASSERT_EQ(GxEncodeTexture(GX_TF_I8, 256, 4, grey, ramp, sizeof(ramp)), sizeof(ramp));
    GXTexObj tex;
    GXInitTexObj(&tex, ramp, 256, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP1);
    // The depth texel reads (s, t, u) = (alpha, low byte, high byte).
    struct Case {
        const char* name;
        f32 m[2][3];
        int expect;
    } cases[] = {
        {"high byte", {{0, 0, 0.5f}, {0, 0, 0}}, static_cast<int>((d >> 16) & 0xFF)},
        {"low byte", {{0, 0.5f, 0}, {0, 0, 0}}, static_cast<int>((d >> 8) & 0xFF)},
    };
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    for (const Case& c : cases) {
        GXSetNumTexGens(2);
        GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetNumIndStages(1);
        GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP0);
        GXSetIndTexMtx(GX_ITM_0, c.m, 1); // scale 2: one texel a unit
        TextureOnly();
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
        // The stage's coordinate stays at the ramp's first texel centre; the offset moves it along.
        GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                         GX_FALSE, GX_ITBA_OFF);
        const f32 s = 0.5f / 256, t = 0.5f / 4;
        Quad(200, 200, 208, 208, 0, 0xFFFFFFFF, s, t, s, t);
        EXPECT_EQ(Pixel(203, 203).r, c.expect) << c.name;
    }
    GXSetNumIndStages(0);
    GXSetTevDirect(GX_TEVSTAGE0);
}

TEST_F(GxPixelTest, CopyFilterWeighsTheLinesAboveAtAndBelow) {
    // A one-line white stripe on line 20, black around it.
    for (u32 x = 0; x < 4; ++x) Dot(x, 20, 0xFFFFFFFF);
    const u8 spread[7] = {8, 8, 10, 12, 10, 8, 8};
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, spread);
    alignas(32) static u8 dest[4 * 8 * 4];
    GXSetTexCopySrc(0, 16, 4, 8);
    GXSetTexCopyDst(4, 8, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(dest, GX_FALSE);
    GXFlush();
    u8 out[4 * 8 * 4];
    ASSERT_TRUE(sExecutor->ReadCopy(dest, 4, 8, out));
    // Lines 16..23: 255 x 16/64 above and below the stripe, 255 x 32/64 on it.
    const u8 expect[8] = {0, 0, 0, 63, 127, 63, 0, 0};
    for (u32 line = 0; line < 8; ++line) EXPECT_EQ(out[line * 16 + 4], expect[line]) << "line " << 16 + line;

    // The environment-map filter (sum 92) brightens a flat 100 by 92/64, in a
    // display copy too; off, the copy is the EFB as it is.
    sExecutor->ClearEfb(GXColor{100, 100, 100, 255}, 0xFFFFFF);
    const u8 bright[7] = {12, 12, 14, 16, 14, 12, 12};
    alignas(32) static u8 xfb[16 * 16 * 4];
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, bright);
    GXSetDispCopySrc(0, 0, 16, 16);
    GXSetDispCopyDst(16, 16);
    GXSetDispCopyYScale(1.0f);
    GXCopyDisp(xfb, GX_FALSE);
    GXFlush();
    u8 shown[16 * 16 * 4];
    ASSERT_TRUE(sExecutor->ReadCopy(xfb, 16, 16, shown));
    EXPECT_EQ(shown[8 * 64 + 8 * 4], 143);
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, bright);
    GXCopyDisp(xfb, GX_FALSE);
    GXFlush();
    ASSERT_TRUE(sExecutor->ReadCopy(xfb, 16, 16, shown));
    EXPECT_EQ(shown[8 * 64 + 8 * 4], 100);
}

// A display copy's filter runs only when its image is first read, from the
// EFB as it stood at the copy: drawing on after the copy changes nothing.
TEST_F(GxPixelTest, ADisplayCopyShowsTheEfbAsItWasAtTheCopy) {
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
    GXSetDispCopySrc(0, 0, 8, 8);
    GXSetDispCopyDst(8, 8);
    GXSetDispCopyYScale(1.0f);
    alignas(32) static u8 xfb[8 * 8 * 4];
    Quad(0, 0, 8, 8, 0, 0xC02010FF);
    GXCopyDisp(xfb, GX_FALSE);
    Quad(0, 0, 8, 8, 0, 0x10E030FF); // after the copy, not in it
    GXFlush();
    u8 out[8 * 8 * 4];
    ASSERT_TRUE(sExecutor->ReadCopy(xfb, 8, 8, out));
    EXPECT_EQ(out[(3 * 8 + 3) * 4 + 0], 0xC0);
    EXPECT_EQ(out[(3 * 8 + 3) * 4 + 1], 0x20);
    EXPECT_EQ(out[(3 * 8 + 3) * 4 + 2], 0x10);
    ExpectRgb(Pixel(3, 3), 0x10, 0xE0, 0x30, "the EFB goes on");
    // A draw sampling the XFB's memory sees the copy too.
    GXTexObj tex;
    GXInitTexObj(&tex, xfb, 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXCopyDisp(xfb, GX_TRUE); // pending again, of the green EFB
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextureOnly();
    Quad(20, 20, 28, 28, 0, 0xFFFFFFFF);
    ExpectRgb(Pixel(23, 23), 0x10, 0xE0, 0x30, "drawn from the pending copy");
}

TEST_F(GxPixelTest, DisplayCopyScalesLinesByTheYScale) {
    for (u32 y = 0; y < 4; ++y) {
        for (u32 x = 0; x < 2; ++x) Dot(x, y, (40 * (y + 1)) << 24 | 0xFF);
    }
    GXSetDispCopySrc(0, 0, 2, 4);
    GXSetDispCopyDst(2, 8);
    EXPECT_EQ(GXSetDispCopyYScale(GXGetYScaleFactor(4, 8)), 8u);
    alignas(32) static u8 xfb[2 * 8 * 4];
    GXCopyDisp(xfb, GX_TRUE);
    GXFlush();
    u32 w = 0, h = 0;
    EXPECT_NE(sExecutor->CopyTexture(xfb, &w, &h), 0u);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 8u);
    u8 out[2 * 8 * 4];
    ASSERT_TRUE(sExecutor->ReadCopy(xfb, 2, 8, out));
    for (u32 line = 0; line < 8; ++line) EXPECT_EQ(out[line * 8], 40 * (line / 2 + 1)) << "line " << line;
    ExpectRgb(Pixel(1, 3), 0, 0, 0, "cleared to the default copy clear colour");
}

TEST_F(GxPixelTest, PixelCountersCountRasterisedAndDepthPassedPixels) {
    Quad(300, 300, 305, 310, 0.0f, 0xFF0000FF); // nearer, over the square's left half
    GXClearPixMetric();
    Quad(300, 300, 310, 310, -0.5f, 0x00FF00FF);
    u32 in = 0, out = 0;
    GXReadPixMetric(&in, &out, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(in, 100u);
    EXPECT_EQ(out, 50u);
    ExpectRgb(Pixel(302, 305), 255, 0, 0, "the nearer quad stays");
    ExpectRgb(Pixel(307, 305), 0, 255, 0, "the square's right half");
}

TEST_F(GxPixelTest, AReadEndsTheCountingUntilTheNextClear) {
    GXClearPixMetric();
    Quad(300, 300, 310, 310, -0.5f, 0x00FF00FF);
    u32 in = 0, out = 0;
    GXReadPixMetric(&in, &out, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(in, 100u);
    // Drawn after the read: the counters answer what they had.
    Quad(320, 300, 330, 320, -0.5f, 0x00FF00FF);
    GXReadPixMetric(&in, &out, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(in, 100u);
    EXPECT_EQ(out, 100u);
    GXClearPixMetric();
    Quad(340, 300, 345, 302, -0.5f, 0x00FF00FF);
    GXReadPixMetric(&in, &out, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(in, 10u);
    EXPECT_EQ(out, 10u);
}

// Each kind of copy runs a program of its own: the halving copy filters
// each of its four lines' texels before it averages them, and a halving
// depth copy averages depths, not colours.
TEST_F(GxPixelTest, HalfSizeCopiesFilterBeforeTheyAverageAndAverageDepths) {
    for (u32 x = 0; x < 4; ++x) Dot(x, 20, 0xFFFFFFFF);
    const u8 spread[7] = {8, 8, 10, 12, 10, 8, 8}; // 16, 32, 16 of 64
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, spread);
    alignas(32) static u8 dest[2 * 4 * 4];
    GXSetTexCopySrc(0, 16, 4, 8);
    GXSetTexCopyDst(4, 8, GX_TF_RGBA8, GX_TRUE);
    GXCopyTex(dest, GX_FALSE);
    GXFlush();
    u8 out[2 * 4 * 4];
    ASSERT_TRUE(sExecutor->ReadCopy(dest, 2, 4, out));
    // Filtered lines 18..21 read 0, 63, 127, 63: pairs (0, 63) and (127, 63).
    const u8 expect[4] = {0, 32, 95, 0};
    for (u32 line = 0; line < 4; ++line) EXPECT_EQ(out[line * 8], expect[line]) << "line " << line;
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, spread);

    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Quad(0, 0, 1, 2, -0.25f, 0xFFFFFFFF);
    Quad(1, 0, 2, 2, -0.5f, 0xFFFFFFFF);
    const u32 near = Depth(0, 0), far = Depth(1, 0);
    ASSERT_NE(near, far);
    alignas(32) static u8 z24[1 * 1 * 4];
    GXSetTexCopySrc(0, 0, 2, 2);
    GXSetTexCopyDst(2, 2, GX_TF_Z24X8, GX_TRUE);
    GXCopyTex(z24, GX_FALSE);
    GXFlush();
    u8 z[4];
    ASSERT_TRUE(sExecutor->ReadCopy(z24, 1, 1, z));
    const u32 mean = (2 * near + 2 * far) / 4;
    EXPECT_EQ(u32(z[0]) << 16 | u32(z[1]) << 8 | z[2], mean);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
}

} // namespace
