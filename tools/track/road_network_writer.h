// The road network writer: nodes, curved or straight segments, lane profiles
// and roads described in metres, quantised into the runtime's records and
// laid out as the 'RNgp' group of a world map; and the sample circuit's roads.
#pragma once
#include "tools/chunks/ugroup_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/track_builder.h"
#include "world/roads/road_format.h"

#include <string>
#include <vector>

namespace kltools {

struct RoadLaneDesc {
    unsigned mType = RoadFormat::kLaneTypeTraffic;
    float mWidth = 3.5f;  // metres
    float mOffset = 0.0f; // metres from the reference line, a magnitude
};
struct RoadProfileDesc {
    std::vector<RoadLaneDesc> mLanes; // lane 0 first (the left-most)
    int mBackwardLanes = 0;
};
struct RoadNodeDesc {
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f; // simulation space
    int mProfile = -1;
};
struct RoadSegmentDesc {
    int mNode0 = 0, mNode1 = 0;
    int mRoad = -1;
    uint16_t mFlags = 0; // RoadFormat::SegmentFlags from the data; kCurved is set by the writer
    // Unit directions: the start's from node 0 into the segment, the end's from
    // node 1 back into it; with their control lengths in metres. Zero
    // directions: straight towards the other node with a third of the chord.
    float mStartDir[3] = {0, 0, 0}, mEndDir[3] = {0, 0, 0};
    float mStartControl = -1.0f, mEndControl = -1.0f; // negative: a third of the chord
};
struct RoadDesc {
    uint16_t mSpeechId = 0;
};
struct RoadNetworkDesc {
    std::vector<RoadProfileDesc> mProfiles;
    std::vector<RoadNodeDesc> mNodes;
    std::vector<RoadSegmentDesc> mSegments;
    std::vector<RoadDesc> mRoads;
    uint16_t mIntersections = 0;
};

// The records as the runtime reads them; false with the fault in error when a
// value does not fit its field (a segment over 1000 m, more than 7 segments
// at a node, a lane offset past 100 m, ...).
struct RoadNetworkRecords {
    WRoadNetworkHeader mHeader{};
    std::vector<WRoadProfile> mProfiles;
    std::vector<WRoadNode> mNodes;
    std::vector<WRoadSegment> mSegments;
    std::vector<WRoad> mRoads;
};
bool BuildRoadNetworkRecords(const RoadNetworkDesc& desc, RoadNetworkRecords* out, std::string* error);
// The 'RNgp' group with its five arrays.
UGroupSpec RoadNetworkGroup(const RoadNetworkRecords& records);

// The sample circuit's roads: the loop through every centreline point cut into
// roads at its junctions, a shortcut across the infield joined by connectors
// at both ends, a dead-end spur and a one-way service road beside the back straight.
// With a side route (the disc's second track), the loop's first bend also has a
// shortcut along the chord of its inside from point 9 to point 11, and the
// loop between them becomes that shortcut's side route: both leave point 9
// and come back at point 11 across connectors, and a connector joins their
// ends at either junction.
RoadNetworkDesc CircuitRoadNetwork(const std::vector<CircuitPoint>& points, bool sideRoute = false);
// The sample's junctions: loop nodes (= centreline points) where the branches join.
struct CircuitRoadJunctions {
    int mSpur, mShortcutStart, mShortcutEnd, mServiceStart, mServiceEnd;
};
constexpr CircuitRoadJunctions kCircuitRoadJunctions{2, 6, 22, 25, 27};
// The side route's junctions (loop nodes): where it and its shortcut leave and rejoin.
struct CircuitSideRoute {
    int mLeave, mRejoin;
    float mLead; // metres from the junction to the first node of either way
};
constexpr CircuitSideRoute kCircuitSideRoute{9, 11, 5.0f};
// The spur's shape: a straight dead end off the loop's left side at its
// junction, running along simulation -x on the ground plane. Its roads, its
// race barrier, its section's outline and its collision (ground, side walls
// and the wall along the barrier line) are all laid from these.
struct CircuitSpurShape {
    float mEnd;       // metres from the junction to the spur road's last node
    float mBarrierAt; // metres from the junction to the barrier line across it
    float mHalfWidth; // metres either side of its centreline to its side walls
    float mRoadHalfWidth; // metres of the lanes either side (grass out to the walls)
};
constexpr CircuitSpurShape kCircuitSpur{40.0f, 32.0f, 6.0f, 5.5f};

// Files every segment under the grid cells its chord's bounds cover.
void AddRoadSegmentsToGrid(const GridMapSpec& map, const RoadNetworkRecords& records, std::vector<GridNodeSpec>& nodes);

} // namespace kltools
