// The drift model: lock and counter-steer rules of the drift discipline, the
// drift state machine and the regulator that holds a slide along the road.
#include "physics/chassis/steering_drift.h"

#include "physics/chassis/chassis_internal.h"
#include "sim/attrib/gen_table_data.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the driver's input into a wheel angle in degrees, using a 75 degree lock while the car
// slides. Update first works out the lock, which also decides whether the driver is
// counter-steering; that flag then picks the branch within modes 0, 2 and 3. Some branches pass
// their angle through the drift assist, a four-state machine that mixes in the regulator while a
// slide lasts. The regulator compares the slip angle with a target read from the road and records
// an error on each call, so its result depends on the calls before it.
constexpr float kIntegralTimeConstant = 30.0f;
constexpr float kRecoveryTime = 0.2f; // s over which the regulator's share fades out
using ChassisInternal::kRadToDeg;

// y component of a x b (y is up).
float CrossY(const UMath::Vector3& a, const UMath::Vector3& b) { return a.z * b.x - a.x * b.z; }

// a / |a|, or a itself when it is too short to normalise.
UMath::Vector3 UnitOrSelf(const UMath::Vector3& a) {
    const float sq = PhysicsMath::Dot(a, a);
    if (sq <= 5e-11f) return a;
    const float l = std::sqrt(sq);
    return {a.x / l, a.y / l, a.z / l};
}

} // namespace

SteeringDrift::SteeringDrift() : mError(5, 5, 5) { SteeringDrift::Reset(); }

// The base resets first, so that the type and state set after it stand. The regulator's error
// history and the road link are left alone, so a slide after a reset still sees old errors.
void SteeringDrift::Reset() {
    SteeringHuman::Reset();
    mSteeringType = kDrift;
    mDriftState = kNoDrift;
    mRecoveryTimer = 0.0f;
}

float SteeringDrift::CalculateMaxSteering(const HumanSteeringInputs& in) {
    const SteeringTuning& t = *mTuning;
    float m = BaseMaxSteering(in);
    const float toe = t.mRearToe.At(in.mRired);
    const float right = in.mSlipAngleRR - toe;
    const float left = in.mSlipAngleRL + toe;
    const float mn = t.mCounterSteerMin.At(in.mRired);
    const float md = t.mCounterSteerMed.At(in.mRired);
    const float mx = t.mCounterSteerMax.At(in.mRired);
    const float offGas = t.mCounterSteerOffGas.At(in.mRired);

    // A counted slide is above 10 degrees, so -1 can stand for "not counter-steering". Input and
    // slide must share a sign: steering right reads the right rear wheel only.
    float a = -1.0f;
    if (in.mSteering > 0.0f && right > 10.0f && in.mRired > 1.0f)
        a = right;
    else if (in.mSteering < 0.0f && left < -10.0f && in.mRired > 1.0f)
        a = -left;
    if (a < 0.0f) {
        mCounterSteering = 0;
    } else {
        mCounterSteering = 1;
        m = std::max(t.mCounterSteerLimit, a);
        // The strength climbs from min at 10 degrees to medium at 20, holds to 40 and reaches max
        // at 60, without a jump at the joins. With medium 1 and max 2, a slide of 45 gives u =
        // 0.25 and k = 1.25.
        float k;
        if (a > 40.0f) {
            const float u = ChassisInternal::SteerClamp((a - 40.0f) / 20.0f, 0.0f, 1.0f);
            k = mx * u + md * (1.0f - u);
        } else if (a < 20.0f) {
            const float u = ChassisInternal::SteerClamp((a - 10.0f) / 10.0f, 0.0f, 1.0f);
            k = md * u + mn * (1.0f - u);
        } else {
            k = md;
        }
        // A positive off-gas value widens the lock as the gas is lifted, unless the hand brake is
        // pulled. With k = 1, gas 0.5 and off-gas 0.4 the factor is 1.2, so 30 degrees become 36.
        m *= k + (1.0f - std::max(in.mGas, in.mHandBrake)) * offGas;
    }
    m = std::min(m, 75.0f);
    mMaxSteering = m;
    return m;
}

// Ranges are fractions of a full turn: 0.2083335 is 75 / 360 and 0.1250001 is 45 / 360. It reports
// the flag and lock left by the last CalculateMaxSteering.
bool SteeringDrift::CalcFFBSteeringState(FFBSteeringState& s) const {
    s.mCounterSteering = mCounterSteering;
    s.mOutput = mOutput;
    if (mCounterSteering) {
        s.mSteeringRange = 75.0f * mInverseRemapCurve.GetValue(0.7f * mMaxSteering / 75.0f) / 360.0f;
        s.mFullLock = 0.2083335f;
    } else {
        s.mSteeringRange = mMaxSteering / 360.0f;
        s.mFullLock = 0.1250001f;
    }
    return true;
}

