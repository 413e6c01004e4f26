// The narrow-phase shape of one collision primitive at the current tick (an
// oriented box or a sphere, with the displacement it made during the tick) and
// the motion-aware overlap tests between two of them.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/iface/collision_shape.h"


namespace Dynamics::Collision {

class Geometry {
public:
    static constexpr float kNoDepth = -100000.0f;

    Geometry() : Shape(Sim::Collision::kNone) {}
    Geometry(const UMath::Matrix4& rotation, const UMath::Vector3& centre, const UMath::Vector3& dimensions,
             Sim::Collision::Shape shape, const UMath::Vector3& motion) {
        Set(rotation, centre, dimensions, shape, motion);
    }

    // A sphere's radius is the largest of the three dimensions; a shape other
    // than box or sphere makes a geometry that never collides.
    void Set(const UMath::Matrix4& rotation, const UMath::Vector3& centre, const UMath::Vector3& dimensions,
             Sim::Collision::Shape shape, const UMath::Vector3& motion);
    void Move(const UMath::Vector3& delta);
    float Radius() const { return HalfExtents.x; } // spheres only

    // Writes point, normal (towards the result geometry) and depth (negative
    // when overlapping) into result when the two overlap.
    static bool FindIntersection(const Geometry* a, const Geometry* b, Geometry* result);
    static bool BoxVsBox(const Geometry* a, const Geometry* b, Geometry* result);
    static bool BoxVsSphere(const Geometry* a, const Geometry* b, Geometry* result);
    static bool SphereVsBox(const Geometry* a, const Geometry* b, Geometry* result);
    static bool SphereVsSphere(const Geometry* a, const Geometry* b, Geometry* result);

    UMath::Vector4 Centre;        // world; w = 1 for spheres
    UMath::Vector4 Axis[3];       // rows of the box rotation; (0, 0, 0, 1) for a sphere
    UMath::Vector4 Extent[3];     // each axis times its half extent; (0, 0, 0, 1) for a sphere
    UMath::Vector4 ContactPoint;  // result, world
    UMath::Vector4 ContactNormal; // result, unit
    UMath::Vector3 HalfExtents;   // metres; a sphere's radius in all three
    u16 Shape;                    // Sim::Collision::Shape
    u16 PointOnSelf;              // result: 1 when the point moves with the result geometry
    UMath::Vector3 Motion;        // centre now minus centre at the start of the tick
    float Depth;                  // result: signed separation along the normal
};

} // namespace Dynamics::Collision
