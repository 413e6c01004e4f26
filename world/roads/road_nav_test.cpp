// Road navigators over small networks written by the tools and filed in a
// world grid (a chain of straights ending in a dead end, a junction of
// connectors, narrow and lane-less profiles) and over the sample circuit.
#include "world/roads/road_nav.h"

#include "foundation/files/chunk_format.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/road_network_writer.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"
#include "world/roads/road_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using UMath::Vector3;

namespace {

using roadtest::Seg;
using roadtest::TwoLanes;
using Nav = roadtest::RoadFixture;

// Four 100 m straights north from the origin; both ends are dead ends.
kltools::RoadNetworkDesc Chain() {
    kltools::RoadNetworkDesc d;
    // Every node below names profile 0 as its last value, so this one two-lane profile serves the
    // whole chain.
    d.mProfiles = {TwoLanes()};
    // Five nodes bound four segments. Node i lies at z = 100 * i, so segment i runs from 100 * i
    // to 100 * (i + 1), and parameter 0.25 on segment 0 is z = 25.
    for (int i = 0; i < 5; ++i) d.mNodes.push_back({0, 0, 100.0f * float(i), 0});
    for (int i = 0; i < 4; ++i) d.mSegments.push_back(Seg(i, i + 1));
    return d;
}

// A road north into J (0, 0, 100) that ends there; connectors on to three
// roads: left (west), straight on (north, closed to traffic) and right (east,
// drawn towards the junction).
enum { J = 1, JL = 2, JS = 3, JR = 4, FL = 5, FS = 6, FR = 7 };
// These values are used as segment indices, so their order must match the order in which
// NavJunction lists its segments.
enum { kIn, kConnL, kConnS, kConnR, kLeft, kStraight, kRight };
kltools::RoadNetworkDesc NavJunction() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {TwoLanes()};
    // The side connectors run diagonally from (0, 100) to (-10, 110) or (10, 110), about 14.1 m
    // each, while the middle one is 10 m long. Their far ends share z = 110, where the three roads
    // begin.
    d.mNodes = {{0, 0, 0, 0},     {0, 0, 100, 0},   {-10, 0, 110, 0}, {0, 0, 110, 0},
                {10, 0, 110, 0},  {-100, 0, 110, 0}, {0, 0, 200, 0},   {100, 0, 110, 0}};
    // The last entry names its far node first. Its node 1 is therefore the end at the junction,
    // and a navigator leaving the junction travels it from node 1 to node 0.
    d.mSegments = {Seg(0, J),
                   Seg(J, JL, RoadFormat::kConnector),
                   Seg(J, JS, RoadFormat::kConnector | RoadFormat::kClosedToTraffic),
                   Seg(J, JR, RoadFormat::kConnector),
                   Seg(JL, FL),
                   Seg(JS, FS, RoadFormat::kClosedToTraffic),
                   Seg(FR, JR)};
    return d;
}

// North is +z and east is +x. kZero stands for no wanted direction, which leaves the choice at a
// node to the segment's own exit.
const Vector3 kNorth{0, 0, 1}, kEast{1, 0, 0}, kWest{-1, 0, 0}, kZero{0, 0, 0};
// Lane widths and offsets are stored in steps of 100 / 8191 m.
constexpr float kLaneStep = 0.0123f;

// The lateral place of p right of the navigator's travel.
float Lateral(const WRoadNav& nav, const Vector3& p) {
    // Height is left out, so only the horizontal offset counts. Travelling north with forward (0,
    // 0, 1), a point 2 m to the east gives 2 * 1 - 0 = +2.
    const Vector3 d{p.x - nav.fPosition.x, 0, p.z - nav.fPosition.z};
    return d.x * nav.fForwardVector.z - d.z * nav.fForwardVector.x;
}

// ---- advancing ---------------------------------------------------------------------

