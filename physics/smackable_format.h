// The layout block of attribute class "smackable" (a prop's attributes), as
// far as the car bodies read it: the switches that make a car unable to
// deflect the prop and that spare a car damage from it. The rest belongs to
// the props themselves.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

#include <cstddef>

namespace Attrib::Gen {

struct SmackableLayout {
    u8 _unread0[24];
    u8 ImmobilizesVehicle; // not 0: a car hitting the prop is immovable in that contact
    u8 NoVehicleDamage;    // not 0: hitting the prop does a car no visual damage
    u8 _unread1[18];
};
static_assert(sizeof(SmackableLayout) == 44 && offsetof(SmackableLayout, ImmobilizesVehicle) == 24 &&
              offsetof(SmackableLayout, NoVehicleDamage) == 25);

inline constexpr u32 kSmackableClass = stringhash32("smackable");

} // namespace Attrib::Gen
