// The strategies, the tactic base and the race tactic every other tactic
// builds on: collision resolution, lane nudges and nitrous.
#include "ai/tactics/racecraft/ai_tactics.h"

#include "ai/ai_vehicle.h"
#include "ai/tactics/racecraft/racecraft_internal.h"
#include "foundation/memory/fast_mem.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "physics/engine/engine_format.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

#include <algorithm>
#include <cmath>

using driveline::vec2;

// Keeps a short list of tactics per strategy, scores them each step, switches to the winner
// through FinishTactic and BeginTactic, and updates it. The race tactic's update first settles the
// vehicle's collision records, then tries nitrous, then may shift the target lane. The AITactics
// helpers gather figures from the cars so that racecraft can decide on plain numbers. Both nitrous
// paths count down the same mNosTimer, and their requests, like the lane offset, go to the
// AIVehicle.
void* AITactic::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), "AITactic"); }
void AITactic::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), "AITactic"); }

AITactic::AITactic(const AITacticParams& params)
    : mOwner(params.mOwner), mStrategy(params.mStrategy), mAI(params.mAI),
      mVehicle(params.mOwner != nullptr ? UCOM::QueryInterface<IVehicle>(params.mOwner) : nullptr) {}

bool AITactic::IsCurrent() const { return mStrategy != nullptr && mStrategy->GetCurrentTactic() == this; }

AITacticStrategy::AITacticStrategy(const AIStrategyParams& params)
    : mOwner(params.mOwner), mAI(params.mAI),
      mVehicle(params.mOwner != nullptr ? UCOM::QueryInterface<IVehicle>(params.mOwner) : nullptr) {}

AITacticStrategy::~AITacticStrategy() {
    // A car's strategy is replaced whenever its driver style changes: the
    // tactic it was running undoes what it set on the car (a drag run's
    // throttle and gearbox), or a car raced in a drag race would sit on the
    // next race's grid with the drag throttle of a tactic no longer there.
    if (mCurrent != nullptr) mCurrent->FinishTactic();
    for (unsigned i = 0; i < mCount; ++i) delete mTactics[i];
}

// Takes the tactic over even when it fails: with the list full the new one is deleted, so a caller
// must not touch its pointer after false. A null tactic is refused and changes nothing.
bool AITacticStrategy::Adopt(AITactic* tactic) {
    if (tactic == nullptr) return false;
    if (mCount == kMaxTactics) {
        delete tactic;
        return false;
    }
    mTactics[mCount++] = tactic;
    return true;
}

bool AITacticStrategy::AddTactic(const char* name) {
    AITacticParams params{mOwner, this, mAI};
    return Adopt(AITacticFactory::CreateInstance(UCrc32(name), &params));
}

void AITacticStrategy::DoStrategy(float dT) {
    // Every tactic is scored on each step, the running one included. A tie goes to the one added
    // first, and a score of 0 or less cannot win.
    const int i = racecraft::ChooseBest(mTactics, mCount, [](AITactic* t) { return t->GetScore(); });
    AITactic* best = i >= 0 ? mTactics[i] : nullptr;
    if (best != nullptr && best != mCurrent) {
        if (mCurrent != nullptr) mCurrent->FinishTactic();
        // Set before BeginTactic so that IsCurrent already answers true inside it.
        mCurrent = best;
        best->BeginTactic();
    }
    mCurrent = best;
    if (best != nullptr) best->Update(dT);
}

AIStrategy* AIGripStrategy::Construct(AIStrategyParams* params) { return new AIGripStrategy(*params); }
// The race tactic scores a constant 0.1, so it is the fallback: another tactic takes over only by
// scoring more than 0.1, and an equal score leaves the race tactic in charge because it was added
// first.
AIGripStrategy::AIGripStrategy(const AIStrategyParams& params) : AITacticStrategy(params) {
    AddTactic("AIRaceTactic");
    AddTactic("AIPassTactic");
    AddTactic("AIDraftTactic");
    AddTactic("AIBlockTactic");
}

AIStrategy* AIDragStrategy::Construct(AIStrategyParams* params) { return new AIDragStrategy(*params); }
AIDragStrategy::AIDragStrategy(const AIStrategyParams& params) : AITacticStrategy(params) { AddTactic("AIDragTactic"); }

