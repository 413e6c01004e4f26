// The route guide on a straight road with one side branch: engaging and its
// failures, the look-ahead following the car's speed, arrival, re-planning
// after a loss and its limit, the one instance, and the arrow's maths.
#include "ai/gps.h"

#include "ai/gps_test_car.h"

#include "sim/events/gps_events.h"
#include "sim/iface/presentation_calls.h"
#include "sim/sim/sim_test_support.h"
#include "world/roads/path_finder.h"
#include "world/roads/road_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using UMath::Vector3;
using AITest::GpsCar;
using roadtest::Seg;

constexpr float kPi = 3.14159265358979f;
constexpr float kTick = 1.0f / 60.0f;

// A road along x from -400 to 400 m, junctions every 200 m, and a branch
// running 300 m north from the middle junction.
kltools::RoadNetworkDesc StraightWithBranch() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    d.mNodes = {{-400, 0, 0, 0}, {-200, 0, 0, 0}, {0, 0, 0, 0}, {200, 0, 0, 0}, {400, 0, 0, 0}, {0, 0, 300, 0}};
    d.mSegments = {Seg(0, 1, 0, 0), Seg(1, 2, 0, 0), Seg(2, 3, 0, 1), Seg(3, 4, 0, 1), Seg(2, 5, 0, 2)};
    d.mRoads.resize(3);
    return d;
}

std::vector<int> sLost; // EGPSLost values, in the order the queue ran them

class GpsTest : public roadtest::RoadFixture {
protected:
    void SetUp() override {
        SimTest::StartEvents();
        Open(StraightWithBranch());
        mFinder = new PathFinder();
        sLost.clear();
        mPreviousLost = Sim::gPresentationCalls.mGpsLost;
        Sim::gPresentationCalls.mGpsLost = [](bool reconnecting) { sLost.push_back(reconnecting ? 1 : 0); };
    }
    void TearDown() override {
        delete mGps;
        delete mCar;
        delete mFinder;
        Sim::gPresentationCalls.mGpsLost = mPreviousLost;
        EventSys::ClearQueues(-1);
        RoadFixture::TearDown();
    }
    Gps* Make() {
        mGps = static_cast<Gps*>(Gps::Construct(Sim::Param()));
        return mGps;
    }
    GpsCar* Car(const Vector3& at) {
        mCar = new GpsCar(at);
        return mCar;
    }
    // Runs queue 0: the number of events it ran (the lost ones recorded).
    static int Flush() { return EventSys::Flush(0); }

    Gps* mGps = nullptr;
    GpsCar* mCar = nullptr;
    PathFinder* mFinder = nullptr;
    void (*mPreviousLost)(bool) = nullptr;
};

const Vector3 kGoal{300, 0, 0};

TEST_F(GpsTest, EngagingPlansTheRouteAndTakesTheDefaultGiveUpDistanceBelowATenthOfAMetre) {
    const struct {
        float mGiveUp, mUsed;
    } cases[] = {{0.0f, 150.0f}, {0.05f, 150.0f}, {-4.0f, 150.0f}, {0.1f, 0.1f}, {60.0f, 60.0f}};
    Make();
    Car({-300, 0, 0});
    for (const auto& c : cases) {
        ASSERT_TRUE(GPS_Engage(kGoal, c.mGiveUp, false)) << c.mGiveUp;
        EXPECT_EQ(mGps->GetGiveUpDistance(), c.mUsed) << c.mGiveUp;
        EXPECT_TRUE(GPS_IsEngaged());
        EXPECT_EQ(mGps->GetState(), Gps::kOnRoute);
        EXPECT_EQ(mGps->GetLookAhead(), Gps::kStartLookAhead);
        EXPECT_NEAR(mGps->GetArrowPoint().x, -300.0f, 1.0f);
        EXPECT_NEAR(mGps->GetArrowDirection().x, 1.0f, 1e-3f);
    }
    GPS_Disengage();
    EXPECT_FALSE(GPS_IsEngaged());
}

