// The base library's scalar maths: integer and 16.16 helpers, the fast square
// root, 16-bit angle trigonometry (65,536 units per turn), the base random
// generator and RGB/HSV colour conversion. Single-threaded, allocation-free.
#pragma once

// Integers and fixed point.
inline int bMin(int a, int b) { return a < b ? a : b; }
inline int bMax(int a, int b) { return a > b ? a : b; }
// Negation in unsigned arithmetic: bAbs(INT_MIN) is INT_MIN, as on the console.
inline int bAbs(int a) { return a < 0 ? static_cast<int>(0u - static_cast<unsigned>(a)) : a; }
inline float bMin(float a, float b) { return a < b ? a : b; }
inline float bMax(float a, float b) { return a > b ? a : b; }
inline float bAbs(float a) { return a < 0.0f ? -a : a; }
inline float bClamp(float x, float lo, float hi) { return bMin(bMax(x, lo), hi); }

// a / b as 16.16 fixed point; the lowest bit is always 0. b = 0 saturates by the sign of a.
int bDiv(int a, int b);
// a modulo |b| in 0 .. |b| - 1 for every a. b must not be 0.
int bSignedMod(int a, int b);

// Float to 32-bit integer by truncation, saturating like the console's
// conversion: out-of-range values give INT_MIN or INT_MAX, NaN gives INT_MIN.
int bFloatToIntTrunc(float x);

// Floating point.
float bSqrt(float x); // 0 for any x at or below 5.0e-11 (negative x included)
float bFloor(float x); // x must fit in a 32-bit integer
float bCeil(float x);
float bFMod(float a, float b); // in [0, |b|); b must not be 0
inline float bDegToRad(float deg) { return deg * 0.017453292f; }
unsigned short bDegToAng(float deg);

// Trigonometry on 16-bit angles (0x4000 is a quarter turn).
float bSin(unsigned short a);
inline float bCos(unsigned short a) { return bSin(static_cast<unsigned short>(a + 0x4000)); }
float bSin(float radians);
float bCos(float radians);
void bSinCos(float* s, float* c, unsigned short a);
unsigned short bASin(float s);
unsigned short bATan(float x, float y); // direction of (x, y): x axis 0, y axis 0x4000
unsigned short bFixATan(int tangent); // 16.16 tangent
unsigned short bFixATan(int x, int y); // direction of a 16.16 vector

// Random numbers. bDefaultSeed starts at 0x12345678.
extern unsigned int bDefaultSeed;
void bSetRandomSeed(unsigned int seed, unsigned int* state);
int bRandom(int n, unsigned int* state); // in [0, n), n taken as unsigned; n = 0 gives 0 and keeps the state
float bRandom(float x, unsigned int* state); // in [0, x)
inline int bRandom(int n) { return bRandom(n, &bDefaultSeed); }
inline float bRandom(float x) { return bRandom(x, &bDefaultSeed); }

// Colour: every channel in [0, 1], hue in turns.
void RGB2HSV(float r, float g, float b, float& h, float& s, float& v);
void HSV2RGB(float h, float s, float v, float& r, float& g, float& b);

void bMathTimingTest();