namespace AITactics {

GRacerInfo* RacerInfo(const ISimable* owner) {
    GRaceStatus* race = GRaceStatus::fObj;
    return race != nullptr && owner != nullptr ? race->GetRacerInfo(owner) : nullptr;
}

bool HasFinished(const ISimable* owner) {
    const GRacerInfo* info = RacerInfo(owner);
    return info != nullptr && info->IsFinishReason(2);
}

bool CurrentLaneFraction(AIVehicle& ai, float& fraction) {
    fraction = 0.5f;
    const driveline::gate_vector<78>& gates = ai.GetGates();
    const IRigidBody* body = ai.GetOwner() != nullptr ? ai.GetOwner()->GetRigidBody() : nullptr;
    if (gates.count == 0 || body == nullptr) return false;
    const UMath::Vector3& p = body->GetPosition();
    bool flat = false;
    fraction = racecraft::LaneFraction(gates[0], {p.x, p.z}, &flat);
    return !flat;
}

namespace {
float PlannedAhead(const AIVehicleFutureInfo& f) {
    // -1 marks a plan that does not reach ten gates on: at gate_index 3 the list needs at least 14
    // gates.
    if (f.gates == nullptr || f.gate_index + 10 >= f.gates->count) return -1.0f;
    return (*f.gates)[f.gate_index + 10].rired;
}
} // namespace

racecraft::ResolveContext MakeContext(AIVehicle& ai, const AI::CollisionInfo& r) {
    racecraft::ResolveContext c;
    const IRigidBody* own = ai.GetOwner() != nullptr ? ai.GetOwner()->GetRigidBody() : nullptr;
    const IRigidBody* other = AITactics::BodyOf(r.other.ai);
    if (own != nullptr) {
        UMath::Vector3 x, f;
        own->GetRightVector(x);
        own->GetForwardVector(f);
        c.own_pos = AITactics::Flat(own->GetPosition());
        c.own_x = AITactics::Flat(x);
        c.own_forward = AITactics::Flat(f);
        c.own_speed = own->GetRired();
    }
    c.other_pos = other != nullptr ? AITactics::Flat(other->GetPosition()) : r.other.position;
    c.other_speed = other != nullptr ? other->GetRired() : r.other.rired;
    c.margin = ai.GetObstacleAvoidanceSafetyMargin();
    const float ownPlan = PlannedAhead(r.own), otherPlan = PlannedAhead(r.other);
    // Both or neither: PassWorth compares the two figures, and a planned value set against a
    // current one would skew it. If either is missing, both stay at -1 and it uses the record's
    // values.
    if (ownPlan >= 0.0f && otherPlan >= 0.0f) {
        c.own_plan_rired = ownPlan;
        c.other_plan_rired = otherPlan;
    }
    // A local player's car is only as fast as its pedal.
    const ISimable* otherSimable = r.other.ai != nullptr ? r.other.ai->GetSimable() : nullptr;
    if (otherSimable != nullptr && otherSimable->IsPlayer()) {
        if (const IInput* input = UCOM::QueryInterface<IInput>(otherSimable)) c.other_gas = input->GetControlGas();
    }
    c.curvature = ai.GetGateCurvature(std::max(5u, r.own.gate_index), 200.0f);
    const driveline::gate_vector<78>& gates = ai.GetGates();
    if (r.own.gate_index < gates.count) c.band = gates[r.own.gate_index].line_b - gates[r.own.gate_index].line_a;
    c.passing_aggression = ai.GetPassingAggression();
    return c;
}

namespace {
Attrib::Gen::nos NosRecord(const ISimable* owner) {
    const Attrib::Gen::vehicle v = Attrib::Gen::ResolveVehicle(owner != nullptr ? owner->GetAttributes() : nullptr);
    const Attrib::Key key = v.RefKey(Attrib::Gen::VehicleKeys::NOS);
    return Attrib::Gen::nos(key != 0 ? key : Attrib::kDefaultCollectionKey, 0);
}
} // namespace

int NosStages(const ISimable* owner) { return NosRecord(owner).GetLayout().NUM_BOTTLES; }
float NosBurnTime(const ISimable* owner) { return NosRecord(owner).GetLayout().NOS_DURATION; }

// A true answer also proves that the owner and its engine exist, which is why DoNOS and
// DoTopRiredNOS use the engine afterwards without testing it.
bool NosReady(const ISimable* owner) {
    const IEngine* engine = owner != nullptr ? UCOM::QueryInterface<IEngine>(owner) : nullptr;
    return engine != nullptr && engine->HasNOS() && !engine->IsNOSEngaged() && engine->GetNOSNumStages() > 0;
}

UMath::Vector3 CheckpointOrFinish(GRaceParameters& race, int index, int n) {
    UMath::Vector3 p{0.0f, 0.0f, 0.0f};
    if (index >= 0 && index < n) race.GetCheckpointPosition(unsigned(index), p);
    else race.GetFinishPosition(p);
    return p;
}

} // namespace AITactics

