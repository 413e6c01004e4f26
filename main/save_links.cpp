// What the saved records ask of the sound system and the display (the audio
// output mode through the audio system, the jukebox's playlist, the
// console's aspect through the renderer's latched setting), and what the
// scripts' presentation calls take of the first player's camera setting.
#include "audio/system/uqx_sound.h"
#include "audio/vibelist.h"
#include "fe/ui/fe_state_manager.h"
#include "render/engine/display.h"
#include "save/cardb/easter_eggs.h"
#include "save/save_game_calls.h"
#include "save/user_profile.h"
#include "sim/iface/presentation_calls.h"

namespace {

const bool sSaveLinksInstalled = [] {
    SaveSoundCalls& c = gSaveSoundCalls;
    c.mIsWidescreen = [] { return eIsWidescreen(); };
    c.mInitializeVibelist = &InitializeVibelist;
    // The jukebox's songs are the profile's: its song index is the song's bit.
    gVibelistCalls.mReadPlaylist = [](VibelistSong* out, int max) {
        UserProfile* profile = UserProfile::Get();
        if (profile == nullptr) return 0;
        int n = 0;
        for (const JukeboxEntry& e : profile->GetJukebox()) {
            if (n >= max) break;
            out[n++] = {e.mSongIndex, e.mSongKey, e.mPlayability};
        }
        return n;
    };
    // The platform default needs no driver; applying a mode does.
    c.mGetDefaultPlatformAudioMode = [] { return int(UqXSND8Wrapper::GetDefaultPlatformAudioMode()); };
    c.mSetAudioRenderMode = [](int mode) {
        return g_pUqXSound ? int(g_pUqXSound->SetAudioRenderMode(eSndAudioMode(mode))) : mode;
    };
    // The mode the wrapper holds afterwards is the one it accepted (its own
    // call answers the mode it had before).
    c.mSetAudioModeFromMemoryCard = [](int mode) {
        if (g_pUqXSound == nullptr || g_pUqXSound->GetWrapper() == nullptr) return mode;
        g_pUqXSound->SetAudioModeFromMemoryCard(eSndAudioMode(mode));
        return int(g_pUqXSound->GetWrapper()->GetAudioMode());
    };
    // The scripts' default-camera override keeps and restores the first
    // player's camera of the current race mode.
    Sim::PresentationCalls& p = Sim::gPresentationCalls;
    p.mGetPlayerCamera = [] {
        PlayerSettings* s = UserProfile::Get() ? UserProfile::Get()->GetPlayerSettings(0) : nullptr;
        return s ? int(s->GetCurrentCamera()) : 0;
    };
    p.mSetPlayerCamera = [](int camera) {
        if (PlayerSettings* s = UserProfile::Get() ? UserProfile::Get()->GetPlayerSettings(0) : nullptr)
            s->SetCurrentCamera(ePlayerSettingsCameras(camera));
    };
    p.mIsPlayerCameraSelectable = &IsPlayerCameraSelectable;
    InstallEasterEggCodeEntryCalls();
    // An activation reaches the flow that runs the code entry.
    EasterEggs::sOnEasterEggActivated = [](int item) {
        if (FEStateManager* root = FEStateManager::GetRoot()) root->OnEasterEggActivated(item);
    };
    return true;
}();

} // namespace
