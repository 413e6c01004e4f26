// The route search on a lattice of 50 x 50 junctions 50 m apart (4,900 roads):
// corner-to-corner searches run to the end (expansions per millisecond) and
// the same searches served in 1 ms slices as the tick serves them (how far a
// slice overruns its budget).
#include "foundation/base/ticker.h"
#include "foundation/files/chunk_format.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/road_network_writer.h"
#include "world/collision/collision_assets.h"
#include "world/roads/path_finder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) unsigned char sMemory[8 * 1024 * 1024];

constexpr int kSide = 50;
constexpr float kSpacing = 50.0f;

// Junctions are stored row by row, so row r, column c is node r * kSide + c, at x = 50c and z =
// 50r.
kltools::RoadNetworkDesc Lattice() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {kltools::RoadProfileDesc{{{1, 3.5f, 1.75f}, {1, 3.5f, 1.75f}}, 1}};
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) d.mNodes.push_back({kSpacing * float(c), 0, kSpacing * float(r), 0});
    auto add = [&](int a, int b) {
        kltools::RoadSegmentDesc s;
        // The road's index is the size of mRoads before the push below, so segment i belongs to
        // road i.
        s.mNode0 = a, s.mNode1 = b, s.mRoad = int(d.mRoads.size());
        d.mSegments.push_back(s);
        d.mRoads.push_back({});
    };
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            // Linking only to the next column and the next row adds each road once. The last
            // column and last row have no such neighbour, which leaves 2 * 50 * 49 roads.
            if (c + 1 < kSide) add(r * kSide + c, r * kSide + c + 1);
            if (r + 1 < kSide) add(r * kSide + c, (r + 1) * kSide + c);
        }
    return d;
}

// Builds the network in memory, writes it as chunks and loads those through the collision assets.
// Returns false when any stage fails.
bool Open() {
    // Both benchmarks call this and the library may run each several times, so a network already
    // loaded is kept.
    if (WRoadNetwork::fValid) return true;
    kltools::RoadNetworkRecords r;
    std::string error;
    if (!kltools::BuildRoadNetworkRecords(Lattice(), &r, &error)) {
        std::fprintf(stderr, "roads: %s\n", error.c_str());
        return false;
    }
    kltools::GridMapSpec map;
    map.mOriginX = map.mOriginZ = -100.0f;
    map.mCellSize = 50.0f;
    // (2500 + 200) / 50 + 1 = 55 cells a side. From the origin at -100 they reach 2650, while the
    // junctions span 0 to 2450, so the whole lattice lies inside the grid.
    map.mRows = map.mColumns = uint32_t((kSpacing * kSide + 200.0f) / map.mCellSize) + 1;
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, uint16_t(map.mColumns), uint16_t(map.mRows)}};
    map.mGroups.push_back(kltools::RoadNetworkGroup(r));
    kltools::GridIslandChunkSpec island;
    // Has to come before WriteIslandChunk, which writes the island's nodes.
    kltools::AddRoadSegmentsToGrid(map, r, island.mNodes);
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, map);
    kltools::WriteIslandChunk(w, island);
    const std::vector<uint8_t> bytes = w.Take();
    if (bytes.size() > sizeof sMemory) return false;
    // The chunk pointers below point into sMemory, which outlives this call; bytes is freed on
    // return.
    std::memcpy(sMemory, bytes.data(), bytes.size());
    bChunk *mapChunk = nullptr, *islandChunk = nullptr;
    for (size_t p = 0; p < bytes.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sMemory + p);
        if (c->GetID() == 0x3B800) mapChunk = c;
        if (c->GetID() == 0x3B802) islandChunk = c;
        // A chunk is 8 header bytes plus its payload, so a payload of 24 puts the next chunk 32
        // bytes on.
        p += 8 + c->GetSize();
    }
    if (mapChunk == nullptr || islandChunk == nullptr) return false;
    // The order matters: the root found here sets up the assets, the island is loaded into them,
    // and the road network is initialised last.
    const UGroup* root = WCollisionAssets::LoadWorldMap(mapChunk);
    WCollisionAssets::Init(root, nullptr);
    WCollisionAssets::LoadIsland(islandChunk);
    DataFault fault;
    return WRoadNetwork::Init(root, fault) && WRoadNetwork::fValid;
}

