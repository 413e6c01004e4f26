// Vector helpers and race queries the controls share (this folder only).
#pragma once
#include "foundation/math/umath.h"

#include <cmath>

class AIVehicle;
class GRacerInfo;

namespace AIControl {

inline float Dot(const UMath::Vector3& a, const UMath::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline UMath::Vector3 Cross(const UMath::Vector3& a, const UMath::Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
using UMath::Sub;
// Left as it is when of no length.
inline UMath::Vector3 Unit(const UMath::Vector3& v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : v;
}
inline UMath::Vector3 Flat(const UMath::Vector3& v) { return {v.x, 0.0f, v.z}; }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

constexpr float kTwoPi = 6.28318531f;

// Race type of the current race, -1 without one; drag races are types 16..22.
int RaceType();
inline bool IsDragRaceType(int type) { return type >= 16 && type <= 22; }
// Race mode (1 grip, 2 speed, 3 drag, 4 drift), 0 without a race.
int RaceMode();
GRacerInfo* RacerOf(const AIVehicle* ai);

} // namespace AIControl
