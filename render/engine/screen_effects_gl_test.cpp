// Captures and screen effects on a headless GL context: a half-size capture
// averages 2 x 2 pixels of a source twice its size, letterbox bars cover 48
// lines top and bottom, bloom's glow spreads around a bright patch and decays
// once it goes, and the sphere fold shows each face where its reflection falls.
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "platform/mtx.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "render/engine/render_state.h"
#include "render/engine/render_target.h"
#include "render/engine/screen_effects.h"
#include "render/engine/screen_quad.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/shading_setups.h"
#include "sim/iface/camera.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace screen_effects_gl_test {

constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gFifo[kFifoSize];

struct Gl {
    std::unique_ptr<GxEglHeadless> mContext;
    std::unique_ptr<GxGlExecutor> mExecutor;
};

// One context for the binary: started once, with the capture buffers and the targets.
Gl* Context() {
    static Gl* sGl = [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 0);
        Gl* g = new Gl;
        char err[256] = {};
        g->mContext = GxEglHeadless::Create(err, sizeof(err));
        if (!g->mContext) return g;
        g->mExecutor = std::make_unique<GxGlExecutor>(*g->mContext);
        if (!g->mExecutor->Init(640, 528, err, sizeof(err))) {
            g->mExecutor.reset();
            return g;
        }
        GxSetBackend(g->mExecutor.get());
        GXInit(gFifo, kFifoSize);
        eResetRenderStateCache();
        eResetShadingState();
        eClearCachedTextureState();
        eInvalidateMeshSetupCache();
        EnableRainIn2P = 1;
        eExStartup();
        EnableRainIn2P = 0;
        SetScreenBuffers();
        SphereMap.Init(128, 128, 128, 128, 128, 128);
        return g;
    }();
    return sGl;
}

#define NEED_GL()                                                                                                      \
    Gl* gl = Context();                                                                                                \
    if (!gl->mExecutor) {                                                                                              \
        if (std::getenv("CI")) FAIL() << "no headless GL context";                                                     \
        GTEST_SKIP() << "SKIPPED: no headless GL context";                                                             \
    }

// A white RGBA8 texture of 4 x 4 texels (one tile).
TextureInfo* WhiteTexture() {
    static TextureInfo* sWhite = [] {
        TextureInfo* t = eCreateTextureInfo();
        u8* texels = static_cast<u8*>(bMalloc(64, bMallocAlignFlags(32)));
        std::memset(texels, 0xFF, 64);
        t->mWidth = t->mHeight = 4;
        t->mNumMipMapLevels = 1;
        t->mImageData.Set(texels);
        t->mImageSize = 64;
        t->mPlatInfo->mFormat = GX_TF_RGBA8;
        SetImage(t->mPlatInfo.Get(), t, false);
        return t;
    }();
    return sWhite;
}

// A flat rectangle in screen pixels (vertex colour only).
void Fill(float x0, float y0, float x1, float y1, u32 rgba) {
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, -16777215.0f);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    eSetZBuffering(false, false);
    ePoly p;
    const float c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        p.mCorners[i][0] = c[i][0], p.mCorners[i][1] = c[i][1], p.mCorners[i][2] = 65535.0f;
        p.mColours[i] = rgba;
    }
    eViewPlatInterface::Render(nullptr, &p, WhiteTexture(), QUAD_VERTEX_COLOUR);
}

std::vector<u8> Read(GxGlExecutor& e, u32 x, u32 y, u32 w, u32 h) {
    GXFlush();
    std::vector<u8> rgba(size_t(w) * h * 4);
    e.ReadColor(x, y, w, h, rgba.data());
    return rgba;
}

// Player 1's view over the whole screen, with a camera of its own.
struct Player1 {
    Player1() {
        View& v = View::sViews[EVIEW_PLAYER1];
        mCamera = v.mCamera, mTarget = v.mRenderTarget, mActive = v.mActive;
        v.mCamera = &mOwn;
        v.mRenderTarget = eGetRenderTarget(1);
        v.mActive = 1;
    }
    ~Player1() {
        View& v = View::sViews[EVIEW_PLAYER1];
        v.mCamera = mCamera, v.mRenderTarget = mTarget, v.mActive = mActive;
    }
    Camera mOwn;
    Camera* mCamera;
    eRenderTarget* mTarget;
    s8 mActive;
};

