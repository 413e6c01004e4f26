// Collisions between two complex bodies: the primitives of a pair the broad
// phase found are tested against each other; each contact pushes the bodies
// apart, reacts with impulses and is queued as an ECollision record.
#include "physics/dynamics/rigid_body_internal.h"
#include "sim/iface/simable.h"
#include "sim/sim/collision_event.h"
#include "sim/sim/sim_surface.h"

#include <cstring>
#include <initializer_list>

using Dynamics::Collision::Geometry;
using Dynamics::Collision::Moment;
using Dynamics::Collision::Plane;
using UMath::Vector3;
using UMath::Vector4;
using namespace RigidBodyMath;

namespace {

constexpr float kTiny = 0.000001f;

// sqrt(a b), 0 when the product is at most 5e-11.
float Combine(float a, float b) {
    const float product = a * b;
    return product * UMath::fpu::InvSqrt(product);
}

bool Usable(const RigidBody::Primitive& p, u32 pass) {
    return (p.mFlags & pass) != 0 && (p.mFlags & RigidBody::Primitive::kDisabled) == 0;
}

} // namespace

namespace RigidBodyInternal {

HSIMABLE OwnerHandle(const RigidBody& body) {
    const ISimable* owner = body.GetOwner();
    return owner != nullptr ? owner->GetInstanceHandle() : nullptr;
}

const Attrib::Collection* SurfaceCollection(UCrc32 key) { return SimSurface::Lookup(key); }

namespace {
float SurfaceFactor(UCrc32 key, unsigned offset) {
    const Attrib::Collection* collection = SimSurface::Lookup(key);
    if (collection == nullptr) return 1.0f;
    const SimSurface surface(collection);
    const void* layout = surface.GetLayoutPointer();
    if (layout == nullptr) return 1.0f;
    float factor;
    std::memcpy(&factor, static_cast<const u8*>(layout) + offset, sizeof factor);
    return factor;
}
} // namespace

float WallFrictionFactor(UCrc32 surface) { return SurfaceFactor(surface, 208); }
float GroundFrictionFactor(UCrc32 surface) { return SurfaceFactor(surface, 232); }

void FillPrimitive(Sim::Collision::Info::Primitive& out, const RigidBody::Primitive& primitive,
                   const RigidBody::State& state, const Geometry& geometry) {
    out.mCentre = Vector3{geometry.Centre.x, geometry.Centre.y, geometry.Centre.z};
    out.mHandle = primitive.mHandle;
    if (primitive.mShape == Sim::Collision::kSphere) out.mOrientation = Vector4::kIdentity;
    else UMath::fpu::Mult(primitive.mOrientation, state.mOrientation, out.mOrientation);
    out.mHalfExtents = primitive.mHalfExtents;
    out.mShape = Sim::Collision::Shape(primitive.mShape);
}

} // namespace RigidBodyInternal

float RigidBody::Restitution(const Vector3& normal, const Vector3& perAxis) const {
    const UMath::Matrix4& m = mState->mMatrix;
    const Vector3 local{UMath::fpu::Dotxyz(Vector4{normal.x, normal.y, normal.z, 0.0f}, m.v0),
                        UMath::fpu::Dotxyz(Vector4{normal.x, normal.y, normal.z, 0.0f}, m.v1),
                        UMath::fpu::Dotxyz(Vector4{normal.x, normal.y, normal.z, 0.0f}, m.v2)};
    return Length(Mul(local, perAxis));
}

void RigidBody::MoveBy(const Vector3& delta) { mState->mPosition = mState->mPosition + delta; }

bool RigidBody::DoPenetration(const RigidBody&) const { return true; }

void RigidBody::ModifyCollision(const RigidBody& other, const Plane&, Moment& moment) {
    const Attrib::Gen::RigidBodySpecsLayout& specs = mSpecs.GetLayout();
    if (!other.IsImmobile()) {
        if (specs.IMMOBILE != 0) {
            moment.Immobile = true;
            moment.ReleaseImpulse = 0.0f;
        } else if (IsAttachedToWorld()) {
            moment.Immobile = true;
            moment.ReleaseImpulse = mAttachmentStrength;
        }
    }
    moment.MomentScale = specs.OBJ_MOMENT_SCALE;
    if (specs.OBJ_COLLISION_MASS_SCALE > 0.0f) moment.SetMass(moment.Mass * specs.OBJ_COLLISION_MASS_SCALE);
    if (IsAnchored()) moment.Anchored = true;
}

