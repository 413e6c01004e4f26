// The AI vehicle behaviour: construction from the car's attributes, the think
// pipeline, the hand-over to the controller, the goal slot, the life cycle
// and the driving input; and the prototypes of the AI behaviours.
#include "ai/ai_vehicle.h"

#include "ai/ai_controller.h"
#include "ai/ai_owner.h"
#include "ai/ai_strategy.h"
#include "ai/aivehicle_format.h"
#include "speech/announcer/sound_ai.h"
#include "data/dal_manager.h"
#include "foundation/math/graph_table.h"
#include "foundation/memory/fast_mem.h"
#include "gameplay/race/race_status.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "physics/performance/dynometer.h"
#include "physics/performance/vehicle_info.h"
#include "physics/vehicle/collisionreactions_format.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_report.h"
#include "save/player_settings.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/articulated_vehicle.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/body.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"
#include "world/roads/road_nav.h"

#include <cmath>
#include <cstring>
#include <new>

// Drives one car by AI in two linked steps. The think task clears the drive flags, then updates
// the landing reaction, the yaw and heading filters and the catch-up value; the simulate step runs
// the controller only if flags have been set again since. The goal, controller, strategy and
// mistakes are owned through plain pointers, replaced by delete and a factory call, and may be
// null, so their users check first. Pointers to the car's other behaviours are cached and must be
// looked up again whenever a behaviour is swapped.
int (*AIVehicle::sHubDifficulty)() = nullptr;

namespace {

// The navigator's allocation and its release both pass this name along with the size of WRoadNav;
// keep the two calls in step.
constexpr const char kNavName[] = "AIVehicle::WRoadNav";

// The collection a RefWords names in the class, or null.
const Attrib::Collection* Resolve(Attrib::Key classKey, const Attrib::Gen::RefWords& ref) {
    // A key of 0 means the record names nothing, so no search is made and the caller takes its own
    // fallback.
    return ref.mCollectionKey != 0 ? Attrib::FindCollection(classKey, ref.mCollectionKey) : nullptr;
}

// The car's aivehicle collection: what its pvehicle record references, the
// class's "default" when it names none or none is found.
const Attrib::Collection* AIAttributesOf(const Attrib::Instance* pvehicle) {
    const Attrib::Collection* c = nullptr;
    if (pvehicle != nullptr) {
        // Three cases end at the default collection: no pvehicle at all, a pvehicle without this
        // attribute, and a reference whose collection is not found. In each of them c is still
        // null at the return.
        if (const void* p = pvehicle->GetAttributePointer(Attrib::Gen::kPVehicleAIVehicleKey, 0))
            c = Resolve(Attrib::Gen::kAIVehicleClass, *static_cast<const Attrib::Gen::RefWords*>(p));
    }
    return c != nullptr ? c : Attrib::FindCollection(Attrib::Gen::kAIVehicleClass, Attrib::kDefaultCollectionKey);
}

// Cars of race classes 1 and 2 correct a slide almost fully however small it is.
float OverSteerExponentOf(const Attrib::Instance* pvehicle) {
    const void* p = pvehicle != nullptr ? pvehicle->GetAttributePointer(Attrib::Gen::kPVehicleRacingClassKey, 0) : nullptr;
    // The class stays 0 when the attribute is absent, which gives the 0.9 exponent below.
    u32 raceClass = 0;
    if (p != nullptr) std::memcpy(&raceClass, p, sizeof raceClass);
    return raceClass == 1 || raceClass == 2 ? 0.1f : 0.9f;
}

} // namespace

