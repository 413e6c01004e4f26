// The sample circuit's props (see track_props.h).
#include "tools/track/track_props.h"

#include "foundation/base/name_hash.h"
#include "foundation/math/coord_sys.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/track/spawner_writer.h"

#include <algorithm>
#include <cmath>

namespace kltools {

// Works out where the sample circuit's props and drive-by triggers stand, and turns a section's
// props into a spawner pack. SampleTrackProps gives each placement an instance number within its
// section and an override record number across the track. AppendSectionSpawnerPack copies these
// numbers into the spawners, so the order of the add calls decides which records belong together.
// Positions are worked out from the circuit points in simulation space, and only the triggers are
// converted to render space here.
std::vector<TrackPropPlacement> SampleTrackProps(const BuiltTrack& track) {
    std::vector<TrackPropPlacement> out;
    const std::vector<CircuitPoint>& pts = track.mPoints;
    if (pts.size() < 2 || track.mSegmentSection.size() != pts.size()) return out;
    int record = kSampleFirstPropOverride;
    std::vector<int> next(1000, kSampleFirstPropInstance);
    auto add = [&](int section, TrackPropKind kind, float x, float y, float z) {
        if (section < 0 || section >= int(next.size())) return;
        // Instances count up per section from 10, records across all sections from 2; a section
        // turned away above uses up neither. The scenery code takes a prop only when its number
        // equals the next free index, so a gap would drop props.
        out.push_back({section, kind, {x, y, z}, next[size_t(section)]++, record++});
    };
    // The straight runs from point 0 along its first segment's direction.
    const CircuitPoint& a = pts[0];
    const CircuitPoint& b = pts[1];
    float dx = b.mX - a.mX, dz = b.mZ - a.mZ;
    const float len = std::hypot(dx, dz);
    dx /= len, dz /= len;
    for (int row = 0; row < kSampleConeRows; ++row) {
        const float along = kSampleConeRowsAt[row];
        // Treats the straight's segments as equally long: with a first segment of 300 m, 330 m
        // falls in segment 1. The cap keeps to segments that have a following point.
        const int segment = std::min(int(along / len), int(pts.size()) - 2);
        for (int k = 0; k < kSampleConesPerRow; ++k) {
            // Centres the row on the road: on a 10 m width the five cones stand at -3, -1.5, 0,
            // 1.5 and 3 m, positive to the left.
            const float across = (float(k) - float(kSampleConesPerRow - 1) * 0.5f) * a.mWidth * 0.15f;
            add(track.mSegmentSection[size_t(segment)], TrackPropKind::kCone, a.mX + dx * along - dz * across,
                a.mHeight + kSampleConeHalfExtents[1], a.mZ + dz * along + dx * across);
        }
    }
    float barrel[3];
    if (SampleBarrelPlace(pts, barrel))
        add(track.mSegmentSection[size_t(kSampleBarrelPoint)], TrackPropKind::kBarrel, barrel[0], barrel[1], barrel[2]);
    // A sign 2 m beyond the road's edge halfway along each other section's first segment.
    int last = track.mSegmentSection[0];
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        const int section = track.mSegmentSection[i];
        // A sign goes up only where the section changes: 101, 101, 102, 102, 103, 103 gives signs
        // at points 2 and 4.
        if (section == last) continue;
        last = section;
        const CircuitPoint& p = pts[i];
        const CircuitPoint& q = pts[i + 1];
        float tx = q.mX - p.mX, tz = q.mZ - p.mZ;
        const float l = std::hypot(tx, tz);
        tx /= l, tz /= l;
        const float side = p.mWidth * 0.5f + 2.0f;
        add(section, TrackPropKind::kSign, (p.mX + q.mX) * 0.5f - tz * side, (p.mHeight + q.mHeight) * 0.5f + kSampleSignHalfExtents[1],
            (p.mZ + q.mZ) * 0.5f + tx * side);
    }
    // Last, so that the other props keep their instances and records.
    const float beside = a.mWidth * 0.5f + kSampleGantryBeside;
    add(track.mSegmentSection[0], TrackPropKind::kGantry, a.mX - dz * beside, a.mHeight + kSampleGantryHalfExtents[1],
        a.mZ + dx * beside);
    return out;
}

