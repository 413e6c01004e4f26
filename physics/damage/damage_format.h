// The layout blocks of the car-damage attribute classes: "damagespecs" (how a
// car takes visual damage and shock), "damage_global" (the minimum damaging
// speed of the attachment system) and the damage-weight table (how much a hit
// from each direction counts). The damage behaviours read them in place; the
// disc writer builds them from the same fields.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

#include <cstddef>

namespace Attrib::Gen {

// One zone's record: the first float is all the damage behaviours read.
struct DamageZoneSpec {
    float Sensitivity; // multiplies an impact's severity in this zone
    float _unread;
};

struct DamageSpecsLayout {
    DamageZoneSpec Zones[10];  // by zone id
    float CameraDistanceLimit; // m; 0 or less: no limit
    float ShockRecoveryTime;   // s from full shock to none
    float ShockReferenceDV;    // m/s of velocity change that is full shock
    float HitPointScale;       // one hit-point unit is 1,000 times this impulse
};
static_assert(sizeof(DamageSpecsLayout) == 96 && offsetof(DamageSpecsLayout, CameraDistanceLimit) == 80 &&
              offsetof(DamageSpecsLayout, HitPointScale) == 92);

inline constexpr u32 kDamageSpecsClass = stringhash32("damagespecs");
// The car attribute naming its damagespecs collection (a reference).
inline constexpr u32 kDamageSpecsRefKey = stringhash32("damagespecs");

struct DamageGlobalLayout {
    float MinDamageSpeed; // m/s a hit must exceed to raise the overall damage
};
static_assert(sizeof(DamageGlobalLayout) == 4);
inline constexpr u32 kDamageGlobalClass = stringhash32("damage_global");

// The weight table: collection "default" holds the array attribute
// "Weights" of 32-byte records; record 3 is the front's, 7 the rear's and 9
// the side's, each weight the record's fourth float.
struct DamageWeight {
    float _unread0[3];
    float Weight;
    float _unread1[4];
};
static_assert(sizeof(DamageWeight) == 32 && offsetof(DamageWeight, Weight) == 12);
inline constexpr u32 kDamageWeightsClass = stringhash32("damage_weights");
inline constexpr u32 kDamageWeightsKey = stringhash32("Weights");
inline constexpr const char kDamageWeightType[] = "DamageWeight";
inline constexpr unsigned kDamageWeightFront = 3, kDamageWeightRear = 7, kDamageWeightSide = 9;
inline constexpr unsigned kDamageWeightRecords = 10;

struct DamageField {
    const char* mName;
    u16 mOffset;
    u16 mSize;
};
inline constexpr DamageField kDamageSpecsFields[] = {
    {"ZONE_FRONT", u16(offsetof(DamageSpecsLayout, Zones[0])), 8},
    {"ZONE_REAR", u16(offsetof(DamageSpecsLayout, Zones[1])), 8},
    {"ZONE_LEFT", u16(offsetof(DamageSpecsLayout, Zones[2])), 8},
    {"ZONE_RIGHT", u16(offsetof(DamageSpecsLayout, Zones[3])), 8},
    {"ZONE_LFRONT", u16(offsetof(DamageSpecsLayout, Zones[4])), 8},
    {"ZONE_RFRONT", u16(offsetof(DamageSpecsLayout, Zones[5])), 8},
    {"ZONE_LREAR", u16(offsetof(DamageSpecsLayout, Zones[6])), 8},
    {"ZONE_RREAR", u16(offsetof(DamageSpecsLayout, Zones[7])), 8},
    {"ZONE_TOP", u16(offsetof(DamageSpecsLayout, Zones[8])), 8},
    {"ZONE_BOTTOM", u16(offsetof(DamageSpecsLayout, Zones[9])), 8},
    {"CAMERA_DISTANCE_LIMIT", u16(offsetof(DamageSpecsLayout, CameraDistanceLimit)), 4},
    {"SHOCK_RECOVERY_TIME", u16(offsetof(DamageSpecsLayout, ShockRecoveryTime)), 4},
    {"SHOCK_REFERENCE_DV", u16(offsetof(DamageSpecsLayout, ShockReferenceDV)), 4},
    {"HIT_POINT_SCALE", u16(offsetof(DamageSpecsLayout, HitPointScale)), 4},
};
inline constexpr DamageField kDamageGlobalFields[] = {
    {"MIN_DAMAGE_SPEED", u16(offsetof(DamageGlobalLayout, MinDamageSpeed)), 4},
};

} // namespace Attrib::Gen
