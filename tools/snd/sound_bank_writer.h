// Writes BANKVER5 sound banks of tagged patches from a description: the
// header and patch table, each patch's tag stream, envelopes behind the
// patches and the sample data appended after the header. Layout from
// sndlib/bank/bank_format.h.
#pragma once
#include "sndlib/bank/bank_format.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kltools {

struct SoundEnvelopeSegment {
    int32_t mDuration; // 100 Hz ticks; negative: for ever
    int32_t mLevel;    // 0..127
};

struct SoundTimbreSpec {
    uint8_t mCodec = kCodecPcm16;
    uint16_t mSampleRate = 32000;
    int32_t mSampleCount = 0;
    int32_t mLoopStart = -1, mLoopEnd = -1;
    uint8_t mKeyLow = 0, mKeyHigh = 127, mVelLow = 0, mVelHigh = 127;
    uint8_t mRootKey = 60, mVolume = 127, mPan = 64, mPriority = 0;
    uint16_t mRenderMask = 0x200;
    std::vector<SoundEnvelopeSegment> mEnvelope; // empty: the built-in one
    std::vector<uint8_t> mSampleData;            // channel 0, appended after the header
    std::vector<uint8_t> mAdpcmCoefs;            // DSP-ADPCM: the coefficient block
    std::vector<uint8_t> mAdpcmLoop;             // DSP-ADPCM: the loop context
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> mExtraTags; // written first, as given
};

struct SoundPatchSpec {
    std::vector<SoundTimbreSpec> mTimbres;
    bool mAbsent = false; // a 0 entry in the patch table
};

std::vector<uint8_t> WriteSoundBank(const std::vector<SoundPatchSpec>& patches);

// One tag: number, length (a 255 length byte and 4 bytes when `longLength`
// or the data is 255 bytes or more), data.
void AppendTag(std::vector<uint8_t>& out, uint8_t tag, const std::vector<uint8_t>& data, bool longLength = false);
// A value tag of `width` bytes, big-endian.
void AppendValueTag(std::vector<uint8_t>& out, uint8_t tag, int64_t value, int width);

// 16-bit PCM samples as the bank stores them (big-endian).
std::vector<uint8_t> Pcm16Bytes(const std::vector<int16_t>& samples);

// The sample disc's bank: patch 0 a looped engine tone (harmonics of 100 Hz,
// DSP-ADPCM), patch 1 a 0.25 s 1 kHz beep (16-bit PCM) with an envelope,
// patch 2 both as two timbres split by key, patch 3 the gear-change blip
// (0.1 s of 2 kHz, XA ADPCM, software device).
std::vector<uint8_t> BuildSampleSoundBank();
constexpr const char* kSampleSoundBankName = "SOUND\\INGAME.BNK";
constexpr int kEngineToneSamples = 3200;  // ten whole 100 Hz cycles at 32,000 Hz
constexpr int kEngineTonePatchVolume = 48; // of 127: headroom for six engines and a gear blip
constexpr int kBeepSamples = 8000;        // 0.25 s
constexpr int kGearBlipPatch = 3;
constexpr int kGearBlipSamples = 3200;    // 0.1 s

} // namespace kltools
