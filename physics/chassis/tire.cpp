// The tyre: grip query, brake control and anti-lock, rolling resistance,
// throttle cap, target spin under the drivetrain's limit, and the patch's
// combined-slip force law.
#include "physics/chassis/tire.h"

#include "foundation/math/bmath.h"
#include "physics/chassis/driver_aids.h"
#include "physics/physics_math.h"

#include <cmath>
#include <cstring>

// Turns one wheel's load, velocity and torques into tyre forces and its next spin. Tire::Compute
// first asks the patch for grip at a fixed slip to get the largest torque the tyre can take,
// settles the brakes against it, and converts the remaining torque ratio to a slip ratio. That
// slip sets a target spin and goes through TirePatch::Compute for the forces, while the spin moves
// towards its target at a limited rate. State between ticks is the caller's to pass back in; this
// variable is the only mutable global, read on each call with ground load.
float Tweak_BrakeControlBrakeInputLinearMax = 0.99f;

namespace Physics::Core {

namespace {

using PhysicsMath::kPi;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kSlipAtUnitRatio = 0.15f; // slip ratio at torque ratio 1
// Must stay 1 for the two halves of the slip curve to meet at kSlipAtUnitRatio. The drivetrain's
// split passes the same 0.15 and 1 as literals, so a change here needs one there.
constexpr float kSlipKnee = 1.0f;

// Zero counts as positive, so a product with this sign never vanishes through it.
float TireSign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

} // namespace

void TirePatch::InitState(State& s) { std::memset(&s, 0, sizeof s); }

float TirePatch::GetSlipRatioFromTorqueRatio(float r, float p, float q, float L) {
    const float x = std::fabs(r);
    float y;
    if (x < L) {
        // Below L a parabola runs from 0 to q. With p = 0.3 and q = 0.15, a ratio of 0.5 gives 0.1
        // x 0.25 + 0.05 x 0.5 = 0.05.
        const float A = 0.5f * (0.5f - p);
        y = A * x * x + (q - A) * x;
    } else {
        const float d = x - L;
        // From L on, slip climbs from q towards 1: a ratio of 2 gives 0.85 x 0.67 + 0.15 = 0.72.
        y = (1.0f - q) * (1.0f - std::exp(-1.111111f * (d * d))) + q;
    }
    // Stopping short of 1 keeps the divisions by 1 - kappa in Tire::Compute finite.
    y = PhysicsMath::Clamp(y, -1.0f, 0.999999f);
    return r > 0.0f ? y : -y;
}

void TirePatch::Compute(const State& s, Result& r) {
    r.mLongForce = 0.0f;
    r.mLatForce = 0.0f;
    r.mCarried = s.mCarried;
    const float a = s.mReferenceLoad;
    // The reference load is a divisor below, so without one the patch gives no force and forgets
    // what it carried.
    if (a <= 0.0f) {
        r.mCarried = 0.0f;
        return;
    }
    float carried = s.mCarried;
    // Together with the later limits this leaves 0 to 1.2 times the reference load. For a = 4,000,
    // 4,400 is kept, 6,000 and 12,000 both become 3,200, and 21,000 becomes 0.
    if (carried < 0.0f || carried > 5.0f * a) carried = 0.0f;
    if (carried > 2.0f * a) carried = 2.0f * a;

    const float kappa = PhysicsMath::Clamp(std::fabs(s.mSlipRatio), 0.0f, 0.999999f);
    const float sa = std::sin(s.mSlipAngle);
    const float ca = std::cos(s.mSlipAngle);
    const float t = ca != 0.0f ? sa / ca : 3.402823e38f;

    const float length = 0.0768f * bSqrt(a * a) / (s.mPatchWidth * (5.0f + s.mPressure));
    if (carried < 0.0f) carried = 0.0f;
    if (carried > 1.2f * a) carried = 0.8f * a;
    // Force carried from the last tick shortens the patch: with relaxation 0.5 and carried at 0.4
    // of a, lambda is 0.8 of length.
    const float lambda = length * (1.0f - s.mRelaxation * carried / a);

    float cAlpha = 0.0f;
    float cKappa = 0.0f;
    if (length != 0.0f) {
        const float ll = length * length;
        // Stiffness is quadratic in load: the slope terms cancel when a equals mCorneringLoad,
        // leaving only the base.
        cAlpha = 2.0f / ll *
                 (s.mCorneringSlope * a + s.mCorneringBase - a * a * s.mCorneringSlope / s.mCorneringLoad);
        cKappa = s.mLongStiffness * a * 2.0f / ll;
    }

    const float G = s.mGrip * s.mSurfaceGrip;
    float slide = 0.0f;
    if (G != 0.0f) {
        float q = 1.0f - std::fabs(s.mSlipRatio);
        // Full slip would make the divisor zero.
        if (std::fabs(q) < 1e-20f) q = 1e-20f;
        const float kq = kappa / q;
        const float sigma = bSqrt(t * t * cAlpha * cAlpha + kq * kq * cKappa * cKappa);
        slide = lambda * kPi * lambda / (8.0f * G * a) * sigma;
    }

    const float B = s.mCurveCubic;
    const float s2 = slide * slide;
    const float s3 = s2 * slide;
    // Zero without slide. With a positive cubic term it tends to 1 for large slides, since that
    // term leads above and below.
    const float mu = (1.273239f * slide + B * s3 + s.mCurveQuad * s2) /
                     (1.0f + s.mCurveLinearDen * slide + B * s3 + s.mCurveQuadDen * s2);

    const float rho = std::sqrt(sa * sa + ca * ca * kappa * kappa);
    // Blends the stiffnesses by total slip: purely longitudinal at rho 0, purely cornering at rho
    // 1.
    const float cs = rho * (cAlpha - cKappa) + cKappa;
    const float F = G * (1.0f - s.mGripLoss * rho);
    const float delta = std::sqrt(t * t * cAlpha * cAlpha + kappa * kappa * cs * cs);

    float fx = 0.0f;
    if (kappa != 0.0f) {
        fx = (std::fabs(delta) > 1e-6f ? kappa * mu * cs / delta : 0.0f) + 0.2f * sa * kappa;
        // kappa is a magnitude, so the direction of the slip is restored here.
        if (!(s.mSlipRatio > 0.0f)) fx = -fx;
    }
    float fy = 0.0f;
    if ((std::fabs(s.mSlipAngle) > 1e-6f || std::fabs(s.mCamber) > 1e-6f) && delta != 0.0f)
        fy = t * -mu * cAlpha / delta;
    fy -= 0.2f * s.mCamber;

    // Scaled by the reference load, unlike the two forces, because the next call compares it with
    // that load.
    r.mCarried = F * fx * a;
    r.mLongForce = s.mLoad * F * fx;
    r.mLatForce = s.mLoad * F * fy;

    // A slow slide cannot be reversed by more than a quarter of the car's
    // lateral motion within one tick.
    if (std::fabs(s.mLateralSpeed) < 0.5f && std::fabs(s.mDT) > 1e-6f) {
        // At 0.1 m/s, 1,300 kg and 1/60 s the limit is 1,950 N. With no lateral speed it is zero,
        // which removes the camber force as well.
        const float limit = std::fabs(0.25f * s.mMass * s.mLateralSpeed / s.mDT);
        r.mLatForce = PhysicsMath::Clamp(r.mLatForce, -limit, limit);
    }
}

float TirePatch::GetLongGripForSlipRatioAndSlipAngle(const State& s) {
    // Guards the division by load below.
    if (s.mLoad <= 0.0f) return 0.0f;
    Result r;
    Compute(s, r);
    return r.mLongForce / s.mLoad;
}

void Tire::InitState(State& s) {
    std::memset(&s, 0, sizeof s);
    // Gear 1 is the value for which Compute skips the engine's spin limit.
    s.mGear = 1;
}

void Tire::InitResultState(Result& r) { std::memset(&r, 0, sizeof r); }

float Tire::ComputeTorqueRatio(float torque, float maxTorque) {
    // maxTorque must not be zero; Compute floors it at 1e-6 before calling.
    return PhysicsMath::Clamp(torque / maxTorque, -3.0f, 3.0f);
}

void Tire::Compute(const State& s, const TirePatch::State& patchIn, Result& r, TirePatch::State* out) {
    InitResultState(r);
    const float w = s.mAngularVelocity;
    // Brake torques oppose the spin (negative unless the wheel spins backwards).
    const float against = w < 0.0f ? 1.0f : -1.0f;

    // Without ground load the wheel gets no tyre force, and the fields not set here stay zero from
    // the reset above. A load of exactly zero takes the full path.
    if (s.mLoad < 0.0f) {
        r.mBrakeTorque = against * (s.mHandBrakeInput * s.mHandBrakeTorque) + against * (s.mBrakeInput * s.mBrakeTorque);
        r.mAngularVelocity = w + s.mDriveTorque / 10.0f * s.mDT;
        if (out) *out = patchIn;
        return;
    }

    const float vF = PhysicsMath::Dot(s.mVelocity, s.mHeading);
    const float vL = PhysicsMath::Dot(s.mVelocity, s.mLateral);
    float slipAngle = 0.0f;
    // The absolute forward speed keeps the angle within a quarter turn either way, also in
    // reverse. At rest the direction means nothing and the angle stays 0.
    if (std::sqrt(vF * vF + vL * vL) > 1e-6f) slipAngle = std::atan2(vL, std::fabs(vF));
    if (s.mSpeed < 0.5f) slipAngle = PhysicsMath::Clamp(slipAngle, -0.1f, 0.1f);

    // Grip query: what the patch gives at the slip ratio of a unit torque ratio.
    TirePatch::State patch = patchIn;
    // This copy serves twice: the final force calculation reuses it with a new slip ratio, so what
    // is set here must suit both.
    patch.mSlipAngle = slipAngle;
    patch.mSlipRatio = kSlipAtUnitRatio;
    patch.mCamber = s.mCamber;
    patch.mLoad = s.mLoad;
    patch.mLateralSpeed = vL;
    patch.mDT = s.mDT;
    patch.mSpeed = s.mSpeed;
    patch.mSurfaceGrip = s.mSurfaceGrip;
    patch.mGrip = s.mGrip;
    float grip = TirePatch::GetLongGripForSlipRatioAndSlipAngle(patch);
    // An unusable answer, or one above the tyre's own grip, falls back to that grip.
    if (grip < 1e-6f || grip > s.mGrip) grip = s.mGrip;
    float maxTorque = s.mRadius * s.mLoad * grip;
    if (maxTorque < 1e-6f) maxTorque = 1e-6f;

    float drive = s.mDriveTorque;
    float engineBraking = s.mEngineBrakingTorque;
    if (std::fabs(drive) > 1e-6f) {
        const float rise = std::sin(std::fabs(s.mSlope));
        if (s.mSlope > 0.0f) {
            maxTorque = maxTorque * (1.0f + 0.35f * rise);
        } else if (s.mSlope < 0.0f) {
            maxTorque = maxTorque / (1.0f + rise);
        }
    }

    float brake = s.mBrakeInput * s.mBrakeTorque;
    float handBrake = s.mHandBrakeInput * s.mHandBrakeTorque;
    // Brake torques are still unsigned magnitudes here, which the comparison relies on; they get
    // their direction in the branches below.
    const bool holding = std::fabs(vF) < 1.0f && std::fabs(brake + handBrake) > std::fabs(drive - engineBraking);
    if (holding) {
        // Nearly stopped and braking harder than driving: the brakes hold the car.
        brake = -s.mBrakeInput * s.mLoad * vF / s.mRadius;
        // Proportional to speed and against it, so the torque fades out as the car stops.
        handBrake = -s.mHandBrakeInput * s.mLoad * vF / s.mRadius;
        drive = 0.0f;
        engineBraking = 0.0f;
    } else {
        brake = against * std::fabs(brake);
        handBrake = against * std::fabs(handBrake);
    }

    // Brake control: a light pedal cannot lock the wheel.
    const float linearMax = Tweak_BrakeControlBrakeInputLinearMax;
    float q = brake / maxTorque;
    // A pedal of 0.67 gives a limit of 0.35 + 0.65 x 0.5 = 0.675 of the maximum torque; from
    // linearMax up this step does not apply.
    if (q < -0.35f && s.mBrakeInput > 1e-6f && s.mBrakeInput < linearMax) {
        const float limit =
            0.35f + 0.65f * PhysicsMath::Clamp((s.mBrakeInput - 0.35f) / (linearMax - 0.35f), 0.0f, 1.0f);
        if (q < -limit) q = -limit;
        // Leaves room for engine braking: with a maximum of 1,000, 200 of engine braking and q at
        // -0.675, the brake becomes -540.
        brake = q * PhysicsMath::Clamp(maxTorque - std::fabs(engineBraking), 0.0f, maxTorque);
    }

    // The anti-lock system holds the wheel's whole braking at its limit, the
    // engine's braking (which the drive torque carries) within it, so it must
    // also judge the wheel by the whole: judged by the brake alone, a driven
    // wheel under a firm pedal slipped past the limit it holds under a harder
    // one. Without a brake applied it does nothing.
    const float engineShare = brake < 0.0f ? -std::fabs(engineBraking) : brake > 0.0f ? std::fabs(engineBraking) : 0.0f;
    // The handbrake is added outside the anti-lock limit.
    float brakeOut = handBrake;
    AntiBrakeLockSystem::State absIn{maxTorque, (brake + engineShare) / maxTorque, s.mAntiLockLevel, s.mSpeed};
    AntiBrakeLockSystem::Result abs{};
    AntiBrakeLockSystem::Compute(absIn, abs);
    if (abs.mActive) {
        // The engine's part arrives through the drive torque, so a limit of 900 with 200 of engine
        // braking leaves 700 for the brake.
        float held = abs.mLimitedTorque - std::fabs(engineBraking);
        if (held < 0.0f) held = 0.0f;
        brakeOut += brake <= 0.0f ? -held : held;
        r.mAntiLock = 1.0f;
    } else {
        brakeOut += brake;
    }

    // Rolling resistance starts above 30 rad/s and stops growing at 120.
    const float roll = PhysicsMath::Clamp(std::fabs(w) - 30.0f, 0.0f, 90.0f);
    brakeOut += -0.003f * roll * TireSign(w) * s.mSurfaceRoll * s.mLoad;

    float torque = drive + brakeOut;
    if (s.mLaunch > 1e-6f && torque < maxTorque) torque = torque * (1.0f + 0.1f * s.mLaunch);
    float ratio = ComputeTorqueRatio(torque, maxTorque);

    const float p = s.mSlipCurveShape;
    bool capped = false;
    float cap = s.mThrottleSpinCap;
    if (s.mGas > 1e-6f) {
        // Runs from 7 degrees at rest to 15 at 40 m/s; 20 m/s gives 11.
        const float threshold = (7.0f + 8.0f * PhysicsMath::Clamp(s.mSpeed / 40.0f, 0.0f, 1.0f)) * kDegToRad;
        const bool drift = s.mDriverStyle == 2;
        if (!drift || std::fabs(s.mBodySlipAngle) < threshold) {
            // Up to 9 m/s the cap rises to the present ratio and so does not bind; at 12 m/s it
            // goes half way, and from 15 m/s it is unchanged.
            if (drift && s.mGas > 0.9f)
                cap += (std::fabs(ratio) - cap) *
                       (1.0f - PhysicsMath::Clamp((std::fabs(s.mSpeed) - 9.0f) / 6.0f, 0.0f, 1.0f));
            // A kick of 0.5 with cap 1 and ratio 2 lifts the cap to 1.5.
            if (s.mClutchKickSpin > 1e-6f && std::fabs(ratio) > cap) cap += s.mClutchKickSpin * (std::fabs(ratio) - cap);
            ratio = ratio < cap ? ratio : cap;
            if (ratio < -3.0f) ratio = -3.0f;
            // Set even if the ratio was under the cap, because the slip may be recomputed below
            // and must then meet the same cap.
            capped = true;
        }
        if (s.mMaxTorqueRatio > 0.0f && ratio > s.mMaxTorqueRatio) ratio = s.mMaxTorqueRatio;
    }

    float kappa = TirePatch::GetSlipRatioFromTorqueRatio(ratio, p, kSlipAtUnitRatio, kSlipKnee);
    const float d = drive - engineBraking;
    const bool braking = std::fabs(engineBraking + brakeOut) > std::fabs(d);
    // With maxTorque at its floor even a tiny torque reads as a large ratio, so the slip is held
    // to 5 percent.
    if (std::fabs(brakeOut) + std::fabs(d) < 1e-6f) kappa = PhysicsMath::Clamp(kappa, -0.05f, 0.05f);

    float target;
    bool recompute = false;
    if (std::fabs(d) > 0.1f && s.mGas >= 0.7f && s.mGear == 2 && !braking) {
        // First-gear launch: spin up from standing, blending into rolling speed by 5 m/s.
        float k = PhysicsMath::Clamp(vF / 5.0f, 0.0f, 1.0f);
        // Rolling against the drive counts as standing, so the target follows the drive's
        // direction.
        if ((d > 0.0f && vF < 0.0f) || (d < 0.0f && vF > 0.0f)) k = 0.0f;
        // From rest, ratio 1, slip 0.15 and a 0.33 m radius give 15 / 0.2805 = 53 rad/s.
        target = (15.0f * ratio * (1.0f - k) + k * vF) / (s.mRadius * (1.0f - kappa));
        recompute = true;
    } else if (braking) {
        // Braking puts the wheel below rolling speed: 20 m/s at slip 0.15 and 0.33 m gives 51.5
        // rad/s, against 71.3 in the driving case below.
        target = vF * (1.0f - std::fabs(kappa)) / s.mRadius;
    } else {
        target = vF / (s.mRadius * (1.0f - std::fabs(kappa)));
    }

    const float m = s.mMaxAngularVelocity;
    // The sign of m gives the direction it limits, and a value near zero means no limit.
    if (s.mClutchEngaged && s.mGear != 1 && ((m > 1e-6f && target > m) || (m < -1e-6f && target < m))) {
        target = m;
        recompute = true;
    }
    // The target no longer follows from kappa, so the slip is derived back from it to keep force
    // and spin in step.
    if (recompute) {
        const float u = target * s.mRadius;
        if (u == 0.0f && vF == 0.0f) {
            kappa = 0.0f; // neither wheel nor ground moves: no slip (not 0 / 0)
        } else if (m > 1e-6f) {
            // Divides by the faster of the two when rolling forward: wheel 17 and ground 20 m/s
            // give -0.15, the reverse gives 0.15.
            kappa = u < vF ? PhysicsMath::Clamp(u / vF - 1.0f, -1.0f, 0.99f)
                           : PhysicsMath::Clamp(1.0f - vF / u, -1.0f, 0.99f);
        } else if (m < -1e-6f) {
            kappa = u > vF ? PhysicsMath::Clamp(u / vF - 1.0f, -1.0f, 0.99f)
                           : PhysicsMath::Clamp(1.0f - vF / u, -1.0f, 0.99f);
            kappa *= TireSign(ratio);
        }
    }
    if (capped) {
        const float capSlip = TirePatch::GetSlipRatioFromTorqueRatio(cap, p, kSlipAtUnitRatio, kSlipKnee);
        if (kappa > capSlip) kappa = capSlip;
        if (kappa < -0.999999f) kappa = -0.999999f;
    }

    // Just inside a right angle, so the patch's cosine stays above zero.
    patch.mSlipAngle = PhysicsMath::Clamp(slipAngle, -1.57077f, 1.57077f);
    patch.mSlipRatio = kappa;
    patch.mLateralSpeed = vL;
    patch.mCarried = s.mCarried;
    // Applied after maxTorque was found, so the launch raises the force without changing the
    // torque ratio.
    if (std::fabs(s.mLaunch) > 1e-6f) patch.mGrip = patch.mGrip * (1.0f + 0.2f * s.mLaunch);
    TirePatch::Result forces;
    TirePatch::Compute(patch, forces);
    // A holding brake grips like a locked wheel at rest: it can take away at
    // most this tyre's quarter of the car's forward motion within one tick,
    // never throw the car back past standstill.
    if (holding && std::fabs(s.mDT) > 1e-6f) {
        // At 0.5 m/s, 1,300 kg and 1/60 s this allows 9,750 N, and nothing once the car stands.
        const float limit = std::fabs(0.25f * s.mMass * vF / s.mDT);
        forces.mLongForce = PhysicsMath::Clamp(forces.mLongForce, -limit, limit);
    }

    float spin = w;
    if (s.mDT > 0.0f) {
        float accel = (target - w) / s.mDT;
        // At 1/60 s the spin can drop by 2.5 rad/s or rise by 1.67 per tick, unless mAnimating
        // lets it jump to the target.
        if (!s.mAnimating) accel = PhysicsMath::Clamp(accel, -150.0f, 100.0f);
        spin = w + accel * s.mDT;
    }
    const float slip = spin * s.mRadius - vF;
    float slipRatio = 0.0f;
    // Measured against ground speed, so unlike kappa it can pass 1. It is zero only by rule when
    // wheel and car are both nearly at rest, where the quotient would be noise.
    if (!(std::fabs(spin) < 0.7f && std::fabs(vF) < 0.3f)) slipRatio = PhysicsMath::Clamp(slip / vF, -5.0f, 5.0f);

    r.mAngularVelocity = spin;
    r.mLongForce = forces.mLongForce;
    r.mLatForce = forces.mLatForce;
    r.mTorqueRatio = ratio;
    r.mSlipRatio = slipRatio;
    r.mMaxTorque = maxTorque;
    r.mSlip = slip;
    r.mSlipAngle = slipAngle;
    r.mForwardSpeed = vF;
    r.mLateralSpeed = vL;
    r.mBrakeTorque = brakeOut;
    r.mCarried = forces.mCarried;
    // Hands back the patch as used for the forces, including any launch grip; out may be null.
    if (out) *out = patch;
}

} // namespace Physics::Core
