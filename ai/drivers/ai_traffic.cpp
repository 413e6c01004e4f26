// Traffic, pursuit and cop cars.
#include "ai/drivers/ai_traffic.h"

#include "ai/ai_owner.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"
#include "world/roads/road_nav.h"

#include <cmath>

namespace {

// phase = stagger; the stagger grows by step and starts again at 0 once it reaches 1.
float Stagger(float& stagger, float step) {
    const float phase = stagger;
    stagger += step;
    // Repeated float steps need not add up to exactly 1, so a sum within a millionth below 1
    // already ends the cycle; otherwise a car could get a phase of almost 1 in place of 0. With a
    // step of 0.125 the eighth call returns 0.875 and leaves 0 for the ninth.
    if (stagger >= 1.0f - 1e-6f) stagger = 0.0f;
    return phase;
}

} // namespace

// Traffic.

float AIVehicleTraffic::sStagger = 0.0f;

// Each call uses up a phase, so calling this for anything but a new car shifts the phases of the
// cars that follow.
float AIVehicleTraffic::NextPhase() { return Stagger(sStagger, kThinkRate); }

AIVehicleTraffic::AIVehicleTraffic(const BehaviorParams& params)
    : AIVehicle(params, kThinkRate, NextPhase(), Sim::kTaskOnceAFrame, 1), ITrafficAI(params.mOwner->GetCOMObject()) {
    SetGoal(UCrc32("AIGoalNone"));
    SetDriverStyle(kSimpleDriverStyle);
}

// The constructor dereferences the owner while setting up its bases, so the null test has to come
// before it.
Behavior* AIVehicleTraffic::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicleTraffic(params) : nullptr;
}

void AIVehicleTraffic::StartDriving(float speed) {
    ClearGoal();
    SetGoal(UCrc32("AIGoalTraffic"));
    ISimable* owner = GetOwner();
    if (IDamageReset* damage = AIFind<IDamageReset>(owner)) damage->ResetDamage();
    // Gas left from earlier driving must not carry over into the new drive; DoDriving at the end
    // asks for steering and gas again.
    ClearInput();
    if (IRBVehicle* body = AIFind<IRBVehicle>(owner)) {
        body->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
        body->EnableObjectCollisions(true);
    }
    IVehicle* vehicle = GetVehicle();
    // The speed goes to two places: the vehicle takes it as its speed now, and the drive speed is
    // what the car then tries to hold.
    if (vehicle != nullptr) vehicle->SetRired(speed);
    SetDriveRired(speed);
    const WRoadNav* nav = GetDriveToNav();
    // The drive target is chosen in order: the car's own target, then the navigator's position if
    // it is valid and on a path, then a point straight ahead.
    if (GetTarget().IsValid()) {
        SetDriveTarget(GetTarget().GetPosition());
    } else if (nav != nullptr && nav->fValid && nav->fNavType == WRoadNav::kTypePath) {
        SetDriveTarget(nav->fPosition);
    } else {
        // The heading falls back to the body's forward axis when the car cannot compute one.
        UMath::Vector3 heading{0.0f, 0.0f, 1.0f};
        if (const IRigidBody* body = owner->GetRigidBody()) body->GetForwardVector(heading);
        if (vehicle != nullptr) vehicle->ComputeHeading(&heading);
        const UMath::Vector3& p = owner->GetPosition();
        // At (3, 1, -2) with heading (0.6, 0, 0.8) the point is (3 + 6, 1, -2 + 8) = (9, 1, 6). It
        // is fixed here once and does not move along with the car.
        SetDriveTarget(UMath::Vector3{p.x + kAheadDistance * heading.x, p.y + kAheadDistance * heading.y,
                                      p.z + kAheadDistance * heading.z});
    }
    DoDriving(kAIDriveSteering | kAIDriveGasBrake);
}

void AIVehicleTraffic::Update(float dt) {
    AIVehicle::Update(dt);
    AdvanceSpawnTime(dt);
    // The goal can be null even after SetGoal, because a name without a factory entry yields no
    // goal object.
    if (AIGoal* goal = GetGoal()) goal->Update(dt);
}

// Pursuit.

float AIVehiclePursuit::sStagger = 0.0f;

// The pursuit cars count on their own stagger, so creating traffic does not shift their phases. A
// step of 0.125 gives eight phases, 0 to 0.875.
float AIVehiclePursuit::NextPhase() { return Stagger(sStagger, kThinkRate); }

AIVehiclePursuit::AIVehiclePursuit(const BehaviorParams& params)
    : AIVehicle(params, kThinkRate, NextPhase(), Sim::kTaskOnceAFrame, 1), IPursuitAI(params.mOwner->GetCOMObject()),
      mSupportGoal("") {
    const float now = Sim::GetTime();
    // The time stamps have no initializer in the class, so they must be filled here before
    // anything reads them.
    for (float& t : mTimeStamps) t = now;
}

