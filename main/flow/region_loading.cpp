// Loading and unloading a race region: the region loader's sub-steps (in-game
// bundles, track bundle, in-game sound), the track loader, the world and the
// top activity, and leaving a race back to the front end or into the same region.
#include "main/flow/game_flow.h"

#include "audio/game_audio.h"
#include "audio/sound_banks.h"
#include "cars/loading/car_loader.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/loading_screen.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_home_menu.h"
#include "foundation/base/bmutex.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/bfile.h"
#include "foundation/files/memory_file_format.h"
#include "foundation/files/queued_file.h"
#include "foundation/joylog/joylog.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "foundation/syslib/file_system.h"
#include "main/dev_settings.h"
#include "main/flow/global_loading.h"
#include "main/flow/results_links.h"
#include "main/flow/race_starter.h"
#include "main/flow/resource_file.h"
#include "platform/os_report.h"
#include "render/effects/racing_line.h"
#include "render/effects/visual_treatment.h"
#include "sim/sim/sim_system.h"
#include "world/conn/world_conn.h"
#include "world/region_services.h"
#include "world/track/time_of_day.h"
#include "world/scenery/scenery.h"
#include "world/world_object.h"
#include "world/props/prop_spawner.h"
#include "world/world_startup.h"
#include "world/track/track_streamer.h"
#include "sim/events/hud_events.h"
#include "sim/iface/nis_event_calls.h"

#include <cstring>

RegionLoader TheRegionLoader;
TrackLoader TheTrackLoader;
void* InGameMemoryFile = nullptr;

namespace {
constexpr char kInGameMemoryFile[] = "Global\\InGameMemoryFile.bin";
constexpr int kTrackNameSize = 32; // the region loader's file-name buffers
constexpr int kNoPreculling = 7071;
constexpr const char kPlatformName[] = "REVOLUTION";
} // namespace

bool GetTODFilename(int timeOfDay, const char* name, char* out, int outSize) {
    if (outSize <= 0) return false;
    const bool fits = bStrLen(name) < outSize;
    bSafeStrCpy(out, name, outSize);
    if (!NeedsSeperateTODStreamingFile(kPlatformName)) return fits;
    const char* ext = bStrChr(name, '.');
    char* dot = bStrChr(out, '.');
    if (!ext || !dot) return fits;
    *dot = '\0';
    char built[256];
    bSNPrintf(built, int(sizeof built), "%s%s%s", out, GetTimeOfDaySuffix(eTimeOfDay(timeOfDay)), ext);
    bSafeStrCpy(out, built, outSize);
    return fits && bStrLen(built) < outSize;
}

// The track table comes with the global bundle: a track it cannot name is that file's fault.
constexpr const char* kTrackTableFile = "GLOBAL\\GLOBALB.LZC";

// A track file's pattern with its region left open, for messages written before a name exists.
void DescribeTrackPattern(const char* pattern, char* out, int outSize) {
    const char* at = strstr(pattern, "%s");
    if (!at) {
        bSafeStrCpy(out, pattern, outSize);
        return;
    }
    bSNPrintf(out, outSize, "%.*s<region>%s", int(at - pattern), pattern, at + 2);
}

void BuildTrackFilename(const char* pattern, char* out, int outSize) {
    const TrackInfo* info = TrackInfo::LoadedTrackInfo;
    char kind[64];
    DescribeTrackPattern(pattern, kind, int(sizeof kind));
    if (!info)
        OSPanic(__FILE__, __LINE__, "%s: the track table has no record of track %d, so its file %s cannot be named",
                kTrackTableFile, TheRaceParameters.mTrackNumber, kind);
    const int length = info->GetRegionNameLength();
    if (length < 0)
        OSPanic(__FILE__, __LINE__, "%s: track %d: its region name is not terminated within %u bytes, so its file %s "
                "cannot be named", kTrackTableFile, info->GetTrackNumber(), TrackInfo::kRegionNameMax, kind);
    // The name becomes part of a path: only letters, digits and '_' keep it a plain file name under TRACKS.
    for (int i = 0; i < length; ++i) {
        const char c = info->GetRegionName()[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            OSPanic(__FILE__, __LINE__, "%s: track %d: its region name \"%.*s\" holds '%c' (only letters, digits and '_' "
                    "name a file), so its file %s cannot be named", kTrackTableFile, info->GetTrackNumber(), length,
                    info->GetRegionName(), c, kind);
    }
    if (length == 0)
        OSPanic(__FILE__, __LINE__, "%s: track %d: its region name is empty, so its file %s cannot be named", kTrackTableFile,
                info->GetTrackNumber(), kind);
    char name[256];
    const int n = bSNPrintf(name, int(sizeof name), pattern, info->GetRegionName());
    if (n < 0 || n >= int(sizeof name) || !GetTODFilename(GetCurrentTimeOfDay(), name, out, outSize))
        OSPanic(__FILE__, __LINE__, "%s: track %d: the file name %s built with region \"%.*s\" exceeds %d characters",
                kTrackTableFile, info->GetTrackNumber(), kind, length, info->GetRegionName(), outSize - 1);
}

// Loading a region.

void BeginGameFlowLoadRegion(int) { TheRegionLoader.BeginLoading(); }

void RegionLoader::BeginLoading() {
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_REGION);
    TrackInfo::LoadedTrackInfo = TrackInfo::GetTrackInfo(TheRaceParameters.mTrackNumber);
    SetLeakDetector();
    CheckForHolesInMemory();

    const int size = GetQueuedFileSize(kInGameMemoryFile);
    if (size > 0) {
        InGameMemoryFile = bMalloc(size, 0x1040);
        QueuedFileParams params;
        params.mPriority = 0;
        AddQueuedFile(InGameMemoryFile, kInGameMemoryFile, 0, size, &LoadMemoryFileCallback, InGameMemoryFile, &params);
    }
    WWorld::Init();
    const bool split = IsRaceSplitScreen();
    ReconfigureMemory(split);
    TheCarLoader.SetLoadingMode(2, split);
    // The region's bundles load behind the race's loading screen; it stays
    // up until the race's countdown (or the front end) takes the last request down.
    ELoadingScreenOn::Fire(kLoadingRequestRegion, kLoadingDirectionRegion);

    mSubStep = 0;
    LoadHandler(this);

    char sky[32];
    bSNPrintf(sky, int(sizeof sky), "sdtrack%d", TheRaceParameters.mTrackNumber);
    SunAndSky::Set(sky);
    eSetVisualTreatmentTrack(sky);
    PrecullerMode = TheRaceParameters.mTrackNumber != kNoPreculling ? 1 : 0;
}

