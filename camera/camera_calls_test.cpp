// The camera track advanced at the start of each frame and the least mover
// that follows a car.
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "camera/ice/ice_test_support.h"
#include "camera/ice_manager.h"

#include "render/engine/view.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

namespace {

class CameraCalls : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mInstalledCalls.Restore();
        StartSim();
        IceTest::ResetManager();
    }
    void TearDown() override {
        IceTest::ResetManager();
        SimFixture::TearDown();
    }
};

// A 10 s generic take played by the frame begin: the manager advances it and
// the mover passes its time scale to the camera; paused, the take stays.
TEST_F(CameraCalls, TheFrameBeginAdvancesTheCameraTrackUnlessPaused) {
    kltools::IceTakeSpec take = kltools::IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 10.0f);
    IceTest::LoadedSets sets({{0x80000010u, {{0x0003B202u, ICE::StringHash("TRACK"), {take}}}}});
    IceTest::CameraLog log;
    auto* mover = new ICECameraMover(0, nullptr, nullptr, new IceTest::FakeCamera(&log));
    TheICEManager.Register(mover);
    TheICEManager.SetGenericCameraToPlay("TRACK", 0, 13);
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    Frame(Sim::kTickStep);
    Frame(Sim::kTickStep);
    const float t = TheICEManager.GetCameraTake()->GetParameter();
    EXPECT_GT(t, 0.0f);
    EXPECT_EQ(log.mMultiplier, 1.0f);
    mover->SetPaused(true);
    Frame(Sim::kTickStep);
    EXPECT_EQ(TheICEManager.GetCameraTake()->GetParameter(), t);
    delete mover;
    sets.Unload();
}

// A car at (10, 20, 1) heading along +y (and pitched up, which the camera ignores).
TEST(FollowCarCameraMover, SitsBehindAndAboveLookingAlongTheHeading) {
    Camera camera;
    View& view = View::sViews[EVIEW_PLAYER1];
    Camera* const saved = view.mCamera;
    view.mCamera = &camera;
    bMatrix4 car;
    car.v0 = bVector4(0.0f, 0.8f, 0.6f, 0.0f);
    car.v1 = bVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    car.v2 = bVector4(0.0f, -0.6f, 0.8f, 0.0f);
    car.v3 = bVector4(10.0f, 20.0f, 1.0f, 1.0f);
    {
        FollowCarCameraMover mover(EVIEW_PLAYER1);
        EXPECT_EQ(view.GetGameCameraMover(), &mover);
        mover.SetTarget(&car);
        mover.Update(0.5f);
        EXPECT_NEAR(camera.GetPosition().x, 10.0f, 1e-4f);
        EXPECT_NEAR(camera.GetPosition().y, 14.0f, 1e-4f);
        EXPECT_NEAR(camera.GetPosition().z, 3.0f, 1e-4f);
        EXPECT_NEAR(camera.GetDirection().x, 0.0f, 1e-5f);
        EXPECT_NEAR(camera.GetDirection().y, 1.0f, 1e-5f);
        EXPECT_NEAR(camera.GetDirection().z, 0.0f, 1e-5f);
        // The camera's first axis is to the right (world +x when heading +y), its second down.
        const bMatrix4& m = camera.GetCameraMatrix();
        EXPECT_NEAR(m.v0.x, 1.0f, 1e-5f);
        EXPECT_NEAR(m.v2.y, -1.0f, 1e-5f);
        // Moving on: the velocity is the eye's change over the step.
        car.v3 = bVector4(10.0f, 21.0f, 1.0f, 1.0f);
        mover.Update(0.5f);
        EXPECT_NEAR(camera.GetVelocity().y, 2.0f, 1e-3f);
    }
    EXPECT_EQ(view.GetGameCameraMover(), nullptr);
    view.mCamera = saved;
}

} // namespace