AITactic* AIRaceTactic::Construct(AITacticParams* params) { return new AIRaceTactic(*params); }

void AIRaceTactic::DefaultCollisionResolution() {
    if (mAI == nullptr) return;
    unsigned n = 0;
    // One record needs no merging. With more, the merge sorts the returned pointer array in place,
    // hence the const_cast.
    AI::CollisionInfo* const* records = mAI->GetCollisionInfos(n);
    if (n == 1) ResolveCollision(*records[0]);
    else if (n >= 2) ResolveMultipleCollisions(const_cast<AI::CollisionInfo**>(records), n);
}

void AIRaceTactic::ResolveCollision(AI::CollisionInfo& r) {
    racecraft::ResolveCollision(r, AITactics::MakeContext(*mAI, r));
}

void AIRaceTactic::ResolveMultipleCollisions(AI::CollisionInfo** records, unsigned n) {
    // All records need their resolution first, because the merge picks out those resolved as
    // passes.
    for (unsigned i = 0; i < n; ++i) ResolveCollision(*records[i]);
    racecraft::MergePassRecords(records, n);
}

void AIRaceTactic::NudgeTargetLineOffset(float offset) {
    if (mAI == nullptr || mAI->GetGates().count == 0) return;
    // Lane changes are racecraft against a field: like the nitrous and the
    // collision handling, they need the car's racer record. A car without
    // one keeps its lane, or the pack shoves it off a lane it was never
    // meant to contest.
    if (AITactics::RacerInfo(mOwner) == nullptr) return;
    const driveline::road_gate& g = mAI->GetGates()[0];
    mAI->SetTargetLineOffset(racecraft::Nudge(offset, g.line_b - g.line_a, racecraft::Draw()));
}

// Starts from where the car is now, not from the old target offset. Without gates or with a flat
// band the target stays unchanged.
void AIRaceTactic::BeginTactic() {
    float lane = 0.5f;
    if (mAI != nullptr && AITactics::CurrentLaneFraction(*mAI, lane)) NudgeTargetLineOffset(lane);
}

void AIRaceTactic::Update(float dT) {
    if (mAI == nullptr) return;
    DefaultCollisionResolution();
    GRaceStatus* race = GRaceStatus::fObj;
    GRaceParameters* parameters = race != nullptr ? race->GetRaceParameters() : nullptr;
    if (parameters != nullptr && parameters->GetRaceVariant() == 2) DoTopRiredNOS(dT);
    else DoNOS(dT);
    float lane = 0.5f;
    if (mVehicle != nullptr && mVehicle->IsStaging()) {
        if (AITactics::CurrentLaneFraction(*mAI, lane)) mAI->SetTargetLineOffset(lane);
    } else if (AITactics::RacerInfo(mOwner) != nullptr && 3.0f * racecraft::Draw() < dT) {
        // Reached with a chance of dT / 3 a step, so about once in 3 seconds whatever the step
        // length: a step of 0.1 gives 1 in 30. Starting from the target and not from the measured
        // lane lets nudges add up.
        NudgeTargetLineOffset(mAI->GetTargetLineOffset());
    }
}

void AIRaceTactic::DoNOS(float dT) {
    mNosTimer -= dT;
    if (mNosTimer > 0.0f) return;
    // Rearmed before the tests below, so a refused try also waits 3 to 9 seconds before the next
    // one.
    mNosTimer = 3.0f + 6.0f * racecraft::Draw();
    const IRigidBody* body = mOwner != nullptr ? mOwner->GetRigidBody() : nullptr;
    if (body == nullptr || mAI == nullptr) return;
    const float speed = body->GetRired();
    // A car near its top has little to gain from a burn: with a top of 60, nothing above 51.6667
    // qualifies.
    if (speed > mAI->GetTopRired() - 8.3333f || speed < 13.8889f) return;
    if (!AITactics::NosReady(mOwner)) return;
    const GRacerInfo* info = AITactics::RacerInfo(mOwner);
    if (info == nullptr) return;
    const IEngine* engine = UCOM::QueryInterface<IEngine>(mOwner);
    // With 4 stages, the first may burn from the start, the second once completion reaches 15, the
    // third at 40 and the fourth at 65.
    if (!racecraft::StageAllowed(AITactics::NosStages(mOwner), engine->GetNOSNumStages(),
                                 info->GetHudPctRaceComplete()))
        return;
    // Only where the plan never asks to slow down ahead.
    const driveline::gate_vector<78>& gates = mAI->GetGates();
    const vec2 p{body->GetPosition().x, body->GetPosition().z};
    float last = speed;
    for (unsigned i = 0; i < gates.count; ++i) {
        const driveline::road_gate& g = gates[i];
        if (driveline::math::cross(p - g.pos, g.dir) < 0.0f) continue; // behind the car
        // The comparison starts from the current speed, so the plan must hold or rise from here
        // on: at speed 40, gates of 42, 45 and 44 refuse the burn at 44.
        if (g.rired < last) return;
        last = g.rired;
    }
    mAI->SetControlNOS(true);
}