TEST_F(Nav, AdvancingToTheEndStaysThenCarriesOverAndADeadEndHoldsItsPlace) {
    Open(Chain());
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtSegment(0, 0.25f, Vector3{0, 0, 25}, kNorth, true);
    ASSERT_TRUE(nav.fValid);
    EXPECT_NEAR(nav.fSplineLength, 100.0f, 1e-3f);
    // From parameter 0.25 on a 100 m segment this is 75 m, exactly the distance to the node.
    // Reaching the node is not yet crossing it: the parameter must be exactly 1 and the segment
    // must still be 0.
    const float left = (1.0f - nav.fSegmentParam) * nav.fSplineLength;
    nav.IncNavPosition(left, kNorth, 0.0f, false);
    EXPECT_EQ(nav.fSegmentInd, 0);
    EXPECT_EQ(nav.fSegmentParam, 1.0f);
    // The navigator already stands on the node, so the whole half metre falls on the next segment:
    // 0.5 / 100 = 0.005, or z = 100.5.
    nav.IncNavPosition(0.5f, kNorth, 0.0f, false);
    EXPECT_EQ(nav.fSegmentInd, 1);
    EXPECT_EQ(nav.fHeadingEnd, 1);
    EXPECT_NEAR(nav.fSegmentParam, 0.005f, 1e-5f);
    EXPECT_NEAR(nav.fPosition.z, 100.5f, 1e-3f);
    EXPECT_FALSE(nav.fDeadEnd);

    // 99.5 m to the last node of the chain's second segment... then the chain's end.
    nav.InitAtSegment(3, 0.9f, Vector3{0, 0, 390}, kNorth, true);
    // Ten metres remain and twenty are asked for. At a dead end the step is dropped as a whole, so
    // the navigator does not even move up to the last node, and the values kept here must come
    // back unchanged.
    const float param = nav.fSegmentParam;
    const Vector3 at = nav.fPosition;
    nav.IncNavPosition(20.0f, kNorth, 0.0f, false);
    EXPECT_TRUE(nav.fDeadEnd);
    EXPECT_EQ(nav.fSegmentInd, 3);
    EXPECT_EQ(nav.fSegmentParam, param);
    EXPECT_EQ(nav.fPosition.z, at.z);
    // An invalid navigator does not move.
    WRoadNav idle;
    // A default-constructed navigator has never been placed, so the step must leave both fValid
    // and the parameter as they were.
    idle.IncNavPosition(5.0f, kNorth, 0.0f, false);
    EXPECT_FALSE(idle.fValid);
    EXPECT_EQ(idle.fSegmentParam, 0.0f);
}

