// The mixer's units and their conversions: ten shaping curves over a 15-bit
// input, hundredths of a decibel to and from Q15 gains, cents to and from
// pitch multipliers. Stateless and allocation-free: the mixer calls these for
// every element every frame, and sound controllers share them.
#pragma once

enum eMIXTABLEID : int {
    eMIX_COS_FALL = 0, eMIX_COS_RISE = 1, eMIX_COS_SQ_FALL = 2, eMIX_COS_SQ_RISE = 3,
    eMIX_ISIN_FALL = 4, eMIX_ISIN_RISE = 5, eMIX_ISIN_SQ_FALL = 6, eMIX_ISIN_SQ_RISE = 7,
    eMIX_LIN_FALL = 8, eMIX_LIN_RISE = 9, eMIX_TABLE_COUNT = 10
};

namespace ZqfMixShape {

constexpr int kUnity = 32767;     // a Q15 gain of 1.0
constexpr int kSilence = -10000;  // hundredths of a dB: the floor every conversion clamps to

// x in 0..32767; a gain (Q15) or, asLevel, hundredths of a dB. Kinds above 9 give 0.
int GetCurveOutput(eMIXTABLEID kind, int x, bool asLevel);
// x in 0.0..1.0; the gain form over 1.0.
float GetFloatCurveOutput(eMIXTABLEID kind, float x);
// Crossfade of kindA at pair[0] and kindB at pair[1]; blend 0..16383 (0 never reads kindB).
int GetAzimShapeOutput(eMIXTABLEID kindA, eMIXTABLEID kindB, const int pair[2], int blend);
// level <= 0 in hundredths of a dB -> Q15 gain; every 602 halve the gain.
int GetQ15FromHundredthsdB(int level);
// Q15 gain 0..32767 -> hundredths of a dB, no lower than -10000.
int GetdBFromQ15(int gain);
float GetFloatFromHundredthsdB(int level);
float GetPitchMultFromCents(int cents);
// cents16 is a 16-bit value sign-extended from bit 15; 4.12 result (4096 = unchanged).
int GetIntPitchMultFromCents(int cents16);
int GetCentsFromPitchMult(float mult);

} // namespace ZqfMixShape
