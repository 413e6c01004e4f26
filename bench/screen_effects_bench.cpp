// The GPU side of a race frame's captures and screen effects on a headless
// llvmpipe context: a stand-in scene (a few hundred flat quads over the
// frame), drawn and read back, against the same frame with the six
// environment-face captures and the sphere fold, the quarter-size capture and
// the speed smear at 40 m/s, bloom, and the letterbox and fade on top. The
// read-back of one pixel waits for the GPU, so each iteration is the frame's
// whole GPU time.
#include <benchmark/benchmark.h>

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
#include "render/shading/shading_setups.h"
#include "sim/iface/camera.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// GXInit takes a FIFO that is 32-byte aligned, hence the alignas on the buffer below.
constexpr u32 kFifoSize = 1024 * 1024;
alignas(32) u8 gFifo[kFifoSize];

// Made once on the heap and not freed, because the global view keeps a pointer to mCamera and GX
// one to the executor. A null mExecutor means start-up failed. mContext is declared first because
// the executor is built on a reference to it.
struct Gl {
    std::unique_ptr<GxEglHeadless> mContext;
    std::unique_ptr<GxGlExecutor> mExecutor;
    TextureInfo* mWhite = nullptr;
    Camera mCamera;
};

// The lambda runs on the first call and the benchmarks share its result. On failure it returns
// early with mExecutor null, which RaceFrame tests before it touches the scene.
Gl* Context() {
    static Gl* sGl = [] {
        // The last argument, 0, keeps a value already set in the environment. This has to come
        // before the context is created, since Mesa reads the variable when it picks a driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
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
        eExStartup();
        SetScreenBuffers();
        SphereMap.Init(128, 128, 128, 128, 128, 128);
        TextureInfo* t = eCreateTextureInfo();
        // 4 x 4 texels at 4 bytes each make 64 bytes, one RGBA8 tile. With each byte 0xFF the
        // texture is opaque white whatever the order of channels inside the tile.
        u8* texels = static_cast<u8*>(bMalloc(64, bMallocAlignFlags(32)));
        std::memset(texels, 0xFF, 64);
        t->mWidth = t->mHeight = 4;
        t->mNumMipMapLevels = 1;
        t->mImageData.Set(texels);
        t->mPlatInfo->mFormat = GX_TF_RGBA8;
        SetImage(t->mPlatInfo.Get(), t, false);
        g->mWhite = t;
        pTextureInfoWhite = t;
        // View 1 over the screen, its camera moving at 40 m/s, letterboxed and fading.
        bMatrix4 m;
        bIdentity(&m);
        // The speed comes from two placements 1.0 s apart: x goes from 0 to 40, so 40 / 1.0 = 40
        // m/s.
        g->mCamera.SetCameraMatrix(m, 1.0f);
        m.v3.x = 40.0f;
        g->mCamera.SetCameraMatrix(m, 1.0f);
        g->mCamera.SetLetterBox(0.1f);
        g->mCamera.SetFadeColor(0.0f, 0.0f, 0.0f, 0.2f);
        View& v = View::sViews[EVIEW_PLAYER1];
        v.mCamera = &g->mCamera;
        v.mRenderTarget = eGetRenderTarget(1);
        v.mActive = 1;
        blendFacCounter = 70;
        return g;
    }();
    return sGl;
}

void Scene(Gl& g) {
    Mtx44 ortho;
    // Top 0 and bottom 480 put y downwards in pixels. The negative far plane makes positive depths
    // visible: z = 65535 maps to 65535 / 16777215 - 1, about -0.996, inside the -1 to 0 that GX
    // keeps.
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, -16777215.0f);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    eSetZBuffering(false, false);
    ePoly p;
    for (int i = 0; i < 300; ++i) {
        // The strides scatter the quads yet give the same picture each iteration. x stays below
        // 600 and y below 440, so a 40-pixel quad ends at 639 and 479 at most, inside the scissor.
        const float x = float((i * 37) % 600), y = float((i * 53) % 440);
        const float c[4][2] = {{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}};
        for (int k = 0; k < 4; ++k) {
            p.mCorners[k][0] = c[k][0], p.mCorners[k][1] = c[k][1], p.mCorners[k][2] = 65535.0f;
            // Red and green vary with i over a base of 0x20, and the low byte keeps alpha at 0xFF.
            // For i = 10, 70 is 0x46 and 130 is 0x82, giving 0x66A220FF.
            p.mColours[k] = 0x202020FFu | (u32(i * 7 & 255) << 24) | (u32(i * 13 & 255) << 16);
        }
        eViewPlatInterface::Render(nullptr, &p, g.mWhite, QUAD_VERTEX_COLOUR);
    }
}

// Has to follow Scene in the same frame, as the captures copy what the frame buffer holds. Nothing
// is drawn between the face captures, so they measure the copies and not six rendered views.
void Effects(bool screenEffects) {
    for (cCaptureBuffer& face : SphereMap.faces) face.CaptureEFB(true, false, GX_TF_RGB5A3, true);
    SphereMap.BuildSphereMap();
    if (!screenEffects) return;
    View& v = View::sViews[EVIEW_PLAYER1];
    eSetCopyFilter(6, true);
    // Taken before the smear and the bloom are drawn, so neither of them is in this capture.
    QSizeScratchPad.colour.CaptureEFB(false, true, GX_TF_RGBA8, true);
    eSetCurrentRenderTarget(v.mRenderTarget);
    eSetOrthographicScreenQuadProjection(v.mRenderTarget);
    eMotionBlurEffect(&v);
    eSetCurrentRenderTarget(eGetRenderTarget(10));
    eRenderBloomQuads(&v);
    eFadeToColor();
    eDisplayLetterBoxes();
}

// effects is a level: 0 draws the scene alone, 1 adds the face captures and the sphere fold, 2
// adds the screen effects as well.
void RaceFrame(benchmark::State& state, int effects) {
    Gl* g = Context();
    if (!g->mExecutor) {
        state.SkipWithError("no headless GL context");
        return;
    }
    u8 pixel[4];
    for (auto _ : state) {
        // The quads leave gaps, so without the clear the last iteration's pixels would show
        // through and be captured again.
        g->mExecutor->ClearEfb(GXColor{90, 120, 200, 255}, 0xFFFFFF);
        Scene(*g);
        if (effects > 0) Effects(effects > 1);
        // Hands over the commands still buffered; the read-back after it would otherwise not wait
        // for the whole frame.
        GXFlush();
        g->mExecutor->ReadColor(320, 240, 1, 1, pixel);
        benchmark::DoNotOptimize(pixel);
    }
}

// The levels build on each other, so the difference between two neighbouring results is the cost
// of the step added.
void RaceFrameWithoutEffects(benchmark::State& state) { RaceFrame(state, 0); }
void RaceFrameWithTheSphereFold(benchmark::State& state) { RaceFrame(state, 1); }
void RaceFrameWithCapturesAndEffects(benchmark::State& state) { RaceFrame(state, 2); }
BENCHMARK(RaceFrameWithoutEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(RaceFrameWithTheSphereFold)->Unit(benchmark::kMillisecond);
BENCHMARK(RaceFrameWithCapturesAndEffects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
