// The driving camera on the sample car's camera collections, driven by
// scripted anchors: where the chase view settles, the first frame, the
// fall-back collection, look-back, an upside-down car and blending in.
#include "camera/movers/driving_camera_mover.h"

#include "foundation/math/bmath.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/camera_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr float kStep = 1.0f / 60.0f;

class DrivingCamera : public ::testing::Test {
protected:
    void SetUp() override {
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        mSavedCamera = View::sViews[EVIEW_PLAYER1].mCamera;
        View::sViews[EVIEW_PLAYER1].mCamera = &mCamera;
        mAnchor.mTouchingGround = true;
    }
    void TearDown() override {
        View::sViews[EVIEW_PLAYER1].mCamera = mSavedCamera;
        mPack.reset();
    }

    // The car at position with its rows forward, left, up.
    void Place(const bVector3& position, const bVector3& forward = bVector3(1.0f, 0.0f, 0.0f),
               const bVector3& left = bVector3(0.0f, 1.0f, 0.0f), float dt = kStep) {
        const bVector3 up = bCross(forward, left);
        bMatrix4 m;
        m.v0 = bVector4(forward.x, forward.y, forward.z, 0.0f);
        m.v1 = bVector4(left.x, left.y, left.z, 0.0f);
        m.v2 = bVector4(up.x, up.y, up.z, 0.0f);
        m.v3 = bVector4(position.x, position.y, position.z, 1.0f);
        mAnchor.Update(dt, m, position, position);
    }
    // Seconds of driving along +x at speed, the mover updated every frame.
    void Drive(DrivingCameraMover& mover, float seconds, float speed) {
        for (float t = 0.0f; t < seconds; t += kStep) {
            mX += speed * kStep;
            Place(bVector3(mX, 0.0f, 0.0f));
            mover.Update(kStep);
        }
    }
    std::unique_ptr<DrivingCameraMover> Make(int pov, bool blendIn = false) {
        return std::make_unique<DrivingCameraMover>(EVIEW_PLAYER1, &mAnchor, stringhash32(kltools::kSampleECarName),
                                                    pov, blendIn);
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    Camera mCamera;
    Camera* mSavedCamera = nullptr;
    CameraAnchor mAnchor;
    float mX = 0.0f;
};

TEST_F(DrivingCamera, TheSampleCollectionsLoadWithTheWritersLayout) {
    const Attrib::Gen::camera close(stringhash32(kltools::kSampleCloseCamera), 0);
    ASSERT_TRUE(close.IsValid());
    const Attrib::Gen::CameraLayout& l = close.GetLayout();
    const kltools::SampleChaseCamera& want = kltools::kSampleChaseCamera;
    EXPECT_EQ(l.UpBlend, want.mUpBlend);
    EXPECT_EQ(l.EyeBlend, want.mEyeBlend);
    EXPECT_EQ(l.LookBlend, want.mLookBlend);
    EXPECT_EQ(l.FovBlend, want.mFovBlend);
    EXPECT_EQ(l.VerticalDamping, want.mVerticalDamping);
    EXPECT_TRUE(l.LookAhead);
    EXPECT_FALSE(l.Hood);
    EXPECT_FALSE(l.Snap);
    const Attrib::Gen::camera hood(stringhash32(kltools::kSampleHoodCamera), 0);
    EXPECT_TRUE(hood.GetLayout().Hood);
    const Attrib::Gen::ecar car(stringhash32(kltools::kSampleECarName), 0);
    ASSERT_NE(car.Pov(Attrib::Gen::ECarKeys::POV_OUTSIDE_FAR), nullptr);
    EXPECT_EQ(car.Pov(Attrib::Gen::ECarKeys::POV_OUTSIDE_FAR)->GetCollectionKey(), stringhash32(kltools::kSampleFarCamera));
    EXPECT_EQ(car.Pov(Attrib::Gen::ECarKeys::POV_4), nullptr);
}

TEST_F(DrivingCamera, AtConstantSpeedTheChaseViewSettlesWhereItsCollectionPutsIt) {
    Place(bVector3(0.0f, 0.0f, 0.0f));
    auto mover = Make(POV_OUTSIDE_CLOSE);
    EXPECT_TRUE(mover->IsOutsidePOV());
    Drive(*mover, 3.0f, 20.0f);
    const kltools::SampleChaseCamera& want = kltools::kSampleChaseCamera;
    const bVector3& eye = mCamera.GetPosition();
    EXPECT_NEAR(eye.x, mX - want.mDistance, 1e-2f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-3f);
    EXPECT_NEAR(eye.z, want.mHeight, 1e-2f);
    // Looking at a point over the car, down by the pitch.
    const bVector3& d = mCamera.GetDirection();
    const float drop = want.mDistance * std::tan(want.mPitch * 0.017453292f);
    EXPECT_NEAR(d.z / d.x, -drop / want.mDistance, 1e-3f);
    EXPECT_NEAR(d.y, 0.0f, 1e-4f);
    EXPECT_EQ(mCamera.GetFieldOfView(), bDegToAng(want.mFov));
    EXPECT_NEAR(mover->GetSmoothedRired(), 20.0f, 1e-2f);
}

TEST_F(DrivingCamera, NitrousAndBrakingMoveTheSettledViewByTheirCollections) {
    Place(bVector3(0.0f, 0.0f, 0.0f));
    auto mover = Make(POV_OUTSIDE_CLOSE);
    Drive(*mover, 3.0f, 20.0f);
    const kltools::SampleChaseCamera& chase = kltools::kSampleChaseCamera;
    const u16 fov = mCamera.GetFieldOfView();
    // Nitrous: after its ramp and the blends, the eye further back and the view wider.
    mAnchor.mNosEngaged = true;
    Drive(*mover, 1.5f, 20.0f);
    EXPECT_NEAR(mCamera.GetPosition().x, mX - chase.mDistance - kltools::kSampleNosFigures.mPullBack, 2e-2f);
    EXPECT_EQ(mCamera.GetFieldOfView(), static_cast<u16>(bDegToAng(chase.mFov + kltools::kSampleNosFigures.mFovAdd)));
    mAnchor.mNosEngaged = false;
    Drive(*mover, 2.0f, 20.0f);
    EXPECT_EQ(mCamera.GetFieldOfView(), fov);
    // Braking hard (the acceleration average decelerating): the eye rises.
    mAnchor.mBraking = true;
    for (float t = 0.0f; t < 1.0f; t += kStep) {
        mX += 20.0f * kStep;
        Place(bVector3(mX, 0.0f, 0.0f));
        mAnchor.mAccel = bVector3(-30.0f, 0.0f, 0.0f);
        mover->Update(kStep);
    }
    EXPECT_NEAR(mCamera.GetPosition().z, chase.mHeight + kltools::kSampleBrakingFigures.mEyeRise, 2e-2f);
}

TEST_F(DrivingCamera, AnAccelerationBurstPullsTheChaseEyeBackByItsReaction) {
    Place(bVector3(0.0f, 0.0f, 0.0f));
    auto mover = Make(POV_OUTSIDE_CLOSE);
    Drive(*mover, 3.0f, 20.0f);
    const kltools::SampleChaseCamera& chase = kltools::kSampleChaseCamera;
    EXPECT_NEAR(mCamera.GetPosition().x, mX - chase.mDistance, 1e-2f);
    // 25 m/s^2 maps to 0.125 on the camera's acceleration curve (between 0.05
    // at 16.7 and 0.2 at 33.3): 0.125 / 0.2 of the pull-back, once the
    // acceleration average and the eye blend have caught up.
    float speed = 20.0f;
    for (float t = 0.0f; t < 1.0f; t += kStep) {
        speed += 25.0f * kStep;
        mX += speed * kStep;
        Place(bVector3(mX, 0.0f, 0.0f));
        mover->Update(kStep);
    }
    const float back = 0.125f / (0.01f * chase.mAccelInput) * chase.mAccelPullBack;
    EXPECT_NEAR(mCamera.GetPosition().x, mX - chase.mDistance - back, 3e-2f);
    // Braking maps below zero: the reaction's lower end, no pull-back.
    for (float t = 0.0f; t < 1.0f; t += kStep) {
        speed -= 25.0f * kStep;
        mX += speed * kStep;
        Place(bVector3(mX, 0.0f, 0.0f));
        mover->Update(kStep);
    }
    EXPECT_NEAR(mCamera.GetPosition().x, mX - chase.mDistance, 3e-2f);
}

TEST_F(DrivingCamera, TheFarViewVibratesBySpeedNitrousAndBraking) {
    const kltools::SampleVibration& want = kltools::kSampleVibrationFigures;
    Place(bVector3(0.0f, 0.0f, 0.0f));
    auto mover = Make(POV_OUTSIDE_FAR);
    Drive(*mover, 1.0f, 1.0f); // 2.2 mph: below 5 mph no vibration
    EXPECT_EQ(mCamera.GetNoiseMagnitude(), 0.0f);
    EXPECT_EQ(mCamera.GetCurrentKey().mNoise1[0].mAmplitude.x, 0.0f);
    const struct {
        const char* mName;
        bool mNos, mBrake;
        float mAmplitude, mFrequency;
        int mSurface; // of the sample surfaces; -1 the null surface
    } cases[] = {
        {"by speed", false, false, want.mSpeedAmplitude, want.mSpeedFrequency, -1},
        {"nitrous", true, false, want.mNosAmplitude, want.mNosFrequency, -1},
        {"braking wins", true, true, want.mBrakingAmplitude, want.mBrakingFrequency, -1},
        {"on the kerb", false, false, want.mSpeedAmplitude, want.mSpeedFrequency, 1},
        {"on grass", false, false, want.mSpeedAmplitude, want.mSpeedFrequency, 2},
    };
    for (const auto& c : cases) {
        mAnchor.mNosEngaged = c.mNos;
        mAnchor.mBraking = c.mBrake;
        mAnchor.mSurface = c.mSurface < 0 ? 0u : stringhash32(kltools::kSampleSurfaceNames[c.mSurface]);
        Drive(*mover, 1.0f, 20.0f);
        const CameraParams& k = mCamera.GetCurrentKey();
        EXPECT_NEAR(k.mNoise1[0].mAmplitude.x, 0.03f * c.mAmplitude, 1e-5f) << c.mName;
        EXPECT_NEAR(k.mNoise2[0].mAmplitude.x, 0.8f * c.mAmplitude, 1e-5f) << c.mName;
        EXPECT_NEAR(k.mNoise1[0].mFrequency.y, 2.0f * c.mFrequency, 1e-4f) << c.mName;
        // The terrain channel by the surface's two factors; none on the null surface.
        const float ta = c.mSurface < 0 ? 0.0f : want.mTerrainAmplitude * kltools::kSampleSurfaceVibration[c.mSurface][0];
        const float tf = c.mSurface < 0 ? 0.0f : want.mTerrainFrequency * kltools::kSampleSurfaceVibration[c.mSurface][1];
        EXPECT_NEAR(k.mNoise1[1].mAmplitude.x, 0.014f * ta, 1e-6f) << c.mName;
        EXPECT_NEAR(k.mNoise2[1].mAmplitude.y, 0.8f * ta, 1e-5f) << c.mName;
        EXPECT_NEAR(k.mNoise2[1].mFrequency.x, 7.0f * tf, 1e-5f) << c.mName;
        EXPECT_NEAR(k.mNoise1[2].mAmplitude.z, 0.1f * want.mNoiseAmplitude, 1e-5f) << c.mName;
        EXPECT_GT(mCamera.GetNoiseMagnitude(), 0.0f) << c.mName;
    }
}

TEST_F(DrivingCamera, ReversingKeepsTheChaseViewBehindTheCarsNose) {
    // Facing +x but rolling backwards, the followed direction is the mirrored
    // velocity: the camera stays behind the car instead of swinging round.
    Place(bVector3(0.0f, 0.0f, 0.0f));
    auto mover = Make(POV_OUTSIDE_CLOSE);
    Drive(*mover, 3.0f, -10.0f);
    EXPECT_GT(mover->GetSmoothedRired(), 9.0f);
    EXPECT_NEAR(mover->GetDirectionCubic().GetVal().x, 1.0f, 1e-3f);
    EXPECT_NEAR(mCamera.GetPosition().x, mX - kltools::kSampleChaseCamera.mDistance, 2e-2f);
    EXPECT_GT(mCamera.GetDirection().x, 0.0f);
}

TEST_F(DrivingCamera, ACarSlidingSidewaysIsChasedAlongItsTravelNotItsNose) {
    // Nose to +y while the car slides along +x, fast enough for the full
    // direction lock: the eye settles behind the car's path, level with its nose.
    Place(bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 1.0f, 0.0f), bVector3(-1.0f, 0.0f, 0.0f));
    auto mover = Make(POV_OUTSIDE_CLOSE);
    for (float t = 0.0f; t < 3.0f; t += kStep) {
        mX += 20.0f * kStep;
        Place(bVector3(mX, 0.0f, 0.0f), bVector3(0.0f, 1.0f, 0.0f), bVector3(-1.0f, 0.0f, 0.0f));
        mover->Update(kStep);
    }
    const bVector3 followed = bNormalize(mover->GetDirectionCubic().GetVal());
    EXPECT_NEAR(followed.x, 1.0f, 1e-3f);
    EXPECT_NEAR(mCamera.GetPosition().x, mX - kltools::kSampleChaseCamera.mDistance, 2e-2f);
    EXPECT_NEAR(mCamera.GetPosition().y, 0.0f, 2e-2f);
}

