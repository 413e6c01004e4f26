// Tests only: a bundle copied into heap memory (the arenas lie below 4 GB, as
// the 4-byte links of loaded records need, also under the sanitizer), loaded
// in place and unloaded when it goes.
#pragma once
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"

#include <cstdint>
#include <cstring>
#include <vector>

class LoadedBundle {
public:
    explicit LoadedBundle(const std::vector<uint8_t>& bytes, const char* name = "TRACKS\\TEST.BUN")
        : mName(name), mSize(int(bytes.size())) {
        // On the 128-byte boundary a file read gives a bundle: the writers align
        // payloads from the bundle's start, and a payload the reader rounds up
        // to 32 would otherwise move with wherever the heap placed the copy.
        mMemory = bMalloc(mSize > 0 ? mSize : 16, bMallocAlignFlags(128));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(Chunks(), mSize, mName);
    }
    ~LoadedBundle() {
        UnloadChunks(Chunks(), mSize, mName);
        bFree(mMemory);
    }
    LoadedBundle(const LoadedBundle&) = delete;
    LoadedBundle& operator=(const LoadedBundle&) = delete;
    bChunk* Chunks() { return static_cast<bChunk*>(mMemory); }

private:
    const char* mName;
    int mSize;
    void* mMemory; // owned
};
