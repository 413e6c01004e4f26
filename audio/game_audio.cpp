// The sound switches and the audio system singleton.
#include "audio/game_audio.h"

#include "foundation/base/setting_registry.h"

int IsSoundEnabled = 1;
int IsAudioStreamingEnabled = 1;
int IsSpeechEnabled = 1;
int IsNISAudioEnabled = 1;
static SettingRegistration sSoundSettings[] = {
    {"IsSoundEnabled", IsSoundEnabled, 0, 1},
    {"IsAudioStreamingEnabled", IsAudioStreamingEnabled, 0, 1},
    {"IsSpeechEnabled", IsSpeechEnabled, 0, 1},
    {"IsNISAudioEnabled", IsNISAudioEnabled, 0, 1},
};
int DisableSoundUpdate = 0;

UqXSound* g_pUqXSound = nullptr;

namespace {
UqXSound sAudioSystem;
bool sAEMSMgr = false;
} // namespace

void UqXSound::Update(float dt) {
    if (!IsSoundEnabled || dt < 0.0f || DisableSoundUpdate) return;
    ++mUpdates;
    mLastStep = dt;
}

void InitAEMSMgr() { sAEMSMgr = true; }
bool IsAEMSMgrInitialized() { return sAEMSMgr; }

void InitializeSoundDriver() {
    if (!g_pUqXSound) g_pUqXSound = &sAudioSystem;
}