TEST(CapturesOnGL, AHalfSizeCaptureAveragesTwoByTwoOfASourceTwiceItsSize) {
    NEED_GL();
    GxGlExecutor& e = *gl->mExecutor;
    EXPECT_EQ(ReflectMap.count, 2) << "rain in two-player mode: a second reflection buffer";
    e.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    // The left half in one-pixel columns of white and black, the right half red.
    for (int x = 1; x < 320; x += 2) Fill(float(x), 0, float(x + 1), 480, 0xFFFFFFFFu);
    Fill(320, 0, 640, 480, 0xFF0000FFu);
    cCaptureBuffer& b = QSizeScratchPad.colour;
    ASSERT_EQ(b.width, 320);
    b.CaptureEFB(false, true, GX_TF_RGBA8, true);
    GXFlush();
    std::vector<u8> copy(320 * 240 * 4);
    ASSERT_TRUE(e.ReadCopy(b.pixels, 320, 240, copy.data())) << "the copy is 320 x 240";
    auto at = [&](int x, int y, int c) { return int(copy[(size_t(y) * 320 + x) * 4 + c]); };
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(at(40, 100, c), 128, 2) << c;
    EXPECT_NEAR(at(200, 100, 0), 255, 1);
    EXPECT_NEAR(at(200, 100, 1), 0, 1);
    EXPECT_NEAR(at(319, 239, 0), 255, 1) << "the last texel comes from the source's last 2 x 2";
    EXPECT_NEAR(at(159, 100, 1), 128, 2) << "column 159 averages source columns 318 and 319";
}

TEST(ScreenEffectsOnGL, LetterboxBarsCover48LinesAtTopAndBottom) {
    NEED_GL();
    GxGlExecutor& e = *gl->mExecutor;
    Player1 p1;
    TextureInfo* saved = pTextureInfoWhite;
    pTextureInfoWhite = WhiteTexture();
    e.ClearEfb(GXColor{100, 100, 100, 255}, 0xFFFFFF);
    p1.mOwn.SetLetterBox(0.1f);
    eSetCurrentRenderTarget(eGetRenderTarget(1)); // as the frame leaves it: view 1's viewport
    eDisplayLetterBoxes();
    std::vector<u8> column = Read(e, 320, 0, 1, 480);
    pTextureInfoWhite = saved;
    int top = 0, bottom = 0;
    for (int y = 0; y < 480; ++y) {
        const bool black = column[size_t(y) * 4] < 10;
        if (black && y < 240) ++top;
        if (black && y >= 240) ++bottom;
    }
    EXPECT_EQ(top, 48);
    EXPECT_EQ(bottom, 48);
    EXPECT_EQ(column[47 * 4], 0);
    EXPECT_EQ(column[48 * 4], 100);
    EXPECT_EQ(column[431 * 4], 100);
    EXPECT_EQ(column[432 * 4], 0);
    // A fade of alpha 0 leaves the picture as it is.
    p1.mOwn.SetFadeColor(1.0f, 1.0f, 1.0f, 0.0f);
    pTextureInfoWhite = WhiteTexture();
    eFadeToColor();
    column = Read(e, 320, 0, 1, 480);
    pTextureInfoWhite = saved;
    EXPECT_EQ(column[240 * 4], 100);
}

