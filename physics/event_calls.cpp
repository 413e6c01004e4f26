// What the simulation core's events ask of physics: a part of a model's
// collision geometry by name, an object's articulation let go, and a
// fragment joined to the object it broke off.
#include "physics/collision_bounds.h"
#include "physics/dynamics/articulation.h"
#include "physics/rigid_body.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/simable.h"

namespace {

// Joint flags of a broken-off fragment's hinge.
constexpr unsigned kFragmentJointFlags = 2;

const CollisionGeometry::Bounds* FindGeometryPart(const CollisionGeometry::Bounds* geometry, u32 part) {
    const CollisionGeometry::Collection* collection = geometry != nullptr ? geometry->mCollection.Get() : nullptr;
    return collection != nullptr ? collection->GetChild(geometry, UCrc32(part)) : nullptr;
}

void ReleaseArticulation(ISimable* object) {
    if (IDynamicsEntity* entity = UCOM::QueryInterface<IDynamicsEntity>(object))
        Dynamics::Articulation::Release(static_cast<Dynamics::IEntity*>(entity));
}

bool CreateSimableJoint(ISimable* a, u32 nameA, ISimable* b, u32 nameB) {
    CollisionGeometry::IBoundable* first = UCOM::QueryInterface<CollisionGeometry::IBoundable>(a);
    CollisionGeometry::IBoundable* second = UCOM::QueryInterface<CollisionGeometry::IBoundable>(b);
    if (first == nullptr || second == nullptr) return false;
    return CollisionGeometry::CreateJoint(first, UCrc32(nameA), second, UCrc32(nameB), nullptr, nullptr,
                                          kFragmentJointFlags);
}

const bool sEventCallsInstalled = [] {
    Sim::gPhysicsCalls.mFindGeometryPart = &FindGeometryPart;
    Sim::gPhysicsCalls.mReleaseArticulation = &ReleaseArticulation;
    Sim::gPhysicsCalls.mCreateJoint = &CreateSimableJoint;
    return true;
}();

} // namespace