bool SampleBarrelPlace(const std::vector<CircuitPoint>& points, float sim[3]) {
    // Points 22 and 23 are both read below, so the circuit needs at least 24.
    if (points.size() < size_t(kSampleBarrelPoint) + 2) return false;
    const CircuitPoint& p = points[size_t(kSampleBarrelPoint)];
    const CircuitPoint& q = points[size_t(kSampleBarrelPoint) + 1];
    const float len = std::hypot(q.mX - p.mX, q.mZ - p.mZ);
    // The barrel has to lie strictly inside the segment; this also turns away a zero length before
    // the divisions.
    if (!(len > kSampleBarrelAt)) return false;
    // On a 40 m segment t is 0.25, so the barrel stands on the height a quarter of the way between
    // the two points.
    const float t = kSampleBarrelAt / len, dx = (q.mX - p.mX) / len, dz = (q.mZ - p.mZ) / len;
    // Left of the way (dx, dz) runs is (-dz, dx); the back straight is level across.
    sim[0] = p.mX + (q.mX - p.mX) * t - dz * kSampleBarrelAcross;
    sim[1] = p.mHeight + (q.mHeight - p.mHeight) * t + kSampleBarrelHalfExtents[1];
    sim[2] = p.mZ + (q.mZ - p.mZ) * t + dx * kSampleBarrelAcross;
    return true;
}

bool FindStartStraight(const BuiltTrack& track, StartStraight* out) {
    const std::vector<CircuitPoint>& pts = track.mPoints;
    if (pts.size() < 2) return false;
    const float dx = pts[1].mX - pts[0].mX, dz = pts[1].mZ - pts[0].mZ;
    const float len = std::hypot(dx, dz);
    // Coincident points give no direction; out is then left untouched.
    if (!(len > 0.0f)) return false;
    *out = {dx / len, dz / len, len};
    return true;
}

std::vector<TrackTriggerPlacement> SampleDriveByTriggers(const BuiltTrack& track) {
    std::vector<TrackTriggerPlacement> out;
    const std::vector<CircuitPoint>& pts = track.mPoints;
    StartStraight st;
    if (track.mSegmentSection.size() != pts.size() || !FindStartStraight(track, &st)) return out;
    const CircuitPoint& a = pts[0];
    const float dx = st.mDX, dz = st.mDZ, len = st.mLength;
    const u32 hashes[2] = {kDriveByLampPostHash, kDriveByOverpassHash};
    for (int i = 0; i < 2; ++i) {
        const float along = kSampleDriveBysAt[i];
        const int segment = std::min(int(along / len), int(pts.size()) - 2);
        // The lamp post stands at the road's edge; the overpass spans its middle.
        const float across = i == 0 ? a.mWidth * 0.5f : 0.0f;
        bVector3 at;
        // The across term has the opposite sign to the cones', so a positive offset lies to the
        // right: on a 10 m road the lamp post stands 5 m right of the centreline.
        CoordSys::SimToRender(at, bVector3(a.mX + dx * along + dz * across, a.mHeight, a.mZ + dz * along - dx * across));
        out.push_back({track.mSegmentSection[size_t(segment)], {0x10007, hashes[i], {at.x, at.y, at.z}, 6.0f}});
    }
    return out;
}

void AppendSectionSpawnerPack(std::vector<uint8_t>* chunks, int section, const std::vector<TrackPropPlacement>& props) {
    SpawnerPackDesc pack;
    pack.mSection = s16(section);
    for (const TrackPropPlacement& p : props) {
        if (p.mSection != section) continue;
        SpawnerDesc d;
        for (int i = 0; i < 3; ++i) d.mPosition[i] = p.mSim[i];
        // The last branch takes every kind not tested for, so a new kind needs its own case both
        // here and in the name key below.
        const char* name = p.mKind == TrackPropKind::kCone     ? kSampleConePropName
                           : p.mKind == TrackPropKind::kSign   ? kSampleSignPropName
                           : p.mKind == TrackPropKind::kBarrel ? kSampleBarrelPropName
                                                               : kSampleGantryPropName;
        d.mNameKey = stringhash32(p.mKind == TrackPropKind::kCone     ? "CONE"
                                  : p.mKind == TrackPropKind::kSign   ? "SIGN"
                                  : p.mKind == TrackPropKind::kBarrel ? "BARREL"
                                                                      : "GANTRY");
        d.mCollisionKey = d.mType = stringhash32(name);
        d.mOverrideIndex = u16(p.mOverride);
        // Distinct between sections while instances stay below 1000: section 101, instance 10
        // gives 101010.
        d.mSpawnerID = u32(section * 1000 + p.mInstance);
        d.mScenerySection = s16(section);
        d.mSceneryInstance = s16(p.mInstance);
        pack.mSpawners.push_back(d);
    }
    // Leaves the chunks exactly as they were.
    if (pack.mSpawners.empty()) return;
    ChunkWriter w;
    w.Out().Raw(*chunks); // alignment counts from the section's start
    WriteSpawnerPack(w, pack);
    *chunks = w.Take();
}

} // namespace kltools
