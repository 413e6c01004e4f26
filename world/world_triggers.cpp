// The trigger task's world calls. No trigger box is loaded yet, so an update
// has nothing to test; the grid's moving elements follow their positions.
#include "world/world_triggers.h"

#include "sim/iface/world_calls.h"
#include "world/collision/world_grid.h"

WTriggerManager* WTriggerManager::fgTriggerManager = nullptr;

void WTriggerManager::Update(float) {}


namespace {
const bool sInstalled = [] {
    Sim::gWorldCalls.mUpdateTriggers = [](float step) {
        if (WTriggerManager::fgTriggerManager != nullptr) WTriggerManager::fgTriggerManager->Update(step);
    };
    Sim::gWorldCalls.mUpdateGridElems = &WGridManagedDynamicElem::UpdateElems;
    return true;
}();
} // namespace
