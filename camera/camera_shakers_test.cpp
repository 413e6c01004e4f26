// The shake envelope, starting and keeping shakes, and which views shake.
#include "camera/camera_shakers.h"

#include "camera/camera_events.h"
#include "sim/iface/main_calls.h"

#include "render/shading/render_maths.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the envelope alone, then the shakers that follow it: which hits start one, when a running
// one is kept, which views it reaches, and how the stored event triggers it. The shakers are
// global and the start rule depends on what is already running, so the fixture clears them around
// its tests and loops clear them between cases that start shakes.
TEST(ShakeEnvelope, PiecewiseLinearAndZeroOutOfRange) {
    const tEnvelope& e = ShakeAmplitudeEnvelope;
    // Traced for 0.75: segment 3 starts at (0.5, 0.4) with slope -0.8, giving 0.4 - 0.25 * 0.8 =
    // 0.2. Out of range the value is 0, yet GetIndex still clamps to 0 or 4.
    const struct {
        float mX, mValue;
        int mIndex;
    } cases[] = {{0.0f, 1.0f, 0}, {0.05f, 0.85f, 0}, {0.1f, 0.7f, 1}, {0.2f, 0.6f, 1},
                 {0.75f, 0.2f, 3}, {1.0f, 0.0f, 4},  {-0.1f, 0.0f, 0}, {2.0f, 0.0f, 4}};
    for (const auto& c : cases) {
        EXPECT_NEAR(e.GetValue(c.mX), c.mValue, 1e-6f) << c.mX;
        EXPECT_EQ(e.GetIndex(c.mX), c.mIndex) << c.mX;
    }
    EXPECT_TRUE(e.OutOfRange(1.0f)); // the last point ends the shake
    EXPECT_FALSE(e.OutOfRange(0.0f));
    // Only indices 0 to 3 have a following point; the neighbours on both sides must give 0 rather
    // than read past the array.
    EXPECT_EQ(e.GetSlope(-1), 0.0f);
    EXPECT_EQ(e.GetSlope(4), 0.0f);
    EXPECT_FLOAT_EQ(e.GetSlope(0), -3.0f);
}

class Shakers : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        ResetCameraShakers();
    }
    void TearDown() override {
        ResetCameraShakers();
        SimFixture::TearDown();
    }
};

TEST_F(Shakers, AnAccelerationStartsAShakeByItsSize) {
    // Traced for 350: (350 - 100) / 500 = 0.5, so amplitude 0.1 + 0.3 * 0.5 = 0.25 and duration
    // 0.3 + 0.4 * 0.5 = 0.5. Rows that start nothing expect a reset shaker's values, length 0 and
    // duration 1.
    const struct {
        bVector3 mAccel;
        bool mStarts;
        float mAmplitude, mDuration;
    } cases[] = {
        {{0.0f, 0.0f, 99.0f}, false, 0.0f, 1.0f},
        {{0.0f, 0.0f, 100.0f}, true, 0.1f, 0.3f},
        {{0.0f, 0.0f, 350.0f}, true, 0.25f, 0.5f},
        {{0.0f, 0.0f, 600.0f}, true, 0.4f, 0.7f},
        {{0.0f, 0.0f, 5000.0f}, true, 0.4f, 0.7f},
        {{1000.0f, 0.0f, 0.0f}, true, 0.4f, 0.7f},  // x weighted 0.7: 700
        {{140.0f, 0.0f, 0.0f}, false, 0.0f, 1.0f},  // weighted 98
    };
    for (const auto& c : cases) {
        // Without this the first shake started would sit at envelope 1 and turn away the later
        // rows.
        ResetCameraShakers();
        MaybeCameraShake(0, &c.mAccel);
        const tShaker& s = CameraShakers[0];
        EXPECT_EQ(s.IsShaking(), c.mStarts) << c.mAccel.x << " " << c.mAccel.z;
        EXPECT_NEAR(bLength(&s.mDirection), c.mAmplitude, 1e-5f) << c.mAccel.z;
        EXPECT_NEAR(s.mDuration, c.mDuration, 1e-5f) << c.mAccel.z;
    }
    // The shake points against the acceleration.
    const bVector3 hit(0.0f, 0.0f, 600.0f);
    MaybeCameraShake(1, &hit);
    EXPECT_NEAR(CameraShakers[1].mDirection.z, -0.4f, 1e-5f);
    MaybeCameraShake(4, &hit); // no such shaker
}

