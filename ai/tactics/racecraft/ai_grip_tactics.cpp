// The grip racer's bids above its racing line: following a car in its
// slipstream, keeping a faster car behind, and overtaking on a straight.
#include "ai/ai_vehicle.h"
#include "ai/tactics/racecraft/ai_tactics.h"
#include "ai/tactics/racecraft/racecraft_internal.h"
#include "ai/tactics/avoidable.h"
#include "gameplay/race/race_status.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>

using driveline::vec2;
namespace dm = driveline::math;

namespace {

constexpr float kDraftMinRired = 33.527f; // 75 mph

// The draft and block candidates compare the gap with this sum: above it the other car counts as
// clear ahead, below its negative as clear behind.
float Length(const AI::CollisionInfo& r) { return r.own.half_length + r.other.half_length; }

// The aggression record's field, or its default without a record.
float AggressionOr(const AIVehicle* ai, float Attrib::Gen::AggressionLayout::*field, float fallback) {
    if (ai == nullptr || !ai->GetAggression().IsValid()) return fallback;
    return ai->GetAggression().GetLayout().*field;
}

// The other car's driver for an avoidable's owner, or null for props and the own car.
IVehicleAI* CarOf(const AIAvoidable* a, const AIVehicle* self) {
    UCOM::IUnknown* owner = a != nullptr ? a->GetAvoidableOwner() : nullptr;
    IVehicleAI* ai = owner != nullptr ? UCOM::QueryInterface<IVehicleAI>(owner) : nullptr;
    // The cast makes both sides pointers to the same interface, so the comparison identifies the
    // own car.
    if (ai == nullptr || static_cast<const IVehicleAI*>(self) == ai) return nullptr;
    // Callers use BodyOf on the result without a null check, so a driver without a body has to be
    // dropped here.
    return AITactics::BodyOf(ai) != nullptr ? ai : nullptr;
}

} // namespace

// Draft.

AITactic* AIDraftTactic::Construct(AITacticParams* params) { return new AIDraftTactic(*params); }

// Picks the nearest car clear ahead within 15. With half lengths of 2 each, gaps of 3, 9 and 12
// give the car at 9, because 3 is not beyond the summed 4. Returns null when none fits.
AI::CollisionInfo* AIDraftTactic::Candidate(AI::CollisionInfo* const* records, unsigned n) {
    AI::CollisionInfo* best = nullptr;
    for (unsigned i = 0; i < n; ++i) {
        AI::CollisionInfo* r = records[i];
        if (r->gap > Length(*r) && r->gap < 15.0f && (best == nullptr || r->gap < best->gap)) best = r;
    }
    return best;
}

// Widens from 15 to 20 over the first second of drafting: 17.5 at half a second, and 20 from one
// second on.
float AIDraftTactic::MaxDistance(float draftTime) {
    const float t = std::clamp(draftTime, 0.0f, 1.0f);
    return 20.0f * t + 15.0f * (1.0f - t);
}
float AIDraftTactic::MaxRiredDifference(float draftTime) {
    const float t = std::clamp(draftTime, 0.0f, 1.0f);
    return 10.0f * t + 5.0f * (1.0f - t);
}

// False when another car's centre is within 3 of the own centre both lengthwise and sideways, in
// the own car's axes. Props are skipped by CarOf. Without a body or AI there is nothing to measure
// and the answer is true.
bool AIDraftTactic::HasEnoughSpace() const {
    const IRigidBody* own = mOwner != nullptr ? mOwner->GetRigidBody() : nullptr;
    if (own == nullptr || mAI == nullptr) return true;
    UMath::Vector3 x, f;
    own->GetRightVector(x);
    own->GetForwardVector(f);
    const UMath::Vector3& p = own->GetPosition();
    for (AIAvoidable* a : mAI->GetAvoidableList()) {
        const IVehicleAI* car = CarOf(a, mAI);
        if (car == nullptr) continue;
        const UMath::Vector3& q = AITactics::BodyOf(car)->GetPosition();
        const UMath::Vector3 d{q.x - p.x, q.y - p.y, q.z - p.z};
        const float along = d.x * f.x + d.y * f.y + d.z * f.z;
        const float side = d.x * x.x + d.y * x.y + d.z * x.z;
        if (std::fabs(along) < 3.0f && std::fabs(side) < 3.0f) return false;
    }
    return true;
}

