// The world as the game flow reaches it when regions load and unload: the
// track table (from the track bundle's chunk 0x34201),
// prop exclusions, scenery groups; the world map and grid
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




// The collision packs, the world map and the islands are the collision
// registry's (world/collision); the map and island chunks load here.

// Scenery groups of the loaded track: world/scenery.


