// The engine behaviour and its tick.
#include "physics/engine/engine.h"

#include "foundation/math/umath.h"
#include "physics/chassis/curve.h"
#include "physics/performance/vehicle_info.h"
#include "physics/interface_lookup.h"
#include "physics/physics_math.h"
#include "sim/events/vehicle_events.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine_audio.h"
#include "sim/iface/input.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>

namespace {

using Attrib::Gen::vehicle;

// OnBehaviorChange compares the changed behaviour's key with this one to know when the chassis
// pointer must be looked up again.
constexpr u32 kMechanicSuspension = 0x511ABD7Bu;
using PhysicsMath::kTwoPi;
// Torque per rad/s of gap between the wheel side and the engine. A gap of 3 rad/s gives 60, before
// the tick limits it to the size of the net torque.
constexpr float kClutchStiffness = 20.0f;

// Speeds are integrated in rad/s, while the tuning data and the gauges use rpm: 6000 rpm is about
// 628 rad/s.
float ToRadPerSec(float rpm) { return kTwoPi * rpm / 60.0f; }
float ToRpm(float w) { return w * 60.0f / kTwoPi; }

// The car's engine speed as its engine sounds read it.
float EngineRpm(const IVehicle* car) {
    // A car without an engine interface answers -1, which can be told from an engine standing at
    // 0.
    const IEngine* engine = UCOM::QueryInterface<IEngine>(car);
    return engine != nullptr ? engine->GetRPM() : -1.0f;
}

// The constructor of this static object hooks EngineRpm into the audio calls during static
// initialisation, so no explicit set-up call is needed.
struct InstallEngineAudio {
    InstallEngineAudio() { Sim::gEngineAudioCalls.mEngineRpm = &EngineRpm; }
} sInstallEngineAudio;

// Every driven car's data names this class for its ENGINE mechanic.
const BehaviorFactory::Prototype sEnginePrototype(UCrc32("Engine"), &Engine::Construct);

} // namespace

// The constructor reads through the owner in its initialiser list, so a missing owner has to be
// turned away here.
Behavior* Engine::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new Engine(params) : nullptr;
}

// The attributes are resolved in the initialiser list because ReadCollections and Reset both read
// them. The input, chassis and cheater lookups can yield null, so their users test for it. Reset
// comes last and leaves the car in first gear, replacing the neutral set at the top.
Engine::Engine(const BehaviorParams& params)
    : VehicleBehavior(params, 0), ITransmission(params.mOwner->GetCOMObject()),
      IEngine(params.mOwner->GetCOMObject()), IInductable(params.mOwner->GetCOMObject()),
      ITiptronic(params.mOwner->GetCOMObject()), IRaceEngine(params.mOwner->GetCOMObject()),
      IEngineDamage(params.mOwner->GetCOMObject()),
      mAttributes(Attrib::Gen::ResolveVehicle(params.mOwner->GetAttributes())) {
    mShifting.SetGear(G_NEUTRAL);
    mShifting.SetListener(&Engine::OnPlayerShift, this);
    ReadCollections();
    mNitrous.Charge();
    mVehicle = GetVehicle();
    mInput = InterfaceLookup::Find<IInput>(params.mOwner);
    mChassis = InterfaceLookup::Find<IChassis>(params.mOwner);
    mCheater = InterfaceLookup::Find<ICheater>(params.mOwner);
    Reset();
}

Engine::~Engine() = default;

// Each of the two collections falls back in two steps: a zero key becomes the default collection's
// key, and a key that finds nothing gives way to a default-constructed instance.
void Engine::ReadBoost() {
    const Attrib::Key fi = mAttributes.GetLayout().FORCED_INDUCTION.mCollectionKey;
    Attrib::Gen::forced_induction induction(fi ? fi : Attrib::kDefaultCollectionKey, 0);
    if (induction.GetConstCollection() == nullptr) induction = Attrib::Gen::forced_induction();
    mInduction.SetInduction(induction);
    const Attrib::Key nosKey = mAttributes.RefKey(Attrib::Gen::VehicleKeys::NOS);
    Attrib::Gen::nos nos(nosKey ? nosKey : Attrib::kDefaultCollectionKey, 0);
    if (nos.GetConstCollection() == nullptr) nos = Attrib::Gen::nos();
    mNitrous.SetAttributes(nos);
}

void Engine::ReadCollections() {
    ReadBoost();
    const Attrib::Key timingKey = mAttributes.RefKey(Attrib::Gen::VehicleKeys::SHIFT_TIMING);
    Attrib::Gen::shift_timing timing(timingKey ? timingKey : Attrib::kDefaultCollectionKey, 0);
    if (timing.GetConstCollection() == nullptr) timing = Attrib::Gen::shift_timing();
    mShifting.SetAttributes(mAttributes, timing);
}

// The current vehicle data is kept unless the new attributes name a vehicle that resolves. The
// boost data is read again in either case.
void Engine::SetAttributes(const Attrib::Gen::pvehicle& attributes) {
    if (attributes.GetConstCollection() != nullptr && attributes.Num_vehicle() > 0) {
        const vehicle named(attributes.vehicle(0).GetCollectionKey(), 0);
        if (named.GetConstCollection() != nullptr) mAttributes = named;
    }
    ReadBoost();
}

