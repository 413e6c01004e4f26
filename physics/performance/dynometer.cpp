// The dynometer rig: its test sequence, the figures it takes and their report.
#include "physics/performance/dynometer.h"
#include "physics/interface_lookup.h"
#include "physics/physics_math.h"

#include "foundation/base/setting_registry.h"
#include "physics/car_dev_settings.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "physics/performance/vehicle_info.h"
#include "platform/os_report.h"
#include "save/player_settings.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"

#include <utility>

// Runs a car through setup, settling, acceleration, top speed and braking while holding it over
// one spot, then reports the figures taken. Each tick the current test names the next one, and a
// change of test restarts the clock. Distance is the car's speed summed over time, since the car
// itself goes nowhere. Two sets of results fill side by side: numbered slots with a mask of the
// valid ones, and records by performance type, which are what the report is built from. The mode
// below decides when the tests end; any mode but 4 runs the sequence once and falls back to 4.
int Tweak_DynoOptimization = 4;
bool Tweak_CompareDynoResults = false;

namespace {

SettingRegistration sDynoMode("Tweak_DynoOptimization", Tweak_DynoOptimization, 0, 4);
SettingRegistration sCompareDyno("Tweak_CompareDynoResults", Tweak_CompareDynoResults);

using PhysicsMath::kMph;
constexpr float kFeet = 3.2808f;        // per m
constexpr float kEighthMile = 201.1675f; // m
using PhysicsMath::kQuarterMile;
using PhysicsMath::kSixtyFeet;
constexpr float kAccelerationMarks[6] = {20, 40, 60, 80, 100, 150}; // mph, slots 1 to 6
constexpr float kBrakingMarks[5] = {100, 80, 60, 40, 20};           // mph, slots 21 to 25

// Null without an owner, for an owner without a player, or when the player has no settings.
PlayerSettings* SettingsOf(const ISimable* owner) {
    IPlayer* player = owner != nullptr ? owner->GetPlayer() : nullptr;
    return player != nullptr ? player->GetSettings() : nullptr;
}

} // namespace

Behavior* Dynometer::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new Dynometer(params) : nullptr;
}

Dynometer::Dynometer(const BehaviorParams& params) : VehicleBehavior(params, 0) {
    // Must come first: the pin and the start position below are read through the interfaces it
    // fetches.
    Refetch();
    if (mCollisionBody != nullptr && mRigidBody != nullptr) {
        mPinnedCog = mCollisionBody->GetCenterOfGravity();
        // The conversion turns only the offset, so the body's position is added by hand to get a
        // world point.
        mRigidBody->ConvertLocalToWorld(mPinnedCog, false);
        const UMath::Vector3& at = mRigidBody->GetPosition();
        mPinnedCog = UMath::Vector3{mPinnedCog.x + at.x, mPinnedCog.y + at.y, mPinnedCog.z + at.z};
    }
    if (mRigidBody != nullptr) {
        mStartPosition = mRigidBody->GetPosition();
        mRigidBody->GetForwardVector(mStartDirection);
    }
    mSequenceStart = mBaseTime = Now();
    ClearStats(0, kNumStats - 1);
    BlockInput(true);
    // Gives every type an entry, which the resetting loops in the setup test walk.
    for (u32 t = 0; t < Physics::kNumAbsoluteTypes; ++t) {
        mRecords[t] = DynoParameters{};
        mRecordFlags[t] = false;
    }
}

Dynometer::~Dynometer() {
    // Reports a run cut short, if any slot has been filled since the last report.
    Dump();
    BlockInput(false);
    // The rig borrowed the player's transmission setting: it goes back.
    if (PlayerSettings* settings = SettingsOf(GetOwner()); settings != nullptr && mSavedTransmission >= 0)
        settings->SetTransmission(u8(mSavedTransmission));
    // The car goes back to where it stood, and faced, when the rig was made.
    if (IVehicle* car = GetVehicle()) car->SetVehicleOnGround(mStartPosition, mStartDirection, true);
}

float Dynometer::Now() const { return Sim::GetTime(); }

// Only mode 4 waits, for 3 seconds from entering the settling test; the other modes go on to
// accelerate at the next tick.
bool Dynometer::Settling() const { return Tweak_DynoOptimization == 4 && Now() - mBaseTime <= 3.0f; }

