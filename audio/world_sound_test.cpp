// The world sounds' distance: the nearer of the two players' view cameras.
#include "audio/world_sound.h"
#include "sim/iface/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Replaces the hook that gives a view its camera, first with none and then with one for view 2
// only, and checks DistanceToView against a distance worked out here.
Camera sView2;

TEST(WorldSound, DistanceToViewIsTheNearerViewsCameraAndFarWithoutOne) {
    const bVector3 p(3.0f, 4.0f, 0.0f);
    SndCamera::sViewCamera = [](int) -> Camera* { return nullptr; };
    EXPECT_EQ(Sound::DistanceToView(p), 100000.0f) << "no view has a camera";
    SndCamera::sViewCamera = [](int view) -> Camera* { return view == 2 ? &sView2 : nullptr; };
    const bVector3& eye = sView2.GetPosition();
    // The point's z is 0, so eye.z is the whole third difference.
    const float d = std::sqrt((3.0f - eye.x) * (3.0f - eye.x) + (4.0f - eye.y) * (4.0f - eye.y) + eye.z * eye.z);
    EXPECT_FLOAT_EQ(Sound::DistanceToView(p), d);
    SndCamera::Reset();
}

} // namespace
