// The fixed tables of pitch and panning and the azimuth-to-speaker gains.
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"

#include <cmath>
#include <cstring>

namespace {

// Turns cents into pitch factors and directions into per-speaker gains. The pitch and pan tables
// are filled during static initialisation and then only read. The speaker table depends on
// gTotalOutputChannels: SNDI_precalcaztospkrvol first has SNDI_spkrconfig choose the layout, then
// fills one gain row per speaker. SNDI_aztospkrvol builds that table on first use and again after
// SNDI_freespkrtable. SNDI_spkrconfig also sets gFoldDownTarget, which SetDefaultAzimuths uses to
// place the channels of a multichannel sound.
constexpr float kHalfPi = 1.5707963f;

// Fractional octaves in 1/256 steps: 256 x (2^(i/256) - 1), rounded up by a
// quarter, with the rows the library has always shipped at both ends.
struct CentsTable {
    u8 mRows[256];
    CentsTable() {
        for (int i = 0; i < 256; ++i) {
            int v = static_cast<int>(std::floor(256.0 * (std::pow(2.0, i / 256.0) - 1.0) + 0.75));
            mRows[i] = static_cast<u8>(v > 255 ? 255 : v);
        }
        // These rows must be copied after the loop, because they replace what the formula wrote.
        static const u8 kFirst[12] = {0, 1, 2, 2, 3, 4, 4, 5, 6, 7, 7, 8};
        static const u8 kLast[6] = {249, 250, 251, 253, 254, 255};
        std::memcpy(mRows, kFirst, sizeof(kFirst));
        std::memcpy(mRows + 250, kLast, sizeof(kLast));
    }
};

struct PanTable {
    u16 mRows[128];
    PanTable() {
        for (int p = 0; p < 128; ++p) {
            // The two divisors differ so that 0 and 127 both reach a full quarter turn around the
            // centre at 64.
            double d = p <= 64 ? (p - 64) / 64.0 : (p - 64) / 63.0;
            long v = std::lround(16384.0 * std::sin(1.5707963267948966 * d));
            // Pan 127 works out at 0x4000 and is held one lower. Negative results wrap in the
            // cast, so -16,384 is stored as 0xC000.
            if (v > 0x3FFF) v = 0x3FFF;
            mRows[p] = static_cast<u16>(v);
        }
        static const int kFixed[][2] = {{0, 0xC000},  {16, 0xC4E4}, {32, 0xD2C5},  {48, 0xE786}, {64, 0},
                                        {80, 0x18D8}, {96, 0x2DCB}, {112, 0x3B8E}, {127, 0x3FFF}};
        // These rows override the formula: row 32 would compute to 0xD2BF and is set to 0xD2C5.
        for (const auto& f : kFixed) mRows[f[0]] = static_cast<u16>(f[1]);
    }
};

const CentsTable sCents;
const PanTable sPan;

// Speaker positions in degrees by total output channels; the sixth channel of
// six is the silent low-frequency one.
int sPositions[6];
// Positions and rows differ for six channels, where five speakers have a direction and row 5 stays
// silent.
int sNumPositions = 1;
int sRows = 1;
u8 sAzToSpkr[6][256];
bool sTableBuilt = false;

} // namespace

int gFoldDownTarget = 0;

int SNDI_pantoazimuth(int pan) {
    pan = SNDI_clipint32(pan, 0, 127);
    return sPan.mRows[pan];
}

// Whole octaves become shifts of 4096, and the remainder, within -1199..1199, picks a table row.
// Both 700 and -500 cents land on row 149, which holds 127, and give 6128 and 3064.
int iSNDdetunetolinear(int cents) {
    int value = 4096;
    while (cents >= 1200) {
        cents -= 1200;
        value <<= 1;
    }
    while (cents <= -1200) {
        cents += 1200;
        value >>= 1;
    }
    // 13981 / 65536 is close to 256 / 1200. The shift rounds down, so -1 cent gives row 255 and
    // -1199 gives row 0, both inside the table.
    int i = (cents * 13981) >> 16;
    if (i >= 0) return value * (sCents.mRows[i] + 256) / 256;
    // A negative remainder uses the row of the octave below, hence 512 instead of 256.
    return value * (sCents.mRows[256 + i] + 256) / 512;
}

// At x = a all the gain goes to mA, at x = b all to mB, and between them the squares sum to 1. The
// two positions must differ.
void SNDI_equalpower(SNDGAINPAIR* out, float a, float b, float x) {
    float t = kHalfPi * (x - b) / (a - b);
    out->mA = std::sin(t);
    out->mB = std::cos(t);
}

