// Fuzz target: a stream pack file's header from arbitrary bytes, through both
// checks the loader runs before it uses anything of the header.
#include "render/assets/stream_pack_header.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const u32 fileSize = u32(size);
    const u32 readSize = std::min(fileSize, StreamPackData::kFirstReadSize);
    DataFault fault;
    StreamPackHeaderPlace place;
    if (!FindStreamPackHeader(data, readSize, fileSize, &place, &fault)) return 0;
    std::vector<u32> region((place.mRegionSize + 3) / 4);
    std::memcpy(region.data(), data + place.mOffset, place.mRegionSize);
    const eStreamingEntry* table;
    u32 count;
    if (!CheckStreamPackHeaderRegion(reinterpret_cast<const u8*>(region.data()), place, fileSize,
                                     StreamPackData::kTextureEntryTable, 228, &table, &count, &fault))
        return 0;
    volatile u32 sink = 0;
    for (u32 i = 0; i < count; ++i)
        if (table[i].mStoredSize != 0) sink = sink + data[table[i].mFileOffset + table[i].mStoredSize - 1];
    return 0;
}
