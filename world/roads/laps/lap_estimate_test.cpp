// The lap-time estimate on generated roads: a stadium circuit with two speed
// traps (first and later lap, trap times in the later lap only), the same
// roads raced point to point, a start line that disagrees with the way round,
// straight runs from a standing start against the closed form, and races
// listing more than the estimate holds.
#include "world/roads/laps/lap_estimate.h"

#include "ai/driveline/rired_solve.h"
#include "platform/os_report.h"
#include "world/roads/path_finder.h"
#include "world/roads/road_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// A stadium: straight A north along x = 100 from z -200 to 200, a half
// circle of radius 100 round (0, 200), straight B south along x = -100, a
// half circle round (0, -200). Nodes about 20 m apart, one road, each segment
// leaving and entering along the centreline's tangent. Lap 800 + 200 pi m.
kltools::RoadNetworkDesc Stadium() {
    std::vector<UMath::Vector3> p;
    for (int i = 0; i < 20; ++i) p.push_back({100.0f, 0.0f, -200.0f + 20.0f * float(i)});
    for (int i = 0; i < 16; ++i) {
        const float a = kPi * float(i) / 16.0f;
        p.push_back({100.0f * std::cos(a), 0.0f, 200.0f + 100.0f * std::sin(a)});
    }
    for (int i = 0; i < 20; ++i) p.push_back({-100.0f, 0.0f, 200.0f - 20.0f * float(i)});
    for (int i = 0; i < 16; ++i) {
        const float a = kPi + kPi * float(i) / 16.0f;
        p.push_back({100.0f * std::cos(a), 0.0f, -200.0f + 100.0f * std::sin(a)});
    }
    const int n = int(p.size());
    auto at = [&](int i) { return p[size_t((i % n + n) % n)]; };
    auto unit = [](UMath::Vector3 v) {
        const float l = std::sqrt(v.x * v.x + v.z * v.z);
        return UMath::Vector3{v.x / l, 0.0f, v.z / l};
    };
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    for (const UMath::Vector3& q : p) d.mNodes.push_back({q.x, 0.0f, q.z, 0});
    for (int i = 0; i < n; ++i) {
        kltools::RoadSegmentDesc s = roadtest::Seg(i, (i + 1) % n, 0, 0);
        const UMath::Vector3 a = at(i), b = at(i + 1), c = at(i - 1), e = at(i + 2);
        const UMath::Vector3 t0 = unit({b.x - c.x, 0.0f, b.z - c.z}), t1 = unit({e.x - a.x, 0.0f, e.z - a.z});
        s.mStartDir[0] = t0.x, s.mStartDir[2] = t0.z;
        s.mEndDir[0] = -t1.x, s.mEndDir[2] = -t1.z;
        s.mStartControl = s.mEndControl = std::hypot(b.x - a.x, b.z - a.z) / 3.0f;
        d.mSegments.push_back(s);
    }
    d.mRoads = {{}};
    return d;
}

// A straight road north from z 0 to 1000 in 50 m segments.
kltools::RoadNetworkDesc Straight() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    for (int i = 0; i <= 20; ++i) d.mNodes.push_back({0, 0, 50.0f * float(i), 0});
    for (int i = 0; i < 20; ++i) d.mSegments.push_back(roadtest::Seg(i, i + 1, 0, 0));
    d.mRoads = {{}};
    return d;
}

// A car of ordinary figures: about 100 kW a tonne, road tyres, some drag.
ai_handling_stats Car() {
    ai_handling_stats s;
    s.power = s.power_nos = 100.0f;
    s.grip_lateral = 0.9f;
    s.grip_longitudinal = 1.0f;
    s.drag = 0.0004f;
    return s;
}

UMath::Vector4 P(float x, float z) { return UMath::Vector4{x, 0.0f, z, 0.0f}; }
UMath::Vector4 D(float degrees) {
    // From north (+z) turned towards +x.
    const float a = degrees * kPi / 180.0f;
    return UMath::Vector4{std::sin(a), 0.0f, std::cos(a), 0.0f};
}

// The stadium raced from the middle of straight A northwards, through a
// checkpoint half-way down straight B, back to the start.
WRaceCheckpoints Circuit(float startTurn = 0.0f) {
    WRaceCheckpoints c;
    c.mPositions[0] = P(100, 0), c.mDirections[0] = D(startTurn);
    c.mPositions[1] = P(-100, 100), c.mDirections[1] = D(180);
    c.mPositions[2] = P(100, 0), c.mDirections[2] = D(0);
    c.mCount = 3;
    c.mListedCheckpoints = 1;
    c.mLooping = true;
    return c;
}

