// The trackside jump camera.
#include "camera/movers/track_car_camera_mover.h"

#include "camera/camera_space.h"
#include "camera/director/camera_director.h"
#include "camera/movers/mover_curves.h"
#include "data/dal_manager.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "render/engine/render_hooks.h"
#include "render/shading/render_maths.h"
#include "world/collision/collision_mgr.h"
#include "physics/chassis/curve.h"
#include "world/roads/road_nav.h"

#include <algorithm>
#include <cmath>

// Entries 0 to 2, by shot type, and entry 3 are seconds of travel at the car's present velocity:
// at 20 m/s, 0.5 looks 10 m ahead. Init shortens them at high speed.
float Tweak_JumpCamPositionRiredMult[4] = {0.5f, 1.0f, 5.0f, 1.5f}; // entry 3: the near prediction
float Tweak_JumpCamSimRiredMult[3] = {0.2f, 0.2f, 0.4f};
float TrackCarCameraNoiseFrequency[4] = {1.8f, 2.0f, 2.125f, 2.0f};
float TrackCarCameraNoiseAmplitude[4] = {0.03f, 0.075f, 0.8f, 0.4f};

namespace {

const float Tweak_AddToEyeHeight[3] = {3.0f, 0.5f, 0.5f};
const float TrackCarStartToZoom[3] = {0.11f, 0.14f, 0.0f};
// Depth of field starts at this value and eases to TrackCarFocalDistance, for example from 50 to 5
// in entry 0.
const float TrackCarStartingFocalDistance[3] = {50.0f, 7.0f, 10.0f};
const float TrackCarFocalDistance[3] = {5.0f, 50.0f, 10.0f};
const float TrackCarIsoStartingZoomDistance[3] = {7.0f, 3.5f, 5.0f};
const float TrackCarIsoZoomDistance[3] = {2.5f, 9.0f, 5.0f};
const float TrackCarLookOffsetX[3] = {1.2f, -4.0f, 3.0f};
const float TrackCarLookOffsetZ[3] = {-0.2f, -0.2f, 1.5f};
const float TrackCarEyeOffsetZ[4] = {0.1f, 3.0f, 0.3f, 2.0f};

constexpr int kRacingFlowState = 6;
constexpr int kJumpEndEventValue = 3035; // the event's "end the jump once landed" value
// Caps the product of speed and factor: at 60 m/s a factor of 5 drops to 2.5, so 150 m instead of
// 300.
constexpr float kMaxPrediction = 150.0f; // metres a prediction factor may reach at the car's speed
constexpr float kStillCarAdvance = 10.0f;
constexpr float kNavReach = 100.0f;       // horizontal metres the road point may lie from the car
// An edge farther than 10 m from the road point gives a spot 9 m out, a nearer one 90% of the way.
// Both rules give 9 m at exactly 10, so the spot doesn't jump there.
constexpr float kEdgeFraction = 0.9f, kEdgeFar = 10.0f, kEdgeStep = 9.0f;
constexpr float kSideOffset = 5.0f;
constexpr float kCutSeconds = 1.5f, kTooNear = 5.0f, kTooFar = 60.0f;
constexpr float kMinScore = 0.01f;
constexpr float kBlendSeconds = 1.0f; // zoom and focal blends
constexpr u16 kMinFov = 1000, kMaxFov = 14000;

float Distance(const bVector3& a, const bVector3& b) {
    const bVector3 d = bSub(a, b);
    return bLength(&d);
}

UMath::Vector4 Sim4(const bVector3& render) {
    bVector3 s;
    CoordSys::RenderToSim(s, render);
    return UMath::Vector4{s.x, s.y, s.z, 1.0f};
}
UMath::Vector3 Sim3(const bVector3& render) {
    bVector3 s;
    CoordSys::RenderToSim(s, render);
    return UMath::Vector3{s.x, s.y, s.z};
}

constexpr float kShakeFastSpeed = 22.0f; // m/s: faster than this a near camera shakes harder
constexpr float kWorldTickSeconds = 0.00025f;

bool Hidden(const bVector3& a, const bVector3& b) { return CameraMover::IsSomethingInBetween(Sim4(a), Sim4(b), false); }

// 2 atan(size / distance) as a 16-bit angle, kept where a lens can go.
float FramingAngle(float size, float distance) {
    // The distance must not be zero; Init and Update hold it to at least 1 m. A size of 2.5 at 10
    // m gives about 5110, or 28 degrees.
    const float a = 2.0f * std::atan(size / distance) * (65536.0f / 6.2831853f);
    return std::clamp(a, float(kMinFov), float(kMaxFov));
}

} // namespace

