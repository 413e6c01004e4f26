/*
 * Builds light packs: a header, an optional bounding tree and the light array, nested in one
 * container. When the description brings no tree nodes, WriteLightPack has LeafAround make a
 * single leaf that refers to lights by their position in the array, so the array must be written
 * in the same order. MakeLight and SampleSectionLightPack supply ready-made input.
 */
#include "tools/render/light_pack_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

namespace {

// Pads after Begin, so the zeros belong to the sub-chunk and its size covers them. The offset is
// taken over the whole writer, not from the container's start.
void AlignedSub(ChunkWriter& w, uint32_t id, const void* data, size_t size) {
    w.Begin(id);
    const size_t at = w.Size();
    const size_t aligned = (at + LightPackData::kDataAlignment - 1) & ~size_t(LightPackData::kDataAlignment - 1);
    w.Out().Fill(0, aligned - at);
    w.Out().Raw(data, size);
    w.End();
}

} // namespace

eLight MakeLight(uint8_t type, const float position[3], float inner, float outer, uint8_t r, uint8_t g, uint8_t b,
                 float intensity) {
    eLight l;
    std::memset(&l, 0, sizeof l);
    l.mType = type;
    l.mState = 1;
    // Red goes into the lowest byte: 255, 200, 120 gives 0x0078C8FF, with the top byte zero.
    l.mColour = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
    std::memcpy(l.mPosition, position, sizeof l.mPosition);
    l.mInnerRadius = inner;
    l.mOuterRadius = outer;
    l.mIntensity = intensity;
    return l;
}

vAABB LeafAround(const std::vector<eLight>& lights) {
    vAABB n;
    std::memset(&n, 0, sizeof n);
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = 0; i < lights.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            // The box encloses each light's outer sphere, not just its position.
            const float a = lights[i].mPosition[k] - lights[i].mOuterRadius, b = lights[i].mPosition[k] + lights[i].mOuterRadius;
            lo[k] = i == 0 ? a : std::min(lo[k], a);
            hi[k] = i == 0 ? b : std::max(hi[k], b);
        }
    // Each half size gets a margin of 1: a single light at x = 8 with outer radius 12 spans
    // -4..20, so centre 8 and half size 13. Without lights this leaves a box of half size 1 at the
    // origin.
    for (int k = 0; k < 3; ++k) n.mCentre[k] = (lo[k] + hi[k]) / 2, n.mHalfSize[k] = (hi[k] - lo[k]) / 2 + 1.0f;
    const int count = int(std::min<size_t>(lights.size(), vAABB::kMaxIndices));
    // A leaf stores its count negated: three lights give -3 and indices 0, 1, 2. The indices fill
    // a fixed array, hence the cap above; a larger pack needs nodes of its own.
    n.mCount = int16_t(-count);
    for (int i = 0; i < count; ++i) n.mIndices[i] = int16_t(i);
    return n;
}

void WriteLightPack(ChunkWriter& w, const LightPackDesc& pack) {
    w.Begin(LightPackData::kChunkLightPack);
    eLightPackHeader h;
    std::memset(&h, 0, sizeof h);
    h.mVersion = pack.mVersion;
    h.mSectionNumber = pack.mSection;
    h.mNumLights = uint32_t(pack.mLights.size());
    AlignedSub(w, LightPackData::kChunkHeader, &h, sizeof h);
    if (pack.mWriteTree) {
        const std::vector<vAABB> nodes = pack.mNodes.empty() ? std::vector<vAABB>{LeafAround(pack.mLights)} : pack.mNodes;
        // Nodes start 16 bytes in, and the zero fill covers whatever the tree record leaves of
        // that space.
        std::vector<uint8_t> tree(16 + nodes.size() * sizeof(vAABB), 0);
        vAABBTree t;
        std::memset(&t, 0, sizeof t);
        t.mNumNodes = int16_t(nodes.size());
        std::memcpy(tree.data(), &t, sizeof t);
        std::memcpy(tree.data() + 16, nodes.data(), nodes.size() * sizeof(vAABB));
        AlignedSub(w, LightPackData::kChunkTree, tree.data(), tree.size());
    }
    AlignedSub(w, LightPackData::kChunkLights, pack.mLights.data(), pack.mLights.size() * sizeof(eLight));
    w.End();
}

LightPackDesc SampleSectionLightPack(int section, float x, float y) {
    const float warm[3] = {x + 6.0f, y, 4.0f}, cool[3] = {x - 6.0f, y + 3.0f, 4.0f}, spot[3] = {x, y - 8.0f, 6.0f},
                zone[3] = {x, y, 0.0f};
    LightPackDesc pack;
    pack.mSection = uint32_t(section);
    pack.mLights = {MakeLight(2, warm, 4.0f, 14.0f, 255, 190, 120), MakeLight(2, cool, 4.0f, 12.0f, 120, 160, 255),
                    MakeLight(3, spot, 3.0f, 16.0f, 255, 255, 230), MakeLight(0, zone, 10.0f, 30.0f, 40, 40, 60, 0.5f)};
    // A unit vector (0.36 + 0.64 = 1): from its place at y - 8 the spot shines towards the centre
    // and down.
    pack.mLights[2].mDirection[1] = 0.6f, pack.mLights[2].mDirection[2] = -0.8f;
    pack.mLights[2].mConeAngle = 1.2f;
    pack.mLights[3].mBlendMode = 2;
    return pack;
}

} // namespace kltools
