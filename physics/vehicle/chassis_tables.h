// The chassis and steering tuning the physics behaviours' start-up prepares:
// speed constants, piecewise-linear graphs and evenly spaced range tables,
// read by the chassis and steering behaviours.
#pragma once
#include "foundation/math/graph_table.h"

namespace ChassisTables {

inline constexpr float kOneMPH = 0.44703f;        // m/s in one mile per hour
inline constexpr float CounterSteerOn = 13.4109f; // m/s (30 mph)

extern const Graph JumpStabilization;
// Steering error (degrees) by the car's slip (degrees).
extern const Graph SteeringErrorModelGraph;
extern const Graph PostCollisionSteerReductionTable;
extern const Graph ClutchPlayTable;
// Over a speed fraction 0..1.
extern const Table TractionRangeTable;
extern const Table GripRangeTable;

} // namespace ChassisTables
