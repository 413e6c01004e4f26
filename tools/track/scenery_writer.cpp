// Scenery chunk writer (see scenery_writer.h).
#include "tools/track/scenery_writer.h"

#include "foundation/base/name_hash.h"

#include <algorithm>
#include <cstring>

namespace kltools {

namespace {

void Vec(ByteWriter& o, const bVector3Packed& v) {
    o.F32(v.x);
    o.F32(v.y);
    o.F32(v.z);
}
// An aligned child: the gap to the first 16-byte boundary is part of its payload.
void BeginAligned(ChunkWriter& w, u32 id) {
    w.Begin(id);
    // The outer % 16 turns a full 16 into no padding at all: at size 40 it adds 8 bytes, at size
    // 48 none.
    w.Out().Fill(0, (16 - w.Size() % 16) % 16);
}

struct Box {
    // Starts inside out, so that the first Add replaces both corners.
    bVector3Packed lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void Add(const bVector3Packed& a, const bVector3Packed& b) {
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
};
bVector3Packed Lo(const SceneryInstanceDesc& d) {
    return {d.mPosition.x - d.mHalfSize.x, d.mPosition.y - d.mHalfSize.y, d.mPosition.z - d.mHalfSize.z};
}
bVector3Packed Hi(const SceneryInstanceDesc& d) {
    return {d.mPosition.x + d.mHalfSize.x, d.mPosition.y + d.mHalfSize.y, d.mPosition.z + d.mHalfSize.z};
}

// Top-down, so that the root is node 0; returns the node's box.
Box BuildNode(const std::vector<SceneryInstanceDesc>& inst, int first, int count, std::vector<SceneryTreeNode>* nodes) {
    // A node takes its slot before its children take theirs. It is filled in a local and stored by
    // index at the end, because the push_backs in the recursion can move the vector's storage.
    const int self = int(nodes->size());
    nodes->push_back(SceneryTreeNode{});
    Box box;
    SceneryTreeNode node{};
    // A leaf's entries are instance indices, zero or positive; an inner node's are negated node
    // indices. Zero cannot be mistaken for a child, since node 0 is the root.
    if (count <= SceneryTreeNode::kMaxEntries) {
        for (int i = 0; i < count; ++i) {
            node.mEntries[i] = s16(first + i);
            box.Add(Lo(inst[size_t(first + i)]), Hi(inst[size_t(first + i)]));
        }
        node.mNumEntries = s16(count);
    } else {
        // Grows the share per child tenfold until the children fit in one node. With ten entries a
        // node, 250 instances would need 25 children of 10, too many, so they become three of 100,
        // 100 and 50.
        int per = 10;
        while ((count + per - 1) / per > SceneryTreeNode::kMaxEntries) per *= 10;
        for (int at = 0; at < count; at += per) {
            // The recursion pushes its own node first, so the current size is the child's index.
            const int child = int(nodes->size());
            const Box b = BuildNode(inst, first + at, std::min(per, count - at), nodes);
            box.Add(b.lo, b.hi);
            node.mEntries[node.mNumEntries++] = s16(-child);
        }
    }
    // Only the root of an empty list gets here with no instances; without this its inside-out box
    // would be written.
    if (count == 0) box = Box{{0, 0, 0}, {0, 0, 0}};
    node.mBBoxMin = box.lo;
    node.mBBoxMax = box.hi;
    (*nodes)[size_t(self)] = node;
    return box;
}

} // namespace

std::vector<SceneryTreeNode> BuildSceneryTree(const std::vector<SceneryInstanceDesc>& instances) {
    std::vector<SceneryTreeNode> nodes;
    BuildNode(instances, 0, int(instances.size()), &nodes);
    return nodes;
}

void WriteScenerySection(ChunkWriter& w, const ScenerySectionDesc& desc) {
    // Comes before Begin because it places the container's own payload; the padding from
    // BeginAligned lies inside a child's payload instead.
    w.AlignNextPayload(16);
    w.Begin(SceneryChunks::kSection);
    BeginAligned(w, SceneryChunks::kHeader);
    ScenerySectionHeader h{};
    h.mSectionNumber = desc.mSection;
    h.mNumInfos = s32(desc.mInfos.size());
    h.mNumInstances = s32(desc.mInstances.size());
    h.mNumPrecullerBitmaps = s32(desc.mBitmaps.size());
    // Settled before the header goes out, because the header holds the node count. A supplied tree
    // is written unchanged, so its entries must already match the order of mInstances.
    const std::vector<SceneryTreeNode> tree = desc.mTree.empty() ? BuildSceneryTree(desc.mInstances) : desc.mTree;
    h.mNumTreeNodes = s32(tree.size());
    w.Out().Raw(&h, sizeof h);
    w.End();

    w.Begin(SceneryChunks::kInfos);
    for (const SceneryInfoDesc& d : desc.mInfos) {
        SceneryInfo info{};
        for (int i = 0; i < 4; ++i) info.mModelHash[i] = d.mModels[size_t(i)];
        info.mRadius = d.mRadius;
        info.mHierarchyHash = d.mHierarchy;
        w.Out().Raw(&info, sizeof info);
    }
    w.End();

    BeginAligned(w, SceneryChunks::kInstances);
    for (const SceneryInstanceDesc& d : desc.mInstances) {
        ByteWriter& o = w.Out();
        // Each record is six rows of 16 bytes, a 12-byte vector and 4 bytes of other fields, 96 in
        // all, so every record keeps the alignment of the first.
        Vec(o, Lo(d));
        o.U32(d.mFlags);
        Vec(o, Hi(d));
        o.U16(d.mBitmap);
        o.S16(s16(d.mInfo));
        Vec(o, d.mPosition);
        o.U32(d.mGuid);
        Vec(o, d.mRows[0]);
        o.U16(0);
        o.U8(d.mWindA);
        o.U8(d.mWindB);
        Vec(o, d.mRows[1]);
        o.S16(-1);
        o.S16(-1);
        Vec(o, d.mRows[2]);
        o.S16(-1);
        o.S16(-1);
    }
    w.End();

    BeginAligned(w, SceneryChunks::kTree);
    for (const SceneryTreeNode& n : tree) w.Out().Raw(&n, sizeof n);
    w.End();

    // From here on a chunk is written only when it has content; the four above are present even
    // with no records.
    if (!desc.mAssignments.empty()) {
        w.Begin(SceneryChunks::kOverrideAssignments);
        for (const auto& a : desc.mAssignments) {
            w.Out().U16(a[0]);
            w.Out().U16(a[1]);
        }
        w.End();
    }
    if (!desc.mBitmaps.empty()) {
        w.Begin(SceneryChunks::kPrecullerBitmaps);
        for (const auto& b : desc.mBitmaps) w.Out().Raw(b.data(), b.size());
        w.End();
    }
    if (!desc.mRefs.empty()) {
        BeginAligned(w, SceneryChunks::kInstanceRefs);
        for (const auto& r : desc.mRefs) {
            w.Out().Fill(0, 16);
            w.Out().U32(r[0]);
            w.Out().U32(r[1]);
            w.Out().Fill(0, 8);
        }
        w.End();
    }
    w.End();
}

void WriteSceneryOverrideInfos(ChunkWriter& w, const std::vector<SceneryOverrideInfo>& infos) {
    w.AlignNextPayload(4);
    w.Begin(SceneryChunks::kOverrideInfos);
    for (const SceneryOverrideInfo& o : infos) {
        w.Out().S16(o.mSectionNumber);
        w.Out().S16(o.mInstanceIndex);
        w.Out().U16(o.mExcludeFlags);
    }
    w.End();
}

void WriteSceneryGroups(ChunkWriter& w, const std::vector<SceneryGroupDesc>& groups) {
    w.AlignNextPayload(4);
    w.Begin(SceneryChunks::kGroups);
    for (const SceneryGroupDesc& g : groups) {
        const size_t start = w.Size();
        ByteWriter& o = w.Out();
        o.U32(0);
        o.U32(0);
        o.U32(bStringHash(g.mName.c_str()));
        o.U16(g.mNumber);
        o.U16(u16(g.mOverrides.size()));
        o.U8(0);
        o.U8(g.mFlag);
        o.U16(g.mRaceSpecificSection);
        for (u16 i : g.mOverrides) o.U16(i);
        // The fields so far take 20 bytes plus 2 per override, 26 for three. Zeros fill the rest
        // up to MemoryImageSize, which must not be smaller than what is already written.
        const size_t want = size_t(SceneryGroup::MemoryImageSize(int(g.mOverrides.size())));
        o.Fill(0, want - (w.Size() - start));
    }
    w.End();
}

void WriteSceneryHierarchies(ChunkWriter& w, const std::vector<SceneryHierarchyDesc>& hierarchies) {
    w.AlignNextPayload(4);
    w.Begin(SceneryChunks::kHierarchies);
    for (const SceneryHierarchyDesc& h : hierarchies) {
        w.Begin(1); // each record has a chunk header of its own
        w.Out().U32(h.mNameHash);
        // The count has one byte, so a hierarchy can list at most 255 nodes. The record's payload
        // is 8 bytes plus 16 per node: 56 for three.
        w.Out().U8(u8(h.mNodes.size()));
        w.Out().U8(0);
        w.Out().U16(0);
        for (const auto& n : h.mNodes) {
            w.Out().U32(n[0]);
            w.Out().U32(n[1]);
            w.Out().U32(0);
            w.Out().U32(0);
        }
        w.End();
    }
    w.End();
}

} // namespace kltools
