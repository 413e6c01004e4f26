// The rigid-body step and its broad phase: every active body integrates and
// updates its grid entry, the sorted intervals give the overlapping pairs,
// then every body collides with the world and the joints are resolved.
#include "physics/dynamics/articulation.h"
#include "physics/dynamics/rigid_body_internal.h"

#include <new>

using UMath::Vector3;

namespace {

using Entry = SAP::Grid<RigidBody>;
alignas(Entry) unsigned char RBGrid_Memory[RigidBody::kMaxBodies][sizeof(Entry)];

bool sInStep = false;

} // namespace

namespace RigidBodyInternal {

SAP::Grid<RigidBody>* AddGrid(unsigned slot, RigidBody* body, const Vector3& position, float radius) {
    if (slot >= RigidBody::kMaxBodies) return nullptr;
    return new (RBGrid_Memory[slot]) Entry(body, position, radius);
}

void RemoveGrid(SAP::Grid<RigidBody>* entry) {
    if (entry != nullptr) entry->~Entry();
}

} // namespace RigidBodyInternal

void RigidBody::UpdateGrid(unsigned& countX, unsigned& countZ) {
    mState->mFlags &= ~u32(kWorldCollision | kObjectCollision | kGroundCollision);
    const bool collides = CanCollideWithObjects();
    if (collides && mGridNode == nullptr) {
        mGridNode = RigidBodyInternal::AddGrid(mState->mSlot, this, mState->mPosition, mPrimitives.mRadius);
        return;
    }
    if (!collides && mGridNode != nullptr) {
        RigidBodyInternal::RemoveGrid(mGridNode);
        mGridNode = nullptr;
        return;
    }
    if (mGridNode == nullptr) return;
    mGridNode->SetKeys(mState->mPosition, mPrimitives.mRadius);
    if (mGridNode->OverlapsX()) ++countX;
    if (mGridNode->OverlapsZ()) ++countZ;
}

void RigidBody::Update(float dt) {
    using RigidBodyInternal::gActive;
    using RigidBodyInternal::gActiveCount;
    // Copied first: a body may leave the list during its own frame calls.
    RigidBody* bodies[kMaxBodies];
    const unsigned n = gActiveCount;
    for (unsigned i = 0; i < n; ++i) bodies[i] = gActive[i];
    unsigned countX = 0, countZ = 0;
    for (unsigned i = 0; i < n; ++i) {
        bodies[i]->OnBeginFrame(dt);
        bodies[i]->UpdateGrid(countX, countZ);
    }
    Entry::SortAll();
    // The axis along which fewer intervals overlap gives fewer candidates.
    Entry::Sweep(countZ > countX, [dt](RigidBody& a, RigidBody& b) { OnObjectOverlap(a, b, dt); });
    mCountAwake = mCountIntegrating = 0;
    for (unsigned i = 0; i < n; ++i) bodies[i]->OnEndFrame(dt);
    Dynamics::Articulation::Resolve();
}

void RigidBody::PushSP() { sInStep = true; }
void RigidBody::PopSP() { sInStep = false; }
