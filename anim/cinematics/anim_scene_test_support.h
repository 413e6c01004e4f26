// A chunk image held at a 16-byte boundary with its end at the end of the
// allocation (over-reads trip the sanitizer), loaded by a chunk-loader pair.
#pragma once
#include "foundation/files/chunk_format.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

struct AlignedChunkImage {
    uint8_t* mBytes = nullptr;
    size_t mSize = 0;
    explicit AlignedChunkImage(const std::vector<uint8_t>& bytes) : mSize(bytes.size()) {
        mBytes = static_cast<uint8_t*>(::operator new(mSize, std::align_val_t(16)));
        std::memcpy(mBytes, bytes.data(), mSize);
    }
    ~AlignedChunkImage() { ::operator delete(mBytes, std::align_val_t(16)); }
    AlignedChunkImage(const AlignedChunkImage&) = delete;
    AlignedChunkImage& operator=(const AlignedChunkImage&) = delete;
    bChunk* Chunk() const { return reinterpret_cast<bChunk*>(mBytes); }
};
