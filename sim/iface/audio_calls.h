// The calls the simulation core makes into game audio once a frame.
// Installed by game audio from statics in its files; an entry left empty is skipped.
#pragma once
#include "sim/iface/hook_call.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

namespace Sim {

struct AudioCalls {
    void (*mUpdateSoundConns)(float time) = nullptr; // SoundConn::UpdateServices
    void (*mFireAudioWorldTest)() = nullptr;         // fires EAudioWorldTest on queue 0
    // The damage (0 intact, 1 wrecked, not clamped) of the car-sound state
    // (UqX_CarState) of a car; nothing for a car without one.
    void (*mSetCarSoundDamage)(HSIMABLE car, float damage) = nullptr;
    // SetNewSndCamAction: the camera action (its name's key) a player view
    // (EVIEW_ID) switched to.
    void (*mSetNewSndCamAction)(u32 action, int view) = nullptr;
    // UqXSound::SetAudioModeFromMemoryCard: the audio mode (0 mono, 1
    // stereo) the saved-settings loader is to store for the mode it read;
    // the console's own setting wins. Empty (or without sound): keep it.
    int (*mSetAudioModeFromMemoryCard)(int mode) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit AudioCalls gAudioCalls;

} // namespace Sim
