// The race laid on a small road network: a point-to-point race's stretches
// along a straight chain of roads, and the roads past its finish and before
// its start marked as race route.
#include "gameplay/race/race_status.h"

#include "gameplay/race/race_parameters.h"

#include "world/roads/path_finder.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_test_support.h"

#include <gtest/gtest.h>

namespace {

using roadtest::Seg;

// Ten 100 m segments north from the origin, each drawn the way a race runs
// them: segment i from node i (z = 100 i) to node i + 1.
kltools::RoadNetworkDesc Chain() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    for (int i = 0; i <= 10; ++i) d.mNodes.push_back({0, 0, 100.0f * float(i), 0});
    for (int i = 0; i < 10; ++i) d.mSegments.push_back(Seg(i, i + 1, 0, 0));
    d.mRoads = {{}};
    return d;
}

class RaceRoute : public roadtest::RoadFixture {
protected:
    void SetUp() override {
        Open(Chain());
        mFinder = new PathFinder();
    }
    void TearDown() override {
        delete mFinder;
        mFinder = nullptr;
        RoadFixture::TearDown();
    }
    static bool OnRoute(int segment) { return (S(segment).mFlags & RoadFormat::kRace) != 0; }
    PathFinder* mFinder = nullptr;
};

// Start at z 110, checkpoints at 250 and 400, the finish at 550, all facing north.
const UMath::Vector3 kPoints[4] = {{0, 0, 110}, {0, 0, 250}, {0, 0, 400}, {0, 0, 550}};
const UMath::Vector3 kNorth[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};

TEST_F(RaceRoute, APointToPointRaceIsItsStretchesAndMarks300MetresPastTheFinishAnd30BeforeTheStart) {
    GRaceStatus status;
    status.DoDetermineRaceLength(2, kPoints, kNorth, false, 1);
    const GRaceRoute& r = status.GetRoute();
    ASSERT_EQ(r.mSegmentCount, 3);
    EXPECT_EQ(status.GetRouteStatus() & GRaceStatus::kRouteNoPath, 0) << "every stretch has a road path";
    EXPECT_NEAR(r.mSegmentLengths[0], 140.0f, 0.5f);
    EXPECT_NEAR(r.mSegmentLengths[1], 150.0f, 0.5f);
    EXPECT_NEAR(r.mSegmentLengths[2], 150.0f, 0.5f);
    EXPECT_FLOAT_EQ(status.GetRaceLength(), r.mSegmentLengths[0] + r.mSegmentLengths[1] + r.mSegmentLengths[2]);
    // 300 m on from 550 reach into segment 8 (800-900 m), not 9; 30 m back
    // from 110 reach into segment 0, which runs with the race.
    for (int s : {6, 7, 8}) {
        EXPECT_TRUE(OnRoute(s)) << s;
        EXPECT_NE(S(s).mFlags & RoadFormat::kRaceForward, 0) << s;
    }
    EXPECT_FALSE(OnRoute(9));
    EXPECT_TRUE(OnRoute(0));
    EXPECT_NE(S(0).mFlags & RoadFormat::kRaceForward, 0) << "driven backwards from the start, against the navigator";
    float d = -1.0f;
    EXPECT_TRUE(status.GetNodeRaceDistance(u16(S(0).mNodeIndex[0]), &d)) << "the node behind the start has a distance";
}

TEST_F(RaceRoute, AnExtensionStopsAtItsBudgetOrAtTheRouteAlreadyThere) {
    GRaceStatus status;
    // 120 steps from 550 enter segment 6 only.
    status.ExtendRaceRoute(4, kPoints, kNorth, true, 120, true);
    EXPECT_TRUE(OnRoute(6));
    EXPECT_FALSE(OnRoute(7));
    // Segment 8 already on the route: the extension ends where it meets it.
    WRoadNetwork::ResetRaceSegments();
    S(8).mFlags |= RoadFormat::kRace;
    status.ExtendRaceRoute(4, kPoints, kNorth, true, 420, true); // 420 would reach segment 9
    EXPECT_TRUE(OnRoute(6));
    EXPECT_TRUE(OnRoute(7));
    EXPECT_FALSE(OnRoute(9)) << "the extension went past the route";
    // Nothing when the point is off the network.
    WRoadNetwork::ResetRaceSegments();
    const UMath::Vector3 far[1] = {{5000, 0, 5000}};
    status.ExtendRaceRoute(1, far, kNorth, true, -1, false);
    for (int s = 0; s < 10; ++s) EXPECT_FALSE(OnRoute(s)) << s;
}

