// Builds light-flare pack containers (0x80135100): the pack header and the
// flare array, through the runtime's layouts.
#pragma once
#include "render/shading/light_flare_format.h"
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct LightFlarePackDesc {
    uint32_t mSection = 0;
    uint32_t mVersion = LightFlareData::kVersion;
    std::vector<eLightFlare> mFlares;
    int mCountOverride = -1; // >= 0: the header claims this many flares
    bool mWriteFlares = true;
};

// A flare of the file's layout: reflection not worked out yet, shining along dir.
eLightFlare MakeLightFlare(int8_t type, const float position[3], const float direction[3], int8_t flags = 0,
                           uint32_t colour = 0xFFFFFFFFu);

// The container; each sub-chunk's data starts 16-byte aligned from the bundle's
// start (the bundle is loaded 16-byte aligned). The header's box holds the flares.
void WriteLightFlarePack(ChunkWriter& w, const LightFlarePackDesc& pack);

// The sample track's street lights of a section: lamps (type 12, entry 11)
// 6 m up on the four sides of its centre (x, y), two beside its lamp posts.
// lamps: where the two lamp posts stand when the road moved them off their
// places beside the centre (null: at x +- 16).
LightFlarePackDesc SampleSectionLightFlares(int section, float x, float y, const float (*lamps)[2] = nullptr);
// Appends that pack to a section's chunks, aligned from the section's start.
void AppendSectionLightFlares(std::vector<uint8_t>* chunks, int section, float x, float y,
                              const float (*lamps)[2] = nullptr);

} // namespace kltools
