// Race marks over a chain of two roads: the route and the way it runs, the
// shortcut markers numbering roads, the barrier lines cutting segments but
// for exempt roads, and the shortcut decision by path type.
#include "world/roads/road_nav.h"

#include "foundation/math/coord_sys.h"
#include "tools/track/dev_track.h"
#include "world/roads/path_finder.h"

#include "sim/iface/ai_calls.h"
#include "sim/iface/race_calls.h"
#include "world/roads/road_test_support.h"
#include "world/track/track_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using UMath::Vector3;
using roadtest::Seg;

namespace {

// What the fake race answers.
struct FakeRace {
    bool mStatus = true;
    bool mParameters = true;
    std::vector<Vector3> mShortcuts;      // marker positions, facing north
    float mMinChance = 20.0f, mMaxChance = 80.0f;
    std::vector<Vector3> mExemptions;
    uint32_t mRevealed = 0;
    int mPair[32];
    FakeRace() { std::fill(std::begin(mPair), std::end(mPair), 255); }
};
FakeRace sRace;

void InstallFakeRace() {
    sRace = FakeRace();
    Sim::gRaceCalls.mRaceStatusExists = [] { return sRace.mStatus; };
    Sim::gRaceCalls.mHasRaceParameters = [] { return sRace.mParameters; };
    Sim::gRaceCalls.mGetShortcutPair = [](int n) { return sRace.mPair[n]; };
    Sim::gRaceCalls.mIsShortcutRevealed = [](int n) { return (sRace.mRevealed >> n & 1u) != 0; };
    Sim::gRaceCalls.mGetNumShortcuts = [] { return int(sRace.mShortcuts.size()); };
    Sim::gRaceCalls.mGetShortcut = [](int i, Vector3& p, Vector3& d, float& lo, float& hi) {
        if (i < 0 || i >= int(sRace.mShortcuts.size())) return false;
        p = sRace.mShortcuts[size_t(i)], d = Vector3{0, 0, 1}, lo = sRace.mMinChance, hi = sRace.mMaxChance;
        return true;
    };
    Sim::gRaceCalls.mGetNumBarrierExemptions = [] { return int(sRace.mExemptions.size()); };
    Sim::gRaceCalls.mGetBarrierExemption = [](int i, Vector3& p, Vector3& d) {
        p = sRace.mExemptions[size_t(i)], d = Vector3{0, 0, 1};
        return true;
    };
}

// Four 100 m straights north from the origin: road 0 is segments 0 and 1,
// road 1 segments 2 and 3; segment 3 is drawn against the others.
kltools::RoadNetworkDesc TwoRoads() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    for (int i = 0; i < 5; ++i) d.mNodes.push_back({0, 0, 100.0f * float(i), 0});
    d.mSegments = {Seg(0, 1, 0, 0), Seg(1, 2, 0, 0), Seg(2, 3, 0, 1), Seg(4, 3, 0, 1)};
    d.mRoads = {{}, {}};
    return d;
}

class Marks : public roadtest::RoadFixture {
protected:
    void SetUp() override { InstallFakeRace(); }
    void TearDown() override {
        if (mBarrierChunk != nullptr) TheTrackPathManager.Unloader(mBarrierChunk);
        Sim::gRaceCalls = Sim::RaceCalls();
        Sim::gAICalls.mShortcutSkill = nullptr;
        RoadFixture::TearDown();
    }
    // The track's barrier lines, as their chunk holds them.
    void LoadBarriers(const std::vector<TrackPathBarrier>& lines) {
        mBarrierBytes.assign(8 + lines.size() * sizeof(TrackPathBarrier), 0);
        const uint32_t head[2] = {TrackData::kChunkTrackPathBarriers, uint32_t(lines.size() * sizeof(TrackPathBarrier))};
        std::memcpy(mBarrierBytes.data(), head, 8);
        if (!lines.empty()) std::memcpy(mBarrierBytes.data() + 8, lines.data(), lines.size() * sizeof(TrackPathBarrier));
        mBarrierChunk = reinterpret_cast<bChunk*>(mBarrierBytes.data());
        ASSERT_EQ(TheTrackPathManager.Loader(mBarrierChunk), 1);
    }
    // A line across the chain at simulation z from x -10 to 10, in render space (z, -x).
    static TrackPathBarrier Across(float z, TrackPathBarrier b) {
        b.mPoints[0] = bVector2{z, 10.0f};
        b.mPoints[1] = bVector2{z, -10.0f};
        return b;
    }
    std::vector<uint8_t> mBarrierBytes;
    bChunk* mBarrierChunk = nullptr;
};

