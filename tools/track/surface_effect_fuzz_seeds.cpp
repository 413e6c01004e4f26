// Writes seeds for the surface-effect trigger fuzz target: the sample track's
// table, one of three areas and one of padding alone, each file one byte (the
// payload's distance past a 16-byte boundary, 8 as in a bundle whose first
// chunk it is) and the chunk's payload.
#include "tools/track/dev_track.h"
#include "tools/track/surface_effect_writer.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    kltools::ChunkWriter track;
    kltools::BuiltTrack built;
    std::string error;
    if (!kltools::AppendDevelopmentTrack(track, &built, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<std::vector<kltools::SurfaceEffectTriggerDesc>> tables = {kltools::SampleSurfaceEffectTriggers(built),
                                                                         {}, {}};
    for (u32 i = 0; i < 3; ++i) {
        kltools::SurfaceEffectTriggerDesc d;
        d.mKey = kltools::kSamplePuddleEffectKey + i;
        d.mMatrix[3][0] = 10.0f * float(i);
        tables[1].push_back(d);
    }
    int n = 0;
    for (const auto& table : tables) {
        kltools::ChunkWriter w;
        kltools::WriteSurfaceEffectTriggers(w, table);
        const std::vector<uint8_t> chunk = w.Take();
        std::vector<uint8_t> seed = {8};
        seed.insert(seed.end(), chunk.begin() + 8, chunk.end());
        FILE* f = std::fopen((std::string(argv[1]) + "/table" + std::to_string(n++) + ".bin").c_str(), "wb");
        if (!f) return 1;
        const bool ok = std::fwrite(seed.data(), 1, seed.size(), f) == seed.size();
        if (std::fclose(f) != 0 || !ok) return 1;
    }
    return 0;
}