// Unlisted channel counts fall to the next smaller layout, so 5 outputs use the four-speaker one.
void SNDI_spkrconfig() {
    static const int kTwo[] = {90, 270}, kFour[] = {45, 135, 225, 315}, kSix[] = {0, 45, 135, 225, 315};
    int channels = gTotalOutputChannels;
    const int* p = nullptr;
    if (channels >= 6) {
        p = kSix;
        sNumPositions = 5;
        sRows = 6;
        gFoldDownTarget = 3;
    } else if (channels >= 4) {
        p = kFour;
        sNumPositions = sRows = 4;
        gFoldDownTarget = 2;
    } else if (channels >= 2) {
        p = kTwo;
        sNumPositions = sRows = 2;
        gFoldDownTarget = 1;
    } else {
        sPositions[0] = 0;
        sNumPositions = sRows = 1;
        gFoldDownTarget = 0;
    }
    for (int i = 0; p && i < sNumPositions; ++i) sPositions[i] = p[i];
}

void SNDI_precalcaztospkrvol() {
    SNDSYS_entercritical();
    SNDI_spkrconfig();
    // Two rows at most are written per direction below, so the others must start silent.
    std::memset(sAzToSpkr, 0, sizeof(sAzToSpkr));
    int n = sNumPositions;
    for (int s = 0; s < 256; ++s) {
        if (n == 1) {
            sAzToSpkr[0][s] = 127;
            continue;
        }
        float x = s * 256.0f * 360.0f / 65536.0f;
        int ia = 0, ib = n - 1;
        float a = 0, b = 0;
        // A direction before the first speaker lies between it and the last, whose angle is
        // shifted down a turn to keep the span continuous. In stereo, 0 degrees sits between 90
        // and -90 and both rows get 180.
        if (x < sPositions[0]) {
            ia = 0;
            ib = n >= 5 ? 1 : n - 1;
            a = static_cast<float>(sPositions[ia]);
            b = static_cast<float>(sPositions[ib] - 360);
        } else if (x >= sPositions[n - 1]) {
            ia = 0;
            ib = n - 1;
            a = static_cast<float>(sPositions[0] + 360);
            b = static_cast<float>(sPositions[n - 1]);
        } else {
            for (int i = 0; i + 1 < n; ++i) {
                if (x >= sPositions[i] && x < sPositions[i + 1]) {
                    ib = i;
                    ia = i + 1;
                    break;
                }
            }
            a = static_cast<float>(sPositions[ia]);
            b = static_cast<float>(sPositions[ib]);
        }
        SNDGAINPAIR g;
        SNDI_equalpower(&g, a, b, x);
        sAzToSpkr[ia][s] = static_cast<u8>(SNDI_ftoiround(255.0f * g.mA));
        sAzToSpkr[ib][s] = static_cast<u8>(SNDI_ftoiround(255.0f * g.mB));
    }
    sTableBuilt = true;
    SNDSYS_leavecritical();
}

// The values stay in place; the next SNDI_aztospkrvol call rebuilds them for the current output
// channel count.
void SNDI_freespkrtable() { sTableBuilt = false; }

// Writes six gains whatever the layout. Only the high byte of the azimuth counts, so directions
// move in steps of about 1.4 degrees.
void SNDI_aztospkrvol(int azimuth, float* gains) {
    if (!sTableBuilt) SNDI_precalcaztospkrvol();
    int hb = (azimuth >> 8) & 0xFF;
    for (int c = 0; c < 6; ++c) gains[c] = c < sRows ? sAzToSpkr[c][hb] / 255.0f : 0.0f;
    if (gFoldDownTarget == 3) gains[5] = 0.0f;
}

void Snd::Util::SetDefaultAzimuths(CHANPUB* master) {
    static const u8 kLut[4][6][6] = {
        {{0}, {0, 0}, {0}, {0, 0, 0, 0}, {0}, {0, 0, 0, 0, 0, 0}},
        {{0}, {192, 64}, {0}, {192, 64, 192, 64}, {0}, {192, 0, 64, 192, 64, 0}},
        {{0}, {224, 32}, {0}, {224, 32, 160, 96}, {0}, {224, 0, 32, 160, 96, 0}},
        {{0}, {224, 32}, {0}, {224, 32, 160, 96}, {0}, {224, 0, 32, 160, 96, 0}},
    };
    int channels = master->mChannels;
    if (channels < 2 || channels > 6) return;
    int target = gFoldDownTarget < 0 || gFoldDownTarget > 3 ? 0 : gFoldDownTarget;
    for (int c = 0; c < channels; ++c) {
        int i = master->mVoices[c];
        if (i < 0 || i >= sndgs.mNumVoices) continue;
        CHANPUB& v = sndgs.mVoices[i];
        // The table holds high bytes: 192 becomes 0xC000, and the channel's own offset is added
        // with 16-bit wrap. The rows for 3 and 5 channels are zero, so there the offset alone
        // decides.
        v.mAzimuth = static_cast<u16>(kLut[target][channels - 1][c] * 256 + master->mChannelAzimuth[c]);
        v.mElevation = 0;
    }
}
