// Gameplay triggers in the world: their volume records (laid out as the
// world's) added to and removed from the collision assets' volumes, the
// ground under their effects and icons; the barrier groups a race closes.
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_status.h"
#include "gameplay/objects/icons.h"
#include "world/collision/collision_assets.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/world_grid.h"
#include "world/track/track_data.h"

#include <cstddef>

namespace {

static_assert(sizeof(GWorldTriggerRecord) == sizeof(WTrigger) &&
              offsetof(GWorldTriggerRecord, mFlags) == offsetof(WTrigger, mFlags) &&
              offsetof(GWorldTriggerRecord, mEvent) == offsetof(WTrigger, mEvent) &&
              offsetof(GWorldTriggerRecord, mCentre) == offsetof(WTrigger, mCentre) &&
              offsetof(GWorldTriggerRecord, mRadius) == offsetof(WTrigger, mRadius));

WTrigger* AsVolume(GWorldTriggerRecord* r) { return reinterpret_cast<WTrigger*>(r); }

const bool sTriggerLinksInstalled = [] {
    gTriggerWorldCalls.mAddTrigger = [](GWorldTriggerRecord* r) {
        // The gameplay trigger owns the record and its event.
        r->mFlags |= WTrigger::kTriggerExternallyOwned;
        if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->AddTrigger(AsVolume(r));
    };
    gTriggerWorldCalls.mRemoveTrigger = [](GWorldTriggerRecord* r) {
        if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->RemoveTrigger(AsVolume(r));
        if (WTriggerManager::fgTriggerManager != nullptr) WTriggerManager::fgTriggerManager->DeleteRefs(AsVolume(r));
    };
    // The ground under a trigger's flares and a hiding spot's icon, once the world grid is there.
    constexpr auto groundHeight = [](const UMath::Vector3& point, float& height) {
        if (WGridMaker::Grid() == nullptr) return false;
        return WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(point, height, nullptr);
    };
    gTriggerWorldCalls.mGetWorldHeight = groundHeight;
    gIconWorldCalls.mGetWorldHeight = groundHeight;
    gRaceWorldCalls.mDisableAllBarriers = [] { TheTrackPathManager.DisableAllBarriers(); };
    gRaceWorldCalls.mEnableBarriers = [](const char* group) { TheTrackPathManager.EnableBarriers(group); };
    return true;
}();

} // namespace
