// Base vectors, matrices, quaternions, bounding boxes and plane geometry.
#include "foundation/math/bvector.h"

#include "foundation/math/bmath.h"
#include "foundation/math/umath.h"
#include "platform/mtx.h"

#include <cstring>

float bLength(const bVector2* a) { return bSqrt(a->x * a->x + a->y * a->y); }
float bLength(const bVector3* a) { return bSqrt(a->x * a->x + a->y * a->y + a->z * a->z); }

float bDistBetween(const bVector2* a, const bVector2* b) {
    const float dx = a->x - b->x;
    const float dy = a->y - b->y;
    return bSqrt(dx * dx + dy * dy);
}

float bDistBetween(const bVector3* a, const bVector3* b) {
    const float dx = a->x - b->x;
    const float dy = a->y - b->y;
    const float dz = a->z - b->z;
    return bSqrt(dx * dx + dy * dy + dz * dz);
}

// Needs no square root but never falls below the true distance: offsets 3 and 4 give 7, not 5.
float bFastDistBetween(const bVector2* a, const bVector2* b) { return bAbs(a->x - b->x) + bAbs(a->y - b->y); }

// The limit is inclusive, so eps = 0 accepts exactly equal components. Each axis is tested alone,
// which makes the tolerance a box and not a circle.
bool bEqual(const bVector2* a, const bVector2* b, float eps) {
    return bAbs(a->x - b->x) <= eps && bAbs(a->y - b->y) <= eps;
}

bool bEqual(const bVector3* a, const bVector3* b, float eps) {
    return bAbs(a->x - b->x) <= eps && bAbs(a->y - b->y) <= eps && bAbs(a->z - b->z) <= eps;
}

bool bEqual(const bVector4* a, const bVector4* b, float eps) {
    return bAbs(a->x - b->x) <= eps && bAbs(a->y - b->y) <= eps && bAbs(a->z - b->z) <= eps &&
           bAbs(a->w - b->w) <= eps;
}

void bNormalize(bVector2* out, const bVector2* in) {
    const float len = bLength(in);
    // An exact comparison is enough because bSqrt returns 0 for tiny squares; a vector such as
    // (1e-6, 0) takes the fallback too.
    if (len == 0.0f) {
        *out = bVector2(1.0f, 0.0f);
        return;
    }
    *out = bVector2(in->x / len, in->y / len);
}

void bNormalize(bVector3* out, const bVector3* in) {
    const float len = bLength(in);
    if (len == 0.0f) {
        *out = bVector3(1.0f, 0.0f, 0.0f);
        return;
    }
    bScale(out, in, 1.0f / len);
}

void bNormalize(bVector3* out, const bVector3* in, float len) {
    const float current = bLength(in);
    if (current == 0.0f) {
        *out = bVector3(len, 0.0f, 0.0f);
        return;
    }
    // For (0, 3, 4) and len = 10 the ratio is 5 / 10, so the scale is 2 and the result (0, 6, 8).
    // A negative len reverses the direction.
    bScale(out, in, 1.0f / (current / len));
}

void bNormalize(bVector4* out, const bVector4* in) {
    const float len = bSqrt(bDot(in, in));
    if (len == 0.0f) {
        out->x = 1.0f;
        out->y = 0.0f;
        out->z = 0.0f;
        return;
    }
    // w counts towards the length, yet out->w keeps its old value here and in the fallback, so a
    // caller that reads it must set it.
    const float inv = 1.0f / len;
    const float x = in->x * inv;
    const float y = in->y * inv;
    const float z = in->z * inv;
    out->x = x;
    out->y = y;
    out->z = z;
}

void bMulMatrix(bMatrix4* out, const bMatrix4* a, const bMatrix4* b) {
    // The arguments are swapped on purpose: with row vectors, p x (b x a) equals (p x b) x a, so b
    // acts first. Passing a first would reverse the order of the transforms.
    PSMTX44Concat(b->Rows(), a->Rows(), out->Rows());
}

void bMulMatrix(bVector4* out, const bMatrix4* m, const bVector4* v) {
    const bMatrix4& r = *m;
    const float x = v->x, y = v->y, z = v->z, w = v->w;
    *out = bVector4(x * r.v0.x + y * r.v1.x + z * r.v2.x + w * r.v3.x, x * r.v0.y + y * r.v1.y + z * r.v2.y + w * r.v3.y,
                    x * r.v0.z + y * r.v1.z + z * r.v2.z + w * r.v3.z, x * r.v0.w + y * r.v1.w + z * r.v2.w + w * r.v3.w);
}

