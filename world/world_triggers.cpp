// The trigger task's world calls: the trigger manager's pass over the bodies,
// then the grid's moving elements follow their positions.
#include "world/world_triggers.h"

#include "sim/iface/world_calls.h"
#include "world/collision/world_grid.h"

namespace {
const bool sInstalled = [] {
    Sim::gWorldCalls.mUpdateTriggers = [](float step) {
        if (WTriggerManager::fgTriggerManager != nullptr) WTriggerManager::fgTriggerManager->Update(step);
    };
    Sim::gWorldCalls.mUpdateGridElems = &WGridManagedDynamicElem::UpdateElems;
    return true;
}();
} // namespace
