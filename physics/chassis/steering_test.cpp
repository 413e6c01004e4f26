// The steering base and the race-type models, on hand-made tuning (no steering
// tables loaded: every table and curve reads 0).
#include "physics/chassis/steering.h"

#include "sim/sim/sim_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace SteeringTests {

namespace {

// Checks the racing, drag and speed challenge models, and the base they share, against angles
// worked out by hand. Most tests link a flat tuning, describe one tick with Inputs, and then read
// either the lock from CalculateMaxSteering or the angle after Update. The models keep state
// between calls, such as the collision timer, the last angle and the tank slapper count, so in
// several tests the order and number of calls are part of what is tested.
SteeringTuning::Band Band1(float v) {
    SteeringTuning::Band b;
    b.mValues[0] = v;
    b.mCount = 1;
    return b;
}

// With a range of 1 the lock is 45 degrees at any speed, so a test that needs another shape
// changes only the fields it is about.
SteeringTuning FlatTuning() {
    SteeringTuning t;
    t.mSteeringRange = Band1(1.0f);
    t.mAISteeringRange = Band1(1.0f);
    t.mSteeringRiredScale = Band1(1.0f);
    t.mCounterSteerMin = Band1(0.5f);
    t.mCounterSteerMed = Band1(1.0f);
    t.mCounterSteerMax = Band1(2.0f);
    t.mCounterSteerOffGas = Band1(0.4f);
    t.mCounterSteerLimit = 20.0f;
    t.mTankSlapperWindow = 0.5f;
    return t;
}

// The flags default to 0, a plain hit whose impulse counts; flags go into mType.
Sim::Collision::Info Hit(float impulse, u32 flags = 0) {
    Sim::Collision::Info info;
    info.mImpulse = impulse;
    info.mType = flags;
    return info;
}

// The speed is written both as a number and as forward local velocity, and the collision test
// later changes the velocity alone. Slip angles are not set here, so a test that wants a slide
// adds its own.
HumanSteeringInputs Inputs(int mode, float steering, float rired = 0.0f) {
    HumanSteeringInputs in;
    in.mMode = mode;
    in.mSteering = steering;
    in.mRired = rired;
    in.mLocalVelocity = {0.0f, 0.0f, rired};
    in.mDeltaT = 1.0f / 60.0f;
    in.mGas = 1.0f;
    return in;
}

TEST(SteeringBase, HardHitsSetTheReductionTimerAndSoftOnesDoNot) {
    SteeringRacing s;
    s.OnCollision(Hit(10.0f));
    EXPECT_EQ(s.GetPostCollisionTimer(), 0.0f) << "10 is not above the minimum";
    // An impulse of 100 is four times the 25 that gives half a second below, so only the flag can
    // explain the 0.
    s.OnCollision(Hit(100.0f, Sim::Collision::Info::kObjAImmobile));
    EXPECT_EQ(s.GetPostCollisionTimer(), 0.0f) << "flagged records carry no impulse";
    s.OnCollision(Hit(25.0f));
    EXPECT_FLOAT_EQ(s.GetPostCollisionTimer(), 0.5f);
    // All hits land on the same model, so this one meets a timer already at 0.5 s and must leave
    // it there.
    s.OnCollision(Hit(12.0f));
    EXPECT_FLOAT_EQ(s.GetPostCollisionTimer(), 0.5f) << "a later small hit does not shorten it";
    s.OnCollision(Hit(400.0f));
    EXPECT_FLOAT_EQ(s.GetPostCollisionTimer(), 1.0f) << "capped at the duration";
}

TEST(SteeringBase, FreshForceFeedbackAndNoVehicleLink) {
    SteeringRacing s;
    FFBSteeringState f;
    ASSERT_TRUE(s.CalcFFBSteeringState(f));
    EXPECT_EQ(f.mCounterSteering, 0);
    EXPECT_EQ(f.mOutput, 0.0f);
    // 0.125 is 45 / 360: a new model reports the 45 degree lock before any lock has been
    // calculated.
    EXPECT_FLOAT_EQ(f.mSteeringRange, 0.125f);
    EXPECT_EQ(f.mFullLock, 0.1250001f);

    // No tuning link: Update steers nothing and leaves the output alone.
    s.Update(Inputs(1, 1.0f), 1.0f / 60.0f);
    EXPECT_EQ(s.GetOutput(), 0.0f);

    SteeringHuman base; // the base itself steers nothing
    EXPECT_EQ(base.CalculateMaxSteering(Inputs(1, 1.0f)), 0.0f);
    EXPECT_EQ(base.GetDriftState(), 0);
}

TEST(SteeringRace, TypesByModel) {
    EXPECT_EQ(SteeringRacing().GetSteeringType(), SteeringHuman::kRacing);
    EXPECT_EQ(SteeringDrag().GetSteeringType(), SteeringHuman::kDrag);
    EXPECT_EQ(SteeringRiredChallenge().GetSteeringType(), SteeringHuman::kRiredChallenge);
}

TEST(SteeringRace, LockFollowsTheSpeedRange) {
    SteeringTuning t = FlatTuning();
    // Two elements make the lock fall with speed. At 27.5 the reading is halfway between them,
    // 0.75, which gives 33.75 degrees.
    t.mSteeringRange.mValues[1] = 0.5f;
    t.mSteeringRange.mCount = 2;
    SteeringRacing s;
    s.SetLinks(nullptr, nullptr, &t);
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(Inputs(1, 0.0f, 0.0f)), 45.0f);
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(Inputs(1, 0.0f, 27.5f)), 45.0f * 0.75f);
    // At and beyond the range's top speed the last element holds.
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(Inputs(1, 0.0f, 110.0f)), 45.0f * 0.5f);
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(Inputs(1, 0.0f, 300.0f)), 45.0f * 0.5f);
}

