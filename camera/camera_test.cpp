// The camera record: its start, the velocity key, the freeze, the noise and
// the projection; and the anchor's motion.
#include "camera/camera.h"

#include "render/engine/display.h"
#include "render/shading/render_maths.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A view from eye looking along world +x, right -y, down -z.
bMatrix4 LookAlongX(const bVector3& eye) {
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, bAdd(eye, bVector3(1.0f, 0.0f, 0.0f)), bVector3(0.0f, 0.0f, 1.0f));
    return m;
}

void ExpectMatrixEq(const bMatrix4& a, const bMatrix4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(a.Rows()[i][j], b.Rows()[i][j]) << i << "," << j;
}

bool VelocityIsZero(const Camera& c) {
    const CameraParams& v = c.GetVelocityKey();
    return v.mPosition.x == 0 && v.mPosition.y == 0 && v.mPosition.z == 0 && v.mDirection.z == 0 && v.mTarget.z == 0 &&
           v.mFieldOfView == 0 && v.mNearZ == 0 && v.mFadeColor.w == 0 && v.mTargetDistance == 0;
}

TEST(Camera, StartsAtTheStartMatrixWithEqualKeysAndNoVelocity) {
    Camera c;
    EXPECT_EQ(c.GetPosition().z, 1200.0f);
    EXPECT_EQ(c.GetPosition().x, 0.0f);
    EXPECT_EQ(c.GetDirection().z, -1.0f); // straight down
    EXPECT_EQ(c.GetTarget().z, 1190.0f);  // 10 along the view
    EXPECT_EQ(c.GetCameraMatrix().v2.w, 100.0f);
    ExpectMatrixEq(c.GetCurrentKey().mCameraMatrix, c.GetPreviousKey().mCameraMatrix);
    EXPECT_TRUE(VelocityIsZero(c));
    EXPECT_EQ(c.GetElapsedTime(), 1.0f);
    EXPECT_EQ(c.GetFieldOfView(), 14017);
    EXPECT_EQ(c.GetMoverState(), 0);
    EXPECT_EQ(c.GetNoiseMagnitude(), 0.0f);
}

TEST(Camera, TheVelocityKeyIsTheRateOfChangeOverTheStep) {
    Camera c;
    c.SetCameraMatrix(LookAlongX(bVector3(0.0f, 0.0f, 0.0f)), 1.0f);
    c.SetCameraMatrix(LookAlongX(bVector3(0.0f, 0.0f, 0.0f)), 1.0f);
    // The eye 1 further along x over 1/30 s.
    c.SetCameraMatrix(LookAlongX(bVector3(1.0f, 0.0f, 0.0f)), 1.0f / 30.0f);
    EXPECT_NEAR(c.GetVelocityKey().mPosition.x, 30.0f, 1e-3f);
    EXPECT_NEAR(c.GetVelocity().x, 30.0f, 1e-3f);
    EXPECT_NEAR(c.GetVelocityKey().mTarget.x, 30.0f, 1e-3f);

    // dt 0: a new matrix, the velocity key as it was.
    c.SetCameraMatrix(LookAlongX(bVector3(5.0f, 0.0f, 0.0f)), 0.0f);
    EXPECT_EQ(c.GetPosition().x, 5.0f);
    EXPECT_NEAR(c.GetVelocity().x, 30.0f, 1e-3f);
    EXPECT_EQ(c.GetElapsedTime(), 0.0f);

    // After ClearVelocity the next update gives an all-zero velocity key.
    c.ClearVelocity();
    c.SetCameraMatrix(LookAlongX(bVector3(9.0f, 0.0f, 0.0f)), 0.1f);
    EXPECT_TRUE(VelocityIsZero(c));
    EXPECT_EQ(c.GetElapsedTime(), 1.0f);
    EXPECT_EQ(c.GetPreviousKey().mPosition.x, 9.0f);
}