// Callers pass the gear they read before the change, and an unchanged gear does nothing. Clock 0
// restarts on a change to a lower gear and clock 1 on a change to a higher one. The throttle model
// receives clock 0 as its engine timer.
void Engine::AfterGearChange(GearID from) {
    const GearID to = GetGear();
    if (to == from) return;
    if (to < from) mClocks[0] = 0.0f;
    else mClocks[1] = 0.0f;
    if (mThrottleStyle != 1) return;
    const bool staging = mVehicle && mVehicle->IsStaging();
    const bool manual = mInput && mInput->IsManualClutch();
    // With an automatic clutch the launch is judged once, at the shift from neutral to first. With
    // a manual clutch the tick judges it while the car stands in first. Any gear above first
    // clears the result.
    if (from == G_NEUTRAL && to == G_FIRST && !manual && !staging) {
        float width = 0.0f;
        const float lo = GetPerfectLaunchRange(width);
        mPerfectLaunchError = EngineRules::CalcPerfectLaunchError(mRPM, lo, width);
    } else if (to > G_FIRST) {
        mPerfectLaunchError = 0.0f;
    }
}

// Leaves the engine idling in first with the clutch closed. mRPM and mAngularVelocity hold the
// same speed in two units and must be set together.
void Engine::Reset() {
    const float idle = mAttributes.GetLayout().IDLE_RPM;
    mDriveTorque = mDriveTorqueAtEngine = mAngularAcceleration = 0.0f;
    mAngularVelocity = ToRadPerSec(idle);
    mRPM = idle;
    mBogRPM = 0.0f;
    mWheelAV = mPrevWheelAV = 0.0f;
    Clutch& c = mShifting.GetClutch();
    c.mState = 0, c.mTimer = 0.0f, c.mPosition = 1.0f;
    mShifting.SetShiftPotential(0);
    mShifting.ClearShift(false);
    mShifting.SetGear(G_FIRST);
    mNitrous.Reset();
    mClutchSpeedDifference = 0.0f;
    mThrottle = 0.0f;
    mTorqueRatio = 0.0f;
    mShifting.SetClutchGrind(0.0f);
}

// The cached interface pointers belong to other behaviours of the car. When one of those is
// exchanged the pointer has to be looked up again, or the tick would go on using the old one.
void Engine::OnBehaviorChange(const UCrc32& key) {
    const u32 mechanic = key.GetValue();
    if (mechanic == BEHAVIOR_MECHANIC_AI.GetValue()) {
        mInput = InterfaceLookup::Find<IInput>(GetOwner());
        mCheater = InterfaceLookup::Find<ICheater>(GetOwner());
    } else if (mechanic == kMechanicSuspension)
        mChassis = InterfaceLookup::Find<IChassis>(GetOwner());
}

// The body's own figure, given a minus sign when the velocity points against the forward vector: a
// figure of 12 while rolling backwards becomes -12. Without a body the answer is 0.
float Engine::VehicleRired() const {
    const IRigidBody* body = GetOwner() ? const_cast<ISimable*>(GetOwner())->GetRigidBody() : nullptr;
    if (body == nullptr) return 0.0f;
    UMath::Vector3 forward{0.0f, 0.0f, 0.0f};
    body->GetForwardVector(forward);
    return UMath::fpu::Dot(forward, body->GetLinearVelocity()) < 0.0f ? -body->GetRired() : body->GetRired();
}

float Engine::AbsoluteRired() const { return std::fabs(VehicleRired()); }

bool Engine::IsDragStaging() const { return mVehicle && mVehicle->IsDragStaging(); }

// Negative gears answer 0 here, since the cast to unsigned would turn them into a huge index.
float Engine::GearRatio(GearID g) const { return g >= 0 ? mAttributes.GEAR_RATIO(unsigned(g)) : 0.0f; }

float Engine::Efficiency(GearID g) const {
    return IsDragStaging() ? 1.0f : (g >= 0 ? mAttributes.GEAR_EFFICIENCY(unsigned(g)) : 0.0f);
}

// Without an input the shift counts as automatic. The tick then limits the engine at RED_LINE; a
// driver who shifts by hand gets MAX_RPM instead.
bool Engine::UseRevLimiter() const { return mInput == nullptr || mInput->IsAutomaticShift(); }

