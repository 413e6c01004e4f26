// Writes the road-network fuzz target's seeds: the sample circuit's world map
// chunk payload, with its road group, as the target places it (its payload 8
// bytes short of a 16-byte boundary, so 8 bytes of padding come first).
#include "tools/chunks/chunk_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"

#include <cstdio>
#include <cstring>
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
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, kltools::BuildTrackCollision(built).mMap);
    const std::vector<uint8_t> bytes = w.Take();
    for (size_t at = 0; at + 8 <= bytes.size();) {
        uint32_t id, size;
        std::memcpy(&id, &bytes[at], 4);
        std::memcpy(&size, &bytes[at + 4], 4);
        if (id == WCollisionPackFormat::kChunkWorldMap) {
            // Written at offset 0 the payload is 16-aligned and starts with the tree's header.
            std::vector<uint8_t> seed(8, 0);
            seed.insert(seed.end(), bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + size));
            FILE* f = std::fopen((std::string(argv[1]) + "/map0.bin").c_str(), "wb");
            if (f == nullptr) return 1;
            const bool ok = std::fwrite(seed.data(), 1, seed.size(), f) == seed.size();
            return std::fclose(f) == 0 && ok ? 0 : 1;
        }
        at += 8 + size;
    }
    std::fprintf(stderr, "no world map chunk written\n");
    return 1;
}
