// The mistake containers, their lottery, and the mistakes themselves.
#include "ai/tactics/racecraft/ai_mistakes.h"

#include "ai/ai_vehicle.h"
#include "ai/tactics/racecraft/ai_tactics.h"
#include "ai/tactics/avoidable.h"
#include "ai/tactics/racecraft/racecraft_internal.h"
#include "foundation/memory/fast_mem.h"
#include "sim/iface/nis.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>

using driveline::vec2;

// Allocation goes through gFastMem under the tag "AIMistake". The destructor is virtual, so delete
// passes the size of the object's real class, the same size that was given to Alloc.
void* AIMistake::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), "AIMistake"); }
void AIMistake::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), "AIMistake"); }

// A mistake without a container is never current. GetScore and Score use this to treat a running
// mistake differently from one that is asking to start.
bool AIMistake::IsCurrentMistake() const { return mContainer != nullptr && mContainer->GetCurrentMistake() == this; }

// The first lottery is due at the moment of construction, so a ControlMistakes call from a derived
// constructor draws at once.
AIMistakeSchedule::AIMistakeSchedule(AIVehicle* ai) : mAI(ai), mNextLottery(Sim::GetTime()) {}

AIMistakeSchedule::~AIMistakeSchedule() {
    for (unsigned i = 0; i < mCount; ++i) delete mMistakes[i];
}

// Takes ownership in both outcomes. When the five slots are full the mistake is deleted, so a
// caller must not touch the pointer after false. Null is refused without any change.
bool AIMistakeSchedule::Adopt(AIMistake* mistake) {
    if (mistake == nullptr) return false;
    if (mCount == kMaxMistakes) {
        delete mistake;
        return false;
    }
    mMistakes[mCount++] = mistake;
    return true;
}

// The name is hashed to find the maker in sMistakes. The params live on the stack here; the
// mistake's constructor copies both pointers out of them.
bool AIMistakeSchedule::AddMistake(const char* name) {
    AIMistakeParams params{mAI, this};
    return Adopt(AIMistakeFactory::CreateInstance(UCrc32(name), &params));
}

float AIMistakeSchedule::Now() const { return Sim::GetTime(); }

// Disabling the stopped mistake keeps it out until the next lottery, where it must draw like the
// others because mCurrent is already null. The lottery moves to now + delay even when nothing was
// running, which can be sooner than the time drawn before.
void AIMistakeSchedule::StopMistake(float delay) {
    if (mCurrent != nullptr) {
        mCurrent->FinishMistake();
        mCurrent->SetEnabled(false);
        mCurrent = nullptr;
    }
    mNextLottery = Now() + delay;
}

void AIMistakeSchedule::ControlMistakes() {
    const float now = Now();
    if (now < mNextLottery) return;
    // The next time is counted from now, not from the missed due time. A lottery held at 10 s puts
    // the next between 15 s and 17 s, however late this one was.
    mNextLottery = now + 5.0f + racecraft::DrawUpTo(2.0f);
    for (unsigned i = 0; i < mCount; ++i) {
        AIMistake* m = mMistakes[i];
        const bool current = m == mCurrent;
        // The current one keeps its place without a draw.
        m->SetEnabled(current || racecraft::LotteryEnables(false, racecraft::Draw(), m->GetProbability()));
    }
}

bool AIMistakeSchedule::ShouldCheckForMistakes() { return !UTL::Singleton<INIS>::Exists(); }

// The lottery comes before the scoring, so a mistake enabled in this think can already run in it.
// Returning early leaves the lottery time, the current mistake and the bumped mark as they were.
void AIMistakeSchedule::Update(float dT) {
    if (!ShouldCheckForMistakes()) return;
    ControlMistakes();
    AIMistake* best = nullptr;
    // Starting from 0 with a strict comparison means a score of 0 never wins and a tie goes to the
    // mistake added first. Scores of 0.5, 1 and 1 pick the second.
    float bestScore = 0.0f;
    for (unsigned i = 0; i < mCount; ++i) {
        AIMistake* m = mMistakes[i];
        if (!m->IsEnabled()) continue;
        const float s = m->GetScore(dT);
        if (s > bestScore) {
            bestScore = s;
            best = m;
        }
    }
    // When one mistake replaces another, the old one finishes before the new one begins, so
    // settings undone by the first cannot wipe out those made by the second. mCurrent is set
    // before BeginMistake, so IsCurrentMistake already holds inside it. A mistake that wins again
    // is not restarted.
    if (best != nullptr && best != mCurrent) {
        if (mCurrent != nullptr) mCurrent->FinishMistake();
        mCurrent = best;
        best->BeginMistake();
    }
    mCurrent = best;
    if (best != nullptr) best->Update(dT);
    // Cleared last, so a mark set since the previous update can still be read while this one
    // scores and runs.
    mBumped = false;
}