TEST_F(DrivingCamera, WithNoPreviousFramesTheChaseViewFollowsTheCarsForward) {
    const bVector3 forward = bNormalize(bVector3(0.8f, 0.6f, 0.0f));
    Place(bVector3(3.0f, 4.0f, 0.0f), forward, bVector3(-0.6f, 0.8f, 0.0f), 0.0f);
    auto mover = Make(POV_OUTSIDE_FAR);
    EXPECT_EQ(mover->GetSmoothedRired(), 0.0f);
    const bVector3 followed = mover->GetDirectionCubic().GetVal();
    EXPECT_NEAR(followed.x, forward.x, 1e-6f);
    EXPECT_NEAR(followed.y, forward.y, 1e-6f);
    EXPECT_EQ(followed.z, 0.0f);
    // Snapped at once behind the car along its heading.
    EXPECT_NEAR(mCamera.GetPosition().x, 3.0f - 8.0f * forward.x, 1e-3f);
    EXPECT_NEAR(mCamera.GetPosition().y, 4.0f - 8.0f * forward.y, 1e-3f);
}

TEST_F(DrivingCamera, AnUnknownPointOfViewFallsBackToTheDefaultWithoutReactions) {
    Place(bVector3(0.0f, 0.0f, 0.0f));
    auto mover = Make(9);
    EXPECT_EQ(mover->GetPOVType(), POV_OUTSIDE_CLOSE);
    EXPECT_EQ(mover->GetCameraAttributes().GetCollection(), Attrib::kDefaultCollectionKey);
    for (Attrib::Key k : {Attrib::Gen::CameraKeys::FOV, Attrib::Gen::CameraKeys::POSITION, Attrib::Gen::CameraKeys::HEIGHT,
                          Attrib::Gen::CameraKeys::PITCH, Attrib::Gen::CameraKeys::TILT})
        EXPECT_EQ(mover->CalculateReactions(k), 0.0f) << k;
    EXPECT_EQ(mover->CalculateRiredReaction(Attrib::Gen::CameraKeys::DIRECTION_LOCK), 0.0f);
    // A point of view the car has no reference for takes the default too.
    mover->SetPovType(4);
    EXPECT_EQ(mover->GetPOVType(), 4);
    EXPECT_EQ(mover->CalculateReactions(Attrib::Gen::CameraKeys::POSITION), 0.0f);
    mover->SetPovType(POV_OUTSIDE_FAR);
    EXPECT_EQ(mover->CalculateReactions(Attrib::Gen::CameraKeys::POSITION), 8.0f);
}

