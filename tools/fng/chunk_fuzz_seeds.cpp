// Writes the resident-package chunk fuzz target's seeds: the sample disc's
// two packages, one plain and one compressed, as kind byte and payload.
#include "foundation/files/chunk_format.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_disc_packages.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fng_chunk_fuzz_seeds DIR\n");
        return 2;
    }
    kltools::ChunkWriter w;
    std::string error;
    if (!kltools::WriteFngPackageChunk(w, kltools::kFngDiscError, false, error) ||
        !kltools::WriteFngPackageChunk(w, kltools::kFngICEGradient, true, error) ||
        !kltools::WriteFngPackageChunk(w, kltools::kFngDiscError, true, error)) {
        std::fprintf(stderr, "fng_chunk_fuzz_seeds: %s\n", error.c_str());
        return 1;
    }
    const uint32_t ids[] = {ChunkIds::kFEngPackage, ChunkIds::kFEngPackageB}; // kind 0 plain, 1 compressed
    return kltools::WriteChunkFuzzSeeds(w.Take(), ids, 2, argv[1]) == 3 ? 0 : 1;
}
