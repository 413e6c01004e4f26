// The PID controls: steering toward points ahead on the racing line, and the
// throttle held to the planned speed by a self-tuning regulator, with manual
// shifting, launch revving, drag staging and the drag race's gears and
// wheelie nitrous.
#include "ai/control/ai_controls.h"

#include "ai/ai_tuning.h"
#include "ai/ai_vehicle.h"
#include "ai/control/ai_control_format.h"
#include "ai/control/control_internal.h"
#include "foundation/math/bmath.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "physics/performance/vehicle_info.h"
#include "physics/vehicle/pvehicle.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <algorithm>
#include <cmath>

using namespace AIControl;

namespace {

constexpr float kIntegralScale = 30.0f;
constexpr float kMphPerMs = 2.23699f;
constexpr float kSixtyMph = 26.8216f; // m/s

// A keyed float of a collection; 0 when absent.
float KeyedFloat(const Attrib::Instance& record, Attrib::Key key) {
    // A missing key and a stored zero look the same to callers, so an absent gain switches its PID
    // term off and an absent chance never comes true, because the draws it is compared with are
    // not below 0.
    const void* p = record.GetAttributePointer(key, 0);
    return p != nullptr ? *static_cast<const float*>(p) : 0.0f;
}

Attrib::Gen::vehicle VehicleOf(const AIVehicleControlParams& params) {
    return Attrib::Gen::ResolveVehicle(params.mSimable != nullptr ? params.mSimable->GetAttributes() : nullptr);
}

UMath::Vector3 LinePoint(const driveline::road_gate& g) {
    const driveline::vec2 c = g.get_cross();
    return {c.x, g.height, c.y};
}

// The signed angle from a to b about the up axis, radians.
float Angle(const UMath::Vector3& up, const UMath::Vector3& a, const UMath::Vector3& b) {
    // For unit vectors square to up, the dot product is the sine of the angle, and the clamp keeps
    // a rounded 1.0000001 from turning asin into NaN. The result stays within a quarter turn
    // either way, so a direction 150 degrees off reads as 30. A zero vector gives 0.
    return std::asin(Clamp(Dot(up, Cross(a, b)), -1.0f, 1.0f));
}

// u in [0, x): the base library's generator, seeded through the input log.
float Random(float x) { return x > 0.0f ? bRandom(x) : 0.0f; }

// A floor taken as an unsigned count: below zero gives 0.
int FloorCount(float v) { return v > 0.0f ? int(unsigned(std::floor(v))) : 0; }

} // namespace

// ---------------------------------------------------------------------------
// PID steering.

AIVehicleControlSteeringPid::AIVehicleControlSteeringPid(AIVehicleControlParams& params)
    : AIVehicleControl(params), mError(60, 60, 20) {
    const float rating = KeyedFloat(VehicleOf(params), Attrib::Gen::AISteerKeys::AI_STEER_FADE_RATING);
    // A rating of 20 or less gives 0, 80 gives 0.5 and 140 or more gives 1. Update multiplies this
    // into the speed fade of the derivative gain, so at 0 that gain keeps its full value at any
    // speed.
    mFadeFactor = Clamp((rating - 20.0f) / 120.0f, 0.0f, 1.0f);
}

bool AIVehicleControlSteeringPid::CanProcess() const {
    return mParams.mIVehicle != nullptr && mParams.mIVehicleAI != nullptr && mParams.mChassis != nullptr &&
           (mParams.mVehicle->GetDriveFlags() & kAIDriveSteering) != 0;
}

void AIVehicleControlSteeringPid::StraightenSteering() { mParams.mVehicle->SetControlSteering(0.0f); }

