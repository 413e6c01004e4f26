// Overlap tests between boxes and spheres. Each test looks at where the two
// shapes stood at the start of the tick to choose the side a contact is pushed
// out of, so a fast body that sank deep in one tick leaves the way it came.
#include "physics/dynamics/collision_geometry.h"

#include "foundation/math/bmath.h"
#include "physics/dynamics/collision_math_internal.h"

namespace Dynamics::Collision {
namespace {

using UMath::Vector3;
using UMath::Vector4;
namespace fpu = UMath::fpu;

// Finds whether two shapes overlap and, if so, writes the contact's point, normal and depth into a
// result. Set places a shape and records its motion over the tick, Move shifts it, and
// FindIntersection clears the result and picks the test from a table by the two shapes. The result
// may be one of the two shapes: the tests compare its address with theirs to turn the normal
// towards it and to set PointOnSelf. Depth is negative for an overlap, and Centre minus Motion is
// where a shape started the tick.
Vector3 V3(const Vector4& v) { return Vector3{v.x, v.y, v.z}; }
Vector4 V4(const Vector3& v, float w = 0.0f) { return Vector4{v.x, v.y, v.z, w}; }
using CollisionMath::operator+;
using CollisionMath::operator-;
using CollisionMath::operator*;
// As the vector library computes it, term for term: every box test makes
// dozens of these, and the library's out-of-line call cost more than the sum.
using CollisionMath::Dot;

// Writes a result's point and normal, keeping their fourth components at 0.
void SetResult(Geometry* result, const Vector3& point, const Vector3& normal) {
    result->ContactPoint = V4(point);
    result->ContactNormal = V4(normal);
}

using Test = bool (*)(const Geometry*, const Geometry*, Geometry*);
// [first shape][second shape]; shape 0 has no test.
constexpr Test algos[3][3] = {
    {nullptr, nullptr, nullptr},
    {nullptr, &Geometry::BoxVsBox, &Geometry::BoxVsSphere},
    {nullptr, &Geometry::SphereVsBox, &Geometry::SphereVsSphere},
};

// The order settles ties: a later face must be strictly better to win, so axis 0 goes before 2,
// and 2 before 1.
constexpr int kFaceOrder[3] = {0, 2, 1};
// For each face axis, the two axes that span the face: face 2 is bounded along 0 and 1.
constexpr int kSideAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};

} // namespace

// For a box, Extent holds the axes scaled by the half sizes, so corners are plain sums of them. A
// sphere takes the largest of the three dimensions as its radius: (1, 2, 3) gives 3. Any other
// shape becomes kNone, for which there is no test, and its centre and axes are left as they were.
void Geometry::Set(const UMath::Matrix4& rotation, const UMath::Vector3& centre, const UMath::Vector3& dimensions,
                   Sim::Collision::Shape shape, const UMath::Vector3& motion) {
    switch (shape) {
    case Sim::Collision::kBox: {
        Shape = Sim::Collision::kBox;
        Centre = V4(centre);
        HalfExtents = dimensions;
        const float dims[3] = {dimensions.x, dimensions.y, dimensions.z};
        for (int i = 0; i < 3; ++i) {
            Axis[i] = rotation[i];
            fpu::Scalexyz(Axis[i], dims[i], Extent[i]);
            Extent[i].w = Axis[i].w;
        }
        break;
    }
    case Sim::Collision::kSphere: {
        Shape = Sim::Collision::kSphere;
        Centre = V4(centre, 1.0f);
        for (int i = 0; i < 3; ++i) Axis[i] = Extent[i] = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
        const float radius = fpu::Max(dimensions.x, fpu::Max(dimensions.y, dimensions.z));
        HalfExtents = Vector3{radius, radius, radius};
        break;
    }
    default:
        Shape = Sim::Collision::kNone;
        break;
    }
    Motion = motion;
    ContactPoint.w = 0.0f;
    ContactNormal.w = 0.0f;
    Depth = kNoDepth;
    PointOnSelf = 0;
}

void Geometry::Move(const UMath::Vector3& delta) {
    Centre.x += delta.x;
    Centre.y += delta.y;
    Centre.z += delta.z;
    // The motion grows with the centre, so the start of the tick stays put: centre 5 with motion 2
    // started at 3, and after a move of 1 it is 6 - 3 = 3 again.
    Motion = Motion + delta;
}

