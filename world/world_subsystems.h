// The world's simulation subsystems, started and stopped in the order the
// simulation settings name them: "World", "WRoadNetwork", "WRaceLine" and
// "SceneryModel" (whose start and stop are both ResetScenery).
#pragma once
#include "world/roads/race_line.h"    // WRaceLine
#include "world/roads/road_network.h" // WRoadNetwork

void ResetScenery();
