// Per-voice DSP mix state: targets set by volume, pan and send changes, and
// the two-tick push (a ramp, then the settled value) into the voice blocks.
#include "sndlib/platform/snd_dspmixer.h"
#include "platform/os_interrupt.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Keeps a mix record for each hardware voice and turns it into the levels and ramp steps of that
// voice's block. The setters write targets and raise a changed flag; SNDDRV_DSPMixerUpdate later
// turns the flags into block writes. SNDDRV_DSPMixerInitChannel has to claim the record first,
// because the setters ignore a voice that does not own one. These functions work with interrupts
// disabled, and nested calls restore the state they found. A balance table built at static
// initialisation serves surround panning.
SNDDRVMIXCHANNEL __MIXChannel[AX_MAX_VOICES];

namespace {

int sOutputChannels = 2;
bool Surround() { return sOutputChannels > 2; }

// These four levels are scaled by the voice volume; the others, the aux sends among them, reach
// the block unscaled.
bool IsSpeaker(int i) { return i == AX_MIX_L || i == AX_MIX_R || i == AX_MIX_S || i == AX_MIX_AUXC_L; }

// Gives null for a voice that no longer owns its record, so a late volume, pan or send change
// after the release cannot disturb a record that another voice has claimed.
SNDDRVMIXCHANNEL* MixerRecord(AXVPB* voice) {
    if (!voice || voice->mIndex >= AX_MAX_VOICES) return nullptr;
    SNDDRVMIXCHANNEL* r = &__MIXChannel[voice->mIndex];
    return r->mVoice == voice ? r : nullptr;
}

// The balance table. The fixed rows hold its shape; between them the front
// (rows 0..32) and the rear (96..128) turn the angle of their pair linearly,
// so power stays constant; the side rows 32..96 hand the right speaker's
// power to the surrounds, the far one 5 dB below the near one. Rows 129..255
// mirror rows 127..1 with the sides exchanged.
struct Balances {
    u16 mRows[256][4];
    static constexpr u16 kFixed[][5] = {
        {0, 23170, 23170, 0, 0},   {8, 19283, 26493, 0, 0},     {16, 14549, 29360, 0, 0},  {24, 8443, 31661, 0, 0},
        {32, 0, 32767, 0, 0},      {64, 0, 23170, 11357, 20196}, {96, 0, 0, 16061, 28561},  {112, 0, 0, 20406, 25638},
        {128, 0, 0, 23170, 23170},
    };
    void Set(int r, double l, double rt, double ls, double rs) {
        u16 row[4] = {static_cast<u16>(std::lround(l)), static_cast<u16>(std::lround(rt)),
                      static_cast<u16>(std::lround(ls)), static_cast<u16>(std::lround(rs))};
        std::memcpy(mRows[r], row, sizeof(row));
        // Rows 0 and 128 are their own mirrors, and 256 - 0 would lie past the table. Row 16
        // (14549, 29360, 0, 0), for one, also fills row 240 with (29360, 14549, 0, 0).
        if (r > 0 && r < 128) {
            u16 mirror[4] = {row[1], row[0], row[3], row[2]};
            std::memcpy(mRows[256 - r], mirror, sizeof(mirror));
        }
    }
    // Turns the angle of the pair (a, b) of the fixed rows around r linearly.
    void Pair(int from, int to, int a, int b, bool rear) {
        const u16* f = nullptr;
        const u16* t = nullptr;
        for (const auto& k : kFixed) {
            if (k[0] == from) f = k + 1;
            if (k[0] == to) t = k + 1;
        }
        // Taking a as the sine and b as the cosine keeps the sum of their squares constant. From
        // row 0 (45 degrees) to row 8 (about 36), row 4 lies at about 40.5 degrees. Both ends must
        // be fixed rows, or f or t stays null.
        double af = std::atan2(f[a], f[b]), at = std::atan2(t[a], t[b]);
        for (int r = from; r <= to; ++r) {
            double x = af + (at - af) * (r - from) / (to - from);
            double va = 32767.0 * std::sin(x), vb = 32767.0 * std::cos(x);
            if (rear) Set(r, 0, 0, va, vb);
            else Set(r, va, vb, 0, 0);
        }
    }
    Balances() {
        for (int k = 0; k + 1 < 5; ++k) Pair(kFixed[k][0], kFixed[k + 1][0], 0, 1, false);
        // The pair is scaled so that its power equals s squared. At row 64, s is 23170, which
        // splits into 11357 and 20196.
        const double far = 0.5623, nearS = 1.0 / std::sqrt(1.0 + far * far);
        for (int r = 32; r <= 96; ++r) {
            double t = (r - 32) / 64.0 * 1.5707963267948966;
            double s = 32767.0 * std::sin(t);
            Set(r, 0, 32767.0 * std::cos(t), s * nearS * far, s * nearS);
        }
        Pair(96, 112, 2, 3, true);
        Pair(112, 128, 2, 3, true);
        for (const auto& k : kFixed) Set(k[0], k[1], k[2], k[3], k[4]);
        // Has to follow the loop, whose pass over row 32 writes 32767 here. Row 224 is past the
        // mirrored range of Set, so row 32 keeps its own value.
        Set(224, 32768, 0, 0, 0); // the mirror of row 32 as it has always been: 32,768
    }
};
const Balances sBalances;

// Reads the block's own levels and steps, so callers fill those first. A level of 0 that is about
// to rise still gets its ramp bit from the non-zero step.
u32 ControlWord(const AXVPB& v) {
    u32 w = 0;
    for (u32 i = 0; i < AX_MIX_COUNT; ++i) {
        if (v.mMix.mLevel[i]) w |= AXMixCtrlLevelBit(i);
        if (v.mMix.mStep[i]) w |= AXMixCtrlRampBit(i);
    }
    if (Surround()) w |= AX_MIXCTRL_DPL2;
    return w;
}

} // namespace

