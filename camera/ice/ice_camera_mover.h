// The camera-track mover: places the playing take's eye and look in their
// spaces (the followed car, a cinematic character, the world, the scene),
// adds lag, bungee, roll, lens, recorded or procedural shake and the
// collision constraints, and hands the result to the game's camera.
#pragma once
#include "camera/ice/ice_math.h"
#include "camera/ice/ice_take.h"
#include "foundation/memory/heap_object.h"
#include "sim/iface/ice_interfaces.h"

class ICECameraMover : public bHeapObject {
public:
    static constexpr int kNumShakeTakes = 5;
    enum Space : int { kPlayer = 0, kWorld = 1, kHybrid = 2, kScene = 3 };

    // Owns anchor and camera from here on; the integer is not used.
    ICECameraMover(int, ICECameraAnchor* anchor, ICETake* take, ICECamera* camera);
    virtual ~ICECameraMover();
    ICECameraMover(const ICECameraMover&) = delete;
    ICECameraMover& operator=(const ICECameraMover&) = delete;

    // Binds shake take i to the first plain take of the "Shake" context's group i.
    void RegisterShakeData();
    // Drops every shake binding, before the shake records go away.
    void UnbindShakeData();
    void OnTakeChange();
    void UpdateFrameBegin(float dt);
    void UpdateFrameEnd(float dt);

    void SetTake(ICETake* take) { mTake = take; }
    ICETake* GetTake() const { return mTake; }
    ICETake* GetShakeTake(int i) const { return mShakeTakes[i]; }
    ICECamera* GetCamera() const { return mCamera; }
    float GetTimeScale() const { return mTimeScale; }
    // The camera pause and unpause events land here.
    void SetPaused(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }

    ICECameraAnchor* mAnchor; // owned
    ICE::Cubic3D mAccelSmoother;
    ICE::Cubic3D mForwardSmoother;
    ICETake* mTake; // the manager's playback take while one plays, else null
    ICETake* mShakeTakes[kNumShakeTakes] = {}; // owned
    ICE::Vector3 mBungeePosition;
    ICE::Vector3 mBungeeForward;
    int mLastMainInterval = -1;
    float mTimeScale = 1.0f;
    float mHeldTime = 0.0f; // time that passed while paused
    bool mLockToRender = false;
    bool mPaused = false;
    ICECamera* mCamera; // owned

private:
    bool Idle() const;
    ICE::Matrix4 AnchorOrientation() const;
    ICE::Vector3 AnchorPosition() const;
    ICE::Vector3 AnchorVelocity() const;
    ICE::Vector3 AnchorAcceleration() const;
    void UpdateTransformationMatrix(ICE::Matrix4* m, float dt);
    void TransformToWorld(ICE::Vector3* point, int space, int avatar, bool noRoll, bool lag, bool bungee, float t);
    void UpdateShake(ICE::Matrix4* m, float dt);
};