// A stretch with a shortcut: from node 1 (z 100) to node 2 (z 400) straight
// north on road 1, shortcut 0 (300 m), or round the detour of road 2 through
// nodes 4 and 5, 100 m east (500 m); road 0 leads in and out.
kltools::RoadNetworkDesc Shortcut() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    d.mNodes = {{0, 0, 0, 0}, {0, 0, 100, 0}, {0, 0, 400, 0}, {0, 0, 500, 0}, {100, 0, 100, 0}, {100, 0, 400, 0}};
    d.mSegments = {Seg(0, 1, 0, 0), Seg(1, 2, 0, 1), Seg(2, 3, 0, 0), Seg(1, 4, 0, 2), Seg(4, 5, 0, 2), Seg(5, 2, 0, 2)};
    d.mRoads.resize(3);
    return d;
}

class RaceShortcut : public RaceRoute {
protected:
    void SetUp() override {
        Open(Shortcut());
        WRoadNetwork::fRoads[1].mShortcut = 0;
        WRoadNetwork::MarkShortcuts();
        mFinder = new PathFinder();
    }
};

TEST_F(RaceShortcut, AStretchWithAShortcutIsTheWayWithoutItAndBothWaysHaveNodeDistances) {
    GRaceStatus status;
    const UMath::Vector3 points[2] = {{0, 0, 50}, {0, 0, 450}};
    status.DoDetermineRaceLength(0, points, kNorth, false, 1);
    ASSERT_EQ(status.GetRoute().mSegmentCount, 1);
    EXPECT_EQ(status.GetRouteStatus() & GRaceStatus::kRouteNoPath, 0);
    EXPECT_NEAR(status.GetRaceLength(), 600.0f, 1.0f) << "the way round the detour, not the 400 m through the shortcut";
    // Nodes of the shortcut's way and of the detour: 1 and 2 on both, 4 and 5 on the detour only.
    for (u16 node : {1, 2, 4, 5}) {
        float d = -1.0f;
        EXPECT_TRUE(status.GetNodeRaceDistance(node, &d)) << node;
    }
    float d4 = 0.0f, d5 = 0.0f;
    status.GetNodeRaceDistance(4, &d4);
    status.GetNodeRaceDistance(5, &d5);
    EXPECT_NEAR(d4, 150.0f, 1.0f);
    EXPECT_NEAR(d5, 450.0f, 1.0f);
}

// A wreck is placed on the road nearest the car, facing along the road (the
// perpendicular to the car's offset from it); on the road's line, and with no
// roads within reach, the direction is the cleared one.
TEST_F(RaceRoute, AWreckIsPlacedOnTheNearestRoadFacingAlongIt) {
    const struct {
        UMath::Vector3 car;
        UMath::Vector3 position, direction;
    } cases[] = {
        {{6, 0, 150}, {0, 0, 150}, {0, 0, 1}},  // east of the road: along it, north
        {{-4, 0, 420}, {0, 0, 420}, {0, 0, -1}}, // west of it: south
        {{0, 0, 250}, {0, 0, 250}, {0, 0, 1}},   // on its line
    };
    for (const auto& c : cases) {
        UMath::Vector3 p, d;
        GRace::CrashPlaceAt(c.car, p, d);
        EXPECT_NEAR(p.x, c.position.x, 0.05f) << c.car.x << " " << c.car.z;
        EXPECT_NEAR(p.z, c.position.z, 0.05f) << c.car.x << " " << c.car.z;
        EXPECT_NEAR(d.x, c.direction.x, 1e-3f) << c.car.x << " " << c.car.z;
        EXPECT_NEAR(d.y, c.direction.y, 1e-3f) << c.car.x << " " << c.car.z;
        EXPECT_NEAR(d.z, c.direction.z, 1e-3f) << c.car.x << " " << c.car.z;
    }
    UMath::Vector3 p, d;
    GRace::CrashPlaceAt({500, 0, 150}, p, d); // beyond the search's 160 m
    EXPECT_EQ(p.x, 500.0f) << "off the roads the car's own place";
    EXPECT_EQ(d.z, 1.0f);
}

