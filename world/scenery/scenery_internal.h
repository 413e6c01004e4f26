// Inside the scenery folder: the chunk-child walk the checks and loaders share.
#pragma once
#include "foundation/files/chunk_format.h"
#include "world/scenery/scenery_format.h"

#include <cstdint>

namespace scenery_internal {

// A child's records: from the first 16-byte boundary of the payload when aligned.
struct ChildPayload {
    u8* mData = nullptr;
    u32 mBytes = 0; // after the alignment gap
    bool mFits = false; // the gap lies inside the payload
};
inline ChildPayload Payload(bChunk* c, bool aligned) {
    ChildPayload p;
    u8* data = c->GetData();
    u32 gap = aligned ? u32((kSceneryAlign - (reinterpret_cast<uintptr_t>(data) & (kSceneryAlign - 1))) & (kSceneryAlign - 1)) : 0;
    p.mFits = gap <= c->GetSize();
    if (!p.mFits) return p;
    p.mData = data + gap;
    p.mBytes = c->GetSize() - gap;
    return p;
}
inline bool Aligned(const void* p, unsigned a) { return (reinterpret_cast<uintptr_t>(p) & (a - 1)) == 0; }

} // namespace scenery_internal
