// The road network over world maps written by the tools: the sample circuit's
// roads, a small junction fixture for the lookups and curves, and corrupt
// groups that must be refused whole.
#include "world/roads/road_network.h"

#include "foundation/files/chunk_format.h"
#include "foundation/files/ugroup.h"
#include "foundation/math/uspline.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/road_network_writer.h"
#include "tools/track/track_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using UMath::Vector3;

namespace {

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) unsigned char sMemory[64 * 1024];

// The map chunk written at the start of sMemory and resolved in place.
const UGroup* PlaceMap(const kltools::RoadNetworkRecords& records) {
    kltools::GridMapSpec map;
    map.mCellSize = 100.0f;
    map.mRows = map.mColumns = 1;
    map.mGroups.push_back(kltools::RoadNetworkGroup(records));
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, map);
    const std::vector<uint8_t> bytes = w.Take();
    EXPECT_LE(bytes.size(), sizeof sMemory);
    std::memset(sMemory, 0, sizeof sMemory);
    std::memcpy(sMemory, bytes.data(), bytes.size());
    // The writer aligns the map's payload with a padding chunk; find the map.
    size_t p = 0;
    while (p < bytes.size()) {
        bChunk* c = reinterpret_cast<bChunk*>(sMemory + p);
        if (c->GetID() == 0x3B800) {
            DataFault fault;
            const UGroup* root = UGroupResolveChunkTree(c, fault);
            EXPECT_NE(root, nullptr) << fault.mText;
            return root;
        }
        p += 8 + c->GetSize();
    }
    ADD_FAILURE() << "no map chunk";
    return nullptr;
}

kltools::RoadNetworkRecords Records(const kltools::RoadNetworkDesc& desc) {
    kltools::RoadNetworkRecords r;
    std::string error;
    EXPECT_TRUE(kltools::BuildRoadNetworkRecords(desc, &r, &error)) << error;
    return r;
}

// A junction: the through road N0 - N1 - N2 - N5 (straight, then curved, then
// into a profile without traffic lanes), a connector N1 - N3 to the right to a
// node without traffic lanes and a side road N1 - N4 to the left whose far end
// has no profile.
enum { N0, N1, N2, N3, N4, N5 };
enum { S0, S1, S2, S3, S4 };
kltools::RoadNetworkDesc Junction() {
    kltools::RoadNetworkDesc d;
    kltools::RoadProfileDesc two;
    two.mBackwardLanes = 1;
    two.mLanes = {{1, 3.5f, 1.75f}, {1, 3.5f, 1.75f}};
    kltools::RoadProfileDesc parking; // no traffic lanes at all
    parking.mBackwardLanes = 1;
    parking.mLanes = {{2, 2.5f, 1.25f}, {2, 2.5f, 1.25f}};
    d.mProfiles = {two, parking, parking};
    d.mNodes = {{0, 0, 0, 0}, {0, 0, 50, 0}, {0, 0, 100, 0}, {30, 0, 50, 2}, {-30, 0, 50, -1}, {0, 0, 150, 1}};
    d.mRoads = {{1}, {2}};
    kltools::RoadSegmentDesc s;
    s.mNode0 = N0, s.mNode1 = N1, s.mRoad = 0;
    d.mSegments.push_back(s);
    s = {};
    s.mNode0 = N1, s.mNode1 = N2, s.mRoad = 0;
    s.mStartDir[0] = 0.6f, s.mStartDir[2] = 0.8f; // bends right, then back
    s.mEndDir[0] = 0.6f, s.mEndDir[2] = -0.8f;
    s.mStartControl = s.mEndControl = 20.0f;
    d.mSegments.push_back(s);
    s = {};
    s.mNode0 = N1, s.mNode1 = N3, s.mFlags = RoadFormat::kConnector;
    d.mSegments.push_back(s);
    s = {};
    s.mNode0 = N1, s.mNode1 = N4, s.mRoad = 1;
    d.mSegments.push_back(s);
    s = {};
    s.mNode0 = N2, s.mNode1 = N5, s.mRoad = 0;
    d.mSegments.push_back(s);
    return d;
}

