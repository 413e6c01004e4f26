// Stability management, anti-lock brakes and the throttle models.
#include "physics/chassis/driver_aids.h"

#include "foundation/math/umath.h"

#include <cmath>

namespace Physics::Core {

namespace {

// The stored levels may lie outside 0..3 (they come from data and settings);
// the tables are read with the level clamped.
int TableLevel(int level) { return level < 0 ? 0 : (level > 3 ? 3 : level); }

// The tables are indexed by the clamped level. Entry 0 is a placeholder, because both Compute
// methods treat level 0 as off before using a value.
constexpr float overSteerESCFrontBrake[4] = {0.0f, 0.4f, 0.5f, 0.85f};
constexpr float overSteerESCRearBrake[4] = {0.0f, 0.75f, 0.8f, 0.6f};
// The yaw limits fall as the level rises, so a higher level steps in earlier. This row applies
// while accelerating, the next one otherwise.
constexpr float overSteerESCMaxAccAtAccel[4] = {0.0f, 0.85f, 0.65f, 0.45f};
constexpr float overSteerESCMaxAcc[4] = {0.0f, 0.75f, 0.55f, 0.35f};

constexpr float kAbsThreshold[4] = {0.0f, 0.98f, 0.84f, 0.68f};
constexpr float kAbsUpper[4] = {0.0f, 1.02f, 0.88f, 0.72f};

constexpr float kFullLock = 0.95f;
constexpr float kFullLockWait = 0.7f; // s of full lock before understeer help

} // namespace

void StabilityManagement::Compute(const State& s, Result& r) {
    // The result is reset before the early return, so a caller never sees brakes or a drive split
    // from an earlier call.
    r = Result{};
    const int level = TableLevel(s.mLevel);
    // The factor 3.6 turns m/s into km/h, so nothing happens up to 40 km/h. The test also keeps
    // mSpeed above zero for the division below.
    if (level == 0 || 3.6f * s.mSpeed <= 40.0f || std::fabs(s.mSlipAngle) <= 0.0001f) return;

    const float slip = std::fabs(s.mSlipAngle);
    const float lateral = std::sin(slip) * std::fabs(s.mAcceleration) / (s.mSpeed * std::cos(slip));
    // Only the limit without acceleration is lowered by the lateral term. At level 2, slip 0.1,
    // acceleration -5 and 20 m/s that term is 0.025, giving 0.525; while accelerating the limit is
    // a flat 0.65.
    const float yawLimit =
        s.mAcceleration > 0.0f ? overSteerESCMaxAccAtAccel[level] : overSteerESCMaxAcc[level] - lateral;
    const float understeerLimit = 0.4f - lateral;
    const float yaw = std::fabs(s.mYawRate);
    const bool fullLock = std::fabs(s.mSteering) > kFullLock;

    if (yaw >= yawLimit) {
        // Indices 0 and 1 are the front wheels, 2 and 3 the rear ones on the same sides. A
        // positive yaw rate therefore brakes wheels 0 and 2.
        const int side = s.mYawRate > 0.0f ? 0 : 1; // brake the outside of the slide
        r.mBrake[side] = overSteerESCFrontBrake[level];
        r.mBrake[2 + side] = overSteerESCRearBrake[level];
        r.mActive = true;
    } else if (fullLock && level > 1 && yaw < understeerLimit && s.mFullLockTime > kFullLockWait) {
        const bool frontDrive = s.mFrontDrive >= 1.0f;
        // Right lock (positive): drive goes to a left wheel, a right wheel brakes; left lock mirrors it.
        const int inside = s.mSteering > 0.0f ? 0 : 1;
        const int outside = 1 - inside;
        // With pure front drive the brake goes to a rear wheel and the drive to a front one;
        // otherwise the axles swap roles. The drive is shifted at level 3 only, while level 2 just
        // brakes.
        if (frontDrive) {
            r.mBrake[2 + outside] = 0.85f;
            if (level == 3) r.mDriveSplit[inside] = 1.0f;
        } else {
            r.mBrake[outside] = 0.5f;
            if (level == 3) r.mDriveSplit[2 + inside] = 1.0f;
        }
        r.mActive = true;
    }
    // The timer lives in the result, so the 0.7 s wait builds up only if the caller passes it back
    // in the next State. Leaving full lock restarts it from 0.
    r.mFullLockTime = fullLock ? s.mFullLockTime + s.mDT : 0.0f;
}

void AntiBrakeLockSystem::Compute(const State& s, Result& r) {
    const int level = TableLevel(s.mLevel);
    // The ratio is negative here, so level 2 acts below -0.84. At 0.2 m/s or less the aid stays
    // out.
    if (level != 0 && s.mBrakeRatio < -kAbsThreshold[level] && s.mSpeed > 0.2f) {
        r.mActive = true;
        // The limit is the maximum torque times the midpoint of the two table values: 0.86 of it
        // at level 2.
        r.mLimitedTorque = 0.5f * s.mMaxTorque * (kAbsUpper[level] + kAbsThreshold[level]);
        return;
    }
    r.mActive = false;
    r.mLimitedTorque = 0.0f;
}

Throttle::Throttle() : mHistory{Average(5), Average(5), Average(5)} {}
Throttle::~Throttle() = default;

float ThrottleRacing::CalcThrottle(const ThrottleInputs& in, float, bool) { return in.mThrottle; }

float ThrottleDrag::CalcThrottle(const ThrottleInputs& in, float, bool) { return in.mThrottle; }

float ThrottleDrift::CalcThrottle(const ThrottleInputs& in, float, bool) {
    float throttle = in.mThrottle;
    if (in.mEngineTimer < 0.2f && in.mGear > 2) {
        // The floor under the throttle rises with speed: at 5 m/s k is 0.5 and a throttle of 0.4
        // becomes 0.5 x 0.4 + 0.5 = 0.7. From 10 m/s on it is full throttle.
        const float k = UMath::Clamp(in.mSpeed / 10.0f, 0.0f, 1.0f);
        const float pushed = (1.0f - k) * throttle + k;
        throttle = throttle > pushed ? throttle : pushed;
    }
    return throttle;
}

} // namespace Physics::Core
