// The situations of a car in the other cars' draft cones, and the drafting
// and drafted values made from them.
#include "physics/chassis/draft_situations.h"

#include "physics/chassis/draft_zone.h"
#include "physics/physics_math.h"
#include "sim/iface/drafter.h"
#include "sim/iface/simable.h"

#include <cmath>
#include <cstdint>

namespace {

// The cap also bounds the linger: timeInZone counts down at the rate it counted up, so it runs out
// after at most five seconds of updates outside the cone.
constexpr float kMaxTimeInZone = 5.0f; // s


// The drafter of the car with that handle; null when the car has gone or drafts nothing.
const IDrafter* DrafterOf(HSIMABLE handle, ISimable** simable) {
    ISimable* s = ISimable::FindInstance(handle);
    if (simable) *simable = s;
    if (s == nullptr) return nullptr;
    return UCOM::QueryInterface<IDrafter>(s);
}

} // namespace

// The pointer holds good only until Update inserts a record or UpdateDrafting compacts the array,
// since both move records.
SituationInDraftZone* DraftSituations::FindMutable(HSIMABLE other) {
    for (unsigned i = 0; i < mCount; ++i)
        if (mRecords[i].handle == other) return &mRecords[i];
    return nullptr;
}

const SituationInDraftZone* DraftSituations::Find(HSIMABLE other) const {
    return const_cast<DraftSituations*>(this)->FindMutable(other);
}

// UpdateDrafting stores the value and Update overwrites the whole record, so read it after
// UpdateDrafting.
float DraftSituations::GetValue(HSIMABLE other) const {
    const SituationInDraftZone* s = Find(other);
    return s ? s->value : 0.0f;
}

void DraftSituations::Update(HSIMABLE other, const UMath::Vector3& position, float dT, float now) {
    SituationInDraftZone fresh{false, 0.0f, 0.0f, other, 0.0f, 1000.0f, 0.0f, 1.0f, 1.0f};
    ISimable* simable = nullptr;
    const IDrafter* drafter = DrafterOf(other, &simable);
    // An existing record is left as it was; UpdateDrafting drops it if the car has gone.
    if (drafter == nullptr || drafter->GetDraftZone() == nullptr) return;

    UMath::Vector3 v;
    simable->GetLinearVelocity(v);
    fresh.otherRired = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const Cone& cone = drafter->GetDraftZone()->GetDraftCone();
    fresh.inside = cone.IsInside(position);
    fresh.distance = cone.GetApproximatedDistance(position);
    if (fresh.inside) {
        fresh.centreDistance = cone.GetNormalizedDistanceToCenter(position);
        fresh.alignment = cone.GetNormalizedAlignmentAngle(position);
    }

    SituationInDraftZone* previous = FindMutable(other);
    if (previous != nullptr) {
        const SituationInDraftZone& p = *previous;
        if (fresh.inside && p.inside) {
            fresh.enterTime = p.enterTime;
            fresh.timeInZone = p.timeInZone + dT;
        } else if (p.inside) {
            fresh.timeInZone = p.timeInZone - dT; // just left: the time spent lingers
        } else if (fresh.inside) {
            // Coming back in starts a new stay: what was left in p.timeInZone is not carried over.
            fresh.enterTime = now;
        } else if (p.timeInZone > 0.0f) {
            fresh.timeInZone = p.timeInZone - dT;
        }
        // The countdown can step below zero: 0.01 s left and a dT of 0.02 give -0.01, held at 0
        // here.
        fresh.timeInZone = PhysicsMath::Clamp(fresh.timeInZone, 0.0f, kMaxTimeInZone);
        *previous = fresh;
        return;
    }
    if (mCount == kMaxRecords) return; // every other drafter already has its record
    if (fresh.inside) fresh.enterTime = now;
    // Insertion keeps the records ascending by handle address: 20 arriving among 10 and 30 moves
    // 30 up one slot. The capacity check above guarantees that this slot exists.
    unsigned at = mCount;
    while (at > 0 && reinterpret_cast<uintptr_t>(mRecords[at - 1].handle) > reinterpret_cast<uintptr_t>(other)) {
        mRecords[at] = mRecords[at - 1];
        --at;
    }
    mRecords[at] = fresh;
    ++mCount;
}

