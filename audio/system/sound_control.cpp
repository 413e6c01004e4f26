// The sound control states: situations that must quiet or stop sound switch a
// numbered state; the active states give a mask of sound groups that pauses
// stream channels and feeds the mixer, and some of them pause audio's step.
#include "audio/system/uqx_sound.h"

#include "messages/message_kinds.h"
#include "messages/message_ports.h"

#include <cstring>

u32 g_ActiveCtlStates = 0;
u32 g_PrevActiveCtlStates = 0;
u32 g_ActiveSFXStates = 0;
u32 g_PrevActiveSFXStates = 0;
u8 RUN_SOUND_STATE = 1;

const u32 g_CtlStateActions[kSndCtlStates] = {
    0xFFFFFFFFu, 0x3Fu,  0x00u,  0x1Cu,  0xB8u,   0xBCu,        0x478u,      0x100u,
    0x200u,      0x32u,  0x38u,  0x3Fu,  0x01u,   0x7Fu,        0x38u,       0x00u,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0x38u, 0x838u, 0x107Fu, 0xB8u, 0x7Cu, 0x2000u,
};

namespace {
// Control states 0, 1, 3, 4, 5, 11, 14, 16 and 17.
constexpr u32 kPausingStates = 0x3483Bu;
constexpr const char* kDemoSplashPackage = "DEMO_SPLASH.fng";

// Sound-group bits that pause stream channels: bit 0 channel 1, bit 1
// channels 0 and 3, bit 2 channel 2.
void ApplyStreamPause(UqXS_StreamManager& streams, int bit, bool pause) {
    static constexpr int kChannels[3][2] = {{1, -1}, {0, 3}, {2, -1}};
    for (int channel : kChannels[bit]) {
        if (channel < 0) continue;
        UqXS_StreamChannel* c = streams.GetStreamChannel(channel);
        if (!c) continue;
        if (pause) c->Pause();
        else c->Resume();
    }
}
} // namespace

void SoundPause(bool, int) {}

void SetSoundControlState(bool on, int state, const char*) {
    if (!RUN_SOUND_STATE || !g_pUqXSound || !IsSoundEnabled) return;
    // A state number comes from scripts and data: one outside the table
    // would set a bit no row answers, or shift past the mask's width.
    if (state < 0 || state >= kSndCtlStates) return;
    const u32 bit = 1u << state;
    if (((g_ActiveCtlStates & bit) != 0) == on) return;
    g_PrevActiveCtlStates = g_ActiveCtlStates;
    g_PrevActiveSFXStates = g_ActiveSFXStates;
    if (on) g_ActiveCtlStates |= bit;
    else g_ActiveCtlStates &= ~bit;
    u32 groups = 0;
    for (int s = 0; s < kSndCtlStates; ++s)
        if (g_ActiveCtlStates & (1u << s)) groups |= g_CtlStateActions[s];
    g_ActiveSFXStates = groups;
    UqXS_StreamManager* streams = g_pUqXSound->GetStreamManager();
    if (!streams) return;
    // Bits 3 to 13 are the mixer's alone.
    const u32 changed = g_ActiveSFXStates ^ g_PrevActiveSFXStates;
    for (int b = 0; b < 3; ++b)
        if (changed & (1u << b)) ApplyStreamPause(*streams, b, (g_ActiveSFXStates >> b) & 1u);
}

bool IsSoundControlStateOn(int state) {
    return state >= 0 && state < kSndCtlStates && (g_ActiveCtlStates >> state) & 1u;
}

void ClearSoundControlStates() { g_ActiveCtlStates = g_PrevActiveCtlStates = g_ActiveSFXStates = g_PrevActiveSFXStates = 0; }

bool g_UqXIsPaused() { return (g_ActiveCtlStates & kPausingStates) != 0; }

void FESoundControl(bool on, const char* packageName) {
    if (!g_pUqXSound || !packageName || std::strcmp(packageName, kDemoSplashPackage) != 0) return;
    MControlWayscore(on, 0, 0, 0).Send(Verude::kPortDemoSplash);
}
