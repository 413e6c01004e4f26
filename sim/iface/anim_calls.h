// The calls the simulation core makes into animation once a frame.
// Installed by animation from statics in its files; an entry left empty is skipped.
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct AnimCalls {
    void (*mUpdateWorldAnims)(float time) = nullptr; // UpdateWorldAnims
    void (*mUpdateCrowds)(float time) = nullptr;     // CrowdManager::UpdateCamera on TheCrowdManager
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit AnimCalls gAnimCalls;

} // namespace Sim
