// The camera mover base: its place on its view's mover stack, the gap
// services that keep the eye clear of walls, the ground and cars, the
// per-frame update of every view's mover with the streaming prediction, and
// the bodies a camera must not enter.
#include "camera/camera_mover.h"

#include "camera/camera.h"
#include "camera/camera_internal.h"
#include "camera/camera_space.h"

#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/race_status.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "sim/iface/nis.h"
#include "sim/iface/rigid_body.h"
#include "world/track/track_streamer.h"
#include "world/world_collider.h"

#include <cmath>
#include <cstring>

// Keeps a camera mover registered with its view and its eye clear of obstacles. Enable and Disable
// attach and detach the mover and carry its saved state across. MinGapTopology and MinGapCars take
// the eye out of a view matrix, move it away from walls, road or bodies, and rebuild the matrix so
// that the look point keeps its place on screen; gaps and lifts are averaged over calls, so they
// depend on earlier ones. UpdateCameraMovers runs the views' movers and then feeds the track
// streamer.
bool (*CameraInternal::gInTunnel)(const View* view) = [](const View* view) { return view->AmIinATunnel(1); };

// Set by the cinematics side while a camera track decides where the world streams.
bool bStreamingPositionFromICE = false;

namespace {

// Entry 1 for the camera-track and car-select cameras, 0 for all others.
constexpr float kTweakTopologyMargin[2] = {0.45f, 0.45f};
constexpr float kTweakMinSphereGapToCar[2] = {0.8f, 0.5f};

constexpr float kGroundClearance = 0.25f; // metres the eye keeps above the road
constexpr float kTunnelCeiling = 4.5f;    // metres above the road the eye stays below in tunnels
// How far above or below the probe the road face is looked for.
constexpr float kGroundSearch = 10.0f;
constexpr int kMaxCarLiftSteps = 16;

constexpr u32 kColliderKind = 0x1C, kColliderMask = 0x80;
constexpr u32 kQueryMask = 0x80, kQueryMode = 3;

// Packed from the front in order of joining. The bodies are not owned and are dereferenced by the
// car test, so each must be removed before it is destroyed.
IRigidBody* sAvoidables[CameraAI::kMaxAvoidables];
int sNumAvoidables = 0;

int TweakEntry(CameraMoverTypes type) { return type == CM_ICE || type == CM_SELECT_CAR ? 1 : 0; }

// An id out of range gives null, and CameraOf passes that on, so a mover can exist without view or
// camera.
View* ViewOf(int id) { return id >= 0 && id < NUM_RENDER_VIEWS ? &View::sViews[id] : nullptr; }
Camera* CameraOf(int id) {
    View* v = ViewOf(id);
    return v ? v->mCamera : nullptr;
}

UMath::Vector3 Xyz(const UMath::Vector4& v) { return UMath::Vector3{v.x, v.y, v.z}; }

// The eye of a world-to-view matrix.
bVector3 EyeOf(const bMatrix4& view) {
    bMatrix4 inverse;
    // The inverse is the camera's placement in the world, so its translation row is the eye.
    eInvertTransformationMatrix(&inverse, &view);
    return bVector3(inverse.v3.x, inverse.v3.y, inverse.v3.z);
}

} // namespace

// ---- The stack -------------------------------------------------------------------

CameraMover::CameraMover(int viewID, CameraMoverTypes type)
    : ICameraMover(type, ViewOf(viewID) ? viewID : -1, CameraOf(viewID)) {
    mCollider = WCollider::Create(0, 0, kColliderKind, kColliderMask);
    mView = ViewOf(mViewID);
    if (mView) {
        if (mCamera) {
            mCamera->SetFarZ(10000.0f);
            // Must come before Enable, which writes the saved state back to the camera.
            mSavedMoverState = mCamera->GetMoverState();
        }
        // A derived class's own enable step cannot run from here: it calls that itself.
        CameraMover::Enable();
    }
    // The destructor takes this back by the same test on mType, so the type must not change in
    // between or the count drifts.
    if (DoesCameraTypeDisablePreculler(mType)) ++DisablePrecullerCounter;
}

