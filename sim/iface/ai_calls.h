// The calls the simulation core makes into the AI drivers once a tick.
// Installed by the AI from statics in its files; an entry left empty is skipped.
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct AICalls {
    void (*mTrackAITargets)() = nullptr;   // AITarget::TrackAll
    void (*mFetchPlayerInput)() = nullptr; // IInputPlayer::FetchInput on every input player
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit AICalls gAICalls;

} // namespace Sim
