// Attribute classes "aggression" and "mistakes": the AI's tuning by race mode
// and level. The car holds one record of each; the racing-line upkeep reads
// its margins and scales, the tactics and mistakes their chances. The disc
// writer builds them from these records.
#pragma once
#include "foundation/base/name_hash.h"
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

namespace Attrib::Gen {

inline constexpr Key kAggressionClass = stringhash32("aggression");
inline constexpr Key kMistakesClass = stringhash32("mistakes");

struct AggressionLayout {
    float SideBumpChance;
    float BackBumpChance;
    float ObstacleMargin;     // m; half of it is the obstacle avoidance safety margin
    float PassingAggression;
    float LaunchShiftDelayMax; // s: the drag launch's longest shift delay
    float DraftDistanceScale;
    float DraftRiredScale;
    float BrakeScale;         // around 1
    float CornerScale;        // around 1
    float BlockChance;
    float BlockForce;
};
static_assert(sizeof(AggressionLayout) == 44 && offsetof(AggressionLayout, ObstacleMargin) == 8 &&
              offsetof(AggressionLayout, PassingAggression) == 12 && offsetof(AggressionLayout, BrakeScale) == 28 &&
              offsetof(AggressionLayout, CornerScale) == 32 && offsetof(AggressionLayout, BlockForce) == 40);

struct MistakesLayout {
    float CollisionLookAhead;  // s: the collision prediction horizon's limit
    float LateBrakeChance;
    float BrakeTooMuchChance;
};
static_assert(sizeof(MistakesLayout) == 12 && offsetof(MistakesLayout, BrakeTooMuchChance) == 8);

// Keyed values of "aggression" (their labels do not hash to these keys).
inline constexpr Key kDragNosThreshold = 0xA73AD979u;
inline constexpr Key kWeaveRateLow = 0x30A3AD5Du;
inline constexpr Key kWeaveRateHigh = 0xAB1A1C9Cu;
inline constexpr Key kStagingFactorHigh = 0x34356BB8u;
inline constexpr Key kStagingFactorLow = 0x28CE741Au;

class aggression : public Accessor<kAggressionClass, AggressionLayout> {
public:
    using Accessor::Accessor;
    aggression() : Accessor(static_cast<const Collection*>(nullptr), 0) {}
    // A keyed value, 0 without the record or the key.
    float Keyed(Key key) const {
        float v = 0.0f;
        if (IsValid()) Read(key, v);
        return v;
    }
};

class mistakes : public Accessor<kMistakesClass, MistakesLayout> {
public:
    using Accessor::Accessor;
    mistakes() : Accessor(static_cast<const Collection*>(nullptr), 0) {}
};

// The collections by race mode (grip 1, speed 2, drag 3, drift 4) and level
// 0..2; other modes and no race use "default".
inline constexpr Key kAggressionKeys[4][3] = {
    {0xD6B5F880u, 0x7E8F0328u, 0x20226CD3u},
    {0xD97E15B3u, 0x553E1BCBu, 0x850B6761u},
    {0xD7CF1337u, 0xB2ECC5C8u, 0xE998BD41u},
    {0x69A4BCB2u, 0xFAC2DB1Au, 0xA0F22500u},
};
inline constexpr Key kMistakesKeys[4][3] = {
    {0xAC8A1F66u, 0x7E8F0328u, 0xCD601090u},
    {0x71DE7DF0u, 0x553E1BCBu, 0xB62E01CEu},
    {0xE2B4C9E2u, 0xB2ECC5C8u, 0xD5067F76u},
    {0x6C567C2Du, 0xFAC2DB1Au, 0x4B1450CEu},
};

} // namespace Attrib::Gen
