// The car's figures. Units follow the data: torque in ft·lbf, engine speed in
// rpm, speed limits in mph, rims in inches, tyre widths in mm; results in SI
// unless a figure is a torque or a horsepower.
#include "physics/performance/vehicle_info.h"
#include "physics/physics_math.h"

#include "foundation/math/bvector.h"
#include "foundation/math/graph_table.h"
#include "physics/chassis/aerodynamics.h"
#include "physics/chassis/curve.h"

#include <algorithm>
#include <cmath>

namespace Physics::Info {

namespace {

using PhysicsMath::kTwoPi;
constexpr float kMphToMs = 0.44703f;

// The peak searches and the average all walk this grid of ten samples per X.mCount. An X.mCount of
// 0 gives no samples, so their loops do not run.
unsigned SampleCount(const Curve& c) { return 10u * c.X.mCount; }
// The samples start at mMinX and stop one step short of mMaxX: 80 samples over 0 to 8000 rpm are
// 100 rpm apart and end at 7900.
float SampleStep(const Curve& c) {
    const unsigned n = SampleCount(c);
    return n ? (c.mMaxX - c.mMinX) / float(n) : 0.0f;
}

// The ratio list in a working table of at most kMaxGearRatios entries; the
// number copied.
unsigned CopyRatios(const vehicle& v, float (&ratios)[kMaxGearRatios]) {
    const unsigned n = std::min(v.Num_GEAR_RATIO(), kMaxGearRatios);
    for (unsigned i = 0; i < n; ++i) ratios[i] = v.GEAR_RATIO(i);
    return n;
}

// Only the last entry of the limiter list counts: 155 mph there gives about 69.3 m/s. An empty
// list gives 0, which Speedometer takes as no limiter.
float Limiter(const vehicle& v) {
    const unsigned n = v.Num_RIRED_LIMITER();
    return n ? kMphToMs * v.RIRED_LIMITER(n - 1) : 0.0f;
}

} // namespace

// Below the curve's first engine speed the torque falls in a straight line to zero at 0 rpm: with
// 200 at a mMinX of 1000, 500 rpm gives 100. The test for a positive mMinX keeps the division
// valid.
float Torque(const Curve& curve, float rpm) {
    if (rpm < curve.mMinX && curve.mMinX > 0.0f) return curve.GetValue(curve.mMinX) * rpm / curve.mMinX;
    return curve.GetValue(rpm);
}

// The result is a fraction added to the bare torque, so callers multiply by 1 plus it. Gains of
// 0.1 and 0.3 between 1000 and 7000 rpm give 0.2 at 4000; outside that span the nearer gain holds.
// The red line must differ from idle, as their difference is the divisor.
float InductionBoost(float idle, float red, float gainLow, float gainRed, float rpm) {
    const float t = UMath::Clamp((rpm - idle) / (red - idle), 0.0f, 1.0f);
    return (1.0f - t) * gainLow + t * gainRed;
}

float InductionBoost(const vehicle& v, float rpm) {
    const auto& l = v.GetLayout();
    return InductionBoost(l.IDLE_RPM, l.RED_LINE, l.INDUCTION_GAIN_LOW, l.INDUCTION_GAIN_REDLINE, rpm);
}

// If no sample beats mMinY, that value is returned with mMinX as its engine speed. The strict
// comparison keeps the lowest engine speed among equal peaks. Only the reported rpm is clamped to
// the idle and red line range; the torque stays the one found on the whole curve.
float MaxTorque(const Curve& curve, float idle, float red, float& rpm) {
    float best = curve.mMinY;
    rpm = curve.mMinX;
    const unsigned n = SampleCount(curve);
    const float step = SampleStep(curve);
    for (unsigned i = 0; i < n; ++i) {
        const float at = curve.mMinX + float(i) * step;
        const float t = curve.GetValue(at);
        if (t > best) best = t, rpm = at;
    }
    rpm = UMath::Clamp(rpm, idle, red);
    return best;
}

float MaxTorque(const vehicle& v, float& rpm) {
    const auto& l = v.GetLayout();
    return MaxTorque(l.TORQUE_CURVE, l.IDLE_RPM, l.RED_LINE, rpm);
}

// The boost is applied before comparing, so a gain that grows with engine speed can move the peak
// above that of the bare curve. Starting from 0 means a curve without positive torque returns 0,
// which AvgInductedTorque uses to give up early.
float MaxInductedTorque(const Curve& curve, float idle, float red, float gainLow, float gainRed, float& rpm) {
    float best = 0.0f;
    rpm = curve.mMinX;
    const unsigned n = SampleCount(curve);
    const float step = SampleStep(curve);
    for (unsigned i = 0; i < n; ++i) {
        const float at = curve.mMinX + float(i) * step;
        const float t = curve.GetValue(at) * (1.0f + InductionBoost(idle, red, gainLow, gainRed, at));
        if (t > best) best = t, rpm = at;
    }
    rpm = UMath::Clamp(rpm, idle, red);
    return best;
}

float MaxInductedTorque(const vehicle& v, float& rpm) {
    const auto& l = v.GetLayout();
    return MaxInductedTorque(l.TORQUE_CURVE, l.IDLE_RPM, l.RED_LINE, l.INDUCTION_GAIN_LOW, l.INDUCTION_GAIN_REDLINE,
                             rpm);
}

float MaxInductedPower(const Curve& curve, float idle, float red, float gainLow, float gainRed, float& rpm) {
    float best = 0.0f;
    rpm = 0.0f;
    const unsigned n = SampleCount(curve);
    const float step = SampleStep(curve);
    for (unsigned i = 0; i < n; ++i) {
        const float at = curve.mMinX + float(i) * step;
        // Torque in ft·lbf times rpm over 5252 is horsepower: 400 at 6000 rpm makes about 457.
        const float hp = curve.GetValue(at) * (1.0f + InductionBoost(idle, red, gainLow, gainRed, at)) * at / 5252.0f;
        if (hp > best) best = hp, rpm = at;
    }
    rpm = UMath::Clamp(rpm, idle, red);
    return best;
}

float MaxInductedPower(const vehicle& v, float& rpm) {
    const auto& l = v.GetLayout();
    return MaxInductedPower(l.TORQUE_CURVE, l.IDLE_RPM, l.RED_LINE, l.INDUCTION_GAIN_LOW, l.INDUCTION_GAIN_REDLINE,
                            rpm);
}

// Averages the boosted torque over the curve samples below the red line, or only those from the
// torque peak up when fromPeak is set. It returns 0 when no sample qualifies, for instance when
// the peak is clamped to the red line and fromPeak is set; ComputeAccelerationTable then builds no
// table.
float AvgInductedTorque(const vehicle& v, bool fromPeak) {
    float peakRpm = 0.0f;
    if (MaxInductedTorque(v, peakRpm) <= 0.0f) return 0.0f;
    const auto& l = v.GetLayout();
    const Curve& curve = l.TORQUE_CURVE;
    const unsigned n = SampleCount(curve);
    const float step = SampleStep(curve);
    float sum = 0.0f;
    unsigned counted = 0;
    float rpm = curve.mMinX;
    for (unsigned i = 0; i < n && rpm < l.RED_LINE; ++i, rpm += step) {
        // Skipped samples are not counted either, so the divisor covers just those that were
        // summed.
        if (fromPeak && rpm < peakRpm) continue;
        // Low revs weigh double, fading to single weight at the peak; the
        // divisor stays the plain sample count.
        const float w = 2.0f - UMath::Ramp(rpm, l.IDLE_RPM, peakRpm);
        sum += w * curve.GetValue(rpm) * (1.0f + InductionBoost(v, rpm));
        ++counted;
    }
    return counted ? sum / float(counted) : 0.0f;
}

bool ShiftPoints(const Curve& curve, float idle, float red, const float* ratios, unsigned ratioCount, float gainLow,
                 float gainRed, float* up, float* down, unsigned count) {
    for (unsigned i = 0; i < count; ++i) up[i] = down[i] = 0.0f;
    // The outputs are zeroed before this test, so a caller that ignores the result still reads
    // defined values.
    if (count < ratioCount || ratioCount == 0) return false;
    const unsigned last = ratioCount - 1;
    auto inducted = [&](float rpm) { return Torque(curve, rpm) * (1.0f + InductionBoost(idle, red, gainLow, gainRed, rpm)); };
    // The last gear has nothing above it to compare with, so the loop stops one short and its
    // upshift is set to the red line afterwards. The lowest forward gear keeps a downshift of 0,
    // because each pass writes the downshift of the gear above.
    for (unsigned g = 2; g + 1 <= last; ++g) {
        const float r = ratios[g], q = ratios[g + 1];
        const bool usable = std::fabs(r) > 0.00001f;
        // This stands when the next gear never pulls harder in the range scanned.
        up[g] = red - 100.0f;
        // The first engine speed from which the next gear pulls harder.
        for (float rpm = 0.5f * (idle + red); rpm < red; rpm += 50.0f) {
            // After the change the engine turns at rpm * q / r, and the torque there is scaled by
            // the same ratio. Both sides are thus wheel torque divided by r, and the final drive
            // cancels out.
            const float t2 = usable ? q * inducted(rpm * q / r) / r : 0.0f;
            if (t2 > inducted(rpm)) {
                up[g] = rpm;
                break;
            }
        }
        // The downshift sits 15% below the engine speed at which the upshift lands, so the box
        // does not hunt between two gears. With r = 2, q = 1.5 and an upshift at 6000 rpm, the
        // engine lands at 4500 and the downshift is 3825.
        down[g + 1] = usable ? 0.85f * q * up[g] / r : 0.0f;
    }
    up[last] = red;
    return true;
}

bool ShiftPoints(const vehicle& v, float* up, float* down, unsigned count) {
    float ratios[kMaxGearRatios];
    const unsigned n = CopyRatios(v, ratios);
    const auto& l = v.GetLayout();
    return ShiftPoints(l.TORQUE_CURVE, l.IDLE_RPM, l.RED_LINE, ratios, n, l.INDUCTION_GAIN_LOW,
                       l.INDUCTION_GAIN_REDLINE, up, down, count);
}

float Speedometer(const float* ratios, unsigned count, float finalDrive, float idle, float red, float limiter,
                  float diameterA, float diameterB, GearID gear, float rpm) {
    if (gear < 0 || unsigned(gear) >= count) return 0.0f;
    // Reverse gives a positive speed because of the absolute value, and a ratio of 0 leaves the
    // speed at 0 through the test below.
    const float g = std::fabs(finalDrive * ratios[gear]);
    float speed = 0.0f;
    // Idle is standing still and the red line red / g wheel turns a minute.
    if (g > 0.0f && red > idle)
        speed = 0.25f * (diameterA + diameterB) * kTwoPi * (red * (rpm - idle) / (g * (red - idle))) / 60.0f;
    if (limiter > 0.0f) speed = std::min(speed, limiter);
    return speed;
}

float Speedometer(const vehicle& v, float rpm, GearID gear) {
    float ratios[kMaxGearRatios];
    const unsigned n = CopyRatios(v, ratios);
    const auto& l = v.GetLayout();
    return Speedometer(ratios, n, l.FINAL_DRIVE, l.IDLE_RPM, l.RED_LINE, Limiter(v), WheelDiameter(v, true),
                       WheelDiameter(v, false), gear, rpm);
}

float MaximumRired(const vehicle& v, GearID gear) { return Speedometer(v, v.GetLayout().RED_LINE, gear); }

// The top gear's index is forward + 1 because reverse and neutral fill the first two slots: six
// forward gears end at index 7.
float MaximumRired(const vehicle& v) {
    const unsigned forward = NumFowardGears(v);
    return forward ? MaximumRired(v, GearID(forward + 1)) : 0.0f;
}

// The early 0 for short lists keeps the unsigned subtraction from wrapping round.
unsigned NumFowardGears(const vehicle& v) {
    const unsigned n = v.Num_GEAR_RATIO();
    return n < 3 ? 0 : n - 2;
}

// The sidewall counts twice, above and below the rim: 0.4572 m with a 245 mm tyre at 40 percent
// gives 0.4572 + 0.196 = 0.6532 m.
float WheelDiameter(float rimMetres, float widthMm, float aspectPercent) {
    return rimMetres + 2.0f * (0.001f * widthMm) * (0.01f * aspectPercent);
}

float WheelDiameter(const vehicle& v, bool front) {
    const auto& l = v.GetLayout();
    const unsigned axle = front ? 0 : 1;
    return WheelDiameter(l.RIM_DIAMETER.At(axle) * 0.0254f, l.TYRE_WIDTH.At(axle), l.TYRE_ASPECT_RATIO.At(axle));
}

float EngineInertia(const vehicle& v, bool coupled) {
    return (coupled ? 1.0f : 0.35f) * (0.025f * v.GetLayout().ENGINE_INERTIA + 0.25f);
}

// Picks a coefficient from the body height, adjusts it for front-to-rear height and slip, clamps
// it and multiplies by speed squared. The lift limit is the lower clamp bound, so positive results
// press down and negative ones lift. With no wheel on the ground, height and slip play no part.
float AerodynamicDownforceAtAngle(const AerodynamicState& s) {
    const float m = std::min(s.mFrontRestHeight, s.mRearRestHeight);
    const float band = 0.5f * m * Tweak_DownForceStableHeightRangePercentage;
    float c;
    if (s.mGroundedFraction > 0.000001f) {
        c = s.mBaseCoefficient;
        if (s.mHeight < s.mStableHeight - band) {
            // The weight is inverted so that the base coefficient holds at the edge of the stable
            // band and the low-height one takes over as the body sinks, leaving no jump at the
            // band.
            c = UMath::Lerp(s.mBaseCoefficient, s.mLowHeightCoefficient,
                            1.0f - UMath::Ramp(s.mHeight, 0.01f * m * s.mLowHeightEdge, s.mStableHeight - band));
        } else if (s.mHeight > s.mStableHeight + band) {
            c = UMath::Lerp(s.mBaseCoefficient, s.mLiftCoefficient,
                            UMath::Ramp(s.mHeight, s.mStableHeight + band, 0.01f * m * s.mHighHeightEdge));
        }
        // The pull is towards lift only: testing that c is above the lift coefficient stops this
        // from raising one that is already lower.
        if (s.mFrontToRearHeightRatio > Tweak_FrontToRearHeightRatioLiftMin &&
            s.mHeight > Tweak_FrontTorRearHeifhtRatioLiftMinHeightRatio * m && c > s.mLiftCoefficient &&
            Tweak_UseFrontToRearHightRatioEffectOnLift) {
            c += UMath::Ramp(s.mFrontToRearHeightRatio, Tweak_FrontToRearHeightRatioLiftMin,
                             Tweak_FrontToRearHeightRatioLiftMax) *
                 (s.mLiftCoefficient - c);
        }
        // Slip counts the same to either side and saturates at a quarter turn. The cube keeps
        // small angles mild: an eighth of a turn adds only an eighth of the slip coefficient.
        const float slip = std::min(std::fabs(s.mSlipAngle), 0.25f) / 0.25f;
        c += s.mSlipDownforceCoefficient * slip * slip * slip;
    } else {
        c = Tweak_FlyingCarAeroCoefficient;
    }
    c = UMath::Clamp(c, Tweak_AbsoluteMaxLiftCoef, Tweak_AbsoluteMaxDownforceCoef);
    return c * s.mRired * s.mRired;
}

// The slip angle is in turns, so the force is largest at a quarter turn and back to zero at half a
// turn. The minus sign makes it oppose a positive slip.
float AerodynamicSideForceAtAngle(const vehicle& v, float speed, float slipAngle) {
    return -speed * speed * v.GetLayout().DOWNFORCE_COEFFICIENT * std::sin(kTwoPi * slipAngle);
}

// Axle 0 reads the first entry of each pair and any other value the second. Only the constants
// listed here are written; the rest of the state is left as the caller had it.
void PrepareTirePatch(const vehicle& v, Physics::Core::TirePatch::State& s, int axle) {
    const auto& l = v.GetLayout();
    const unsigned a = axle == 0 ? 0 : 1;
    s.mReferenceLoad = l.TyreReferenceLoad.At(a);
    s.mPatchWidth = l.TyrePatchWidth.At(a);
    s.mPressure = l.TyrePressureTerm.At(a);
    s.mRelaxation = l.TyreCarriedRelaxation.At(a);
    s.mCorneringBase = l.TyreCorneringBase.At(a);
    s.mCorneringSlope = l.TyreCorneringSlope.At(a);
    s.mCorneringLoad = l.TyreCorneringLoad.At(a);
    s.mLongStiffness = l.TyreLongitudinalStiffness.At(a);
    s.mCurveCubic = l.TyreCurveCubic.At(a);
    s.mCurveQuad = l.TyreCurveQuadratic.At(a);
    s.mCurveQuadDen = l.TyreCurveQuadraticDenominator.At(a);
    s.mCurveLinearDen = l.TyreCurveLinearDenominator.At(a);
    s.mGripLoss = l.TyreCombinedGripLoss.At(a);
}

// In this pair x holds the value at heat 0 and y the value at heat 1; GetCurrentBoostWindow blends
// between them.
UMath::Vector3 GetBoostWindowSizes(const vehicle&) { return {0.12f, 0.02f, 0.0f}; }
UMath::Vector3 GetBoostWindowPositions(const vehicle&) { return {0.85f, 0.5f, 0.0f}; }

// More heat narrows the window and moves it down the rev range: heat 0 gives width 0.12 at 0.85,
// heat 0.5 gives 0.07 at 0.675, heat 1 gives 0.02 at 0.5. Heat is not clamped, so values outside 0
// to 1 extrapolate.
UMath::Vector3 GetCurrentBoostWindow(const vehicle& v, float heat) {
    const UMath::Vector3 sizes = GetBoostWindowSizes(v), positions = GetBoostWindowPositions(v);
    const float cold = 1.0f - heat;
    return {sizes.y + cold * (sizes.x - sizes.y), positions.y + cold * (positions.x - positions.y), 0.0f};
}

// Takes one mean engine torque for all gears, works out each gear's acceleration at its red line
// speed, and resamples those points at even speeds. Both outputs are written only after the last
// failure test, so a false result leaves topRired untouched too.
bool ComputeAccelerationTable(const vehicle& v, float& topRired, float* table, int count) {
    const float f0 = 1.3558f * AvgInductedTorque(v, true);
    if (f0 <= 0.0f || count <= 1 || table == nullptr) return false;
    const unsigned forward = NumFowardGears(v);
    if (forward == 0) return false;
    const float r = 0.5f * WheelDiameter(v, false);
    if (r <= 0.000001f) return false;
    const auto& l = v.GetLayout();

    constexpr unsigned kMaxPoints = 10;
    bVector2 points[kMaxPoints];
    unsigned n = 0;
    float top = 0.0f, vPrev = 0.0f, aPrev = 0.0f;
    for (unsigned k = 0; k < forward && n < kMaxPoints; ++k) {
        const float g = l.FINAL_DRIVE * v.GEAR_RATIO(k + 2);
        // A forward ratio that is zero or negative fails the whole table, since g divides the
        // speed below.
        if (g <= 0.0f) return false;
        const float force = f0 * g * v.GEAR_EFFICIENCY(k + 2) / r;
        // Wheel speed at the red line times the radius: 7000 rpm, g = 10 and r = 0.33 m give about
        // 24.2 m/s.
        float speed = r * (kTwoPi * l.RED_LINE / 60.0f) / g;
        float a = (force - l.DRAG_COEFFICIENT * speed * speed) / l.MASS;
        if (a <= 0.0f) {
            // A gear that cannot pull ends the table if the one before had nothing left either.
            // aPrev starts at 0, so a first gear too weak for its drag leaves no points and the
            // function returns false.
            if (aPrev <= 0.0f) break;
            // Where the acceleration reaches zero between the two gears' speeds.
            speed = vPrev + (1.0f - aPrev / (aPrev - a)) * (speed - vPrev);
            a = 0.0f;
        }
        top = std::max(top, speed);
        points[n++] = bVector2(speed, a);
        vPrev = speed, aPrev = a;
    }
    if (n == 0) return false;
    const Graph graph(points, int(n));
    if (top <= 0.0f) return false;
    topRired = top;
    // The last entry lands on top itself: 10 entries up to 90 m/s are 10 m/s apart. The earlier
    // check on count keeps the divisor above zero.
    for (int i = 0; i < count; ++i) table[i] = graph.GetValue(float(i) * top / float(count - 1));
    return true;
}

// The result is c unless c is below a and b is above 5252. With a = 400 and b = d = 6000 that
// branch gives about 457, more than the 400 it is compared with. The second output is set either
// way: d = 6000, e = 7000 and f = 7400 compare 6000 with 6922 and store 6000.
float GetFudgedHorsePower(float a, float b, float c, float d, float e, float f, float& out) {
    float result = c;
    if (c < a && b > 5252.0f) {
        result = (a / 5252.0f) * d * (1.0f - std::fabs(b - d) / 9032.0f);
        if (d >= 5252.0f) result = std::max(result, a * (1.0f + std::fabs(b - d) / 13019.0f));
    }
    out = std::min(d, 0.98f * (e + f) / 2.0f - 134.0f);
    return result;
}

} // namespace Physics::Info
