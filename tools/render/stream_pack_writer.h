// Builds stream pack files: outer chunk header, filler chunk, the pack header
// chunk with its children and sorted entry table, 8 bytes after it, then each
// entry's stored bytes at a 128-byte step, then a trailer when one is given.
#pragma once
#include "render/assets/stream_pack_format.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct StreamPackChild {
    uint32_t mId;
    std::vector<uint8_t> mPayload;
};

struct StreamPackEntryDesc {
    uint32_t mNameHash;
    std::vector<uint8_t> mStored;
    uint32_t mLoadedSize = 0; // 0: the stored size
    uint8_t mFlags = 0;
};

struct StreamPackDesc {
    uint32_t mHeaderId = 0xB3310000; // the texture pack header container
    uint32_t mTableId = StreamPackData::kTextureEntryTable;
    uint32_t mFillerSize = 0;
    std::vector<StreamPackChild> mChildren; // written before the entry table
    std::vector<StreamPackEntryDesc> mEntries;
    // Written after the entries at the next 128-byte step (a resource region);
    // StreamPackTrailerOffset gives where, for the header that names it.
    std::vector<uint8_t> mTrailer;
};

std::vector<uint8_t> StreamPackFile(const StreamPackDesc& pack);
// Where the trailer starts in the file: the layout depends on the sizes of the
// header's children, not on their contents.
uint32_t StreamPackTrailerOffset(const StreamPackDesc& pack);

} // namespace kltools
