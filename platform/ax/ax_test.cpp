// The voice engine measured on its output: tones through both formats and the
// resampler, loops and one-shots, levels, ramps, the aux-A callback and the
// four-channel fold, and voice stealing.
#include "platform/ax/ax.h"
#include "platform/os_arena.h"
#include "tools/snd/dsp_adpcm_encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 1.0 for both envelope and levels, whose products are shifted right by 15. The ADPCM record's
// gain has its own unity, 0x800.
constexpr u16 kUnity = 0x8000;

// Sample data in MEM1, one bump allocation per test run.
struct SampleMemory {
    u8* mNext = nullptr;
    // Sizes are rounded up to 32 bytes (a 9-byte block takes 32), so later blocks keep the
    // alignment of the first. ADPCM depends on it, as the engine finds frame headers by the low
    // four bits of the nibble address.
    u8* Place(const std::vector<u8>& bytes) {
        if (!mNext) mNext = static_cast<u8*>(OSGetArenaLo()) + 0x100000;
        u8* p = mNext;
        std::copy(bytes.begin(), bytes.end(), p);
        mNext += (bytes.size() + 31) & ~size_t{31};
        return p;
    }
};

// Starts at phase 0 and rising. At the default rate 1,000 Hz takes 32 samples a cycle, with the
// peak at sample 8. The amplitude must fit 16 bits, since nothing clamps it.
std::vector<int16_t> Sine(double hz, double amplitude, size_t count, double rate = 32000) {
    std::vector<int16_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return v;
}

std::vector<u8> BigEndian(const std::vector<int16_t>& pcm) {
    std::vector<u8> b;
    for (int16_t s : pcm) {
        // Through u16, so a negative sample gives its two's-complement bytes: -2 is stored as
        // 0xFF, 0xFE.
        b.push_back(static_cast<u8>(static_cast<u16>(s) >> 8));
        b.push_back(static_cast<u8>(s));
    }
    return b;
}

struct Output {
    std::vector<s16> mLeft, mRight;
};

// Goes on from where the voices stand, so successive calls give consecutive output: one frame adds
// 96 samples to each side.
Output Render(u32 frames) {
    Output o;
    s16 frame[AX_FRAME_SAMPLES * 2];
    for (u32 f = 0; f < frames; ++f) {
        AXRenderFrame(frame);
        for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) {
            o.mLeft.push_back(frame[k * 2]);
            o.mRight.push_back(frame[k * 2 + 1]);
        }
    }
    return o;
}

// Covers `from` up to but not including `to`; the range must not be empty, as its length is the
// divisor.
double Rms(const std::vector<s16>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(to - from));
}

double Db(double ratio) { return 20 * std::log10(ratio); }

