// Fuzz target: a vinyl file entry, the vinyl metadata or the skin region
// database from arbitrary bytes. The first byte picks the chunk kind, the rest
// is its payload; every lookup then runs over what the loader accepted.
#include "cars/skins/skin_region_db.h"
#include "cars/skins/vinyl_data.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {
constexpr u32 kIds[] = {VinylSystem::kChunkVinyl, VinylSystem::kChunkVinylMetadata,
                        VinylSystem::kChunkSkinRegionDatabase};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace VinylSystem;
    alignas(16) static u8 sChunk[1 << 17]; // static data lies below 4 GB
    if (size < 1 || size - 1 > sizeof sChunk - sizeof(bChunk)) return 0;
    // The payload ends at the buffer's end, so a read past it trips the sanitizer.
    const size_t payload = size - 1;
    u8* at = sChunk + ((sizeof sChunk - sizeof(bChunk) - payload) & ~size_t(3));
    bChunk* chunk = reinterpret_cast<bChunk*>(at);
    chunk->mID = kIds[data[0] % (sizeof kIds / sizeof kIds[0])];
    chunk->mSize = u32(payload);
    std::memcpy(chunk->GetData(), data + 1, payload);

    switch (chunk->mID) {
    case kChunkVinyl:
        if (LoaderVinyl(chunk)) {
            // Every segment of every path the loader accepted.
            for (const Vinyl* v = gVinylManager.First(); v != nullptr; v = v->mNext.Get()) {
                for (u32 i = 0; i < v->mNumPathSets; ++i) {
                    const PathSet* ps = v->GetPathSet(int(i));
                    for (int p = 0; p < int(ps->mNumPaths); ++p) {
                        Segment s;
                        for (int k = 0, n = ps->GetNumSegments(p); k < n; ++k) ps->GetSegment(p, k, s);
                    }
                }
            }
        }
        break;
    case kChunkVinylMetadata:
        VinylMetadataLoader(chunk);
        for (short i = -1; i < 4; ++i) (void)gVinylManager.GetVinylAspectRatio(gVinylManager.GetNameHashFromIndex(i));
        VinylMetadataUnloader(chunk);
        return 0;
    default: {
        SkinRegionDatabaseLoader(chunk);
        SkinRegionDatabase& db = TheSkinRegionDatabase;
        u32 key, vinyl;
        Quad q;
        bVector2 scale;
        // The first key of each table (when the image was taken), so lookups reach its records.
        u32 skin0 = 0, layout0 = 0, livery0 = 0;
        if (db.Image() != nullptr) {
            SkinRegionHeader h;
            std::memcpy(&h, db.Image(), sizeof h);
            const u8* p = static_cast<const u8*>(db.Image()) + sizeof h;
            const u8* layouts = p + size_t(h.mNumSkins) * sizeof(SkinTableEntry);
            const u8* liveries = layouts + size_t(h.mNumLayouts) * sizeof(LayoutTableEntry) +
                                 size_t(h.mNumRegions) * (sizeof(RegionTableEntry) + 4);
            if (h.mNumSkins > 0) std::memcpy(&skin0, p, 4);
            if (h.mNumLayouts > 0) std::memcpy(&layout0, layouts, 4);
            if (h.mNumLiveries > 0) std::memcpy(&livery0, liveries, 4);
        }
        for (u32 skin : {skin0, 1u, 0xFFFFFFFFu}) {
            (void)db.GetSkinScale(skin, scale);
            for (u32 layout : {layout0, 1u}) {
                for (int i = -1, n = db.GetNumRegions(skin, layout); i <= n; ++i) (void)db.GetRegion(skin, layout, i, key, q);
            }
            for (u32 livery : {livery0, 1u}) {
                (void)db.GetLiveryVinyl(skin, livery, vinyl);
                for (int i = -1, n = db.GetNumPlacements(skin, livery); i <= n; ++i)
                    (void)db.GetPlacement(skin, livery, i, key, vinyl, q);
            }
        }
        SkinRegionDatabaseUnloader(chunk);
        return 0;
    }
    }
    UnloaderVinyl(chunk);
    return 0;
}
