// Trigonometry on 16-bit angles: sine and cosine by fixed series after folding,
// arc sine and arc tangents by table lookup with linear interpolation.
#include "foundation/math/bmath.h"
#include "foundation/math/bmath_internal.h"

namespace {

// Folds a 16-bit angle to x in [-pi/2, pi/2) and the sign of the result.
float FoldAngle(unsigned short a, float* sign) {
    float x = static_cast<float>(a) * 9.58738e-05f;
    *sign = 1.0f;
    // The top quarter loses a whole turn and keeps its sign; the middle half loses pi, which
    // negates sine and cosine alike, so one sign serves both series. 0x8000 folds to about 0 with
    // sign -1, giving cosine -1.
    if (x >= 4.712389f) {
        x -= 6.2831855f;
    } else if (x >= 1.5707964f) {
        x -= 3.1415927f;
        *sign = -1.0f;
    }
    return x;
}

// Accurate only on the folded range: at pi/2 the first dropped term, x^11/11!, is about 3.6e-6.
float SinSeries(float x) {
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x5 = x3 * x2;
    const float x7 = x5 * x2;
    const float x9 = x7 * x2;
    return x - x3 * 0.16666667f + x5 * 0.0083333338f - x7 * 0.00019841270f + x9 * 2.7557319e-06f;
}

float CosSeries(float x) {
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float x6 = x4 * x2;
    const float x8 = x6 * x2;
    const float x10 = x8 * x2;
    return 1.0f - x2 * 0.5f + x4 * 0.041666668f - x6 * 0.0013888889f + x8 * 2.4801588e-05f - x10 * 2.7557320e-07f;
}

// Quadrant code: 0 for x >= 0, y >= 0; 1 for x < 0, y >= 0; 3 for x >= 0, y < 0; 2 for both negative.
unsigned short MapQuadrant(unsigned short angle, int q) {
    switch (q) {
    case 1: return static_cast<unsigned short>(0x8000 - angle);
    case 2: return static_cast<unsigned short>(angle + 0x8000);
    case 3: return static_cast<unsigned short>(0 - angle);
    default: return angle;
    }
}

unsigned short FastATan(float t) {
    // t must be below 1. The bits above the low byte pick the table entry and the low byte
    // interpolates towards the next, so k + 1 is read even for k = 255.
    const int i = bFloatToIntTrunc(t * 65536.0f);
    const int k = i >> 8;
    const int a = bFastATanTable[k];
    return static_cast<unsigned short>(a + (((i & 0xFF) * (bFastATanTable[k + 1] - a)) >> 8));
}

} // namespace

float bSin(unsigned short a) {
    float sign;
    const float x = FoldAngle(a, &sign);
    return sign * SinSeries(x);
}

float bSin(float radians) {
    // Narrowing to 16 bits drops whole turns, so negative and large angles wrap: -pi/2 lands at
    // about 0xC000.
    return bSin(static_cast<unsigned short>(bFloatToIntTrunc(radians * 10430.378f)));
}

float bCos(float radians) { return bSin(radians + 1.5707964f); }

void bSinCos(float* s, float* c, unsigned short a) {
    float sign;
    const float x = FoldAngle(a, &sign);
    *s = sign * SinSeries(x);
    *c = sign * CosSeries(x);
}

unsigned short bASin(float s) {
    const bool negative = s < 0.0f;
    if (negative) s = -s;
    if (s >= 1.0f) return negative ? 0xC000 : 0x4000;
    if (!(s >= 0.0f)) return 0; // NaN

    const int v = bFloatToIntTrunc(s * 65536.0f);
    int length = 0x8000;
    int end = 0x8000;
    int segment = 0;
    // Arc sine steepens near 1, so each segment is half as long as the last but still has 16
    // steps. For s = 0.75, v is 0xC000: two passes give segment 2, start 0xC000 and j = 0, hence
    // record 32. Segment 11 also takes the remainder, with j up to 31.
    while (v >= end && segment < 11) {
        length >>= 1;
        end += length;
        ++segment;
    }
    const int start = end - length;
    const int j = (v - start) >> (11 - segment);
    const bASinRecord& record = bASinTable[j + 16 * segment];
    const int position = start + j * (length / 16);
    const float offset = s - static_cast<float>(position) / 65536.0f;
    const unsigned short angle =
        static_cast<unsigned short>(record.mAngle + bFloatToIntTrunc(65536.0f * offset * record.mSlope));
    return negative ? static_cast<unsigned short>(0x10000 - angle) : angle;
}

unsigned short bATan(float x, float y) {
    int q = 0;
    if (x < 0.0f) {
        x = -x;
        q = 1;
    }
    if (y < 0.0f) {
        y = -y;
        q ^= 3;
    }
    unsigned short angle;
    // Dividing the smaller side by the larger keeps FastATan's argument below 1 and the divisor
    // above zero; the steep half is measured back from a quarter turn.
    if (x > y) {
        angle = FastATan(y / x);
    } else if (y > x) {
        angle = static_cast<unsigned short>(0x4000 - FastATan(x / y));
    } else {
        angle = (x == 0.0f && y == 0.0f) ? 0 : 0x2000;
    }
    return MapQuadrant(angle, q);
}

unsigned short bFixATan(int tangent) {
    // Negating as unsigned stays defined for the most negative int.
    const unsigned int u = tangent < 0 ? 0u - static_cast<unsigned int>(tangent) : static_cast<unsigned int>(tangent);
    int a;
    int b;
    int f;
    if (u < 0x40000u) {
        // Entries are 0x800 apart, and the low 11 bits become a 16-bit fraction: u = 0x10400 gives
        // entry 32 and f = 0x8000, halfway to entry 33.
        a = bFixATanTableLow[u >> 11];
        b = bFixATanTableLow[(u >> 11) + 1];
        f = static_cast<int>((u << 5) & 0xFFE0u);
    } else if (u < 0x200000u) {
        a = bFixATanTableHigh[u >> 14];
        b = bFixATanTableHigh[(u >> 14) + 1];
        f = static_cast<int>((u << 2) & 0xFFFCu);
    } else if (u < 0x1000000u) {
        a = 0x3EBA;
        b = 0x3FD7;
        f = static_cast<int>(u >> 8);
    } else {
        a = b = 0x3FFF;
        f = 0;
    }
    const unsigned short angle = static_cast<unsigned short>(a + ((f * (b - a)) >> 16));
    return tangent < 0 ? static_cast<unsigned short>(0 - angle) : angle;
}

unsigned short bFixATan(int x, int y) {
    int q = 0;
    if (x < 0) q = 1;
    if (y < 0) q ^= 3;
    const int ax = bAbs(x);
    const int ay = bAbs(y);
    // The test bounds the ratio below 2^14 and sends ax = 0 to a quarter turn without dividing.
    // Two zeros therefore give 0x4000, where bATan gives 0.
    const unsigned short angle = ax > (ay >> 14) ? bFixATan(bDiv(ay, ax)) : 0x4000;
    return MapQuadrant(angle, q);
}
