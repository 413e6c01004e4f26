// Cuts a described circuit into drivable sections and writes their tables.
#include "tools/track/track_builder.h"

#include "foundation/math/coord_sys.h"
#include "tools/track/road_network_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace kltools {

namespace {

constexpr float kPi = 3.14159265358979f;
// Metres from the wall along the spur's barrier line to a car's centre there:
// a car's half length and half a metre, so that it starts clear of the wall.
constexpr float kSpurWallStandOff = 3.0f;
// Metres from the spur's forward side wall (simulation +z, the way the loop
// runs past it) to that car's centre: its half width and a hand's breadth.
constexpr float kSpurSideStandOff = 1.1f;
// Metres from the junction to the loop's wall line, where the spur's own ground starts.
constexpr float kSpurMouth = 10.0f;

bVector3 ToRender(float x, float height, float z) {
    bVector3 render;
    CoordSys::SimToRender(render, bVector3(x, height, z));
    return render;
}

u16 HeadingOf(const bVector2& dir) {
    float a = std::atan2(dir.y, dir.x);
    if (a < 0) a += 2 * kPi;
    return u16(u32(std::lround(a / (2 * kPi) * 65536.0f)) & 0xFFFF);
}

bVector2 Normalised(bVector2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0 ? bVector2(v.x / len, v.y / len) : bVector2(1, 0);
}

struct Frame {
    bVector3 mCentre; // render space
    bVector2 mTangent;
    bVector2 mLeft;
};

// A tunnel over the back straight: a covered zone (track-path kind 3) of
// kBackStraightTunnelLength metres centred on the hill's top, the road's
// width and its margins wide. Only the sound reads it.
void AddBackStraightTunnel(const std::vector<CircuitPoint>& points, const std::vector<Frame>& frames,
                           const TrackBuildOptions& o, BuiltTrack* out) {
    const size_t at = points.size() * 3 / 5;
    const Frame& f = frames[at];
    const float half = 0.5f * kBackStraightTunnelLength;
    const float side = 0.5f * points[at].mWidth + o.mOutlineMargin;
    const bVector2 c(f.mCentre.x, f.mCentre.y);
    auto corner = [&](float along, float across) {
        return bVector2(c.x + f.mTangent.x * along + f.mLeft.x * across, c.y + f.mTangent.y * along + f.mLeft.y * across);
    };
    ZoneSpec zone;
    zone.mKind = kTunnelZoneKind;
    zone.mOutline = {corner(-half, -side), corner(half, -side), corner(half, side), corner(-half, side)};
    out->mZones.push_back(zone);
}

} // namespace

