// The engine-synthesis data file ("Qntx2"): one recording of an engine
// sweeping its rpm range, with a map of where each rpm is played and where
// each firing cycle starts, then the samples in 19-byte blocks of 32. Its
// layout is defined here once; the synthesiser, the check and the tools'
// encoder all use it.
#pragma once
#include "foundation/base/data_fault.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace QuentaFormat {

inline constexpr char kTag[5] = {'Q', 'n', 't', 'x', '2'};
constexpr size_t kTagSize = 5;

// The header as it lies in the image (host order here: the conversion of a
// console image's fields is a no-op on this machine, but keeps its marker).
struct QuentaDataLayout {
    char mTag[5];
    uint8_t mUnused;
    int16_t mConverted; // 0 in the file; 1 once the fields below are in machine order
    float mLowRPM;      // L
    float mHighRPM;     // H
    int32_t mRPMIntervals; // N1: entries 0..N1 of the rpm map
    int32_t mCycles;       // N2: entries 0..N2 of the cycle starts
    int32_t mTotalSamples;
    int32_t mSampleRate; // Hz
    // Then: rpm map (N1 + 1 words), cycle starts (N2 + 1 words), sample blocks.
};
static_assert(sizeof(QuentaDataLayout) == 32);
static_assert(offsetof(QuentaDataLayout, mConverted) == 6 && offsetof(QuentaDataLayout, mLowRPM) == 8 &&
              offsetof(QuentaDataLayout, mHighRPM) == 12 && offsetof(QuentaDataLayout, mRPMIntervals) == 16 &&
              offsetof(QuentaDataLayout, mCycles) == 20 && offsetof(QuentaDataLayout, mTotalSamples) == 24 &&
              offsetof(QuentaDataLayout, mSampleRate) == 28);

constexpr size_t kHeaderSize = sizeof(QuentaDataLayout);
constexpr int kBlockSamples = 32;
constexpr size_t kBlockBytes = 19;

constexpr size_t RPMMapOffset() { return kHeaderSize; }
constexpr size_t CycleStartsOffset(int64_t n1) { return kHeaderSize + 4 * size_t(n1 + 1); }
constexpr size_t BlocksOffset(int64_t n1, int64_t n2) { return kHeaderSize + 4 * size_t(n1 + 1) + 4 * size_t(n2 + 1); }
static_assert(BlocksOffset(0, 0) == 40, "the blocks follow at 40 + 4 N1 + 4 N2");
constexpr int64_t BlockCount(int64_t total) { return (total + kBlockSamples - 1) / kBlockSamples; }
// The bytes an image of this shape needs.
constexpr int64_t ImageSize(int64_t n1, int64_t n2, int64_t total) {
    return int64_t(BlocksOffset(n1, n2)) + int64_t(kBlockBytes) * BlockCount(total);
}

// A block's header bytes: the first two samples on 12 bits, the filter in
// the first byte's low nibble and the shift in the third's.
inline int BlockFilter(const uint8_t* block) { return block[0] & 0x0F; }
inline int BlockShift(const uint8_t* block) { return block[2] & 0x0F; }
inline int BlockSample0(const uint8_t* block) { return int(int8_t(block[1])) * 256 + (block[0] & 0xF0); }
inline int BlockSample1(const uint8_t* block) { return int(int8_t(block[3])) * 256 + (block[2] & 0xF0); }

inline int32_t ReadWord(const void* image, size_t offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(image) + offset, 4);
    return v;
}

// Everything the synthesiser relies on, checked before the image is bound:
// the tag, a size that holds both maps and every block, at least one rpm
// interval and two cycles, a finite rpm range L < H, a positive sample rate,
// map entries within the recording, strictly increasing cycle starts and no
// filter above 3. False with the offset and the fault on the first failure.
bool Check(const void* image, size_t size, DataFault* fault);

} // namespace QuentaFormat
