// The trackside jump camera: a spot beside the road ahead of a jumping car,
// filmed with a zoom that keeps the car framed while the simulation runs
// slowed down; the shot ends once the car has landed.
#pragma once
#include "camera/camera_mover.h"
#include "camera/movers/camera_shot_format.h"
#include "camera/movers/driving_cubic.h"
#include "foundation/math/cubic_seek.h"

class TrackCarCameraMover : public CameraMover {
public:
    TrackCarCameraMover(int view, CameraAnchor* anchor, bool depthOfField);
    ~TrackCarCameraMover() override;

    void Init();
    void Update(float dt) override;
    CameraAnchor* GetAnchor() const override { return mAnchor; }
    const bVector3* GetTarget() const override;

    // The ground under a point (in game only), then the eye lift of its spot kind.
    static void FixWorldHeight(bVector3* position, int kind);
    // A score factor in 0..1 that keeps a new spot away from the car, the last spot and its line of sight.
    static float GetCameraCutBoost(const bVector3& previousEye, const bVector3& candidate, const bVector3& carPosition);

    const bVector3& GetEye() const { return mEye; }
    float GetEndTime() const { return mEndTime; }
    float GetShakeTime() const { return mShakeTime; }
    // The look point before the blend: the car with the shake's sway and the lead ahead of it.
    const bVector3& GetLookGoal() const { return mLookGoal; }
    int GetCuts() const { return mCuts; }

    // Spot kinds of FixWorldHeight: 2 the road edges, 3 beside the car's predicted path.
    static constexpr int kRoadSpot = 2, kSideSpot = 3;
    static constexpr int kShotType = 2;

private:
    float Seconds() const { return mTime; }

    bVector3 mEye{0.0f, 0.0f, 0.0f};
    bVector3 mPreviousEye{0.0f, 0.0f, 0.0f}; // the last chosen spot; the origin before the first
    DC::Cubic3D mLook;
    CameraAnchor* mAnchor; // not owned
    float mTime = 0.0f;     // seconds since the spot was chosen (simulation time, so a replay repeats)
    tCubic1D mZoom;         // field of view above the framing, in turns
    tCubic1D mFocal;        // depth of field above its goal, metres
    Attrib::Gen::cameratrackcarshake mShake; // the hand-held sway ("default")
    float mShakeTime = 0.0f;                 // seconds into the sway's curves
    bVector3 mLookGoal{0.0f, 0.0f, 0.0f};
    bool mDepthOfField;
    int mShotType = kShotType;
    float mGroundTime = 0.0f; // seconds on the ground upright
    float mEndTime = 0.0f;    // seconds after the start at which the shot ends; 0 none
    int mCuts = 0;            // spots chosen after the first
};

extern float Tweak_JumpCamPositionRiredMult[4];
extern float Tweak_JumpCamSimRiredMult[3];
extern float TrackCarCameraNoiseFrequency[4];
extern float TrackCarCameraNoiseAmplitude[4];