void AIVehicleControlSteeringPid::Update(float dt) {
    AIVehicle* ai = mParams.mVehicle;
    IChassis* chassis = mParams.mChassis;
    // Centred first, so that leaving at the missing body below does not keep the steering of the
    // previous tick.
    ai->SetControlSteering(0.0f);
    const IRigidBody* body = mParams.mSimable->GetRigidBody();
    if (body == nullptr) return;
    const UMath::Vector3 p = body->GetPosition();
    UMath::Vector3 f, right, up;
    body->GetForwardVector(f);
    body->GetRightVector(right);
    body->GetUpVector(up);
    const float v = body->GetRired();
    const UMath::Vector3 w = Unit(body->GetLinearVelocity());
    const GRaceStatus* race = GRaceStatus::fObj;
    GRacerInfo* racer = RacerOf(ai);
    const float land = ai->GetLandReactFactor();

    const driveline::gate_vector<78>& gates = ai->GetGates();
    UMath::Vector3 l0 = p;
    float d0 = 0.0f;
    if (gates.count == 0) {
        mError.Reset(0.0f);
    } else {
        l0 = LinePoint(gates[0]);
        d0 = std::sqrt(Dot(Sub(l0, p), Sub(l0, p)));
    }
    // Fallbacks for when the look-ahead below is skipped: the near tangent is the car's own
    // heading and the far point is the first gate. Without gates the far point is the car itself,
    // so v2 becomes a zero vector and adds no angle.
    UMath::Vector3 t1 = f, p1 = p, p2 = l0;
    const bool raceOn = race != nullptr && race->HasCurrentRace() && race->GetRaceTimeElapsed() > 5.0f;
    if ((gates.count >= 2 && d0 < 8.0f) || raceOn) {
        float k = 0.0f;
        GetTangentAhead(gates, p, 0.1f * v, t1, p1, k);
        // The far point lies 0.4 to 0.6 seconds ahead, growing with the value k found at the near
        // point. For k = 1/15 the ramp is 0.5, its square 0.25, and the look-ahead 0.45 seconds.
        // The landing factor stretches this further, doubling it at 1.
        const float ramp = Clamp((k - 1.0f / 30.0f) / (1.0f / 15.0f), 0.0f, 1.0f);
        UMath::Vector3 t2 = t1;
        float k2 = k;
        GetTangentAhead(gates, p, v * (0.4f + 0.2f * ramp * ramp) * (1.0f + land), t2, p2, k2);
    }

    // This exit and the two after it come before mError.Record, so no error is stored while the
    // car is almost still, has finished a drag race with reason 2, or has both front wheels
    // hanging. History built then would kick the steering on return.
    if (!ai->GetReverseOverride() && v < 0.03f) return StraightenSteering();
    if (IsDragRaceType(RaceType()) && racer != nullptr && racer->IsFinishReason(2)) return StraightenSteering();
    if (chassis->GetCompression(0) == 0.0f && chassis->GetCompression(1) == 0.0f) return StraightenSteering();

    const Attrib::Gen::aicontrol tuning;
    const UMath::Vector3 v2 = Unit(Sub(p2, p));
    const float slant = gates.count > 0 ? -gates[0].slant : 0.0f;
    const float gain = tuning.SteeringErrorGainCurve().GetValue(v * kMphPerMs);
    // Each target is measured from both the velocity and the heading, so a sliding car is
    // corrected for both. With no landing factor, velocity equal to heading and a far point 0.01
    // radians off, the far term is 4 * 0.02 = 0.08. A landing factor of 1 drops the near tangent
    // and raises the far weight to 5.
    const float e = 0.5f * slant + gain * (0.8f * (1.0f - land) * (Angle(up, w, t1) + Angle(up, f, t1)) +
                                           (4.0f + land) * (Angle(up, w, v2) + Angle(up, f, v2)));
    mError.Record(e, dt, false, false);

    const Attrib::Gen::vehicle attributes = VehicleOf(mParams);
    namespace K = Attrib::Gen::AISteerKeys;
    // The fade starts at 60 mph and is complete at 120 mph when mFadeFactor is 1. At 90 mph with a
    // factor of 0.5, q is 0.25 and the derivative gain is multiplied by 0.8; it never falls below
    // a fifth.
    const float q = Clamp(mFadeFactor * (v - kSixtyMph) / kSixtyMph, 0.0f, 1.0f);
    const float kp = KeyedFloat(attributes, K::AI_STEER_KP);
    const float ki = KeyedFloat(attributes, K::AI_STEER_KI);
    const float kd = KeyedFloat(attributes, K::AI_STEER_KD) * (1.0f - 0.8f * q);
    const float pTerm = mError.GetLastError();
    const float iTerm = PidIntegralTerm(mError, kIntegralScale);
    const float dTerm = mError.GetDerivative().GetAverage();

    // The curve value is used twice: m scales the PID sum and its magnitude bounds the result. At
    // 0.5 the output is halved and also kept within half lock.
    const float m = Clamp(tuning.SteeringLimitCurve().GetValue(v), -1.0f, 1.0f);
    const float bound = std::fabs(m);
    ai->SetTurnAround(false);
    float steer;
    if (!ai->GetReverseOverride()) {
        const float lock = chassis->GetMaxSteering();
        // A chassis that reports no lock gets centred wheels instead of a division by zero.
        const float wheel = lock > 0.0f ? m * (kp * pTerm + ki * iTerm + kd * dTerm) / (kTwoPi * lock) : 0.0f;
        steer = Clamp(wheel, -bound, bound);
    } else {
        // A forced reverse holds a horizontal direction in the drive target: full lock toward its side.
        steer = Dot(right, ai->GetDriveTarget()) > 0.0f ? 1.0f : -1.0f;
    }
    ai->SetControlSteering(steer);

    const int mode = RaceMode();
    if (mode == 1 || mode == 2) {
        // The level follows the size of the steering just set, whichever side it is on: -0.2 falls
        // between 0.1556 and 0.2667 and gives level 3.
        const float a = std::fabs(steer);
        const int level = a < 0.0888889f ? 1 : (a < 0.155556f ? 2 : (a < 0.266667f ? 3 : 4));
        mParams.mIVehicle->SetDriverAidLevel(0, level, false);
    }
}

