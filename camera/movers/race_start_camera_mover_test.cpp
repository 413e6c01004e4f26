// The race-start shot: the sample collection's placement and the turn by the start heading.
#include "camera/movers/race_start_camera_mover.h"

#include "render/engine/view.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/camera_shot_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr float kTolerance = 1e-3f;

void ExpectNear(const bVector3& a, const bVector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTolerance) << what;
    EXPECT_NEAR(a.y, b.y, kTolerance) << what;
    EXPECT_NEAR(a.z, b.z, kTolerance) << what;
}

TEST(RaceStartCamera, TheOffsetAndTheLookPointTurnWithTheHeading) {
    // Value-initialised, so the fields not set below are zero.
    Attrib::Gen::CameraRaceStartLayout l{};
    l.Along = 10.0f;
    l.Across = 2.0f;
    l.Height = 3.0f;
    l.Pitch = 45.0f;
    l.Roll = 9.0f;
    const bVector3 target(100.0f, 50.0f, 1.0f);
    struct Case {
        u16 heading;
        float yaw;
        bVector3 eye, look;
    };
    // Yaw 45 moves the look point 10 m back across (k = 2 - 10); pitch 45 drops it 10 m below the eye.
    const Case cases[] = {
        {0x0000, 0.0f, {110.0f, 52.0f, 4.0f}, {100.0f, 52.0f, -6.0f}},
        {0x4000, 0.0f, {98.0f, 60.0f, 4.0f}, {98.0f, 50.0f, -6.0f}},
        {0x8000, 0.0f, {90.0f, 48.0f, 4.0f}, {100.0f, 48.0f, -6.0f}},
        {0x0000, 45.0f, {110.0f, 52.0f, 4.0f}, {100.0f, 42.0f, -6.0f}},
    };
    // The three headings are 0, 90 and 180 degrees: the eye's offset (10, 2) becomes (-2, 10) and
    // then (-10, -2), while its height stays 1 + 3 = 4.
    for (const Case& c : cases) {
        bVector3 eye, look, up;
        RaceStartCameraMover::ComputeShot(l, c.yaw, target, c.heading, &eye, &look, &up);
        ExpectNear(eye, c.eye, "eye");
        ExpectNear(look, c.look, "look");
        // Roll 9 gives 9 / 45 = 0.2 whatever the heading, as the up vector is not turned with it.
        ExpectNear(up, bVector3(0.0f, 0.2f, 1.0f), "up");
    }
}

TEST(RaceStartCamera, TheSampleShotStandsAheadOfTheGridAndLooksBackAtTheStart) {
    AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr);
    Camera camera;
    Camera* const saved = View::sViews[EVIEW_PLAYER1].mCamera;
    // The local camera takes the view's slot so that what the mover sets can be read back here.
    View::sViews[EVIEW_PLAYER1].mCamera = &camera;
    {
        RaceStartCameraMover mover(EVIEW_PLAYER1, bVector3(0.0f, 0.0f, 0.0f), 0);
        mover.Update(1.0f / 60.0f);
        const kltools::SampleRaceStartShot& s = kltools::kSampleRaceStartShot;
        // Heading 0 at the origin makes the expected eye simply the sample's along, across and
        // height.
        ExpectNear(camera.GetPosition(), bVector3(s.mAlong, s.mAcross, s.mHeight), "eye");
        // The look point lies on the grid's centre line at the start, below the eye by the pitch.
        const bVector3 look(0.0f, 0.0f, s.mHeight - std::tan(s.mPitch * 0.017453292f) * s.mAlong);
        // Normalised, because the camera reports a direction and not the distance to the look
        // point.
        const bVector3 d = bNormalize(bSub(look, camera.GetPosition()));
        ExpectNear(camera.GetDirection(), d, "direction");
        // Integer arithmetic: 3276800 / 360 truncates to 9102.
        EXPECT_EQ(camera.GetFieldOfView(), u16(65536 * 50 / 360));
    }
    // The local camera dies with this test, so the slot must not keep pointing at it.
    View::sViews[EVIEW_PLAYER1].mCamera = saved;
}

} // namespace