namespace {
struct Follow {
    float dv = 0.0f;        // own speed - target speed
    float distance = 0.0f;  // horizontal
    float towards = 0.0f;   // unit direction to the target . own forward
    float heading = 0.0f;   // target forward . own forward
};
// Compares the two cars on the ground plane. Returns false, leaving out untouched, when either
// body is missing.
bool Measure(const ISimable* owner, const IVehicleAI* target, Follow& out) {
    const IRigidBody* own = owner != nullptr ? owner->GetRigidBody() : nullptr;
    const IRigidBody* other = AITactics::BodyOf(target);
    if (own == nullptr || other == nullptr) return false;
    UMath::Vector3 f, g;
    own->GetForwardVector(f);
    other->GetForwardVector(g);
    const vec2 d = AITactics::Flat(other->GetPosition()) - AITactics::Flat(own->GetPosition());
    // Unit vectors turn the two products below into cosines, so their thresholds are angles: 0.98
    // is about 11 degrees and 0.943 about 19.
    const vec2 ff = dm::normalize(AITactics::Flat(f));
    out.dv = own->GetRired() - other->GetRired();
    out.distance = dm::length(d);
    out.towards = dm::normalize(d) * ff;
    out.heading = dm::normalize(AITactics::Flat(g)) * ff;
    return true;
}
} // namespace

// Measures mTarget and takes only the gap from the record, so mTarget must already be set.
float AIDraftTactic::GetAttemptingScore(const AI::CollisionInfo& r) const {
    const float sd = AggressionOr(mAI, &Attrib::Gen::AggressionLayout::DraftRiredScale, 1.0f);
    const float dd = AggressionOr(mAI, &Attrib::Gen::AggressionLayout::DraftDistanceScale, 1.0f);
    // A speed scale of practically zero turns drafting off, whatever the other tests say.
    if (sd < 1e-6f) return 0.0f;
    Follow m;
    if (!Measure(mOwner, mTarget, m)) return 0.0f;
    return m.dv > -2.5f && m.dv < 5.0f * sd && r.gap < 15.0f * dd && m.towards >= 0.943f && m.heading >= 0.98f ? 1.0f
                                                                                                            : 0.0f;
}

// The test for staying in a draft. It uses the distance between centres, so it needs no collision
// record. Its speed, distance and direction limits relax over the first second: with scales of 1,
// the speed difference may run from -2.5 to 5 at the start and from -5 to 10 later.
float AIDraftTactic::GetRemainingScore() const {
    const float sd = AggressionOr(mAI, &Attrib::Gen::AggressionLayout::DraftRiredScale, 1.0f);
    const float dd = AggressionOr(mAI, &Attrib::Gen::AggressionLayout::DraftDistanceScale, 1.0f);
    Follow m;
    if (!Measure(mOwner, mTarget, m)) return 0.0f;
    const float t = std::clamp(mDraftTime, 0.0f, 1.0f);
    const float dmax = MaxRiredDifference(mDraftTime);
    return m.dv > -0.5f * dmax * sd && m.dv < dmax * sd && m.distance < MaxDistance(mDraftTime) * dd &&
                   m.towards >= 0.917f * t + 0.943f * (1.0f - t) && m.heading >= 0.96f
               ? 1.0f
               : 0.0f;
}

float AIDraftTactic::GetScore() {
    if (mAI == nullptr || AITactics::HasFinished(mOwner)) return 0.0f;
    const IRigidBody* own = mOwner->GetRigidBody();
    // Also applies to a running draft, which therefore ends when speed drops or a car comes
    // alongside.
    if (own == nullptr || own->GetRired() < kDraftMinRired || !HasEnoughSpace()) return 0.0f;
    unsigned n = 0;
    AI::CollisionInfo* const* records = mAI->GetCollisionInfos(n);
    AI::CollisionInfo* candidate = Candidate(records, n);
    if (IsCurrent()) {
        const float r = GetRemainingScore();
        if (candidate != nullptr && candidate->other.ai != mTarget && GetAttemptingScore(*candidate) > r) return 0.0f;
        return r;
    }
    if (candidate == nullptr) return 0.0f;
    // Set before scoring, because GetAttemptingScore measures mTarget.
    mTarget = candidate->other.ai;
    return GetAttemptingScore(*candidate);
}

