// Attrib::Gen::presetride: a preset car as the data describes it, the car it
// is built on and the blueprint type (set-up) it is meant for. Opponents
// race preset rides; the car-side calls of gameplay read them here.
#pragma once
#include "foundation/base/name_hash.h"
#include "sim/attrib/gen_accessor.h"

namespace Attrib::Gen {

inline constexpr Key kPresetRideClass = 0x27E73952u;

namespace PresetRideKeys {
inline constexpr Key CarType = stringhash32("CarType");     // Attrib::RefSpec to the pvehicle collection
inline constexpr Key BluePrint = stringhash32("BluePrint"); // int: 0 grip, 1 drift, 2 drag, 3 speed challenge
} // namespace PresetRideKeys

class presetride : public Accessor<kPresetRideClass, NoLayout> {
public:
    using Accessor::Accessor;
    const RefSpec& CarType() const { return Ref<RefSpec>(PresetRideKeys::CarType); }
    int BluePrint() const { return Ref<s32>(PresetRideKeys::BluePrint); }
};

} // namespace Attrib::Gen
