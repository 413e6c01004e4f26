// The few vector sums the AI's files work in, written out in float as each of
// them did, so that every file computes them bit for bit alike.
#pragma once

#include "foundation/math/umath.h"

#include <cmath>

namespace AIVector {

constexpr float kPi = 3.14159265358979f;

inline float Dot(const UMath::Vector3& a, const UMath::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline UMath::Vector3 Cross(const UMath::Vector3& a, const UMath::Vector3& b) {
    return UMath::Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const UMath::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace AIVector
