// The orbit camera's glides and pad limits, and the showcase framing.
#include "camera/movers/orbit_camera_movers.h"

#include "fe/ingame/photo_mode.h"
#include "foundation/math/coord_sys.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "sim/iface/photo_camera.h"
#include "sim/sim/body_test_stubs.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr float kOrbitStep = 1.0f / 60.0f;

class OrbitCamera : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = View::sViews[EVIEW_PLAYER1].mCamera;
        View::sViews[EVIEW_PLAYER1].mCamera = &mCamera;
    }
    void TearDown() override {
        Camera::StopUpdating = false;
        View::sViews[EVIEW_PLAYER1].mCamera = mSaved;
    }
    Camera mCamera;
    Camera* mSaved = nullptr;
};

const bVector3 kFocus(0.0f, 0.0f, 0.5f);

TEST_F(OrbitCamera, AGlideOfNoDurationArrivesInTheFirstUpdate) {
    SelectCarCameraMover mover(EVIEW_PLAYER1);
    mover.SetCurrentOrientation(bVector3(100.0f, 20.0f, 6.0f), 0.0f, 40.0f, bVector3(0.0f, 0.0f, 0.0f));
    mover.SetDesiredOrientation(bVector3(110.0f, 60.0f, 8.0f), 5.0f, 55.0f, kFocus, 0.0f, 7.0f, 1);
    EXPECT_EQ(mover.GetMode(), SelectCarCameraMover::kGliding);
    mover.Update(kOrbitStep);
    EXPECT_EQ(mover.GetWeight(), 1.0f);
    EXPECT_EQ(mover.GetMode(), SelectCarCameraMover::kHolding);
    const SelectCarCameraData& c = mover.GetCurrent();
    EXPECT_EQ(c.Angles.x, 110.0f);
    EXPECT_EQ(c.Angles.y, 60.0f);
    EXPECT_EQ(c.Angles.z, 8.0f);
    EXPECT_EQ(c.Dutch, 5.0f);
    EXPECT_EQ(c.FieldOfView, 55.0f);
    EXPECT_EQ(c.Focus.z, 0.5f);
    // 55 degrees as a 16-bit angle, and the eye 8 m from the look point.
    EXPECT_EQ(mCamera.GetFieldOfView(), u16(65536 * 55 / 360));
    EXPECT_NEAR(mCamera.GetTargetDistance(), 8.0f, 1e-4f);
}

TEST_F(OrbitCamera, ATiltOf90IsLevelAndLargerTiltsLookDownOnTheCar) {
    SelectCarCameraMover mover(EVIEW_PLAYER1);
    mover.SetCarPosition(bVector3(10.0f, 20.0f, 0.0f));
    for (float tilt : {90.0f, 120.0f}) {
        // Under the pad the focus glides from the last goal's (none yet: the car itself).
        mover.SetCurrentOrientation(bVector3(tilt, 30.0f, 6.0f), 0.0f, 40.0f, kFocus);
        mover.Update(1.0f / 60.0f);
        EXPECT_EQ(mover.GetCurrent().Focus.z, 0.0f);
        const bVector3 look(10.0f, 20.0f, 0.0f);
        const bVector3 d = bSub(mCamera.GetPosition(), look);
        EXPECT_NEAR(bLength(&d), 6.0f, 1e-3f) << tilt;
        EXPECT_NEAR(d.z, 6.0f * std::sin((tilt - 90.0f) * 3.14159265f / 180.0f), 1e-3f) << tilt;
        // No roll: the camera's screen-down axis points down as far as the tilt allows.
        EXPECT_NEAR(mCamera.GetUpVec()->z, -std::cos((tilt - 90.0f) * 3.14159265f / 180.0f), 1e-3f) << tilt;
    }
}

