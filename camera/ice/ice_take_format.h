// The camera-track set chunk: the payload's root, camera sets, group chunks
// and the take records used in place, with the one layout computation every
// reader, the loader's checks and the tools writer share.
#pragma once
#include "camera/ice/ice_elements.h"
#include "foundation/base/ptr32.h"

#include <cstddef>
#include <cstdint>

class ICEGroup;

constexpr uint32_t kICECamerasChunkId = 0x0003B200u;

// The common 8-byte head: an id and the bytes that follow the head.
struct ICEChunk {
    uint32_t mId;
    uint32_t mSize;
};
static_assert(sizeof(ICEChunk) == 8 && offsetof(ICEChunk, mSize) == 4);

// A group chunk's head: tag and size (bytes after these 8), then the group's key and take count.
struct ICEGroupChunkHead {
    uint32_t mTag;
    uint32_t mSize;
    uint32_t mGroupId;
    int32_t mTakeCount;
};
static_assert(sizeof(ICEGroupChunkHead) == 16 && offsetof(ICEGroupChunkHead, mTakeCount) == 12);
constexpr uint32_t kICEGroupHeadAfterSize = 8; // group id and take count, counted in the group size

struct ICEChannelCounts {
    uint16_t mIntervals; // K
    uint16_t mValues;    // V
};

// A take record; the key-index and boundary arrays, padding and element blocks follow.
struct ICETakeData {
    Ptr32<ICETakeData> mNext; // written by the loader
    Ptr32<ICETakeData> mPrev;
    Ptr32<ICEGroup> mGroup;
    float mLength;      // seconds
    uint32_t mAllocated; // 0 in files; nonzero: a heap record of ComputeDataSize bytes
    ICEChannelCounts mCounts[ICE::kNumChannels];

    bool IsAssembly() const { return mCounts[ICE::CHANNEL_ASSEMBLY].mIntervals != 0; }
    void PlatEndianSwap();
    uint32_t ComputeActualSize() const;
    static uint32_t ComputeDataSize();
};
static_assert(sizeof(ICETakeData) == 92 && offsetof(ICETakeData, mLength) == 12 && offsetof(ICETakeData, mCounts) == 20);

constexpr uint32_t kICEMaxIntervals = 199; // the editor's limit; also the edit buffer's
constexpr uint32_t kICEMaxValues = 200;

// Where a record's arrays and blocks lie, from its 18 count pairs.
struct ICETakeLayout {
    uint32_t mKeyIndexOffset[ICE::kNumChannels];
    uint32_t mBoundaryOffset[ICE::kNumChannels];
    uint32_t mElementOffset[ICE::kNumElements];
    uint32_t mElementSize[ICE::kNumElements];
    uint32_t mSize; // the whole record, a multiple of 4
};

constexpr uint32_t ICEKeyIndexCount(uint32_t k) { return k > 2 ? k - 2 : 0; }
constexpr uint32_t ICEBoundaryCount(uint32_t k) { return k > 1 ? k - 1 : 0; }
inline uint32_t ICEElementCount(const ICEElementDesc& d, const ICEChannelCounts& c) {
    return d.mPerInterval ? c.mIntervals : c.mValues;
}

// Every product stays below 2^32: counts are 16-bit and widths at most 32.
inline void ICEComputeTakeLayout(const ICEChannelCounts* counts, ICETakeLayout* out) {
    uint32_t at = sizeof(ICETakeData);
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        out->mKeyIndexOffset[c] = at;
        at += 2 * ICEKeyIndexCount(counts[c].mIntervals);
    }
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        out->mBoundaryOffset[c] = at;
        at += 2 * ICEBoundaryCount(counts[c].mIntervals);
    }
    at = (at + 3u) & ~3u;
    for (int e = 0; e < ICE::kNumElements; ++e) {
        const ICEElementDesc& d = *TheICEElementManager.GetElementDescByIndex(e);
        uint32_t bits = ICEElementCount(d, counts[d.mChannel]) * static_cast<uint32_t>(d.mBits);
        out->mElementOffset[e] = at;
        out->mElementSize[e] = 4 * ((bits + 31) / 32);
        at += out->mElementSize[e];
    }
    out->mSize = at;
}
