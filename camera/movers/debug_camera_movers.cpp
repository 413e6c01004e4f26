// The mirror and debug cameras.
#include "camera/movers/debug_camera_movers.h"

#include "camera/camera_shakers.h"
#include "data/dal_manager.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "input/action_queue.h"
#include "render/shading/render_maths.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/collision_mgr.h"

#include <algorithm>
#include <cmath>

// Added to the translation row after the rotation has been applied, so these components are
// measured along the mirror view's axes and not the world's.
bVector3 RVMOffsetInCar(0.0f, 0.5f, 0.0f);
float RVMnearz = 0.75f;
float RVMfarz = 192.0f;

// Eye and Look are static, so they outlive the mover: one constructed with null pointers resumes
// where the last one stopped.
bVector3 DebugWorldCameraMover::Eye(20.0f, 20.0f, 100.0f);
bVector3 DebugWorldCameraMover::Look(0.0f, 0.0f, 0.0f);
int DebugWorldCameraMover::TurboOn = 0;
int DebugWorldCameraMover::SuperTurboOn = 0;
float DebugWorldCameraMover::TurboRired = 3.06f;
float DebugWorldCameraMover::SuperTurboRired = 7.16f;
// Starting values that last until an Update with a vehicle set, which recomputes both from the car
// and the orbit.
bVector3 DebugCarCameraMover::Eye(20.0f, 20.0f, 100.0f);
bVector3 DebugCarCameraMover::Look(0.0f, 0.0f, 0.0f);
IVehicle* DebugCarCameraMover::mVehicle = nullptr;

namespace {

constexpr u32 kDebugInputConfig = 0x98C7A2F5u;
constexpr u16 kDebugFieldOfView = 10194; // about 56 degrees
// 90 degrees where 65,536 units make a full turn.
constexpr u16 kQuarterTurn = 0x4000;
// Ten units (about 0.05 degrees) short of vertical on either side. Pitch is unsigned, so downward
// angles sit in the upper half and 0xC00A stands for -0x3FF6.
constexpr u16 kPitchLimitUp = 0x3FF6, kPitchLimitDown = 0xC00A;
constexpr float kLookDistance = 20.0f;
constexpr float kDropLift = 3.0f; // metres above the ground a dropped car starts
constexpr float kTwoPi = 6.2831853f;

// A soft response near the centre: at the listed point 0.6 the output is 0.15, so a 20 m/s control
// moves at 3 m/s, while full deflection still gives 1. Keep the points defined above the graph,
// because statics in one file initialise in order.
bVector2 sDebugCameraInputPoints[5] = {{0.0f, 0.0f}, {0.3f, 0.03f}, {0.6f, 0.15f}, {0.9f, 0.4f}, {1.0f, 1.0f}};
const Graph fDebugCameraInputData(sDebugCameraInputPoints, 5);

// Matched against the mID of queued actions. The values run on from 80, so inserting an entry
// renumbers all those after it.
enum : int {
    kMoveUp = 80, kMoveDown, kMoveLeft, kMoveRight, kMoveForward, kMoveBack, kMoveDLeft, kMoveDRight, kMoveDForward,
    kMoveDBack, kLookUp, kLookDown, kLookLeft, kLookRight, kLookDUp, kLookDDown, kLookDLeft, kLookDRight, kTurbo,
    kSuperTurbo, kDropCar,
};

// The result must fit an s16: the scales of 20000 used here do for inputs within -1..1, but one
// above 32767 would not at full deflection.
s16 Rate(float v, float scale) { return static_cast<s16>(std::trunc(scale * v)); }

// The look-at matrix of both debug cameras, written to the camera.
void Place(Camera* camera, const bVector3& eye, const bVector3& look, float dt) {
    bVector3 up;
    CameraMover::ComputeBankedUpVector(&up, &eye, &look, 0);
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, look, up);
    camera->SetFieldOfView(kDebugFieldOfView);
    camera->SetCameraMatrix(m, dt);
}

// Both debug cameras see from half a metre (the lens sits inside whatever it
// inspects) and read the debug input set on their port; the camera's own near
// plane comes back when they go. The queue is the mover's to own.
ActionQueue* OpenDebugCamera(Camera* camera, float* savedNearZ, int port) {
    // The old near plane is read before it is overwritten; in the other order 0.5 would be saved
    // and later restored.
    if (camera) {
        *savedNearZ = camera->GetNearZ();
        camera->SetNearZ(0.5f);
    }
    return new ActionQueue(port, kDebugInputConfig, "DebugWorld", false);
}

