// Gameplay triggers in the world: their volume records (laid out as the
// world's) added to and removed from the collision assets' volumes; the
// barrier groups a race closes.
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_status.h"
#include "world/collision/collision_assets.h"
#include "world/track/track_data.h"

#include <cstddef>

namespace {

static_assert(sizeof(GWorldTriggerRecord) == sizeof(WTrigger) &&
              offsetof(GWorldTriggerRecord, mFlags) == offsetof(WTrigger, mFlags) &&
              offsetof(GWorldTriggerRecord, mEvent) == offsetof(WTrigger, mEvent) &&
              offsetof(GWorldTriggerRecord, mCentre) == offsetof(WTrigger, mCentre) &&
              offsetof(GWorldTriggerRecord, mRadius) == offsetof(WTrigger, mRadius));

WTrigger* AsVolume(GWorldTriggerRecord* r) { return reinterpret_cast<WTrigger*>(r); }

const bool sInstalled = [] {
    gTriggerWorldCalls.mAddTrigger = [](GWorldTriggerRecord* r) {
        // The gameplay trigger owns the record and its event.
        r->mFlags |= WTrigger::kTriggerExternallyOwned;
        if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->AddTrigger(AsVolume(r));
    };
    gTriggerWorldCalls.mRemoveTrigger = [](GWorldTriggerRecord* r) {
        if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->RemoveTrigger(AsVolume(r));
        if (WTriggerManager::fgTriggerManager != nullptr) WTriggerManager::fgTriggerManager->DeleteRefs(AsVolume(r));
    };
    gRaceWorldCalls.mDisableAllBarriers = [] { TheTrackPathManager.DisableAllBarriers(); };
    gRaceWorldCalls.mEnableBarriers = [](const char* group) { TheTrackPathManager.EnableBarriers(group); };
    return true;
}();

} // namespace