// Frequency from the rising zero crossings, interpolated between samples.
double Frequency(const std::vector<s16>& v, size_t from, size_t to) {
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (v[i - 1] < 0 && v[i] >= 0) {
            // Places the crossing on the line between both samples: -300 then 100 crosses three
            // quarters of the way.
            double t = double(i - 1) + double(-v[i - 1]) / double(v[i] - v[i - 1]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    }
    // N crossings enclose N - 1 cycles. Fewer than two enclose none, and 0 fails any comparison
    // with a real pitch.
    return count < 2 ? 0 : (count - 1) * 32000.0 / (last - first);
}

class AxVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Full-size arenas: other tests of this binary map small ones.
        ASSERT_TRUE(PlatformArenaInit());
        AXInit();
        AXSetMode(AX_MODE_STEREO);
    }
    void TearDown() override { AXQuit(); }

    // A running voice over PCM16 data: levels left/right, ratio, optional loop (sample indices).
    AXVPB* PlayPcm16(const std::vector<int16_t>& pcm, f32 ratio, u16 left, u16 right, int loopStart = -1,
                     u16 srcType = AX_SRC_TYPE_LINEAR) {
        u8* data = mMemory.Place(BigEndian(pcm));
        // PCM16 addresses count samples, hence the byte offset halved.
        u32 start = AXDspAddress(data) / 2;
        AXPBADDR addr{};
        addr.mFormat = AX_PB_FORMAT_PCM16;
        addr.mCurrentAddress = start;
        // The end address is the last sample played: 64 samples from `start` end at start + 63.
        addr.mEndAddress = start + static_cast<u32>(pcm.size()) - 1;
        addr.mLooping = loopStart >= 0;
        addr.mLoopAddress = start + static_cast<u32>(loopStart < 0 ? 0 : loopStart);
        AXAdpcmInfo info{};
        // Unity gain, (s * 0x800) >> 11 = s. PCM16 is scaled by this field too, so the zero left
        // by the initializer would silence the voice.
        info.mGain = 0x800;
        return Start(addr, info, nullptr, ratio, left, right, srcType);
    }

    // The same over our encoder's DSP-ADPCM, addresses as the sound driver sets them.
    AXVPB* PlayAdpcm(const std::vector<int16_t>& pcm, f32 ratio, u16 left, u16 right, int loopStart = -1) {
        kltools::DspAdpcmSound s = kltools::DspAdpcmEncode(pcm.data(), pcm.size(), loopStart);
        u8* data = mMemory.Place(s.mData);
        u32 start = AXDspAddress(data) * 2;
        // Nibble address of a sample: 14 samples to a frame of 16 nibbles, the first two being the
        // header. Sample 13 is at start + 15, sample 14 at start + 18.
        auto nibble = [start](u32 sample) { return start + sample / 14 * 16 + 2 + sample % 14; };
        AXPBADDR addr{};
        addr.mFormat = AX_PB_FORMAT_ADPCM;
        addr.mCurrentAddress = nibble(0);
        addr.mEndAddress = nibble(static_cast<u32>(pcm.size()) - 1);
        addr.mLooping = loopStart >= 0;
        addr.mLoopAddress = nibble(static_cast<u32>(loopStart < 0 ? 0 : loopStart));
        return Start(addr, s.mInfo, s.mHasLoop ? &s.mLoop : nullptr, ratio, left, right, AX_SRC_TYPE_LINEAR);
    }

    // Shared by both formats and by tests that build their own addresses. Gives null if no voice
    // can be had. Levels other than main left and right are for the caller to set before
    // rendering.
    AXVPB* Start(const AXPBADDR& addr, const AXAdpcmInfo& info, const AXAdpcmLoopInfo* loop, f32 ratio, u16 left,
                 u16 right, u16 srcType) {
        AXVPB* v = AXAcquireVoice(16, nullptr, 0);
        if (!v) return nullptr;
        AXSetVoiceSrcType(v, srcType);
        AXPBSRC src{};
        // The zeroed record clears history and fraction, so output starts from silence at a known
        // position. Its ratio is zero too, which is why the real ratio is set after it.
        AXSetVoiceSrc(v, &src);
        AXSetVoiceSrcRatio(v, ratio);
        AXSetVoiceAdpcm(v, &info);
        if (loop) AXSetVoiceAdpcmLoop(v, loop);
        AXSetVoiceAddr(v, &addr);
        v->mVe.mVolume = kUnity;
        v->mMix.mLevel[AX_MIX_L] = left;
        v->mMix.mLevel[AX_MIX_R] = right;
        // Set last, when the addresses, decoder state and levels that a frame reads are in place.
        AXSetVoiceState(v, AX_PB_STATE_RUN);
        return v;
    }

    SampleMemory mMemory;
};

TEST_F(AxVoiceTest, TonesKeepTheirPitchAndLevelThroughTheResampler) {
    struct Case {
        f32 mRatio;
        double mHz;
    } cases[] = {{1.0f, 1000}, {0.5f, 500}, {1.5f, 1500}, {0.25f, 250}};
    for (const Case& c : cases) {
        // Starts each case on an empty engine; the voice of the case before would otherwise sound
        // along with this one.
        AXInit();
        std::vector<int16_t> pcm = Sine(1000, 16000, 32000);
        // The data is long enough not to run out: 200 frames are 19,200 outputs, which at ratio
        // 1.5 read 28,800 of the 32,000 samples.
        ASSERT_NE(PlayPcm16(pcm, c.mRatio, 32767, 0), nullptr);
        Output o = Render(200); // 0.6 s
        // Leaves out the first ten frames, so the start of the tone does not enter the
        // measurement.
        size_t from = 960, to = o.mLeft.size();
        EXPECT_NEAR(Frequency(o.mLeft, from, to), c.mHz, 0.5) << c.mRatio;
        // Linear interpolation loses a little at lower ratios; at 1.0 the samples pass unchanged.
        double tolerance = c.mRatio == 1.0f ? 0.1 : 0.5;
        EXPECT_NEAR(Db(Rms(o.mLeft, from, to) / (16000 / std::sqrt(2.0))), 0.0, tolerance) << c.mRatio;
    }
}

