// The route search over small networks: a ladder of two junctions with one
// rung (one-way rules, barriers, the race filter), a diamond of equal
// branches, a chain too long for a path; the request queue; and a recorded
// search replayed call for call from the input log.
#include "world/roads/path_finder.h"

#include "foundation/base/ticker.h"
#include "foundation/joylog/joylog.h"
#include "platform/host_io.h"
#include "platform/os_report.h"
#include "world/roads/road_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

using UMath::Vector3;
using roadtest::Seg;

struct AStarSearchTestAccess {
    static void Open(AStarSearch& s, int segment, int fromNode, int parent, float extra) {
        s.Open(segment, fromNode, parent, extra);
    }
    static int Slot(const AStarSearch& s, int segment, int node) { return s.Slot(segment, node); }
    static const AStarNode& Node(const AStarSearch& s, int slot) { return s.mPool[slot]; }
    static BitCache& Closed(AStarSearch& s) { return s.mClosedBits; }
    static BitCache& OpenBits(AStarSearch& s) { return s.mOpenBits; }
};

namespace {

// A(0,0) B(100,0) C(200,0) along x; D E F 100 m north of them. B and E are the
// junctions, joined by the rung (road 2) and by two roads round the corners,
// each drawn along its own way: B-A-D-E (road 0) and B-C-F-E (road 1).
enum { A, B, C, D, E, F };
enum { sAB, sBC, sAD, sBE, sCF, sDE, sEF };
kltools::RoadNetworkDesc Ladder(uint16_t rungFlags = 0, bool rungDrawnFromE = false) {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    d.mNodes = {{0, 0, 0, 0}, {100, 0, 0, 0}, {200, 0, 0, 0}, {0, 0, 100, 0}, {100, 0, 100, 0}, {200, 0, 100, 0}};
    d.mSegments = {Seg(B, A, 0, 0), Seg(B, C, 0, 1), Seg(A, D, 0, 0),
                   rungDrawnFromE ? Seg(E, B, rungFlags, 2) : Seg(B, E, rungFlags, 2),
                   Seg(C, F, 0, 1), Seg(D, E, 0, 0), Seg(F, E, 0, 1)};
    d.mRoads.resize(3);
    return d;
}

class Search : public roadtest::RoadFixture {
protected:
    // The activity sizes its pool from the roads, so it is made after the network.
    void OpenNet(const kltools::RoadNetworkDesc& desc) {
        Open(desc);
        mFinder = new PathFinder();
    }
    void TearDown() override {
        delete mFinder;
        mFinder = nullptr;
        AStarSearch::fTicker = &bGetTicker;
        RoadFixture::TearDown();
    }
    // A navigator half-way along the segment heading to the node (-1: its node 1).
    static void Place(WRoadNav& nav, int segment, WRoadNav::EPathType type, int heading = -1) {
        nav.SetPathType(type);
        nav.fNavType = WRoadNav::kTypeDirection;
        nav.InitAtSegment(segment, 0, 0.5f);
        ASSERT_TRUE(nav.fValid);
        const int end = heading < 0 || S(segment).mNodeIndex[1] == heading ? 1 : 0;
        if (nav.fHeadingEnd != end) nav.Reverse();
    }
    static std::vector<int> Path(const WRoadNav& nav) {
        return std::vector<int>(nav.fPathSegments, nav.fPathSegments + nav.fNumPathSegments);
    }
    PathFinder* mFinder = nullptr;
};

bool Uses(const std::vector<int>& path, int segment) { return std::find(path.begin(), path.end(), segment) != path.end(); }

TEST_F(Search, TheRungIsTakenUnlessOneWayOrBarrierRulesOfThePathTypeRefuseIt) {
    const Vector3 goal{150, 0, 100}; // on E-F
    struct Case {
        WRoadNav::EPathType mType;
        bool mRungAllowedOneWay;   // rung one-way from E to B, so against travel from B
        bool mRungAllowedBarrier;  // rung crossing a barrier
    } cases[] = {
        {WRoadNav::kPathCop, false, true},        {WRoadNav::kPathTraffic, true, true},
        {WRoadNav::kPathRacer, false, false},     {WRoadNav::kPathGPS, false, false},
        {WRoadNav::kPathPlayer, false, false},    {WRoadNav::kPathRacerPlanned, false, false},
        {WRoadNav::kPathChopper, true, true},     {WRoadNav::kPathRaceRoute, false, false},
    };
    OpenNet(Ladder());
    for (const Case& c : cases) {
        WRoadNav nav;
        Place(nav, sAB, c.mType, B);
        ASSERT_TRUE(nav.FindPathNow(&goal, nullptr, nullptr)) << c.mType;
        EXPECT_EQ(Path(nav), (std::vector<int>{sAB, sBE, sEF})) << c.mType;
        EXPECT_EQ(nav.fNavType, WRoadNav::kTypePath);
        S(sBE).mFlags |= RoadFormat::kCrossesDriveThroughBarrier;
        ASSERT_TRUE(nav.FindPathNow(&goal, nullptr, nullptr)) << c.mType;
        EXPECT_EQ(Uses(Path(nav), sBE), c.mRungAllowedBarrier) << c.mType;
        S(sBE).mFlags &= uint16_t(~RoadFormat::kCrossesDriveThroughBarrier);
    }
    TearDown();
    OpenNet(Ladder(RoadFormat::kOneWay, true));
    for (const Case& c : cases) {
        WRoadNav nav;
        Place(nav, sAB, c.mType, B);
        ASSERT_TRUE(nav.FindPathNow(&goal, nullptr, nullptr)) << c.mType;
        const std::vector<int> path = Path(nav);
        EXPECT_EQ(Uses(path, sBE), c.mRungAllowedOneWay) << c.mType;
        EXPECT_EQ(path.back(), sEF) << c.mType;
    }
}

TEST_F(Search, TheRaceFilterKeepsTheRouteOnRaceSegments) {
    OpenNet(Ladder());
    for (int s : {sAB, sBC, sCF, sEF}) S(s).mFlags |= RoadFormat::kRace;
    WRoadNetwork::fValidRaceFilter = true;
    const Vector3 goal{150, 0, 100};
    WRoadNav nav;
    Place(nav, sAB, WRoadNav::kPathTraffic, B);
    nav.fRaceFilter = true;
    ASSERT_TRUE(nav.FindPathNow(&goal, nullptr, nullptr));
    EXPECT_EQ(Path(nav), (std::vector<int>{sAB, sBC, sCF, sEF}));
    for (int s : Path(nav)) EXPECT_NE(S(s).mFlags & RoadFormat::kRace, 0) << s;
    // Off the filter the rung is shorter.
    nav.fRaceFilter = false;
    ASSERT_TRUE(nav.FindPathNow(&goal, nullptr, nullptr));
    EXPECT_TRUE(Uses(Path(nav), sBE));
}

TEST_F(Search, AGoalOnTheTrailEndsAtOnceWithoutARoute) {
    OpenNet(Ladder());
    WRoadNav nav;
    Place(nav, sAB, WRoadNav::kPathTraffic, B);
    nav.SetCookieTrail(true);
    nav.UpdateCookieTrail(WRoadNav::kCookieSpacing);
    ASSERT_TRUE(nav.IsSegmentInCookieTrail(sAB, false));
    const Vector3 goal{60, 0, 0};
    EXPECT_FALSE(nav.FindPathNow(&goal, nullptr, nullptr));
    EXPECT_EQ(nav.fNumPathSegments, 0);
    EXPECT_EQ(mFinder->GetSearch().GetExpansionCount(), 0);
    EXPECT_EQ(mFinder->GetQueueLength(), 0);
}

// Equal branches S-L-G and S-R-G between the junctions S and G; R's segment
// comes later in S's list, so its state opens later and expands first.
TEST_F(Search, OfEqualCostsTheLaterOpenedExpandsFirst) {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    d.mNodes = {{0, 0, -100, 0}, {0, 0, 0, 0}, {-50, 0, 50, 0}, {50, 0, 50, 0}, {0, 0, 100, 0}, {0, 0, 200, 0}};
    d.mSegments = {Seg(0, 1, 0, 0), Seg(1, 2, 0, 1), Seg(1, 3, 0, 2), Seg(2, 4, 0, 1), Seg(3, 4, 0, 2), Seg(4, 5, 0, 3)};
    d.mRoads.resize(4);
    OpenNet(d);
    ASSERT_EQ(S(1).mLength, S(2).mLength);
    WRoadNav nav;
    Place(nav, 0, WRoadNav::kPathTraffic);
    const Vector3 goal{0, 0, 150};
    ASSERT_TRUE(nav.FindPathNow(&goal, nullptr, nullptr));
    EXPECT_EQ(Path(nav), (std::vector<int>{0, 2, 4, 5}));
}

TEST_F(Search, ACheaperWayReopensAClosedStateAndADearerOneDoesNot) {
    OpenNet(Ladder());
    WRoadNav nav;
    Place(nav, sAB, WRoadNav::kPathTraffic, B);
    const Vector3 goal{150, 0, 100};
    AStarSearch& search = const_cast<AStarSearch&>(mFinder->GetSearch());
    search.Init(&nav, &goal, nullptr, nullptr);
    const int start = AStarSearchTestAccess::Slot(search, sAB, B);
    const int rung = AStarSearchTestAccess::Slot(search, sBE, E);
    AStarSearchTestAccess::Open(search, sBE, B, start, 50.0f);
    const uint16_t dear = AStarSearchTestAccess::Node(search, rung).mCost;
    AStarSearchTestAccess::OpenBits(search).Clear(rung);
    AStarSearchTestAccess::Closed(search).Set(rung);
    AStarSearchTestAccess::Open(search, sBE, B, start, 60.0f); // dearer: stays closed
    EXPECT_TRUE(AStarSearchTestAccess::Closed(search).Get(rung));
    EXPECT_EQ(AStarSearchTestAccess::Node(search, rung).mCost, dear);
    AStarSearchTestAccess::Open(search, sBE, B, start, 0.0f); // cheaper: open again
    EXPECT_FALSE(AStarSearchTestAccess::Closed(search).Get(rung));
    EXPECT_TRUE(AStarSearchTestAccess::OpenBits(search).Get(rung));
    EXPECT_EQ(AStarSearchTestAccess::Node(search, rung).mCost, dear - 200); // 50 m in quarter metres
    search.SetIdle();
}

TEST_F(Search, TheQueueHoldsSixteenAndASecondSubmitReplacesTheFirst) {
    OpenNet(Ladder());
    const Vector3 goal{150, 0, 100};
    WRoadNav navs[PathFinder::kMaxRequests + 1];
    for (int i = 0; i < PathFinder::kMaxRequests; ++i) {
        Place(navs[i], sAB, WRoadNav::kPathTraffic, B);
        EXPECT_TRUE(navs[i].FindPath(&goal, nullptr, nullptr));
    }
    Place(navs[16], sAB, WRoadNav::kPathTraffic, B);
    EXPECT_FALSE(navs[16].FindPath(&goal, nullptr, nullptr));
    EXPECT_FALSE(navs[16].FindingPath());
    EXPECT_TRUE(mFinder->Submit(&navs[0], &goal, nullptr, nullptr));
    EXPECT_EQ(mFinder->GetQueueLength(), PathFinder::kMaxRequests);
    // One slice serves the head; cancelling a queued one drops it.
    navs[3].CancelPathFinding();
    EXPECT_FALSE(navs[3].FindingPath());
    mFinder->ServiceAll();
    EXPECT_EQ(mFinder->GetQueueLength(), 0);
    for (int i = 0; i < PathFinder::kMaxRequests; ++i) EXPECT_EQ(navs[i].fNumPathSegments, i == 3 ? 0 : 3) << i;
}

TEST_F(Search, ARouteOfMoreThan510SegmentsFailsAndLeavesAnEmptyPath) {
    for (int n : {500, 520}) {
        kltools::RoadNetworkDesc d;
        d.mProfiles = {roadtest::TwoLanes()};
        for (int i = 0; i <= n; ++i) d.mNodes.push_back({0, 0, -400.0f + 1.5f * float(i), 0});
        for (int i = 0; i < n; ++i) d.mSegments.push_back(Seg(i, i + 1, 0, 0));
        d.mRoads.resize(1);
        OpenNet(d);
        WRoadNav nav;
        Place(nav, 0, WRoadNav::kPathTraffic);
        const Vector3 goal{0, 0, -400.0f + 1.5f * float(n) - 0.5f};
        const bool found = nav.FindPathNow(&goal, nullptr, nullptr);
        EXPECT_EQ(found, n <= WRoadNav::kMaxPathSegments) << n;
        EXPECT_EQ(nav.fNumPathSegments, found ? n : 0) << n;
        EXPECT_EQ(nav.fNavType, found ? WRoadNav::kTypePath : WRoadNav::kTypeDirection) << n;
        TearDown();
    }
}

// Two ways from the junction S to the junction G, both zigzags of legs about
// 900 m long: 24 legs east (about 21.6 km, past what 16 bits of quarter
// metres hold) and 18 west (about 16.3 km, just inside them). The east way's
// junction after 16 legs is cheaper than the west way's end, so the search
// opens the next one, 20 legs on: a cost that wrapped there would make the
// long way look the cheaper; saturated, it is the dearer.
TEST_F(Search, CostsPastSixteenBitsSaturateSoTheLongWayNeverLooksCheap) {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    d.mNodes = {{0, 0, -100, 0}, {0, 0, 0, 0}, {240, 0, 0, 0}, {240, 0, -100, 0}}; // P S G H
    enum { kP, kS, kG, kH };
    d.mSegments = {Seg(kP, kS, 0, 0), Seg(kG, kH, 0, 1)};
    // Four legs a road, as a road holds at most 4 km; roads meet at junctions,
    // each with a dead-end stub.
    int roads = 2;
    const auto branch = [&](int legs, float step) {
        int from = kS, road = roads++;
        for (int k = 1; k <= legs; ++k) {
            int to = kG;
            float z = 0.0f;
            if (k < legs) {
                z = float(k % 2) * 900.0f;
                d.mNodes.push_back({step * float(k), 0, z, 0});
                to = int(d.mNodes.size()) - 1;
            }
            d.mSegments.push_back(Seg(from, to, 0, road));
            if (k % 4 == 0 && k < legs) {
                d.mNodes.push_back({step * float(k), 0, z + (z > 0.0f ? 50.0f : -50.0f), 0});
                d.mSegments.push_back(Seg(to, int(d.mNodes.size()) - 1, 0, roads++));
                road = roads++;
            }
            from = to;
        }
    };
    branch(24, 10.0f);
    branch(18, -10.0f);
    d.mRoads.resize(size_t(roads));
    kltools::GridMapSpec map = roadtest::Map();
    map.mOriginX = map.mOriginZ = -1000.0f;
    map.mRows = map.mColumns = 40;
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, 40, 40}};
    Open(d, map);
    mFinder = new PathFinder();
    WRoadNav nav;
    Place(nav, 0, WRoadNav::kPathTraffic, kS);
    const Vector3 goal{240, 0, -50};
    ASSERT_TRUE(nav.FindPathNow(&goal, nullptr, nullptr));
    const std::vector<int> path = Path(nav);
    ASSERT_EQ(path.size(), 20u) << "the start, the 18 legs west and the goal's segment";
    for (size_t k = 1; k + 1 < path.size(); ++k)
        EXPECT_LE(WRoadNetwork::GetNode(S(path[k]).mNodeIndex[0]).mPosition[0], 0.0f) << k; // west of S
}