TEST(SteeringRace, PostCollisionReductionStartsAfterTheFirstTick) {
    SteeringTuning t = FlatTuning();
    SteeringRacing s;
    s.SetLinks(nullptr, nullptr, &t);
    // The timer starts at 1 s, so after one step of 0.1 s the reduction table is read at 0.1.
    s.OnCollision(Hit(40.0f)); // 1 s
    HumanSteeringInputs in = Inputs(1, 0.0f, 0.0f);
    // Calculating the lock does not use up the timer; the Update below does.
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(in), 45.0f) << "u = 0: no reduction yet";
    const float dT = 0.1f;
    s.Update(in, dT);
    // Standing still the speed term is 1, so the lock is 45 x (g + (1 - g)) = 45.
    EXPECT_FLOAT_EQ(s.GetMaxSteering(), 45.0f);
    // Only the velocity changes, not the timer, so the table's 0.35 now shows in full: 45 x 0.35 =
    // 15.75 degrees.
    in.mLocalVelocity.z = 53.196571f; // fast: the table alone scales it
    EXPECT_NEAR(s.CalculateMaxSteering(in), 45.0f * SteeringSettings::PostCollisionSteerReductionTable(0.1f), 1e-4f);
    EXPECT_NEAR(SteeringSettings::PostCollisionSteerReductionTable(0.1f), 0.35f, 1e-6f);
    // Ten more steps make 1.1 s in all, so a rounding remainder cannot keep the timer above 0. The
    // exact comparison after it also shows that the timer stops at 0 instead of going negative.
    for (int i = 0; i < 10; ++i) s.Update(in, dT);
    EXPECT_EQ(s.GetPostCollisionTimer(), 0.0f);
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(in), 45.0f) << "the timer ran out";
}

TEST(SteeringRace, CounterSteeringWidensTheLockUpToTheCap) {
    SteeringTuning t = FlatTuning();
    SteeringRacing s;
    s.SetLinks(nullptr, nullptr, &t);
    struct Case {
        float slide, gas, limit, expected;
    } cases[] = {
        {30.0f, 1.0f, 20.0f, 30.0f},             // medium strength 1: the slide itself
        {30.0f, 0.5f, 20.0f, 30.0f * 1.2f},      // (1 + 0.5 x 0.4) = 36
        {30.0f, 0.0f, 20.0f, 42.0f},             // 30 x (1 + 0.4)
        {40.0f, 0.0f, 20.0f, 45.0f},             // 40 x (1.25 + 0.4) = 66, capped
        {30.0f, 1.0f, 40.0f, 40.0f},             // the counter-steer limit is the least lock
        {5.0f, 1.0f, 20.0f, 45.0f},              // not a slide: the range lock
    };
    for (const Case& c : cases) {
        // The tuning is changed after it was linked and the model sees the change, so it must read
        // through the pointer and not from a copy.
        t.mCounterSteerLimit = c.limit;
        HumanSteeringInputs in = Inputs(1, 0.5f, 10.0f);
        in.mSlipAngleRR = c.slide;
        in.mGas = c.gas;
        EXPECT_FLOAT_EQ(s.CalculateMaxSteering(in), c.expected) << c.slide << " " << c.gas << " " << c.limit;
        // The slides used are 5 and then 30 or more, so the 8 here only separates those two groups
        // and does not pin down the model's own threshold.
        EXPECT_EQ(s.IsCounterSteering(), c.slide > 8.0f);
    }
    // The mirror image: steering left into a left slide.
    HumanSteeringInputs in = Inputs(1, -0.5f, 10.0f);
    // A left slide is negative, but the lock comes out as a positive size, the same 30 as on the
    // right.
    in.mSlipAngleRL = -30.0f;
    t.mCounterSteerLimit = 20.0f;
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(in), 30.0f);
    EXPECT_TRUE(s.IsCounterSteering());
}

