// The drift model: its counter-steer lock, the drift assist's blend and state
// machine, and the regulator's road terms (with and without a cookie trail).
#include "physics/chassis/steering_drift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace SteeringDriftTests {

namespace {

// Checks the drift model against numbers worked out by hand, on tuning that is the same at any
// speed and a straight road along +z. The tests of the assist call CalculateMaxSteering first,
// because the state machine leaves its idle state only once counter-steering is flagged, and then
// step AIHelpedSteering call by call. Where the regulator's own value is needed, a second model is
// given the same number of regulator calls and read directly, since the error history shapes the
// result.
SteeringTuning::Band Band1(float v) {
    SteeringTuning::Band b;
    b.mValues[0] = v;
    b.mCount = 1;
    return b;
}

SteeringTuning DriftTuning() {
    SteeringTuning t;
    t.mSteeringRange = Band1(1.0f);
    t.mAISteeringRange = Band1(1.0f);
    t.mSteeringRiredScale = Band1(1.0f);
    t.mCounterSteerMin = Band1(0.5f);
    t.mCounterSteerMed = Band1(1.0f);
    t.mCounterSteerMax = Band1(2.0f);
    t.mCounterSteerOffGas = Band1(0.4f);
    t.mCounterSteerLimit = 20.0f;
    return t;
}

// Full gas keeps the off-gas term at 0, and 10 m/s is above the 1 m/s that counter-steering needs.
// The car points and travels along +z, so on the straight road both road errors are 0.
HumanSteeringInputs Inputs(int mode, float steering, float rired = 10.0f) {
    HumanSteeringInputs in;
    in.mMode = mode;
    in.mSteering = steering;
    in.mRired = rired;
    in.mLocalVelocity = {0.0f, 0.0f, rired};
    in.mWorldVelocity = {0.0f, 0.0f, rired};
    in.mForwardVector = {0.0f, 0.0f, 1.0f};
    in.mDeltaT = 0.05f;
    in.mGas = 1.0f;
    return in;
}

// A straight trail along +z.
class StraightRoad : public IDriftRoad {
public:
    float GetRoadCurvature() const override { return mCurvature; }
    // With index 0 the road is readable from 4 cookies on; mCount = 10 is plenty.
    int GetCookieIndex() const override { return 0; }
    int GetCookieCount() const override { return mCount; }
    // Cookies lie 5 apart, with a gate from x = -5 to x = 5, so the car at the origin stands in
    // the middle of the first one.
    Cookie NthOldest(int n) const override {
        const float z = float(n) * 5.0f;
        return {{0.0f, 0.0f, z}, {-5.0f, 0.0f, z}, {5.0f, 0.0f, z}};
    }
    UMath::Vector3 GetCarPosition() const override { return {0.0f, 0.0f, 0.0f}; }
    float mCurvature = 0.0f;
    int mCount = 10;
};

class SteeringDriftTest : public ::testing::Test {
protected:
    // The model is handed the address of mTuning, which is declared before mDrift and so outlives
    // it.
    void SetUp() override { mDrift.SetLinks(nullptr, nullptr, &mTuning); }
    SteeringTuning mTuning = DriftTuning();
    SteeringDrift mDrift;
};

TEST_F(SteeringDriftTest, CounterSteerStrengthAndOffGas) {
    EXPECT_EQ(mDrift.GetSteeringType(), SteeringHuman::kDrift);
    HumanSteeringInputs in = Inputs(1, 0.5f);
    in.mSlipAngleRR = 45.0f;
    mTuning.mCounterSteerLimit = 0.0f;
    // t = 0.25 between medium 1 and maximum 2: k = 1.25; full gas leaves no off-gas term.
    EXPECT_FLOAT_EQ(mDrift.CalculateMaxSteering(in), std::fmin(45.0f * 1.25f, 75.0f));
    // Off the gas the off-gas factor adds; a full hand brake removes it like full gas.
    in.mGas = 0.0f;
    // 45 x 1.65 = 74.25, just under the 75 degree cap, so the cap does not hide the off-gas term.
    EXPECT_FLOAT_EQ(mDrift.CalculateMaxSteering(in), 45.0f * (1.25f + 0.4f));
    in.mHandBrake = 1.0f;
    EXPECT_FLOAT_EQ(mDrift.CalculateMaxSteering(in), 45.0f * 1.25f);
    // Counter-steering does not count at 0.5 m/s.
    in = Inputs(1, 0.5f, 0.5f);
    in.mSlipAngleRR = 45.0f;
    mDrift.CalculateMaxSteering(in);
    EXPECT_FALSE(mDrift.IsCounterSteering());
}

TEST_F(SteeringDriftTest, AssistFollowsTheDriversDirection) {
    HumanSteeringInputs in = Inputs(1, 0.0f);
    EXPECT_EQ(mDrift.AIHelpedSteering(in, 30.0f, 10.0f), 0.0f) << "no input, no angle";
    StraightRoad road;
    mDrift.SetRoad(&road);
    in.mSteering = 0.5f;
    in.mSlipAngle = 0.1f; // 36 degrees
    in.mSlipAngleRR = 36.0f;
    mDrift.CalculateMaxSteering(in); // counter-steering
    // The first call moves to starting and the second to drifting; gas and a slip of 36 degrees
    // then hold it there, so the other 18 calls return blended angles.
    for (int i = 0; i < 20; ++i) {
        const float a = mDrift.AIHelpedSteering(in, 70.0f, 10.0f);
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, 75.0f);
    }
    EXPECT_EQ(mDrift.GetDriftState(), SteeringDrift::kDrifting);
}

