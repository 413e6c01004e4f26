// Writes the track streamer's chunks and the stream file they describe: the
// section table, streaming info, barrier lines and disc bundles for the track
// bundle, and the stream file holding every section's chunks (a bundle of pad
// chunks per section, sized like real sections, some stored compressed, the
// members of a disc bundle back to back). Used by tests and the sample disc.
#pragma once
#include "tools/chunks/chunk_writer.h"
#include "world/track/track_streamer_format.h"

#include <string>
#include <vector>

namespace kltools {

struct BuiltTrack;

struct StreamSectionSpec {
    int mNumber = 0;
    int mSize = 0;            // bytes in memory: the section's chunks (a multiple of 4, at least 8)
    bool mCompressed = false; // stored as a compressed block
    int mBasePriority = 0;
    bVector2 mCentre = {0, 0}; // render space
    u32 mFileSlot = TrackStreamerData::kStreamFileSlot;
    std::vector<uint8_t> mChunks{}; // the section's own chunks (after its number), padded out to mSize
};

struct StreamRegionSpec {
    std::vector<StreamSectionSpec> mSections;
    std::vector<std::vector<int>> mDiscBundles; // section numbers, each read with one read
    std::vector<bVector2> mBarrierLines;          // pairs of points
};

struct StreamRegion {
    std::vector<TrackStreamingSection> mTable; // as written, offsets filled
    std::vector<uint8_t> mStreamFile;
};

// The chunks a section's data holds: a chunk with its number, its own chunks,
// then pad chunks, size bytes in all (more when its own chunks need it).
std::vector<uint8_t> SectionChunks(int number, int size, const std::vector<uint8_t>& chunks = {});
// Lays the sections out in the stream file (bundle members first, back to back
// on 128-byte boundaries) and returns the table and the file.
StreamRegion BuildStreamRegion(const StreamRegionSpec& desc);
// The track bundle's streamer chunks for a built region.
void WriteStreamRegionChunks(ChunkWriter& w, const StreamRegionSpec& desc, const StreamRegion& region);
// The development track's region: its drivable and detail sections (the
// drivable ones carry their collision packs), the fixed sections (2400 carries
// the grid island), a disc bundle of two neighbours and one compressed section.
// withProps: the sample props (track_props.h) stand in the sections as scenery
// instances with their spawner packs, as on the sample disc; a loader for the
// packs (world/props) must then be linked.
StreamRegionSpec DevelopmentStreamRegion(const BuiltTrack& track, bool withProps = false);

} // namespace kltools