AIMistakeContainer* AIGripMistakeContainer::Construct(AIMistakeContainerParams* params) {
    return new AIGripMistakeContainer(params->mVehicle);
}
AIGripMistakeContainer::AIGripMistakeContainer(AIVehicle* ai) : AIMistakeSchedule(ai) {
    AddMistake("AILateBrakeMistake");
    AddMistake("AISideBumpingMistake");
    AddMistake("AIBackBumpingMistake");
    AddMistake("AIBrakeTooMuchMistake");
    // Holds the first lottery now, so that some mistakes may be enabled before the first Update.
    // It has to follow the AddMistake calls, since it draws only for mistakes already held, and
    // the next draw is at least 5 s away.
    ControlMistakes();
}
// Grip mistakes are held back during staging and once the car has finished. The base check comes
// first, then the null tests that the later calls depend on.
bool AIGripMistakeContainer::ShouldCheckForMistakes() {
    if (!AIMistakeSchedule::ShouldCheckForMistakes() || mAI == nullptr) return false;
    const IVehicle* vehicle = mAI->GetVehicle();
    return vehicle != nullptr && !vehicle->IsStaging() && !AITactics::HasFinished(mAI->GetOwner());
}

AIMistakeContainer* AIDragMistakeContainer::Construct(AIMistakeContainerParams* params) {
    return new AIDragMistakeContainer(params->mVehicle);
}
AIDragMistakeContainer::AIDragMistakeContainer(AIVehicle* ai) : AIMistakeSchedule(ai) {
    AddMistake("AIDragStagingMistake");
    ControlMistakes();
}
bool AIDragMistakeContainer::ShouldCheckForMistakes() {
    if (!AIMistakeSchedule::ShouldCheckForMistakes() || mAI == nullptr) return false;
    const IVehicle* vehicle = mAI->GetVehicle();
    // Ordinary staging blocks mistakes but drag staging does not, because AIDragStagingMistake
    // scores only in that phase.
    return vehicle != nullptr && (!vehicle->IsStaging() || vehicle->IsDragStaging());
}

namespace {

const IRigidBody* OwnBody(const AIVehicle* ai) {
    return ai != nullptr && ai->GetOwner() != nullptr ? ai->GetOwner()->GetRigidBody() : nullptr;
}
// The other car's offset from the own one along the own X axis (row 0) and forward axis (row 2).
bool Offsets(const AIVehicle* ai, const IVehicleAI* other, float& lateral, float& along) {
    // Writes lateral and along only when it returns true. With the own car at the origin, right
    // along x and forward along z, a car at (2, 0, 10) gives lateral 2 and along 10; a car behind
    // gives a negative along.
    const IRigidBody* own = OwnBody(ai);
    const IRigidBody* them = AITactics::BodyOf(other);
    if (own == nullptr || them == nullptr) return false;
    UMath::Vector3 x, f;
    own->GetRightVector(x);
    own->GetForwardVector(f);
    const UMath::Vector3& p = own->GetPosition();
    const UMath::Vector3& q = them->GetPosition();
    const UMath::Vector3 d{q.x - p.x, q.y - p.y, q.z - p.z};
    lateral = d.x * x.x + d.y * x.y + d.z * x.z;
    along = d.x * f.x + d.y * f.y + d.z * f.z;
    return true;
}
// The member pointer lets one helper read whichever chance the caller names. Without a car or a
// valid record the chance is 0, which leaves a mistake practically disabled in the lottery.
float AggressionChance(const AIVehicle* ai, float Attrib::Gen::AggressionLayout::*field) {
    return ai != nullptr && ai->GetAggression().IsValid() ? ai->GetAggression().GetLayout().*field : 0.0f;
}
float MistakesChance(const AIVehicle* ai, float Attrib::Gen::MistakesLayout::*field) {
    return ai != nullptr && ai->GetMistakes().IsValid() ? ai->GetMistakes().GetLayout().*field : 0.0f;
}

} // namespace