// ---------------------------------------------------------------------------
// PID throttle.

AIVehicleControlThrottlePid::AIVehicleControlThrottlePid(AIVehicleControlParams& params)
    : AIVehicleControl(params), mError(4, 4, 4), mController(ADAPT_GRADIENT, 0.1f, 4, 4) {
    // Reset does not draw this pattern again, so the four entries picked here outlive it.
    InitFeatherPattern();
    ResetThrottleController();
}

IEngine* AIVehicleControlThrottlePid::Engine() const { return mParams.mVehicle->GetEngine(); }

bool AIVehicleControlThrottlePid::Shift(int gear) {
    return mParams.mTransmission != nullptr && mParams.mTransmission->Shift(GearID(gear));
}

bool AIVehicleControlThrottlePid::CanProcess() const {
    // Unlike the steering control, this one stands down during a reverse override, so gas and
    // brake are then left to whoever set it.
    return mParams.mIVehicle != nullptr && mParams.mIVehicleAI != nullptr &&
           (mParams.mVehicle->GetDriveFlags() & kAIDriveGasBrake) != 0 && !mParams.mVehicle->GetReverseOverride();
}

void AIVehicleControlThrottlePid::Reset() {
    mCommand = mPreviousDriveRired = mPreviousRpm = 0.0f;
    mWaitingTicks = 0;
    mStagingTimer = 0.0f;
    mBoostWindowReached = false;
    mShifts = mTotalWaitingTicks = 0;
    mChanceSum = 0.0;
    // A negative drag throttle means braking. The later scaling by 0.95 or 1.15 cannot change its
    // sign, so it stays a brake until one of the fixed positive values is assigned.
    mDragThrottle = -1.0f;
    mFeatherOn = true;
    mShiftTimer = -1.0f;
    mChooseNewDelay = true;
    mShiftDelayTimer = 0.0f;
    // One deliberate mis-shift may happen between resets; DoDragThrottleGear uses it up.
    mWrongShiftsAllowed = 1;
    mFullThrottleLaunch = mEarlyShift = mLastShiftUp = false;
    // Drawn once here rather than at each wheelie, so a driver either may or may not use wheelie
    // nitrous until the next reset.
    mDragNosAllowed = Random(1.0f) < KeyedFloat(mParams.mVehicle->GetAggression(), Attrib::Gen::AIThrottleKeys::DragNosChance);
    ResetThrottleController();
}

void AIVehicleControlThrottlePid::ResetThrottleController() {
    mController.SetAdaptationSlice(0.1f);
    for (int t = 0; t < 3; ++t) {
        mController.SetLearningRate(ePIDTerm(t), 0.000005f);
        mController.SetThreshold(ePIDTerm(t), 0.01f);
    }
    // The upper bounds are zero, so adaptation can weaken a term down to nothing but cannot turn
    // it into one that pushes the speed error the other way.
    mController.SetCoefficientBounds(PID_P, -0.4f, 0.0f);
    mController.SetCoefficientBounds(PID_I, -0.6f, 0.0f);
    mController.SetCoefficientBounds(PID_D, -0.01f, 0.0f);
    mBoostWindowReached = false;
    mPreviousRpm = 0.0f;
    mStagingTimer = 0.0f;
}

