// The trigger task's world calls. No trigger box or grid element is loaded yet,
// so an update has nothing to test.
#include "world/world_triggers.h"

#include "sim/iface/world_calls.h"

WTriggerManager* WTriggerManager::fgTriggerManager = nullptr;

void WTriggerManager::Update(float) {}

void WGridManagedDynamicElem::UpdateElems() {}

namespace {
const bool sInstalled = [] {
    Sim::gWorldCalls.mUpdateTriggers = [](float step) {
        if (WTriggerManager::fgTriggerManager != nullptr) WTriggerManager::fgTriggerManager->Update(step);
    };
    Sim::gWorldCalls.mUpdateGridElems = &WGridManagedDynamicElem::UpdateElems;
    return true;
}();
} // namespace