class RoadNetwork : public ::testing::Test {
protected:
    void TearDown() override { WRoadNetwork::Shutdown(); }
    void Open(const kltools::RoadNetworkRecords& r) {
        const UGroup* map = PlaceMap(r);
        ASSERT_NE(map, nullptr);
        DataFault fault;
        ASSERT_TRUE(WRoadNetwork::Init(map, fault)) << fault.mText;
        ASSERT_TRUE(WRoadNetwork::fValid);
    }
    static const WRoadNode& Node(int i) { return WRoadNetwork::GetNode(i); }
    static WRoadSegment& Seg(int i) { return WRoadNetwork::GetSegment(i); }
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(RoadNetwork, TheSampleCircuitsRoadsDecodeToTheBuildersValues) {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &built, &error)) << error;
    const kltools::RoadNetworkDesc desc = kltools::CircuitRoadNetwork(built.mPoints);
    const kltools::RoadNetworkRecords records = Records(desc);
    Open(records);
    EXPECT_EQ(WRoadNetwork::fNumNodes, int(desc.mNodes.size()));
    EXPECT_EQ(WRoadNetwork::fNumSegments, int(desc.mSegments.size()));
    EXPECT_EQ(WRoadNetwork::fNumProfiles, int(desc.mProfiles.size()));
    EXPECT_EQ(WRoadNetwork::fNumRoads, int(desc.mRoads.size()));
    EXPECT_FALSE(WRoadNetwork::fValidRaceFilter);
    // Every segment's curve starts and ends on its nodes, and its stored
    // length is the builder's to one unit of the field.
    USpline spline;
    for (int i = 0; i < WRoadNetwork::fNumSegments; ++i) {
        const WRoadSegment& s = Seg(i);
        Vector3 p0, p1, at0, at1;
        WRoadNetwork::GetSegmentEndPoints(s, p0, p1);
        WRoadNetwork::GetPointOnSegment(s, 0.0f, at0);
        WRoadNetwork::GetPointOnSegment(s, 1.0f, at1);
        ExpectNear(at0, p0, 1e-3f);
        ExpectNear(at1, p1, 1e-3f);
        EXPECT_NEAR(s.GetLength(), float(records.mSegments[size_t(i)].mLength) * RoadFormat::kSegmentLengthUnit,
                    RoadFormat::kSegmentLengthUnit);
        EXPECT_GT(s.GetLength(), 0.99f * std::hypot(p1.x - p0.x, p1.z - p0.z));
    }
    // The loop's nodes are the centreline points; lanes of the described width.
    for (size_t i = 0; i < built.mPoints.size(); ++i) {
        EXPECT_FLOAT_EQ(Node(int(i)).mPosition[0], built.mPoints[i].mX);
        EXPECT_FLOAT_EQ(Node(int(i)).mPosition[2], built.mPoints[i].mZ);
        const WRoadProfile& p = WRoadNetwork::GetProfile(Node(int(i)).mProfileIndex);
        float width = 0.0f;
        for (int k = 0; k < p.mNumLanes; ++k) width += p.GetLaneWidth(k);
        EXPECT_NEAR(width, built.mPoints[i].mWidth, 4 * RoadFormat::kLaneUnit);
    }
    // The junctions are decision nodes; the spur ends in a node of one segment;
    // the service road is one-way.
    const kltools::CircuitRoadJunctions& j = kltools::kCircuitRoadJunctions;
    for (int n : {j.mSpur, j.mShortcutStart, j.mShortcutEnd, j.mServiceStart, j.mServiceEnd})
        EXPECT_TRUE(WRoadNetwork::IsDecisionNode(&Node(n))) << n;
    EXPECT_FALSE(WRoadNetwork::IsDecisionNode(&Node(j.mSpur + 1)));
    int deadEnds = 0, oneWay = 0;
    for (int i = 0; i < WRoadNetwork::fNumNodes; ++i) deadEnds += Node(i).mNumSegments == 1;
    for (int i = 0; i < WRoadNetwork::fNumSegments; ++i) oneWay += Seg(i).IsOneWay();
    EXPECT_EQ(deadEnds, 1);
    EXPECT_EQ(oneWay, 4);
    // Shortcut numbers wait for a race.
    for (int i = 0; i < WRoadNetwork::fNumRoads; ++i) EXPECT_EQ(WRoadNetwork::fRoads[i].mShortcut, RoadFormat::kNoShortcut);
}

