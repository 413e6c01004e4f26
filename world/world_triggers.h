// The world's per-tick work in the simulation's trigger task: trigger volumes
// tested against the bodies, and the dynamic elements of the collision grid.
#pragma once
#include "world/collision/world_trigger.h"

namespace WGridManagedDynamicElem {
// Updates every dynamic element of the world collision grid.
void UpdateElems();
} // namespace WGridManagedDynamicElem
