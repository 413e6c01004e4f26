// Writes spawner packs (chunk 0x00034027) for streamed sections: the
// runtime's own records, little-endian, the run-time slots zero.
#pragma once
#include "platform/os_types.h"
#include "tools/chunks/chunk_writer.h"

#include <vector>

namespace kltools {

struct SpawnerDesc {
    float mOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // quaternion, simulation space
    float mPosition[3] = {};                          // simulation space, the model's origin
    u32 mNameKey = 0;
    u32 mCollisionKey = 0; // the bounds collection
    u32 mType = 0;         // the smackable collection
    u16 mOverrideIndex = 0;
    u16 mFlags = 0;        // bit 0: animated
    u32 mSpawnerID = 0;
    u32 mExclusionMask = 0;
    s16 mScenerySection = -1;
    s16 mSceneryInstance = -1;
};

struct SpawnerPackDesc {
    s16 mSection = 0;
    std::vector<SpawnerDesc> mSpawners;
};

// The pack starts at the payload's first 16-byte boundary from the bundle's start.
void WriteSpawnerPack(ChunkWriter& w, const SpawnerPackDesc& desc);

} // namespace kltools
