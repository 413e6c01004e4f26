// The world's simulation subsystem records. Starting and stopping the scenery
// forgets the frame's culling and the props' section memory; the world's own start and stop are the world object's, the road network's its own.
// Also the calls the scenery and the track make of each other.
#include "world/world_subsystems.h"
#include "world/region_services.h"
#include "world/world_object.h"
#include "world/world_startup.h"
#include "world/scenery/scenery.h"
#include "world/scenery/scenery_cull.h"
#include "world/track/track_data.h"
#include "world/track/track_streamer.h"

#include "sim/sim/sim_system.h"

void ResetScenery() {
    GrandSceneryCullInfo& cull = TheGrandSceneryCullInfo;
    cull.mNumCullInfos = 0;
    cull.mStart = cull.mCursor = cull.mEnd = nullptr;
    cull.mainP1 = cull.mainP2 = nullptr;
    cull.mCulled = false;
    CurrentZoneNumber = -1;
    ClearSceneryPassRecords();
    // A simulation starting or ending forgets which props were knocked away.
    if (gWorldPropsHooks.ResetTimers) gWorldPropsHooks.ResetTimers();
}

namespace {
// The road network finds the map the world opened and names the track in its log.
const UGroup* WorldMap() { return WWorld::fgWorld ? WWorld::fgWorld->GetMapGroup() : nullptr; }
const char* TrackName() { return TrackInfo::LoadedTrackInfo ? TrackInfo::LoadedTrackInfo->GetRegionName() : nullptr; }
// The streamer loads the sections of enabled race-specific groups, and group
// changes make it look again; barriers take their group's flag byte.
const bool sSceneryHooks = [] {
    gTrackStreamerHooks.GetEnabledRaceSpecificSections = [](short* out, int room) { return GetEnabledRaceSpecificSections(out, room); };
    gSceneryGroupHooks.RefreshLoading = [] { TheTrackStreamer.RefreshLoading(); };
    gSceneryGroupHooks.LoadedTrackName = &TrackName;
    gTrackDataHooks.FindSceneryGroupFlag = [](u32 hash, u8* flag) {
        const SceneryGroup* g = FindSceneryGroup(hash);
        if (g) *flag = g->mFlag;
        return g != nullptr;
    };
    return true;
}();
const bool sRoadSource = (gRoadNetworkSource = WRoadNetworkSource{&WorldMap, &TrackName}, true);
// Race-line files are named for the loaded track's region.
const bool sRaceLineSource = (gRaceLineRegionName = &TrackName, true);

const Sim::SubSystem sWorld("World", &World_Init, &World_Shutdown);
const Sim::SubSystem sRoadNetwork("WRoadNetwork", static_cast<void (*)()>(&WRoadNetwork::Init), &WRoadNetwork::Shutdown);
const Sim::SubSystem sRaceLine("WRaceLine", &WRaceLine::Init, &WRaceLine::Shutdown);
const Sim::SubSystem sScenery("SceneryModel", &ResetScenery, &ResetScenery);
} // namespace
