// Writes tagged-group trees as stored in files: records with offsets, child
// arrays after their parents, data blobs at the end (16-byte aligned).
#pragma once
#include "foundation/files/ugroup_format.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct UDataSpec {
    uint32_t mTag = 0;
    bool mIndexed = false;
    uint32_t mOwnerBits = 0; // bits of word 1 that belong to the data's owner
    uint32_t mCount = 0;
    std::vector<uint8_t> mBytes;
};

struct UGroupSpec {
    uint32_t mTag = 0;
    bool mIndexed = false;
    uint32_t mBits = 0; // kGroupsSorted, kDataSorted, kChangeable
    std::vector<UGroupSpec> mGroups;
    std::vector<UDataSpec> mData;
};

// The tree image, root group first; its size is what a chunk header records.
std::vector<uint8_t> WriteUGroupTree(const UGroupSpec& root);

} // namespace kltools