void Dynometer::Refetch() {
    const ISimable* owner = GetOwner();
    mInput = InterfaceLookup::OwnerInterface<IInput>(owner);
    mRigidBody = InterfaceLookup::OwnerInterface<IRigidBody>(owner);
    mCollisionBody = InterfaceLookup::OwnerInterface<ICollisionBody>(owner);
    mChassis = InterfaceLookup::OwnerInterface<IChassis>(owner);
    mTransmission = InterfaceLookup::OwnerInterface<ITransmission>(owner);
    mEngine = InterfaceLookup::OwnerInterface<IEngine>(owner);
}

// Fetches again only what the changed mechanic provides. A lookup that comes back null makes
// OnTest return to setup, so the sequence starts over once the interface is there again.
void Dynometer::OnBehaviorChange(const UCrc32& mechanic) {
    const ISimable* owner = GetOwner();
    if (mechanic == BEHAVIOR_MECHANIC_AI) mInput = InterfaceLookup::OwnerInterface<IInput>(owner);
    if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) {
        mCollisionBody = InterfaceLookup::OwnerInterface<ICollisionBody>(owner);
        mRigidBody = InterfaceLookup::OwnerInterface<IRigidBody>(owner);
    }
    if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) mChassis = InterfaceLookup::OwnerInterface<IChassis>(owner);
    if (mechanic == BEHAVIOR_MECHANIC_ENGINE) {
        mTransmission = InterfaceLookup::OwnerInterface<ITransmission>(owner);
        mEngine = InterfaceLookup::OwnerInterface<IEngine>(owner);
    }
}

// Both ends are included, and a last slot past the end is cut off at kNumStats.
void Dynometer::ClearStats(unsigned first, unsigned last) {
    for (unsigned i = first; i <= last && i < kNumStats; ++i) {
        mStats[i] = 0.0f;
        mValidMask &= ~(1u << i);
    }
}

// No range check here: the caller keeps the slot below kNumStats.
void Dynometer::SetStat(unsigned i, float v) {
    mStats[i] = v;
    mValidMask |= 1u << i;
}

void Dynometer::BlockInput(bool block) {
    // The state is noted only when the hook reports success, so a block that failed is tried again
    // at the next tick.
    if (block == mInputBlocked) return;
    // A car without an input player is tested all the same, unblocked.
    if (sBlockPlayerInput != nullptr && sBlockPlayerInput(GetOwner(), block)) mInputBlocked = block;
}

void Dynometer::OnTaskSimulate(float dT) {
    BlockInput(true);
    const Test next = OnTest(mTest, dT);
    // Called only for a real change, because it restarts the test's clock.
    if (next != mTest) OnTestChange(mTest, next);
    // Metres, from the speed in m/s. It comes after the test step, so a test that has just zeroed
    // the distance starts with this tick's share.
    if (const IVehicle* car = GetVehicle()) mDistance += dT * car->GetRired();
    HoldInPlace();
}

// Moves the body by the gap between its centre of gravity now and the pinned one. If the centre
// has run 0.3 m past the pin along z, the position goes back 0.3 m. The velocity is left alone, so
// the wheels and the measured speed carry on.
void Dynometer::HoldInPlace() {
    if (mRigidBody == nullptr) return;
    UMath::Vector3 cog = mCollisionBody != nullptr ? mCollisionBody->GetCenterOfGravity() : UMath::Vector3{};
    mRigidBody->ConvertLocalToWorld(cog, false);
    UMath::Vector3 at = mRigidBody->GetPosition();
    cog = UMath::Vector3{cog.x + at.x, cog.y + at.y, cog.z + at.z};
    // Only across the ground: the car still rides its springs.
    at.x += mPinnedCog.x - cog.x;
    at.z += mPinnedCog.z - cog.z;
    mRigidBody->SetPosition(at);
    UMath::Vector3 spin = mRigidBody->GetAngularVelocity();
    // Takes out the turn about the vertical axis, so the car keeps its heading; pitch and roll
    // stay.
    spin.y = 0.0f;
    mRigidBody->SetAngularVelocity(spin);
}