// Starts 10 m along the first road, from node 0 towards node 1, facing along x.
void Place(WRoadNav& nav) {
    nav.SetPathType(WRoadNav::kPathGPS);
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtPoint(UMath::Vector3{10, 0, 0}, UMath::Vector3{1, 0, 0}, false, 1.0f);
}
// At x = 2440, z = 2450, on the last road of the last row and 10 m short of the final junction.
// The shortest way there from Place's start is 2430 + 2450 = 4880 m.
const UMath::Vector3 kFarCorner{kSpacing * (kSide - 1) - 10.0f, 0, kSpacing * (kSide - 1)};

void BM_SearchToTheEnd(benchmark::State& state) {
    if (!Open()) {
        state.SkipWithError("no network");
        return;
    }
    // Never passed to nav, yet the search that FindPathNow runs is read back through it, so it has
    // to exist before the search starts.
    PathFinder finder;
    WRoadNav nav;
    Place(nav);
    double expansions = 0.0, ms = 0.0;
    for (auto _ : state) {
        if (!nav.FindPathNow(&kFarCorner, nullptr, nullptr)) state.SkipWithError("no route");
        expansions += finder.GetSearch().GetExpansionCount();
        ms += finder.GetSearch().GetTimeSpent();
        benchmark::DoNotOptimize(nav.fNumPathSegments);
    }
    // Total expansions over the search's own total time, not the benchmark's wall time: 2000
    // expansions in 4 ms give 500.
    state.counters["expansions_per_ms"] = ms > 0.0 ? expansions / ms : 0.0;
    state.counters["roads"] = double(WRoadNetwork::fNumRoads);
    state.counters["route_segments"] = double(nav.fNumPathSegments);
}
BENCHMARK(BM_SearchToTheEnd)->Unit(benchmark::kMillisecond);

void BM_SearchInTickSlices(benchmark::State& state) {
    if (!Open()) {
        state.SkipWithError("no network");
        return;
    }
    PathFinder finder;
    WRoadNav nav;
    Place(nav);
    double worstOverrun = 0.0, totalOverrun = 0.0, slices = 0.0, searches = 0.0, late = 0.0;
    for (auto _ : state) {
        nav.FindPath(&kFarCorner, nullptr, nullptr);
        // FindPath leaves the search pending; each Service call advances it by one slice until nav
        // no longer reports it as running.
        while (nav.FindingPath()) {
            const unsigned start = bGetTicker();
            finder.Service(1.0f);
            // A slice of 1.3 ms overran by 0.3. One that ends early, say after 0.4 ms, counts as 0
            // rather than -0.6, so it can't hide another slice's overrun.
            const double overrun = std::max(0.0, double(bGetTickerDifference(start, bGetTicker())) - 1.0);
            worstOverrun = std::max(worstOverrun, overrun);
            totalOverrun += overrun;
            late += overrun > 0.1 ? 1.0 : 0.0;
            slices += 1.0;
        }
        searches += 1.0;
    }
    // The worst case is at the mercy of the host's scheduler; the mean and the
    // share of slices late by more than 0.1 ms say what the search itself does.
    state.counters["max_slice_overrun_ms"] = worstOverrun;
    // Slices within budget count in the divisor: overruns of 0, 0, 0.3 and 0.02 ms give a mean of
    // 0.08 and a late share of 0.25.
    state.counters["mean_slice_overrun_ms"] = slices > 0.0 ? totalOverrun / slices : 0.0;
    state.counters["slices_late_by_0.1ms"] = slices > 0.0 ? late / slices : 0.0;
    state.counters["slices_per_search"] = searches > 0.0 ? slices / searches : 0.0;
}
BENCHMARK(BM_SearchInTickSlices)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