void AIDraftTactic::Update(float dT) {
    DefaultCollisionResolution();
    if (mAI == nullptr) return;
    // Comes after the default resolution so that braking behind the target replaces whatever that
    // chose. The record can be absent, and the draft then goes on without it.
    if (AI::CollisionInfo* r = mAI->GetCollisionInfo(mTarget)) r->resolution = AI::CollisionInfo::kBrakeBehind;
    mAI->SetDynamicGateCount(10);
    if (driveline::gate_vector<78>* theirs = mTarget != nullptr ? mTarget->GetGateVector() : nullptr)
        LeanTowards(mAI->GetGates(), *theirs, mDraftTime);
    mDraftTime += dT;
}

void AIDraftTactic::LeanTowards(driveline::gate_vector<78>& own, const driveline::gate_vector<78>& theirs,
                                float draftTime) {
    // Own gates 6..9 take the line of the target's gates 1..4 as their
    // reference. Only gate 6 is pulled to it: a negative weight, meant to push
    // the line away ahead of the target, outweighs the optimiser's own bend
    // terms on 3 m gates (about 0.02 a gate) and turns its system indefinite,
    // so the line was thrown onto the band's edge and the plan read that
    // spike as a bend of a few metres' radius on a straight.
    static constexpr float kWeights[4] = {0.1f, 0.0f, 0.0f, 0.0f};
    // The pull grows over two seconds: after one second b is 0.5 and gate 6 gets a stiffness of
    // 0.05.
    const float b = std::clamp(0.5f * draftTime, 0.0f, 1.0f);
    for (unsigned k = 0; k < 4; ++k) {
        // Stops as soon as either car's gates run out; the remaining gates keep their values.
        if (6 + k >= own.count || 1 + k >= theirs.count) break;
        driveline::road_gate& g = own[6 + k];
        const driveline::road_gate& t = theirs[1 + k];
        // The dot product with the gate's direction gives the target's line as a signed offset
        // across the own gate.
        g.line_ref = (t.get_cross() - g.pos) * g.dir;
        g.stiffness = kWeights[k] * b;
    }
}

// Block.

AITactic* AIBlockTactic::Construct(AITacticParams* params) { return new AIBlockTactic(*params); }

// The mirror of the draft's choice: gaps behind are negative, so the nearest car has the greatest
// one. Of -8 and -20 it takes -8, and anything at -40 or farther back is ignored.
AI::CollisionInfo* AIBlockTactic::Candidate(AI::CollisionInfo* const* records, unsigned n) {
    AI::CollisionInfo* best = nullptr;
    for (unsigned i = 0; i < n; ++i) {
        AI::CollisionInfo* r = records[i];
        if (r->gap < -Length(*r) && r->gap > -40.0f && (best == nullptr || r->gap > best->gap)) best = r;
    }
    return best;
}

// Besides scoring, this stores mBlockPoint and mBlockGate, which Update turns into the line
// offset. Each scoring of a running block that gets this far refreshes them.
float AIBlockTactic::IsBlockable(const AI::CollisionInfo& r) {
    const IRigidBody* pursuer = AITactics::BodyOf(r.other.ai);
    // The gate index is checked before it is used below, since the record's gate may lie beyond
    // the current count.
    if (mAI == nullptr || pursuer == nullptr || r.own.gate_index >= mAI->GetGates().count) return 0.0f;
    const UMath::Vector3& p = pursuer->GetPosition();
    const UMath::Vector3& v = pursuer->GetLinearVelocity();
    const vec2 ahead{p.x + v.x * r.start_time, p.z + v.z * r.start_time};
    // Halfway between the other car's position in the record and where its present velocity takes
    // it by start_time.
    mBlockPoint = 0.5f * (r.other.position + ahead);
    mBlockGate = r.own.gate_index;
    const driveline::road_gate& g = mAI->GetGates()[mBlockGate];
    const float s = std::fabs((mBlockPoint - r.own.position) * g.dir);
    const float hw = r.own.half_width;
    // Within half a width the pursuer's line is already covered, and too far out it cannot be
    // reached. With a half width of 1 and a start_time of 0.8, s must lie between 1 and 9.
    return s > hw && s < hw + 10.0f * std::clamp(r.start_time, 0.5f, 1.0f) ? 1.0f : 0.0f;
}