void AIVehicleControlThrottlePid::InitFeatherPattern() {
    namespace K = Attrib::Gen::AIThrottleKeys;
    // The low and high marks are fractions of the red line, scattered so that the revving does not
    // repeat one fixed swing. Random excludes its upper end, so the gas lies from 0.4 up to just
    // under 0.9.
    const Attrib::Instance& aggression = mParams.mVehicle->GetAggression();
    const float low = KeyedFloat(aggression, K::FeatherLowRpm), high = KeyedFloat(aggression, K::FeatherHighRpm);
    for (int k = 0; k < 4; ++k) {
        mFeatherGas[k] = 0.4f + Random(0.5f);
        mFeatherLow[k] = low + Random(0.25f);
        mFeatherHigh[k] = high - Random(0.4f);
    }
    mFeatherIndex = 0;
    mFeatherTimer = 0.0f;
}

void AIVehicleControlThrottlePid::FeatherThrottle(float dt) {
    // Two-point switching: gas stays on until the revs pass the high mark, then off until they
    // drop under the low mark, which also moves on to the next entry. Without an engine both tests
    // compare 0 with 0, so the on or off state holds.
    const IEngine* engine = Engine();
    const float rpm = engine != nullptr ? engine->GetRPM() : 0.0f;
    const float redline = engine != nullptr ? engine->GetRedline() : 0.0f;
    auto next = [this] {
        if (++mFeatherIndex > 3) {
            mFeatherIndex = 0;
            mFeatherTimer = 0.0f;
        }
    };
    if (!mFeatherOn) {
        mCommand = 0.0f;
        if (rpm < redline * mFeatherLow[mFeatherIndex]) {
            mFeatherOn = true;
            next();
        }
    } else {
        mCommand = mFeatherGas[mFeatherIndex];
        if (rpm > redline * mFeatherHigh[mFeatherIndex]) mFeatherOn = false;
    }
    // Once the timer is past 5 seconds the index moves every tick until it wraps, and the wrap is
    // what clears the timer. From index 1 that takes three ticks: 2, 3, then 0.
    if (mFeatherTimer <= 5.0f) mFeatherTimer += dt;
    else next();
}

int AIVehicleControlThrottlePid::UpshiftChance(float rpm, float shiftPoint, float redline, int waitingTicks) {
    int n;
    // The chance out of 100 is highest around the shift point. With a shift point of 6000 and a
    // red line of 7200, 5850 rpm gives n = 1 and a chance of 11, 6100 gives 31 and 6900 gives 11,
    // each plus the waiting ticks. Those ticks make a shift likelier the longer it is put off.
    if (rpm <= shiftPoint) {
        n = FloorCount((rpm - (shiftPoint - 300.0f)) / 100.0f);
    } else {
        // No span between the shift point and the red line: no urgency rather than a division by zero.
        const float third = (redline - shiftPoint) / 3.0f;
        n = third != 0.0f ? 3 - FloorCount((rpm - shiftPoint) / third) : 0;
    }
    return 10 * n + 1 + waitingTicks;
}

int AIVehicleControlThrottlePid::DownshiftChance(float rpm, float shiftPoint, float minimumRpm, int waitingTicks) {
    int n;
    // Mirrors UpshiftChance with wider steps. For a shift point of 4000 and a minimum of 1000,
    // 4100 rpm gives 11, 3500 gives 21 and 2000 gives 11, before the waiting ticks. When the two
    // speeds are equal, n is 0 and nothing is divided.
    if (rpm >= shiftPoint) {
        n = FloorCount((shiftPoint + 300.0f - rpm) / 150.0f);
    } else {
        const float half = (shiftPoint - minimumRpm) * 0.5f;
        n = half != 0.0f ? 2 - FloorCount((shiftPoint - rpm) / half) : 0;
    }
    return 10 * n + 1 + waitingTicks;
}

