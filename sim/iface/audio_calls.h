// The calls the simulation core makes into game audio once a frame.
// Installed by game audio from statics in its files; an entry left empty is skipped.
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct AudioCalls {
    void (*mUpdateSoundConns)(float time) = nullptr; // SoundConn::UpdateServices
    void (*mFireAudioWorldTest)() = nullptr;         // fires EAudioWorldTest on queue 0
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit AudioCalls gAudioCalls;

} // namespace Sim
