// Builds the circuit's collision from its description: the road surface is
// the centreline polyline with the point frames' left vectors, widths,
// heights and bankings interpolated along each segment; it is cut into 2.5 m
// slices so that the faces follow its twist in the banked turns.
#include "tools/track/track_collision.h"

#include "tools/track/road_network_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kltools {

namespace {

constexpr float kCollisionPi = 3.14159265358979f;
constexpr int kSlices = 20;          // per 50 m segment
constexpr float kVerge = 3.0f;       // grass beyond the road edge, out to the barriers
constexpr float kCellSize = 64.0f;   // grid cells: a 1,000 m segment spans fewer than 20
constexpr float kBarrierBelow = 1.0f, kBarrierAbove = 1.5f;
constexpr float kSpurOverlap = 0.5f; // metres of the spur's ground over the loop's verge

struct CollisionFrame {
    float mLeftX, mLeftZ; // unit, x-z
    float mBankSign;      // +1: the left side is the outside (higher), -1 the right
};

std::vector<CollisionFrame> CollisionFrames(const std::vector<CircuitPoint>& p) {
    const int n = int(p.size());
    std::vector<CollisionFrame> f(static_cast<size_t>(n));
    std::vector<float> turn(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const CircuitPoint& prev = p[size_t((i + n - 1) % n)];
        const CircuitPoint& cur = p[size_t(i)];
        const CircuitPoint& next = p[size_t((i + 1) % n)];
        float tx = next.mX - prev.mX, tz = next.mZ - prev.mZ;
        const float len = std::sqrt(tx * tx + tz * tz);
        tx /= len, tz /= len;
        // x to the right, z forward: left of a heading is (-z, x).
        f[size_t(i)].mLeftX = -tz;
        f[size_t(i)].mLeftZ = tx;
        turn[size_t(i)] = (cur.mX - prev.mX) * (next.mZ - cur.mZ) - (cur.mZ - prev.mZ) * (next.mX - cur.mX);
    }
    for (int i = 0; i < n; ++i) {
        // A straight point takes the turn it leads into (or comes out of).
        float t = turn[size_t(i)];
        for (int k = 1; k < n && std::fabs(t) < 1e-3f; ++k) t = turn[size_t((i + k) % n)];
        // A right turn (negative) has its outside on the left.
        f[size_t(i)].mBankSign = t < 0.0f ? 1.0f : -1.0f;
    }
    return f;
}

float Lerp(float a, float b, float u) { return a + (b - a) * u; }

// Whether the road turns at point i (its neighbours off the line through it).
bool TurnsAt(const std::vector<CircuitPoint>& p, int i) {
    const int n = int(p.size());
    const CircuitPoint& prev = p[size_t((i + n - 1) % n)];
    const CircuitPoint& cur = p[size_t(i)];
    const CircuitPoint& next = p[size_t((i + 1) % n)];
    return std::fabs((cur.mX - prev.mX) * (next.mZ - cur.mZ) - (cur.mZ - prev.mZ) * (next.mX - cur.mX)) >= 1e-3f;
}

// Position on the described road (no normal).
void RoadPoint(const std::vector<CircuitPoint>& p, const std::vector<CollisionFrame>& f, int i, float u, float s, float& x,
               float& y, float& z) {
    const int n = int(p.size());
    const CircuitPoint& a = p[size_t(i % n)];
    const CircuitPoint& b = p[size_t((i + 1) % n)];
    const CollisionFrame& fa = f[size_t(i % n)];
    const CollisionFrame& fb = f[size_t((i + 1) % n)];
    float lx = Lerp(fa.mLeftX, fb.mLeftX, u), lz = Lerp(fa.mLeftZ, fb.mLeftZ, u);
    const float len = std::sqrt(lx * lx + lz * lz);
    lx /= len, lz /= len;
    const float bank = Lerp(a.mBanking * fa.mBankSign, b.mBanking * fb.mBankSign, u) * kCollisionPi / 180.0f;
    x = Lerp(a.mX, b.mX, u) + s * lx;
    z = Lerp(a.mZ, b.mZ, u) + s * lz;
    y = Lerp(a.mHeight, b.mHeight, u) + s * std::tan(bank);
}

float HalfWidth(const std::vector<CircuitPoint>& p, int i, float u) {
    const int n = int(p.size());
    return 0.5f * Lerp(p[size_t(i % n)].mWidth, p[size_t((i + 1) % n)].mWidth, u);
}

// The opening in the loop's left wall where the spur leaves it: the fraction
// range of segment i that lies within the spur's half width of its junction
// (empty when the circuit has no spur).
struct MouthGap {
    float mU0 = 2.0f, mU1 = 2.0f;
};
MouthGap SpurMouthGap(const std::vector<CircuitPoint>& p, int i) {
    const int n = int(p.size());
    const int at = kCircuitRoadJunctions.mSpur;
    MouthGap g;
    if (n <= kCircuitRoadJunctions.mShortcutEnd || (i != at && i != at - 1)) return g;
    const CircuitPoint& a = p[size_t(i)];
    const CircuitPoint& b = p[size_t((i + 1) % n)];
    const float share = kCircuitSpur.mHalfWidth / std::hypot(b.mX - a.mX, b.mZ - a.mZ);
    if (i == at) g.mU0 = 0.0f, g.mU1 = share;
    else g.mU0 = 1.0f - share, g.mU1 = 1.0f;
    return g;
}

// The spur's ground (asphalt between grass strips out to its side walls, from
// the loop's wall line to the spur road's end), its two side walls and the
// wall along its barrier line, as one article in its junction's section:
// vertices in world space about (cx, cz), written as the road's are.
struct SpurCollision {
    CollisionArticleSpec mArticle;
    float mCX = 0.0f, mCZ = 0.0f;
    float mHalfX = 0.0f, mHalfZ = 0.0f, mHalfY = 0.0f;
    float mMinX = 0.0f, mMinZ = 0.0f, mMaxX = 0.0f, mMaxZ = 0.0f;
};
} // namespace