void AIVehicleControlThrottlePid::DoManualAIShifting() {
    ITransmission* box = mParams.mTransmission;
    const IEngine* engine = Engine();
    const IVehicle* vehicle = mParams.mIVehicle;
    if (box == nullptr || engine == nullptr || mShiftTimer > 0.0f || box->IsGearChanging()) return;
    const GearID g = box->GetGear();
    if (g == G_REVERSE || vehicle->IsStaging() || vehicle->IsDragStaging()) return;
    const float rpm = engine->GetRPM();
    const GearID top = box->GetTopGear();
    auto roll = [&](int chance, GearID to, bool up) {
        // A failed roll changes nothing, so mWaitingTicks keeps growing and raises the next
        // chance. A successful one moves the wait into the totals and blocks further rolls for a
        // second through mShiftTimer.
        if (bRandom(100) >= chance) return;
        box->Shift(to);
        mTotalWaitingTicks += mWaitingTicks;
        mWaitingTicks = 0;
        ++mShifts;
        mChanceSum += chance;
        mLastShiftUp = up;
        mShiftTimer = 1.0f;
    };
    const float upPoint = g < top ? box->GetShiftPoint(g, GearID(g + 1)) : 0.0f;
    const float downPoint = g > G_FIRST ? box->GetShiftPoint(g, GearID(g - 1)) : 0.0f;
    // The direction of the revs must agree with the shift, which stops a car from shifting up
    // while its revs fall. The margin of 300 matches the one in the chance functions, so their
    // step count starts from zero at the edge.
    if (g < top && rpm > mPreviousRpm && rpm > upPoint - 300.0f) {
        ++mWaitingTicks;
        roll(UpshiftChance(rpm, upPoint, engine->GetRedline(), mWaitingTicks), GearID(g + 1), true);
    } else if (g > G_FIRST && rpm < mPreviousRpm && rpm < downPoint + 300.0f) {
        ++mWaitingTicks;
        roll(DownshiftChance(rpm, downPoint, engine->GetMinRPM(), mWaitingTicks), GearID(g - 1), false);
    }
    mPreviousRpm = rpm;
}

void AIVehicleControlThrottlePid::DoDragStagingThrottle(float dt) {
    IEngine* engine = Engine();
    if (engine != nullptr) engine->SetTractionControlLevel(0);
    // The first second only runs the timer and leaves mCommand as it was.
    if (mStagingTimer < 1.0f) {
        mStagingTimer += dt;
        return;
    }
    if (mParams.mIVehicle == nullptr || engine == nullptr) {
        mCommand = 0.8f;
        return;
    }
    const float boost = mParams.mChassis != nullptr ? mParams.mChassis->GetDragBoost() : 0.0f;
    const UMath::Vector3 window = Physics::Info::GetCurrentBoostWindow(VehicleOf(mParams), boost);
    const float width = window.x, centre = window.y;
    const float low = engine->GetMinRPM(), span = engine->GetMaxRPM() - low;
    const float rpm = engine->GetRPM();
    // Width and centre are fractions of the rev span. With revs from 1000 to 8000, centre 0.6 and
    // width 0.2, the window runs from 4500 to 5900. The flag latches: full gas up to 4500 the
    // first time, then gas drops to 0.15 at 5900 until the boost reaches the staging value.
    if (rpm >= low + span * (centre - 0.5f * width)) mBoostWindowReached = true;
    if (!mBoostWindowReached) mCommand = 1.0f;
    else if (boost >= mParams.mVehicle->GetDragStagingValue()) mCommand = 1.0f;
    else mCommand = rpm >= low + span * (centre + 0.5f * width) ? 0.15f : 1.0f;
}

bool AIVehicleControlThrottlePid::DoWheelieNOS() {
    const IEngine* engine = Engine();
    const ITransmission* box = mParams.mTransmission;
    if (engine == nullptr) return false;
    // True means nitrous is burning or has just been requested, and the caller then holds back its
    // shift. New requests are made in third gear alone.
    if (box != nullptr && box->GetGear() == G_THIRD && engine->HasNOS() && !engine->IsNOSEngaged()) {
        mParams.mVehicle->SetControlNOS(true);
        return true;
    }
    return engine->IsNOSEngaged();
}

