// The camera calls of the simulation: the camera track at a frame's start, the
// camera update of every frame, and the player views' camera positions. No
// camera director, mover update or shaker exists yet.
#include "camera/camera.h"
#include "camera/ice_manager.h"

#include "foundation/math/umath.h"
#include "render/view.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/sim/sim_system.h"

bool TrackCopCameraMover_IdleSim = false;

ICEManager TheICEManager;

void ICECameraMover::UpdateFrameBegin(float) {}

void ICEManager::Update(float time) {
    if (!mPaused) mTrackTime += time;
}

void Camera::UpdateAll(float) {}

void CameraAI::Init() {}
void CameraAI::Shutdown() {}
void CameraAI::Update(float) {}

namespace {

bool GetViewCamera(int view, UMath::Vector3& position, u32& anchor) {
    if (view < 0 || view >= View::kNumViews) return false;
    CameraMover* mover = View::sViews[view].GetCameraMover();
    if (mover == nullptr || mover->GetCamera() == nullptr) return false;
    const bVector3& p = mover->GetCamera()->GetPosition();
    position = UMath::Vector3{p.x, p.y, p.z};
    const CameraAnchor* a = mover->GetAnchor();
    anchor = a != nullptr ? a->mID : 0;
    return true;
}

void UpdateCameraTrack(float time) {
    TheICEManager.Update(time);
    if (ICECameraMover* mover = TheICEManager.GetCameraMover()) mover->UpdateFrameBegin(time);
}

const bool sInstalled = [] {
    Sim::CameraCalls& c = Sim::gCameraCalls;
    Sim::gRenderCalls.mGetViewCamera = &GetViewCamera;
    c.mUpdateCameraTrack = &UpdateCameraTrack;
    c.mUpdateCameraAI = &CameraAI::Update;
    c.mUpdateCameras = &Camera::UpdateAll;
    return true;
}();

const Sim::SubSystem sCameraAI("CameraAI", &CameraAI::Init, &CameraAI::Shutdown);

} // namespace