// The owner must not be null, because the base initialisers already dereference it; Construct
// checks this beforehand. A derived class passes its own interface count in extraInterfaces, and
// the 2 is added on top of it.
AIVehicle::AIVehicle(const BehaviorParams& params, float rate, float phase, Sim::TaskMode mode,
                     unsigned extraInterfaces)
    : VehicleBehavior(params, extraInterfaces + 2), IVehicleAI(params.mOwner->GetCOMObject()),
      IInput(params.mOwner->GetCOMObject()), AIAvoidable(params.mOwner), mAttributes(AIAttributesOf(params.mOwner->GetAttributes()), 0) {
    ISimable* owner = GetOwner();
    mCollisionBody = AIFind<ICollisionBody>(owner);
    BuildPerformance();
    // Placement new on the fast heap: the navigator can't be released with delete, so the
    // destructor ends it by hand.
    mDriveToNav = new (gFastMem.Alloc(sizeof(WRoadNav), kNavName)) WRoadNav;
    Sim::Collision::AddListener(this, static_cast<UCOM::IUnknown*>(owner), "AIVehicle");
    if (SoundAI* speech = SoundAI::Get()) speech->Attach(owner);
    // The drive target starts at the car's own place, so it holds a real position before anything
    // has chosen one.
    mDriveTarget = owner->GetPosition();
    // A record for each other car of a full race (six cars) from the start: a
    // car first closing on its fifth rival mid-race then takes no memory.
    mCollisionInfos.reserve(5);
    ConfigureNavigator();
    mOverSteerExponent = OverSteerExponentOf(owner->GetAttributes());
    SetStrategiesAndMistakes();
    // The level has to be set before ResetInternals, which goes through SetDriverStyle and, for
    // styles 0 to 3, applies the stored aggression level again.
    SetAggressionLevel(1);
    ResetInternals();
    // The think task is added last, once the navigator, strategy and controller it may lead to
    // have been set up.
    mThinkTask = AddTask(kThinkSlot, rate, phase, mode);
    Sim::ProfileTask(mThinkTask, "AI Think");
}

const UMath::Vector3* AIVehicle::GetDriveToRoadDirection() const {
    // The pointer leads into the navigator itself, so it is good only as long as this behaviour
    // lives, and what it points to changes as the navigator moves.
    return mDriveToNav != nullptr ? &mDriveToNav->fForwardVector : nullptr;
}

AIVehicle::~AIVehicle() {
    ISimable* owner = GetOwner();
    Sim::Collision::RemoveListener(this, static_cast<UCOM::IUnknown*>(owner));
    if (SoundAI* speech = SoundAI::Get()) speech->Detach(owner);
    // The counterpart of the placement new in the constructor: destroy first, then give the memory
    // back with the same size and name.
    mDriveToNav->~WRoadNav();
    gFastMem.Free(mDriveToNav, sizeof(WRoadNav), kNavName);
    ClearGoal();
    RemoveTask(mThinkTask);
    delete mController;
    delete mStrategy;
    delete mMistakes;
    ClearCollisions();  // while the scratch heap is still held
}

Behavior* AIVehicle::Construct(const BehaviorParams& params) {
    // The null check protects the constructor, which reads the owner at once. Rate 1 and phase 0
    // are passed on to the think task, which runs once a frame.
    return params.mOwner != nullptr ? new AIVehicle(params, 1.0f, 0.0f, Sim::kTaskOnceAFrame) : nullptr;
}

Behavior* AIVehicleEmpty::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicleEmpty(params, 1.0f, 0.0f, Sim::kTaskOnceAFrame) : nullptr;
}

// The acceleration table, top speed and peak torque. A record whose figures
// divide by zero (no mass, no wheels) gives none: the car then answers 0.
void AIVehicle::BuildPerformance() {
    const Attrib::Gen::vehicle v = Attrib::Gen::ResolveVehicle(GetOwner()->GetAttributes());
    // The figures go into locals first and reach the members only when the top speed and every
    // table entry are finite. One bad entry therefore rejects the whole table, and mTopRired keeps
    // its earlier value.
    float top = 0.0f;
    float table[kAccelerationEntries] = {};
    if (Physics::Info::ComputeAccelerationTable(v, top, table, kAccelerationEntries) && std::isfinite(top)) {
        bool finite = true;
        for (float a : table) finite = finite && std::isfinite(a);
        if (finite) {
            mTopRired = top;
            for (int i = 0; i < kAccelerationEntries; ++i) mAcceleration[i] = table[i];
        }
    }
    // Torque and its engine speed are judged apart from the acceleration table, so a car can have
    // one without the other. The two are stored as a pair or not at all.
    float rpm = 0.0f;
    const float torque = 1.3558f * Physics::Info::MaxInductedTorque(v, rpm);
    if (std::isfinite(torque) && std::isfinite(rpm)) {
        mMaxTorque = torque;
        mTorqueRired = rpm;
    }
}

