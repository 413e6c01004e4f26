// The light flares of a race frame: the full pool (300 street and scenery
// lights, a third of them blinking types) drawn into player 1's view along
// its straight, each flare's quads built and the command stream dropped at
// the flush (no back end), and the flares refilled each time as the culling does.
#include <benchmark/benchmark.h>

#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_backend.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/light_flare.h"
#include "render/shading/render_maths.h"
#include "tools/render/light_flare_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

Camera gCamera;

void Start() {
    static bool sStarted = [] {
        Render::Init();
        kltools::TexturePackDesc pack;
        pack.mName = "BENCHFLARES";
        pack.mFileName = "BENCHFLARES.BIN";
        pack.mDataKey = 0xBE7C0001u;
        for (u32 hash : LightFlareData::kTextureHashes) {
            kltools::TextureDesc t;
            t.mName = "FLARE" + std::to_string(hash);
            t.mNameHash = hash;
            t.mImage = std::vector<uint8_t>(128, 0xFF);
            pack.mTextures.push_back(t);
        }
        const std::vector<uint8_t> bytes = kltools::TexturePackBundle(pack);
        u8* memory = static_cast<u8*>(bMalloc(int(bytes.size()), bMallocAlignFlags(128)));
        std::memcpy(memory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(memory), int(bytes.size()), "BENCHFLARES.BUN");
        bMatrix4 look;
        eCreateLookAtMatrix(&look, bVector3(-20, 0, 5), bVector3(60, 0, 0), bVector3(0, 0, 1));
        gCamera.SetCameraMatrix(look, 0.0f);
        gCamera.SetFieldOfView(0x3000);
        gCamera.SetNearZ(0.5f);
        gCamera.SetFarZ(1000.0f);
        View& v = View::sViews[EVIEW_PLAYER1];
        v.mCamera = &gCamera;
        eViewPlatInfo::CalculateViewMatricies(&v, 0.0f, 0.0f, 0.0f);
        eInitLightFlarePool();
        return true;
    }();
    (void)sStarted;
}

void FlarePoolFrame(benchmark::State& state) {
    Start();
    GxSetBackend(nullptr);
    View& v = View::sViews[EVIEW_PLAYER1];
    const s8 types[3] = {12, 17, 22};
    int drawn = 0;
    for (auto _ : state) {
        // The culling refills the pool every frame: lamps along both sides of the straight.
        for (int i = 0; i < kLightFlarePoolSize; ++i) {
            eLightFlare* f = eGetNextLightFlareInPool(0xA2u);
            const float at[3] = {float(i % 150) * 1.5f, i < 150 ? 8.0f : -8.0f, 6.0f}, down[3] = {0.0f, 0.0f, -1.0f};
            *f = kltools::MakeLightFlare(types[i % 3], at, down);
        }
        eRenderLightFlarePool(&v);
        GXFlush();
        drawn = eGetNumLightFlaresInPool();
        eResestLightFlarePool();
    }
    state.counters["pool"] = double(drawn);
    state.SetItemsProcessed(state.iterations() * kLightFlarePoolSize);
}
BENCHMARK(FlarePoolFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