TEST_F(OrbitCamera, HeadingsTurnTheShortWayRound) {
    struct Case {
        float current, goal, expected;
    };
    const Case cases[] = {
        {10.0f, 350.0f, -10.0f}, // through 0
        {350.0f, 10.0f, 370.0f},
        {10.0f, 190.0f, 190.0f}, // exactly half a turn: the goal as given
        {10.0f, -170.0f, -170.0f},
        {10.0f, 40.0f, 40.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectCarCameraMover::FindBestAngleGoal(c.current, c.goal), c.expected) << c.current << "->" << c.goal;

    SelectCarCameraMover mover(EVIEW_PLAYER1);
    mover.SetCurrentOrientation(bVector3(100.0f, 10.0f, 6.0f), 0.0f, 40.0f, kFocus);
    mover.SetDesiredOrientation(bVector3(100.0f, 350.0f, 6.0f), 0.0f, 40.0f, kFocus, 1.0f, 7.0f, 1);
    EXPECT_EQ(mover.GetDesired().Angles.y, -10.0f);
    // Every heading on the way lies within 20 degrees of 0 (wrapped to below 360), never near 180.
    for (int i = 0; i < 60; ++i) {
        mover.Update(kOrbitStep);
        const float h = mover.GetCurrent().Angles.y;
        EXPECT_TRUE(h <= 20.0f || h >= 340.0f) << h;
    }
    EXPECT_NEAR(mover.GetCurrent().Angles.y, 350.0f, 1e-3f);
}

// The damped curve's one overshoot lies where its cosine turns negative
// (t squared past a third); the weight's clamp turns it into an early arrival
// that holds, so the camera never swings beyond its goal.
TEST_F(OrbitCamera, TheDefaultGlideArrivesEarlyNeverPassesTheGoalAndEndsExactlyOnIt) {
    SelectCarCameraMover mover(EVIEW_PLAYER1);
    mover.SetCurrentOrientation(bVector3(100.0f, 0.0f, 5.0f), 0.0f, 40.0f, kFocus);
    mover.SetDesiredOrientation(bVector3(100.0f, 0.0f, 9.0f), 0.0f, 40.0f, kFocus, 1.0f, 7.0f, 1);
    int frames = 0, firstOnGoal = -1;
    float previous = 5.0f;
    while (mover.GetMode() == SelectCarCameraMover::kGliding && frames < 200) {
        mover.Update(kOrbitStep);
        ++frames;
        const float z = mover.GetCurrent().Angles.z;
        EXPECT_LE(z, 9.0f);
        EXPECT_GE(z, previous); // no swing back either
        previous = z;
        if (z == 9.0f && firstOnGoal < 0) firstOnGoal = frames;
    }
    EXPECT_GT(firstOnGoal, 30); // past sqrt(1/3) of the second
    EXPECT_LT(firstOnGoal, 40);
    EXPECT_LE(frames, 61); // the duration's worth of frames, give or take float steps
    EXPECT_EQ(mover.GetWeight(), 1.0f);
    EXPECT_EQ(mover.GetCurrent().Angles.z, 9.0f);
    // Arrived: held still, but the car may still move the camera.
    mover.SetCarPosition(bVector3(3.0f, 0.0f, 0.0f));
    mover.Update(kOrbitStep);
    EXPECT_EQ(mover.GetCurrent().Angles.z, 9.0f);
    EXPECT_NEAR(mCamera.GetTarget().x, 3.0f, 1e-3f);
}

TEST_F(OrbitCamera, PadControlStaysInsideItsLimitsAndCannotInterruptAGlide) {
    SelectCarCameraMover mover(EVIEW_PLAYER1);
    mover.SetCurrentOrientation(bVector3(100.0f, 0.0f, 6.0f), 0.0f, 40.0f, kFocus);
    mover.SetZoomRired(10.0f, true);
    mover.SetVRotateRired(5.0f, false);
    mover.MoveFocus(5.0f, eCameraFocus_In);
    for (int i = 0; i < 120; ++i) mover.Update(kOrbitStep);
    EXPECT_EQ(mover.GetCurrent().Angles.z, SelectCarCameraMover::kMaxDistance);
    EXPECT_EQ(mover.GetCurrent().Angles.x, SelectCarCameraMover::kMaxTilt);
    EXPECT_EQ(mover.GetCurrent().FieldOfView, SelectCarCameraMover::kMaxFov);
    mover.SetZoomRired(-10.0f, false);
    mover.SetVRotateRired(-5.0f, false);
    mover.MoveFocus(5.0f, eCameraFocus_Out);
    mover.MoveFocus(99.0f, eCameraFocus(7)); // not a direction: ignored
    for (int i = 0; i < 120; ++i) mover.Update(kOrbitStep);
    EXPECT_EQ(mover.GetCurrent().Angles.z, SelectCarCameraMover::kMinDistance);
    EXPECT_EQ(mover.GetCurrent().Angles.x, SelectCarCameraMover::kMinTilt);
    EXPECT_EQ(mover.GetCurrent().FieldOfView, SelectCarCameraMover::kMinFov);

    // A glide may set a tilt beyond the pad's range, and the pad is refused meanwhile.
    mover.SetDesiredOrientation(bVector3(140.0f, 0.0f, 6.0f), 0.0f, 40.0f, kFocus, 0.5f, 7.0f, 1);
    mover.SetZoomRired(10.0f, true);
    mover.Tilt(0.0f, eCameraTilt_Up);
    EXPECT_EQ(mover.GetMode(), SelectCarCameraMover::kGliding);
    for (int i = 0; i < 40; ++i) mover.Update(kOrbitStep);
    EXPECT_EQ(mover.GetMode(), SelectCarCameraMover::kHolding);
    EXPECT_EQ(mover.GetCurrent().Angles.x, 140.0f);
    EXPECT_EQ(mover.GetCurrent().Angles.z, 6.0f);
}

TEST_F(OrbitCamera, PhotoModesCameraIsASelectCarMoverOnItsViewThatThePadTurnsAndFocuses) {
    ASSERT_NE(Sim::gPhotoModeCameraCalls.mCreateSelectCarMover, nullptr);
    std::unique_ptr<IPhotoModeCamera> photo(Sim::gPhotoModeCameraCalls.mCreateSelectCarMover(EVIEW_PLAYER1));
    ASSERT_NE(photo, nullptr);
    ICameraMover* base = photo->GetMover();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetType(), CM_SELECT_CAR);
    EXPECT_EQ(base->GetViewID(), EVIEW_PLAYER1);
    auto* mover = static_cast<SelectCarCameraMover*>(base);
    photo->SetCurrentOrientation(bVector3(100.0f, 0.0f, 6.0f), 0.0f, 40.0f, kFocus);
    photo->SetVRotateRired(5.0f, false);
    photo->MoveFocus(5.0f, IPhotoModeCamera::kFocusIn);
    for (int i = 0; i < 120; ++i) mover->Update(kOrbitStep);
    EXPECT_EQ(mover->GetCurrent().Angles.x, SelectCarCameraMover::kMaxTilt);
    EXPECT_EQ(mover->GetCurrent().FieldOfView, SelectCarCameraMover::kMaxFov);
    photo->SetVRotateRired(0.0f, false);
    photo->MoveFocus(5.0f, IPhotoModeCamera::kFocusOut);
    for (int i = 0; i < 120; ++i) mover->Update(kOrbitStep);
    EXPECT_EQ(mover->GetCurrent().Angles.x, SelectCarCameraMover::kMaxTilt) << "a rest speed holds the tilt";
    EXPECT_EQ(mover->GetCurrent().FieldOfView, SelectCarCameraMover::kMinFov);
}