void Dynometer::OnTestChange(Test, Test to) {
    switch (to) {
    case kSettle: mSequenceStart = Now(); break;
    case kAcceleration:
        // Restarted here, so the time to top speed leaves out the settling.
        mSequenceStart = Now();
        if (mTransmission != nullptr) mTransmission->Shift(G_NEUTRAL);
        mDistance = 0.0f;
        ClearStats(1, 18);
        break;
    case kTopSpeed:
        mDistance = 0.0f;
        ClearStats(19, 20);
        mLaunched = false;
        break;
    case kBraking:
        ClearStats(21, 25);
        mBrakingStarted = false;
        // Braking may have to gain speed first, which needs a forward gear.
        if (mTransmission != nullptr && mTransmission->GetGear() < G_FIRST) mTransmission->Shift(G_FIRST);
        break;
    default: break;
    }
    mTest = to;
    // Every test's time counts from its entry, unless the test itself restarts the clock later.
    mBaseTime = Now();
}

Dynometer::Test Dynometer::OnTest(Test current, float) {
    if (mInput == nullptr || mCollisionBody == nullptr || mEngine == nullptr || mTransmission == nullptr ||
        mChassis == nullptr || mRigidBody == nullptr)
        return kSetup;
    IVehicle* car = GetVehicle();
    if (car == nullptr) return kSetup;
    mInput->SetControlSteering(0.0f);
    mInput->SetControlHandBrake(0.0f);
    const float speed = kMph * car->GetRired();
    PlayerSettings* settings = SettingsOf(GetOwner());
    // Without settings the sequence stands still at the current test instead of starting over.
    if (settings == nullptr) return current;
    // Saved once, before setup first overwrites it. Saving again on a repeated sequence would
    // store the rig's own value, and the destructor would give that back to the player.
    if (mSavedTransmission < 0) mSavedTransmission = settings->GetTransmission();
    switch (current) {
    case kSetup: {
        car->SetVehicleOnGround(mStartPosition, mStartDirection, true);
        mInput->ClearInput();
        mTransmission->Shift(G_NEUTRAL);
        ClearStats(0, kNumStats - 1);
        for (float& m : mBrakingMarks) m = 0.0f;
        mDistance = 0.0f;
        settings->SetTransmission(1);
        // Stays 0 when the car has no attributes, and the launch then happens at the first tick of
        // the acceleration test.
        mLaunchRpm = 0.0f;
        mRiredLimiter = 0.0f;
        if (const Attrib::Instance* a = GetOwner()->GetAttributes()) {
            const Attrib::Gen::pvehicle pv(a->GetConstCollection(), 0);
            const Attrib::Gen::vehicle v(pv.vehicle(0), 0);
            Physics::Info::MaxTorque(v, mLaunchRpm);
            // Taken only when a second entry exists; 0 otherwise, which turns off the limiter
            // steps of mode 3.
            if (v.Num_RIRED_LIMITER() > 1) mRiredLimiter = v.RIRED_LIMITER(1);
        }
        mLastSample = DynoParameters{};
        // Each sequence reports its own figures: a repeated one starts afresh.
        for (auto& [type, record] : mRecords) record = DynoParameters{};
        for (auto& [type, flag] : mRecordFlags) flag = false;
        mLaunched = false;
        return kSettle;
    }
    case kSettle: return Settling() ? kSettle : kAcceleration;
    case kAcceleration: return Accelerate(speed);
    case kTopSpeed: return TopSpeed(speed);
    case kBraking: return Brake(speed);
    // The finished sequence: reports, stops the car and goes back to setup. In mode 4 the sequence
    // then repeats; the other modes switch the rig off.
    default: {
        Dump();
        mRigidBody->SetLinearVelocity(UMath::Vector3{});
        mRigidBody->SetAngularVelocity(UMath::Vector3{});
        mTransmission->Shift(G_FIRST);
        if (Tweak_DynoOptimization != 4) {
            Tweak_RunDyno = false;
            Tweak_DynoOptimization = 4;
        }
        return kSetup;
    }
    }
}

