// Writes seeds for the spawner-pack fuzz target: payloads of packs the writer
// makes (one empty, the sample track's first section's props, an animated
// prop), each file the chunk's payload alone.
#include "tools/track/spawner_writer.h"

#include "foundation/base/name_hash.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    std::vector<kltools::SpawnerPackDesc> packs(3);
    packs[0].mSection = 101;
    packs[1].mSection = 102;
    for (int i = 0; i < 6; ++i) {
        kltools::SpawnerDesc d;
        d.mPosition[0] = 4.0f * float(i);
        d.mCollisionKey = d.mType = stringhash32("trafficcone");
        d.mOverrideIndex = u16(i);
        d.mExclusionMask = i == 5 ? 4u : 0u;
        packs[1].mSpawners.push_back(d);
    }
    packs[2].mSection = 103;
    packs[2].mSpawners.push_back(packs[1].mSpawners[0]);
    packs[2].mSpawners[0].mFlags = 1;
    packs[2].mSpawners[0].mSpawnerID = 0x0A1F0001;
    int n = 0;
    for (const kltools::SpawnerPackDesc& p : packs) {
        kltools::ChunkWriter w;
        kltools::WriteSpawnerPack(w, p);
        const std::vector<uint8_t> chunk = w.Take();
        FILE* f = std::fopen((std::string(argv[1]) + "/pack" + std::to_string(n++) + ".bin").c_str(), "wb");
        if (!f) return 1;
        const bool ok = std::fwrite(chunk.data() + 8, 1, chunk.size() - 8, f) == chunk.size() - 8;
        if (std::fclose(f) != 0 || !ok) return 1;
    }
    return 0;
}