// Aims a burn to end at a checkpoint or the finish. The early returns leave the timer expired, so
// the tests run again on the next step; it is rearmed only once a distance is known.
void AIRaceTactic::DoTopRiredNOS(float dT) {
    mNosTimer -= dT;
    if (mNosTimer > 0.0f) return;
    const IRigidBody* body = mOwner != nullptr ? mOwner->GetRigidBody() : nullptr;
    if (body == nullptr || mAI == nullptr) return;
    if (body->GetRired() < 13.8889f || !AITactics::NosReady(mOwner)) return;
    const driveline::gate_vector<78>& gates = mAI->GetGates();
    if (gates.count < 2) return;
    GRacerInfo* info = AITactics::RacerInfo(mOwner);
    GRaceParameters* race = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    if (info == nullptr || race == nullptr) return;
    const int n = int(race->GetNumCheckpoints());
    const int k = info->GetCheckpointIndex();
    // Past the last checkpoint there is nothing left to aim at; this also keeps the division by n
    // - k below valid.
    if (n - k <= 0) return;
    unsigned index = 0;
    UMath::Vector3 at = body->GetPosition();
    float speed = body->GetRired();
    // Finds where the car would be if it burned now for the full burn time. When the walk fails,
    // the plan's last gate stands in.
    if (!driveline::walk_timestep_along_driveline(gates, index, at, speed, AITactics::NosBurnTime(mOwner))) {
        at = driveline::line_point(gates[gates.count - 1]);
        speed = gates[gates.count - 1].rired;
    }
    const float top = std::max(1e-3f, mAI->GetTopRired());
    auto distance = [&](const UMath::Vector3& q) {
        const float dx = q.x - at.x, dz = q.z - at.z;
        return std::sqrt(dx * dx + dz * dz);
    };
    const float D = distance(AITactics::CheckpointOrFinish(*race, k, n));
    if (D > 20.0f) {
        // Waits about as long as the missing distance takes at top speed, then estimates anew: 300
        // at a top of 60 gives 5 seconds.
        mNosTimer = std::max(0.05f, D / top);
        return;
    }
    const IEngine* engine = UCOM::QueryInterface<IEngine>(mOwner);
    // Spreads the stages left over the checkpoints left: 2 stages for 4 checkpoints burn on about
    // half the draws, and a quotient of 1 or more burns every time because a draw stays below 1.
    const float q = float(engine->GetNOSNumStages()) / float(n - k);
    if (racecraft::Draw() > q) {
        // The last checkpoint's next is the finish.
        mNosTimer = std::max(0.05f, distance(AITactics::CheckpointOrFinish(*race, k + 1, n)) / top);
    } else {
        mAI->SetControlNOS(true);
    }
}

namespace {
const AIStrategyFactory::Prototype sStrategies[] = {
    {UCrc32("AIGripStrategy"), &AIGripStrategy::Construct},
    {UCrc32("AIDragStrategy"), &AIDragStrategy::Construct},
};
// Names are matched by hash with those given to AddTactic. The strategy constructors ignore its
// result, so a mismatch would leave a tactic out without any sign.
const AITacticFactory::Prototype sTactics[] = {
    {UCrc32("AIRaceTactic"), &AIRaceTactic::Construct},
    {UCrc32("AIDragTactic"), &AIDragTactic::Construct},
    {UCrc32("AIDraftTactic"), &AIDraftTactic::Construct},
    {UCrc32("AIBlockTactic"), &AIBlockTactic::Construct},
    {UCrc32("AIPassTactic"), &AIPassTactic::Construct},
};
} // namespace