float AIBlockTactic::GetAttemptingScore(AI::CollisionInfo& r) {
    if (Pausing(Sim::GetTime(), mLastBlockEnd)) return 0.0f;
    const IRigidBody* own = mOwner != nullptr ? mOwner->GetRigidBody() : nullptr;
    const IRigidBody* pursuer = AITactics::BodyOf(r.other.ai);
    if (own == nullptr || pursuer == nullptr) return 0.0f;
    const float dv = pursuer->GetRired() - own->GetRired();
    // Only a pursuer that is at least as fast, by no more than 25, is worth blocking.
    if (dv < 0.0f || dv > 25.0f) return 0.0f;
    // Stored only once the tests above have passed. GetRemainingScore and Update look the record
    // up again through mPursuer.
    mRecord = &r;
    mPursuer = r.other.ai;
    return IsBlockable(r);
}

float AIBlockTactic::GetRemainingScore() {
    // FinishTactic resets the timer to -1, so a later block can run for about seven seconds of
    // updates before this ends it.
    if (mBlockTimer > 6.0f || mAI == nullptr) return 0.0f;
    // Fetched afresh instead of reusing the stored pointer. The block ends when the record is gone
    // or the pursuer is no longer clear behind.
    mRecord = mAI->GetCollisionInfo(mPursuer);
    return mRecord != nullptr && mRecord->gap < -Length(*mRecord) ? IsBlockable(*mRecord) : 0.0f;
}

float AIBlockTactic::GetScore() {
    const float now = Sim::GetTime();
    // The willingness to block is drawn now and then, not at each scoring, so it does not flicker.
    // Storing a time up to 0.5 ahead spaces the draws between 1.5 and 2 seconds apart.
    if (now - mDecisionTime > 1.5f) {
        const float chance = 0.5f * AggressionOr(mAI, &Attrib::Gen::AggressionLayout::BlockChance, 1.0f);
        mWillBlock = racecraft::Draw() <= chance;
        mDecisionTime = now + racecraft::DrawUpTo(0.5f);
    }
    if (mAI == nullptr || AITactics::HasFinished(mOwner)) return 0.0f;
    // A running block does not consult mWillBlock, so a later unlucky draw cannot cut it short.
    if (IsCurrent()) return GetRemainingScore();
    unsigned n = 0;
    AI::CollisionInfo* const* records = mAI->GetCollisionInfos(n);
    AI::CollisionInfo* candidate = Candidate(records, n);
    return candidate != nullptr && mWillBlock ? GetAttemptingScore(*candidate) : 0.0f;
}

void AIBlockTactic::FinishTactic() {
    mRecord = nullptr;
    // Only a block whose timer got past 0.1 records an end time, from which the pause before the
    // next attempt is judged. The timer must be read before it is reset below.
    if (mBlockTimer > 0.1f) mLastBlockEnd = Sim::GetTime();
    mBlockTimer = -1.0f;
}

void AIBlockTactic::Update(float dT) {
    DefaultCollisionResolution();
    mBlockTimer += dT;
    if (mAI == nullptr) return;
    // The record scored this think may have gone with the detection pass.
    mRecord = mAI->GetCollisionInfo(mPursuer);
    if (mRecord == nullptr) return;
    // Overrides the default resolution made at the top, so the car being blocked is not avoided.
    mRecord->resolution = AI::CollisionInfo::kIgnore;
    const driveline::gate_vector<78>& gates = mAI->GetGates();
    // The gate was stored during scoring and the gate count may have changed since, so an index
    // out of range falls back to the middle of the road.
    mAI->SetTargetLineOffset(mBlockGate < gates.count ? racecraft::LaneFraction(gates[mBlockGate], mBlockPoint) : 0.5f);
    const float k = 0.5f * AggressionOr(mAI, &Attrib::Gen::AggressionLayout::BlockForce, 1.0f);
    // Cubing makes the force rise steeply with the record's value: 1 gives 0.125 and 2 gives 1.
    mAI->SetTargetLineOffsetForce(k * k * k);
}