void SteeringDrift::Update(const HumanSteeringInputs& in, float dT) {
    if (!mTuning) return;
    const float prev = BeginUpdate(dT);
    const float s = ChassisInternal::SteerSign(in.mSteering);
    const float m = CalculateMaxSteering(in);
    const float level = float(in.mDriftAssistLevel);

    // The counter-steer remap over the 75 degree lock.
    const float c = s * mRemapCurve.GetValue(std::fabs(in.mSteering));
    const float a = 75.0f * c;
    const float b = m * s;
    const float d = std::fabs(b / 75.0f) - std::fabs(c);
    // The further the lock and the remapped input lie apart, the more the input counts. With m =
    // 60 and |c| = 0.5, d = 0.3 and t = 0.09 / 0.3 = 0.3, giving 0.3 x 37.5 + 0.7 x 60 = 53.25.
    const float t = ChassisInternal::SteerClamp(d * d / (d > 0.0f ? 0.3f : 4.0f), 0.0f, 1.0f);
    const float remapped = t * a + (1.0f - t) * b;

    float angle = 0.0f;
    switch (in.mMode) {
    case 2:
        if (mCounterSteering) {
            // The blend can pass the lock: m = 45 with c = 1 gives 46.2. With gas that goes on to
            // the assist, without gas it is held at m.
            angle = in.mGas <= 1e-6f ? ChassisInternal::SteerClamp(remapped, -m, m) : remapped;
            angle = AIHelpedSteering(in, angle, level);
        } else {
            angle = 45.0f * s * mInputCurve.GetValue(std::fabs(in.mSteering));
        }
        break;
    case 1: angle = ChassisInternal::SteerClamp(in.mSteering * m, -75.0f, 75.0f); break;
    case 3:
        if (mCounterSteering)
            angle = AIHelpedSteering(in, ChassisInternal::SteerClamp(remapped, -m, m), level);
        else
            angle = s * mInputCurve.GetValue(std::fabs(in.mSteering)) * m;
        break;
    default: {
        const float r = mTuning->mAISteeringRange.At(in.mRired);
        if (in.mMode == 0 && SteeringSettings::SteeringLimitRired) {
            const float x = mCounterSteering
                                ? in.mSteering
                                : s * TableValue(std::fabs(in.mSteering), SteeringTables::kDriftInput);
            float target = ChassisInternal::SteerClamp(r * m * x, -75.0f, 75.0f);
            target = AIHelpedSteering(in, target, level);
            const float w = CalculateSteeringRired(in);
            // A target inside the dead zone may drop straight to 0, past the rate limit below, if
            // the setting asks for it or the car is slow enough.
            if (std::fabs(target) <= SteeringSettings::SteeringDeadZoneAngle &&
                (SteeringSettings::Tweak_SteeringInstantaneousAlignmentWhenNoSteeringInput ||
                 in.mRired <= SteeringSettings::Tweak_SteeringInstantaneousAlignmentBelowRired))
                angle = 0.0f;
            else
                angle = ChassisInternal::SteerClamp(target, prev - w * dT, prev + w * dT);
        } else {
            angle = ChassisInternal::SteerClamp(r * in.mSteering * m, -75.0f, 75.0f);
        }
        break;
    }
    }
    FinishUpdate(in, angle);
}

// Takes at most one state step per call. The first two calls of a slide leave the regulator out;
// blending starts with the third.
float SteeringDrift::AIHelpedSteering(const HumanSteeringInputs& in, float angle, float level) {
    const float slip = std::fabs(360.0f * in.mSlipAngle);
    // The model's share: 1 at level 0, falling to 0.5 at level 10 and above.
    const float w = 1.0f - 0.5f * ChassisInternal::SteerClamp(level / 10.0f, 0.0f, 1.0f);
    const bool gas = in.mGas > 1e-6f;
    switch (mDriftState) {
    case kNoDrift:
        if (mCounterSteering && slip > 10.0f && gas) mDriftState = kDriftStarting;
        break;
    case kDriftStarting:
        mDriftState = kDrifting;
        break;
    case kDrifting: {
        const float p = PIDCalcSteeringDirection(in);
        angle = (1.0f - w) * p + w * angle;
        if (slip < 10.0f || in.mGas < 1e-6f) {
            mDriftState = kDriftEnding;
            mRecoveryTimer = 0.0f;
        }
        break;
    }
    case kDriftEnding: {
        const float p = PIDCalcSteeringDirection(in);
        const float h = (1.0f - w) * p + w * angle;
        const float u = ChassisInternal::SteerClamp(mRecoveryTimer / kRecoveryTime, 0.0f, 1.0f);
        // The timer grows after it is used, so recovery starts at u = 0. Steps of 0.05 s give 0,
        // 0.25, 0.5, 0.75 and 1.
        angle = (1.0f - u) * h + u * angle;
        mRecoveryTimer += in.mDeltaT;
        if (gas && slip > 10.0f)
            mDriftState = kDrifting;
        else if (mRecoveryTimer > kRecoveryTime)
            mDriftState = kNoDrift;
        break;
    }
    default:
        break;
    }
    // The assist may not steer against the driver: a blend of -20 under a right input gives 0.
    if (in.mSteering > 0.0f) return ChassisInternal::SteerClamp(angle, 0.0f, 75.0f);
    if (in.mSteering < 0.0f) return ChassisInternal::SteerClamp(angle, -75.0f, 0.0f);
    return 0.0f;
}

