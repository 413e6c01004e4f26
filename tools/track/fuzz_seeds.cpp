// Writes seeds for the track-chunk fuzz target: each table chunk of the
// development track, as one kind byte and the chunk's payload.
#include "tools/track/dev_track.h"
#include "tools/track/track_streamer_writer.h"

#include "foundation/base/name_hash.h"
#include "world/track/track_data_format.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    kltools::ChunkWriter w;
    kltools::BuiltTrack built;
    std::string error;
    if (!kltools::AppendDevelopmentTrack(w, &built, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    kltools::WriteVisibleSectionOverlay(w, "Scene", {{true, 101, 150}, {false, 102, 101}});
    const std::vector<uint8_t> bundle = w.Take();
    // The kind bytes the target maps to chunk ids, in its order.
    const uint32_t ids[] = {0x80034150, 0x80034147, 0x00034146, 0x62A653A0, 0x0003414D, 0x00034158};
    int written = kltools::WriteChunkFuzzSeeds(bundle, ids, 6, argv[1]);
    if (written < 0) return 1;
    // The streamer's kind: the development region's table and disc bundles.
    const kltools::StreamRegionSpec desc = kltools::DevelopmentStreamRegion(built);
    const kltools::StreamRegion region = kltools::BuildStreamRegion(desc);
    kltools::ChunkWriter s;
    kltools::WriteStreamRegionChunks(s, desc, region);
    const std::vector<uint8_t> chunks = s.Take();
    std::vector<uint8_t> table, bundles;
    for (size_t at = 0; at + 8 <= chunks.size();) {
        uint32_t id, size;
        std::memcpy(&id, &chunks[at], 4);
        std::memcpy(&size, &chunks[at + 4], 4);
        if (id == 0x34110) table.assign(chunks.begin() + long(at + 8), chunks.begin() + long(at + 8 + size));
        if (id == 0x34113) bundles.assign(chunks.begin() + long(at + 8), chunks.begin() + long(at + 8 + size));
        at += 8 + size;
    }
    const std::string path = std::string(argv[1]) + "/streamer.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const uint8_t kind = 6;
    const uint32_t tableBytes = uint32_t(table.size());
    std::fwrite(&kind, 1, 1, f);
    std::fwrite(&tableBytes, 4, 1, f);
    std::fwrite(table.data(), 1, table.size(), f);
    std::fwrite(bundles.data(), 1, bundles.size(), f);
    std::fclose(f);
    // A regression seed: a one-byte child ahead leaves the barrier records on an
    // odd address, which the loader must refuse rather than bind in place.
    TrackPathBarrier barrier = {};
    barrier.mPoints[1] = bVector2(10.0f, 0.0f);
    barrier.mGroupHash = bStringHash("BARRIER_CIRCUIT");
    kltools::ChunkWriter odd;
    odd.Begin(TrackData::kChunkTrackPath);
    odd.Chunk(0x00034199u, std::vector<uint8_t>(1, 0));
    odd.Chunk(TrackData::kChunkTrackPathBarriers, &barrier, sizeof barrier);
    odd.End();
    const std::vector<uint8_t> oddBundle = odd.Take();
    FILE* seed = std::fopen((std::string(argv[1]) + "/odd_barriers.bin").c_str(), "wb");
    if (!seed) return 1;
    const uint8_t pathKind = 1; // the target's kind byte for the track path container
    const bool ok = std::fwrite(&pathKind, 1, 1, seed) == 1 &&
                    std::fwrite(oddBundle.data() + 8, 1, oddBundle.size() - 8, seed) == oddBundle.size() - 8;
    if (std::fclose(seed) != 0 || !ok) return 1;
    return written > 0 ? 0 : 1;
}
