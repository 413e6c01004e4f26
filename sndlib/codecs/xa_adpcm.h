// The library's XA ADPCM variant: blocks of 28 samples, either compressed
// (15 bytes: a filter and shift byte, then 14 bytes of two 4-bit codes, high
// nibble first) or raw (61 bytes: 0xEE, two big-endian 16-bit history values,
// the most recent first, then 28 big-endian 16-bit samples), decoded to
// floats on the 16-bit scale and never clamped.
#pragma once
#include "platform/os_types.h"

namespace Snd {

constexpr int kXaBlockSamples = 28;
constexpr int kXaCompressedBytes = 15;
constexpr int kXaRawBytes = 61;
constexpr u8 kXaRawMarker = 0xEE;

// c0 for the previous sample, c1 for the one before: the published CD-ROM XA filters.
inline constexpr float xafilterf[4][2] = {{0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};
// The step of code (-8..7 as 0..15) at a shift.
constexpr float XaStep(int shift, int code) {
    return shift > 12 ? 0.0f : static_cast<float>((code >= 8 ? code - 16 : code) * (1 << (12 - shift)));
}
extern const float (&xatablef)[16][16]; // [shift][code]: signed code x 2^(12 - shift), 0 for shifts 13..15

struct XAFSTATE {
    float mPrevious;
    float mBefore; // the sample before the previous one
};

struct MXAPACKETF {
    int mCount;
    float mPrevious, mBefore;
    const u8* mRead;
    float* mWrite;
};

// Decodes whole blocks of `p` (count rounded up to 28s) to p.mWrite, which
// has room for two floats in front: the history goes there first. Reads no
// byte at or after `end`; a block that would is decoded as silence and ends
// the run.
void decodexac(MXAPACKETF& p, const u8* end);

class CUqXABLKDecf {
public:
    CUqXABLKDecf();
    // The next stretch of block data, holding `frames` samples: 0, or -1 (and
    // nothing changed) for null data or while fed frames are undelivered.
    int Feed(const void* data, int bytes, int frames);
    // Writes up to n samples at *out (not advanced): how many were written.
    int Decode(float** out, int n);
    XAFSTATE GetState() const { return {mPacket.mPrevious, mPacket.mBefore}; }
    void SetState(const XAFSTATE* s);

private:
    int mLeftover;
    int mFramesToGo;
    int mFedBytes;
    float* mLeftoverRead;
    float mScratch[2 + kXaBlockSamples]; // room for the history, then one block
    MXAPACKETF mPacket;
    const u8* mEnd; // the end of the fed bytes: no read passes it
};

} // namespace Snd