TEST_F(GpsTest, EngagingFailsWithoutACarARoadNearItOrAGuide) {
    EXPECT_FALSE(GPS_Engage(kGoal, 0.0f, false)) << "no guide";
    EXPECT_FALSE(GPS_IsEngaged());
    RenderGpsArrows(nullptr); // nothing to draw, nothing touched
    Make();
    EXPECT_FALSE(GPS_Engage(kGoal, 0.0f, false)) << "no car";
    Car({-300, 0, -450}); // beyond any road's reach
    EXPECT_FALSE(GPS_Engage(kGoal, 0.0f, false)) << "no road";
    EXPECT_EQ(mGps->GetState(), Gps::kDisengaged);
}

TEST_F(GpsTest, TheLookAheadSettlesAtThreeSecondsOfSpeedChangingAtMostTenMetresASecond) {
    Make();
    GpsCar* car = Car({-300, 0, 0});
    ASSERT_TRUE(GPS_Engage(kGoal, 0.0f, false));
    car->mVelocity = {10, 0, 0};
    float previous = mGps->GetLookAhead();
    for (int tick = 0; tick < 120; ++tick) {
        car->mPosition.x += car->mVelocity.x * kTick;
        mGps->Update(kTick);
        ASSERT_EQ(mGps->GetState(), Gps::kOnRoute) << tick;
        EXPECT_LE(std::fabs(mGps->GetLookAhead() - previous), Gps::kLookAheadRate * kTick + 1e-4f) << tick;
        previous = mGps->GetLookAhead();
    }
    EXPECT_FLOAT_EQ(mGps->GetLookAhead(), 30.0f);
    // The arrow point is that far along the route ahead of the car.
    EXPECT_NEAR(mGps->GetArrowPoint().x - car->mPosition.x, 30.0f, 0.5f);

    // Slower and faster than the limits, from either side.
    const struct {
        float mFrom, mSpeed, mDt, mTo;
    } steps[] = {{30, 0, 0.5f, 25}, {21, 0, 1.0f, 20}, {75, 40, 1.0f, 80}, {30, 10, 1.0f, 30}, {30, -10, 0.1f, 29}};
    for (const auto& s : steps)
        EXPECT_FLOAT_EQ(GpsArrow::StepLookAhead(s.mFrom, s.mSpeed, s.mDt), s.mTo) << s.mFrom << " " << s.mSpeed;
}

TEST_F(GpsTest, ArrivingWithinThirtyMetresReportsOnceAndDisengages) {
    const Vector3 goal{210, 0, 0}; // just past the junction, so the route has two segments
    Make();
    GpsCar* car = Car({150, 0, 0});
    ASSERT_TRUE(GPS_Engage(goal, 0.0f, false));
    mGps->Update(kTick);
    EXPECT_EQ(mGps->GetState(), Gps::kOnRoute) << "60 m short";
    EXPECT_EQ(Flush(), 0);
    car->mPosition.x = 185.0f;
    for (int tick = 0; tick < 10; ++tick) mGps->Update(kTick);
    EXPECT_FALSE(GPS_IsEngaged());
    EXPECT_EQ(Flush(), 1);
    EXPECT_TRUE(sLost.empty());
}