// Path type, cookie trail and connector use by driver class.
void AIVehicle::ConfigureNavigator() {
    IVehicle* vehicle = GetVehicle();
    // This comes before the null check, so even a car without a vehicle interface has its
    // navigator tied to it; path type, trail and connector use then stay as the navigator had
    // them.
    mDriveToNav->SetVehicle(this);
    if (vehicle == nullptr) return;
    struct Setting {
        WRoadNav::EPathType mPath;
        bool mTrail, mNoConnectors;
    };
    // Driver classes not listed below keep this setting: the traffic path with no cookie trail and
    // with connectors allowed.
    Setting s{WRoadNav::kPathTraffic, false, false};
    switch (vehicle->GetDriverClass()) {
    case 0: case 6: s = {WRoadNav::kPathPlayer, true, true}; break;
    case 1: s = {WRoadNav::kPathTraffic, true, false}; break;
    case 2: s = {WRoadNav::kPathCop, true, false}; break;
    case 3: case 7: s = {WRoadNav::kPathRacer, true, true}; break;
    default: break;
    }
    // The vehicle class overrides the driver class: a chopper with driver class 2 gets the chopper
    // path and no trail, not the police path chosen just above.
    if (vehicle->GetVehicleClass() == UCrc32("CHOPPER")) s = {WRoadNav::kPathChopper, false, false};
    mDriveToNav->SetPathType(s.mPath);
    mDriveToNav->SetCookieTrail(s.mTrail);
    mDriveToNav->fNoConnectors = s.mNoConnectors;
}

// Any of these may come back null when the car lacks that behaviour, so users test them, as
// UpdateLanding does with the chassis. OnBehaviorChange repeats the lookups when one of the
// behaviours is replaced.
void AIVehicle::LookUpInterfaces() {
    ISimable* owner = GetOwner();
    mTransmission = AIFind<ITransmission>(owner);
    mChassis = AIFind<IChassis>(owner);
    mEngine = AIFind<IEngine>(owner);
}

// Shared by the constructor and SetSpawned. It drops the goal and restarts the spawn clock, but
// leaves the strategy, the mistakes and the remembered collisions alone; Reset handles those.
void AIVehicle::ResetInternals() {
    LookUpInterfaces();
    ClearGoal();
    mRespawnRequested = false;
    mTimeSinceSpawn = 0.0f;
    mCrashed = false;
    // This may create the controller or swap it for another kind, so it comes before the
    // controller is reset. Without a vehicle the controller already in place, if there is one, is
    // just reset.
    if (IVehicle* vehicle = GetVehicle()) SetDriverStyle(vehicle->GetDriverStyle());
    if (mController != nullptr) mController->Reset();
    mDrivableToNav = false;
    mReverseOverrideTime = 0.0f;
    mReverseControlFlags[0] = mReverseControlFlags[1] = false;
    mDrivableToTarget[0] = mDrivableToTarget[1] = false;
    // Slot 1 must take over slot 0 before slot 0 is cleared. For example, {true, false, true}
    // becomes {false, true, false}; with the lines swapped the old value would be lost.
    mNavInfluence[1] = mNavInfluence[0];
    mNavInfluence[0] = mNavInfluence[2] = false;
}

// Forgets past collisions and rebuilds the strategy and mistakes for the current driver style.
// Goal, controller and spawn clock are not touched here.
void AIVehicle::Reset() {
    mDragGearFlags[0] = mDragGearFlags[1] = true;
    ClearCollisions();
    SetStrategiesAndMistakes();
}

bool AIVehicle::OnTask(HSIMTASK task, float dt) {
    // The null test matters when no think task exists: a null handle would otherwise equal a null
    // mThinkTask and be taken for a think.
    if (task != mThinkTask || task == nullptr) return VehicleBehavior::OnTask(task, dt);
    // A paused car skips the whole think, so its drive flags and causality stay as they were.
    if (IsPaused()) return true;
    // Cleared on each think, even for an inactive vehicle, so a decision to drive lasts only until
    // the next think unless it is made again.
    ClearDriveFlags();
    IVehicle* vehicle = GetVehicle();
    if (vehicle != nullptr && vehicle->IsActive()) Update(dt);
    ISimable* owner = GetOwner();
    // Runs for inactive vehicles too, so a recorded cause expires whether or not the car is
    // thinking.
    if (owner->GetCausality() != nullptr && OnClearCausality(owner->GetCausalityTime()))
        owner->SetCausality(nullptr, 0.0f);
    return true;
}

