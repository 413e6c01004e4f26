// Writes the emitter-library fuzz target's seeds: library payloads from the
// writer, with and without trigger spheres.
#include "tools/render/emitter_library_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emitter_fuzz_seeds <emitter-library dir>\n");
        return 1;
    }
    // The three differ in section and in trigger count: one sphere, none in the always-resident
    // section, and one in section 0.
    kltools::EmitterLibraryDesc trigger{0x100, 100, {0, 0, 0}, {{2.0f, {0, 0, 0}, 1.0f, 65535}}};
    kltools::EmitterLibraryDesc resident{0x200, kAlwaysResidentSection, {5, 0, 0}, {}};
    kltools::EmitterLibraryDesc unplaced{0x300, 0, {0, 5, 0}, {{1.0f, {1, 1, 1}, 0.0f, 100}}};
    // Gives library0.bin with one library, library1.bin with three whose trigger counts 1, 0, 1
    // vary the record stride, and library2.bin with a bare header.
    const std::vector<std::vector<kltools::EmitterLibraryDesc>> seeds = {{trigger}, {trigger, resident, unplaced}, {}};
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::vector<uint8_t> bytes = kltools::EmitterLibraryPayload(seeds[i]);
        const std::string path = std::string(argv[1]) + "/library" + std::to_string(i) + ".bin";
        // The directory must exist already, as fopen doesn't create it.
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return 0;
}