Dynometer::Test Dynometer::Accelerate(float speed) {
    PlayerSettings* settings = SettingsOf(GetOwner());
    mInput->SetControlBrake(0.0f);
    // Revs in neutral at three quarters gas until the engine reaches the launch rpm, then engages
    // first at full gas. The clock restarts at that moment, so the revving is not part of the
    // times.
    if (!mLaunched) {
        settings->SetTransmission(1);
        mInput->SetControlGas(0.75f);
        mTransmission->Shift(G_NEUTRAL);
        if (mEngine->GetRPM() >= mLaunchRpm) {
            settings->SetTransmission(0);
            mTransmission->Shift(G_FIRST);
            mInput->SetControlGas(1.0f);
            mLaunched = true;
            mBaseTime = Now();
        }
        return kAcceleration;
    }
    mInput->SetControlGas(1.0f);
    const float t = Now() - mBaseTime;
    // Each slot is filled once, at the first tick at or above its mark. Reaching 61 mph after 5 s,
    // with the slot still empty, puts 5 into the third one, for 60 mph.
    for (unsigned i = 0; i < 6; ++i)
        if (mStats[kTime20 + i] <= 0.0f && speed >= kAccelerationMarks[i]) SetStat(kTime20 + i, t);
    for (const auto& [distance, slot] : {std::pair{kEighthMile, kEighthTime}, {kQuarterMile, kQuarterTime}}) {
        if (mDistance < distance || mStats[slot] > 0.0f) continue;
        SetStat(slot, t);
        // The slot after each distance's time holds the speed there, in mph.
        SetStat(slot + 1, speed);
    }
    ComputeAbsolutePerformance({speed, t, mDistance, 0.0f}, kAcceleration);
    mLastSample = {speed, t, mDistance, 0.0f};
    const int mode = Tweak_DynoOptimization;
    // Every mode may end above 100 mph past the quarter mile, mode 3 only after 25 s. Mode 0 needs
    // just the speed, mode 2 just the distance, and mode 3 also ends above 150 mph.
    bool done = speed > 100.0f && mDistance > kQuarterMile && (mode != 3 || t > 25.0f);
    done = done || (mode == 0 && speed > 100.0f) || (mode == 2 && mDistance > kQuarterMile) ||
           (mode == 3 && speed > 150.0f);
    if (!done) return kAcceleration;
    // Sets the car straight to the limiter's speed, converted from mph to m/s. The last sample is
    // put 10 mph higher so that TopSpeed does not end on its first tick. With a limiter of 155 the
    // first comparison is 155 against 165; from then on each tick is compared with the one before,
    // and the test ends when the speed no longer falls.
    if (mode == 3 && mRiredLimiter > 5.0f) {
        if (IVehicle* car = GetVehicle()) car->SetRired(0.44703f * mRiredLimiter);
        mLastSample.mRired = mRiredLimiter + 10.0f;
    }
    return kTopSpeed;
}

Dynometer::Test Dynometer::TopSpeed(float speed) {
    const int mode = Tweak_DynoOptimization;
    if (mode <= 2) return kBraking;
    mInput->SetControlBrake(0.0f);
    mInput->SetControlGas(1.0f);
    const float top = mStats[kTopRired];
    const float held = Now() - mBaseTime;
    // The top speed counts as reached when the speed stays within 1 below and 0.5 above the
    // reference for half a second. From a reference of 150 mph, 150.4 keeps the clock running,
    // while 150.6 becomes the new reference and restarts it.
    if (top - 1.0f <= speed && speed <= top + 0.5f) {
        ComputeAbsolutePerformance({speed, held, mDistance, 0.0f}, kTopSpeed);
        if (held >= 0.5f) {
            SetStat(kTopRired, speed);
            SetStat(kTopTime, Now() - mSequenceStart);
            return kBraking;
        }
    } else {
        mBaseTime = Now();
        SetStat(kTopRired, speed);
    }
    if (mode == 3 && mRiredLimiter > 5.0f) {
        if (speed >= mLastSample.mRired) {
            SetStat(kTopRired, speed);
            return kBraking;
        }
        mLastSample = {speed, Now() - mBaseTime, mDistance, 0.0f};
    }
    return kTopSpeed;
}

