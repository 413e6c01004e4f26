// The behaviour classes a physics object's data may name: one prototype per
// concrete class, all here so that the set has one owner. Classes of mechanics
// not built yet come with their behaviours.
#include "physics/behavior.h"
#include "physics/damage/damage_vehicle.h"
#include "physics/performance/dynometer.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "physics/vehicle/draw_vehicle.h"
#include "physics/vehicle/effects.h"
#include "physics/vehicle/rb_tractor.h"
#include "physics/vehicle/rb_vehicle.h"
#include "physics/vehicle/reset_car.h"
#include "physics/vehicle/sound_car.h"
#include "physics/vehicle/spike_strip.h"
#include "sim/sim/sim_system.h"

namespace {
// The chassis and engine register their own names beside their classes.
const BehaviorFactory::Prototype sPrototypes[] = {
    {UCrc32("RigidBody"), &RigidBody::Construct},
    {UCrc32("SimpleRigidBody"), &SimpleRigidBody::Construct},
    {UCrc32("RBVehicle"), &RBVehicle::Construct},
    {UCrc32("RBTractor"), &RBTractor::Construct},
    {UCrc32("RBTrailer"), &RBTrailer::Construct},
    {UCrc32("RBCop"), &RBCop::Construct},
    {UCrc32("RBGhost"), &RBGhost::Construct},
    {UCrc32("EffectsVehicle"), &EffectsVehicle::Construct},
    {UCrc32("EffectsCar"), &EffectsCar::Construct},
    {UCrc32("EffectsPlayer"), &EffectsPlayer::Construct},
    {UCrc32("EffectsSmackable"), &EffectsSmackable::Construct},
    {UCrc32("EffectsFragment"), &EffectsFragment::Construct},
    {UCrc32("DamageVehicle"), &DamageVehicle::Construct},
    {UCrc32("DamageRacer"), &DamageRacer::Construct},
    {UCrc32("DamageCopCar"), &DamageCopCar::Construct},
    {UCrc32("DamagePhysics"), &DamagePhysics::Construct},
    {UCrc32("DrawTraffic"), &DrawTraffic::Construct},
    {UCrc32("DrawNISCar"), &DrawNISCar::Construct},
    {UCrc32("DrawCopCar"), &DrawCopCar::Construct},
    {UCrc32("DrawRaceCar"), &DrawRaceCar::Construct},
    {UCrc32("SoundRacer"), &SoundRacer::Construct},
    {UCrc32("ResetCar"), &ResetCar::Construct},
    {UCrc32("SpikeStrip"), &SpikeStrip::Construct},
    {UCrc32("Dynometer"), &Dynometer::Construct},
};

// The rigid bodies' own simulation subsystem, started with the simulation when its settings list it.
const Sim::SubSystem sRigidBodySystem("RigidBody", &RigidBody::InitRigidBodySystem, &RigidBody::ShutdownRigidBodySystem);
} // namespace