TEST_F(Marks, TheRouteMarksItsSegmentsAndTheWayTheRaceRuns) {
    Open(TwoRoads());
    struct Case {
        std::vector<uint16_t> mPath;
        uint16_t mForward; // bit per segment expected race-forward
    } cases[] = {
        {{1}, 0x0},          // one segment: race-forward stays as the reset left it
        {{0, 1}, 0x3},       // node 1 of the first is node 0 of the second
        {{1, 0}, 0x0},       // driven south
        {{1, 2, 3}, 0x3 << 1}, // the last is drawn against the way: entered through node 1, so cleared
    };
    for (const Case& c : cases) {
        WRoadNetwork::ResetRaceSegments();
        WRoadNav nav;
        nav.SetPath(c.mPath.data(), int(c.mPath.size()));
        nav.fNavType = WRoadNav::kTypeDirection;
        WRoadNetwork::AddRaceSegments(nav); // not in path mode: nothing
        EXPECT_EQ(S(c.mPath[0]).mFlags & RoadFormat::kRace, 0);
        nav.fNavType = WRoadNav::kTypePath;
        WRoadNetwork::AddRaceSegments(nav);
        for (int i = 0; i < 4; ++i) {
            const bool onRoute = std::find(c.mPath.begin(), c.mPath.end(), i) != c.mPath.end();
            EXPECT_EQ((S(i).mFlags & RoadFormat::kRace) != 0, onRoute) << "segment " << i;
            if (onRoute && i != 3) {
                EXPECT_EQ((S(i).mFlags & RoadFormat::kRaceForward) != 0, (c.mForward >> i & 1u) != 0) << "segment " << i;
            }
        }
    }
    // Node 2 is where the race (0, 1 forward) leaves segment 1 and enters segment 2.
    WRoadNetwork::ResetRaceSegments();
    EXPECT_FALSE(WRoadNetwork::fValidRaceFilter);
    WRoadNav nav;
    const uint16_t path[] = {1, 2};
    nav.SetPath(path, 2);
    nav.fNavType = WRoadNav::kTypePath;
    WRoadNetwork::AddRaceSegments(nav);
    EXPECT_TRUE(WRoadNetwork::WithTheRace(S(1), WRoadNetwork::GetNode(2)));
    EXPECT_FALSE(WRoadNetwork::WithTheRace(S(1), WRoadNetwork::GetNode(1)));
    EXPECT_FALSE(WRoadNetwork::WithTheRace(S(0), WRoadNetwork::GetNode(1))); // not a race segment
}

TEST_F(Marks, ShortcutMarkersNumberTheRoadsUnderThem) {
    sRace.mShortcuts = {Vector3{0, 0, 330}, Vector3{500, 0, 500}}; // road 1, and one off the network
    Open(TwoRoads());
    EXPECT_EQ(WRoadNetwork::fRoads[0].mShortcut, RoadFormat::kNoShortcut);
    EXPECT_EQ(WRoadNetwork::fRoads[1].mShortcut, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((S(i).mFlags & RoadFormat::kShortcut) != 0, i >= 2) << i;
        EXPECT_EQ(WRoadNetwork::GetSegmentShortcutNumber(S(i)), i >= 2 ? 0 : 255) << i;
    }
    EXPECT_EQ(WRoadNetwork::FindNonRaceShortcutSegment(), 2);
    WRoadNav nav;
    const uint16_t path[] = {1, 2, 3};
    nav.SetPath(path, 3);
    EXPECT_EQ(nav.FirstShortcutInPath(), 255); // not in path mode
    nav.fNavType = WRoadNav::kTypePath;
    EXPECT_EQ(nav.FirstShortcutInPath(), 0);
    // Without race parameters the numbers go.
    sRace.mParameters = false;
    WRoadNetwork::ResolveShortcuts();
    EXPECT_EQ(WRoadNetwork::fRoads[1].mShortcut, RoadFormat::kNoShortcut);
    EXPECT_EQ(WRoadNetwork::FindNonRaceShortcutSegment(), -1);
}