// A fork: road 0 comes north into junction node 1, where the end piece of a
// shortcut's road 1 leaves for node 2 and a connector leads across to node
// 3, the start of road 2 (reversed: the end piece is drawn from node 2 back
// to the junction). The race marks are set by hand, as a race would leave them.
kltools::RoadNetworkDesc Fork(bool reversed) {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    d.mNodes = {{0, 0, 0, 0}, {0, 0, 100, 0}, {-20, 0, 200, 0}, {10, 0, 110, 0}, {10, 0, 200, 0}};
    d.mSegments = {Seg(0, 1, 0, 0), reversed ? Seg(2, 1, RoadFormat::kBranchEnd, 1) : Seg(1, 2, RoadFormat::kBranchEnd, 1),
                   Seg(1, 3, RoadFormat::kConnector), Seg(3, 4, RoadFormat::kSideRoute | RoadFormat::kBranchEnd, 2)};
    d.mRoads.resize(3);
    return d;
}

class SideRoutes : public roadtest::RoadFixture {
protected:
    static constexpr u16 kRace = RoadFormat::kRace, kForward = RoadFormat::kRaceForward,
                         kShortcut = RoadFormat::kShortcut, kSide = RoadFormat::kSideRoute,
                         kBranch = RoadFormat::kBranchEnd;
    static WRoadSegment& S(int i) { return WRoadNetwork::GetSegment(i); }
    GRaceParameters mRace{0x51DE0001u, nullptr};
};

TEST_F(SideRoutes, AShortcutsJunctionGivesItsSideRoute) {
    // Segment 1's flags (the shortcut's end piece, shortcut 4 unless given),
    // segment 3's (the road across the connector), and the side route found.
    const struct {
        const char* what;
        bool reversed;
        u16 piece, across;
        int number;
        short sideRoute;
    } cases[] = {
        {"across the connector, entered by the race", false, kRace | kShortcut | kBranch | kForward, kRace | kSide | kBranch | kForward, 4, 2},
        {"drawn against the race, the junction its second node", true, kRace | kShortcut | kBranch, kRace | kSide | kBranch | kForward, 4, 2},
        {"drawn against the race but marked forward: its first node is no junction", true, kRace | kShortcut | kBranch | kForward, kRace | kSide | kForward, 4, -1},
        {"the road across is left by the race there", false, kRace | kShortcut | kBranch | kForward, kRace | kSide, 4, -1},
        {"the road across is off the race", false, kRace | kShortcut | kBranch | kForward, kSide | kForward, 4, -1},
        {"the road across is no side route", false, kRace | kShortcut | kBranch | kForward, kRace | kForward, 4, -1},
        {"the end piece is itself the side route", false, kRace | kShortcut | kBranch | kForward | kSide, kRace | kForward, 4, 1},
        {"no branch mark", false, kRace | kShortcut | kForward, kRace | kSide | kForward, 4, -1},
        {"the shortcut off the race", false, kShortcut | kBranch | kForward, kRace | kSide | kForward, 4, -1},
        {"shortcut 31, the last with a table entry", false, kRace | kShortcut | kBranch | kForward, kRace | kSide | kForward, 31, 2},
        {"shortcut 32 has none", false, kRace | kShortcut | kBranch | kForward, kRace | kSide | kForward, 32, -1},
    };
    for (const auto& c : cases) {
        Open(Fork(c.reversed));
        GRaceStatus status;
        status.SetRaceParameters(&mRace);
        WRoadNetwork::fRoads[1].mShortcut = u8(c.number);
        S(1).mFlags = u16((S(1).mFlags & ~(kBranch | kSide)) | c.piece);
        S(3).mFlags = u16((S(3).mFlags & ~(kBranch | kSide)) | c.across);
        status.ResetRuntimeShortcutData();
        status.ResolveRuntimeShortcutData();
        const int n = c.number < GRaceStatus::kMaxShortcuts ? c.number : 4;
        EXPECT_EQ(status.GetSideRoute(n), c.sideRoute) << c.what;
        if (c.sideRoute >= 0) {
            EXPECT_EQ(status.GetSideRouteShortcutNumber(c.sideRoute), c.number) << c.what;
        }
        status.SetRaceParameters(nullptr);
        WRoadNetwork::Shutdown();
        WCollisionAssets::Shutdown();
    }
}