void CloseDebugCamera(Camera* camera, float savedNearZ, ActionQueue* queue) {
    if (!queue) return;
    if (camera) camera->SetNearZ(savedNearZ);
    delete queue;
}

} // namespace

// The handlers put the direction in their scale factors, so opposite controls share this one
// curve.
float DebugCameraInput(float v) { return fDebugCameraInputData.GetValue(v); }

// ---- The mirror ------------------------------------------------------------------

RearViewMirrorCameraMover::RearViewMirrorCameraMover(int view, CameraAnchor* anchor)
    : CameraMover(view, CM_REAR_VIEW_MIRROR), mAnchor(anchor) {
    if (Camera* camera = GetCamera(); camera && !Camera::StopUpdating) camera->SetMoverState(0);
}

void RearViewMirrorCameraMover::Update(float dt) {
    // No option record answers yet: unanswered, the mirror stays off.
    int on = 0;
    gTheDALManager.GetInt(kMirrorOptionID, on, -1, -1, -1);
    Camera* camera = GetCamera();
    if (on == 0 || !camera || !mAnchor) return;
    bMatrix4 t;
    // The view matrix undoes the car's placement: first the world is shifted by minus the car's
    // position, then turned by the inverse of its rotation.
    eCreateTranslationMatrix(&t, bScale(mAnchor->mGeomPos, -1.0f));
    bMatrix4 r;
    eInvertRotationMatrix(&r, &mAnchor->mGeomRot);
    r.v3.w = 1.0f;
    // These quarter turns carry the car's axes onto the view's. Rotations do not commute, so the x
    // turn has to stay before the y turn.
    eRotateX(&r, &r, kQuarterTurn);
    eRotateY(&r, &r, kQuarterTurn);
    eRotateZ(&r, &r, 0);
    bMatrix4 m;
    eMulMatrix(&m, &t, &r);
    m.v3.x += RVMOffsetInCar.x;
    m.v3.y += RVMOffsetInCar.y;
    m.v3.z += RVMOffsetInCar.z;
    // 20000 of 65,536 units, about 110 degrees.
    camera->SetFieldOfView(20000);
    camera->SetNearZ(RVMnearz);
    camera->SetFarZ(RVMfarz);
    // Shakes the finished matrix, offset included, so it has to come before the matrix is handed
    // to the camera.
    ApplyCameraShake(GetViewID(), &m);
    camera->SetCameraMatrix(m, dt);
}

// ---- The free-flying debug camera ---------------------------------------------------

DebugWorldCameraMover::DebugWorldCameraMover(int view, const bVector3* eye, const bVector3* look, int port)
    : CameraMover(view, CM_DEBUG_WORLD), mPort(port) {
    // The turbo flags are static too; clearing them stops a turbo held in an earlier debug camera
    // from carrying over.
    TurboOn = SuperTurboOn = 0;
    if (eye) Eye = *eye;
    if (look) Look = *look;
    mActionQueue = OpenDebugCamera(GetCamera(), &mSavedNearZ, port);
}

DebugWorldCameraMover::~DebugWorldCameraMover() {
    CloseDebugCamera(GetCamera(), mSavedNearZ, mActionQueue);
}

float DebugWorldCameraMover::Step(float speed, float dt) const {
    if (SuperTurboOn) return speed * SuperTurboRired * dt;
    if (TurboOn) return speed * TurboRired * dt;
    return speed * dt;
}

