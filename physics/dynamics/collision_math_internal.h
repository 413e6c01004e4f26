// The vector sums the collision tests and the collision response share inside
// this folder, term for term as the vector library computes them (the same
// results to the bit), inline because every contact pass makes many.
#pragma once
#include "foundation/math/umath.h"

namespace Dynamics::Collision::CollisionMath {

using UMath::Vector3;

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(const Vector3& a) { return Vector3{-a.x, -a.y, -a.z}; }
inline Vector3 operator*(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace Dynamics::Collision::CollisionMath