TEST(SteeringRace, DirectModeStopsAtFortyFive) {
    SteeringTuning t = FlatTuning();
    t.mCounterSteerLimit = 60.0f;
    t.mCounterSteerMed = Band1(1.0f);
    SteeringRacing s;
    s.SetLinks(nullptr, nullptr, &t);
    HumanSteeringInputs in = Inputs(1, 1.0f, 10.0f);
    in.mSlipAngleRR = 30.0f; // counter-steering: the lock would be 60
    s.Update(in, in.mDeltaT);
    EXPECT_FLOAT_EQ(s.GetSteeringAngle(), 45.0f);
    // The output is the angle as a fraction of a full turn, here 0.125.
    EXPECT_FLOAT_EQ(s.GetOutput(), 45.0f / 360.0f);
}

TEST(SteeringRace, SpeedLimitedModeMovesAtTheSteeringSpeed) {
    SteeringTuning t = FlatTuning();
    t.mSteeringRiredForceGain = 1.0f;
    SteeringRacing s;
    s.SetLinks(nullptr, nullptr, &t);
    // Without tables the target is 0; a big front force pushes the steering
    // speed to its cap, a lone slip pushes it down to its floor.
    float prev = 0.0f;
    for (int i = 0; i < 20; ++i) {
        // The input flips from full left to full right on each tick, the hardest case for a limit
        // on movement per tick.
        HumanSteeringInputs in = Inputs(0, (i % 2) ? 1.0f : -1.0f, 20.0f);
        // The front force is on for the first ten ticks only, so the steering speed is tried
        // against both its cap and its floor.
        in.mLateralForceFL = (i < 10) ? 5000.0f : 0.0f;
        in.mSlipAngleFL = 10.0f;
        const float w = s.CalculateSteeringRired(in);
        EXPECT_GE(w, SteeringSettings::Tweak_MinSteeringRired);
        EXPECT_LE(w, SteeringSettings::Tweak_MaxSteeringRired);
        s.Update(in, in.mDeltaT);
        // No tick may move the angle further than the top steering speed times the step; the 1e-4
        // absorbs rounding.
        EXPECT_LE(std::fabs(s.GetSteeringAngle() - prev), SteeringSettings::Tweak_MaxSteeringRired * in.mDeltaT + 1e-4f);
        EXPECT_LE(std::fabs(s.GetSteeringAngle()), 45.0f);
        prev = s.GetSteeringAngle();
    }
}

TEST(SteeringRace, SpeedLimitedModeNeverJumps) {
    // Start from full lock and let the speed-limited mode bring it back.
    SteeringTuning t = FlatTuning();
    SteeringRacing s;
    s.SetLinks(nullptr, nullptr, &t);
    // Direct mode reaches full lock in one update, which gives the speed-limited mode a known
    // start at 45.
    HumanSteeringInputs lock = Inputs(1, 1.0f, 5.0f);
    s.Update(lock, lock.mDeltaT);
    ASSERT_FLOAT_EQ(s.GetSteeringAngle(), 45.0f);
    float prev = 45.0f;
    for (int i = 0; i < 30; ++i) {
        HumanSteeringInputs in = Inputs(0, 0.0f, 5.0f);
        s.Update(in, in.mDeltaT);
        // Positive while the angle returns to the centre. The lower bound shows that it keeps
        // moving, the upper one that it does not jump.
        const float step = prev - s.GetSteeringAngle();
        EXPECT_GE(step, SteeringSettings::Tweak_MinSteeringRired * in.mDeltaT - 1e-4f);
        EXPECT_LE(step, SteeringSettings::Tweak_MaxSteeringRired * in.mDeltaT + 1e-4f);
        prev = s.GetSteeringAngle();
        // Once the angle is at 0 the next step would be 0 too and fail the lower bound, so the
        // loop ends here.
        if (prev <= 0.0f) break;
    }
    EXPECT_GE(prev, 0.0f);
}

