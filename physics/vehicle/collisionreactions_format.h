// The layout block of attribute class "collisionreactions": how a car reacts
// when another car's contact lies behind and to the side, behind, ahead and to
// the side, or ahead of it. The vehicle bodies read it in place; the disc
// writer builds it from the same fields.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

#include <cstddef>

namespace Attrib::Gen {

struct CollisionReaction {
    float AddRestitution; // added to the contact's restitution; the sum clamped to [0, 1]
    float LiftCG;         // metres added to the centre of gravity's y (up)
    float ShiftCG;        // metres added to its z (forward)
    float MassScale;      // > 0: multiplies mass and inertia of the contact
    u8 _unread[8];        // not read by the bodies
};
static_assert(sizeof(CollisionReaction) == 24 && offsetof(CollisionReaction, MassScale) == 12);

struct CollisionReactionsLayout {
    CollisionReaction RearSide;
    CollisionReaction Rear;
    CollisionReaction FrontSide;
    CollisionReaction Front;
};
static_assert(sizeof(CollisionReactionsLayout) == 96 && offsetof(CollisionReactionsLayout, Rear) == 24 &&
              offsetof(CollisionReactionsLayout, FrontSide) == 48 && offsetof(CollisionReactionsLayout, Front) == 72);

inline constexpr u32 kCollisionReactionsClass = stringhash32("collisionreactions");

// The class's fields as its definitions name them (each a 24-byte record).
struct CollisionReactionsField {
    const char* mName;
    u16 mOffset;
};
inline constexpr CollisionReactionsField kCollisionReactionsFields[] = {
    {"RearSide", u16(offsetof(CollisionReactionsLayout, RearSide))},
    {"Rear", u16(offsetof(CollisionReactionsLayout, Rear))},
    {"FrontSide", u16(offsetof(CollisionReactionsLayout, FrontSide))},
    {"Front", u16(offsetof(CollisionReactionsLayout, Front))},
};

} // namespace Attrib::Gen