// The test disc's side route: the first bend's two loop segments are a road
// of their own, flagged side route with branch ends; it and the shortcut
// along the chord each start and end at a node of three segments, joined to
// the loop's junctions and to each other by connectors, so that the route
// search and the race's junction rules meet road ends, not connectors.
TEST_F(RoadNetwork, TheSideRouteVariantJoinsItsRoadEndsAcrossConnectors) {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &built, &error)) << error;
    const size_t plain = kltools::CircuitRoadNetwork(built.mPoints).mSegments.size();
    Open(Records(kltools::CircuitRoadNetwork(built.mPoints, true)));
    const kltools::CircuitSideRoute& side = kltools::kCircuitSideRoute;
    ASSERT_EQ(WRoadNetwork::fNumSegments, int(plain) + 8) << "two shortcut pieces and six connectors";
    const int road = Seg(side.mLeave).mRoadIndex;
    for (int i = side.mLeave; i < side.mRejoin; ++i) {
        EXPECT_EQ(Seg(i).mRoadIndex, road) << i;
        EXPECT_EQ(Seg(i).mFlags & (RoadFormat::kSideRoute | RoadFormat::kBranchEnd),
                  RoadFormat::kSideRoute | RoadFormat::kBranchEnd) << i;
    }
    EXPECT_NE(Seg(side.mLeave - 1).mRoadIndex, road);
    EXPECT_NE(Seg(side.mRejoin).mRoadIndex, road);
    EXPECT_NE(Seg(side.mLeave - 1).mRoadIndex, Seg(side.mRejoin).mRoadIndex) << "the loop's stretches either side are roads apart";
    // Every branch end of the bend meets three segments at its far end from
    // the other piece; every connector added runs between such nodes or a loop junction.
    int ends = 0;
    for (int i = int(plain); i < WRoadNetwork::fNumSegments; ++i) {
        const WRoadSegment& s = Seg(i);
        if (s.IsConnector()) {
            for (int k = 0; k < 2; ++k) EXPECT_GE(Node(s.mNodeIndex[k]).mNumSegments, 3) << i;
            continue;
        }
        EXPECT_EQ(s.mFlags & (RoadFormat::kBranchEnd | RoadFormat::kSideRoute), RoadFormat::kBranchEnd) << i;
        ++ends;
    }
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(Node(Seg(side.mLeave).mNodeIndex[0]).mNumSegments, 3);
    EXPECT_EQ(Node(Seg(side.mRejoin - 1).mNodeIndex[1]).mNumSegments, 3);
    EXPECT_EQ(WRoadNetwork::GetNextDriveSegment(Node(Seg(side.mLeave).mNodeIndex[0]), -1), &Seg(side.mLeave))
        << "the side route is the through road where it starts";
}

TEST_F(RoadNetwork, InitRunsOnceAndShutdownForgetsTheInstance) {
    Open(Records(Junction()));
    const WRoadNetwork* first = WRoadNetwork::fgRoadNetwork;
    DataFault fault;
    EXPECT_TRUE(WRoadNetwork::Init(nullptr, fault)); // a second Init changes nothing
    EXPECT_EQ(WRoadNetwork::fgRoadNetwork, first);
    EXPECT_TRUE(WRoadNetwork::fValid);
    EXPECT_EQ(WRoadNetwork::fNumSegments, 5);
    WRoadNetwork::Shutdown();
    EXPECT_EQ(WRoadNetwork::fgRoadNetwork, nullptr);
}

