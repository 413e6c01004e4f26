// The world collision queries over the grid and the streamed packs; while a
// stand-in source is installed, the bodies' pushes and ground come from it.
#include "world/collision/collision_mgr.h"

#include "sim/attrib/attrib.h"
#include "world/collision/world_grid.h"

#include <algorithm>
#include <cmath>

using namespace WCollisionPackFormat;
using namespace WCollisionRecords;
using UMath::Vector3;
using UMath::Vector4;

// Finds the faces, barriers, instances and objects near a point or along a segment, and reports
// what a segment or a body hits. A query gathers instances from the grid cells, then searches each
// one's strips or barriers. The single-face searches work in the instance's own space and turn a
// winning face into world space. A segment search reuses the "face below" idea in a frame whose y
// axis runs back along the segment. The Collide calls turn such results into handler calls. The
// stamp counter and several static lists are shared by all managers, so two queries must not
// overlap.
u16 WCollisionMgr::fIterCount = 0;

namespace {

// The starting value of each "best so far". The searches test it with == to learn that nothing was
// found, so it must stay larger than a real distance and must not be altered by arithmetic on the
// way.
constexpr float kFar = 1e38f;
// Stands in for the distance of a side that hit nothing in ClosestCollisionInfo, so that the side
// with a real hit wins a plain less-than test.
constexpr float kNoHit = 9.9e31f;

Vector3 VSub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 VAdd(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 VScale(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }
float Dot3(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Xyz(const Vector4& v) { return Vector3{v.x, v.y, v.z}; }
float DistSq(const Vector3& a, const Vector3& b) {
    const Vector3 d = VSub(a, b);
    return Dot3(d, d);
}
float XZDistSq(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Height of the plane through p0 with normal n at (x, z).
float PlaneY(const Vector3& n, const Vector3& p0, const Vector3& p) {
    // A vertical plane has no single height at (x, z), so the reference point's own height is
    // returned instead of dividing by zero. Otherwise, with n = (0.6, 0.8, 0), p0 = (0, 10, 0) and
    // p.x = 4, the result is 10 - 2.4 / 0.8 = 7.
    if (n.y == 0.0f) return p0.y;
    return p0.y - (n.x * (p.x - p0.x) + n.z * (p.z - p0.z)) / n.y;
}

// Both are needed: the grid's cells hold only ids, and the assets turn those ids into records.
bool GridReady() { return WGridMaker::Grid() != nullptr && WCollisionAssets::sWCollisionAssets != nullptr; }

bool GroupVisible(const WCollisionInstanceRecord& inst) {
    // Group 0 bypasses the table, so an instance with that number is visible whatever the table
    // holds.
    return inst.mSceneryGroup == 0 || SceneryGroupEnabledTable[inst.mSceneryGroup] != 0;
}

// x-z intersection of segment a-b with a barrier's ends; the hit's y along the segment.
bool SegmentIntersect(const Vector3& a, const Vector3& b, const WCollisionBarrierRecord& w, Vector3& hit) {
    const float rx = b.x - a.x, rz = b.z - a.z;
    const float sx = w.mP1[0] - w.mP0[0], sz = w.mP1[2] - w.mP0[2];
    const float den = rx * sz - rz * sx;
    // Zero means parallel lines or a side with no x-z length. Two segments that overlap along one
    // line therefore count as no hit.
    if (den == 0.0f) return false;
    const float qx = w.mP0[0] - a.x, qz = w.mP0[2] - a.z;
    // t runs along a-b and u along the barrier, both with their ends included. For a = (0, 0), b =
    // (10, 0) and a barrier from (4, -5) to (4, 5) in x-z, den is 100, t is 0.4 and u is 0.5, so
    // the hit lies at x = 4. The barrier's height is not looked at here; callers compare hit.y
    // with YBot and YTop.
    const float t = (qx * sz - qz * sx) / den;
    const float u = (qx * rz - qz * rx) / den;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) return false;
    hit = Vector3{a.x + rx * t, a.y + (b.y - a.y) * t, a.z + rz * t};
    return true;
}

// The two ends may hold the bottom and the top in either order, so the extremes are taken here and
// in YTop.
float YBot(const WCollisionBarrierRecord& w) { return std::fmin(w.mP0[1], w.mP1[1]); }
float YTop(const WCollisionBarrierRecord& w) { return std::fmax(w.mP0[1], w.mP1[1]); }
Vector3 BarrierNormal(const WCollisionBarrierRecord& w) {
    // The x-z direction turned a quarter round, which has unit length only while mInvLength is the
    // reciprocal of the x-z length. Ends (0, 0) and (0, 4) with 0.25 give (1, 0, 0). Swapping the
    // ends reverses the normal, so their order has to be kept when a barrier is copied.
    return Vector3{(w.mP1[2] - w.mP0[2]) * w.mInvLength, 0.0f, -(w.mP1[0] - w.mP0[0]) * w.mInvLength};
}

// Squared x-z distance from p to the barrier's segment.
float BarrierDistSq(const Vector3& p, const WCollisionBarrierRecord& w) {
    const Vector3 a{w.mP0[0], 0.0f, w.mP0[2]};
    const Vector3 d{w.mP1[0] - w.mP0[0], 0.0f, w.mP1[2] - w.mP0[2]};
    const float t = NearPtLineXZT(p, a, d);
    const Vector3 n{a.x + d.x * t, 0.0f, a.z + d.z * t};
    return XZDistSq(p, n);
}

void InsertSorted(WCollisionBarrierEntryList& out, const WCollisionBarrierListEntry& e) {
    // The list must already be in ascending order of fDistSq. Searching for the upper bound puts
    // an entry after those of equal distance, so ties keep the order in which they were found.
    auto at = std::upper_bound(out.begin(), out.end(), e.fDistSq,
                               [](float d, const WCollisionBarrierListEntry& x) { return d < x.fDistSq; });
    out.insert(at, e);
}

} // namespace

// ---- faces -------------------------------------------------------------------

float WCollisionTri::MinY() const { return std::fmin(fPt0.y, std::fmin(fPt1.y, fPt2.y)); }
void WCollisionTri::GetNormal(Vector3* normal) const { CalcCollisionFaceNormal(*this, *normal); }

float PtDir(const Vector3& a, const Vector3& b, const Vector3& p) {
    // The x-z cross product, whose sign tells on which side of the edge p lies; 0 means on its
    // line. With a = (1, 0), b = (0, 0) and p = (0, 1) it is 1. Swapping a and b flips the sign,
    // so a face's edges must all be walked in the same direction for their signs to agree.
    return (a.x - b.x) * (p.z - b.z) - (p.x - b.x) * (a.z - b.z);
}
bool InTriL(const Vector3& p, const WCollisionTri& f) {
    // Edges count as inside, so a point on the edge shared by two faces belongs to both and no gap
    // opens between them.
    return PtDir(f.fPt0, f.fPt1, p) >= 0.0f && PtDir(f.fPt1, f.fPt2, p) >= 0.0f && PtDir(f.fPt2, f.fPt0, p) >= 0.0f;
}
bool InTriR(const Vector3& p, const WCollisionTri& f) {
    return PtDir(f.fPt0, f.fPt1, p) <= 0.0f && PtDir(f.fPt1, f.fPt2, p) <= 0.0f && PtDir(f.fPt2, f.fPt0, p) <= 0.0f;
}
bool InTri(const Vector3& p, const WCollisionTri& f) { return InTriL(p, f) || InTriR(p, f); }

void CalcCollisionFaceNormal(const WCollisionTri& f, Vector3& n) {
    UMath::fpu::Cross(VSub(f.fPt1, f.fPt0), VSub(f.fPt0, f.fPt2), n);
    // A face with no area has no direction to normalize, so it is treated as level ground.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) {
        n = Vector3{0.0f, 1.0f, 0.0f};
        return;
    }
    UMath::Normalize(n);
    // The result points upward whatever the winding of the face. It therefore doesn't tell which
    // side was hit, and callers that need that, such as FaceResult, turn it themselves.
    if (n.y < 0.0f) n = VScale(n, -1.0f);
    // Keeps y just short of 1: level ground gives (0, 0.9999, 0). The other components stay as
    // they are, so such a normal is very slightly shorter than one.
    if (n.y >= 0.9999f) n.y = 0.9999f;
}

float NearPtLineT(const Vector3& p, const Vector3& a, const Vector3& d) {
    const float lenSq = Dot3(d, d);
    if (lenSq == 0.0f) return 0.0f; // a point: its only point is the start
    // The clamp turns the nearest point of the line into the nearest point of the segment a to a +
    // d. With d = (10, 0, 0) and p 25 along it, the raw 2.5 becomes 1, the far end.
    return std::clamp(Dot3(VSub(p, a), d) / lenSq, 0.0f, 1.0f);
}

float NearPtLineXZT(const Vector3& p, const Vector3& a, const Vector3& d) {
    const float lenSq = d.x * d.x + d.z * d.z;
    // Also taken for a vertical segment: seen from above it is a single point, so its start is as
    // near as the rest.
    if (lenSq == 0.0f) return 0.0f;
    return std::clamp(((p.x - a.x) * d.x + (p.z - a.z) * d.z) / lenSq, 0.0f, 1.0f);
}

namespace {
// Vertex k of a strip about origin. Every face of the strip that uses the
// vertex decodes it with this one expression, so a walk that decodes each
// vertex once finds the same faces, bit for bit.
Vector3 DecodeStripVertex(const WCollisionStripVertex* strip, unsigned k, const Vector3& origin) {
    const WCollisionStripVertex& v = strip[k];
    return Vector3{origin.x + kStripUnit * v.mX, origin.y + kStripUnit * v.mY, origin.z + kStripUnit * v.mZ};
}

// std::fmin and std::fmax as they order (a NaN loses to a number) without
// the library call; for comparisons only, where the sign of a zero is moot.
float MinOf(float a, float b) { return (a < b || b != b) ? a : b; }
float MaxOf(float a, float b) { return (a > b || b != b) ? a : b; }

// Faces a region's list walks between tests of their shared bounds.
constexpr unsigned kRunFaces = 8;

// Whether every vertex in strip[from..to] lands wholly off the x-z rectangle
// once put into the world. Their box is taken from the packed steps and
// turned as a box, widened well past the rounding the per-vertex transform
// can make, so it only ever says so of vertices whose every face the exact
// test would drop too; a NaN or infinite bound says no.
bool RunOffRect(const UMath::Matrix4& m, const WCollisionStripVertex* strip, unsigned from, unsigned to,
                const Vector3& origin, float rectMinX, float rectMaxX, float rectMinZ, float rectMaxZ) {
    // The bounds are gathered as whole packed steps, so no rounding enters before the scaling
    // below. Both from and to are included, and to must not be less than from.
    int lo[3] = {strip[from].mX, strip[from].mY, strip[from].mZ}, hi[3] = {lo[0], lo[1], lo[2]};
    for (unsigned k = from + 1; k <= to; ++k) {
        const int q[3] = {strip[k].mX, strip[k].mY, strip[k].mZ};
        for (unsigned j = 0; j < 3; ++j) {
            lo[j] = std::min(lo[j], q[j]);
            hi[j] = std::max(hi[j], q[j]);
        }
    }
    const float o[3] = {origin.x, origin.y, origin.z};
    const float t[3] = {m.v3.x, m.v3.y, m.v3.z};
    // size adds up the magnitudes before they can cancel, because rounding error grows with the
    // operands and not with their difference. Starting at 1 keeps the slack above zero for small
    // values.
    float d[3], h[3], size = 1.0f;
    for (unsigned j = 0; j < 3; ++j) {
        // The middle and half size of the box on one axis. Bounds of -100 and 300 steps give a
        // middle of 100 steps and a half size of 200.
        const float mid = kStripUnit * 0.5f * float(lo[j] + hi[j]);
        d[j] = o[j] + mid - t[j];
        h[j] = kStripUnit * 0.5f * float(hi[j] - lo[j]);
        size += std::fabs(o[j]) + std::fabs(mid) + std::fabs(t[j]) + h[j];
    }
    constexpr float kSlack = 1e-5f; // about eighty float steps of the sizes summed
    auto off = [&](const Vector4& row, float rectMin, float rectMax) {
        const float ax = std::fabs(row.x), ay = std::fabs(row.y), az = std::fabs(row.z);
        // m leads from world to instance space, so a world coordinate is the dot product of the
        // offset from m's translation with one of m's rows: v0 for x, v2 for z.
        const float centre = d[0] * row.x + d[1] * row.y + d[2] * row.z;
        // The box's half extent along that world axis. Half sizes (2, 1, 3) with the row (0.6, 0,
        // -0.8) reach 1.2 + 2.4 = 3.6, before the slack is added.
        const float reach = ax * h[0] + ay * h[1] + az * h[2] + kSlack * (ax + ay + az) * size + 1e-4f;
        return centre - reach > rectMax || centre + reach < rectMin;
    };
    // Missing the rectangle on one axis is enough. Height has no part in it, since the region has
    // no vertical limits.
    return off(m.v0, rectMinX, rectMaxX) || off(m.v2, rectMinZ, rectMaxZ);
}
} // namespace

void MakeStripFace(const WCollisionStripVertex* strip, unsigned i, const Vector3& origin, WCollisionTri& face) {
    face.fPt0 = DecodeStripVertex(strip, i, origin);
    face.fPt1 = DecodeStripVertex(strip, i + 1, origin);
    face.fPt2 = DecodeStripVertex(strip, i + 2, origin);
    face.fPad0 = 0;
    // Left null here because most candidate faces are dropped; FaceToWorld looks the surface up
    // for the face that is kept.
    face.fSurface = nullptr;
    // The third vertex's word describes the face: 0x1203 means surface index 0x03 and flags 0x12.
    // Since face i reads vertex i + 2, the words of vertices 0 and 1 stay free for the strip's
    // vertex count and the strip's own flags.
    face.fSurfaceIndex = u8(strip[i + 2].mWord & 0xFFu);
    face.fFaceFlags = u8(strip[i + 2].mWord >> 8);
}

namespace {
// A face of an instance in world space (the inverse of the instance matrix).
void FaceToWorld(const UMath::Matrix4& m, const WCollisionArticle& a, WCollisionTri& face) {
    // m must be the world-to-instance matrix the search used, and the face must still be in
    // instance space. A second call would move it again.
    face.fPt0 = ToWorld(m, face.fPt0);
    face.fPt1 = ToWorld(m, face.fPt1);
    face.fPt2 = ToWorld(m, face.fPt2);
    face.fSurface = GetSurface(a, face.fSurfaceIndex);
}
} // namespace

u16 WCollisionMgr::NextStamp() {
    // Each query takes a new stamp and marks the instances it meets, so one filed under several
    // cells is examined once. A later call starts a new query, so an instance walk must finish
    // before another one begins.
    if (++fIterCount == 0) {
        // A stamp left from 65,536 queries ago would match again: clear them all.
        if (WCollisionAssets* assets = WCollisionAssets::sWCollisionAssets)
            for (unsigned n = 0; n < kMaxPacks; ++n)
                if (const WCollisionPack* pack = assets->Pack(n))
                    for (uint32_t i = 0; i < pack->mInstanceCount; ++i) pack->mInstances[i].mStamp = 0;
        // 0 is what the cleared records now hold, so handing it out would make every one of them
        // look already visited.
        fIterCount = 1;
    }
    return fIterCount;
}

bool WCollisionMgr::FindFaceInTriStrip(const Vector3& point, const WCollisionStripSphere& sphere,
                                       const WCollisionStripVertex* strip, WCollisionTri& face) const {
    const u16 flags = strip[1].mWord;
    // A strip flag that shares a bit with mMask drops the whole strip; the faces' own flags are
    // tested one by one further down.
    if (flags & mMask) return false;
    const Vector3 origin{sphere.mCentre[0], sphere.mCentre[1], sphere.mCentre[2]};
    // A strip of n vertices makes n - 2 faces, so 5 vertices give 3. The stored count must be at
    // least 2, because the subtraction is unsigned.
    const unsigned faces = strip[0].mWord - 2u;
    if (faces == 0) return false;
    // Each vertex is decoded once, and each edge's side of the point worked
    // out once: face i's edge (v1, v2) is face i + 1's edge (v0, v1), in the
    // same direction, so it is the same value.
    Vector3 v0 = DecodeStripVertex(strip, 0, origin), v1 = DecodeStripVertex(strip, 1, origin);
    float side01 = PtDir(v0, v1, point);
    // Neighbouring faces of a strip wind in opposite directions, so the expected side flips with
    // each step. Bit 0 of the strip's flags gives the winding of face 0. The flip sits in the loop
    // header so that skipped faces take part in it too.
    bool right = (flags & 1u) != 0;
    for (unsigned i = 0; i < faces; ++i, right = !right) {
        const Vector3 v2 = DecodeStripVertex(strip, i + 2, origin);
        const float side12 = PtDir(v1, v2, point);
        const u8 faceFlags = u8(strip[i + 2].mWord >> 8);
        bool inside = false;
        // kSkipInPointSearch is honoured in this search only; the overload that works in a
        // segment's frame looks at mMask alone.
        if (!(faceFlags & WCollisionTri::kSkipInPointSearch) && !(faceFlags & mMask)) {
            // Left: every side >= 0; right: every side <= 0; either, for a two-sided strip.
            const bool left = !(right && !(flags & 2u)) && side01 >= 0.0f && side12 >= 0.0f;
            const bool rightSide = !(!right && !(flags & 2u)) && side01 <= 0.0f && side12 <= 0.0f;
            if (left || rightSide) {
                // The third side is worked out only when the first two agree, which spares the
                // work for most faces the point is not in.
                const float side20 = PtDir(v2, v0, point);
                inside = (left && side20 >= 0.0f) || (rightSide && side20 <= 0.0f);
            }
            // A two-sided strip may also have faces overhead, so its face counts only when its
            // lowest vertex is less than 1 above the point. At point.y = 5 a lowest vertex of 5.9
            // passes and one of 6 does not.
            if (inside && (flags & 2u)) inside = MinOf(v0.y, MinOf(v1.y, v2.y)) < point.y + 1.0f;
        }
        if (inside) {
            // The first face that fits ends the search, so the order within the strip decides and
            // heights are not compared here. FindFaceInCInst compares the results of different
            // strips.
            MakeStripFace(strip, i, origin, face);
            return true;
        }
        // Slides the window by one vertex. This has to happen for rejected faces as well, or the
        // next face would be built from the wrong corners.
        v0 = v1;
        v1 = v2;
        side01 = side12;
    }
    return false;
}

bool WCollisionMgr::FindFaceInCInst(const Vector3& point, const WCollisionInstanceRecord& inst, WCollisionTri& face,
                                    float& height) const {
    const WCollisionArticle* a = inst.mArticlePtr.Get();
    if (a == nullptr || a->mStripCount == 0) return false;
    UMath::Matrix4 m;
    MakeMatrix(inst, m, true);
    const Vector3 local = ToLocal(m, point);
    // A cheap rejection by the instance's own box, seen from above, before any strip is decoded.
    // Height along the local y axis matches world height only for an upright instance, which is
    // why FindClosestFace sends tilted ones to the other overload.
    if (std::fabs(local.x) > inst.mHalfX || std::fabs(local.z) > inst.mHalfZ) return false;
    const bool upward = (inst.mFlags & 1u) != 0;
    float best = kFar;
    WCollisionTri bestFace;
    const WCollisionStripSphere* spheres = Spheres(*a);
    for (unsigned s = 0; s < a->mStripCount; ++s) {
        const WCollisionStripSphere& sp = spheres[s];
        const float r = sp.mRadius * kSphereRadiusUnit;
        // Only the x-z distance counts, so the sphere acts as an upright cylinder and a strip far
        // below the point is still searched. Written as a negated less-than, the test also drops a
        // NaN.
        if (!(XZDistSq(local, Vector3{sp.mCentre[0], sp.mCentre[1], sp.mCentre[2]}) < r * r)) continue;
        WCollisionTri f;
        if (!FindFaceInTriStrip(local, sp, Strip(*a, sp), f)) continue;
        Vector3 n;
        f.GetNormal(&n);
        // How far the point stands above the face's plane. Only values above 0 are accepted below,
        // so a point exactly on a face does not find it; GetWorldHeightAtPoint lifts its point
        // slightly for that reason.
        const float h = local.y - PlaneY(n, f.fPt0, local);
        const bool near = upward ? f.MinY() - 0.5f > local.y : f.MinY() - 0.5f < local.y;
        if (near && h > 0.0f && h < best) {
            best = h;
            bestFace = f;
        }
    }
    // face and height are written only after this test, so on false the caller's values are
    // unchanged.
    if (best == kFar) return false;
    FaceToWorld(m, *a, bestFace);
    face = bestFace;
    height = best;
    return true;
}

namespace {
Vector3 Transform(const UMath::Matrix4& m, const Vector3& p) {
    Vector3 out;
    UMath::fpu::RotateTranslate(p, m, out);
    return out;
}
} // namespace

bool MakeSegSpaceMatrix(const Vector3& a, const Vector3& b, UMath::Matrix4& m) {
    // Points this close give no usable direction. m is left untouched, so the result must be
    // checked before it is used.
    if (std::fabs(a.x - b.x) < 0.0001f && std::fabs(a.y - b.y) < 0.0001f && std::fabs(a.z - b.z) < 0.0001f)
        return false;
    // The y axis points from b back to a. Travelling along the segment therefore lowers y, and a
    // face ahead of a lies "below" the origin, just as ground lies below a point.
    Vector3 r1 = VSub(a, b);
    UMath::Normalize(r1);
    // The helper axis must not be parallel to the segment, or the cross product would vanish. A
    // steep segment takes world x and a flatter one world up; r0 is then recomputed so that all
    // three axes are at right angles.
    Vector3 r0 = std::fabs(r1.y) > 0.707f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 1.0f, 0.0f};
    Vector3 r2;
    UMath::fpu::Cross(r0, r1, r2);
    if (Dot3(r2, r2) > 0.0f) UMath::Normalize(r2);
    UMath::fpu::Cross(r1, r2, r0);
    m.v0 = Vector4{r0.x, r0.y, r0.z, 0.0f};
    m.v1 = Vector4{r1.x, r1.y, r1.z, 0.0f};
    m.v2 = Vector4{r2.x, r2.y, r2.z, 0.0f};
    // The frame's origin is the segment's start, and FindFaceInCInst reads the start back from
    // this row.
    m.v3 = Vector4{a.x, a.y, a.z, 1.0f};
    return true;
}

