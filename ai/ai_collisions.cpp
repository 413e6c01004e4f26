// The AI car's predicted collisions: its records of the cars it would run
// into, kept on the AI scratch heap, and the passes that refresh them and
// apply their resolutions to the car's gates.
#include "ai/ai_vehicle.h"

#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <algorithm>
#include <new>

namespace {

// States 8, 9 and 10 count as racing; in any other state DetectPossibleCollisions drops the
// records instead of refreshing them.
bool IsRacingState(int state) { return state >= 8 && state <= 10; }

// Drops the height y, so gaps and positions in the passes are measured on the ground plane only.
driveline::vec2 Horizontal(const UMath::Vector3& v) { return driveline::vec2{v.x, v.z}; }

// The car's side of the passes.
class Host : public driveline::CollisionPassHost {
public:
    // Borrows everything it is given and owns nothing. It is built on the stack for one pass; heap
    // and body may be null, and the methods below check for that.
    Host(AIVehicle& car, AIVehicle::CollisionInfoVector& records, AIHeap* heap, ICollisionBody* body)
        : mCar(car), mRecords(records), mHeap(heap), mBody(body) {}

    AI::CollisionInfo* FindRecord(const IVehicleAI* other) override { return mCar.GetCollisionInfo(other); }
    // Returns null without a heap or when the block cannot be had. The record is built in place on
    // the scratch heap, so it must be ended by an explicit destructor call and a free on that
    // heap, never by delete.
    AI::CollisionInfo* NewRecord() override {
        void* block = mHeap != nullptr ? mHeap->heap.alloc(sizeof(AI::CollisionInfo)) : nullptr;
        if (block == nullptr) return nullptr;
        auto* r = new (block) AI::CollisionInfo();
        // From here GetCollisionInfo can find the record, and ClearCollisions or the end of a
        // detection pass disposes of it.
        mRecords.push_back(r);
        return r;
    }
    // Fills the record's gap and hit time from the cars' present positions. The gap is the part of
    // the centre distance along this car's flattened heading: with heading (0, 1) and the other
    // car 3 across and 12 ahead it is 12. It is negative for a car behind.
    void MeasureGap(AI::CollisionInfo& r, const AIVehicleFutureInfo& other, float t) override {
        // These values stand when this car has no collision body or the other has no vehicle: gap
        // 0, hit at t.
        r.gap = 0.0f;
        r.hit_time = t;
        const IVehicle* vehicle = other.ai != nullptr ? other.ai->GetVehicle() : nullptr;
        if (mBody == nullptr || vehicle == nullptr) return;
        const UMath::Matrix4& m = mBody->GetMatrix4();
        const UMath::Vector3 n{m.v2.x, m.v2.y, m.v2.z};
        const driveline::vec2 f = driveline::math::normalize(driveline::vec2{n.x, n.z});
        const UMath::Vector3& own = mBody->GetPosition();
        const UMath::Vector3& at = vehicle->GetPosition();
        r.gap = f * (Horizontal(at) - Horizontal(own));
        float h = 0.0f;
        // Centre distance at which the cars touch end to end: half lengths 2.2 and 2.4 give 4.6.
        // Below it h stays 0, so the hit time falls back to t.
        const float L = r.own.half_length + other.half_length;
        if (r.gap >= L) {
            UMath::Vector3 velocity{0.0f, 0.0f, 0.0f};
            // Without a simable the other car is taken to stand still.
            if (const ISimable* s = other.ai->GetSimable()) s->GetLinearVelocity(velocity);
            AI::Math::GetTimeOfHit(own, at, mBody->GetLinearVelocity(), velocity, n, L, h);
        }
        // The hit is never placed before t: h 0.8 with t 1.2 gives 1.2, h 2.0 gives 2.0.
        r.hit_time = std::max(h, t);
    }
    // Adds one whole level per call, so the rise depends on how often the pass calls it.
    void RaiseRiredLevel() override { mCar.SetRiredLevel(mCar.GetRiredLevel() + 1.0f); }
    void KeepGatesOptimised(unsigned gate) override { mCar.SetDynamicGateCount(int(gate)); }
    void BrakeBehind(const AIVehicleFutureInfo& own, const AIVehicleFutureInfo& other, float time, float gap,
                     float strength, float followRired) override {
        mCar.BrakeBehind(own, other, time, gap, strength, followRired);
    }
    // Prefers the collision body's position; without a body the car's simable must exist.
    driveline::vec2 OwnPosition() override {
        if (mBody != nullptr) return Horizontal(mBody->GetPosition());
        return Horizontal(mCar.GetSimable()->GetPosition());
    }
    // Gives the origin for a missing car or vehicle, which a caller cannot tell from a car that
    // really is there.
    driveline::vec2 CurrentPosition(const IVehicleAI* other) override {
        const IVehicle* vehicle = other != nullptr ? other->GetVehicle() : nullptr;
        return vehicle != nullptr ? Horizontal(vehicle->GetPosition()) : driveline::vec2{0.0f, 0.0f};
    }

private:
    AIVehicle& mCar;
    AIVehicle::CollisionInfoVector& mRecords;
    AIHeap* mHeap;
    ICollisionBody* mBody;
};

} // namespace