TEST(ScreenEffectsOnGL, BloomSpreadsAroundABrightPatchAndDecaysOnceItGoes) {
    NEED_GL();
    GxGlExecutor& e = *gl->mExecutor;
    Player1 p1;
    const u8 savedCounter = blendFacCounter;
    auto frame = [&](bool patch) {
        e.ClearEfb(GXColor{20, 20, 20, 255}, 0xFFFFFF);
        if (patch) Fill(300, 220, 340, 260, 0xFFFFFFFFu);
        std::vector<u8> before = Read(e, 0, 0, 640, 480);
        eSetCurrentRenderTarget(eGetRenderTarget(10)); // as the display frame makes the quadrant current
        eRenderBloomQuads(&View::sViews[EVIEW_PLAYER1]);
        std::vector<u8> after = Read(e, 0, 0, 640, 480);
        return std::make_pair(before, after);
    };
    auto px = [](const std::vector<u8>& img, int x, int y) { return int(img[(size_t(y) * 640 + x) * 4 + 1]); };

    blendFacCounter = 0;
    auto [dark0, dark1] = frame(true);
    EXPECT_EQ(px(dark1, 350, 240), px(dark0, 350, 240)) << "a counter of 0 adds no glow";
    blendFacCounter = 65;
    auto [before, after] = frame(true);
    // Beside the patch, within the blur's reach: brighter than without bloom.
    EXPECT_GT(px(after, 346, 240), px(before, 346, 240) + 4);
    EXPECT_GT(px(after, 320, 266), px(before, 320, 266) + 4);
    // Far away the frame is as it was; the borrowed top-left quadrant is restored.
    EXPECT_EQ(px(after, 60, 420), px(before, 60, 420));
    EXPECT_EQ(px(after, 100, 100), px(before, 100, 100));

    // The patch gone: the carried glow fades frame by frame.
    int first = 0, last = 1000;
    for (int f = 0; f < 8; ++f) {
        auto [b, a] = frame(false);
        const int glow = px(a, 320, 240) - px(b, 320, 240);
        if (last > 0) { EXPECT_LT(glow, last) << f; }
        if (f == 0) first = glow;
        last = glow;
    }
    EXPECT_GT(first, 8);
    EXPECT_LE(last, first / 4);
    blendFacCounter = savedCounter;
}

// A colour-curve texture as the treatment makes them: 256 x 4 texels, texel i
// of the first row holding curve(i) in the channel's byte (A, R, G, B order).
TextureInfo* CurveTexture(int channel, int (*curve)(int)) {
    TextureInfo* t = eCreateTextureInfo();
    static u32 sScratch[256 * 4];
    std::memset(sScratch, 0, sizeof sScratch);
    for (int i = 0; i < 256; ++i) reinterpret_cast<u8*>(&sScratch[i])[1 + channel] = u8(curve(i));
    u32* texels = static_cast<u32*>(bMalloc(4096, bMallocAlignFlags(32)));
    eSwizzle32Bit(texels, sScratch, 256, 4);
    t->mWidth = 256, t->mHeight = 4;
    t->mNumMipMapLevels = 1;
    t->mImageData.Set(reinterpret_cast<u8*>(texels));
    t->mImageSize = 4096;
    t->mPlatInfo->mFormat = GX_TF_RGBA8;
    SetImage(t->mPlatInfo.Get(), t, false);
    return t;
}