TEST(Camera, TheFieldOfViewRateIsModular) {
    const struct {
        u16 mCurrent, mPrevious;
        float mK;
        u16 mRate;
    } cases[] = {
        {14016, 14017, 30.0f, 65506}, // a decrease of 1 at k = 30: -30
        {14018, 14017, 30.0f, 30},
        {0, 65535, 60.0f, 60}, // across the wrap
        {100, 100, 30.0f, 0},
        {14016, 14017, 1.0e30f, 0}, // a vanishing step saturates instead of overflowing
    };
    for (const auto& c : cases)
        EXPECT_EQ(Camera::FieldOfViewRate(c.mCurrent, c.mPrevious, c.mK), c.mRate) << c.mCurrent << " " << c.mK;
}

TEST(Camera, WhileFrozenOnlyTheFadeChanges) {
    Camera c;
    const CameraParams before = c.GetCurrentKey();
    Camera::MessageFreezeCamera(true);
    c.SetCameraMatrix(LookAlongX(bVector3(3.0f, 4.0f, 5.0f)), 0.5f);
    c.SetFieldOfView(100);
    c.SetFocalDistance(7.0f);
    c.SetDepthOfField(2.0f);
    c.SetTargetDistance(3.0f);
    c.SetFadeColor(1.0f, 0.5f, 0.25f, 1.0f);
    Camera::MessageFreezeCamera(false);
    ExpectMatrixEq(c.GetCameraMatrix(), before.mCameraMatrix);
    ExpectMatrixEq(c.GetPreviousKey().mCameraMatrix, before.mCameraMatrix);
    EXPECT_TRUE(VelocityIsZero(c));
    EXPECT_EQ(c.GetElapsedTime(), 1.0f);
    EXPECT_EQ(c.GetFieldOfView(), before.mFieldOfView);
    EXPECT_EQ(c.GetFocalDistance(), 0.0f);
    EXPECT_EQ(c.GetDepthOfField(), 0.0f);
    EXPECT_EQ(c.GetTargetDistance(), 10.0f);
    EXPECT_EQ(c.GetFadeColor().x, 1.0f);
    EXPECT_EQ(c.GetFadeColor().w, 1.0f);
}

TEST(CameraNoise, BaseAndInterpolatedNoise) {
    EXPECT_FLOAT_EQ(NoiseBase(0), 1.0f - 1376312589.0f / 1073741824.0f);
    EXPECT_NEAR(NoiseBase(0), -0.2818f, 1e-4f);
    for (int n : {-7, -1, 0, 1, 2, 13, 1000})
        EXPECT_EQ(NoiseInterpolated(static_cast<float>(n)), NoiseBase(n)) << n;
    // Half-way between two integers: the mean of the two.
    EXPECT_FLOAT_EQ(NoiseInterpolated(2.5f), 0.5f * (NoiseBase(2) + NoiseBase(3)));
    for (int n = -50; n < 50; ++n) {
        EXPECT_LE(NoiseBase(n), 1.0f);
        EXPECT_GE(NoiseBase(n), -1.0f);
    }
}

TEST(CameraNoise, ZeroAmplitudesLeaveTheMatrixAndTranslationNoiseMovesIt) {
    Camera c;
    const bMatrix4 view = LookAlongX(bVector3(1.0f, 2.0f, 3.0f));

    // Translation noise of channel 0, x only: the view moves by its amplitude times Noise.
    c.SetNoiseFrequency(0, bVector4(2.0f, 1.0f, 1.0f, 1.0f));
    c.SetNoiseAmplitude(0, bVector4(0.5f, 0.0f, 0.0f, 0.0f));
    bMatrix4 m = view;
    c.ApplyNoise(&m, 0.3f, 1.0f);
    const float t = 0.5f * Noise(2.0f * 0.3f);
    EXPECT_NEAR(c.GetNoiseMagnitude(), std::fabs(t), 1e-6f);
    EXPECT_NEAR(m.v3.x, view.v3.x + t, 1e-5f);
    EXPECT_EQ(m.v0.x, view.v0.x);

    c.ResetNoise();
    m = view;
    c.ApplyNoise(&m, 0.3f, 1.0f);
    ExpectMatrixEq(m, view);
    EXPECT_EQ(c.GetNoiseMagnitude(), 0.0f);
}