// A snapshot of what the shifting rules need, taken afresh for each request. Without an input the
// pedal fields keep their defaults.
ShiftContext Engine::Context() const {
    ShiftContext c;
    c.mHasInput = mInput != nullptr;
    if (mInput != nullptr) {
        c.mAutomaticShift = mInput->IsAutomaticShift();
        c.mManualClutch = mInput->IsManualClutch();
        c.mClutchInput = mInput->GetControlClutch();
        c.mGas = mInput->GetControlGas();
        c.mBrake = mInput->GetControlBrake();
    }
    c.mStaging = mVehicle && mVehicle->IsStaging();
    c.mDragStaging = IsDragStaging();
    c.mDriverStyle = mThrottleStyle;
    c.mRpm = mRPM;
    c.mTransmissionOverride = mTransmissionOverride;
    if (mChassis != nullptr) {
        const float grip = GetGear() == G_FIRST ? mAttributes.GetLayout().UPSHIFT_GRIP_FIRST
                                                : mAttributes.GetLayout().UPSHIFT_GRIP;
        // One wheel is enough to clear the flag, either by leaving the ground or by having
        // traction at or below the threshold.
        for (unsigned i = 0; i < 4; ++i)
            if (!mChassis->IsWheelOnGround(i) || mChassis->GetWheelTraction(i) <= grip) c.mAllWheelsGrip = false;
    }
    return c;
}

// The gear is read before the change because AfterGearChange needs the old one. The direction is
// stored first because the length of a shift depends on it.
bool Engine::Shift(GearID g) {
    const GearID from = GetGear();
    mShifting.GetClutch().mUpshift = g > from;
    const bool done = mShifting.DoGearChange(Context(), g, false);
    AfterGearChange(from);
    return done;
}

bool Engine::SportShift(GearID g) {
    const GearID from = GetGear();
    const bool done = mShifting.SportShift(Context(), g);
    AfterGearChange(from);
    return done;
}

bool Engine::DoClutchKick(float pedal) { return mKick.Update(mVehicle ? mVehicle->GetDriverStyle() : 0, pedal); }

void Engine::SetTractionControlLevel(int level) {
    mTractionControlLevel = level;
    if (level == 0 && mChassis != nullptr)
        for (unsigned i = 0; i < 4; ++i) mChassis->SetWheelMaximumTorqueRatio(i, 0.0f);
}

float Engine::GetSpeedometer() const {
    return Physics::Info::Speedometer(mAttributes, ToRpm(mWheelAV), GetGear());
}

float Engine::GetMaxSpeedometer() const {
    if (mAttributes.Num_GEAR_RATIO() == 0) return 0.0f;
    float top = Physics::Info::Speedometer(mAttributes, GetRedline(), GetTopGear());
    // The factor turns mph into m/s, so an entry of 150 caps the reading at about 67. An entry of
    // 0 means no cap.
    const float start = mAttributes.RIRED_LIMITER(0) * 0.44703f;
    if (start > 0.0f) top = std::min(top, start);
    return top;
}

float Engine::GetMinHorsePower() const {
    const float idle = GetMinRPM();
    return Physics::Info::Torque(mAttributes.GetLayout().TORQUE_CURVE, idle) * idle / 5252.0f;
}

float Engine::GetHorsePower() const {
    const float torque = EngineRules::EngineTorque(mAttributes, mRPM, mInduction.GetRelativeTorqueGain(),
                                                   mNitrous.GetBoost(), mVehicle ? mVehicle->GetDriverClass() : 0,
                                                   INIS::Exists() && GetGear() == G_NEUTRAL);
    // Newton metres become pound-feet through 0.7376, and pound-feet times rpm over 5252 is
    // horsepower. 400 N m at 5252 rpm and full throttle gives about 295.
    return 0.7376f * mThrottle * torque * mRPM / 5252.0f;
}

float Engine::GetPerfectLaunchRange(float& width) const {
    const float boost = mChassis ? mChassis->GetDragBoost() : 0.0f;
    return EngineRules::GetPerfectLaunchRange(GetGear(), boost, GetMinRPM(), GetRedline(), GetPeakTorqueRPM(), width);
}

void Engine::Sabotage(float seconds) { mDamage.Sabotage(seconds, Sim::GetTime()); }

// The event is fired only when the damage state accepts the call, and the caller gets the same
// answer.
bool Engine::Blow() {
    if (!mDamage.Blow()) return false;
    OnBlown();
    return true;
}

void Engine::OnBlown() {
    if (const ISimable* owner = GetOwner()) EEngineBlown::Fire(owner->GetInstanceHandle());
}

// A static function, so that it can serve as a plain callback. self is the pointer the constructor
// handed to SetListener. Only shifts of a player's car are announced.
void Engine::OnPlayerShift(void* self, const GearChange& change) {
    const ISimable* owner = static_cast<Engine*>(self)->GetOwner();
    if (owner != nullptr && owner->IsPlayer())
        EPlayerShift::Fire(owner->GetInstanceHandle(), change.mStatus, change.mAutomatic, change.mFrom, change.mTo);
}

float Engine::GetTotalShiftTime() const {
    const Clutch& c = mShifting.GetClutch();
    return c.mTimer > 0.0f ? mShifting.GetShiftDelay(unsigned(GetGear()), c.mUpshift) : 0.0f;
}

