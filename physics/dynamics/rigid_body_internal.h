// Inside the rigid-body files: the list of active bodies in the order they
// were made (activation appends), their grid entries and collision records.
#pragma once
#include "physics/dynamics/rigid_body_math.h"
#include "physics/rigid_body.h"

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
