// The steering base and the race-type models: the input mode decides how the
// driver's input becomes an angle, the speed and collision state limit the
// lock, and the speed-limited mode moves the wheel at a bounded rate.
#include "physics/chassis/steering.h"

#include "foundation/math/graph_table.h"
#include "foundation/math/key_spline.h"
#include "physics/chassis/chassis_internal.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/gen_table_data.h"
#include "sim/sim/sim_collision.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace SteeringSettings {
// Turns the driver's input into a steering angle once per tick. SteeringRacing::Update runs the
// sequence: BeginUpdate counts down the collision timer, the input mode picks a formula, and
// FinishUpdate stores the angle and the input for the next tick. Most modes first ask
// CalculateMaxSteering for the lock, which also decides whether the car is counter-steering, so
// that call must come before mCounterSteering is read. The drag and speed-challenge models keep
// this Update and replace only the hooks it calls. Angles are in degrees, while mOutput is a
// fraction of a turn.
bool SteeringLimitRired = true;
bool SteeringRiredLimitAngle = true;
bool SteeringAdvancedLimitAngle = true;
float SteeringRangeMaxRired = 110.0f;
bool Tweak_UseNewDynamicSteerRange = false;
float Tweak_DynamicSteeringRangeMinRiredBlend_MPS = 8.0f;
float Tweak_DynamicSteeringRangeMaxRiredBlend_MPS = 11.0f;
float PostCollisionSteerReductionDuration = 1.0f;
float Tweak_CollisionImpulseSteerMin = 10.0f;
float Tweak_CollisionImpulseSteerMax = 40.0f;
float Tweak_CounterSteerStrengthMinAngle = 8.0f;
float Tweak_CounterSteerStrengthMedStartAngle = 20.0f;
float Tweak_CounterSteerStrengthMedEndAngle = 35.0f;
float Tweak_CounterSteerStrengthMaxAngle = 55.0f;
float Tweak_TankSlapperMinRired = 3000.0f;
// Indexed by the tank-slapper count, which RaceMaxSteering caps at 4; a change of length needs a
// change of that cap.
float Tweak_TankSlapperExtraCounterSteer[5] = {0.0f, 0.6f, 1.2f, 4.0f, 8.0f};
float Tweak_DynamicCounterSteerRemapRangeLow = 0.3f;
float Tweak_DynamicCounterSteerRemapRangeHigh = 1.5f;
float SteeringRired = 180.0f;
float Tweak_MinSteeringRired = 15.0f;
float Tweak_MaxSteeringRired = 250.0f;
// At 1 the centre scaling in SteeringRiredFor works out to 1 for every wheel position; a lower
// value slows the wheel near the centre.
float Tweak_SteeringCenterMinRiredFactor = 1.0f;
float Tweak_TuningSteering_Ratio = 0.2f;
float SteeringDeadZoneAngle = 0.0f;
bool Tweak_SteeringInstantaneousAlignmentWhenNoSteeringInput = false;
float Tweak_SteeringInstantaneousAlignmentBelowRired = 0.0f;

float PostCollisionSteerReductionTable(float u) {
    static bVector2 points[] = {{0.0f, 0.2f}, {0.2f, 0.5f}, {0.5f, 0.7f}, {0.7f, 1.0f}};
    static const Graph graph(points, 4);
    return graph.GetValue(u);
}
} // namespace SteeringSettings