void RegionLoader::LoadHandler(void* self) {
    RegionLoader* r = static_cast<RegionLoader*>(self);
    ++r->mSubStep;
    TheGameFlowManager.ClearWaitingForCallback();
    TheGameFlowManager.SetWaitingForCallback("RegionLoader::LoadHandler", r->mSubStep);
    switch (r->mSubStep) {
    case 1:
        Localize::LoadLanguageResources(1, 0, 1, 0);
        r->mInGameA = CreateResourceFile("Global\\InGameA.bun", 3, 0);
        r->mInGameA->SetAllocationParams(0x2000, "Global\\InGameA.bun");
        r->mInGameA->BeginLoading(nullptr, nullptr);
        // Files complete in creation order: the callback runs once both bundles are in.
        r->mInGameB = CreateResourceFile("GLOBAL\\INGAMEB.LZC", 3, 9);
        r->mInGameB->BeginLoading(&LoadHandler, r);
        r->mInGameB->ChangeFilenameForHotChunking("GLOBAL\\INGAMEB.BUN");
        break;
    case 2: {
        char file[kTrackNameSize];
        BuildTrackFilename("TRACKS\\%s.BUN", file, int(sizeof file));
        // A race cannot start without its track bundle.
        if (!bFileExists(file)) OSPanic(__FILE__, __LINE__, "%s: the track bundle is missing", file);
        r->mTrack = CreateResourceFile(file, 4, 1);
        r->mTrack->BeginLoading(&LoadHandler, r);
        break;
    }
    case 3:
        LoadPrecullerBooBooScripts();
        LoadAemsInGame(&LoadHandler, r);
        break;
    case 4:
        LoadHandler(r);
        break;
    case 5:
        TheGameFlowManager.ClearWaitingForCallback();
        r->FinishedLoading();
        break;
    default:
        break;
    }
}

void RegionLoader::FinishedLoading() {
    char file[kTrackNameSize];
    BuildTrackFilename("TRACKS\\STREAM%s.BUN", file, int(sizeof file));
    TheTrackStreamer.InitRegion(file, IsRaceSplitScreen());
    TheGameFlowManager.SetSingleFunction(&BeginGameFlowLoadTrack, 0, "BeginGameFlowLoadTrack");
}

void BeginGameFlowLoadTrack(int) { TheTrackLoader.BeginLoading(); }

void TrackLoader::BeginLoading() {
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_TRACK);
    mSubStep = 0;
    TrackInfo::LoadedTrackInfo = TrackInfo::GetTrackInfo(TheRaceParameters.mTrackNumber);
    LoadHandler();
}

void TrackLoader::LoadHandler() {
    ++mSubStep; // 1
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_TRACK);
    ++mSubStep; // 2
    ++mSubStep; // 3
    TheGameFlowManager.ClearWaitingForCallback();
    TheGameFlowManager.SetSingleFunction(&BeginWorldLoad, 0, "BeginWorldLoad");
}

void TrackLoader::InitTopologyAndSceneryGroups() { ::InitTopologyAndSceneryGroups(); }
void TrackLoader::CloseTopologyAndSceneryGroups() { ::CloseTopologyAndSceneryGroups(); }

