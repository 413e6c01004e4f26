// Headless frame time of the graphics layer on the GL executor (Mesa's
// software renderer): 2,000 textured, vertex-coloured triangle strips of 10
// vertices each a frame, each strip with its own position matrix, through the
// modulate set-up, flushed and waited for. Each iteration also times the same
// frame with no back end (the calls recorded, the stream dropped at the
// flush), so the counters give the drawing's cost against the frame's
// without it, in the same run. A second frame times a chain of EFB copies.
#include "platform/gx/gx.h"
#include "bench/headless_gl.h"
#include "platform/gx/gx_gl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr u32 kStrips = 2000;
constexpr u32 kStripVertices = 10;
alignas(32) u8 gFifo[512 * 1024];
alignas(32) u8 gTexture[64 * 64 * 4];

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void SetUpFrameState(GXTexObj& tex) {
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, 480, 0, 640, 0, 1);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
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
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVREG0);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVREG0);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_C0, GX_CC_TEXC, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_A0, GX_CA_TEXA, GX_CA_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXLoadTexObj(&tex, GX_TEXMAP0);
}

void BM_GxTexturedStripsFrame(benchmark::State& state) {
    BenchHeadlessGl gl;
    if (!gl.Open(state)) return;
    GxGlExecutor& executor = gl.Executor();
    GXInit(gFifo, sizeof(gFifo));
    for (u32 i = 0; i < sizeof(gTexture); ++i) gTexture[i] = static_cast<u8>(i * 7);
    GXTexObj tex;
    GXInitTexObj(&tex, gTexture, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    auto frame = [&tex] {
        SetUpFrameState(tex);
        for (u32 s = 0; s < kStrips; ++s) {
            Mtx m = {{1, 0, 0, static_cast<f32>(s % 40) * 16}, {0, 1, 0, static_cast<f32>(s / 40) * 9}, {0, 0, 1, 0}};
            GXLoadPosMtxImm(m, GX_PNMTX0);
            GXSetCurrentMtx(GX_PNMTX0);
            GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, kStripVertices);
            for (u32 v = 0; v < kStripVertices; ++v) {
                const f32 x = static_cast<f32>(v / 2) * 4, y = static_cast<f32>(v % 2) * 8;
                GXPosition3f32(x, y, -0.5f);
                GXColor1u32(0x7F7F7F7F);
                GXTexCoord2f32(x / 16, y / 8);
            }
            GXEnd();
        }
        GXFlush();
    };
    double drawn = 0.0, undrawn = 0.0;
    for (auto _ : state) {
        const double start = WallSeconds();
        executor.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        frame();
        u8 pixel[4];
        executor.ReadColor(0, 0, 1, 1, pixel); // waits for the frame
        benchmark::DoNotOptimize(pixel);
        drawn += WallSeconds() - start;
        state.PauseTiming();
        GxSetBackend(nullptr);
        const double bare = WallSeconds();
        frame();
        undrawn += WallSeconds() - bare;
        GxSetBackend(&executor);
        state.ResumeTiming();
    }
    GxSetBackend(nullptr);
    const double n = double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kStrips);
    state.counters["programs"] = executor.ProgramsCompiled();
    state.counters["drawn_ms"] = drawn / n * 1e3;
    state.counters["undrawn_ms"] = undrawn / n * 1e3;
    state.counters["drawn_vs_undrawn"] = undrawn > 0.0 ? drawn / undrawn : 0.0;
}
BENCHMARK(BM_GxTexturedStripsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The copies of a race frame's late passes: the whole EFB to a texture, and
// half-size copies in the formats the glow and the visual treatment take
// (RGBA8, RGB565, I8, R8, depth), each drawn from once so the next copy
// waits for it, with the copy filter on as the display mode leaves it.
alignas(32) u8 gCopies[6][640 * 528 * 4];

void BM_GxCopyChainFrame(benchmark::State& state) {
    BenchHeadlessGl gl;
    if (!gl.Open(state)) return;
    GxGlExecutor& executor = gl.Executor();
    GXInit(gFifo, sizeof(gFifo));
    const u8 filter[7] = {0, 0, 21, 22, 21, 0, 0};
    struct Copy {
        GXTexFmt format;
        bool half;
    } const copies[6] = {{GX_TF_RGBA8, false}, {GX_TF_RGBA8, true}, {GX_TF_RGB565, true},
                         {GX_TF_I8, true},     {GX_TF_R8, true},    {GX_TF_Z24X8, true}};
    auto frame = [&] {
        GXTexObj tex;
        GXInitTexObj(&tex, gTexture, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
        SetUpFrameState(tex);
        GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, filter);
        GXSetTexCopySrc(0, 0, 640, 480);
        for (u32 c = 0; c < 6; ++c) {
            GXSetTexCopyDst(640, 480, copies[c].format, copies[c].half ? GX_TRUE : GX_FALSE);
            GXCopyTex(gCopies[c], GX_FALSE);
            // A quad drawn from the copy: the next pass waits for it.
            GXInitTexObj(&tex, gCopies[c], copies[c].half ? 320 : 640, copies[c].half ? 240 : 480, copies[c].format,
                         GX_CLAMP, GX_CLAMP, GX_FALSE);
            GXLoadTexObj(&tex, GX_TEXMAP0);
            GXBegin(GX_QUADS, GX_VTXFMT0, 4);
            GXPosition3f32(0, 0, -0.5f), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(0, 0);
            GXPosition3f32(64, 0, -0.5f), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(1, 0);
            GXPosition3f32(64, 64, -0.5f), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(1, 1);
            GXPosition3f32(0, 64, -0.5f), GXColor1u32(0xFFFFFFFF), GXTexCoord2f32(0, 1);
            GXEnd();
        }
        GXFlush();
    };
    frame(); // the copy and shading programs are compiled once, before the timing
    u8 first[4];
    executor.ReadColor(0, 0, 1, 1, first);
    double drawn = 0.0, undrawn = 0.0;
    for (auto _ : state) {
        const double start = WallSeconds();
        frame();
        u8 pixel[4];
        executor.ReadColor(0, 0, 1, 1, pixel); // waits for the frame
        benchmark::DoNotOptimize(pixel);
        drawn += WallSeconds() - start;
        state.PauseTiming();
        GxSetBackend(nullptr);
        const double bare = WallSeconds();
        frame();
        undrawn += WallSeconds() - bare;
        GxSetBackend(&executor);
        state.ResumeTiming();
    }
    GxSetBackend(nullptr);
    const double n = double(state.iterations());
    state.SetItemsProcessed(state.iterations() * 6);
    state.counters["drawn_ms"] = drawn / n * 1e3;
    state.counters["undrawn_ms"] = undrawn / n * 1e3;
    state.counters["drawn_vs_undrawn"] = undrawn > 0.0 ? drawn / undrawn : 0.0;
}
BENCHMARK(BM_GxCopyChainFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
