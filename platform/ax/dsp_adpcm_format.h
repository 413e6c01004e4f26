// DSP-ADPCM, the voice engine's 4-bit sample coding: frame layout, the
// decoder's start and loop records, their stored form inside sound banks, and
// the one sample formula the decoder and the tools' encoder both use.
#pragma once
#include "platform/os_types.h"

// A frame is 8 bytes: a header byte (coefficient pair 0-7 in the high nibble,
// scale 0-15 in the low nibble) and 14 signed nibbles, high nibble first.
// Voice addresses count nibbles, so a frame spans 16 addresses of which the
// first two are its header.
constexpr u32 kDspAdpcmFrameBytes = 8;
constexpr u32 kDspAdpcmFrameSamples = 14;
constexpr u32 kDspAdpcmFrameNibbles = 16;
constexpr u32 kDspAdpcmPairCount = 8;

// The decoder's start record: 8 predictor pairs (c1 for the previous sample,
// c2 for the one before; signed 4.11 fixed point, 2048 = 1.0), a gain (0 for
// DSP-ADPCM; unused by the decoder), the header byte of the first frame and
// the history before the first sample.
struct AXAdpcmInfo {
    s16 mCoefs[kDspAdpcmPairCount * 2];
    u16 mGain;
    u16 mPredScale;
    s16 mYn1; // the previous decoded sample
    s16 mYn2; // the one before it
};
static_assert(sizeof(AXAdpcmInfo) == 40 && offsetof(AXAdpcmInfo, mGain) == 32 &&
              offsetof(AXAdpcmInfo, mPredScale) == 34 && offsetof(AXAdpcmInfo, mYn2) == 38);

// What the decoder takes over when it jumps back to the loop address: the
// header byte of the frame holding the loop sample and the two decoded samples
// before it (as first decoded, so every pass repeats the first exactly).
struct AXAdpcmLoopInfo {
    u16 mPredScale;
    s16 mYn1;
    s16 mYn2;
};
static_assert(sizeof(AXAdpcmLoopInfo) == 6 && offsetof(AXAdpcmLoopInfo, mYn2) == 4);

// Stored in a bank (big-endian, as the console wrote them): the coefficient
// block is the 16 coefficients then the first frame's header byte (33 bytes);
// the loop context is three 16-bit words: header byte, yn1, yn2.
constexpr u32 kDspAdpcmCoefBlockSize = 33;
constexpr u32 kDspAdpcmLoopBlockSize = 6;

inline u16 DspAdpcmLoadBE16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
inline void DspAdpcmStoreBE16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}

// Fills the start record from a stored coefficient block (gain and history 0).
inline void DspAdpcmLoadCoefBlock(const u8* block, AXAdpcmInfo& info) {
    for (u32 i = 0; i < kDspAdpcmPairCount * 2; ++i)
        info.mCoefs[i] = static_cast<s16>(DspAdpcmLoadBE16(block + i * 2));
    info.mGain = 0;
    info.mPredScale = block[32];
    info.mYn1 = 0;
    info.mYn2 = 0;
}
inline void DspAdpcmStoreCoefBlock(const AXAdpcmInfo& info, u8* block) {
    for (u32 i = 0; i < kDspAdpcmPairCount * 2; ++i)
        DspAdpcmStoreBE16(block + i * 2, static_cast<u16>(info.mCoefs[i]));
    block[32] = static_cast<u8>(info.mPredScale);
}
inline void DspAdpcmLoadLoopBlock(const u8* block, AXAdpcmLoopInfo& loop) {
    loop.mPredScale = DspAdpcmLoadBE16(block);
    loop.mYn1 = static_cast<s16>(DspAdpcmLoadBE16(block + 2));
    loop.mYn2 = static_cast<s16>(DspAdpcmLoadBE16(block + 4));
}
inline void DspAdpcmStoreLoopBlock(const AXAdpcmLoopInfo& loop, u8* block) {
    DspAdpcmStoreBE16(block, loop.mPredScale);
    DspAdpcmStoreBE16(block + 2, static_cast<u16>(loop.mYn1));
    DspAdpcmStoreBE16(block + 4, static_cast<u16>(loop.mYn2));
}

// Bytes of `samples` samples: whole frames, the last one padded.
constexpr u32 DspAdpcmBytesFor(u32 samples) {
    return (samples + kDspAdpcmFrameSamples - 1) / kDspAdpcmFrameSamples * kDspAdpcmFrameBytes;
}

// One decoded sample: nibble n (-8..7) at scale s, the pair (c1, c2) and the
// history; clamp16((n * 2^s * 2048 + c1 * yn1 + c2 * yn2 + 1024) >> 11).
// 64-bit sums: two products of full-range values overflow 32 bits.
inline s16 DspAdpcmSample(s32 nibble, u32 scale, s32 c1, s32 c2, s32 yn1, s32 yn2) {
    s64 v = (static_cast<s64>(nibble) * (s64{1} << scale) * 2048 + static_cast<s64>(c1) * yn1 +
             static_cast<s64>(c2) * yn2 + 1024) >> 11;
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<s16>(v);
}

// The signed nibble k (0-13) of a frame, high nibble first.
inline s32 DspAdpcmNibble(const u8* frame, u32 k) {
    u8 b = frame[1 + k / 2];
    s32 n = (k & 1) ? (b & 0xF) : (b >> 4);
    return n >= 8 ? n - 16 : n;
}