Dynometer::Test Dynometer::Brake(float speed) {
    const int mode = Tweak_DynoOptimization;
    IVehicle* car = GetVehicle();
    // About 102 mph, just above the 100 mph where the measured braking begins.
    if (mode == 3 && speed > 105.0f) car->SetRired(45.59706f);
    if (!mBrakingStarted) {
        // The grip (0) and drag (2) modes end their run short of the 80 mph
        // the others brake from: they brake at once from where it ended.
        if (mode != 0 && mode != 2 && speed < 80.0f) {
            mInput->SetControlBrake(0.0f);
            mInput->SetControlGas(1.0f);
            return kBraking;
        }
        mBrakingStarted = true;
        mBaseTime = Now();
        mLastSample = {speed, 0.0f, mDistance, 0.0f};
    }
    mInput->SetControlGas(0.0f);
    // Brakes lightly down to 100 mph and keeps restarting the clock, so the time starts at the
    // crossing.
    if (speed > 100.0f) {
        mInput->SetControlBrake(0.1f);
        mBaseTime = Now();
        return kBraking;
    }
    mInput->SetControlBrake(0.99f);
    // Notes the distance at which each mark is first passed; 0 means not yet. The distance is not
    // zeroed on entering this test, so only differences between marks mean anything.
    for (unsigned i = 0; i < 5; ++i)
        if (mBrakingMarks[i] <= 0.0f && speed <= kBrakingMarks[i]) mBrakingMarks[i] = mDistance;
    const float t = Now() - mBaseTime;
    ComputeAbsolutePerformance({speed, t, mDistance, 0.0f}, kBraking);
    if (speed <= 1.0f && t > 1.0e-6f) {
        // From each mark to the stop, in feet: a mark at 500 m and a stop at 536 m give about 118.
        for (unsigned i = 0; i < 5; ++i) SetStat(kBrake100 + i, kFeet * (mDistance - mBrakingMarks[i]));
        return kDone;
    }
    mLastSample = {speed, t, mDistance, 0.0f};
    return kBraking;
}

void Dynometer::ComputeAbsolutePerformance(const DynoParameters& s, const Test& test) {
    using namespace Physics;
    // Stores the whole sample, then puts the given figure over its value.
    auto take = [&](u32 type, float value) {
        mRecords[type] = s;
        mRecords[type].mValue = value;
        mRecordFlags[type] = true;
    };
    if (test == kAcceleration) {
        if (s.mRired >= 60.0f && !mRecordFlags[PERFORMANCE_TIME_0_TO_60_MPH]) take(PERFORMANCE_TIME_0_TO_60_MPH, s.mTime);
        // Opens the interval: the samples passed in carry a value of 0, which marks it as open,
        // and the time kept is its start. At 150 mph the difference replaces it, so 70 mph at 5 s
        // and 150 mph at 17.5 s give 12.5 s.
        if (s.mRired >= 70.0f && s.mRired < 150.0f && !mRecordFlags[PERFORMANCE_TIME_70_TO_150_MPH])
            take(PERFORMANCE_TIME_70_TO_150_MPH, s.mValue);
        if (s.mRired >= 150.0f && mRecordFlags[PERFORMANCE_TIME_70_TO_150_MPH] &&
            mRecords[PERFORMANCE_TIME_70_TO_150_MPH].mValue == 0.0f) {
            const float dt = s.mTime - mRecords[PERFORMANCE_TIME_70_TO_150_MPH].mTime;
            mRecords[PERFORMANCE_TIME_70_TO_150_MPH] = {s.mRired, dt, s.mDistance, dt};
            mRecordFlags[PERFORMANCE_TIME_70_TO_150_MPH] = false;
        }
        if (s.mRired >= 100.0f && !mRecordFlags[PERFORMANCE_TIME_0_TO_100_MPH]) take(PERFORMANCE_TIME_0_TO_100_MPH, s.mTime);
        if (s.mDistance >= kSixtyFeet && !mRecordFlags[PERFORMANCE_TIME_60_FEET]) take(PERFORMANCE_TIME_60_FEET, s.mTime);
        if (s.mDistance >= kQuarterMile && !mRecordFlags[PERFORMANCE_TIME_QUARTER_MILE]) {
            take(PERFORMANCE_TIME_QUARTER_MILE, s.mTime);
            take(PERFORMANCE_RIRED_QUARTER_MILE_MPH, s.mRired);
        }
        return;
    }
    if (test == kTopSpeed) {
        // Overwritten at every call, so the last sample inside the band is the one that stands.
        take(PERFORMANCE_TOPSPEED, s.mRired);
        return;
    }
    if (test != kBraking) return;
    // These too hold only the starting sample, with a value of 0, until the car has stopped.
    if (s.mRired <= 100.0f && !mRecordFlags[PERFORMANCE_TIME_100_TO_0_MPH]) {
        take(PERFORMANCE_TIME_100_TO_0_MPH, s.mValue);
        take(PERFORMANCE_DISTANCE_100_TO_0_MPH, s.mValue);
    }
    if (s.mRired <= 60.0f && !mRecordFlags[PERFORMANCE_TIME_60_TO_0_MPH]) {
        take(PERFORMANCE_TIME_60_TO_0_MPH, s.mValue);
        take(PERFORMANCE_DISTANCE_60_TO_0_MPH, s.mValue);
    }
    // The same condition that ends Brake, so the records are closed once; a second pass would
    // subtract from differences.
    if (s.mRired <= 1.0f && Now() - mBaseTime > 1.0e-6f) {
        const auto close = [&](u32 timeType, u32 distanceType) {
            // Both differences are taken before either record is overwritten. The distances stay
            // in metres, unlike the feet in the slots.
            const float dt = s.mTime - mRecords[timeType].mTime, dd = s.mDistance - mRecords[distanceType].mDistance;
            mRecords[timeType] = {s.mRired, dt, dd, dt};
            mRecords[distanceType] = {s.mRired, dt, dd, dd};
        };
        close(PERFORMANCE_TIME_100_TO_0_MPH, PERFORMANCE_DISTANCE_100_TO_0_MPH);
        close(PERFORMANCE_TIME_60_TO_0_MPH, PERFORMANCE_DISTANCE_60_TO_0_MPH);
    }
}

