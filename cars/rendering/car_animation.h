// The pose a drawn car is given each frame on top of its simulated placement:
// displayed steering, wheel spin with its anti-strobe step limit, wheel
// heights and flat-tyre sag, body roll and pitch from acceleration, engine
// rock, twist and vibration, and the animated body matrix with its wheels.
// Pure state and arithmetic, so the render connection stays plumbing.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

namespace RenderConn {
class Pkt_Car_Service;
}

namespace CarAnim {

inline constexpr float kTwoPi = 6.2831853f;
inline constexpr float kDefaultWheelStepLimit = 1.2566371f; // 2 pi / 5: five spokes until the wheel is known
inline constexpr float kBlownTireDrop = 0.045f;             // m the wheel centre drops on a flat
inline constexpr float kBlownTireLift = -0.01125f;          // m the body drops per flat: a quarter of the wheel's
inline constexpr float kG = 9.8f;

// clamp((v - a) / (b - a), 0, 1); 0 when b - a is not positive.
float Ramp(float v, float a, float b);
// v moved towards target by at most step (step >= 0), never past it.
float MoveTowards(float v, float target, float step);
// The wheel step limit of a wheel with n spokes: the part's count first, the
// ecar record's when that is 0, five when both are; the sign is dropped.
float WheelStepLimit(int partSpokes, int recordSpokes);
// One frame's spin step (radians) after the anti-strobe rules: clamped to
// +-(L - 0.03) / 3.5 above 4 m/s; below, a step of more than L that lands
// within 0.02 of a whole number of spoke steps loses 0.03 so the wheel never
// looks frozen. L = 0 leaves the step alone.
float AntiStrobeStep(float step, float speed, float limit);
// The driver name's alpha at d metres (ground-plane distance): 255 to 24 m,
// then 8 less per metre, truncated, never below 0.
int DriverNameAlpha(float d);
// The driver name's placement: upright at `at`, turned about z to face the
// camera, text x across the view and y up, 0.015 m to a text pixel.
void DriverNameMatrix(const bVector3& at, const bVector3& camera, bMatrix4* out);

// What the car's ecar record says about its animation (angles in degrees, as
// stored; rates in degrees per second; heights in inches). Missing values are 0.
struct Params {
    float mMaxTireSteer = 0.0f, mSteerRate = 0.0f;
    float mWheelHopScale = 0.0f, mRoadNoise = 0.0f;
    float mShiftAngle = 0.0f, mShiftRate = 0.0f;
    float mEngineRev = 0.0f, mEngineRevRate = 0.0f;
    float mEngineVibrationMax = 0.0f, mEngineVibrationMin = 0.0f;
    float mAccelPitch[3] = {}; // max angle, g for full pitch, rate
    float mRoll[3] = {};       // max angle, lateral g for full roll, rate
    float mBrakePitch[3] = {};
    float mClearance = 0.0f;            // wheel-arch clearance, inches; 0: no limit
    float mRideHeight[2] = {0.0f, 0.0f}; // lowest and highest setting, inches
    float mStaticPitch = 0.0f;
    float mVibrationFrequency = 0.0f; // Hz
    float mTorqueTwistMax = 0.0f;
};

// The per-frame animation state of one drawn car (render axes: x forward,
// y left, z up; wheels 0 front left, 1 front right, 2 rear right, 3 rear left).
struct State {
    float mBodyRoll = 0.0f, mBodyPitch = 0.0f;
    float mTireSag[3] = {};   // roll, pitch, lift
    float mWheelHop[3] = {};  // roll, pitch, lift
    float mRoadNoise[3] = {}; // roll, pitch, lift
    float mEngineLoad = 0.0f;
    float mAnimTime = 0.0f; // s, wraps at 10
    float mShiftRock = 0.0f, mTorqueTwist = 0.0f, mEngineVibration = 0.0f;
    float mNisPitchAngle = 0.0f;
    float mWheelStepLimit = kDefaultWheelStepLimit;
    float mShiftPhase = 0.0f; // +1 after an up-shift, -1 after a down-shift, back to 0
    float mDisplayedSteering[2] = {};
    float mSpinAngle[4] = {}; // radians, within +-2 pi
};

// Body and wheel matrices: the simulated placement, what is drawn, and per
// wheel (body space) the spinning and steered wheel, the steering alone
// (calipers) and the spin (rotors).
struct Pose {
    bMatrix4 mTarget, mBody;
    bMatrix4 mWheel[4], mWheelSteering[4], mWheelSpin[4];
    Pose();
};

// What one frame hands the animation besides the packet.
struct Frame {
    float mDt = 0.0f;
    float mSpeed = 0.0f;              // m/s, 0 below 1
    bVector3 mAcceleration{0.0f, 0.0f, 0.0f}; // world, m/s^2
    bool mNear = true;   // within 30 m (engine, road noise, hop, flat tyres)
    bool mDetail = true; // within 80 m (body animation, animated matrix)
    bool mSteer = true;  // within 100 m
};

// The noise a surface (or a flat) shakes the body with.
struct RoadNoiseRecord {
    float mFrequency = 0.0f; // Hz
    float mAmplitude = 0.0f; // degrees
    float mMinSpeed = 0.0f, mMaxSpeed = 0.0f; // m/s
};
inline constexpr RoadNoiseRecord kBlowOutNoise{4.0f, 1.0f, 0.0f, 10.0f};

// Adds one record's shake over the wheels of mask (bit per wheel) to the road
// noise: pitch only one way when one axle is alone, roll likewise per side.
void AddRoadNoise(State& s, const Params& p, float speed, unsigned mask, const RoadNoiseRecord& record);
// The road noise of the frame: the wheels' surface record (none known yet),
// the flats' noise, and the lift that keeps the lowest wheel on the road.
void UpdateRoadNoise(State& s, const Params& p, const Frame& f, const RenderConn::Pkt_Car_Service& packet,
                     const bVector4 offsets[4]);

void UpdateSteering(State& s, const Params& p, const Frame& f, const RenderConn::Pkt_Car_Service& packet);
// Spins, steers and places the four wheels of the pose; tyre offsets and radii in car space.
void UpdateTires(State& s, Pose& pose, const Params& p, const Frame& f, const RenderConn::Pkt_Car_Service& packet,
                 const bVector4 offsets[4], const float radii[4], const float halfDiameters[4]);
void UpdateBodyAnimation(State& s, const Params& p, const Frame& f, const bMatrix4& body,
                         const RenderConn::Pkt_Car_Service& packet);
void UpdateEngineAnimation(State& s, const Params& p, const Frame& f, const bMatrix4& body,
                           const RenderConn::Pkt_Car_Service& packet);
// Lays roll, pitch and lift over the body matrix and keeps the wheels on the
// road; then raises the body out of any wheel arch the tyres reach into.
void UpdateRenderMatrix(State& s, Pose& pose, const Params& p, const Frame& f, float rollScale, float pitchScale,
                        float rideHeightSetting, const float radii[4]);

} // namespace CarAnim