TEST_F(AxVoiceTest, EncodedSineDecodesCloseToTheOriginal) {
    std::vector<int16_t> pcm = Sine(1000, 16000, 9600);
    ASSERT_NE(PlayAdpcm(pcm, 1.0f, kUnity, 0), nullptr);
    Output o = Render(100);
    // Ratio 1.0 through the interpolator: the output is the decoded sample one later.
    double sig = 0, noise = 0;
    for (size_t i = 1; i < pcm.size(); ++i) {
        sig += double(pcm[i - 1]) * pcm[i - 1];
        noise += std::pow(double(pcm[i - 1]) - o.mLeft[i], 2);
    }
    // 30 dB means the error carries at most a thousandth of the signal's power.
    EXPECT_GE(10 * std::log10(sig / noise), 30.0);
}

TEST_F(AxVoiceTest, HandBuiltFramesGiveTheFormulasSamples) {
    // Two frames: pair 1 at scale 3 from history (100, 50), then pair 0 at
    // scale 12, whose large values must clamp to the 16-bit range.
    std::vector<u8> frames = {0x13, 0x01, 0x7F, 0x89, 0xAB, 0xCD, 0xEF, 0x23,
                              0x0C, 0x77, 0x77, 0x88, 0x88, 0x70, 0x80, 0x00};
    AXAdpcmInfo info{};
    info.mCoefs[0] = 2048;  // pair 0: 1.0, 0
    info.mCoefs[2] = 3000;  // pair 1
    info.mCoefs[3] = -1200;
    info.mPredScale = frames[0];
    info.mYn1 = 100;
    info.mYn2 = 50;
    u8* data = mMemory.Place(frames);
    u32 start = AXDspAddress(data) * 2;
    AXPBADDR addr{};
    addr.mFormat = AX_PB_FORMAT_ADPCM;
    addr.mCurrentAddress = start + 2;
    // The last nibble of the second frame, so 28 samples play, crossing one header on the way.
    addr.mEndAddress = start + 31;
    // Source type 0 has no interpolation latency, so output sample i is decoded sample i.
    AXVPB* v = Start(addr, info, nullptr, 1.0f, kUnity, 0, AX_SRC_TYPE_NONE);
    ASSERT_NE(v, nullptr);
    Output o = Render(1);

    std::vector<s32> want;
    s64 yn1 = 100, yn2 = 50;
    for (int f = 0; f < 2; ++f) {
        const u8* fr = &frames[f * 8];
        s64 c1 = info.mCoefs[(fr[0] >> 4) * 2], c2 = info.mCoefs[(fr[0] >> 4) * 2 + 1];
        for (int k = 0; k < 14; ++k) {
            int n = (k % 2 == 0) ? fr[1 + k / 2] >> 4 : fr[1 + k / 2] & 15;
            if (n >= 8) n -= 16;
            // The first sample has n = 0: (3000 * 100 - 1200 * 50 + 1024) >> 11 = 117. The next, n
            // = 1 at scale 3, gives (16384 + 3000 * 117 - 1200 * 100 + 1024) >> 11 = 121.
            s64 s = (n * (s64{1} << (fr[0] & 15)) * 2048 + c1 * yn1 + c2 * yn2 + 1024) >> 11;
            s = std::min<s64>(32767, std::max<s64>(-32768, s));
            // The clamped value goes into the history, as in the decoder; keeping the unclamped
            // one would make every sample after the first overflow differ.
            want.push_back(static_cast<s32>(s));
            yn2 = yn1;
            yn1 = s;
        }
    }
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(o.mLeft[i], want[i]) << "sample " << i;
    // The one-shot ends inside the rendered frame, so the stop state is already written back and
    // the rest of the frame is zeros.
    EXPECT_EQ(v->mState, AX_PB_STATE_STOP);
    for (size_t i = want.size(); i < o.mLeft.size(); ++i) ASSERT_EQ(o.mLeft[i], 0) << i;
}