void RigidBody::OnObjectOverlap(RigidBody& a, RigidBody& b, float) {
    const float reach = a.mPrimitives.mRadius + b.mPrimitives.mRadius;
    if (UMath::fpu::DistanceSquare(a.mState->mPosition, b.mState->mPosition) > UMath::fpu::Max(1.0f, reach * reach))
        return;
    if (!a.CanCollideWith(b) || !b.CanCollideWith(a)) return;
    for (unsigned i = 0; i < a.mPrimitives.mCount; ++i) {
        const Primitive& pa = *a.mPrimitives.mItems[i];
        if (!Usable(pa, Primitive::kObjects)) continue;
        for (unsigned j = 0; j < b.mPrimitives.mCount; ++j) {
            const Primitive& pb = *b.mPrimitives.mItems[j];
            if (!Usable(pb, Primitive::kObjects)) continue;
            // Filled again for each pair: an earlier contact may have moved a.
            Geometry ga, gb;
            pa.SetCollision(*a.mState, ga);
            pb.SetCollision(*b.mState, gb);
            if (!Geometry::FindIntersection(&ga, &gb, &ga)) continue;
            const Vector3 normal{ga.ContactNormal.x, ga.ContactNormal.y, ga.ContactNormal.z};
            Vector3 point{ga.ContactPoint.x, ga.ContactPoint.y, ga.ContactPoint.z};
            ResolveObjectCollision(a, b, ga, gb, pa, pb, normal, point, -ga.Depth, ga.PointOnSelf != 0);
        }
    }
}

bool RigidBody::Separate(RigidBody& a, bool immobileA, RigidBody& b, bool immobileB, const Vector3& normal,
                         Vector3& point, float depth, bool pointOnA) {
    if (!(depth > kTiny)) return false;
    if (immobileA && immobileB) return false;
    float shareA = 1.0f, shareB = 1.0f;
    if (immobileA) shareA = 0.0f;
    else if (immobileB) shareB = 0.0f;
    else {
        const Vector3& va = a.mState->mLinearVelocity;
        const Vector3& vb = b.mState->mLinearVelocity;
        const float closing = Dot(vb - va, normal);
        if (UMath::fpu::Abs(closing) > kTiny && a.mSimableType == kSmackable && b.mSimableType == kSmackable) {
            // The one that moved into the other backs out.
            shareA = -Dot(va, normal) / closing;
            shareB = Dot(vb, normal) / closing;
            if (!(closing > 0.0f)) {
                const float t = shareA;
                shareA = shareB;
                shareB = t;
            }
            if (shareA > 1.0f) {
                shareA = 1.0f;
                shareB = 0.0f;
            } else if (shareB > 1.0f) {
                shareB = 1.0f;
                shareA = 0.0f;
            }
        } else {
            const float k = a.mState->mMass / (a.mState->mMass + b.mState->mMass);
            shareA = 1.0f - k;
            shareB = k;
        }
    }
    const Vector3 moveA = normal * (shareA * depth);
    const Vector3 moveB = normal * (-shareB * depth);
    a.MoveBy(moveA);
    b.MoveBy(moveB);
    point = point + (pointOnA ? moveA : moveB);
    return true;
}

