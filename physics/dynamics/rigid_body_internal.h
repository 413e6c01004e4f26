// Inside the rigid-body files: small vector helpers and the list of active
// bodies in the order they were made (activation appends).
#pragma once
#include "physics/rigid_body.h"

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

namespace RigidBodyInternal {

extern RigidBody* gActive[RigidBody::kMaxBodies];
extern unsigned gActiveCount;
void Link(RigidBody* body);
void Unlink(RigidBody* body);

// Grid entries live in a static array of 64, one per slot.
SAP::Grid<RigidBody>* AddGrid(unsigned slot, RigidBody* body, const UMath::Vector3& position, float radius);
void RemoveGrid(SAP::Grid<RigidBody>* entry); // null is ignored

// The owner's handle as collision records carry it; null without an owner.
HSIMABLE OwnerHandle(const RigidBody& body);
// The surface collection of a key, as records carry it.
const Attrib::Collection* SurfaceCollection(UCrc32 key);
// The friction factor of a surface (the wall or the ground one); 1 for a
// surface whose collection has no layout to read it from.
float WallFrictionFactor(UCrc32 surface);
float GroundFrictionFactor(UCrc32 surface);
// Fills one side of a record from a primitive and its geometry.
void FillPrimitive(Sim::Collision::Info::Primitive& out, const RigidBody::Primitive& primitive,
                   const RigidBody::State& state, const Dynamics::Collision::Geometry& geometry);

} // namespace RigidBodyInternal