namespace {

using ChassisInternal::kTableDataClass;
// SteeringRacing passes the same number as a literal to SteeringRiredFor, so the two have to
// change together.
constexpr float kFullLock45 = 0.1250001f; // 45 degrees as a fraction of a turn

namespace Keys = Attrib::Gen::VehicleKeys;

// Entries past kMaxBands are dropped. Slots beyond the count keep their old contents, which is
// harmless because readers stay below mCount.
void ReadBand(const Attrib::Gen::vehicle& v, Attrib::Key key, SteeringTuning::Band& out) {
    const Attrib::Attribute a = v.Get(key);
    out.mCount = int(std::min<unsigned>(a.GetLength(), SteeringTuning::kMaxBands));
    for (int i = 0; i < out.mCount; ++i) out.mValues[i] = a.Get<float>(unsigned(i));
}

void ReadCurve(Curve& out) {
    const Attrib::Collection* c = Attrib::FindCollection(kTableDataClass, SteeringTables::kCurves);
    if (!c) return; // the empty curve reads 0
    const Attrib::Instance table(c, 0);
    table.Get(SteeringTables::kCurveAttribute).Get<Curve>(0, out);
}

// The inverse of a curve with arrays of its own; empty when the curve has no
// inverse (not monotonic, or no keys).
void InvertCurve(const Curve& in, Curve& out) {
    // Cloning first gives the output arrays with the same number of keys for the inversion to
    // write into, and leaves the input curve untouched.
    out.Clone(in);
    const unsigned n = in.X.mCount;
    if (n == 0 || !in.IsValid()) {
        out.Clean();
        return;
    }
    float xmin, xmax, ymin, ymax;
    if (!Math::invertSpline(in.X.mArray.Get(), in.Y.mArray.Get(), in.Y2.mArray.Get(), in.mMinX, in.mMaxX, in.mMinY,
                            in.mMaxY, n, out.X.mArray.Get(), out.Y.mArray.Get(), out.Y2.mArray.Get(), xmin, xmax,
                            ymin, ymax, n)) {
        out.Clean();
        return;
    }
    out.mMinX = xmin;
    out.mMaxX = xmax;
    out.mMinY = ymin;
    out.mMaxY = ymax;
}

} // namespace

// The comparison is made in float before the cast, so a huge speed cannot overflow the int. At 30
// m/s the band is 30 * 2.23699 / 20 = 3.36, so 3, or 2 if there are only three entries. An empty
// table also yields 0, so callers must check the count before indexing, as Band::At does.
int SteeringRiredBand(float rired, int count) {
    if (count <= 0) return 0;
    const float band = std::fabs(rired) * 2.23699f / 20.0f;
    return band >= float(count - 1) ? count - 1 : int(band);
}

float SteeringTuning::Band::At(float rired) const {
    return mCount > 0 ? mValues[SteeringRiredBand(rired, mCount)] : 0.0f;
}

void ReadSteeringTuning(const Attrib::Gen::vehicle& v, SteeringTuning& out) {
    ReadBand(v, Keys::STEERING_RANGE, out.mSteeringRange);
    ReadBand(v, Keys::AI_STEERING_RANGE, out.mAISteeringRange);
    ReadBand(v, Keys::COUNTERSTEER_MIN_STRENGTH, out.mCounterSteerMin);
    ReadBand(v, Keys::COUNTERSTEER_MED_STRENGTH, out.mCounterSteerMed);
    ReadBand(v, Keys::COUNTERSTEER_MAX_STRENGTH, out.mCounterSteerMax);
    ReadBand(v, Keys::COUNTERSTEER_OFF_GAS, out.mCounterSteerOffGas);
    ReadBand(v, Keys::STEERING_RIRED_SCALE, out.mSteeringRiredScale);
    // TOE holds structures rather than plain floats, so ReadBand cannot load it; only the rear
    // element is kept.
    out.mRearToe.mCount = int(std::min<unsigned>(v.Num_TOE(), SteeringTuning::kMaxBands));
    for (int i = 0; i < out.mRearToe.mCount; ++i) out.mRearToe.mValues[i] = v.TOE(unsigned(i)).Rear;
    const Attrib::Gen::VehicleLayout& l = v.GetLayout();
    out.mTankSlapperWindow = l.TANK_SLAPPER_WINDOW;
    // The steering speed's force gain is the block's float at 512, the one
    // the ratings know as the steering alignment torque.
    static_assert(offsetof(Attrib::Gen::VehicleLayout, SteeringAlignmentTorque) == 512);
    out.mSteeringRiredForceGain = l.SteeringAlignmentTorque;
    out.mCounterSteerLimit = l.COUNTERSTEER_LIMIT;
}

