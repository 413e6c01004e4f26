// The world's simulation subsystem records. Racing lines and scenery are not
// built yet, so starting and stopping them has nothing to do; the world's own
// start and stop are the world object's, the road network's its own.
#include "world/world_subsystems.h"
#include "world/region_services.h"
#include "world/world_object.h"
#include "world/world_startup.h"

#include "sim/sim/sim_system.h"

void ResetScenery() {}
void WRaceLine::Init() {}
void WRaceLine::Shutdown() {}

namespace {
// The road network finds the map the world opened and names the track in its log.
const UGroup* WorldMap() { return WWorld::fgWorld ? WWorld::fgWorld->GetMapGroup() : nullptr; }
const char* TrackName() { return TrackInfo::LoadedTrackInfo ? TrackInfo::LoadedTrackInfo->GetRegionName() : nullptr; }
const bool sRoadSource = (gRoadNetworkSource = WRoadNetworkSource{&WorldMap, &TrackName}, true);

const Sim::SubSystem sWorld("World", &World_Init, &World_Shutdown);
const Sim::SubSystem sRoadNetwork("WRoadNetwork", static_cast<void (*)()>(&WRoadNetwork::Init), &WRoadNetwork::Shutdown);
const Sim::SubSystem sRaceLine("WRaceLine", &WRaceLine::Init, &WRaceLine::Shutdown);
const Sim::SubSystem sScenery("SceneryModel", &ResetScenery, &ResetScenery);
} // namespace
