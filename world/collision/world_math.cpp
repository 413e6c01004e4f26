// World maths: the formulas as the queries rely on them, exact zero tests included.
#include "world/collision/world_math.h"

#include <cmath>

using namespace UMath;

bool PtsEqual(const Vector3& a, const Vector3& b, float tolerance) {
    // The comparison is strict, so a tolerance of 0 rejects even identical points.
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

float WWorldMath::GetPlaneY(const Vector3& n, const Vector3& p0, const Vector3& q) {
    // Only an exact zero is caught; a tiny n.y still divides and can give a huge height.
    if (n.y == 0.0f) return p0.y;
    return p0.y - (n.x * (q.x - p0.x) + n.z * (q.z - p0.z)) / n.y;
}

bool WWorldMath::SegmentIntersect(const Vector4& a0, const Vector4& a1, const Vector4& b0, const Vector4& b1,
                                  Vector4* out) {
    const float dax = a1.x - a0.x, daz = a1.z - a0.z;
    const float dbx = b1.x - b0.x, dbz = b1.z - b0.z;
    const float det = dax * dbz - daz * dbx;
    if (det == 0.0f) return false;
    const float tNum = dbx * (a0.z - b0.z) - dbz * (a0.x - b0.x);
    const float uNum = dax * (a0.z - b0.z) - daz * (a0.x - b0.x);
    // The numerators are t and u times det, so they are compared with det in its own sign, before
    // any division. Segments (0,0)-(2,0) and (1,-1)-(1,1) in x, z give det 4 and both numerators
    // 2, so t is 0.5.
    auto passes = [det](float n) { return (n >= -0.0001f && n <= det) || (n <= 0.0001f && n >= det); };
    if (!passes(tNum) || !passes(uNum)) return false;
    if (out != nullptr) {
        // The slack lets t fall slightly below 0, putting the crossing just before a0.
        const float t = tNum / det;
        *out = Vector4{a0.x + t * dax, a0.y + t * (a1.y - a0.y), a0.z + t * daz, 1.0f};
    }
    return true;
}

void WWorldMath::NearestPointLine2D3(const Vector3& p, const Vector3& a, const Vector3& b, Vector3& out) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    // Points under about 0.001 apart in x and z count as one, and the result is then a.
    const float t = len2 > 0.000001f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.0f;
    out = Vector3{a.x + t * dx, 0.0f, a.z + t * dz};
}

bool WWorldMath::IntersectSegPlane(const Vector3& s0, const Vector3& s1, const Vector3& planePoint, const Vector3& n,
                                   Vector3& out, float& t) {
    Vector3 d, toPlane;
    fpu::Sub(s1, s0, d);
    const float den = fpu::Dot(n, d);
    if (den == 0.0f) return false;
    fpu::Sub(planePoint, s0, toPlane);
    // The normal's length cancels, so n need not be unit. From y 4 to -4 against a plane at y 1, t
    // is -3 / -8 = 0.375.
    t = fpu::Dot(n, toPlane) / den;
    fpu::ScaleAdd(d, t, s0, out);
    return t >= 0.0f && t <= 1.0f;
}

bool WWorldMath::MakeSegSpaceMatrix(const Vector3& a, const Vector3& b, Matrix4& m) {
    if (PtsEqual(a, b, 0.0001f)) return false;
    Vector3 y;
    fpu::Sub(a, b, y);
    fpu::Unit(y, y);
    // The helper axis must not run nearly along y, or the cross product below would vanish.
    Vector3 x = std::fabs(y.y) > 0.707f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 1.0f, 0.0f};
    Vector3 z;
    fpu::Cross(x, y, z);
    fpu::Unit(z, z); // a zero length stays zero
    // Replaces the helper with an axis perpendicular to both y and z.
    fpu::Cross(y, z, x);
    m.v0 = Vector4{x.x, x.y, x.z, 0.0f};
    m.v1 = Vector4{y.x, y.y, y.z, 0.0f};
    m.v2 = Vector4{z.x, z.y, z.z, 0.0f};
    m.v3 = Vector4{a.x, a.y, a.z, 1.0f};
    return true;
}
