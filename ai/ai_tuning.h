// Tuning shared by every AI car, built at start-up: the error models of the
// ghost car and the throttle control, the ghost car's heading-controller
// gains by speed, and the speeds the racing-line upkeep plans with.
#pragma once
#include "foundation/math/graph_table.h"

namespace AITuning {
extern const Graph HeadingErrorModelGraph;  // degrees of heading error by seconds of delay
extern const Graph VelocityErrorModelGraph; // throttle error by m/s of speed error
extern const Table PidProportionalTable;    // by horizontal speed over [0, 160]
extern const Table PidIntegralTable;
extern const Table PidDerivativeTable;
} // namespace AITuning

extern float Twk_FinishRaceRiredLimit;   // m/s (80 km/h)
extern float TWEAK_FORWARD_MAX_VELOCITY; // m/s (20 km/h)