TEST_F(AxVoiceTest, LoopsPlaySteadyTonesAndOneShotsEndInSilence) {
    // 1 kHz is 32 samples a cycle: loop 10 cycles after 10 cycles of lead-in.
    std::vector<int16_t> pcm = Sine(1000, 12000, 640);
    for (bool adpcm : {false, true}) {
        AXInit();
        // Loop start 320 is sample 12 of ADPCM frame 22, nibble start + 366. The jump lands behind
        // that frame's header, so this also tests the scale and history of the loop record.
        AXVPB* v = adpcm ? PlayAdpcm(pcm, 1.0f, kUnity, 0, 320) : PlayPcm16(pcm, 1.0f, kUnity, 0, 320);
        ASSERT_NE(v, nullptr);
        Output o = Render(40); // 3,840 samples: six passes of the loop
        EXPECT_EQ(v->mState, AX_PB_STATE_RUN);
        // An endless sine serves as reference because the loop joins at equal phase: what follows
        // sample 639 is sample 320, ten whole cycles in, just as sample 640 would be.
        std::vector<int16_t> ideal = Sine(1000, 12000, o.mLeft.size() + 1);
        double noise = 0, sig = 0;
        for (size_t i = 1; i < o.mLeft.size(); ++i) {
            sig += double(ideal[i - 1]) * ideal[i - 1];
            noise += std::pow(double(ideal[i - 1]) - o.mLeft[i], 2);
        }
        EXPECT_GE(10 * std::log10(sig / noise), adpcm ? 30.0 : 60.0) << adpcm;

        AXInit();
        v = adpcm ? PlayAdpcm(pcm, 1.0f, kUnity, 0) : PlayPcm16(pcm, 1.0f, kUnity, 0);
        o = Render(10);
        EXPECT_EQ(v->mState, AX_PB_STATE_STOP) << adpcm;
        // A sine of amplitude 12,000 has an RMS of about 8,485, so this fails if much of the sound
        // is missing.
        EXPECT_GT(Rms(o.mLeft, 0, 640), 8000) << adpcm;
        // The interpolator's latency brings the last sample, 639, out at 640; the check starts
        // shortly after it.
        for (size_t i = 642; i < o.mLeft.size(); ++i) ASSERT_EQ(o.mLeft[i], 0) << adpcm << " at " << i;
    }
}

TEST_F(AxVoiceTest, LevelsSetEachSide) {
    struct Case {
        u16 mLeft, mRight;
        double mLeftDb, mRightDb; // NAN: silent
    } cases[] = {
        {32767, 0, 0.0, NAN},
        {0, 32767, NAN, 0.0},
        {23170, 23170, -3.01, -3.01},
        {16384, 8192, -6.02, -12.04},
    };
    std::vector<int16_t> pcm = Sine(1000, 20000, 32000);
    double ref = 20000 / std::sqrt(2.0);
    for (const Case& c : cases) {
        AXInit();
        PlayPcm16(pcm, 1.0f, c.mLeft, c.mRight);
        Output o = Render(100);
        for (auto [side, want] : {std::pair{&o.mLeft, c.mLeftDb}, std::pair{&o.mRight, c.mRightDb}}) {
            double rms = Rms(*side, 96, side->size());
            // Silence must be exact zeros and is compared as such, since its level in dB would be
            // minus infinity.
            if (std::isnan(want)) EXPECT_EQ(rms, 0.0) << c.mLeft << "/" << c.mRight;
            else EXPECT_NEAR(Db(rms / ref), want, 0.05) << c.mLeft << "/" << c.mRight;
        }
    }
}

TEST_F(AxVoiceTest, RampStepsGlideOverOneFrameOnlyWhenMarked) {
    // A looping constant makes the output follow the level alone, so each sample shows the gain
    // applied to it.
    std::vector<int16_t> dc(64, 16384);
    AXVPB* v = PlayPcm16(dc, 1.0f, 0, 0, 0, AX_SRC_TYPE_NONE);
    // This frame clears the change flags left by starting the voice, so a step written next counts
    // as unmarked.
    Render(1);
    v->mMix.mStep[AX_MIX_L] = 300;
    v->mMix.mStep[AX_MIX_R] = 300; // not marked: no ramp
    Output o = Render(1);
    for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) ASSERT_EQ(o.mRight[k], 0);
    // The mark covers all 12 levels, and the ignored step is still in the block; left there, it
    // would ramp the right side as well.
    v->mMix.mStep[AX_MIX_R] = 0;
    v->mSync |= AX_SYNC_MIX;
    o = Render(2);
    // The first sample still has the old level 0; at k = 10 the level is 3,000 and the output
    // 1,500.
    for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) ASSERT_EQ(o.mLeft[k], (16384 * 300 * s32(k)) >> 15) << k;
    EXPECT_EQ(v->mMix.mLevel[AX_MIX_L], 28800);
    EXPECT_EQ(v->mMix.mStep[AX_MIX_L], 0);
    // The glide ends at 300 * 96 = 28,800 and stays there: (16384 * 28800) >> 15 = 14,400.
    for (u32 k = AX_FRAME_SAMPLES; k < 2 * AX_FRAME_SAMPLES; ++k) ASSERT_EQ(o.mLeft[k], 14400);
}