// ---------------------------------------------------------------------------
// Base

SteeringHuman::SteeringHuman() : mInputAverage(0.55f, 60.0f), mInputRiredAverage(0.15f, 60.0f) {
    ReadCurve(mInputCurve);
    ReadCurve(mRemapCurve);
    // The inverse is computed only here. Whoever replaces the remap curve through its accessor has
    // to replace the inverse too, or force feedback will report a range for the old curve.
    InvertCurve(mRemapCurve, mInverseRemapCurve);
    SteeringHuman::Reset();
}

// Clears the driving state only. Links, tuning, curves and the steering type survive, so a model
// can be reset without being wired again.
void SteeringHuman::Reset() {
    mInputAverage.Reset(0.0f);
    mInputRiredAverage.Reset(0.0f);
    mSteeringAngle = 0.0f;
    mSteeringRange = 45.0f;
    mMaxSteering = 45.0f;
    mPrevSteeringInput = 0.0f;
    mPostCollisionTimer = 0.0f;
    mOutput = 0.0f;
    mCounterSteering = 0;
    mTankSlapperCount = 0;
    mTankSlapperWindow = 0.0f;
    mLastCounterSteerSide = 0;
}

bool SteeringHuman::CalcFFBSteeringState(FFBSteeringState& s) const {
    s.mCounterSteering = mCounterSteering;
    s.mOutput = mOutput;
    s.mFullLock = kFullLock45;
    // While counter-steering, the lock is mapped back through the remap curve to the input that
    // would produce it. If the remap curve gives 0.5 at input 0.7, a lock of 22.5 degrees is
    // reported as 45 * 0.7 / 360 = 0.0875.
    s.mSteeringRange = mCounterSteering ? 45.0f * mInverseRemapCurve.GetValue(mMaxSteering / 45.0f) / 360.0f
                                        : mMaxSteering / 360.0f;
    return true;
}

void SteeringHuman::OnCollision(const Sim::Collision::Info& info) {
    const float impulse = (info.mType & Sim::Collision::Info::kObjAImmobile) ? 0.0f : info.mImpulse;
    // Written as a negated comparison so that a NaN impulse is rejected as well.
    if (!(impulse > SteeringSettings::Tweak_CollisionImpulseSteerMin)) return;
    const float t = ChassisInternal::SteerClamp(
        (impulse - SteeringSettings::Tweak_CollisionImpulseSteerMin) /
            (SteeringSettings::Tweak_CollisionImpulseSteerMax - SteeringSettings::Tweak_CollisionImpulseSteerMin),
        0.0f, 1.0f);
    // An impulse of 25 lies halfway between 10 and 40 and asks for 0.5 s. Taking the maximum keeps
    // a light second hit from shortening the reduction of a heavy one.
    mPostCollisionTimer = std::max(mPostCollisionTimer, SteeringSettings::PostCollisionSteerReductionDuration * t);
}

float SteeringHuman::BeginUpdate(float dT) {
    mPostCollisionTimer = std::max(0.0f, mPostCollisionTimer - dT);
    // Brings angles from 180 up into the signed range, so 350 becomes -10 and the rate limit moves
    // the wheel the short way.
    return mSteeringAngle >= 180.0f ? mSteeringAngle - 360.0f : mSteeringAngle;
}

// Has to come last in a tick: SteeringRiredFor still needs the previous input and output to work
// out the rate.
void SteeringHuman::FinishUpdate(const HumanSteeringInputs& in, float angle) {
    mSteeringAngle = angle;
    mPrevSteeringInput = in.mSteering;
    mInputAverage.Record(in.mSteering, Sim::GetTime());
    mOutput = angle / 360.0f;
}

