// The world's simulation subsystem records. The road network, racing lines
// and scenery are not built yet, so starting and stopping them has nothing to
// do; the world's own start and stop are the world object's.
#include "world/world_subsystems.h"
#include "world/world_object.h"

#include "sim/sim/sim_system.h"

void ResetScenery() {}
void WRoadNetwork::Init() {}
void WRoadNetwork::Shutdown() {}
void WRaceLine::Init() {}
void WRaceLine::Shutdown() {}

namespace {
const Sim::SubSystem sWorld("World", &World_Init, &World_Shutdown);
const Sim::SubSystem sRoadNetwork("WRoadNetwork", &WRoadNetwork::Init, &WRoadNetwork::Shutdown);
const Sim::SubSystem sRaceLine("WRaceLine", &WRaceLine::Init, &WRaceLine::Shutdown);
const Sim::SubSystem sScenery("SceneryModel", &ResetScenery, &ResetScenery);
} // namespace
