// Base scalar maths: fixed-point division, modulo, the fast square root,
// floor and ceiling, the base random generator and colour conversion.
#include "foundation/math/bmath.h"
#include "foundation/math/bmath_internal.h"

#include <climits>
#include <cmath>
#include <cstdint>

unsigned int bDefaultSeed = 0x12345678u;

int bDiv(int a, int b) {
    if (b == 0) {
        if (a > 0) return INT_MAX;
        if (a < 0) return INT_MIN;
        return 0;
    }
    const int64_t q = 0x7FFFFFFF / b;
    const int64_t product = static_cast<int64_t>(a) * q;
    // The console keeps 32 bits of the doubled value; wrap rather than overflow.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(product >> 16) * 2u));
}

int bSignedMod(int a, int b) {
    const int64_t m = b < 0 ? -static_cast<int64_t>(b) : b;
    int64_t r = static_cast<int64_t>(a) % m;
    if (r < 0) r += m;
    return static_cast<int>(r);
}

int bFloatToIntTrunc(float x) {
    if (!(x == x)) return INT_MIN;
    if (x >= 2147483648.0f) return INT_MAX;
    if (x < -2147483648.0f) return INT_MIN;
    return static_cast<int>(x);
}

float bRsqrtRefined(float x) {
    float y = 1.0f / std::sqrt(x);
    y = y + 0.5f * y * (1.0f - x * y * y);
    y = y + 0.5f * y * (1.0f - x * y * y);
    return y;
}

float bSqrt(float x) {
    // The cut-off keeps the estimate away from zero; callers rely on a zero length giving exactly 0.
    if (!(x > 5.0e-11f)) return 0.0f;
    return x * bRsqrtRefined(x);
}

float bFloor(float x) {
    const int i = bFloatToIntTrunc(x);
    float f = static_cast<float>(i);
    if (f > x) f -= 1.0f;
    return f;
}

float bCeil(float x) {
    const int i = bFloatToIntTrunc(x);
    float f = static_cast<float>(i);
    if (f < x) f += 1.0f;
    return f;
}

float bFMod(float a, float b) {
    const float m = bAbs(b);
    const float q = a / m;
    return (q - bFloor(q)) * m;
}

unsigned short bDegToAng(float deg) {
    return static_cast<unsigned short>(bFloatToIntTrunc(deg * 65536.0f) / 360);
}

int bRandom(int n, unsigned int* state) {
    const unsigned int range = static_cast<unsigned int>(n);
    if (range == 0) return 0;
    const unsigned int s = *state;
    const unsigned int t = s ^ 0x1D872B41u;
    *state = (t >> 5) ^ ((t ^ (t >> 5)) << 27);
    return static_cast<int>(s % range);
}

float bRandom(float x, unsigned int* state) {
    const unsigned int r = static_cast<unsigned int>(bRandom(0x7FFFFFFF, state));
    return (x * 4.656612873077393e-10f) * static_cast<float>(r);
}

void bSetRandomSeed(unsigned int seed, unsigned int* state) {
    *state = seed;
    bRandom(1, state);
}

void RGB2HSV(float r, float g, float b, float& h, float& s, float& v) {
    v = bMax(r, bMax(g, b));
    const float d = v - bMin(r, bMin(g, b));
    s = v > 0.0f ? d / v : 0.0f;
    if (!(d > 0.0f)) {
        h = 0.0f;
        return;
    }
    if (v == r) {
        h = (g - b) / d / 6.0f;
        if (h < 0.0f) h += 1.0f;
    } else if (v == g) {
        h = (2.0f + (b - r) / d) / 6.0f;
    } else {
        h = (4.0f + (r - g) / d) / 6.0f;
    }
}

void HSV2RGB(float h, float s, float v, float& r, float& g, float& b) {
    // The sector is taken from the floor of 6h and wrapped to 0..5, so a hue of
    // exactly 1 (or any whole number of turns away) is a colour instead of
    // leaving the outputs unwritten. For h in [0, 1) this is the plain truncation.
    const float h6 = h * 6.0f;
    const float whole = std::floor(h6);
    const float f = h6 - whole;
    if (!(f >= 0.0f && f < 1.0f)) return; // NaN or infinite hue: nothing to write
    int i = static_cast<int>(std::fmod(whole, 6.0f));
    if (i < 0) i += 6;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
}

void bMathTimingTest() {}