// The finder sizes its pool for the roads there when it is made: a network
// loaded after it with more roads finds its routes over the roads the pool
// holds, and never files a state past the pool's end.
TEST_F(Search, ANetworkWithMoreRoadsThanThePoolKeepsToTheRoadsItHolds) {
    kltools::RoadNetworkDesc one;
    one.mProfiles = {roadtest::TwoLanes()};
    one.mNodes = {{0, 0, 0, 0}, {100, 0, 0, 0}};
    one.mSegments = {Seg(0, 1, 0, 0)};
    one.mRoads.resize(1);
    OpenNet(one); // room for the start, the goal and road 0
    RoadFixture::TearDown();
    Open(Ladder());
    WRoadNav nav;
    Place(nav, sAB, WRoadNav::kPathTraffic, B);
    const Vector3 goal{150, 0, 100};
    ASSERT_TRUE(nav.FindPathNow(&goal, nullptr, nullptr));
    EXPECT_EQ(Path(nav), (std::vector<int>{sAB, sAD, sDE, sEF})); // road 0 round the corner, not the rung
}

// A fake ticker: every reading is 0.3 ms after the last.
unsigned sTicks = 0;
unsigned FakeTicker() { return sTicks += kTickerCountsPerMs * 3 / 10; }
unsigned StillTicker() { return 1000u; }

