// Road navigators: one car's advance per tick with its cookie trail, and
// placement at a point on networks of 1,000 and 10,000 segments (the world
// grid keeps the cost about the same: no scan of all segments).
#include "foundation/files/chunk_format.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/road_network_writer.h"
#include "world/collision/collision_assets.h"
#include "world/roads/road_nav.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) unsigned char sMemory[8 * 1024 * 1024];

// Segment counts are meant as multiples of this, since the row count is a whole division: 1000
// gives 10 rows, 10000 gives 100.
constexpr int kRowSegments = 100;
constexpr float kStep = 20.0f;

// Rows of straights 20 m apart, joined end to end into one serpentine road.
kltools::RoadNetworkDesc Serpentine(int segments) {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {kltools::RoadProfileDesc{{{1, 3.5f, 1.75f}, {1, 3.5f, 1.75f}}, 1}};
    const int rows = segments / kRowSegments;
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i <= kRowSegments; ++i) d.mNodes.push_back({kStep * float(i), 0, 2.0f * kStep * float(r), 0});
    // The stride must match the order in which the nodes were pushed, 101 to a row: node 5 of row
    // 2 is 2 * 101 + 5 = 207.
    auto node = [](int r, int i) { return r * (kRowSegments + 1) + i; };
    for (int r = 0; r < rows; ++r) {
        // 99 segments along the row and one link to the next make 100 per row. The last row has no
        // link, so 1000 asked for gives 999.
        for (int i = 0; i + 1 < kRowSegments; ++i) {
            kltools::RoadSegmentDesc s;
            s.mNode0 = node(r, i), s.mNode1 = node(r, i + 1);
            d.mSegments.push_back(s);
        }
        if (r + 1 < rows) {
            kltools::RoadSegmentDesc s;
            // Even rows link at node 99 and odd rows at node 0, which makes the road turn back on
            // itself: node 99 joins 200, then 101 joins 202.
            const int end = r % 2 == 0 ? kRowSegments - 1 : 0;
            s.mNode0 = node(r, end), s.mNode1 = node(r + 1, end);
            d.mSegments.push_back(s);
        }
    }
    return d;
}

bool Open(int segments) {
    // The previous network goes first, because its loaded data lies in sMemory, which is
    // overwritten below.
    WRoadNetwork::Shutdown();
    WCollisionAssets::Shutdown();
    kltools::RoadNetworkRecords r;
    std::string error;
    if (!kltools::BuildRoadNetworkRecords(Serpentine(segments), &r, &error)) {
        std::fprintf(stderr, "roads: %s\n", error.c_str());
        return false;
    }
    kltools::GridMapSpec map;
    map.mOriginX = map.mOriginZ = -100.0f;
    map.mCellSize = 50.0f;
    // The grid starts at -100 and adds 200 m in all, leaving a margin of about 100 m on each side.
    // For 1000 segments the extent is 600 m, hence 13 rows and 45 columns of 50 m.
    const float extent = 2.0f * kStep * float(segments / kRowSegments) + 200.0f;
    map.mRows = uint32_t(extent / map.mCellSize) + 1;
    map.mColumns = uint32_t((kStep * kRowSegments + 200.0f) / map.mCellSize) + 1;
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, uint16_t(map.mColumns), uint16_t(map.mRows)}};
    map.mGroups.push_back(kltools::RoadNetworkGroup(r));
    kltools::GridIslandChunkSpec island;
    // This fills in the island's nodes from the map and the records, so it must come before either
    // chunk is written.
    kltools::AddRoadSegmentsToGrid(map, r, island.mNodes);
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, map);
    kltools::WriteIslandChunk(w, island);
    const std::vector<uint8_t> bytes = w.Take();
    if (bytes.size() > sizeof sMemory) return false;
    std::memcpy(sMemory, bytes.data(), bytes.size());
    bChunk *mapChunk = nullptr, *islandChunk = nullptr;
    for (size_t p = 0; p < bytes.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sMemory + p);
        if (c->GetID() == 0x3B800) mapChunk = c;
        if (c->GetID() == 0x3B802) islandChunk = c;
        // Eight bytes of header come on top of the stored size: a chunk of size 100 moves p on by
        // 108.
        p += 8 + c->GetSize();
    }
    if (mapChunk == nullptr || islandChunk == nullptr) return false;
    // The root found in the map chunk feeds both the collision assets and the road network, so the
    // map is loaded first.
    const UGroup* root = WCollisionAssets::LoadWorldMap(mapChunk);
    WCollisionAssets::Init(root, nullptr);
    WCollisionAssets::LoadIsland(islandChunk);
    DataFault fault;
    return WRoadNetwork::Init(root, fault) && WRoadNetwork::fValid;
}

void BM_IncNavPosition(benchmark::State& state) {
    if (!Open(1000)) {
        state.SkipWithError("no network");
        return;
    }
    const UMath::Vector3 east{1, 0, 0}, zero{0, 0, 0};
    auto nav = std::make_unique<WRoadNav>();
    nav->fNavType = WRoadNav::kTypeDirection;
    nav->SetCookieTrail(true);
    nav->InitAtPoint(UMath::Vector3{1, 0, 0}, east, false, 1.0f);
    for (auto _ : state) {
        nav->IncNavPosition(2.0f, zero, 0.0f, false); // 216 km/h at 30 ticks a second
        // The restart is timed too, but it is rare: the road is about 20 km long, some 10,000
        // steps of 2 m.
        if (nav->fDeadEnd) nav->InitAtPoint(UMath::Vector3{1, 0, 0}, east, false, 1.0f);
        benchmark::DoNotOptimize(nav->fPosition);
    }
}
BENCHMARK(BM_IncNavPosition);

void BM_InitAtPoint(benchmark::State& state) {
    const int segments = int(state.range(0));
    if (!Open(segments)) {
        state.SkipWithError("no network");
        return;
    }
    // The points cover the whole network: 2000 by 400 m for 1000 segments, 2000 by 4000 m for
    // 10000.
    const float width = kStep * kRowSegments, depth = 2.0f * kStep * float(segments / kRowSegments);
    // A fixed seed gives the same sequence of points on every run.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The 24 bits left after the shift fit a float exactly, so the result stays below 1.
        return float(seed >> 8) / float(1u << 24);
    };
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    for (auto _ : state) {
        // Braces evaluate from left to right, so x takes the first number and z the second.
        const UMath::Vector3 at{next() * width, 0, next() * depth};
        nav.InitAtPoint(at, UMath::Vector3{1, 0, 0}, false, 1.0f);
        benchmark::DoNotOptimize(nav.fSegmentInd);
    }
}
BENCHMARK(BM_InitAtPoint)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