// Reset has to come first, since it would otherwise overwrite the guessed gear and speed with
// first gear and idle.
void Engine::MatchRired(float speed) {
    Reset();
    mAngularAcceleration = 0.0f;
    mShifting.ClearShift(true);
    const int style = mVehicle ? mVehicle->GetDriverStyle() : 0;
    const GearID gear = EngineRules::GuessGear(mAttributes, mShifting.GetTable(), speed, style);
    mShifting.SetGear(gear);
    mRPM = EngineRules::GuessRPM(mAttributes, speed, gear);
    mPrevWheelAV = 0.0f;
    // Engine and wheel side start at the same speed, so the clutch has no difference to work off.
    mAngularVelocity = mWheelAV = ToRadPerSec(mRPM);
    Clutch& c = mShifting.GetClutch();
    c.mState = 1;
    c.Engage(0.0f);
}

// The model object lives on between ticks and is replaced when the driver style changes. A blown
// engine returns before that, so mThrottleStyle keeps its last value. No input or no model gives
// zero throttle.
float Engine::DoThrottle(float dT) {
    if (IsBlown()) return 0.0f;
    const int style = mVehicle ? mVehicle->GetDriverStyle() : 0;
    if (style != mThrottleStyle || !mThrottleModel) {
        // Only a change of driver style allocates.
        mThrottleStyle = style;
        mThrottleModel.reset();
        if (style == 1) mThrottleModel = std::make_unique<Physics::Core::ThrottleDrag>();
        else if (style == 2) mThrottleModel = std::make_unique<Physics::Core::ThrottleDrift>();
        else if (style == 0 || style == 3) mThrottleModel = std::make_unique<Physics::Core::ThrottleRacing>();
        // A style 4 would race as well, but styles run 0..3: that case cannot come up.
    }
    if (mInput == nullptr || !mThrottleModel) return 0.0f;
    Physics::Core::ThrottleInputs in{};
    in.mFlag = mNitrous.IsEngaged();
    in.mThrottle = mInput->GetControlGas();
    in.mGear = short(GetGear());
    in.mSpeed = VehicleRired();
    in.mEngineTimer = mClocks[0];
    float traction = 0.0f;
    if (mChassis != nullptr)
        for (unsigned i = 0; i < 4; ++i) traction += mChassis->GetWheelTraction(i);
    // The mean over four wheels: 1, 1, 0.5 and 0.5 give 0.75. Without a chassis it is 0.
    in.mTraction = 0.25f * traction;
    return mThrottleModel->CalcThrottle(in, dT, false);
}

// ---------------------------------------------------------------- wheels

float Engine::GetDifferentialAngularVelocity(bool useExtreme) const {
    // Wheels 0 and 1 are driven when the split is above 0, wheels 2 and 3 when it is below 1. Each
    // driven axle counts with the mean of its two wheels.
    const float split = GetTorqueSplit();
    float r = 0.0f;
    auto axle = [&](int a, int b) {
        const float w = 0.5f * (mChassis->GetWheelAngularVelocity(a) + mChassis->GetWheelAngularVelocity(b));
        // The plain form takes the axle mean of larger size with its sign. The extreme form takes
        // the largest in the gear's direction, starting from 0. In first gear, means of -3 and 2
        // give -3 in the plain form and 2 in the extreme one.
        if (!useExtreme) {
            if (std::fabs(w) > std::fabs(r)) r = w;
        } else {
            r = GetGear() == G_REVERSE ? std::min(r, w) : std::max(r, w);
        }
    };
    if (split > 0.0f) axle(1, 0);
    if (split < 1.0f) axle(3, 2);
    return r;
}

// The same step is added to each driven wheel, so the faster axle lands on w and the gap between
// the axles stays. Means of 50 and 40 with w at 45 become 45 and 35.
void Engine::SetDifferentialAngularVelocity(float w) {
    const float d = w - GetDifferentialAngularVelocity(false);
    const bool slow = AbsoluteRired() * 2.23699f < 40.0f;
    const float split = GetTorqueSplit();
    auto axle = [&](int a, int b) {
        // Below 40 mph, or with both wheels in the air, the two wheels are first set to their
        // mean. The mean itself does not change, so the step d worked out above still fits.
        if (slow || (!mChassis->IsWheelOnGround(unsigned(a)) && !mChassis->IsWheelOnGround(unsigned(b)))) {
            const float mean = 0.5f * (mChassis->GetWheelAngularVelocity(a) + mChassis->GetWheelAngularVelocity(b));
            mChassis->SetWheelAngularVelocity(a, mean);
            mChassis->SetWheelAngularVelocity(b, mean);
        }
        mChassis->SetWheelAngularVelocity(a, mChassis->GetWheelAngularVelocity(a) + d);
        mChassis->SetWheelAngularVelocity(b, mChassis->GetWheelAngularVelocity(b) + d);
    };
    if (split < 1.0f) axle(2, 3);
    if (split > 0.0f) axle(0, 1);
}

float Engine::GetDriveWheelSlippage() const {
    const float split = GetTorqueSplit();
    float sum = 0.0f;
    int n = 0;
    if (split > 0.0f) sum += mChassis->GetWheelSlip(0) + mChassis->GetWheelSlip(1), n += 2;
    if (split < 1.0f) sum += mChassis->GetWheelSlip(2) + mChassis->GetWheelSlip(3), n += 2;
    return n ? sum / float(n) : 0.0f;
}

