// XA ADPCM blocks: codes and shifts, raw blocks and the history they leave,
// leftovers across calls, short fed data, and a sine through our encoder.
#include "sndlib/codecs/xa_adpcm.h"
#include "tools/snd/xa_adpcm_encode.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

using Snd::CUqXABLKDecf;

// Output with the two floats of room the decoder writes history into.
struct Out {
    std::vector<float> mStore;
    float* mAt;
    // The store must be declared before mAt, because members are initialised in declaration order
    // and mAt points into it. The -1 filler differs from silence, so a sample that was never
    // written cannot pass as a decoded 0.
    explicit Out(size_t n) : mStore(n + 2, -1.0f), mAt(mStore.data() + 2) {}
};

// Puts the same code in both nibbles of each data byte, so all 28 samples use one step; byte 0 is
// then overwritten with the filter and shift.
std::vector<uint8_t> Block(uint8_t filterShift, uint8_t code) {
    std::vector<uint8_t> b(Snd::kXaCompressedBytes, static_cast<uint8_t>(code << 4 | code));
    b[0] = filterShift;
    return b;
}

// Filter 0 predicts nothing, so each sample is just its step: at shift 12 code 7 gives 7 and code
// 8 gives 8 - 16 = -8, at shift 0 code 1 gives 1 x 4096, and shift 13 gives 0.
TEST(XaAdpcm, CodesAndShifts) {
    struct { uint8_t filterShift, code; float expect; } cases[] = {
        {0x0C, 7, 7.0f}, {0x0C, 8, -8.0f}, {0x00, 1, 4096.0f}, {0x0D, 7, 0.0f}};
    for (auto c : cases) {
        std::vector<uint8_t> b = Block(c.filterShift, c.code);
        CUqXABLKDecf d;
        ASSERT_EQ(d.Feed(b.data(), static_cast<int>(b.size()), 28), 0);
        Out o(28);
        EXPECT_EQ(d.Decode(&o.mAt, 28), 28);
        for (int i = 0; i < 28; ++i) ASSERT_EQ(o.mAt[i], c.expect) << int(c.filterShift) << " " << int(c.code);
    }
}

TEST(XaAdpcm, RawBlocksPassAndSeedTheNextBlock) {
    int16_t raw[28];
    for (int i = 0; i < 28; ++i) raw[i] = static_cast<int16_t>(1000 * i - 9000);
    // The history values 77 and -55 occur nowhere among the samples, so the checks below can tell
    // which of the two a following block predicts from.
    std::vector<uint8_t> data = kltools::XaRawBlock(77, -55, raw);
    std::vector<uint8_t> next = Block(0x1C, 0); // filter 1: 0.9375 x the previous sample
    data.insert(data.end(), next.begin(), next.end());
    CUqXABLKDecf d;
    ASSERT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 56), 0);
    Out o(56);
    EXPECT_EQ(d.Decode(&o.mAt, 56), 56);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(o.mAt[i], raw[i]);
    // raw[27] is 18000, so 16875 is expected here; predicting from the history value 77 would give
    // about 72.
    EXPECT_FLOAT_EQ(o.mAt[28], 0.9375f * raw[27]) << "predicted from the raw block's last sample";

    // A run that ends on a raw block leaves its history values as the state.
    CUqXABLKDecf r;
    std::vector<uint8_t> only = kltools::XaRawBlock(77, -55, raw);
    r.Feed(only.data(), static_cast<int>(only.size()), 28);
    Out o2(28);
    r.Decode(&o2.mAt, 28);
    EXPECT_EQ(r.GetState().mPrevious, 77.0f);
    EXPECT_EQ(r.GetState().mBefore, -55.0f);
}

TEST(XaAdpcm, LeftoversCarryAcrossCallsAndFeedsWaitForThem) {
    std::vector<int16_t> pcm(56);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(3000 * std::sin(0.2 * double(i)));
    std::vector<uint8_t> data = kltools::XaAdpcmEncode(pcm.data(), pcm.size());
    CUqXABLKDecf whole, parts;
    // Only 30 of the 56 encoded samples are declared, so the second block is decoded for its first
    // 2 samples and Decode stops at 30 although 56 are asked for.
    whole.Feed(data.data(), static_cast<int>(data.size()), 30);
    Out all(56);
    EXPECT_EQ(whole.Decode(&all.mAt, 56), 30);
    ASSERT_EQ(parts.Feed(data.data(), static_cast<int>(data.size()), 30), 0);
    EXPECT_EQ(parts.Feed(data.data(), static_cast<int>(data.size()), 30), -1) << "frames still undelivered";
    EXPECT_EQ(parts.Feed(nullptr, 0, 30), -1);
    Out a(16), b(14);
    // Taking 16 samples from a block of 28 leaves 12 inside the decoder for the next call.
    EXPECT_EQ(parts.Decode(&a.mAt, 16), 16);
    EXPECT_EQ(parts.Decode(&b.mAt, 14), 14) << "12 leftovers and 2 of the next block";
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.mAt[i], all.mAt[i]) << i;
    for (int i = 0; i < 14; ++i) EXPECT_EQ(b.mAt[i], all.mAt[16 + i]) << i;
    Out c(4);
    EXPECT_EQ(parts.Decode(&c.mAt, 4), 0) << "everything fed was delivered";

    // Fed bytes that stop inside a block give silence, never a read past them.
    CUqXABLKDecf cut;
    // 20 bytes cover one 15-byte compressed block and 5 bytes of the next. The declared 56 frames
    // still decide how many samples come back.
    cut.Feed(data.data(), 20, 56);
    Out s(56);
    EXPECT_EQ(cut.Decode(&s.mAt, 56), 56);
    for (int i = 28; i < 56; ++i) EXPECT_EQ(s.mAt[i], 0.0f);
}

// At 32000 samples a second the 1000 Hz tone repeats every 32 samples, so its period does not line
// up with the 28-sample blocks. The 25 dB floor means signal energy of at least about 316 times
// the error energy.
TEST(XaAdpcm, AnEncodedSineDecodesCleanly) {
    std::vector<int16_t> pcm(28 * 200);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 1000.0 * double(i) / 32000.0));
    std::vector<uint8_t> data = kltools::XaAdpcmEncode(pcm.data(), pcm.size());
    CUqXABLKDecf d;
    d.Feed(data.data(), static_cast<int>(data.size()), static_cast<int>(pcm.size()));
    Out o(pcm.size());
    ASSERT_EQ(d.Decode(&o.mAt, static_cast<int>(pcm.size())), static_cast<int>(pcm.size()));
    double signal = 0, noise = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        signal += double(pcm[i]) * pcm[i];
        noise += (o.mAt[i] - pcm[i]) * double(o.mAt[i] - pcm[i]);
    }
    EXPECT_GE(10 * std::log10(signal / noise), 25.0);
}

} // namespace
