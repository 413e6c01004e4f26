// The small movers beside the race cameras: the rear-view mirror's picture on
// the mirror view, and the free-flying and car-orbiting debug cameras steered
// from a controller through their own action queue.
#pragma once
#include "camera/camera_mover.h"
#include "foundation/math/graph_table.h"

class ActionQueue;
class IVehicle;

// The mirror's eye in the car and its clip distances.
extern bVector3 RVMOffsetInCar;
extern float RVMnearz;
extern float RVMfarz;

class RearViewMirrorCameraMover : public CameraMover {
public:
    RearViewMirrorCameraMover(int view, CameraAnchor* anchor);
    void Update(float dt) override;
    CameraAnchor* GetAnchor() const override { return mAnchor; }

    // The player option that switches the mirror on.
    static constexpr int kMirrorOptionID = 5048;

private:
    CameraAnchor* mAnchor; // not owned
};

// The debug cameras' stick response: small inputs move them very slowly.
float DebugCameraInput(float v);

class DebugWorldCameraMover : public CameraMover {
public:
    DebugWorldCameraMover(int view, const bVector3* eye, const bVector3* look, int port);
    ~DebugWorldCameraMover() override;

    void JoyHandler();
    void Update(float dt) override;
    ActionQueue* GetActionQueue() const { return mActionQueue; }
    int GetPort() const { return mPort; }
    float GetFlyRired() const { return mFlyRired; }

    static bVector3 Eye, Look;
    static int TurboOn, SuperTurboOn;
    static float TurboRired, SuperTurboRired;

private:
    // A speed's step over dt, scaled by the turbo in effect.
    float Step(float speed, float dt) const;
    void DropCar();

    float mVerticalRired = 0.0f, mGroundRired = 0.0f, mFlyRired = 0.0f, mStrafeRired = 0.0f; // m/s
    s16 mYawRate = 0, mPitchRate = 0; // 16-bit angle units per second
    int mPort;
    float mSavedNearZ = 0.0f;
    ActionQueue* mActionQueue = nullptr; // owned
};

class DebugCarCameraMover : public CameraMover {
public:
    DebugCarCameraMover(int view, const bVector3* eye, const bVector3* look, int port);
    ~DebugCarCameraMover() override;

    void JoyHandler();
    void Update(float dt) override;
    ActionQueue* GetActionQueue() const { return mActionQueue; }
    int GetPort() const { return mPort; }
    float GetOrbitDistance() const { return mOrbitDistance; }

    static constexpr float kMinOrbitDistance = 2.7f;
    static constexpr float kMaxOrbitPitch = 1.4707963f; // a tenth of a radian short of straight up

    static bVector3 Eye, Look;
    static IVehicle* mVehicle; // the car to orbit; the drive action writes it

private:
    float mFlyRired = 0.0f;
    s16 mYawRate = 0, mPitchRate = 0;
    float mOrbitDistance = 10.0f;
    float mOrbitPitch = 0.001f; // radians
    float mOrbitYaw = 0.0f;     // radians
    bVector3 mCarForward{0.0f, 0.0f, 0.0f};
    bVector3 mCarPosition{0.0f, 0.0f, 0.0f};
    int mPort;
    float mSavedNearZ = 0.0f;
    ActionQueue* mActionQueue = nullptr; // owned
};