// The speed the transmission would have if the driven wheels rolled without slip. At 20 m/s with a
// radius of 0.32 m and a ratio of 12 that is 750 rad/s. The ratio is negative in reverse, so
// driving backwards in reverse gives a positive result.
float Engine::TransmissionAVFromGroundRired(float ratio) const {
    const float r = 0.5f * Physics::Info::WheelDiameter(mAttributes, GetTorqueSplit() > 0.0f);
    if (r <= 0.0f) return 0.0f;
    const IRigidBody* body = GetOwner() ? const_cast<ISimable*>(GetOwner())->GetRigidBody() : nullptr;
    if (body == nullptr) return 0.0f;
    UMath::Vector3 forward{0.0f, 0.0f, 0.0f};
    body->GetForwardVector(forward);
    return UMath::fpu::Dot(forward, body->GetLinearVelocity()) / r * ratio;
}

// Touches only driven wheels that are off the ground. The limit carries the gear's sign, and a
// wheel turning the other way is stopped: with a limit of -40, 10 becomes 0 and -55 becomes -40.
void Engine::LimitFreeWheels(float limit) {
    const float split = GetTorqueSplit();
    for (int i = 0; i < 4; ++i) {
        const bool driven = i < 2 ? split > 0.0f : split < 1.0f;
        if (!driven || mChassis->IsWheelOnGround(unsigned(i))) continue;
        float w = mChassis->GetWheelAngularVelocity(i);
        if (w * limit < 0.0f) w = 0.0f;
        if (w > 0.0f) w = std::min(w, limit);
        if (w < 0.0f) w = std::max(w, limit);
        mChassis->SetWheelAngularVelocity(i, w);
    }
}

void Engine::LimitWheelsAV(float w) {
    const float split = GetTorqueSplit();
    for (int i = 0; i < 4; ++i)
        if (i < 2 ? split > 0.0f : split < 1.0f) mChassis->SetWheelMaxAngularVelocity(i, w);
}

float Engine::ComputeIdealDriveTorque(float ratio, GearID gear, float k) const {
    float ideal[4], brake[4];
    for (unsigned i = 0; i < 4; ++i) ideal[i] = mChassis->GetWheelIdealTorque(i), brake[i] = mChassis->GetWheelBrakeTorque(i);
    return EngineRules::IdealDriveTorque(ideal, brake, GetTorqueSplit(), ratio, Efficiency(gear), k);
}

float Engine::ComputeBrakingTorque(float throttle, float rpm, float full) const {
    float b = EngineRules::BrakingTorque(mAttributes, GetGear(), full, rpm);
    // Wheels that turn against the selected gear reverse the sign of the braking. Below 0.1 rad/s
    // they count as standing, so noise around zero cannot flip it.
    float w = GetDifferentialAngularVelocity(false);
    if (std::fabs(w) < 0.1f) w = 0.0f;
    if (GetGear() == G_REVERSE && w > 0.0f) b = -b;
    else if (GetGear() >= G_FIRST && w < 0.0f) b = -b;
    // The braking fades with the cube of the closed part of the throttle: at half throttle an
    // eighth is left.
    const float open = 1.0f - throttle;
    return b * open * open * open;
}

// ---------------------------------------------------------------- tick

