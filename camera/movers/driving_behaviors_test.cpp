// The nitrous and braking behaviours on the sample chase view's collections.
#include "camera/movers/driving_behaviors.h"
#include "camera/movers/driving_camera_mover.h"

#include "ai/tactics/avoidable.h"
#include "foundation/math/bmath.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/camera_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// Runs each behaviour on its own, in fixed steps of 0.05 s, against a sample attribute pack whose
// figures also supply the expected values. Before every update the eye, look point and field of
// view go back to the same base view, so what a test reads is the offset of that one update and
// not a sum. The timers and latches live in the behaviour object and do carry over, so the order
// and number of updates matter. A test shapes the drive by changing mAnchor and mAccel between
// updates.
constexpr float kBehaviorStep = 0.05f;

class Behaviors : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded before the camera, whose constructor looks its collection up by key; TearDown
        // lets them go in the reverse order.
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        mCamera = std::make_unique<Attrib::Gen::camera>(stringhash32(kltools::kSampleCloseCamera), 0);
        // 20 m/s is about 44.7 mph, fast enough for the sample behaviours to start; tests lower it
        // to check their speed limits.
        mAnchor.mVelMag = 20.0f;
    }
    void TearDown() override {
        mCamera.reset();
        mPack.reset();
    }
    // One update from the base view: eye (-5, 0, 2), look (0, 0, 1), fov 0x3000.
    void Run(DCBehavior& b, bool lookBack = false) {
        mFov = 0x3000;
        mEye = bVector3(-5.0f, 0.0f, 2.0f);
        mLook = bVector3(0.0f, 0.0f, 1.0f);
        bVector3 up(0.0f, 0.0f, 1.0f);
        float extra = 0.0f;
        // The up vector and the extra duration are locals and are lost here, so tests of those two
        // make their own call.
        b.Update(kBehaviorStep, true, lookBack, mCamera.get(), &mAnchor, &mAccel, &mFov, &up, &mEye, &mLook, &extra);
    }
    // Solves eye.x = -5 - weight * PullBack for the weight, so the tests can compare ramps without
    // the pull-back's size.
    float NosWeight() const { return (-5.0f - mEye.x) / kltools::kSampleNosFigures.mPullBack; }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<Attrib::Gen::camera> mCamera;
    CameraAnchor mAnchor;
    // The averaged acceleration handed to Update, which braking reads; impacts read mAnchor.mAccel
    // instead.
    bVector3 mAccel{0.0f, 0.0f, 0.0f};
    unsigned short mFov = 0;
    bVector3 mEye, mLook;
};

TEST_F(Behaviors, NitrousRampsInAboveItsSpeedAndOutFromFullWeight) {
    DCNos nos;
    mAnchor.mNosEngaged = true;
    // 5 m/s is about 11 mph.
    mAnchor.mVelMag = 5.0f; // below 20 mph: never starts
    for (int i = 0; i < 20; ++i) Run(nos);
    EXPECT_FALSE(nos.IsActive());
    EXPECT_EQ(mEye.x, -5.0f);
    EXPECT_EQ(mFov, 0x3000);

    mAnchor.mVelMag = 20.0f;
    Run(nos); // the first frame: the timer set, weight 0
    EXPECT_TRUE(nos.IsActive());
    EXPECT_NEAR(NosWeight(), 0.0f, 1e-6f);
    // The weight is read before the timer moves on, so these four updates give 0.1, 0.2, 0.3 and
    // 0.4.
    for (int i = 0; i < 4; ++i) Run(nos);
    EXPECT_NEAR(NosWeight(), 0.4f, 1e-4f); // 4 of 10 steps of the 0.5 s ramp
    // Released half way in: the ramp out starts from full weight.
    mAnchor.mNosEngaged = false;
    Run(nos);
    EXPECT_FALSE(nos.IsActive());
    EXPECT_NEAR(NosWeight(), 1.0f, 1e-5f);
    EXPECT_EQ(mFov, static_cast<unsigned short>(0x3000 + bDegToAng(kltools::kSampleNosFigures.mFovAdd)));
    Run(nos);
    // One step into the ramp out: 0.95 / 1 of the weight is left.
    EXPECT_NEAR(NosWeight(), 0.95f, 1e-4f); // 1 s ramp out
    // 30 steps are 1.5 s, longer than the ramp out, so the eye is back at exactly its base.
    for (int i = 0; i < 30; ++i) Run(nos);
    EXPECT_EQ(mEye.x, -5.0f);
    // The last step of a ramp can leave the timer a little below zero; Reset makes it exactly 0.
    nos.Reset();
    EXPECT_EQ(nos.GetTimer(), 0.0f);
}

