#include "tools/render/light_pack_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

namespace {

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
            const float a = lights[i].mPosition[k] - lights[i].mOuterRadius, b = lights[i].mPosition[k] + lights[i].mOuterRadius;
            lo[k] = i == 0 ? a : std::min(lo[k], a);
            hi[k] = i == 0 ? b : std::max(hi[k], b);
        }
    for (int k = 0; k < 3; ++k) n.mCentre[k] = (lo[k] + hi[k]) / 2, n.mHalfSize[k] = (hi[k] - lo[k]) / 2 + 1.0f;
    const int count = int(std::min<size_t>(lights.size(), vAABB::kMaxIndices));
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

} // namespace kltools
