// The camera-track take and set chunk writer.
#include "tools/ice/ice_writer.h"

#include "tools/common/byte_writer.h"

#include <cstring>

namespace kltools {

// The channel indexes the counts directly, so it must be below ICE::kNumChannels. The other
// channels keep their zero counts.
IceTakeSpec IceSimpleTake(int channel, uint16_t k, uint16_t v, float length) {
    IceTakeSpec t;
    t.mLength = length;
    t.mCounts[channel].mIntervals = k;
    t.mCounts[channel].mValues = v;
    return t;
}

std::vector<uint8_t> WriteIceTake(const IceTakeSpec& take) {
    ICETakeLayout layout;
    ICEComputeTakeLayout(take.mCounts, &layout);
    // The layout, computed from the counts alone, fixes the record's size; bytes that nothing
    // writes later stay zero.
    std::vector<uint8_t> out(layout.mSize, 0);
    uint8_t* rec = out.data();
    ICETakeData head;
    // Clears padding and unset fields too, so equal takes give equal bytes.
    std::memset(&head, 0, sizeof head);
    head.mLength = take.mLength;
    std::memcpy(head.mCounts, take.mCounts, sizeof head.mCounts);
    std::memcpy(rec, &head, sizeof head); // little-endian host: the file order
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        uint32_t k = take.mCounts[c].mIntervals;
        for (uint32_t i = 0; i < ICEKeyIndexCount(k); ++i) {
            uint16_t key = i < take.mKeyIndices[c].size() ? take.mKeyIndices[c][i] : uint16_t(i + 1);
            std::memcpy(rec + layout.mKeyIndexOffset[c] + 2 * i, &key, 2);
        }
        for (uint32_t i = 0; i < ICEBoundaryCount(k); ++i) {
            // Spreads the missing boundaries over 0 to 65535: three intervals give 21845 and
            // 43690. The product fits in 32 bits because i + 1 stays below k, itself a 16-bit
            // count.
            uint16_t b = i < take.mBoundaries[c].size() ? take.mBoundaries[c][i] : uint16_t(65535u * (i + 1) / k);
            std::memcpy(rec + layout.mBoundaryOffset[c] + 2 * i, &b, 2);
        }
    }
    for (int e = 0; e < ICE::kNumElements; ++e) {
        const ICEElementDesc& d = *TheICEElementManager.GetElementDescByIndex(e);
        // The channel's counts decide how many values are written; surplus entries in the take are
        // ignored.
        uint32_t count = ICEElementCount(d, take.mCounts[d.mChannel]);
        for (uint32_t j = 0; j < count; ++j) {
            ICEValue v = j < take.mValues[e].size() ? take.mValues[e][j] : d.mDefault;
            d.SetValue(rec + layout.mElementOffset[e], int(j), v);
        }
    }
    return out;
}

// Each chunk's size is written as 0 and patched once its contents are known, from the innermost
// level outwards.
std::vector<uint8_t> WriteIceSetPayload(const std::vector<IceSetSpec>& sets) {
    ByteWriter w(Endian::Little);
    w.U32(kICECamerasChunkId);
    size_t rootSize = w.Size();
    w.U32(0);
    for (const IceSetSpec& set : sets) {
        w.U32(set.mContextChunkId);
        size_t setSize = w.Size();
        w.U32(0);
        for (const IceGroupSpec& g : set.mGroups) {
            w.U32(g.mTag);
            size_t groupSize = w.Size();
            w.U32(0);
            w.U32(g.mId);
            w.S32(int32_t(g.mTakes.size()));
            for (const IceTakeSpec& t : g.mTakes) {
                std::vector<uint8_t> rec = WriteIceTake(t);
                for (uint8_t b : rec) w.U8(b);
            }
            // The 4 is the size field itself, which a chunk's size does not count. A set without
            // groups has size 0 and adds 8 bytes to the root: its id and its size.
            w.Patch32(groupSize, uint32_t(w.Size() - groupSize - 4));
        }
        w.Patch32(setSize, uint32_t(w.Size() - setSize - 4));
    }
    w.Patch32(rootSize, uint32_t(w.Size() - rootSize - 4));
    return w.Take();
}

} // namespace kltools
