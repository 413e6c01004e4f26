// The driving camera's building blocks: the Hermite blends, the reaction
// records, the acceleration curve and the vector average.
#include "camera/movers/driving_cubic.h"
#include "camera/movers/driving_reactions.h"

#include <gtest/gtest.h>

namespace {

TEST(DrivingCubic, BlendsFromValueToDesiredOverTheDuration) {
    DC::Cubic1D c(0, 0.0f);
    c.Update(0.1f); // idle: nothing
    EXPECT_EQ(c.GetVal(), 0.0f);
    c.SetDuration(1.0f);
    c.SetValDesired(10.0f);
    EXPECT_EQ(c.GetState(), DC::Cubic1D::kReplan);
    c.Update(0.5f); // half way with zero end slopes: the mid point
    EXPECT_EQ(c.GetState(), DC::Cubic1D::kRunning);
    EXPECT_NEAR(c.GetVal(), 5.0f, 1e-5f);
    EXPECT_NEAR(c.GetdVal(), 15.0f, 1e-4f); // 1.5 (p1 - p0) per unit of blend time
    c.Update(0.25f);
    EXPECT_NEAR(c.GetVal(), 10.0f * (3.0f * 0.5625f - 2.0f * 0.421875f), 1e-4f);
    c.Update(0.25f); // t reaches 1: snapped
    EXPECT_EQ(c.GetVal(), 10.0f);
    EXPECT_EQ(c.GetState(), DC::Cubic1D::kIdle);
    // Setting the same value does not re-plan.
    c.SetValDesired(10.0f);
    EXPECT_EQ(c.GetState(), DC::Cubic1D::kIdle);
}

TEST(DrivingCubic, AShortDurationSnapsAndAContinuousBlendReplansEveryUpdate) {
    DC::Cubic1D quick(0, 0.001f);
    quick.SetValDesired(3.0f);
    quick.SetdValDesired(1.0f);
    quick.Update(0.0f);
    EXPECT_EQ(quick.GetVal(), 3.0f);
    EXPECT_EQ(quick.GetdVal(), 1.0f);

    DC::Cubic1D steady(1, 1.0f);
    steady.SetValDesired(8.0f);
    steady.Update(0.5f);
    EXPECT_NEAR(steady.GetVal(), 4.0f, 1e-5f);
    EXPECT_EQ(steady.GetState(), DC::Cubic1D::kReplan);
    steady.Update(0.5f); // from 4 with slope 12 towards 8 again, half way
    EXPECT_GT(steady.GetVal(), 4.0f);
    EXPECT_LT(steady.GetVal(), 8.0f);
    EXPECT_NEAR(steady.GetTime(), 0.5f, 1e-6f);

    DC::Cubic3D v(0, 0.0f);
    v.SetValDesired(1.0f, 2.0f, 3.0f);
    v.Snap();
    EXPECT_EQ(v.GetVal().y, 2.0f);
    EXPECT_EQ(v.GetVal().z, 3.0f);
}

TEST(DrivingReactions, RecordsBlendBySpeedAndAcceleration) {
    EXPECT_EQ(ReactionBlend(5.0f, 0.0f, 10.0f, 2.0f, 4.0f), 3.0f);
    EXPECT_EQ(ReactionBlend(50.0f, 0.0f, 10.0f, 2.0f, 4.0f), 4.0f);
    EXPECT_EQ(ReactionBlend(-5.0f, 0.0f, 10.0f, 2.0f, 4.0f), 2.0f);
    EXPECT_EQ(ReactionBlend(50.0f, 10.0f, 10.0f, 2.0f, 4.0f), 2.0f); // max <= min: the minimum output
    EXPECT_EQ(ReactionBlend(50.0f, 10.0f, 0.0f, 2.0f, 4.0f), 2.0f);

    ReactionInputs in{20.0f * kMphToMps, bVector3(0.0f, 1.0f, 0.0f), bVector3(0.3f, 0.5f, 0.0f), 0};
    EXPECT_EQ(CalculateReactions(nullptr, 0, in), 0.0f); // no records: 0
    const CameraReactionRecord records[] = {
        {2, 0.0f, {4.0f, 40.0f}, 40.0f, {6.0f, 60.0f}},   // sum by speed: half way, 5
        {1, 0.0f, {100.0f, 0.0f}, 40.0f, {300.0f, 0.0f}}, // percent factor: 200% -> x 2
        {0, 0.0f, {1.0f, 0.0f}, 0.0f, {9.0f, 0.0f}},      // add, max <= min: 1
        {3, 0.0f, {0.0f, 0.0f}, 100.0f, {10.0f, 0.0f}},   // longitudinal (along y): 0.5 of 1 -> 5
        {4, 0.0f, {0.0f, 0.0f}, 100.0f, {10.0f, 0.0f}},   // lateral (-y, x) = (-1, 0): -0.3 -> clamped 0
        {7, 0.0f, {50.0f, 0.0f}, 1.0f, {50.0f, 0.0f}},    // unknown: ignored
    };
    EXPECT_NEAR(CalculateReactions(records, 6, in), (5.0f + 5.0f) * 2.0f + 1.0f, 1e-4f);
    in.mColumn = 1; // split screen: the second output column
    EXPECT_NEAR(CalculateReactions(records, 1, in), 50.0f, 1e-4f);

    const CameraRiredReactionRecord lock[] = {{0.0f, 0.0f, 40.0f, 100.0f}, {10.0f, 5.0f, 10.0f, 50.0f}};
    EXPECT_NEAR(CalculateRiredReaction(lock, 2, 20.0f * kMphToMps), 50.0f + 5.0f, 1e-4f);
    EXPECT_EQ(CalculateRiredReaction(nullptr, 0, 10.0f), 0.0f);
}

TEST(DrivingReactions, TheAccelerationCurveAndTheAverage) {
    const bVector3 m = MapCameraAcceleration(bVector3(-100.0f, 0.0f, 25.0f));
    EXPECT_EQ(m.x, -1.0f); // beyond the end
    EXPECT_EQ(m.y, 0.0f);
    EXPECT_NEAR(m.z, 0.125f, 1e-5f); // half way from 0.05 at 16.7 to 0.2 at 33.3

    tAverage<bVector3> a(3);
    EXPECT_EQ(a.GetValue().x, 0.0f);
    a.Record(bVector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(a.GetValue().x, 3.0f); // over the samples held
    a.Record(bVector3(6.0f, 0.0f, 0.0f));
    a.Record(bVector3(9.0f, 0.0f, 0.0f));
    a.Record(bVector3(12.0f, 0.0f, 0.0f)); // replaces the 3
    EXPECT_FLOAT_EQ(a.GetValue().x, 9.0f);
    EXPECT_EQ(a.GetCount(), 3);
    a.Recalculate();
    EXPECT_FLOAT_EQ(a.GetValue().x, 9.0f);
}

} // namespace