// Drains the queue into rates that persist between frames, so a held control keeps acting until
// another action changes its rate. Opposite controls write the same field, and the later action
// wins.
void DebugWorldCameraMover::JoyHandler() {
    while (mActionQueue && !mActionQueue->IsEmpty()) {
        const ActionData* a = mActionQueue->GetAction();
        const float v = DebugCameraInput(a->mData);
        switch (a->mID) {
        case kMoveUp: mVerticalRired = 10.0f * v; break;
        case kMoveDown: mVerticalRired = -10.0f * v; break;
        case kMoveLeft:
        case kMoveDLeft: mStrafeRired = 20.0f * v; break;
        case kMoveRight:
        case kMoveDRight: mStrafeRired = -20.0f * v; break;
        case kMoveForward: mFlyRired = 20.0f * v; break;
        case kMoveBack: mFlyRired = -20.0f * v; break;
        case kMoveDForward: mGroundRired = -20.0f * v; break;
        case kMoveDBack: mGroundRired = 20.0f * v; break;
        case kLookUp:
        case kLookDUp: mPitchRate = Rate(v, -20000.0f); break;
        case kLookDown:
        case kLookDDown: mPitchRate = Rate(v, 20000.0f); break;
        case kLookLeft:
        case kLookDLeft: mYawRate = Rate(v, 20000.0f); break;
        case kLookRight:
        case kLookDRight: mYawRate = Rate(v, -20000.0f); break;
        case kTurbo: TurboOn = v != 0.0f; break;
        case kSuperTurbo: SuperTurboOn = v != 0.0f; break;
        case kDropCar: DropCar(); break;
        default: break;
        }
        // Popped last, because the action is still read through the pointer above.
        mActionQueue->PopAction();
    }
}

void DebugWorldCameraMover::DropCar() {
    Camera* camera = GetCamera();
    if (!camera) return;
    bVector3 sim;
    CoordSys::RenderToSim(sim, camera->GetPosition());
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    ISimable* simable = player ? player->GetSimable() : nullptr;
    if (!simable) return;
    float height = 0.0f;
    UMath::Vector3 at{sim.x, sim.y, sim.z};
    // Height is y in simulation space but z in render space. Over ground at 12 the car is placed
    // at 15; when no ground height is found it goes to the camera's own height.
    if (WCollisionMgr(0, 0).GetWorldHeightAtPoint(at, height, nullptr)) at.y = height + kDropLift;
    if (IRigidBody* body = simable->GetRigidBody()) body->SetPosition(at);
}

void DebugWorldCameraMover::Update(float dt) {
    JoyHandler();
    Camera* camera = GetCamera();
    const bVector3 d = bSub(Look, Eye);
    // No heading is stored: it is recovered from Eye and Look each frame. It is computed outside
    // the branch below because strafing needs it too.
    u16 h = bATan(d.x, d.y);
    if (mYawRate != 0 || mPitchRate != 0 || mVerticalRired != 0.0f) {
        // The cast wraps the heading: a rate of 20000 over 0.05 s adds 1000, taking 65000 to 464.
        h = static_cast<u16>(h + static_cast<int>(float(mYawRate) * dt));
        const float flat = std::sqrt(d.x * d.x + d.y * d.y);
        // Pitch is measured against the horizontal distance. A result of 0x4100, past vertical, is
        // pulled back to 0x3FF6 below, and 0xBFF0 becomes 0xC00A.
        u16 p = static_cast<u16>(bATan(flat, d.z) + static_cast<int>(float(mPitchRate) * dt));
        // Just short of straight up or down: the view never flips over the vertical.
        if (p >= kPitchLimitUp && p < 0x8000) p = kPitchLimitUp;
        else if (p >= 0x8000 && p < kPitchLimitDown) p = kPitchLimitDown;
        // Raised after both angles were taken from the old offset; Look is then rebuilt from the
        // new Eye, so climbing does not tilt the view.
        Eye.z += Step(mVerticalRired, dt);
        const float cp = bCos(p);
        Look = bAdd(Eye, bScale(bVector3(bCos(h) * cp, bSin(h) * cp, bSin(p)), kLookDistance));
    }
    if (camera) {
        bVector3 v(0.0f, 0.0f, 0.0f);
        if (mGroundRired != 0.0f) {
            // Place runs at the end of Update, so this direction predates the current frame's
            // turn. Ground movement takes precedence over flying, and dropping z without rescaling
            // shortens the step as the view steepens.
            v = bScale(camera->GetDirection(), Step(mGroundRired, dt));
            v.z = 0.0f;
        } else if (mFlyRired != 0.0f) {
            v = bScale(camera->GetDirection(), Step(mFlyRired, dt));
        }
        Eye = bAdd(Eye, v);
        Look = bAdd(Look, v);
    }
    if (mStrafeRired != 0.0f) {
        // A quarter turn added to the heading points left, hence the positive rate for the left
        // controls. With heading 0 the side vector lies along +y.
        const u16 a = static_cast<u16>(h + kQuarterTurn);
        const float k = Step(mStrafeRired, dt);
        const bVector3 side(k * bCos(a), k * bSin(a), 0.0f);
        Eye = bAdd(Eye, side);
        Look = bAdd(Look, side);
    }
    if (camera) Place(camera, Eye, Look, dt);
}

