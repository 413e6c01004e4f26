// The layout block of attribute class "physicsdamage": the handling penalty of
// one damage level, as factors on the drag and downforce coefficients. The
// handling penalty reads it in place; the disc writer builds it from the same
// fields.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace Attrib::Gen {

struct PhysicsDamageLayout {
    float _unread0;        // not read by the handling penalty
    float DragFactor;      // multiplies the drag coefficient
    float DownforceFactor; // multiplies the downforce coefficient
};
static_assert(sizeof(PhysicsDamageLayout) == 12 && offsetof(PhysicsDamageLayout, DragFactor) == 4 &&
              offsetof(PhysicsDamageLayout, DownforceFactor) == 8);

inline constexpr u32 kPhysicsDamageClass = 0x0DF2B3FEu; // "physicsdamage"
inline constexpr u32 kDamageLevel1 = 0xA864021Fu;       // "damage_level_1"
inline constexpr u32 kDamageLevel2 = 0x6B176FBFu;       // "damage_level_2", for level 2 and above

struct PhysicsDamageField {
    const char* mName;
    u16 mOffset;
};
inline constexpr PhysicsDamageField kPhysicsDamageFields[] = {
    {"DragFactor", u16(offsetof(PhysicsDamageLayout, DragFactor))},
    {"DownforceFactor", u16(offsetof(PhysicsDamageLayout, DownforceFactor))},
};

} // namespace Attrib::Gen