bool WCollisionMgr::FindFaceInTriStrip(const UMath::Matrix4& relative, const Vector3& point,
                                       const WCollisionStripSphere& sphere, const WCollisionStripVertex* strip,
                                       float& distance, WCollisionTri& face) const {
    if (strip[1].mWord & mMask) return false;
    const Vector3 origin{sphere.mCentre[0], sphere.mCentre[1], sphere.mCentre[2]};
    const unsigned faces = strip[0].mWord - 2u;
    if (faces == 0) return false;
    float best = kFar;
    unsigned bestIndex = 0;
    // Each vertex goes into the frame once, shared by the faces that use it.
    Vector3 t0 = Transform(relative, DecodeStripVertex(strip, 0, origin));
    Vector3 t1 = Transform(relative, DecodeStripVertex(strip, 1, origin));
    for (unsigned i = 0; i < faces; ++i) {
        WCollisionTri f;
        f.fPt0 = t0;
        f.fPt1 = t1;
        f.fPt2 = Transform(relative, DecodeStripVertex(strip, i + 2, origin));
        // Moved on before the tests below, because a face skipped by continue must still hand its
        // last two vertices to the next one.
        t0 = t1;
        t1 = f.fPt2;
        if (u8(strip[i + 2].mWord >> 8) & mMask) continue;
        // Either winding is accepted, so the strip's winding and two-sided bits play no part in
        // this search.
        if (!InTri(point, f)) continue;
        Vector3 n;
        f.GetNormal(&n);
        // The distance from the point to the face, measured along the frame's y axis. With the
        // point at the origin, a plane crossing that axis at y = -7 gives 7, meaning 7 ahead of
        // the segment's start.
        const float d = point.y - PlaneY(n, f.fPt0, point);
        if (d < best && d > -1.0f) {
            best = d;
            // Only the index is kept, because f holds coordinates in the segment's frame while
            // callers expect the face in instance space.
            bestIndex = i;
        }
    }
    if (best == kFar) return false;
    MakeStripFace(strip, bestIndex, origin, face); // in instance space, as the strip holds it
    distance = best;
    return true;
}

