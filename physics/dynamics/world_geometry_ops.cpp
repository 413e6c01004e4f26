// The world collision's pushes meet the bodies' geometry through these: a
// world box is built and intersected as the bodies' own boxes are.
#include "physics/dynamics/collision_geometry.h"
#include "physics/physics_math.h"
#include "world/world_collision.h"

#include <new>
#include <type_traits>

namespace {

using Dynamics::Collision::Geometry;

static_assert(sizeof(Geometry) <= WGeometryOps::kStorage && alignof(Geometry) <= 16);
static_assert(std::is_trivially_destructible_v<Geometry>);


const bool sWorldGeometryInstalled = [] {
    gWGeometryOps.mMakeBox = [](void* storage, const UMath::Matrix4& rows, const UMath::Vector3& centre,
                                const UMath::Vector3& half) {
        new (storage) Geometry(rows, centre, half, Sim::Collision::kBox, UMath::Vector3{0.0f, 0.0f, 0.0f});
    };
    gWGeometryOps.mIntersect = [](const Geometry& body, const Geometry& box, void* storage, UMath::Vector3& normal,
                                  UMath::Vector3& point, float& depth, bool& pointOnBody) {
        // The body's copy is tested as well as written: the normal points towards
        // the result geometry, so only then does it point out of the wall.
        Geometry* result = new (storage) Geometry(body);
        if (!Geometry::FindIntersection(result, &box, result)) return false;
        normal = PhysicsMath::Xyz(result->ContactNormal);
        point = PhysicsMath::Xyz(result->ContactPoint);
        depth = -result->Depth;
        pointOnBody = result->PointOnSelf != 0;
        return true;
    };
    gWGeometryOps.mBoxOf = [](const Geometry& g, UMath::Matrix4& rows, UMath::Vector3& centre, UMath::Vector3& half) {
        rows = UMath::Matrix4{g.Axis[0], g.Axis[1], g.Axis[2], UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f}};
        centre = PhysicsMath::Xyz(g.Centre);
        half = g.HalfExtents;
    };
    return true;
}();

} // namespace