bool IsRumbleSegment(const std::vector<CircuitPoint>& p, int i) {
    const int n = int(p.size());
    int corners = 0;
    for (int k = 0; k < n && corners < kRumbleCorners; ++k) {
        if (!TurnsAt(p, k) || TurnsAt(p, (k + n - 1) % n)) continue; // not a corner's first point
        ++corners;
        for (int s = 0; s < kRumbleSegments; ++s)
            if ((k + s) % n == i) return true;
    }
    return false;
}

namespace {

SpurCollision BuildSpurCollision(const std::vector<CircuitPoint>& points, uint16_t articleNumber) {
    const CircuitPoint& j = points[size_t(kCircuitRoadJunctions.mSpur)];
    const float y = j.mHeight;
    const float x0 = j.mX - (0.5f * j.mWidth + kVerge); // the loop's wall line
    const float x1 = j.mX - kCircuitSpur.mEnd;
    // The ground starts a little over the loop's verge (flat and level there), so that no seam opens between them.
    const float g0 = x0 + kSpurOverlap;
    const float w = kCircuitSpur.mHalfWidth, r = kCircuitSpur.mRoadHalfWidth;
    SpurCollision out;
    out.mCX = 0.5f * (g0 + x1), out.mCZ = j.mZ;
    out.mHalfX = 0.5f * (g0 - x1), out.mHalfZ = w, out.mHalfY = std::fabs(y);
    out.mMinX = x1, out.mMaxX = g0, out.mMinZ = j.mZ - w, out.mMaxZ = j.mZ + w;
    CollisionArticleSpec& article = out.mArticle;
    article.mNumber = articleNumber;
    article.mSurfaceKeys = {kSurfaceAsphalt, kSurfaceGrass};
    const int slices = int(std::ceil((g0 - x1) / 2.5f));
    const float cols[] = {-w, -r, r, w};
    for (int band = 0; band < 3; ++band) {
        CollisionStripSpec s;
        for (int k = 0; k <= slices; ++k) {
            const float x = g0 + (x1 - g0) * float(k) / float(slices);
            for (int c = band; c <= band + 1; ++c) s.mVertices.push_back({x - out.mCX, y, j.mZ + cols[c] - out.mCZ});
        }
        auto onGrid = [](float v) { return std::round(v / WCollisionPackFormat::kStripUnit) * WCollisionPackFormat::kStripUnit; };
        s.mCentre = {onGrid(0.0f), onGrid(y), onGrid(0.5f * (cols[band] + cols[band + 1]))};
        s.mFlags = 2; // the faces of a strip wind both ways
        s.mFaceSurfaces.assign(s.mVertices.size() - 2, band == 1 ? 0 : 1);
        article.mStrips.push_back(s);
    }
    // Each wall is stored so that its normal (to the right of p0 to p1 in x-z) faces the spur.
    auto wall = [&](float ax, float az, float bx, float bz) {
        WCollisionPackFormat::Barrier b{};
        b.mP0[0] = ax - out.mCX, b.mP0[1] = y - kBarrierBelow, b.mP0[2] = az - out.mCZ;
        b.mP1[0] = bx - out.mCX, b.mP1[1] = y + kBarrierAbove, b.mP1[2] = bz - out.mCZ;
        b.mSurface = 1;
        b.mInvLength = 1.0f / std::hypot(bx - ax, bz - az);
        article.mBarriers.push_back(b);
    };
    wall(x1, j.mZ + w, x0, j.mZ + w);
    wall(x0, j.mZ - w, x1, j.mZ - w);
    const float barrierX = j.mX - kCircuitSpur.mBarrierAt;
    wall(barrierX, j.mZ - w, barrierX, j.mZ + w);
    return out;
}

} // namespace

