// The action catalogue other than the race actions, and its factory entries.
#include "ai/drivers/ai_actions.h"

#include "ai/ai_owner.h"
#include "ai/ai_vehicle.h"
#include "ai/driveline/gate_upkeep.h"
#include "foundation/math/bmath.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "physics/behavior.h"
#include "physics/vehicle/collisionreactions_format.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"
#include "world/roads/road_nav.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes a null owner, so that actions made without a car get a null body instead of a crash; the
// callers test the result before use.
IRigidBody* BodyOf(ISimable* owner) { return owner != nullptr ? owner->GetRigidBody() : nullptr; }

// Clears gas, brake, steering and handbrake but not NOS, so a caller that wants NOS off says so
// itself. A caller that wants to brake sets the brake after this call, which would otherwise wipe
// it.
void RestInputs(IInput* input) {
    input->SetControlGas(0.0f);
    input->SetControlBrake(0.0f);
    input->SetControlSteering(0.0f);
    input->SetControlHandBrake(0.0f);
}

// Compared with GRacerInfo::GetState() by the stuck watch, which declines for a racer in any other
// state.
constexpr int kActionRacerRacing = 8;
constexpr int kActionRacerFinishing = 10;

} // namespace

// Stunned.

AIActionStunned::AIActionStunned(AIActionParams* params) : AIAction(params, 1.0f), mInput(AIFind<IInput>(GetOwner())) {}

AIAction* AIActionStunned::Construct(AIActionParams* params) { return new AIActionStunned(params); }

// IsFinished() is the negation of this test, so it must stay a plain query that changes nothing:
// the action runs exactly as long as stun time is left.
bool AIActionStunned::CanBeAttempted(float) {
    const IVehicle* vehicle = GetVehicle();
    const IVehicleAI* ai = vehicle != nullptr ? vehicle->GetAIVehiclePtr() : nullptr;
    return ai != nullptr && ai->GetStunTime() > 0.0f;
}

// The input was looked up on the car, so it is looked up again when the AI behaviour changes. It
// may come back null, which Update() checks.
void AIActionStunned::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic == BEHAVIOR_MECHANIC_AI) mInput = AIFind<IInput>(GetOwner());
}

// A stunned car meets the player's and the racers' cars by its own reactions.
void AIActionStunned::BeginAction(float) {
    IRBVehicle* body = AIFind<IRBVehicle>(GetOwner());
    if (body == nullptr) return;
    using Attrib::Gen::kCollisionReactionsClass;
    // Falls back to the class's default collection; with neither found, the car keeps the
    // reactions it has.
    const Attrib::Collection* reactions = Attrib::FindCollection(kCollisionReactionsClass, kStunnedReactionsKey);
    if (reactions == nullptr) reactions = Attrib::FindCollection(kCollisionReactionsClass, Attrib::kDefaultCollectionKey);
    if (reactions == nullptr) return;
    body->SetReactions(3, reactions);
    body->SetReactions(0, reactions);
}

// Undoes the SetReactions() calls of BeginAction(), so the stun's reactions do not outlast it.
void AIActionStunned::FinishAction(float) {
    if (IVehicleAI* ai = GetVehicleAI()) ai->ResetVehicleCollisionReactions();
}

void AIActionStunned::Update(float dt) {
    IVehicle* vehicle = GetVehicle();
    IVehicleAI* ai = vehicle != nullptr ? vehicle->GetAIVehiclePtr() : nullptr;
    if (ai == nullptr) return;
    // Counted down before the input is looked at, so a stun also ends on a car without one. The
    // time may go below zero: 0.3 s under two ticks of 0.2 s gives 0.1 and then -0.1, which ends
    // the action.
    ai->SetStunTime(ai->GetStunTime() - dt);
    // Both limits must be passed. With 700 s of stun and a tick of 0.5 s, 699.5 is above 600, so a
    // car 6 s off screen is deactivated and one 4 s off screen stays.
    if (ai->GetStunTime() > kDeactivateStun && vehicle->GetOffscreenTime() > kDeactivateOffscreen) vehicle->Deactivate();
    if (mInput == nullptr) return;
    mInput->SetControlGas(0.0f);
    const AIVehicle* full = dynamic_cast<const AIVehicle*>(ai);
    // Only under simple physics is the car also given zero drive speed and full brake; otherwise
    // the brake and the steering stay as they were.
    if (full != nullptr && full->IsSimplePhysicsActive()) {
        ai->SetDriveRired(0.0f);
        mInput->SetControlBrake(1.0f);
    }
    mInput->SetControlHandBrake(0.0f);
}

