// The player cameras the simulation fetches from the views, and the camera
// track advanced at the start of each frame.
#include "camera/camera.h"
#include "camera/ice_manager.h"

#include "render/view.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

namespace {

struct Anchored : CameraMover {
    Anchored(Camera* camera, CameraAnchor* anchor) : CameraMover(camera), mAnchor(anchor) {}
    CameraAnchor* GetAnchor() override { return mAnchor; }
    CameraAnchor* mAnchor;
};

struct TrackMover : ICECameraMover {
    void UpdateFrameBegin(float time) override { mTimes += time; }
    float mTimes = 0.0f;
};

class CameraCalls : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mInstalledCalls.Restore();
        StartSim();
    }
};

TEST_F(CameraCalls, TheFirstMoverOfEachPlayerViewGivesItsCamera) {
    Camera near, far;
    near.SetPosition(bVector3(1.0f, 2.0f, 3.0f));
    far.SetPosition(bVector3(100.0f, 0.0f, 0.0f));
    CameraAnchor anchor{0x1234};
    Anchored first(&near, &anchor);
    Anchored second(&far, nullptr);
    View& view = View::sViews[EVIEW_PLAYER1];
    view.AttachCameraMover(&first);
    view.AttachCameraMover(&second);
    Frame(Sim::kTickStep);
    const SimSystem& system = *Sim::Internal::mSystem;
    EXPECT_EQ(system.GetCamera(0).x, -2.0f);
    EXPECT_EQ(system.GetCamera(0).y, 3.0f);
    EXPECT_EQ(system.GetCamera(0).z, 1.0f);
    EXPECT_EQ(system.GetCameraAnchor(0), 0x1234u);
    EXPECT_EQ(system.GetCamera(1).x, -2.0f); // the second view has no mover
    view.DetachCameraMover(&first);
    view.DetachCameraMover(&second);
}

TEST_F(CameraCalls, TheTrackAdvancesByThePreviousFrameUnlessPaused) {
    TrackMover mover;
    TheICEManager.SetCameraMover(&mover);
    const float start = TheICEManager.GetTrackTime();
    Frame(Sim::kTickStep);
    Frame(Sim::kTickStep);
    TheICEManager.SetPaused(true);
    Frame(Sim::kTickStep);
    EXPECT_FLOAT_EQ(TheICEManager.GetTrackTime() - start, Sim::kTickStep);
    EXPECT_FLOAT_EQ(mover.mTimes, 2 * Sim::kTickStep);
    TheICEManager.SetPaused(false);
    TheICEManager.SetCameraMover(nullptr);
}

} // namespace
