// Writes surface-effect trigger tables (chunk 0x5A2FD8E1) from plain
// descriptions: the runtime's own records, little-endian, after the padding
// that puts them on a 16-byte boundary; and the sample track's one puddle area.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/track_builder.h"

#include <vector>

namespace kltools {

struct SurfaceEffectTriggerDesc {
    u32 mKey = 0;                   // the effect's key
    float mMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; // placement, render space
    float mExtent[3] = {1, 1, 1};   // along the placement's axes
};

// The records start at the payload's first 16-byte boundary from the bundle's start.
void WriteSurfaceEffectTriggers(ChunkWriter& w, const std::vector<SurfaceEffectTriggerDesc>& triggers);

// The sample track's puddles: one area across the start straight, 150 m from its first point.
constexpr u32 kSamplePuddleEffectKey = stringhash32("puddle");
constexpr float kSamplePuddleAreaAt = 150.0f;
std::vector<SurfaceEffectTriggerDesc> SampleSurfaceEffectTriggers(const BuiltTrack& track);

} // namespace kltools
