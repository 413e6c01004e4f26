// The career map flow as the main menu's career choice opens it, with the
// garage flow behind its customise choices, the hubs'
// package objects the data layer looks up, and the map backing's space in
// the track streamer's pool.
#include "fe/career/career_map_flow.h"
#include "fe/career/map_backing_streamer.h"
#include "fe/career/map_hub_objects.h"
#include "fe/garage/customize_flow.h"
#include "fe/ui/flows/boot_flow.h"
#include "foundation/memory/heap.h"
#include "render/assets/stream_pack.h"
#include "sim/iface/fe_map_hub.h"
#include "world/track/track_streamer.h"

namespace {

// The map backings' stream pack, opened the first time a map asks for its picture.
constexpr const char* kCareerMapBackingPack = "FRONTEND\\FEMAPS.BIN";
bool sCareerMapPackOpened = false;

const bool sCareerMapLinksInstalled = [] {
    // A reset heap closed every pack: the next map opens the backings' pack again.
    bMemoryAddResetHookForTests([] { sCareerMapPackOpened = false; });
    gFEFlowCalls.mCreateHubMapFlow = &FEHubMapStateManager::CreateHubMapStateManager;
    gFEMapHubCalls.mFindHubObject = &FEMapHubs::FindHubObject;
    // The map's customise option and the garage hub open the garage flow on no
    // car; the car lot opens it on the car just bought, a purchase the garage
    // then saves when it is left.
    gFECareerMapFlowCalls.mCreateCustomize = [](FEStateManager* parent, int handle, int fromCarLot,
                                                int fromGarageHub) -> FEStateManager* {
        return new FECustomizeStateManager(parent, unsigned(handle), fromCarLot != 0, fromGarageHub != 0);
    };
    FEMapStreamerCalls& s = gFEMapStreamerCalls;
    s.mDisableZoneSwitching = [](const char* reason) { TheTrackStreamer.DisableZoneSwitching(reason); };
    s.mEnableZoneSwitching = [] { TheTrackStreamer.EnableZoneSwitching(); };
    s.mMakeSpaceInPool = [](int bytes, void (*ready)(void*), void* param) {
        TheTrackStreamer.MakeSpaceInPool(bytes, ready, param, TrackStreamer::DEFRAG_COMPACT_DOWN);
    };
    s.mWaitForCurrentLoadingToComplete = [] { TheTrackStreamer.WaitForCurrentLoadingToComplete(); };
    s.mRefreshLoading = [] { TheTrackStreamer.RefreshLoading(); };
    s.mLoadTexture = [](u32 hash, void (*done)(void*), void* param, int) {
        if (!sCareerMapPackOpened) {
            sCareerMapPackOpened = eLoadStreamingTexturePack(kCareerMapBackingPack, nullptr, nullptr, 0);
            if (sCareerMapPackOpened) eWaitForStreamingTexturePackLoading(kCareerMapBackingPack);
        }
        eLoadStreamingTexture(&hash, 1, done, param, 0, -1);
    };
    return true;
}();

} // namespace
