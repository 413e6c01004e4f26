// The sample track's solids (every section's road, kerb, verge and barrier
// and the scenery props) drawn in player 1's view: the CPU time to queue them
// in the texture buckets and build the frame's command stream at the flush
// (no back end: the stream is dropped at GXFlush), and the time of the same
// frame drawn by the GL back end on a headless llvmpipe context.
#include <benchmark/benchmark.h>

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "bench/headless_gl.h"
#include "platform/gx/gx_gl.h"
#include "platform/mtx.h"
#include "render/assets/solid.h"
#include "render/engine/display.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/render/texture_pack_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/scenery_solids.h"
#include "tools/track/track_solids.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<eSolid*> gSolids;
bMatrix4 gIdentity;

u8* LoadBundle(const std::vector<uint8_t>& bytes) {
    u8* memory = static_cast<u8*>(bMalloc(int(bytes.size()), bMallocAlignFlags(128)));
    std::memcpy(memory, bytes.data(), bytes.size());
    LoadChunks(reinterpret_cast<bChunk*>(memory), int(bytes.size()), "BENCH.BUN");
    return memory;
}

bool Start() {
    static bool sStarted = [] {
        Render::Init();
        kltools::ChunkWriter track;
        kltools::BuiltTrack built;
        std::string error;
        if (!kltools::AppendDevelopmentTrack(track, &built, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        kltools::SolidListDesc list = kltools::BuildTrackSolids(built);
        kltools::AppendSceneryPropSolids(&list);
        // One 32 x 32 texture for every name the solids use.
        kltools::TexturePackDesc pack;
        pack.mName = "BENCHPACK";
        pack.mFileName = "BENCH.BIN";
        pack.mDataKey = bStringHash("BENCHPACK");
        std::vector<std::string> names;
        for (const kltools::SolidDesc& s : list.mSolids)
            for (const std::string& t : s.mTextures)
                if (std::find(names.begin(), names.end(), t) == names.end()) names.push_back(t);
        for (const std::string& n : names) {
            kltools::TextureDesc t;
            t.mName = n;
            t.mFormat = 4;
            t.mWidth = t.mHeight = 32;
            t.mImage = std::vector<uint8_t>(2048, 0x5A);
            pack.mTextures.push_back(t);
        }
        LoadBundle(kltools::TexturePackBundle(pack));
        kltools::ChunkWriter w;
        w.Pad(8);
        kltools::WriteSolidList(w, list);
        LoadBundle(w.Take());
        for (const kltools::SolidDesc& s : list.mSolids)
            if (eSolid* solid = eFindSolid(kltools::SolidNameHash(s))) gSolids.push_back(solid);
        bIdentity(&gIdentity);
        // Player 1 looks along the start straight from above the track.
        View& v = View::sViews[EVIEW_PLAYER1];
        bMatrix4 look;
        eCreateLookAtMatrix(&look, bVector3(-20, 0, 15), bVector3(60, 0, 0), bVector3(0, 0, 1));
        v.mPlatInfo->mViewMatrix = look;
        Mtx44 projection;
        C_MTXPerspective(projection, 55.0f, 640.0f / 480.0f, 0.5f, 10000.0f);
        std::memcpy(v.mPlatInfo->mProjectionMatrix.Rows(), projection, sizeof projection);
        return !gSolids.empty();
    }();
    return sStarted;
}

void SubmitFrame() {
    View& v = View::sViews[EVIEW_PLAYER1];
    eResetShadingState();
    GXSetProjection(v.mPlatInfo->mProjectionMatrix.Rows(), GX_PERSPECTIVE);
    for (eSolid* s : gSolids) epRenderStrips(&v, s, &gIdentity, nullptr, RenderFlag::kNoVisibilityTest, nullptr, nullptr);
    eFlushTextureBucketList();
}

void CommandStreamBuild(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("no sample track");
        return;
    }
    GxSetBackend(nullptr);
    for (auto _ : state) {
        SubmitFrame();
        GXFlush();
    }
    state.counters["solids"] = double(gSolids.size());
}
BENCHMARK(CommandStreamBuild)->Unit(benchmark::kMicrosecond);

void HeadlessFrame(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("no sample track");
        return;
    }
    BenchHeadlessGl gl;
    if (!gl.Open(state)) return;
    GxGlExecutor& executor = gl.Executor();
    eResetShadingState();
    for (auto _ : state) {
        executor.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        SubmitFrame();
        GXDrawDone();
        u8 p[4];
        executor.ReadColor(320, 400, 1, 1, p); // waits for the pixels
        benchmark::DoNotOptimize(p[0]);
    }
    GxSetBackend(nullptr);
}
BENCHMARK(HeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