// Late braking.

float AILateBrakeMistake::Score(bool current, float running, bool hasGates, bool onRoad, float curvature) {
    // The 15 s limit binds only the running mistake. A time left over from an earlier run does not
    // count against a new start, because BeginMistake resets it.
    if (current && running > 15.0f) return 0.0f;
    if (!hasGates || !onRoad) return 0.0f;
    // Exactly 0.02 is not yet a bend. The score of 0.5 lets a bumping mistake, which scores 1,
    // take over from late braking.
    return curvature > 0.02f ? 0.5f : 0.0f;
}

float AILateBrakeMistake::GetProbability() { return MistakesChance(mAI, &Attrib::Gen::MistakesLayout::LateBrakeChance); }

float AILateBrakeMistake::GetScore(float) {
    const IRigidBody* own = OwnBody(mAI);
    // The own body is part of this test because the block below reads its position.
    const bool hasGates = mAI != nullptr && mAI->GetGates().count > 0 && own != nullptr;
    bool onRoad = false;
    float curvature = 0.0f;
    if (hasGates) {
        const driveline::road_gate& g = mAI->GetGates()[0];
        // Projects the car's ground position, x and z, on the first gate's direction, measured
        // from the gate's origin. With road limits of -6 and 6, an offset of 4 is on the road and
        // 6 is off it.
        const float o = (vec2{own->GetPosition().x, own->GetPosition().z} - g.pos) * g.dir;
        onRoad = o > g.road_left && o < g.road_right;
        // Absolute values keep a left and a right bend from cancelling out: 0.008, -0.008, 0.006
        // and 0 add up to 0.022, which passes the 0.02 limit in Score.
        for (unsigned i : {48u, 36u, 12u, 24u}) curvature += std::fabs(mAI->GetGateCurvature(i, 200.0f));
    }
    return Score(IsCurrentMistake(), mRunning, hasGates, onRoad, curvature);
}

void AILateBrakeMistake::Update(float dT) {
    // Adds up time only in thinks where this mistake runs, which is what the 15 s limit measures.
    mRunning += dT;
    mAI->SetMinBrakeAggression(4.0f);
    mAI->SetMinCornerAggression(2.5f);
}

// Side bumping.

float AISideBumpingMistake::GetProbability() {
    // Halved, so a SideBumpChance of 0.6 enters the lottery as 0.3.
    return 0.5f * AggressionChance(mAI, &Attrib::Gen::AggressionLayout::SideBumpChance);
}

float AISideBumpingMistake::GetScore(float) {
    float lateral = 0.0f, along = 0.0f;
    // A running bump keeps its target and allows 3 m along the road, while a new one needs less
    // than 2 m. A car picked at 1.5 m is therefore still held at 2.5 m, and the mistake does not
    // flicker at the edge.
    if (IsCurrentMistake()) return Offsets(mAI, mTarget, lateral, along) && std::fabs(along) < 3.0f ? 1.0f : 0.0f;
    const IRigidBody* own = OwnBody(mAI);
    if (own == nullptr) return 0.0f;
    IVehicleAI* candidate = nullptr;
    float bound = 2.0f;
    for (AIAvoidable* a : mAI->GetAvoidableList()) {
        UCOM::IUnknown* owner = a->GetAvoidableOwner();
        IVehicleAI* car = owner != nullptr ? UCOM::QueryInterface<IVehicleAI>(owner) : nullptr;
        // Passing Offsets also proves that the car has a body, which the next test dereferences.
        if (car == nullptr || car == static_cast<IVehicleAI*>(mAI) || !Offsets(mAI, car, lateral, along)) continue;
        // The bound shrinks to each accepted car, so the one most nearly level wins: after a car
        // at 1.8 m, only one closer than 1.8 m can replace it.
        if (std::fabs(along) < bound && std::fabs(AITactics::BodyOf(car)->GetRired() - own->GetRired()) < 10.0f) {
            candidate = car;
            bound = std::fabs(along);
        }
    }
    if (candidate == nullptr) return 0.0f;
    // Scoring stores the target that BeginMistake and Update read later in the same think.
    mTarget = candidate;
    return 1.0f;
}

void AISideBumpingMistake::BeginMistake() {
    const IRigidBody* target = AITactics::BodyOf(mTarget);
    mTargetStartRired = target != nullptr ? target->GetRired() : 0.0f;
}

