// Builds emitter library chunks (0x3BC00, with their trigger spheres) and the
// empty companion chunk 0x3BB00, through the runtime's record layout.
#pragma once
#include "render/effects/emitter_library_format.h"
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct EmitterTriggerDesc {
    float mRadius = 1.0f;
    float mCentre[3] = {0, 0, 0};
    float mRearmDelay = 0.0f;
    uint16_t mProbability = 65535;
};

struct EmitterLibraryDesc {
    uint32_t mKey = 0;
    uint16_t mSection = 0;
    float mPosition[3] = {0, 0, 0}; // identity axes
    std::vector<EmitterTriggerDesc> mTriggers;
};

// The payload of a library chunk (header first); the loader finds it at the
// first 16-byte boundary of the chunk's payload.
std::vector<uint8_t> EmitterLibraryPayload(const std::vector<EmitterLibraryDesc>& libraries);
// The library chunk, its payload 16-byte aligned from the bundle's start, then the empty 0x3BB00 chunk.
void WriteEmitterLibraries(ChunkWriter& w, const std::vector<EmitterLibraryDesc>& libraries);

} // namespace kltools
