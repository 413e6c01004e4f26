// The world as the game flow reaches it when regions load and unload: the
// track table (from the track bundle's chunk 0x34201), the world connections,
// prop exclusions, scenery groups, time of day; the world map and grid
// islands. Least forms apart from the collision: they keep the state the
// flow and its tests read.
#pragma once
#include "render/shading/sun_and_sky.h" // SunAndSky::Set, called by the region loader
#include "world/collision/collision_assets.h"
#include "world/scenery/scenery.h"
#include "world/scenery/scenery_cull.h"
#include "world/track_info_format.h"

#include <cstdint>

struct bChunk;


namespace WorldConn {
void InitServices();
void RestoreServices();
bool AreServicesRunning();
} // namespace WorldConn

namespace Props {
void RemoveExclusions(unsigned mask);
void AddExclusions(unsigned mask);
unsigned GetExclusions();
void RestoreScenery();
void ResetTimers();
int GetRestoreCount(); // scenery restores so far
} // namespace Props

// The collision packs, the world map and the islands are the collision
// registry's (world/collision); the map and island chunks load here.

// Time of day: this platform never needs a separate streaming file per time of day.
int GetCurrentTimeOfDay();
bool NeedsSeperateTODStreamingFile(const char* platformName);
const char* GetTimeOfDaySuffix(int timeOfDay);

// Scenery groups of the loaded track: world/scenery.