bool WCollisionMgr::FindFaceInCInst(const UMath::Matrix4& reference, const Vector3& secondPoint,
                                    const WCollisionInstanceRecord& inst, WCollisionTri& face, float& distance) const {
    const WCollisionArticle* a = inst.mArticlePtr.Get();
    if (a == nullptr || a->mStripCount == 0) return false;
    UMath::Matrix4 m;
    MakeMatrix(inst, m, true);
    // Instance space to the reference frame: back to the world, then into the frame.
    UMath::Matrix4 toWorld = m, toFrame = reference, relative;
    // OrthoInverse overwrites its argument, hence the copies: m must stay world-to-instance for
    // ToLocal and FaceToWorld below, and reference belongs to the caller.
    UMath::fpu::OrthoInverse(toWorld);
    UMath::fpu::OrthoInverse(toFrame);
    UMath::fpu::Mult(toWorld, toFrame, relative);
    const Vector3 la = ToLocal(m, Xyz(reference.v3)), lb = ToLocal(m, secondPoint);
    const Vector3 d = VSub(lb, la);
    const Vector3 origin{0.0f, 0.0f, 0.0f};
    float best = kFar;
    WCollisionTri bestFace;
    const WCollisionStripSphere* spheres = Spheres(*a);
    for (unsigned s = 0; s < a->mStripCount; ++s) {
        const WCollisionStripSphere& sp = spheres[s];
        const Vector3 c{sp.mCentre[0], sp.mCentre[1], sp.mCentre[2]};
        const float r = sp.mRadius * kSphereRadiusUnit;
        // The strip is searched only when the segment itself, ends included, passes through its
        // sphere. A face found that way may still lie beyond the second point, so FindClosestFace
        // checks the position along the segment afterwards.
        if (!(DistSq(c, VAdd(la, VScale(d, NearPtLineT(c, la, d)))) < r * r)) continue;
        WCollisionTri f;
        float fd;
        if (FindFaceInTriStrip(relative, origin, sp, Strip(*a, sp), fd, f) && fd > 0.0f && fd < best) {
            best = fd;
            bestFace = f;
        }
    }
    if (best == kFar) return false;
    FaceToWorld(m, *a, bestFace);
    face = bestFace;
    distance = best;
    return true;
}

