// The collision grid's maker lives with the collision data; the streamer and
// the simulation reach its start position through it.
#pragma once
#include "world/collision/world_grid.h"