class LapEstimate : public roadtest::RoadFixture {
protected:
    void OpenRoads(const kltools::RoadNetworkDesc& desc) {
        Open(desc);
        mFinder = new PathFinder();
    }
    void TearDown() override {
        delete mFinder;
        mFinder = nullptr;
        PlatformSetReportSink(mPreviousSink);
        RoadFixture::TearDown();
    }
    void CaptureReports() {
        sReports.clear();
        mPreviousSink = PlatformSetReportSink([](const char* text) { sReports += text; });
    }
    static std::string sReports;
    PlatformReportSink mPreviousSink = nullptr;
    PathFinder* mFinder = nullptr;
};
std::string LapEstimate::sReports;

TEST_F(LapEstimate, ACircuitTimesAStandingFirstLapAFasterLaterLapAndItsTrapsInTheLaterLap) {
    OpenRoads(Stadium());
    WRaceCheckpoints race = Circuit();
    // Traps at half-turn symmetric places: (100, 150) on straight A and
    // (-100, -150) on straight B, each facing the way round. At race pace each
    // stretch between them takes half the lap.
    race.mTraps[0] = trigger_info{{100, 0, 150}, {0, 0, 1}, 12.0f};
    race.mTraps[1] = trigger_info{{-100, 0, -150}, {0, 0, -1}, 12.0f};
    race.mNumTraps = race.mListedTraps = 2;
    const WLapEstimate e = EstimateLapTimes(Car(), race);

    EXPECT_EQ(e.mEnd, WLapEstimateEnd::kStartLine);
    ASSERT_EQ(e.mNumTraps, 2u);
    const float lap = 800.0f + 200.0f * kPi;
    std::printf("first lap %.2f s, later lap %.2f s, traps %.2f s and %.2f s over %.0f m\n", double(e.mFirstLap),
                double(e.mLaterLap), double(e.mTrapTimes[0]), double(e.mTrapTimes[1]), double(e.mMetres));
    EXPECT_GT(e.mLaterLap, 0.0f);
    EXPECT_GT(e.mFirstLap, e.mLaterLap + 1.0f) << "the standing start costs time";
    EXPECT_LT(e.mFirstLap, e.mLaterLap + 10.0f);
    // Average speed between the half circles' corner speed and the straights' top.
    const float cornerLimit = std::sqrt(0.9f * 9.8f * 100.0f) * 0.9f;
    EXPECT_LT(e.mLaterLap, lap / cornerLimit);
    EXPECT_GT(e.mLaterLap, lap / 80.0f);
    // Trap 1 is the time from trap 0; trap 0 the time from the start line to
    // trap 0 and from trap 1 back to the start: together the later lap.
    EXPECT_NEAR(e.mTrapTimes[0] + e.mTrapTimes[1], e.mLaterLap, 0.01f);
    EXPECT_NEAR(e.mTrapTimes[0], 0.5f * e.mLaterLap, 0.03f * e.mLaterLap);
    EXPECT_NEAR(e.mTrapTimes[1], 0.5f * e.mLaterLap, 0.03f * e.mLaterLap);
    // The walk goes round twice and ends with the ring's last gate at the start line.
    EXPECT_GT(e.mMetres, 2.0f * lap);
    EXPECT_LT(e.mMetres, 2.0f * lap + 78.0f * 3.0f + 30.0f);
}

TEST_F(LapEstimate, APointToPointRaceIsAllFirstLapWithNoLaterLapOrTrapTimes) {
    OpenRoads(Stadium());
    WRaceCheckpoints race = Circuit();
    race.mLooping = false;
    race.mPositions[2] = P(100, -100), race.mDirections[2] = D(0); // the finish short of the start
    race.mTraps[0] = trigger_info{{100, 0, 150}, {0, 0, 1}, 12.0f};
    race.mNumTraps = race.mListedTraps = 1;
    const WLapEstimate e = EstimateLapTimes(Car(), race);
    EXPECT_EQ(e.mEnd, WLapEstimateEnd::kRouteEnd);
    EXPECT_GT(e.mFirstLap, 0.0f);
    EXPECT_EQ(e.mLaterLap, 0.0f);
    EXPECT_EQ(e.mTrapTimes[0], 0.0f);
    // Once round but the last 100 m: the finish lies inside its segment, and
    // the walk goes on to it.
    const float lap = 800.0f + 200.0f * kPi;
    EXPECT_NEAR(e.mMetres, lap - 100.0f, 4.0f);
}