TEST_F(RoadNetwork, MapsWithoutRoadsGiveAnEmptyNetwork) {
    DataFault fault;
    EXPECT_TRUE(WRoadNetwork::Init(nullptr, fault));
    EXPECT_FALSE(WRoadNetwork::fValid);
    EXPECT_EQ(WRoadNetwork::fNumNodes + WRoadNetwork::fNumSegments + WRoadNetwork::fNumRoads, 0);
    WRoadNetwork::Shutdown();

    // A map without the road group.
    kltools::GridMapSpec map;
    map.mCellSize = 100.0f;
    map.mRows = map.mColumns = 1;
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, map);
    const std::vector<uint8_t> bytes = w.Take();
    std::memcpy(sMemory, bytes.data(), bytes.size());
    bChunk* c = reinterpret_cast<bChunk*>(sMemory);
    while (c->GetID() != 0x3B800) c = reinterpret_cast<bChunk*>(reinterpret_cast<unsigned char*>(c) + 8 + c->GetSize());
    const UGroup* root = UGroupResolveChunkTree(c, fault);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(WRoadNetwork::Init(root, fault));
    EXPECT_FALSE(WRoadNetwork::fValid);
    EXPECT_EQ(WRoadNetwork::fNumNodes, 0);
    WRoadNetwork::Shutdown();

    // A header of no nodes: no tables are read, nothing is resolved over them.
    kltools::RoadNetworkRecords r = Records(Junction());
    r.mHeader.mNumNodes = 0;
    r.mNodes.clear();
    r.mSegments.clear(); // the tables the header still counts are absent
    r.mProfiles.clear();
    EXPECT_TRUE(WRoadNetwork::Init(PlaceMap(r), fault)) << fault.mText;
    EXPECT_FALSE(WRoadNetwork::fValid);
    EXPECT_EQ(WRoadNetwork::fSegments, nullptr);
    EXPECT_EQ(WRoadNetwork::fNumSegments, 0); // no count of a table that isn't there
}

TEST_F(RoadNetwork, CorruptGroupsAreRefusedWholeWithTheirFault) {
    struct Case {
        const char* mName;
        std::function<void(kltools::RoadNetworkRecords&)> mBreak;
        const char* mFault;
    };
    const Case cases[] = {
        {"segment past the header's count", [](auto& r) { r.mNodes[N1].mSegmentIndex[0] = 9; }, "names segment 9 of 5"},
        {"node past the header's count", [](auto& r) { r.mSegments[S2].mNodeIndex[1] = 40; }, "joins nodes 1 and 40"},
        {"profile past the count", [](auto& r) { r.mNodes[N2].mProfileIndex = 3; }, "names profile 3 of 3"},
        {"road past the count", [](auto& r) { r.mSegments[S3].mRoadIndex = 2; }, "names road 2 of 2"},
        {"eight segments at a node", [](auto& r) { r.mNodes[N0].mNumSegments = 8; }, "at most 7"},
        {"sixteen lanes", [](auto& r) { r.mProfiles[0].mNumLanes = 16; }, "16 lanes"},
        {"a node naming another", [](auto& r) { r.mNodes[N3].mIndex = 2; }, "node 3 calls itself 2"},
        {"too many segments for a cookie", [](auto& r) { r.mHeader.mNumSegments = 40000; }, "at most 32767"},
        {"more nodes than the table holds", [](auto& r) { r.mHeader.mNumNodes = 200; }, "'RNnd' table of 200 records"},
        {"a missing table", [](auto& r) { r.mRoads.clear(); }, "no 'RNrd' table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        kltools::RoadNetworkRecords r = Records(Junction());
        c.mBreak(r);
        DataFault fault;
        EXPECT_FALSE(WRoadNetwork::Init(PlaceMap(r), fault));
        EXPECT_NE(std::string(fault.mText).find(c.mFault), std::string::npos) << fault.mText;
        EXPECT_GT(fault.mOffset, 0u);
        EXPECT_FALSE(WRoadNetwork::fValid);
        EXPECT_EQ(WRoadNetwork::fNodes, nullptr);
        EXPECT_EQ(WRoadNetwork::fNumSegments, 0);
        WRoadNetwork::Shutdown();
    }
    // Tables sharing bytes: the segments, written in place, would rewrite
    // nodes after they were checked.
    {
        const UGroup* map = PlaceMap(Records(Junction()));
        const UGroup* group = map->GroupLocateTag(RoadFormat::kTagGroup);
        auto* segments = const_cast<UData*>(group->DataLocateTag(RoadFormat::kTagSegments));
        segments->mLocation = group->DataLocateTag(RoadFormat::kTagNodes)->mLocation;
        DataFault fault;
        EXPECT_FALSE(WRoadNetwork::Init(map, fault));
        EXPECT_STREQ(fault.mText, "the 'RNnd' and 'RNsg' tables share bytes");
        EXPECT_EQ(WRoadNetwork::fNodes, nullptr);
        WRoadNetwork::Shutdown();
    }
    // A road group without its header is no network.
    kltools::GridMapSpec map;
    map.mCellSize = 100.0f;
    map.mRows = map.mColumns = 1;
    kltools::UGroupSpec group = kltools::RoadNetworkGroup(Records(Junction()));
    group.mData.erase(group.mData.begin());
    map.mGroups.push_back(group);
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, map);
    const std::vector<uint8_t> bytes = w.Take();
    std::memcpy(sMemory, bytes.data(), bytes.size());
    bChunk* c = reinterpret_cast<bChunk*>(sMemory);
    while (c->GetID() != 0x3B800) c = reinterpret_cast<bChunk*>(reinterpret_cast<unsigned char*>(c) + 8 + c->GetSize());
    DataFault fault;
    EXPECT_FALSE(WRoadNetwork::Init(UGroupResolveChunkTree(c, fault), fault));
    EXPECT_STREQ(fault.mText, "the road group has no 'RNhd' header");
}

