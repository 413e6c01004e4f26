// A car's side of drafting, kept by every chassis: where it stands in each
// other car's draft cone, the drafting value it earns there, and how much it
// is drafted by the cars behind it. The chassis answers IDrafter with it.
#pragma once
#include "foundation/math/umath.h"
#include "sim/iface/sim_handles.h"

class IDrafter;

struct SituationInDraftZone {
    bool inside;          // this car lies inside the other car's draft cone
    float enterTime;      // simulation time of entering (0 when outside)
    float timeInZone;     // s accumulated inside, 0..5
    HSIMABLE handle;      // the other car
    float value;          // the drafting value earned in that cone
    float distance;       // approximated distance to the cone (1000 until measured)
    float otherRired;     // the other car's speed, m/s
    float alignment;      // normalised alignment angle, 1 outside
    float centreDistance; // normalised distance along the cone, 1 outside
};

class DraftSituations {
public:
    // One record per other drafter: a drafter list holds six cars.
    static constexpr unsigned kMaxRecords = 5;

    // This car at position, against the draft cone of the car with handle
    // other; now is the simulation time. A car that has gone, or has no
    // drafter, changes nothing.
    void Update(HSIMABLE other, const UMath::Vector3& position, float dT, float now);
    // The drafting value over every cone, 0..1; after leaving a cone the time
    // spent in it lingers. Records of cars that have gone are dropped first.
    float UpdateDrafting();
    // How much the car with handle self is drafted: 0.1 of the value each
    // other drafter earns behind it, at most 1.
    static float ComputeDrafted(const IDrafter* self, HSIMABLE selfHandle);
    // The value earned in the cone of the car with that handle; 0 without a record.
    float GetValue(HSIMABLE other) const;
    const SituationInDraftZone* Find(HSIMABLE other) const;
    unsigned Count() const { return mCount; }
    // The push of the strongest cone this car is inside: along the soft wall's
    // direction, 9.8 x mass x raceFactor x gas x sin(angle), scaled by the
    // other car's speed up to 100 m/s.
    void ComputeDraftingForce(const UMath::Vector3& position, float mass, float gas, float raceFactor,
                              UMath::Vector3& force) const;
    void Clear() { mCount = 0; }

private:
    SituationInDraftZone* FindMutable(HSIMABLE other);

    SituationInDraftZone mRecords[kMaxRecords] = {}; // ascending handle
    unsigned mCount = 0;
};