TEST_F(Behaviors, BrakingLiftsTheEyeAndDropsTheLookUntilTheBrakeIsReleased) {
    const kltools::SampleBraking& want = kltools::kSampleBrakingFigures;
    DCBraking braking;
    mAnchor.mBraking = true;
    mAccel = bVector3(-0.5f, 0.0f, 0.0f); // decelerating beyond the 10% threshold
    Run(braking, true); // looking back: nothing starts
    EXPECT_FALSE(braking.IsActive());
    EXPECT_EQ(mEye.z, 2.0f);
    // The rows run in order on one behaviour, and each starts from the state the row before left
    // behind; they cannot be reordered or run alone.
    const struct {
        const char* mName;
        bool mLookBack;
        float mAccelX;
        bool mBrake;
        bool mOffset, mActiveAfter;
    } steps[] = {
        {"starts", false, -0.5f, true, true, true},
        {"continues looking back", true, -0.5f, true, true, true},
        {"continues without deceleration", false, 0.0f, true, true, true},
        {"released: the last offset", false, 0.0f, false, true, false},
        {"off", false, -0.5f, false, false, false},
    };
    for (const auto& s : steps) {
        mAccel.x = s.mAccelX;
        mAnchor.mBraking = s.mBrake;
        Run(braking, s.mLookBack);
        EXPECT_NEAR(mEye.z, s.mOffset ? 2.0f + want.mEyeRise : 2.0f, 1e-6f) << s.mName;
        EXPECT_NEAR(mLook.z, s.mOffset ? 1.0f - want.mLookDrop : 1.0f, 1e-6f) << s.mName;
        EXPECT_EQ(braking.IsActive(), s.mActiveAfter) << s.mName;
    }
    // Too slow, or not decelerating hard enough: nothing starts.
    mAnchor.mBraking = true;
    // 5 m/s is below the sample's minimum speed, though the last row's hard deceleration still
    // holds.
    mAnchor.mVelMag = 5.0f;
    Run(braking);
    EXPECT_FALSE(braking.IsActive());
    mAnchor.mVelMag = 20.0f;
    // -0.05 does not get past the -0.1 that a 10% threshold asks for.
    mAccel.x = -0.05f;
    Run(braking);
    EXPECT_FALSE(braking.IsActive());
}

TEST_F(Behaviors, AGearChangeAboveTenMetresASecondPushesTheEyeAlongItsCurve) {
    const kltools::SampleGearChange& want = kltools::kSampleGearChangeFigures;
    DCGearChange gear;
    mAnchor.mVelMag = 8.0f; // below 10 m/s: ignored
    // Left set for both updates, so it is the speed alone that keeps the effect from starting.
    mAnchor.mGearChanged = true;
    Run(gear);
    Run(gear);
    EXPECT_EQ(gear.GetTimer(), 0.0f);
    EXPECT_EQ(mEye.x, -5.0f);

    mAnchor.mVelMag = 12.0f;
    Run(gear); // starts: no offset yet
    EXPECT_FLOAT_EQ(gear.GetTimer(), want.mDuration);
    EXPECT_EQ(mEye.x, -5.0f);
    // Must be cleared before the brake is tested below: the brake sets the timer to 0, and a flag
    // still set would start the curve again in the same update.
    mAnchor.mGearChanged = false;
    Run(gear); // 0.05 s in: a quarter of the way up the tent, faded by the speed
    // The behaviour's own fade formula; 12 m/s has to stay below the fade-out speed, or the
    // expected push would be 0.
    const float fade = 1.0f - 12.0f / (want.mFadeOutSpeed * kBehaviorMphToMps);
    EXPECT_NEAR(mEye.x, -5.0f + 0.25f * want.mPeak * fade, 1e-4f);
    // Three more steps make 0.2 s since the start.
    for (int i = 0; i < 3; ++i) Run(gear);
    EXPECT_NEAR(mEye.x, -5.0f + want.mPeak * fade, 1e-4f); // the peak, half way
    // The brake ends it at once.
    mAnchor.mBraking = true;
    Run(gear);
    EXPECT_EQ(gear.GetTimer(), 0.0f);
    EXPECT_EQ(mEye.x, -5.0f);
}