bool Geometry::FindIntersection(const Geometry* a, const Geometry* b, Geometry* result) {
    // The contact fields are cleared first, so a pair without a test leaves no old contact behind.
    // When the result is also one of the shapes, its geometry is untouched.
    result->ContactPoint.w = 0.0f;
    result->ContactNormal.w = 0.0f;
    result->Depth = kNoDepth;
    result->PointOnSelf = 0;
    // Keeps the indices inside the table; the null entries for shape 0 are caught below.
    if (a->Shape > Sim::Collision::kSphere || b->Shape > Sim::Collision::kSphere) return false;
    const Test test = algos[a->Shape][b->Shape];
    return test != nullptr && test(a, b, result);
}

// The normal runs from b to a, and the point is where a's surface reaches deepest into b. With
// radii 2 and 2 and centres 3 apart, the depth is -1 and the point lies 2 - 1 = 1 from b's centre,
// which is a's near side.
bool Geometry::SphereVsSphere(const Geometry* a, const Geometry* b, Geometry* result) {
    const Vector3 d = V3(a->Centre) - V3(b->Centre);
    const float dist = fpu::Length(d);
    const float ra = a->Radius(), rb = b->Radius();
    Vector3 normal, point;
    // Coinciding centres give no direction and would divide by zero below, so a fixed vertical
    // normal is used.
    if (dist == 0.0f) {
        normal = Vector3{0.0f, -1.0f, 0.0f};
        point = Vector3{a->Centre.x, a->Centre.y + ra, a->Centre.z};
        result->Depth = -ra;
    } else {
        // Spheres that just touch do not count as a contact.
        if (dist >= ra + rb) return false;
        normal = d * (1.0f / dist);
        result->Depth = dist - (ra + rb);
        point = V3(b->Centre) + normal * (rb + result->Depth);
    }
    if (result == a) {
        // The normal is left pointing towards the shape that holds the result: towards a here, and
        // turned round otherwise.
        result->PointOnSelf = 1;
    } else {
        normal = -normal;
        result->PointOnSelf = 0;
    }
    SetResult(result, point, normal);
    return true;
}

