// The front-end manager and its bundle flows wired to the game: the
// development settings it starts by, the game flow's state and unloads, the
// loading screen's off event, the wall-clock tick counter, pad wheels, sound
// control states, the resource files its bundle flows load, and gameplay's
// requests (EPause, the race's movie, the crash and spectator views); the
// controller-unplugged screen's controller needs and its pause; the general
// flows' quit, loading screen and career-intro setting.
#include "audio/game_audio.h"
#include "data/dal_manager.h"
#include "fe/ui/fe_bundle_flow.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/controller_unplugged.h"
#include "fe/ui/flows/strap_screen.h"
#include "foundation/base/name_hash.h"
#include "fe/ui/wii_home_menu.h"
#include "fe/ui/wii_strap_screen.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "gameplay/career/kerbline_game.h"
#include "input/controller_format.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "input/action_queue.h"
#include "main/platform/platform_startup.h"
#include "movie/movie_player.h"
#include "platform/ax/audio_device.h"
#include "platform/dvd.h"
#include "platform/pad/kpad.h"
#include "fe/ui/fe_state_manager.h"
#include "platform/gx/vi.h"
#include "platform/os_report.h"
#include "save/dal_demo_commands.h"
#include "save/player_settings.h"
#include "script/api/presentation_events.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "main/dev_settings.h"
#include "render/assets/stream_pack.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/real_time.h"
#include "script/api/presentation_events.h"
#include "world/track/track_streamer.h"

