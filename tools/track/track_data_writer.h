// Writes the track bundle's lookup tables (position markers, track path zones
// and barriers, oriented boxes) from plain descriptions, with the runtime's
// record layouts. Used by tests and by the track builder.
#pragma once
#include "tools/chunks/chunk_writer.h"
#include "world/track/track_data_format.h"

#include <string>
#include <vector>

namespace kltools {

struct ZoneSpec {
    u32 mKind = 0;
    std::vector<bVector2> mOutline; // the bounding box is taken from it
    u32 mData[4] = {};
    float mElevation = 0.0f;
};

struct MarkerSpec {
    std::string mName;
    bVector3 mPosition = {0, 0, 0}; // render space
    s32 mTrackNumber = 0;
    u16 mHeading = 0;
    u32 mParam = 0;
};

struct BarrierSpec {
    bVector2 mStart = {0, 0};
    bVector2 mEnd = {0, 0};
    std::string mGroup;
};

// One zone record as it lies in the file.
std::vector<uint8_t> ZoneRecord(const ZoneSpec& zone);
// The track path container: the zones (grouped by kind in the order given) and, when any, the barriers.
void WriteTrackPath(ChunkWriter& w, const std::vector<ZoneSpec>& zones, const std::vector<BarrierSpec>& barriers);
// Payloads start 16-byte aligned from the bundle's start (a pad chunk goes before when needed).
void WritePositionMarkers(ChunkWriter& w, const std::vector<MarkerSpec>& markers);
void WriteTrackOBBs(ChunkWriter& w, const std::vector<TrackOBB>& boxes);

} // namespace kltools