// Where a navigator coming north into the junction goes on, by mode.
TEST_F(Nav, JunctionChoicesByDirectionPathAndRaceFilter) {
    Open(NavJunction());
    struct Case {
        const char* mName;
        Vector3 mDirection;
        int mExpected;
    } cases[] = {
        {"east", kEast, kConnR},
        {"west", kWest, kConnL},
        {"zero: the segment's own exit", kZero, kConnS},
    };
    // Each case starts 10 m short of the junction and moves 12 m, so the node is crossed in a
    // single step and 2 m are left for the chosen connector. The closed flag on the middle
    // connector does not bar direction mode, as the zero case shows.
    for (const Case& c : cases) {
        WRoadNav nav;
        nav.fNavType = WRoadNav::kTypeDirection;
        nav.InitAtSegment(kIn, 0.9f, Vector3{0, 0, 90}, kNorth, true);
        nav.IncNavPosition(12.0f, c.mDirection, 0.0f, false);
        EXPECT_EQ(nav.fSegmentInd, c.mExpected) << c.mName;
        EXPECT_FALSE(nav.fDeadEnd) << c.mName;
    }

    // Path mode: the path's next segment; type 3 stops at the path's end,
    // others go on by direction; a gap in the path turns the navigator round.
    const uint16_t toRight[] = {kIn, kConnR, kRight};
    // This path ends on the segment the navigator is already on, so the path has nothing to offer
    // at the junction and the path type decides what happens.
    const uint16_t endsHere[] = {kIn};
    // kLeft starts at the far end of the left connector and does not touch the junction node. The
    // path's next entry therefore cannot be entered from there.
    const uint16_t gap[] = {kIn, kLeft};
    struct PathCase {
        const char* mName;
        const uint16_t* mPath;
        int mCount;
        WRoadNav::EPathType mType;
        int mSegment, mHeadingEnd, mNavType;
        bool mDeadEnd;
    } paths[] = {
        {"follows", toRight, 3, WRoadNav::kPathRacer, kConnR, 1, WRoadNav::kTypePath, false},
        {"guidance stops", endsHere, 1, WRoadNav::kPathGPS, kIn, 1, WRoadNav::kTypePath, true},
        {"others go on", endsHere, 1, WRoadNav::kPathRacer, kConnL, 1, WRoadNav::kTypeDirection, false},
        {"gap reverses", gap, 2, WRoadNav::kPathRacer, kIn, 0, WRoadNav::kTypePath, false},
    };
    for (const PathCase& c : paths) {
        WRoadNav nav;
        nav.SetPathType(c.mType);
        // The path is handed over before InitAtSegment, which places the navigator on the path's
        // first entry, kIn.
        nav.SetPath(c.mPath, c.mCount);
        nav.fNavType = WRoadNav::kTypePath;
        nav.InitAtSegment(kIn, 0.9f, Vector3{0, 0, 90}, kNorth, true);
        // West is wanted although the first path leads right. A navigator that ignored its path
        // would take kConnL, so ending on kConnR proves that the path was followed.
        nav.IncNavPosition(12.0f, kWest, 0.0f, false);
        EXPECT_EQ(nav.fSegmentInd, c.mSegment) << c.mName;
        EXPECT_EQ(nav.fHeadingEnd, c.mHeadingEnd) << c.mName;
        // Running off the path's end also changes the mode: the racer falls back to
        // kTypeDirection, while the guidance navigator stays in path mode and reports a dead end.
        EXPECT_EQ(nav.fNavType, c.mNavType) << c.mName;
        EXPECT_EQ(nav.fDeadEnd, c.mDeadEnd) << c.mName;
    }
    {
        WRoadNav nav;
        nav.SetPath(gap, 2);
        nav.fNavType = WRoadNav::kTypePath;
        nav.InitAtSegment(kIn, 0.9f, Vector3{0, 0, 90}, kNorth, true);
        // Ten of the twelve metres reach the node at z = 100. The remaining two are spent after
        // the turn, heading back, which gives z = 98.
        nav.IncNavPosition(12.0f, kWest, 0.0f, false);
        EXPECT_NEAR(nav.fPosition.z, 98.0f, 1e-3f) << "carried back the way it came";
    }

    // Race filter: straight on is no race segment; of the two turns, the one
    // whose race runs away from the junction is taken (kRight is drawn
    // towards it, so its race runs forward when marked so).
    struct RaceCase {
        // In each pair one route carries the forward mark and the other only the race mark, so the
        // two cases are mirror images and a fixed preference for one side would fail one of them.
        uint16_t mLeft, mRight; // race flags of the left and the right route
        int mExpected;
    } races[] = {
        {RoadFormat::kRace | RoadFormat::kRaceForward, RoadFormat::kRace, kConnL},
        {RoadFormat::kRace, RoadFormat::kRace | RoadFormat::kRaceForward, kConnR},
    };
    for (const RaceCase& c : races) {
        // The marks below are only ORed in, so each case begins with a reset. Marks kept from the
        // first case would otherwise mix with those of the second.
        WRoadNetwork::ResetRaceSegments();
        // The incoming road races towards its node 1, the way the navigator travels, so the
        // navigator arrives with the race and not against it.
        S(kIn).mFlags |= RoadFormat::kRace | RoadFormat::kRaceForward;
        S(kConnL).mFlags |= c.mLeft;
        S(kLeft).mFlags |= c.mLeft;
        S(kConnR).mFlags |= c.mRight;
        // The right road runs from its far end into the junction: its race forward is the other way.
        S(kRight).mFlags |= RoadFormat::kRace | (c.mRight & RoadFormat::kRaceForward ? 0 : RoadFormat::kRaceForward);
        // The marks were set by hand, so the network-wide flag is set by hand too. It comes after
        // the reset at the top of the loop, and the navigator's own fRaceFilter is switched on
        // separately.
        WRoadNetwork::fValidRaceFilter = true;
        WRoadNav nav;
        nav.fRaceFilter = true;
        nav.fNavType = WRoadNav::kTypeDirection;
        nav.InitAtSegment(kIn, 0.9f, Vector3{0, 0, 90}, kNorth, true);
        // North points straight at the unmarked middle connector. Only the race filter can
        // therefore send the navigator left or right here.
        nav.IncNavPosition(12.0f, kNorth, 0.0f, false);
        EXPECT_EQ(nav.fSegmentInd, c.mExpected);
        EXPECT_FALSE(nav.IsWrongWay());
        nav.fPathType = WRoadNav::kPathRacer;
        nav.Reverse(); // a racer on its race route is not turned round
        EXPECT_EQ(nav.fHeadingEnd, 1);
    }
    WRoadNetwork::ResetRaceSegments();
}

TEST_F(Nav, TrafficNeverEntersAClosedSegmentOrAOneWayRoadFromItsEnd) {
    Open(NavJunction());
    // The connector to this road stays open to traffic. Taking it would lead into the road against
    // its one-way direction, so the choice at the junction has to look beyond the connector to the
    // road it leads to.
    S(kRight).mFlags |= RoadFormat::kOneWay; // drawn towards the junction: entered from its node 1
    // Sixteen fresh navigators must all choose the same way. A pick among exits that varied from
    // one navigator to the next would show up here.
    for (int k = 0; k < 16; ++k) {
        WRoadNav nav;
        nav.fNavType = WRoadNav::kTypeTraffic;
        nav.InitAtSegment(kIn, 0.9f, Vector3{0, 0, 90}, kNorth, true);
        nav.IncNavPosition(12.0f, kZero, 0.0f, false);
        EXPECT_EQ(nav.fSegmentInd, kConnL) << k;
        EXPECT_NEAR(nav.fLaneOffset, 1.75f, kLaneStep) << "the far profile's traffic lane";
    }
    // With every way closed the navigator stays short of the node.
    S(kConnL).mFlags |= RoadFormat::kClosedToTraffic;
    // All three exits are ruled out now: left and straight on are closed, and the right one leads
    // into a one-way road from its end.
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeTraffic;
    nav.InitAtSegment(kIn, 0.9f, Vector3{0, 0, 90}, kNorth, true);
    nav.IncNavPosition(12.0f, kZero, 0.0f, false);
    EXPECT_EQ(nav.fSegmentInd, kIn);
    EXPECT_TRUE(nav.fDeadEnd);
    S(kConnL).mFlags &= uint16_t(~RoadFormat::kClosedToTraffic);
}

