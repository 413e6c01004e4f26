// Writes seeds for the vinyl fuzz target: one kind byte (the target's order:
// vinyl, metadata, skin region database) and a chunk payload, for each sample
// vinyl, the sample metadata and the sample skin region database.
#include "tools/cars/sample_cars.h"
#include "tools/cars/vinyl_writer.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    using namespace kltools;
    ChunkWriter w;
    for (const VinylDesc& v : SampleVinyls()) WriteVinylChunk(w, v);
    WriteSampleVinylGlobalChunks(w);
    const std::vector<uint8_t> bundle = w.Take();
    const uint32_t ids[] = {VinylSystem::kChunkVinyl, VinylSystem::kChunkVinylMetadata,
                            VinylSystem::kChunkSkinRegionDatabase};
    const int written = WriteChunkFuzzSeeds(bundle, ids, 3, argv[1]);
    return written == int(SampleVinyls().size()) + 2 ? 0 : 1;
}
