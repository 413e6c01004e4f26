// The world-collision queries, answered by the installed source.
#include "world/world_collision.h"

// Checks the arguments of each world query and hands it to the installed collision source, which
// does the geometric work. With no source, or with a null or empty list, a query reports no hit
// instead of failing. The box builder is the exception: it needs no source and converts a
// collision object straight into geometry for one time step.
bool WCollisionMgr::Collide(const Dynamics::Collision::Geometry* geometry, const WCollisionBarrierList* barriers,
                            ICollisionHandler* handler, void* userData, bool sphere) const {
    WCollisionSource* source = WCollisionSource::Get();
    if (source == nullptr || geometry == nullptr || barriers == nullptr || barriers->mCount == 0) return false;
    return source->Collide(*geometry, *barriers, handler, userData, sphere);
}

bool WCollisionMgr::Collide(const Dynamics::Collision::Geometry* geometry, const WCollisionInstanceList* instances,
                            ICollisionHandler* handler, void* userData) const {
    WCollisionSource* source = WCollisionSource::Get();
    if (source == nullptr || geometry == nullptr || instances == nullptr || instances->mCount == 0) return false;
    return source->Collide(*geometry, *instances, handler, userData);
}

void WCollisionMgr::BuildGeomFromWorldObb(const WCollisionObject& object, float dt, WObbGeometry& geometry,
                                          UMath::Vector3& velocity) {
    geometry.mRotation = object.mMatrix;
    // The translation goes into mCentre instead, so the matrix is left as pure rotation with a
    // plain last row.
    geometry.mRotation.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    geometry.mCentre = UMath::Vector3{object.mMatrix.v3.x, object.mMatrix.v3.y, object.mMatrix.v3.z};
    geometry.mHalfExtents = object.mHalfExtents;
    velocity = object.mVelocity;
    // Distance covered in the step: a velocity of 20 with dt 0.5 gives a motion of 10.
    geometry.mMotion = UMath::Vector3{velocity.x * dt, velocity.y * dt, velocity.z * dt};
}

bool WCollisionMgr::GetWorldHeightAtPointRigorous(const UMath::Vector3& point, float& height,
                                                  UMath::Vector3* normal) const {
    WCollisionSource* source = WCollisionSource::Get();
    UMath::Vector4 plane;
    u32 surface = 0;
    // Far above and below: a rigorous query looks over the whole height.
    if (source == nullptr || !source->FindGround(point, 10000.0f, plane, surface)) return false;
    // The plane's w is used as the ground's offset from the point: point.y 10 with w -2 gives
    // height 8. On failure neither height nor normal is written.
    height = point.y + plane.w;
    if (normal != nullptr) *normal = UMath::Vector3{plane.x, plane.y, plane.z};
    return true;
}

bool WCollisionMgr::CheckHitWorld(const UMath::Vector4 segment[2], WorldCollisionInfo& info, u32 kinds) const {
    WCollisionSource* source = WCollisionSource::Get();
    // A segment of no length hits nothing.
    if (source == nullptr || (segment[0].x == segment[1].x && segment[0].y == segment[1].y && segment[0].z == segment[1].z))
        return false;
    return source->CheckHitWorld(segment, mMask, kinds, info);
}