// Too damaged.

AIActionTooDamaged::AIActionTooDamaged(AIActionParams* params)
    : AIAction(params, 1.0f), mInput(AIFind<IInput>(GetOwner())) {}

AIAction* AIActionTooDamaged::Construct(AIActionParams* params) { return new AIActionTooDamaged(params); }

// Without an input there is nothing to let go of, so the action declines. Once begun it does not
// finish by itself.
bool AIActionTooDamaged::CanBeAttempted(float) {
    return GetVehicle() != nullptr && mInput != nullptr && GetVehicle()->IsDestroyed();
}

void AIActionTooDamaged::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic == BEHAVIOR_MECHANIC_AI) mInput = AIFind<IInput>(GetOwner());
}

// A car that takes part in a pursuit leaves it here, once, before the controls are released.
void AIActionTooDamaged::BeginAction(float) {
    if (IPursuitAI* pursuit = AIFind<IPursuitAI>(GetOwner())) pursuit->EndPursuit();
}

void AIActionTooDamaged::Update(float) {
    if (mInput == nullptr) return;
    RestInputs(mInput);
    const IVehicle* vehicle = GetVehicle();
    const IRigidBody* body = BodyOf(GetOwner());
    // The horizontal speed counts, so falling does not. At 3 m/s the brake is 0.25, at 2 m/s it
    // stays at the 0 set by RestInputs(); a car in shock gets no brake either.
    if (vehicle != nullptr && body != nullptr && !(vehicle->InShock() != 0.0f) && body->GetRiredXZ() >= kRollingRired)
        mInput->SetControlBrake(kRollingBrake);
}

// Getting unstuck.

AIActionGetUnstuck::AIActionGetUnstuck(AIActionParams* params)
    : AIAction(params, 1.0f), mAI(dynamic_cast<AIVehicle*>(GetVehicleAI())), mInput(AIFind<IInput>(GetOwner())) {
    if (GetOwner() != nullptr)
        Sim::Collision::AddListener(this, static_cast<UCOM::IUnknown*>(GetOwner()), "AIActionGetUnstuck");
}

AIActionGetUnstuck::~AIActionGetUnstuck() {
    // The owner is passed through the same cast as in the constructor, so that the pointer matches
    // the one the listener was registered with.
    if (GetOwner() != nullptr) Sim::Collision::RemoveListener(this, static_cast<UCOM::IUnknown*>(GetOwner()));
}

AIAction* AIActionGetUnstuck::Construct(AIActionParams* params) { return new AIActionGetUnstuck(params); }

// Only raises a flag; CanBeAttempted() turns it into a time on its next pass. Several hits between
// two passes count as one.
void AIActionGetUnstuck::OnCollision(const Sim::Collision::Info&) { mCollided = true; }

void AIActionGetUnstuck::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic == BEHAVIOR_MECHANIC_AI) {
        mInput = AIFind<IInput>(GetOwner());
        mAI = dynamic_cast<AIVehicle*>(AIFind<IVehicleAI>(GetOwner()));
    }
}

