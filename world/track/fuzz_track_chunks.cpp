// Fuzz target: the track bundle's table chunks from arbitrary bytes. The first
// byte picks the chunk kind, the rest is its payload; every query then runs
// on whatever the loader accepted, and the chunk is unloaded again. The
// streamer's kind is a section table and its disc bundles: a u32 byte count
// of the table, the table, then the bundles.
#include "world/track/track_data.h"
#include "world/track/track_streamer.h"
#include "world/track/visible_sections.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The first input byte modulo 7 indexes this table: byte 8 gives entry 1, the track path. Entry 6
// must stay the streamer's, because LLVMFuzzerTestOneInput tests for that index by number and
// hands it to FuzzStreamer.
constexpr u32 kIds[] = {VisibleSectionData::kChunkContainer, TrackData::kChunkTrackPath, TrackData::kChunkPositionMarkers,
                        TrackData::kChunkTrackOBB,           TrackData::kChunkTrackPathBarriers, VisibleSectionData::kChunkOverlay,
                        TrackStreamerData::kChunkSections};

// Splits the input in two and gives each part its own chunk buffer, since the streamer takes its
// table and its bundles as separate chunks. An input too short for the count is dropped.
void FuzzStreamer(const uint8_t* data, size_t size) {
    alignas(16) static u8 sTable[1 << 15];
    alignas(16) static u8 sBundles[1 << 15];
    u32 tableBytes = 0;
    if (size < 4) return;
    std::memcpy(&tableBytes, data, 4);
    // The first test keeps the subtraction in the third from wrapping: with size 10 and a count of
    // 7, 7 > 6 returns at once. The other two leave room for a chunk header in front of each
    // copied part.
    if (tableBytes > size - 4 || tableBytes > sizeof sTable - sizeof(bChunk) || size - 4 - tableBytes > sizeof sBundles - sizeof(bChunk)) return;
    bChunk* table = reinterpret_cast<bChunk*>(sTable);
    table->mID = TrackStreamerData::kChunkSections;
    table->mSize = tableBytes;
    std::memcpy(table->GetData(), data + 4, tableBytes);
    bChunk* bundles = reinterpret_cast<bChunk*>(sBundles);
    bundles->mID = TrackStreamerData::kChunkDiscBundles;
    bundles->mSize = u32(size - 4 - tableBytes);
    std::memcpy(bundles->GetData(), data + 4 + tableBytes, bundles->mSize);
    TheTrackStreamer.Loader(table);
    TheTrackStreamer.Loader(bundles);
    // The lookups are asked for numbers taken from the loaded sections themselves, so they run
    // with whatever values the input put there.
    for (int i = 0; i < TheTrackStreamer.GetNumSections(); ++i) {
        TrackStreamingSection* s = TheTrackStreamer.GetSection(i);
        (void)TheTrackStreamer.FindSection(s->mSectionNumber);
        (void)TheTrackStreamer.GetCombinedSectionNumber(s->mSectionNumber);
    }
    (void)TheTrackStreamer.GetNumDiscBundles();
    // The streamer outlives this call while both static buffers are overwritten by the next input,
    // so both chunks are unloaded before returning, in the reverse of their load order.
    TheTrackStreamer.Unloader(bundles);
    TheTrackStreamer.Unloader(table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static u8 sChunk[1 << 16]; // static data lies below 4 GB
    // An empty input has no selector byte to read. The upper bound leaves room for the chunk
    // header in front of the payload.
    if (size < 1 || size - 1 > sizeof sChunk - sizeof(bChunk)) return 0;
    if (data[0] % (sizeof kIds / sizeof kIds[0]) == 6) {
        FuzzStreamer(data + 1, size - 1);
        return 0;
    }
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    chunk->mID = kIds[data[0] % (sizeof kIds / sizeof kIds[0])];
    chunk->mSize = u32(size - 1);
    std::memcpy(chunk->GetData(), data + 1, size - 1);

    if (chunk->GetID() == VisibleSectionData::kChunkContainer || chunk->GetID() == VisibleSectionData::kChunkOverlay) {
        TheVisibleSectionManager.Loader(chunk);
        // Five steps each way, -50 to 50, make 25 query points around the origin.
        for (float x = -50; x <= 50; x += 25)
            for (float y = -50; y <= 50; y += 25) {
                const bVector3 p(x, y, 1.0f);
                TheVisibleSectionManager.FindDrivableSection(&p);
            }
        short out[64];
        for (int s = 100; s < 120; ++s) TheVisibleSectionManager.GetSectionsToLoad(TheVisibleSectionManager.FindLoadingSection(s), out, 64);
        // The name is taken from payload byte 8, so the payload must first be large enough for a
        // whole overlay record. The overlay is deactivated again before its chunk is unloaded.
        if (chunk->GetID() == VisibleSectionData::kChunkOverlay && chunk->GetSize() >= sizeof(VisibleSectionOverlay)) {
            const char* name = reinterpret_cast<const char*>(chunk->GetData() + 8);
            TheVisibleSectionManager.ActivateOverlay(name);
            TheVisibleSectionManager.UnactivateOverlay();
        }
        TheVisibleSectionManager.Unloader(chunk);
        return 0;
    }
    if (chunk->GetID() == TrackData::kChunkPositionMarkers) {
        LoaderTrackPositionMarkers(chunk);
        GetNumTrackPositionMarkers(0, 0);
        GetTrackPositionMarker(0, 0, 3);
        UnloaderTrackPositionMarkers(chunk);
        return 0;
    }
    if (chunk->GetID() == TrackData::kChunkTrackOBB) {
        LoaderTrackOBB(chunk);
        // Reading one field of each box touches every record the loader counted.
        for (int i = 0; i < GetNumTrackOBBs(); ++i) (void)GetTrackOBB(i)->mKey;
        UnloaderTrackOBB(chunk);
        return 0;
    }
    // The two kinds left, track paths and their barriers, go through the same manager and the same
    // queries.
    TheTrackPathManager.Loader(chunk);
    for (int kind = 0; kind < TrackData::kNumZoneKinds; ++kind)
        for (float x = -100; x <= 100; x += 50) {
            // The points lie on a slanted line, from (-100, -50) to (100, 50). At each, the zone
            // just found is passed back to continue the search until null ends it.
            const bVector2 p(x, x * 0.5f);
            for (TrackPathZone* z = TheTrackPathManager.FindZone(&p, eTrackPathZoneType(kind), nullptr); z;
                 z = TheTrackPathManager.FindZone(&p, eTrackPathZoneType(kind), z)) {
            }
        }
    TheTrackPathManager.EnableBarriers("BARRIER_CIRCUIT");
    TheTrackPathManager.ResetZoneVisitInfos();
    TheTrackPathManager.Unloader(chunk);
    return 0;
}
