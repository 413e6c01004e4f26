// Overlap tests of oriented boxes and spheres: the face-axis test of two boxes
// (no edge-edge axes), and the contact-finding box, sphere-box and sphere tests.
#include "foundation/math/obb.h"

#include "foundation/math/bmath.h"
#include "foundation/memory/fast_mem.h"

namespace {

using UMath::Vector3;

// Summed as (d.y n.y + d.x n.x) + d.z n.z: the order the results depend on.
float DotYXZ(const Vector3& d, const Vector3& n) { return (d.y * n.y + d.x * n.x) + d.z * n.z; }

// An index other than 0 or 1 reads z, so callers keep the axis within 0 to 2.
float HalfExtent(const OBB* box, int axis) {
    return axis == 0 ? box->mHalfExtents.x : (axis == 1 ? box->mHalfExtents.y : box->mHalfExtents.z);
}

// The order shows in results: BoxAxis replaces a contact only for a strictly larger separation, so
// on a tie the axis tried first wins, and x is tried before z and y.
constexpr int kAxisOrder[3] = {0, 2, 1};

// Face-axis separation of box b from box a along a's axis: > 0 means apart.
float FaceSeparation(const OBB* a, const OBB* b, int axis) {
    const Vector3& n = a->mAxes[axis];
    const Vector3 d = UMath::Sub(a->mPosition, b->mPosition);
    // n must be a unit vector for this to be a distance. Unit boxes 2 apart along x give 2 - 1 - 1
    // = 0, which counts as touching, not apart.
    float s = bAbs(DotYXZ(d, n)) - HalfExtent(a, axis);
    // The scaled axes already contain b's half extents, so the three absolute dots add up to b's
    // reach along n.
    s -= bAbs(UMath::fpu::Dot(n, b->mScaledAxes[0])) + bAbs(UMath::fpu::Dot(n, b->mScaledAxes[1])) +
         bAbs(UMath::fpu::Dot(n, b->mScaledAxes[2]));
    return s;
}

// One axis of BoxVsBox; false when it separates the boxes.
bool BoxAxis(OBB* A, OBB* B, int axis, OBB* result) {
    // A copy, because the sign may be flipped below and A's own axis must stay as it is.
    Vector3 n = A->mAxes[axis];
    const Vector3 d = UMath::Sub(A->mPosition, B->mPosition);
    float p = DotYXZ(d, n);
    // d runs from B to A, so a negative p means n already points towards B. Coincident centres, p
    // = 0, take the other branch and negate the axis.
    if (p < 0.0f) {
        p = -p;
    } else {
        UMath::fpu::Negate(n); // now n points from A towards B
    }
    float s = p - HalfExtent(A, axis);
    // q starts at B's centre and moves by each scaled axis against n, ending at B's point deepest
    // in A. An axis square to n moves nothing. With unit boxes and B at (1.5, 0.2, 0), the x axis
    // gives q = (0.5, 0.2, 0) and s = -0.5.
    Vector3 q = B->mPosition;
    for (int i = 0; i < 3; ++i) {
        const Vector3& e = B->mScaledAxes[i];
        const float t = (n.y * e.y + n.x * e.x) + n.z * e.z;
        s -= bAbs(t);
        if (t > 0.0f) {
            UMath::fpu::Sub(q, e, q);
        } else if (t < 0.0f) {
            UMath::fpu::Add(q, e, q);
        }
    }
    if (s > 0.0f) return false;
    // Overlaps are negative, so the largest s is the shallowest penetration. This works only if
    // the separation started at kNoSeparation.
    if (s > result->mSeparation) {
        result->mSeparation = s;
        result->mCollisionPoint = q;
        // n points from A to B; when B receives the result it is turned, so the normal leads from
        // the receiver to the other box.
        if (result != A) UMath::fpu::Negate(n);
        result->mCollisionNormal = n;
    }
    return true;
}

} // namespace

void OBB::Reset(const UMath::Matrix4& orientation, const UMath::Vector3& position, const UMath::Vector3& halfExtents) {
    mPosition = position;
    mHalfExtents = halfExtents;
    const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    for (int i = 0; i < 3; ++i) {
        const UMath::Vector4& row = orientation[i];
        mAxes[i] = Vector3{row.x, row.y, row.z};
        UMath::fpu::Scale(mAxes[i], e[i], mScaledAxes[i]);
    }
    mSeparation = kNoSeparation;
    mShape = kBox;
}

void OBB::ResetSphere(const UMath::Vector3& centre, float radius) {
    mPosition = centre;
    // The axes keep whatever they held: the sphere tests read just a sphere's position and this
    // first extent.
    mHalfExtents = Vector3{radius, 0.0f, 0.0f};
    mSeparation = kNoSeparation;
    mShape = kSphere;
}

bool OBB::CheckOBBOverlap(OBB* other) {
    if (mShape != kBox || other->mShape != kBox) return CheckOBBOverlapAndFindIntersection(other);
    for (int axis : kAxisOrder)
        if (FaceSeparation(this, other, axis) > 0.0f) return false;
    // A turned box may be separated only along its own axes, so the roles are swapped for a second
    // pass.
    for (int axis : kAxisOrder)
        if (FaceSeparation(other, this, axis) > 0.0f) return false;
    return true;
}