TEST_F(Nav, ReverseTwiceRestoresAndFindPathNeedsAPathFinder) {
    Open(Chain());
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtSegment(1, 0.3f, Vector3{0, 0, 130}, kNorth, true);
    // Turning round keeps the place on the road and measures it from the other end: parameter 0.3
    // becomes 1 - 0.3 = 0.7 while z stays at 130. A second turn must give back the first values.
    nav.Reverse();
    EXPECT_EQ(nav.fHeadingEnd, 0);
    EXPECT_NEAR(nav.fSegmentParam, 0.7f, 1e-6f);
    EXPECT_NEAR(nav.fForwardVector.z, -1.0f, 1e-6f);
    nav.Reverse();
    EXPECT_EQ(nav.fHeadingEnd, 1);
    EXPECT_NEAR(nav.fSegmentParam, 0.3f, 1e-6f);
    EXPECT_NEAR(nav.fPosition.z, 130.0f, 1e-3f);

    // The finder is a static shared by all navigators. With none installed, a search must fail and
    // leave the navigation mode as it was, with no path attached.
    ASSERT_EQ(WRoadNav::fPathFinder, nullptr);
    EXPECT_FALSE(nav.FindPathNow(nullptr, nullptr, nullptr));
    EXPECT_EQ(nav.fNavType, WRoadNav::kTypeDirection);
    EXPECT_EQ(nav.GetPathSegments(), nullptr);
}

// ---- placement -----------------------------------------------------------------------

TEST_F(Nav, PlacementSearchesTheGridAndScoresDistanceEdgesAndDirection) {
    Open(NavJunction());
    // The expected parameter runs from node 0 to node 1, whatever the wanted direction. For the
    // left road, x = -60 is 50 m along its 90 m, hence 50 / 90.
    struct Case {
        Vector3 mPoint, mDirection;
        float mWeight;
        int mSegment;
        float mParameter;
    } cases[] = {
        {{1, 0, 50}, kNorth, 0, kIn, 0.5f},
        {{-60, 0, 112}, kWest, 0, kLeft, 50.0f / 90.0f},
        // Nearer the right connector, but straight on lies inside the road's
        // edges and along the wanted direction.
        {{5, 0, 108}, kNorth, 0, kConnR, 0.65f},
        {{5, 0, 108}, kNorth, 1, kConnS, 0.8f},
        // Only the widest pass reaches the road.
        {{0, 0, -120}, kNorth, 0, kIn, 0.0f},
        {{0, 0, -450}, kNorth, 0, -1, 0.0f},
    };
    // The point (5, 108) is tried twice, so that only the weight differs. It is about 2.1 m from
    // the right connector, at (5 * 10 + 8 * 10) / 200 = 0.65 of its length, and 5 m from the
    // middle one. Weight 0 takes the nearer, and weight 1 lets edges and direction outvote
    // distance.
    for (const Case& c : cases) {
        WRoadNav nav;
        Vector3 on;
        float t = -1.0f;
        EXPECT_EQ(nav.FindClosestSegmentInd(c.mPoint, c.mDirection, c.mWeight, on, t), c.mSegment)
            << c.mPoint.x << ", " << c.mPoint.z << " weight " << c.mWeight;
        // The parameter is compared only when a segment was found, because index -1 has no place
        // on a road to go with it.
        if (c.mSegment >= 0) { EXPECT_NEAR(t, c.mParameter, 1e-3f); }
    }
    WRoadNav nav;
    nav.InitAtPoint(Vector3{0, 0, -450}, kNorth, false, 0.0f);
    EXPECT_FALSE(nav.fValid);
    // With connectors left out, the roads that begin at (0, 110) and (10, 110) are both sqrt(29),
    // about 5.4 m, from the point. The road straight on is the expected answer to this tie, and
    // the incoming road is farther away.
    nav.fNoConnectors = true;
    Vector3 on;
    float t;
    EXPECT_EQ(nav.FindClosestSegmentInd(Vector3{5, 0, 108}, kNorth, 0.0f, on, t), kStraight);
    // Placed by a direction against the segment: heading to node 0, parameter from there.
    nav.InitAtPoint(Vector3{2, 0, 25}, Vector3{0, 0, -1}, false, 0.0f);
    ASSERT_TRUE(nav.fValid);
    EXPECT_EQ(nav.fHeadingEnd, 0);
    // Heading for node 0 from z = 25, the navigator counts 75 of the 100 m as behind it, so the
    // parameter is 1 - 0.25.
    EXPECT_NEAR(nav.fSegmentParam, 0.75f, 1e-4f);
    EXPECT_NEAR(nav.fLaneOffset, -2.0f, 1e-4f) << "x = 2 is left of travel southwards";
}