TEST(CameraNoise, NoiseAnglesShrinkWithTheFieldOfView) {
    Camera c;
    c.SetFieldOfView(aBaselineFovNoise);
    EXPECT_NEAR(c.FovRelativeAngle(1000), 1000, 4);
    c.SetFieldOfView(aBaselineFovNoise / 2);
    const int narrow = c.FovRelativeAngle(1000);
    EXPECT_GT(narrow, 400);
    EXPECT_LT(narrow, 600);
    EXPECT_EQ(c.FovRelativeAngle(0), 0);
}

TEST(Camera, ProjectNormalized) {
    Camera c;
    bMatrix4 identity;
    eCreateTranslationMatrix(&identity, bVector3(0.0f, 0.0f, 0.0f));
    c.SetCameraMatrix(identity, 1.0f); // view space is world space
    c.SetFieldOfView(0x4000);         // 90 degrees: the edge where x = z
    bVector2 out(9.0f, 9.0f);
    const bVector3 inPlane(3.0f, 4.0f, 0.0f);
    c.ProjectNormalized(&inPlane, &out);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    const bVector3 edge(2.0f, 1.0f, 2.0f);
    c.ProjectNormalized(&edge, &out);
    EXPECT_NEAR(out.x, 1.0f, 1e-3f);
    const float aspect = static_cast<float>(eGetScreenHeight()) / static_cast<float>(eGetScreenWidth());
    EXPECT_NEAR(out.y, 0.5f / aspect, 1e-3f);
}

TEST(CameraAnchor, VelocityAndAccelerationFromPositionsButNotOverAJump) {
    CameraAnchor a;
    EXPECT_EQ(a.mWorldID, 0u);
    EXPECT_EQ(a.mGeomRot.v1.y, 1.0f);
    bMatrix4 m;
    eCreateTranslationMatrix(&m, bVector3(0.0f, 0.0f, 0.0f));
    a.Update(0.1f, m, bVector3(), bVector3());
    m.v3 = bVector4(1.0f, 0.0f, 0.0f, 1.0f);
    a.Update(0.1f, m, bVector3(), bVector3()); // 10 u/s along x, from rest
    EXPECT_NEAR(a.mVelocity.x, 10.0f, 1e-4f);
    EXPECT_NEAR(a.mVelMag, 10.0f, 1e-4f);
    EXPECT_NEAR(a.mAccel.x, 100.0f, 1e-2f);
    EXPECT_EQ(a.mGeomRot.v3.x, 0.0f);
    EXPECT_EQ(a.mGeomPos.x, 1.0f);

    // 30 units in 0.1 s is 300 u/s: a teleport; velocity and acceleration stay.
    m.v3 = bVector4(31.0f, 0.0f, 0.0f, 1.0f);
    a.Update(0.1f, m, bVector3(), bVector3());
    EXPECT_NEAR(a.mVelocity.x, 10.0f, 1e-4f);
    EXPECT_NEAR(a.mAccel.x, 100.0f, 1e-2f);
    EXPECT_EQ(a.mGeomPos.x, 31.0f);

    // dt 0 moves the anchor and keeps its motion.
    m.v3 = bVector4(32.0f, 0.0f, 0.0f, 1.0f);
    a.Update(0.0f, m, bVector3(), bVector3());
    EXPECT_NEAR(a.mVelocity.x, 10.0f, 1e-4f);
    EXPECT_EQ(a.mGeomPos.x, 32.0f);
}

} // namespace
