// The rigid-body tick as the simulation's rigid-body task calls it.
#include "physics/rigid_body.h"

#include "sim/sim/sim_calls.h"

void RigidBody::PushSP() {}
void RigidBody::Update(float) {}
void RigidBody::PopSP() {}

void SimpleRigidBody::Update(float) {}

namespace {
const bool sInstalled = [] {
    Sim::gCalls.mUpdateSimpleRigidBodies = &SimpleRigidBody::Update;
    Sim::gCalls.mPushRigidBodies = &RigidBody::PushSP;
    Sim::gCalls.mUpdateRigidBodies = &RigidBody::Update;
    Sim::gCalls.mPopRigidBodies = &RigidBody::PopSP;
    return true;
}();
} // namespace