// ---- The car-orbiting debug camera --------------------------------------------------

DebugCarCameraMover::DebugCarCameraMover(int view, const bVector3* eye, const bVector3* look, int port)
    : CameraMover(view, CM_DEBUG_WORLD), mPort(port) {
    if (eye) Eye = *eye;
    if (look) Look = *look;
    mActionQueue = OpenDebugCamera(GetCamera(), &mSavedNearZ, port);
}

DebugCarCameraMover::~DebugCarCameraMover() {
    CloseDebugCamera(GetCamera(), mSavedNearZ, mActionQueue);
}

// Takes just the zoom and look actions; the others are still popped, so they cannot block the
// queue.
void DebugCarCameraMover::JoyHandler() {
    while (mActionQueue && !mActionQueue->IsEmpty()) {
        const ActionData* a = mActionQueue->GetAction();
        const float v = DebugCameraInput(a->mData);
        switch (a->mID) {
        case kMoveForward: mFlyRired = 20.0f * v; break;
        case kMoveBack: mFlyRired = -20.0f * v; break;
        case kLookUp:
        case kLookDUp: mPitchRate = Rate(v, -20000.0f); break;
        case kLookDown:
        case kLookDDown: mPitchRate = Rate(v, 20000.0f); break;
        case kLookLeft:
        case kLookDLeft: mYawRate = Rate(v, 20000.0f); break;
        case kLookRight:
        case kLookDRight: mYawRate = Rate(v, -20000.0f); break;
        default: break;
        }
        mActionQueue->PopAction();
    }
}

void DebugCarCameraMover::Update(float dt) {
    // Returns before the queue is read, so without a vehicle actions stay queued and the camera is
    // not moved.
    if (!mVehicle) return;
    JoyHandler();
    if (mYawRate != 0 || mPitchRate != 0 || mFlyRired != 0.0f) {
        // The 0.0001 factor turns the shared look rates into radians: 20000 becomes 2 radians per
        // second. fmod keeps the sign, so a yaw of -0.1 is lifted to about 6.18 on the next line.
        mOrbitYaw = std::fmod(mOrbitYaw + 0.0001f * float(mYawRate) * dt, kTwoPi);
        if (mOrbitYaw < 0.0f) mOrbitYaw += kTwoPi;
        mOrbitPitch = std::clamp(mOrbitPitch - 0.0001f * float(mPitchRate) * dt, -kMaxOrbitPitch, kMaxOrbitPitch);
        // Positive rates zoom in, and the lower bound keeps Eye from reaching or passing through
        // the car's position.
        mOrbitDistance = std::max(mOrbitDistance - mFlyRired * dt, kMinOrbitDistance);
    }
    const ISimable* simable = mVehicle->GetSimable();
    const UMath::Vector3& p = simable ? simable->GetPosition() : mVehicle->GetPosition();
    CoordSys::SimToRender(mCarPosition, bVector3(p.x, p.y, p.z));
    // Without a rigid body the forward vector from an earlier frame stays in use.
    if (const IRigidBody* body = simable ? simable->GetRigidBody() : nullptr) {
        UMath::Vector3 f;
        body->GetForwardVector(f);
        CoordSys::SimToRender(mCarForward, bVector3(f.x, f.y, f.z));
    }
    // The clamp keeps rounding just beyond 1 from making acos return NaN. acos yields 0 to pi, so
    // the sign of y picks the side: a forward of (0, -1, 0) gives -pi/2.
    float c = std::acos(std::clamp(mCarForward.x, -1.0f, 1.0f));
    if (mCarForward.y < 0.0f) c = -c;
    Look = mCarPosition;
    const float cp = std::cos(mOrbitPitch);
    // A point on a sphere around the car, with yaw counted from the car's heading so the view
    // turns with it. For a level car, yaw 0 and pitch 0 put Eye straight ahead, and a yaw of pi
    // puts it behind.
    Eye = bAdd(Look, bScale(bVector3(cp * std::cos(c + mOrbitYaw), cp * std::sin(c + mOrbitYaw), std::sin(mOrbitPitch)),
                            mOrbitDistance));
    if (Camera* camera = GetCamera()) Place(camera, Eye, Look, dt);
}
