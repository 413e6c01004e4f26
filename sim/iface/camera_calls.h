// The calls the simulation core makes into the cameras once a frame.
// Installed by the cameras from statics in their files; an entry left empty is skipped.
#pragma once
#include "sim/iface/hook_call.h"

class IPlayer;
class IRigidBody;
class ISimable;

namespace Sim {

struct CameraCalls {
    // ICEManager::Update on TheICEManager, then ICECameraMover::UpdateFrameBegin on its mover.
    void (*mUpdateCameraTrack)(float time) = nullptr;
    void (*mUpdateCameraAI)(float time) = nullptr; // CameraAI::Update
    void (*mUpdateCameras)(float time) = nullptr;  // Camera::UpdateAll
    // UpdateCameraMovers alone: the front-end loading sequence runs it once.
    void (*mUpdateCameraMovers)(float dt) = nullptr;
    void (*mRestartRace)() = nullptr; // CameraMoverRestartRace, then ResetCameraShakers
    // The bodies the cameras keep out of: a car while it is simulated, world
    // props marked so. Adding a listed body or null, or removing an unlisted one, does nothing.
    void (*mAddAvoidable)(IRigidBody* body) = nullptr;
    void (*mRemoveAvoidable)(IRigidBody* body) = nullptr;
    // CameraAI::MaybeDoTotaledCam: the race-over message of a totalled player.
    void (*mMaybeDoTotaledCam)(IPlayer* player) = nullptr;
    // CameraAI::Reset, after a player's car was put back on the road.
    void (*mResetCameraAI)() = nullptr;
    // The first player view shows the driving camera (CM_DRIVE_CUBIC) and no
    // cinematic-moment camera runs: the player may use the reset and the speed breaker.
    bool (*mPlayerDriveCameraActive)() = nullptr;
    // CameraAI::MaybeDoJumpCam: a player's car left the ground.
    void (*mMaybeDoJumpCam)(ISimable* car) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit CameraCalls gCameraCalls;

} // namespace Sim
