// The physics-object base and its collector family.
#include "physics/physics_object.h"

#include "sim/sim/garbage.h"

namespace {
const Sim::Internal::GarbageFamilyRegistration<PhysicsObject, 160> sFamily(Sim::Internal::kGarbagePhysicsObjects);
}

PhysicsObject::PhysicsObject(unsigned interfaces) : Sim::Object(interfaces + 1), ISimable(this) {}

PhysicsObject::~PhysicsObject() {}

void PhysicsObject::Kill() { ReleaseGC(); }