void AIVehicleControlThrottlePid::DoDragThrottleGear(float dt) {
    AIVehicle* ai = mParams.mVehicle;
    ITransmission* box = mParams.mTransmission;
    const IChassis* chassis = mParams.mChassis;
    const IEngine* engine = Engine();
    const GearID g = box != nullptr ? box->GetGear() : G_NEUTRAL;
    auto finish = [&] {
        // The gear was read at the start of the call, so the tick that shifts out of neutral still
        // revs with the handbrake on. A missing gearbox counts as neutral.
        if (g == G_NEUTRAL) {
            FeatherThrottle(dt);
            ai->SetControlHandBrake(1.0f);
        } else {
            mCommand = mDragThrottle;
        }
    };
    if (ai->GetDriveRired() <= 0.0f) {
        mDragThrottle = -1.0f;
        return finish();
    }
    const IRigidBody* body = mParams.mSimable->GetRigidBody();
    if (box == nullptr || engine == nullptr || body == nullptr || box->IsGearChanging() || !ai->ReadyToStart())
        return finish();

    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    const float pitch = std::asin(Clamp(forward.y, -1.0f, 1.0f)) * 57.2957795f;
    const float pitchRate = dt > 0.0f ? (pitch - mPreviousPitch) / dt : 0.0f;
    mPreviousPitch = pitch;
    const int type = RaceType();
    const bool wheelieRace = type >= 19 && type <= 21;
    const bool noseHigh = chassis != nullptr && chassis->GetCompression(0) == 0.0f && chassis->GetCompression(1) == 0.0f;
    const float rpm = engine->GetRPM(), redline = engine->GetRedline();
    const GearID top = box->GetTopGear();

    // The nose is coming down from a wheelie, in degrees and degrees per second, while the revs
    // are high enough for the next gear.
    bool falling = wheelieRace && pitch > 15.0f && pitchRate < -0.4f && rpm > 0.7f * redline;
    const bool early = mEarlyShift && rpm > 0.7f * redline;
    bool up;
    if (wheelieRace && noseHigh) up = (rpm > 0.83f * redline || g == G_NEUTRAL) && ai->GetFirstDragGear();
    else up = g < top && rpm > box->GetShiftPoint(g, GearID(g + 1));
    const bool down = g > G_FIRST && rpm < 0.5f * box->GetShiftPoint(g, GearID(g - 1));
    // Nitrous is tried first to hold the nose up; the fall becomes a reason to shift only when
    // DoWheelieNOS declines.
    if (wheelieRace && noseHigh && falling && mDragNosAllowed && g != G_FIRST) falling = !DoWheelieNOS();

    // Throttle control runs when there is no reason to shift, or for the second after a shift. It
    // also rearms the delay, so each new reason to shift draws its own.
    if (!(early || up || down || falling) || mShiftTimer >= 0.0f) {
        mChooseNewDelay = true;
        const bool rearDriven = box->GetTorqueSplit() <= 0.1f;
        const unsigned a = rearDriven ? 2 : 0, b = rearDriven ? 3 : 1;
        const float tolerated = chassis != nullptr ? chassis->GetWheelToleratedSlipRatio(int(a)) : 0.0f;
        // Both driven wheels must pass the limit, so one spinning wheel does not cut the gas.
        const bool slipping = chassis != nullptr && chassis->GetWheelSlipRatio(a) > tolerated &&
                              chassis->GetWheelSlipRatio(b) > tolerated;
        // The factors apply per tick, not per second. From the 0.65 set by a shift, a gripping car
        // goes to 0.75, 0.86, 0.99 and then the limit of 1.
        if (noseHigh && !wheelieRace) mDragThrottle = 0.5f;
        else if (mFullThrottleLaunch && (g == G_FIRST || g == G_SECOND) && !wheelieRace) mDragThrottle = 1.0f;
        else if (slipping || pitchRate >= 13.0f) mDragThrottle = noseHigh ? 0.5f : mDragThrottle * 0.95f;
        else mDragThrottle = std::min(1.0f, mDragThrottle * 1.15f);
        return finish();
    }

    if (mChooseNewDelay) {
        namespace K = Attrib::Gen::AIThrottleKeys;
        const Attrib::Gen::aggression& aggression = ai->GetAggression();
        float lo, hi;
        if (g == G_NEUTRAL) {
            lo = KeyedFloat(aggression, K::LaunchShiftDelayMin);
            hi = aggression.GetLayout().LaunchShiftDelayMax;
        } else if (noseHigh && ai->UseDragThrottle()) {
            lo = KeyedFloat(aggression, K::WheelieShiftDelayMin);
            hi = KeyedFloat(aggression, K::WheelieShiftDelayMax);
        } else {
            lo = KeyedFloat(aggression, K::ShiftDelayMin);
            hi = KeyedFloat(aggression, K::ShiftDelayMax);
        }
        // Random returns 0 for a span of zero or less, so a maximum below the minimum simply gives
        // the minimum.
        const float d = lo + Random(hi - lo);
        mShiftDelayTimer = Random(d);
        if (g == G_NEUTRAL) {
            // Subtracting a negative adds here. With d = 1, a scale of 0.5 and a draw of 0.8 the
            // timer becomes 3.3 and stands. A draw of 0.2 gives 2.7, which is under 3 and is
            // replaced by a value from 2.0 to 2.7.
            mShiftDelayTimer -= d * KeyedFloat(aggression, K::LaunchDelayScale) - 3.0f;
            if (mShiftDelayTimer < 3.0f) mShiftDelayTimer = 2.7f - Random(0.7f);
        }
        mFullThrottleLaunch = Random(1.0f) < KeyedFloat(aggression, K::FullThrottleLaunchChance);
        mEarlyShift = Random(1.0f) < KeyedFloat(aggression, K::EarlyShiftChance);
        mChooseNewDelay = false;
    }
    if (mShiftDelayTimer < 0.0f) {
        if (down) {
            box->Shift(GearID(g - 1));
            mShiftTimer = 1.0f;
        } else if (g < top) {
            const float wrong = KeyedFloat(ai->GetMistakes(), Attrib::Gen::AIThrottleKeys::WrongShiftChance);
            // The mistake is a downshift where an upshift was due. It needs second gear or higher,
            // so it cannot select neutral or reverse.
            if (g >= G_SECOND && mWrongShiftsAllowed > 0 && Random(1.0f) < wrong) {
                box->Shift(GearID(g - 1));
                --mWrongShiftsAllowed;
            } else {
                box->Shift(GearID(g + 1));
            }
            mShiftTimer = 1.0f;
        }
        mDragThrottle = 0.65f;
    }
    finish();
}

