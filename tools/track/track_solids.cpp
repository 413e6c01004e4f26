#include "tools/track/track_solids.h"

#include "foundation/math/coord_sys.h"
#include "tools/track/sample_character.h"
#include "tools/track/scenery_solids.h"
#include "tools/track/sky_solids.h"

#include <algorithm>
#include <cmath>

namespace kltools {

namespace {

constexpr float kSolidKerbWidth = 1.0f;     // metres beyond the road edge
constexpr float kBarrierMargin = 3.0f; // as the builder's barriers
constexpr float kBarrierHeight = 1.0f;
constexpr float kUVMetres = 10.0f;     // one texture repeat along the road

struct Edge {
    bVector3 mCentre;
    float mLeft[2]; // unit vector to the left, render x and y
    float mHalfWidth;
    float mDistance; // along the centreline from the section's first point
};

bVector3 SolidToRender(const CircuitPoint& p) {
    bVector3 r;
    CoordSys::SimToRender(r, bVector3(p.mX, p.mHeight, p.mZ));
    return r;
}

// The centreline frames of points [first, last] (last may wrap).
std::vector<Edge> SolidFrames(const std::vector<CircuitPoint>& points, int first, int last) {
    const int n = int(points.size());
    std::vector<Edge> out;
    float distance = 0.0f;
    for (int i = first; i <= last; ++i) {
        const bVector3 c = SolidToRender(points[size_t(i % n)]);
        const bVector3 next = SolidToRender(points[size_t((i + 1) % n)]);
        const bVector3 prev = SolidToRender(points[size_t((i + n - 1) % n)]);
        float tx = next.x - prev.x, ty = next.y - prev.y;
        const float len = std::sqrt(tx * tx + ty * ty);
        tx = len > 0 ? tx / len : 1.0f, ty = len > 0 ? ty / len : 0.0f;
        if (!out.empty()) {
            const bVector3& p = out.back().mCentre;
            distance += std::sqrt((c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y));
        }
        out.push_back({c, {-ty, tx}, points[size_t(i % n)].mWidth * 0.5f, distance});
    }
    return out;
}

SolidVertexDesc Vertex(const Edge& e, float offset, float up, float u, float nx, float ny, float nz) {
    SolidVertexDesc v;
    v.mPosition[0] = e.mCentre.x + offset * e.mLeft[0];
    v.mPosition[1] = e.mCentre.y + offset * e.mLeft[1];
    v.mPosition[2] = e.mCentre.z + up;
    v.mNormal[0] = nx, v.mNormal[1] = ny, v.mNormal[2] = nz;
    v.mUV[0] = u;
    v.mUV[1] = e.mDistance / kUVMetres;
    return v;
}

// A band along the section between two offsets from the centre (left
// positive), each a side (1 left, -1 right) times the half width plus a
// margin beyond the edge; a wall of height up at the first offset when up is not 0.
struct Offset {
    float mSide, mWidths, mMargin; // side x (widths x half width + margin)
    float At(const Edge& e) const { return mSide * (mWidths * e.mHalfWidth + mMargin); }
};
void Band(SolidDesc& s, const std::vector<Edge>& frames, Offset from, Offset to, float up = 0.0f) {
    SolidStripDesc strip;
    strip.mTexture0 = 0;
    strip.mLightMaterial = 0;
    const bool wall = up != 0.0f;
    for (const Edge& e : frames) {
        const float a = from.At(e), b = to.At(e);
        // A wall faces the road; the ground faces up.
        const float nx = wall ? -from.mSide * e.mLeft[0] : 0.0f, ny = wall ? -from.mSide * e.mLeft[1] : 0.0f;
        const float nz = wall ? 0.0f : 1.0f;
        strip.mIndices.push_back(uint16_t(s.mVertices.size()));
        s.mVertices.push_back(Vertex(e, a, 0.0f, 0.0f, nx, ny, nz));
        strip.mIndices.push_back(uint16_t(s.mVertices.size()));
        s.mVertices.push_back(Vertex(e, wall ? a : b, up, 1.0f, nx, ny, nz));
    }
    s.mStrips.push_back(strip);
}

void Bounds(SolidDesc& s) {
    for (int c = 0; c < 3; ++c) {
        s.mMin[c] = s.mVertices.empty() ? 0.0f : s.mVertices[0].mPosition[c];
        s.mMax[c] = s.mMin[c];
    }
    for (const SolidVertexDesc& v : s.mVertices)
        for (int c = 0; c < 3; ++c) s.mMin[c] = std::min(s.mMin[c], v.mPosition[c]), s.mMax[c] = std::max(s.mMax[c], v.mPosition[c]);
}

SolidDesc Make(int section, const char* kind, const char* texture, const char* material) {
    SolidDesc s;
    s.mName = TrackSolidName(section, kind);
    s.mTextures = {texture};
    s.mLightMaterials = {material};
    s.mVertexFormat = 0; // float positions: a section spans hundreds of metres
    return s;
}

} // namespace

std::string TrackSolidName(int section, const char* kind) {
    return std::string(1, char(section / 100 + 0x40)) + std::to_string(section % 100) + "_" + kind;
}

SolidListDesc BuildTrackSolids(const BuiltTrack& track) {
    SolidListDesc list;
    const int n = int(track.mPoints.size());
    for (const BoundarySpec& b : track.mVisible.mBoundaries) {
        const int section = b.mSection;
        int first = -1, last = -1;
        for (int i = 0; i < n; ++i)
            if (track.mSegmentSection[size_t(i)] == section) {
                if (first < 0) first = i;
                last = i + 1; // the segment's far point
            }
        if (first < 0) continue;
        const std::vector<Edge> frames = SolidFrames(track.mPoints, first, last);
        SolidDesc road = Make(section, "ROAD", "ROAD", "ROAD");
        Band(road, frames, {-1, 1, 0}, {1, 1, 0});
        SolidDesc kerb = Make(section, "KERB", "KERB", "DEFAULT");
        SolidDesc verge = Make(section, "VERGE", "VERGE", "DEFAULT");
        SolidDesc barrier = Make(section, "BARRIER", "KERB", "DEFAULT");
        for (float side : {1.0f, -1.0f}) {
            Band(kerb, frames, {side, 1, 0}, {side, 1, kSolidKerbWidth});
            Band(verge, frames, {side, 1, kSolidKerbWidth}, {side, 1, kBarrierMargin});
            Band(barrier, frames, {side, 1, kBarrierMargin}, {side, 1, kBarrierMargin}, kBarrierHeight);
        }
        for (SolidDesc* s : {&road, &kerb, &verge, &barrier}) {
            Bounds(*s);
            list.mSolids.push_back(std::move(*s));
        }
        if (section == 101) {
            // A board beyond the left barrier, 2 m tall from 1.5 m up, facing the road.
            SolidDesc sign = Make(section, "SIGN", "SIGN", "DEFAULT");
            sign.mName = kTrackSignSolidName;
            SolidStripDesc strip;
            for (int k = 0; k < 2; ++k) {
                const Edge& e = frames[size_t(k)];
                const float at = e.mHalfWidth + kBarrierMargin + 1.0f;
                for (float up : {1.5f, 3.5f}) {
                    SolidVertexDesc v = Vertex(e, at, up, float(k), -e.mLeft[0], -e.mLeft[1], 0.0f);
                    v.mUV[1] = up < 2.0f ? 1.0f : 0.0f;
                    strip.mIndices.push_back(uint16_t(sign.mVertices.size()));
                    sign.mVertices.push_back(v);
                }
            }
            sign.mStrips = {strip};
            Bounds(sign);
            SolidMarkerDesc flare;
            flare.mName = "FLARE";
            for (int c = 0; c < 3; ++c) flare.mPosition[c] = (sign.mMin[c] + sign.mMax[c]) * 0.5f;
            flare.mPosition[2] = sign.mMax[2];
            sign.mMarkers = {flare};
            list.mSolids.push_back(std::move(sign));
        }
    }
    return list;
}

void WriteTrackSolids(ChunkWriter& w, const BuiltTrack& track) {
    SolidListDesc list = BuildTrackSolids(track);
    AppendSceneryPropSolids(&list); // the props the sections' scenery places
    list.mSolids.push_back(SampleCharacterSolid()); // the race intros' character
    AppendSkySolids(&list);
    WriteSolidList(w, list);
}

} // namespace kltools
