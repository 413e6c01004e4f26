// The library's Sprel speech codec: frames of 432 samples coded as 12
// reflection coefficients and four 108-sample subframes (pitch lag, pitch
// gain, fixed gain, entropy-coded excitation), rebuilt through a long-term
// predictor and a 12th-order all-pole synthesis filter. Bits are read from
// the least significant end of each byte.
#pragma once
#include "platform/os_types.h"

namespace Snd {

constexpr int kSprelFrame = 432;
constexpr int kSprelSubframe = 108;
constexpr int kSprelHistory = 324;
constexpr u8 kSprelPatchMarker = 0xEE;

extern const float coeff_table[64];

struct SPRELFSTATE {
    u32 mBits;
    int mWaiting;
    int mHeader;
};

class CSprelBLKDecf {
public:
    CSprelBLKDecf();
    // 0, or -1 (nothing changed) for null data or while fed frames remain.
    int Feed(const void* data, int bytes, int frames);
    int Decode(float** out, int n); // writes min(n, frames to go) at *out (not advanced)
    void GetState(SPRELFSTATE* s) const;
    void SetState(const SPRELFSTATE* s, int unused);
    void SetCodecVersion(int version) { mVersion = version; }

    // Read-only views for tests.
    int Threshold() const { return mThreshold; }
    float FixedGain(int i) const { return mGains[i]; }
    int Waiting() const { return mWaiting; }
    const float* Frame() const { return mArray + kSprelHistory; }

    // The bit reader (exposed for tests of the code words).
    void StartReader(const u8* data, int bytes, int at);
    u32 GetBits(int n);
    // One excitation position's values in multipulse mode from context `ctx`:
    // returns how many positions it filled (a zero run fills several) and the
    // next context; values go to x[0], x[stride], ... below `room` positions.
    int ReadValue(int& ctx, float* x, int stride, int room);

private:
    void ReadHeader();
    void DecodeFrame();
    void ReadSamples(bool multipulse, float* x, int stride, int first);
    void Filter(int start, int blocks);
    void Trailer();
    u8 ByteAt(long i) const { return i >= 0 && i < mSize ? mData[i] : 0; }

    // The bit reader.
    const u8* mData = nullptr;
    long mSize = 0, mPos = 0; // mPos: the next byte to load
    u32 mBits = 0;
    int mCount = 0;

    int mReduced = 0;
    int mThreshold = 32;
    float mGains[64] = {};
    float mRc[12] = {};
    float mMemory[12] = {};
    float mArray[kSprelHistory + kSprelFrame] = {};
    int mWaiting = 0;
    int mFramesToGo = 0;
    int mFedBytes = 0;
    int mHeader = 0;
    int mPatchPending = 0;
    int mVersion = 1;
};

} // namespace Snd
