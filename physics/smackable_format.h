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
    u8 _unread0[12];
    u32 CollisionListenKey; // a string key; not 0: the prop listens to its own collisions
    u8 _unread1[8];
    u8 ImmobilizesVehicle; // not 0: a car hitting the prop is immovable in that contact
    u8 NoVehicleDamage;    // not 0: hitting the prop does a car no visual damage
    u8 WooshEnabled;       // not 0: a car passing the standing prop hears a woosh (the audio reads it)
    u8 _unread2;
    float MASS;            // kg; a prop of no mass is never knocked loose
    u8 _unread3[4];
    float WorldAttachStrength; // an anchored prop's hold on the world, used when not 0
    u8 _unread4[4];
};
static_assert(sizeof(SmackableLayout) == 44 && offsetof(SmackableLayout, CollisionListenKey) == 12 &&
              offsetof(SmackableLayout, ImmobilizesVehicle) == 24 && offsetof(SmackableLayout, NoVehicleDamage) == 25 &&
              offsetof(SmackableLayout, WooshEnabled) == 26 &&
              offsetof(SmackableLayout, MASS) == 28 && offsetof(SmackableLayout, WorldAttachStrength) == 36);

inline constexpr u32 kSmackableClass = stringhash32("smackable");

} // namespace Attrib::Gen