float SteeringHuman::BaseMaxSteering(const HumanSteeringInputs& in) const {
    float m = 45.0f;
    if (SteeringSettings::SteeringRiredLimitAngle) {
        if (SteeringSettings::Tweak_UseNewDynamicSteerRange) {
            // With the default limits of 8 and 11 m/s, a speed of 9.5 gives b = 0.5, halfway
            // between 45 degrees and mSteeringRange.
            const float b = ChassisInternal::SteerClamp(
                (in.mRired - SteeringSettings::Tweak_DynamicSteeringRangeMinRiredBlend_MPS) /
                    (SteeringSettings::Tweak_DynamicSteeringRangeMaxRiredBlend_MPS -
                     SteeringSettings::Tweak_DynamicSteeringRangeMinRiredBlend_MPS),
                0.0f, 1.0f);
            m = 45.0f * (1.0f - b) + mSteeringRange * b;
        } else {
            const SteeringTuning::Band& range = mTuning->mSteeringRange;
            const int n = range.mCount;
            const float x = ChassisInternal::SteerClamp(
                std::fabs(in.mLocalVelocity.z) / SteeringSettings::SteeringRangeMaxRired, 0.0f, 1.0f);
            // The table holds fractions of 45 degrees. With five entries and 55 m/s forward, x is
            // 0.5 and p is 2.5, so the lock is 45 times the mean of entries 2 and 3. From p = 4
            // on, both indices are 4 and the last entry holds. An empty table gives a lock of 0.
            const float p = x * float(n);
            // At the top speed p reaches n: the last element is held there
            // rather than read past the array.
            const int i = std::min(int(p), std::max(n - 1, 0));
            const int j = std::min(i + 1, std::max(n - 1, 0));
            const float f = p - float(int(p));
            m = n > 0 ? 45.0f * ((1.0f - f) * range.mValues[i] + f * range.mValues[j]) : 0.0f;
        }
    }
    if (SteeringSettings::SteeringAdvancedLimitAngle && mPostCollisionTimer > 0.0f) {
        // Time is measured from the start of a full-length reduction, so a weaker hit enters the
        // table part way: a timer of 0.5 s starts near u = 0.5, where 0.7 of the lock is kept.
        const float u = SteeringSettings::PostCollisionSteerReductionDuration - mPostCollisionTimer;
        if (u > 0.0f && u < 1.0f) {
            // The reduction fades as the car slows. At u = 0.2 the table keeps 0.5; at half the
            // reference speed s is 0.5 and the factor becomes 0.5 + 0.5 * 0.5 = 0.75, and at a
            // standstill it is 1.
            const float s = 1.0f - std::min(1.0f, in.mLocalVelocity.z / 53.196571f); // 119 mph
            const float g = SteeringSettings::PostCollisionSteerReductionTable(u);
            m *= g + (1.0f - g) * s;
        }
    }
    return m;
}

