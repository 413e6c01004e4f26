// The table of calls into the simulation's self-starting parts.
#include "sim/sim/sim_calls.h"

namespace Sim {
constinit PartCalls gPartCalls;
} // namespace Sim
