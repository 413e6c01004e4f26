// Builds light pack containers (0x80135000): a header, a bounding-volume tree
// over the lights and the light array, through the runtime's layouts.
#pragma once
#include "render/shading/light_pack_format.h"
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct LightPackDesc {
    uint32_t mSection = 0;
    int16_t mVersion = LightPackData::kVersion;
    std::vector<eLight> mLights{};
    std::vector<vAABB> mNodes{}; // empty: one leaf box around all lights (at most ten)
    bool mWriteTree = true;
};

// A light of the pack's layout: state 1 (taking part), colour R, G, B 0..255.
eLight MakeLight(uint8_t type, const float position[3], float inner, float outer, uint8_t r, uint8_t g, uint8_t b,
                 float intensity = 1.0f);
// A leaf box around the lights' outer spheres listing every light (at most ten).
vAABB LeafAround(const std::vector<eLight>& lights);

// The container; each sub-chunk's data starts 16-byte aligned from the bundle's
// start (the bundle is loaded 16-byte aligned), wherever the container begins.
void WriteLightPack(ChunkWriter& w, const LightPackDesc& pack);

// The sample track's pack of a section: two point lights, a spot and a
// blended ambient zone around (x, y).
LightPackDesc SampleSectionLightPack(int section, float x, float y);

} // namespace kltools