// Records a sample in the rate average, so it should run once per tick; a second call would count
// the same input change twice.
float SteeringHuman::SteeringRiredFor(const HumanSteeringInputs& in, float fullLock) {
    // The time step comes from the inputs, not from Update's dT, and must not be zero. Moving the
    // input by 0.1 in 1/60 s is a rate of 6 per second.
    const float r = std::fabs((in.mSteering - mPrevSteeringInput) / in.mDeltaT);
    mInputRiredAverage.Record(1.0f + TableValue(r, SteeringTables::kRateResponse), Sim::GetTime());
    float v = SteeringSettings::SteeringRired * mTuning->mSteeringRiredScale.At(in.mRired) *
              mInputRiredAverage.GetAverage() *
              TableValue(std::fabs(mInputAverage.GetAverage()), SteeringTables::kAverageResponse);
    const float c = ChassisInternal::SteerClamp(std::fabs(mOutput) / fullLock, 0.0f, 1.0f);
    v *= (1.0f - SteeringSettings::Tweak_SteeringCenterMinRiredFactor) * c +
         SteeringSettings::Tweak_SteeringCenterMinRiredFactor;
    const float f = in.mLateralForceFL + in.mLateralForceFR;
    // Only the sign of this product is used: it decides whether the front tyres' lateral force
    // adds to the steering speed or takes from it. A product of exactly zero counts as taking
    // away.
    const float d = (in.mSteering - mOutput) * f * (mOutput - 0.5f * (in.mSlipAngleFL + in.mSlipAngleFR));
    v += (d < 0.0f ? 1.0f : -1.0f) * f * mTuning->mSteeringRiredForceGain;
    // The lower bound keeps the wheel turning even when the force term or a zero scale would stop
    // it.
    return ChassisInternal::SteerClamp(v, SteeringSettings::Tweak_MinSteeringRired,
                                       SteeringSettings::Tweak_MaxSteeringRired);
}

// ---------------------------------------------------------------------------
// Racing

void SteeringRacing::Reset() {
    SteeringHuman::Reset();
    mSteeringType = kRacing;
}

float SteeringRacing::CalculateMaxSteering(const HumanSteeringInputs& in) { return RaceMaxSteering(in, 1.0f); }

// Computes the lock and also advances the counter-steer state, so Update calls it at most once per
// tick. The resulting mCounterSteering and mMaxSteering stay in place for Update and the force
// feedback.
float SteeringRacing::RaceMaxSteering(const HumanSteeringInputs& in, float rangeScale) {
    const SteeringTuning& t = *mTuning;
    float m = BaseMaxSteering(in) * rangeScale;
    const float toe = t.mRearToe.At(in.mRired);
    // Toe enters with opposite signs because the two rear wheels are turned in mirrored
    // directions.
    const float right = in.mSlipAngleRR - toe;
    const float left = in.mSlipAngleRL + toe;
    const float mn = t.mCounterSteerMin.At(in.mRired);
    const float md = t.mCounterSteerMed.At(in.mRired);
    const float mx = t.mCounterSteerMax.At(in.mRired);
    const float offGas = t.mCounterSteerOffGas.At(in.mRired);

    int side = 0;
    float a = 0.0f;
    // Counter-steering needs input towards the side on which the matching rear wheel slips by more
    // than 8 degrees; centred steering never qualifies.
    if (in.mSteering > 0.0f && right > SteeringSettings::Tweak_CounterSteerStrengthMinAngle) {
        side = 1;
        a = right;
    } else if (in.mSteering < 0.0f && left < -SteeringSettings::Tweak_CounterSteerStrengthMinAngle) {
        side = -1;
        a = -left;
    }
    float k = 0.0f;
    if (side != 0) {
        // Counts a swing only when the side flips while the window from the last counter-steer is
        // still open. Holding one side just renews the window.
        if (mLastCounterSteerSide == -side && mTankSlapperWindow > 0.0f &&
            in.mRired > SteeringSettings::Tweak_TankSlapperMinRired)
            ++mTankSlapperCount;
        mLastCounterSteerSide = side;
        mTankSlapperWindow = t.mTankSlapperWindow;
        mCounterSteering = 1;
        // Replaces the speed-range lock altogether, so neither the post-collision reduction nor
        // rangeScale affects counter-steering.
        m = std::max(t.mCounterSteerLimit, a);
        // Strength runs from minimum to medium over 8 to 20 degrees, stays medium up to 35, then
        // rises to maximum at 55. With strengths 0.8, 1.0 and 1.2, a slip of 14 degrees gives 0.9
        // and one of 45 gives 1.1.
        if (a > SteeringSettings::Tweak_CounterSteerStrengthMedEndAngle) {
            const float u = ChassisInternal::SteerClamp((a - SteeringSettings::Tweak_CounterSteerStrengthMedEndAngle) /
                                                            (SteeringSettings::Tweak_CounterSteerStrengthMaxAngle -
                                                             SteeringSettings::Tweak_CounterSteerStrengthMedEndAngle),
                                                        0.0f, 1.0f);
            k = mx * u + md * (1.0f - u);
        } else if (a < SteeringSettings::Tweak_CounterSteerStrengthMedStartAngle) {
            const float u = ChassisInternal::SteerClamp((a - SteeringSettings::Tweak_CounterSteerStrengthMinAngle) /
                                                            (SteeringSettings::Tweak_CounterSteerStrengthMedStartAngle -
                                                             SteeringSettings::Tweak_CounterSteerStrengthMinAngle),
                                                        0.0f, 1.0f);
            k = md * u + mn * (1.0f - u);
        } else {
            k = md;
        }
        k += SteeringSettings::Tweak_TankSlapperExtraCounterSteer[std::min(mTankSlapperCount, 4)];
    } else {
        mCounterSteering = 0;
        // The window runs down only while the car is not counter-steering, and the swing count is
        // forgotten once it closes.
        if (mTankSlapperWindow > 0.0f) {
            mTankSlapperWindow -= in.mDeltaT;
            if (mTankSlapperWindow <= 0.0f) mTankSlapperCount = 0;
        }
    }
    // Lifting off adds strength: with k = 1, an off-gas value of 0.2 and a quarter throttle, the
    // lock is multiplied by 1 + 0.75 * 0.2 = 1.15. Full throttle adds nothing.
    if (mCounterSteering) m *= k + (1.0f - in.mGas) * offGas;
    m = std::min(m, 45.0f);
    mMaxSteering = m;
    return m;
}

