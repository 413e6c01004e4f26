// Cubic seek: the planned curve's values, the end of a move, re-planning mode
// and the rate and acceleration limits.
#include "foundation/math/cubic_seek.h"

#include <gtest/gtest.h>

namespace {

TEST(CubicSeek, PlansOnceAndFinishesOnTime) {
    tCubic1D c(0, 2.0f);
    c.SetValDesired(10.0f);
    EXPECT_EQ(c.state, tCubic1D::kNewTarget);
    const float expect[] = {1.5625f, 5.0f, 8.4375f, 10.0f};
    for (float v : expect) {
        cPoint::SplineSeek(&c, 0.5f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(c.val, v);
    }
    EXPECT_EQ(c.state, tCubic1D::kMoving); // time is exactly 1, not beyond
    cPoint::SplineSeek(&c, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(c.state, tCubic1D::kIdle);
    EXPECT_FLOAT_EQ(c.val, 10.0f);
    EXPECT_EQ(cPoint::SplineSeek(&c, 0.25f, 0.0f, 0.0f), 0.25f); // idle: dt back, nothing moves
}

TEST(CubicSeek, SameTargetKeepsIdle) {
    tCubic1D c(0, 1.0f);
    c.SetValDesired(0.0f);
    EXPECT_EQ(c.state, tCubic1D::kIdle);
}

TEST(CubicSeek, LongStepJumpsToTheEnd) {
    tCubic1D c(0, 1.0f);
    c.SetValDesired(4.0f);
    cPoint::SplineSeek(&c, 5.0f, 0.0f, 0.0f);
    EXPECT_EQ(c.time, 1.0f);
    EXPECT_EQ(c.state, tCubic1D::kIdle);
    EXPECT_FLOAT_EQ(c.val, 4.0f);
}

TEST(CubicSeek, ReplanningModeEasesTowardsTheTarget) {
    // Every step plans afresh from the current value and rate, so the channel
    // closes in on the target (carrying its rate, it may pass it a little) but
    // only a step covering the whole duration lands on it.
    tCubic1D c(1, 1.0f);
    c.SetValDesired(10.0f);
    for (int i = 0; i < 20; ++i) {
        cPoint::SplineSeek(&c, 0.1f, 0.0f, 0.0f);
        EXPECT_NE(c.val, 10.0f);
        EXPECT_EQ(c.state, tCubic1D::kNewTarget);
    }
    EXPECT_NEAR(c.val, 10.0f, 0.2f);
    cPoint::SplineSeek(&c, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.val, 10.0f);
}

TEST(CubicSeek, RateLimitOnlyWhenExceeded) {
    // A plan ending at rate 0 is not touched by any positive limit.
    tCubic1D c(0, 1.0f);
    c.SetValDesired(1.0f);
    cPoint::SplineSeek(&c, 0.5f, 100.0f, 0.0f);
    EXPECT_EQ(c.dvalDesired, 0.0f);
    EXPECT_FLOAT_EQ(c.val, 0.5f);

    // The limit is tested on the previous plan's end rate and sets the target rate.
    tCubic1D d(0, 2.0f);
    d.a1 = 8.0f; // previous plan: rate 8 per unit of s, 4 per second at its end
    d.SetValDesired(1.0f);
    cPoint::SplineSeek(&d, 0.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(d.dvalDesired, 2.0f); // duration x max x sign
}

TEST(CubicSeek, AccelerationLimitMeetsTheClampedEnds) {
    tCubic1D c(0, 1.0f);
    c.SetValDesired(10.0f); // the plain plan starts and ends at accelerations of +-60
    cPoint::SplineSeek(&c, 0.0f, 0.0f, 20.0f);
    EXPECT_FLOAT_EQ(c.GetSecondDerivative(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(c.GetSecondDerivative(1.0f), -20.0f);
    for (int i = 0; i < 4; ++i) cPoint::SplineSeek(&c, 0.25f, 0.0f, 20.0f);
    EXPECT_EQ(c.state, tCubic1D::kMoving);
    cPoint::SplineSeek(&c, 0.25f, 0.0f, 20.0f);
    EXPECT_EQ(c.state, tCubic1D::kIdle);
    EXPECT_FLOAT_EQ(c.val, c.GetVal(1.0f)); // the curve's end, not the target
    EXPECT_NE(c.val, 10.0f);
}

TEST(CubicSeek, TwoChannelsAndTheUpdateCallback) {
    tCubic2D c(0, 1.0f);
    bVector2 target(2, -4);
    c.SetValDesired(&target);
    cPoint::SplineSeek(&c, 0.5f);
    bVector2 v;
    c.GetVal(&v);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, -2.0f);

    static float sSeen = 0.0f;
    cPoint point;
    point.Update(1.0f); // no callback: nothing
    point.SetUpdateCallback([](float dt) { sSeen = dt; });
    point.Update(0.125f);
    EXPECT_EQ(sSeen, 0.125f);
}

} // namespace
