// The table of calls into the subsystems above the simulation core.
#include "sim/sim/sim_calls.h"

namespace Sim {
constinit Calls gCalls;
} // namespace Sim
