// Animation's view of the program around it: the renderer's frame number for
// the once-a-frame pose, the world's ground under a cinematic's origin and the
// track's position markers for the moment-scene choice.
#include "anim/anim_ctrl.h"
#include "anim/anim_driver_manager.h"
#include "anim/anim_player.h"
#include "anim/anim_chooser.h"
#include "anim/nis_activity.h"
#include "anim/nis_listener.h"
#include "anim/scenegraph/space_node.h"
#include "audio/game_audio.h"
#include "audio/nis_sound.h"
#include "camera/ice/ice_manager.h"
#include "gameplay/career/kerbline_game.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/real_time.h"
#include "platform/os_time.h"
#include "render/effects/emitter_system.h"
#include "render/engine/view.h"
#include "render/engine/render_hooks.h"
#include "render/engine/screen_effects.h"
#include "render/nis_look.h"
#include "cars/loading/car_loader.h"
#include "main/flow/resource_file.h"
#include "main/main_loop.h"
#include "main/nis_race_links.h"
#include "world/track/track_streamer.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/skeleton/anim_skeleton.h"
#include "render/engine/display.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/world_collider.h"
#include "world/collision/world_math.h"
#include "world/track/track_data.h"
#include "world/world_object.h"

namespace {

// The closest road face under the point, else a segment 4,000 m up into the world.
bool WorldHeight(const float point[3], float& height, float normal[3]) {
    const UMath::Vector3 p{point[0], point[1], point[2]};
    WWorldPos pos(0.025f);
    if (pos.FindClosestFace(p, true) && pos.OnValidFace()) {
        UMath::Vector3 n;
        pos.UNormal(&n);
        height = WWorldMath::GetPlaneY(n, pos.GetFace().fPt0, p);
        normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
        return true;
    }
    const UMath::Vector4 segment[2] = {{p.x, p.y, p.z, 1.0f}, {p.x, p.y + 4000.0f, p.z, 1.0f}};
    WCollisionMgr::WorldCollisionInfo info;
    if (!WCollisionMgr(0, 3).CheckHitWorld(segment, info, 1) || info.fType != WCollisionMgr::WorldCollisionInfo::kFace)
        return false;
    height = info.fCollidePt.y;
    normal[0] = -info.fNormal.x, normal[1] = -info.fNormal.y, normal[2] = -info.fNormal.z;
    return true;
}

// The marker walk's visitor and context, for the one walk in progress (main thread).
void (*sVisit)(const AnimTrackMarkerView&, void*) = nullptr;
void* sVisitContext = nullptr;

// The loaded marker records carry no scenery-group list, so every marker takes part.
void WalkTrackMarkers(void (*visit)(const AnimTrackMarkerView&, void*), void* context) {
    sVisit = visit;
    sVisitContext = context;
    ForEachTrackPositionMarker(
        [](TrackPositionMarker* m, u32) {
            sVisit(AnimTrackMarkerView{m->mNameHash, CAnimMarker{m->mPosition, m->mHeading}, true}, sVisitContext);
            return true;
        },
        0);
}

// Scene files: resource files of type 5 read into the player's block.
void* LoadSceneFile(const char* name, void* buffer, int size, void (*done)(void*), void* param) {
    ResourceFile* file = CreateResourceFile(name, 5, 0, 0, size);
    if (!file) return nullptr;
    file->SetBuffer(buffer);
    file->SetAllocationParams(0x2040, name);
    file->BeginLoading(done, param);
    return file;
}

const bool sAnimLinksInstalled = [] {
    gAnimLoaderHooks.mLoadFile = &LoadSceneFile;
    gAnimLoaderHooks.mUnloadFile = [](void* file) { UnloadResourceFile(static_cast<ResourceFile*>(file)); };
    gAnimLoaderHooks.mWaitForStreaming = [] {
        TheTrackStreamer.RefreshLoading();
        while (TheTrackStreamer.IsLoadingInProgress()) MiniMainLoop();
    };
    gAnimLoaderHooks.mAllocStreaming = [](int size) {
        TheTrackStreamer.MakeSpaceInPool(size, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
        return TheTrackStreamer.AllocateUserMemory(size, "NISMemory", 0);
    };
    gAnimLoaderHooks.mFreeStreaming = [](void* p) { TheTrackStreamer.FreeUserMemory(p); };
    gAnimLoaderHooks.mCarLoaderPool = [](int size) { return TheCarLoader.MakeSpaceInPool(size) ? CarLoaderMemoryPoolNumber : -1; };
    gAnimLoaderHooks.mEnableZoneSwitching = [] { TheTrackStreamer.EnableZoneSwitching(); };
    gAnimLoaderHooks.mServiceDrivers = [](float dt) {
        CAnimDriverManager::Service(dt);
        UpdateCopDoorPositions(dt);
    };
    // The race-start scene goes on after its cinematic as the global scene (its
    // flag girl at the start) until her clips are over: stepped with the render connections.
    gRenderHooks.mUpdateAnimTime = &CAnimPlayer::UpdateTime;
    gAnimTrackMarkers = &WalkTrackMarkers;
    gAnimFrameCounter = [] { return eFrameCounter; };
    gAnimWorldHeight = &WorldHeight;

    // The cinematic runtime's globals. Entries whose owner is not built yet
    // (weather, the driver's pixelation, road noise) stay empty.
    NISRuntimeHooks& nis = gNISRuntimeHooks;
    nis.mWallClock = [] { return RealTimer.GetSeconds(); };
    // The scene steps on the wall clock the input log records, not the host's
    // ticker, so a capture replays the cinematic in step.
    nis.mTicker = [] { return unsigned(OSMicrosecondsToTicks(s64(RealTimer.GetPackedTime()) * 250)); };
    nis.mStreamerIdle = [] { return !TheTrackStreamer.IsLoadingInProgress(); };
    nis.mCarLoaderBusy = [] { return TheCarLoader.IsLoadingInProgress(); };
    nis.mGetMaxTicksPerTimestep = [] { return MaxTicksPerTimestep; };
    nis.mSetMaxTicksPerTimestep = [](float ticks) { MaxTicksPerTimestep = ticks; };
    nis.mChangePrecullerCounter = [](int delta) { DisablePrecullerCounter += delta; };
    nis.mEmittersStartNIS = &EmitterSystem_OnStartNIS;
    nis.mEmittersEndNIS = &EmitterSystem_OnEndNis;
    nis.mInitTopologyAndSceneryGroups = [] { InitTopologyAndSceneryGroups(); };
    nis.mSetFullRiredMode = [](bool on) { Tweak_FullRiredMode = on; };
    // The renderer's cinematic look, which the scene's events also write.
    nis.mGetPrecipitation = [] { return PrecipitationEnable; };
    nis.mSetPrecipitation = [](int enable) { PrecipitationEnable = enable; };
    nis.mSetNISLight = [](bool on) { gTWEAKER_NISLightEnabled = on; };
    nis.mSetPixelation = [](bool on) { FacePixelation::mPixelationOn = on; };
    nis.mSetFramesToSkip = [](int frames) { gFramesToSkip = frames; };
    nis.mSoundPause = [](bool pause, int reason) {
        // A cinematic with its own audio ends by letting sound go (reason 9):
        // its cut-scene stream ends with it.
        if (!pause && reason == 9) NISSoundFinished();
        SoundPause(pause, reason);
    };
    nis.mSetSoundState = [](bool on, int state, const char* name) { SetSoundControlState(on, state, name); };
    nis.mQueueStream = [](u32 stream, int track) { QueueNISStream(stream, track, &NISActivity::NISStreamTimeCallback); };
    nis.mIsStreamQueued = &IsNISStreamQueued;
    nis.mPlaySound = &PlayNIS;
    nis.mButtonThrough = &QueueNISButtonThrough;
    nis.mRevOpen = [](u32 stream) { NIS_RevManager::Get().OpenNISRevData(stream); };
    nis.mRevStart = [] { NIS_RevManager::Get().StartNISReving(); };
    nis.mRevStart321 = [] { NIS_RevManager::Get().Start321Reving(); };

    // The world's frame service lets a cinematic load and the scene nodes go.
    gWorldObjectHooks.ServiceCinematicLoads = [] {
        WatchCinematic();
        if (INIS* cinematic = UTL::Singleton<INIS>::Get()) cinematic->ServiceLoads();
        WatchCinematic();
    };
    gWorldObjectHooks.ServiceSpaceNodes = &ServiceSpaceNodes;

    // The hub's organising body and track type are not numbered yet: the
    // chooser sees the game-mode root without a current hub.
    gAnimChooserHooks.mGameModeRoot = [] { return GKerblineGame::Get() != nullptr; };
    gAnimChooserHooks.mCameraCount = [](u32 sceneHash) {
        ICESceneManager* scenes = TheICEManager.GetSceneManager();
        return scenes ? TheICEManager.GetNumberOfAvailableCameras(scenes->GetSceneContext(sceneHash), sceneHash) : 0;
    };
    gAnimChooserHooks.mCameraViolatesTopology = [](u32 sceneHash, int index) {
        return TheICEManager.IsNisCameraViolatingTopology(sceneHash, index);
    };
    return true;
}();

} // namespace