void bMulMatrix(bVector3* out, const bMatrix4* m, const bVector3* v) {
    const bMatrix4& r = *m;
    // Reading v into locals first lets out be the same vector. The input w is taken as 1 and the
    // resulting w is dropped without a divide, so a projection needs the bVector4 form.
    const float x = v->x, y = v->y, z = v->z;
    *out = bVector3(x * r.v0.x + y * r.v1.x + z * r.v2.x + r.v3.x, x * r.v0.y + y * r.v1.y + z * r.v2.y + r.v3.y,
                    x * r.v0.z + y * r.v1.z + z * r.v2.z + r.v3.z);
}

// Leaves out row 3, so directions turn and scale with the matrix but do not move with its
// translation.
void bRotateVector(bVector3* out, const bMatrix4* m, const bVector3* v) {
    const bMatrix4& r = *m;
    const float x = v->x, y = v->y, z = v->z;
    *out = bVector3(x * r.v0.x + y * r.v1.x + z * r.v2.x, x * r.v0.y + y * r.v1.y + z * r.v2.y,
                    x * r.v0.z + y * r.v1.z + z * r.v2.z);
}

void bTransposeMatrix(bMatrix4* out, const bMatrix4* in) { PSMTX44Transpose(in->Rows(), out->Rows()); }

void bInvertMatrix(bMatrix4* out, const bMatrix4* in) { C_MTX44Inverse(in->Rows(), out->Rows()); }

void bCopy(bMatrix4* out, const bMatrix4* in) { *out = *in; }

void bCopy(bMatrix4* out, const bMatrix4* rot, const bVector3* pos) {
    out->v0 = rot->v0;
    out->v1 = rot->v1;
    out->v2 = rot->v2;
    // Replaces the whole row, so any translation held in rot is ignored; the w values of rows 0 to
    // 2 are taken from rot as they are.
    out->v3 = bVector4(pos->x, pos->y, pos->z, 1.0f);
}

