// Attrib::Gen::sunandsky: the one class with a class-wide static record, a
// single reference filled from the vault when the class is made and cleaned
// whenever vaults are cleaned. Its other members come with the world code.
#pragma once
#include "sim/attrib/gen_accessor.h"

namespace Attrib::Gen {

class sunandsky : public Accessor<0x51C0E631u, NoLayout> {
public:
    using Accessor::Accessor;

    // 12 bytes: the static fields of the class (definitions flagged static).
    struct _StaticStruct {
        RefSpec mReference;
    };
    static_assert(sizeof(_StaticStruct) == 12);

    static _StaticStruct gStatics; // made at start-up, destroyed at exit
};

} // namespace Attrib::Gen
