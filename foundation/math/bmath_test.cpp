// Base scalar maths: the exact integer and table results, the series values
// at the fold points, the random sequence and the colour conversions.
#include "foundation/math/bmath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(bDiv, FixedPointQuotientAndSaturation) {
    struct Case {
        int a, b, expect;
    } cases[] = {
        {1, 2, 0x7FFE},          // just under 0.5: the lowest bit is always 0
        {1, 1, 0xFFFE},
        {3, 0, INT_MAX},         // division by zero saturates by the sign of a
        {-3, 0, INT_MIN},
        {0, 0, 0},
        {-1, 2, -0x8000},        // the 64-bit product shifts arithmetically
        {10, -4, -0x28000},
    };
    for (const Case& c : cases) EXPECT_EQ(bDiv(c.a, c.b), c.expect) << c.a << "/" << c.b;
}

TEST(bSignedMod, ResultIsNeverNegative) {
    struct Case {
        int a, b, expect;
    } cases[] = {{-1, 3, 2}, {-3, 3, 0}, {5, -3, 2}, {-1, 4, 3}, {-4, 4, 0}, {7, 4, 3}, {INT_MIN, INT_MIN, 0}};
    for (const Case& c : cases) EXPECT_EQ(bSignedMod(c.a, c.b), c.expect) << c.a << " mod " << c.b;
}

TEST(bFMod, ResultInZeroToAbsB) {
    EXPECT_FLOAT_EQ(bFMod(-1.0f, 4.0f), 3.0f);
    EXPECT_FLOAT_EQ(bFMod(5.0f, -4.0f), 1.0f);
    EXPECT_FLOAT_EQ(bFMod(5.5f, 4.0f), 1.5f);
    EXPECT_FLOAT_EQ(bFMod(-2.5f, 4.0f), 1.5f);
}