TEST_F(OrbitCamera, DepthOfFieldFollowsTheFocalDistanceAndIsClearedOnDestructionUnlessFrozen) {
    auto mover = std::make_unique<SelectCarCameraMover>(EVIEW_PLAYER1);
    mover->SetFocalDistance(6.0f);
    mover->Update(kOrbitStep);
    EXPECT_EQ(mCamera.GetFocalDistance(), 6.0f);
    EXPECT_EQ(mCamera.GetBlurIntensity(), 3.0f);
    Camera::StopUpdating = true;
    mover.reset();
    Camera::StopUpdating = false;
    EXPECT_EQ(mCamera.GetFocalDistance(), 6.0f);
    EXPECT_EQ(mCamera.GetDepthOfField(), 6.0f);
    EXPECT_EQ(mCamera.GetBlurFalloff(), 1.0f);

    mover = std::make_unique<SelectCarCameraMover>(EVIEW_PLAYER1);
    mover.reset();
    EXPECT_EQ(mCamera.GetFocalDistance(), 0.0f);
    EXPECT_EQ(mCamera.GetBlurIntensity(), 0.0f);
}

TEST_F(OrbitCamera, TheShowcaseFramesTheCarFromEitherSide) {
    CameraAnchor anchor;
    anchor.mGeomPos = bVector3(10.0f, 20.0f, 0.0f);
    // Car heading along +y, a little nose-up: the framing stays level.
    anchor.mGeomRot.v0 = bVector4(0.0f, 0.995f, 0.0998f, 0.0f);
    anchor.mGeomRot.v1 = bVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    anchor.mGeomRot.v2 = bVector4(0.0f, -0.0998f, 0.995f, 0.0f);
    for (bool otherSide : {false, true}) {
        ShowcaseCameraMover mover(EVIEW_PLAYER1, &anchor, otherSide);
        EXPECT_EQ(mover.GetHeading(), otherSide ? -90.0f : 90.0f);
        mover.Update(kOrbitStep);
        // The centre is 2 m ahead of the car; the eye 5 m to the car's left (or right) and raised.
        const bVector3& eye = mCamera.GetPosition();
        EXPECT_NEAR(eye.x, otherSide ? 15.0f : 5.0f, 1e-3f) << otherSide;
        EXPECT_NEAR(eye.y, 22.0f, 1e-3f);
        EXPECT_NEAR(eye.z, 5.0f * std::sin(10.0f * 3.14159265f / 180.0f), 1e-3f);
        EXPECT_EQ(mCamera.GetFieldOfView(), u16(65536 * 90 / 360));
    }
}

