// Tagged patches and BANKVER5 banks: the one definition of their layout shared
// by the loader, the validator, the writer in tools/ and the fuzz target.
// A bank is used in place; its header words are big-endian, and so are the
// tag values, envelope words and 16-bit PCM samples, as the console wrote them.
#pragma once
#include "platform/ax/dsp_adpcm_format.h"
#include "platform/os_types.h"

#include <cstddef>

// Tag stream bytes with a meaning of their own.
constexpr u8 kTagFiller = 252;
constexpr u8 kTagMarker = 253;
constexpr u8 kTagNextTimbre = 254;
constexpr u8 kTagEnd = 255;
constexpr u8 kTagLongLength = 255; // as a length byte: a 4-byte big-endian length follows

// Tag numbers.
enum SndTag : u8 {
    kTagVelLow = 1, kTagVelHigh = 2, kTagKeyLow = 3, kTagKeyHigh = 4,
    kTagPriority = 6, kTagRootKey = 7, kTagEnvRelease = 8, kTagEnvSegments = 9, kTagBendRange = 10,
    kTagPan = 12, kTagRandomPan = 13, kTagVolume = 14, kTagRandomVolume = 15, kTagFineTune = 16,
    kTagRandomPitch = 17, kTagVolumeCurve = 18, kTagSampleFlags = 19, kTagUserData = 20,
    kTagBendCurve = 23, kTagEnvelope = 25, kTagInitialEnvLevel = 28, kTagVolModTable = 29,
    kTagVolModLength = 30, kTagVolModRandom = 31, kTagPitchModTable = 32, kTagPitchModLength = 33,
    kTagPitchModDepth = 34, kTagPitchModRandom = 35, kTagDetuneRange = 36, kTagByte37 = 37,
    kTagAttribute = 128, kTagChannels = 130, kTagSampleRate = 132, kTagSampleCount = 133,
    kTagLoopStart = 134, kTagLoopEnd = 135, kTagAddressSlot = 138, kTagRenderMask = 140,
    kTagCodec = 160,
};
// Per-channel tags, channels 0..5.
constexpr u8 kTagChannelOffset[6] = {136, 137, 148, 149, 162, 163};
constexpr u8 kTagSecondOffset[6] = {26, 38, 39, 40, 41, 42};
constexpr u8 kTagCodecState[6] = {152, 153, 154, 155, 164, 165};
constexpr u8 kTagChannelAzimuth[6] = {156, 157, 158, 159, 166, 167};
constexpr u8 kTagAdpcmCoefs[6] = {143, 144, 145, 171, 172, 173};
constexpr u8 kTagAdpcmLoop[6] = {141, 142, 139, 168, 169, 170};

// Codecs.
constexpr u8 kCodecPcm16 = 7;
constexpr u8 kCodecXaAdpcm = 10;
constexpr u8 kCodecDspAdpcm = 18;

// DSP-ADPCM frames, coefficient blocks and loop contexts: the voice engine's
// layout (platform/ax/dsp_adpcm_format.h).
constexpr int kAdpcmCoefBytes = kDspAdpcmCoefBlockSize;
constexpr int kAdpcmLoopBytes = kDspAdpcmLoopBlockSize;

// An envelope segment, big-endian words: duration in 100 Hz ticks (negative:
// for ever), level 0..127.
constexpr int kEnvSegmentBytes = 8;
constexpr int kCurveBytes = 128; // volume and pitch-bend curves

constexpr u8 kPatchMagic[2] = {'P', 'T'};
constexpr u8 kGenericPatchMagic[4] = {'G', 'S', 'T', 'R'};
constexpr int kPatchTagStart = 4;
constexpr int kGenericTagStart = 8;

// The bank header; the patch offset table follows at offset 20.
struct BANKVER5 {
    u8 mUnused0[6];
    u8 mPatchCount[2];   // big-endian u16
    u8 mHeaderSize[4];   // big-endian u32
    u8 mAppendedSize[4]; // big-endian u32; the bank is header + appended bytes
    u8 mUnused16[4];
    // s32 patch offsets follow: each relative to its own entry; 0: no patch
};
static_assert(sizeof(BANKVER5) == 20 && offsetof(BANKVER5, mPatchCount) == 6 &&
              offsetof(BANKVER5, mHeaderSize) == 8 && offsetof(BANKVER5, mAppendedSize) == 12);
constexpr int kBankPatchTable = 20;

inline u32 BankBe(const u8* p, int n) {
    u32 v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}
inline void BankPutBe(u8* p, u32 v, int n) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<u8>(v);
}
inline int BankPatchCount(const BANKVER5* b) { return static_cast<int>(BankBe(b->mPatchCount, 2)); }
inline u32 BankHeaderSize(const BANKVER5* b) { return BankBe(b->mHeaderSize, 4); }
inline u32 BankAppendedSize(const BANKVER5* b) { return BankBe(b->mAppendedSize, 4); }
inline const u8* BankPatchEntry(const BANKVER5* b, int i) {
    return reinterpret_cast<const u8*>(b) + kBankPatchTable + 4 * i;
}
inline s32 BankPatchOffset(const BANKVER5* b, int i) { return static_cast<s32>(BankBe(BankPatchEntry(b, i), 4)); }
