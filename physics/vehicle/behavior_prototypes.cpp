// The behaviour classes a physics object's data may name: one prototype per
// concrete class, all here so that the set has one owner. Classes of mechanics
// not built yet come with their behaviours.
#include "physics/behavior.h"
#include "physics/damage/damage_vehicle.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "physics/vehicle/rb_tractor.h"
#include "physics/vehicle/rb_vehicle.h"

namespace {
const BehaviorFactory::Prototype sPrototypes[] = {
    {UCrc32("RigidBody"), &RigidBody::Construct},
    {UCrc32("SimpleRigidBody"), &SimpleRigidBody::Construct},
    {UCrc32("RBVehicle"), &RBVehicle::Construct},
    {UCrc32("RBTrailer"), &RBTrailer::Construct},
    {UCrc32("RBCop"), &RBCop::Construct},
    {UCrc32("RBGhost"), &RBGhost::Construct},
    {UCrc32("RBTractor"), &RBTractor::Construct},
    {UCrc32("DamageVehicle"), &DamageVehicle::Construct},
    {UCrc32("DamageRacer"), &DamageRacer::Construct},
    {UCrc32("DamageCopCar"), &DamageCopCar::Construct},
    {UCrc32("DamagePhysics"), &DamagePhysics::Construct},
};
} // namespace