// Pass.

AITactic* AIPassTactic::Construct(AITacticParams* params) { return new AIPassTactic(*params); }

// Finds the offset h for passing a target at q, 2.5 to the chosen side and at least 1 inside the
// road edge. A car already farther out at p keeps its own offset up to that margin. With side 1, q
// = 0 and right = 5, h is 2.5, but p = 4.5 makes it 4. With q = 2, h would be 4.5, and the pass is
// refused.
bool AIPassTactic::PassOffset(int side, float q, float p, float left, float right, float& h) {
    if (side == 1) {
        h = q + 2.5f;
        if (h > right - 1.0f) return false;
        if (p > h) h = std::min(p, right - 1.0f);
    } else {
        h = q - 2.5f;
        if (h < left + 1.0f) return false;
        if (h > p) h = std::max(p, left + 1.0f);
    }
    return true;
}

// Returns the gates to a neutral weight and no stiffness, which clears the pull that Update
// writes.
void AIPassTactic::ResetGateWeights() {
    if (mAI == nullptr) return;
    driveline::gate_vector<78>& gates = mAI->GetGates();
    for (unsigned i = 0; i < gates.count; ++i) {
        gates[i].weight = 1.0f;
        gates[i].stiffness = 0.0f;
    }
}

float AIPassTactic::GetScore() {
    if (mAI == nullptr) return 0.0f;
    const GRaceStatus* race = GRaceStatus::fObj;
    const driveline::gate_vector<78>& gates = mAI->GetGates();
    if (!MayPass(race != nullptr ? race->GetRaceTimeElapsed() : 0.0f, race != nullptr, AITactics::HasFinished(mOwner),
                 gates.count))
        return 0.0f;
    // Once under way the pass is not judged again by road shape or traffic; it keeps its score
    // until Update abandons it.
    if (IsCurrent()) return mAbandoned ? 0.0f : 1.0f;

    // The straight: gates whose direction stays within about 6 degrees of the running one.
    vec2 d = gates[0].dir;
    int breaking = -1;
    float c = 0.0f;
    for (unsigned i = 0; i < gates.count; ++i) {
        c = dm::cross(d, gates[i].dir);
        if (std::fabs(c) > 0.1f) {
            breaking = int(i);
            break;
        }
        // A running mean that favours newer gates, with weights 2/3, 1/2, 2/5 and so on, so a
        // slight steady curve is followed and only a sharper change breaks the straight.
        const float w = 2.0f / float(i + 3);
        d = dm::normalize(d + w * (gates[i].dir - d));
    }
    // Also catches -1, where no gate broke the straight and there is no bend to prepare for.
    if (breaking < 16) return 0.0f;
    float bend = c;
    unsigned bendGate = unsigned(breaking);
    // Looks up to 13 gates past the break for the sharpest deviation, since the first gate over
    // the limit is usually just the start of the bend.
    for (unsigned j = 1; j <= 13 && unsigned(breaking) + j < gates.count; ++j) {
        const float cj = dm::cross(d, gates[unsigned(breaking) + j].dir);
        if (std::fabs(cj) > std::fabs(bend)) {
            bend = cj;
            bendGate = unsigned(breaking) + j;
        }
    }
    // The cross product of unit directions is a sine, so a bend under 30 degrees is not enough.
    if (std::fabs(bend) < 0.5f) return 0.0f;
    const vec2 A = gates[bendGate].pos - gates[0].pos;
    const vec2 B = gates[0].pos - gates[unsigned(breaking) - 1].pos;
    if (dm::cross(B, A) * bend < 0.0f) return 0.0f;
    mSide = bend < 0.0f ? 1 : 0;
    // A quarter turn of the across-road direction gives the line along the straight. Its sign does
    // not matter, because Update uses it in a ratio and in an absolute value.
    mStraight = {-d.y, d.x};

    const IRigidBody* own = mOwner->GetRigidBody();
    if (own == nullptr) return 0.0f;
    UMath::Vector3 right;
    own->GetRightVector(right);
    const vec2 p = AITactics::Flat(own->GetPosition()), v = AITactics::Flat(own->GetLinearVelocity()),
               x = AITactics::Flat(right);
    const float vv = v * v;
    // A standing car has no closing time, and the division below needs a speed above zero.
    if (vv <= 0.0f) return 0.0f;
    for (AIAvoidable* a : mAI->GetAvoidableList()) {
        IVehicleAI* car = CarOf(a, mAI);
        if (car == nullptr) continue;
        const IRigidBody* body = AITactics::BodyOf(car);
        const vec2 rel = AITactics::Flat(body->GetPosition()) - p;
        // Time until the own car, at its present velocity, draws level with where the other car is
        // now. Ten metres ahead at 40 m/s gives 0.25 and qualifies; 25 metres gives 0.625 and does
        // not.
        const float t = (rel * v) / vv;
        if (t < 0.0f || t > 0.5f) continue;
        // The separation at that time if both cars keep their velocities.
        const vec2 apart = rel + t * (AITactics::Flat(body->GetLinearVelocity()) - v);
        if (dm::length(apart) > 20.0f) continue;
        const float side = rel * x;
        // The target must be on the side away from the pass: when passing right, a car already to
        // the right is skipped.
        if (mSide == 1 ? side > 0.0f : side <= 0.0f) continue;
        // Takes the first car that fits in list order, not the nearest.
        mTarget = car;
        return 1.0f;
    }
    return 0.0f;
}