TEST_F(GpsTest, ALostPlayerIsRePlannedFiveTimesThenLostForGoodUnlessRetryingWithoutLimit) {
    Make();
    Car({-300, 0, 0});
    ASSERT_TRUE(GPS_Engage(kGoal, 0.0f, false));
    for (int i = 0; i < 7; ++i) mGps->MaybeReEstablish();
    Flush();
    EXPECT_EQ(sLost, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(mGps->GetRetryCount(), Gps::kMaxRetries);

    // A fresh engagement starts the count again; retrying without limit never stops.
    sLost.clear();
    ASSERT_TRUE(GPS_Engage(kGoal, 0.0f, true));
    EXPECT_EQ(mGps->GetRetryCount(), 0);
    for (int i = 0; i < 12; ++i) mGps->MaybeReEstablish();
    Flush();
    EXPECT_EQ(sLost, std::vector<int>(12, 1));

    // An attempt that cannot plan still counts and reports the loss.
    sLost.clear();
    ASSERT_TRUE(GPS_Engage(kGoal, 0.0f, false));
    mCar->mPosition = {-300, 0, -450};
    mGps->MaybeReEstablish();
    Flush();
    EXPECT_EQ(sLost, (std::vector<int>{0}));
    EXPECT_EQ(mGps->GetRetryCount(), 1);
    EXPECT_FALSE(GPS_IsEngaged());
}

TEST_F(GpsTest, APlayerFarFromTheRoutesArrowPointIsLostAndThePlanMadeAgain) {
    Make();
    GpsCar* car = Car({-100, 0, 0});
    ASSERT_TRUE(GPS_Engage(kGoal, 40.0f, false));
    // Up the branch, off the route but still within the give-up distance of the arrow point.
    car->mPosition = {0, 0, 30};
    car->mForward = car->mHeading = {0, 0, 1};
    mGps->Update(kTick);
    EXPECT_EQ(mGps->GetState(), Gps::kOffRoute);
    EXPECT_GT(mGps->GetOffRouteRatio(), 0.0f);
    EXPECT_LT(mGps->GetOffRouteRatio(), 1.0f);
    EXPECT_EQ(Flush(), 0);
    // Further up: lost, planned again from the branch back down to the road.
    car->mPosition = {0, 0, 120};
    mGps->Update(kTick);
    Flush();
    EXPECT_EQ(sLost, (std::vector<int>{1}));
    EXPECT_EQ(mGps->GetRetryCount(), 1);
    EXPECT_TRUE(GPS_IsEngaged());
    EXPECT_EQ(mGps->GetOffRouteRatio(), 0.0f);
}

TEST_F(GpsTest, TheFactoryAnswersTheOneInstanceAndItsTaskRunsOnlyItsUpdate) {
    Sim::IActivity* first = Sim::ActivityFactory::CreateInstance(UCrc32("Gps"), Sim::Param());
    ASSERT_NE(first, nullptr);
    mGps = Gps::Get();
    EXPECT_EQ(Sim::ActivityFactory::CreateInstance(UCrc32("Gps"), Sim::Param()), first);
    EXPECT_EQ(Gps::Construct(Sim::Param()), first);
    EXPECT_FALSE(mGps->OnTask(reinterpret_cast<HSIMTASK>(std::uintptr_t(1)), kTick)) << "not its task";
}

// In a running simulation the guide's own task follows the car, tick by tick.
TEST_F(GpsTest, ItsTaskFollowsTheCarEveryTickOfTheSimulation) {
    if (Sim::Exists()) Sim::Shutdown();
    SimTest::InstalledCalls calls = SimTest::InstalledCalls::Take();
    Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    Make();
    GpsCar* car = Car({-300, 0, 0});
    ASSERT_TRUE(GPS_Engage(kGoal, 0.0f, false));
    car->mVelocity = {10, 0, 0};
    for (int frame = 0; frame < 30; ++frame) {
        Sim::QueueEvents(Sim::kTickStep);
        EventSys::Flush(1);
        EventSys::Flush(0);
    }
    // Half a second of ticks: 5 m of the 10 the look-ahead has to grow.
    EXPECT_NEAR(mGps->GetLookAhead(), 25.0f, 0.2f);
    Sim::Shutdown(); // takes the activities with it
    mGps = nullptr;
    mFinder = nullptr;
    calls.Restore();
}

TEST(GpsArrowMaths, ThePulseQuickensOffTheRouteAndDiesAwayOnIt) {
    const struct {
        float mPhase;
        bool mOff;
        float mRatio, mDt, mTo;
    } cases[] = {
        {0.5f, false, 0.0f, 0.1f, 0.35f},   // falls at 1.5 a second
        {0.1f, false, 0.9f, 0.1f, 0.0f},    // never below 0
        {0.2f, true, 0.0f, 0.2f, 0.5f},     // 1.5 a second off the route
        {0.2f, true, 1.0f, 0.1f, 0.55f},    // 3.5 a second at the give-up distance
        {0.9f, true, 0.5f, 0.1f, 0.15f},    // wraps into [0, 1)
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GpsArrow::StepPulse(c.mPhase, c.mOff, c.mRatio, c.mDt), c.mTo, 1e-5f) << c.mPhase;
    EXPECT_FLOAT_EQ(GpsArrow::PulseScale(0.25f), 1.1f);
    EXPECT_FLOAT_EQ(GpsArrow::PulseScale(0.0f), 1.0f);
}

TEST(GpsArrowMaths, TheYawTurnsTheShortWayFasterWhenFurtherOffAndSnapsAtTheEnd) {
    const float dt = 1.0f / 60.0f;
    const struct {
        float mDrawn, mTarget, mTo;
    } cases[] = {
        {0.0f, 0.001f, 0.001f},                                        // closer than a step: snaps
        {0.0f, kPi / 2, 2.0f * kPi * dt * (0.125f + 0.875f * 0.5f)},   // half-way speed at a quarter turn
        {0.0f, -kPi / 2, -2.0f * kPi * dt * (0.125f + 0.875f * 0.5f)},
        {3.0f, -3.0f, 3.0f + 2.0f * kPi * dt * (0.125f + 0.875f * ((2 * kPi - 6.0f) / kPi))}, // through pi
        {-3.1f, 3.1f, -3.1f - 2.0f * kPi * dt * (0.125f + 0.875f * ((2 * kPi - 6.2f) / kPi))},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GpsArrow::TurnYaw(c.mDrawn, c.mTarget, dt), c.mTo, 1e-4f) << c.mDrawn << " to " << c.mTarget;
}

TEST(GpsArrowMaths, TheArrowFloatsAheadOfTheCameraAndDipsWhenItPointsAway) {
    // The camera 10 units along x from the origin, looking along camera z.
    const struct {
        float mEyeX, mHalfFov, mHeight;
    } cases[] = {{0.0f, 0.5f, 0.57f}, {10.0f, 0.5f, 0.34f}, {-5.0f, 0.3f, 0.57f}};
    for (const auto& c : cases) {
        bMatrix4 camera;
        float(*m)[4] = camera.Rows();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
        m[3][0] = -c.mEyeX;
        const bVector3 p = GpsArrow::Position(camera, c.mHalfFov, c.mHeight);
        const float d = 2.0f * std::cos(c.mHalfFov);
        EXPECT_NEAR(p.x, c.mEyeX, 1e-5f);
        EXPECT_NEAR(p.y, d * std::sin(c.mHeight * c.mHalfFov), 1e-5f) << "down is camera y";
        EXPECT_NEAR(p.z, d * std::cos(c.mHeight * c.mHalfFov), 1e-5f);
    }

    const bVector3 at(1.0f, 2.0f, 3.0f);
    const struct {
        float mYaw;
        bVector3 mView;
        float mDip; // the forward axis' vertical share before normalising
    } dips[] = {{0.0f, bVector3(1, 0, 0), 0.0f}, {kPi, bVector3(1, 0, 0), -0.3f},
                {kPi / 2, bVector3(1, 0, -0.5f), -0.3f * (1.0f - std::cos(kPi / 4))}};
    for (const auto& c : dips) {
        bMatrix4 out;
        GpsArrow::Matrix(&out, at, c.mYaw, c.mView, 0.15f);
        const float(*r)[4] = out.Rows();
        const float len = std::sqrt(1.0f + c.mDip * c.mDip);
        EXPECT_NEAR(r[0][0], 0.15f * std::cos(c.mYaw) / len, 1e-5f) << c.mYaw;
        EXPECT_NEAR(r[0][1], 0.15f * std::sin(c.mYaw) / len, 1e-5f) << c.mYaw;
        EXPECT_NEAR(r[0][2], 0.15f * c.mDip / len, 1e-5f) << c.mYaw;
        // Square axes of the one scale, and the position in the last row.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(std::sqrt(r[i][0] * r[i][0] + r[i][1] * r[i][1] + r[i][2] * r[i][2]), 0.15f, 1e-5f);
            for (int j = i + 1; j < 3; ++j)
                EXPECT_NEAR(r[i][0] * r[j][0] + r[i][1] * r[j][1] + r[i][2] * r[j][2], 0.0f, 1e-6f);
        }
        EXPECT_EQ(r[3][0], 1.0f);
        EXPECT_EQ(r[3][1], 2.0f);
        EXPECT_EQ(r[3][2], 3.0f);
        EXPECT_GT(r[2][2], 0.0f) << "up stays up";
    }
}

} // namespace
