// The conversion tables are built once from their rules on first use.
#include "audio/mixer/mix_shape.h"

#include <cmath>

namespace {

struct MixTables {
    int dBToQ15[602];
    int q15TodB[512];
    int cosTable[513];
    float semitone[12];
    float cent[100];
    MixTables() {
        // Entry 0 serves a remainder of -601. The rule on the next line would give 16385 there, so
        // 16384 is stored by hand.
        dBToQ15[0] = 16384;
        for (int i = 1; i <= 601; ++i) dBToQ15[i] = int(std::floor(32768.0 * std::pow(10.0, (i - 602) / 2000.0)));
        // Single precision on purpose: a few entries land one below the exact floor.
        for (int m = 0; m < 512; ++m) q15TodB[m] = int(std::floor(2000.0f * std::log10(1.0f + float(m) / 512.0f)));
        // Entries 511 and 512 both hold 0, so the curves may read cos[i + 1] at i = 511 without
        // leaving the array.
        for (int i = 0; i < 513; ++i) {
            const int k = i < 511 ? i : 511;
            cosTable[i] = int(std::floor(32767.0 * std::cos(double(k) / 511.0 * (M_PI / 2.0))));
        }
        for (int k = 0; k < 12; ++k) semitone[k] = float(std::pow(2.0, k / 12.0));
        for (int c = 0; c < 100; ++c) cent[c] = float(std::pow(2.0, c / 1200.0));
    }
};

const MixTables& Tables() {
    static const MixTables tables;
    return tables;
}

// The interpolation weight is never below 1023. At x = 0, a is 32767 and b is 32766, and (-1 *
// 1023) >> 15 rounds down to -1, so this curve starts at 32766, not 32767.
int CosFall(int x) {
    const int* cos = Tables().cosTable;
    const int i = (x >> 6) & 511;
    const int f = ((x & 31) << 9) | 1023;
    const int a = cos[i], b = cos[i + 1];
    return a == 0 ? a : a + (((b - a) * f) >> 15);
}

// Reads the cosine table backwards and takes it from 32767, which makes one minus a sine: x = 0
// lands on entry 511 and gives 32767.
int InvSinFall(int x) {
    const int* cos = Tables().cosTable;
    const int i = 511 - ((x >> 6) & 511);
    const int f = ((x & 31) << 9) | 1023;
    const int a = 32767 - cos[i], b = 32767 - cos[i + 1];
    return a + (((b - a) * f) >> 15);
}

int ClampInput(int x) { return x < 0 ? 0 : (x > 32767 ? 32767 : x); }

// An odd kind is the even kind below it read at 32767 - x, so it recurses once. x must already be
// clamped.
int GainForm(int kind, int x) {
    switch (kind) {
    case 0: return CosFall(x);
    case 2: { const int v = CosFall(x); return (v * v) >> 15; }
    case 4: return InvSinFall(x);
    case 6: { const int v = InvSinFall(x); return (v * v) >> 15; }
    case 8: return 32767 - x;
    case 1: case 3: case 5: case 7: case 9: return GainForm(kind - 1, 32767 - x);
    default: return 0;
    }
}

int Floor9600(int level) { return level < -9600 ? ZqfMixShape::kSilence : level; }

int LevelForm(int kind, int x) {
    using ZqfMixShape::GetdBFromQ15;
    switch (kind) {
    case 0: case 4: return Floor9600(GetdBFromQ15(GainForm(kind, x)));
    // Squaring a gain doubles its level, so the unsquared curve is looked up and doubled: a gain
    // of 16384 reads -602 and gives -1204. Doubled silence, -20000, returns to -10000 through
    // Floor9600.
    case 2: case 6: return Floor9600(2 * GetdBFromQ15(GainForm(kind - 2, x)));
    case 8: return GetdBFromQ15(32767 - x);
    // A rising curve's level is the falling one's negated at the same x: a boost.
    case 1: case 3: case 5: case 7: case 9: return -LevelForm(kind - 1, x);
    default: return 0;
    }
}

} // namespace