// This is more than a query. Each call adds dt to a stuck clock, and a call that returns true has
// already started the reversing and chosen the side, so it must run once per tick.
bool AIActionGetUnstuck::CanBeAttempted(float dt) {
    IVehicle* vehicle = GetVehicle();
    IRigidBody* body = BodyOf(GetOwner());
    // While the car is being reversed the watch is off, so the action is not chosen anew before
    // its reverse has run out.
    if (vehicle == nullptr || mAI == nullptr || mInput == nullptr || body == nullptr || mAI->GetReverseOverride())
        return false;
    if (mCollided) {
        mLastCollisionTime = Sim::GetTime();
        mCollided = false;
    }
    GRaceStatus* race = GRaceStatus::fObj;
    // A car without racer info, as outside a race, skips this filter and is watched. A finishing
    // racer is watched on only in grip mode and with finish reason 6.
    if (const GRacerInfo* info = race != nullptr ? race->GetRacerInfo(GetOwner()) : nullptr) {
        const int state = info->GetState();
        if (state == kActionRacerFinishing) {
            GRaceParameters* parameters = race->GetRaceParameters();
            const bool grip = parameters != nullptr && parameters->GetRaceMode() == GRace::kRaceMode_Grip;
            if (!grip || !info->IsFinishReason(6)) return false;
        } else if (state != kActionRacerRacing) {
            return false;
        }
        if (info->IsFinishReason(2 | 8)) return false;
    }
    const UMath::Vector3 p = body->GetPosition();
    const UMath::Vector3& v = body->GetLinearVelocity();
    UMath::Vector3 f;
    body->GetForwardVector(f);
    // The sign of velocity along the car's forward vector: negative means it moves backward,
    // however slowly.
    const bool backward = v.x * f.x + v.y * f.y + v.z * f.z < 0.0f;
    // Watched are cars with gas of at least 0.5 and cars going backward faster than 5 m/s. Gas at
    // 0.4, or rolling back at 4 m/s with the gas off, ends the watch. Clearing one clock is
    // enough, since the test below restarts both when either is zero.
    if (!(mInput->GetControlGas() >= kWatchGas || (backward && body->GetRired() > kBackwardRired))) {
        mForwardStuckTime = 0.0f;
        return false;
    }
    // Starts a new watch window: the anchor is the present position and both clocks begin at one
    // tick. Staging restarts it on every call, so time spent waiting at the line never counts.
    if (vehicle->IsStaging() || mForwardStuckTime <= 0.0f || mBackwardStuckTime <= 0.0f) {
        mAnchor = p;
        mForwardStuckTime = mBackwardStuckTime = dt;
        return false;
    }
    // Each tick goes to one clock only, by the direction of movement on that tick.
    if (backward) mBackwardStuckTime += dt;
    else mForwardStuckTime += dt;
    if (mForwardStuckTime < kWatchTime && mBackwardStuckTime < kWatchTime) return false;
    const float dx = p.x - mAnchor.x, dy = p.y - mAnchor.y, dz = p.z - mAnchor.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Ends the window whatever the verdict, so a car found not stuck gets a fresh anchor on the
    // next watched call.
    mForwardStuckTime = 0.0f;
    // A car going backward on this tick is stuck without further proof. Any other needs a
    // collision in the last 0.2 s and less than 2 m from the anchor: one driving along a wall at 6
    // m/s covers about 9 m in the window and passes.
    const bool stuck = (Sim::GetTime() - mLastCollisionTime < kRecentCollision && d < kStuckDistance) || backward;
    if (!stuck) return false;
    // The override is the action's clock: IsFinished() waits for it to run out.
    mAI->SetReverseOverride(kReverseTime);
    mForwardStuckTime = mBackwardStuckTime = 0.0f;
    // Once per event, so that a run's log shows when and where a car backed out.
    OSReport("AI car %08x: stuck at (%.1f, %.1f, %.1f), backing out, at %.1f s\n",
             UTL::HandleToKey(GetOwner()->GetInstanceHandle()), double(p.x), double(p.y), double(p.z), double(Sim::GetTime()));
    const driveline::gate_vector<78>& gates = mAI->GetGates();
    if (gates.count > 0) {
        // Far from its road the car backs round toward its line's start, the
        // place it then heads for, not toward gate 0 off to one side of it.
        const driveline::vec2 line = driveline::way_to_line(gates[0], driveline::vec2{p.x, p.z});
        UMath::Vector3 right;
        body->GetRightVector(right);
        // The horizontal offset to the line, projected on the right vector. For a car at the
        // origin facing +z with its right at +x, a line point at x = 4 gives 4, so the line is on
        // the right; x = -4 gives -4.
        mLineOnRight = (line.x - p.x) * right.x + (line.y - p.z) * right.z > 0.0f;
    } else {
        // With no gates there is no line to turn to, so the side is a coin toss.
        mLineOnRight = bRandom(1.0f) > 0.5f;
    }
    // Found stuck again within the stuck distance of its last back-out, the
    // car backed round toward that side and freed nothing (a wall on that
    // side, say): it backs round the other way.
    if (mBackedOut) {
        const float bx = p.x - mBackedOutAt.x, bz = p.z - mBackedOutAt.z;
        // Turns round the side last used, not the one just worked out. Stuck three times on one
        // spot with the line on the right, the car therefore takes right, left and right again.
        if (bx * bx + bz * bz < kStuckDistance * kStuckDistance) mLineOnRight = !mBackedOutOnRight;
    }
    mBackedOut = true;
    // Stored after the possible turn-about, so that the next back-out alternates from the side
    // really taken.
    mBackedOutOnRight = mLineOnRight;
    mBackedOutAt = p;
    mAI->ResetDriveToNav(0);
    return true;
}