TrackCarCameraMover::TrackCarCameraMover(int view, CameraAnchor* anchor, bool depthOfField)
    : CameraMover(view, CM_TRACK_CAR), mLook(0, 0.25f), mAnchor(anchor), mZoom(0, kBlendSeconds),
      mFocal(0, kBlendSeconds), mShake(Attrib::kDefaultCollectionKey, 0), mDepthOfField(depthOfField) {
    Init();
    // The Update(0) that follows places the camera at once, and with the time still at 0 it can't
    // cut, so the count stays 0.
    mCuts = 0;
    Update(0.0f);
    mLook.Snap();
}

// These settings sit on the camera, not in the mover, so slow motion and blur would otherwise last
// beyond the shot.
TrackCarCameraMover::~TrackCarCameraMover() {
    if (Camera* camera = GetCamera()) {
        camera->SetSimTimeMultiplier(1.0f);
        camera->SetFocalDistance(0.0f);
        camera->SetDepthOfField(0.0f);
        camera->SetBlur(0.0f, 0.0f);
    }
}

const bVector3* TrackCarCameraMover::GetTarget() const {
    if (mAnchor) return &mAnchor->mGeomPos;
    return CameraMover::GetTarget();
}

// Starts at 1 and multiplies in a penalty, down to 0.1 each, for nearness to the car, nearness to
// the previous eye and a similar line of sight. A candidate 10 m from the previous eye gets 1 -
// 0.9 * 10 / 20 = 0.55 from that rule.
float TrackCarCameraMover::GetCameraCutBoost(const bVector3& previousEye, const bVector3& candidate,
                                             const bVector3& carPosition) {
    if (previousEye.x == 0.0f || previousEye.y == 0.0f || previousEye.z == 0.0f) return 1.0f;
    float boost = 1.0f;
    const float d = Distance(carPosition, candidate);
    if (d < 5.0f) boost *= 1.0f - 0.9f * (5.0f - d) / 5.0f;
    const float e = Distance(previousEye, candidate);
    if (e < 20.0f) boost *= 1.0f - 0.9f * (20.0f - e) / 20.0f;
    const bVector3 a = bNormalize(bSub(carPosition, previousEye)), b = bNormalize(bSub(carPosition, candidate));
    const float c = bDot(a, b);
    if (c > 0.7f) boost *= 1.0f - 0.9f * (c - 0.7f) / 0.3f;
    return boost;
}

// Outside the racing flow state the position is left wholly untouched, without even the eye
// offset.
void TrackCarCameraMover::FixWorldHeight(bVector3* position, int kind) {
    const int flow = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    if (flow != kRacingFlowState) return;
    float ground = 0.0f;
    if (WCollisionMgr(0, 0).GetWorldHeightAtPoint(Sim3(bVector3(position->x, position->y, position->z + 2.0f)), ground,
                                                  nullptr)) {
        // A side spot is put on the ground either way, while a road spot is only lifted out of it
        // and may stay above.
        if (kind == kSideSpot || position->z < ground) position->z = ground;
    }
    position->z += TrackCarEyeOffsetZ[kind];
}

