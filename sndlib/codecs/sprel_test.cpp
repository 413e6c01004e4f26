// The speech codec: header gains, code words and zero runs, frames and the
// samples left waiting, raw patches, and what out-of-range data is clamped to.
#include "sndlib/codecs/sprel.h"
#include "tools/snd/sprel_writer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

using kltools::SprelBitWriter;
using kltools::SprelSubframe;
using Snd::CSprelBLKDecf;

// A frame with all-zero excitation (not multipulse: first index 63 >= 32).
void QuietFrame(SprelBitWriter& w, int lag = 0) {
    int idx[12] = {63};
    SprelSubframe sub[4];
    for (SprelSubframe& s : sub) {
        s.mLag = lag;
        s.mPitchGain = 15;
        s.mValues.assign(108, 0);
    }
    kltools::SprelPutFrame(w, idx, sub, false, false);
}

TEST(Sprel, HeaderGainsAndCodeWords) {
    SprelBitWriter w;
    kltools::SprelPutHeader(w, 0, 0, 0, 0);
    QuietFrame(w);
    CSprelBLKDecf d;
    d.SetCodecVersion(0);
    Snd::SPRELFSTATE s{0, 0, 1};
    d.SetState(&s, 0);
    ASSERT_EQ(d.Feed(w.Bytes().data(), static_cast<int>(w.Bytes().size()), 432), 0);
    EXPECT_EQ(d.Threshold(), 32);
    EXPECT_FLOAT_EQ(d.FixedGain(0), 8.0f);
    EXPECT_FLOAT_EQ(d.FixedGain(1), 8.32f);
    EXPECT_FLOAT_EQ(d.FixedGain(2), 8.6528f);
    EXPECT_EQ(d.Feed(w.Bytes().data(), 4, 10), -1) << "fed frames remain";

    // Seven 1 bits and a 0 in context 0, then 1 1 0 and sign 1: +9.
    const uint8_t large[] = {0x7F, 0x0B};
    CSprelBLKDecf c;
    c.StartReader(large, 2, 0);
    int ctx = 0;
    float x[108] = {};
    EXPECT_EQ(c.ReadValue(ctx, x, 1, 108), 1);
    EXPECT_EQ(x[0], 9.0f);
    EXPECT_EQ(ctx, 1);
    // A zero run of 7 + 63 with 5 positions left stops there.
    const uint8_t run[] = {0xFF, 0x3F};
    for (float& v : x) v = 5.0f;
    c.StartReader(run, 2, 0);
    ctx = 0;
    EXPECT_EQ(c.ReadValue(ctx, x, 1, 5), 5);
    EXPECT_EQ(x[4], 0.0f);
    EXPECT_EQ(x[5], 5.0f);
    // The writer's code words read back in both contexts.
    SprelBitWriter v;
    int wctx = 0;
    const int values[] = {0, -1, 1, 3, -6, 1, 0, 2, -2, 12, -1, 0};
    for (int value : values) kltools::SprelPutValue(v, wctx, value);
    c.StartReader(v.Bytes().data(), static_cast<int>(v.Bytes().size()), 0);
    ctx = 0;
    for (int value : values) {
        ASSERT_EQ(c.ReadValue(ctx, x, 1, 108), 1);
        EXPECT_EQ(x[0], static_cast<float>(value));
    }
}

TEST(Sprel, FramesWaitAndRawPatchesReplaceTheirFrame) {
    SprelBitWriter w;
    QuietFrame(w);
    QuietFrame(w);
    CSprelBLKDecf d;
    d.SetCodecVersion(0);
    ASSERT_EQ(d.Feed(w.Bytes().data(), static_cast<int>(w.Bytes().size()), 864), 0);
    std::vector<float> out(500);
    float* at = out.data();
    EXPECT_EQ(d.Decode(&at, 500), 500);
    EXPECT_EQ(d.Waiting(), 364) << "two frames decoded";

    // Version 1: a marker before each frame; 0xEE before frame 2 puts a patch after it.
    SprelBitWriter p;
    p.Byte(0);
    QuietFrame(p);
    p.Byte(Snd::kSprelPatchMarker);
    QuietFrame(p);
    p.Be16(430); // reaching past the frame: clamped to it
    p.Be16(4);
    for (int16_t s : {1111, 2222, 3333, 4444}) p.Be16(s);
    p.Byte(0);
    CSprelBLKDecf v;
    ASSERT_EQ(v.Feed(p.Bytes().data(), static_cast<int>(p.Bytes().size()), 864), 0);
    std::vector<float> all(864);
    at = all.data();
    EXPECT_EQ(v.Decode(&at, 864), 864);
    EXPECT_EQ(all[432 + 430], 1111.0f);
    EXPECT_EQ(all[432 + 431], 2222.0f);
    EXPECT_EQ(all[431], 0.0f) << "frame 1 untouched";
}

TEST(Sprel, PitchLagsBeforeTheHistoryAreClamped) {
    // A lag of 255 in the first subframe would read 39 samples before the
    // history; a multipulse excitation gives the frame something to carry.
    SprelBitWriter w;
    int idx[12] = {0};
    SprelSubframe sub[4];
    for (SprelSubframe& s : sub) {
        s.mLag = 255;
        s.mPitchGain = 15;
        s.mFixedGain = 10;
        s.mValues.assign(108, 1);
    }
    kltools::SprelPutFrame(w, idx, sub, true, false);
    CSprelBLKDecf d;
    d.SetCodecVersion(0);
    d.Feed(w.Bytes().data(), static_cast<int>(w.Bytes().size()), 432);
    std::vector<float> out(432);
    float* at = out.data();
    EXPECT_EQ(d.Decode(&at, 432), 432);
    for (float s : out) ASSERT_TRUE(std::isfinite(s));
}

} // namespace