void AIVehicleControlThrottlePid::Update(float dt) {
    AIVehicle* ai = mParams.mVehicle;
    IVehicle* vehicle = mParams.mIVehicle;
    ITransmission* box = mParams.mTransmission;
    const IChassis* chassis = mParams.mChassis;
    // Cleared up front so that each branch sets just the controls it wants; the handbrake in
    // particular must not carry over from staging.
    ai->SetControlBrake(0.0f);
    ai->SetControlGas(0.0f);
    ai->SetControlHandBrake(0.0f);
    const bool drag = IsDragRaceType(RaceType());
    const GRacerInfo* racer = RacerOf(ai);

    if (!ai->IsAutomaticShift() && !ai->UseDragThrottle()) DoManualAIShifting();
    const int racerState = racer != nullptr ? racer->GetState() : -1;
    if (vehicle->IsDragStaging()) {
        DoDragStagingThrottle(dt);
    } else if (drag && (racerState == 3 || racerState == 5 || racerState == 6)) {
        if (racerState == 6) FeatherThrottle(dt);
        else mCommand = 0.0f;
        ai->SetControlHandBrake(1.0f);
    } else if (vehicle->IsStaging()) {
        if (vehicle->GetDriverStyle() == 1) {
            // Clearing these two makes a following drag staging start again with its one-second
            // wait and its first climb to the boost window.
            mBoostWindowReached = false;
            mStagingTimer = 0.0f;
            mCommand = 0.0f;
        } else {
            mCommand = 0.8f;
        }
    } else if (!ai->GetReverseMode() && ai->GetTurnAround()) {
        mCommand = 1.0f;
        ai->SetControlHandBrake(1.0f);
    } else if (ai->UseDragThrottle()) {
        DoDragThrottleGear(dt);
    } else {
        const bool reversing = box != nullptr && box->GetGear() == G_REVERSE;
        const float wanted = ai->GetDriveRired();
        const float speed = vehicle->GetRired();
        float allowance = 0.0f;
        const IRigidBody* body = mParams.mSimable->GetRigidBody();
        // Above the wanted speed, this works out how much the car loses this tick by coasting:
        // uphill pull, air drag and engine braking. With a force of 3000, a mass of 1500 and dt of
        // 0.1, the allowance is 0.05.
        if (wanted < speed && chassis != nullptr && box != nullptr && body != nullptr) {
            const float mass = VehicleOf(mParams).GetLayout().MASS;
            const unsigned wheel = box->GetTorqueSplit() > 0.0f ? 0 : 2;
            const float radius = chassis->GetWheelRadius(wheel);
            const float torque = box->GetEngineBrakingTorque();
            const float engineForce = torque != 0.0f && radius != 0.0f ? std::fabs(torque) / radius : 0.0f;
            UMath::Vector3 forward;
            body->GetForwardVector(forward);
            const float slope = 9.8f * mass * Unit(forward).y;
            const float force = std::max(0.0f, slope + chassis->GetDragCoefficient() * speed * speed + engineForce);
            // A car without mass has no braking allowance rather than an infinite one.
            allowance = mass > 0.0f ? dt * 0.25f * force / mass : 0.0f;
            // When coasting alone would reach the wanted speed, the regulator's target becomes the
            // present speed. Wanting 20 at 20.03 with an allowance of 0.05, it aims for 20.03 and
            // does not brake for the rest.
            if (speed < wanted + allowance) allowance = speed - wanted;
        }
        mError.Record(speed - wanted, dt, false, false);
        if (wanted == 0.0f) {
            mCommand = -1.0f;
        } else if (reversing) {
            mCommand = speed > 1.0f ? -1.0f : (speed < wanted ? 0.8f : -0.3f);
        } else if (speed < -1.0f) {
            mCommand = -1.0f;
        } else {
            const eRecordingInstruction instruction =
                std::fabs(wanted - mPreviousDriveRired) > 1.0f ? RECORD_NO_DERIVATIVE : RECORD_ALL;
            mController.Update(std::fabs(wanted + allowance), speed,
                               AITuning::VelocityErrorModelGraph.GetValue(speed - wanted), dt, instruction);
            if (speed < 10.0f) {
                mController.SetCoefficient(PID_P, -1.0f);
                mController.SetCoefficient(PID_I, 0.0f);
                mController.SetCoefficient(PID_D, 0.0f);
            }
            // The output is a change, not a level: mCommand carries over between ticks and the
            // clamp below keeps it from winding up. This is why every other branch assigns it
            // outright.
            mCommand += mController.GetOutput();
        }
    }

    mPreviousDriveRired = ai->GetDriveRired();
    mCommand = Clamp(mCommand, -1.0f, 1.0f);
    ai->SetControlBrake(Clamp(-mCommand, 0.0f, 0.8f));

    const bool skipFE = PVehicle::sSkipFE != nullptr && *PVehicle::sSkipFE != 0;
    if (ai->CanStart() || drag || skipFE) {
        if (drag) {
            ai->SetControlGas(Clamp(mCommand, 0.0f, 1.0f));
        } else {
            if (box != nullptr && box->GetGear() == G_NEUTRAL && !box->IsGearChanging()) box->Shift(G_FIRST);
            const float speed = vehicle->GetRired();
            // A car sliding sideways at speed gets at most half gas.
            const float cap = std::fabs(vehicle->GetSlipAngle()) < 0.05f || speed < 5.0f ? 1.0f : 0.5f;
            float gas = Clamp(mCommand, 0.0f, cap) * (1.0f - ai->GetLandReactFactor());
            if (chassis != nullptr && speed > 4.1667f) {
                const float frontSlip =
                    std::fabs(0.5f * (chassis->GetWheelSlipAngle(0) + chassis->GetWheelSlipAngle(1)));
                // Gas fades as the front tyres slip: full up to 0.0083, half at 0.0667 and none
                // from 0.125, so a car that is understeering gets its front grip back.
                gas *= 1.0f - Clamp((frontSlip - 0.00833334f) / 0.116667f, 0.0f, 1.0f);
            }
            ai->SetControlGas(gas);
        }
    } else {
        // A car not yet allowed to start revs in neutral against a full brake. The order matters,
        // because FeatherThrottle rewrites mCommand after the brake was derived from it above.
        Shift(G_NEUTRAL);
        FeatherThrottle(dt);
        ai->SetControlBrake(1.0f);
        ai->SetControlGas(mCommand);
    }
    // Both timers run on below zero, and their users test the sign, so expired simply means
    // negative.
    mShiftTimer -= dt;
    mShiftDelayTimer -= dt;
}