RoadSample SampleRoad(const std::vector<CircuitPoint>& points, int segment, float u, float s) {
    const std::vector<CollisionFrame> f = CollisionFrames(points);
    RoadSample out{};
    RoadPoint(points, f, segment, u, s, out.mX, out.mY, out.mZ);
    // The normal from the surface's two directions (finite differences).
    const float du = 0.002f, ds = 0.05f;
    float ax, ay, az, bx, by, bz, cx, cy, cz, dx, dy, dz;
    RoadPoint(points, f, segment, u - du, s, ax, ay, az);
    RoadPoint(points, f, segment, u + du, s, bx, by, bz);
    RoadPoint(points, f, segment, u, s - ds, cx, cy, cz);
    RoadPoint(points, f, segment, u, s + ds, dx, dy, dz);
    const float tx = bx - ax, ty = by - ay, tz = bz - az; // along
    const float lx = dx - cx, ly = dy - cy, lz = dz - cz; // to the left
    // along x left points up for a right-handed frame with x right, z forward.
    float nx = ty * lz - tz * ly, ny = tz * lx - tx * lz, nz = tx * ly - ty * lx;
    if (ny < 0.0f) nx = -nx, ny = -ny, nz = -nz;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    out.mNX = nx / len, out.mNY = ny / len, out.mNZ = nz / len;
    return out;
}