// The result is not an angle but the chord between the two directions, 2 sin(half the angle) on
// level ground: about 1.41 at a right angle and 2 when driving the opposite way.
float SteeringDrift::CalcVelocityToRoadNetworkAngle(const HumanSteeringInputs& in, UMath::Vector3& roadDirection,
                                                    bool* readable) const {
    // Mended: the trail must hold the two cookies past the current one; a
    // shorter (or missing) trail reads as the road running straight ahead
    // instead of reaching past the trail's end.
    const int k = mRoad ? mRoad->GetCookieIndex() : 0;
    // The highest index read below is k + 3, which needs k + 4 cookies.
    const bool ok = mRoad && k >= 0 && mRoad->GetCookieCount() >= k + 4;
    if (readable) *readable = ok;
    if (!ok) {
        roadDirection = in.mForwardVector;
        return 0.0f;
    }
    const UMath::Vector3 p1 = mRoad->NthOldest(k + 2).mPosition;
    const UMath::Vector3 p2 = mRoad->NthOldest(k + 3).mPosition;
    const UMath::Vector3 dv = UnitOrSelf({p2.x - p1.x, p2.y - p1.y, p2.z - p1.z});
    const UMath::Vector3 vv = UnitOrSelf(in.mWorldVelocity);
    roadDirection = dv;
    const UMath::Vector3 df{dv.x, 0.0f, dv.z};
    const UMath::Vector3 vf{vv.x, 0.0f, vv.z};
    const UMath::Vector3 diff{df.x - vf.x, 0.0f, df.z - vf.z};
    const float r = std::sqrt(PhysicsMath::Dot(diff, diff));
    return CrossY(df, vf) > 0.0f ? -r : r;
}

float SteeringDrift::PIDCalcSteeringDirection(const HumanSteeringInputs& in) {
    UMath::Vector3 road;
    bool readable = false;
    const float r = CalcVelocityToRoadNetworkAngle(in, road, &readable);

    const UMath::Vector3& fwd = in.mForwardVector;
    // Rounding can push the dot product of two unit vectors past 1, where acos gives NaN, hence
    // the clamp.
    const float eh = std::acos(ChassisInternal::SteerClamp(PhysicsMath::Dot(fwd, road), -1.0f, 1.0f)) * kRadToDeg *
                     (CrossY(fwd, road) > 0.0f ? 1.0f : -1.0f);

    const float kappa = mRoad ? mRoad->GetRoadCurvature() : 0.0f;
    float target = 35.0f;
    if (readable) {
        if ((in.mSteering < 0.0f && in.mSlipAngle < 0.0f && kappa <= 0.0f) ||
            (in.mSteering > 0.0f && in.mSlipAngle > 0.0f && kappa >= 0.0f)) {
            // A negative target puts the goal beyond zero slip: a slip of 18 gives e = 28 in a
            // bend, against 10 on a straight.
            target = kappa == 0.0f ? 8.0f : -10.0f;
        } else {
            const IDriftRoad::Cookie cookie = mRoad->NthOldest(mRoad->GetCookieIndex());
            // Both ends take the cookie's height, so the gate is level and the car's height drops
            // out of the dot products.
            const UMath::Vector3 pa{cookie.mLeft.x, cookie.mPosition.y, cookie.mLeft.z};
            const UMath::Vector3 pb{cookie.mRight.x, cookie.mPosition.y, cookie.mRight.z};
            const UMath::Vector3 p = mRoad->GetCarPosition();
            const UMath::Vector3 ap{p.x - pa.x, p.y - pa.y, p.z - pa.z};
            const UMath::Vector3 bp{p.x - pb.x, p.y - pb.y, p.z - pb.z};
            const UMath::Vector3 ab{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
            const UMath::Vector3 ba{-ab.x, -ab.y, -ab.z};
            // Each dot product is the distance along the gate times its width: for a gate 10 wide,
            // -10 is reached 1 beyond the end.
            if ((kappa < 0.0f && PhysicsMath::Dot(ap, ab) < -10.0f) ||
                (kappa > 0.0f && PhysicsMath::Dot(bp, ba) < -10.0f))
                target = 25.0f;
        }
    }

    const float slip = 360.0f * in.mSlipAngle;
    const float e = in.mSlipAngle > 0.0f ? slip - target : slip + target;
    const float x = 1.1f * e + 15.0f * r;
    // Recorded before the terms are read, so the integral and derivative include this call's
    // error.
    mError.Record(x, in.mDeltaT, false, false);
    const Average& integral = mError.GetIntegral();
    const float dtSum = mError.GetDeltaTime().GetSum();
    // A zero step sum (a paused tick) has no integral rate: the term is left out
    // rather than dividing by zero.
    const float i = integral.GetCount() > 0 && dtSum > 0.0f
                        ? integral.GetSum() * float(integral.GetCount()) / (kIntegralTimeConstant * dtSum)
                        : 0.0f;
    const float dTerm = mError.GetDerivative().GetAverage();
    return x + 0.5f * i + 0.5f * dTerm + 0.33f * (1.2f * slip + 0.8f * eh);
}