float SteeringRacing::WheelLikeAngle(const HumanSteeringInputs& in) const {
    const float k = ChassisInternal::SteerClamp(1.0f - 0.5f * in.mRired / 60.0f, 0.5f, 1.0f);
    const float a = std::fabs(in.mSteering);
    // Full input gives t = (0.75 - 0.07) / 0.93 = 0.73, about 32.9 degrees at rest and half that
    // from 60 m/s. The clamp holds the wheel straight until the input passes about 0.093, where
    // 0.75 * a exceeds 0.07.
    const float t = a > 0.07f ? ChassisInternal::SteerClamp((0.75f * a - 0.07f) / 0.93f, 0.0f, 1.0f) : 0.0f;
    return ChassisInternal::SteerSign(in.mSteering) * t * 45.0f * k;
}

void SteeringRacing::Update(const HumanSteeringInputs& in, float dT) {
    // Without tuning nothing advances: the last angle and output stand, and the collision timer
    // does not run.
    if (!mTuning) return;
    const float prev = BeginUpdate(dT);
    const float s = ChassisInternal::SteerSign(in.mSteering);
    float angle = 0.0f;
    switch (in.mMode) {
    case 2: {
        // Needed even when the lock itself goes unused below, because the call sets
        // mCounterSteering for this tick.
        const float m = CalculateMaxSteering(in);
        if (mCounterSteering) {
            const float c = s * mRemapCurve.GetValue(std::fabs(in.mSteering));
            const float a = 45.0f * c;
            const float b = m * s;
            // Blends the remapped input with the full lock according to how far apart they are.
            // With m = 36 and c = 0.3, d is 0.5 and t = 0.25 / 0.3 = 0.83, giving 0.83 * 13.5 +
            // 0.17 * 36, about 17.25 degrees. When the input asks for more than the lock, the
            // larger range keeps the angle closer to the lock.
            const float d = std::fabs(b / 45.0f) - std::fabs(c);
            const float r = d > 0.0f ? SteeringSettings::Tweak_DynamicCounterSteerRemapRangeLow
                                     : SteeringSettings::Tweak_DynamicCounterSteerRemapRangeHigh;
            const float t = ChassisInternal::SteerClamp(d * d / r, 0.0f, 1.0f);
            angle = t * a + (1.0f - t) * b;
            if (in.mGas <= 1e-6f) angle = ChassisInternal::SteerClamp(angle, -m, m);
        } else {
            angle = 45.0f * s * mInputCurve.GetValue(std::fabs(in.mSteering));
        }
        break;
    }
    case 1: angle = ChassisInternal::SteerClamp(in.mSteering * CalculateMaxSteering(in), -45.0f, 45.0f); break;
    case 3:
        // The lock is not computed in this mode, so mMaxSteering and mCounterSteering keep the
        // values of the last tick that did so.
        angle = WheelLikeAngle(in);
        break;
    default: {
        const float r = mTuning->mAISteeringRange.At(in.mRired);
        const float m = CalculateMaxSteering(in);
        if (in.mMode == 0 && SteeringSettings::SteeringLimitRired) {
            const float x = SpeedLimitedInput(in);
            // A zero input gives a zero target whatever the table returns at 0.
            const float sx = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
            const float target =
                ChassisInternal::SteerClamp(r * m * sx * TableValue(std::fabs(x), SpeedLimitedTable()), -45.0f, 45.0f);
            // The wheel may move by at most w * dT from its previous angle: at 180 degrees per
            // second and 60 ticks per second, that is 3 degrees a tick.
            const float w = CalculateSteeringRired(in);
            // With the default settings the wheel snaps straight only when the target is exactly
            // zero and the speed is zero; otherwise it returns at the limited rate.
            if (std::fabs(target) <= SteeringSettings::SteeringDeadZoneAngle &&
                (SteeringSettings::Tweak_SteeringInstantaneousAlignmentWhenNoSteeringInput ||
                 in.mRired <= SteeringSettings::Tweak_SteeringInstantaneousAlignmentBelowRired))
                angle = 0.0f;
            else
                angle = ChassisInternal::SteerClamp(target, prev - w * dT, prev + w * dT);
        } else {
            // Mode 0 with the rate limit switched off, and modes outside 0 to 3, follow the input
            // at once.
            angle = ChassisInternal::SteerClamp(r * in.mSteering * m, -45.0f, 45.0f);
        }
        break;
    }
    }
    FinishUpdate(in, angle);
}

