// Camera movers: the base every concrete camera derives from. A mover ties
// itself to a view and its camera, stacks on the view's mover list (the front
// one is active) and offers the gap services that keep the eye out of walls,
// the ground and other cars while the look point stays put on screen.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "sim/iface/camera.h"
#include "world/world_collision.h"

class View;
class WCollider;
class IRigidBody;

class CameraMover : public ICameraMover, public WCollisionMgr::ICollisionHandler {
public:
    // Enables itself on the view unless viewID is -1 (then it has no view and no camera).
    CameraMover(int viewID, CameraMoverTypes type);
    ~CameraMover() override;

    bool OnWCollide(const WCollisionMgr::WorldCollisionInfo&, const UMath::Vector3&, void*) override { return true; }
    // Restores the camera's MoverState (unless frozen), attaches to the view
    // and sets the near clip; Disable keeps the state and detaches.
    void Enable() override;
    void Disable() override;
    bool IsEnabled() const { return mEnabled != 0; }
    View* GetView() const { return mView; }

    // out = (0, 0, 1) turned by angle about normalise(to - from).
    static void ComputeBankedUpVector(bVector3* out, const bVector3* from, const bVector3* to, unsigned short angle);
    // Whether the world lies between a and b (simulation space); raise lifts both 0.5 first.
    static bool IsSomethingInBetween(const UMath::Vector4& a, const UMath::Vector4& b, bool raise);

    // Gap services; render space. The bool results say whether the eye moved.
    bool EnforceMinGapToWalls(WCollider* collider, const bVector3* look, const bVector3* eye, bVector4* push);
    bool AdjustHeightAroundTopology(bVector3* eye, const bVector3* look);
    bool MinGapTopology(bMatrix4* view, const bVector3* look);
    // The lift that clears the first avoidable body the eye is inside; 0 for none.
    float AdjustHeightAroundCar(const bVector3* eye, const bVector3* = nullptr, const bVector3* = nullptr);
    bool MinGapCars(bMatrix4* view, const bVector3* look, const bVector3* lookVelocity);
    // Rebuilds view from eye so that look keeps the normalised screen position shift.
    static void IsoProjectionMatrix(bMatrix4* view, const bVector3* eye, const bVector3* look, const bVector2* shift);

    float GetWallGap() const { return mWallGap; }
    float GetCarLift() const { return mCarLift; }

private:
    int mEnabled = 0;
    View* mView = nullptr;         // null for view -1
    s32 mSavedMoverState = 0;      // the camera's MoverState while disabled
    WCollider* mCollider = nullptr; // shared by world id 0; null when every collider is taken
    float mWallGap = 0.0f;          // smoothed push-in from walls
    float mCarLift = 0.0f;          // smoothed lift above cars
    float mCarLiftRaw = 0.0f;
    bVector3 mLastRight{0.0f, 0.0f, 0.0f};
};

bool DoesCameraTypeDisablePreculler(CameraMoverTypes type);
// The active mover of every view, then the streaming prediction of the player cameras.
void UpdateCameraMovers(float dt);
// The director, then the player views' movers' ResetState.
void CameraMoverRestartRace();

namespace CameraAI {
// The bodies a camera must not enter (cars and world props); at most kMaxAvoidables.
constexpr int kMaxAvoidables = 32;
void AddAvoidable(IRigidBody* body);
void RemoveAvoidable(IRigidBody* body);
int GetNumAvoidables();
IRigidBody* GetAvoidable(int i);
// Resets every camera director (camera/director).
void Reset();
} // namespace CameraAI

// A plain follow camera, standing in for the movers that have yet to be
// built (the track-car camera's): holds its camera 6 m behind and 2 m above
// a car, looking along the car's heading. The target is a render-space matrix
// whose first row is the car's forward axis and whose fourth row is its
// position; without one the origin stands in, heading along x.
class FollowCarCameraMover : public CameraMover {
public:
    explicit FollowCarCameraMover(int view) : CameraMover(view, CM_DRIVE_CUBIC) {}
    void SetTarget(const bMatrix4* target) { mTarget = target; }
    void Update(float dt) override;

    static constexpr float kBehind = 6.0f, kAbove = 2.0f;

private:
    const bMatrix4* mTarget = nullptr; // not owned; must outlive the mover's use of it
};
