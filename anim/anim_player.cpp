// The scene directory, markers, anim player table, origin and car-pose replay
// switches, in fixed tables.
#include "anim/anim_player.h"

#include <cmath>
#include <cstring>

bool Tweak_EnableNISMomements = true;
bool AnimCfg_DisableAnimations = false;

namespace {

const char* sScenes[AnimDirectory::kMaxScenes] = {};
int sSceneCount = 0;

struct MarkerEntry {
    u32 mSceneHash;
    CAnimMarker mMarker;
};
MarkerEntry sMarkers[CAnimCandidateData::kMaxMarkers] = {};
int sMarkerCount = 0;

CAnimScene* sAnimScenes[CAnimPlayer::kMaxScenes] = {};
CAnimScene* sGlobalAnim = nullptr;
bool sFlagGirlLoop = false;


bool sReplayPlaying = false;
bool sReplayRecording = false;

} // namespace

bool AnimDirectory::DoesNISExist(const char* name) {
    if (name == nullptr) return false;
    for (int i = 0; i < sSceneCount; ++i)
        if (std::strcmp(sScenes[i], name) == 0) return true;
    return false;
}

bool AnimDirectory::AddScene(const char* name) {
    if (name == nullptr || sSceneCount >= kMaxScenes) return false;
    sScenes[sSceneCount++] = name;
    return true;
}

void AnimDirectory::Clear() { sSceneCount = 0; }

CAnimMarker* CAnimCandidateData::GetClosestMarker(u32 sceneHash, const bVector3& origin, int& index, float& score,
                                                  u16 heading) {
    CAnimMarker* best = nullptr;
    for (int i = 0; i < sMarkerCount; ++i) {
        if (sMarkers[i].mSceneHash != sceneHash) continue;
        const CAnimMarker& m = sMarkers[i].mMarker;
        const float dx = m.mPosition.x - origin.x, dy = m.mPosition.y - origin.y, dz = m.mPosition.z - origin.z;
        // The shorter way round, in turns.
        const u16 diff = static_cast<u16>(m.mHeading - heading);
        const float turns = float(diff < 0x8000 ? diff : 0x10000 - diff) / 65536.0f;
        const float s = std::sqrt(dx * dx + dy * dy + dz * dz) + 25.0f * turns;
        if (best == nullptr || s < score) {
            best = &sMarkers[i].mMarker;
            score = s;
            index = i;
        }
    }
    return best;
}

bool CAnimCandidateData::AddMarker(u32 sceneHash, const CAnimMarker& marker) {
    if (sMarkerCount >= kMaxMarkers) return false;
    sMarkers[sMarkerCount++] = MarkerEntry{sceneHash, marker};
    return true;
}

void CAnimCandidateData::Clear() { sMarkerCount = 0; }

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


void AnimCarReplay::StopPlayback() { sReplayPlaying = false; }
void AnimCarReplay::StopRecording() { sReplayRecording = false; }
void AnimCarReplay::StartPlayback() { sReplayPlaying = true; }
bool AnimCarReplay::IsPlaying() { return sReplayPlaying; }
bool AnimCarReplay::IsRecording() { return sReplayRecording; }