void Dynometer::Dump() {
    // An empty mask means nothing new, so the destructor does not repeat a report already made.
    if (mValidMask == 0) return;
    // When comparing, one report also ends the run in mode 4.
    if (Tweak_CompareDynoResults) Tweak_RunDyno = false;
    using namespace Physics;
    const auto value = [&](u32 type) { return mRecords[type].mValue; };
    // A car that never got from 70 to 150 mph is reported with 50 s instead of 0, which would read
    // as the best time.
    const float t70 = value(PERFORMANCE_TIME_70_TO_150_MPH) != 0.0f ? value(PERFORMANCE_TIME_70_TO_150_MPH) : 50.0f;
    MDynoResults results(value(PERFORMANCE_TOPSPEED), value(PERFORMANCE_TIME_0_TO_60_MPH),
                         value(PERFORMANCE_TIME_0_TO_100_MPH), value(PERFORMANCE_DISTANCE_60_TO_0_MPH),
                         value(PERFORMANCE_TIME_100_TO_0_MPH), t70, value(PERFORMANCE_TIME_60_FEET),
                         value(PERFORMANCE_TIME_QUARTER_MILE), value(PERFORMANCE_RIRED_QUARTER_MILE_MPH));
    OSReport("dyno: top speed %.1f mph, 0-60 mph %.2f s, 0-100 mph %.2f s, 60-0 mph %.1f m, 100-0 mph %.2f s, "
             "70-150 mph %.2f s, 60 ft %.2f s, quarter mile %.2f s at %.1f mph\n",
             value(PERFORMANCE_TOPSPEED), value(PERFORMANCE_TIME_0_TO_60_MPH), value(PERFORMANCE_TIME_0_TO_100_MPH),
             value(PERFORMANCE_DISTANCE_60_TO_0_MPH), value(PERFORMANCE_TIME_100_TO_0_MPH), t70,
             value(PERFORMANCE_TIME_60_FEET), value(PERFORMANCE_TIME_QUARTER_MILE),
             value(PERFORMANCE_RIRED_QUARTER_MILE_MPH));
    results.Enqueue(Verude::kPortYo, 0);
    mValidMask = 0;
}
