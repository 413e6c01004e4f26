// The world's simulation subsystem records. The world, its road network,
// racing lines and scenery are not built yet, so starting and stopping them
// has nothing to do.
#include "world/world_subsystems.h"

#include "sim/sim/sim_system.h"

void World_Init() {}
void World_Shutdown() {}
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
