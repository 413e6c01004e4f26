// Making room for new rigid and simple bodies by disposing of sleeping props.
#include "sim/sim/sim_spawn.h"

#include "sim/iface/collision_body.h"
#include "sim/iface/disposable.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"

namespace Sim {
namespace {

// A disposable that may go now: not required, simulated, and asleep.
ISimable* Removable(const IDisposable* disposable) {
    if (disposable->IsRequired()) return nullptr;
    ISimable* simable = UCOM::QueryInterface<ISimable>(disposable);
    if (simable == nullptr) return nullptr;
    const ICollisionBody* body = UCOM::QueryInterface<ICollisionBody>(simable);
    return body != nullptr && body->IsSleeping() ? simable : nullptr;
}

unsigned RigidBodies() { return CallOr(0u, gPhysicsCalls.mCountRigidBodies); }
unsigned SimpleRigidBodies() { return CallOr(0u, gPhysicsCalls.mCountSimpleRigidBodies); }

} // namespace

bool CanSpawnRigidBody(const UMath::Vector3& position, bool important) {
    const unsigned limit = important ? kRigidBodyLimitImportant : kRigidBodyLimit;
    if (RigidBodies() > limit) {
        ISimable* farthest = nullptr;
        float farthestDistance = 0.0f; // a candidate must lie strictly farther
        for (IDisposable* disposable : UTL::Listable<IDisposable, 160>::GetList()) {
            ISimable* simable = Removable(disposable);
            const IRigidBody* body = simable != nullptr ? simable->GetRigidBody() : nullptr;
            if (body == nullptr) continue;
            const float d = UMath::fpu::DistanceSquare(body->GetPosition(), position);
            if (d > farthestDistance) {
                farthestDistance = d;
                farthest = simable;
            }
        }
        if (farthest != nullptr) farthest->Kill();
    }
    return RigidBodies() < limit;
}

bool CanSpawnSimpleRigidBody(const UMath::Vector3&, bool important) {
    const unsigned limit = important ? kSimpleBodyLimitImportant : kSimpleBodyLimit;
    const unsigned count = SimpleRigidBodies();
    if (count >= kSimpleBodyLimit) {
        // Only objects that are not required may go, as for the rigid bodies.
        // Killed objects stay listed until a later garbage pass.
        unsigned toKill = count - kSimpleBodyLimit + 1;
        for (IDisposable* disposable : UTL::Listable<IDisposable, 160>::GetList()) {
            if (toKill == 0) break;
            ISimable* simable = Removable(disposable);
            if (simable == nullptr || !simable->IsRigidBodySimple()) continue;
            simable->Kill();
            --toKill;
        }
    }
    return SimpleRigidBodies() < limit;
}

} // namespace Sim