// The grade over the four quadrants: each channel through its own curve at
// full resolution, every quadrant in place, and the desaturation word mixing
// toward the frame's intensity (none at 0, all at 0xFF).
TEST(VisualTreatmentOnGL, EachChannelFollowsItsCurveInEveryQuadrantAndTheWordMixesTowardGrey) {
    NEED_GL();
    GxGlExecutor& e = *gl->mExecutor;
    static TextureInfo* const sCurves[3] = {CurveTexture(0, [](int i) { return 255 - i; }),
                                            CurveTexture(1, [](int i) { return i / 2; }),
                                            CurveTexture(2, [](int i) { return i; })};
    const eQuadMaps saved = gQuadMaps;
    for (int c = 0; c < 3; ++c) gQuadMaps.mCurves[c] = sCurves[c];
    s8 wasActive[4];
    eRenderTarget* wasTarget[4];
    for (int q = 0; q < 4; ++q) {
        View& v = View::sViews[EVIEW_QUADRANT_TOP_LEFT + q];
        wasActive[q] = eGetRenderTarget(10 + q)->mActive, wasTarget[q] = v.mRenderTarget;
        v.mActive = 1, v.mRenderTarget = eGetRenderTarget(10 + q), v.mRenderTarget->mActive = 1;
    }
    // A patch of its own colour in each quadrant, two pixels from a quadrant edge too.
    const int patches[4][2] = {{100, 100}, {420, 100}, {100, 340}, {420, 340}};
    const u8 colours[4][3] = {{200, 40, 90}, {10, 250, 130}, {120, 120, 120}, {255, 0, 0}};
    auto frame = [&](u32 word) {
        e.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        for (int q = 0; q < 4; ++q) {
            const u32 rgba = u32(colours[q][0]) << 24 | u32(colours[q][1]) << 16 | u32(colours[q][2]) << 8 | 0xFFu;
            Fill(float(patches[q][0]), float(patches[q][1]), float(patches[q][0] + 60), float(patches[q][1] + 60), rgba);
        }
        Fill(318, 200, 322, 204, 0xFF0000FFu);
        gQuadMaps.mVisualTreatmentColour = word;
        for (int q = 0; q < 4; ++q) eRenderVisualTreatment(&View::sViews[EVIEW_QUADRANT_TOP_LEFT + q]);
        eResetIndirectTextureSetup();
        return Read(e, 0, 0, 640, 480);
    };
    auto at = [](const std::vector<u8>& img, int x, int y, int c) { return int(img[(size_t(y) * 640 + x) * 4 + c]); };
    const std::vector<u8> graded = frame(0);
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const int x = patches[q][0] + 30, y = patches[q][1] + 30;
        EXPECT_NEAR(at(graded, x, y, 0), 255 - colours[q][0], 3) << "red inverted";
        EXPECT_NEAR(at(graded, x, y, 1), colours[q][1] / 2, 3) << "green halved";
        EXPECT_NEAR(at(graded, x, y, 2), colours[q][2], 3) << "blue kept";
        EXPECT_NEAR(at(graded, x - 40, y, 0), 255, 3) << "black's red inverted beside the patch";
    }
    // A 4-pixel patch across the quadrants' border keeps its place and size.
    EXPECT_NEAR(at(graded, 319, 202, 0), 0, 3);
    EXPECT_NEAR(at(graded, 320, 202, 0), 0, 3);
    EXPECT_NEAR(at(graded, 317, 202, 0), 255, 3);
    EXPECT_NEAR(at(graded, 322, 202, 0), 255, 3);

    const std::vector<u8> grey = frame(0xFFFFFFFFu);
    for (int q = 0; q < 4; ++q) {
        const int x = patches[q][0] + 30, y = patches[q][1] + 30;
        EXPECT_NEAR(at(grey, x, y, 0), at(grey, x, y, 1), 2) << q;
        EXPECT_NEAR(at(grey, x, y, 1), at(grey, x, y, 2), 2) << q;
    }
    // The intensity capture's vertical filter sums to 50/64 of a pixel.
    EXPECT_NEAR(at(grey, 130, 370, 0), 120 * 50 / 64, 3) << "grey stays grey, filtered";
    const std::vector<u8> half = frame(0x80808080u);
    EXPECT_NEAR(at(half, 450, 370, 0), (at(graded, 450, 370, 0) + at(grey, 450, 370, 0)) / 2, 4);

    for (int q = 0; q < 4; ++q) {
        eGetRenderTarget(10 + q)->mActive = wasActive[q];
        View::sViews[EVIEW_QUADRANT_TOP_LEFT + q].mRenderTarget = wasTarget[q];
    }
    gQuadMaps = saved;
}