TEST_F(DrivingCamera, TheDragStagingViewLooksAtTheStandingCarFromBehindARearCorner) {
    // A car standing still facing along +y: the staging view must show the
    // car and the strip ahead of it, not the sky.
    const bVector3 at(10.0f, 20.0f, 0.0f), forward(0.0f, 1.0f, 0.0f), left(-1.0f, 0.0f, 0.0f);
    Place(at, forward, left, 0.0f);
    auto mover = Make(5);
    EXPECT_TRUE(mover->IsOutsidePOV());
    EXPECT_EQ(mover->GetCameraAttributes().GetCollection(), stringhash32(kltools::kSampleDragStagingCamera));
    for (int i = 0; i < 30; ++i) {
        Place(at, forward, left);
        mover->Update(kStep);
    }
    const kltools::SampleDragStagingCamera& want = kltools::kSampleDragStagingFigures;
    const bVector3& eye = mCamera.GetPosition();
    EXPECT_NEAR(eye.y, at.y - want.mDistance, 1e-2f);           // behind
    EXPECT_NEAR(std::fabs(eye.x - at.x), want.mLateral, 1e-2f); // beside
    EXPECT_NEAR(eye.z, want.mHeight, 1e-2f);                    // low over the road
    // Forward and down; the line of sight crosses the car's centre line at the
    // car, below the eye by the pitch.
    const bVector3& d = mCamera.GetDirection();
    EXPECT_GT(d.y, 0.5f);
    EXPECT_LT(d.z, 0.0f);
    const float run = (at.y - eye.y) / d.y;
    EXPECT_NEAR(eye.x + d.x * run, at.x, 1e-2f);
    EXPECT_NEAR(eye.z + d.z * run, want.mHeight - want.mDistance * std::tan(want.mPitch * 0.017453292f), 1e-2f);
}