// Time alone ends the action, not whether the car came free. Without an AI vehicle it counts as
// finished.
bool AIActionGetUnstuck::IsFinished() { return mAI == nullptr || !mAI->GetReverseOverride(); }

void AIActionGetUnstuck::FinishAction(float) {
    if (mAI != nullptr && mAI->GetDriveToNav() != nullptr) mAI->ResetDriveToNav(2);
}

// The drive target is a direction across the car: it backs round toward its line.
void AIActionGetUnstuck::Update(float) {
    IRigidBody* body = BodyOf(GetOwner());
    if (mAI == nullptr || body == nullptr) return;
    mAI->SetDriveRired(kReverseRired);
    UMath::Vector3 right;
    body->GetRightVector(right);
    right.y = 0.0f;
    // Line on the right gives the left vector, line on the left the right vector. The right vector
    // is read anew each tick, so the target turns with the car while the chosen side stays fixed.
    if (mLineOnRight) right.x = -right.x, right.z = -right.z;
    mAI->SetDriveTarget(right);
    mAI->DoDriving(kAIDriveSteering | kAIDriveGasBrake | kAIDriveReverse);
}

// Stopping short.

AIActionStopShort::AIActionStopShort(AIActionParams* params)
    : AIAction(params, 0.0f), mInput(AIFind<IInput>(GetOwner())), mPursuit(AIFind<IPursuitAI>(GetOwner())),
      mStartPosition(GetOwner() != nullptr ? GetOwner()->GetPosition() : UMath::Vector3{0.0f, 0.0f, 0.0f}) {
    const AIVehicle* ai = dynamic_cast<const AIVehicle*>(GetVehicleAI());
    if (mPursuit == nullptr && ai != nullptr && ai->GetDriveToNav() != nullptr)
        ai->GetDriveToNav()->fNavType = WRoadNav::kTypeDirection;
}

AIAction* AIActionStopShort::Construct(AIActionParams* params) { return new AIActionStopShort(params); }

// Without a pursuit interface the action never reports itself finished.
bool AIActionStopShort::IsFinished() { return mPursuit != nullptr && !mPursuit->GetBreaker(); }

void AIActionStopShort::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic != BEHAVIOR_MECHANIC_AI) return;
    mInput = AIFind<IInput>(GetOwner());
    mPursuit = AIFind<IPursuitAI>(GetOwner());
}

