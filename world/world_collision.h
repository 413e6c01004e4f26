// The world collision queries live with the collision data.
#pragma once
#include "world/collision/collision_mgr.h"
