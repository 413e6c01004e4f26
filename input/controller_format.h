// Controller configurations: collections of the attribute class "controller".
// For each action the collection holds an attribute keyed by the action's name
// (Attrib::StringToKey) whose value is an array of ControllerDataRecord; the
// required-device mask sits under its own key. One definition for the runtime
// and the tools' writer.
#pragma once
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

// One input of an action (20 bytes). The name is a device scalar's name, or a
// chord "HELD+DRIVING" of two of them.
struct ControllerDataRecord {
    Attrib::StringKey mInputName;
    u32 mType; // InputMapEntry type: 0 analog, 1 press, 2 release, 3/4 press/release at threshold p1
    float mP1;
    float mP2;
};
static_assert(sizeof(ControllerDataRecord) == 20 && offsetof(ControllerDataRecord, mType) == 8 &&
              offsetof(ControllerDataRecord, mP2) == 16);

namespace Attrib::Gen {

class controller : public Accessor<stringhash32("controller"), NoLayout> {
public:
    using Accessor::Accessor;

    // Bits of GetControllerTypeMask a device must show (remote 1, nunchuk 2,
    // classic controller 4); 0 or absent: none.
    static constexpr Key kRequiredDeviceMaskKey = 0x34D61147u;

    unsigned RequiredDeviceMask() const {
        unsigned mask = 0;
        Read(kRequiredDeviceMaskKey, mask);
        return mask;
    }
    unsigned NumInputs(Key actionKey) const { return NumOf(actionKey); }
    // Record index of the action's array; false when missing.
    bool Input(Key actionKey, unsigned index, ControllerDataRecord& out) const { return Read(actionKey, out, index); }
};

} // namespace Attrib::Gen