// The comparison is strict: a cause exactly kCausalityHold old is still kept.
bool AIVehicle::OnClearCausality(float causeTime) { return Sim::GetTime() - causeTime > kCausalityHold; }

void AIVehicle::Update(float dt) {
    UpdateSimplePhysics(dt);
    UpdateLanding(dt);
    UpdateFilters(dt);
    UpdateGlue();
}

void AIVehicle::UpdateLanding(float dt) {
    const GRaceStatus* race = GRaceStatus::fObj;
    if (race == nullptr || !AILandReaction::AppliesTo(race->IsRacing(), race->GetRaceType())) return;
    // Airborne needs both wheels 2 and 3 off the ground; one of them touching is enough to count
    // as landed. A car without a chassis counts as on the ground.
    const bool airborne = mChassis != nullptr && !mChassis->IsWheelOnGround(2) && !mChassis->IsWheelOnGround(3);
    mLanding.Step(airborne, dt);
}

void AIVehicle::UpdateFilters(float dt) {
    IRigidBody* body = GetOwner()->GetRigidBody();
    if (body == nullptr) return;
    UMath::Vector3 w = body->GetAngularVelocity();
    // Takes half a percent off the spin at every call, whatever dt is: a rate of 2.0 becomes 1.99.
    // The yaw filter below is fed this reduced value, not the one read from the body.
    w.x *= 0.995f, w.y *= 0.995f, w.z *= 0.995f;
    body->SetAngularVelocity(w);
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    // Heading is 0 along +z and a quarter turn (pi/2) along +x. It jumps between pi and -pi as the
    // car turns through -z, so it must not be averaged like a plain number.
    const float heading = std::atan2(forward.x, forward.z);
    mYawRate.Step(w.y, dt);
    mHeading.StepHeading(heading, dt);
}

void AIVehicle::UpdateGlue() {
    const GRaceStatus* race = GRaceStatus::fObj;
    if (race == nullptr) {
        mGlue = 0.0f;
        return;
    }
    // Finds the human player furthest through the race; the catch-up is measured against that
    // player, and the assist level is read from that player's settings.
    float best = 0.0f;
    int mode = 0;
    for (IVehicle* human : IVehicle::GetList(VEHICLE_PLAYERS)) {
        const IVehicleAI* ai = AIFind<IVehicleAI>(human->GetSimable());
        const float p = ai != nullptr ? ai->GetPercentRaceComplete() : 0.0f;
        // Equal progress is accepted, so a human at 0 on the start line still counts and has the
        // assist level read; on a tie the later one in the list wins. Written as a negation, the
        // test also skips a NaN.
        if (!(p >= best)) continue;
        best = p;
        const ISimable* car = human->GetSimable();
        const IPlayer* player = car != nullptr ? car->GetPlayer() : nullptr;
        // A leader without a player or settings still raises best but leaves mode from an earlier
        // human. With players at 20 and then 35, the second lacking settings, best is 35 and mode
        // is the first one's.
        if (player != nullptr && player->GetSettings() != nullptr)
            gTheDALManager.GetInt(DALIds::kAssistLevel, mode, player->GetSettingsIndex());
    }
    // Stays 0 without race parameters or for a variant that does not use distance; the glue then
    // comes from assist level and difficulty alone.
    float term = 0.0f;
    if (race->GetRaceParameters() != nullptr && AIGlue::VariantUsesDistance(race->GetRaceVariant()))
        term = AIGlue::DistanceTerm(race->GetRaceLength(), GetPercentRaceComplete(), best);
    // The hub supplies the difficulty through a callback; until one is installed the difficulty
    // counts as 0.
    const int difficulty = sHubDifficulty != nullptr ? sHubDifficulty() : 0;
    mGlue = AIGlue::Combine(mode, difficulty, term);
}

void AIVehicle::OnTaskSimulate(float dt) {
    IVehicle* vehicle = GetVehicle();
    // Zero flags mean that nothing since the last think asked for driving; the controller is then
    // not run, and the controls are not cleared here either.
    if (vehicle != nullptr && vehicle->IsActive() && mDriveFlags != 0) OnDriving(dt);
    // Traced after the controller has run, so the line shows the input of this step.
    if (sTraceInput) TraceInput();
}

bool AIVehicle::sTraceInput = false;