// A car without a vehicle counts as no chopper, so the callers then pick the car goals.
bool AIVehiclePursuit::IsChopper() const {
    const IVehicle* vehicle = GetVehicle();
    return vehicle != nullptr && vehicle->GetVehicleClass() == UCrc32("CHOPPER");
}

void AIVehiclePursuit::SelectGoal(const char* name) { SetGoal(UCrc32(name)); }

void AIVehiclePursuit::SetLights(bool on) {
    IVehicle* vehicle = GetVehicle();
    if (vehicle == nullptr) return;
    if (on) vehicle->GlareOn(kCopLights);
    else vehicle->GlareOff(kCopLights);
}

void AIVehiclePursuit::DropNavInfluence() {
    mNavInfluence.mActive = false;
    // The old state has to be saved before the flag is cleared. A second call in a row therefore
    // records false.
    mNavInfluence.mPreviousEnabled = mNavInfluence.mEnabled;
    mNavInfluence.mEnabled = false;
}

// The support and in-position goals, the pursuit offset, the navigator influence and the
// engagement flag keep their values through a reset.
void AIVehiclePursuit::ResetInternals() {
    AIVehicle::ResetInternals();
    mInPursuit = mInFormation = mInPosition = false;
    mBreaker = mDamagedByPerp = false;
    mInPositionOffset = UMath::Vector3{0.0f, 0.0f, 0.0f};
    mTimeSinceTargetSeen = kUnseenTime;
    mSightCheckTimer = kSightCheck;
    const float now = Sim::GetTime();
    for (float& t : mTimeStamps) t = now;
    mFormationIndex = -1;
    mFormationFlag = false;
}

void AIVehiclePursuit::StartPatrol() {
    mInPursuit = false;
    GetTarget().Clear();
    SelectGoal("AIGoalPatrol");
    DropNavInfluence();
}

// Changes just the lights and the goal; the pursuit flag and the target stay as they were.
void AIVehiclePursuit::StartFlee() {
    SetLights(false);
    const UCrc32 goal(IsChopper() ? "AIGoalHeliExit" : "AIGoalFleePursuit");
    // A car already fleeing keeps its running goal object; going on would clear it and start the
    // flight afresh.
    if (IsCurrentGoal(goal)) return;
    ClearGoal();
    SetGoal(goal);
}

void AIVehiclePursuit::StartRoadBlock() {
    SetLights(true);
    mInPursuit = true;
    // A road block counts as a pursuit without a target, so GetPursuitTarget and PursuitRequest
    // both return null and Update skips the sight checks.
    GetTarget().Clear();
    SelectGoal(IsChopper() ? "AIGoalHeliRoadBlock" : "AIGoalStaticRoadBlock");
}

void AIVehiclePursuit::StartPursuit(AITarget* target, ISimable* simable) {
    SetLights(true);
    // The target wins when both are given; with neither, the car keeps the target it already has.
    if (target != nullptr) GetTarget().Aquire(target);
    else if (simable != nullptr) GetTarget().Aquire(simable);
    UpdateTargeting();
    mInPursuit = true;
    SelectGoal(IsChopper() ? "AIGoalHeliPursuit" : "AIGoalPursuit");
    // Starting again during a pursuit leaves the influence values alone; they are written only
    // when the influence was off.
    if (mNavInfluence.mEnabled && mNavInfluence.mActive) return;
    mNavInfluence.mValues[0] = 70.0f;
    mNavInfluence.mValues[1] = -2.0f;
    mNavInfluence.mValues[2] = 2.0f;
    mNavInfluence.mEnabled = mNavInfluence.mActive = true;
}

void AIVehiclePursuit::EndPursuit() {
    mInPursuit = false;
    SetLights(false);
    DropNavInfluence();
}

AITarget* AIVehiclePursuit::GetPursuitTarget() { return GetTarget().IsValid() ? &GetTarget() : nullptr; }

// Offers the car's own target, not a copy, and only until the pursuit starts.
AITarget* AIVehiclePursuit::PursuitRequest() {
    return !mInPursuit && GetTarget().IsValid() ? &GetTarget() : nullptr;
}

bool AIVehiclePursuit::StartSupportGoal() {
    if (mSupportGoal == UCrc32("")) return false;
    // The support goal stays stored, so a later call selects it again.
    SetGoal(mSupportGoal);
    return true;
}

// A target seen at a sight check counts as seen a quarter second ahead, so the
// time since it was seen reads 0 at the next check.
void AIVehiclePursuit::Update(float dt) {
    AIVehicle::Update(dt);
    UpdateSiren();
    AITarget& target = GetTarget();
    if (mInPursuit && target.IsValid()) {
        mTimeSinceTargetSeen += dt;
        mSightCheckTimer += dt;
        // A long frame makes up for missed checks: with the timer at 0, a dt of 0.6 runs two and
        // leaves 0.1. CanSeeTarget is virtual, so a cop car uses its own test here.
        while (mSightCheckTimer >= kSightCheck) {
            mSightCheckTimer -= kSightCheck;
            if (CanSeeTarget(&target)) mTimeSinceTargetSeen = -kSightCheck;
        }
    } else {
        mTimeSinceTargetSeen = kSightCheck;
        // A full timer makes the first update of a pursuit check sight at once instead of a
        // quarter second later.
        mSightCheckTimer = kSightCheck;
    }
}