bool OBB::CheckOBBOverlapAndFindIntersection(OBB* other) {
    // BoxVsBox keeps only improvements on the stored value, so a separation from an earlier call
    // would hide the new contact.
    mSeparation = kNoSeparation;
    if (mShape == kBox && other->mShape == kBox) return BoxVsBox(this, other, this);
    // SphereVsBox wants the sphere first, so the arguments are swapped while this volume stays the
    // receiver.
    if (mShape == kBox && other->mShape == kSphere) return SphereVsBox(other, this, this);
    if (mShape == kSphere && other->mShape == kSphere) return SphereVsSphere(this, other, this);
    if (mShape == kSphere && other->mShape == kBox) return SphereVsBox(this, other, this);
    return false;
}

// Direct callers must set result->mSeparation to kNoSeparation first. When a later axis separates
// the boxes, contact data from earlier axes stays written despite the false return.
bool OBB::BoxVsBox(OBB* a, OBB* b, OBB* result) {
    for (int axis : kAxisOrder)
        if (!BoxAxis(a, b, axis, result)) return false;
    for (int axis : kAxisOrder)
        if (!BoxAxis(b, a, axis, result)) return false;
    return true;
}

bool OBB::SphereVsBox(OBB* sphere, OBB* box, OBB* result) {
    const float r = sphere->mHalfExtents.x;
    const Vector3 d = UMath::Sub(sphere->mPosition, box->mPosition);
    // Cleared before any test, so a miss also loses the previous contact point.
    result->mCollisionPoint = Vector3{0.0f, 0.0f, 0.0f};
    float proj[3];
    float absProj[3];
    float gap[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float h = HalfExtent(box, i);
        proj[i] = DotYXZ(d, box->mAxes[i]);
        absProj[i] = bAbs(proj[i]);
        // Touching exactly, at a distance of h + r, is not an overlap here, unlike for two boxes.
        if (absProj[i] >= h + r) return false;
        gap[i] = absProj[i] - (h + r);
        if (!(absProj[i] < h)) inside = false;
    }
    if (inside) {
        // With the centre inside, the face with the largest gap is the nearest way out. Half
        // extents 3, 1, 1 and radius 0.5 at the centre give gaps -3.5, -1.5, -1.5; the strict
        // comparison picks axis 1.
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if (gap[i] > gap[best]) best = i;
        const float sigma = proj[best] > 0.0f ? -1.0f : 1.0f;
        result->mSeparation = gap[best];
        UMath::fpu::Scale(box->mAxes[best], sigma, result->mCollisionNormal);
        // r + gap is |proj| - h, so the point lies on the chosen face. In that example the factor
        // is 0.5 - 1.5 = -1, giving (0, -1, 0).
        UMath::fpu::ScaleAdd(box->mAxes[best], sigma * (r + gap[best]), sphere->mPosition, result->mCollisionPoint);
    } else {
        // offset leads from the sphere's centre to the nearest point of the box, adding only axes
        // on which the centre is outside. A centre at (1.3, 1.4, 0) beside a unit box gives (-0.3,
        // -0.4, 0), length 0.5 and contact (1, 1, 0).
        Vector3 offset{0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            const float h = HalfExtent(box, i);
            if (absProj[i] >= h) {
                const float sigma = proj[i] > 0.0f ? -1.0f : 1.0f;
                UMath::fpu::ScaleAdd(box->mAxes[i], sigma * (absProj[i] - h), offset, offset);
            }
        }
        const float len = UMath::fpu::Length(offset);
        if (len > r || len == 0.0f) return false;
        result->mSeparation = len - r;
        UMath::fpu::Unit(offset, result->mCollisionNormal);
        UMath::fpu::Add(offset, sphere->mPosition, result->mCollisionPoint);
    }
    // Up to here the normal points from sphere to box; it is turned when the box receives.
    if (result != sphere) UMath::fpu::Negate(result->mCollisionNormal);
    return true;
}

bool OBB::SphereVsSphere(OBB* a, OBB* b, OBB* result) {
    const float ra = a->mHalfExtents.x;
    const float rb = b->mHalfExtents.x;
    const Vector3 d = UMath::Sub(a->mPosition, b->mPosition);
    const float len = UMath::fpu::Length(d);
    // Coincident centres give no direction and would divide by zero, so a fixed vertical one is
    // used.
    if (len == 0.0f) {
        result->mCollisionNormal = Vector3{0.0f, -1.0f, 0.0f};
        result->mCollisionPoint = Vector3{a->mPosition.x, a->mPosition.y + ra, a->mPosition.z};
        result->mSeparation = -ra;
    } else if (len < ra + rb) {
        result->mCollisionNormal = Vector3{d.x / len, d.y / len, d.z / len};
        result->mSeparation = len - (ra + rb);
        // rb plus the separation equals len - ra, so the point lies on a's surface. Unit spheres
        // 1.5 apart give 1 - 0.5 = 0.5 from b's centre, which is 1 from a's.
        UMath::fpu::ScaleAdd(result->mCollisionNormal, rb + result->mSeparation, b->mPosition, result->mCollisionPoint);
    } else {
        return false;
    }
    // d runs from b to a, so the normal already suits b as receiver and is turned for a.
    if (result == a) UMath::fpu::Negate(result->mCollisionNormal);
    return true;
}

void* OBB::operator new(size_t size) { return gFastMem.Alloc(static_cast<unsigned>(size), "OBB"); }
void OBB::operator delete(void* p, size_t size) { gFastMem.Free(p, static_cast<unsigned>(size), "OBB"); }
