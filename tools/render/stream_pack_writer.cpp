/*
 * Lays out a stream pack file in two passes. The header is built once to measure it, the sorted
 * entries get 128-byte steps after that size, and the header is built again with the real offsets
 * before the stored bytes are copied in. The outer chunk's size is patched last, once a trailer is
 * on.
 */
#include "tools/render/stream_pack_writer.h"

#include "tools/chunks/chunk_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

namespace {
uint32_t Step(uint32_t at) { return (at + 127) / 128 * 128; }
} // namespace

std::vector<uint8_t> StreamPackFile(const StreamPackDesc& pack) {
    std::vector<const StreamPackEntryDesc*> sorted;
    for (const StreamPackEntryDesc& e : pack.mEntries) sorted.push_back(&e);
    // Entries with equal hashes keep the caller's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->mNameHash < b->mNameHash; });

    // The header first with zero file offsets, to learn where the data starts.
    auto header = [&](const std::vector<uint32_t>& offsets) {
        ChunkWriter w;
        w.Begin(0x80000000u); // the outer chunk; its size is patched below
        w.Pad(pack.mFillerSize);
        w.Begin(pack.mHeaderId);
        for (const StreamPackChild& c : pack.mChildren) w.Chunk(c.mId, c.mPayload);
        w.Begin(pack.mTableId);
        for (size_t i = 0; i < sorted.size(); ++i) {
            const StreamPackEntryDesc& e = *sorted[i];
            w.Out().U32(e.mNameHash);
            w.Out().U32(offsets.empty() ? 0 : offsets[i]);
            w.Out().U32(uint32_t(e.mStored.size()));
            w.Out().U32(e.mLoadedSize ? e.mLoadedSize : uint32_t(e.mStored.size()));
            w.Out().U8(0);
            w.Out().U8(e.mFlags);
            w.Out().U16(0);
            w.Out().U32(0);
        }
        w.End();
        w.End();
        w.Out().Fill(0, 8);
        w.End();
        return w.Take();
    };
    std::vector<uint8_t> out = header({});
    std::vector<uint32_t> offsets;
    uint32_t at = uint32_t(out.size());
    for (const StreamPackEntryDesc* e : sorted) {
        at = Step(at);
        offsets.push_back(at);
        at += uint32_t(e->mStored.size());
    }
    // Offsets are fixed-width words, so this header has the length measured above and the offsets
    // still hold.
    out = header(offsets);
    out.resize(at, 0);
    for (size_t i = 0; i < sorted.size(); ++i)
        std::memcpy(out.data() + offsets[i], sorted[i]->mStored.data(), sorted[i]->mStored.size());
    if (!pack.mTrailer.empty()) {
        out.resize(Step(at), 0);
        out.insert(out.end(), pack.mTrailer.begin(), pack.mTrailer.end());
    }
    // Counts all that follows the outer chunk's own 8-byte header, entries and trailer included.
    const uint32_t outer = uint32_t(out.size() - 8);
    std::memcpy(out.data() + 4, &outer, 4);
    return out;
}

uint32_t StreamPackTrailerOffset(const StreamPackDesc& pack) {
    // A one-byte trailer forces the rounding to the next step even when the pack has no trailer
    // yet: entries ending at 300 give a 385-byte file, so 384.
    StreamPackDesc probe = pack;
    probe.mTrailer = {0};
    return uint32_t(StreamPackFile(probe).size() - 1);
}

} // namespace kltools
