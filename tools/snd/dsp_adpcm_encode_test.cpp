// The encoder against the decoder's own formula: signal-to-noise of coded
// tones and noise, loop records that match the decoded history, edge lengths.
#include "tools/snd/dsp_adpcm_encode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace kltools {
namespace {

// Samples are taken at 32,000 a second. The amplitude must not pass 32,767, or the cast to 16 bits
// no longer holds the rounded value.
std::vector<int16_t> Sine(double hz, double amplitude, size_t count) {
    std::vector<int16_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / 32000.0)));
    return v;
}

// Signal-to-noise ratio in decibels over the length of ref; got must be at least as long. An exact
// match would divide by zero, so it reports 200, above the thresholds used here. 30 dB means the
// error energy is a thousandth of the signal's.
double SnrDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& got) {
    double sig = 0, noise = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        sig += double(ref[i]) * ref[i];
        noise += double(ref[i] - got[i]) * (ref[i] - got[i]);
    }
    return noise == 0 ? 200.0 : 10 * std::log10(sig / noise);
}

TEST(DspAdpcmEncode, CodedSignalsKeepTheirShape) {
    std::mt19937 rng(7);
    std::normal_distribution<double> gauss(0, 3000);
    std::vector<int16_t> noise(4000);
    for (auto& s : noise) s = static_cast<int16_t>(std::clamp(gauss(rng), -32768.0, 32767.0));
    // A tone with a step in it: the pairs must cover both halves.
    std::vector<int16_t> mixed = Sine(440, 12000, 6000);
    std::vector<int16_t> high = Sine(5000, 20000, 6000);
    // Sample 3000 falls inside frame 214 (2996 to 3009), so that frame holds four samples of the
    // low tone and ten of the high one.
    std::copy(high.begin() + 3000, high.end(), mixed.begin() + 3000);
    struct Case {
        const char* mName;
        std::vector<int16_t> mPcm;
        double mMinSnr;
    } cases[] = {
        {"1 kHz sine", Sine(1000, 16000, 32000), 30},
        {"quiet 100 Hz sine", Sine(100, 300, 8000), 30},
        {"full-scale 3 kHz sine", Sine(3000, 32767, 8000), 30},
        {"two tones in turn", mixed, 30},
        // White noise cannot be predicted: 4 bits per sample give about 20 dB.
        {"white noise", noise, 15},
    };
    for (const Case& c : cases) {
        DspAdpcmSound s = DspAdpcmEncode(c.mPcm.data(), c.mPcm.size());
        ASSERT_EQ(s.mData.size(), DspAdpcmBytesFor(static_cast<u32>(c.mPcm.size()))) << c.mName;
        EXPECT_EQ(s.mInfo.mPredScale, s.mData[0]) << c.mName;
        EXPECT_EQ(s.mInfo.mGain, 0) << c.mName;
        EXPECT_FALSE(s.mHasLoop) << c.mName;
        // Asking for the source's sample count leaves out the silence that pads the last frame, so
        // both vectors have equal length.
        std::vector<int16_t> back = DspAdpcmDecode(s.mData.data(), c.mPcm.size(), s.mInfo);
        EXPECT_GE(SnrDb(c.mPcm, back), c.mMinSnr) << c.mName;
    }
}

TEST(DspAdpcmEncode, LoopRecordIsTheHistoryAtTheLoopSample) {
    std::vector<int16_t> pcm = Sine(700, 10000, 1000);
    std::vector<int16_t> whole;
    // The points cover missing history (0 and 1), both sides of the first 14-sample frame
    // boundary, and the last sample.
    for (int64_t loop : {0, 1, 2, 13, 14, 15, 500, 999}) {
        DspAdpcmSound s = DspAdpcmEncode(pcm.data(), pcm.size(), loop);
        whole = DspAdpcmDecode(s.mData.data(), pcm.size(), s.mInfo);
        ASSERT_TRUE(s.mHasLoop) << loop;
        // Whole frames first, then bytes: sample 500 is in frame 35, whose header is byte 280.
        EXPECT_EQ(s.mLoop.mPredScale, s.mData[loop / 14 * 8]) << loop;
        EXPECT_EQ(s.mLoop.mYn1, loop >= 1 ? whole[loop - 1] : 0) << loop;
        EXPECT_EQ(s.mLoop.mYn2, loop >= 2 ? whole[loop - 2] : 0) << loop;
    }
    // 1000 equals the sample count, so it is the first index past the end.
    for (int64_t loop : {-1, 1000, 5000}) EXPECT_FALSE(DspAdpcmEncode(pcm.data(), pcm.size(), loop).mHasLoop);
}

TEST(DspAdpcmEncode, EdgeLengthsAndRepeatability) {
    // With no samples there are no frames, so the null pointer is never read.
    EXPECT_TRUE(DspAdpcmEncode(nullptr, 0).mData.empty());
    int16_t one = 12345;
    DspAdpcmSound s = DspAdpcmEncode(&one, 1);
    ASSERT_EQ(s.mData.size(), 8u);
    // The lone sample is coded with 13 silent ones, and the coding is lossy, so a small error is
    // allowed.
    EXPECT_NEAR(DspAdpcmDecode(s.mData.data(), 1, s.mInfo)[0], one, 64);
    std::vector<int16_t> pcm = Sine(1234, 20000, 29); // a part frame at the end
    DspAdpcmSound a = DspAdpcmEncode(pcm.data(), pcm.size(), 20);
    DspAdpcmSound b = DspAdpcmEncode(pcm.data(), pcm.size(), 20);
    EXPECT_EQ(a.mData, b.mData);
    EXPECT_EQ(0, std::memcmp(&a.mInfo, &b.mInfo, sizeof a.mInfo));
}

TEST(DspAdpcmEncode, StoredBlocksRoundTrip) {
    std::vector<int16_t> pcm = Sine(900, 9000, 300);
    DspAdpcmSound s = DspAdpcmEncode(pcm.data(), pcm.size(), 100);
    u8 coef[kDspAdpcmCoefBlockSize], loop[kDspAdpcmLoopBlockSize];
    DspAdpcmStoreCoefBlock(s.mInfo, coef);
    DspAdpcmStoreLoopBlock(s.mLoop, loop);
    // The cast to u16 keeps the shift on plain bits when the coefficient is negative.
    EXPECT_EQ(coef[0], static_cast<u8>(static_cast<u16>(s.mInfo.mCoefs[0]) >> 8)); // big-endian
    AXAdpcmInfo info{};
    AXAdpcmLoopInfo back{};
    DspAdpcmLoadCoefBlock(coef, info);
    DspAdpcmLoadLoopBlock(loop, back);
    EXPECT_EQ(0, std::memcmp(&info, &s.mInfo, sizeof info));
    EXPECT_EQ(0, std::memcmp(&back, &s.mLoop, sizeof back));
}

} // namespace
} // namespace kltools