void AISideBumpingMistake::Update(float) {
    const IRigidBody* target = AITactics::BodyOf(mTarget);
    if (target == nullptr) return;
    if (AI::CollisionInfo* r = mAI->GetCollisionInfo(mTarget)) {
        // A target whose rired has dropped below its value at the start is braked behind;
        // otherwise the record is set to ignore. The rired to follow is halfway between that start
        // value and the own one: 40 and 44 give 42.
        r->resolution = target->GetRired() < mTargetStartRired ? AI::CollisionInfo::kBrakeBehind : AI::CollisionInfo::kIgnore;
        r->follow_rired = 0.5f * (mTargetStartRired + r->own.rired);
    }
    float lateral = 0.0f, along = 0.0f;
    driveline::gate_vector<78>* theirs = mTarget->GetGateVector();
    const driveline::gate_vector<78>& own = mAI->GetGates();
    // Both gate lists need at least six entries because index 5 is read from each. Within 3 m
    // sideways no new line offset is set.
    if (!Offsets(mAI, mTarget, lateral, along) || std::fabs(lateral) <= 3.0f || theirs == nullptr ||
        theirs->count <= 5 || own.count <= 5)
        return;
    // 3 m beyond the target on its far side, so the car leans into it.
    const driveline::road_gate& t = (*theirs)[5];
    const vec2 aim = t.get_cross() + (lateral > 0.0f ? 3.0f : -3.0f) * t.dir;
    mAI->SetTargetLineOffset(racecraft::LaneFraction(own[5], aim));
}

// Back bumping.

float AIBackBumpingMistake::Bumpable(float lateral, float distance) {
    // A negative distance means the target is behind. Both ends of the range count, and at 10 m
    // the allowed offset has grown to 2 m.
    if (distance < 0.0f || distance > 10.0f) return 0.0f;
    return std::fabs(lateral) < 1.0f + distance / 10.0f ? 1.0f : 0.0f;
}

float AIBackBumpingMistake::IsBumpable(const IVehicleAI* target, float distance) const {
    float lateral = 0.0f, along = 0.0f;
    // Only the lateral offset is taken from the positions; the distance is the caller's, here the
    // gap of a collision record.
    return Offsets(mAI, target, lateral, along) ? Bumpable(lateral, distance) : 0.0f;
}

float AIBackBumpingMistake::GetProbability() {
    return 0.5f * AggressionChance(mAI, &Attrib::Gen::AggressionLayout::BackBumpChance);
}

float AIBackBumpingMistake::GetScore(float) {
    unsigned n = 0;
    AI::CollisionInfo* const* records = mAI->GetCollisionInfos(n);
    const AI::CollisionInfo* candidate = nullptr;
    for (unsigned i = 0; i < n; ++i) {
        const AI::CollisionInfo* r = records[i];
        // Accepts a record whose clear range spans zero, with a gap strictly between 0 and 10, and
        // keeps the smallest gap.
        if (r->gap > 0.0f && r->gap < 10.0f && r->clear_left < 0.0f && r->clear_right > 0.0f &&
            (candidate == nullptr || r->gap < candidate->gap))
            candidate = r;
    }
    if (!IsCurrentMistake()) {
        // Leaves more than 2 s between two runs. mLastFinish starts at 0, so the first 2 s of
        // simulation time are excluded as well.
        if (candidate == nullptr || Sim::GetTime() - mLastFinish <= 2.0f) return 0.0f;
        mTarget = candidate->other.ai;
        return IsBumpable(mTarget, candidate->gap);
    }
    float lateral = 0.0f, along = 0.0f;
    if (!Offsets(mAI, mTarget, lateral, along)) return 0.0f;
    const float bump = Bumpable(lateral, along);
    if (candidate != nullptr && candidate->other.ai != mTarget && IsBumpable(candidate->other.ai, candidate->gap) > bump)
        return 0.0f;
    return bump;
}

void AIBackBumpingMistake::BeginMistake() {
    const IRigidBody* target = AITactics::BodyOf(mTarget);
    // Starting the smoothed value at the target's own rired keeps a value from an earlier run from
    // leaking in.
    mTargetStartRired = mFollowRired = target != nullptr ? target->GetRired() : 0.0f;
}

void AIBackBumpingMistake::FinishMistake() { mLastFinish = Sim::GetTime(); }