// ---- lanes and curves ------------------------------------------------------------------

TEST_F(Nav, BoundsClampTheOffsetInsideTheBandAndWidenANarrowOne) {
    kltools::RoadNetworkDesc d = Chain();
    // This is profile 1, used by the two nodes added next. Its lane is centred on the reference
    // line, so the band reaches only 1.25 m to each side.
    d.mProfiles.push_back(kltools::RoadProfileDesc{{{1, 2.5f, 0.0f}}, 0}); // one lane 2.5 m wide
    d.mNodes.push_back({0, 0, 500, 1});
    d.mNodes.push_back({0, 0, 600, 1});
    // Nodes 5 and 6 are not joined to the chain, which ends at z = 400. This segment gets index 4
    // and is reached only by placing the navigator on it.
    d.mSegments.push_back(Seg(5, 6));
    Open(d);
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.SetCookieTrail(true);
    // 30 m right of the two-lane road: the band is +-3.5 less 0.4 + 1 each side.
    nav.InitAtSegment(0, 0.5f, Vector3{30, 0, 50}, kNorth, false);
    EXPECT_EQ(nav.fCurvature, 0.0f);
    EXPECT_NEAR(nav.fForwardVector.z, 1.0f, 1e-6f);
    // The lane offset keeps the 30 m that was asked for, and only the position is clamped. The
    // edge lies at 3.5 - 0.4 - 1 = 2.1 m, and the position stays 0.1 m inside it, at x = 2.0.
    EXPECT_NEAR(nav.fLaneOffset, 30.0f, 1e-3f);
    EXPECT_NEAR(nav.fPosition.x, 2.0f, kLaneStep);
    EXPECT_NEAR(nav.fRightPosition.x - nav.fPosition.x, 0.1f, 1e-4f);
    EXPECT_NEAR(nav.fLeftPosition.x, -2.1f, kLaneStep);
    // The single 2.5 m lane leaves nothing after the margins: widened to 2 x 1 m.
    nav.InitAtSegment(4, 0.5f, Vector3{0, 0, 550}, kNorth, false);
    // Each side would be 1.25 - 1.4 = -0.15 m, which puts the left edge to the right of the right
    // one. The minimum of 1 m per side keeps the edges in order.
    EXPECT_NEAR(nav.fRightPosition.x - nav.fLeftPosition.x, 2.0f, 1e-4f);
    EXPECT_NEAR(nav.fLeftPosition.x, -1.0f, 1e-4f);
}

TEST_F(Nav, LaneChangesRunOverTheirDistanceAndSnappingNeedsAPermittedLane) {
    kltools::RoadNetworkDesc d = Chain();
    // Both lanes have type 2, so a search for a type 1 lane finds nothing on this road. It runs
    // parallel to the chain, 50 m to the east, as segment 4.
    d.mProfiles.push_back(kltools::RoadProfileDesc{{{2, 2.5f, 1.25f}, {2, 2.5f, 1.25f}}, 1}); // parking only
    d.mNodes.push_back({50, 0, 0, 1});
    d.mNodes.push_back({50, 0, 100, 1});
    d.mSegments.push_back(Seg(5, 6));
    Open(d);
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtSegment(0, 0.1f, Vector3{0, 0, 10}, kNorth, true);
    // The change from 0 to 2 m is spread over 10 m of travel, so after the 5 m below half of it is
    // done and the offset is 1.0.
    nav.ChangeLanes(2.0f, 10.0f);
    nav.IncNavPosition(5.0f, kNorth, 0.0f, false);
    EXPECT_NEAR(nav.fLaneOffset, 1.0f, 1e-4f);
    EXPECT_NEAR(Lateral(nav, Vector3{0, 0, nav.fPosition.z}), -1.0f, 1e-3f) << "the curve moved with it";
    // A change begun while another is running starts from the earlier one's target, not from the
    // offset reached so far. Both values jump to 2.0 although only 1.0 had been reached.
    nav.ChangeLanes(-1.0f, 10.0f);
    EXPECT_EQ(nav.fFromLaneOffset, 2.0f);
    EXPECT_EQ(nav.fLaneOffset, 2.0f);
    // The step is longer than the 10 m change. The offset must stop exactly at its target without
    // overshooting, and the remaining distance must read 0.
    nav.IncNavPosition(20.0f, kNorth, 0.0f, false);
    EXPECT_EQ(nav.fLaneOffset, -1.0f);
    EXPECT_EQ(nav.fLaneChangeDist, 0.0f);

    // Offsets are signed from the reference line, positive to the right of travel. With lane type
    // 0 no lane centre is sought, and the offset is only clamped: 3.5 - 0.4 - 1 = 2.1.
    struct Snap {
        int mLaneType, mSegment;
        float mOffset, mExpected;
    } snaps[] = {
        {1, 0, 0.4f, 1.75f},   // the traffic lane on the side of travel
        {1, 0, -3.0f, -1.75f}, // the oncoming one
        {1, 4, 1.3f, 0.0f},    // no traffic lanes: the reference line
        {0, 0, 2.5f, 2.1f},    // inside the lane, kept 0.4 + W from the band's edge
    };
    for (const Snap& s : snaps) {
        nav.fLaneType = s.mLaneType;
        EXPECT_NEAR(nav.SnapToSelectableLane(s.mOffset, s.mSegment, 1), s.mExpected, kLaneStep)
            << "lane type " << s.mLaneType << " offset " << s.mOffset;
    }
}

