// The calls the simulation core makes into animation once a frame, and the
// renderer's call for the cinematic scenes' effects of each view it draws.
// Installed by animation from statics in its files; an entry left empty is skipped.
#pragma once
#include "sim/iface/hook_call.h"

namespace Sim {

struct AnimCalls {
    void (*mUpdateWorldAnims)(float time) = nullptr; // UpdateWorldAnims
    void (*mUpdateCrowds)(float time) = nullptr;     // CrowdManager::UpdateCamera on TheCrowdManager
    // RenderAnimSceneEffects: the characters' shadows and flood-light pools,
    // after the world models of the view (an eView) with the same flags.
    void (*mRenderSceneEffects)(void* view, int flags) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit AnimCalls gAnimCalls;

} // namespace Sim
