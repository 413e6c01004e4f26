// The sound bank writer and the sample disc's synthesised bank.
#include "tools/snd/sound_bank_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/snd/dsp_adpcm_encode.h"
#include "tools/snd/xa_adpcm_encode.h"

#include <cmath>

namespace kltools {

void AppendTag(std::vector<uint8_t>& out, uint8_t tag, const std::vector<uint8_t>& data, bool longLength) {
    out.push_back(tag);
    if (longLength || data.size() >= kTagLongLength) {
        out.push_back(kTagLongLength);
        uint32_t n = static_cast<uint32_t>(data.size());
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(n >> s));
    } else {
        out.push_back(static_cast<uint8_t>(data.size()));
    }
    out.insert(out.end(), data.begin(), data.end());
}

void AppendValueTag(std::vector<uint8_t>& out, uint8_t tag, int64_t value, int width) {
    std::vector<uint8_t> data(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    AppendTag(out, tag, data);
}

std::vector<uint8_t> Pcm16Bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
        out.push_back(static_cast<uint8_t>(s));
    }
    return out;
}

namespace {

struct Fixup {
    size_t mTagData; // bank offset of a self-relative tag's 4 data bytes
    size_t mTarget;  // bank offset it points at
};

} // namespace

std::vector<uint8_t> WriteSoundBank(const std::vector<SoundPatchSpec>& patches) {
    ByteWriter w(Endian::Big);
    w.Fill(0, 6);
    w.U16(static_cast<uint16_t>(patches.size()));
    size_t headerSizeAt = w.Reserve32();
    size_t appendedAt = w.Reserve32();
    w.Fill(0, 4);
    size_t table = w.Size();
    for (size_t i = 0; i < patches.size(); ++i) w.U32(0);

    // Envelopes and sample data are placed after all patches; tags hold
    // offsets patched in once those places are known.
    std::vector<Fixup> envelopeFixups;
    std::vector<const SoundTimbreSpec*> envelopeOwners;
    std::vector<size_t> sampleTagAt; // bank offset of each timbre's channel-0 offset value
    std::vector<const SoundTimbreSpec*> sampleOwners;
    for (size_t p = 0; p < patches.size(); ++p) {
        if (patches[p].mAbsent) continue;
        w.Align(4);
        w.Patch32(table + 4 * p, static_cast<uint32_t>(w.Size() - (table + 4 * p)));
        std::vector<uint8_t> s = {kPatchMagic[0], kPatchMagic[1], 0, 0};
        for (size_t t = 0; t < patches[p].mTimbres.size(); ++t) {
            const SoundTimbreSpec& ts = patches[p].mTimbres[t];
            if (t > 0) s.push_back(kTagNextTimbre);
            for (const auto& [tag, data] : ts.mExtraTags) AppendTag(s, tag, data);
            AppendValueTag(s, kTagVelLow, ts.mVelLow, 1);
            AppendValueTag(s, kTagVelHigh, ts.mVelHigh, 1);
            AppendValueTag(s, kTagKeyLow, ts.mKeyLow, 1);
            AppendValueTag(s, kTagKeyHigh, ts.mKeyHigh, 1);
            AppendValueTag(s, kTagRootKey, ts.mRootKey, 1);
            AppendValueTag(s, kTagVolume, ts.mVolume, 1);
            AppendValueTag(s, kTagPan, ts.mPan, 1);
            AppendValueTag(s, kTagPriority, ts.mPriority, 1);
            AppendValueTag(s, kTagCodec, ts.mCodec, 1);
            AppendValueTag(s, kTagRenderMask, ts.mRenderMask, 2);
            AppendValueTag(s, kTagSampleRate, ts.mSampleRate, 2);
            AppendValueTag(s, kTagSampleCount, ts.mSampleCount, 4);
            if (ts.mLoopEnd >= 0) {
                AppendValueTag(s, kTagLoopStart, ts.mLoopStart, 4);
                AppendValueTag(s, kTagLoopEnd, ts.mLoopEnd, 4);
            }
            if (!ts.mAdpcmCoefs.empty()) AppendTag(s, kTagAdpcmCoefs[0], ts.mAdpcmCoefs);
            if (!ts.mAdpcmLoop.empty()) AppendTag(s, kTagAdpcmLoop[0], ts.mAdpcmLoop);
            if (!ts.mEnvelope.empty()) {
                AppendValueTag(s, kTagEnvSegments, static_cast<int64_t>(ts.mEnvelope.size()), 1);
                AppendValueTag(s, kTagEnvelope, 0, 4);
                envelopeFixups.push_back({w.Size() + s.size() - 4, 0});
                envelopeOwners.push_back(&ts);
            }
            AppendValueTag(s, kTagChannelOffset[0], 0, 4);
            sampleTagAt.push_back(w.Size() + s.size() - 4);
            sampleOwners.push_back(&ts);
        }
        s.push_back(kTagEnd);
        w.Raw(s);
    }
    for (size_t i = 0; i < envelopeFixups.size(); ++i) {
        w.Align(4);
        envelopeFixups[i].mTarget = w.Size();
        for (const SoundEnvelopeSegment& seg : envelopeOwners[i]->mEnvelope) {
            w.S32(seg.mDuration);
            w.S32(seg.mLevel);
        }
    }
    w.Align(32);
    size_t headerSize = w.Size();
    for (size_t i = 0; i < sampleOwners.size(); ++i) {
        w.Align(32);
        w.Patch32(sampleTagAt[i], static_cast<uint32_t>(w.Size()));
        w.Raw(sampleOwners[i]->mSampleData);
    }
    w.Align(32);
    for (const Fixup& f : envelopeFixups) w.Patch32(f.mTagData, static_cast<uint32_t>(f.mTarget - f.mTagData));
    w.Patch32(headerSizeAt, static_cast<uint32_t>(headerSize));
    w.Patch32(appendedAt, static_cast<uint32_t>(w.Size() - headerSize));
    return w.Take();
}

