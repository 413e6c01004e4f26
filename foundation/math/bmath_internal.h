// The lookup tables behind the base arc sine and arc tangents (math folder only).
#pragma once

struct bASinRecord {
    unsigned short mAngle; // asin of the record's sine value, 16-bit angle, truncated
    unsigned short mPad;
    float mSlope; // turns per unit of sine from this record to the next
};
static_assert(sizeof(bASinRecord) == 8);

// Entry i = atan(i/256) in 16-bit angle units, rounded; entry 257 pads.
extern const unsigned short bFastATanTable[258];
// Entry i = atan(i/32) x 10430.378, truncated: tangents 0 to 4.
extern const unsigned short bFixATanTableLow[129];
// Entry i = atan(i/4) x 10430.378, truncated: tangents 0 to 32.
extern const unsigned short bFixATanTableHigh[129];
// 12 segments of 16 records halving towards sine 1, then 16 records of the
// last step up to 1 - 2^-16, then the record at 1.
extern const bASinRecord bASinTable[209];

// The console's reciprocal square root estimate, refined twice. The hardware
// estimate differs in its low bits; this one is the correctly rounded value,
// the same on every host, so results replay exactly.
float bRsqrtRefined(float x);
