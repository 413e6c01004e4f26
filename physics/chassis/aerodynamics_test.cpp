// Aerodynamics: throttle and drafting on drag, the airborne push, the
// coefficient limit, and the wind.
#include "physics/chassis/aerodynamics.h"

#include <gtest/gtest.h>

namespace AerodynamicsTests {

namespace {

using Physics::Core::Aerodynamics;

// Builds a level car rolling straight ahead with its extension equal to its static clearance, so
// the grounded coefficient is the plain base value and expected forces can be worked out by hand.
// The value-initialised State leaves gas, drafting, slip, wind and driver style at zero. Each test
// changes a few fields of this car, runs Compute and compares forces or points.
Aerodynamics::State Cruising(float speed) {
    Aerodynamics::State s{};
    s.mBodyMatrix = UMath::Matrix4::kIdentity;
    s.mLinearVelocity = {0.0f, 0.0f, speed};
    s.mLocalVelocity = {0.0f, 0.0f, speed};
    s.mDimension = {0.9f, 0.65f, 2.2f};
    s.mCenterOfGravity = {0.0f, 0.1f, 0.0f};
    s.mDragCoefficient = 0.35f;
    s.mSideForceCenter = 50.0f;
    s.mDownforceCoefficient = 0.4f;
    s.mHighHeightEdge = 150.0f;
    s.mLowHeightEdge = 50.0f;
    s.mStaticClearance = 0.1f;
    s.mExtension = 0.1f;
    s.mExtensionRatio = 1.0f;
    s.mLowHeightCoefficient = 0.6f;
    s.mLiftCoefficient = -0.5f;
    s.mSpeed = speed;
    s.mRestRideHeight = 0.12f;
    s.mWheelsOnGround = 1.0f;
    s.mGroundEffectHeight = 0.00635f;
    s.mFrontAxleZ = 1.3f;
    s.mRearAxleZ = -1.3f;
    s.mDT = 1.0f / 60.0f;
    return s;
}

TEST(Aerodynamics, ThrottleAndDraftingScaleTheGroundedDrag) {
    Aerodynamics::State s = Cruising(40.0f);
    Aerodynamics::Result coasting, full, drafting;
    Aerodynamics::Compute(s, coasting);
    // Speed squared times the coefficient, doubled for no gas: 1600 * 0.35 * 2 = 1120, pointing
    // backwards.
    EXPECT_FLOAT_EQ(coasting.mDragForce.z, -40.0f * 40.0f * 0.35f * 2.0f);
    s.mGas = 1.0f;
    Aerodynamics::Compute(s, full);
    EXPECT_FLOAT_EQ(full.mDragForce.z, 0.5f * coasting.mDragForce.z);
    // Exact equality holds because the lowering is multiplied by 1 - gas, which is exactly 0 here.
    EXPECT_EQ(full.mDragPoint.y, 0.1f) << "on the throttle the drag acts at the centre of gravity";
    EXPECT_FLOAT_EQ(coasting.mDragPoint.y, 0.0f) << "off it, 0.1 m lower";

    s.mDrafting = 1.0f;
    Aerodynamics::Compute(s, drafting);
    // Full drafting makes the factor 0; the result may be negative zero, which still compares
    // equal.
    EXPECT_EQ(drafting.mDragForce.z, 0.0f);
    s.mDrafting = 0.0f;
    // The larger of the two drafting values counts, so mDrafting had to be cleared first for the
    // 0.5 to show.
    s.mDrafted = 0.5f;
    Aerodynamics::Compute(s, drafting);
    EXPECT_FLOAT_EQ(drafting.mDragForce.z, 0.5f * full.mDragForce.z);
}

TEST(Aerodynamics, AirborneCarsArePushedDownWhateverTheirAttitude) {
    Aerodynamics::State s = Cruising(30.0f);
    s.mWheelsOnGround = 0.0f;
    s.mAngularVelocity = {0.5f, 0.0f, 0.0f};
    // These rows point the body's z axis at world -y, which stands the car on its nose, while the
    // x axis stays where it was.
    const float rolled[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}};
    for (bool tipped : {false, true}) {
        if (tipped) {
            s.mBodyMatrix.v0 = {rolled[0][0], rolled[0][1], rolled[0][2], 0.0f};
            s.mBodyMatrix.v1 = {rolled[1][0], rolled[1][1], rolled[1][2], 0.0f};
            s.mBodyMatrix.v2 = {rolled[2][0], rolled[2][1], rolled[2][2], 0.0f};
        }
        Aerodynamics::Result r;
        Aerodynamics::Compute(s, r);
        EXPECT_EQ(r.mVerticalForce.x, 0.0f);
        // The airborne coefficient of 3 times 30 squared is 2700, and attitude must not change it.
        EXPECT_EQ(r.mVerticalForce.y, -3.0f * 900.0f) << (tipped ? "tipped" : "level");
        EXPECT_EQ(r.mVerticalForce.z, 0.0f);
        EXPECT_EQ(r.mSideForce.x + r.mWindForce.x, 0.0f);
        // Rotation is damped: the torque opposes the spin about the body's x axis.
        const float spin = r.mAirborneTorque.x * s.mBodyMatrix.v0.x + r.mAirborneTorque.y * s.mBodyMatrix.v0.y +
                           r.mAirborneTorque.z * s.mBodyMatrix.v0.z;
        // Projecting the torque on the body's x axis gives the part along the spin of 0.5; a
        // negative value means it slows that spin.
        EXPECT_LT(spin, 0.0f);
    }
}

TEST(Aerodynamics, TheVerticalCoefficientIsLimited) {
    struct Case {
        float coefficient, expected;
    } cases[] = {{0.4f, 0.4f}, {30.0f, 20.0f}, {-5.0f, -2.0f}};
    for (const Case& c : cases) {
        Aerodynamics::State s = Cruising(50.0f);
        s.mDownforceCoefficient = c.coefficient;
        s.mLiftCoefficient = -10.0f;
        Aerodynamics::Result r;
        Aerodynamics::Compute(s, r);
        // The base coefficient reaches the clamp unchanged, so 30 comes out as 20 and gives 20 *
        // 2500 = 50000 downwards, while -5 becomes -2 and lifts with 5000.
        EXPECT_FLOAT_EQ(r.mVerticalForce.y, -c.expected * 2500.0f) << c.coefficient;
    }
}

TEST(Aerodynamics, WindPushesOnlyGroundedCars) {
    Aerodynamics::State s = Cruising(20.0f);
    s.mWind = {2.0f, 0.0f, 0.0f};
    Aerodynamics::Result r;
    Aerodynamics::Compute(s, r);
    EXPECT_FLOAT_EQ(r.mWindForce.x, 2.0f * 10.0f * 2.0f);
    // The wind centre of 65 percent on axles 2.6 apart puts the point at -1.3 + 1.69 = 0.39.
    EXPECT_NEAR(r.mWindPoint.z, -1.3f + 0.65f * 2.6f, 1e-5f);
    s.mWheelsOnGround = 0.0f;
    Aerodynamics::Compute(s, r);
    // The same Result is reused, so this also shows that Compute overwrites the earlier 40 with
    // zero.
    EXPECT_EQ(r.mWindForce.x, 0.0f);
}

} // namespace

} // namespace AerodynamicsTests
