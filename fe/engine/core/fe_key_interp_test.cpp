// Track evaluation: a table of (track, time, expected) over the step and
// linear forms, loops and ping-pong, integer rounding and the quaternion's
// shorter arc; key lookup and key setting.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

class FEKeyInterpTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
    }
};

enum Form { kFloatLinear, kIntLinear, kFloatLoop, kFloatPingPong, kFloatStep, kIntLinearBase };

// Float keys go in word 0 as floats, integer keys as integers.
void Fill(FEKeyTrack& track, Form form) {
    const bool integer = form == kIntLinear || form == kIntLinearBase;
    track.mParamType = integer ? FEParam_Integer : FEParam_Float;
    track.mParamSize = 4;
    track.mInterpType = form == kFloatStep ? 0 : 1;
    track.mInterpAction = form == kFloatLoop ? 1 : form == kFloatPingPong ? 2 : 0;
    std::pair<s32, float> keys[2] = {{0, 0.0f}, {100, 10.0f}};
    track.SetLength(100);
    if (form == kFloatLoop) {
        keys[0] = {100, 0.0f};
        keys[1] = {400, 4.0f};
        track.SetLength(500);
    } else if (form == kFloatStep) {
        keys[0] = {100, 3.0f};
        keys[1] = {200, 7.0f};
        track.SetLength(300);
        float base = -1.0f;
        std::memcpy(track.mBaseKey.mValue.mWords, &base, 4);
    } else if (form == kIntLinearBase) {
        keys[1] = {100, 9.0f};
        track.mBaseKey.mValue.mWords[0] = 20;
    }
    for (auto [t, v] : keys) {
        FEKeyNode* key = new FEKeyNode();
        key->mTime = t;
        if (integer)
            key->mValue.mWords[0] = u32(s32(v));
        else
            std::memcpy(key->mValue.mWords, &v, 4);
        track.InsertKey(key);
    }
}

TEST_F(FEKeyInterpTest, TableOfTracksAndTimes) {
    struct Case {
        Form form;
        s32 t;
        float expected;
    };
    const Case cases[] = {
        {kFloatLinear, 50, 5.0f},
        {kFloatLinear, 0, 0.0f},
        {kFloatLinear, 100, 10.0f},
        {kFloatLinear, 150, 10.0f}, // clamped past the last key
        {kIntLinear, 50, 5.0f},
        {kIntLinear, 44, 4.0f},      // 4.4 rounds down
        {kIntLinearBase, 50, 25.0f}, // base 20 + 4.5 rounded up
        // Looping over 500 with keys at 100 (0) and 400 (4): across the end.
        {kFloatLoop, 450, 3.0f}, // a quarter of the way from 4 to 0
        {kFloatLoop, 0, 2.0f},   // half
        {kFloatLoop, 50, 1.0f},  // three quarters
        {kFloatLoop, 100, 0.0f},
        {kFloatLoop, 250, 2.0f},
        // Ping-pong reflects past the length and shows the key it lands on.
        {kFloatPingPong, 150, 10.0f},
        {kFloatPingPong, 50, 10.0f},
        {kFloatPingPong, 0, 0.0f},
        // Step: the first delta key shows before its time; past the length the base.
        {kFloatStep, 0, 3.0f},
        {kFloatStep, 100, 3.0f},
        {kFloatStep, 150, 3.0f},
        {kFloatStep, 200, 7.0f},
        {kFloatStep, 250, 7.0f},
        {kFloatStep, 301, -1.0f},
    };
    for (const Case& c : cases) {
        FEKeyTrack track;
        Fill(track, c.form);
        FEGenericVal out;
        ASSERT_TRUE(FEKeyInterp(&track, c.t, out));
        float got;
        if (track.mParamType == FEParam_Integer)
            got = float(s32(out.mWords[0]));
        else
            std::memcpy(&got, out.mWords, 4);
        EXPECT_NEAR(got, c.expected, 1e-4f) << "form " << c.form << " at " << c.t;
    }
}

