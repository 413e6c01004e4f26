// Tests only: a writer-built vinyl loaded in place in low memory (the pointer
// slots hold 32-bit addresses) and unloaded when it goes.
#pragma once
#include "cars/skins/vinyl_data.h"
#include "foundation/files/chunk_format.h"
#include "foundation/memory/heap.h"
#include "tools/cars/vinyl_writer.h"

#include <cstring>
#include <vector>

class LoadedVinyl {
public:
    explicit LoadedVinyl(const kltools::VinylDesc& desc) {
        kltools::ChunkWriter w;
        kltools::WriteVinylChunk(w, desc);
        const std::vector<uint8_t> bytes = w.Take();
        mMemory = bMalloc(int(bytes.size()), bMallocAlignFlags(16));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        mLoaded = LoaderVinyl(Chunk()) != 0;
    }
    ~LoadedVinyl() {
        if (mLoaded) UnloaderVinyl(Chunk());
        bFree(mMemory);
    }
    LoadedVinyl(const LoadedVinyl&) = delete;
    LoadedVinyl& operator=(const LoadedVinyl&) = delete;
    bChunk* Chunk() { return static_cast<bChunk*>(mMemory); }
    // The vinyl (the writer puts its header first), or null when the loader refused it.
    VinylSystem::Vinyl* Get() {
        return mLoaded ? reinterpret_cast<VinylSystem::Vinyl*>(Chunk()->GetFirstChunk()->GetData()) : nullptr;
    }

private:
    void* mMemory; // owned
    bool mLoaded = false;
};
