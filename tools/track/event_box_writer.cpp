// Track event-box tables from their descriptions (see event_box_writer.h).
#include "tools/track/event_box_writer.h"

#include "foundation/math/coord_sys.h"
#include "tools/track/road_network_writer.h"
#include "world/track/track_event_box_format.h"

#include <cmath>
#include <cstring>

namespace kltools {

// Checks every box before opening the chunk, because a refusal halfway through would leave a begun
// chunk in the writer.
bool WriteTrackEventBoxes(ChunkWriter& w, const std::vector<TrackEventBoxDesc>& boxes) {
    using TrackEventBoxData::kRecordAlignment;
    for (const TrackEventBoxDesc& d : boxes) {
        // Text is stored with its terminating zero, while an empty text takes no room at all.
        const size_t text = d.mText.empty() ? 0 : d.mText.size() + 1;
        if (d.mEvent.size() < 4 || d.mEvent.size() + text > TrackEventBoxData::kMaxEventBytes) return false;
    }
    w.Begin(TrackEventBoxData::kChunkEventBoxes);
    // The padding lies inside the chunk, since Begin has already run. The outer remainder turns a
    // full step into none: 8 bytes past a boundary adds 8, on a boundary adds 0.
    w.Out().Fill(0, (kRecordAlignment - w.Size() % kRecordAlignment) % kRecordAlignment);
    for (const TrackEventBoxDesc& d : boxes) {
        // The direction may have any length but not zero, as it is divided by it here.
        const float len = std::hypot(d.mForward[0], d.mForward[1]);
        const float fx = d.mForward[0] / len, fz = d.mForward[1] / len;
        // Rows x (across, up x forward), y (up) and z (forward), then the centre.
        bMatrix4 sim;
        std::memset(&sim, 0, sizeof sim);
        // A forward of (0, 1) gives the identity rotation; (1, 0) turns the across axis to (0, 0,
        // -1).
        const float rows[4][4] = {{fz, 0, -fx, 0}, {0, 1, 0, 0}, {fx, 0, fz, 0}, {d.mCentre[0], d.mCentre[1], d.mCentre[2], 1}};
        std::memcpy(sim.Rows(), rows, sizeof rows);
        TrackEventBox r;
        // Clears the whole record, so event bytes past the stored data go out as zeros and
        // mTextOffset stays 0 for a box without text.
        std::memset(&r, 0, sizeof r);
        CoordSys::SimToRender(r.mMatrix, sim);
        // The extents go through the same change of axes as the matrix, so each one still belongs
        // to its own axis.
        bVector3 half(d.mHalfExtents[0], d.mHalfExtents[1], d.mHalfExtents[2]), renderHalf;
        CoordSys::SimToRender(renderHalf, half);
        r.mHalfExtents.x = renderHalf.x, r.mHalfExtents.y = renderHalf.y, r.mHalfExtents.z = renderHalf.z;
        r.mFlags = d.mFlags;
        r.mEventSize = u32(d.mEvent.size());
        std::memcpy(r.mEvent, d.mEvent.data(), d.mEvent.size());
        if (!d.mText.empty()) {
            // Counted from the start of mEvent, and mEventSize leaves the text out. A 12-byte
            // event with the text "GO" has size 12 and offset 12, and fills 15 bytes.
            r.mTextOffset = u32(d.mEvent.size());
            std::memcpy(r.mEvent + r.mTextOffset, d.mText.c_str(), d.mText.size() + 1);
        }
        w.Out().Raw(&r, sizeof r);
    }
    w.End();
    return true;
}

// Without the junction's point and the one after it, or when the two coincide in x-z, the
// descriptor's defaults come back.
TrackEventBoxDesc SamplePitEntryBoxPlace(const BuiltTrack& track) {
    TrackEventBoxDesc d;
    const std::vector<CircuitPoint>& pts = track.mPoints;
    const size_t at = size_t(kCircuitRoadJunctions.mServiceStart);
    if (pts.size() < at + 2) return d;
    const CircuitPoint& a = pts[at];
    const CircuitPoint& b = pts[at + 1];
    const float dx = b.mX - a.mX, dz = b.mZ - a.mZ;
    const float len = std::hypot(dx, dz);
    if (!(len > 0.0f)) return d;
    d.mCentre[0] = a.mX, d.mCentre[1] = a.mHeight + 1.0f, d.mCentre[2] = a.mZ;
    d.mForward[0] = dx / len, d.mForward[1] = dz / len;
    d.mHalfExtents[0] = a.mWidth * 0.5f, d.mHalfExtents[1] = 3.0f, d.mHalfExtents[2] = 2.0f;
    return d;
}

// Places the box on the straight line between two neighbouring centreline points, taking the width
// of the first.
TrackEventBoxDesc SampleTrackBoxAt(const BuiltTrack& track, int point, float along) {
    TrackEventBoxDesc d;
    const std::vector<CircuitPoint>& pts = track.mPoints;
    // The sign is tested before the conversion to size_t, which would turn a negative point into a
    // huge one.
    if (point < 0 || pts.size() < size_t(point) + 2) return d;
    const CircuitPoint& a = pts[size_t(point)];
    const CircuitPoint& b = pts[size_t(point) + 1];
    const float dx = b.mX - a.mX, dz = b.mZ - a.mZ, dy = b.mHeight - a.mHeight;
    const float len = std::hypot(dx, dz);
    if (!(len > 0.0f)) return d;
    // Measured on the level, ignoring the climb: 30 m along a 120 m stretch gives 0.25, so a
    // quarter of the rise is added to the height. Values past the next point extrapolate.
    const float t = along / len;
    // Tall enough for a car on the rising road, 4 m deep so that no car at
    // speed steps over it within a tick.
    d.mCentre[0] = a.mX + dx * t, d.mCentre[1] = a.mHeight + dy * t + 1.0f, d.mCentre[2] = a.mZ + dz * t;
    d.mForward[0] = dx / len, d.mForward[1] = dz / len;
    // With the centre 1 m above the road, a half height of 3 m reaches from 2 m below the surface
    // to 4 m above it.
    d.mHalfExtents[0] = a.mWidth * 0.5f, d.mHalfExtents[1] = 3.0f, d.mHalfExtents[2] = 2.0f;
    return d;
}

TrackEventBoxDesc SampleTrackEventBoxPlace(const BuiltTrack& track) {
    return SampleTrackBoxAt(track, kSampleEventBoxPoint, kSampleEventBoxAt);
}

} // namespace kltools
