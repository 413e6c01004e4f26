// The camera calls of the simulation: the camera track at a frame's start,
// the camera directors and the camera update of every frame.
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "camera/camera_shakers.h"
#include "camera/director/camera_director.h"
#include "camera/director/camera_watch.h"
#include "camera/ice/ice_context.h"
#include "camera/ice_manager.h"
#include "camera/ice/ice_take_format.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"

#include "platform/os_report.h"
#include "render/engine/view.h"

#include "sim/iface/camera_calls.h"
#include "sim/sim/sim_system.h"

// Connects the cameras to the simulation. Static initialisers fill the table Sim::gCameraCalls and
// register the "CameraAI" subsystem, so the simulation reaches the cameras through pointers. The
// camera track has its own entry, apart from the update of movers, shakers and the player view
// watch.
bool TrackCopCameraMover_IdleSim = false;

void Camera::UpdateAll(float dt) {
    // Movers go first because they place the cameras; the shakers and the watch then work on this
    // frame's view.
    UpdateCameraMovers(dt);
    UpdateCameraShakers(dt);
    CameraAI::WatchPlayerView();
}

namespace {

void UpdateCameraTrack(float time) {
    // The take is advanced before the mover reads it, so the mover starts the frame at the new
    // time.
    TheICEManager.Update(time);
    if (ICECameraMover* mover = TheICEManager.GetCameraMover()) mover->UpdateFrameBegin(time);
}

// The value is unused; the variable exists so that its initialiser runs and fills the table.
const bool sInstalled = [] {
    Sim::CameraCalls& c = Sim::gCameraCalls;
    c.mUpdateCameraTrack = &UpdateCameraTrack;
    c.mUpdateCameraAI = &CameraAI::Update;
    c.mUpdateCameras = &Camera::UpdateAll;
    c.mUpdateCameraMovers = &UpdateCameraMovers;
    c.mRestartRace = [] {
        CameraMoverRestartRace();
        ResetCameraShakers();
    };
    c.mAddAvoidable = &CameraAI::AddAvoidable;
    c.mRemoveAvoidable = &CameraAI::RemoveAvoidable;
    c.mMaybeDoTotaledCam = &CameraAI::MaybeDoTotaledCam;
    c.mMaybeDoJumpCam = &CameraAI::MaybeDoJumpCam;
    c.mResetCameraAI = &CameraAI::Reset;
    c.mPlayerDriveCameraActive = [] {
        const ICameraMover* mover = View::sViews[EVIEW_PLAYER1].GetGameCameraMover();
        // A cinematic moment counts as not driving, even while the view's mover is still the drive
        // camera.
        return mover != nullptr && mover->GetType() == CM_DRIVE_CUBIC && !CameraAI::gCinematicMomementCamera;
    };
    return true;
}();

const Sim::SubSystem sCameraAI("CameraAI", &CameraAI::Init, &CameraAI::Shutdown);

} // namespace
