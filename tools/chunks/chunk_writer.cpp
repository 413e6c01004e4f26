// The chunk bundle writer.
#include "tools/chunks/chunk_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kltools {

// Writes chunks into one growing buffer and splits a finished bundle into seed files. A chunk's
// size is unknown when it opens, so a zero field is reserved and its offset goes on a stack. End()
// pops the innermost offset and fills it in, which is what makes nesting work, and Take() aborts
// while one is still open.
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
    // Counting starts just after the size field, so the 8-byte header is not part of the size.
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
    // The next payload comes after this pad's payload and one more header. With 4 bytes written
    // and alignment 128, rem is 20 and the pad holds 108 bytes: 4 + 8 + 108 + 8 = 128.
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

int WriteChunkFuzzSeeds(const std::vector<uint8_t>& bundle, const uint32_t* ids, int numIds, const char* dir) {
    int written = 0;
    for (size_t at = 0; at + 8 <= bundle.size();) {
        uint32_t id, size;
        std::memcpy(&id, &bundle[at], 4);
        std::memcpy(&size, &bundle[at + 4], 4);
        if (size > bundle.size() - at - 8) return -1;
        for (int kind = 0; kind < numIds; ++kind) {
            if (ids[kind] != id) continue;
            const std::string path = std::string(dir) + "/chunk" + std::to_string(written++) + ".bin";
            FILE* f = std::fopen(path.c_str(), "wb");
            if (!f) return -1;
            const uint8_t k = uint8_t(kind);
            const bool ok = std::fwrite(&k, 1, 1, f) == 1 && std::fwrite(&bundle[at + 8], 1, size, f) == size;
            // fclose comes first so that the file is closed even after a failed write, and so that
            // a failed flush counts too.
            if (std::fclose(f) != 0 || !ok) return -1;
        }
        at += 8 + size;
    }
    return written;
}

} // namespace kltools
