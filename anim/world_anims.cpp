// The animation calls of the simulation's frame updates: the world prop
// animation trees; no crowd is loaded yet.
#include "anim/world_anims.h"

#include "anim/worldanim/world_anim.h"

#include "sim/iface/anim_calls.h"

CrowdManager TheCrowdManager;

void UpdateWorldAnims(float dt) { UpdateWorldAnimTrees(dt); }
void CrowdManager::UpdateCamera(float) {}

namespace {
const bool sInstalled = [] {
    Sim::gAnimCalls.mUpdateWorldAnims = &UpdateWorldAnims;
    Sim::gAnimCalls.mUpdateCrowds = [](float time) { TheCrowdManager.UpdateCamera(time); };
    return true;
}();
} // namespace
