// The simplified dynometer. Forces are in newtons, torque figures from the
// data in ft·lbf (1.3558 N m each), speeds in m/s unless a name says mph.
#include "physics/performance/simplified_dynometer.h"
#include "physics/physics_math.h"

#include "physics/engine/engine_format.h"

#include <algorithm>
#include <cmath>

namespace Physics::Core {

namespace {

constexpr float kFtLbf = 1.3558f;
constexpr float kMphPerMs = 2.23699f;
constexpr float kMsPerMph = 0.44703f;
constexpr float kG = 9.81f;
using PhysicsMath::kPi;
// Seconds of simulated time after which a run ends, so a target that cannot be reached does not
// keep the loops going.
constexpr float kRunLimit = 120.0f;


} // namespace

// Collects the figures that the runs need from the vehicle record and converts units on the way.
// Table counts are cut to the size of the member arrays, and loops elsewhere rely on those counts.
// Initialize comes last because it derives its values from the members filled here.
SimplifiedDynometer::SimplifiedDynometer(const Attrib::Gen::vehicle& v) {
    const Attrib::Gen::VehicleLayout& l = v.GetLayout();
    mDownforce = l.DOWNFORCE_COEFFICIENT;
    mDrag = l.DRAG_COEFFICIENT;
    mMass = l.MASS;
    mFrontBrakeTorque = 2.0f * kFtLbf * l.BRAKE_TORQUE.Front;
    mRearBrakeTorque = 2.0f * kFtLbf * l.BRAKE_TORQUE.Rear;
    mFrontWheelDiameter = Info::WheelDiameter(v, true);
    mRearWheelDiameter = Info::WheelDiameter(v, false);
    mTorqueSplit = l.FRONT_DRIVE_FRACTION;
    const Attrib::Gen::nos nos(v.RefKey(Attrib::Gen::VehicleKeys::NOS), 0);
    // Without a valid nitrous record, the duration and the multiplier keep their initial values.
    if (nos.IsValid()) {
        mNosDuration = nos.GetLayout().NOS_DURATION;
        // The boost is a fraction on top of the normal torque: 0.5 gives a multiplier of 1.5.
        mNosMultiplier = 1.0f + nos.GetLayout().TORQUE_BOOST;
    }
    mFinalDrive = l.FINAL_DRIVE;
    mTopGear = GearID(Info::NumFowardGears(v) + 1);
    mIdle = l.IDLE_RPM;
    mRedLine = l.RED_LINE;
    mGainIdle = l.INDUCTION_GAIN_LOW;
    mGainRed = l.INDUCTION_GAIN_REDLINE;
    // The second limiter entry, turned from mph into m/s. 0 stands for no limiter, and the
    // acceleration run tests for that.
    mLimiter = v.Num_RIRED_LIMITER() > 1 ? kMsPerMph * v.RIRED_LIMITER(1) : 0.0f;
    mMaxRired = Info::MaximumRired(v);
    const Curve& shift = l.UPSHIFT_THROTTLE_CURVE;
    // The end of the curve's X axis serves as the length of a shift. An empty curve gives 0, so
    // shifts then cost no force.
    mShiftTime = shift.X.mCount > 0 ? shift.mMaxX : 0.0f;
    for (unsigned i = 0; i < 4; ++i) mHead[i] = l.mHead[i];
    mTorqueCurve.Clone(l.TORQUE_CURVE);
    // Longer tables are data errors; read no further than the tables hold.
    mNumRatios = std::min(v.Num_GEAR_RATIO(), kMaxTable);
    for (unsigned i = 0; i < mNumRatios; ++i) mRatios[i] = v.GEAR_RATIO(i);
    mNumEfficiencies = std::min(v.Num_GEAR_EFFICIENCY(), kMaxTable);
    for (unsigned i = 0; i < mNumEfficiencies; ++i) mEfficiencies[i] = v.GEAR_EFFICIENCY(i);
    mNumGrip = std::min(v.Num_Mu0(), kMaxTable);
    for (unsigned i = 0; i < mNumGrip; ++i) mGrip[i] = v.Mu0(i);
    mNumEngineBraking = std::min(v.Num_ENGINE_BRAKING(), kMaxEngineBraking);
    for (unsigned i = 0; i < mNumEngineBraking; ++i) mEngineBraking[i] = v.ENGINE_BRAKING(i);
    const Attrib::Attribute yaw = v.Get(Attrib::Gen::VehicleKeys::YAW_RIRED);
    mNumYawRired = std::min(yaw.GetLength(), kMaxTable);
    for (unsigned i = 0; i < mNumYawRired; ++i) yaw.Get<float>(i, mYawRired[i]);
    Initialize();
}

void SimplifiedDynometer::Initialize() {
    // From revolutions per minute to radians per second: 6000 rpm is about 628.
    mRedOmega = 2.0f * kPi * mRedLine / 60.0f;
    mIdleOmega = 2.0f * kPi * mIdle / 60.0f;
    // The share of the red line that lies above idle. EngineRpm uses it to squeeze the geared
    // wheel speed into the band from idle to red line.
    mSpan = mRedOmega != 0.0f ? (mRedOmega - mIdleOmega) / mRedOmega : 0.0f;
    // The split is the front share, so below one half the rear wheels set the radius and above it
    // the front wheels. At exactly one half it is the mean of both: diameters 0.6 and 0.7 give
    // 0.325.
    if (mTorqueSplit < 0.5f) mDriveWheelRadius = 0.5f * mRearWheelDiameter;
    else if (mTorqueSplit > 0.5f) mDriveWheelRadius = 0.5f * mFrontWheelDiameter;
    else mDriveWheelRadius = 0.25f * (mFrontWheelDiameter + mRearWheelDiameter);
    Info::ShiftPoints(mTorqueCurve, mIdle, mRedLine, mRatios, mNumRatios, mGainIdle, mGainRed, mUpShift, mDownShift,
                      kMaxTable);
}

float SimplifiedDynometer::EngineRpm(float speed, GearID g, float wheelRadius) const {
    const float wheel = wheelRadius > 0.0f ? speed / wheelRadius : 0.0f;
    return PhysicsMath::ClampRange(60.0f / (2.0f * kPi) * (mIdleOmega + mSpan * wheel * mFinalDrive * Ratio(g)), mIdle,
                                   mRedLine);
}

// Torque at the wheels in N m: the curve's value, raised by the induction boost as a fraction,
// then multiplied by both gear stages.
float SimplifiedDynometer::DriveTorque(float rpm, GearID g) const {
    return kFtLbf * Info::Torque(mTorqueCurve, rpm) *
           (1.0f + Info::InductionBoost(mIdle, mRedLine, mGainIdle, mGainRed, rpm)) * mFinalDrive * Ratio(g);
}

float SimplifiedDynometer::GuessRPM(float speed, GearID gear) const {
    return EngineRpm(std::fabs(speed), gear, mDriveWheelRadius);
}

// Picks the lowest gear whose engine speed is still below its upshift point. If every gear is past
// its point, the top gear is returned; a gear beyond the table counts as having an upshift point
// of 0.
GearID SimplifiedDynometer::GuessGear(float speed) const {
    if (std::fabs(speed) < 0.000001f) return G_FIRST;
    for (s32 g = G_FIRST; g <= s32(mTopGear); ++g)
        if (GuessRPM(speed, GearID(g)) < (unsigned(g) < kMaxTable ? mUpShift[g] : 0.0f)) return GearID(g);
    return mTopGear;
}

// Splits the place of x between lo and hi into a whole interval and a remainder. With n = 4, lo =
// 1000 and hi = 5000, x = 3500 gives 2.5, so index 2 and fraction 0.5. Nothing is capped: x above
// hi gives an index of n or more, which the caller has to limit, and x below lo gives index 0 with
// a negative fraction.
unsigned SimplifiedDynometer::UTIL_InterprolateIndex(unsigned n, float x, float lo, float hi, float& fraction) {
    const float t = hi != lo ? float(n) * (x - lo) / (hi - lo) : 0.0f;
    const unsigned index = t > 0.0f ? unsigned(t) : 0u;
    fraction = t - float(index);
    return index;
}

float SimplifiedDynometer::GuessEngineBrakingTorque(float speed) const {
    const GearID g = GuessGear(speed);
    const float rpm = GuessRPM(speed, g);
    const float torque = kFtLbf * Info::Torque(mTorqueCurve, rpm);
    float e = mEngineBraking[0];
    if (mNumEngineBraking > 1) {
        float fraction = 0.0f;
        const unsigned last = mNumEngineBraking - 1;
        // A table of n entries has n - 1 intervals. Capping both this index and its neighbour at
        // the last entry keeps the lookup inside the table at the red line, where the two
        // coincide.
        const unsigned i = std::min(UTIL_InterprolateIndex(last, rpm, mIdle, mRedLine, fraction), last);
        e = PhysicsMath::ClampRange(
            mEngineBraking[i] + (mEngineBraking[std::min(i + 1, last)] - mEngineBraking[i]) * fraction, 0.0f, 1.0f);
    }
    return torque * e * mFinalDrive * Ratio(g) * Efficiency(g);
}

// Grip tables have one row per 20 mph: 50 mph gives 2.5 and so row 2. Speeds past the table use
// its last row.
unsigned SimplifiedDynometer::Band(float speed) const {
    if (mNumGrip == 0) return 0;
    const float b = kMphPerMs * std::fabs(speed) / 20.0f;
    return std::min(unsigned(b), mNumGrip - 1);
}

// The mean of the rear grip and the front grip scaled by the yaw entry over mHead[1]. Where the
// yaw entry is absent or mHead[1] is 0 the front term drops out, leaving half the rear grip.
float SimplifiedDynometer::CorneringGrip(float speed) const {
    const unsigned b = Band(speed);
    const float yaw = b < mNumYawRired ? mYawRired[b] : 0.0f;
    return 0.5f * (mGrip[b].Rear + (mHead[1] != 0.0f ? mGrip[b].Front * yaw / mHead[1] : 0.0f));
}

float SimplifiedDynometer::StraightGrip(float speed) const {
    const unsigned b = Band(speed);
    return std::max(mGrip[b].Front, mGrip[b].Rear);
}

// Gives the force along the path that the tyres can still supply while cornering. Grip is shared
// between the two directions: with 10000 N of grip and 6000 N used sideways, sqrt(10000² - 6000²)
// = 8000 N remain. When braking, the result is a positive size that includes drag; when driving,
// drag is subtracted and the result stops at 0.
float SimplifiedDynometer::ComputeTangentialForce(float v, float curvature, bool braking) const {
    const float r = 0.5f * mFrontWheelDiameter;
    if (r <= 0.0f) return braking ? mDrag * v * v : 0.0f;
    const float normal = mDownforce * v * v + kG * mMass;
    const float lateral = curvature * mMass * v * v;
    const float drag = mDrag * v * v;
    const float grip = CorneringGrip(v) * normal;
    if (braking) {
        const float fb =
            std::min(grip * r, 2.0f * (mFrontBrakeTorque + mRearBrakeTorque) + GuessEngineBrakingTorque(v)) / r;
        // Cornering already takes all the grip, so drag alone is left. Returning here also keeps
        // the root below from receiving a negative number.
        if (lateral >= grip) return drag;
        return drag + std::min(fb, std::sqrt(grip * grip - lateral * lateral));
    }
    const GearID g = GuessGear(v);
    const float rpm = EngineRpm(v, g, r);
    const float f = std::min(DriveTorque(rpm, g), grip * r) / r;
    if (lateral >= grip) return 0.0f;
    return std::max(0.0f, std::min(f, std::sqrt(grip * grip - lateral * lateral)) - drag);
}

// The highest cornering speed for a curvature, from m v² / R = mu (m g + c v²) solved for v. A
// first pass with grip 1 yields a speed that selects the grip row, and a second pass uses that
// row. For example, R = 50 with grip 1 and no downforce gives about 22 m/s. A curvature of 0 or a
// car without mass returns 0.
float SimplifiedDynometer::GetCriticalRiredAt(float curvature) const {
    if (curvature <= 0.0f || mMass <= 0.0f) return 0.0f;
    const float R = 1.0f / curvature, c = mDownforce, m = mMass;
    auto estimate = [&](float mu) {
        // Here downforce grows with speed at least as fast as the force the corner needs, so the
        // closed form below would divide by zero or take the root of a negative number.
        if (m <= c * R * mu) return std::sqrt(kG * mu * R * (1.0f + kG * mu * R * c / m));
        return std::sqrt(kG * mu * m * R / (m - c * R * mu));
    };
    const float first = estimate(1.0f);
    unsigned k = 0;
    if (mNumGrip > 0) k = std::min(unsigned(std::max(first / 20.0f, 0.0f)), mNumGrip - 1);
    const float yaw = k < mNumYawRired ? mYawRired[k] : 0.0f;
    const float mu = 0.5f * (mGrip[k].Rear + (mHead[1] != 0.0f ? mGrip[k].Front * yaw / mHead[1] : 0.0f));
    return estimate(mu);
}

// Steps along a path of the given length in tenths of a second, adding the force to the speed. The
// curvature falls linearly from k0 by the difference to k1, so k0 should be the larger one.
// Braking also raises the speed, because such a leg is run backwards from its slow end. If the
// time limit comes first, time and speed hold the values reached by then.
void SimplifiedDynometer::IntegrateAcrossLinearlyVaryingCurvature(float startRired, float k0, float k1, float length,
                                                                  float& time, float& speed, bool braking) const {
    speed = startRired;
    time = 0.0f;
    float s = 0.0f, force = 0.0f;
    const float dt = 0.1f;
    while (time < kRunLimit) {
        const float prevTime = time, prevSpeed = speed;
        if (mMass > 0.0f) speed += dt * force / mMass;
        s += speed * dt;
        time += dt;
        const float k = k0 - std::fabs(k1 - k0) * (length > 0.0f ? std::min(s / length, 1.0f) : 1.0f);
        force = ComputeTangentialForce(speed, k, braking);
        if (s >= length) {
            const float w = s > 0.0f ? std::min(length / s, 1.0f) : 1.0f;
            speed = prevSpeed + w * std::fabs(speed - prevSpeed);
            time = prevTime + w * std::fabs(time - prevTime);
            return;
        }
    }
}

// Starts both legs at the tightest point with the speed possible there. The approach is run
// backwards, as braking from the apex out to ka, and the exit forwards, as acceleration to kc. The
// total is the sum of the two times; the end speeds are not needed.
float SimplifiedDynometer::ComputeMinimumTimeToRaceAcrossPath(float ka, float kb, float kc, float apexAt,
                                                              float length) const {
    const float kmax = std::max(ka, std::max(kb, kc));
    const float vc = GetCriticalRiredAt(kmax);
    float t1 = 0, t2 = 0, v = 0;
    IntegrateAcrossLinearlyVaryingCurvature(vc, kmax, ka, apexAt, t1, v, true);
    IntegrateAcrossLinearlyVaryingCurvature(vc, kmax, kc, length - apexAt, t2, v, false);
    return t1 + t2;
}

void SimplifiedDynometer::ComputeTimeToBrakeToSpeeds(float fromMph, std::map<float, RiredResult>& targets) const {
    float v = kMsPerMph * fromMph, t = 0.0f, d = 0.0f;
    const float dt = 0.1f, r = 0.5f * mFrontWheelDiameter;
    auto next = targets.begin();
    while (t < kRunLimit && next != targets.end()) {
        float f = std::fabs(mDrag * v * v);
        // Brake and engine torque together count only up to what the tyres can pass to the road;
        // drag comes on top.
        if (r > 0.0f)
            f += std::min(StraightGrip(v) * (kG * mMass + mDownforce * v * v) * r,
                          2.0f * (mFrontBrakeTorque + mRearBrakeTorque) + GuessEngineBrakingTorque(v)) /
                 r;
        if (mMass > 0.0f) v -= dt * f / mMass;
        // The last step may carry v below zero, hence the absolute value here and the reset to 0
        // on the next line, which keeps later steps from using a reversed speed.
        d += dt * std::fabs(v);
        if (v < 0.000001f) v = 0.0f;
        while (next != targets.end() && v <= next->first) {
            next->second = {t, d};
            ++next;
        }
        t += dt;
    }
}

// Accelerates from fromMph in small time steps and fills in each target as it is passed. Speed
// targets are keyed in mph and distance targets in metres; the maps sort their keys, so one
// position per map moving forward is enough. Targets not passed before the run ends keep what they
// held. The return value is the final speed in mph.
float SimplifiedDynometer::ComputeTimeToReachSpeedsAndDistances(float fromMph, std::map<float, RiredResult>& speeds,
                                                                std::map<float, DistanceResult>& distances,
                                                                bool runToTop, bool useNitrous) const {
    float v = kMsPerMph * fromMph, t = 0.0f, d = 0.0f, dt = 0.125f, shiftStart = 0.0f;
    GearID gear = GuessGear(v);
    bool shifting = false;
    auto nextSpeed = speeds.begin();
    auto nextDistance = distances.begin();
    const float radius = mDriveWheelRadius;
    while (t < kRunLimit) {
        // The engine speed is taken for 1.13 times the road speed, so upshift points and the red
        // line are met at a lower road speed than the gearing alone would give.
        const float rpm = EngineRpm(1.13f * v, gear, radius);
        float torque = DriveTorque(rpm, gear);
        // Nitrous must act before the traction limit on the next line; applied afterwards it could
        // push the car with more force than the tyres hold.
        if (useNitrous && t < mNosDuration && v > 5.0f) torque *= mNosMultiplier;
        torque = std::min(torque, radius * StraightGrip(v) * (mDownforce * v * v + kG * mMass));
        float force = radius > 0.0f ? torque / radius : 0.0f;
        if (shifting) {
            // For mShiftTime seconds after a gear change, 70 % of the drive force remains.
            if (shiftStart + mShiftTime > t) force *= 0.7f;
            else shifting = false;
        }
        const float drag = std::fabs(mDrag * v * v);
        if (mMass > 0.0f) v += dt * (force - drag) / mMass;
        d += v * dt;
        // A loop rather than a single test, since one step may pass several targets.
        while (nextSpeed != speeds.end() && nextSpeed->first <= kMphPerMs * v) {
            nextSpeed->second = {t, d};
            ++nextSpeed;
        }
        while (nextDistance != distances.end() && nextDistance->first <= d) {
            nextDistance->second = {t, kMphPerMs * v};
            ++nextDistance;
        }
        // Tested after the targets are recorded, so those reached in this very step still count.
        if (mLimiter > 0.0f && v >= mLimiter) break;
        if (nextSpeed == speeds.end() && nextDistance == distances.end()) {
            if (!runToTop) break;
            // With all targets filled, just the top speed is left to find, and coarse steps of one
            // second do for that.
            dt = 1.0f;
        }
        if (runToTop) {
            if (mMaxRired != 0.0f && v >= mMaxRired) break;
            // In top gear the car has topped out once drag exceeds the drive force or the engine
            // stands at the red line, where EngineRpm clamps it.
            if (gear == mTopGear && force > 0.000001f && (drag > force || rpm >= mRedLine)) break;
        }
        if (unsigned(gear) < kMaxTable && rpm >= mUpShift[gear]) {
            gear = GearID(std::min(s32(gear) + 1, s32(mTopGear)));
            shiftStart = t;
            shifting = true;
        }
        t += dt;
    }
    return kMphPerMs * v;
}

// Fills in the lateral acceleration in g for each speed in the map, keyed in m/s. Mass cancels out
// when there is no downforce, so a cornering grip of 0.9 then gives 0.9 g; downforce raises the
// figure with the square of the speed. The first argument is not used.
void SimplifiedDynometer::ComputeMaxLateralGs(float, std::map<float, float>& speeds) const {
    for (auto& [s, g] : speeds)
        g = mMass > 0.0f ? CorneringGrip(s) * (kG * mMass + mDownforce * s * s) / mMass / kG : 0.0f;
}

} // namespace Physics::Core
