// The race-start shot.
#include "camera/movers/race_start_camera_mover.h"

#include "camera/movers/camera_angles.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "render/shading/render_maths.h"
#include "world/collision/collision_mgr.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The race-start position lies on the road: the search starts a little above it.
constexpr float kGroundSearchLift = 2.0f;

const Attrib::Gen::CameraRaceStartLayout kFallback{{}, 0.0f, -10.0f, 10.0f, 0.0f, 3.0f, 60.0f};

} // namespace

// The target begins as the given position and only its z may change: when the search finds no
// ground, the caller's height stays.
RaceStartCameraMover::RaceStartCameraMover(int view, const bVector3& position, u16 heading)
    : CameraMover(view, CM_RACE_START), mAttributes(Attrib::kDefaultCollectionKey, 0), mTarget(position),
      mHeading(heading) {
    bVector3 sim;
    CoordSys::RenderToSim(sim, bVector3(position.x, position.y, position.z + kGroundSearchLift));
    float height = 0.0f;
    if (WCollisionMgr(0, 0).GetWorldHeightAtPoint(UMath::Vector3{sim.x, sim.y, sim.z}, height, nullptr))
        mTarget.z = height;
}

// Along runs in the heading's direction and Across to its left, so heading 0 puts them on +x and
// +y. The look point stays on the line through the target square to the heading, wherever the eye
// stands.
void RaceStartCameraMover::ComputeShot(const Attrib::Gen::CameraRaceStartLayout& l, float yawDegrees,
                                       const bVector3& target, u16 heading, bVector3* eye, bVector3* look,
                                       bVector3* up) {
    float s, c;
    bSinCos(&s, &c, heading);
    *eye = bAdd(target, bVector3(c * l.Along - s * l.Across, s * l.Along + c * l.Across, l.Height));
    // k is how far left of the target the view meets that line: Across 2, Along 10 and yaw 45 give
    // 2 - 10 = -8, eight metres to the right.
    const float k = l.Across - std::tan(yawDegrees * kDegreesToRadians) * l.Along;
    *look = bVector3(target.x - s * k, target.y + c * k, eye->z - std::tan(l.Pitch * kDegreesToRadians) * l.Along);
    *up = bVector3(0.0f, l.Roll / 45.0f, 1.0f);
}

void RaceStartCameraMover::Update(float dt) {
    Camera* camera = GetCamera();
    if (!camera) return;
    // One flag picks both the layout and the yaw, so the fallback placement is never combined with
    // the collection's yaw.
    const bool valid = mAttributes.IsValid();
    const Attrib::Gen::CameraRaceStartLayout& layout = valid ? mAttributes.GetLayout() : kFallback;
    bVector3 eye, look, up;
    ComputeShot(layout, valid ? mAttributes.Yaw() : 0.0f, mTarget, mHeading, &eye, &look, &up);
    bMatrix4 matrix;
    eCreateLookAtMatrix(&matrix, eye, look, up);
    camera->SetFieldOfView(CameraDegreesToAngle(layout.Fov));
    camera->SetCameraMatrix(matrix, dt);
}