TEST_F(Shakers, AWeakerHitKeepsTheRunningShakeAndTheShakeEnds) {
    const bVector3 strong(0.0f, 0.0f, 600.0f), weak(0.0f, 0.0f, 200.0f);
    MaybeCameraShake(0, &strong);
    tShaker& s = CameraShakers[0];
    UpdateCameraShakers(0.35f); // half way: the envelope at 0.4
    // The weak hit is worth 0.1 + 0.3 * 0.2 = 0.16, below the running 0.4, so time and duration
    // must stay as they were.
    MaybeCameraShake(0, &weak);
    EXPECT_NEAR(s.mTime, 0.5f, 1e-5f);
    EXPECT_NEAR(s.mDuration, 0.7f, 1e-5f);
    UpdateCameraShakers(0.07f); // 0.6: the envelope at 0.32, below a full hit's 0.4
    MaybeCameraShake(0, &strong);
    EXPECT_EQ(s.mTime, 0.0f);
    // The on/off buzz: on in even slices of 1 / 11.74 of the shake.
    bVector3 v;
    s.GetValue(&v);
    EXPECT_NEAR(v.z, -0.4f, 1e-5f);
    // One and a half slices land in the middle of slice 1, clear of rounding at its edges; the
    // output is 0 although the envelope is still about 0.67.
    UpdateCameraShakers(0.7f / 11.74265f * 1.5f);
    s.GetValue(&v);
    EXPECT_EQ(v.z, 0.0f);
    // Adds a whole duration, taking mTime past 1, so Update drops the envelope.
    UpdateCameraShakers(0.7f);
    EXPECT_FALSE(s.IsShaking());
    EXPECT_EQ(s.GetAmplitude(), 0.0f);
    // Forced: 0.6 s whatever runs.
    const bVector3 push(0.2f, 0.0f, 0.3f);
    ForceCameraShake(2, &push);
    EXPECT_TRUE(CameraShakers[2].IsShaking());
    EXPECT_NEAR(CameraShakers[2].mDuration, 0.6f, 1e-6f);
    EXPECT_EQ(CameraShakers[2].mDirection.x, -0.2f);
}

// Exact comparison, with no tolerance: a view without a shaker must leave the matrix untouched.
bool SameMatrix(const bMatrix4& a, const bMatrix4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.Rows()[i][j] != b.Rows()[i][j]) return false;
    return true;
}

TEST_F(Shakers, OnlyThePlayerViewsShakeAndNotInSlowMotion) {
    StartSim();
    Frame(Sim::kTickStep);
    // Forced shakes skip the threshold and the ceiling, so this vector is used at full length and
    // the rotation is plain to see.
    const bVector3 hit(300.0f, 200.0f, 600.0f);
    ForceCameraShake(0, &hit);
    ForceCameraShake(1, &hit);
    bMatrix4 base;
    eCreateLookAtMatrix(&base, bVector3(0.0f, 0.0f, 1.0f), bVector3(5.0f, 1.0f, 1.0f), bVector3(0.0f, 0.0f, 1.0f));
    const struct {
        int mView;
        bool mShakes;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {16, false}};
    for (const auto& c : cases) {
        bMatrix4 m = base;
        // The shakers have not been updated since they were forced, so they are in slice 0 with
        // the envelope at 1.
        ApplyCameraShake(c.mView, &m);
        EXPECT_EQ(!SameMatrix(m, base), c.mShakes) << c.mView;
        // A length is never negative, so -1 tells an amount left alone from one written as 0.
        float amount = -1.0f;
        ApplyHudShake(c.mView, amount);
        EXPECT_EQ(amount > 0.0f, c.mShakes) << c.mView;
    }
    // Slow motion: no shake, though the shakers run on.
    SimTest::gTop.mSpeed = 0.5f;
    Frame(Sim::kTickStep);
    // Makes sure the new speed has taken effect; otherwise the checks below would not be testing
    // slow motion.
    ASSERT_LT(Sim::GetRired(), 1.0f);
    bMatrix4 m = base;
    ApplyCameraShake(1, &m);
    EXPECT_TRUE(SameMatrix(m, base));
    float amount = -1.0f;
    ApplyHudShake(1, amount);
    EXPECT_EQ(amount, -1.0f);
    UpdateCameraShakers(0.1f);
    EXPECT_GT(CameraShakers[0].mTime, 0.0f);
}

TEST_F(Shakers, TheStoredShakeEventJoltsPlayerOnesViewOnlyInASinglePlayerGame) {
    const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32("ECameraShake"));
    ASSERT_EQ(d, &ECameraShake::EventDefinition);
    EXPECT_EQ(d->mFlags, EventSys::kEventFireable | EventSys::kEventScriptable);
    EXPECT_EQ(d->mRecordSize, 4u);
    EventSys::StaticData record;
    const u32 key = d->mKey;
    std::memcpy(record.mEventKey, &key, sizeof key);
    for (int users : {1, 2}) {
        ResetCameraShakers();
        // Static, so the lambda below can read it without a capture.
        static int sUsers;
        sUsers = users;
        Sim::gMainCalls.mCountLocalPlayers = [] { return sUsers; };
        EventSys::FireEvent(&record, nullptr, false);
        EXPECT_FALSE(CameraShakers[0].IsShaking()) << "acts when run, not when fired";
        // The event runs in both passes; with two local players it is still flushed but starts no
        // shake.
        EXPECT_EQ(EventSys::Flush(0), 1);
        EXPECT_EQ(CameraShakers[0].IsShaking(), users == 1) << users;
        EXPECT_FALSE(CameraShakers[1].IsShaking());
        if (users == 1) { EXPECT_EQ(CameraShakers[0].mDirection.z, -0.3f); }
    }
}

} // namespace
