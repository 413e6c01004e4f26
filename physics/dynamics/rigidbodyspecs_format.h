// The layout block of attribute class "rigidbodyspecs": what kind of body a
// rigid body is (gravity, drag, moment scales, restitution and friction per
// pass, default shape and surface, sleep speed, collision switches). The
// accessor reads it in place; the disc writer builds it from the same fields.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "sim/attrib/attrib.h"

#include <cstddef>

namespace Attrib::Gen {

// An in-place float array of two (static, kinetic).
struct FrictionPair {
    Array mHeader;
    float mValues[2];
};
static_assert(sizeof(FrictionPair) == 16);

struct RigidBodySpecsLayout {
    UMath::Vector3 WORLD_MOMENT_SCALE;  // against walls, instances and world objects
    float _pad0;                        // kept for layout
    UMath::Vector3 WORLD_RESTITUTION;   // per body axis
    float _pad1;
    UMath::Vector3 OBJ_MOMENT_SCALE;    // against other bodies
    float OBJ_COLLISION_MASS_SCALE;     // applied when > 0
    UMath::Vector3 OBJ_RESTITUTION;
    float _pad2;
    UMath::Vector3 GROUND_MOMENT_SCALE;
    float _pad3;
    UMath::Vector3 GROUND_RESTITUTION;
    float _pad4;
    UMath::Vector3 ANGULAR_DRAG;        // coefficients per body axis
    float _pad5;
    UMath::Vector3 LINEAR_DRAG;
    float _pad6;
    UMath::Vector3 BOX_MARGIN;          // metres, added to every box primitive
    float _pad7;
    UMath::Vector3 CG;                  // body coordinates, metres
    float _pad8;
    u32 DEFAULT_SHAPE;                  // hash of "SPHERE": a sphere; anything else a box
    u32 _pad9;
    u32 DEFAULT_SURFACE;                // simsurface collection key
    u32 _pad10;
    FrictionPair WALL_FRICTION;         // against walls and collision instances
    FrictionPair OBJ_FRICTION;          // against bodies and world objects
    FrictionPair GROUND_FRICTION;
    float SLEEP_SPEED;                  // m/s
    u8 NO_WORLD_COLLISIONS;
    u8 NO_OBJ_COLLISIONS;
    u8 NO_GROUND_COLLISIONS;
    u8 _pad11[5];
    u8 USE_3D_GROUND;                   // the 3D ground pass instead of the corner probes
    u8 IMMOBILE;
    u8 _pad12[2];
    float GRAVITY;                      // m/s^2, signed, along y
};
static_assert(sizeof(RigidBodySpecsLayout) == 244 && offsetof(RigidBodySpecsLayout, OBJ_COLLISION_MASS_SCALE) == 44 &&
              offsetof(RigidBodySpecsLayout, ANGULAR_DRAG) == 96 && offsetof(RigidBodySpecsLayout, BOX_MARGIN) == 128 &&
              offsetof(RigidBodySpecsLayout, DEFAULT_SHAPE) == 160 &&
              offsetof(RigidBodySpecsLayout, DEFAULT_SURFACE) == 168 &&
              offsetof(RigidBodySpecsLayout, WALL_FRICTION) == 176 &&
              offsetof(RigidBodySpecsLayout, GROUND_FRICTION) == 208 &&
              offsetof(RigidBodySpecsLayout, SLEEP_SPEED) == 224 &&
              offsetof(RigidBodySpecsLayout, NO_GROUND_COLLISIONS) == 230 &&
              offsetof(RigidBodySpecsLayout, USE_3D_GROUND) == 236 && offsetof(RigidBodySpecsLayout, IMMOBILE) == 237 &&
              offsetof(RigidBodySpecsLayout, GRAVITY) == 240);

inline constexpr u32 kRigidBodySpecsClass = stringhash32("rigidbodyspecs");
inline constexpr u32 kSphereShape = stringhash32("SPHERE");

// The class's fields as its definitions name them: attribute name, type name,
// offset, bytes of one value, in-place array capacity (0: not an array).
struct RigidBodySpecsField {
    const char* mName;
    const char* mType;
    u16 mOffset;
    u16 mSize;
    u16 mArrayCapacity;
};

#define KL_RBSPEC_FIELD(name, type, size) \
    RigidBodySpecsField { #name, type, u16(offsetof(RigidBodySpecsLayout, name)), size, 0 }
#define KL_RBSPEC_ARRAY(name) \
    RigidBodySpecsField { #name, "float", u16(offsetof(RigidBodySpecsLayout, name)), 4, 2 }
inline constexpr RigidBodySpecsField kRigidBodySpecsFields[] = {
    KL_RBSPEC_FIELD(WORLD_MOMENT_SCALE, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(WORLD_RESTITUTION, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(OBJ_MOMENT_SCALE, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(OBJ_COLLISION_MASS_SCALE, "float", 4),
    KL_RBSPEC_FIELD(OBJ_RESTITUTION, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(GROUND_MOMENT_SCALE, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(GROUND_RESTITUTION, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(ANGULAR_DRAG, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(LINEAR_DRAG, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(BOX_MARGIN, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(CG, "UMath::Vector3", 12),
    KL_RBSPEC_FIELD(DEFAULT_SHAPE, "UCrc32", 4),
    KL_RBSPEC_FIELD(DEFAULT_SURFACE, "UCrc32", 4),
    KL_RBSPEC_ARRAY(WALL_FRICTION),
    KL_RBSPEC_ARRAY(OBJ_FRICTION),
    KL_RBSPEC_ARRAY(GROUND_FRICTION),
    KL_RBSPEC_FIELD(SLEEP_SPEED, "float", 4),
    KL_RBSPEC_FIELD(NO_WORLD_COLLISIONS, "bool", 1),
    KL_RBSPEC_FIELD(NO_OBJ_COLLISIONS, "bool", 1),
    KL_RBSPEC_FIELD(NO_GROUND_COLLISIONS, "bool", 1),
    KL_RBSPEC_FIELD(USE_3D_GROUND, "bool", 1),
    KL_RBSPEC_FIELD(IMMOBILE, "bool", 1),
    KL_RBSPEC_FIELD(GRAVITY, "float", 4),
};
#undef KL_RBSPEC_FIELD
#undef KL_RBSPEC_ARRAY

} // namespace Attrib::Gen
