// The renderer's view of the program above it: the game flow, the main loop's
// clocks and video mode, the front end's screens, and for stream packs the
// resource service and the track streamer's pool.
#include "ai/gps.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/manager/gmanager.h"
#include "fe/ui/wii_home_menu.h"
#include "fe/ui/wii_strap_screen.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/real_time.h"
#include "foundation/math/bmath.h"
#include "render/assets/stream_pack.h"
#include "render/effects/rain.h"
#include "render/effects/emitter_system.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "platform/os_report.h"
#include "platform/os_time.h"
#include "render/shading/light_flare.h"
#include "render/shading/scene_lights.h"
#include "world/collision/collision_mgr.h"
#include "world/track/track_streamer.h"
#include "world/track/visible_sections.h"

namespace {

constexpr int kStreamPackRegionType = 6; // a plain bundle, in the pool the pack asks for

const bool sRenderLinksInstalled = [] {
    RenderHooks& h = gRenderHooks;
    h.mGameFlowState = [] { return static_cast<int>(TheGameFlowManager.GetState()); };
    h.mVideoMode = &GetVideoMode;
    h.mFrameLoopCounter = [] { return RealLoopCounter; };
    h.mWallClockTimer = [] { return static_cast<unsigned>(RealTimer.GetPackedTime()); };
    h.mWorldTimer = [] { return static_cast<unsigned>(WorldTimer.GetPackedTime()); };
    Gps::fWallClockFrameTime = [] { return RealTimeElapsed; };
    h.mStrapScreenUp = [] { return WiiStrapScreen::mObj != nullptr && WiiStrapScreen::mObj->mShowing; };
    h.mRenderFrontEnd = [] {
        if (FEManager::mInstance) FEManager::mInstance->Render();
    };
    h.mHomeMenuExists = [] { return WiiHomeMenu::mObj != nullptr; };
    h.mRenderHomeMenu = [] { WiiHomeMenu::mObj->Render(); };
    h.mRenderStrapScreen = [] { WiiStrapScreen::mObj->RenderBootNotice(); };
    WiiStrapScreen::Calls& strap = WiiStrapScreen::sCalls;
    strap.mMilliseconds = [] { return int(OSGetTime() / OSMillisecondsToTicks(1)); };
    strap.mWide = &eIsWidescreen;
    strap.mLines = [] { return int(eGetRenderMode().efbHeight); };
    strap.mReport = [](const char* text) { OSReport("strap notice: %s\n", text); };
    // The emitter system's world-effect refresh ends with gameplay's own effects.
    gEmitterSystemHooks.mRefreshGameplayEffects = [] {
        if (GManager::mObj) GManager::mObj->RefreshWorldParticleEffects();
    };

    // Stream packs: delayed callbacks and servicing from the game flow, movable
    // entry blocks in the track streamer's pool.
    StreamPackHooks& s = gStreamPackHooks;
    s.mSetDelayedResourceCallback = [](eStreamPackCallback fn, void* param) { SetDelayedResourceCallback(fn, param, false); };
    s.mServiceResourceLoading = &ServiceResourceLoading;
    s.mSetUserMemoryIsDefragmentable = [](void* block, void (*move)(void*, void*, int)) {
        TheTrackStreamer.SetUserMemoryIsDefragmentable(block, move);
    };
    s.mSetUserMemoryIsLoaded = [](void* block) { TheTrackStreamer.SetUserMemoryIsLoaded(block); };
    // A pack's resource region is a resource file over its bytes of the pack's file.
    s.mCreateResourceRegion = [](const char* fileName, u32 offset, u32 size, int allocFlags, const char* label,
                                 eStreamPackCallback done, void* param) -> void* {
        ResourceFile* file = CreateResourceFileRegion(fileName, kStreamPackRegionType, 0, offset, size);
        file->SetAllocationParams(allocFlags, label);
        file->BeginLoading(done, param);
        return file;
    };
    s.mUnloadResourceRegion = [](void* file) { UnloadResourceFile(static_cast<ResourceFile*>(file)); };
    s.mResourceRegionBuffer = [](void* file) { return static_cast<ResourceFile*>(file)->GetBuffer(); };

    // A section's light pack is noted in its visible-section record (slot 3, the lights).
    LightPackSectionHooks& l = gLightPackSectionHooks;
    l.mAttach = [](int section, eLightPackHeader* pack) {
        if (VisibleSectionUserInfo* info = TheVisibleSectionManager.AllocateUserInfo(section)) info->mSlots[2] = pack;
    };
    l.mDetach = [](int section) {
        if (VisibleSectionUserInfo* info = TheVisibleSectionManager.GetUserInfo(section)) info->mSlots[2] = nullptr;
        TheVisibleSectionManager.UnallocateUserInfo(section);
    };

    // A section's flare pack is noted in its visible-section record (slot 2,
    // the light flares); the world flares are those of the sections visible
    // from the drivable section under the camera.
    LightFlareHooks& f = gLightFlareHooks;
    f.mAttach = [](int section, eLightFlarePackHeader* pack) {
        if (VisibleSectionUserInfo* info = TheVisibleSectionManager.AllocateUserInfo(section)) info->mSlots[1] = pack;
    };
    f.mDetach = [](int section) {
        if (VisibleSectionUserInfo* info = TheVisibleSectionManager.GetUserInfo(section)) info->mSlots[1] = nullptr;
        TheVisibleSectionManager.UnallocateUserInfo(section);
    };
    f.mVisibleSections = [](float x, float y, const s16** sections) {
        const bVector3 at(x, y, -999.0f);
        DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&at);
        if (!d) return 0;
        *sections = d->GetVisibleSections();
        return int(d->mNumVisibleSections);
    };
    f.mSectionPack = [](int section) {
        const VisibleSectionUserInfo* info = TheVisibleSectionManager.GetUserInfo(section);
        return info ? static_cast<eLightFlarePackHeader*>(info->mSlots[1]) : nullptr;
    };
    f.mWorldHeight = [](const bVector3& p, float* height) {
        return WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(UMath::Vector3{p.x, p.y, p.z}, *height, nullptr);
    };
    // Rain records start each world's clock from the simulation's generator,
    // which the input log records, so a replay starts at the same time.
    gRainHooks.mRandom = [](int range) { return bRandom(range); };
    gRainHooks.mSetWorldClockSeconds = [](float seconds) { AccumulatedWorldTimeSeconds = seconds; };
    gRainHooks.mWorldTimeElapsed = [] { return WorldTimeElapsed; };
    return true;
}();

} // namespace