CameraMover::~CameraMover() {
    if (mCollider) WCollider::Destroy(mCollider);
    if (DoesCameraTypeDisablePreculler(mType)) --DisablePrecullerCounter;
    // Named in full because the derived part is already gone. It does nothing if the mover was
    // disabled before.
    CameraMover::Disable();
}

// Repeated calls do nothing, so the mover is attached once. The state put back here is the one the
// constructor or the last Disable saved.
void CameraMover::Enable() {
    if (mEnabled) return;
    mEnabled = 1;
    if (mCamera && !Camera::StopUpdating) mCamera->SetMoverState(mSavedMoverState);
    if (mView) mView->AttachGameCameraMover(this);
    ViewMode::Update();
    if (mCamera) mCamera->SetNearZ(0.5f);
}

void CameraMover::Disable() {
    if (!mEnabled) return;
    mEnabled = 0;
    // Read before the mover is detached, so that a later Enable resumes with the state the camera
    // had under this mover.
    if (mCamera) mSavedMoverState = mCamera->GetMoverState();
    if (mView) mView->UnattachGameCameraMover(this);
    ViewMode::Update();
}

bool DoesCameraTypeDisablePreculler(CameraMoverTypes type) { return type == CM_DEBUG_WORLD || type == CM_TRACK_CAR; }

// ---- Geometry helpers ------------------------------------------------------------

void CameraMover::ComputeBankedUpVector(bVector3* out, const bVector3* from, const bVector3* to,
                                        unsigned short angle) {
    bMatrix4 r;
    // World up is turned about the line of sight; an angle of 0 returns plain up. The two points
    // must differ, or there is no axis to turn about.
    eCreateAxisRotationMatrix(&r, bNormalize(bSub(*to, *from)), angle);
    const bVector3 up(0.0f, 0.0f, 1.0f);
    bRotateVector(out, &r, &up);
}

bool CameraMover::IsSomethingInBetween(const UMath::Vector4& a, const UMath::Vector4& b, bool raise) {
    UMath::Vector4 segment[2] = {a, b};
    // The points are in simulation space, where y is height, so this raises the whole segment by
    // half a metre.
    if (raise) segment[0].y += 0.5f, segment[1].y += 0.5f;
    WCollisionMgr::WorldCollisionInfo info;
    return WCollisionMgr(kQueryMask, kQueryMode).CheckHitWorld(segment, info, 3);
}

// Rebuilds the view from a new eye so that the look point appears at the given x/z and y/z. The
// matrix is both input and output: its old up direction is read before it is overwritten.
void CameraMover::IsoProjectionMatrix(bMatrix4* view, const bVector3* eye, const bVector3* look, const bVector2* shift) {
    const float(*m)[4] = view->Rows();
    // The second view axis points down, so its negated column is up; using it keeps the camera's
    // bank.
    const bVector3 up(-m[0][1], -m[1][1], -m[2][1]);
    bMatrix4 l, inverse;
    eCreateLookAtMatrix(&l, *eye, *look, up);
    bVector3 v;
    eMulVector(&v, &l, look);
    // Aiming to one side moves the look point to the other. At depth 10 with a shift of 0.1 the
    // aim moves by -1, which leaves the look point at 0.1.
    v.x -= v.z * shift->x;
    v.y -= v.z * shift->y;
    eInvertTransformationMatrix(&inverse, &l);
    bVector3 shifted;
    eMulVector(&shifted, &inverse, &v);
    eCreateLookAtMatrix(view, *eye, shifted, up);
}

// ---- Walls and ground ------------------------------------------------------------

