// Colliders in a fixed table keyed by world id, and the ground query. No world
// collision pack is read yet: the lists and the ground come from the
// installed source, and without one refreshing finds nothing.
#include "world/world_collider.h"

namespace {
WCollider sColliders[WCollider::kMaxColliders];
} // namespace

WCollider* WCollider::Create(u32 worldId, u32 shape, u32 kind, u32 mask) {
    WCollider* free = nullptr;
    for (WCollider& c : sColliders) {
        if (c.mRefs != 0 && c.mWorldId == worldId) {
            ++c.mRefs;
            return &c;
        }
        if (c.mRefs == 0 && free == nullptr) free = &c;
    }
    if (free == nullptr) return nullptr;
    *free = WCollider();
    free->mWorldId = worldId;
    free->mShape = shape;
    free->mKind = kind;
    free->mMask = mask;
    free->mRefs = 1;
    return free;
}

void WCollider::Destroy(WCollider* collider) {
    if (collider == nullptr || collider->mRefs == 0) return;
    if (--collider->mRefs == 0) *collider = WCollider();
}

void WCollider::Clear(WCollider* collider) {
    if (collider == nullptr) return;
    collider->mInstanceList.mCount = collider->mObjectList.mCount = collider->mBarrierList.mCount = 0;
    collider->mRegion.w = -1.0f;
}

bool WCollider::IsEmpty(const WCollider* collider) { return collider == nullptr || collider->NumObjects() == 0; }

void WCollider::Refresh(const UMath::Vector3& position, float radius, bool force) {
    const float dx = position.x - mRegion.x, dy = position.y - mRegion.y, dz = position.z - mRegion.z;
    const float slack = mRegion.w - radius;
    if (!force && slack >= 0.0f && dx * dx + dy * dy + dz * dz <= slack * slack) return;
    // The region is cached at twice the body's reach so that small moves keep it.
    mRegion = UMath::Vector4{position.x, position.y, position.z, radius * 2.0f};
    mInstanceList.mCount = mObjectList.mCount = mBarrierList.mCount = 0;
    if (WCollisionSource* source = WCollisionSource::Get())
        source->Gather(position, mRegion.w, mMask, mObjectList, mBarrierList, mInstanceList);
}

void WWorldPos::Update(const UMath::Vector3& point, UMath::Vector4& plane, bool, const WCollider*, bool keepSurface) {
    WCollisionSource* source = WCollisionSource::Get();
    u32 surface = 0;
    mFound = source != nullptr && source->FindGround(point, mTolerance, plane, surface);
    if (mFound && !keepSurface) mSurface = surface;
}
