// The deferred deletion of simulation objects, family by family: released
// objects wait in their family's collector until the garbage pass at the start
// of the next tick. Each family installs its collector from a static in its own
// file (physics objects live above the simulation core and cannot be named here).
#pragma once
#include "foundation/utl/garbage_node.h"

namespace Sim::Internal {

// In the order of the regular pass.
enum GarbageFamily {
    kGarbagePhysicsObjects,
    kGarbageActivities,
    kGarbageModels,
    kGarbageEntities,
    kGarbageFamilyCount
};

using GarbageCall = void (*)();
void InstallGarbageFamily(GarbageFamily family, GarbageCall collect, GarbageCall sweep);

// The regular pass: physics objects, activities, models, entities.
void CollectAllGarbage();
// When the simulation system goes: everything still alive is deleted, family by
// family (activities, entities, physics objects, models), in registration order.
void SweepAllGarbage();

template <class T, unsigned N>
void CollectFamily() {
    UTL::GarbageNode<T, N>::_mCollector.Collect();
}

template <class T, unsigned N>
void SweepFamily() {
    auto& collector = UTL::GarbageNode<T, N>::_mCollector;
    collector.Collect();
    // Releasing only flags live nodes and appends to the pending list, so the
    // live list can be walked meanwhile.
    for (const auto& node : collector.Live())
        if (node.mActive) collector._Release(node.mObject);
    collector.Collect();
}

template <class T, unsigned N>
struct GarbageFamilyRegistration {
    explicit GarbageFamilyRegistration(GarbageFamily family) {
        InstallGarbageFamily(family, &CollectFamily<T, N>, &SweepFamily<T, N>);
    }
};

} // namespace Sim::Internal
