// Damage zones of a car: which of the ten zones an impact lands in, the
// event-sequencer system each zone's visual damage runs in, the stimulus keys,
// and the stimuli one impact sends to its zone (in the order they are sent).
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

namespace DamageZone {

enum ID : unsigned {
    DZ_FRONT = 0,
    DZ_REAR = 1,
    DZ_LEFT = 2,
    DZ_RIGHT = 3,
    DZ_LFRONT = 4,
    DZ_RFRONT = 5,
    DZ_LREAR = 6,
    DZ_RREAR = 7,
    DZ_TOP = 8,
    DZ_BOTTOM = 9,
    DZ_MAX = 10, // no zone
};

// A car's damage state as the simulation publishes it: a 3-bit level for
// each zone (0 undamaged, 1 to 7 damaged), zone z at bits 3z to 3z + 2.
struct Info {
    u32 mValue = 0;

    constexpr Info() = default;
    constexpr explicit Info(u32 value) : mValue(value) {}
    // 0 for DZ_MAX and beyond: those bits hold no zone.
    constexpr unsigned Get(ID zone) const { return zone < DZ_MAX ? (mValue >> (3u * zone)) & 7u : 0u; }
    constexpr bool IsDamaged(ID zone) const { return Get(zone) != 0; }
    friend constexpr bool operator==(Info a, Info b) { return a.mValue == b.mValue; }
};
static_assert(sizeof(Info) == 4);

// The event-sequencer system of a zone ("DZ_FRONT", ...); null for DZ_MAX and beyond.
const char* GetSystemName(ID zone);

inline constexpr u32 kStimulusCollision = 0x1EA131B8u;        // "COLLISION"
inline constexpr u32 kStimulusCollisionVehicle = 0x1E3A3751u; // "COLLISION_VEHICLE"
inline constexpr u32 kStimulusCollisionCop = 0xE8D20C6Bu;     // "COLLISION_COP"
inline constexpr u32 kStimulusCollisionPlayer = 0xB13E6C7Eu;  // "COLLISION_PLAYER"
inline constexpr u32 kStimulusResetDamage = 0x98C52567u;      // "RESET_DAMAGE"
inline constexpr unsigned kStimulusLevels = 7;
// The impact stimuli by level, 0 the mildest (what data answers, so the writers share them).
inline constexpr u32 kImpactStimuli[kStimulusLevels] = {0x4867478Bu, 0xC6C065C5u, 0x5B5EEF00u, 0xA0021482u,
                                                        0x8F96F68Bu, 0x5BD74B1Bu, 0x89B3FB50u};
// The damage stimuli by level: entry i is sent as a zone's level rises past i.
inline constexpr u32 kDamageStimuli[kStimulusLevels] = {0x5E6906CDu, 0xD26DA825u, 0xC2E881EFu, 0x69F4A3BAu,
                                                        0x72F7C774u, 0x79C5AA6Au, 0x95D2A082u};

// The key of "IMPACT_<i + 1>" / "DAMAGE_<i + 1>"; 0 for i of 7 or more.
u32 GetImpactStimulus(unsigned i);
u32 GetDamageStimulus(unsigned i);

// The zone of a contact at point p (car axes: x right, y up, z forward) with
// the normal n in car axes pointing into the car, on a car of half extents d.
ID Classify(const UMath::Vector3& p, const UMath::Vector3& n, const UMath::Vector3& d);

// What an impact of this severity (impulse over the hit-point unit, times the
// zone's sensitivity) does: impact stimuli 0..6, the zone level it reaches 0..2.
struct Severity {
    unsigned mImpacts;
    unsigned mLevel;
};
Severity Grade(float severity);

// Who the other object of an impact is, as far as the stimuli care.
struct Other {
    bool mVehicle = false;
    bool mCop = false;    // a vehicle of the police driver class
    bool mPlayer = false; // a vehicle a player drives
};

// The stimuli one impact sends to its zone's system, in order: "COLLISION",
// the vehicle ones, the impact ones, then the damage ones from the zone's
// current level up to the new one (none when the zone is at 6 or more, or
// visuals cannot be damaged). At most 1 + 3 + 6 + 2 keys.
struct Plan {
    static constexpr unsigned kMax = 12;
    u32 mKeys[kMax];
    unsigned mCount = 0;
    unsigned mNewLevel; // the zone's level after the impact
};
Plan PlanImpact(const Other& other, Severity severity, unsigned currentLevel, bool canDamageVisuals);

} // namespace DamageZone