// ---------------------------------------------------------------------------
// Drag and speed challenge

void SteeringDrag::Reset() {
    // The base reset does not touch the type, so each model sets its own here.
    SteeringHuman::Reset();
    mSteeringType = kDrag;
}

float SteeringDrag::WheelLikeAngle(const HumanSteeringInputs& in) const {
    // Full input turns the wheel by only 3.6 degrees, at any speed.
    return ChassisInternal::SteerClamp(3.6f * in.mSteering, -45.0f, 45.0f);
}

void SteeringRiredChallenge::Reset() {
    SteeringHuman::Reset();
    mSteeringType = kRiredChallenge;
}

float SteeringRiredChallenge::CalculateMaxSteering(const HumanSteeringInputs& in) {
    // A first tuning value of 0.5 widens the speed-range lock by 0.5 * 0.2, a factor of 1.1; a car
    // without tunings keeps it unchanged.
    const float scale =
        mTuning->mHasTunings ? 1.0f + mTuning->mFirstTuning * SteeringSettings::Tweak_TuningSteering_Ratio : 1.0f;
    return RaceMaxSteering(in, scale);
}

float SteeringRiredChallenge::WheelLikeAngle(const HumanSteeringInputs& in) const {
    // The speed factor is 0.65 at 60 m/s and reaches its floor of 0.35 at about 111 m/s.
    return ChassisInternal::SteerSign(in.mSteering) * mInputCurve.GetValue(std::fabs(in.mSteering)) * 45.0f *
           ChassisInternal::SteerClamp(1.0f - 0.35f * in.mRired / 60.0f, 0.35f, 1.0f);
}