TEST_F(FEKeyInterpTest, QuaternionKeysTakeTheShorterArc) {
    // From the identity to a quarter turn about z stored negated: the same
    // rotation, so halfway is an eighth of a turn, not the long way round.
    const float h = 0.70710678f;
    FEKeyTrack track;
    track.mParamType = FEParam_Quaternion;
    track.mParamSize = 16;
    track.mInterpType = 1;
    track.SetLength(100);
    const FEQuaternion values[] = {FEQuaternion(0, 0, 0, 1), FEQuaternion(0, 0, -h, -h)};
    for (int i = 0; i < 2; ++i) {
        FEKeyNode* key = new FEKeyNode();
        key->mTime = i * 100;
        std::memcpy(key->mValue.mWords, &values[i], 16);
        track.InsertKey(key);
    }
    std::memcpy(track.mBaseKey.mValue.mWords, &values[0], 16);
    FEGenericVal out;
    ASSERT_TRUE(FEKeyInterp(&track, 50, out));
    FEQuaternion q;
    std::memcpy(&q, out.mWords, 16);
    EXPECT_NEAR(q.x, 0.0f, 1e-3f);
    EXPECT_NEAR(q.z, 0.38268343f, 2e-3f);
    EXPECT_NEAR(q.w, 0.92387953f, 2e-3f);
    // Nearly equal keys blend and normalise.
    FEQuaternion near = FELerpQuaternion(FEQuaternion(0, 0, 0, 1), FEQuaternion(0, 0, 0.01f, 0.99995f), 0.5f);
    EXPECT_NEAR(QuaternionNorm(near), 1.0f, 1e-4f);
    EXPECT_NEAR(near.z, 0.005f, 1e-4f);
}

TEST_F(FEKeyInterpTest, KeyLookupAndSetting) {
    FEKeyTrack track;
    track.mParamType = FEParam_Vector3;
    track.mParamSize = 12;
    track.mInterpType = 1;
    track.SetLength(100);
    EXPECT_EQ(track.GetDeltaKeyAt(0), nullptr);
    EXPECT_EQ(track.GetKeyAt(10), &track.mBaseKey);

    EXPECT_FALSE(track.SetKeyValueAt(-1, FEVector3(1, 2, 3))); // the base
    track.mInterpAction |= FEKeyTrack::kFinished;
    EXPECT_TRUE(track.SetKeyValueAt(50, FEVector3(11, 2, 3)));
    EXPECT_EQ(track.mInterpAction & FEKeyTrack::kFinished, 0);
    EXPECT_FALSE(track.SetKeyValueAt(50, FEVector3(21, 2, 3))); // same key again
    EXPECT_TRUE(track.SetKeyValueAt(0, FEVector3(1, 2, 3)));
    ASSERT_EQ(track.mDeltaKeys.GetNumElements(), 2u);
    EXPECT_EQ(track.GetFirstDeltaKey()->mTime, 0);
    float dx;
    std::memcpy(&dx, track.GetDeltaKeyAt(50)->mValue.mWords, 4);
    EXPECT_FLOAT_EQ(dx, 20.0f); // stored relative to the base
    EXPECT_EQ(track.GetDeltaKeyAt(70)->mTime, 50); // past the last: the last
    EXPECT_EQ(track.GetKeyAt(-5), &track.mBaseKey);

    FEGenericVal out;
    FEKeyInterp(&track, 25, out);
    float x;
    std::memcpy(&x, out.mWords, 4);
    EXPECT_FLOAT_EQ(x, 11.0f);

    // A rotation key is stored as value x conjugate of base.
    FEKeyTrack rot;
    rot.mParamType = FEParam_Quaternion;
    const float h = 0.70710678f;
    rot.SetKeyValueAt(-1, FEQuaternion(0, 0, h, h));
    rot.SetKeyValueAt(0, FEQuaternion(0, 0, h, h));
    FEQuaternion d;
    std::memcpy(&d, rot.GetFirstDeltaKey()->mValue.mWords, 16);
    EXPECT_NEAR(d.w, 1.0f, 1e-5f);
    EXPECT_NEAR(d.z, 0.0f, 1e-5f);
}

TEST_F(FEKeyInterpTest, FastEvaluationFinishesOnlyTracksWithoutDeltaKeys) {
    FEKeyTrack still;
    still.mParamType = FEParam_Float;
    still.mParamSize = 4;
    still.mInterpType = 1;
    FEGenericVal out;
    EXPECT_TRUE(FEKeyInterpFast(&still, 0, out));
    EXPECT_NE(still.mInterpAction & FEKeyTrack::kFinished, 0);
    EXPECT_FALSE(FEKeyInterpFast(&still, 0, out));

    FEKeyTrack moving;
    Fill(moving, kFloatLinear);
    EXPECT_TRUE(FEKeyInterpFast(&moving, 200, out));
    EXPECT_EQ(moving.mInterpAction & FEKeyTrack::kFinished, 0);

    // Interpolation 2 and 4 are not evaluated.
    for (u8 interp : {2, 4, 9}) {
        moving.mInterpType = interp;
        EXPECT_FALSE(FEKeyInterp(&moving, 0, out));
    }
}

} // namespace
