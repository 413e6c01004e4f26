// The trigger task's world calls: the trigger manager's pass over the bodies,
// then the grid's moving elements follow their positions; and the events'
// way to wake a trigger box again.
#include "world/world_triggers.h"

#include "foundation/base/ptr32.h"
#include "sim/iface/world_calls.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"
#include "world/collision/world_trigger.h"

namespace {
const bool sInstalled = [] {
    Sim::gWorldCalls.mUpdateTriggers = [](float step) {
        if (WTriggerManager::fgTriggerManager != nullptr) WTriggerManager::fgTriggerManager->Update(step);
    };
    Sim::gWorldCalls.mUpdateGridElems = &WGridManagedDynamicElem::UpdateElems;
    // The word comes from an event's context: only a box still registered is touched.
    Sim::gWorldCalls.mEnableTrigger = [](u32 word) {
        const WCollisionAssets* assets = WCollisionAssets::sWCollisionAssets;
        Ptr32<WTrigger> at;
        at.SetRaw(word);
        if (assets != nullptr && assets->HasTrigger(at.Get())) at->mFlags |= WTrigger::kTriggerEnabled;
    };
    return true;
}();
} // namespace