std::vector<uint8_t> BuildSampleSoundBank() {
    // The engine at 3,000 rpm: a 100 Hz firing tone and its harmonics; ten
    // whole cycles, so the loop joins without a step.
    std::vector<int16_t> engine(kEngineToneSamples);
    const double kPi = 3.14159265358979323846;
    const double amps[] = {0.5, 0.25, 0.15, 0.08, 0.05};
    for (int i = 0; i < kEngineToneSamples; ++i) {
        double v = 0.0;
        for (int h = 0; h < 5; ++h) v += amps[h] * std::sin(2.0 * kPi * 100.0 * (h + 1) * i / 32000.0);
        engine[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * 20000.0));
    }
    DspAdpcmSound coded = DspAdpcmEncode(engine.data(), engine.size(), 0);
    SoundTimbreSpec tone;
    tone.mCodec = kCodecDspAdpcm;
    tone.mSampleCount = kEngineToneSamples;
    tone.mLoopStart = 0;
    tone.mLoopEnd = kEngineToneSamples - 1;
    tone.mKeyHigh = 71;
    tone.mPriority = 50;
    tone.mRenderMask = 0x200;
    // The mix level of one engine: the tone peaks at 14,450 and a centred voice
    // sends 0.71 of it to each side, so six engines near the camera (the
    // sample races' field) at full level, in phase, with the gear blip on top
    // (0.71 of 10,000), still stay below full scale: 6 x 10,200 x 48 / 127 +
    // 7,070 = 30,200. At the patch's full 127 the field summed to four times
    // the 16-bit output's range and clipped.
    tone.mVolume = kEngineTonePatchVolume;
    tone.mSampleData = coded.mData;
    tone.mAdpcmCoefs.resize(kDspAdpcmCoefBlockSize);
    DspAdpcmStoreCoefBlock(coded.mInfo, tone.mAdpcmCoefs.data());
    tone.mAdpcmLoop.resize(kDspAdpcmLoopBlockSize);
    DspAdpcmStoreLoopBlock(coded.mLoop, tone.mAdpcmLoop.data());

    std::vector<int16_t> beep(kBeepSamples);
    for (int i = 0; i < kBeepSamples; ++i)
        beep[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * kPi * 1000.0 * i / 32000.0)));
    SoundTimbreSpec blip;
    blip.mCodec = kCodecPcm16;
    blip.mSampleCount = kBeepSamples;
    blip.mKeyLow = 72;
    blip.mRootKey = 84;
    blip.mRenderMask = 0x4;
    blip.mSampleData = Pcm16Bytes(beep);
    blip.mEnvelope = {{2, 127}, {20, 90}, {3, 0}}; // attack, decay, release in 100 Hz ticks

    SoundPatchSpec enginePatch{{tone}};
    SoundPatchSpec beepPatch{{blip}};
    SoundTimbreSpec beepAnyKey = blip;
    beepAnyKey.mKeyLow = 0;
    beepPatch.mTimbres[0] = beepAnyKey;
    SoundPatchSpec split{{tone, blip}};

    // The gear-change blip: 0.1 s of 2 kHz, XA ADPCM for the software device.
    std::vector<int16_t> gear(kGearBlipSamples);
    for (int i = 0; i < kGearBlipSamples; ++i)
        gear[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(10000.0 * std::sin(2.0 * kPi * 2000.0 * i / 32000.0)));
    SoundTimbreSpec gearBlip;
    gearBlip.mCodec = kCodecXaAdpcm;
    gearBlip.mSampleCount = kGearBlipSamples;
    gearBlip.mPriority = 60;
    gearBlip.mRenderMask = 0x4;
    gearBlip.mSampleData = XaAdpcmEncode(gear.data(), gear.size());
    SoundPatchSpec gearPatch{{gearBlip}};
    return WriteSoundBank({enginePatch, beepPatch, split, gearPatch});
}

} // namespace kltools