TEST_F(LapEstimate, AStartLineNotFacingTheWayRoundCountsNoLapAndTheWalkStopsAfterTwoLaps) {
    OpenRoads(Stadium());
    const float lap = 800.0f + 200.0f * kPi;
    struct Case {
        float mTurn; // degrees the start direction is turned from the way round
        bool mLap;
    } cases[] = {{0.0f, true}, {75.0f, true}, {80.0f, false}, {180.0f, false}}; // cos 75 = 0.26, cos 80 = 0.17
    for (const Case& c : cases) {
        CaptureReports();
        const WLapEstimate e = EstimateLapTimes(Car(), Circuit(c.mTurn));
        PlatformSetReportSink(mPreviousSink);
        EXPECT_GT(e.mFirstLap, 0.0f) << c.mTurn;
        if (c.mLap) {
            EXPECT_EQ(e.mEnd, WLapEstimateEnd::kStartLine) << c.mTurn;
            EXPECT_GT(e.mLaterLap, 0.0f) << c.mTurn;
            EXPECT_EQ(sReports, "") << c.mTurn;
            continue;
        }
        // No lap ends: what was driven stands as the first lap, and the walk
        // gives up after three passes round the checkpoints.
        EXPECT_EQ(e.mEnd, WLapEstimateEnd::kWalkLimit) << c.mTurn;
        EXPECT_EQ(e.mLaterLap, 0.0f) << c.mTurn;
        EXPECT_GT(e.mMetres, 2.5f * lap) << c.mTurn;
        EXPECT_LT(e.mMetres, 3.0f * lap + 10.0f) << c.mTurn;
        EXPECT_NE(sReports.find("lap estimate: the start line was not passed its way round"), std::string::npos)
            << sReports;
    }
}

TEST_F(LapEstimate, AStandingStartDownAStraightTakesTheClosedFormTimeWhetherShortOfTheRingOrLonger) {
    OpenRoads(Straight());
    // Grip-limited throughout (5 m/s^2 at any speed, no drag): from rest over d
    // metres the car takes sqrt(2 d / a). The walk ends at the finish, inside
    // its segment; the first gate lies a cookie past the start.
    ai_handling_stats car;
    car.power = car.power_nos = 1.0e6f;
    car.grip_lateral = 1.0f;
    car.grip_longitudinal = 5.0f / 9.8f;
    for (float finish : {140.0f, 220.0f, 625.0f, 940.0f}) { // 78 gates span 231 m
        WRaceCheckpoints race;
        race.mPositions[0] = P(0, 0.5f), race.mDirections[0] = D(0);
        race.mPositions[1] = P(0, finish), race.mDirections[1] = D(0);
        race.mCount = 2;
        const WLapEstimate e = EstimateLapTimes(car, race);
        EXPECT_EQ(e.mEnd, WLapEstimateEnd::kRouteEnd) << finish;
        const float d = finish - 0.5f - 3.0f;
        EXPECT_NEAR(e.mFirstLap, std::sqrt(2.0f * d / 5.0f), 0.015f * std::sqrt(2.0f * d / 5.0f)) << finish;
    }
}

TEST_F(LapEstimate, ARaceListingMoreCheckpointsOrTrapsThanTheEstimateHoldsGetsNoTimes) {
    OpenRoads(Stadium());
    struct Case {
        uint32_t mCheckpoints, mTraps;
        bool mEstimated;
    } cases[] = {{16, 4, true}, {17, 0, false}, {1, 5, false}};
    for (const Case& c : cases) {
        WRaceCheckpoints race = Circuit();
        race.mListedCheckpoints = c.mCheckpoints;
        race.mListedTraps = c.mTraps;
        CaptureReports();
        const WLapEstimate e = EstimateLapTimes(Car(), race);
        PlatformSetReportSink(mPreviousSink);
        EXPECT_EQ(e.mFirstLap > 0.0f, c.mEstimated) << c.mCheckpoints << " " << c.mTraps;
        EXPECT_EQ(e.mLaterLap > 0.0f, c.mEstimated) << c.mCheckpoints << " " << c.mTraps;
        if (c.mEstimated) continue;
        EXPECT_EQ(e.mEnd, WLapEstimateEnd::kNoCourse);
        EXPECT_NE(sReports.find("lap estimate: the race lists " + std::to_string(c.mCheckpoints) + " checkpoints and " +
                                std::to_string(c.mTraps) + " speed traps"),
                  std::string::npos)
            << sReports;
    }
}

TEST_F(LapEstimate, ACarWithoutPowerIsGivenNoTimeRatherThanAnEndlessOne) {
    OpenRoads(Stadium());
    ai_handling_stats still = Car();
    still.power = still.power_nos = 0.0f;
    const WLapEstimate e = EstimateLapTimes(still, Circuit());
    EXPECT_EQ(e.mFirstLap, 0.0f);
    EXPECT_EQ(e.mLaterLap, 0.0f);
}

TEST_F(LapEstimate, ACourseWithoutARouteGetsNoTimes) {
    OpenRoads(Stadium());
    WRaceCheckpoints offRoad = Circuit();
    offRoad.mPositions[0] = P(2000, 2000);
    WRaceCheckpoints startOnly = Circuit();
    startOnly.mCount = 1;
    for (const WRaceCheckpoints& race : {offRoad, startOnly}) {
        const WLapEstimate e = EstimateLapTimes(Car(), race);
        EXPECT_EQ(e.mEnd, WLapEstimateEnd::kNoRoute);
        EXPECT_EQ(e.mFirstLap, 0.0f);
        EXPECT_EQ(e.mLaterLap, 0.0f);
    }
}

} // namespace