std::string sReport;
void Capture(const char* text) { sReport += text; }

TEST_F(Search, AReplayRepeatsTheRecordedWorkAndTimeOfEveryCall) {
    PlatformHostIOUseMemory(true);
    OpenNet(Ladder());
    const Vector3 goal{150, 0, 100};
    struct Tick {
        int mExpansions;
        float mTime;
        bool operator==(const Tick&) const = default;
    };
    const auto run = [&] {
        std::vector<Tick> ticks;
        WRoadNav nav;
        Place(nav, sAB, WRoadNav::kPathTraffic, B);
        EXPECT_TRUE(nav.FindPath(&goal, nullptr, nullptr));
        for (int k = 0; k < 50 && nav.FindingPath(); ++k) {
            mFinder->Service(1.0f);
            ticks.push_back({mFinder->GetSearch().GetExpansionCount(), mFinder->GetSearch().GetTimeSpent()});
        }
        EXPECT_FALSE(nav.FindingPath());
        EXPECT_EQ(Path(nav), (std::vector<int>{sAB, sBE, sEF}));
        return ticks;
    };
    AStarSearch::fTicker = &FakeTicker;
    ASSERT_TRUE(Joylog::StartCapturing("route.jlg", "route_saved.jlg"));
    const std::vector<Tick> recorded = run();
    Joylog::StopCapturing();
    ASSERT_GT(recorded.size(), 1u); // the 1 ms slice cut the search
    ASSERT_LT(recorded[0].mExpansions, recorded.back().mExpansions);

    AStarSearch::fTicker = &StillTicker; // live, a still clock would finish in one call
    ASSERT_TRUE(Joylog::StartReplaying("route.jlg"));
    EXPECT_EQ(run(), recorded);
    EXPECT_TRUE(Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
    Joylog::StopReplaying();

    // A recorded time that is no time, or a negative count, stops the replay with the reason.
    const PlatformReportSink old = PlatformSetReportSink(Capture);
    const struct {
        unsigned mExpansions;
        float mTime;
    } bad[] = {{1, -1.0f}, {1, std::bit_cast<float>(0x7FC00000u)}, {1, std::bit_cast<float>(0x7F800000u)},
               {0xFFFFFFFFu, 0.5f}};
    for (const auto& c : bad) {
        std::vector<u8> bytes(16);
        int at = JoylogEncodeEntry(bytes.data(), c.mExpansions, 4, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT);
        at += JoylogEncodeEntry(bytes.data() + at, std::bit_cast<unsigned>(c.mTime), 4, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT);
        bytes.resize(size_t(at));
        u8 trailer[kJoylogTrailerSize];
        JoylogEncodeTrailer(trailer, JoylogCrcUpdate(kJoylogCrcStart, bytes.data(), at));
        bytes.insert(bytes.end(), trailer, trailer + kJoylogTrailerSize);
        PlatformHostIOTruncate("bad.jlg");
        PlatformHostIOAppend("bad.jlg", bytes.data(), u32(bytes.size()));
        ASSERT_TRUE(Joylog::StartReplaying("bad.jlg"));
        WRoadNav nav;
        Place(nav, sAB, WRoadNav::kPathTraffic, B);
        ASSERT_TRUE(nav.FindPath(&goal, nullptr, nullptr));
        mFinder->Service(1.0f);
        EXPECT_FALSE(Joylog::IsReplaying());
        EXPECT_NE(std::string(Joylog::GetReplayEndReason()).find("route search"), std::string::npos)
            << Joylog::GetReplayEndReason();
        EXPECT_EQ(mFinder->GetSearch().GetTimeSpent(), 0.0f) << c.mExpansions;
        Joylog::StopReplaying();
        nav.CancelPathFinding();
    }
    PlatformSetReportSink(old);
    PlatformHostIOUseMemory(false);
}

} // namespace
