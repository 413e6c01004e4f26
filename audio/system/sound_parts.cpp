// The cameras' notice, the menu sounds' hook and the small parts' statics.
#include "audio/system/sound_parts.h"

#include "audio/system/uqx_sound.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/presentation_calls.h"

NIS_RevManager* g_pNISRevMgr = nullptr;
void* SFXObj_Reverb::m_pFXEditPatch[SFXObj_Reverb::kPresets] = {};
int SndCamera::m_CurCamState = 0;
int SndCamera::NumPlayers = 0;
bVector3 SndCamera::m_CurCamPos[kMaxPlayers] = {};
bVector3 SndCamera::m_CurCamDir[kMaxPlayers] = {};
bVector3 SndCamera::m_v3WorldCarPos[kMaxPlayers] = {};
bVector3 SndCamera::m_v3WorldCarVel[kMaxPlayers] = {};
float SndCamera::m_WorldCarVel[kMaxPlayers] = {};
UqXCar* SndCamera::m_PLayerCars[kMaxPlayers] = {};

void SndCamera::Reset() {
    NumPlayers = 0;
    for (int p = 0; p < kMaxPlayers; ++p) {
        m_CurCamPos[p] = m_CurCamDir[p] = m_v3WorldCarPos[p] = m_v3WorldCarVel[p] = bVector3(0.0f, 0.0f, 0.0f);
        m_WorldCarVel[p] = 0.0f;
        m_PLayerCars[p] = nullptr;
    }
}

NIS_RevManager& NIS_RevManager::Get() {
    static NIS_RevManager sManager;
    return sManager;
}

// ---- The cameras' notice and the menu sounds' hook -------------------------------------

namespace {
unsigned sSndCamAction[2] = {};
} // namespace

void SetNewSndCamAction(unsigned action, int view) {
    if (view == 1 || view == 2) sSndCamAction[view - 1] = action;
}

unsigned GetSndCamAction(int view) { return view == 1 || view == 2 ? sSndCamAction[view - 1] : 0u; }

namespace {
const bool sHooksInstalled = [] {
    Sim::gAudioCalls.mSetNewSndCamAction = [](u32 action, int view) { SetNewSndCamAction(action, view); };
    Sim::gAudioCalls.mSetAudioModeFromMemoryCard = [](int mode) {
        return g_pUqXSound ? int(g_pUqXSound->SetAudioModeFromMemoryCard(eSndAudioMode(mode))) : mode;
    };
    Sim::gPresentationCalls.mFESoundControl = [](bool on, const char* package) { FESoundControl(on, package); };
    Sim::gPresentationCalls.mPlayUISound = [](int sound) {
        if (g_pUqXSound) g_pUqXSound->PlayUISoundFX(sound);
    };
    return true;
}();
} // namespace