TEST_F(Marks, EnabledBarriersCutTheSegmentsTheyCrossButNotThoseOfExemptRoads) {
    Open(TwoRoads());
    TrackPathBarrier plain = {}, driveThrough = {}, disabled = {};
    plain.mEnabled = driveThrough.mEnabled = 1;
    driveThrough.mGroupFlag = 1;
    // Across segment 1 (road 0), segment 2 (road 1) drive-through, segment 3 disabled.
    LoadBarriers({Across(150.0f, plain), Across(250.0f, driveThrough), Across(350.0f, disabled), Across(50.0f, plain)});
    sRace.mExemptions = {Vector3{0, 0, 20}}; // road 0
    WRoadNetwork::ResolveBarriers();
    EXPECT_EQ(WRoadNetwork::fBarrierExemptions[0], 0);
    EXPECT_EQ(WRoadNetwork::fBarrierExemptions[1], -1);
    const uint16_t expected[4] = {0, 0, RoadFormat::kCrossesDriveThroughBarrier, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(S(i).mFlags & (RoadFormat::kCrossesBarrier | RoadFormat::kCrossesDriveThroughBarrier), expected[i]) << i;
    EXPECT_TRUE(S(2).CrossesBarrier(true));
    EXPECT_FALSE(S(2).CrossesBarrier(false));
    // Without the exemption the plain ones cut road 0.
    sRace.mExemptions.clear();
    WRoadNetwork::ResolveBarriers();
    EXPECT_TRUE(S(0).CrossesBarrier(false));
    EXPECT_TRUE(S(1).CrossesBarrier(false));
    EXPECT_FALSE(S(3).CrossesBarrier(true));
}

TEST_F(Marks, ShortcutDecisionsByPathTypeRevealAndPair) {
    sRace.mShortcuts = {Vector3{0, 0, 330}, Vector3{0, 0, 30}};
    Open(TwoRoads());
    sRace.mPair[0] = 1;
    sRace.mPair[1] = 0;
    EXPECT_FLOAT_EQ(WRoadNav::ShortcutChance(0, 0.5f), 0.5f);
    sRace.mMinChance = 0.2f, sRace.mMaxChance = 0.8f; // fractions read as they stand
    EXPECT_FLOAT_EQ(WRoadNav::ShortcutChance(0, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(WRoadNav::ShortcutChance(0, 1.0f), 0.8f);

    struct Case {
        const char* mName;
        WRoadNav::EPathType mType;
        int mNumber;
        bool mStatus;
        uint32_t mDecidedIn, mTakenIn;
        bool mTake;
        uint32_t mDecidedOut, mTakenOut;
    } cases[] = {
        {"unrevealed racer", WRoadNav::kPathRacer, 0, true, 0, 0, false, 0x1, 0x0},
        {"pair follows not taken", WRoadNav::kPathRacer, 1, true, 0x1, 0x0, false, 0x3, 0x0},
        {"pair follows taken", WRoadNav::kPathRacer, 1, true, 0x1, 0x1, true, 0x3, 0x3},
        {"decided stays", WRoadNav::kPathRacer, 0, true, 0x1, 0x1, true, 0x1, 0x1},
        {"type 5 takes", WRoadNav::kPathRacerPlanned, 0, true, 0, 0, true, 0, 0},
        {"number over 31", WRoadNav::kPathRacer, 40, true, 0, 0, true, 0, 0},
        {"none", WRoadNav::kPathRacer, 255, true, 0, 0, true, 0, 0},
        {"no race status", WRoadNav::kPathRacer, 0, false, 0, 0, true, 0, 0},
        {"traffic", WRoadNav::kPathTraffic, 0, true, 0, 0, true, 0, 0},
        {"player not on it", WRoadNav::kPathPlayer, 0, true, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        sRace.mStatus = c.mStatus;
        WRoadNav nav;
        nav.SetPathType(c.mType);
        uint32_t decided = c.mDecidedIn, taken = c.mTakenIn;
        EXPECT_EQ(nav.MakeShortcutDecision(c.mNumber, &decided, &taken), c.mTake) << c.mName;
        EXPECT_EQ(decided, c.mDecidedOut) << c.mName;
        EXPECT_EQ(taken, c.mTakenOut) << c.mName;
        // Without masks the same answer where none was decided before.
        if (c.mDecidedIn == 0) { EXPECT_EQ(nav.MakeShortcutDecision(c.mNumber, nullptr, nullptr), c.mTake) << c.mName; }
    }
    sRace.mStatus = true;
    // A revealed shortcut: skill 1 and a certain chance always takes, skill 0 with chance 0 never.
    sRace.mRevealed = 0x1;
    sRace.mMinChance = 0.0f, sRace.mMaxChance = 1.0f;
    WRoadNav racer;
    racer.SetPathType(WRoadNav::kPathRacer);
    racer.SetVehicle(reinterpret_cast<AIVehicle*>(&racer)); // only its identity is passed on
    Sim::gAICalls.mShortcutSkill = [](const AIVehicle*) { return 1.0f; };
    for (int k = 0; k < 20; ++k) {
        uint32_t decided = 0, taken = 0;
        EXPECT_TRUE(racer.MakeShortcutDecision(0, &decided, &taken));
        EXPECT_EQ(decided & taken, 0x1u);
    }
    Sim::gAICalls.mShortcutSkill = [](const AIVehicle*) { return 0.0f; };
    for (int k = 0; k < 20; ++k) {
        uint32_t decided = 0, taken = 0;
        EXPECT_FALSE(racer.MakeShortcutDecision(0, &decided, &taken));
        EXPECT_EQ(decided, 0x1u);
        EXPECT_EQ(taken, 0u);
    }
    // A player's navigator takes only the shortcut it stands on.
    WRoadNav player;
    player.SetPathType(WRoadNav::kPathPlayer);
    player.InitAtSegment(2, 0, 0.5f);
    ASSERT_TRUE(player.fValid);
    EXPECT_TRUE(player.MakeShortcutDecision(0, nullptr, nullptr));
    EXPECT_FALSE(player.MakeShortcutDecision(1, nullptr, nullptr));
}

// A shortcut straight north from junction B (z 100) to E (z 300), its side
// route round by x 100, a road in to B and out of E; the shortcut's marker
// numbers it 0.
enum { sIn, sCut, sSide0, sSide1, sOut };
kltools::RoadNetworkDesc ShortcutAndSideRoute() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    d.mNodes = {{0, 0, 0, 0}, {0, 0, 100, 0}, {0, 0, 300, 0}, {0, 0, 400, 0}, {100, 0, 200, 0}};
    const uint16_t side = RoadFormat::kSideRoute;
    d.mSegments = {Seg(0, 1, 0, 0), Seg(1, 2, 0, 1), Seg(1, 4, side, 2), Seg(4, 2, side, 2), Seg(2, 3, 0, 0)};
    d.mRoads = {{}, {}, {}};
    sRace.mShortcuts = {Vector3{0, 0, 200}}; // on road 1
    return d;
}

// The race's route, laid before the race knows its shortcuts, still keeps
// off them: past a shortcut it runs the road the shortcut cuts off.
TEST_F(Marks, TheRaceRouteKeepsToTheRoadItsShortcutsCutOff) {
    Open(ShortcutAndSideRoute());
    PathFinder* finder = new PathFinder();
    const Vector3 goal{0, 0, 350};
    const Vector3 north{0, 0, 1};
    WRoadNav route;
    ASSERT_TRUE(WRoadNetwork::LayRaceRoute(Vector3{0, 0, 20}, north, &goal, &north, 1, route));
    EXPECT_EQ(std::vector<int>(route.fPathSegments, route.fPathSegments + route.fNumPathSegments),
              (std::vector<int>{sIn, sSide0, sSide1, sOut}));
    EXPECT_EQ(S(sCut).mFlags & RoadFormat::kRace, 0);
    EXPECT_EQ(WRoadNetwork::GetSegmentShortcutNumber(S(sCut)), 0) << "the shortcut is still numbered";
    delete finder;
}

// A racer's route search at a shortcut and its side route, the goal beyond
// E. A racer keeping off the shortcut goes by the side route, one taking it
// leaves the side route, and one already on the side route keeps to it.
TEST_F(Marks, ARacersSearchKeepsToTheSideRouteOfAShortcutItDoesNotTake) {
    const kltools::RoadNetworkDesc d = ShortcutAndSideRoute();
    Sim::gRaceCalls.mGetSideRouteShortcutNumber = [](int road) { return road == 2 ? 0 : 255; };
    Sim::gAICalls.mShortcutSkill = [](const AIVehicle*) { return 1.0f; };
    sRace.mMinChance = sRace.mMaxChance = 1.0f;
    Open(d);
    WRoadNetwork::ResolveShortcuts();
    ASSERT_EQ(WRoadNetwork::GetSegmentShortcutNumber(S(sCut)), 0);
    ASSERT_EQ(WRoadNetwork::GetSideRouteShortcutNumber(S(sSide1)), 0);
    PathFinder* finder = new PathFinder();
    struct Case {
        const char* mName;
        uint32_t mRevealed;
        int mFrom; // the segment the racer starts half-way along, heading up its node 1
        std::vector<int> mPath;
    } cases[] = {
        {"never shown the shortcut", 0x0, sIn, {sIn, sSide0, sSide1, sOut}},
        {"shown it, certain to take it", 0x1, sIn, {sIn, sCut, sOut}},
        {"on the side route", 0x1, sSide0, {sSide0, sSide1, sOut}},
    };
    const Vector3 goal{0, 0, 350};
    for (const Case& c : cases) {
        sRace.mRevealed = c.mRevealed;
        WRoadNav racer;
        racer.SetPathType(WRoadNav::kPathRacer);
        racer.fNavType = WRoadNav::kTypeDirection;
        racer.SetVehicle(reinterpret_cast<AIVehicle*>(&racer)); // only its identity is passed on
        racer.InitAtSegment(c.mFrom, 0, 0.5f);
        ASSERT_TRUE(racer.fValid) << c.mName;
        if (racer.fHeadingEnd != 1) racer.Reverse();
        ASSERT_TRUE(racer.FindPathNow(&goal, nullptr, nullptr)) << c.mName;
        EXPECT_EQ(std::vector<int>(racer.fPathSegments, racer.fPathSegments + racer.fNumPathSegments), c.mPath)
            << c.mName;
    }
    delete finder;
}

// The sample race on the sample circuit: from the start marker (z 20) through
// the four checkpoints to the line at z 50, with the shortcut's marker on the
// infield road and a barrier across the spur.
TEST_F(Marks, TheSampleRaceCoversTheCircuitOnceInItsDrivingDirection) {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &built, &error)) << error;
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::GridMapSpec map = collision.mMap;
    map.mGroups.clear();
    sRace.mShortcuts = {Vector3{190.0f, 0, 300.0f}}; // on the infield road
    Open(kltools::CircuitRoadNetwork(built.mPoints), map);
    const int loop = int(built.mPoints.size());
    // The track's own barriers across the branches, enabled as the race enables
    // their groups; the gate's group makes it a drive-through barrier.
    std::vector<TrackPathBarrier> barriers;
    for (const kltools::BarrierSpec& b : built.mBarriers) {
        if (b.mGroup != "BARRIER_SPUR" && b.mGroup != "BARRIER_SHORTCUT_GATE") continue;
        TrackPathBarrier r = {};
        r.mPoints[0] = b.mStart, r.mPoints[1] = b.mEnd;
        r.mEnabled = 1;
        r.mGroupFlag = b.mGroup == "BARRIER_SHORTCUT_GATE" ? 1 : 0;
        barriers.push_back(r);
    }
    ASSERT_EQ(barriers.size(), 2u);
    LoadBarriers(barriers);

    PathFinder* finder = new PathFinder();
    const Vector3 north{0, 0, 1};
    const Vector3 goals[] = {{0, 0, 300}, {190.99f, 0, 590.99f}, {381.97f, 8, 200}, {190.99f, 0, -190.99f}, {0, 0, 50}};
    const Vector3 dirs[] = {north, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, north};
    WRoadNav route;
    ASSERT_TRUE(WRoadNetwork::LayRaceRoute(Vector3{0, 0, 20}, north, goals, dirs, 5, route));
    EXPECT_TRUE(WRoadNetwork::fValidRaceFilter);
    const std::vector<int> path(route.fPathSegments, route.fPathSegments + route.fNumPathSegments);
    // Once round: the loop's segments in order from the start's, back onto it.
    ASSERT_EQ(int(path.size()), loop + 1);
    for (int k = 0; k <= loop; ++k) EXPECT_EQ(path[size_t(k)], k % loop) << k;
    for (int i = 0; i < WRoadNetwork::fNumSegments; ++i) {
        const bool onLoop = i < loop;
        EXPECT_EQ((S(i).mFlags & RoadFormat::kRace) != 0, onLoop) << i;
        if (onLoop) { EXPECT_NE(S(i).mFlags & RoadFormat::kRaceForward, 0) << i; } // drawn the way the race runs
    }
    // The infield road is shortcut 0; the spur's far segment is cut.
    const int shortcut = WRoadNetwork::FindNonRaceShortcutSegment();
    ASSERT_GE(shortcut, 0);
    EXPECT_EQ(WRoadNetwork::GetSegmentShortcutNumber(S(shortcut)), 0);
    int cut = 0, gated = 0;
    for (int i = loop; i < WRoadNetwork::fNumSegments; ++i) {
        cut += (S(i).mFlags & RoadFormat::kCrossesBarrier) != 0 ? 1 : 0;
        gated += (S(i).mFlags & RoadFormat::kCrossesDriveThroughBarrier) != 0 ? 1 : 0;
        if ((S(i).mFlags & RoadFormat::kCrossesDriveThroughBarrier) != 0) {
            EXPECT_EQ(S(i).mRoadIndex, S(shortcut).mRoadIndex);
        }
        if (S(i).CrossesBarrier(false)) { EXPECT_NE(S(i).mRoadIndex, S(shortcut).mRoadIndex); }
    }
    EXPECT_EQ(cut, 1);   // the spur's far piece
    EXPECT_EQ(gated, 1); // a piece of the shortcut
    // A start off the roads lays nothing.
    EXPECT_FALSE(WRoadNetwork::LayRaceRoute(Vector3{5000, 0, 5000}, north, goals, dirs, 5, route));
    EXPECT_FALSE(WRoadNetwork::fValidRaceFilter);
    EXPECT_EQ(S(0).mFlags & RoadFormat::kRace, 0);
    delete finder;
}

// The sample circuit with the bend's shortcut: its chord and the bend (the
// shortcut's side route) leave node 9 and rejoin at node 11. A race that does
// not list the shortcut's marker closes the barrier across the chord, so its
// route, laid after the race has closed its barriers, keeps to the bend as a
// race that lists it does; with the barrier open the unnumbered chord would
// be a plain, shorter way through.
TEST_F(Marks, TheSampleRaceKeepsToTheBendUnlessItsShortcutIsNeitherRacedNorClosed) {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    kltools::TrackBuildOptions options;
    options.mSideRoute = true;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &built, &error, options)) << error;
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::GridMapSpec map = collision.mMap;
    map.mGroups.clear();
    const kltools::RoadNetworkDesc desc = kltools::CircuitRoadNetwork(built.mPoints, true);
    const int loop = int(built.mPoints.size());
    const int chord = int(desc.mRoads.size()) - 1; // the bend's shortcut road, the last laid
    const kltools::CircuitSideRoute& bend = kltools::kCircuitSideRoute;
    const Vector3 infield{190.0f, 0, 300.0f}, onChord{31.225f, 0, 492.24f};
    struct Case {
        const char* mName;
        std::vector<Vector3> mShortcuts;
        bool mClosed; // the barrier across the chord
        bool mRoundTheBend;
    } cases[] = {
        {"not raced, closed", {infield}, true, true},
        {"raced", {infield, onChord}, false, true},
        {"not raced, left open", {infield}, false, false},
    };
    const Vector3 north{0, 0, 1};
    const Vector3 goals[] = {{0, 0, 300}, {190.99f, 0, 590.99f}, {381.97f, 8, 200}, {190.99f, 0, -190.99f}, {0, 0, 50}};
    const Vector3 dirs[] = {north, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, north};
    Open(desc, map);
    PathFinder* finder = new PathFinder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        sRace.mShortcuts = c.mShortcuts;
        // The track's barrier across the chord, its group enabled or not.
        std::vector<TrackPathBarrier> barriers;
        for (const kltools::BarrierSpec& b : built.mBarriers) {
            if (b.mGroup != kltools::kBendShortcutBarrierGroup) continue;
            TrackPathBarrier r = {};
            r.mPoints[0] = b.mStart, r.mPoints[1] = b.mEnd;
            r.mEnabled = c.mClosed ? 1 : 0;
            barriers.push_back(r);
        }
        ASSERT_EQ(barriers.size(), 1u);
        if (mBarrierChunk != nullptr) TheTrackPathManager.Unloader(mBarrierChunk), mBarrierChunk = nullptr;
        LoadBarriers(barriers);
        WRoadNav route;
        ASSERT_TRUE(WRoadNetwork::LayRaceRoute(Vector3{0, 0, 20}, north, goals, dirs, 5, route));
        int bendPieces = 0, chordPieces = 0, connectors = 0, closed = 0;
        for (int k = 0; k < route.fNumPathSegments; ++k) {
            const int i = route.fPathSegments[k];
            bendPieces += i >= bend.mLeave && i < bend.mRejoin ? 1 : 0;
            chordPieces += S(i).mRoadIndex == chord ? 1 : 0;
            connectors += i >= loop && S(i).mRoadIndex < 0 ? 1 : 0;
        }
        for (int i = loop; i < WRoadNetwork::fNumSegments; ++i)
            closed += S(i).mRoadIndex == chord && S(i).CrossesBarrier(false) ? 1 : 0;
        EXPECT_EQ(bendPieces, c.mRoundTheBend ? bend.mRejoin - bend.mLeave : 0);
        EXPECT_EQ(chordPieces, c.mRoundTheBend ? 0 : 2);
        EXPECT_EQ(connectors, 2) << "onto and off the bend or the chord";
        EXPECT_EQ(closed, c.mClosed ? 1 : 0);
        // Numbered only where the race lists its marker.
        int numbered = 255;
        for (int i = loop; i < WRoadNetwork::fNumSegments; ++i)
            if (S(i).mRoadIndex == chord) numbered = WRoadNetwork::GetSegmentShortcutNumber(S(i));
        EXPECT_EQ(numbered, c.mShortcuts.size() > 1 ? 1 : 255);
    }
    delete finder;
}

} // namespace
