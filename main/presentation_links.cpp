// The scripts' presentation calls wired to the subsystems that answer them:
// sound control states and the sound switch, the particle effects, track
// zone switching and the point-of-view cameras (the player's saved camera
// comes from save_links.cpp). The cinematics, the camera manager and the
// visual treatment are not built yet: their entries stay empty and the
// tables fall back as they say.
#include "audio/game_audio.h"
#include "main/flow/race_starter.h"
#include "render/effects/emitter_system.h"
#include "render/effects/visual_treatment.h"
#include "script/api/presentation_events.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "world/track/track_streamer.h"

namespace {

const bool sPresentationLinksInstalled = [] {
    Sim::PresentationCalls& c = Sim::gPresentationCalls;
    c.mSetSoundControlState = &SetSoundControlState;
    c.mIsSoundEnabled = [] { return IsSoundEnabled != 0; };
    c.mKillAllEffects = [] { gEmitterSystem.KillEverything(); };
    c.mEnableZoneSwitching = [] { TheTrackStreamer.EnableZoneSwitching(); };
    c.mDisableZoneSwitching = [](const char* reason) { TheTrackStreamer.DisableZoneSwitching(reason); };
    c.mPlayerCameraFromPOVType = &GetPlayerCameraFromPOVType;
    c.mTriggerPulse = [](float seconds) {
        if (IVisualTreatment* vt = IVisualTreatment::Get()) vt->TriggerPulse(seconds);
    };
    // The lost-route message: once, in the first placement, at the middle priority.
    c.mGpsLost = [](bool reconnecting) {
        const IPlayer* first = IPlayer::First(PLAYER_LOCAL);
        if (first == nullptr) return;
        constexpr unsigned kLostRouteScript = 0x5230FAF6;
        ScriptApi::FireEvent<ScriptApi::EFlasherGeneric>(
            first->GetSettingsIndex(),
            reconnecting ? "HUD_GPS_CONNECTION_LOST_RECONNECTING" : "HUD_GPS_CONNECTION_LOST", 0u, kLostRouteScript,
            1, 1, 2);
    };
    return true;
}();

} // namespace