TEST(bFloorCeil, TruncationWithCorrection) {
    struct Case {
        float x, floor, ceil;
    } cases[] = {{1.5f, 1, 2}, {-1.5f, -2, -1}, {2.0f, 2, 2}, {-2.0f, -2, -2}, {0.0f, 0, 0}, {-0.25f, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(bFloor(c.x), c.floor) << c.x;
        EXPECT_EQ(bCeil(c.x), c.ceil) << c.x;
    }
}

TEST(bFloatToIntTrunc, SaturatesInsteadOfOverflowing) {
    EXPECT_EQ(bFloatToIntTrunc(3.9f), 3);
    EXPECT_EQ(bFloatToIntTrunc(-3.9f), -3);
    EXPECT_EQ(bFloatToIntTrunc(1e20f), INT_MAX);
    EXPECT_EQ(bFloatToIntTrunc(-1e20f), INT_MIN);
    EXPECT_EQ(bFloatToIntTrunc(NAN), INT_MIN);
}

// The console's estimate differs in its low bits: results within 2 ulps of the true root.
TEST(bSqrt, RefinedEstimateAndCutOff) {
    const float values[] = {1.0f, 2.0f, 4.0f, 1e-10f, 12345.678f, 3e30f};
    for (float x : values) EXPECT_NEAR(bSqrt(x), std::sqrt(x), std::sqrt(x) * 2.4e-7f) << x;
    EXPECT_EQ(bSqrt(5.0e-11f), 0.0f);
    EXPECT_EQ(bSqrt(4e-11f), 0.0f);
    EXPECT_EQ(bSqrt(0.0f), 0.0f);
    EXPECT_EQ(bSqrt(-1.0f), 0.0f);
}

TEST(bDegToAng, TruncatesProductThenDivides) {
    EXPECT_EQ(bDegToAng(90.0f), 0x4000);
    EXPECT_EQ(bDegToAng(360.0f), 0); // kept to 16 bits
    EXPECT_EQ(bDegToAng(1.0f), 182); // 65536 / 360 truncated
    EXPECT_EQ(bDegToAng(-90.0f), 0xC000);
}

// The series is evaluated as stated, so the values at the fold point exceed 1
// by the truncation of the series: 1.0000035.
TEST(bSin, SeriesValues) {
    EXPECT_EQ(bSin(static_cast<unsigned short>(0)), 0.0f);
    EXPECT_NEAR(bSin(static_cast<unsigned short>(0x4000)), 1.0000035f, 2e-7f);
    EXPECT_NEAR(bCos(static_cast<unsigned short>(0)), 1.0000035f, 2e-7f);
    EXPECT_NEAR(bSin(static_cast<unsigned short>(0x8000)), 0.0f, 1e-6f);
    EXPECT_NEAR(bSin(static_cast<unsigned short>(0xC000)), -1.0000035f, 2e-7f);
    for (int a = 0; a < 0x10000; a += 0x355) {
        const double r = a * 2.0 * M_PI / 65536.0;
        EXPECT_NEAR(bSin(static_cast<unsigned short>(a)), std::sin(r), 4e-6) << a;
        EXPECT_NEAR(bCos(static_cast<unsigned short>(a)), std::cos(r), 4e-6) << a;
        float s, c;
        bSinCos(&s, &c, static_cast<unsigned short>(a));
        EXPECT_EQ(s, bSin(static_cast<unsigned short>(a))) << a;
        EXPECT_NEAR(c, std::cos(r), 4e-6) << a;
    }
    EXPECT_NEAR(bSin(1.5707964f), 1.0f, 1e-5f);
    EXPECT_NEAR(bCos(0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(bSin(-0.5235988f), -0.5f, 1e-4f); // negative radians wrap through 16 bits
}

TEST(bATan, QuadrantValues) {
    struct Case {
        float x, y;
        unsigned short expect;
    } cases[] = {
        {0, 0, 0},        {1, 1, 0x2000},  {-1, 0, 0x8000}, {0, -1, 0xC000}, {1, 0, 0},
        {0, 1, 0x4000},   {-1, 1, 0x6000}, {-1, -1, 0xA000}, {1, -1, 0xE000}, {2, 2, 0x2000},
    };
    for (const Case& c : cases) EXPECT_EQ(bATan(c.x, c.y), c.expect) << c.x << "," << c.y;
    // Between the table entries the interpolation stays within a unit or two.
    for (int i = 1; i < 64; ++i) {
        const float a = i * 0.1f;
        const double expect = std::atan2(std::sin(a), std::cos(a)) * 65536.0 / (2 * M_PI);
        const int got = static_cast<short>(bATan(std::cos(a), std::sin(a)));
        EXPECT_NEAR(got, expect < 32768 ? expect : expect - 65536, 2.0) << a;
    }
}

TEST(bASin, TableSegments) {
    EXPECT_EQ(bASin(1.0f), 0x4000);
    EXPECT_EQ(bASin(2.0f), 0x4000);
    EXPECT_EQ(bASin(-1.0f), 0xC000);
    EXPECT_EQ(bASin(0.0f), 0);
    EXPECT_EQ(bASin(0.5f), 0x1555);
    EXPECT_EQ(bASin(-0.5f), 0xEAAB);
    // Each of the halving segments; chords of four-decimal slopes over truncated
    // angles stay within two units (the last record's chord to 1, over the root
    // singularity, is further off by design).
    const float values[] = {0.1f, 0.3f, 0.6f, 0.8f, 0.9f, 0.97f, 0.99f, 0.999f, 0.9999f, 0.99995f};
    for (float s : values) {
        const double expect = std::asin(s) * 65536.0 / (2 * M_PI);
        EXPECT_NEAR(bASin(s), expect, 2.0) << s;
        EXPECT_NEAR(static_cast<unsigned short>(0x10000 - bASin(-s)), expect, 2.0) << -s;
    }
}

TEST(bFixATan, TablesAndRanges) {
    struct Case {
        int t;
        unsigned short expect;
    } cases[] = {
        {0, 0},
        {0x10000, 0x1FFF},   // tangent 1: the truncated table entry
        {-0x10000, 0xE001},  // negated modulo 65,536
        {0x40000, 0x3604},   // tangent 4: entry 16 of the high table, atan(4) x 10430.378 truncated
        {0x1FFFFF, 0x3EB9},  // just below 32: the end of the high table
        {0x200000, 0x3EDD},  // tangent 32: the end segment's fraction is u >> 8, so it starts 0x23 in
        {0xFFFFFF, 0x3FD6},
        {0x1000000, 0x3FFF}, // tangent 256 and more
        {0x7FFFFFFF, 0x3FFF},
        {INT_MIN, 0xC001},
    };
    for (const Case& c : cases) EXPECT_EQ(bFixATan(c.t), c.expect) << std::hex << c.t;
    // bDiv gives just under 1.0 (0xFFFE), one unit below the tangent-1 entry.
    EXPECT_EQ(bFixATan(0x10000, 0x10000), 0x1FFE);
    EXPECT_EQ(bFixATan(0, 0x10000), 0x4000);
    EXPECT_EQ(bFixATan(-0x10000, 0), 0x8000);
    EXPECT_EQ(bFixATan(0, -0x10000), 0xC000);
}

TEST(bRandom, SequenceFromTheDefaultSeed) {
    unsigned int state = 0x12345678u;
    EXPECT_EQ(bRandom(100, &state), 96);
    // t = s ^ 0x1D872B41; s' = (t >> 5) ^ ((t ^ (t >> 5)) << 27).
    const unsigned int t = 0x12345678u ^ 0x1D872B41u;
    EXPECT_EQ(state, (t >> 5) ^ ((t ^ (t >> 5)) << 27));

    unsigned int keep = 77;
    EXPECT_EQ(bRandom(0, &keep), 0);
    EXPECT_EQ(keep, 77u);
    EXPECT_EQ(bRandom(1, &keep), 0);
    EXPECT_NE(keep, 77u);

    unsigned int seeded;
    bSetRandomSeed(0x12345678u, &seeded);
    EXPECT_EQ(seeded, state);

    unsigned int fs = 0x12345678u;
    for (int i = 0; i < 1000; ++i) {
        const float r = bRandom(3.0f, &fs);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 3.0f);
    }
}

TEST(bRandom, DefaultSeedStartsAtItsValue) {
    const unsigned int saved = bDefaultSeed;
    bDefaultSeed = 0x12345678u;
    EXPECT_EQ(bRandom(100), 96);
    bDefaultSeed = saved;
}

TEST(Colour, RoundTripsAndSectors) {
    struct Case {
        float r, g, b, h;
    } cases[] = {
        {1, 0, 0, 0.0f}, {1, 1, 0, 1.0f / 6}, {0, 1, 0, 2.0f / 6}, {0, 1, 1, 0.5f}, {0, 0, 1, 2.0f / 3},
        {1, 0, 1, 5.0f / 6}, {1, 0, 0.5f, 11.0f / 12},
    };
    for (const Case& c : cases) {
        float h, s, v;
        RGB2HSV(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-6f);
        EXPECT_FLOAT_EQ(s, 1.0f);
        EXPECT_FLOAT_EQ(v, 1.0f);
        float r = -1, g = -1, b = -1;
        HSV2RGB(h, s, v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-5f);
        EXPECT_NEAR(g, c.g, 1e-5f);
        EXPECT_NEAR(b, c.b, 1e-5f);
    }
    float h = -1, s = -1, v = -1;
    RGB2HSV(0.5f, 0.5f, 0.5f, h, s, v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(v, 0.5f);
    RGB2HSV(0, 0, 0, h, s, v);
    EXPECT_EQ(s, 0.0f);
}

// A hue of exactly one turn is red again instead of leaving the outputs unwritten.
TEST(Colour, HueOfOneTurnWritesAColour) {
    struct Case {
        float h, r, g, b;
    } cases[] = {{1.0f, 1, 0, 0}, {2.0f, 1, 0, 0}, {1.5f, 0, 1, 1}, {-0.5f, 0, 1, 1}, {-1.0f / 6, 1, 0, 1}};
    for (const Case& c : cases) {
        float r = -1, g = -1, b = -1;
        HSV2RGB(c.h, 1.0f, 1.0f, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-5f) << c.h;
        EXPECT_NEAR(g, c.g, 1e-5f) << c.h;
        EXPECT_NEAR(b, c.b, 1e-5f) << c.h;
    }
    float r = -1, g = -1, b = -1;
    HSV2RGB(NAN, 1.0f, 1.0f, r, g, b);
    EXPECT_EQ(r, -1.0f);
}

} // namespace