void AIPassTactic::Update(float) {
    DefaultCollisionResolution();
    if (mAI == nullptr) return;
    driveline::gate_vector<78>& gates = mAI->GetGates();
    const IRigidBody* own = mOwner->GetRigidBody();
    const IRigidBody* target = AITactics::BodyOf(mTarget);
    if (gates.count == 0 || own == nullptr || target == nullptr) {
        // Makes the next GetScore return 0, which is how Update gives up the pass.
        mAbandoned = true;
        return;
    }
    const driveline::road_gate& g0 = gates[0];
    // Both cars are measured as offsets across the first gate, the same terms as its left and
    // right limits.
    const float Q = (AITactics::Flat(target->GetPosition()) - g0.pos) * g0.dir;
    const float P = (AITactics::Flat(own->GetPosition()) - g0.pos) * g0.dir;
    float h = 0.0f;
    if (!PassOffset(mSide, Q, P, g0.left, g0.right, h)) {
        mAbandoned = true;
        return;
    }
    const vec2 from = g0.pos + h * g0.dir;
    unsigned q = 0;
    // Lays a straight line from the chosen offset along the road. It stops at the first gate
    // turned more than 30 degrees from square to the line, or where the line leaves the road, and
    // q counts the gates reached.
    for (; q < gates.count; ++q) {
        driveline::road_gate& g = gates[q];
        const float across = dm::cross(g.dir, mStraight);
        if (std::fabs(mStraight * g.dir) > 0.5f || std::fabs(across) < 1e-6f) break;
        // Solves for the offset at which the passing line crosses this gate. The near-zero check
        // on across keeps the division valid.
        const float o = dm::cross(from - g.pos, mStraight) / across;
        if (o < g.left || o > g.right) break;
        g.line_ref = o;
        g.stiffness = 2e-5f;
    }
    if (q == 0) {
        mAbandoned = true;
        return;
    }
    // Frees the nearest gates so the car can move over gradually: three of them for q = 8, five
    // from q = 10 on, none for q = 5 or less. The signed cast matters, since q - 5 can be negative
    // and would wrap in an unsigned comparison.
    for (unsigned i = 0; int(i) < std::min(5, int(q) - 5); ++i) gates[i].stiffness = 0.0f;
    mAI->SetDynamicGateCount(int(q) + 10);
    mAI->SetBrakeAggression(1.3f);
    // Applied after the default resolution so the chosen passing side stands. The interval is also
    // cut to at most 0.4 after its start.
    if (AI::CollisionInfo* r = mAI->GetCollisionInfo(mTarget)) {
        r->resolution = mSide == 1 ? AI::CollisionInfo::kPassRight : AI::CollisionInfo::kPassLeft;
        r->end_time = std::min(r->end_time, r->start_time + 0.4f);
    }
}
