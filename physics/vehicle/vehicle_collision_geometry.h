// A car's bounds tree made ready for its rigid body: every node gets the bound
// flags its role calls for (by its name, or for an unnamed node by its place
// and shape), and the largest unnamed volumes become the chassis. The flags
// are written into the loaded bounds themselves, so they hold for every car
// sharing the collection; preparing twice gives the same flags.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"
#include "sim/iface/collision_bounds_format.h"

// Development setting: off, the bounds are used exactly as loaded.
extern bool g_FixCarCollisionVolumes;

namespace VehicleCollisionGeometry {

// The roles, in the order they are matched.
struct Role {
    const char* mName;
    UCrc32 mKey; // stringhash32 of the name
    u16 mFlags;  // CollisionGeometry::BoundFlags; BUMPER_BLOCKER also carries 0x4000
};
inline constexpr unsigned kRoleCount = 18;
extern const Role kRoles[kRoleCount];

// The most nodes one preparation visits (car trees are smaller).
inline constexpr unsigned kMaxVisited = 50;

// Prepares the tree whose root is nodes[0]: count nodes in place, children
// found by their first-child index. Child indices outside the nodes and
// nodes already visited (a tree that loops back) are skipped, and no more than
// kMaxVisited nodes are visited. vehicleName is for diagnostics only.
void Prepare(CollisionGeometry::Bounds* nodes, unsigned count, const char* vehicleName);

// How often each role was given in the last preparation.
unsigned RoleUses(unsigned row);

} // namespace VehicleCollisionGeometry
