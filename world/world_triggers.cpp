// The trigger task's world calls: the trigger manager's pass over the bodies,
// then the grid's moving elements follow their positions; and what the events
// ask of the world: a trigger box woken again, switched off, fired or its
// axes, the dynamic-region zones over a point, the road below a point, a
// puddle, the props put back.
#include "world/world_triggers.h"

#include "foundation/base/ptr32.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/world_calls.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"
#include "world/collision/world_collider.h"
#include "world/collision/world_trigger.h"
#include "world/dynamic_surface.h"
#include "world/track/track_data.h"
#include "world/world_object.h"

namespace {
WTrigger* RegisteredTrigger(u32 word) {
    const WCollisionAssets* assets = WCollisionAssets::sWCollisionAssets;
    Ptr32<WTrigger> at;
    at.SetRaw(word);
    return assets != nullptr && assets->HasTrigger(at.Get()) ? at.Get() : nullptr;
}

const bool sTriggerCallsInstalled = [] {
    Sim::gWorldCalls.mUpdateTriggers = [](float step) {
        if (WTriggerManager::fgTriggerManager != nullptr) WTriggerManager::fgTriggerManager->Update(step);
    };
    Sim::gWorldCalls.mUpdateGridElems = &WGridManagedDynamicElem::UpdateElems;
    // The word comes from an event's context: only a box still registered is touched.
    Sim::gWorldCalls.mEnableTrigger = [](u32 word) {
        if (WTrigger* t = RegisteredTrigger(word)) t->mFlags |= WTrigger::kTriggerEnabled;
    };
    Sim::gWorldCalls.mGetTriggerMatrix = [](u32 word, UMath::Matrix4& m) {
        WTrigger* t = RegisteredTrigger(word);
        if (t == nullptr) return false;
        t->MakeMatrix(m, false, false);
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

    // The trigger-box events: only a box still registered is touched.
    Sim::MomentEventCalls& m = Sim::gMomentEventCalls;
    m.mSetTriggerEnabled = [](u32 word, bool on) {
        WTrigger* t = RegisteredTrigger(word);
        if (t == nullptr) return;
        if (on) t->mFlags |= WTrigger::kTriggerEnabled;
        else t->mFlags &= ~u32(WTrigger::kTriggerEnabled);
    };
    m.mFireTriggerEvents = [](u32 word, HSIMABLE car) {
        if (WTrigger* t = RegisteredTrigger(word)) t->FireEvents(car);
    };
    m.mFindZone = [](const UMath::Vector2& point, int kind, void* after) -> void* {
        const bVector2 p{point.x, point.y};
        return TheTrackPathManager.FindZone(&p, eTrackPathZoneType(kind), static_cast<TrackPathZone*>(after));
    };
    m.mSetZoneVisited = [](void* zone, bool visited) { static_cast<TrackPathZone*>(zone)->mVisitInfo = visited ? 1 : 0; };
    return true;
}();
} // namespace
