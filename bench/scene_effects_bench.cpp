// The particle effects and the scene lights as a race frame uses them:
// - the full particle budget (1,024 billboards over 20 effects) updated and
//   drawn into player 1's view once a frame, the command stream built and
//   dropped at the flush (no back end);
// - the light context a lit model draw sets up: the sample track's light pack
//   (two point lights, a spot, an ambient zone) queried for models placed
//   along the view's first straight, with the car rig's lights and the
//   spherical-harmonic irradiance.
#include <benchmark/benchmark.h>

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "render/effects/emitter_system.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "render/shading/scene_lights.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/render/light_pack_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstring>
#include <vector>

namespace {

constexpr u32 kPuff = 0x7000;
constexpr int kModels = 64;

Camera gCamera;

u8* LoadBundle(const std::vector<uint8_t>& bytes) {
    u8* memory = static_cast<u8*>(bMalloc(int(bytes.size()), bMallocAlignFlags(128)));
    std::memcpy(memory, bytes.data(), bytes.size());
    LoadChunks(reinterpret_cast<bChunk*>(memory), int(bytes.size()), "BENCH.BUN");
    return memory;
}

// Player 1 at the start of the straight looking along +x.
void PlaceView() {
    bMatrix4 look;
    eCreateLookAtMatrix(&look, bVector3(-20, 0, 5), bVector3(60, 0, 0), bVector3(0, 0, 1));
    gCamera.SetCameraMatrix(look, 0.0f);
    View& v = View::sViews[EVIEW_PLAYER1];
    v.mCamera = &gCamera;
    v.mPlatInfo->mViewMatrix = look;
}

void Start() {
    static bool sStarted = [] {
        Render::Init();
        kltools::TexturePackDesc pack;
        pack.mName = "BENCHPUFF";
        pack.mFileName = "BENCH.BIN";
        pack.mDataKey = bStringHash("BENCHPUFF");
        kltools::TextureDesc t;
        t.mName = "PUFF";
        t.mFormat = 4;
        t.mWidth = t.mHeight = 16;
        t.mImage = std::vector<uint8_t>(16 * 16 * 4, 0x80);
        pack.mTextures.push_back(t);
        LoadBundle(kltools::TexturePackBundle(pack));
        PlaceView();
        return true;
    }();
    (void)sStarted;
}

void ParticleBudgetFrame(benchmark::State& state) {
    Start();
    GxSetBackend(nullptr);
    EnableParticleSystem = true;
    CurrentViewMode = 1;
    gEmitterSystem.InitPools();
    EmitterDataAttribWrapper data;
    data.mData.mRate = 3000.0f;
    data.mData.mLife = 2.0f;
    for (float& k : data.mData.mSizeKeys) k = 1.0f;
    for (u32& c : data.mData.mColour) c = 0xFFFFFFFF;
    data.mData.mVelocity[2] = 1.0f;
    data.mData.mTextureHash = bStringHash("PUFF");
    gEmitterSystem.DefineEmitterData(kPuff + 1, data);
    gEmitterSystem.DefineEmitterData(kPuff + 2, data);
    gEmitterSystem.DefineZorbEffect(kPuff, {kPuff + 1, kPuff + 2}, 100.0f);
    for (int i = 0; i < 20; ++i) {
        ZorbEffect* e = gEmitterSystem.CreateZorbEffect(kPuff, ZFX_SYSTEM_UPDATES);
        if (!e) break;
        bMatrix4 m;
        bIdentity(&m);
        m.v3 = bVector4(10.0f + 4.0f * float(i), float(i % 5) - 2.0f, 1.0f, 1.0f);
        e->SetLocalWorld(&m);
    }
    for (int f = 0; f < 20; ++f) gEmitterSystem.Update(1.0f / 60);
    View& v = View::sViews[EVIEW_PLAYER1];
    int drawn = 0;
    for (auto _ : state) {
        gEmitterSystem.Update(1.0f / 60);
        gEmitterSystem.Render(&v, EMITTER_PASS_NORMAL);
        GXFlush();
        drawn = gEmitterSystem.mDrawnParticles;
    }
    state.counters["particles"] = double(gEmitterSystem.GetNumParticles());
    state.counters["drawn"] = double(drawn);
    gEmitterSystem.Shutdown();
}
BENCHMARK(ParticleBudgetFrame)->Unit(benchmark::kMicrosecond);

void LightContextPerModelDraw(benchmark::State& state) {
    Start();
    static bool sPack = [] {
        kltools::ChunkWriter w;
        w.Pad(8);
        kltools::WriteLightPack(w, kltools::SampleSectionLightPack(101, 0.0f, 0.0f));
        LoadBundle(w.Take());
        return GetNumLightPacks() > 0;
    }();
    if (!sPack) {
        state.SkipWithError("the light pack did not load");
        return;
    }
    std::vector<bMatrix4> models(kModels);
    for (int i = 0; i < kModels; ++i) {
        bIdentity(&models[size_t(i)]);
        // Along the straight and across it, so some models sit among the lights and some far off.
        models[size_t(i)].v3 = bVector4(-30.0f + 1.5f * float(i), float(i % 8) * 2.0f - 8.0f, 0.5f, 1.0f);
    }
    View& v = View::sViews[EVIEW_PLAYER1];
    const bVector3& p = gCamera.GetPosition();
    const bVector4 eye(p.x, p.y, p.z, 1.0f);
    eDynamicLightContext ctx;
    int lit = 0;
    for (auto _ : state) {
        for (const bMatrix4& m : models)
            lit += elSetupLightContext(&ctx, GetShaperLightsCars(), &m, &gCamera.GetCameraMatrix(), &eye, &v, 0);
        benchmark::DoNotOptimize(ctx);
    }
    state.SetItemsProcessed(state.iterations() * kModels);
    state.counters["per_draw_ns"] =
        benchmark::Counter(double(kModels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(lit);
}
BENCHMARK(LightContextPerModelDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
