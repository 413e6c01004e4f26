// Speech bank headers: the one definition of their layout, shared by the
// speech library, the writer in tools/, the tests and the fuzz target. A header
// is a big-endian image used in place; the library writes its cycle bits and
// repeat history back into it through these accessors.
#pragma once
#include "foundation/base/data_fault.h"
#include "platform/os_types.h"

#include <cstddef>

namespace SpchFormat {

inline u32 Be16(const u8* p) { return u32(p[0]) << 8 | p[1]; }
inline u32 Be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
inline void PutBe16(u8* p, u32 v) {
    p[0] = u8(v >> 8);
    p[1] = u8(v);
}
inline void PutBe32(u8* p, u32 v) {
    p[0] = u8(v >> 24);
    p[1] = u8(v >> 16);
    p[2] = u8(v >> 8);
    p[3] = u8(v);
}
inline u32 Align4(u32 v) { return (v + 3) & ~3u; }

// Bit arrays number bits from the least significant bit of their first byte.
inline bool TestBit(const u8* bytes, u32 i) { return (bytes[i / 8] >> (i % 8)) & 1; }
inline void SetBit(u8* bytes, u32 i) { bytes[i / 8] |= u8(1u << (i % 8)); }
inline void ClearBit(u8* bytes, u32 i) { bytes[i / 8] &= u8(~(1u << (i % 8))); }

// The fixed part; the sample table follows at 0x10.
struct VoxBankHdr {
    u8 mBankId[2];
    u8 mCycleAndParms;  // bit 7: a cycle block follows the masks; bits 0-6: parameter bytes per sample
    u8 mSampleCount;
    u8 mSubBankId[4];
    u8 mRepeatLength;   // entries of the repeat history; 0: none
    u8 mBlockSizeCode;  // one data block is (code + 1) x 256 bytes
    u8 mDataLength[2];  // in blocks: end of the last sample and the stride between sub-banks
    u8 mSubBankCount[2]; // kNoSubBanks: none
    u8 mUnused0E[2];
};
static_assert(sizeof(VoxBankHdr) == 16 && offsetof(VoxBankHdr, mSampleCount) == 3 &&
              offsetof(VoxBankHdr, mSubBankId) == 4 && offsetof(VoxBankHdr, mRepeatLength) == 8 &&
              offsetof(VoxBankHdr, mDataLength) == 10 && offsetof(VoxBankHdr, mSubBankCount) == 12);

constexpr u32 kNoSubBanks = 0xFFFF;
constexpr u8 kCycleBlockBit = 0x80;

// Where each variable part of a header lies, all derived from its fixed part.
// An absent part has offset 0.
struct VoxBankLayout {
    u32 mSamples = 0;    // S
    u32 mParms = 0;      // P
    u32 mRepeat = 0;     // R
    u32 mSubBanks = 0;   // 0 when the bank has none
    bool mHasSubBanks = false;
    u32 mSampleTable = sizeof(VoxBankHdr);
    u32 mMasks = 0;
    u32 mCycle = 0;      // group-count byte, then S cycle bits
    u32 mHistory = 0;    // write-index byte, then R sample numbers
    u32 mAvailability = 0;
    u32 mEnd = 0;        // bytes the header needs
};

inline VoxBankLayout BankLayout(const u8* hdr) {
    const VoxBankHdr& h = *reinterpret_cast<const VoxBankHdr*>(hdr);
    VoxBankLayout l;
    l.mSamples = h.mSampleCount;
    l.mParms = h.mCycleAndParms & 0x7F;
    l.mRepeat = h.mRepeatLength;
    const u32 count = Be16(h.mSubBankCount);
    l.mHasSubBanks = count != kNoSubBanks;
    l.mSubBanks = l.mHasSubBanks ? count : 0;
    l.mMasks = Align4(l.mSampleTable + l.mSamples * (2 + l.mParms));
    u32 at = l.mMasks + 4 * l.mParms;
    if (h.mCycleAndParms & kCycleBlockBit) {
        l.mCycle = at;
        at += 1 + (l.mSamples + 7) / 8;
    }
    if (l.mRepeat) {
        l.mHistory = at;
        at += 1 + l.mRepeat;
    }
    if (l.mHasSubBanks) {
        l.mAvailability = at;
        at += (l.mSamples * l.mSubBanks + 7) / 8;
    }
    l.mEnd = at;
    return l;
}

inline u32 BlockSize(const u8* hdr) { return (u32(reinterpret_cast<const VoxBankHdr*>(hdr)->mBlockSizeCode) + 1) * 256; }
inline u32 DataLength(const u8* hdr) { return Be16(reinterpret_cast<const VoxBankHdr*>(hdr)->mDataLength); }
inline u32 BankId(const u8* hdr) { return Be16(hdr); }
inline u32 SubBankId(const u8* hdr) { return Be32(reinterpret_cast<const VoxBankHdr*>(hdr)->mSubBankId); }
inline u32 SampleStart(const u8* hdr, const VoxBankLayout& l, u32 sample) {
    return Be16(hdr + l.mSampleTable + sample * (2 + l.mParms));
}

// Whether `size` bytes hold a whole header: every part its fixed fields
// announce. The fault gives the offset from the header's start.
bool CheckBank(const u8* hdr, u32 size, DataFault* fault);

} // namespace SpchFormat