void bIdentity(bMatrix4* out) {
    out->v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
    out->v1 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    out->v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    out->v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

void bezier_basis(bMatrix4* out, bMatrix4* points) {
    static const float kBasis[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
    // Each row of points is one control point. With x values 0, 1, 2, 3 the x column of out
    // becomes 0, 0, 3, 0, which is x(t) = 3t.
    PSMTX44Concat(kBasis, points->Rows(), out->Rows());
}

void bQuaternion::GetMatrix(bMatrix4& m) const {
    // Expects a unit quaternion, since nothing here divides by its length. For z = w = 0.7071, z *
    // z2 and w * z2 are both 1, so row 0 becomes (0, 1, 0): the x axis turns to the y axis.
    const float x2 = x + x, y2 = y + y, z2 = z + z;
    m.v0 = bVector4(1.0f - y * y2 - z * z2, x * y2 + w * z2, x * z2 - w * y2, 0.0f);
    m.v1 = bVector4(x * y2 - w * z2, 1.0f - x * x2 - z * z2, y * z2 + w * x2, 0.0f);
    m.v2 = bVector4(x * z2 + w * y2, y * z2 - w * x2, 1.0f - x * x2 - y * y2, 0.0f);
    m.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

// The simulation maths' routine does the work: both matrices are four rows of
// four floats, and both quaternions x, y, z, w.
void bMatrixToQuaternion(bQuaternion& q, const bMatrix4& m) {
    UMath::Matrix4 rows;
    std::memcpy(&rows, &m, sizeof rows);
    UMath::Vector4 r;
    UMath::fpu::Matrix4ToQuaternion(rows, r);
    q = bQuaternion(r.x, r.y, r.z, r.w);
}

bBoundBox3D::bBoundBox3D() { bInitializeBoundingBox(&mMin, &mMax); }

// The corners start inverted, min at the largest float and max at the lowest, so the first point
// added sets both. Until then min exceeds max, and code that reads the size or centre must allow
// for that.
void bInitializeBoundingBox(bVector3* min, bVector3* max) {
    *min = bVector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    *max = bVector3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
}

void bInitializeBoundingBox(bVector3* min, bVector3* max, const bVector3* p) {
    *min = *p;
    *max = *p;
}

void bExpandBoundingBox(bVector3* min, bVector3* max, const bVector3* p) {
    // A point is merged as a box whose two corners coincide.
    bExpandBoundingBox(min, max, p, p);
}

void bExpandBoundingBox(bVector3* min, bVector3* max, const bVector3* p, float r) {
    const bVector3 lo(p->x - r, p->y - r, p->z - r);
    const bVector3 hi(p->x + r, p->y + r, p->z + r);
    bExpandBoundingBox(min, max, &lo, &hi);
}

void bExpandBoundingBox(bVector3* min, bVector3* max, const bVector3* bmin, const bVector3* bmax) {
    *min = bVector3(bMin(min->x, bmin->x), bMin(min->y, bmin->y), bMin(min->z, bmin->z));
    *max = bVector3(bMax(max->x, bmax->x), bMax(max->y, bmax->y), bMax(max->z, bmax->z));
}

// The bounds are inclusive and eps widens the box on every side; a negative eps shrinks it. With
// eps = 0 a point on the edge is inside, unlike the strict overlap tests.
bool bBoundingBoxIsInside(const bVector2* min, const bVector2* max, const bVector2* p, float eps) {
    return p->x >= min->x - eps && p->x <= max->x + eps && p->y >= min->y - eps && p->y <= max->y + eps;
}

bool bBoundingBoxIsInside(const bVector3* min, const bVector3* max, const bVector3* p, float eps) {
    return p->x >= min->x - eps && p->x <= max->x + eps && p->y >= min->y - eps && p->y <= max->y + eps &&
           p->z >= min->z - eps && p->z <= max->z + eps;
}

bool bBoundingBoxOverlapping(const bVector2* minA, const bVector2* maxA, const bVector2* minB, const bVector2* maxB) {
    // The intervals must cross on both axes. The strict comparisons keep [0, 1] and [1, 2] apart,
    // while [0.99, 2] does overlap [0, 1].
    return minB->x < maxA->x && maxB->x > minA->x && minB->y < maxA->y && maxB->y > minA->y;
}

bool bBoundingBoxOverlapping(const bVector3* minA, const bVector3* maxA, const bVector3* minB, const bVector3* maxB) {
    return minB->x < maxA->x && maxB->x > minA->x && minB->y < maxA->y && maxB->y > minA->y && minB->z < maxA->z &&
           maxB->z > minA->z;
}

float bDistToLine(const bVector2* p, const bVector2* a, const bVector2* b) {
    bVector2 d;
    bVector2 r;
    bSub(&d, b, a);
    bSub(&r, p, a);
    // Must be taken before d is normalised in place, as the end test below compares t with the
    // original length.
    const float len = bLength(&d);
    bNormalize(&d, &d);
    // t is the distance along the segment and h the signed distance across it. For p = (7, 4), a =
    // (0, 0), b = (4, 0), t = 7 and h = -4; t passes len by 3, so the result is 5. If a equals b,
    // d falls back to (1, 0) and len is 0, which still yields the distance to a.
    const float t = bDot(&d, &r);
    const float h = d.y * r.x - d.x * r.y;
    if (t < 0.0f) return bSqrt(t * t + h * h);
    if (t > len) return bSqrt((t - len) * (t - len) + h * h);
    return bAbs(h);
}

float bDistToLine(const bVector3* p, const bVector3* a, const bVector3* b) {
    bVector3 ab;
    bVector3 pa;
    bVector3 c;
    bSub(&ab, b, a);
    bSub(&pa, a, p);
    // The cross product's length is the area of a parallelogram on ab, so dividing by the base
    // leaves its height, the distance to the line. The direction of pa does not matter.
    bCross(&c, &ab, &pa);
    return bLength(&c) / bLength(&ab);
}

namespace {

template <class Vertex>
bool PointInPoly(const bVector2* p, const Vertex* poly, int n) {
    bool inside = false;
    if (n <= 0) return false;
    // j trails i by one and starts at the last vertex, which supplies the closing edge.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const float yi = poly[i].y;
        const float yj = poly[j].y;
        // An edge owns its lower end but not its upper one, so a vertex passed at p's height is
        // not counted twice. Horizontal edges fail both halves, which keeps yj - yi from being
        // zero in the division.
        if ((p->y >= yi && p->y < yj) || (p->y >= yj && p->y < yi)) {
            const float x = poly[i].x + (p->y - yi) * (poly[j].x - poly[i].x) / (yj - yi);
            // Counts crossings strictly to the right of p. In a square from 0 to 4, a point at x =
            // 0, y = 2 is inside and one at x = 4, y = 2 is outside.
            if (p->x < x) inside = !inside;
        }
    }
    return inside;
}

} // namespace

bool bIsPointInPoly(const bVector2* p, const bVector2* poly, int n) { return PointInPoly(p, poly, n); }
bool bIsPointInPoly(const bVector2* p, const bVector3* poly, int n) { return PointInPoly(p, poly, n); }