void AIVehicle::TraceInput() const {
    const IHumanAI* human = AIFind<IHumanAI>(GetOwner());
    // Silent while a human is steering, and below also when every control is at rest, so the log
    // shows only input that moves the car.
    if (human != nullptr && human->IsPlayerSteering()) return;
    if (mSteering == 0.0f && mGas == 0.0f && mBrake == 0.0f && mHandBrake == 0.0f && mClutch == 0.0f && !mNOS) return;
    const IVehicle* vehicle = GetVehicle();
    OSReport("ai input: %s (driver class %d) at %.3f s: flags %u, steering %.3f, gas %.3f, brake %.3f, hand brake %.3f, "
             "nitrous %d\n",
             vehicle != nullptr ? vehicle->GetVehicleName() : "?", vehicle != nullptr ? vehicle->GetDriverClass() : -1,
             Sim::GetTime(), mDriveFlags, mSteering, mGas, mBrake, mHandBrake, mNOS ? 1 : 0);
}

void AIVehicle::OnDriving(float dt) {
    IVehicle* vehicle = GetVehicle();
    // An animated car is moved by its animation, so the controller must not add input to it.
    if (mController == nullptr || (vehicle != nullptr && vehicle->IsAnimating())) return;
    mController->Update(dt);
}

void AIVehicle::OnBehaviorChange(const UCrc32& mechanic) {
    ISimable* owner = GetOwner();
    if (mechanic == BEHAVIOR_MECHANIC_ENGINE) {
        // A new engine also renews the transmission pointer, though only the engine mechanic is
        // named; keeping the old one could leave it pointing into a behaviour that is gone.
        mEngine = AIFind<IEngine>(owner);
        mTransmission = AIFind<ITransmission>(owner);
    } else if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) {
        mChassis = AIFind<IChassis>(owner);
    } else if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) {
        mCollisionBody = AIFind<ICollisionBody>(owner);
    }
    // Goal and controller are told after the car's own pointers are renewed, so if they ask the
    // car for an interface they get the new one.
    if (mGoal != nullptr) mGoal->OnBehaviorChange(mechanic);
    if (mController != nullptr) mController->OnBehaviorChange(mechanic);
}

// Styles 0 to 3 reapply both stored levels, so the collections opened for them are chosen afresh,
// and use the PID controller. Style 4 gets the simple one; any other value, negative ones
// included, gets the one named None.
void AIVehicle::SetDriverStyle(int style) {
    if (style >= 0 && style <= 3) {
        SetAggressionLevel(mAggressionLevel);
        SetMistakeLevel(mMistakeLevel);
        SetController("AIVehicleControllerPid");
    } else if (style == 4) {
        SetController("AIVehicleControllerSimple");
    } else {
        SetController("AIVehicleControllerNone");
    }
}

void AIVehicle::SetController(const char* name) {
    const UCrc32 key(name);
    // Asking for the kind already in place keeps the object and only resets it, so repeated calls
    // with one style allocate nothing.
    if (mController != nullptr && mController->GetHash() == key) {
        mController->Reset();
        return;
    }
    delete mController;
    mController = AIVehicleControllerFactory::CreateInstance(key, this);
}

void AIVehicle::SetStrategiesAndMistakes() {
    delete mStrategy;
    delete mMistakes;
    // Nulled at once because style 2 returns below with neither object, and later users such as
    // OnCollision rely on the null.
    mStrategy = nullptr;
    mMistakes = nullptr;
    IVehicle* vehicle = GetVehicle();
    // Without a vehicle the style counts as 0, which leads to the grip pair; style 1 alone gives
    // the drag pair.
    const int style = vehicle != nullptr ? vehicle->GetDriverStyle() : 0;
    if (style == 2) return;
    AIStrategyParams strategy{GetOwner(), this};
    AIMistakeContainerParams mistakes{this};
    const bool drag = style == 1;
    mStrategy = AIStrategyFactory::CreateInstance(UCrc32(drag ? "AIDragStrategy" : "AIGripStrategy"), &strategy);
    mMistakes = AIMistakeContainerFactory::CreateInstance(
        UCrc32(drag ? "AIDragMistakeContainer" : "AIGripMistakeContainer"), &mistakes);
}