TEST_F(Nav, CurvedSegmentsGiveCurvatureAndTheirLength) {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {TwoLanes()};
    d.mNodes = {{0, 0, 0, 0}, {0, 0, 100, 0}};
    kltools::RoadSegmentDesc s = Seg(0, 1);
    // Both directions are unit length, 0.36 + 0.64 = 1. The road leaves leaning east and arrives
    // leaning west, so it is a bow symmetric about its middle.
    s.mStartDir[0] = 0.6f, s.mStartDir[2] = 0.8f;
    s.mEndDir[0] = 0.6f, s.mEndDir[2] = -0.8f;
    s.mStartControl = s.mEndControl = 30.0f;
    d.mSegments = {s};
    Open(d);
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtSegment(0, 0.5f, Vector3{0, 0, 50}, kNorth, true);
    // A bowed curve must be longer than the 100 m between its nodes. The upper limit lets the
    // navigator's length exceed the stored segment length by at most 1 percent.
    EXPECT_GT(nav.fSplineLength, 100.0f);
    EXPECT_LT(nav.fSplineLength, S(0).GetLength() * 1.01f);
    EXPECT_NE(nav.fCurvature, 0.0f);
    EXPECT_GT(nav.fPosition.x, 5.0f) << "bulges east";
    // By symmetry the tangent halfway along is parallel to the line between the nodes, so forward
    // is north again although the position is off that line.
    EXPECT_NEAR(nav.fForwardVector.z, 1.0f, 1e-3f);
}

// ---- the cookie trail -----------------------------------------------------------------

TEST(CookieTrail, NthOldestWhileFillingAndFull) {
    CookieTrail<int, 3> trail;
    trail.AddNew(10);
    trail.AddNew(11);
    EXPECT_EQ(trail.NthOldest(0), 10);
    EXPECT_EQ(trail.NthOldest(1), 11);
    // The third entry fills the trail and the fourth pushes out the oldest. 10 is gone, the count
    // stays at 3, and position 0 now means 11.
    trail.AddNew(12);
    trail.AddNew(13);
    EXPECT_EQ(trail.Count(), 3);
    EXPECT_EQ(trail.NthOldest(0), 11);
    EXPECT_EQ(trail.NthOldest(2), 13);
    EXPECT_EQ(trail.Newest(), 13);
}