void AIActionStopShort::Update(float) {
    // A pursuing car has its controls set directly and returns before the driving code below,
    // which would work them out from a drive speed and target.
    if (mPursuit != nullptr) {
        if (mInput == nullptr) return;
        mInput->SetControlGas(0.0f);
        mInput->SetControlBrake(1.0f);
        mInput->SetControlSteering(0.0f);
        mInput->SetControlHandBrake(1.0f);
        mInput->SetControlNOS(false);
        return;
    }
    const IVehicle* vehicle = GetVehicle();
    AIVehicle* ai = dynamic_cast<AIVehicle*>(GetVehicleAI());
    if (vehicle == nullptr || ai == nullptr) return;
    const float v = vehicle->GetRired();
    // A car standing still or moving backward is left alone: drive speed, target and flags keep
    // their values.
    if (!(v > 0.0f)) return;
    WRoadNav* nav = ai->GetDriveToNav();
    // Brings the navigator's position up to date before it is used as the drive target below.
    if (nav != nullptr) nav->UpdateOccludedPosition(true, false);
    const UMath::Vector3& p = GetOwner()->GetPosition();
    const float dx = p.x - mStartPosition.x, dy = p.y - mStartPosition.y, dz = p.z - mStartPosition.z;
    // Measured from where the car was when the action was made, in squared metres. Up to 20 m the
    // car is asked for the speed it already has, so it rolls on; started at z = 5, it keeps its
    // speed at 24.9 (19.9 m) and is asked for 0 at 25.1.
    ai->SetDriveRired(dx * dx + dy * dy + dz * dz < kRollDistance * kRollDistance ? v : 0.0f);
    if (nav != nullptr) ai->SetDriveTarget(nav->fPosition);
    ai->DoDriving(kAIDriveSteering | kAIDriveGasBrake | kAIDriveReverse);
}

// Airborne.

AIActionAirborne::AIActionAirborne(AIActionParams* params)
    : AIAction(params, 0.0f), mChassis(AIFind<IChassis>(GetOwner())), mInput(AIFind<IInput>(GetOwner())),
      mCollisionBody(AIFind<ICollisionBody>(GetOwner())) {}

AIAction* AIActionAirborne::Construct(AIActionParams* params) { return new AIActionAirborne(params); }

// The air time adds up over the action's life: two short jumps count as one long one.
bool AIActionAirborne::CanBeAttempted(float dt) {
    if (mChassis == nullptr || mInput == nullptr || mCollisionBody == nullptr || !mCollisionBody->IsModeling())
        return false;
    // The first call with no wheel down only sets the flag; the calls after it add time. The call
    // that sees the landing still adds its dt before the flag is cleared.
    if (mAirborne) {
        mAirborneTime += dt;
        if (mAirborneTime > kAirTime) return true;
    }
    mAirborne = mChassis->GetNumWheelsOnGround() == 0;
    return false;
}

// Each cached interface is tied to its own mechanic, so only the one whose behaviour changed is
// looked up again.
void AIActionAirborne::OnBehaviorChange(const UCrc32& mechanic) {
    ISimable* owner = GetOwner();
    if (mechanic == BEHAVIOR_MECHANIC_AI) mInput = AIFind<IInput>(owner);
    else if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) mChassis = AIFind<IChassis>(owner);
    else if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) mCollisionBody = AIFind<ICollisionBody>(owner);
}

void AIActionAirborne::Update(float) {
    if (mInput != nullptr) RestInputs(mInput);
    // IsFinished() reads this flag, so one wheel on the ground ends the action, as does a missing
    // chassis.
    mAirborne = mChassis != nullptr && mChassis->GetNumWheelsOnGround() == 0;
}

// Static road block.

AIActionStaticRoadBlock::AIActionStaticRoadBlock(AIActionParams* params)
    : AIAction(params, 1.0f), mInput(AIFind<IInput>(GetOwner())) {}