struct AuxProbe {
    s32 mSeen[4] = {};
    bool mHad[4] = {};
    s32 mWrite[4] = {};
};

void AuxCallback(s32** buffers, void* context) {
    auto* p = static_cast<AuxProbe*>(context);
    for (int b = 0; b < 4; ++b) {
        p->mHad[b] = buffers[b] != nullptr;
        if (!buffers[b]) continue;
        // Taken before the buffer is overwritten, so the probe keeps what the voices sent. Its
        // values are those of the last frame rendered.
        p->mSeen[b] = buffers[b][50];
        for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) buffers[b][k] = p->mWrite[b];
    }
}

TEST_F(AxVoiceTest, AuxCallbackHearsTheSendsAndIsHeardBack) {
    std::vector<int16_t> dc(64, 20000);
    struct Case {
        u32 mMode;
        s16 mLeft, mRight; // what the output carries
        int mBuffers;
    } cases[] = {
        // Stereo: the two written-back buffers at unity.
        {AX_MODE_STEREO, 1000, 2000, 2},
        // Four-channel: the surrounds fold in at -3 dB (3000 and 4000 x 23,170 / 32,768).
        {AX_MODE_DPL2, 1000 + 2121, 2000 + 2828, 4},
    };
    for (const Case& c : cases) {
        AXInit();
        AXSetMode(c.mMode);
        // Lives for one case, while the engine keeps a pointer to it; the AXInit before the next
        // render has to drop that registration.
        AuxProbe probe;
        probe.mWrite[0] = 1000;
        probe.mWrite[1] = 2000;
        probe.mWrite[2] = 3000;
        probe.mWrite[3] = 4000;
        AXRegisterAuxACallback(AuxCallback, &probe);
        AXSetAuxAReturnVolume(0xFFFF);
        AXVPB* v = PlayPcm16(dc, 1.0f, 0, 0, 0, AX_SRC_TYPE_NONE);
        // A different level for each send tells the buffers apart: 20,000 at 16,384, 8,192, 4,096
        // and 2,048 arrives as 10,000, 5,000, 2,500 and 1,250.
        v->mMix.mLevel[AX_MIX_AUXA_L] = 16384;
        v->mMix.mLevel[AX_MIX_AUXA_R] = 8192;
        v->mMix.mLevel[AX_MIX_AUXA_S] = 4096;
        v->mMix.mLevel[AX_MIX_AUXC_R] = 2048;
        Output o = Render(2);
        EXPECT_EQ(probe.mSeen[0], 10000) << c.mMode;
        EXPECT_EQ(probe.mSeen[1], 5000) << c.mMode;
        for (int b = 0; b < 4; ++b) EXPECT_EQ(probe.mHad[b], b < c.mBuffers) << c.mMode << " buffer " << b;
        if (c.mBuffers == 4) {
            EXPECT_EQ(probe.mSeen[2], 2500);
            EXPECT_EQ(probe.mSeen[3], 1250);
        }
        // Sample 100 lies in the second frame. Main levels are zero, so the output consists of
        // what the callback wrote; sends leaking past it would change the sum.
        EXPECT_EQ(o.mLeft[100], c.mLeft) << c.mMode;
        EXPECT_EQ(o.mRight[100], c.mRight) << c.mMode;
    }
    // Without a callback aux A is not heard.
    AXInit();
    AXVPB* v = PlayPcm16(dc, 1.0f, 0, 0, 0, AX_SRC_TYPE_NONE);
    v->mMix.mLevel[AX_MIX_AUXA_L] = 16384;
    EXPECT_EQ(Rms(Render(2).mLeft, 0, 192), 0.0);
}

