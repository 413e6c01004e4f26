// The preparation of a car's bounds tree: roles by name, by parent and shape,
// then the chassis volumes among the nodes left without one.
#include "physics/vehicle/vehicle_collision_geometry.h"

#include "foundation/math/umath.h"

// Prepare walks the tree depth first from nodes[0], listing each node in sVisited and overwriting
// the flags of those matched by name or by the role their parent implies. The nodes still unfound
// are then ranked by height and volume for the remaining roles. The list and the use counts are
// file statics that each run resets, so only one preparation may run at a time.
bool g_FixCarCollisionVolumes = true;

namespace VehicleCollisionGeometry {

using CollisionGeometry::Bounds;

#define KL_ROLE(name, flags) {name, UCrc32(name), flags}
// Row order matters: Assign stops at the first match, and RoleUses takes these row numbers, such
// as 12 for CHASSIS.
const Role kRoles[kRoleCount] = {
    KL_ROLE("ROOT", 0x0040),          KL_ROLE("FENDER_FRONT_RIGHT", 0x006E), KL_ROLE("BUMPER_REAR", 0x006E),
    KL_ROLE("BUMPER_FRONT", 0x006E),  KL_ROLE("SPOILER", 0x006E),            KL_ROLE("EXHAUST", 0x0068),
    KL_ROLE("FENDER_FRONT_LEFT", 0x006E), KL_ROLE("TRUNK", 0x0060),          KL_ROLE("TRUNK_ROT", 0x004E),
    KL_ROLE("HOOD", 0x0060),          KL_ROLE("HOOD_ROT", 0x004E),           KL_ROLE("MESH", 0x0050),
    KL_ROLE("CHASSIS", 0x0046),       KL_ROLE("CHASSIS_TOP", 0x0046),        KL_ROLE("BUMPER_SPHERE", 0x0082),
    KL_ROLE("BUMPER_BLOCKER", 0x4040), KL_ROLE("SIDE_MIRROR_LEFT", 0x006A),  KL_ROLE("SIDE_MIRROR_RIGHT", 0x006A),
};
#undef KL_ROLE

namespace {

constexpr UCrc32 kRoot("ROOT");
constexpr UCrc32 kHood("HOOD");
constexpr UCrc32 kTrunk("TRUNK");
constexpr UCrc32 kHoodRot("HOOD_ROT");
constexpr UCrc32 kTrunkRot("TRUNK_ROT");
constexpr UCrc32 kBumperSphere("BUMPER_SPHERE");
constexpr UCrc32 kMesh("MESH");
constexpr UCrc32 kChassis("CHASSIS");
constexpr UCrc32 kChassisTop("CHASSIS_TOP");
constexpr UCrc32 kBumperBlocker("BUMPER_BLOCKER");
constexpr float kLowest = -1.0e11f;

// The working state of one preparation.
struct Visited {
    Bounds* mNode;
    bool mFound;
};
Visited sVisited[kMaxVisited];
unsigned sVisitedCount = 0;
unsigned sRoleUses[kRoleCount];

bool WasVisited(const Bounds* node) {
    for (unsigned i = 0; i < sVisitedCount; ++i)
        if (sVisited[i].mNode == node) return true;
    return false;
}

// The first role row matching the role asked for or the node's own name.
void Assign(Visited& v, UCrc32 role) {
    for (unsigned row = 0; row < kRoleCount; ++row) {
        const bool byRole = !(role == UCrc32::kNull) && kRoles[row].mKey == role;
        // The lower row wins when role and name differ: a root named BUMPER_REAR matches ROOT in
        // row 0 before its name in row 2. With no match the node keeps its loaded flags and stays
        // unfound.
        if (!byRole && !(kRoles[row].mKey == v.mNode->mNameHash)) continue;
        v.mNode->mFlags = kRoles[row].mFlags;
        v.mFound = true;
        ++sRoleUses[row];
        return;
    }
}

UCrc32 ChildRole(const Bounds& parent, const Bounds& child) {
    if (!(child.mNameHash == UCrc32::kNull)) return UCrc32::kNull;
    // The parent is asked before the shape, so an unnamed sphere under HOOD becomes HOOD_ROT.
    if (parent.mNameHash == kHood) return kHoodRot;
    if (parent.mNameHash == kTrunk) return kTrunkRot;
    // The sphere and mesh roles keep the bit tested here (0x0082, 0x0050), so a second pass picks
    // them again.
    if (child.mFlags & 0x0080) return kBumperSphere;
    if (child.mFlags & 0x0010) return kMesh;
    return UCrc32::kNull;
}

void PrepareR(Bounds* nodes, unsigned count, Bounds* node, UCrc32 role) {
    if (sVisitedCount >= kMaxVisited || WasVisited(node)) return;
    Visited& v = sVisited[sVisitedCount++];
    v = Visited{node, false};
    Assign(v, role);
    if (node->mChildIndex < 0) return;
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
        const unsigned index = unsigned(node->mChildIndex) + i;
        // Indices only rise, so the rest are outside too: with 2 nodes, first child 1 and 5
        // children, only node 1 is visited.
        if (index >= count) break;
        Bounds* child = &nodes[index];
        PrepareR(nodes, count, child, ChildRole(*node, *child));
    }
}

float Top(const Bounds& node) {
    UMath::Vector3 position, half;
    node.mPosition.Decompress(position);
    node.mHalfDimensions.Decompress(half);
    return position.y + half.y;
}

float Volume(const Bounds& node) {
    UMath::Vector3 half;
    node.mHalfDimensions.Decompress(half);
    // An eighth of the box's volume, which ranks the same.
    return half.x * half.y * half.z;
}

// The unfound node with the strictly greatest measure (the earlier on a tie).
template <class Measure>
Visited* Largest(Measure measure) {
    Visited* best = nullptr;
    float most = kLowest;
    for (unsigned i = 0; i < sVisitedCount; ++i) {
        Visited& v = sVisited[i];
        if (v.mFound) continue;
        const float m = measure(*v.mNode);
        if (m > most) {
            most = m;
            best = &v;
        }
    }
    return best;
}

} // namespace

void Prepare(Bounds* nodes, unsigned count, const char*) {
    // Returning here leaves RoleUses with the counts of the previous run.
    if (!g_FixCarCollisionVolumes || nodes == nullptr || count == 0) return;
    sVisitedCount = 0;
    for (unsigned& uses : sRoleUses) uses = 0;
    PrepareR(nodes, count, &nodes[0], kRoot);

    // Assign marks the highest node found, which keeps it out of the volume ranking below. Tops of
    // 0.5 and 0.9 make the second box CHASSIS_TOP and the first CHASSIS; a lone box becomes only
    // CHASSIS_TOP.
    if (Visited* top = Largest(Top)) Assign(*top, kChassisTop);
    if (Visited* body = Largest(Volume)) Assign(*body, kChassis);
    Visited* left = nullptr;
    unsigned leftCount = 0;
    for (unsigned i = 0; i < sVisitedCount; ++i) {
        if (sVisited[i].mFound) continue;
        left = &sVisited[i];
        ++leftCount;
    }
    // With two or more left none is singled out, and they keep their loaded flags.
    if (leftCount == 1) Assign(*left, kBumperBlocker);
}

unsigned RoleUses(unsigned row) { return row < kRoleCount ? sRoleUses[row] : 0; }

} // namespace VehicleCollisionGeometry
