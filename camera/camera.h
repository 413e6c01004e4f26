// Cameras: what a view is seen through (the world-to-camera matrix and the
// values derived from it, clip distances, field of view, fade colour) and the
// per-frame update of every camera mover and shaker.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class Camera {
public:
    Camera();

    // World to camera: the camera looks along its third axis, its first axis
    // to the right and its second down (render space). Derives the position,
    // the direction and, over dt seconds (> 0), the velocity.
    void SetCameraMatrix(const bMatrix4& matrix, float dt);
    const bMatrix4& GetCameraMatrix() const { return mMatrix; }

    // Render space.
    const bVector3& GetPosition() const { return mPosition; }
    void SetPosition(const bVector3& position) { mPosition = position; }
    const bVector3& GetDirection() const { return mDirection; } // unit
    const bVector3& GetVelocity() const { return mVelocity; }   // world units per second

    float GetNearZ() const { return mNearZ; }
    void SetNearZ(float nearZ) { mNearZ = nearZ; }
    float GetFarZ() const { return mFarZ; }
    void SetFarZ(float farZ) { mFarZ = farZ; }
    u16 GetFieldOfView() const { return mFieldOfView; } // 65,536 per turn
    void SetFieldOfView(u16 fov) { mFieldOfView = fov; }
    float GetFocalDistance() const { return mFocalDistance; }
    // The fraction of the target height each letterbox bar covers; 0 none.
    float GetLetterBox() const { return mLetterBox; }

    // The colour the view is faded to (alpha 1 opaque, 0 none).
    void SetFadeColor(float red, float green, float blue, float alpha) { mFade = bVector4(red, green, blue, alpha); }
    const bVector4& GetFadeColor() const { return mFade; }

    // The time scale the camera asks the simulation for: 1 normal, below 1
    // slow motion (a replay or a slow-motion camera mode).
    float GetTimeScale() const { return mTimeScale; }
    void SetTimeScale(float scale) { mTimeScale = scale; }
    // A word the camera movers save and put back; the environment-map cameras set it to 0.
    u32 mMoverWord = 0;

    // Updates every camera mover and camera shaker.
    static void UpdateAll(float time);

private:
    bMatrix4 mMatrix;
    bVector3 mPosition{0.0f, 0.0f, 0.0f};
    bVector3 mDirection{1.0f, 0.0f, 0.0f};
    bVector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mFocalDistance = 1.0f;
    float mNearZ = 0.5f;
    float mFarZ = 10000.0f;
    u16 mFieldOfView = 0x4000; // a quarter turn until a mover sets one
    float mLetterBox = 0.0f;
    bVector4 mFade{0.0f, 0.0f, 0.0f, 0.0f};
    float mTimeScale = 1.0f;
};

// Set while the cop camera idles the simulation (the race activity then holds it).
extern bool TrackCopCameraMover_IdleSim;
// The cameras of the fixed views, null until the renderer's start-up makes them.
extern Camera* FlailerCamera;
extern Camera* Player1Camera;
extern Camera* Player2Camera;
extern Camera* Player1RVMCamera;

namespace CameraAI {
// The simulation subsystem "CameraAI".
void Init();
void Shutdown();
// Keeps a camera director for each player view with a player, then updates them.
void Update(float time);
} // namespace CameraAI
