// The per-body collision cache lives with the collision data.
#pragma once
#include "world/collision/world_collider.h"
