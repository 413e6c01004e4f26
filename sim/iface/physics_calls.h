// The calls the simulation core makes into vehicle physics: the rigid-body
// tick and drafting, and the body tables physics owns. Installed by physics
// from statics in its files; an entry left empty is skipped (a count reads 0,
// a body null).
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"

class IRigidBody;
class ISimable;
namespace CollisionGeometry {
struct Bounds;
}

namespace Sim {

struct PhysicsCalls {
    void (*mUpdateSimpleRigidBodies)(float step) = nullptr; // SimpleRigidBody::Update
    void (*mPushRigidBodies)() = nullptr;                   // RigidBody::PushSP
    void (*mUpdateRigidBodies)(float step) = nullptr;       // RigidBody::Update
    void (*mPopRigidBodies)() = nullptr;                    // RigidBody::PopSP
    void (*mUpdateDrafters)(float step) = nullptr;          // UpdateDrafters

    // The body tables: complex bodies (cars, large objects, at most 64) and
    // simple ones (props, fragments, at most 96). Get is null past the table
    // or for a free entry.
    unsigned (*mCountRigidBodies)() = nullptr;                  // RigidBody::mCount
    IRigidBody* (*mGetRigidBody)(unsigned index) = nullptr;     // RigidBody::Get
    unsigned (*mCountSimpleRigidBodies)() = nullptr;            // SimpleRigidBody::mCount
    IRigidBody* (*mGetSimpleRigidBody)(unsigned index) = nullptr; // SimpleRigidBody::Get
    // CollisionGeometry::Collection::GetChild of a model's geometry node by a
    // part name; null when the node has no such child.
    const CollisionGeometry::Bounds* (*mFindGeometryPart)(const CollisionGeometry::Bounds* geometry,
                                                          u32 partName) = nullptr;
    // Dynamics::Articulation::Release of the object's dynamics entity; nothing
    // without one.
    void (*mReleaseArticulation)(ISimable* object) = nullptr;
    // CollisionGeometry::CreateJoint between the two objects' boundables at
    // the joint nodes named so (flags 2, no points); false when either has
    // no boundable or the joint cannot be made.
    bool (*mCreateJoint)(ISimable* a, u32 nameA, ISimable* b, u32 nameB) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit PhysicsCalls gPhysicsCalls;

} // namespace Sim