TEST_F(SteeringDriftTest, AssistLevelSetsTheRegulatorsShare) {
    StraightRoad road;
    mDrift.SetRoad(&road);
    HumanSteeringInputs in = Inputs(1, 0.5f);
    in.mSlipAngle = 0.05f; // 18 degrees
    in.mSlipAngleRR = 18.0f;
    mDrift.CalculateMaxSteering(in);
    // These two calls only move the state and return before the regulator is used, so they leave
    // no error behind.
    mDrift.AIHelpedSteering(in, 20.0f, 10.0f); // 0 -> 1
    mDrift.AIHelpedSteering(in, 20.0f, 10.0f); // 1 -> 3
    ASSERT_EQ(mDrift.GetDriftState(), SteeringDrift::kDrifting);
    // The regulator still runs at level 0 and records an error, although its share is 0. The
    // twin's first, unused call below stands for this one.
    EXPECT_FLOAT_EQ(mDrift.AIHelpedSteering(in, 20.0f, 0.0f), 20.0f) << "level 0: the model's angle";

    // Level 10 or more: half regulator, half model. A twin model with the same
    // history gives the regulator's value.
    SteeringDrift twin;
    twin.SetLinks(nullptr, nullptr, &mTuning);
    twin.SetRoad(&road);
    twin.PIDCalcSteeringDirection(in);
    const float p = twin.PIDCalcSteeringDirection(in);
    // Level 12 is clamped to 10, so the shares are one half each.
    const float blended = mDrift.AIHelpedSteering(in, 20.0f, 12.0f);
    EXPECT_NEAR(blended, std::fmin(std::fmax(0.5f * p + 0.5f * 20.0f, 0.0f), 75.0f), 1e-3f);
}

TEST_F(SteeringDriftTest, RecoveryFadesTheRegulatorOut) {
    StraightRoad road;
    mDrift.SetRoad(&road);
    HumanSteeringInputs in = Inputs(1, 0.5f);
    in.mSlipAngle = 0.05f;
    in.mSlipAngleRR = 18.0f;
    mDrift.CalculateMaxSteering(in);
    mDrift.AIHelpedSteering(in, 20.0f, 10.0f);
    mDrift.AIHelpedSteering(in, 20.0f, 10.0f);
    in.mGas = 0.0f; // slide held without gas: recovery
    // This call still blends as drifting and records one error before the state changes, which is
    // why the twin starts with one regulator call.
    mDrift.AIHelpedSteering(in, 20.0f, 10.0f);
    ASSERT_EQ(mDrift.GetDriftState(), SteeringDrift::kDriftEnding);

    SteeringDrift twin; // the same regulator history, to read its share
    twin.SetLinks(nullptr, nullptr, &mTuning);
    twin.SetRoad(&road);
    for (int i = 0; i < 1; ++i) twin.PIDCalcSteeringDirection(in);
    in.mDeltaT = 0.05f;
    for (int tick = 0; tick < 5; ++tick) {
        // The fade is read before the step is added, so tick 0 has u = 0 and the full regulator
        // share, and tick 4 has u = 1, the model's 20 degrees alone.
        const float u = std::fmin(float(tick) * 0.05f / 0.2f, 1.0f);
        const float p = twin.PIDCalcSteeringDirection(in);
        const float h = 0.5f * p + 0.5f * 20.0f;
        const float expected = std::fmin(std::fmax((1.0f - u) * h + u * 20.0f, 0.0f), 75.0f);
        EXPECT_NEAR(mDrift.AIHelpedSteering(in, 20.0f, 10.0f), expected, 1e-3f) << tick;
    }
    EXPECT_EQ(mDrift.GetDriftState(), SteeringDrift::kNoDrift) << "after more than 0.2 s";
}

