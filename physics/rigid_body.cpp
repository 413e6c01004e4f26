// The rigid-body calls the simulation's rigid-body
// task makes, installed in its physics hook table.
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"

#include "sim/attrib/gen_accessor.h"
#include "sim/iface/physics_calls.h"

namespace {
// A rigidbodyspecs collection whose block is smaller than the layout is refused at load.
const Attrib::Gen::LayoutRequirement sSpecsLayout(Attrib::Gen::kRigidBodySpecsClass,
                                                  sizeof(Attrib::Gen::RigidBodySpecsLayout));

const bool sRigidBodyCallsInstalled = [] {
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
