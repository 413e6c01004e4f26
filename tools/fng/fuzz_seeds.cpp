// Writes the package fuzz target's seeds: the sample packages of the
// reader's tests.
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fengine.h"
#include "platform/os_arena.h"
#include "tools/common/byte_writer.h"
#include "tools/fng/fng_samples.h"
#include "tools/fng/fng_writer.h"

#include <cstdio>
#include <string>

// Turns the two sample descriptions into package files inside an existing folder. The arena and
// the pool are set up before the engine is built, and the engine serves only to lend its type
// library to the writer. Bad usage exits with 2, a failure with 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fng_fuzz_seeds DIR\n");
        return 2;
    }
    if (!PlatformArenaInit()) return 1;
    InitFEngMemoryPool();
    FEngine engine; // the type library the writer sizes kinds by
    const struct {
        const char* name;
        const char* text;
    } seeds[] = {{"library.fng", kltools::kFngSampleLibrary}, {"every_tag.fng", kltools::kFngSampleEveryTag}};
    // The first failure ends the run, so library.fng may already be written when every_tag.fng
    // fails.
    for (const auto& seed : seeds) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!kltools::WriteFngFromText(seed.text, engine.mTypeLib, bytes, error)) {
            std::fprintf(stderr, "%s: %s\n", seed.name, error.c_str());
            return 1;
        }
        if (!kltools::WriteFileBytes(std::string(argv[1]) + "/" + seed.name, bytes)) return 1;
    }
    return 0;
}
