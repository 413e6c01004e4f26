// The career map flow as the main menu's career choice opens it, the hubs'
// package objects the data layer looks up, and the map backing's space in
// the track streamer's pool.
#include "fe/career/career_map_flow.h"
#include "fe/career/map_backing_streamer.h"
#include "fe/career/map_hub_objects.h"
#include "fe/ui/flows/boot_flow.h"
#include "sim/iface/fe_map_hub.h"
#include "world/track/track_streamer.h"

namespace {

const bool sCareerMapLinksInstalled = [] {
    gFEFlowCalls.mCreateHubMapFlow = &FEHubMapStateManager::CreateHubMapStateManager;
    gFEMapHubCalls.mFindHubObject = &FEMapHubs::FindHubObject;
    FEMapStreamerCalls& s = gFEMapStreamerCalls;
    s.mDisableZoneSwitching = [](const char* reason) { TheTrackStreamer.DisableZoneSwitching(reason); };
    s.mEnableZoneSwitching = [] { TheTrackStreamer.EnableZoneSwitching(); };
    s.mMakeSpaceInPool = [](int bytes, void (*ready)(void*), void* param) {
        TheTrackStreamer.MakeSpaceInPool(bytes, ready, param, TrackStreamer::DEFRAG_COMPACT_DOWN);
    };
    s.mWaitForCurrentLoadingToComplete = [] { TheTrackStreamer.WaitForCurrentLoadingToComplete(); };
    s.mRefreshLoading = [] { TheTrackStreamer.RefreshLoading(); };
    return true;
}();

} // namespace
