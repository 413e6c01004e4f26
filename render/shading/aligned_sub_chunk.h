// Sub-chunks of the lighting packs keep their data at the next aligned
// boundary after their header; a chunk too short to reach it holds none.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_format.h"

#include <cstdint>

struct AlignedSubData {
    u8* mData;
    u32 mSize;
};

// False, with the fault at the chunk's offset from base, when the chunk holds
// no aligned data; what names the pack in the message ("light pack").
inline bool AlignedSubChunkData(bChunk* c, u8* base, u32 alignment, const char* what, AlignedSubData* out,
                                DataFault* fault) {
    u8* begin = c->GetData();
    u8* end = begin + c->GetSize();
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(begin) + alignment - 1) & ~uintptr_t(alignment - 1);
    if (aligned > reinterpret_cast<uintptr_t>(end))
        return SetDataFault(fault, u64(reinterpret_cast<u8*>(c) - base), "%s chunk 0x%X: %u bytes hold no aligned data",
                            what, c->GetID(), c->GetSize());
    out->mData = reinterpret_cast<u8*>(aligned);
    out->mSize = u32(end - out->mData);
    return true;
}