TrackCollision BuildTrackCollision(const BuiltTrack& built) {
    TrackCollision out;
    const std::vector<CircuitPoint>& points = built.mPoints;
    const std::vector<CollisionFrame> frames = CollisionFrames(points);
    const int n = int(points.size());
    // The sections in order, with their segments.
    std::vector<int> sections;
    for (int i = 0; i < n; ++i)
        if (std::find(sections.begin(), sections.end(), built.mSegmentSection[size_t(i)]) == sections.end())
            sections.push_back(built.mSegmentSection[size_t(i)]);

    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
    struct Placed {
        uint32_t mId;
        float mX, mZ, mRadius;
    };
    std::vector<Placed> placed;
    for (int section : sections) {
        std::vector<int> segments;
        for (int i = 0; i < n; ++i)
            if (built.mSegmentSection[size_t(i)] == section) segments.push_back(i);
        // World-space vertices of the section, kept to centre the instance on them.
        struct Vertex {
            float x, y, z;
        };
        std::vector<std::vector<Vertex>> strips;
        std::vector<uint16_t> stripSurface;
        bool rumble = false;
        std::vector<std::array<Vertex, 2>> walls;
        for (int i : segments) {
            // Across: grass, kerb, the asphalt in four lanes (so the faces follow a twisting road), kerb, grass.
            constexpr int kBands = 8;
            for (int band = 0; band < kBands; ++band) {
                std::vector<Vertex> v;
                for (int j = 0; j <= kSlices; ++j) {
                    const float u = float(j) / kSlices;
                    const float h = HalfWidth(points, i, u);
                    const float a = h - kKerbWidth;
                    const float cols[kBands + 1] = {-(h + kVerge), -h, -a, -0.5f * a, 0.0f, 0.5f * a, a, h, h + kVerge};
                    for (int c = band; c <= band + 1; ++c) {
                        Vertex p;
                        RoadPoint(points, frames, i, u, cols[c], p.x, p.y, p.z);
                        v.push_back(p);
                    }
                }
                strips.push_back(v);
                uint16_t surface = band == 0 || band == kBands - 1 ? 2 : band == 1 || band == kBands - 2 ? 1 : 0;
                // The inside kerb: the right one (band 1) where the left side is the outside.
                const int inside = frames[size_t(i)].mBankSign > 0.0f ? 1 : kBands - 2;
                if (band == inside && IsRumbleSegment(points, i)) surface = 3, rumble = true;
                stripSurface.push_back(surface);
            }
            const MouthGap gap = SpurMouthGap(points, i);
            for (int j = 0; j < kSlices; ++j) {
                for (float side : {1.0f, -1.0f}) {
                    float u0 = float(j) / kSlices, u1 = float(j + 1) / kSlices;
                    if (side > 0.0f && u0 < gap.mU1 && u1 > gap.mU0) {
                        // Only what is left of the slice beside the spur's mouth (the gap is at one end of the segment).
                        if (u0 >= gap.mU0 && u1 <= gap.mU1) continue;
                        if (u0 < gap.mU0) u1 = gap.mU0;
                        else u0 = gap.mU1;
                    }
                    Vertex a, b;
                    RoadPoint(points, frames, i, u0, side * (HalfWidth(points, i, u0) + kVerge), a.x, a.y, a.z);
                    RoadPoint(points, frames, i, u1, side * (HalfWidth(points, i, u1) + kVerge), b.x, b.y, b.z);
                    // Stored so that the normal faces the road: the left wall runs forward, the right one back.
                    if (side > 0.0f) walls.push_back({a, b});
                    else walls.push_back({b, a});
                }
            }
        }
        float cx = 0.0f, cz = 0.0f;
        size_t count = 0;
        for (const auto& s : strips)
            for (const Vertex& v : s) cx += v.x, cz += v.z, ++count;
        cx /= float(count), cz /= float(count);
        float hx = 0.0f, hz = 0.0f, hy = 0.0f;
        for (const auto& s : strips)
            for (const Vertex& v : s) {
                hx = std::max(hx, std::fabs(v.x - cx));
                hz = std::max(hz, std::fabs(v.z - cz));
                hy = std::max(hy, std::fabs(v.y));
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
            }

        CollisionArticleSpec article;
        article.mNumber = 1;
        article.mSurfaceKeys = {kSurfaceAsphalt, kSurfaceKerb, kSurfaceGrass};
        if (rumble) article.mSurfaceKeys.push_back(kSurfaceRumble);
        for (size_t k = 0; k < strips.size(); ++k) {
            CollisionStripSpec s;
            float sx = 0, sy = 0, sz = 0;
            for (const Vertex& v : strips[k]) sx += v.x - cx, sy += v.y, sz += v.z - cz;
            const float m = float(strips[k].size());
            // Centres on the vertex grid: a vertex shared by two strips is stored at one position, leaving no gap.
            auto onGrid = [](float v) { return std::round(v / WCollisionPackFormat::kStripUnit) * WCollisionPackFormat::kStripUnit; };
            s.mCentre = {onGrid(sx / m), onGrid(sy / m), onGrid(sz / m)};
            for (const Vertex& v : strips[k]) s.mVertices.push_back({v.x - cx, v.y, v.z - cz});
            s.mFlags = 2; // the faces of a strip wind both ways
            s.mFaceSurfaces.assign(strips[k].size() - 2, stripSurface[k]);
            article.mStrips.push_back(s);
        }
        for (const auto& w : walls) {
            WCollisionPackFormat::Barrier b{};
            b.mP0[0] = w[0].x - cx, b.mP0[1] = std::min(w[0].y, w[1].y) - kBarrierBelow, b.mP0[2] = w[0].z - cz;
            b.mP1[0] = w[1].x - cx, b.mP1[1] = std::max(w[0].y, w[1].y) + kBarrierAbove, b.mP1[2] = w[1].z - cz;
            b.mSurface = 2;
            b.mInvLength = 1.0f / std::hypot(w[1].x - w[0].x, w[1].z - w[0].z);
            article.mBarriers.push_back(b);
        }

        CollisionPackSpec pack;
        pack.mPackNumber = uint32_t(section);
        WCollisionPackFormat::Instance road{};
        road.mRow0[0] = 1.0f;
        road.mRow2[2] = 1.0f;
        road.mTranslation[0] = -cx, road.mTranslation[2] = -cz;
        road.mHalfX = hx + 1.0f, road.mHalfZ = hz + 1.0f, road.mHalfHeight = hy + 5.0f;
        road.mRadiusXZ = std::hypot(road.mHalfX, road.mHalfZ);
        road.mArticle = 1;
        pack.mInstances.push_back(road);
        pack.mArticles.push_back(article);
        placed.push_back({uint32_t(section) << 16, cx, cz, road.mRadiusXZ});

        if (section == sections.front()) {
            // A wall of the scenery beside the first section, in a scenery group of its own.
            const int i = segments.front();
            float wx, wy, wz;
            RoadPoint(points, frames, i, 0.5f, HalfWidth(points, i, 0.5f) + kVerge + 12.0f, wx, wy, wz);
            CollisionArticleSpec wallArticle;
            wallArticle.mNumber = 2;
            wallArticle.mSurfaceKeys = {kSurfaceGrass};
            WCollisionPackFormat::Barrier b{};
            b.mP0[0] = -5.0f, b.mP0[1] = -1.0f, b.mP1[0] = 5.0f, b.mP1[1] = 2.0f, b.mInvLength = 0.1f;
            wallArticle.mBarriers.push_back(b);
            WCollisionPackFormat::Instance wall{};
            wall.mRow0[0] = 1.0f;
            wall.mRow2[2] = 1.0f;
            wall.mTranslation[0] = -wx, wall.mTranslation[1] = -wy, wall.mTranslation[2] = -wz;
            wall.mHalfX = 6.0f, wall.mHalfZ = 1.0f, wall.mHalfHeight = 3.0f;
            wall.mRadiusXZ = std::hypot(6.0f, 1.0f);
            wall.mArticle = 2;
            wall.mSceneryGroup = kSceneryWallGroup;
            pack.mInstances.push_back(wall);
            pack.mArticles.push_back(wallArticle);
            placed.push_back({(uint32_t(section) << 16) | 1u, wx, wz, wall.mRadiusXZ});
        }
        if (n > kCircuitRoadJunctions.mShortcutEnd && section == built.mSegmentSection[size_t(kCircuitRoadJunctions.mSpur)]) {
            const SpurCollision spur = BuildSpurCollision(points, 3);
            WCollisionPackFormat::Instance ground{};
            ground.mRow0[0] = 1.0f;
            ground.mRow2[2] = 1.0f;
            ground.mTranslation[0] = -spur.mCX, ground.mTranslation[2] = -spur.mCZ;
            ground.mHalfX = spur.mHalfX + 1.0f, ground.mHalfZ = spur.mHalfZ + 1.0f, ground.mHalfHeight = spur.mHalfY + 5.0f;
            ground.mRadiusXZ = std::hypot(ground.mHalfX, ground.mHalfZ);
            ground.mArticle = spur.mArticle.mNumber;
            placed.push_back({(uint32_t(section) << 16) | uint32_t(pack.mInstances.size()), spur.mCX, spur.mCZ,
                              ground.mRadiusXZ});
            pack.mInstances.push_back(ground);
            pack.mArticles.push_back(spur.mArticle);
            minX = std::min(minX, spur.mMinX), maxX = std::max(maxX, spur.mMaxX);
            minZ = std::min(minZ, spur.mMinZ), maxZ = std::max(maxZ, spur.mMaxZ);
        }
        out.mPacks.push_back(pack);
    }

    GridMapSpec& map = out.mMap;
    map.mCellSize = kCellSize;
    map.mOriginX = std::floor(minX / kCellSize) * kCellSize - kCellSize;
    map.mOriginZ = std::floor(minZ / kCellSize) * kCellSize - kCellSize;
    map.mColumns = uint32_t(std::ceil((maxX - map.mOriginX) / kCellSize)) + 1;
    map.mRows = uint32_t(std::ceil((maxZ - map.mOriginZ) / kCellSize)) + 1;
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, uint16_t(map.mColumns), uint16_t(map.mRows)}};
    for (const Placed& p : placed) AddToGridCells(map, 0, out.mIsland.mNodes, WCollisionPackFormat::kElemInstance, p.mId, p.mX, p.mZ, p.mRadius);
    // The road network rides in the map; its segments are listed in the cells they cross.
    RoadNetworkRecords roads;
    std::string roadFault;
    // The tools stop on a description their fields can't hold, as the other writers do.
    if (!BuildRoadNetworkRecords(CircuitRoadNetwork(points, built.mSideRoute), &roads, &roadFault))
        throw std::out_of_range("circuit roads: " + roadFault);
    map.mGroups.push_back(RoadNetworkGroup(roads));
    AddRoadSegmentsToGrid(map, roads, out.mIsland.mNodes);
    // Every cell has a record, so that moving things are listed anywhere on the map.
    for (uint32_t c = 0; c < map.mRows * map.mColumns; ++c) {
        bool have = false;
        for (const GridNodeSpec& node : out.mIsland.mNodes) have |= node.mCell == c;
        if (!have) {
            GridNodeSpec node;
            node.mCell = uint16_t(c);
            out.mIsland.mNodes.push_back(node);
        }
    }
    return out;
}

std::vector<uint8_t> SectionCollisionChunks(const TrackCollision& collision, int section) {
    ChunkWriter w;
    for (const CollisionPackSpec& p : collision.mPacks)
        if (int(p.mPackNumber) == section) WriteCollisionPackChunk(w, p);
    return w.Take();
}

} // namespace kltools
