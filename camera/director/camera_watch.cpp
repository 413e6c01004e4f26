// What view 1 showed over a simulation: on how many frames it was the race-start
// shot and the driving action's camera, with the eye behind and above the car, at the chase
// distance the camera's Position reaction asks for and over the road. Kept
// frame by frame without allocating; reported when the simulation ends.
#include "camera/director/camera_watch.h"

#include "camera/director/camera_actions.h"
#include "camera/movers/driving_camera_mover.h"
#include "foundation/math/coord_sys.h"
#include "platform/os_report.h"
#include "render/engine/view.h"
#include "world/collision/collision_mgr.h"

#include <algorithm>
#include <cmath>

namespace CameraAI {
namespace {

// The eye's distance behind the car may stray this far from the Position
// reaction while the eye blends and the behaviours push it (metres).
constexpr float kReachAllowance = 3.0f;

struct Watch {
    int mFrames = 0;  // frames view 1 had a director
    int mDrive = 0;   // ... shown through the driving action's camera
    int mRaceStart = 0;      // ... through the race-start shot
    int mRaceStartLate = 0;  // ... through it after the driving camera had been shown
    int mIce = 0;            // ... through a camera-track take
    int mIceLetterBoxed = 0, mIceFaded = 0; // ... of them with the take's letter box, with its fade
    int mBehind = 0;  // ... with the eye behind the car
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

} // namespace

void WatchPlayerView() {
    const Director* director = FindDirector(EVIEW_PLAYER1);
    if (!director || !director->GetAction()) return;
    Watch& w = sWatch;
    ++w.mFrames;
    Action* action = director->GetAction();
    if (action->GetName().GetHash() == stringhash32(kActionRaceStart)) {
        if (View::sViews[EVIEW_PLAYER1].GetGameCameraMover() == action->GetMover()) ++w.mRaceStart;
        if (w.mDrive > 0) ++w.mRaceStartLate;
        return;
    }
    if (action->GetName().GetHash() == stringhash32(kActionIce)) {
        const Camera* camera = View::sViews[EVIEW_PLAYER1].mCamera;
        if (!camera || View::sViews[EVIEW_PLAYER1].GetGameCameraMover() != action->GetMover()) return;
        ++w.mIce;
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
    bVector3 forward(a.mGeomRot.v0.x, a.mGeomRot.v0.y, 0.0f);
    if (bLength(&forward) < 1e-3f) return;
    forward = bNormalize(forward);
    const float behind = -bDot(d, forward);
    if (behind > 0.0f) ++w.mBehind;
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
                 "at the chase distance on %d (%.2f to %.2f m off it)\n",
                 kActionDrive, w.mDrive, w.mFrames, w.mBehind, w.mAbove, w.mInReach, w.mMinReach, w.mMaxReach);
        OSReport("camera: view 1 seen through %s on %d frames, %d of them after the driving camera\n",
                 kActionRaceStart, w.mRaceStart, w.mRaceStartLate);
        OSReport("camera: view 1 seen through %s on %d frames, letter-boxed on %d, faded on %d\n", kActionIce, w.mIce,
                 w.mIceLetterBoxed, w.mIceFaded);
        OSReport("camera: view 1's car followed %.0f m, at up to %.1f m/s\n", w.mTravelled, w.mTopSpeed);
        OSReport("camera: view 1's eye over the road on %d of %d frames with road below (lowest %.2f m)\n",
                 w.mOverRoad, w.mRoadChecks, w.mRoadChecks ? w.mLowestOverRoad : 0.0f);
    }
    w = Watch();
}

} // namespace CameraAI