float DraftSituations::UpdateDrafting() {
    // A record of a car that has gone would keep a draft alive behind nothing.
    unsigned kept = 0;
    // Compacts in place: kept never passes i, so no record is overwritten before it has been
    // looked at, and the order by handle stays.
    for (unsigned i = 0; i < mCount; ++i)
        if (DrafterOf(mRecords[i].handle, nullptr) != nullptr) mRecords[kept++] = mRecords[i];
    mCount = kept;

    float drafting = 0.0f;
    float linger = 0.0f;
    for (unsigned i = 0; i < mCount; ++i) {
        SituationInDraftZone& s = mRecords[i];
        if (s.inside) {
            const float aligned = std::cos(s.alignment * 1.5707964f);
            // Alignment counts for 2 parts in 10 and closeness to the centre for 8. With aligned =
            // 1, centreDistance = 0.25 and a speed of 25 the value is (2 + 6) / 10 * 0.5 = 0.4.
            s.value = (2.0f * aligned + 8.0f * (1.0f - s.centreDistance)) / 10.0f *
                      PhysicsMath::Clamp(s.otherRired / 50.0f, 0.0f, 1.0f);
            drafting += s.value;
        } else if (s.timeInZone > linger) {
            linger = s.timeInZone;
        }
    }
    drafting = PhysicsMath::Clamp(drafting, 0.0f, 1.0f);
    // The linger counts only when no cone gives a draft. Three seconds left still give 1 and 0.4 s
    // gives 0.4, so the fade happens in the last second.
    if (drafting <= 1e-6f && linger > 1e-6f) drafting = linger < 1.0f ? linger : 1.0f;
    return drafting;
}

float DraftSituations::ComputeDrafted(const IDrafter* self, HSIMABLE selfHandle) {
    if (self == nullptr || self->GetSimable() == nullptr) return 0.0f;
    float drafted = 0.0f;
    // At a tenth per car, ten others each reporting 1 are needed to reach the upper clamp.
    for (const IDrafter* d : IDrafter::GetList(DRAFTABLE_ALL))
        if (d != nullptr && d != self) drafted += 0.1f * d->GetDraftingValueInDraftedZone(selfHandle);
    return PhysicsMath::Clamp(drafted, 0.0f, 1.0f);
}

void DraftSituations::ComputeDraftingForce(const UMath::Vector3& position, float mass, float gas, float raceFactor,
                                           UMath::Vector3& force) const {
    force = UMath::Vector3{0.0f, 0.0f, 0.0f};
    float best = 0.0f;
    for (unsigned i = 0; i < mCount; ++i) {
        const SituationInDraftZone& s = mRecords[i];
        if (!s.inside) continue;
        const IDrafter* other = DrafterOf(s.handle, nullptr);
        if (other == nullptr || other->GetDraftZone() == nullptr) continue;
        UMath::Vector3 direction;
        float angle;
        other->GetDraftZone()->GetDraftCone().GetDirectionAndAngleFromSoftWalls(position, direction, angle);
        const float magnitude = 9.8f * mass * raceFactor * gas * std::sin(angle);
        // Only the strongest push is kept, not a sum. The comparison comes before the speed factor
        // is applied, and since best starts at 0, a gas of 0 leaves the force at zero.
        if (magnitude <= best) continue;
        best = magnitude;
        const float k = magnitude * PhysicsMath::Clamp(s.otherRired / 100.0f, 0.0f, 1.0f);
        force = UMath::Vector3{direction.x * k, direction.y * k, direction.z * k};
    }
}