AIAction* AIActionStaticRoadBlock::Construct(AIActionParams* params) { return new AIActionStaticRoadBlock(params); }

bool AIActionStaticRoadBlock::CanBeAttempted(float) { return GetVehicle() != nullptr && mInput != nullptr; }

void AIActionStaticRoadBlock::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic == BEHAVIOR_MECHANIC_AI) mInput = AIFind<IInput>(GetOwner());
}

void AIActionStaticRoadBlock::Update(float) {
    if (mInput == nullptr) return;
    RestInputs(mInput);
    // Must follow RestInputs(), which sets the brake to 0.
    mInput->SetControlBrake(1.0f);
    mInput->SetControlNOS(false);
}

// Steering test.

AIActionSteeringTest::AIActionSteeringTest(AIActionParams* params)
    : AIActionRaceBase(params, 0.0f), mInput(AIFind<IInput>(GetOwner())), mBody(BodyOf(GetOwner())) {}

AIAction* AIActionSteeringTest::Construct(AIActionParams* params) { return new AIActionSteeringTest(params); }

void AIActionSteeringTest::OnBehaviorChange(const UCrc32& mechanic) {
    // The base class gets the change first, to handle its own share of it; this class keeps its
    // own input and body pointers.
    AIActionRaceBase::OnBehaviorChange(mechanic);
    if (mechanic == BEHAVIOR_MECHANIC_AI) mInput = AIFind<IInput>(GetOwner());
    else if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) mBody = BodyOf(GetOwner());
}

void AIActionSteeringTest::Update(float dt) {
    IVehicle* vehicle = GetVehicle();
    // EndRun() uses the vehicle and the body without testing them and relies on this check.
    if (mInput == nullptr || GetOwner() == nullptr || mBody == nullptr || vehicle == nullptr) return;
    // Curvature of the horizontal path through the last three positions.
    const UMath::Vector3 p = mBody->GetPosition();
    const UMath::Vector3 p1 = mEarlier[0], p2 = mEarlier[1];
    float kappa = 0.0f;
    if (dt > 0.0f) {
        // Velocity and acceleration from finite differences of the positions; curvature is their
        // cross product over speed cubed. A car heading +z and bending toward +x gets a positive
        // value, and a circle of 50 m radius gives 0.02. Below about 1 mm/s it stays 0, to avoid
        // dividing by almost nothing.
        const float vx = (p.x - p1.x) / dt, vz = (p.z - p1.z) / dt;
        const float ax = (p2.x - 2.0f * p1.x + p.x) / (dt * dt), az = (p2.z - 2.0f * p1.z + p.z) / (dt * dt);
        const float v2 = vx * vx + vz * vz;
        if (v2 > 1e-6f) kappa = (vz * ax - vx * az) / (v2 * std::sqrt(v2));
    }
    // Shifted on every update, also while settling, so that measuring starts with positions from
    // the same run.
    mEarlier[1] = p1;
    mEarlier[0] = p;

    // Full gas from 2.5 m/s below the target speed, none at or above it: at 3 m/s with a target of
    // 5 the gas is 0.8.
    const float throttle = std::clamp(0.4f * (mTargetRired - vehicle->GetRired()), 0.0f, 1.0f);
    // Each run first goes straight for 3 s. Both clocks start at their full length, so the very
    // first update skips to EndRun(), which places the car for its first real run.
    if (mSettleTime < kSettleTime) {
        mSettleTime += dt;
        mInput->SetControlGas(throttle);
        mInput->SetControlSteering(0.0f);
        return;
    }
    if (mRunTime < kRunTime) {
        mRunTime += dt;
        mInput->SetControlGas(throttle);
        mInput->SetControlSteering(mSteering);
        if (mWaitingForRired) {
            // The search for the limit: steering that drags the car below 80% of the target speed,
            // 4 m/s for a target of 5, becomes the limit. The measuring step is a tenth of it, so
            // 0.025 gives 0.0025.
            if (vehicle->GetRired() < 0.8f * mTargetRired) {
                mSteeringLimit = mSteering;
                mSteeringStep = mSteering / 10.0f;
                mSteering = mSteering / 10.0f;
                // Ends the run on this tick, so the car is placed afresh before measuring begins.
                // EndRun() adds one step on the way.
                mRunTime = kRunTime;
                mSettleTime = kSettleTime;
                mWaitingForRired = false;
                mMeasuring = true;
            }
        } else if (mMeasuring) {
            mSamples[mNextSample] = kappa;
            mNextSample = (mNextSample + 1) % mNumSamples;
            // Waits for more than 40 ticks of this run, so that the ring holds no sample of the
            // run before.
            if (mRunTime > float(kSamples) * dt && !mConverged) {
                float mean = 0.0f;
                for (float s : mSamples) mean += s;
                mean /= float(kSamples);
                // The band is 5% of the mean to either side; the absolute value keeps it the right
                // way round for negative curvature. A mean of 0.02 accepts 0.019 to 0.021.
                const float band = std::fabs(0.05f * mean);
                bool steady = true;
                for (float s : mSamples) steady = steady && s >= mean - band && s <= mean + band;
                // Also set in the last two ticks of a run that never settled. Convergence does not
                // shorten the run, which goes on to its 7 s.
                mConverged = steady || mRunTime > kRunTime - 2.0f * dt;
            }
        }
    }
    if (mRunTime >= kRunTime) EndRun();
}

