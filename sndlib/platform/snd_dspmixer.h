// The mix levels the library wants for each hardware voice, turned into
// voice-block levels and ramp steps at every 100 Hz tick so that a change
// glides over one 96-sample frame.
#pragma once
#include "platform/ax/ax.h"

constexpr u32 kMixModeNoEnvelope = 8;
constexpr u32 kMixVolChanged = 0x10000000u;
constexpr u32 kMixVolRamp = 0x20000000u;
constexpr u32 kMixLevelsChanged = 0x40000000u;
constexpr u32 kMixLevelsRamp = 0x80000000u;
constexpr int kMixAuxBusA = 16;

struct SNDDRVMIXCHANNEL {
    AXVPB* mVoice;
    u32 mFlags;
    s32 mVolume, mNewVolume;
    u16 mEnvelope;
    u16 mLevel[AX_MIX_COUNT][2]; // current, target
};

extern SNDDRVMIXCHANNEL __MIXChannel[AX_MAX_VOICES];

void SNDDRV_DSPMixerInit(int outputChannels);
void SNDDRV_DSPMixerResetChannel(SNDDRVMIXCHANNEL* channel);
void SNDDRV_DSPMixerInitChannel(AXVPB* voice, u32 mode, int volume, int auxSend, int unused0, int unused1,
                                const float* gains, int azimuth, int lowFrequency);
void SNDDRV_DSPMixerReleaseChannel(AXVPB* voice);
void SNDDRV_DSPMixerSetVol(AXVPB* voice, int volume);
void SNDDRV_DSPMixerSetPan(AXVPB* voice, const float* gains, int azimuth, int lowFrequency);
void SNDDRV_DSPMixerSetAuxBus(AXVPB* voice, int level, int bus);
void SNDDRV_DSPMixerUpdate();

// The four-channel balance rows (left, right, left surround, right surround), by azimuth / 256.
extern const u16 (&SNDDRV_dolbypl2balances)[256][4];