// Chooses where the eye stands until the next cut and restarts the clocks and blends. Update calls
// it when the shot goes bad; without an anchor only the count, clocks and type are set.
void TrackCarCameraMover::Init() {
    ++mCuts; // the constructor's first choice is not a cut: it resets the count
    mTime = 0.0f;
    mGroundTime = mEndTime = 0.0f;
    mShotType = kShotType;
    if (!mAnchor) return;
    const int type = mShotType;
    const bVector3 car = mAnchor->mGeomPos, v = mAnchor->mVelocity;
    const float speed = bLength(&v);
    float f = Tweak_JumpCamPositionRiredMult[type], g = Tweak_JumpCamPositionRiredMult[3];
    if (speed > 0.0f) {
        f = std::min(f, kMaxPrediction / speed);
        g = std::min(g, kMaxPrediction / speed);
    }
    const bVector3 p = bAdd(car, bScale(v, 0.1f)), far = bAdd(car, bScale(v, f)), near = bAdd(car, bScale(v, g));

    // Candidates: 0 road left, 1 road right, 2 side left, 3 side right.
    bVector3 cand[4];
    // The road pair stays unset when navigation fails or its point is too far away, so nothing may
    // read cand[0] or cand[1] without this flag or a score above 0.
    bool have[4] = {false, false, false, false};
    {
        WRoadNav nav;
        nav.SetCookieTrail(true);
        nav.SetPathType(WRoadNav::kPathPlayer);
        nav.fNavType = WRoadNav::kTypeDirection;
        const bVector3 forward(mAnchor->mGeomRot.v0.x, mAnchor->mGeomRot.v0.y, mAnchor->mGeomRot.v0.z);
        UMath::Vector3 at = Sim3(bVector3(car.x, car.y, car.z - 0.75f));
        nav.InitAtPoint(at, Sim3(forward), false, 1.0f);
        if (nav.fValid) {
            const UMath::Vector3 none{0.0f, 0.0f, 0.0f};
            nav.IncNavPosition(speed > 0.0f ? f * speed : kStillCarAdvance * f, none, 0.0f, false);
            const bVector3 point = CameraSpace::ToRender(nav.fPosition);
            if (Distance(CameraSpace::Flat(point), CameraSpace::Flat(car)) < kNavReach) {
                const bVector3 edges[2] = {CameraSpace::ToRender(nav.fLeftPosition),
                                           CameraSpace::ToRender(nav.fRightPosition)};
                for (int i = 0; i < 2; ++i) {
                    const bVector3 d = bSub(edges[i], point);
                    const float length = bLength(&d);
                    cand[i] = length > kEdgeFar ? bAdd(point, bScale(d, kEdgeStep / length))
                                                : bAdd(point, bScale(d, kEdgeFraction));
                    FixWorldHeight(&cand[i], kRoadSpot);
                    have[i] = true;
                }
            }
        }
        nav.SetCookieTrail(false);
    }
    const bVector3 left(mAnchor->mGeomRot.v1.x, mAnchor->mGeomRot.v1.y, mAnchor->mGeomRot.v1.z);
    cand[2] = bAdd(near, bScale(left, kSideOffset));
    cand[3] = bAdd(near, bScale(left, -kSideOffset));
    FixWorldHeight(&cand[2], kSideSpot);
    FixWorldHeight(&cand[3], kSideSpot);
    have[2] = have[3] = true;

    float score[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        if (!have[i]) continue;
        const bool visible = !Hidden(cand[i], car) || (!Hidden(cand[i], p) && mShotType != kShotType);
        if (!visible) continue;
        const float boost = GetCameraCutBoost(mPreviousEye, cand[i], car);
        // Road spots score by distance from far, side spots by a tenth of the distance from near.
        // A side spot 5 m out earns 0.5 before the boost, so a visible road spot 30 m from far,
        // earning 30, easily beats it.
        score[i] = i < 2 ? boost * Distance(cand[i], far) : boost * 0.1f * Distance(cand[i], near);
    }
    if (*std::max_element(score, score + 4) > kMinScore) {
        // The side whose pair scores best, road spots counting double; within it the better spot.
        const int side = 2.0f * score[1] + score[3] > 2.0f * score[0] + score[2] ? 1 : 0;
        const int road = side, beside = 2 + side;
        // The chosen side has at least one score above 0, so a missing or hidden spot, scored 0,
        // loses to its partner. On a tie the road spot wins.
        mEye = score[road] < score[beside] ? cand[beside] : cand[road];
    } else if (Camera* camera = GetCamera()) {
        // Nowhere better to go: stay, a little higher unless that hides the car.
        mEye = camera->GetPosition();
        const bVector3 raised(mEye.x, mEye.y, mEye.z + 0.1f);
        if (!Hidden(raised, car)) mEye = raised;
    }
    mEye.z += Tweak_AddToEyeHeight[type];
    mPreviousEye = mEye;

    const float distance = std::max(1.0f, Distance(mEye, car));
    const float a1 = FramingAngle(TrackCarIsoStartingZoomDistance[type], distance);
    const float a2 = FramingAngle(TrackCarIsoZoomDistance[type], distance);
    // The blend holds the extra angle as a fraction of a full turn and runs to 0. With sizes 7 and
    // 2.5 at 10 m that is (12740 - 5110) / 65536, about 0.116.
    mZoom.val = mZoom.valDesired = (a1 - a2) / 65536.0f;
    mZoom.Snap();
    mFocal.val = mFocal.valDesired = TrackCarStartingFocalDistance[type] - TrackCarFocalDistance[type];
    mFocal.Snap();
    if (!mDepthOfField)
        if (Camera* camera = GetCamera()) {
            camera->SetFocalDistance(0.0f);
            camera->SetDepthOfField(0.0f);
            camera->SetBlur(0.0f, 0.0f);
        }
    // Both ends sit on the car so that a cut doesn't sweep the view over from the old look point.
    mLook.SetVal(car);
    mLook.SetValDesired(car);
}