TEST_F(AxVoiceTest, FourChannelOutputFoldsTheSurroundsIntoTheirSides) {
    std::vector<int16_t> dc(64, 20000);
    struct Case {
        u32 mLevel;
        s16 mLeft, mRight;
    } cases[] = {
        {AX_MIX_S, 14141, 0},      // left surround, -3 dB into the left (20,000 x 23,170 / 32,768)
        {AX_MIX_AUXC_L, 0, 14141}, // right surround
        {AX_MIX_L, 20000, 0},
    };
    for (const Case& c : cases) {
        for (u32 mode : {AX_MODE_STEREO, AX_MODE_DPL2}) {
            AXInit();
            AXSetMode(mode);
            AXVPB* v = PlayPcm16(dc, 1.0f, 0, 0, 0, AX_SRC_TYPE_NONE);
            v->mMix.mLevel[c.mLevel] = kUnity;
            Output o = Render(1);
            // Main left is heard in both modes; the surrounds have to be silent in stereo, not
            // folded in.
            bool heard = mode == AX_MODE_DPL2 || c.mLevel == AX_MIX_L;
            EXPECT_EQ(o.mLeft[10], heard ? c.mLeft : 0) << c.mLevel << " mode " << mode;
            EXPECT_EQ(o.mRight[10], heard ? c.mRight : 0) << c.mLevel << " mode " << mode;
        }
    }
}

// At file scope because the drop callback gets the voice and no context pointer of its own.
std::vector<u32> sDropped;
// Records the context of the voice being lost, which works because the callback runs before the
// block is handed to the new owner.
void DropCallback(AXVPB* v) { sDropped.push_back(v->mUserContext); }

TEST_F(AxVoiceTest, AFullEngineGivesTheLowestVoiceBelowARequest) {
    sDropped.clear();
    std::vector<AXVPB*> voices;
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) {
        // Priorities 10 and up; two voices share the lowest, 5: the older goes first.
        u32 priority = i == 40 || i == 70 ? 5 : 10 + i % 20;
        // The context carries the index, so a recorded drop names its voice: 1040 is voices[40].
        voices.push_back(AXAcquireVoice(priority, DropCallback, 1000 + i));
        ASSERT_NE(voices.back(), nullptr) << i;
    }
    // Refused although two voices have priority 5: a voice must be strictly below the request to
    // be taken.
    EXPECT_EQ(AXAcquireVoice(5, DropCallback, 1), nullptr); // not above any
    EXPECT_EQ(AXAcquireVoice(0, DropCallback, 1), nullptr);
    EXPECT_EQ(AXAcquireVoice(32, DropCallback, 1), nullptr);
    EXPECT_TRUE(sDropped.empty());

    AXVPB* got = AXAcquireVoice(6, DropCallback, 1);
    EXPECT_EQ(got, voices[40]);
    ASSERT_EQ(sDropped, std::vector<u32>{1040});
    EXPECT_EQ(got->mUserContext, 1u);
    EXPECT_EQ(got->mPriority, 6u);
    // voices[40] now has priority 6 as well, which leaves voices[70] as the one voice below this
    // request.
    EXPECT_EQ(AXAcquireVoice(6, DropCallback, 2), voices[70]);
    // Both 5s gone: the next request of 11 takes the freshly acquired 6 that came first.
    EXPECT_EQ(AXAcquireVoice(11, DropCallback, 3), voices[40]);
    // The last entry is 1, the context of the request that had taken voices[40], showing that the
    // block changed owner completely.
    EXPECT_EQ(sDropped, (std::vector<u32>{1040, 1070, 1}));

    AXFreeVoice(voices[3]);
    sDropped.clear();
    // Priority 1 can displace nobody, so this request succeeds through the freed voice alone.
    EXPECT_EQ(AXAcquireVoice(1, nullptr, 4), voices[3]); // a free voice first, nothing dropped
    EXPECT_TRUE(sDropped.empty());
}

TEST_F(AxVoiceTest, AddressesOutsideTheArenasStopTheVoice) {
    struct Case {
        u16 mFormat;
        u32 mStart;
    } cases[] = {
        {AX_PB_FORMAT_PCM16, 0x7FFFFFF0u},
        {AX_PB_FORMAT_ADPCM, 0xFFFFFF02u},
        {7, 0}, // a format the engine does not play
    };
    for (const Case& c : cases) {
        AXInit();
        AXPBADDR addr{};
        addr.mFormat = c.mFormat;
        addr.mCurrentAddress = c.mStart;
        addr.mEndAddress = c.mStart + 1000;
        AXAdpcmInfo info{};
        info.mGain = 0x800;
        AXVPB* v = Start(addr, info, nullptr, 1.0f, kUnity, kUnity, AX_SRC_TYPE_LINEAR);
        Output o = Render(2);
        // The stop state is written at the end of the faulting frame, and the samples from the
        // fault on are zeros, so neither frame may contain any sound.
        EXPECT_EQ(v->mState, AX_PB_STATE_STOP) << c.mFormat;
        EXPECT_EQ(Rms(o.mLeft, 0, o.mLeft.size()), 0.0) << c.mFormat;
    }
}

} // namespace
