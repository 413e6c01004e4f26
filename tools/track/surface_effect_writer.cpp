// Surface-effect trigger tables from their descriptions (see surface_effect_writer.h).
#include "tools/track/surface_effect_writer.h"

#include "foundation/math/coord_sys.h"
#include "world/track/surface_effect_trigger_format.h"

#include <cmath>
#include <cstring>

namespace kltools {

void WriteSurfaceEffectTriggers(ChunkWriter& w, const std::vector<SurfaceEffectTriggerDesc>& triggers) {
    using SurfaceEffectTriggerData::kRecordAlignment;
    w.Begin(SurfaceEffectTriggerData::kChunkSurfaceEffectTriggers);
    // With 16-byte alignment, a size of 40 gets 8 zero bytes here; an empty table has this gap as
    // its whole payload.
    w.Out().Fill(0, (kRecordAlignment - w.Size() % kRecordAlignment) % kRecordAlignment);
    for (const SurfaceEffectTriggerDesc& d : triggers) {
        SurfaceEffectTrigger t;
        std::memset(&t, 0, sizeof t);
        t.mKey = d.mKey;
        std::memcpy(t.mMatrix.Rows(), d.mMatrix, sizeof d.mMatrix);
        t.mExtent.x = d.mExtent[0], t.mExtent.y = d.mExtent[1], t.mExtent.z = d.mExtent[2]; // the fourth word stays zero
        w.Out().Raw(&t, sizeof t);
    }
    w.End();
}

std::vector<SurfaceEffectTriggerDesc> SampleSurfaceEffectTriggers(const BuiltTrack& track) {
    const std::vector<CircuitPoint>& pts = track.mPoints;
    // The straight's direction needs two points; with fewer there is no area and the result is an
    // empty list.
    if (pts.size() < 2) return {};
    const CircuitPoint& a = pts[0];
    const CircuitPoint& b = pts[1];
    float dx = b.mX - a.mX, dz = b.mZ - a.mZ;
    const float len = std::hypot(dx, dz);
    // Made unit length so that the offset below is a distance: from (0, 0) to (200, 0) dx is 1 and
    // the area sits at x = 150.
    dx /= len, dz /= len;
    const bVector3 sim(a.mX + dx * kSamplePuddleAreaAt, a.mHeight, a.mZ + dz * kSamplePuddleAreaAt);
    bVector3 render;
    CoordSys::SimToRender(render, sim);
    SurfaceEffectTriggerDesc d;
    d.mKey = kSamplePuddleEffectKey;
    // Turned with the straight about render up (z): its x axis runs along the road.
    const bVector3 alongSim(dx, 0.0f, dz);
    bVector3 along;
    CoordSys::SimToRender(along, alongSim);
    // Row 1 is row 0 after a quarter turn about z, so the two stay at right angles: a road along
    // simulation +x is render (0, -1), which makes row 1 (1, 0). Row 2 keeps its default, straight
    // up.
    const float row0[4] = {along.x, along.y, 0.0f, 0.0f}, row1[4] = {-along.y, along.x, 0.0f, 0.0f};
    std::memcpy(d.mMatrix[0], row0, sizeof row0);
    std::memcpy(d.mMatrix[1], row1, sizeof row1);
    const float row3[4] = {render.x, render.y, render.z, 1.0f};
    std::memcpy(d.mMatrix[3], row3, sizeof row3);
    d.mExtent[0] = 10.0f;           // along the road
    d.mExtent[1] = a.mWidth * 0.5f; // across it, edge to edge
    d.mExtent[2] = 1.0f;
    return {d};
}

} // namespace kltools
