// Builds chunk bundles for tests and the sample disc: chunks, nested
// containers, pad chunks for payload alignment, in either byte order.
#pragma once
#include "foundation/files/chunk_format.h"
#include "tools/common/byte_writer.h"

#include <cstdint>
#include <vector>

namespace kltools {

class ChunkWriter {
public:
    explicit ChunkWriter(Endian endian = Endian::Little) : mOut(endian) {}

    // Opens a chunk whose payload is written next (through Out() or nested
    // chunks); End() closes it and patches its size.
    void Begin(uint32_t id);
    void End();
    // A whole chunk with the given payload.
    void Chunk(uint32_t id, const void* payload, size_t size);
    void Chunk(uint32_t id, const std::vector<uint8_t>& payload) { Chunk(id, payload.data(), payload.size()); }
    // A pad chunk (id 0) with `payloadBytes` zero bytes.
    void Pad(size_t payloadBytes);
    // Writes a pad chunk, if needed, so that the payload of the next chunk
    // starts at a multiple of `alignment` from the bundle's start.
    void AlignNextPayload(size_t alignment);

    ByteWriter& Out() { return mOut; } // payload bytes of the open chunk
    size_t Size() const { return mOut.Size(); }
    int OpenDepth() const { return static_cast<int>(mOpen.size()); }
    std::vector<uint8_t> Take(); // all chunks must be closed

private:
    ByteWriter mOut;
    std::vector<size_t> mOpen; // offsets of the size fields of open chunks
};

// Seeds of a fuzz target that takes one kind byte and a chunk payload: each
// top-level chunk of `bundle` whose id is ids[kind] becomes DIR/chunkN.bin.
// Returns the number written, or -1 when a file cannot be written.
int WriteChunkFuzzSeeds(const std::vector<uint8_t>& bundle, const uint32_t* ids, int numIds, const char* dir);

} // namespace kltools
