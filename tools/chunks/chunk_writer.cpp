// The chunk bundle writer.
#include "tools/chunks/chunk_writer.h"

#include <cstdio>
#include <cstdlib>

namespace kltools {

void ChunkWriter::Begin(uint32_t id) {
    mOut.U32(id);
    mOpen.push_back(mOut.Reserve32());
}

void ChunkWriter::End() {
    if (mOpen.empty()) {
        fprintf(stderr, "ChunkWriter: End() without an open chunk\n");
        abort();
    }
    size_t sizeField = mOpen.back();
    mOpen.pop_back();
    mOut.PatchSizeSince(sizeField, sizeField + 4);
}

void ChunkWriter::Chunk(uint32_t id, const void* payload, size_t size) {
    Begin(id);
    mOut.Raw(payload, size);
    End();
}

void ChunkWriter::Pad(size_t payloadBytes) {
    Begin(ChunkIds::kPad);
    mOut.Fill(0, payloadBytes);
    End();
}

void ChunkWriter::AlignNextPayload(size_t alignment) {
    if (alignment <= 1) return;
    size_t payloadAt = mOut.Size() + sizeof(bChunk);
    if (payloadAt % alignment == 0) return;
    // A pad chunk takes at least its own 8-byte header.
    size_t padEnd = mOut.Size() + sizeof(bChunk);
    size_t rem = (padEnd + sizeof(bChunk)) % alignment;
    Pad(rem ? alignment - rem : 0);
}

std::vector<uint8_t> ChunkWriter::Take() {
    if (!mOpen.empty()) {
        fprintf(stderr, "ChunkWriter: %zu chunk(s) still open\n", mOpen.size());
        abort();
    }
    return mOut.Take();
}

} // namespace kltools