const u16 (&SNDDRV_dolbypl2balances)[256][4] = sBalances.mRows;

void SNDDRV_DSPMixerResetChannel(SNDDRVMIXCHANNEL* c) {
    c->mFlags = kMixVolChanged | kMixLevelsChanged;
    c->mVolume = c->mNewVolume = 0;
    c->mEnvelope = 0;
    std::memset(c->mLevel, 0, sizeof(c->mLevel));
}

void SNDDRV_DSPMixerInit(int outputChannels) {
    sOutputChannels = outputChannels;
    for (SNDDRVMIXCHANNEL& c : __MIXChannel) {
        c.mVoice = nullptr;
        SNDDRV_DSPMixerResetChannel(&c);
    }
}

void SNDDRV_DSPMixerSetAuxBus(AXVPB* voice, int level, int bus) {
    bool on = OSDisableInterrupts();
    SNDDRVMIXCHANNEL* c = MixerRecord(voice);
    if (c && bus == kMixAuxBusA) {
        u16 l = static_cast<u16>(level < 0 ? 0 : (level > 32767 ? 32767 : level));
        c->mLevel[AX_MIX_AUXA_L][1] = c->mLevel[AX_MIX_AUXA_R][1] = l;
        if (Surround()) c->mLevel[AX_MIX_AUXA_S][1] = c->mLevel[AX_MIX_AUXC_R][1] = l;
        c->mFlags |= kMixLevelsChanged;
    }
    OSRestoreInterrupts(on);
}

void SNDDRV_DSPMixerSetPan(AXVPB* voice, const float* gains, int azimuth, int lowFrequency) {
    bool on = OSDisableInterrupts();
    if (SNDDRVMIXCHANNEL* c = MixerRecord(voice)) {
        if (Surround()) {
            if (lowFrequency) {
                c->mLevel[AX_MIX_L][1] = c->mLevel[AX_MIX_R][1] = c->mLevel[AX_MIX_S][1] =
                    c->mLevel[AX_MIX_AUXC_L][1] = 0;
            } else {
                // The high byte of the azimuth picks the row, and the mask wraps negative angles:
                // 0x4000 gives row 64. The gains are not used on this path.
                const u16* row = SNDDRV_dolbypl2balances[(azimuth >> 8) & 0xFF];
                c->mLevel[AX_MIX_L][1] = row[0];
                c->mLevel[AX_MIX_R][1] = row[1];
                c->mLevel[AX_MIX_S][1] = row[2];
                c->mLevel[AX_MIX_AUXC_L][1] = row[3];
            }
        } else {
            auto level = [](float g) -> u16 {
                float v = 32767.0f * g;
                if (!(v > 0.0f)) return 0; // also not-a-number
                return static_cast<u16>(v > 32767.0f ? 32767 : static_cast<int>(v));
            };
            // gains[0] belongs to the right speaker and gains[1] to the left.
            c->mLevel[AX_MIX_R][1] = level(gains[0]);
            c->mLevel[AX_MIX_L][1] = level(gains[1]);
        }
        c->mFlags |= kMixLevelsChanged;
    }
    OSRestoreInterrupts(on);
}