TEST(SteeringRace, WheelLikeModesByModel) {
    SteeringTuning t = FlatTuning();
    SteeringRacing racing;
    SteeringDrag drag;
    SteeringRiredChallenge challenge;
    // The casts give the list one element type; three different pointer types in braces could not
    // be deduced.
    for (SteeringHuman* s : {static_cast<SteeringHuman*>(&racing), static_cast<SteeringHuman*>(&drag),
                             static_cast<SteeringHuman*>(&challenge)})
        s->SetLinks(nullptr, nullptr, &t);
    HumanSteeringInputs in = Inputs(3, 1.0f, 60.0f);
    racing.Update(in, in.mDeltaT);
    // The 0.07 is taken off and the rest divided by 0.93, which is 1 - 0.07, so the response
    // starts from 0 at the edge of the dead band. The result is about 16.45 degrees.
    EXPECT_FLOAT_EQ(racing.GetSteeringAngle(), 45.0f * 0.5f * ((0.75f - 0.07f) / 0.93f));
    drag.Update(in, in.mDeltaT);
    EXPECT_FLOAT_EQ(drag.GetSteeringAngle(), 3.6f);
    // 0.05 is less than the 0.07 taken off above, so the racing model must give exactly 0.
    in.mSteering = 0.05f;
    racing.Update(in, in.mDeltaT);
    EXPECT_EQ(racing.GetSteeringAngle(), 0.0f) << "the wheel's dead band";
    challenge.Update(in, in.mDeltaT);
    EXPECT_EQ(challenge.GetSteeringAngle(), 0.0f) << "an empty input curve reads 0";
}

TEST(SteeringRace, SpeedChallengeTuningWidensTheRangeLock) {
    SteeringTuning t = FlatTuning();
    t.mSteeringRange = Band1(0.5f);
    t.mHasTunings = true;
    t.mFirstTuning = 2.0f;
    SteeringRiredChallenge s;
    s.SetLinks(nullptr, nullptr, &t);
    // The range of 0.5 alone gives 22.5 degrees; the tuning raises it to 31.5.
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(Inputs(1, 0.0f)), 22.5f * 1.4f);
    // The tuning value stays at 2, so the drop back to 22.5 shows that the flag alone switches it
    // off.
    t.mHasTunings = false;
    EXPECT_FLOAT_EQ(s.CalculateMaxSteering(Inputs(1, 0.0f)), 22.5f);
}

TEST(SteeringRace, TankSlapperCountsOppositeCounterSteersInsideTheWindow) {
    SteeringTuning t = FlatTuning();
    SteeringRacing s;
    s.SetLinks(nullptr, nullptr, &t);
    // Just above the minimum speed, so that the counter-steers below can count at all.
    const float fast = SteeringSettings::Tweak_TankSlapperMinRired + 1.0f;
    HumanSteeringInputs right = Inputs(1, 0.5f, fast);
    right.mSlipAngleRR = 30.0f;
    HumanSteeringInputs left = Inputs(1, -0.5f, fast);
    left.mSlipAngleRL = -30.0f;
    // The first counter-steer has no opposite before it and only sets the side; the left one after
    // it makes the count 1. The calls use steps of 1/60 s, far inside the 0.5 s window.
    s.CalculateMaxSteering(right);
    s.CalculateMaxSteering(left);
    EXPECT_EQ(s.GetTankSlapperCount(), 1);
    s.CalculateMaxSteering(right);
    EXPECT_EQ(s.GetTankSlapperCount(), 2);
    HumanSteeringInputs straight = Inputs(1, 0.0f, fast);
    straight.mDeltaT = 1.0f; // the 0.5 s window runs out
    s.CalculateMaxSteering(straight);
    EXPECT_EQ(s.GetTankSlapperCount(), 0);
}

TEST(SteeringRace, SpeedBands) {
    struct Case {
        float rired;
        int count, band;
    } cases[] = {{0.0f, 5, 0}, {8.94f, 5, 0}, {8.95f, 5, 1}, {-20.0f, 5, 2}, {500.0f, 5, 4}, {10.0f, 0, 0}};
    // 8.94 and 8.95 sit on either side of the first band edge. -20 lands in band 2, so the size of
    // the speed counts and not its sign; 500 stays in the last of five bands, and a count of 0
    // gives band 0.
    for (const Case& c : cases) EXPECT_EQ(SteeringRiredBand(c.rired, c.count), c.band) << c.rired;
}

} // namespace

} // namespace SteeringTests