bool CameraMover::EnforceMinGapToWalls(WCollider*, const bVector3* look, const bVector3* eye, bVector4* push) {
    const float margin = kTweakTopologyMargin[TweakEntry(mType)];
    // The factor is 360 / 65536, 16-bit angle to degrees. Without a camera the 0 is clamped to a
    // factor of 1 below; 84 degrees gives 1.2.
    const float degrees = mCamera ? mCamera->GetFieldOfView() * 0.0054931640625f : 0.0f;
    const float f = bClamp(degrees / 70.0f, 1.0f, 1.5f);
    const bVector3 d = bSub(*look, *eye);
    const float length = CameraSpace::Length(d);
    // Avoids dividing by almost nothing. The push is left unwritten here, so the caller has to
    // clear it first.
    if (length < 0.001f) return false;
    const bVector3 u = bScale(d, 1.0f / length);
    // The cross product with up makes this horizontal. For a level view at f = 1 it is 0.44 of the
    // length, which splays the two probe ends about 0.18 to either side of the eye's line.
    const bVector3 side = bScale(bCross(bVector3(0.0f, 0.0f, 1.0f), u), length * 2.2f * f / 5.0f);
    const bVector3 whiskers[2] = {bAdd(d, side), bSub(d, side)};
    float gap = 0.0f;
    bool hit = false;
    const WCollisionMgr query(kQueryMask, kQueryMode);
    for (const bVector3& w : whiskers) {
        const bVector3 q = bSub(*eye, bScale(bNormalize(w), margin)); // a margin behind the eye
        const UMath::Vector3 a = CameraSpace::ToSim(*look), b = CameraSpace::ToSim(q);
        const UMath::Vector4 segment[2] = {{a.x, a.y, a.z, 1.0f}, {b.x, b.y, b.z, 1.0f}};
        WCollisionMgr::WorldCollisionInfo info;
        hit = query.CheckHitWorld(segment, info, 2);
        if (!hit) continue;
        const bVector3 h = CameraSpace::ToRender(Xyz(info.fCollidePt)), n = CameraSpace::ToRender(Xyz(info.fNormal));
        // A wall met head on adds nothing, one nearly parallel to the view up to 0.6.
        const float k = 0.6f * (1.0f - std::fabs(bDot(u, n)));
        // The part of the probe beyond the hit is how far the eye must come in. With 10.4 in all,
        // the hit at 8 and a dot product of 0.5, that is 1.3 * 2.4 = 3.12. The larger of the two
        // probes wins.
        const float p = (1.0f + k) * (CameraSpace::Length(bSub(*look, q)) - CameraSpace::Length(bSub(*look, h)));
        if (p > gap) gap = p;
    }
    // Averaging with the last gap eases the eye in and out: a steady gap of 2 gives 1, 1.5, 1.75,
    // and once the wall is gone the push halves with each call.
    mWallGap = (mWallGap + gap) / 2.0f;
    if (mWallGap > 0.0f) {
        *push = bVector4(u.x * mWallGap, u.y * mWallGap, u.z * mWallGap, 0.0f);
    } else {
        mWallGap = 0.0f;
        *push = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return hit; // the second whisker's
}

// Walls are dealt with first because the push changes which piece of road lies under the eye. The
// result then keeps the eye at least kGroundClearance above that road and, in a tunnel, below
// kTunnelCeiling.
bool CameraMover::AdjustHeightAroundTopology(bVector3* eye, const bVector3* look) {
    const bVector3 middle = bScale(bAdd(*eye, *look), 0.5f);
    // A sphere about the midpoint that reaches half a metre past both ends: 5 for a distance of 9.
    // The cap applies from a distance of 48.8, beyond which the ends may fall outside.
    const float radius = bMin(0.5f * (1.0f + CameraSpace::Length(bSub(*look, *eye))), 24.9f);
    // The ground search below reads this collider, so it has to be refreshed around the new place
    // first.
    if (mCollider) mCollider->Refresh(CameraSpace::ToSim(middle), radius, false);
    bVector4 push(0.0f, 0.0f, 0.0f, 0.0f);
    bool moved = EnforceMinGapToWalls(mCollider, look, eye, &push);
    *eye = bAdd(*eye, bVector3(push.x, push.y, push.z));

    const bool inTunnel = mView && CameraInternal::gInTunnel(mView);
    bVector3 probe = *eye;
    // Only the probe is raised, not the eye: an eye that has sunk into a slope still searches from
    // above the look point. In a tunnel the probe stays at the eye.
    if (!inTunnel && probe.z < look->z + 0.5f) probe.z = look->z + 0.5f;
    const UMath::Vector3 simProbe = CameraSpace::ToSim(probe);
    WWorldPos ground(kGroundSearch);
    UMath::Vector4 plane{0.0f, 1.0f, 0.0f, 0.0f};
    ground.Update(simProbe, plane, false, mCollider, false);
    // The plane's offset is along its normal: straight up, a bank's face is
    // further away than that by 1 / the normal's height, and an eye inside a
    // steep bank would be lifted only part of the way out.
    if (!ground.OnValidFace() || !(plane.y > 1.0e-3f)) return moved;
    // Dividing by the normal's height turns the distance along the normal into a vertical one:
    // -1.6 with a height of 0.8 puts the road 2 below the probe.
    const float height = simProbe.y + plane.w / plane.y; // render z of the face under the probe
    if (eye->z < height + kGroundClearance) {
        eye->z = height + kGroundClearance;
        moved = true;
    }
    if (inTunnel && eye->z > height + kTunnelCeiling) {
        eye->z = height + kTunnelCeiling;
        moved = true;
    }
    return moved;
}

bool CameraMover::MinGapTopology(bMatrix4* view, const bVector3* look) {
    bVector3 eye = EyeOf(*view);
    const bool moved = AdjustHeightAroundTopology(&eye, look);
    bVector3 v;
    // Uses the matrix as it was before the move, so the shift is the place on screen the look
    // point must keep.
    eMulVector(&v, view, look);
    // A look point level with or behind the eye has no place on screen. The view then stays as it
    // was, though the wall gap has already been updated.
    if (v.z <= 0.0f) return false;
    const bVector2 shift(v.x / v.z, v.y / v.z);
    IsoProjectionMatrix(view, &eye, look, &shift);
    return moved;
}

// ---- Cars ------------------------------------------------------------------------

float CameraMover::AdjustHeightAroundCar(const bVector3* eye, const bVector3*, const bVector3*) {
    // Treats each body as a box with rounded edges, the surface where the fourth powers of x, y
    // and z over their half sizes add up to 1, and returns how far the eye must rise to reach its
    // top.
    if (sNumAvoidables == 0) return 0.0f;
    const float g = kTweakMinSphereGapToCar[TweakEntry(mType)];
    for (int i = 0; i < sNumAvoidables; ++i) {
        const IRigidBody* body = sAvoidables[i];
        UMath::Matrix4 sim;
        body->GetMatrix4(sim);
        const UMath::Vector3& at = body->GetPosition();
        // The translation row comes from GetPosition, so only the rotation of the body's matrix
        // matters.
        sim.v3 = UMath::Vector4{at.x, at.y, at.z, 1.0f};
        bMatrix4 simMatrix, m, inverse;
        static_assert(sizeof(simMatrix) == sizeof(sim));
        std::memcpy(&simMatrix, &sim, sizeof(simMatrix));
        CoordSys::SimToRender(m, simMatrix);
        const UMath::Vector3& dims = body->GetDimension();
        // Render axes: length, width, height, each grown by the gap.
        const bVector3 e(dims.z + g, dims.x + g, dims.y + g);
        // The radius of the circle around the footprint. It serves as a cheap first test before
        // the matrix is inverted, and as the largest lift accepted at the end.
        const float r = std::sqrt(e.x * e.x + e.y * e.y);
        const float dx = eye->x - m.v3.x, dy = eye->y - m.v3.y, dz = eye->z - m.v3.z;
        if (dx * dx + dy * dy >= r * r || std::fabs(dz) >= 2.0f * e.z) continue;
        eInvertTransformationMatrix(&inverse, &m);
        bVector3 p;
        eMulVector(&p, &inverse, eye);
        // Fourth powers keep the top nearly flat: halfway along the length s is 0.0625 and the
        // surface is still at 0.98 of the full height.
        const float s = (p.x * p.x * p.x * p.x) / (e.x * e.x * e.x * e.x) + (p.y * p.y * p.y * p.y) / (e.y * e.y * e.y * e.y);
        // Outside the footprint there is no surface above or below the eye, and the root below
        // would be of a negative number.
        if (s >= 1.0f) continue;
        const float h = e.z * std::sqrt(std::sqrt(1.0f - s));
        if (!(h > p.z)) continue;
        bVector3 top;
        // The point is straight above the eye in the body's axes; it goes back to the world
        // because a tilted body's up is not the world's.
        const bVector3 local(p.x, p.y, h);
        eMulVector(&top, &m, &local);
        const float lift = top.z - eye->z;
        return lift <= r ? lift : 0.0f; // the first body that needs a lift decides
    }
    return 0.0f;
}

bool CameraMover::MinGapCars(bMatrix4* view, const bVector3* look, const bVector3* lookVelocity) {
    bVector3 eye = EyeOf(*view);
    const float z0 = eye.z;
    bool lifted = false;
    // Lifting the eye over one body can bring it into another, so the test repeats until nothing
    // lifts it; the limit ends the loop if bodies keep doing so.
    for (int i = 0; i < kMaxCarLiftSteps; ++i) {
        const float step = AdjustHeightAroundCar(&eye);
        if (!(step > 0.0f)) break;
        eye.z += step;
        lifted = true;
    }
    float lift = eye.z - z0;
    // With nothing to clear, both memories are dropped at once, so the hold below has nothing to
    // keep and the eye returns to its own height.
    if (lift == 0.0f) mCarLift = mCarLiftRaw = 0.0f;
    const float(*m)[4] = view->Rows();
    const bVector3 right(m[0][0], m[0][1], m[0][2]);
    const float c = bDot(mLastRight, right);
    mLastRight = right;
    // A slow, straight camera does not drop.
    const float slow = std::sqrt(lookVelocity->x * lookVelocity->x + lookVelocity->y * lookVelocity->y);
    // Holds the earlier lift while a smaller one is asked for: after 0.6, a lift of 0.4 stays at
    // 0.6.
    if (slow < 1.0f && c > 0.9f && lift < mCarLiftRaw) lift = mCarLiftRaw;
    mCarLiftRaw = lift;
    // Eases towards the lift: a steady 0.6 gives 0.3, 0.45, 0.525. It is added to the original
    // height, not to the one the loop reached.
    mCarLift = (mCarLift + lift) / 2.0f;
    eye.z = z0 + mCarLift;
    bVector3 v;
    eMulVector(&v, view, look);
    if (v.z <= 0.0f) return false;
    const bVector2 shift(v.x / v.z, v.y / v.z);
    IsoProjectionMatrix(view, &eye, look, &shift);
    return lifted;
}

// Null, a body already listed and a full list are all ignored without a report, so one removal
// undoes any number of additions.
void CameraAI::AddAvoidable(IRigidBody* body) {
    if (!body || sNumAvoidables >= kMaxAvoidables) return;
    for (int i = 0; i < sNumAvoidables; ++i)
        if (sAvoidables[i] == body) return;
    sAvoidables[sNumAvoidables++] = body;
}

void CameraAI::RemoveAvoidable(IRigidBody* body) {
    for (int i = 0; i < sNumAvoidables; ++i) {
        if (sAvoidables[i] != body) continue;
        // Closes the gap by shifting, not by swapping in the last body: the order decides which
        // body lifts the eye first.
        for (int j = i + 1; j < sNumAvoidables; ++j) sAvoidables[j - 1] = sAvoidables[j];
        --sNumAvoidables;
        return;
    }
}

int CameraAI::GetNumAvoidables() { return sNumAvoidables; }
IRigidBody* CameraAI::GetAvoidable(int i) { return i >= 0 && i < sNumAvoidables ? sAvoidables[i] : nullptr; }

// ---- The per-frame update --------------------------------------------------------

void UpdateCameraMovers(float dt) {
    // Comes before the early returns below, so the cameras move even in frames without a
    // prediction.
    for (int id = 0; id < NUM_RENDER_VIEWS; ++id)
        if (ICameraMover* mover = View::sViews[id].GetGameCameraMover()) mover->Update(dt);

    // The players are about to move or the script has yet to hear of the load: no prediction.
    if (GManager::mObj && GManager::mObj->mWarpPending) return;
    if (GRaceStatus::fObj && GRaceStatus::fObj->mNotifyLoadingFinishedPending) return;

    bool cleared = false;
    for (int id = EVIEW_PLAYER1; id <= EVIEW_PLAYER2; ++id) {
        View& view = View::sViews[id];
        ICameraMover* mover = view.GetGameCameraMover();
        if (!view.IsActive() || !mover || !mover->GetCamera()) continue;
        // Cleared just once, before the first prediction, so that player 2 does not wipe player
        // 1's. If no view qualifies, the earlier positions stay in place.
        if (!cleared) TheTrackStreamer.ClearStreamingPositions(), cleared = true;
        const Camera* camera = mover->GetCamera();
        bVector3 position = camera->GetPosition();
        bVector3 velocity = camera->GetVelocityKey().mPosition;
        bVector3 direction = camera->GetDirection();
        // Needs both the flag and a live scene; the world then streams around the scene's starting
        // camera instead of the present one.
        if (bStreamingPositionFromICE && UTL::Singleton<INIS>::Exists()) {
            position = CameraSpace::ToRender(UTL::Singleton<INIS>::Get()->GetStartCameraLocation());
            velocity.x = velocity.y = 0.0f;
            direction = velocity;
        }
        TheTrackStreamer.PredictStreamingPosition(id - EVIEW_PLAYER1, &position, &velocity, &direction,
                                                  mover->GetType() == CM_DRIVE_CUBIC);
    }
}

void CameraMoverRestartRace() {
    CameraAI::Reset();
    for (int id = EVIEW_PLAYER1; id <= EVIEW_PLAYER2; ++id)
        if (ICameraMover* mover = View::sViews[id].GetGameCameraMover()) mover->ResetState();
}

// ---- The least mover -------------------------------------------------------------

void FollowCarCameraMover::Update(float dt) {
    Camera* camera = GetCamera();
    if (!camera) return;
    // Without a target the camera stands as if behind an object at the origin that faces +x.
    bVector3 position(0.0f, 0.0f, 0.0f), heading(1.0f, 0.0f, 0.0f);
    if (mTarget) {
        position = bVector3(mTarget->v3.x, mTarget->v3.y, mTarget->v3.z);
        // Level: the camera looks along the heading, not up or down the slope.
        heading = bNormalize(bVector3(mTarget->v0.x, mTarget->v0.y, 0.0f));
    }
    // A target at (10, 20, 1) heading along +y puts the eye at (10, 14, 3).
    const bVector3 eye(position.x - kBehind * heading.x, position.y - kBehind * heading.y, position.z + kAbove);
    // One unit ahead at the eye's own height, which keeps the line of sight level.
    const bVector3 look = bAdd(eye, heading);
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, look, bVector3(0.0f, 0.0f, 1.0f));
    camera->SetCameraMatrix(m, dt);
}