namespace {

constexpr const char* kStrapTexturePack = "GLOBAL\\DYNTEX.BIN";

const bool sFeManagerLinksInstalled = [] {
    FEManagerCalls& c = gFEManagerCalls;
    c.mSkipFE = [] { return SkipFE != 0; };
    gGaragePrefixForEnvMap = [] {
        return FEManager::mInstance ? FEManager::GetGaragePrefixFromType(FEManager::mInstance->GetGarageType()) : nullptr;
    };
    c.mGameFlowState = [] { return int(TheGameFlowManager.GetState()); };
    c.mUnloadFrontend = [] { TheGameFlowManager.UnloadFrontend(); };
    c.mUnloadTrack = [] { TheGameFlowManager.UnloadTrack(); };
    c.mLoadingScreenOff = [](int request) { ScriptApi::FireEvent<ScriptApi::ELoadingScreenOff>(request); };
    c.mRealTimer = [] { return RealTimer.GetPackedTime(); };
    c.mIsJoystickTypeWheel = &IsJoystickTypeWheel;
    c.mSetSoundControlState = &SetSoundControlState;
    c.mRequestCrashMode = [] {
        RequestCrashMode command;
        gTheDALManager.HandleCommand(&command, -1);
        return command.mAllowed;
    };
    c.mRequestSpectatorView = [] {
        RequestSpectatorView command;
        gTheDALManager.HandleCommand(&command, -1);
        return command.mAllowed;
    };

    // EPause(player, flag) asks for the pause menu; the race's movie plays
    // in the in-game movies flow, its name set first.
    Sim::gPresentationCalls.mPause = [](int player, bool flag) {
        if (FEManager::mInstance) FEManager::mInstance->OnPauseRequest(FEManager::kPauseMenu, flag, player);
    };
    Sim::gMomentEventCalls.mPlayRaceMovie = [](const char* name) {
        FEAnyMovieScreen::SetMovieName(name);
        if (FEManager::mInstance) FEManager::mInstance->OnPauseRequest(FEManager::kPauseMovies, true, 0);
    };

    // The Home-button menu's files, the console's language and sound states.
    WiiHomeMenuCalls& h = gWiiHomeMenuCalls;
    h.mFileSize = [](const char* name) { return bFileSize(name); };
    h.mLoadFile = [](const char* name, int* size) { return bGetFile(name, size, 0); };
    h.mFreeFile = &bFree;
    // A modal frame reads the remotes (the pad script's next frame; the game's
    // devices read nothing while the menu is open) and shows the menu.
    // The sound goes on through it at the last frame's step (the overlay's
    // tones; the game's own is held paused), as the main loop paces it.
    h.mModalFrame = [] {
        IOModule::GetIOModule()->Update();
        eDisplayModalFrame();
        PlatformAudioAdvance(RealTimeElapsedQuantized, 3600);
    };
    h.mSoundMemory = [](u32 size) {
        static void* sBlock = nullptr; // the menu's for the program's life: a tone plays on past it
        static u32 sSize = 0;
        if (!sBlock) sBlock = bMalloc(int(size), bMallocAlignFlags(32)), sSize = sBlock ? size : 0;
        return size <= sSize ? sBlock : nullptr;
    };
    h.mPointers = [](bool on) {
        for (s32 chan = 0; chan < WPAD_MAX_CONTROLLERS; ++chan) WPADControlDpd(chan, on ? WPAD_DPD_STD : WPAD_DPD_OFF);
    };
    h.mFlushInput = [] {
        for (ActionQueue* q : ActionQueue::GetList()) q->Flush();
    };
    h.mMoviePlaying = &MoviePlayer::IsMoviePlaying;
    h.mPauseMovie = [](bool pause) { pause ? MoviePlayer::Pause() : MoviePlayer::UnPause(); };
    h.mShutDownMovie = [] {
        MoviePlayer::Shutdown();
        FEStateManager::MovieComplete();
    };
    h.mDiscError = [] { return ValidDVDErrorState(DVDGetDriveStatus()) != 0; };
    h.mReport = [](const char* text) { OSReport("Home-button menu: %s; the menu stays off\n", text); };
    h.mLanguage = [] { return int(SCGetLanguage()); };
    h.mSetSoundControlState = &SetSoundControlState;
    h.mWide = &eIsWidescreen;

    // The front end's strap notice and its logo stream from the dynamic
    // textures' pack, open since the global load.
    gFEWiiStrapScreenCalls.mLoadStreamingTexture = [](const char* name, void (*done)()) {
        const u32 hash = bStringHash(name);
        eLoadStreamingTexture(&hash, 1, [](void* param) { reinterpret_cast<void (*)()>(param)(); },
                              reinterpret_cast<void*>(done), 0, -1);
    };
    gFEWiiStrapScreenCalls.mUnloadStreamingTexture = [](const char* name) {
        eWaitForStreamingTexturePackLoading(kStrapTexturePack);
        const u32 hash = bStringHash(name);
        eUnloadStreamingTexture(&hash, 1);
    };

    ControllerUnpluggedCalls& u = gControllerUnpluggedCalls;
    u.mRequiredFeatures = [](IPlayer* player) -> unsigned {
        const PlayerSettings* settings = player ? player->GetSettings() : nullptr;
        const u32 key = settings ? settings->GetControllerAttribs(PlayerSettings::kControllerKindDriving, false) : 0;
        return key ? Attrib::Gen::controller(key, 0).RequiredDeviceMask() : 0;
    };
    u.mPause = [](int player) { ScriptApi::FireEvent<ScriptApi::EPause>(player, false); };

    FEFlowCalls& f = gFEFlowCalls;
    f.mExitTheGame = [] { ExitTheGameFlag = 1; };
    f.mLoadingScreenOn = [](int request, int direction) {
        ScriptApi::FireEvent<ScriptApi::ELoadingScreenOn>(request, direction);
    };
    f.mSkipCareerIntro = [] { return SkipCareerIntro; };
    f.mShowStrapNotice = [] { return ShowStrapNotice; };

    FEBundleLoaderCalls& b = gFEBundleLoader;
    b.mMakeSpaceInPool = [](int size) {
        TheTrackStreamer.MakeSpaceInPool(size, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
    };
    b.mLoad = [](const char* name, int type, void (*done)(void*)) -> void* {
        if (type == FEBundleStateManager::kPoolFileType) {
            ResourceFile* f = CreateResourceFile(name, type, 0);
            if (!f) return nullptr;
            f->SetAllocationParams(FEBundleStateManager::kAllocationFlags, name);
            f->BeginLoading(done, nullptr);
            return f;
        }
        return LoadResourceFile(name, type, 0, done, nullptr);
    };
    b.mUnload = [](void* file) { UnloadResourceFile(static_cast<ResourceFile*>(file)); };
    return true;
}();

} // namespace