void TrackCarCameraMover::Update(float dt) {
    Camera* camera = GetCamera();
    if (!mAnchor || !camera) return;
    const int type = mShotType;
    // While paused the clocks stand still and the camera gets no new matrix; an anchor that
    // updates anyway ends the jump.
    if (DALPauseStates::IsPaused()) {
        if (type == kShotType && mAnchor->mUpdateWhilePaused)
            if (CameraAI::Director* d = CameraAI::FindDirector(EVIEW_ID(GetViewID()))) d->JumpEnd();
        return;
    }
    mTime += dt;
    const float t = mTime;
    const bool upright = mAnchor->mGeomRot.v2.z > 0.0f;
    // Counts unbroken time on the ground the right way up; one update in the air or upside down
    // starts it again from 0.
    mGroundTime = mAnchor->mTouchingGround && upright ? mGroundTime + dt : 0.0f;
    camera->SetSimTimeMultiplier(Tweak_JumpCamSimRiredMult[type]);

    const bVector3 car = mAnchor->mGeomPos;
    const float distance = std::max(1.0f, Distance(mEye, car));
    if (t > TrackCarStartToZoom[type]) mZoom.SetValDesired(0.0f);
    cPoint::SplineSeek(&mZoom, dt, 0.0f, 0.0f);
    const float fov = std::clamp(FramingAngle(TrackCarIsoZoomDistance[type], distance) + mZoom.val * 65536.0f,
                                 float(kMinFov), float(kMaxFov));
    if (fov != 0.0f) camera->SetFieldOfView(u16(fov));

    bVector3 look = car;
    const bool shake = mShake.IsValid() && mShake.GetLayout().Enable;
    if (shake) {
        const Attrib::Gen::CameraTrackCarShakeLayout& l = mShake.GetLayout();
        const float lift = MoverCurves::CurveValue(l.HeightCurve, mShakeTime),
                    sway = MoverCurves::CurveValue(l.SideCurve, mShakeTime);
        // Init doesn't reset this clock, so the curves run on through a cut.
        mShakeTime += dt;
        // Sideways across the line of sight, level.
        bVector3 across(-(car.y - mEye.y), car.x - mEye.x, 0.0f);
        if (bLength(&across) > 0.0f) across = bNormalize(across);
        look = bAdd(look, bScale(across, sway));
        look.z += lift;
    }
    const float speed = mAnchor->mVelMag;
    if (speed > 0.0f) {
        const bVector3 dir = bNormalize(mAnchor->mVelocity);
        // Look-ahead fades in from 8 m/s to 21 m/s; at 14.5 m/s k is 0.5. A negative X offset
        // looks behind the car.
        const float k = std::clamp((speed - 8.0f) / 13.0f, 0.0f, 1.0f);
        look.x += dir.x * k * TrackCarLookOffsetX[type];
        look.y += dir.y * k * TrackCarLookOffsetX[type];
        look.z += k * TrackCarLookOffsetZ[type];
    }
    mLookGoal = look;
    mLook.SetValDesired(look);
    mLook.Update(dt);
    const bVector3 at = mLook.GetVal();
    bMatrix4 matrix;
    eCreateLookAtMatrix(&matrix, mEye, at, bVector3(0.0f, 0.0f, 1.0f));
    const bVector3 view = bSub(at, mEye);
    // Straight-line distance, reduced as the view steepens: 20 m counts as 20 when level and as 10
    // when looking straight down.
    const float q = bLength(&view) / (1.0f + std::fabs(bNormalize(view).z));

    if (shake) {
        float k = 1.0f;
        if (mEndTime != 0.0f) {
            // mEndTime lies 2 s ahead when set, so this runs from 1 to 0; squared, the shake is at
            // a quarter with 1 s left.
            const float fade = std::clamp((mEndTime - t) * 0.5f, 0.0f, 1.0f);
            k = fade * fade;
        } else if (q < kTooNear && speed > kShakeFastSpeed) {
            k = 1.0f + 9.0f * (kTooNear - q) / kTooNear;
        }
        for (int i = 0; i < 2; ++i) {
            namespace K = Attrib::Gen::CameraKeys;
            camera->SetNoiseFrequency(
                i, MoverCurves::Scaled(TrackCarCameraNoiseFrequency, mShake.Float(K::SHAKE_FREQUENCY, i)));
            camera->SetNoiseAmplitude(
                i, MoverCurves::Scaled(TrackCarCameraNoiseAmplitude, mShake.Float(K::SHAKE_AMPLITUDE, i) * k));
        }
        const unsigned ticks = gRenderHooks.mWorldTimer ? gRenderHooks.mWorldTimer() : 0u;
        camera->ApplyNoise(&matrix, static_cast<float>(ticks) * kWorldTickSeconds, 1.0f);
    }
    camera->SetTargetDistance(Distance(mEye, car));
    if (t > TrackCarStartToZoom[type]) mFocal.SetValDesired(0.0f);
    cPoint::SplineSeek(&mFocal, dt, 0.0f, 0.0f);
    if (mDepthOfField) {
        camera->SetFocalDistance(Distance(mEye, car));
        camera->SetDepthOfField(TrackCarFocalDistance[type] + mFocal.val);
        camera->SetBlur(1.0f, 3.0f);
    }
    camera->SetCameraMatrix(matrix, dt);

    const bVector3 lowered(car.x, car.y, car.z - 0.75f);
    // The first 1.5 s are exempt, which also stops cuts following each other at once, since Init
    // sets the clock to 0. The new eye shows from the next update, as this one's matrix is already
    // set.
    if (t > kCutSeconds && (q < kTooNear || q > kTooFar || Hidden(camera->GetPosition(), lowered))) {
        Init();
        return;
    }
    if (type != kShotType) return;
    // Once the car has nearly stopped or has been down for over a second, the end is fixed 2 s
    // ahead; a cut clears it.
    if (mEndTime == 0.0f && t > kCutSeconds && (speed < 0.5f || mGroundTime > 1.0f)) mEndTime = t + 2.0f;
    CameraAI::Director* director = CameraAI::FindDirector(EVIEW_ID(GetViewID()));
    if (mEndTime != 0.0f && t > mEndTime && !mAnchor->mUpdateWhilePaused) {
        if (director) director->JumpEnd();
        return;
    }
    int landed = 0;
    // This event value ends the jump without the 2 s wait, but still needs more than a second on
    // the ground.
    if (gTheDALManager.GetInt(kJumpEndEventValue, landed) && landed != 0 && mGroundTime > 1.0f && director)
        director->JumpEnd();
}
