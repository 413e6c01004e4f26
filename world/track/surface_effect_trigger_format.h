// The surface-effect trigger table of a track bundle (chunk 0x5A2FD8E1):
// padding up to the payload's first 16-byte boundary, then 96-byte records,
// little-endian in the file and used in place. One definition for the loader,
// the tools/ writer and the fuzz target.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>

namespace SurfaceEffectTriggerData {
constexpr u32 kChunkSurfaceEffectTriggers = 0x5A2FD8E1; // "BCHUNK_SURFACE_EFFECT_TRIGGER"
constexpr u32 kRecordAlignment = 16;                    // the table starts on this boundary of the address space
} // namespace SurfaceEffectTriggerData

// One area where a surface effect (puddles, say) applies.
struct SurfaceEffectTrigger {
    u32 mKey;          // the effect's key
    u8 mUnused[12];    // carried as it stands, never swapped
    bMatrix4 mMatrix;  // placement, render space
    bVector3 mExtent;  // the area's extent along the placement's axes; its fourth word is never swapped
};
static_assert(sizeof(SurfaceEffectTrigger) == 96 && alignof(SurfaceEffectTrigger) == 16 &&
              offsetof(SurfaceEffectTrigger, mUnused) == 4 && offsetof(SurfaceEffectTrigger, mMatrix) == 16 &&
              offsetof(SurfaceEffectTrigger, mExtent) == 80);

// The fields in the file's byte order, in record order: what a load swaps and a writer writes.
template <class V>
void Fields(V& v, SurfaceEffectTrigger& r) {
    v(r.mKey);
    v(r.mMatrix);
    v(r.mExtent);
}