void AIBackBumpingMistake::Update(float) {
    if (AI::CollisionInfo* r = mAI->GetCollisionInfo(mTarget)) {
        r->resolution = AI::CollisionInfo::kBrakeBehind;
        const driveline::gate_vector<78>& gates = mAI->GetGates();
        // Steers for the other car's position at the own gate, or for the middle fraction 0.5 when
        // the gate index lies past the list.
        mAI->SetTargetLineOffset(
            r->own.gate_index < gates.count ? racecraft::LaneFraction(gates[r->own.gate_index], r->other.position) : 0.5f);
        // Catch up quickly, drop back slowly.
        if (const IRigidBody* target = AITactics::BodyOf(mTarget)) {
            const float o = target->GetRired();
            // The fast rate needs the target above both its start value and the smoothed one. From
            // 30 and 30, a target at 34 moves the value to 32, while one at 26 moves it only to
            // 29.8. The step is per call and not scaled by dT.
            const float k = o > mTargetStartRired && o > mFollowRired ? 0.5f : 0.05f;
            mFollowRired += k * (o - mFollowRired);
        }
        r->follow_rired = mFollowRired;
    }
    if (mTarget != nullptr) {
        // A target that is not an AIVehicle, or whose container is not an AIMistakeSchedule, has
        // no mark to set and is passed over.
        if (AIVehicle* other = dynamic_cast<AIVehicle*>(mTarget)) {
            if (auto* schedule = dynamic_cast<AIMistakeSchedule*>(other->GetMistakeContainer())) schedule->MarkBumped();
        }
    }
    mAI->SetMinCornerAggression(1.1f);
    mAI->SetMinBrakeAggression(1.1f);
}

// Drag staging.

float AIDragStagingMistake::GetScore(float) {
    const IVehicle* vehicle = mAI != nullptr ? mAI->GetVehicle() : nullptr;
    return vehicle != nullptr && vehicle->IsDragStaging() ? 1.0f : 0.0f;
}

void AIDragStagingMistake::BeginMistake() {
    const Attrib::Gen::aggression& a = mAI->GetAggression();
    const float low = a.Keyed(Attrib::Gen::kStagingFactorLow), high = a.Keyed(Attrib::Gen::kStagingFactorHigh);
    // Picks a point between the two tuned factors: 0.6 and 1.0 with a draw of 0.25 give 0.7.
    // mFactor keeps it for GetFactor.
    mFactor = low + racecraft::Draw() * (high - low);
    mAI->SetDragStagingValue(mFactor);
}

// Puts the neutral value back. RecoverFromMistake reaches this through StopMistake.
void AIDragStagingMistake::FinishMistake() { mAI->SetDragStagingValue(1.0f); }

// Braking too much.

float AIBrakeTooMuchMistake::GetProbability() {
    return MistakesChance(mAI, &Attrib::Gen::MistakesLayout::BrakeTooMuchChance);
}

void AIBrakeTooMuchMistake::Update(float) {
    mAI->SetBrakeAggression(0.8f);
    mAI->SetCornerAggression(0.8f);
}

namespace {
// Each key hashes the class name as text, so renaming a class means changing its string here and
// wherever it is looked up.
const AIMistakeContainerFactory::Prototype sContainers[] = {
    {UCrc32("AIGripMistakeContainer"), &AIGripMistakeContainer::Construct},
    {UCrc32("AIDragMistakeContainer"), &AIDragMistakeContainer::Construct},
};
// Gives every mistake class a maker of the one signature the table needs; new T uses AIMistake's
// own operator new.
template <class T> AIMistake* Make(AIMistakeParams* p) { return new T(*p); }
// The names must match the strings passed to AddMistake in the container constructors. A new
// mistake needs an entry here and an AddMistake call there, within the limit of five.
const AIMistakeFactory::Prototype sMistakes[] = {
    {UCrc32("AILateBrakeMistake"), &Make<AILateBrakeMistake>},
    {UCrc32("AISideBumpingMistake"), &Make<AISideBumpingMistake>},
    {UCrc32("AIBackBumpingMistake"), &Make<AIBackBumpingMistake>},
    {UCrc32("AIDragStagingMistake"), &Make<AIDragStagingMistake>},
    {UCrc32("AIBrakeTooMuchMistake"), &Make<AIBrakeTooMuchMistake>},
};
} // namespace
