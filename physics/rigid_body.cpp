// The body tables and the rigid-body tick as the simulation's rigid-body task calls it.
#include "physics/rigid_body.h"

#include "sim/iface/physics_calls.h"

constinit unsigned RigidBody::mCount = 0;
constinit IRigidBody* RigidBody::mMaps[RigidBody::kMaxBodies] = {};
constinit unsigned SimpleRigidBody::mCount = 0;
constinit IRigidBody* SimpleRigidBody::mMaps[SimpleRigidBody::kMaxBodies] = {};

void RigidBody::PushSP() {}
void RigidBody::Update(float) {}
void RigidBody::PopSP() {}

void SimpleRigidBody::Update(float) {}

namespace {
const bool sInstalled = [] {
    Sim::PhysicsCalls& c = Sim::gPhysicsCalls;
    c.mUpdateSimpleRigidBodies = &SimpleRigidBody::Update;
    c.mPushRigidBodies = &RigidBody::PushSP;
    c.mUpdateRigidBodies = &RigidBody::Update;
    c.mPopRigidBodies = &RigidBody::PopSP;
    c.mCountRigidBodies = [] { return RigidBody::mCount; };
    c.mGetRigidBody = &RigidBody::Get;
    c.mCountSimpleRigidBodies = [] { return SimpleRigidBody::mCount; };
    c.mGetSimpleRigidBody = &SimpleRigidBody::Get;
    return true;
}();
} // namespace
