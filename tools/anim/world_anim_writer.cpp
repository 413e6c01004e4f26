// World-prop animation chunks for fixtures and the sample track.
#include "tools/anim/world_anim_writer.h"

#include "foundation/base/name_hash.h"

#include <cstring>

namespace kltools {

namespace {
// Flattens prop trees into an ordered list of chunk ids and payloads. WriteWorldAnimSection emits
// the section header, then for each tree its node count, its node records and their keyframes; the
// list has no nesting, so only the order ties nodes to a tree and keyframes to a node.
// SampleTrackWorldAnims builds input for it, starting each node from Rest. Payloads are raw copies
// of the structures in memory.
template <class T>
std::vector<uint8_t> Bytes(const T* p, size_t size) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + size);
}
// Reverses the four bytes: 0x00000064 becomes 0x64000000.
uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

// A node with no parent, unturned, with its position in the matrix's v3 row.
WorldAnimNodeRecord Rest(float x, float y, float z, uint16_t type, uint32_t section, const char* model) {
    WorldAnimNodeRecord r{};
    r.mModelHash = bStringHash(model);
    bIdentity(&r.mLocal);
    r.mLocal.v3 = bVector4(x, y, z, 1.0f);
    r.mParent = WorldAnimFormat::kNoParent;
    r.mSpeed = 0x10; // 1.0
    r.mAnimType = type;
    r.mSection = uint16_t(section);
    return r;
}
} // namespace

std::vector<WorldAnimChunkBytes> WriteWorldAnimSection(uint32_t sectionNumber, const std::vector<WorldAnimTreeDesc>& trees) {
    std::vector<WorldAnimChunkBytes> out;
    WorldAnimHeader h{};
    h.mSectionNumber = Swap32(sectionNumber);
    out.push_back({WorldAnimFormat::kChunkHeader, Bytes(&h, sizeof h)});
    for (const WorldAnimTreeDesc& t : trees) {
        uint32_t n = uint32_t(t.size());
        out.push_back({WorldAnimFormat::kChunkTree, Bytes(&n, 4)});
        for (const WorldAnimNodeDesc& node : t) {
            out.push_back({WorldAnimFormat::kChunkNode, Bytes(&node.mRecord, kWorldAnimNodeRecordSize)});
            // The payload's length comes from the vector and not from mKeyCount, so whoever fills
            // the node must keep the two equal.
            if (node.mRecord.mKeyCount && !node.mKeyframes.empty())
                out.push_back({WorldAnimFormat::kChunkKeyframes, Bytes(node.mKeyframes.data(), node.mKeyframes.size() * sizeof(bMatrix4))});
        }
    }
    return out;
}

std::vector<WorldAnimTreeDesc> SampleTrackWorldAnims(uint32_t section) {
    std::vector<WorldAnimTreeDesc> trees;
    // A tree swaying 30 keys (2 s) in a loop: its top leans out and back.
    WorldAnimNodeDesc tree{Rest(12.0f, 4.0f, 0.0f, WorldAnimFormat::kKeyframed, section, "TREE_OAK"), {}};
    tree.mRecord.mKeyCount = 30;
    tree.mRecord.mLoopBits = 1u << 31;
    for (int k = 0; k < 30; ++k) {
        bMatrix4 m = tree.mRecord.mLocal;
        // The lean climbs from 0 at key 0 to 0.2 at key 15 and is back to about 0.013 at key 29,
        // so the wrap to key 0 is just one more even step.
        m.v3.x += 0.2f * float(k < 15 ? k : 30 - k) / 15.0f;
        tree.mKeyframes.push_back(m);
    }
    trees.push_back({tree});
    // A turning fan: 90 degrees a second about Z.
    WorldAnimNodeDesc fan{Rest(20.0f, 4.0f, 3.0f, WorldAnimFormat::kRotate, section, "SIGN_BOARD"), {}};
    fan.mRecord.mParams[2] = 90.0f;
    fan.mRecord.mPropId = kSampleTurningPropId;
    trees.push_back({fan});
    // A sign hanging from a post, swinging 10 degrees about X with a quarter-second pause.
    WorldAnimNodeDesc post{Rest(28.0f, 4.0f, 3.0f, WorldAnimFormat::kNone, section, "LAMP_POST"), {}};
    WorldAnimNodeDesc sign{Rest(0.0f, 0.0f, -0.5f, WorldAnimFormat::kSwing, section, "SIGN_BOARD"), {}};
    // Parent 0 is the post's index within this tree, so the post must stay first in the list
    // pushed below. The sign's own position is an offset from it: -0.5 under a post at height 3
    // puts it at 2.5.
    sign.mRecord.mParent = 0;
    sign.mRecord.mParams[0] = 10.0f;
    sign.mRecord.mAmplitude = 5.0f;
    sign.mRecord.mPauseMs = 250;
    trees.push_back({post, sign});
    return trees;
}

} // namespace kltools