// ---- triangle lists ----------------------------------------------------------------

void WCollisionTriList::add_tri(const WCollisionTri& face) {
    // A block is never filled past the capacity reserved for it, so its faces don't move while the
    // list grows. A pointer to a face stays good until clear_all.
    if (mUsed == 0 || mBlocks[mUsed - 1]->size() >= kBlockFaces) {
        if (mUsed == mBlocks.size()) {
            mBlocks.push_back(std::make_unique<WCollisionTriBlock>());
            mBlocks.back()->reserve(kBlockFaces);
        }
        ++mUsed;
    }
    mBlocks[mUsed - 1]->push_back(face);
}

void WCollisionTriList::clear_all() {
    // The blocks are emptied but kept, so refilling the list needs no new memory up to its former
    // size. Blocks from mUsed on hold no faces and need no clearing.
    for (unsigned i = 0; i < mUsed; ++i) mBlocks[i]->clear();
    mUsed = 0;
}

void WCollisionTriList::ReserveBlocks(unsigned blocks) {
    // Allocates ahead without touching mUsed, so the list's content and Count stay the same.
    // Asking for fewer blocks than there are does nothing.
    mBlocks.reserve(blocks);
    while (mBlocks.size() < blocks) {
        mBlocks.push_back(std::make_unique<WCollisionTriBlock>());
        mBlocks.back()->reserve(kBlockFaces);
    }
}

unsigned WCollisionTriList::Count() const {
    unsigned n = 0;
    for (unsigned i = 0; i < mUsed; ++i) n += unsigned(mBlocks[i]->size());
    return n;
}

void WCollisionMgr::GetTriList(const WCollisionInstanceCacheList& instances, const Vector3& point, float radius,
                               WCollisionTriList& list) const {
    // The square around the circle of the given radius serves as a quick test before the exact one
    // by edges. Faces are added to whatever the list already holds, so a caller wanting a fresh
    // list clears it first.
    const float rectMinX = point.x - radius, rectMaxX = point.x + radius;
    const float rectMinZ = point.z - radius, rectMaxZ = point.z + radius;
    for (const WCollisionInstanceRecord* inst : instances) {
        const WCollisionArticle* a = inst ? inst->mArticlePtr.Get() : nullptr;
        if (a == nullptr || a->mStripCount == 0) continue;
        UMath::Matrix4 m;
        MakeMatrix(*inst, m, true);
        const Vector3 local = ToLocal(m, point);
        const WCollisionStripSphere* spheres = Spheres(*a);
        for (unsigned s = 0; s < a->mStripCount; ++s) {
            const WCollisionStripSphere& sp = spheres[s];
            const Vector3 c{sp.mCentre[0], sp.mCentre[1], sp.mCentre[2]};
            const float reach = radius + sp.mRadius * kSphereRadiusUnit;
            if (!(XZDistSq(local, c) < reach * reach)) continue;
            const WCollisionStripVertex* strip = Strip(*a, sp);
            const unsigned faces = strip[0].mWord - 2u;
            if (faces == 0) continue;
            // Whole into the world, rotation included: a tilted or turned
            // instance's faces lie where the point queries find them. Each
            // vertex goes once, shared by the up to three faces that use it;
            // a run of faces whose shared bounds miss the region goes not at all.
            Vector3 w0, w1;
            unsigned heldAt = ~0u; // the face whose first two vertices w0 and w1 hold
            for (unsigned first = 0; first < faces; first += kRunFaces) {
                const unsigned end = std::min(faces, first + kRunFaces);
                // Faces first to end - 1 use vertices first to end + 1, so a full run of 8 faces
                // covers 10 vertices. Neighbouring runs share two of them.
                if (RunOffRect(m, strip, first, end + 1, c, rectMinX, rectMaxX, rectMinZ, rectMaxZ)) continue;
                // After a skipped run w0 and w1 are out of date. With 20 faces, when faces 0 to 7
                // are walked and 8 to 15 skipped, heldAt is 8 while first is 16, so vertices 16
                // and 17 are decoded afresh.
                if (heldAt != first) {
                    w0 = ToWorld(m, DecodeStripVertex(strip, first, c));
                    w1 = ToWorld(m, DecodeStripVertex(strip, first + 1, c));
                }
                // True once the loop below has finished: each pass shifts w0 and w1 before it can
                // continue, so they end up as vertices end and end + 1.
                heldAt = end;
                for (unsigned i = first; i < end; ++i) {
                    const Vector3 w2 = ToWorld(m, DecodeStripVertex(strip, i + 2, c));
                    const float minX = MinOf(w0.x, MinOf(w1.x, w2.x));
                    const float maxX = MaxOf(w0.x, MaxOf(w1.x, w2.x));
                    const float minZ = MinOf(w0.z, MinOf(w1.z, w2.z));
                    const float maxZ = MaxOf(w0.z, MaxOf(w1.z, w2.z));
                    WCollisionTri f;
                    f.fPt0 = w0;
                    f.fPt1 = w1;
                    f.fPt2 = w2;
                    w0 = w1;
                    w1 = w2;
                    if (minX > rectMaxX || minZ > rectMaxZ || maxX < rectMinX || maxZ < rectMinZ) continue;
                    const float winding = PtDir(f.fPt0, f.fPt1, f.fPt2);
                    const Vector3* v[3] = {&f.fPt0, &f.fPt1, &f.fPt2};
                    bool keep = true;
                    for (unsigned e = 0; e < 3 && keep; ++e) {
                        const Vector3& p0 = *v[e];
                        const Vector3& p1 = *v[(e + 1) % 3];
                        // The product compares the point's side with the face's winding, so it
                        // works for both windings. A face with no x-z area has winding 0 and is
                        // judged by its distance from the edges alone.
                        if (PtDir(p0, p1, point) * winding > 0.0f) continue; // strictly inside this edge
                        // Near the edge's line (taken whole, as the x-z projection does).
                        const float dx = p1.x - p0.x, dz = p1.z - p0.z, lenSq = dx * dx + dz * dz;
                        // An edge shorter than about 0.001 has no reliable direction, so its first
                        // point stands for it.
                        const float t = lenSq > 0.000001f ? ((point.x - p0.x) * dx + (point.z - p0.z) * dz) / lenSq : 0.0f;
                        const Vector3 n{p0.x + t * dx, 0.0f, p0.z + t * dz};
                        // The first edge that is too far ends the loop. With a radius of 2, a
                        // point 1.5 outside one edge keeps the face and one 2.5 outside drops it.
                        // Since whole lines are measured, a face with a sharp corner can be kept
                        // although its nearest point is farther off than the radius.
                        keep = XZDistSq(point, n) < radius * radius;
                    }
                    if (!keep) continue;
                    const u16 word = strip[i + 2].mWord;
                    f.fSurfaceIndex = u8(word & 0xFFu);
                    f.fFaceFlags = u8(word >> 8);
                    f.fSurface = GetSurface(*a, f.fSurfaceIndex);
                    list.add_tri(f);
                }
            }
        }
    }
}