// Tries the three face directions of each box. Any direction with a gap now proves the boxes
// apart; otherwise the face with the widest gap at the start of the tick becomes the reference
// face, and the other box's corner nearest to it is the contact.
bool Geometry::BoxVsBox(const Geometry* a, const Geometry* b, Geometry* result) {
    float best = kNoDepth;
    const Geometry* ref = nullptr;
    const Geometry* other = nullptr;
    int kept = 0;
    Vector3 bestNormal{}, support{};
    for (int pass = 0; pass < 2; ++pass) {
        const Geometry* c = pass == 0 ? a : b;
        const Geometry* e = pass == 0 ? b : a;
        const Vector3 d = V3(c->Centre) - V3(e->Centre);
        const Vector3 dm = c->Motion - e->Motion;
        // The offset at the start of the tick. Turning n by it, and not by the present offset,
        // keeps the side right even when the centres have passed each other.
        const Vector3 d0 = d - dm;
        const float half[3] = {c->HalfExtents.x, c->HalfExtents.y, c->HalfExtents.z};
        for (int face : kFaceOrder) {
            Vector3 n = V3(c->Axis[face]);
            if (Dot(d0, n) < 0.0f) n = -n;
            Vector3 s = V3(e->Centre);
            float reach = 0.0f;
            // Builds e's corner farthest along n and, in reach, e's half width in that direction.
            // An extent square to n moves the corner neither way, so the point then lies in the
            // middle of an edge or face.
            for (const Vector4& extent : e->Extent) {
                const Vector3 x = V3(extent);
                const float along = Dot(n, x);
                if (along < 0.0f) s = s - x;
                if (along > 0.0f) s = s + x;
                reach += fpu::Abs(along);
            }
            const float gap = Dot(d, n) - half[face] - reach;
            if (gap > 0.0f) return false;
            // Takes the relative motion back out. With 1.5 between the centres, half sizes of 1
            // and 1 and a motion of -2 along n, the gap is -0.5 now and was 1.5 at the start.
            const float startGap = gap - Dot(dm, n);
            if (startGap > best) {
                best = startGap;
                ref = c;
                other = e;
                kept = face;
                bestNormal = n;
                support = s;
                result->Depth = gap;
                // n points from e to c. If c holds the result, the normal stays and the point
                // belongs to the other box; otherwise the normal is turned and the corner is the
                // result's own.
                if (result == c) {
                    SetResult(result, s, n);
                    result->PointOnSelf = 0;
                } else {
                    SetResult(result, s, -n);
                    result->PointOnSelf = 1;
                }
            }
        }
    }
    if (ref == nullptr) return false;

    // The deepest corner must lie within the reference face; where it lies past
    // a side, the other box's edges from that corner are clipped against it.
    const Geometry* f = ref;
    const Geometry* o = other;
    const Vector3 fc = V3(f->Centre);
    // Added to an offset from f's centre, this gives the same offset at the start of the tick, as
    // seen from f.
    const Vector3 relMotion = f->Motion - o->Motion;
    const float half[3] = {f->HalfExtents.x, f->HalfExtents.y, f->HalfExtents.z};
    for (int side : kSideAxes[kept]) {
        Vector3 ns = V3(f->Axis[side]);
        if (Dot((support - fc) + relMotion, ns) < 0.0f) ns = -ns;
        // Within this side, so the contact recorded above stands as far as this axis goes. The
        // first side the corner lies past decides the outcome, one way or the other.
        if (Dot(support - fc, ns) <= half[side]) continue;

        const int third = kSideAxes[kept][0] == side ? kSideAxes[kept][1] : kSideAxes[kept][0];
        const Vector3 planePoint = fc + ns * half[side];
        for (const Vector4& axis4 : o->Axis) {
            const Vector3 axis = V3(axis4);
            // Mirrors the corner across o's centre along one axis, which gives the far end of that
            // edge: a corner at +1 goes to -1.
            const Vector3 q = support - axis * (2.0f * Dot(support - V3(o->Centre), axis));
            const float denom = Dot(support - q, ns);
            // An edge parallel to the side plane never crosses it, and the division would blow up.
            // This also drops an axis along which the support point sits at o's centre, where q
            // equals it.
            if (fpu::Abs(denom) <= 1.0e-6f) continue;
            // The crossing as a fraction of the edge, 0 at q and 1 at the corner; outside that
            // range the edge ends before the plane.
            const float r = Dot(planePoint - q, ns) / denom;
            if (r < 0.0f || r > 1.0f) continue;
            const Vector3 x = q + (support - q) * r;
            // bestNormal points from the other box to the reference one, so the face lies on the
            // negative side. A height of 0.75 under a half size of 1 is a depth of -0.25; a
            // crossing at or beyond the face is no contact.
            const float height = -Dot(bestNormal, x - fc);
            const float depth = height - half[kept];
            if (depth >= 0.0f || height > half[kept]) continue;
            const Vector3 tAxis = V3(f->Axis[third]);
            float across = Dot(x - fc, tAxis);
            if (Dot((x - fc) + relMotion, tAxis) < 0.0f) across = -across;
            if (across > half[third]) continue;
            // Only the depth and point are replaced; the normal and PointOnSelf of the reference
            // face still hold.
            result->Depth = depth;
            result->ContactPoint = V4(x);
            return true;
        }
        return false;
    }
    return true;
}

// Swapping the arguments is harmless, because the test tells whose result it is by address and not
// by position.
bool Geometry::BoxVsSphere(const Geometry* a, const Geometry* b, Geometry* result) { return SphereVsBox(b, a, result); }