TEST_F(RoadNetwork, GraphLookups) {
    Open(Records(Junction()));
    EXPECT_EQ(&WRoadNetwork::GetSegmentOppNode(Seg(S0), Node(N0)), &Node(N1));
    EXPECT_EQ(&WRoadNetwork::GetSegmentOppNode(Seg(S0), Node(N1)), &Node(N0));
    EXPECT_EQ(&WRoadNetwork::GetSegmentOppNode(Seg(S0), Node(N5)), &Node(N0)); // neither end: node 0
    const WRoadProfile* profiles[2];
    EXPECT_TRUE(WRoadNetwork::GetSegmentProfiles(Seg(S0), profiles));
    EXPECT_FALSE(WRoadNetwork::GetSegmentProfiles(Seg(S3), profiles)); // N4 has none
    EXPECT_EQ(profiles[0], &WRoadNetwork::fInvalidProfile);
    EXPECT_EQ(profiles[1], &WRoadNetwork::fInvalidProfile);
    EXPECT_EQ(&WRoadNetwork::GetSegmentProfile(Seg(S3), 1), &WRoadNetwork::fInvalidProfile);
    // Through roads skip connectors and the segment arrived on.
    EXPECT_EQ(WRoadNetwork::GetNextDriveSegment(Node(N1), S0), &Seg(S1));
    EXPECT_EQ(WRoadNetwork::GetNextDriveSegment(Node(N1), -1), &Seg(S0));
    EXPECT_EQ(GetAttachedDirectionalSegment(Node(N1), S1), &Seg(S0));
    EXPECT_EQ(WRoadNetwork::GetNextDriveSegment(Node(N3), -1), nullptr); // only a connector there
    EXPECT_FALSE(WRoadNetwork::IsDecisionNode(nullptr));
    EXPECT_TRUE(WRoadNetwork::IsDecisionNode(&Node(N1)));
    EXPECT_FALSE(WRoadNetwork::IsDecisionNode(&Node(N0)));
    EXPECT_TRUE(Node(N1).IsSegment(S3));
    EXPECT_FALSE(Node(N1).IsSegment(S4));
}

