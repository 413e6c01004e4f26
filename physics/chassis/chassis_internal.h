// What the chassis files share inside this folder: unit constants, the
// interface lookup on a behaviour's owner, the vector sums and the speed
// bands of a keyed vehicle array. One copy each, so the files that use them
// can share a unity batch.
#pragma once
#include "physics/chassis/steering.h"
#include "physics/interface_lookup.h"
#include "physics/physics_math.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib.h"

#include <algorithm>

namespace ChassisInternal {

using PhysicsMath::kTwoPi;
constexpr float kInch = 0.0254f;
constexpr float kLbPerIn = 175.127f; // lb/in and lb s/in to N/m and N s/m
constexpr float kRadToDeg = 57.29578f;
constexpr Attrib::Key kTableDataClass = 0xE1800567u;
constexpr float kRollStopsThreshold = 0.2f; // ground normal . up below which a wheel carries nothing

using InterfaceLookup::Find;

inline float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// The steering models' own clamp and sign: a NaN input stays NaN, and zero
// counts as negative.
inline float SteerClamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
inline float SteerSign(float x) { return x > 0.0f ? 1.0f : -1.0f; }

using UMath::Vector3;
inline Vector3 VAdd(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 VSub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 VScale(const Vector3& a, float k) { return Vector3{a.x * k, a.y * k, a.z * k}; }

// Element 0 (the first speed band) of a keyed array; 0 when absent.
inline Attrib::Gen::AxlePair FirstPair(const Attrib::Gen::vehicle& v, Attrib::Key key) {
    const Attrib::Attribute a = v.Get(key);
    return a.GetLength() > 0 ? a.Get<Attrib::Gen::AxlePair>(0) : Attrib::Gen::AxlePair{0.0f, 0.0f};
}

// A keyed axle-pair array by 20 mph speed band; zeros when missing.
inline Attrib::Gen::AxlePair BandPair(const Attrib::Gen::vehicle& v, Attrib::Key key, float rired) {
    const Attrib::Attribute a = v.Get(key);
    const unsigned n = a.GetLength();
    if (n == 0) return {0.0f, 0.0f};
    return a.Get<Attrib::Gen::AxlePair>(unsigned(SteeringRiredBand(rired, int(n))));
}

} // namespace ChassisInternal
