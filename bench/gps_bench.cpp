// The route guide's re-plan on the sample disc's circuit: placing its
// navigator at the player's car and searching the route at once to the far
// side of the lap, as a lost player's re-plan does inside one tick. The
// counters give the milliseconds of a re-plan and its share of the 1/60 s tick.
#include "ai/gps.h"
#include "ai/gps_test_car.h"
#include "foundation/files/chunk_format.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"
#include "world/roads/path_finder.h"
#include "world/roads/road_nav.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double kTickMs = 1000.0 / 60.0;

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) unsigned char sMemory[8 * 1024 * 1024];

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The sample circuit's world map and island, opened as the world opens them;
// its lap length in metres, 0 when it could not be built.
float OpenSampleCircuit() {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    if (!kltools::AppendDevelopmentTrack(bundle, &built, &error)) {
        std::fprintf(stderr, "gps bench: %s\n", error.c_str());
        return 0.0f;
    }
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, collision.mMap);
    kltools::WriteIslandChunk(w, collision.mIsland);
    const std::vector<uint8_t> bytes = w.Take();
    if (bytes.size() > sizeof sMemory) return 0.0f;
    std::memcpy(sMemory, bytes.data(), bytes.size());
    bChunk *mapChunk = nullptr, *islandChunk = nullptr;
    for (size_t p = 0; p < bytes.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sMemory + p);
        if (c->GetID() == 0x3B800) mapChunk = c;
        if (c->GetID() == 0x3B802) islandChunk = c;
        p += 8 + c->GetSize();
    }
    if (mapChunk == nullptr || islandChunk == nullptr) return 0.0f;
    const UGroup* root = WCollisionAssets::LoadWorldMap(mapChunk);
    WCollisionAssets::Init(root, nullptr);
    WCollisionAssets::LoadIsland(islandChunk);
    DataFault fault;
    if (!WRoadNetwork::Init(root, fault) || !WRoadNetwork::fValid) return 0.0f;
    float lap = 0.0f;
    const std::vector<kltools::CircuitPoint>& pts = built.mPoints;
    for (size_t i = 0; i < pts.size(); ++i) {
        const kltools::CircuitPoint &a = pts[i], &b = pts[(i + 1) % pts.size()];
        lap += std::hypot(b.mX - a.mX, b.mZ - a.mZ);
    }
    return lap;
}

void BM_GpsRePlanAcrossTheLap(benchmark::State& state) {
    const float lap = OpenSampleCircuit();
    if (lap <= 0.0f) {
        state.SkipWithError("no sample circuit");
        return;
    }
    // The car where the first road segment starts; the destination half a lap on.
    WRoadNav probe;
    probe.SetPathType(WRoadNav::kPathGPS);
    probe.fNavType = WRoadNav::kTypeDirection;
    probe.InitAtSegment(0, 0, 0.0f);
    AITest::GpsCar car(probe.fPosition);
    car.mForward = car.mHeading = probe.fForwardVector;
    probe.IncNavPosition(0.5f * lap, probe.fForwardVector, 0.0f, false);
    const UMath::Vector3 goal = probe.fPosition;

    PathFinder finder;
    Gps gps;
    if (!gps.Engage(goal, 0.0f, false, false)) {
        state.SkipWithError("no route across the lap");
        return;
    }
    double seconds = 0.0;
    int segments = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        const bool planned = gps.Engage(goal, 0.0f, true, false);
        seconds += ThreadSeconds() - start;
        benchmark::DoNotOptimize(planned);
        segments = gps.GetNav().GetNumPathSegments();
    }
    const double ms = 1000.0 * seconds / double(state.iterations());
    state.counters["replan_ms"] = ms;
    state.counters["tick_share_pct"] = 100.0 * ms / kTickMs;
    state.counters["route_segments"] = segments;
    state.counters["expansions"] = finder.GetSearch().GetExpansionCount();
}
BENCHMARK(BM_GpsRePlanAcrossTheLap)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