bool ParseCircuit(const std::string& text, std::vector<CircuitPoint>* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    out->clear();
    for (int number = 1; std::getline(in, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        CircuitPoint p;
        std::string extra;
        if (keyword != "point" || !(words >> p.mX >> p.mZ >> p.mHeight >> p.mWidth >> p.mBanking) || (words >> extra)) {
            *error = "line " + std::to_string(number) + ": expected \"point x z height width banking\"";
            return false;
        }
        if (!(p.mWidth > 0.0f)) {
            *error = "line " + std::to_string(number) + ": the width must be positive";
            return false;
        }
        out->push_back(p);
    }
    return true;
}

bool BuildCircuit(const std::vector<CircuitPoint>& points, const TrackBuildOptions& o, BuiltTrack* out,
                  std::string* error) {
    const int n = int(points.size());
    const int sections = o.mNumSections;
    if (sections < 1 || sections > 9 || n < sections * 2) {
        *error = "a circuit needs at least two points per section (1 to 9 sections)";
        return false;
    }
    *out = {};
    out->mPoints = points;
    out->mSideRoute = o.mSideRoute;
    std::vector<Frame> frames(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) frames[size_t(i)].mCentre = ToRender(points[size_t(i)].mX, points[size_t(i)].mHeight, points[size_t(i)].mZ);
    for (int i = 0; i < n; ++i) {
        const bVector3& next = frames[size_t((i + 1) % n)].mCentre;
        const bVector3& prev = frames[size_t((i + n - 1) % n)].mCentre;
        Frame& f = frames[size_t(i)];
        f.mTangent = Normalised(bVector2(next.x - prev.x, next.y - prev.y));
        f.mLeft = bVector2(-f.mTangent.y, f.mTangent.x);
    }
    auto edge = [&](int i, float side, float margin) {
        const Frame& f = frames[size_t(i % n)];
        const float half = points[size_t(i % n)].mWidth * 0.5f + margin;
        return bVector2(f.mCentre.x + side * half * f.mLeft.x, f.mCentre.y + side * half * f.mLeft.y);
    };

    // The sample's branches are laid only on a circuit long enough to hold their junctions.
    const CircuitRoadJunctions& j = kCircuitRoadJunctions;
    const bool hasBranches = n > j.mShortcutEnd;
    const int spurAt = j.mSpur;
    const int lod = 10;
    out->mVisible.mLODOffset = lod;
    out->mSegmentSection.assign(size_t(n), 0);
    for (int k = 0; k < sections; ++k) {
        const int first = k * n / sections;
        const int last = (k + 1) * n / sections; // shared with the next section; n wraps to 0
        const int number = 101 + k;
        for (int i = first; i < last; ++i) out->mSegmentSection[size_t(i)] = number;

        BoundarySpec b;
        b.mSection = number;
        for (int i = first; i <= last; ++i) {
            if (hasBranches && i == spurAt && i > first && i < last) {
                // Round the spur, so that a car on it is inside its junction's section and keeps it loaded.
                const CircuitPoint& spur = points[size_t(spurAt)];
                const float w = kCircuitSpur.mHalfWidth + o.mOutlineMargin;
                const float mouth = edge(i, 1.0f, o.mOutlineMargin).y;
                const float end = -(spur.mX - kCircuitSpur.mEnd - o.mOutlineMargin);
                for (const bVector2& p : {bVector2(spur.mZ - w, mouth), bVector2(spur.mZ - w, end), bVector2(spur.mZ + w, end),
                                          bVector2(spur.mZ + w, mouth)})
                    b.mOutline.push_back(p);
                continue;
            }
            b.mOutline.push_back(edge(i, 1.0f, o.mOutlineMargin));
        }
        for (int i = last; i >= first; --i) b.mOutline.push_back(edge(i, -1.0f, o.mOutlineMargin));
        if (b.mOutline.size() > size_t(VisibleSectionData::kMaxBoundaryPoints)) {
            *error = "section " + std::to_string(number) + " needs " + std::to_string(b.mOutline.size()) +
                     " outline points (at most 16): use more sections or fewer points";
            return false;
        }
        out->mVisible.mBoundaries.push_back(b);

        const int prev = 101 + (k + sections - 1) % sections;
        const int next = 101 + (k + 1) % sections;
        const int next2 = 101 + (k + 2) % sections;
        std::vector<int> visible = {number, prev, next, number + lod, prev + lod, next + lod, 2400, 2500, 2600};
        std::sort(visible.begin(), visible.end());
        visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
        out->mVisible.mDrivable.push_back({number, visible, 0});
        // A loading group of its own per section: the streamer loads what the section sees.
        out->mVisible.mLoading.push_back({{number}, {}});

        ZoneSpec zone;
        zone.mKind = TRACK_PATH_ZONE_STREAMER_PREDICTION;
        zone.mOutline = b.mOutline;
        zone.mData[0] = u32(next);
        zone.mData[1] = u32(next2);
        out->mZones.push_back(zone);

        const int mid = (first + last) / 2;
        const Frame& f = frames[size_t(mid % n)];
        MarkerSpec respawn;
        respawn.mName = kRespawnMarkerName;
        respawn.mPosition = f.mCentre;
        respawn.mTrackNumber = o.mTrackNumber;
        respawn.mHeading = HeadingOf(f.mTangent);
        respawn.mParam = u32(number);
        out->mMarkers.push_back(respawn);

        TrackOBB box;
        std::memset(&box, 0, sizeof box);
        box.mKey = u32(number);
        box.mMatrix.v0 = bVector4(f.mTangent.x, f.mTangent.y, 0, 0);
        box.mMatrix.v1 = bVector4(f.mLeft.x, f.mLeft.y, 0, 0);
        box.mMatrix.v2 = bVector4(0, 0, 1, 0);
        box.mMatrix.v3 = bVector4(f.mCentre.x, f.mCentre.y, f.mCentre.z, 1);
        box.mHalfExtents = bVector3(10.0f, points[size_t(mid % n)].mWidth * 0.5f, 3.0f);
        out->mBoxes.push_back(box);
    }

    for (int i = 0; i < n; ++i)
        for (float side : {1.0f, -1.0f})
            out->mBarriers.push_back({edge(i, side, o.mBarrierMargin), edge(i + 1, side, o.mBarrierMargin), o.mBarrierGroup});
    // Across the road network's branches (render x, y = simulation z, -x):
    // a barrier closing the spur, and a drive-through gate on the infield shortcut.
    if (hasBranches) {
        const CircuitPoint& spur = points[size_t(j.mSpur)];
        const float across = -(spur.mX - kCircuitSpur.mBarrierAt);
        out->mBarriers.push_back({bVector2(spur.mZ - kCircuitSpur.mHalfWidth, across),
                                  bVector2(spur.mZ + kCircuitSpur.mHalfWidth, across), "BARRIER_SPUR"});
        const CircuitPoint& a = points[size_t(j.mShortcutStart)];
        const CircuitPoint& b = points[size_t(j.mShortcutEnd)];
        const float x = a.mX + 0.75f * (b.mX - a.mX), z = a.mZ + 0.75f * (b.mZ - a.mZ);
        out->mBarriers.push_back({bVector2(z - 6.0f, -x), bVector2(z + 6.0f, -x), "BARRIER_SHORTCUT_GATE"});
        // With the bend's shortcut, a barrier across its chord a third of the
        // way along, short of the bend's own road: a race that does not race
        // the shortcut closes it, so its route and its cars keep to the bend.
        if (o.mSideRoute) {
            const CircuitPoint& leave = points[size_t(kCircuitSideRoute.mLeave)];
            const CircuitPoint& rejoin = points[size_t(kCircuitSideRoute.mRejoin)];
            const float dx = rejoin.mX - leave.mX, dz = rejoin.mZ - leave.mZ, len = std::sqrt(dx * dx + dz * dz);
            const float ux = dx / len, uz = dz / len;
            const float cx = leave.mX + len * ux / 3.0f, cz = leave.mZ + len * uz / 3.0f;
            const float h = kBendShortcutBarrierHalfLength;
            // Its ends either side of the chord (simulation x, z), in render axes.
            out->mBarriers.push_back({bVector2(cz + h * ux, -(cx - h * uz)), bVector2(cz - h * ux, -(cx + h * uz)),
                                      kBendShortcutBarrierGroup});
        }
        // The pit entry, where the service road leaves the loop: a dynamic-region
        // zone over it, which the box across the road there marks visited.
        const CircuitPoint& pit = points[size_t(j.mServiceStart)];
        const float h = kPitEntryZoneHalfSize;
        const bVector2 c(pit.mZ, -pit.mX);
        ZoneSpec zone;
        zone.mKind = TRACK_PATH_ZONE_DYNAMIC_REGION;
        zone.mOutline = {bVector2(c.x - h, c.y - h), bVector2(c.x + h, c.y - h), bVector2(c.x + h, c.y + h),
                         bVector2(c.x - h, c.y + h)};
        zone.mData[0] = kOpenRegionSubType; // open to the sky: no covered space for the sound
        out->mZones.push_back(zone);
        AddBackStraightTunnel(points, frames, o, out);
    }

    // The grid: two staggered columns, slots 7 m apart along the first segment
    // (the head of the straight), slot 0 in front, everyone facing along it.
    const bVector3& headAt = frames[0].mCentre;
    const bVector3& headNext = frames[1].mCentre;
    const bVector2 along0 = Normalised(bVector2(headNext.x - headAt.x, headNext.y - headAt.y));
    const bVector2 left0(-along0.y, along0.x);
    const float segment = std::hypot(headNext.x - headAt.x, headNext.y - headAt.y);
    const float front = std::min(segment - 1.0f, 8.0f + 7.0f * float(o.mGridSlots));
    const float lateral = points[0].mWidth * 0.2f;
    for (int slot = 0; slot < o.mGridSlots; ++slot) {
        const float along = front - 7.0f * float(slot);
        const float side = (slot % 2 == 0) ? lateral : -lateral;
        MarkerSpec m;
        m.mName = kGridMarkerName;
        m.mPosition = bVector3(headAt.x + along * along0.x + side * left0.x, headAt.y + along * along0.y + side * left0.y,
                               headAt.z);
        m.mTrackNumber = o.mTrackNumber;
        m.mHeading = HeadingOf(along0);
        m.mParam = u32(slot);
        out->mMarkers.push_back(m);
        if (slot == 0 && !(o.mSkipFEStartOnSpur && hasBranches)) {
            MarkerSpec start = m;
            start.mName = kSkipFEStartMarkerName;
            out->mMarkers.push_back(start);
        }
    }
    if (hasBranches) {
        // The spur runs along simulation -x from its junction: render +y.
        const CircuitPoint& spur = points[size_t(spurAt)];
        auto onSpur = [&](const char* name, float along, float across, const bVector2& facing) {
            MarkerSpec m;
            m.mName = name;
            m.mPosition = ToRender(spur.mX - along, spur.mHeight, spur.mZ + across);
            m.mTrackNumber = o.mTrackNumber;
            m.mHeading = HeadingOf(facing);
            out->mMarkers.push_back(m);
        };
        onSpur(kSpurWallMarkerName, kCircuitSpur.mBarrierAt - kSpurWallStandOff,
               kCircuitSpur.mHalfWidth - kSpurSideStandOff, bVector2(0.0f, 1.0f));
        if (o.mSkipFEStartOnSpur)
            onSpur(kSkipFEStartMarkerName, 0.5f * (kCircuitSpur.mBarrierAt + kSpurMouth), 0.0f, bVector2(0.0f, -1.0f));
    }
    // Spectators on the left verge ahead of the grid, 3 m apart, facing the road:
    // in view of the cars' chase cameras at the start.
    const float verge = points[0].mWidth * 0.5f + 3.0f;
    for (int i = 0; i < kCrowdMarkers; ++i) {
        const float along = front + 12.0f + 3.0f * float(i);
        MarkerSpec m;
        m.mName = kCrowdMarkerName;
        m.mPosition = bVector3(headAt.x + along * along0.x + verge * left0.x, headAt.y + along * along0.y + verge * left0.y,
                               headAt.z);
        m.mTrackNumber = o.mTrackNumber;
        m.mHeading = HeadingOf(bVector2(-left0.x, -left0.y));
        m.mParam = u32(i);
        out->mMarkers.push_back(m);
    }
    return true;
}

void WriteBuiltTrack(ChunkWriter& w, const BuiltTrack& track) {
    WritePositionMarkers(w, track.mMarkers);
    WriteTrackOBBs(w, track.mBoxes);
    WriteTrackPath(w, track.mZones, track.mBarriers);
    WriteVisibleSections(w, track.mVisible);
}

} // namespace kltools
