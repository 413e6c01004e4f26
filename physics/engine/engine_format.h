// The collections a car's engine reads beside its vehicle record: the forced
// induction (turbo or supercharger) and the nitrous bottles. Both are fixed
// blocks read in place; the disc writer builds them from these definitions.
#pragma once
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

namespace Attrib::Gen {

inline constexpr Key kForcedInductionClass = 0xFFA02101u;
inline constexpr Key kNosClass = 0xB1669F64u;

// Induction types: 0 none, 1 spools up in time (a turbo), 2 and 4 boost at
// once with the throttle (2 losing some at the red line), 3 boost by engine
// speed.
struct ForcedInductionLayout {
    s32 TYPE;
    u32 _unread0;
    float PSI_MAX;       // psi
    float SPOOL_TIME;    // s, type 1's spool from 0 to 1
    u8 HAS_BYPASS;       // type 3
    u8 HAS_BLOWOFF;      // types 1 and 3
    u8 _pad[2];
    float BOOST_START;   // fraction of the engine-speed range
    float THROTTLE_LOW;  // lower throttle threshold
    float THROTTLE_HIGH; // upper throttle threshold
};
static_assert(sizeof(ForcedInductionLayout) == 32 && offsetof(ForcedInductionLayout, PSI_MAX) == 8 &&
              offsetof(ForcedInductionLayout, HAS_BYPASS) == 16 && offsetof(ForcedInductionLayout, HAS_BLOWOFF) == 17 &&
              offsetof(ForcedInductionLayout, BOOST_START) == 20 && offsetof(ForcedInductionLayout, THROTTLE_HIGH) == 28);

struct NosLayout {
    float TORQUE_BOOST;  // the multiplier while burning is 1 + this
    u8 _unread0[16];
    float RECHARGE_TIME; // s for the level to fall from 1 to 0 after a bottle
    float NOS_DURATION;  // s a bottle burns
    float FLOW_RATE;     // reported only
    u8 NUM_BOTTLES;
    u8 _pad[3];
};
static_assert(sizeof(NosLayout) == 36 && offsetof(NosLayout, RECHARGE_TIME) == 20 &&
              offsetof(NosLayout, NOS_DURATION) == 24 && offsetof(NosLayout, FLOW_RATE) == 28 &&
              offsetof(NosLayout, NUM_BOTTLES) == 32);

inline constexpr Key kShiftTimingClass = 0x615FF3DEu;
inline constexpr Key kPerfectShiftWindow = 0x221045B9u; // rpm per forward gear, element 0 first gear

// The drag race's penalty for an upshift outside the perfect window.
struct ShiftTimingLayout {
    float EARLY_PENALTY; // s per rpm below the window
    float MAX_PENALTY;   // s
    float LATE_PENALTY;  // s per rpm above the window
};
static_assert(sizeof(ShiftTimingLayout) == 12);

class shift_timing : public Accessor<kShiftTimingClass, ShiftTimingLayout> {
public:
    using Accessor::Accessor;
    shift_timing() : Accessor(kDefaultCollectionKey, 0) {}
    unsigned Num_PERFECT_SHIFT_WINDOW() const { return NumOf(kPerfectShiftWindow); }
    float PERFECT_SHIFT_WINDOW(unsigned i) const { return Ref<float>(kPerfectShiftWindow, i); }
};

class forced_induction : public Accessor<kForcedInductionClass, ForcedInductionLayout> {
public:
    using Accessor::Accessor;
    forced_induction() : Accessor(kDefaultCollectionKey, 0) {}
};

class nos : public Accessor<kNosClass, NosLayout> {
public:
    using Accessor::Accessor;
    nos() : Accessor(kDefaultCollectionKey, 0) {}
};

} // namespace Attrib::Gen