// Measures the sphere along each box axis, on the side it started from. A sphere that started
// outside some face is tested against the point c on those faces' planes; one that started inside
// them all, or whose centre is now within all three, is pushed out through a face.
bool Geometry::SphereVsBox(const Geometry* sphere, const Geometry* box, Geometry* result) {
    const float r = sphere->Radius();
    const Vector3 centre = V3(sphere->Centre);
    const Vector3 d = centre - V3(box->Centre);
    const Vector3 dm = sphere->Motion - box->Motion;
    const Vector3 d0 = d - dm;
    const float h[3] = {box->HalfExtents.x, box->HalfExtents.y, box->HalfExtents.z};
    // Full face areas by axis. A box with no thickness along one axis keeps area only on that
    // axis, and the zero faces are never used to push the sphere out.
    const float area[3] = {4.0f * h[1] * h[2], 4.0f * h[0] * h[2], 4.0f * h[0] * h[1]};
    Vector3 axis[3];
    float side[3], startDist[3], pen[3], startPen[3];
    int inside = 0;
    for (int i = 0; i < 3; ++i) {
        axis[i] = V3(box->Axis[i]);
        const float start = Dot(d0, axis[i]);
        side[i] = start > 0.0f ? 1.0f : -1.0f;
        startDist[i] = fpu::Abs(start);
        // Measured on the starting side, so it turns negative once the sphere has passed the box's
        // centre. With half size 1 and radius 0.5, a centre now at 1.2 gives pen 0.3, and one at
        // -2 gives 3.5: it is pushed all the way back.
        const float now = side[i] * Dot(d, axis[i]);
        if (now >= h[i] + r) return false;
        if (now <= h[i]) ++inside;
        pen[i] = h[i] + r - now;
        startPen[i] = h[i] + r - startDist[i];
    }
    const bool flat = area[0] * area[1] * area[2] <= 0.0f;

    Vector3 normal{}, point{};
    bool resolved = false;
    if (inside < 3) {
        Vector3 p{0.0f, 0.0f, 0.0f};
        int firstOutside = -1; // first axis the sphere started outside of, with a non-zero face
        bool anyOutside = false;
        for (int i = 0; i < 3; ++i) {
            if (startDist[i] <= h[i]) continue;
            anyOutside = true;
            // pen - r is the way from the sphere's centre to the face plane: with half size 1 and
            // the centre at 1.2 it is -0.2. Summed over the axes it started outside of, p leads to
            // a point on a face, edge or corner.
            p = p + axis[i] * (side[i] * (pen[i] - r));
            if (firstOutside < 0 && area[i] != 0.0f) firstOutside = i;
        }
        if (anyOutside) {
            const Vector3 c = centre + p;
            const Vector3 start = centre - dm;
            const float len2 = fpu::LengthSquare(dm);
            const float along = Dot(c - start, dm);
            // Taken when the path passes closest to c during this tick and not before or after it.
            // A motion too short to give a direction goes to the branches below.
            if (len2 > 1.0e-6f && along > 0.0f && along < len2) {
                const Vector3 q = start + dm * (along / len2);
                const float miss2 = fpu::DistanceSquare(q, c);
                // Squared half length of the path inside a sphere of radius r around c; if nothing
                // is left, the path missed c.
                const float room = r * r - miss2;
                if (room < 1.0e-6f) return false;
                if (flat) {
                    if (firstOutside < 0) return false;
                    normal = axis[firstOutside] * side[firstOutside];
                    result->Depth = -pen[firstOutside];
                } else {
                    Vector3 dir;
                    fpu::Unit(dm, dir);
                    // Steps back from the closest point to where the sphere first touched c. With
                    // radius 1 and a miss of 0.6, room is 0.64, the touch lies 0.8 earlier and the
                    // depth is -0.4.
                    const Vector3 touch = q - dir * bSqrt(room);
                    fpu::Unit(touch - c, normal);
                    result->Depth = bSqrt(miss2) - r;
                }
            } else if (flat) {
                const float p2 = fpu::LengthSquare(p);
                if (p2 >= r * r || firstOutside < 0) return false;
                normal = axis[firstOutside] * side[firstOutside];
                const float pn = Dot(p, normal);
                // The push along the normal that leaves the centre exactly r from c, the larger
                // root of a quadratic. With p = -0.6 along the normal and r = 1, t = -0.6 + 1 =
                // 0.4. The test above, p2 < r * r, keeps the root real.
                const float t = pn + bSqrt(pn * pn - p2 + r * r);
                if (t <= 1.0e-6f) return false;
                result->Depth = -t;
            } else {
                const float len = fpu::Length(p);
                Vector3 u;
                fpu::Unit(p, u);
                // The motion towards c widens the reach and motion away shrinks it: at distance
                // 0.9 with radius 1, moving away by 0.2 is no contact. A centre lying on c has no
                // direction to push along.
                if (len > r + Dot(u, dm) || len <= 1.0e-6f) return false;
                result->Depth = len - r;
                if (len <= 0.0f) return false;
                normal = -u;
            }
            point = c;
            resolved = true;
        }
    }
    if (!resolved) {
        int pick = -1;
        for (int i = 0; i < 3; ++i) {
            if (area[i] == 0.0f) continue;
            // Picks the face the sphere was least sunk into, or farthest clear of, at the start of
            // the tick; the depth then comes from the present position.
            if (pick < 0 || startPen[i] < startPen[pick]) pick = i;
        }
        // A box thin along two axes or more has no face with area, so it gives no contact here.
        if (pick < 0) return false;
        normal = axis[pick] * side[pick];
        result->Depth = -pen[pick];
        point = centre + normal * pen[pick];
    }
    // Also drops a case let through by the widened reach above, where the sphere does not yet
    // touch c.
    if (result->Depth >= 0.0f) return false;
    // The normal points from the box to the sphere here, so it is turned when the box holds the
    // result.
    if (result == sphere) {
        result->PointOnSelf = 0;
    } else {
        normal = -normal;
        result->PointOnSelf = 1;
    }
    SetResult(result, point, normal);
    return true;
}

} // namespace Dynamics::Collision
