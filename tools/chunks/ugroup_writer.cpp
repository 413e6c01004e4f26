// The tagged-group tree writer.
#include "tools/chunks/ugroup_writer.h"

#include <cstring>

namespace kltools {

namespace {

// Flattens a group tree into one image in two passes. The first walks the groups breadth first
// through a queue, reserving each group's child records as one array and filling in the group's
// own record. The second appends the data blobs and fills in their records. Places are kept as
// offsets, not pointers, because a resize may move the image.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

struct Pending {
    const UGroupSpec* mSpec;
    size_t mRecord; // offset of the group's own record
};

} // namespace

std::vector<uint8_t> WriteUGroupTree(const UGroupSpec& root) {
    using namespace UGroupFormat;
    std::vector<uint8_t> image(kRecordSize);
    struct Blob {
        const UDataSpec* mSpec;
        size_t mRecord;
    };
    std::vector<Blob> blobs;
    std::vector<Pending> queue{{&root, 0}};
    for (size_t q = 0; q < queue.size(); ++q) {
        // This refers into the spec tree, not the queue, so the push_backs below do not invalidate
        // it.
        const UGroupSpec& g = *queue[q].mSpec;
        size_t rec = queue[q].mRecord;
        size_t array = image.size();
        image.resize(array + kRecordSize * (g.mGroups.size() + g.mData.size()));
        Put32(image, rec, g.mTag);
        Put32(image, rec + 4, static_cast<uint32_t>(g.mGroups.size()) | g.mBits | kLocationIsOffset | (g.mIndexed ? kIndexedTag : 0));
        Put32(image, rec + 8, static_cast<uint32_t>(g.mData.size()));
        // Counted in records from the group's own record: a root at 0 whose children start one
        // record later stores 1.
        Put32(image, rec + 12, static_cast<uint32_t>(static_cast<int32_t>((array - rec) / kRecordSize)));
        for (size_t i = 0; i < g.mGroups.size(); ++i) queue.push_back({&g.mGroups[i], array + i * kRecordSize});
        for (size_t i = 0; i < g.mData.size(); ++i) blobs.push_back({&g.mData[i], array + (g.mGroups.size() + i) * kRecordSize});
    }
    for (const Blob& b : blobs) {
        // Rounds up to 16 bytes, so an image of 33 bytes grows to 48.
        image.resize((image.size() + 15) & ~size_t(15));
        size_t at = image.size();
        image.insert(image.end(), b.mSpec->mBytes.begin(), b.mSpec->mBytes.end());
        Put32(image, b.mRecord, b.mSpec->mTag);
        Put32(image, b.mRecord + 4, b.mSpec->mOwnerBits | kLocationIsOffset | (b.mSpec->mIndexed ? kIndexedTag : 0));
        Put32(image, b.mRecord + 8, b.mSpec->mCount);
        // Unlike a group's location, this distance is in bytes, since blobs need not start on a
        // record multiple.
        Put32(image, b.mRecord + 12, static_cast<uint32_t>(static_cast<int32_t>(at - b.mRecord)));
    }
    image.resize((image.size() + 15) & ~size_t(15));
    return image;
}

} // namespace kltools