TEST_F(Behaviors, AnImpactJoltsTheEyeOnlyAStrongerOneRestartsAndTheBlendsSlowAfter) {
    const kltools::SampleImpact& want = kltools::kSampleImpactFigures;
    DCImpact impact;
    float extra = 0.0f;
    // Stands in for Run because each call needs its own anchor acceleration and the extra duration
    // has to be kept for the checks.
    auto Step = [&](const bVector3& accel) {
        mAnchor.mAccel = accel;
        mFov = 0;
        mEye = bVector3(-5.0f, 0.0f, 2.0f);
        bVector3 up(0.0f, 0.0f, 1.0f);
        extra = 0.0f;
        impact.Update(kBehaviorStep, true, false, mCamera.get(), &mAnchor, &mAccel, &mFov, &up, &mEye, &mLook, &extra);
    };
    // Stays set through the horizontal part, so only the strength of each hit decides whether a
    // curve starts.
    mAnchor.mWorldImpact = 1.0f;
    // 6 / 30 = 0.2; the sideways y axis counts as much as x.
    Step(bVector3(0.0f, 6.0f, 0.0f)); // 0.2: below the threshold
    EXPECT_EQ(impact.GetHorizontalTimer(), 0.0f);
    Step(bVector3(-15.0f, 0.0f, 0.0f)); // 0.5: starts at the curve's start
    EXPECT_FLOAT_EQ(impact.GetHorizontalStrength(), 0.5f);
    // The curve already runs in the update that starts it, but its value at the start is 0.
    EXPECT_EQ(mEye.x, -5.0f);
    Step(bVector3(0.0f, 0.0f, 0.0f)); // 0.05 s in: a fifth of the way up
    EXPECT_NEAR(mEye.x, -5.0f + 0.2f * want.mSidePeak * 0.5f, 1e-4f);
    const float timer = impact.GetHorizontalTimer();
    // 15 / 30 = 0.5 again, now with the opposite sign: a restart needs more than the stored
    // strength, and equal is not enough.
    Step(bVector3(15.0f, 0.0f, 0.0f)); // the same strength: runs on
    EXPECT_NEAR(impact.GetHorizontalTimer(), timer - kBehaviorStep, 1e-6f);
    Step(bVector3(0.0f, -24.0f, 0.0f)); // stronger: restarts
    EXPECT_FLOAT_EQ(impact.GetHorizontalStrength(), 0.8f);
    // 24 / 30 = 0.8 sets the timer to the full length, and the same update then takes one step off
    // it.
    EXPECT_NEAR(impact.GetHorizontalTimer(), want.mSideDuration - kBehaviorStep, 1e-6f);
    // 0.6 s without acceleration, enough for the curve to run out and the cooldown to begin.
    for (int i = 0; i < 12; ++i) Step(bVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(impact.GetHorizontalStrength(), 0.0f);
    EXPECT_EQ(mEye.x, -5.0f);
    EXPECT_GT(impact.GetCooldown(), 0.0f);
    EXPECT_GT(extra, 0.0f);
    // 0.25 is the value at the very start of the cooldown; it only falls from there.
    EXPECT_LE(extra, 0.25f);

    // Landing hard: the vertical channel, on eye z.
    impact.Reset();
    // Without a world impact the horizontal channel cannot start, so any movement must come from
    // the vertical one.
    mAnchor.mWorldImpact = 0.0f;
    mAnchor.mGroundImpact = 1.0f;
    // 12 / 30 = 0.4 starts the curve; its offset shows only in the next update.
    Step(bVector3(0.0f, 0.0f, -12.0f));
    Step(bVector3(0.0f, 0.0f, 0.0f));
    EXPECT_GT(mEye.z, 2.0f);
    EXPECT_EQ(mEye.x, -5.0f);
    // Too slow: nothing starts.
    impact.Reset();
    // -30 would give full strength, so only the 2 m/s, about 4.5 mph, holds it back.
    mAnchor.mVelMag = 2.0f;
    Step(bVector3(0.0f, 0.0f, -30.0f));
    Step(bVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mEye.z, 2.0f);
}

TEST_F(Behaviors, ACameraWithoutReferencesUsesTheSwitchedOffDefaults) {
    // This camera refers to no nitrous or braking collection, so both behaviours bind to their
    // class defaults, which have Enable off.
    mCamera = std::make_unique<Attrib::Gen::camera>(stringhash32(kltools::kSampleBumperCamera), 0);
    DCNos nos;
    DCBraking braking;
    mAnchor.mNosEngaged = mAnchor.mBraking = true;
    mAccel.x = -0.5f;
    for (int i = 0; i < 5; ++i) Run(nos), Run(braking);
    EXPECT_FALSE(nos.IsActive());
    EXPECT_FALSE(braking.IsActive());
    EXPECT_EQ(mEye.x, -5.0f);
}

// The AI's avoidable for a test car; its footprint is never asked for here.
class OtherAvoidable : public AIAvoidable {
public:
    using AIAvoidable::AIAvoidable;
    bool OnUpdateAvoidable(UMath::Vector3&, float&) override { return false; }
};

// A car at a render-space position, moving at a render-space velocity.
class Other : public UCOM::Object, public SimTest::RigidBodyStub {
public:
    // The avoidable is given this car's rigid body interface as its owner, which is what the dodge
    // behaviour queries to get position and velocity.
    Other(const bVector3& at, const bVector3& velocity)
        : UCOM::Object(1), SimTest::RigidBodyStub(this), mPosition(Sim(at)), mVelocity(Sim(velocity)), mAvoidable(static_cast<IRigidBody*>(this)) {}
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    // render (x, y, z) = simulation (z, -x, y)
    static UMath::Vector3 Sim(const bVector3& r) { return UMath::Vector3{-r.y, r.z, r.x}; }
    UMath::Vector3 mPosition, mVelocity;
    OtherAvoidable mAvoidable;
};

TEST_F(Behaviors, DodgeLeansTowardsCarsCloseAheadWithinStrictBounds) {
    const kltools::SampleDodge& want = kltools::kSampleDodgeFigures;
    // Heading along +x, so "ahead" is +x, and the cars behind and beside give cosines of -1 and 0,
    // both short of 0.5.
    mAnchor.mVelocity = bVector3(20.0f, 0.0f, 0.0f);
    mAnchor.mVelMag = 20.0f;
    DCDodgeCars dodge;
    const struct {
        const char* mName;
        bVector3 mAt;
        bool mLeans;
    } cases[] = {
        {"close ahead", bVector3(8.0f, 0.0f, 0.0f), true},
        {"at the minimum distance", bVector3(want.mMinDistance, 0.0f, 0.0f), false},
        {"at the maximum distance", bVector3(want.mMaxDistance, 0.0f, 0.0f), false},
        {"behind", bVector3(-8.0f, 0.0f, 0.0f), false},
        {"beside", bVector3(0.0f, 8.0f, 0.0f), false},
    };
    for (const auto& c : cases) {
        // Local to the loop body, so each case has just its own car among the avoidables.
        Other car(c.mAt, bVector3(0.0f, 0.0f, 0.0f)); // standing: closing at 20 m/s = 44.7 mph, full
        bVector3 up(0.0f, 0.0f, 1.0f), eye(0, 0, 0), look(0, 0, 0);
        unsigned short fov = 0;
        float extra = 0.0f;
        dodge.Update(kBehaviorStep, true, false, mCamera.get(), &mAnchor, &mAccel, &fov, &up, &eye, &look, &extra);
        // Nearness 1 times (closing 1 + alignment 0) gives 1: a standing car has no direction of
        // travel and adds no alignment.
        if (c.mLeans) EXPECT_NEAR(up.x, 1.0f, 1e-5f) << c.mName; // full strength at 8 m, full closing speed
        else EXPECT_EQ(up.x, 0.0f) << c.mName;
        // The cars are level with the anchor, so the lean has no vertical part, and up is not
        // normalised.
        EXPECT_EQ(up.z, 1.0f) << c.mName;
    }
    // Slow: nothing.
    Other car(bVector3(8.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    // The speed limit of 5 m/s is checked on mVelMag; mVelocity still says 20 and makes no
    // difference.
    mAnchor.mVelMag = 4.0f;
    bVector3 up(0.0f, 0.0f, 1.0f), eye(0, 0, 0), look(0, 0, 0);
    unsigned short fov = 0;
    float extra = 0.0f;
    dodge.Update(kBehaviorStep, true, false, mCamera.get(), &mAnchor, &mAccel, &fov, &up, &eye, &look, &extra);
    EXPECT_EQ(up.x, 0.0f);
}

} // namespace