namespace ZqfMixShape {

int GetCurveOutput(eMIXTABLEID kind, int x, bool asLevel) {
    // Inputs come from game objects' blocks; outside 0..32767 the tables would be overrun.
    x = ClampInput(x);
    return asLevel ? LevelForm(kind, x) : GainForm(kind, x);
}

float GetFloatCurveOutput(eMIXTABLEID kind, float x) {
    return float(GetCurveOutput(kind, int(32767.0f * x), false)) / 32767.0f;
}

int GetAzimShapeOutput(eMIXTABLEID kindA, eMIXTABLEID kindB, const int pair[2], int blend) {
    const int c = GetCurveOutput(kindA, pair[0], false);
    const int e = blend == 0 ? 32767 : GetCurveOutput(kindB, pair[1], false);
    // The 14-bit blend becomes a Q15 weight. At 16383 it is 32766, so kindA keeps a weight of 1.
    const int w = 2 * blend;
    return ((c * (32767 - w)) >> 15) + ((e * w) >> 15);
}

int GetQ15FromHundredthsdB(int level) {
    if (level >= 0) return 32767;
    // Also keeps the shift below at 30 or less, within the width of an int.
    if (level <= -602 * 31) return 0;
    const int shift = level / -602;
    // r is in -601..0, so 601 + r stays in the table. Level -602 gives shift 1, r = 0 and 32730 >>
    // 1 = 16365.
    const int r = level - (level / 602) * 602;
    const int g = Tables().dBToQ15[601 + r] >> shift;
    // -5418 still gives 63, while -6020 would give 31 and becomes silence.
    return g < 50 ? 0 : g;
}

int GetdBFromQ15(int gain) {
    // Zero must leave here, because __builtin_clz(0) is undefined.
    if (gain <= 0) return kSilence;
    if (gain > 32767) gain = 32767;
    const int top = 31 - __builtin_clz(unsigned(gain)); // 0..14
    const int n = 14 - top;
    const int m = gain - (1 << top);
    // Scales the bits below the leading one to a nine-bit index, filling vacated low bits with
    // ones. Gain 1 has n = 14 and idx = 511, and reads -9030 + 601 = -8429.
    const int idx = n < 5 ? m >> (5 - n) : (m << (n - 5)) | ((1 << (n - 5)) - 1);
    const int result = -602 * (n + 1) + Tables().q15TodB[idx & 511];
    return result < kSilence ? kSilence : result;
}

float GetFloatFromHundredthsdB(int level) { return float(GetQ15FromHundredthsdB(level)) / 32767.0f; }

float GetPitchMultFromCents(int cents) {
    const MixTables& t = Tables();
    // Taken before the reduction, which turns -1200 into 0 and would lose the sign.
    const bool negative = cents < 0;
    float octave = 1.0f;
    while (cents >= 1200) {
        cents -= 1200;
        octave *= 2.0f;
    }
    while (cents <= -1200) {
        cents += 1200;
        octave *= 2.0f;
    }
    if (!negative) return octave * t.semitone[cents / 100] * t.cent[cents % 100];
    const int c = -cents;
    return (1.0f / t.semitone[c / 100]) * (1.0f / t.cent[c % 100]) / octave;
}

int GetIntPitchMultFromCents(int cents16) { return int(4096.0f * GetPitchMultFromCents(int(short(cents16 & 0xFFFF)))); }

int GetCentsFromPitchMult(float mult) {
    // GetdBFromQ15 tops out at 32767, so a multiplier above 1 is inverted and the sign turned: 2.0
    // becomes 16383, level -603, 1201 cents.
    if (mult > 1.0f) return int(float(GetdBFromQ15(int(32767.0f / mult))) * -1.993157f);
    return int(float(GetdBFromQ15(int(32767.0f * mult))) * 1.993157f);
}

} // namespace ZqfMixShape