bool RigidBody::ResolveObjectCollision(RigidBody& a, RigidBody& b, const Geometry& geometryA,
                                       const Geometry& geometryB, const Primitive& primitiveA,
                                       const Primitive& primitiveB, const Vector3& normal, Vector3& point,
                                       float depth, bool pointOnA) {
    const bool acceptA = a.DoPenetration(b);
    const bool acceptB = b.DoPenetration(a);
    if (!acceptA || !acceptB) return false;
    Moment ma(static_cast<const Dynamics::IEntity*>(&a));
    Moment mb(static_cast<const Dynamics::IEntity*>(&b));
    a.mState->mFlags |= kObjectCollision;
    b.mState->mFlags |= kObjectCollision;

    const Attrib::Gen::RigidBodySpecsLayout& sa = a.mSpecs.GetLayout();
    const Attrib::Gen::RigidBodySpecsLayout& sb = b.mSpecs.GetLayout();
    using Attrib::Gen::rigidbodyspecs;
    const float c0 = Combine(rigidbodyspecs::Element(sa.OBJ_FRICTION, 0), rigidbodyspecs::Element(sb.OBJ_FRICTION, 0));
    const float c1 = Combine(rigidbodyspecs::Element(sa.OBJ_FRICTION, 1), rigidbodyspecs::Element(sb.OBJ_FRICTION, 1));
    Plane plane{point, normal, {UMath::fpu::Min(c0, c1), c0}};
    ma.Restitution = a.Restitution(normal, sa.OBJ_RESTITUTION);
    mb.Restitution = b.Restitution(normal, sb.OBJ_RESTITUTION);
    a.ModifyCollision(b, plane, ma);
    b.ModifyCollision(a, plane, mb);
    if (ma.Immobile && mb.Immobile) {
        // Two held bodies: those that may break free are treated as free.
        for (Moment* m : {&ma, &mb}) {
            if (!(m->ReleaseImpulse > 0.0f)) continue;
            m->Immobile = false;
            m->ReleaseImpulse = 0.0f;
        }
    }
    if (!Separate(a, ma.Immobile, b, mb.Immobile, normal, point, depth, pointOnA)) return false;
    plane.Point = point;
    ma.Position = a.mState->mPosition;
    mb.Position = b.mState->mPosition;
    const Vector3 velocityA = a.mState->mLinearVelocity, velocityB = b.mState->mLinearVelocity;
    if (!ma.React(mb, plane, 32)) return false;

    Sim::Collision::Info record;
    record.SetType(Sim::Collision::Info::kObject);
    record.mPosition = point;
    record.mNormal = normal;
    record.mObjASurface = RigidBodyInternal::SurfaceCollection(primitiveA.mSurface);
    record.mObjBSurface = RigidBodyInternal::SurfaceCollection(primitiveB.mSurface);
    record.mClosingVelocity = ma.NormalVelocity;
    record.mSlidingVelocity = ma.TangentVelocity;
    record.mImpulse = Length(ma.NormalImpulse);
    Vector3 armA = point, armB = point;
    a.ConvertWorldToLocal(armA, true);
    b.ConvertWorldToLocal(armB, true);
    record.mArmA = armA;
    record.mArmB = armB;
    record.mObjA = RigidBodyInternal::OwnerHandle(a);
    record.mObjB = RigidBodyInternal::OwnerHandle(b);
    record.mObjAVel = velocityA;
    record.mObjBVel = velocityB;
    if (ma.FrictionResult == 2 || mb.FrictionResult == 2) record.mType |= Sim::Collision::Info::kSliding;

    struct Side {
        RigidBody& body;
        Moment& moment;
        const Moment& other;
        float& speedChange;
        u32 immobileFlag;
        u32 freedFlag;
    };
    Side sides[] = {{a, ma, mb, record.mObjADVel, Sim::Collision::Info::kObjAImmobile,
                     Sim::Collision::Info::kObjAAttachedFreed},
                    {b, mb, ma, record.mObjBDVel, Sim::Collision::Info::kObjBImmobile,
                     Sim::Collision::Info::kObjBAttachedFreed}};
    for (Side& side : sides) {
        const float impulse = Length(side.moment.NormalImpulse);
        if (side.moment.Immobile) {
            record.mType |= side.immobileFlag;
            side.speedChange = side.other.Mass > 0.0f ? impulse / side.other.Mass : 0.0f;
            continue;
        }
        State& s = *side.body.mState;
        s.mLinearVelocity = side.moment.LinearVelocity;
        s.mAngularVelocity = side.moment.AngularVelocity;
        s.mModelState = kAwake;
        s.mFlags |= kDisturbed;
        side.speedChange = side.moment.Mass > 0.0f ? impulse / side.moment.Mass : 0.0f;
        if (side.body.IsAttachedToWorld()) record.mType |= side.freedFlag;
    }
    RigidBodyInternal::FillPrimitive(record.mPrimA, primitiveA, *a.mState, geometryA);
    RigidBodyInternal::FillPrimitive(record.mPrimB, primitiveB, *b.mState, geometryB);
    ECollision::Queue(record);
    // A body that broke free of its attachment is detached.
    if (record.mType & Sim::Collision::Info::kObjAAttachedFreed) a.Detach();
    if (record.mType & Sim::Collision::Info::kObjBAttachedFreed) b.Detach();
    return true;
}