void BeginWorldLoad(int) {
    if (SkipFE) PopBootLoadingScreen("BeginWorldLoad");
    const eTimeOfDay timeOfDay = GetCurrentTimeOfDay();
    SunTrackLoader(timeOfDay); // the car shadows' light for the time of day
    OSReport("world load: time of day %s, %s sun\n", timeOfDay == eTOD_SUNSET ? "sunset" : "midday",
             GetCurrentSunInfo() ? (timeOfDay == eTOD_SUNSET ? "SUNSET" : "MIDDAY") : "no");
    TrackLoader::InitTopologyAndSceneryGroups();
    ResetBestLine(); // a new world's road heights are found afresh
    if (IVisualTreatment* look = IVisualTreatment::Get()) look->Reset(), look->mLookState = 0;
    WorldConn::InitServices();
    Props::RemoveExclusions(0xFFFF);
    DisableSoundUpdate = 0;
    new World();
    const char* activity = "QuickGame";
    if (!SkipFE && FEManager::mInstance && FEManager::mInstance->IsGameMode(0)) activity = "CareerGame";
    Sim::Init(UCrc32(stringhash32(activity)), false);
    // The cars stand on the grid from the simulation's first frame: the countdown starts with it.
    RaceStarter::BeginCountdown();
    if (Sim::GetNumCameras() == 2) Props::AddExclusions(1);
    TheGameFlowManager.SetSingleFunction(&WaitForSimulation, 0, "WaitForSimulation");
    if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->CancelLockout(1);
}

void WaitForSimulation(int) {
    if (Sim::GetState() <= 1) {
        TheGameFlowManager.SetSingleFunction(&WaitForSimulation, 0, "WaitForSimulation");
        return;
    }
    TheGameFlowManager.SetSingleFunction(&FinishedGameLoading, 0, "FinishedGameLoading");
}

void FinishedGameLoading(int) {
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    while (TheCarLoader.IsLoadingInProgress()) {
        bThreadYield(8);
        ServiceResourceLoading();
    }
    if (InGameMemoryFile) {
        RemoveMemoryFile(InGameMemoryFile);
        bFree(InGameMemoryFile);
        InGameMemoryFile = nullptr;
    }
    TheCarLoader.DefragmentPool();
    TheDemoDiscManager.ResumePlayTimer();
    for (int i = 0; i < IHud::kMaxHuds; ++i)
        if (IHud* hud = IHud::Get(i)) hud->JoyEnable();
}

// Leaving a race.

void TrackLoader::Unload() {
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_TRACK);
    Sim::Shutdown();
    delete pCurrentWorld;
    TheCarLoader.UnloadEverything();
    CloseTopologyAndSceneryGroups();
    if (g_pUqXSound) g_pUqXSound->CloseSound();
    WorldConn::RestoreServices();
    TheSlotPoolManager.CleanupExpandedSlotPools();
    bWaitUntilAsyncDone(nullptr);
    if (!SkipFEForever) SkipFE = 0;
    bDefaultSeed = Joylog::AddOrGetData(static_cast<unsigned>(bDefaultSeed), 32, JOYLOG_CHANNEL_RANDOM);
}

void RegionLoader::Unload() {
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_REGION);
    TheTrackStreamer.CloseRegion();
    WWorld::Close();
    UnloadAemsInGame();
    UnloadResourceFile(mTrack);
    UnloadResourceFile(mInGameB);
    UnloadResourceFile(mInGameA);
    mTrack = mInGameB = mInGameA = nullptr;
    TheTrackStreamer.MakeSpaceInPool(1, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
    Localize::LoadLanguageResources(1, 0, 0, 0);
    TrackInfo::LoadedTrackInfo = TrackInfo::GetTrackInfo(0);
    TheSlotPoolManager.CleanupExpandedSlotPools();
    bFileFlushCachedFiles();
    if (IVisualTreatment* look = IVisualTreatment::Get()) {
        look->Reset();
        look->mLookState = 2; // no gameplay look until a world loads
        look->DeInitLightStreaks();
    }
}

void BeginGameFlowUnloadTrack(int next) {
    TheTrackLoader.Unload();
    TheRegionLoader.Unload();
    if (next == 0) TheGameFlowManager.LoadFrontend();
    else if (next == 1) TheGameFlowManager.LoadTrack();
}

void UnloadRegionsForExit() {
    GameFlowState s = TheGameFlowManager.GetState();
    if (s == GAMEFLOW_STATE_RACING) {
        // A race without a results screen keeps its standings before its status goes.
        ShowStandingsIfNoResults();
        BeginGameFlowUnloadTrack(2);
        // The unload closed the cached read handles without waiting; an
        // operation queued behind those closes returns once they are done, so
        // that none completes while the program's statics are destroyed.
        FILESYS_existssync(kInGameMemoryFile, kFileReadPriority);
        OSReport("game flow: race region unloaded\n");
    }
}

// Scenery groups.

void EnableBarrierSceneryGroup(const char* name, bool flag) { EnableSceneryGroup(bStringHash(name), flag); }
void InitTopologyAndSceneryGroups() { EnableBarrierSceneryGroup("SCENERY_GROUP_DOOR", false); }
void CloseTopologyAndSceneryGroups() { DisableAllSceneryGroups(0); }
namespace {
// A cinematic's event puts a barrier group in by name.
const bool sNISGroupsInstalled = (Sim::gNISEventCalls.mEnableBarrierSceneryGroup = &EnableBarrierSceneryGroup, true);
}