bool WCollisionMgr::FindClosestFace(const WCollisionInstanceCacheList* instances, const Vector3& point,
                                    WCollisionTri& face, float raise) const {
    if (instances == nullptr) {
        if (!GridReady()) return false;
        // One list for every whole-world search (queries run on the simulation thread only): no allocation per call.
        static WCollisionInstanceCacheList sAround = [] {
            WCollisionInstanceCacheList l;
            l.reserve(64);
            return l;
        }();
        sAround.clear();
        // Only instances whose outline comes within 0.5 of the point in x-z are gathered, whatever
        // their height.
        GetInstanceList(sAround, point, 0.5f);
        instances = &sAround;
    }
    float best = kFar;
    // A tilted instance's own up is not the world's: it is probed down a
    // segment from raise above the point to 750 m below, made once.
    UMath::Matrix4 down;
    bool haveDown = false;
    const Vector3 start{point.x, point.y + raise, point.z}, end{point.x, point.y - 750.0f, point.z};
    for (const WCollisionInstanceRecord* inst : *instances) {
        if (inst == nullptr) continue;
        WCollisionTri f;
        float h;
        if (inst->mFlags & kInstanceTiltMask) {
            if (!haveDown) haveDown = MakeSegSpaceMatrix(start, end, down);
            if (!FindFaceInCInst(down, end, *inst, f, h)) continue;
            // The probe measures from its start, which is raise above the point, while the upright
            // search measures from the point itself. With a raise of 0.5, a face 2 below the point
            // comes back as 2.5 and becomes 2, so the two kinds can be compared.
            h -= raise;
        } else if (!FindFaceInCInst(point, *inst, f, h)) {
            continue;
        }
        if (h < best) {
            best = h;
            face = f;
        }
    }
    return best != kFar;
}

bool WCollisionMgr::FindClosestFace(const WCollisionInstanceCacheList& instances, const Vector3& a, const Vector3& b,
                                    WCollisionTri& face, Vector3& hit) const {
    // The nearest face ahead of a along the segment's frame, then where the
    // segment meets its plane (none when that lies past b).
    UMath::Matrix4 frame;
    if (!MakeSegSpaceMatrix(a, b, frame)) return false;
    float best = kFar;
    WCollisionTri nearest;
    for (const WCollisionInstanceRecord* inst : instances) {
        WCollisionTri f;
        float d;
        if (inst != nullptr && FindFaceInCInst(frame, b, *inst, f, d) && d < best) {
            best = d;
            nearest = f;
        }
    }
    if (best == kFar) return false;
    Vector3 n;
    nearest.GetNormal(&n);
    const Vector3 ab = VSub(b, a);
    // How fast the segment approaches the face's plane. Zero means it runs parallel and has no
    // single crossing point.
    const float den = Dot3(n, ab);
    if (den == 0.0f) return false;
    // The fraction of the way from a to b. From y = 3 to y = -1 over level ground at 0 it is -3 /
    // -4 = 0.75. The normal's length cancels out, so the 0.9999 limit on its y doesn't shift the
    // hit on level ground.
    const float t = Dot3(n, VSub(nearest.fPt0, a)) / den;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    face = nearest;
    hit = VAdd(a, VScale(ab, t));
    return true;
}

// ---- lists ----------------------------------------------------------------------

void WCollisionMgr::GetInstanceList(WCollisionInstanceCacheList& out, const Vector3& point, float radius) const {
    if (!GridReady()) return;
    WGrid& grid = *WGridMaker::Grid();
    WGridCellList cells;
    grid.FindNodes(point, radius, cells);
    const u16 stamp = NextStamp();
    const WCollisionAssets& assets = *WCollisionAssets::sWCollisionAssets;
    for (unsigned c = 0; c < cells.size(); ++c) {
        WGridNode::iterator it(grid.GetNode(cells[c]), kElemInstance);
        while (const uint32_t* id = it.GetIndPtr()) {
            const WCollisionInstanceRecord* inst = assets.Instance(*id);
            if (inst == nullptr || !GroupVisible(*inst) || !inst->mArticlePtr || (inst->mFlags & mMask) ||
                inst->mStamp == stamp)
                continue;
            // Set before the distance test, so an instance that turns out too far away is not
            // measured again in the next cell. The cast is needed because the assets hand records
            // out as const.
            const_cast<WCollisionInstanceRecord*>(inst)->mStamp = stamp;
            // mRadiusXZ describes the upright shape. Once tilted, the instance's height can lean
            // out sideways, so the radius of the whole sphere is used.
            const float r = (inst->mFlags & kInstanceTiltMask) ? CalcSphericalRadius(*inst) : inst->mRadiusXZ;
            const float reach = radius + r;
            if (XZDistSq(CalcPosition(*inst), point) < reach * reach) out.push_back(inst);
        }
    }
}