// The flag alone is not enough: a radius of 0 or an inactive vehicle also takes the car out of
// avoidance.
bool AIVehicle::IsAIAvoidable() const {
    const IVehicle* vehicle = GetVehicle();
    return mAIAvoidable && mAvoidableRadius > 0.0f && vehicle != nullptr && vehicle->IsActive();
}

// On false both outputs are left untouched, so the caller must test the result before using them.
bool AIVehicle::OnUpdateAvoidable(UMath::Vector3& position, float& radius) {
    const IRigidBody* body = IsAIAvoidable() ? GetOwner()->GetRigidBody() : nullptr;
    if (body == nullptr) return false;
    position = body->GetPosition();
    const UMath::Vector3& v = body->GetLinearVelocity();
    // The radius grows with speed but never falls below the car's own setting: with a setting of
    // 5, speed 2 gives 5 and speed 30 gives 60.
    radius = std::max(mAvoidableRadius, 2.0f * std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    return true;
}

// Snapshot of a car for the passes. It is reset first, so whatever the car cannot supply keeps its
// default and nothing remains from an earlier use. Position, height and rired come from the
// vehicle, size and heading from the rigid body; either half can be missing.
void AIVehicle::SetAIVehicleFutureInfo(IVehicleAI* ai, AIVehicleFutureInfo& f) {
    f = AIVehicleFutureInfo{};
    f.ai = ai;
    if (ai == nullptr) return;
    if (const IVehicle* vehicle = ai->GetVehicle()) {
        const UMath::Vector3& p = vehicle->GetPosition();
        f.position = driveline::vec2{p.x, p.z};
        f.height = p.y;
        f.rired = vehicle->GetRired();
    }
    if (ISimable* simable = ai->GetSimable())
        if (const IRigidBody* body = simable->GetRigidBody()) {
            UMath::Vector3 forward;
            body->GetForwardVector(forward);
            const UMath::Vector3& half = body->GetDimension();
            f.half_width = half.x;
            f.half_length = half.z;
            // Normalised after the height is dropped, so a car on a slope still gets a heading of
            // full length.
            f.heading = driveline::math::normalize(driveline::vec2{forward.x, forward.z});
        }
    f.gates = ai->GetGateVector();
    f.gate_index = 0;
}

// Matches by interface pointer, not by value; null means there is no record of that car.
AI::CollisionInfo* AIVehicle::GetCollisionInfo(const IVehicleAI* other) const {
    for (AI::CollisionInfo* r : mCollisionInfos)
        if (r->other.ai == other) return r;
    return nullptr;
}

// Appends one entry per other AI car in the avoidable list; out is not cleared first. With
// knownOnly just the cars that already have a record are added, with that record attached.
// Otherwise every such car is added and info stays null, leaving the lookup to the host's
// FindRecord.
void AIVehicle::GetCollisionHandlingVector(CollisionHandlingVector& out, bool knownOnly) const {
    for (AIAvoidable* a : GetAvoidableList()) {
        UCOM::IUnknown* owner = a->GetAvoidableOwner();
        IVehicle* vehicle = owner != nullptr ? UCOM::QueryInterface<IVehicle>(owner) : nullptr;
        if (vehicle == nullptr) continue;
        IVehicleAI* ai = vehicle->GetAIVehiclePtr();
        // Avoidables without an AI are passed over, and so is this car itself, which must not be
        // predicted to hit itself.
        if (ai == nullptr || ai == static_cast<const IVehicleAI*>(this)) continue;
        AI::CollisionInfo* r = knownOnly ? GetCollisionInfo(ai) : nullptr;
        if (knownOnly && r == nullptr) continue;
        CollisionHandlingData d;
        d.info = r;
        SetAIVehicleFutureInfo(ai, d.future);
        out.push_back(d);
    }
}

// Refreshes the records in a fixed order: age the old ones, collect the cars, run the pass along
// the gates, then drop what was not detected. Outside a race, with avoidance off or without gates,
// all records go at once.
void AIVehicle::DetectPossibleCollisions(float step, float dt) {
    GRaceStatus* race = GRaceStatus::fObj;
    const GRacerInfo* racer = race != nullptr ? race->GetRacerInfo(GetOwner()) : nullptr;
    if (!mObstacleAvoidance || racer == nullptr || !IsRacingState(racer->GetState()) || mGates.count == 0) {
        ClearCollisions();
        return;
    }
    // Done before the pass, so a record made in this pass is not aged by this dt.
    driveline::AgeCollisionRecords(mCollisionInfos.begin(), mCollisionInfos.size(), dt);
    AIVehicleFutureInfo own;
    SetAIVehicleFutureInfo(this, own);
    CollisionHandlingVector cars;
    GetCollisionHandlingVector(cars, false);
    driveline::CollisionPassSettings s;
    s.step = step;
    // The mistakes record can only shorten the look-ahead: a smaller value replaces
    // kCollisionHorizon, a larger one is capped to it.
    s.horizon = mMistakeRecord.IsValid() ? std::min(mMistakeRecord.GetLayout().CollisionLookAhead, driveline::kCollisionHorizon)
                                          : driveline::kCollisionHorizon;
    s.margin = mObstacleMargin;
    // Race types 0 to 5, and only while a race is current. race cannot be null here, since racer
    // was found through it.
    s.speed_race = race->HasCurrentRace() && race->GetRaceType() >= 0 && race->GetRaceType() <= 5;
    Host host(*this, mCollisionInfos, mScratchHeap.get(), mCollisionBody);
    driveline::DetectAlongGates(own, cars.begin(), cars.size(), s, host);
    // Records not seen again in this pass go; the others keep their order.
    AIHeap* heap = mScratchHeap.get();
    // The callback destroys and frees each dropped record; resize then cuts the vector to the
    // number kept, so no freed pointer stays in it.
    mCollisionInfos.resize(driveline::KeepDetectedRecords(mCollisionInfos.begin(), mCollisionInfos.size(),
                                                          [heap](AI::CollisionInfo* r) {
                                                              r->~CollisionInfo();
                                                              if (heap != nullptr) heap->heap.free(r);
                                                          }));
}

// Applies the resolutions of the records that detection left. Only cars with a record are
// collected, so without one the gates stay as they are.
void AIVehicle::HandleCollisions(float step) {
    if (mGates.count == 0 || mCollisionInfos.empty()) return;
    CollisionHandlingVector cars;
    GetCollisionHandlingVector(cars, true);
    if (cars.empty()) return;
    AIVehicleFutureInfo own;
    SetAIVehicleFutureInfo(this, own);
    driveline::CollisionPassSettings s;
    s.step = step;
    // Same limit as in DetectPossibleCollisions; keep the two equal so that both passes look
    // equally far ahead.
    s.horizon = mMistakeRecord.IsValid() ? std::min(mMistakeRecord.GetLayout().CollisionLookAhead, driveline::kCollisionHorizon)
                                          : driveline::kCollisionHorizon;
    s.margin = mObstacleMargin;
    Host host(*this, mCollisionInfos, mScratchHeap.get(), mCollisionBody);
    const unsigned lastCut = driveline::HandleAlongGates(own, cars.begin(), cars.size(), s, host);
    // An index at or past the gate count means there is no gate to carry the line on from.
    if (lastCut < mGates.count) SetLineOffset(lastCut);
}

// Only the two cars and the gap decide the braking; time, strength and followRired are ignored
// here.
void AIVehicle::BrakeBehind(const AIVehicleFutureInfo& own, const AIVehicleFutureInfo& other, float, float gap, float,
                            float) {
    driveline::BrakeBehindGates(mGates, own, other, gap);
}

// Carries the line position found at this gate on to the gates after it: gate 7 of 20 copies from
// 8 with 20 as the end. Nothing changes if no fraction can be found.
void AIVehicle::SetLineOffset(unsigned gate) {
    float fraction = 0.0f;
    if (driveline::LineOffsetFraction(mGates, gate, fraction))
        CopyLineToGates(fraction, int(gate) + 1, int(mGates.count), true, true);
}

void AIVehicle::SmoothCutGates() { driveline::SmoothCutGates(mGates); }

void AIVehicle::ClearCollisions() {
    AIHeap* heap = mScratchHeap.get();
    for (AI::CollisionInfo* r : mCollisionInfos) {
        r->~CollisionInfo();
        if (heap != nullptr) heap->heap.free(r);
    }
    // Must follow the loop: the vector would otherwise keep pointers to freed records.
    mCollisionInfos.make_empty();
}