void SNDDRV_DSPMixerInitChannel(AXVPB* voice, u32 mode, int volume, int auxSend, int, int, const float* gains,
                                int azimuth, int lowFrequency) {
    if (!voice || voice->mIndex >= AX_MAX_VOICES) return;
    bool on = OSDisableInterrupts();
    SNDDRVMIXCHANNEL* c = &__MIXChannel[voice->mIndex];
    // The owner has to be set before the two setters below, which would otherwise find no record
    // and leave the levels at 0.
    c->mVoice = voice;
    c->mFlags = mode & kMixModeNoEnvelope;
    c->mVolume = c->mNewVolume = volume;
    std::memset(c->mLevel, 0, sizeof(c->mLevel));
    SNDDRV_DSPMixerSetAuxBus(voice, auxSend, kMixAuxBusA);
    // Current is made equal to target, so a new voice starts at its level instead of gliding up
    // from 0.
    for (int i : {AX_MIX_AUXA_L, AX_MIX_AUXA_R, AX_MIX_AUXA_S, AX_MIX_AUXC_R}) c->mLevel[i][0] = c->mLevel[i][1];
    SNDDRV_DSPMixerSetPan(voice, gains, azimuth, lowFrequency);
    for (int i : {AX_MIX_L, AX_MIX_R, AX_MIX_S, AX_MIX_AUXC_L}) c->mLevel[i][0] = c->mLevel[i][1];
    c->mEnvelope = (mode & kMixModeNoEnvelope) ? 0 : 0x8000;
    voice->mVe.mVolume = c->mEnvelope;
    voice->mVe.mStep = 0;
    for (int i = 0; i < static_cast<int>(AX_MIX_COUNT); ++i) {
        // Volume 32768 is unity: level 23170 at volume 16384 gives 11585. The 64-bit product
        // leaves room for large volumes.
        voice->mMix.mLevel[i] =
            IsSpeaker(i) ? static_cast<u16>(static_cast<s64>(c->mLevel[i][0]) * volume / 32768) : c->mLevel[i][0];
        voice->mMix.mStep[i] = 0;
    }
    voice->mMixerCtrl = ControlWord(*voice);
    voice->mSync |= AX_SYNC_MIX | AX_SYNC_MIXCTRL | AX_SYNC_VE;
    voice->mRmtOn = 0;
    OSRestoreInterrupts(on);
}

void SNDDRV_DSPMixerReleaseChannel(AXVPB* voice) {
    bool on = OSDisableInterrupts();
    if (SNDDRVMIXCHANNEL* c = MixerRecord(voice)) c->mVoice = nullptr;
    OSRestoreInterrupts(on);
}

void SNDDRV_DSPMixerSetVol(AXVPB* voice, int volume) {
    bool on = OSDisableInterrupts();
    if (SNDDRVMIXCHANNEL* c = MixerRecord(voice)) {
        // The previous change has not settled yet, so its target becomes the new starting point.
        // With 0 gliding to 9600 and a new volume of 19200, the next glide runs from 9600 to
        // 19200. The ramp flag has to go, or the next update would jump mVolume straight to 19200.
        if (c->mNewVolume != c->mVolume) {
            c->mVolume = c->mNewVolume;
            c->mFlags &= ~kMixVolRamp;
        }
        c->mNewVolume = volume;
        if (c->mNewVolume != c->mVolume) c->mFlags |= kMixVolChanged;
    }
    OSRestoreInterrupts(on);
}

void SNDDRV_DSPMixerUpdate() {
    bool on = OSDisableInterrupts();
    for (SNDDRVMIXCHANNEL& c : __MIXChannel) {
        if (!c.mVoice) continue;
        bool changed = false;
        // Ramp flags are handled before changed flags. A changed flag becomes a ramp flag in this
        // same pass, and in the other order it would settle at once without a glide.
        if (c.mFlags & kMixVolRamp) {
            c.mVolume = c.mNewVolume;
            c.mFlags &= ~kMixVolRamp;
            changed = true;
        }
        if (c.mFlags & kMixVolChanged) {
            c.mFlags = (c.mFlags & ~kMixVolChanged) | kMixVolRamp;
            changed = true;
        }
        if (c.mFlags & kMixLevelsRamp) {
            for (auto& l : c.mLevel) l[0] = l[1];
            c.mFlags &= ~kMixLevelsRamp;
            changed = true;
        }
        if (c.mFlags & kMixLevelsChanged) {
            c.mFlags = (c.mFlags & ~kMixLevelsChanged) | kMixLevelsRamp;
            changed = true;
        }
        if (!changed) continue;
        AXVPB& v = *c.mVoice;
        float cv = c.mVolume / 32768.0f, nv = c.mNewVolume / 32768.0f;
        for (int i = 0; i < static_cast<int>(AX_MIX_COUNT); ++i) {
            if (IsSpeaker(i)) {
                float from = c.mLevel[i][0] * cv, to = c.mLevel[i][1] * nv;
                v.mMix.mLevel[i] = static_cast<u16>(static_cast<int>(from));
                // The step is spread over 96 samples: 3200 to 12800 gives 100. Truncation turns a
                // difference below 96 into a step of 0.
                v.mMix.mStep[i] = static_cast<s16>(static_cast<int>((to - from) / 96.0f));
            } else {
                v.mMix.mLevel[i] = c.mLevel[i][0];
                v.mMix.mStep[i] = static_cast<s16>((c.mLevel[i][1] - c.mLevel[i][0]) / 96);
            }
        }
        v.mMixerCtrl = ControlWord(v);
        v.mSync |= AX_SYNC_MIX | AX_SYNC_MIXCTRL;
    }
    OSRestoreInterrupts(on);
}