// A level car body, 2 m wide, 1.4 m high and 4.4 m long, where a test puts it.
class OrbitCar : public UCOM::Object, public SimTest::RigidBodyStub {
public:
    OrbitCar() : UCOM::Object(1), SimTest::RigidBodyStub(this) {}
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetMatrix4(UMath::Matrix4& out) const override { out = UMath::Matrix4::kIdentity; }
    const UMath::Vector3& GetDimension() const override { return mDimension; }
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mDimension{1.0f, 0.7f, 2.2f};
};

TEST_F(OrbitCamera, InARacesPhotoModeThePadFlownCameraKeepsOutOfCars) {
    SelectCarCameraMover mover(EVIEW_PLAYER1);
    mover.SetCurrentOrientation(bVector3(90.0f, 0.0f, 6.0f), 0.0f, 40.0f, kFocus);
    ASSERT_EQ(mover.GetMode(), SelectCarCameraMover::kUserControl);
    SelectCarCameraData data = mover.GetCurrent();
    bMatrix4 free;
    mover.CreateCameraMatrix(&free, &data);
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &free);
    const bVector3 eye(inverse.v3.x, inverse.v3.y, inverse.v3.z);
    // Another car parked where the eye is, its middle half a metre under it.
    OrbitCar other;
    bVector3 sim;
    CoordSys::RenderToSim(sim, bVector3(eye.x, eye.y, eye.z - 0.5f));
    other.mPosition = UMath::Vector3{sim.x, sim.y, sim.z};
    CameraAI::AddAvoidable(&other);
    static int sFlow;
    auto saved = gRenderHooks.mGameFlowState;
    gRenderHooks.mGameFlowState = [] { return sFlow; };
    FEPhotoModeStateManager manager(nullptr, FEPhotoModeStateManager::kEntryRace, 0u);
    const struct {
        bool mPhotoMode;
        int mFlow;
        bool mLifted;
    } cases[] = {{false, 6, false}, {true, 3, false}, {true, 6, true}};
    for (const auto& c : cases) {
        FEPhotoModeStateManager::sInstance = c.mPhotoMode ? &manager : nullptr;
        sFlow = c.mFlow;
        SelectCarCameraMover fresh(EVIEW_PLAYER1); // no lift carried over
        fresh.SetCurrentOrientation(bVector3(90.0f, 0.0f, 6.0f), 0.0f, 40.0f, kFocus);
        SelectCarCameraData d = fresh.GetCurrent();
        bMatrix4 m;
        fresh.CreateCameraMatrix(&m, &d);
        eInvertTransformationMatrix(&inverse, &m);
        EXPECT_EQ(inverse.v3.z > eye.z + 0.1f, c.mLifted) << c.mPhotoMode << " flow " << c.mFlow;
    }
    FEPhotoModeStateManager::sInstance = nullptr;
    gRenderHooks.mGameFlowState = saved;
    CameraAI::RemoveAvoidable(&other);
}

} // namespace
