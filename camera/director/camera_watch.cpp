// What view 1 showed over a simulation: on how many frames it was the race-start
// shot and the driving action's camera, with the eye behind and above the car, at the chase
// distance the camera's Position reaction asks for and over the road; the
// actions it went through and when the camera track's end was told; where a
// take's eye stood in the playing scene's frame at the take's first and last
// frames. Kept frame by frame without allocating; reported when the
// simulation ends.
#include "camera/director/camera_watch.h"

#include "camera/director/camera_actions.h"
#include "camera/ice/ice_manager.h"
#include "camera/ice/ice_camera_mover.h"
#include "camera/movers/driving_camera_mover.h"
#include "foundation/math/coord_sys.h"
#include "platform/os_report.h"
#include "render/engine/view.h"
#include "sim/iface/ice_scene.h"
#include "world/collision/collision_mgr.h"

#include <algorithm>
#include <cmath>

namespace CameraAI {
namespace {

// The eye's distance behind the car may stray this far from the Position
// reaction while the eye blends and the behaviours push it (metres).
constexpr float kReachAllowance = 3.0f;

// The eye at one frame of a take, in the frame of the take's eye space (the
// followed car's or the playing scene's rows forward, left, up from its
// position; the world's as it stands), at the scene's time.
struct SceneEye {
    float mTime = 0.0f; // seconds into the scene
    bVector3 mEye{0.0f, 0.0f, 0.0f};
};

struct Watch {
    static constexpr int kMaxActions = 12;
    const char* mActions[kMaxActions] = {}; // static names, in the order view 1 showed them
    int mActionFrom[kMaxActions] = {};      // the frame each began
    int mActionCount = 0;
    int mTrackEndTold = -1; // the frame MICECameraFinished was sent; -1 never
    int mScenedIce = 0;     // take frames with a scene playing
    SceneEye mFirstEye, mLastEye;
    const char* mEyeSpace = "";
    float mSceneLength = 0.0f; // seconds
    int mFrames = 0;  // frames view 1 had a director
    int mDrive = 0;   // ... shown through the driving action's camera
    int mRaceStart = 0;      // ... through the race-start shot
    int mRaceStartLate = 0;  // ... through it after the driving camera had been shown
    int mIce = 0;            // ... through a camera-track take
    int mIceLetterBoxed = 0, mIceFaded = 0; // ... of them with the take's letter box, with its fade
    int mBehind = 0;  // ... with the eye behind the car along the direction the chase follows
    int mBehindNose = 0; // ... with the eye behind the car's nose
    int mAbove = 0;   // ... and above it
    int mInReach = 0; // ... at the Position reaction's distance, give or take the allowance
    int mOverRoad = 0, mRoadChecks = 0; // eye above the road where the road was found under it
    float mLowestOverRoad = 1e30f;      // metres
    float mMinReach = 1e30f, mMaxReach = -1e30f; // distance over the ground less the reaction, metres
    float mTopSpeed = 0.0f;  // the anchor's, m/s
    float mTravelled = 0.0f; // metres the anchor moved
    bool mHasLast = false;
    bVector3 mLast{0.0f, 0.0f, 0.0f};
};
Watch sWatch;

const char* KnownName(const Action& action) {
    static constexpr const char* kNames[] = {kActionDrive, kActionTrackCar, kActionShowcase, kActionDebug, kActionIce,
                                             kActionDebugWatchCar, kActionFE, kActionRaceStart};
    for (const char* n : kNames)
        if (action.GetName().GetHash() == stringhash32(n)) return n;
    return "another action";
}

void NoteAction(Watch& w, const Action& action) {
    const char* name = KnownName(action);
    if (w.mActionCount > 0 && w.mActions[w.mActionCount - 1] == name) return;
    if (w.mActionCount == Watch::kMaxActions) return;
    w.mActions[w.mActionCount] = name;
    w.mActionFrom[w.mActionCount++] = w.mFrames;
}

bVector3 InFrame(const bVector3& eye, const bMatrix4& rows, const bVector3& origin) {
    const bVector3 d = bSub(eye, origin);
    return bVector3(bDot(d, bVector3(rows[0].x, rows[0].y, rows[0].z)), bDot(d, bVector3(rows[1].x, rows[1].y, rows[1].z)),
                    bDot(d, bVector3(rows[2].x, rows[2].y, rows[2].z)));
}

// The camera's eye in the take's eye space, at the playing scene's time; false
// without a scene or a take. Names the space.
bool EyeInTakeSpace(const Camera& camera, const CarAction& action, SceneEye& out, const char*& space) {
    const ICEScene* scene = TheICEManager.GetActiveScene();
    ICETake* take = TheICEManager.GetCameraTake();
    if (!scene || !take) return false;
    out.mTime = scene->GetTimeElapsed();
    switch (take->GetValueInt(ICE::SPACE_EYE)) {
    case ICECameraMover::kPlayer:
        if (!action.GetAnchor()) return false;
        space = "the followed car's frame";
        out.mEye = InFrame(camera.GetPosition(), action.GetAnchor()->mGeomRot, action.GetAnchor()->mGeomPos);
        return true;
    case ICECameraMover::kScene: {
        const bVector4& p = scene->GetPosition();
        space = "the scene's frame";
        out.mEye = InFrame(camera.GetPosition(), scene->GetOrientation(), bVector3(p.x, p.y, p.z));
        return true;
    }
    default:
        space = "the world";
        out.mEye = camera.GetPosition();
        return true;
    }
}

} // namespace

void NoteCameraTrackFinished() {
    // Told as the director picks the frame's action, before this frame is counted.
    if (sWatch.mTrackEndTold < 0) sWatch.mTrackEndTold = sWatch.mFrames + 1;
}

void WatchPlayerView() {
    const Director* director = FindDirector(EVIEW_PLAYER1);
    if (!director || !director->GetAction()) return;
    Watch& w = sWatch;
    ++w.mFrames;
    Action* action = director->GetAction();
    NoteAction(w, *action);
    if (action->GetName().GetHash() == stringhash32(kActionRaceStart)) {
        if (View::sViews[EVIEW_PLAYER1].GetGameCameraMover() == action->GetMover()) ++w.mRaceStart;
        if (w.mDrive > 0) ++w.mRaceStartLate;
        return;
    }
    if (action->GetName().GetHash() == stringhash32(kActionIce)) {
        const Camera* camera = View::sViews[EVIEW_PLAYER1].mCamera;
        if (!camera || View::sViews[EVIEW_PLAYER1].GetGameCameraMover() != action->GetMover()) return;
        ++w.mIce;
        SceneEye eye;
        if (EyeInTakeSpace(*camera, *static_cast<const CarAction*>(action), eye, w.mEyeSpace)) {
            if (w.mScenedIce++ == 0) w.mFirstEye = eye;
            w.mLastEye = eye;
            w.mSceneLength = TheICEManager.GetActiveScene()->GetTimeTotalLength();
        }
        if (camera->GetLetterBox() > 0.0f) ++w.mIceLetterBoxed;
        if (camera->GetFadeColor().w > 0.0f) ++w.mIceFaded;
        return;
    }
    if (action->GetName().GetHash() != stringhash32(kActionDrive)) return;
    CDActionDrive* drive = static_cast<CDActionDrive*>(action);
    const DrivingCameraMover* mover = drive->GetDrivingMover();
    const Camera* camera = View::sViews[EVIEW_PLAYER1].mCamera;
    if (!mover || !camera || View::sViews[EVIEW_PLAYER1].GetGameCameraMover() != mover) return;
    ++w.mDrive;
    const CameraAnchor& a = *drive->GetAnchor();
    if (a.mWorldID == 0) return;
    if (w.mHasLast) w.mTravelled += bDistBetween(&w.mLast, &a.mGeomPos);
    w.mLast = a.mGeomPos;
    w.mHasLast = true;
    w.mTopSpeed = std::max(w.mTopSpeed, a.mVelMag);
    const bVector3 d = bSub(camera->GetPosition(), a.mGeomPos);
    bVector3 nose(a.mGeomRot.v0.x, a.mGeomRot.v0.y, 0.0f);
    if (bLength(&nose) < 1e-3f) return;
    nose = bNormalize(nose);
    if (bDot(d, nose) < 0.0f) ++w.mBehindNose;
    // Behind the car is behind the way the chase follows it: the outside
    // camera's space turns with its followed direction (the car's travel,
    // locked in by speed), not with the nose. A car sliding sideways or
    // spinning faster than that direction blends round has the eye beside
    // or briefly ahead of its nose while it is still behind the car's path.
    bVector3 followed = mover->GetDirectionCubic().GetVal();
    followed.z = 0.0f;
    if (bLength(&followed) >= 1e-3f && bDot(d, bNormalize(followed)) < 0.0f) ++w.mBehind;
    if (d.z > 0.0f) ++w.mAbove;
    // The chase distance is the eye's distance from the car over the ground,
    // not its depth along the car's heading: when a knock spins the car the
    // eye keeps its distance and swings round after it, so for a moment it
    // is far less deep behind the nose while still where the chase puts it.
    const float across = std::sqrt(d.x * d.x + d.y * d.y);
    const float reach = across - mover->CalculateReactions(Attrib::Gen::CameraKeys::POSITION);
    w.mMinReach = std::min(w.mMinReach, reach);
    w.mMaxReach = std::max(w.mMaxReach, reach);
    if (std::fabs(reach) <= kReachAllowance) ++w.mInReach;
    bVector3 sim;
    CoordSys::RenderToSim(sim, camera->GetPosition());
    float road = 0.0f;
    if (WCollisionMgr(0, 0).GetWorldHeightAtPoint(UMath::Vector3{sim.x, sim.y, sim.z}, road, nullptr)) {
        ++w.mRoadChecks;
        const float over = sim.y - road;
        if (over > 0.0f) ++w.mOverRoad;
        w.mLowestOverRoad = std::min(w.mLowestOverRoad, over);
    }
}

void ReportPlayerView() {
    Watch& w = sWatch;
    if (w.mFrames > 0) {
        OSReport("camera: view 1 seen through %s on %d of %d frames; eye behind the car on %d, above it on %d, "
                 "at the chase distance on %d (%.2f to %.2f m off it); behind its nose on %d\n",
                 kActionDrive, w.mDrive, w.mFrames, w.mBehind, w.mAbove, w.mInReach, w.mMinReach, w.mMaxReach,
                 w.mBehindNose);
        OSReport("camera: view 1 seen through %s on %d frames, %d of them after the driving camera\n",
                 kActionRaceStart, w.mRaceStart, w.mRaceStartLate);
        OSReport("camera: view 1 seen through %s on %d frames, letter-boxed on %d, faded on %d\n", kActionIce, w.mIce,
                 w.mIceLetterBoxed, w.mIceFaded);
        if (w.mScenedIce > 0)
            OSReport("camera: take eye in %s (%.2f, %.2f, %.2f) at %.3f s and (%.2f, %.2f, %.2f) at %.3f s of %.3f, "
                     "over %d frames\n",
                     w.mEyeSpace, w.mFirstEye.mEye.x, w.mFirstEye.mEye.y, w.mFirstEye.mEye.z, w.mFirstEye.mTime, w.mLastEye.mEye.x,
                     w.mLastEye.mEye.y, w.mLastEye.mEye.z, w.mLastEye.mTime, w.mSceneLength, w.mScenedIce);
        for (int i = 0; i < w.mActionCount; ++i)
            OSReport("camera: view 1 action %d: %s from frame %d\n", i + 1, w.mActions[i], w.mActionFrom[i]);
        if (w.mTrackEndTold >= 0) OSReport("camera: view 1's camera-track end told on frame %d\n", w.mTrackEndTold);
        OSReport("camera: view 1's car followed %.0f m, at up to %.1f m/s\n", w.mTravelled, w.mTopSpeed);
        OSReport("camera: view 1's eye over the road on %d of %d frames with road below (lowest %.2f m)\n",
                 w.mOverRoad, w.mRoadChecks, w.mRoadChecks ? w.mLowestOverRoad : 0.0f);
    }
    w = Watch();
}

} // namespace CameraAI
