/*
 * Builds light-flare packs, either from a description or as the sample set for a track section.
 * WriteLightFlarePack derives the header's count and bounding box from the flares, then writes
 * header and array as sub-chunks through one padding helper. Padding is measured from the writer's
 * start, which is why AppendSectionLightFlares loads a section's existing chunks into the writer
 * before it adds the pack.
 */
#include "tools/render/light_flare_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

namespace {

// The padding lies inside the sub-chunk, after Begin, and counts towards its size. With 16-byte
// alignment, data due at offset 40 gets 8 zero bytes and starts at 48; at 48 it gets none.
void AlignedFlareSub(ChunkWriter& w, uint32_t id, const void* data, size_t size) {
    w.Begin(id);
    const size_t at = w.Size();
    const size_t aligned = (at + LightFlareData::kDataAlignment - 1) & ~size_t(LightFlareData::kDataAlignment - 1);
    w.Out().Fill(0, aligned - at);
    // An empty vector's data() may be null, so nothing is passed on for size 0.
    if (size) w.Out().Raw(data, size);
    w.End();
}

} // namespace

eLightFlare MakeLightFlare(int8_t type, const float position[3], const float direction[3], int8_t flags, uint32_t colour) {
    eLightFlare f;
    std::memset(&f, 0, sizeof f);
    f.mNameHash = 0;
    f.mColour = colour;
    std::memcpy(f.mPosition, position, sizeof f.mPosition);
    f.mReflectionHeight = eLightFlare::kReflectionUnknown;
    std::memcpy(f.mDirection, direction, sizeof f.mDirection);
    f.mType = type;
    f.mFlags = flags;
    return f;
}

void WriteLightFlarePack(ChunkWriter& w, const LightFlarePackDesc& pack) {
    w.Begin(LightFlareData::kChunkPack);
    eLightFlarePackHeader h;
    std::memset(&h, 0, sizeof h);
    h.mVersion = pack.mVersion;
    h.mSectionNumber = pack.mSection;
    // An override of 0 counts too; only a negative value takes the real number of flares.
    h.mNumFlares = uint16_t(pack.mCountOverride >= 0 ? pack.mCountOverride : int(pack.mFlares.size()));
    // The first flare sets both corners, otherwise the zeroed header would pull the box to the
    // origin: x values 10 and 30 give 10..30, not 0..30. Without flares the box stays zero.
    for (size_t i = 0; i < pack.mFlares.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const float v = pack.mFlares[i].mPosition[k];
            h.mBBoxMin[k] = i == 0 ? v : std::min(h.mBBoxMin[k], v);
            h.mBBoxMax[k] = i == 0 ? v : std::max(h.mBBoxMax[k], v);
        }
    AlignedFlareSub(w, LightFlareData::kChunkHeader, &h, sizeof h);
    if (pack.mWriteFlares) AlignedFlareSub(w, LightFlareData::kChunkFlares, pack.mFlares.data(), pack.mFlares.size() * sizeof(eLightFlare));
    w.End();
}

LightFlarePackDesc SampleSectionLightFlares(int section, float x, float y, const float (*lamps)[2]) {
    LightFlarePackDesc pack;
    pack.mSection = uint32_t(section);
    const float down[3] = {0.0f, 0.0f, -1.0f};
    const float offsets[4][2] = {{16.0f, 0.0f}, {-16.0f, 0.0f}, {0.0f, 16.0f}, {0.0f, -16.0f}};
    for (int i = 0; i < 4; ++i) {
        float at[3] = {x + offsets[i][0], y + offsets[i][1], 6.0f};
        // Only the first two flares, those beside the centre in x, follow the lamp posts; their
        // height stays 6. lamps must hold two pairs.
        if (lamps != nullptr && i < 2) at[0] = lamps[i][0], at[1] = lamps[i][1];
        pack.mFlares.push_back(MakeLightFlare(12, at, down, 0, 0xFFE0B080u));
    }
    return pack;
}

void AppendSectionLightFlares(std::vector<uint8_t>* chunks, int section, float x, float y, const float (*lamps)[2]) {
    ChunkWriter w;
    w.Out().Raw(*chunks); // the existing chunks first, so that alignment counts from the section's start
    WriteLightFlarePack(w, SampleSectionLightFlares(section, x, y, lamps));
    *chunks = w.Take();
}

} // namespace kltools