TEST_F(RoadNetwork, PointsOnSegments) {
    Open(Records(Junction()));
    Vector3 a, b;
    // Clamped on the segment; the five-argument form extrapolates a straight one.
    WRoadNetwork::GetPointOnSegment(Seg(S0), 1.5f, a);
    WRoadNetwork::GetPointOnSegment(Seg(S0), 1.0f, b);
    ExpectNear(a, b, 0.0f);
    WRoadNetwork::GetPointOnSegment(Vector3{0, 0, 0}, Vector3{0, 0, 50}, Seg(S0), 1.5f, a);
    ExpectNear(a, Vector3{0, 0, 75}, 1e-4f);
    // The curved piece bulges right of its chord and leaves along its start direction.
    WRoadNetwork::GetPointOnSegment(Seg(S1), 0.5f, a);
    EXPECT_GT(a.x, 5.0f);
    Vector3 vec;
    WRoadNetwork::GetPointAndVecOnSegment(Seg(S1), 0.0f, a, vec);
    EXPECT_NEAR(vec.x, 0.6f, 0.01f);
    EXPECT_NEAR(vec.z, 0.8f, 0.01f);
    Vector3 right;
    Seg(S1).GetStartRightVec(right);
    EXPECT_GT(right.x, 0.7f); // right of a road heading +z is +x
    // A curve with both controls of length 0 is the chord, walked non-uniformly.
    WRoadSegment flat = Seg(S1);
    flat.mStartControlLength = flat.mEndControlLength = 0;
    WRoadNetwork::GetPointOnSegment(flat, 0.25f, a);
    EXPECT_NEAR(a.x, 0.0f, 1e-5f);
    EXPECT_NEAR(a.z, 50.0f + 50.0f * (3 * 0.25f * 0.25f * 0.75f + 0.25f * 0.25f * 0.25f), 1e-3f);
    // Closest points on a line: clamped ends are exact, and a zero chord sits at a.
    Vector3 closest;
    EXPECT_EQ(WRoadNetwork::GetLinePointIntersect({0, 0, 0}, {0, 0, 10}, {1, 0, 12}, closest, true), 1.0f);
    ExpectNear(closest, Vector3{0, 0, 10}, 0.0f);
    EXPECT_EQ(WRoadNetwork::GetLinePointIntersect({0, 0, 0}, {0, 0, 10}, {1, 0, -3}, closest, true), 0.0f);
    ExpectNear(closest, Vector3{0, 0, 0}, 0.0f);
    EXPECT_NEAR(WRoadNetwork::GetLinePointIntersect({0, 0, 0}, {0, 0, 10}, {1, 0, 15}, closest, false), 1.5f, 1e-5f);
    EXPECT_EQ(WRoadNetwork::GetLinePointIntersect({2, 0, 2}, {2, 0, 2}, {5, 0, 5}, closest, true), 0.0f);
    ExpectNear(closest, Vector3{2, 0, 2}, 0.0f);
    EXPECT_EQ(WRoadNetwork::GetLinePointIntersect({2, 0, 2}, {4, 0, 2}, {2, 0, 2}, closest, false), 0.0f);
    // Refining along the curve gets closer than the chord's answer.
    const Vector3 probe{8.0f, 0.0f, 75.0f};
    float t = WRoadNetwork::GetSegmentPointIntersect(Seg(S1), probe, closest, true);
    const float chordDistance = std::hypot(probe.x - closest.x, probe.z - closest.z);
    WRoadNetwork::GetPointOnSegment(Seg(S1), t, closest);
    const float refined = WRoadNetwork::FindClosestOnSpline(probe, closest, t, 0.5f, S1);
    EXPECT_LT(refined, chordDistance);
    EXPECT_GT(t, 0.0f);
    EXPECT_LT(t, 1.0f);
}

TEST_F(RoadNetwork, LaneQueries) {
    Open(Records(Junction()));
    const WRoadProfile& two = WRoadNetwork::GetProfile(0);
    EXPECT_LT(two.GetRelativeLaneOffset(0, false), 0.0f);
    EXPECT_GT(two.GetRelativeLaneOffset(1, false), 0.0f);
    EXPECT_NEAR(two.GetRelativeLaneOffset(1, false), 1.75f, RoadFormat::kLaneUnit);
    EXPECT_NEAR(two.GetLaneWidth(0), 3.5f, RoadFormat::kLaneUnit);
    EXPECT_EQ(two.GetNthTrafficLane(0, true), 1);
    EXPECT_EQ(two.GetNthTrafficLane(5, true), 1); // a surplus falls back to the last one
    EXPECT_EQ(two.GetNthTrafficLane(0, false), 0);
    const WRoadProfile& parking = WRoadNetwork::GetProfile(1);
    EXPECT_EQ(parking.GetNumTrafficLanes(true), 0);
    EXPECT_EQ(parking.GetNthTrafficLane(0, true), parking.GetMiddleZone(false));
    EXPECT_EQ(parking.GetNthTrafficLaneFromCurb(0, false), parking.GetMiddleZone(true));
    // Arriving at N1 from N0: of the others only N2 (ahead) has traffic lanes;
    // N3's are parking lanes and N4 has no profile.
    EXPECT_EQ(WRoadNetwork::GetRightMostTrafficEntrance(N1, S0), S1);
    EXPECT_EQ(WRoadNetwork::GetRightMostTrafficEntrance(N0, S0), -1); // no junction
}

} // namespace