TEST_F(Nav, TrailDropsCookiesEvery3mAndShiftsItsIndicesWhenFull) {
    Open(Chain());
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.SetCookieTrail(true);
    nav.InitAtSegment(0, 0.0f, Vector3{0, 0, 0}, kNorth, true);
    // Placement lays the first cookie itself, so the trail already has a start before any
    // movement.
    ASSERT_EQ(nav.GetCookieTrail()->Count(), 1);
    nav.IncNavPosition(30.0f, kNorth, 0.0f, false);
    const NavCookieTrail& trail = *nav.GetCookieTrail();
    // Gaps are under 3.6 m, so seven of them cover less than 25.2 of the 30 m and leave room for
    // another. Eight gaps plus the starting cookie make nine.
    ASSERT_GE(trail.Count(), 9);
    for (int i = 1; i < trail.Count(); ++i) {
        const float gap = trail.NthOldest(i).fCentre.z - trail.NthOldest(i - 1).fCentre.z;
        EXPECT_GE(gap, 3.0f);
        EXPECT_LT(gap, 3.6f);
        // The stored spacing is the distance back to the previous cookie, so cookie 0 has no
        // partner here and the loop starts at 1.
        EXPECT_NEAR(trail.NthOldest(i).fSpacing, gap, 1e-3f);
    }
    EXPECT_EQ(trail.NthOldest(0).fCentre.z, 0.0f);
    EXPECT_NEAR(trail.NthOldest(0).fLeftOffset, -2.1f, kLaneStep);
    EXPECT_NEAR(trail.NthOldest(0).fRightOffset, 2.1f, kLaneStep);

    while (!trail.IsFull()) nav.IncNavPosition(1.0f, kNorth, 0.0f, false);
    // Adding to a full trail drops the oldest cookie, so this value must reappear at position 0.
    // The chain has to be longer than a full trail, because a navigator held at a dead end would
    // never end these loops.
    const float secondOldest = trail.NthOldest(1).fCentre.z;
    // Indices count from the oldest cookie, so dropping one moves the rest down a place: 5 must
    // become 4 to mean the same cookie. The look-ahead index is already 0 and must stay there, not
    // go negative.
    nav.fOccludedCookieIndex = 5;
    nav.fLookAheadCookie = 0;
    const float newest = trail.Newest().fCentre.z;
    while (trail.Newest().fCentre.z == newest) nav.IncNavPosition(0.5f, kNorth, 0.0f, false);
    EXPECT_EQ(trail.NthOldest(0).fCentre.z, secondOldest);
    EXPECT_EQ(nav.fOccludedCookieIndex, 4);
    EXPECT_EQ(nav.fLookAheadCookie, 0);
    EXPECT_TRUE(nav.IsSegmentInCookieTrail(nav.fSegmentInd, false));
}

TEST_F(Nav, JumpingBackClearsTheTrail) {
    Open(Chain());
    struct Case {
        Vector3 mMove;
        bool mCleared;
    } cases[] = {{{0, 0, -3.5f}, true}, {{3.5f, 0, 0}, false}};
    for (const Case& c : cases) {
        WRoadNav nav;
        nav.fNavType = WRoadNav::kTypeDirection;
        nav.SetCookieTrail(true);
        nav.InitAtSegment(0, 0.1f, Vector3{0, 0, 10}, kNorth, true);
        nav.IncNavPosition(12.0f, kNorth, 0.0f, false);
        const int count = nav.GetCookieTrail()->Count();
        const NavCookie newest = nav.GetCookieTrail()->Newest();
        // The position is set by hand relative to the newest cookie, 3.5 m behind it or 3.5 m to
        // its side. Only the step backwards counts as a jump back, although both are equally long.
        nav.fPosition = Vector3{newest.fCentre.x + c.mMove.x, 0, newest.fCentre.z + c.mMove.z};
        // The flag is lowered first, so that a true value afterwards can only come from the update
        // under test.
        nav.fTrailRestarted = false;
        nav.UpdateCookieTrail(3.0f);
        // A cleared trail is not left empty: one cookie is laid at the new place, hence 1. The
        // sideways move adds a cookie in the usual way.
        EXPECT_EQ(nav.GetCookieTrail()->Count(), c.mCleared ? 1 : count + 1);
        EXPECT_EQ(nav.fTrailRestarted, c.mCleared);
    }
}

TEST_F(Nav, PointsOnTheTrailAndTheOccludedPositionBeyondItsEnd) {
    Open(Chain());
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.SetCookieTrail(true);
    nav.InitAtSegment(0, 0.1f, Vector3{0, 0, 10}, kNorth, true);
    nav.IncNavPosition(30.0f, kNorth, 0.0f, false);
    const NavCookieTrail& trail = *nav.GetCookieTrail();
    const NavCookie& c = trail.NthOldest(3);
    // Gaps are at least 3 m, so 1 m past cookie 3 still lies between cookies 3 and 4.
    const float z = c.fCentre.z + 1.0f;
    EXPECT_TRUE(nav.IsPointInCookieTrail(Vector3{0, 0, z}, 0.0f));
    // The same place 6 m higher is off the trail: height counts as well as the horizontal band.
    EXPECT_FALSE(nav.IsPointInCookieTrail(Vector3{0, 6, z}, 0.0f));
    // The band's right edge is at x = right offset (travel north: right is +x).
    EXPECT_TRUE(nav.IsPointInCookieTrail(Vector3{c.fRightOffset, 0, z}, 0.0f));
    // The edge itself belongs to the band, as the line above shows, and one centimetre beyond it
    // does not.
    EXPECT_FALSE(nav.IsPointInCookieTrail(Vector3{c.fRightOffset + 0.01f, 0, z}, 0.0f));
    EXPECT_FALSE(nav.IsPointInCookieTrail(Vector3{0, 0, trail.NthOldest(0).fCentre.z - 1.0f}, 0.0f) &&
                 nav.fOccludedCookieIndex > 0);

    // Between cookies the place interpolates; past the newest it is pushed forward.
    nav.UpdateOccludedPosition(Vector3{0.5f, 0, c.fCentre.z + 0.5f * trail.NthOldest(4).fSpacing});
    EXPECT_EQ(nav.fOccludedCookieIndex, 3);
    EXPECT_NEAR(nav.fOccludedCookie.fCentre.z, c.fCentre.z + 0.5f * trail.NthOldest(4).fSpacing, 1e-3f);
    // The point is 0.5 m right of the centre and the edge is near 2.1 m, so the value is about 1.0
    // + 0.5 - 2.1 = -0.6. It is negative while the point is inside the band.
    EXPECT_NEAR(nav.fOffRoadDistance, 1.0f + 0.5f - nav.fOccludedCookie.fRightOffset, 1e-3f);
    const NavCookie& newest = trail.Newest();
    nav.UpdateOccludedPosition(Vector3{0, 0, newest.fCentre.z + 2.0f});
    EXPECT_EQ(nav.fOccludedCookieIndex, trail.Count() - 1);
    EXPECT_NEAR(nav.fOccludedCookie.fCentre.z, newest.fCentre.z + 2.0f, 1e-4f);
    // The side points are horizontal pairs whose y holds the world z, so the 2 m push north
    // appears in fLeft.y.
    EXPECT_NEAR(nav.fOccludedCookie.fLeft.y, newest.fLeft.y + 2.0f, 1e-4f);
    EXPECT_EQ(nav.fOccludedCookie.fSegmentAndEnd, newest.fSegmentAndEnd);
    // One past the last index means that no cookie lies ahead of the position.
    EXPECT_EQ(nav.fLookAheadCookie, trail.Count());
}