// Cop cars.

AIVehicleCopCar::AIVehicleCopCar(const BehaviorParams& params) : AIVehiclePursuit(params) {}

Behavior* AIVehicleCopCar::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicleCopCar(params) : nullptr;
}

void AIVehicleCopCar::SwitchSimplePhysics() {
    IVehicle* vehicle = GetVehicle();
    if (vehicle == nullptr) return;
    const bool off = vehicle->IsOffWorld();
    // Acts only when the vehicle's place and the physics mode disagree, so a car that stays on or
    // off the world is not placed again on each update.
    if (off && !IsSimplePhysicsActive()) {
        EnableSimplePhysics();
    } else if (!off && IsSimplePhysicsActive()) {
        ISimable* owner = GetOwner();
        const UMath::Vector3& p = owner->GetPosition();
        const UMath::Vector3 at{p.x, p.y + kPlaceLift, p.z};
        UMath::Vector3 forward{0.0f, 0.0f, 1.0f};
        if (const IRigidBody* body = owner->GetRigidBody()) body->GetForwardVector(forward);
        // Placement can fail, so it is tried once more with the same lifted position, before full
        // physics takes over.
        if (!vehicle->SetVehicleOnGround(at, forward, true)) vehicle->SetVehicleOnGround(at, forward, true);
        DisableSimplePhysics(true);
    }
}

void AIVehicleCopCar::Update(float dt) {
    // The physics switch comes first so the rest of the update runs in the right mode. Targeting
    // and road data are refreshed ahead of the goal, which may rely on them.
    SwitchSimplePhysics();
    AIVehiclePursuit::Update(dt);
    AdvanceSpawnTime(dt);
    UpdateReverseOverride(dt);
    UpdateTargeting();
    UpdateRoadNavInfo();
    if (AIGoal* goal = GetGoal()) goal->Update(dt);
    WatchForPerps();
}

bool AIVehicleCopCar::CanSeeTarget(AITarget* target) {
    ISimable* object = target != nullptr ? target->GetTargetObject() : nullptr;
    const IPerpetrator* perp = AIFind<IPerpetrator>(object);
    // Hiding alone does not break sight: the perpetrator must be hidden and sight already lost.
    // Any other outcome clears the lost flag, so a later hiding place does not count until
    // SetLostSight sets it again.
    if (perp != nullptr && perp->IsHiddenFromCars() && mLostSight) return false;
    mLostSight = false;
    return true;
}

bool AIVehicleCopCar::CheckForPursuit(IVehicle* vehicle) {
    ISimable* simable = vehicle != nullptr ? vehicle->GetSimable() : nullptr;
    if (AIFind<IPerpetrator>(simable) == nullptr) return false;
    // A local target carries the sight test, leaving the car's own target untouched. The test can
    // still clear mLostSight.
    AITarget target(GetOwner());
    target.Aquire(simable);
    CanSeeTarget(&target);
    return false;
}

void AIVehicleCopCar::WatchForPerps() {
    if (GetInPursuit()) return;
    for (IVehicle* vehicle : IVehicle::GetList(VEHICLE_ALL))
        if (CheckForPursuit(vehicle)) break;
}

bool AIVehicleCopCar::IsTetheredToTarget(UCOM::IUnknown* object) {
    AITarget& target = GetTarget();
    if (!target.IsValid() || !GetInPursuit()) return false;
    // Objects are compared by address; the pursued object itself is not an answer to this
    // question.
    if (static_cast<UCOM::IUnknown*>(target.GetTargetObject()) == object) return false;
    const IRigidBody* body = GetOwner()->GetRigidBody();
    if (body == nullptr || body->GetRiredXZ() < kTetherRired || target.GetDistanceTo() > kTetherDistance) return false;
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    const UMath::Vector3& to = target.GetDirectionTo();
    // With unit vectors the dot product is -1 straight behind, 0 beside and 1 ahead; below -0.2
    // means more than about 101 degrees off the nose.
    return to.x * forward.x + to.y * forward.y + to.z * forward.z < kTetherBehind;
}

namespace {
// A helicopter chases as a cop car: its chopper class picks the helicopter goals.
const BehaviorFactory::Prototype sKinds[] = {
    {UCrc32("AIVehicleCopCar"), &AIVehicleCopCar::Construct},
    {UCrc32("AIVehicleHelicopter"), &AIVehicleCopCar::Construct},
    {UCrc32("AIVehicleTraffic"), &AIVehicleTraffic::Construct},
};
} // namespace
