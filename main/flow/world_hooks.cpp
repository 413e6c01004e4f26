// The world's calls into the game flow and the main loop: resource servicing
// and delayed callbacks for the track streamer, the racing state, the
// wall-clock frame, world time and the SkipFE start settings; what the time
// of day reads and when it changes; the world service's call into gameplay
// and what a gameplay warp asks of the world.
#include "anim/scenegraph/space_node.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/icons.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/real_time.h"
#include "sim/iface/player.h"
#include "world/track/time_of_day.h"
#include "world/track/track_data.h"
#include "world/track/track_streamer.h"
#include "world/track/visible_sections.h"
#include "world/props/prop_spawner.h"
#include "world/world_object.h"

namespace {

const bool sWorldHooksInstalled = [] {
    TrackStreamerHooks& t = gTrackStreamerHooks;
    t.ServiceResourceLoading = &ServiceResourceLoading;
    t.SetDelayedResourceCallback = [](void (*fn)(void*), void* param) { SetDelayedResourceCallback(fn, param, false); };
    t.IsRacing = [] { return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING; };
    t.GetWallClockFrame = [] { return RealLoopCounter; };

    // The time of day ticks over on world time during races, and changes between events.
    gTimeOfDayHooks.mWorldTimeSeconds = [] { return WorldTimeSeconds; };
    gTimeOfDayHooks.mIsRacing = [] { return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING; };
    gSessionWorldCalls.mApplyTimeOfDayTickOver = &ApplyTimeOfDayTickOver;

    WorldObjectHooks& w = gWorldObjectHooks;
    w.ResetWorldTime = &ResetWorldTime;
    w.SetWorldLoopCounter = [](int value) { WorldLoopCounter = value; };
    w.IsSkipFE = [] { return SkipFE != 0; };
    w.GetSkipFEOverrideStartPosition = [](UMath::Vector3& render) {
        render = UMath::Vector3{SkipFEOverrideStartPosition[0], SkipFEOverrideStartPosition[1], SkipFEOverrideStartPosition[2]};
        return true;
    };
    w.ServiceSpaceNodes = &ServiceSpaceNodes;
    w.NotifyGameplayWorldService = [] {
        if (GManager::mObj) GManager::mObj->NotifyWorldService();
    };

    // A warp to a marker: streaming, props and the first local player's car.
    GWarpCalls& g = gWarpCalls;
    g.mEnableZoneSwitching = [] { TheTrackStreamer.EnableZoneSwitching(); };
    g.mIsLoadingInProgress = [] { return TheTrackStreamer.IsLoadingInProgress(); };
    g.mRestoreProps = &World_RestoreProps;
    // The car interfaces offer no placing on the ground facing a direction
    // yet: the player's car is moved there.
    g.mPlacePlayerCar = [](const UMath::Vector3& position, const UMath::Vector3&, bool) {
        const auto& players = IPlayer::GetList(PLAYER_LOCAL);
        if (players.size() == 0 || !players[0]->GetSimable()) return false;
        players[0]->SetPosition(position);
        return true;
    };

    // Knocked props stay gone for good while a race is actively raced; a
    // section that remembers none brings its pursuit-breaker icons back.
    Props::gPropsHooks.IsActivelyRacing = [] { return GRaceStatus::fObj != nullptr && GRaceStatus::fObj->GetActivelyRacing(); };
    Props::gPropsHooks.RestorePursuitBreakerIcons = [](int section) {
        if (GManager::mObj) GManager::mObj->RestorePursuitBreakerIcons(section);
    };

    // Gameplay icons follow the streamed sections.
    GIconWorldCalls& i = gIconWorldCalls;
    i.mAddSectionActivateCallback = [](void (*fn)(int, bool)) { TheTrackStreamer.AddSectionActivateCallback(fn); };
    i.mRemoveSectionActivateCallback = [](void (*fn)(int, bool)) { TheTrackStreamer.RemoveSectionActivateCallback(fn); };
    i.mFindDrivableSection = [](float x, float y) {
        const bVector3 point(x, y, -999.0f);
        const DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&point);
        return d ? int(d->mSectionNumber) : -1;
    };
    i.mGetCombinedSectionNumber = [](int section) { return TheTrackStreamer.GetCombinedSectionNumber(section); };
    // The track path's hiding spots and position markers become icons, made
    // again whenever the loader brings or drops them.
    gTrackDataHooks.NotifyGameZonesChanged = &NotifyGameZonesChanged;
    gTrackDataHooks.NotifyTrackMarkersChanged = &NotifyTrackMarkersChanged;
    i.mForEachHidingSpotZone = [](void (*fn)(float, float)) {
        for (TrackPathZone* z = TheTrackPathManager.FindZone(nullptr, eTrackPathZoneType(8), nullptr); z != nullptr;
             z = TheTrackPathManager.FindZone(nullptr, eTrackPathZoneType(8), z))
            fn(z->mPoints[0].x, z->mPoints[0].y);
    };
    i.mForEachTrackMarker = [](bool (*fn)(const GTrackMarkerInfo&, u32), u32 param) {
        static bool (*sFn)(const GTrackMarkerInfo&, u32);
        sFn = fn;
        ForEachTrackPositionMarker(
            [](TrackPositionMarker* m, u32 p) {
                const GTrackMarkerInfo info{m->mNameHash, UMath::Vector3{m->mPosition.x, m->mPosition.y, m->mPosition.z},
                                            m->mHeading};
                return sFn(info, p);
            },
            param);
    };
    i.mIsSectionActivated = [](int section) {
        const TrackStreamingSection* s = TheTrackStreamer.FindSection(section);
        return s != nullptr && s->mStatus == 4;
    };
    return true;
}();

} // namespace
