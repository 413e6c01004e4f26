// Attrib::Gen::GenericAccessor: element counts of attributes several classes
// share, on an instance of any class.
#pragma once
#include "sim/attrib/gen_accessor.h"

namespace Attrib::Gen {

// Counts elements by keyed lookup alone, so it depends on no class's layout. It derives from
// Instance directly, without the layout size that Accessor sets on each binding. Each count passes
// a fixed key to Get and takes the length of the result: 0 for a missing attribute, 1 for a single
// value, the element count for an array.
class GenericAccessor : public Instance {
public:
    // Hashed at compile time from the exact spelling; a changed letter would look up a different
    // attribute.
    static constexpr Key kDESCRIPTION = stringhash32("DESCRIPTION");
    static constexpr Key kSTITCH_LEVEL_0 = stringhash32("STITCH_LEVEL_0");
    static constexpr Key kSTITCH_LEVEL_1 = stringhash32("STITCH_LEVEL_1");
    static constexpr Key kSTITCH_LEVEL_2 = stringhash32("STITCH_LEVEL_2");
    static constexpr Key kSTITCH_LEVEL_3 = stringhash32("STITCH_LEVEL_3");
    static constexpr Key kBEHAVIOR_ORDER = stringhash32("BEHAVIOR_ORDER");

    GenericAccessor(const Collection* collection, u32 value) : Instance(collection, value) {}
    GenericAccessor(const RefSpec& ref, u32 value) : Instance(ref, value) {}

    unsigned Num_DESCRIPTION() const { return Get(kDESCRIPTION).GetLength(); }
    unsigned Num_STITCH_LEVEL_0() const { return Get(kSTITCH_LEVEL_0).GetLength(); }
    unsigned Num_STITCH_LEVEL_1() const { return Get(kSTITCH_LEVEL_1).GetLength(); }
    unsigned Num_STITCH_LEVEL_2() const { return Get(kSTITCH_LEVEL_2).GetLength(); }
    unsigned Num_STITCH_LEVEL_3() const { return Get(kSTITCH_LEVEL_3).GetLength(); }
    unsigned Num_BEHAVIOR_ORDER() const { return Get(kBEHAVIOR_ORDER).GetLength(); }
};

} // namespace Attrib::Gen