void WCollisionMgr::GetInstanceList(WCollisionInstanceCacheList& out, const Vector4* segment) const {
    if (!GridReady()) return;
    WGrid& grid = *WGridMaker::Grid();
    WGridCellList cells;
    grid.FindNodes(segment, cells);
    const u16 stamp = NextStamp();
    const WCollisionAssets& assets = *WCollisionAssets::sWCollisionAssets;
    const Vector3 a = Xyz(segment[0]), d = VSub(Xyz(segment[1]), a);
    const float minY = std::fmin(segment[0].y, segment[1].y), maxY = std::fmax(segment[0].y, segment[1].y);
    for (unsigned c = 0; c < cells.size(); ++c) {
        WGridNode::iterator it(grid.GetNode(cells[c]), kElemInstance);
        while (const uint32_t* id = it.GetIndPtr()) {
            const WCollisionInstanceRecord* inst = assets.Instance(*id);
            if (inst == nullptr || !GroupVisible(*inst) || !inst->mArticlePtr || (inst->mFlags & mMask) ||
                inst->mStamp == stamp)
                continue;
            const_cast<WCollisionInstanceRecord*>(inst)->mStamp = stamp;
            const Vector3 centre = CalcPosition(*inst);
            const Vector3 n = VAdd(a, VScale(d, NearPtLineXZT(centre, a, d)));
            if (!(XZDistSq(centre, n) < inst->mRadiusXZ * inst->mRadiusXZ)) continue;
            // mHalfHeight runs along the instance's own up axis, so the height test is made for
            // upright instances only. With a centre at y = 10 and a half height of 2, a segment
            // from y = 0 to 9 overlaps and one from 0 to 8 does not.
            if (!(inst->mFlags & kInstanceTiltMask) &&
                !(minY < centre.y + inst->mHalfHeight && maxY > centre.y - inst->mHalfHeight))
                continue;
            out.push_back(inst);
        }
    }
}

void WCollisionMgr::GetObjectList(WCollisionObjectRecordList& out, const Vector3& point, float radius) const {
    if (!GridReady()) return;
    WGrid& grid = *WGridMaker::Grid();
    WGridCellList cells;
    grid.FindNodes(point, radius, cells);
    const WCollisionAssets& assets = *WCollisionAssets::sWCollisionAssets;
    for (unsigned c = 0; c < cells.size(); ++c) {
        WGridNode::iterator it(grid.GetNode(cells[c]), kElemObject);
        while (const uint32_t* id = it.GetIndPtr()) {
            const WCollisionObjectRecord* o = assets.Object(*id);
            // An id that no longer leads to an object is passed over, and so is an object whose
            // kind is not 0.
            if (o == nullptr || o->mKind != 0) continue;
            const float reach = radius + o->mRadiusXZ;
            if (XZDistSq(Vector3{o->mBase[0], o->mBase[1], o->mBase[2]}, point) < reach * reach) out.push_back(o);
        }
    }
}

void WCollisionMgr::GetBarrierList(WCollisionBarrierEntryList& out, const WCollisionInstanceCacheList& instances,
                                   const Vector3& point, float radius) const {
    for (const WCollisionInstanceRecord* inst : instances) {
        const WCollisionArticle* a = inst ? inst->mArticlePtr.Get() : nullptr;
        if (a == nullptr || (inst->mFlags & mMask) || a->mBarrierCount == 0) continue;
        UMath::Matrix4 m;
        MakeMatrix(*inst, m, true);
        const Vector3 local = ToLocal(m, point);
        const WCollisionBarrierRecord* barriers = Barriers(*a);
        for (unsigned i = 0; i < a->mBarrierCount; ++i) {
            const WCollisionBarrierRecord& w = barriers[i];
            if (w.mFlags & mMask) continue;
            const float d2 = BarrierDistSq(local, w);
            // Besides the x-z distance, the barrier's height range has to meet the band from
            // radius below to radius above the point. All of this is tested in instance space, so
            // only barriers that pass are transformed.
            if (!(d2 < radius * radius && YBot(w) < local.y + radius && YTop(w) >= local.y - radius)) continue;
            WCollisionBarrierListEntry e;
            // The entry gets its own copy of the record, because its ends are replaced by world
            // positions below and the pack's data must stay as loaded.
            e.fB = w;
            const Vector3 p0 = ToWorld(m, Vector3{w.mP0[0], w.mP0[1], w.mP0[2]});
            const Vector3 p1 = ToWorld(m, Vector3{w.mP1[0], w.mP1[1], w.mP1[2]});
            e.fB.mP0[0] = p0.x, e.fB.mP0[1] = p0.y, e.fB.mP0[2] = p0.z;
            e.fB.mP1[0] = p1.x, e.fB.mP1[1] = p1.y, e.fB.mP1[2] = p1.z;
            e.fSurface = GetSurface(*a, w.mSurface);
            e.fDistSq = d2;
            // The list ends up nearest first across all instances. Entries already in out take
            // part in the ordering, so they must be sorted beforehand.
            InsertSorted(out, e);
        }
    }
}

// ---- hits ------------------------------------------------------------------------

bool WCollisionMgr::GetClosestIntersectingBarrier(const WCollisionBarrierEntryList& barriers, const Vector4* segment,
                                                  WorldCollisionInfo& info) const {
    const Vector3 a = Xyz(segment[0]), b = Xyz(segment[1]);
    float best = kFar;
    for (const WCollisionBarrierListEntry& e : barriers) {
        if (e.fB.mFlags & mMask) continue;
        Vector3 hit;
        // Crossing a barrier exactly at its bottom or top height counts as a miss.
        if (!SegmentIntersect(a, b, e.fB, hit) || !(YBot(e.fB) < hit.y && hit.y < YTop(e.fB))) continue;
        // Measured from the segment's start. The list is ordered by distance from the point it was
        // gathered around, which can be another order, so every entry has to be looked at.
        const float d = DistSq(hit, a);
        if (!(d < best)) continue;
        best = d;
        info.fCollidePt = Vector4{hit.x, hit.y, hit.z, 1.0f};
        info.fBarrier = e;
    }
    if (best == kFar) return false;
    info.fType = WorldCollisionInfo::kBarrier;
    return true;
}

namespace {
// The barrier's normal turned to face the segment's start.
Vector4 FacingNormal(const WCollisionBarrierRecord& w, const Vector3& start, const Vector3& hit) {
    Vector3 n = BarrierNormal(w);
    // Only x and z matter, as the normal is horizontal. When the start lies exactly in the
    // barrier's plane the normal keeps its stored direction.
    if (n.x * (start.x - hit.x) + n.z * (start.z - hit.z) < 0.0f) n = Vector3{-n.x, 0.0f, -n.z};
    return Vector4{n.x, 0.0f, n.z, 0.0f};
}
} // namespace

bool WCollisionMgr::GetBarrierNormal(const WCollisionBarrierEntryList& barriers, const Vector4* segment,
                                     WorldCollisionInfo& info) const {
    if (!GetClosestIntersectingBarrier(barriers, segment, info)) return false;
    info.fNormal = FacingNormal(info.fBarrier.fB, Xyz(segment[0]), Xyz(info.fCollidePt));
    info.fCInst = nullptr;
    info.fInstanceFlag = 0;
    info.fType = WorldCollisionInfo::kBarrier;
    return true;
}

bool WCollisionMgr::GetBarrierNormal(const WCollisionInstanceCacheList& instances, const Vector4* segment,
                                     WorldCollisionInfo& info) const {
    float best = kFar;
    for (const WCollisionInstanceRecord* inst : instances) {
        const WCollisionArticle* a = inst ? inst->mArticlePtr.Get() : nullptr;
        if (a == nullptr || a->mBarrierCount == 0) continue;
        UMath::Matrix4 m;
        MakeMatrix(*inst, m, true);
        // The segment is brought into the instance's space once, instead of moving every barrier
        // out of it. The matrix only turns and shifts, so distances from different instances
        // remain comparable.
        const Vector3 la = ToLocal(m, Xyz(segment[0])), lb = ToLocal(m, Xyz(segment[1]));
        const WCollisionBarrierRecord* barriers = Barriers(*a);
        for (unsigned i = 0; i < a->mBarrierCount; ++i) {
            const WCollisionBarrierRecord& w = barriers[i];
            if (w.mFlags & mMask) continue;
            Vector3 hit;
            if (!SegmentIntersect(la, lb, w, hit) || !(YBot(w) < hit.y && hit.y < YTop(w))) continue;
            const float d = DistSq(hit, la);
            if (!(d < best)) continue;
            best = d;
            const Vector3 wh = ToWorld(m, hit);
            info.fCInst = inst;
            info.fInstanceFlag = (inst->mFlags & 2u) ? 1 : 0;
            info.fBarrier.fB = w;
            const Vector3 p0 = ToWorld(m, Vector3{w.mP0[0], w.mP0[1], w.mP0[2]});
            const Vector3 p1 = ToWorld(m, Vector3{w.mP1[0], w.mP1[1], w.mP1[2]});
            info.fBarrier.fB.mP0[0] = p0.x, info.fBarrier.fB.mP0[1] = p0.y, info.fBarrier.fB.mP0[2] = p0.z;
            info.fBarrier.fB.mP1[0] = p1.x, info.fBarrier.fB.mP1[1] = p1.y, info.fBarrier.fB.mP1[2] = p1.z;
            info.fBarrier.fSurface = GetSurface(*a, w.mSurface);
            info.fBarrier.fDistSq = BarrierDistSq(la, w);
            info.fCollidePt = Vector4{wh.x, wh.y, wh.z, 1.0f};
            // Taken from the copied record after its ends were moved to the world, so the normal
            // is a world direction too.
            info.fNormal = FacingNormal(info.fBarrier.fB, Xyz(segment[0]), wh);
        }
    }
    if (best == kFar) return false;
    info.fType = WorldCollisionInfo::kBarrier;
    return true;
}