float AIVehicle::GetAcceleration(float speed) const {
    // No table was built, so there is no speed range to look up in. The negated test also turns
    // away a NaN.
    if (!(mTopRired > 0.0f)) return 0.0f;
    const Table table(const_cast<float*>(mAcceleration), kAccelerationEntries, 0.0f, mTopRired);
    // The entries cover speeds from 0 to mTopRired, and reversing reads the same curve: -20 is
    // looked up as 20.
    return table.GetValue(std::fabs(speed));
}

// The spawn clock restarts at zero here, which holds back CanRespawn. A towed trailer with an AI
// of its own is passed through the same steps, so car and trailer start afresh together.
void AIVehicle::SetSpawned() {
    ResetInternals();
    ISimable* owner = GetOwner();
    if (IDamageReset* damage = AIFind<IDamageReset>(owner)) damage->ResetDamage();
    if (const IArticulatedVehicle* hitch = AIFind<IArticulatedVehicle>(owner)) {
        IVehicle* trailer = hitch->GetTrailer();
        if (IVehicleAI* ai = trailer != nullptr ? AIFind<IVehicleAI>(trailer->GetSimable()) : nullptr) ai->SetSpawned();
    }
    mRespawnRequested = false;
}

void AIVehicle::UnSpawn() {
    DisableSimplePhysics(false);
    ClearGoal();
    if (IVehicle* vehicle = GetVehicle()) vehicle->Deactivate();
}

// A plain call records a request that lasts until the next spawn or reset of the internals, and
// succeeds after 8 s. An immediate call records nothing and needs 10 s, unless a request is
// pending: at 9 s it returns false alone, but true after an earlier plain call.
bool AIVehicle::CanRespawn(bool immediate) {
    if (!immediate) mRespawnRequested = true;
    return (mRespawnRequested && mTimeSinceSpawn > 8.0f) || (immediate && mTimeSinceSpawn > 10.0f);
}

bool AIVehicle::IsCopVehicle() const {
    const IVehicle* vehicle = GetVehicle();
    return vehicle != nullptr && vehicle->GetDriverClass() == kDriverClassPolice;
}

void AIVehicle::SetGoal(const UCrc32& name) {
    // Setting the goal already in force changes nothing, so the running goal keeps its progress.
    if (name == mGoalName) return;
    delete mGoal;
    mGoal = nullptr;
    // The name must be stored before the reactions are reset, since that call looks up the table
    // entry by mGoalName.
    mGoalName = name;
    ResetVehicleCollisionReactions();
    mGoal = AIGoalFactory::CreateInstance(name, GetOwner());
}

void AIVehicle::ClearGoal() {
    delete mGoal;
    mGoal = nullptr;
    // Clearing the name as well lets SetGoal build the same goal again; with the old name left, it
    // would return early and the car would have no goal.
    mGoalName = UCrc32::kNull;
}

bool AIVehicle::IsCurrentAction(const UCrc32& name) const {
    // No goal and a goal without an action give the same answer: false here, even when asked for
    // the null name, whereas GetActionName answers with the null name.
    const AIAction* action = mGoal != nullptr ? mGoal->GetCurrentAction() : nullptr;
    return action != nullptr && action->GetNameKey() == name;
}

UCrc32 AIVehicle::GetActionName() const {
    const AIAction* action = mGoal != nullptr ? mGoal->GetCurrentAction() : nullptr;
    return action != nullptr ? action->GetNameKey() : UCrc32::kNull;
}

// AI cars react by the reactions of their goal (the aivehicle table's first
// matching entry, else its default), players by the "player" collection. A
// collection the database lacks leaves the body's reactions as they are.
void AIVehicle::ResetVehicleCollisionReactions() {
    IRBVehicle* body = AIFind<IRBVehicle>(GetOwner());
    const IVehicle* vehicle = GetVehicle();
    if (body == nullptr || vehicle == nullptr) return;
    using namespace Attrib::Gen;
    const int driverClass = vehicle->GetDriverClass();
    const Attrib::Collection* reactions = nullptr;
    // Both lists hold the same four values in a different order, and all four are given the same
    // collection below; only the order of the calls differs.
    static constexpr int kAgainstForAI[] = {0, 6, 7, 3};
    static constexpr int kAgainstForPlayers[] = {6, 7, 0, 3};
    const int* against = nullptr;
    if (driverClass >= 1 && driverClass <= 3) {
        const unsigned n = mAttributes.Num_GoalCollisionReactions();
        for (unsigned i = 0; i < n; ++i) {
            const AICollisionReactionRecord& r = mAttributes.GoalCollisionReactions(i);
            if (r.mGoal != mGoalName.GetValue()) continue;
            reactions = Resolve(kCollisionReactionsClass, r.mReactions);
            // The search ends at the first entry for this goal even if its collection can't be
            // found; the default reactions are then tried instead.
            break;
        }
        if (reactions == nullptr)
            reactions = Resolve(kCollisionReactionsClass, mAttributes.GetLayout().DefaultCollisionReactions);
        against = kAgainstForAI;
    } else if (driverClass == 0 || driverClass == 6) {
        reactions = Attrib::FindCollection(kCollisionReactionsClass, kPlayerCollisionReactions);
        against = kAgainstForPlayers;
    }
    // Also the way out for driver classes handled by neither branch, such as 4, 5 and 7.
    if (reactions == nullptr) return;
    for (int i = 0; i < 4; ++i) body->SetReactions(against[i], reactions);
}

