/*
 * Pins the mixer's unit conversions to exact values at the edges of their ranges and checks the
 * symmetries between curve kinds; only pitch to cents gets a tolerance, because it passes through
 * a whole-number level.
 */
#include "audio/mixer/mix_shape.h"

#include <gtest/gtest.h>

using namespace ZqfMixShape;

TEST(MixShape, LevelAndGainConversions) {
    // -601 and -602 lie on either side of the first halving step, where the shift goes from 0 to
    // 1. -30000 takes the early return for very low levels.
    const struct { int level, gain; } toGain[] = {{0, 32767}, {-601, 16384}, {-602, 16365}, {-10000, 0}, {-30000, 0}};
    for (const auto& c : toGain) EXPECT_EQ(GetQ15FromHundredthsdB(c.level), c.gain) << c.level;
    // Full gain reads -1, not 0: its table entry is 601 and the octave below costs 602.
    const struct { int gain, level; } toLevel[] = {{0, -10000}, {32767, -1}, {16384, -602}, {1, -8429}};
    for (const auto& c : toLevel) EXPECT_EQ(GetdBFromQ15(c.gain), c.level) << c.gain;
}

TEST(MixShape, CurveKinds) {
    const struct { int kind, x; bool level; int want; } cases[] = {
        {8, 0, false, 32767}, {9, 0, false, 0},     {0, 0, false, 32766},     {4, 0, false, 32767},
        {0, 32767, false, 0}, {4, 32767, false, 0}, {0, 16384, false, 23131}, {1, 32767, true, 10000},
        {10, 100, false, 0},  {10, 100, true, 0},   {15, 0, true, 0},
    };
    // Kind 1 at 32767 expects +10000, the falling curve's silence with its sign turned.
    for (const auto& c : cases)
        EXPECT_EQ(GetCurveOutput(eMIXTABLEID(c.kind), c.x, c.level), c.want) << "kind " << c.kind << " at " << c.x;
    // A rising kind's level is the falling kind's negated at the same x, for every x.
    for (int x = 0; x <= 32767; x += 1021) EXPECT_EQ(GetCurveOutput(eMIX_COS_RISE, x, true), -GetCurveOutput(eMIX_COS_FALL, x, true));
    for (int x = 0; x <= 32767; x += 977) EXPECT_EQ(GetCurveOutput(eMIX_ISIN_SQ_RISE, x, false), GetCurveOutput(eMIX_ISIN_SQ_FALL, 32767 - x, false));
}

TEST(MixShape, PitchConversions) {
    EXPECT_FLOAT_EQ(GetPitchMultFromCents(1200), 2.0f);
    EXPECT_FLOAT_EQ(GetPitchMultFromCents(-1200), 0.5f);
    EXPECT_FLOAT_EQ(GetPitchMultFromCents(0), 1.0f);
    // 0xFB50 is -1200 as a signed 16-bit value, one octave down, so 4096 halves to 2048.
    EXPECT_EQ(GetIntPitchMultFromCents(0xFB50), 2048);
    EXPECT_EQ(GetIntPitchMultFromCents(0), 4096);
    EXPECT_NEAR(GetCentsFromPitchMult(2.0f), 1200, 4);
    EXPECT_NEAR(GetCentsFromPitchMult(0.5f), -1200, 4);
}

TEST(MixShape, AzimuthBlendZeroReadsOnlyTheFirstCurve) {
    const int pair[2] = {16384, 0};
    const int c = GetCurveOutput(eMIX_COS_FALL, 16384, false);
    // Kind 15 would give 0: with blend 0 the second curve is never read, 32767 stands in.
    EXPECT_EQ(GetAzimShapeOutput(eMIX_COS_FALL, eMIXTABLEID(15), pair, 0), (c * 32767) >> 15);
    // A blend of 8192 doubles to a weight of 16384 for the second curve and leaves 16383 for the
    // first.
    EXPECT_EQ(GetAzimShapeOutput(eMIX_LIN_FALL, eMIX_LIN_FALL, pair, 8192), ((16383 * (32767 - 16384)) >> 15) + ((32767 * 16384) >> 15));
}
