// What many physics files share inside this folder: the circle constants, the AI mechanic's key, the
// float clamps and dot product their ticks use, and the three ways they ask a
// COM object for an interface (each kept apart: a simable is also an IUnknown,
// and one overload set would quietly send a simable through the other path).
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "sim/iface/simable.h"

namespace PhysicsInternal {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
// The AI mechanic as the data prints its key.
constexpr u32 kMechanicAI = 0x4F8F901Cu;
constexpr float kMph = 2.23699f; // mph per m/s
// The drag strip's timed distances, m.
constexpr float kQuarterMile = 402.335f;
constexpr float kSixtyFeet = 18.288f;

// NaN gives lo; lo wins when lo > hi.
inline float Clamp(float x, float lo, float hi) { return UMath::Clamp(x, lo, hi); }
inline float Clamp01(float x) { return UMath::Clamp(x, 0.0f, 1.0f); }
// The other clamp some files use: NaN passes through, and lo wins over hi
// only for values below lo.
inline float ClampRange(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Summed x, y, z in that order: results must repeat bit for bit.
inline float Dot(const UMath::Vector3& a, const UMath::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline UMath::Vector3 Xyz(const UMath::Vector4& v) { return UMath::Vector3{v.x, v.y, v.z}; }
// Row i of a matrix, its w dropped.
inline UMath::Vector3 Row(const UMath::Matrix4& m, int i) { return UMath::Vector3{m[i].x, m[i].y, m[i].z}; }
inline UMath::Vector3 Scaled(const UMath::Vector3& v, float s) { return UMath::Vector3{v.x * s, v.y * s, v.z * s}; }

// Through the interface's QueryInterface; null for a null holder.
template <class I>
I* Find(const UCOM::IUnknown* from) {
    I* out = nullptr;
    if (from != nullptr) from->QueryInterface(&out);
    return out;
}

// Straight from the owner's COM object; null without an owner.
template <class I>
I* OwnerInterface(const ISimable* owner) {
    if (owner == nullptr) return nullptr;
    return static_cast<I*>(owner->GetCOMObject()->_FindInterface(&I::_IIDName));
}

// Straight from the object's table; null for a null object.
template <class I>
I* ObjectInterface(const UCOM::Object* object) {
    return object != nullptr ? static_cast<I*>(object->_FindInterface(&I::_IIDName)) : nullptr;
}

} // namespace PhysicsInternal
