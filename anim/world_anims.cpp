// The animation calls of the simulation's frame updates. No animation tree or
// crowd is loaded yet, so the updates have nothing to advance.
#include "anim/world_anims.h"

#include "sim/iface/anim_calls.h"

CrowdManager TheCrowdManager;

void UpdateWorldAnims(float) {}
void CrowdManager::UpdateCamera(float) {}

namespace {
const bool sInstalled = [] {
    Sim::gAnimCalls.mUpdateWorldAnims = &UpdateWorldAnims;
    Sim::gAnimCalls.mUpdateCrowds = [](float time) { TheCrowdManager.UpdateCamera(time); };
    return true;
}();
} // namespace
