// The anim player table and the animation switches, in fixed tables.
#include "anim/anim_player.h"

#include <cmath>
#include <cstring>

bool Tweak_EnableNISMomements = true;
bool AnimCfg_DisableAnimations = false;

namespace {

CAnimScene* sAnimScenes[CAnimPlayer::kMaxScenes] = {};
CAnimScene* sGlobalAnim = nullptr;
bool sFlagGirlLoop = false;

} // namespace

void CAnimPlayer::ResetGlobalAnims() {
    sGlobalAnim = nullptr;
    sFlagGirlLoop = false;
}
void CAnimPlayer::SetGlobalAnim(CAnimScene* scene) { sGlobalAnim = scene; }
CAnimScene* CAnimPlayer::GetGlobalAnim() { return sGlobalAnim; }
void CAnimPlayer::SetFlagGirlLoop() { sFlagGirlLoop = true; }
bool CAnimPlayer::IsFlagGirlLooping() { return sFlagGirlLoop; }

CAnimScene* CAnimPlayer::FindAnimScene(int id) {
    if (id == 0) return nullptr;
    for (CAnimScene* s : sAnimScenes)
        if (s != nullptr && s->mID == id) return s;
    return nullptr;
}

bool CAnimPlayer::AddAnimScene(CAnimScene* scene) {
    for (CAnimScene*& s : sAnimScenes)
        if (s == nullptr) {
            s = scene;
            return true;
        }
    return false;
}

void CAnimPlayer::Stop(int id, bool) {
    for (CAnimScene*& s : sAnimScenes)
        if (s != nullptr && s->mID == id) s = nullptr;
}

void CAnimPlayer::Unload(u32) {}

void CAnimPlayer::Clear() {
    for (CAnimScene*& s : sAnimScenes) s = nullptr;
    ResetGlobalAnims();
}