void Engine::OnTaskSimulate(float dT) {
    // The tick runs from the pedals to the wheels: throttle, gear change, clutch, the torques,
    // then the engine's speed and what the chassis receives. Later steps read members written by
    // earlier ones, so the order matters.
    const auto& l = mAttributes.GetLayout();
    mPrevWheelAV = mWheelAV;
    if (mInput == nullptr || mChassis == nullptr) return;
    mShifting.BeginTick(mInput->GetControlBrake());
    mClocks[0] += dT, mClocks[1] += dT;
    // The loops and axle pairs below address wheels 0 to 3 directly.
    if (mChassis->GetNumWheels() != 4) return;

    const int style = mVehicle ? mVehicle->GetDriverStyle() : 0;
    const bool staging = mVehicle && mVehicle->IsStaging();
    float throttle = DoThrottle(dT);
    const IPlayer* player = GetOwner()->GetPlayer();
    // The nitrous sees the throttle before the limiter cuts it. DoThrottle has already run, so its
    // model worked with the nitrous state of the previous tick.
    mNitrous.Update(dT, mInput->GetControlNOS(), GetGear(), throttle, IsBlown(),
                    player != nullptr ? player->GetNOSModifier() : 1.0f,
                    mCheater != nullptr ? mCheater->GetCatchupCheat() : 0.0f);
    throttle = mLimiter.Apply(mAttributes, GetGear(), AbsoluteRired(), throttle);
    const unsigned onGround = mChassis->GetNumWheelsOnGround();
    // In the air the driver aids would fight a car they cannot steer.
    if (mVehicle != nullptr) {
        // The flag makes this happen once per flight. One wheel touching down is enough to restore
        // the levels.
        if (onGround == 0 && !mAidsSuspended) {
            for (int type = 0; type < 9; ++type) mVehicle->SetDriverAidLevel(type, 0, false);
            mAidsSuspended = true;
        } else if (onGround > 0 && mAidsSuspended) {
            mVehicle->RestoreDriverAidLevels_All();
            mAidsSuspended = false;
        }
    }
    if (onGround > 0) {
        const GearID from = GetGear();
        mShifting.DoShifting(Context(), dT);
        AfterGearChange(from);
    }

    // Read after the shifting above, so the rest of the tick works with the new gear.
    GearID gear = GetGear();
    Clutch& clutch = mShifting.GetClutch();
    const float limitRpm = UseRevLimiter() ? l.RED_LINE : l.MAX_RPM;
    const float L = ToRadPerSec(limitRpm), I = ToRadPerSec(l.IDLE_RPM);
    const bool coupled = gear != G_NEUTRAL && clutch.mState != 1;
    float J = Physics::Info::EngineInertia(mAttributes, coupled);
    // In drag style, free revving in neutral is made heavier once the engine is well up. With a
    // limit of 6900 rpm this starts above 3000.
    if (style == 1 && gear == G_NEUTRAL && mRPM > limitRpm / 2.3f) J *= throttle > 0.0f ? 3.7f : 1.5f;
    mInertia = J;
    float wd = GetDifferentialAngularVelocity(true);
    // The share of the load that reaches the engine: 0.5 with two wheels down. In the air it stays
    // at 0.25 instead of dropping to zero.
    const float share = 0.25f * float(std::max(onGround, 1u));
    const float sign = gear == G_REVERSE ? -1.0f : 1.0f;
    // Negative in reverse, so a wheel speed times R is positive whenever the wheels turn the way
    // the gear drives them.
    const float R = sign * GearRatio(gear) * l.FINAL_DRIVE;
    const float rpm0 = ToRpm(mAngularVelocity);
    const float G = ToRpm(TransmissionAVFromGroundRired(R));

    // The clutch: the pedal, a drift kick, or the automatic one.
    float c;
    bool kickReleasing = false;
    const bool manual = mInput->IsManualClutch();
    if (manual) {
        // p is the closed part of the clutch, 1 with the pedal released. While a timed engagement
        // runs, the pedal's value is handed over only if it is no more closed than the timed
        // position.
        const float p = 1.0f - mInput->GetControlClutch();
        const float position = clutch.Update(dT);
        if (p <= position || clutch.mTimer <= 0.0f) clutch.SetManualClutchState(p);
        c = p;
    } else if (mKick.mState != 0 && style == 2) {
        // State 1 holds the clutch open. After it the clutch is closed and the timer runs down,
        // while the extra tyre spin grows: 0.25 left on the timer gives 0.75. At the end the spin
        // must be set to 0, or it would stay on the wheels.
        if (mKick.mState == 1) {
            clutch.SetManualClutchState(0.0f);
        } else {
            clutch.SetManualClutchState(1.0f);
            kickReleasing = true;
            mKick.mTimer -= dT;
            mChassis->SetClutchKickExtraTireSpin(PhysicsMath::Clamp01(1.0f - mKick.mTimer));
            if (mKick.mTimer <= 0.0f) {
                mChassis->SetClutchKickExtraTireSpin(0.0f);
                mKick.mState = 0;
            }
        }
        c = clutch.mPosition;
    } else {
        c = clutch.Update(dT);
    }
    const float t = clutch.mTimer;
    if (clutch.mState == 2 && t > 0.0f) {
        // The timer holds what is left of the shift, so a curve is read at its length minus the
        // timer: 0.3 left of 0.4 reads it at 0.1. In drag style a penalty stretches the throttle
        // curve: with a length of 0.4, a penalty of 0.1 and 0.25 left, it is read at 0.2.
        const float L1 = l.UPSHIFT_THROTTLE_CURVE.mMaxX, L2 = l.UPSHIFT_CLUTCH_CURVE.mMaxX;
        const float P = mShifting.GetShiftPenalty();
        float a, b;
        if (mThrottleStyle == 1 && P >= 1e-6f) a = L1 * (1.0f - t / (P + L1)), b = L2 - L1 * t / (P + L2);
        else a = L1 - t, b = L2 - t;
        throttle = PhysicsMath::Clamp01(l.UPSHIFT_THROTTLE_CURVE.GetValue(a));
        clutch.mRelease = PhysicsMath::Clamp01(l.UPSHIFT_CLUTCH_CURVE.GetValue(b));
    } else if (clutch.mState == 3 && t > 0.0f && VehicleRired() > 5.0f) {
        // During a downshift the curve replaces the driver's throttle.
        throttle = PhysicsMath::Clamp01(l.DOWNSHIFT_THROTTLE_CURVE.GetValue(l.DOWNSHIFT_THROTTLE_CURVE.mMaxX - t));
        clutch.mRelease = PhysicsMath::Clamp01(l.DOWNSHIFT_CLUTCH_CURVE.GetValue(l.DOWNSHIFT_CLUTCH_CURVE.mMaxX - t));
    }
    throttle = PhysicsMath::Clamp01(throttle);
    // Stored after the shift curves, so GetHorsePower shows the cut during a shift.
    mThrottle = throttle;
    mInduction.Update(mAttributes, mRPM, throttle, mVehicle && mVehicle->GetDriverClass() == 0, dT);
    // A gear without a ratio leaves speed and torques as they were.
    if (R == 0.0f && gear != G_NEUTRAL) return;

    if (!manual) {
        const float crawl = I + ToRadPerSec(800.0f);
        if (gear == G_REVERSE || (gear == G_FIRST && clutch.mUpshift)) {
            // mWheelAV still holds the previous tick's value here. A car standing almost still
            // with the throttle nearly closed gets its clutch opened, so the engine can idle in
            // gear.
            if (mAngularVelocity <= crawl && mWheelAV <= crawl && throttle < 0.1f && std::fabs(VehicleRired()) < 0.1f) {
                if (clutch.mState == 0) clutch.mState = 1;
            } else {
                clutch.Engage(0.05f);
            }
        } else if (gear == G_NEUTRAL) {
            if (clutch.mState == 0) clutch.mState = 1;
        } else {
            clutch.Engage(mShifting.GetShiftDelay(unsigned(gear), clutch.mUpshift));
        }
    }

    if (std::fabs(wd) < 0.01f) wd = 0.0f;
    const float W = L > 0.0f ? I + wd * R * (L - I) / L : I;
    mWheelAV = W;
    float alpha = dT > 0.0f ? (W - mPrevWheelAV) / dT : 0.0f;
    if (std::fabs(alpha) < 0.1f) alpha = 0.0f;

    // The bypass raises the ceiling so far that the traction control hardly ever cuts in. The same
    // factor goes to the wheels below.
    const float k = mBypass.mBypass ? 1000.0f : EngineRules::GetTargetTorqueRatioMultiplier(mTractionControlLevel);
    float ideal = ComputeIdealDriveTorque(R, gear, k);
    for (unsigned i = 0; i < 4; ++i) mChassis->SetWheelMaximumTorqueRatio(i, k);

    // A driver with a manual clutch is judged here, on each tick with the pedal released and the
    // car standing in first, outside staging.
    if (mThrottleStyle == 1 && gear == G_FIRST && manual && mInput->GetControlClutch() < 1e-6f && !staging &&
        std::fabs(VehicleRired()) < 0.1f) {
        float w = 0.0f;
        const float lo = EngineRules::GetPerfectLaunchRange(gear, mChassis->GetDragBoost(), l.IDLE_RPM, l.RED_LINE,
                                                           GetPeakTorqueRPM(), w);
        mPerfectLaunchError = EngineRules::CalcPerfectLaunchError(mRPM, lo, w);
    } else if (staging) {
        mPerfectLaunchError = 0.0f;
    }

    const bool engaged = clutch.mState == 0;
    if (G < l.IDLE_RPM && gear != G_FIRST && gear != G_REVERSE && engaged && style == 1) {
        // The ground speed asks for less than idle in this gear, and the shortfall is the bog: 700
        // rpm against an idle of 1000 gives 300.
        mBogRPM = l.IDLE_RPM - G;
    } else if (mPerfectLaunchError < -1e-6f && gear == G_FIRST && engaged && style == 1) {
        float w = 0.0f;
        const float lo = EngineRules::GetPerfectLaunchRange(gear, mChassis->GetDragBoost(), l.IDLE_RPM, l.RED_LINE,
                                                           GetPeakTorqueRPM(), w);
        // A launch below the ideal range bogs until the engine has climbed through it. An error of
        // -0.5 gives 75 at the lower edge and 0 at the upper one.
        const float x = w > 1e-6f ? PhysicsMath::Clamp01((mRPM - lo) / w) : 0.0f;
        mBogRPM = -mPerfectLaunchError * (1.0f - x) * 150.0f;
    } else {
        mBogRPM = 0.0f;
    }

    const bool cinematic = INIS::Exists() && gear == G_NEUTRAL;
    // The torque at full throttle, taken at the engine speed from the start of the tick. The
    // throttle is applied afterwards, and the braking torque is derived from this same figure.
    const float full = EngineRules::EngineTorque(mAttributes, rpm0, mInduction.GetRelativeTorqueGain(), mNitrous.GetBoost(),
                                                 mVehicle ? mVehicle->GetDriverClass() : 0, cinematic) *
                       EngineRules::DriveTorqueFactor(mBogRPM, l.IDLE_RPM, gear, kickReleasing);
    float drive = full * throttle;
    // Kept from before the traction control cut, so that mTorqueRatio shows what the engine asked
    // for.
    const float uncapped = drive;
    mTractionControlActive = mTractionControlLevel != 0 && ideal < drive;
    if (mTractionControlActive) drive = ideal;
    const float brake = ComputeBrakingTorque(throttle, rpm0, full);
    const float net = drive + brake;
    // The ratio is measured against the ideal torque without the traction control's factor, so it
    // has to be worked out again when that factor is not 1.
    if (k != 1.0f) ideal = ComputeIdealDriveTorque(R, gear, 1.0f);
    mTorqueRatio = std::fabs(ideal) > 1e-6f ? uncapped / ideal : 0.0f;
    mEngineBraking = net < 0.0f;

    // D drives the wheels, B brakes them, and X is the load that comes back on the engine. In
    // neutral all three stay 0 and the engine revs freely.
    float D = 0.0f, B = 0.0f, X = 0.0f;
    if (gear == G_NEUTRAL) {
    } else if (clutch.mState == 1) {
        mClutchSpeedDifference = 0.0f;
    } else if (engaged) {
        // With four wheels down the load cancels the net torque before the correction below. With
        // two down, half of it remains to speed the engine up.
        D = drive, B = brake, X = -net * share;
    } else {
        const float e = UMath::Clamp(mAngularVelocity - W, -600.0f, 600.0f);
        mClutchSpeedDifference = ToRpm(W - mAngularVelocity);
        // A slipping clutch passes on the part c of the drive. When the engine turns slower than
        // the wheel side only a tenth of that gets through.
        float x = drive * c;
        if (e < 0.0f) x *= 0.1f;
        X = -x * share;
        if (x > 0.0f) D = x;
        else B = x;
    }
    mEngineBrakingTorque = B * R * Efficiency(gear);

    if (gear != G_NEUTRAL && engaged) {
        // The gap between the engine's acceleration and that of the wheel side, divided by what
        // resists closing it. With J at 0.2, a split of 0.5 and R at 10, q is 5 + 50 + 50 = 105.
        // The drive can only be lowered by this correction, while the load takes it in either
        // direction.
        const float a = (net + X) / J - alpha;
        const float split = GetTorqueSplit();
        const float q = 1.0f / J + split * R * R + (1.0f - split) * R * R;
        const float cc = a / q;
        D += std::min(cc, 0.0f);
        X -= cc * share;
        if (onGround > 0) {
            const float s = GetDriveWheelSlippage();
            // When the driven wheels spin under throttle the engine takes their speed at once.
            // Otherwise a spring pulls the two together, limited to the size of the net torque.
            if (throttle > 0.2f && s * sign > 0.1f) mAngularVelocity = W;
            else X += UMath::Clamp((W - mAngularVelocity) * kClutchStiffness, -std::fabs(net), std::fabs(net));
        }
    }

    if (mDamage.Sputter(Sim::GetTime(), mAngularVelocity)) OnBlown();

    if (gear != G_NEUTRAL && throttle > 0.0f && (gear == G_FIRST || gear == G_REVERSE) && engaged && X * net < 0.0f) {
        const float span = GetPeakTorqueRPM() - l.IDLE_RPM;
        const float x = span > 1e-6f ? PhysicsMath::Clamp01((rpm0 - l.IDLE_RPM) / span) : 0.0f;
        // Eases the load at launch so the engine can climb out of idle. At full throttle with
        // LAUNCH_RELIEF at 0.5, the load falls to a quarter at idle and is back to full at the
        // torque peak.
        const float relief = 1.0f - throttle * l.LAUNCH_RELIEF * (1.0f - throttle * x);
        X *= relief * relief;
    }

    mAngularAcceleration = (net + X) / J;
    // Idle is the lower bound, so no load can stall the engine, and the rev limit is the upper
    // one.
    mAngularVelocity = UMath::Clamp(mAngularVelocity + mAngularAcceleration * dT, I, L);

    float Wl = W;
    if (Wl > L && R != 0.0f && clutch.mState != 1) {
        Wl = L;
        // Wheels that would overrun the engine's limit through a clutch that is not open are
        // slowed to match it. Dividing by R turns the engine-side speed back into a wheel speed.
        SetDifferentialAngularVelocity(L / R);
    }
    mWheelAV = Wl;
    if (R != 0.0f) {
        LimitFreeWheels(L / R);
        LimitWheelsAV(Wl / R);
    }

    // Done after the engine's speed is settled, so the catch-up help reaches the wheels without
    // revving the engine. A value of 1 makes the drive half as large again.
    if (D + B > 0.0f && mCheater != nullptr) D *= 1.0f + 0.5f * mCheater->GetCatchupCheat();
    // The correction above can take D below 0. That part is dropped, so only B can make the sum
    // negative.
    mDriveTorqueAtEngine = std::max(D, 0.0f) + B;
    mDriveTorque = mDriveTorqueAtEngine * R * Efficiency(gear);
    // The gauge's rpm follows the real engine speed through a filter, which is told about shifts
    // and an open clutch.
    mRPM = Engine_SmoothRPM(mShifting.IsShiftingGear() || clutch.mState == 1, gear, dT, mRPM, ToRpm(mAngularVelocity), J);

    if (mTemperature.Update(mThrottleStyle == 1, staging, gear, GetTopGear(), mRPM, limitRpm, dT)) Blow();

    // No shift is suggested while the clutch is not fully closed or the car is staging.
    mShifting.SetShiftPotential(!engaged || staging ? 0
                                                    : mShifting.FindShiftPotential(gear, ToRpm(mAngularVelocity), G,
                                                                                   mInput->GetControlBrake()));
    // Updated last, so the bypass takes effect on the torque ceiling in the next tick.
    mBypass.Update(mVehicle && mVehicle->GetDriverClass() == 0, mInput->GetControlGas(), dT);
}
