// The small float and vector helpers, circle constants and units that many
// physics files had each written out the same way, kept once so that those
// files can share a unity batch. Each sums its terms in the order the files
// did: results repeat to the bit.
#pragma once
#include "foundation/math/umath.h"

namespace PhysicsMath {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kMph = 2.23699f; // mph per m/s
// The drag strip's timed distances, m.
constexpr float kQuarterMile = 402.335f;
constexpr float kSixtyFeet = 18.288f;

// NaN gives hi; lo wins when lo > hi.
inline float Clamp(float x, float lo, float hi) { return UMath::Clamp(x, lo, hi); }
inline float Clamp01(float x) { return UMath::Clamp(x, 0.0f, 1.0f); }
// The other clamp some files use: NaN passes through, and lo wins over hi
// only for values below lo.
inline float ClampRange(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline float Dot(const UMath::Vector3& a, const UMath::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline UMath::Vector3 Scaled(const UMath::Vector3& v, float s) { return UMath::Vector3{v.x * s, v.y * s, v.z * s}; }
inline UMath::Vector3 Xyz(const UMath::Vector4& v) { return UMath::Vector3{v.x, v.y, v.z}; }
// Row i of a matrix, its w dropped.
inline UMath::Vector3 Row(const UMath::Matrix4& m, int i) { return UMath::Vector3{m[i].x, m[i].y, m[i].z}; }

} // namespace PhysicsMath
