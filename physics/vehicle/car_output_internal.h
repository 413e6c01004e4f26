// What the car's drawing and its sounds both read inside this folder: the
// touge race's goal, the narrowest rpm or power range worth a fraction, and
// the wheel order of the packets they fill.
#pragma once
#include "foundation/base/name_hash.h"

namespace CarOutputInternal {

constexpr float kRange = 1e-6f; // narrower ranges give fraction 0
constexpr UCrc32 kTougeGoal{"AIGoalTougeRace"};

// Chassis wheels 2 and 3 swap places in the packets.
constexpr unsigned PacketWheel(unsigned w) { return w < 2 ? w : 5 - w; }

} // namespace CarOutputInternal