TEST_F(SideRoutes, WithoutACurrentRaceNothingIsResolvedAndUnknownRoadsAnswerNone) {
    Open(Fork(false));
    GRaceStatus status;
    WRoadNetwork::fRoads[1].mShortcut = 4;
    S(1).mFlags |= kRace | kShortcut | kForward;
    S(3).mFlags |= kRace | kForward;
    status.ResolveRuntimeShortcutData();
    EXPECT_EQ(status.GetSideRoute(4), -1) << "no race parameters";
    status.SetRaceParameters(&mRace);
    status.ResolveRuntimeShortcutData();
    ASSERT_EQ(status.GetSideRoute(4), 2);
    EXPECT_EQ(status.GetSideRouteShortcutNumber(2), 4);
    EXPECT_EQ(status.GetSideRouteShortcutNumber(-1), 255) << "road -1, though the other table entries are -1";
    EXPECT_EQ(status.GetSideRouteShortcutNumber(0), 255) << "a road that is no side route";
    EXPECT_EQ(status.GetSideRouteShortcutNumber(-2), 255);
    EXPECT_EQ(status.GetShortcutPair(4), 255) << "no crosscut, no pair";
    status.ResetRuntimeShortcutData();
    EXPECT_EQ(status.GetSideRoute(4), -1);
    EXPECT_EQ(status.GetSideRouteShortcutNumber(2), 255);
    status.SetRaceParameters(nullptr);
}

// Two side routes side by side: road 0 north from junction node 0 (shortcut
// 3's side route), road 1 south from node 3 into junction node 2 and on east
// to node 5 (shortcut 5's), a connector between the two junctions; road 2
// leads into node 0. Each road's end piece at its junction is its own side
// route, so the table is filled by that rule alone.
kltools::RoadNetworkDesc Crosscut() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    d.mNodes = {{0, 0, 0, 0}, {0, 0, 100, 0}, {10, 0, 0, 0}, {10, 0, 100, 0}, {-20, 0, -50, 0}, {60, 0, 0, 0}};
    const u16 side = RoadFormat::kSideRoute | RoadFormat::kBranchEnd;
    d.mSegments = {Seg(0, 1, side, 0), Seg(3, 2, side, 1), Seg(0, 2, RoadFormat::kConnector), Seg(4, 0, 0, 2),
                   Seg(2, 5, side, 1)};
    d.mRoads.resize(3);
    return d;
}

TEST_F(SideRoutes, SideRoutesAcrossACrosscutPairTheirShortcuts) {
    Open(Crosscut());
    GRaceStatus status;
    status.SetRaceParameters(&mRace);
    // Road 0 run by the race north from node 0; road 1 from node 3 into node 2 and on to node 5.
    for (int s : {0, 1, 4}) S(s).mFlags |= kRace | kForward | kShortcut;
    WRoadNetwork::fRoads[0].mShortcut = 3;
    WRoadNetwork::fRoads[1].mShortcut = 5;
    status.ResolveRuntimeShortcutData();
    ASSERT_EQ(status.GetSideRoute(3), 0);
    ASSERT_EQ(status.GetSideRoute(5), 1);
    status.LinkSideRoutes();
    // Node 0's through road (0) is entered there by the race, node 2's (the
    // piece 3-2 of road 1) is left there: the two run side by side the same way.
    EXPECT_EQ(status.GetShortcutPair(3), 5);
    EXPECT_EQ(status.GetShortcutPair(5), 3);
    // Run the same way at both junctions, they are no crosscut.
    status.ResetRuntimeShortcutData();
    S(1).mFlags &= u16(~kForward);
    status.ResolveRuntimeShortcutData();
    status.LinkSideRoutes();
    EXPECT_EQ(status.GetShortcutPair(3), 255);
    status.SetRaceParameters(nullptr);
}

} // namespace