TEST_F(SteeringDriftTest, ShortTrailReadsAsStraightRoad) {
    StraightRoad road;
    road.mCount = 3; // fewer than index + 4
    mDrift.SetRoad(&road);
    HumanSteeringInputs in = Inputs(1, 0.5f);
    in.mForwardVector = {0.6f, 0.0f, 0.8f};
    UMath::Vector3 d{};
    // The fallback hands back 0 and the forward vector unchanged, so exact comparison is fine
    // here.
    EXPECT_EQ(mDrift.CalcVelocityToRoadNetworkAngle(in, d), 0.0f);
    EXPECT_EQ(d.x, 0.6f);
    EXPECT_EQ(d.z, 0.8f);
    road.mCount = 0;
    // The dot product of (0.6, 0, 0.8) with itself may round to just above 1; the clamp before
    // acos keeps this finite.
    EXPECT_TRUE(std::isfinite(mDrift.PIDCalcSteeringDirection(in)));
    // Target 35 with a 0 slip: e = 35, x = 38.5; the heading error is 0.
    SteeringDrift fresh;
    fresh.SetLinks(nullptr, nullptr, &mTuning);
    in.mSlipAngle = 0.0f;
    const float x = 1.1f * 35.0f;
    // One sample gives a proportional part of 38.5, an integral part of about 0.32 and a
    // derivative part of 0.5 x 770 = 385, about 423.8 in all. The tolerance leaves room for a
    // small heading error from acos near 1.
    const float expected = x + 0.5f * (0.05f * (0.0f + 0.5f * x) * 1.0f / (30.0f * 0.05f)) + 0.5f * (x / 0.05f);
    EXPECT_NEAR(fresh.PIDCalcSteeringDirection(in), expected, 0.05f);
}

TEST_F(SteeringDriftTest, RoadAngleIsSignedByTheSideOfTravel) {
    StraightRoad road;
    mDrift.SetRoad(&road);
    HumanSteeringInputs in = Inputs(1, 0.5f);
    UMath::Vector3 d{};
    EXPECT_NEAR(mDrift.CalcVelocityToRoadNetworkAngle(in, d), 0.0f, 1e-6f) << "travelling along the road";
    EXPECT_FLOAT_EQ(d.z, 1.0f);
    in.mWorldVelocity = {10.0f, 0.0f, 0.0f};
    const float toRight = mDrift.CalcVelocityToRoadNetworkAngle(in, d);
    in.mWorldVelocity = {-10.0f, 0.0f, 0.0f};
    const float toLeft = mDrift.CalcVelocityToRoadNetworkAngle(in, d);
    // At a right angle the chord between two unit vectors is the square root of 2; only its sign
    // tells the sides apart.
    EXPECT_NEAR(std::fabs(toRight), std::sqrt(2.0f), 1e-5f);
    EXPECT_FLOAT_EQ(toRight, -toLeft);
}

TEST_F(SteeringDriftTest, UpdateByMode) {
    // Input 0 gives 0 in every mode; a right input stays within 0..75.
    for (int mode : {0, 1, 2, 3}) {
        // A new model for each mode, so that no drift state or error history carries over.
        SteeringDrift s;
        s.SetLinks(nullptr, nullptr, &mTuning);
        HumanSteeringInputs in = Inputs(mode, 0.0f);
        s.Update(in, in.mDeltaT);
        EXPECT_EQ(s.GetSteeringAngle(), 0.0f) << mode;
        in.mSteering = 1.0f;
        // A slide of 60 at strength 2 asks for a lock of 120, which is capped at 75; 0.15 of a
        // turn is a slip of 54 degrees, enough to start the assist.
        in.mSlipAngleRR = 60.0f;
        in.mSlipAngle = 0.15f;
        // Ten updates take the assist past its two starting calls, so the bounds also cover
        // blended angles.
        for (int i = 0; i < 10; ++i) {
            s.Update(in, in.mDeltaT);
            EXPECT_GE(s.GetSteeringAngle(), 0.0f) << mode;
            EXPECT_LE(s.GetSteeringAngle(), 75.0f) << mode;
        }
    }
    // Direct mode reaches past the racing lock.
    SteeringDrift s;
    s.SetLinks(nullptr, nullptr, &mTuning);
    HumanSteeringInputs in = Inputs(1, 1.0f);
    in.mSlipAngleRR = 60.0f;
    s.Update(in, in.mDeltaT);
    EXPECT_FLOAT_EQ(s.GetSteeringAngle(), 75.0f);
    FFBSteeringState f;
    s.CalcFFBSteeringState(f);
    EXPECT_EQ(f.mCounterSteering, 1);
    EXPECT_EQ(f.mFullLock, 0.2083335f);
    EXPECT_EQ(f.mSteeringRange, 0.0f) << "the empty inverse remap curve reads 0";
}

} // namespace

} // namespace SteeringDriftTests