namespace {
bool FaceResult(const WCollisionMgr& mgr, const WCollisionInstanceCacheList& instances, const Vector4* segment,
                WCollisionMgr::WorldCollisionInfo& info) {
    WCollisionTri face;
    Vector3 hit;
    const Vector3 a = Xyz(segment[0]);
    if (!mgr.FindClosestFace(instances, a, Xyz(segment[1]), face, hit)) return false;
    Vector3 n;
    face.GetNormal(&n);
    // GetNormal's result points upward, so a face hit from below needs it reversed to look back at
    // the segment's start.
    if (Dot3(n, VSub(a, hit)) < 0.0f) n = VScale(n, -1.0f);
    info.fType = WCollisionMgr::WorldCollisionInfo::kFace;
    info.fCInst = nullptr;
    info.fInstanceFlag = 0;
    info.fCollidePt = Vector4{hit.x, hit.y, hit.z, 1.0f};
    info.fNormal = Vector4{n.x, n.y, n.z, 0.0f};
    info.mNormal = n;
    info.mSurface = face.fSurface ? face.fSurface->GetKey() : 0;
    return true;
}
} // namespace

bool WCollisionMgr::CheckHitWorld(const Vector4* segment, WorldCollisionInfo& info, unsigned kinds) const {
    // Cleared before the early returns, because the searches below leave info alone when they find
    // nothing.
    info.fType = WorldCollisionInfo::kNone;
    if (WCollisionSource* source = WCollisionSource::Get()) return source->CheckHitWorld(segment, mMask, kinds, info);
    Vector4 seg[2] = {segment[0], segment[1]};
    const Vector3 a = Xyz(seg[0]);
    Vector3 d = VSub(Xyz(seg[1]), a);
    const float length = std::sqrt(Dot3(d, d));
    if (length == 0.0f) return false;
    // A very short segment is stretched to 0.01 in its own direction, since MakeSegSpaceMatrix
    // refuses nearly equal points. A length of 0.002 is scaled by 5.
    if (length < 0.01f) {
        d = VScale(d, 0.01f / length);
        seg[1] = Vector4{a.x + d.x, a.y + d.y, a.z + d.z, seg[1].w};
    }
    const Vector3 mid = VAdd(a, VScale(d, 0.5f));
    static WCollisionInstanceCacheList sInstances = [] {
        WCollisionInstanceCacheList l;
        l.reserve(64);
        return l;
    }();
    WCollisionInstanceCacheList& instances = sInstances;
    instances.clear();
    // A circle around the middle with half the length as its radius reaches both ends: 5 for a
    // segment 10 long.
    GetInstanceList(instances, mid, length * 0.5f);
    WorldCollisionInfo barrier;
    if (kinds & 2u) {
        if (GetBarrierNormal(instances, seg, barrier)) {
            info = barrier;
            // Ending the segment at the barrier keeps faces behind it out of the face search, so
            // barriers must be tried first. If the barrier stands right at the start, no segment
            // is left for the face search and the barrier's hit remains.
            seg[1] = barrier.fCollidePt;
        }
    }
    if (kinds & 1u) {
        WorldCollisionInfo face;
        if (FaceResult(*this, instances, seg, face)) {
            const bool nearer = !barrier.HitSomething() ||
                                DistSq(Xyz(face.fCollidePt), a) < DistSq(Xyz(barrier.fCollidePt), a);
            // The barrier keeps a tie, because the face has to be strictly nearer to replace it.
            if (nearer) info = face;
        }
    }
    return info.HitSomething();
}

bool WCollisionMgr::GetWorldNormal(const WCollisionInstanceCacheList* instances,
                                   const WCollisionBarrierEntryList* barriers, const Vector4* segment,
                                   WorldCollisionInfo& info) const {
    // ClosestCollisionInfo writes nothing when neither side hit, so without this line a result
    // left from an earlier query would be reported as a hit.
    info.fType = WorldCollisionInfo::kNone;
    WorldCollisionInfo face, wall;
    if (barriers != nullptr) GetBarrierNormal(*barriers, segment, wall);
    if (instances != nullptr) FaceResult(*this, *instances, segment, face);
    ClosestCollisionInfo(segment[0], face, wall, info);
    return info.HitSomething();
}

void WCollisionMgr::ClosestCollisionInfo(const Vector4& start, const WorldCollisionInfo& a, const WorldCollisionInfo& b,
                                         WorldCollisionInfo& out) {
    if (!a.HitSomething() && !b.HitSomething()) return;
    const Vector3 s = Xyz(start);
    const float da = a.HitSomething() ? DistSq(Xyz(a.fCollidePt), s) : kNoHit;
    const float db = b.HitSomething() ? DistSq(Xyz(b.fCollidePt), s) : kNoHit;
    // On equal distances b is chosen, which is the barrier when GetWorldNormal calls this.
    out = da < db ? a : b;
}

// ---- the bodies' calls -----------------------------------------------------------

WGeometryOps gWGeometryOps;

