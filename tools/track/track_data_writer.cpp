// Track bundle lookup tables, written record by record from the runtime's layouts.
#include "tools/track/track_data_writer.h"

#include "foundation/base/name_hash.h"

#include <algorithm>
#include <cstring>

namespace kltools {

// Packs plain zone, barrier, marker and box descriptions into the runtime's records and writes
// them as chunks, each Begin closed by an End. ZoneRecord builds one variable-length record, a
// TrackPathZone header followed by the raw outline points, and WriteTrackPath lays these end to
// end inside a container chunk. The marker and box writers emit runs of fixed-size records and ask
// for payload alignment first.
std::vector<uint8_t> ZoneRecord(const ZoneSpec& zone) {
    TrackPathZone z = {};
    z.mKind = zone.mKind;
    z.mElevation = zone.mElevation;
    z.mNumPoints = s16(zone.mOutline.size());
    // Length of the whole record, so three points add 24 bytes to the header. It must match what
    // the loop below appends, and has to fit in 16 signed bits.
    z.mSize = s16(sizeof(TrackPathZone) + 8 * zone.mOutline.size());
    std::memcpy(z.mData, zone.mData, sizeof z.mData);
    if (!zone.mOutline.empty()) {
        // Starting from the first point keeps the origin out of the box: (5,5) and (7,9) give a
        // minimum of (5,5). An empty outline leaves box and end points zero.
        z.mBBoxMin = z.mBBoxMax = zone.mOutline[0];
        for (const bVector2& p : zone.mOutline) {
            z.mBBoxMin = bVector2(std::min(z.mBBoxMin.x, p.x), std::min(z.mBBoxMin.y, p.y));
            z.mBBoxMax = bVector2(std::max(z.mBBoxMax.x, p.x), std::max(z.mBBoxMax.y, p.y));
        }
        z.mPoints[0] = zone.mOutline.front();
        z.mPoints[1] = zone.mOutline.back();
    }
    std::vector<uint8_t> out(sizeof z);
    std::memcpy(out.data(), &z, sizeof z);
    for (const bVector2& p : zone.mOutline) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
        out.insert(out.end(), b, b + sizeof p);
    }
    return out;
}

void WriteTrackPath(ChunkWriter& w, const std::vector<ZoneSpec>& zones, const std::vector<BarrierSpec>& barriers) {
    w.Begin(TrackData::kChunkTrackPath);
    w.Begin(TrackData::kChunkTrackPathZones);
    // The runtime asks for zones of one kind to lie together.
    std::vector<const ZoneSpec*> ordered;
    for (const ZoneSpec& z : zones) ordered.push_back(&z);
    // Stable, so kinds 2, 1, 2 come out as 1, 2, 2 with both 2s in their given order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const ZoneSpec* a, const ZoneSpec* b) { return a->mKind < b->mKind; });
    for (const ZoneSpec* z : ordered) w.Out().Raw(ZoneRecord(*z));
    w.End();
    if (!barriers.empty()) {
        w.Begin(TrackData::kChunkTrackPathBarriers);
        for (const BarrierSpec& b : barriers) {
            TrackPathBarrier r = {};
            r.mPoints[0] = b.mStart;
            r.mPoints[1] = b.mEnd;
            r.mGroupHash = bStringHash(b.mGroup.c_str());
            w.Out().Raw(&r, sizeof r);
        }
        w.End();
    }
    w.End();
}

void WritePositionMarkers(ChunkWriter& w, const std::vector<MarkerSpec>& markers) {
    w.AlignNextPayload(TrackData::kRecordAlignment);
    w.Begin(TrackData::kChunkPositionMarkers);
    for (const MarkerSpec& m : markers) {
        TrackPositionMarker r;
        // Clears any padding bytes too, since the record is written out as raw memory.
        std::memset(&r, 0, sizeof r);
        r.mNameHash = bStringHash(m.mName.c_str());
        r.mParam = m.mParam;
        r.mPosition = m.mPosition;
        r.mTrackNumber = m.mTrackNumber;
        r.mHeading = m.mHeading;
        w.Out().Raw(&r, sizeof r);
    }
    w.End();
}

void WriteTrackOBBs(ChunkWriter& w, const std::vector<TrackOBB>& boxes) {
    w.AlignNextPayload(TrackData::kRecordAlignment);
    w.Begin(TrackData::kChunkTrackOBB);
    for (const TrackOBB& b : boxes) w.Out().Raw(&b, sizeof b);
    w.End();
}

} // namespace kltools