TEST_F(DrivingCamera, LookingBackMirrorsEyeAndLookAndKeepsTheFieldOfView) {
    Place(bVector3(0.0f, 0.0f, 0.0f));
    auto mover = Make(POV_OUTSIDE_CLOSE);
    Drive(*mover, 2.0f, 10.0f);
    const u16 fov = mCamera.GetFieldOfView();
    mover->SetLookBack(true);
    EXPECT_TRUE(mover->IsLookBackPOV());
    mover->SetSnapNext();
    Drive(*mover, kStep, 10.0f);
    const kltools::SampleChaseCamera& want = kltools::kSampleChaseCamera;
    EXPECT_NEAR(mCamera.GetPosition().x, mX + want.mDistance, 2e-2f);
    EXPECT_NEAR(mCamera.GetPosition().z, want.mHeight, 1e-2f);
    EXPECT_LT(mCamera.GetDirection().x, 0.0f); // facing back at the car
    EXPECT_EQ(mCamera.GetFieldOfView(), fov);
}

TEST_F(DrivingCamera, AnUpsideDownCarKeepsTheInsideCameraUpright) {
    // Rolled over: left along -y, up along -z.
    Place(bVector3(0.0f, 0.0f, 2.0f), bVector3(1.0f, 0.0f, 0.0f), bVector3(0.0f, -1.0f, 0.0f), 0.0f);
    auto mover = Make(POV_BUMPER);
    EXPECT_FALSE(mover->IsOutsidePOV());
    EXPECT_GT(mCamera.GetPosition().z, 2.0f); // the bumper camera's height above the car, not below
    EXPECT_LT(mCamera.GetCameraMatrix().v2.y, 0.0f); // the view's down axis points down
}

TEST_F(DrivingCamera, BlendingInSnapsFromFarAndBlendsFromNear) {
    const struct {
        float mDistance;
        bool mSnaps;
    } cases[] = {{60.0f, true}, {40.0f, false}};
    for (const auto& c : cases) {
        Place(bVector3(0.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f), bVector3(0.0f, 1.0f, 0.0f), 0.0f);
        bMatrix4 view;
        eCreateLookAtMatrix(&view, bVector3(-c.mDistance, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 1.0f));
        mCamera.SetCameraMatrix(view, kStep);
        mCamera.SetCameraMatrix(view, kStep);
        auto mover = Make(POV_OUTSIDE_CLOSE, true);
        const float x = mCamera.GetPosition().x;
        if (c.mSnaps) EXPECT_NEAR(x, -kltools::kSampleChaseCamera.mDistance, 1e-2f) << c.mDistance;
        else EXPECT_NEAR(x, -c.mDistance, 1e-2f) << c.mDistance;
        EXPECT_LT(mCamera.GetCameraMatrix().v2.y, 0.0f) << c.mDistance; // upright while it blends
        mover.reset();
    }
}

} // namespace
