// Road-network test fixtures: small networks written by the tools into a
// world map, their segments filed in the map's one island, opened as the
// world opens them.
#pragma once
#include "foundation/files/chunk_format.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/road_network_writer.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"
#include "world/roads/road_network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace roadtest {

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) inline unsigned char sMemory[512 * 1024];

inline kltools::RoadProfileDesc TwoLanes() { return kltools::RoadProfileDesc{{{1, 3.5f, 1.75f}, {1, 3.5f, 1.75f}}, 1}; }

inline kltools::RoadSegmentDesc Seg(int n0, int n1, uint16_t flags = 0, int road = -1) {
    kltools::RoadSegmentDesc s;
    s.mNode0 = n0, s.mNode1 = n1, s.mFlags = flags, s.mRoad = road;
    return s;
}

// Twenty cells of 50 starting at -500 reach +500 on both axes, so a test's roads should stay
// within that square. The single island spans the same 20 by 20 cells.
inline kltools::GridMapSpec Map() {
    kltools::GridMapSpec map;
    map.mOriginX = map.mOriginZ = -500.0f;
    map.mCellSize = 50.0f;
    map.mRows = map.mColumns = 20;
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, 20, 20}};
    return map;
}

class RoadFixture : public ::testing::Test {
protected:
    // Undoes Open in reverse: the roads go before the collision assets whose root they were
    // initialised from. GoogleTest runs it even when an assertion stopped Open halfway.
    void TearDown() override {
        WRoadNetwork::Shutdown();
        WCollisionAssets::Shutdown();
    }
    // The network in a world map, its segments filed in the map's one island.
    void Open(const kltools::RoadNetworkDesc& desc, kltools::GridMapSpec map = Map()) {
        // A failed ASSERT returns from Open alone; the calling test goes on unless it checks
        // HasFatalFailure.
        kltools::RoadNetworkRecords r;
        std::string error;
        ASSERT_TRUE(kltools::BuildRoadNetworkRecords(desc, &r, &error)) << error;
        // The group must be in the map before WriteWorldMapChunk runs. The map is a by-value
        // parameter, so the caller's copy stays as it was.
        map.mGroups.push_back(kltools::RoadNetworkGroup(r));
        kltools::GridIslandChunkSpec island;
        kltools::AddRoadSegmentsToGrid(map, r, island.mNodes);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, map);
        kltools::WriteIslandChunk(w, island);
        const std::vector<uint8_t> bytes = w.Take();
        ASSERT_LE(bytes.size(), sizeof sMemory);
        // All tests share this block, so the bytes of an earlier, perhaps longer, network are
        // cleared first. Opening again overwrites the previous network.
        std::memset(sMemory, 0, sizeof sMemory);
        std::memcpy(sMemory, bytes.data(), bytes.size());
        bChunk *mapChunk = nullptr, *islandChunk = nullptr;
        // Steps from chunk to chunk by the 8-byte header plus the payload: a chunk at 0 with size
        // 0x100 puts the next at 0x108. Other ids are passed over.
        for (size_t p = 0; p < bytes.size();) {
            bChunk* c = reinterpret_cast<bChunk*>(sMemory + p);
            if (c->GetID() == 0x3B800) mapChunk = c;
            if (c->GetID() == 0x3B802) islandChunk = c;
            p += 8 + c->GetSize();
        }
        ASSERT_TRUE(mapChunk && islandChunk);
        const UGroup* root = WCollisionAssets::LoadWorldMap(mapChunk);
        ASSERT_NE(root, nullptr);
        WCollisionAssets::Init(root, nullptr);
        WCollisionAssets::LoadIsland(islandChunk);
        ASSERT_NE(WGridMaker::Grid(), nullptr);
        DataFault fault;
        ASSERT_TRUE(WRoadNetwork::Init(root, fault)) << fault.mText;
        ASSERT_TRUE(WRoadNetwork::fValid);
    }
    static WRoadSegment& S(int i) { return WRoadNetwork::GetSegment(i); }
};

} // namespace roadtest
