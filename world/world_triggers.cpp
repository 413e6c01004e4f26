// The trigger task's world calls: the trigger manager's pass over the bodies,
// then the grid's moving elements follow their positions; and what the events
// ask of the world: a trigger box woken again or its axes, the road below a
// point, a puddle, the props put back.
#include "world/world_triggers.h"

#include "foundation/base/ptr32.h"
#include "sim/iface/world_calls.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"
#include "world/collision/world_collider.h"
#include "world/collision/world_trigger.h"
#include "world/dynamic_surface.h"
#include "world/world_object.h"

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
    Sim::gWorldCalls.mGetTriggerMatrix = [](u32 word, UMath::Matrix4& m) {
        const WCollisionAssets* assets = WCollisionAssets::sWCollisionAssets;
        Ptr32<WTrigger> at;
        at.SetRaw(word);
        if (assets == nullptr || !assets->HasTrigger(at.Get())) return false;
        at->MakeMatrix(m, false, false);
        return true;
    };
    Sim::gWorldCalls.mFindRoadBelow = [](const UMath::Vector3& point, float tolerance, float& height,
                                         UMath::Vector3& normal) {
        WWorldPos probe(tolerance);
        if (!probe.FindClosestFace(point, true) || !probe.OnValidFace()) return false;
        height = probe.HeightAtPoint(point);
        probe.UNormal(&normal);
        return true;
    };
    Sim::gWorldCalls.mCreateDynamicSurface = [](const UMath::Vector3& position, const UMath::Vector3& normal, u32 kind) {
        const Attrib::Gen::dynamicsurface attributes(kind, 0);
        DynamicSurface::Create(position, normal, attributes);
    };
    Sim::gWorldCalls.mRestoreProps = &World_RestoreProps;
    return true;
}();
} // namespace