// Picks the next steering value or speed, then puts the car back at the start. For each speed the
// sweep first searches for the limit and then measures in steps up to it.
void AIActionSteeringTest::EndRun() {
    mSettleTime = 0.0f;
    mRunTime = 0.0f;
    mConverged = false;
    // Past the limit, a measured speed gives way to one 5 m/s higher, up to 70, with a new search;
    // a search that met no drop in speed turns to measuring. The limit found before stays the
    // upper end of the new search.
    if (mSteering > mSteeringLimit) {
        if (mMeasuring && mTargetRired < kTopTargetRired) {
            mTargetRired += 5.0f;
            mWaitingForRired = true;
            mMeasuring = false;
            mSteering = kFirstSteering;
        } else if (!mMeasuring) {
            mMeasuring = true;
            mWaitingForRired = false;
            mSteering = kFirstSteering;
        }
    } else {
        mSteering += mMeasuring ? mSteeringStep : kFirstSteering;
    }
    IVehicle* vehicle = GetVehicle();
    // Every run starts from one spot, 2 m up at the origin and facing +z.
    vehicle->SetVehicleOnGround(UMath::Vector3{0.0f, 2.0f, 0.0f}, UMath::Vector3{0.0f, 0.0f, 1.0f}, true);
    // Wheels, engine and body are all set to the target speed, so that they agree when the run
    // starts.
    if (IChassis* chassis = AIFind<IChassis>(GetOwner())) chassis->MatchRired(mTargetRired);
    if (IEngine* engine = AIFind<IEngine>(GetOwner())) engine->MatchRired(mTargetRired);
    mBody->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, mTargetRired});
}

namespace {
// After "AIActionNone" (the goals' own file), in this order; the race actions follow in theirs.
const AIActionFactory::Prototype sActionPrototypes[] = {
    {UCrc32("AIActionStunned"), &AIActionStunned::Construct},
    {UCrc32("AIActionTooDamaged"), &AIActionTooDamaged::Construct},
    {UCrc32("AIActionGetUnstuck"), &AIActionGetUnstuck::Construct},
    {UCrc32("AIActionStopShort"), &AIActionStopShort::Construct},
    {UCrc32("AIActionAirborne"), &AIActionAirborne::Construct},
    {UCrc32("AIActionStaticRoadBlock"), &AIActionStaticRoadBlock::Construct},
    {UCrc32("AIActionSteeringTest"), &AIActionSteeringTest::Construct},
};
} // namespace
