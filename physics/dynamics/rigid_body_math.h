// The rigid-body step's small vector helpers, term for term as the vector
// library computes them; the car body's collision reaction uses the same ones.
#pragma once
#include "foundation/math/umath.h"

namespace RigidBodyMath {

using UMath::Matrix4;
using UMath::Vector3;

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }
inline Vector3 operator-(const Vector3& a) { return Vector3{-a.x, -a.y, -a.z}; }
inline float Dot(const Vector3& a, const Vector3& b) { return UMath::fpu::Dot(a, b); }
inline Vector3 Mul(const Vector3& a, const Vector3& b) { return Vector3{a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    Vector3 out;
    UMath::fpu::Cross(a, b, out);
    return out;
}
inline Vector3 Rotate(const Vector3& v, const Matrix4& m) {
    Vector3 out;
    UMath::fpu::Rotate(v, m, out);
    return out;
}
// Through the reciprocal square root: 0 at a squared length of at most 5e-11.
inline float Length(const Vector3& v) {
    const float square = UMath::fpu::LengthSquare(v);
    return square * UMath::fpu::InvSqrt(square);
}
// A principal component too small to divide by blocks rotation about its axis.
inline float InverseComponent(float i) { return i > 0.000001f ? 1.0f / i : i; }

} // namespace RigidBodyMath