bool WCollisionMgr::Collide(const Dynamics::Collision::Geometry* geometry, const WCollisionBarrierList* barriers,
                            ICollisionHandler* handler, void* userData, bool frontSideOnly) const {
    if (geometry == nullptr || barriers == nullptr || barriers->mCount == 0) return false;
    if (WCollisionSource* source = WCollisionSource::Get())
        return source->Collide(*geometry, *barriers, handler, userData, frontSideOnly);
    const WGeometryOps& ops = gWGeometryOps;
    if (ops.mMakeBox == nullptr || ops.mIntersect == nullptr) return false;
    // Both buffers are reused for each barrier. The geometry pointers passed in info are therefore
    // good only during the handler call and must not be kept.
    alignas(16) unsigned char box[WGeometryOps::kStorage];
    alignas(16) unsigned char result[WGeometryOps::kStorage];
    bool hit = false;
    for (unsigned i = 0; i < barriers->mCount; ++i) {
        const WCollisionBarrier& b = *barriers->mItems[i];
        if (b.mFlags & mMask) continue;
        const Vector4& p0 = b.mPoints[0];
        const Vector4& p1 = b.mPoints[1];
        const float dx = p1.x - p0.x, dz = p1.z - p0.z;
        const float width = std::sqrt(dx * dx + dz * dz);
        // A barrier whose ends coincide in x-z has no direction, and the divisions below would
        // fail.
        if (!(width > 0.0f)) continue;
        // A flat box standing on the barrier: rows (up x normal, up, normal).
        const Vector3 n{dz / width, 0.0f, -dx / width};
        UMath::Matrix4 rows{{n.z, 0.0f, -n.x, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {n.x, 0.0f, n.z, 0.0f}, {0, 0, 0, 1}};
        // The first point supplies both heights, y for the bottom and w for the top: 1 and 3 give
        // a centre at 2 and a half height of 1.
        const Vector3 centre{(p0.x + p1.x) * 0.5f, (p0.y + p0.w) * 0.5f, (p0.z + p1.z) * 0.5f};
        ops.mMakeBox(box, rows, centre, Vector3{width * 0.5f, (p0.w - p0.y) * 0.5f, 0.0f});
        const auto* wall = reinterpret_cast<const Dynamics::Collision::Geometry*>(box);
        Vector3 normal, point;
        float depth = 0.0f;
        bool onBody = false;
        if (!ops.mIntersect(*geometry, *wall, result, normal, point, depth, onBody)) continue;
        // A contact from behind pushes only at a two-sided barrier, and not when the caller asks for the front alone.
        const bool twoSided = (b.mFlags & kBarrierTwoSided) != 0 && !frontSideOnly;
        if (!(Dot3(normal, n) > 0.0f) && !twoSided) continue;
        hit = true;
        // Without a handler the call is a plain yes-or-no test, so the first contact settles it.
        if (handler == nullptr) return true;
        WorldCollisionInfo info;
        info.fType = WorldCollisionInfo::kBarrier;
        info.mNormal = normal;
        info.mDist = depth;
        info.mSurface = b.mSurface;
        info.fNormal = Vector4{normal.x, normal.y, normal.z, -depth};
        info.fCollidePt = Vector4{point.x, point.y, point.z, -depth};
        info.mGeometries[0] = reinterpret_cast<const Dynamics::Collision::Geometry*>(result);
        info.mGeometries[1] = wall;
        // A contact point reported on the body is carried along the normal by the depth: at x = 3
        // with normal (1, 0, 0) and depth 0.2 the handler gets 3.2.
        const Vector3 at = onBody ? VAdd(point, VScale(normal, depth)) : point;
        handler->OnWCollide(info, at, userData);
    }
    return hit;
}

bool WCollisionMgr::Collide(const Dynamics::Collision::Geometry* geometry, const WCollisionInstanceList* instances,
                            ICollisionHandler* handler, void* userData) const {
    if (geometry == nullptr || instances == nullptr || instances->mCount == 0) return false;
    if (WCollisionSource* source = WCollisionSource::Get()) return source->Collide(*geometry, *instances, handler, userData);
    if (gWGeometryOps.mBoxOf == nullptr) return false;
    static WCollisionInstanceCacheList sList = [] {
        WCollisionInstanceCacheList l;
        l.reserve(WCollisionInstanceList::kMax);
        return l;
    }();
    // The list remains in use while the handler runs, so a handler must not call this overload
    // again.
    sList.clear();
    for (unsigned i = 0; i < instances->mCount; ++i)
        if (instances->mItems[i]->mRecord != nullptr) sList.push_back(instances->mItems[i]->mRecord);
    if (sList.empty()) return false;
    UMath::Matrix4 rows;
    Vector3 centre, half;
    gWGeometryOps.mBoxOf(*geometry, rows, centre, half);
    // The four space diagonals, each from one corner to the opposite one.
    static const float kDiagonals[4][3] = {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}};
    Vector3 push{0.0f, 0.0f, 0.0f};
    bool hit = false;
    for (const auto& c : kDiagonals) {
        const Vector3 corner = VAdd(VAdd(VScale(Xyz(rows.v0), c[0] * half.x), VScale(Xyz(rows.v1), c[1] * half.y)),
                                    VScale(Xyz(rows.v2), c[2] * half.z));
        // push carries the corrections accepted so far, so each later diagonal is tested from the
        // already moved position and the same depth is not pushed out twice.
        const Vector3 a = VAdd(VAdd(centre, corner), push), b = VSub(VAdd(centre, push), corner);
        const Vector4 seg[2] = {{a.x, a.y, a.z, 1.0f}, {b.x, b.y, b.z, 1.0f}};
        WorldCollisionInfo info;
        if (!GetWorldNormal(&sList, nullptr, seg, info)) continue;
        hit = true;
        if (handler == nullptr) return true;
        const Vector3 at = Xyz(info.fCollidePt);
        // The diagonal's end nearer to the hit is taken as the corner that went through the face.
        const Vector3 p = DistSq(a, at) < DistSq(b, at) ? a : b;
        Vector3 n = Xyz(info.fNormal);
        float depth = -Dot3(VSub(p, at), n);
        // The normal faces the diagonal's start, which may itself be the buried corner. For ground
        // at 0 and a corner at y = -0.2, a downward normal gives -0.2; reversing both yields an
        // upward push of 0.2.
        if (depth < 0.0f) {
            n = VScale(n, -1.0f);
            depth = -depth;
        }
        info.fNormal = Vector4{n.x, n.y, n.z, depth};
        info.mNormal = n;
        info.mDist = depth;
        // The handler's answer decides whether the contact moves the diagonals that follow. The
        // box itself is not changed here.
        if (handler->OnWCollide(info, p, userData)) push = VAdd(push, VScale(n, depth));
    }
    return hit;
}

void WCollisionMgr::BuildGeomFromWorldObb(const WCollisionObject& object, float dt, WObbGeometry& geometry,
                                          UMath::Vector3& velocity) {
    geometry.mRotation = object.mMatrix;
    // The position travels separately in mCentre, so the rotation must not contain it as well.
    geometry.mRotation.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    geometry.mCentre = UMath::Vector3{object.mMatrix.v3.x, object.mMatrix.v3.y, object.mMatrix.v3.z};
    geometry.mHalfExtents = object.mHalfExtents;
    velocity = object.mVelocity;
    geometry.mMotion = UMath::Vector3{velocity.x * dt, velocity.y * dt, velocity.z * dt};
}

bool WCollisionMgr::GetWorldHeightAtPoint(const Vector3& point, float& height, Vector3* normal) const {
    if (!GridReady()) return false;
    WCollisionTri face;
    // The search starts a little above the point, as the ground cache does.
    const Vector3 raised{point.x, point.y + 0.025f, point.z};
    if (!FindClosestFace(nullptr, raised, face, 0.025f)) return false;
    Vector3 n;
    face.GetNormal(&n);
    // The face's plane is evaluated at the point's x and z, so lifting the search point has no
    // effect on the height returned.
    height = PlaneY(n, face.fPt0, point);
    if (normal != nullptr) *normal = n;
    return true;
}

bool WCollisionMgr::GetWorldHeightAtPointRigorous(const Vector3& point, float& height, Vector3* normal) const {
    if (WCollisionSource* source = WCollisionSource::Get()) {
        Vector4 plane;
        u32 surface = 0;
        // Far above and below: a rigorous query looks over the whole height.
        if (!source->FindGround(point, 10000.0f, plane, surface)) return false;
        // The plane's w is the ground's offset from the point: at y = 20 with w = -3 the height is
        // 17. This branch comes before the grid check because a source doesn't need the grid.
        height = point.y + plane.w;
        if (normal != nullptr) *normal = Vector3{plane.x, plane.y, plane.z};
        return true;
    }
    if (!GridReady()) return false;
    if (GetWorldHeightAtPoint(point, height, normal)) return true;
    // Tried when nothing lies below the point, as when it has sunk under the ground. The segment
    // runs upward from 2 below, so the lowest face above that start is the one met first; for y =
    // 50 it spans 48 to 1050.
    const Vector4 segment[2] = {{point.x, point.y - 2.0f, point.z, 1.0f}, {point.x, point.y + 1000.0f, point.z, 1.0f}};
    WorldCollisionInfo info;
    const WCollisionMgr faces(0, 3);
    if (!faces.CheckHitWorld(segment, info, 1) || info.fType != WorldCollisionInfo::kFace) return false;
    height = info.fCollidePt.y;
    // The hit normal faces the segment's start, below the ground: the ground's own normal is the upward one.
    if (normal != nullptr) *normal = info.fNormal.y < 0.0f ? VScale(Xyz(info.fNormal), -1.0f) : Xyz(info.fNormal);
    return true;
}