void AIVehicle::ClearInput() {
    mGas = mBrake = mHandBrake = mSteering = mOverSteer = mClutch = 0.0f;
    mNOS = mCruiseControl = false;
}

void AIVehicle::SetControlNOS(bool on) {
    const IVehicle* vehicle = GetVehicle();
    // Nitrous can't be switched on while the car is staging for a drag race; switching it off
    // always works. Without a vehicle the request is taken as it is.
    mNOS = on && !(vehicle != nullptr && vehicle->IsDragStaging());
}

void AIVehicle::OnCollision(const Sim::Collision::Info&) {
    // Any collision ends the mistake in progress, whatever was hit. Driver style 2 has no mistake
    // container, hence the check.
    if (mMistakes != nullptr) mMistakes->RecoverFromMistake();
}

// Derived controllers inherit this pair, so size is that of the whole derived object. The heap
// needs the same size back on release, which delete through a base pointer provides only if the
// destructor is virtual. The three pairs below work alike.
void* AIVehicleController::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), "AIVehicleController"); }
void AIVehicleController::operator delete(void* p, std::size_t size) {
    gFastMem.Free(p, unsigned(size), "AIVehicleController");
}
void* AIVehicleControl::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), "AIVehicleControl"); }
void AIVehicleControl::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), "AIVehicleControl"); }
void* AIStrategy::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), "AIStrategy"); }
void AIStrategy::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), "AIStrategy"); }
void* AIMistakeContainer::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), "AIMistakeContainer"); }
void AIMistakeContainer::operator delete(void* p, std::size_t size) {
    gFastMem.Free(p, unsigned(size), "AIMistakeContainer");
}

namespace {

// Pushed on the front in this order, so the last registered is found first.
// The traffic and police kinds register with their classes
// (drivers/ai_traffic.cpp), the ghost with its own (drivers/ghost/).
const BehaviorFactory::Prototype sPrototypes[] = {
    {UCrc32("AIVehicleEmpty"), &AIVehicleEmpty::Construct},
    {UCrc32("AIVehicle"), &AIVehicle::Construct},
};

// The road navigators of a car read its width and place from its body.
IBody* VehicleBodyOf(const AIVehicle* ai) {
    ISimable* owner = ai != nullptr ? ai->GetOwner() : nullptr;
    return owner != nullptr ? UCOM::QueryInterface<IBody>(owner) : nullptr;
}
// The stored ESetAIAvoidable reaches a car through its AI behaviour.
bool MakeAIAvoidable(const UCOM::IUnknown* object, bool on) {
    IVehicleAI* ai = UCOM::QueryInterface<IVehicleAI>(object);
    // A vehicle AI need not be an AIVehicle, so the cast may fail; it also turns a null interface
    // into null, and one check covers both.
    AIVehicle* vehicle = dynamic_cast<AIVehicle*>(ai);
    if (vehicle == nullptr) return false;
    vehicle->MakeAIAvoidable(on);
    return true;
}
// The flag exists only so that its initialiser runs at program start and installs both hooks,
// through which the simulation reaches the AI without naming its classes.
const bool sNavBodyInstalled = [] {
    Sim::gAICalls.mVehicleBody = &VehicleBodyOf;
    Sim::gAICalls.mMakeAIAvoidable = &MakeAIAvoidable;
    return true;
}();

} // namespace
