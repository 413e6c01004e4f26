// The animation layers of a drawn car, in the order the render connection
// runs them each frame: steering, wheels, body roll and pitch, engine, then
// the animated body matrix.
#include "cars/rendering/car_animation.h"

#include "foundation/math/bmath.h"
#include "sim/sim/car_render_packets.h"

#include <algorithm>
#include <cmath>

namespace CarAnim {
namespace {

// Computes the small motions drawn on top of a car's simulated placement. Most of the update
// functions turn a service packet, the car's Params and the Frame into State, where roll, pitch
// and lift are kept in radians and metres. UpdateTires reads the steering angles that
// UpdateSteering leaves behind and writes body-space wheel matrices into Pose. UpdateRenderMatrix
// has to run last, because it sums the stored layers into mBody and then re-expresses the wheels
// against the moved body.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadTo16 = 10430.378f;

// 65536 units make a full turn, so narrowing to u16 also wraps the angle: minus a quarter turn is
// about -16384, which becomes 49152, or three quarters of a turn.
u16 Angle16(float radians) { return u16(int(radians * kRadTo16)); }

// Row-vector rotations (v x R), 16-bit angles as the pose stores them.
bMatrix4 RotationX(float radians) {
    float s = 0.0f, c = 0.0f;
    bSinCos(&s, &c, Angle16(radians));
    bMatrix4 m;
    bIdentity(&m);
    // The y row tips towards z, so a positive roll lifts the left side.
    m.v1 = bVector4(0.0f, c, s, 0.0f);
    m.v2 = bVector4(0.0f, -s, c, 0.0f);
    return m;
}
bMatrix4 RotationY(float radians) {
    float s = 0.0f, c = 0.0f;
    bSinCos(&s, &c, Angle16(radians));
    bMatrix4 m;
    bIdentity(&m);
    // The x row tips towards minus z, so a positive pitch lowers the nose.
    m.v0 = bVector4(c, 0.0f, -s, 0.0f);
    m.v2 = bVector4(s, 0.0f, c, 0.0f);
    return m;
}
bMatrix4 RotationZ(float radians) {
    float s = 0.0f, c = 0.0f;
    bSinCos(&s, &c, Angle16(radians));
    bMatrix4 m;
    bIdentity(&m);
    // The x row swings towards y, so a positive angle steers to the left.
    m.v0 = bVector4(c, s, 0.0f, 0.0f);
    m.v1 = bVector4(-s, c, 0.0f, 0.0f);
    return m;
}
// child first, then parent
bMatrix4 Then(const bMatrix4& child, const bMatrix4& parent) {
    bMatrix4 out;
    bMulMatrix(&out, &parent, &child);
    return out;
}
bVector3 Axis(const bVector4& row) { return bVector3(row.x, row.y, row.z); }

} // namespace

Pose::Pose() {
    bIdentity(&mTarget);
    bIdentity(&mBody);
    for (int i = 0; i < 4; ++i) {
        bIdentity(&mWheel[i]);
        bIdentity(&mWheelSteering[i]);
        bIdentity(&mWheelSpin[i]);
    }
}

float Ramp(float v, float a, float b) {
    // Written as a negation so that a NaN range also gives 0, and so that the division never sees
    // a zero width.
    if (!(b - a > 0.0f)) return 0.0f;
    return std::clamp((v - a) / (b - a), 0.0f, 1.0f);
}

float MoveTowards(float v, float target, float step) {
    // min and max land exactly on the target. A negative step would move away from it, which is
    // why callers floor theirs at 0.
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}

float WheelStepLimit(int partSpokes, int recordSpokes) {
    // The count is read as a signed byte, so 248 becomes -8 and then 8 spokes.
    int n = std::abs(int(s8(partSpokes)));
    if (n == 0) n = std::abs(int(s8(recordSpokes)));
    if (n == 0) n = 5;
    return kTwoPi / float(n);
}

float AntiStrobeStep(float step, float speed, float limit) {
    if (limit == 0.0f) return step;
    if (speed > 4.0f) {
        // Five spokes give a limit of 1.2566 and m = 0.3505 rad, under a third of a spoke gap per
        // frame. std::clamp needs m >= 0, so limit must be at least 0.03; 128 spokes, the most a
        // signed byte can hold, still give 0.049.
        const float m = (limit - 0.03f) / 3.5f;
        return std::clamp(step, -m, m);
    }
    // A step of 2L + 0.01 puts the spokes almost where they were; taking off 0.03 leaves 2L -
    // 0.02, which shows as a slow creep.
    if (std::fabs(step) > limit && std::fabs(std::fmod(step, limit)) < 0.02f) return step - 0.03f;
    return step;
}

int DriverNameAlpha(float d) {
    if (d < 24.0f) return 255;
    // At 34 m this is 255 - 80 = 175. The floor matters past 55.875 m, where the line goes
    // negative.
    return std::max(int(255.0f - 8.0f * (d - 24.0f)), 0);
}

void DriverNameMatrix(const bVector3& at, const bVector3& camera, bMatrix4* out) {
    const float dx = camera.x - at.x, dy = camera.y - at.y, len = std::sqrt(dx * dx + dy * dy);
    // A camera straight above or below gives len 0; the name then faces +x instead of dividing by
    // zero.
    const float fx = len > 0.0f ? dx / len : 1.0f, fy = len > 0.0f ? dy / len : 0.0f;
    constexpr float kScale = 0.015f;
    bIdentity(out);
    // Text x runs along the camera's right (x, y, z a right-handed frame with
    // z towards the camera), so the name reads left to right.
    out->v0 = bVector4(-fy * kScale, fx * kScale, 0.0f, 0.0f);
    out->v1 = bVector4(0.0f, 0.0f, kScale, 0.0f);
    out->v2 = bVector4(fx, fy, 0.0f, 0.0f);
    out->v3 = bVector4(at.x, at.y, at.z, 1.0f);
}

void UpdateSteering(State& s, const Params& p, const Frame& f, const RenderConn::Pkt_Car_Service& packet) {
    if (!f.mSteer) {
        // Back in range, the wheels turn out from straight ahead at the steer rate.
        s.mDisplayedSteering[0] = s.mDisplayedSteering[1] = 0.0f;
        return;
    }
    const float step = f.mDt * p.mSteerRate * kDegToRad;
    const float limit = p.mMaxTireSteer * kDegToRad;
    for (int i = 0; i < 2; ++i) {
        // The packet's angle is only a target in radians. Moving first and clamping second holds
        // the wheel at the lock even when the target lies beyond it.
        const float v = MoveTowards(s.mDisplayedSteering[i], packet.mSteering[i], std::max(step, 0.0f));
        s.mDisplayedSteering[i] = std::clamp(v, -limit, limit);
    }
}

void UpdateTires(State& s, Pose& pose, const Params& p, const Frame& f, const RenderConn::Pkt_Car_Service& packet,
                 const bVector4 offsets[4], const float radii[4], const float halfDiameters[4]) {
    // Flats add into mTireSag below, so without this reset the sag would grow every frame.
    for (float& v : s.mTireSag) v = 0.0f;
    for (float& v : s.mWheelHop) v = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    const float hopScale = p.mWheelHopScale;
    const bool hop = f.mNear && packet.mRenderMotion[1] > 0.0f && hopScale > 0.0f;
    if (hop) {
        const float t = s.mAnimTime, k = packet.mRenderMotion[1] * hopScale * hopScale;
        a1 = k * 0.0026179501f * std::fabs(bSin(37.699112f + t));
        a2 = k * 0.0034906f * std::fabs(bSin(kTwoPi * 24.0f * t));
        a3 = k * 0.0052359f * std::fabs(bSin(kTwoPi * 24.0f * (0.5f + t)));
    }
    for (int i = 0; i < 4; ++i) {
        const bVector4& o = offsets[i];
        const float r = radii[i];
        // Distance over radius is the angle rolled; a wheel without a radius does not spin.
        float step = r > 0.0f ? f.mDt * packet.mSurfaceSpeed[i] / r : 0.0f;
        step = AntiStrobeStep(step, f.mSpeed, s.mWheelStepLimit);
        float& spin = s.mSpinAngle[i];
        spin += step;
        // One correction is enough while a step stays under a full turn.
        if (spin >= kTwoPi) spin -= kTwoPi;
        else if (spin <= -kTwoPi) spin += kTwoPi;

        bMatrix4 wheel = RotationY(spin), spinOnly = wheel, steer;
        bIdentity(&steer);
        if (i < 2) {
            const bMatrix4 turn = RotationZ(s.mDisplayedSteering[i]);
            // Spin comes before steering so that the axle turns with the wheel; the other way
            // round, a steered wheel would still spin about the car's own y axis.
            wheel = Then(wheel, turn);
            // Parts that spin with a front wheel must steer with it too, while steer keeps the
            // turn alone.
            spinOnly = wheel;
            steer = turn;
        }
        // A tyre radius of 0.35 m against a half diameter of 0.33 m raises the centre by 0.02 m.
        float z = packet.mWheelHeight[i] + (r - halfDiameters[i]);
        if (((packet.mBlownTires >> i) & 1u) && f.mNear) {
            z -= kBlownTireDrop;
            float roll = -0.5f * std::atan2(-kBlownTireDrop, std::fabs(o.y));
            if (o.y < 0.0f) roll = -roll;
            s.mTireSag[0] += roll;
            // The pitch share: half the drop's angle over the wheel's distance from the middle, signed by axle.
            const float pitch = 0.5f * std::atan2(kBlownTireDrop, std::max(std::fabs(o.x), 0.1f));
            s.mTireSag[1] += o.x >= 0.0f ? pitch : -pitch;
            // Four flats sum to -0.045 m, exactly the drop of each wheel.
            s.mTireSag[2] += kBlownTireLift;
        }
        if (i >= 2 && hop && ((packet.mOnGround >> i) & 1u)) {
            const float x = packet.mExcessSlip[i];
            // Positive slip takes effect between 1 and 5, negative slip only between 5 and 20:
            // both 3 and -12.5 give 0.5.
            const float ramp = x > 0.0f ? Ramp(x, 1.0f, 5.0f) : Ramp(-x, 5.0f, 20.0f);
            s.mWheelHop[1] = a2 * ramp;
            s.mWheelHop[2] = std::max(offsets[0].x * std::sin(a2 * ramp), s.mWheelHop[2]);
            s.mWheelHop[0] = a1 * ramp;
            // The offset difference is the distance between the axles, so the rear wheel rises as
            // if swung about the front one.
            z += (offsets[0].x - o.x) * bSin(a3 * ramp);
        }
        const bVector4 at(o.x, o.y, z + o.z, 1.0f);
        // The position is written after the rotations, since steering applied to it would swing
        // the wheel about the car's origin.
        wheel.v3 = steer.v3 = spinOnly.v3 = at;
        pose.mWheel[i] = wheel;
        pose.mWheelSteering[i] = steer;
        pose.mWheelSpin[i] = spinOnly;
    }
}

void AddRoadNoise(State& s, const Params& p, float speed, unsigned mask, const RoadNoiseRecord& r) {
    // An empty record fails here, as does one holding a NaN.
    if (!(r.mFrequency * r.mAmplitude * r.mMaxSpeed > 0.0f)) return;
    const float g = Ramp(speed, r.mMinSpeed, r.mMaxSpeed);
    // Speed scales both frequency and amplitude: the blow-out record at 5 m/s shakes at 2 Hz with
    // half its amplitude.
    const float f = r.mFrequency * g;
    const float a = g * p.mRoadNoise * r.mAmplitude * kDegToRad;
    float pitch = 0.0f, roll = 0.0f;
    if (mask & 0xFu) {
        pitch = 0.5f * a * std::sin(kTwoPi * f * s.mAnimTime);
        // Bits 0 and 1 are the front wheels. With neither in the mask the pitch stays positive,
        // nose down; with the front alone it stays negative.
        if ((mask & 0x3u) == 0) pitch = std::fabs(pitch);
        if ((mask & 0xCu) == 0) pitch = -std::fabs(pitch);
        // At 4 Hz the 0.33 s offset is 1.32 cycles, so roll and pitch do not peak together.
        roll = a * std::sin(kTwoPi * f * (0.33f + s.mAnimTime));
        if ((mask & 0x9u) == 0) roll = std::fabs(roll);
        if ((mask & 0x6u) == 0) roll = -std::fabs(roll);
    }
    // Added rather than assigned, so several records can stack; the caller clears the sums first.
    s.mRoadNoise[1] += pitch;
    s.mRoadNoise[0] += roll;
}

void UpdateRoadNoise(State& s, const Params& p, const Frame& f, const RenderConn::Pkt_Car_Service& packet,
                     const bVector4 offsets[4]) {
    for (float& v : s.mRoadNoise) v = 0.0f;
    if (!f.mNear) return;
    // A flat wheel in the air shakes nothing, because both bits must be set.
    AddRoadNoise(s, p, f.mSpeed, packet.mOnGround & packet.mBlownTires, kBlowOutNoise);
    const float sp = std::sin(s.mRoadNoise[1]), sr = std::sin(s.mRoadNoise[0]);
    // Takes the deepest drop at the axles and sides: 0.0087 rad of pitch at 1.3 m needs 0.011 m.
    // The 0 keeps the noise from ever pulling the body down.
    s.mRoadNoise[2] = std::max({0.0f, offsets[0].x * sp, offsets[3].x * sp, offsets[0].y * sr, offsets[1].y * sr});
}

void UpdateBodyAnimation(State& s, const Params& p, const Frame& f, const bMatrix4& body,
                         const RenderConn::Pkt_Car_Service& packet) {
    if (!f.mDetail) {
        s.mBodyRoll = s.mBodyPitch = 0.0f;
        return;
    }
    // Projecting on the body's own rows makes the result independent of the car's heading.
    const bVector3 xAxis = Axis(body.v0), yAxis = Axis(body.v1);
    float lateral = bDot(f.mAcceleration, yAxis) / kG;
    float longitudinal = bDot(f.mAcceleration, xAxis) / kG;
    const float* pitchSet = longitudinal < 0.0f ? p.mBrakePitch : p.mAccelPitch;
    const float pitchLimit = packet.mRenderMotion[1] * pitchSet[0] * kDegToRad;
    const float rollLimit = packet.mRenderMotion[0] * p.mRoll[0] * kDegToRad;
    const float pitchStep = f.mDt * pitchSet[2] * kDegToRad, rollStep = f.mDt * p.mRoll[2] * kDegToRad;
    // The dead band cuts without shifting: 0.19 g becomes 0, while 0.21 g stays 0.21.
    if (std::fabs(lateral) < 0.2f) lateral = 0.0f;
    if (std::fabs(longitudinal) < 0.2f) longitudinal = 0.0f;
    // Ramp's 0 to 1 is stretched to -1 to 1. With full roll at 1 g, 0.5 g gives 0.75 and so half
    // of rollLimit.
    float rollTarget = 2.0f * rollLimit * (Ramp(lateral, -p.mRoll[1], p.mRoll[1]) - 0.5f);
    // The longitudinal value, already in g, is divided by g once more: the
    // pitch tables were tuned against it.
    float pitchTarget = 2.0f * pitchLimit * (Ramp(-longitudinal / kG, -pitchSet[1], pitchSet[1]) - 0.5f);
    // Only the targets are zeroed, so a stopping car settles level at its normal rate.
    if (f.mSpeed < 1.0f) rollTarget = pitchTarget = 0.0f;
    // Added after the speed check, so driveshaft torque can also rock a standing car.
    rollTarget += packet.mDriveshaftTorqueEffect;
    s.mBodyRoll = MoveTowards(s.mBodyRoll, rollTarget, std::max(rollStep, 0.0f));
    s.mBodyPitch = MoveTowards(s.mBodyPitch, pitchTarget, std::max(pitchStep, 0.0f));
}

void UpdateEngineAnimation(State& s, const Params& p, const Frame& f, const bMatrix4& body,
                           const RenderConn::Pkt_Car_Service& packet) {
    if (!f.mNear) {
        s.mShiftRock = s.mTorqueTwist = s.mEngineVibration = s.mNisPitchAngle = s.mEngineLoad = s.mShiftPhase = 0.0f;
        return;
    }
    // This function only runs the phase back to 0; a shift starts when the state is given a
    // nonzero phase.
    if (s.mShiftPhase != 0.0f) {
        const float w = p.mShiftRate * kDegToRad, h = p.mShiftAngle * kDegToRad;
        const int g = packet.mGear - 2;
        // h > 0 also guards the divisions by h below. A failed condition cancels the shift
        // outright.
        if (w > 0.0f && h > 0.0f && g >= 0 && f.mSpeed > 10.0f) {
            const float e = Ramp(std::fabs(bDot(f.mAcceleration, Axis(body.v0))) / kG, 0.1f, 0.5f);
            // The sine is 0 at phase 1, peaks at 0.5 and ends at 0, so the rock starts and stops
            // without a jump. The whole swing lasts h / w seconds.
            s.mShiftRock = e * std::pow(0.95f, float(g)) * h * std::sin(3.14159265f * std::fabs(s.mShiftPhase));
            if (s.mShiftPhase > 0.0f) {
                s.mShiftPhase = std::max(s.mShiftPhase - f.mDt * w / h, 0.0f);
            } else {
                s.mShiftRock *= 0.25f;
                s.mShiftPhase = std::min(s.mShiftPhase + f.mDt * w / h, 0.0f);
            }
        } else {
            s.mShiftPhase = s.mShiftRock = 0.0f;
        }
    } else {
        s.mShiftRock = 0.0f;
    }
    float d = packet.mPowerFraction - s.mEngineLoad;
    if (std::fabs(d) < 0.005f) d = 0.0f;
    // A frame without time has no rate: no NaN may reach the body matrix.
    const float rate = f.mDt > 0.0f ? d / f.mDt : 0.0f;
    // The load jumps straight to the power fraction, so the rate is nonzero only in frames where
    // power changes; in steady running the twist eases back.
    s.mEngineLoad = std::clamp(s.mEngineLoad + d, 0.0f, 1.0f);
    s.mNisPitchAngle = packet.mAnimPitch;
    // Zero means no cinematic value; any other replaces the computed twist without easing.
    if (packet.mAnimRoll != 0.0f) {
        s.mTorqueTwist = packet.mAnimRoll;
    } else {
        const float m = packet.mPowerFraction * packet.mRPMFraction * p.mTorqueTwistMax * kDegToRad;
        const float target = m * Ramp(rate * p.mEngineRev, 0.0f, 0.2f);
        const float v = MoveTowards(s.mTorqueTwist, target, std::max(f.mDt * p.mEngineRevRate * kDegToRad, 0.0f));
        // std::clamp needs its upper bound at or above 0, hence the test on m.
        s.mTorqueTwist = m >= 0.0f ? std::clamp(v, 0.0f, m) : 0.0f;
    }
    if (packet.mAnimShake != 0.0f) {
        s.mEngineVibration = packet.mAnimShake;
    } else {
        const float rpm = packet.mRPMFraction;
        // The fraction counts twice: with max 1 and min 0.2, half revs give 0.7 * 0.5 = 0.35
        // degrees, and zero revs give none.
        s.mEngineVibration = (p.mEngineVibrationMax * rpm + p.mEngineVibrationMin) * kDegToRad * rpm *
                             bSin(kTwoPi * s.mAnimTime * p.mVibrationFrequency);
    }
}

void UpdateRenderMatrix(State& s, Pose& pose, const Params& p, const Frame& f, float rollScale, float pitchScale,
                        float rideHeightSetting, const float radii[4]) {
    if (!f.mDetail) return;
    bMatrix4 world[3][4];
    bMatrix4* sets[3] = {pose.mWheel, pose.mWheelSteering, pose.mWheelSpin};
    // The wheels are placed through the body as it came in, before any lean. mBody must hold the
    // plain placement on entry, or each call would lean it further.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) world[k][i] = Then(sets[k][i], pose.mBody);
    const float h = p.mRideHeight[0] + rideHeightSetting * (p.mRideHeight[1] - p.mRideHeight[0]);
    const float pitch = pitchScale * s.mBodyPitch + s.mWheelHop[1] + s.mTireSag[1] + s.mRoadNoise[1] +
                        s.mNisPitchAngle + s.mShiftRock + p.mStaticPitch * kDegToRad;
    const float roll = rollScale * s.mBodyRoll + s.mWheelHop[0] + s.mTireSag[0] + s.mRoadNoise[0] + s.mTorqueTwist +
                       s.mEngineVibration;
    const float lift = s.mRoadNoise[2] + s.mWheelHop[2] + s.mTireSag[2];
    const bVector4 position = pose.mBody.v3;
    bMatrix4 body = pose.mBody;
    // Roll and pitch turn the body about its own origin; the saved position goes back afterwards.
    body.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    body = Then(Then(RotationX(roll), RotationY(pitch)), body);
    body.v3 = position;
    const bVector3 up = Axis(body.v2);
    // Lift follows the tilted body's up axis, while ride height is in inches and goes straight up
    // in world z.
    body.v3.x += up.x * lift;
    body.v3.y += up.y * lift;
    body.v3.z += up.z * lift + 0.0254f * h;
    pose.mBody = body;
    bMatrix4 inverse;
    bIdentity(&inverse);
    bInvertMatrix(&inverse, &body);
    // Multiplying by the new body's inverse undoes the lean for the wheels, so they stay where the
    // road put them.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) sets[k][i] = Then(world[k][i], inverse);
    const float c = 0.0254f * p.mClearance;
    if (!(c > 0.0f)) return;
    float top = -1e30f;
    // Measured in body space to the top of the full tyre radius.
    for (int i = 0; i < 4; ++i) top = std::max(top, pose.mWheel[i].v3.z + radii[i]);
    if (top <= c) return;
    const float raise = top - c;
    pose.mBody.v3.x += up.x * raise;
    pose.mBody.v3.y += up.y * raise;
    pose.mBody.v3.z += up.z * raise;
    // Lowering the wheels by what the body rose along its up axis leaves their world position
    // unchanged.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) sets[k][i].v3.z -= raise;
}

} // namespace CarAnim
