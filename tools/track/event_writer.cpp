// Trigger pack and weather region writer (see event_writer.h).
#include "tools/track/event_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

namespace {

// The zeros go in after Begin and so count as part of the chunk's payload, up to 15 of them ahead
// of the aligned data.
void BeginAlignedEvents(ChunkWriter& w, u32 id) {
    w.Begin(id);
    w.Out().Fill(0, (16 - w.Size() % 16) % 16);
}

// Leaves of at most ten triggers under one root (up to 100 triggers), boxes
// a little larger than the spheres so that a point on a sphere lies inside.
std::vector<vAABB> BuildTree(const std::vector<TriggerDesc>& t) {
    // The sign of mCount tells the nodes apart: negative for a leaf, whose indices name triggers,
    // positive for the root, whose indices name nodes. The root is always node 0.
    std::vector<vAABB> nodes(1);
    const int n = int(t.size());
    auto boxOf = [&](int first, int count, vAABB* node) {
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (int i = first; i < first + count; ++i) {
            const float c[3] = {t[size_t(i)].mCentre.x, t[size_t(i)].mCentre.y, t[size_t(i)].mCentre.z};
            for (int k = 0; k < 3; ++k) {
                // A single trigger at 10 with radius 4 spans 5 to 15 here, which becomes centre 10
                // and half size 5.
                lo[k] = std::min(lo[k], c[k] - t[size_t(i)].mRadius - 1.0f);
                hi[k] = std::max(hi[k], c[k] + t[size_t(i)].mRadius + 1.0f);
            }
        }
        // Without triggers the bounds would still be the inverted start values, so the box
        // collapses to a point at the origin.
        if (count == 0) std::fill(lo, lo + 3, 0.0f), std::fill(hi, hi + 3, 0.0f);
        for (int k = 0; k < 3; ++k) {
            node->mCentre[k] = (lo[k] + hi[k]) / 2;
            node->mHalfSize[k] = (hi[k] - lo[k]) / 2;
        }
    };
    // The loop below counts children up in the root's mCount, so it has to start from 0.
    std::memset(nodes.data(), 0, sizeof(vAABB));
    // Few enough triggers fit in the root itself, which is then a leaf and the only node.
    if (n <= vAABB::kMaxIndices) {
        boxOf(0, n, &nodes[0]);
        nodes[0].mCount = s16(-n);
        for (int i = 0; i < n; ++i) nodes[0].mIndices[i] = s16(i);
        return nodes;
    }
    boxOf(0, n, &nodes[0]);
    // Splits by list order, not by position. 23 triggers make leaves of 10, 10 and 3 as nodes 1 to
    // 3, and the root's count ends at 3.
    for (int first = 0; first < n && nodes[0].mCount < vAABB::kMaxIndices; first += vAABB::kMaxIndices) {
        vAABB leaf;
        std::memset(&leaf, 0, sizeof leaf);
        const int count = std::min(vAABB::kMaxIndices, n - first);
        boxOf(first, count, &leaf);
        leaf.mCount = s16(-count);
        for (int i = 0; i < count; ++i) leaf.mIndices[i] = s16(first + i);
        // The size before push_back is the index the leaf is about to get.
        nodes[0].mIndices[nodes[0].mCount++] = s16(nodes.size());
        nodes.push_back(leaf);
    }
    return nodes;
}

} // namespace

// Header, tree and triggers are nested inside one pack chunk, so the last End closes the pack and
// the one before it the triggers.
void WriteTriggerPack(ChunkWriter& w, const TriggerPackDesc& desc) {
    w.AlignNextPayload(16);
    w.Begin(EventChunks::kPack);
    BeginAlignedEvents(w, EventChunks::kHeader);
    EventTriggerPack h;
    std::memset(&h, 0, sizeof h);
    h.mVersion = desc.mVersion;
    h.mSectionNumber = u32(desc.mSection);
    h.mNumTriggers = u32(desc.mTriggers.size());
    w.Out().Raw(&h, sizeof h);
    w.End();
    const std::vector<vAABB> nodes = BuildTree(desc.mTriggers);
    BeginAlignedEvents(w, EventChunks::kTree);
    vAABBTree tree;
    std::memset(&tree, 0, sizeof tree);
    tree.mNumNodes = s16(nodes.size());
    w.Out().Raw(&tree, sizeof tree);
    w.Out().Fill(0, 4);
    w.Out().Raw(nodes.data(), nodes.size() * sizeof(vAABB));
    w.End();
    BeginAlignedEvents(w, EventChunks::kTriggers);
    // Must keep the description's order, because the leaves refer to triggers by their position in
    // that list.
    for (const TriggerDesc& t : desc.mTriggers) {
        EventTrigger r{};
        r.mEventID = t.mEventID;
        r.mTypeHash = t.mTypeHash;
        r.mX = t.mCentre.x, r.mY = t.mCentre.y, r.mZ = t.mCentre.z;
        r.mRadius = t.mRadius;
        w.Out().Raw(&r, sizeof r);
    }
    w.End();
    w.End();
}

// Four words come before the records, the last of them the number of regions.
void WriteWeatherRegions(ChunkWriter& w, const std::vector<GenericRegion>& regions) {
    w.AlignNextPayload(16);
    w.Begin(EventChunks::kWeatherRegions);
    w.Out().U32(0);
    w.Out().U32(0);
    w.Out().U32(2);
    w.Out().U32(u32(regions.size()));
    // Works on a copy, so clearing the node leaves the caller's region alone and keeps its
    // in-memory contents out of the written data.
    for (GenericRegion r : regions) {
        r.mNode = {};
        w.Out().Raw(&r, sizeof r);
    }
    w.End();
}

} // namespace kltools