// ---- the sample circuit -------------------------------------------------------------------

TEST_F(Nav, FromEveryGridSlotOnceRoundTheSampleCircuit) {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &built, &error)) << error;
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::GridMapSpec map = collision.mMap;
    map.mGroups.clear(); // Open adds the roads again
    Open(kltools::CircuitRoadNetwork(built.mPoints), map);
    // The lap is the horizontal length of the closed polygon through the track's points. The
    // modulo adds the last side, from the final point back to the first.
    float lap = 0.0f;
    const size_t n = built.mPoints.size();
    for (size_t i = 0; i < n; ++i)
        lap += std::hypot(built.mPoints[(i + 1) % n].mX - built.mPoints[i].mX,
                          built.mPoints[(i + 1) % n].mZ - built.mPoints[i].mZ);
    int slots = 0;
    for (const kltools::MarkerSpec& m : built.mMarkers) {
        if (m.mName != kltools::kGridMarkerName) continue;
        ++slots;
        bVector3 at;
        CoordSys::RenderToSim(at, m.mPosition);
        const Vector3 start{at.x, at.y, at.z};
        // The marker's heading divides a full turn into 65536 steps, so 16384 is a quarter turn,
        // or about 1.571 radians.
        const float heading = float(m.mHeading) * (6.2831853f / 65536.0f);
        bVector3 forward;
        // The heading turns in the render frame's horizontal x-y plane. The direction vector is
        // therefore built there and converted to simulation axes afterwards, just like the
        // position.
        CoordSys::RenderToSim(forward, bVector3(std::cos(heading), std::sin(heading), 0.0f));
        WRoadNav nav;
        nav.fNavType = WRoadNav::kTypeDirection;
        nav.SetCookieTrail(true);
        nav.InitAtPoint(start, Vector3{forward.x, forward.y, forward.z}, false, 1.0f);
        ASSERT_TRUE(nav.fValid) << slots;
        const Vector3 placed = nav.fPosition;
        const int ticks = int(std::lround(lap / 5.0f));
        float nearest = 1e9f;
        int nearestTick = 0;
        const AllocationCounters before = TakeAllocationCounters();
        // The run goes 5 percent past the expected lap, because the navigator's path need not be
        // exactly as long as the polygon.
        for (int k = 1; k <= ticks * 1.05; ++k) {
            nav.IncNavPosition(5.0f, kZero, 0.0f, false);
            ASSERT_FALSE(nav.fDeadEnd) << "slot " << slots << " tick " << k;
            const float d = std::hypot(nav.fPosition.x - placed.x, nav.fPosition.z - placed.z);
            // The first half of the lap is skipped, since the closest approach would otherwise be
            // found just after the start.
            if (k > ticks / 2 && d < nearest) nearest = d, nearestTick = k;
        }
        EXPECT_TRUE(TakeAllocationCounters() == before) << "advancing allocates nothing";
        EXPECT_LT(nearest, 5.0f) << slots;
        EXPECT_NEAR(float(nearestTick), float(ticks), 0.02f * float(ticks)) << slots;
    }
    // The count also catches a marker name that matches nothing, in which case the loop would
    // check no slot at all.
    EXPECT_EQ(slots, 8);
}

} // namespace