// Each face a flat colour: the fold paints a face where the light's
// attenuation of its transformed normal slot is positive (alpha 1 there, 0
// where it is negative), later faces over earlier ones, over black. The test
// finds each texel's sphere point through the fold's own look-at and
// orthographic projection and the face matrices, and checks the texels away
// from the feathered edges.
TEST(SphereMapOnGL, EachTexelShowsTheFaceItsReflectionLightsOverBlack) {
    NEED_GL();
    GxGlExecutor& e = *gl->mExecutor;
    const u8 colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
    for (int f = 0; f < 6; ++f) {
        e.ClearEfb(GXColor{colours[f][0], colours[f][1], colours[f][2], 255}, 0xFFFFFF);
        SphereMap.faces[f].CaptureEFB(false, false, GX_TF_RGB5A3, true);
        GXFlush(); // before the next clear, which does not wait for the stream
    }
    e.ClearEfb(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    ASSERT_EQ(SphereMap.BuildSphereMap(), SphereMap.sphereTexture);
    GXFlush();
    std::vector<u8> sphere(256 * 256 * 4);
    ASSERT_TRUE(e.ReadCopy(SphereMap.spherePixels, 256, 256, sphere.data()));
    // The face matrices without the frustum: the attenuation reads (M n).z.
    Mtx faceRot[6];
    for (int f = 0; f < 6; ++f) {
        auto rot = [](Mtx m, char axis, float deg) {
            const double a = deg * 3.14159265358979323846 / 180.0;
            const float c = float(std::cos(a)), sn = float(std::sin(a));
            std::memset(m, 0, sizeof(Mtx));
            m[0][0] = m[1][1] = m[2][2] = 1.0f;
            const int i = axis == 'x' ? 1 : axis == 'y' ? 2 : 0, j = axis == 'x' ? 2 : axis == 'y' ? 0 : 1;
            m[i][i] = c, m[i][j] = -sn, m[j][i] = sn, m[j][j] = c;
        };
        Mtx pre, r;
        rot(pre, 'y', SphereMap.facePreRotationY[f]);
        rot(r, SphereMap.faceRotationAxis[f], SphereMap.faceRotation[f]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                faceRot[f][i][j] = pre[i][0] * r[0][j] + pre[i][1] * r[1][j] + pre[i][2] * r[2][j];
    }
    Mtx view;
    const Vec eye = {0.0f, -1.5f, 6.0f}, up = {0.0f, 1.0f, 0.0f}, at = {0.0f, 0.0f, 0.0f};
    C_MTXLookAt(view, &eye, &up, &at);

    int checked = 0, black = 0, faceSeen[6] = {};
    for (int py = 2; py < 256; py += 3)
        for (int px = 2; px < 256; px += 3) {
            const float x = (float(px) + 0.5f) / 128.0f - 1.0f, y = 1.0f - (float(py) + 0.5f) / 128.0f;
            const float rr = x * x + y * y;
            if (rr > 0.85f) continue;
            const float zv = std::sqrt(1.0f - rr);
            // Object point: the view's rows are its axes.
            float p[3];
            for (int k = 0; k < 3; ++k) p[k] = view[0][k] * x + view[1][k] * y + view[2][k] * zv;
            if (p[2] < 0.2f) continue; // the hemisphere the list leaves out, and its rim
            const float n[3] = {2.0f * p[2] * p[0], 2.0f * p[2] * p[1], 2.0f * p[2] * p[2] - 1.0f};
            int face = -1;
            bool clear = true;
            for (int f = 0; f < 6; ++f) {
                const float c = faceRot[f][2][0] * n[0] + faceRot[f][2][1] * n[1] + faceRot[f][2][2] * n[2];
                if (std::fabs(c) < 0.3f) clear = false;
                if (c > 0.0f) face = f;
            }
            if (!clear) continue;
            const u8* t = &sphere[(size_t(py) * 256 + px) * 4];
            const u8 want[3] = {face < 0 ? u8(0) : colours[face][0], face < 0 ? u8(0) : colours[face][1],
                                face < 0 ? u8(0) : colours[face][2]};
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(t[c], want[c], 12) << px << "," << py << " face " << face << " ch " << c;
            ++checked;
            if (face < 0) ++black;
            else ++faceSeen[face];
        }
    EXPECT_GT(checked, 200);
    int faces = 0;
    for (int f = 0; f < 6; ++f) faces += faceSeen[f] > 0;
    EXPECT_GE(faces, 2);
    (void)black;
}

} // namespace screen_effects_gl_test

#undef NEED_GL
