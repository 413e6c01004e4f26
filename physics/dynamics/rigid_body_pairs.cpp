// Collisions between two complex bodies: the primitives of a pair the broad
// phase found are tested against each other; each contact pushes the bodies
// apart, reacts with impulses and is queued as an ECollision record.
#include "physics/dynamics/rigid_body_internal.h"
#include "sim/iface/simable.h"
#include "sim/sim/collision_event.h"
#include "sim/sim/sim_surface.h"

#include <cstring>
#include <initializer_list>
#include <tuple>

using Dynamics::Collision::Geometry;
using Dynamics::Collision::Moment;
using Dynamics::Collision::Plane;
using UMath::Vector3;
using UMath::Vector4;
using RigidBodyMath::operator+;
using RigidBodyMath::operator-;
using RigidBodyMath::operator*;
using RigidBodyMath::Cross;
using RigidBodyMath::Dot;
using RigidBodyMath::InverseComponent;
using RigidBodyMath::Length;
using RigidBodyMath::Mul;
using RigidBodyMath::Rotate;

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

Vector3 Xyz3(const Vector4& v) { return Vector3{v.x, v.y, v.z}; }

// Whether a point lies within a box, give or take a millimetre.
bool WithinBox(const Geometry& box, const Vector3& point) {
    const Vector3 d = point - Xyz3(box.Centre);
    const float h[3] = {box.HalfExtents.x, box.HalfExtents.y, box.HalfExtents.z};
    for (unsigned k = 0; k < 3; ++k)
        if (UMath::fpu::Abs(Dot(d, Xyz3(box.Axis[k]))) > h[k] + 0.001f) return false;
    return true;
}

// Where two boxes press on each other: the patch of contact is spanned by
// the corners of either box that lie past the other's face and within it.
// The narrow phase gives one point, the deepest; a box resting on another,
// met there alone, is turned by every step's weight and rocks from corner to
// corner, as boxes did on the ground. A box lying on another bears on the
// patch under its centre of gravity (or the patch's nearest edge); other
// contacts are met at the corners' centre, weighted by depth. incident: the
// box the point belongs to; push: the way that box is pushed out; depth: how
// far; over: the centre of gravity of the box on top.
Vector3 ContactPatchCentre(const Geometry& incident, const Geometry& reference, const Vector3& push,
                           const Vector3& point, float depth, const Vector3& over) {
    static const float kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
    // The patch's span along the two axes of the reference box that lie
    // closest to its face.
    unsigned faceAxis = 0;
    for (unsigned k = 1; k < 3; ++k)
        if (UMath::fpu::Abs(Dot(push, Xyz3(reference.Axis[k]))) >
            UMath::fpu::Abs(Dot(push, Xyz3(reference.Axis[faceAxis]))))
            faceAxis = k;
    const Vector3 t1 = Xyz3(reference.Axis[(faceAxis + 1) % 3]), t2 = Xyz3(reference.Axis[(faceAxis + 2) % 3]);
    float lo1 = 1e30f, hi1 = -1e30f, lo2 = 1e30f, hi2 = -1e30f;
    Vector3 sum{0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    const float level = Dot(push, point); // the incident box's deepest point along the push
    for (const Geometry* box : {&incident, &reference}) {
        const Geometry& other = box == &incident ? reference : incident;
        for (const auto& sign : kSigns) {
            Vector3 corner = Xyz3(box->Centre);
            for (unsigned k = 0; k < 3; ++k) corner = corner + Xyz3(box->Extent[k]) * sign[k];
            const float along = Dot(push, corner) - level;
            // An incident corner counts by how far it lies under the face it
            // meets, a reference corner by how far it lies over the incident
            // box's deepest point; either must lie where the other box is.
            const float w = box == &incident ? depth - along : along;
            if (!(w > kTiny) || w > 2.0f * depth + 0.001f) continue;
            const Vector3 under = box == &incident ? corner + push * w : corner - push * w;
            if (!WithinBox(other, under)) continue;
            sum = sum + corner * w;
            weight += w;
            const float c1 = Dot(corner, t1), c2 = Dot(corner, t2);
            lo1 = UMath::fpu::Min(lo1, c1);
            hi1 = UMath::fpu::Max(hi1, c1);
            lo2 = UMath::fpu::Min(lo2, c2);
            hi2 = UMath::fpu::Max(hi2, c2);
        }
    }
    if (!(weight > kTiny)) return point;
    const Vector3 centre = sum * (1.0f / weight);
    if (UMath::fpu::Abs(push.y) < 0.7f) return centre; // side by side: nothing lies on the other
    const float d1 = UMath::Clamp(Dot(over, t1), lo1, hi1) - Dot(centre, t1);
    const float d2 = UMath::Clamp(Dot(over, t2), lo2, hi2) - Dot(centre, t2);
    return centre + t1 * d1 + t2 * d2;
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
            // Cars keep the deepest point: their contacts are shaped for it.
            if (a.mSimableType != kVehicle && b.mSimableType != kVehicle && ga.Shape == Sim::Collision::kBox &&
                gb.Shape == Sim::Collision::kBox && ga.Depth < 0.0f) {
                const bool onA = ga.PointOnSelf != 0;
                const RigidBody& top = normal.y > 0.0f ? a : b;
                const Vector3 over = top.mState->mPosition + Rotate(top.mCOG, top.mState->mMatrix);
                point = ContactPatchCentre(onA ? ga : gb, onA ? gb : ga, onA ? normal : normal * -1.0f, point,
                                           -ga.Depth, over);
            }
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
    // Between bodies other than cars (whose contacts stay as they are), a
    // body standing on the ground, or on a body that held under it in the
    // last step, holds like the ground against a body pressing down on it,
    // and a body asleep holds until a push that, shared between the two,
    // would move it at its sleep speed or more. Shoved down every step by the
    // weight of one resting on it, a bin on the ground took half of that
    // step's gravity from the one on top, only to lose it to the ground:
    // neither ever stopped, and the lower one never slept.
    if (a.mSimableType != kVehicle && b.mSimableType != kVehicle) {
        for (const auto& [body, moment, down] :
             {std::tuple<RigidBody*, Moment*, float>{&a, &ma, -normal.y}, {&b, &mb, normal.y}}) {
            if (moment->Immobile) continue;
            if (down > 0.7f && (body->RigidBody::GetNumContactPoints() > 2 || body->mRestedOnSupport)) {
                moment->Immobile = true;
                moment->ReleaseImpulse = 0.0f;
                continue;
            }
            const float wake = (ma.Mass + mb.Mass) * body->mSpecs.GetLayout().SLEEP_SPEED;
            if (body->mState->mModelState != kAsleep || !(wake > 0.0f)) continue;
            moment->Immobile = true;
            moment->ReleaseImpulse = wake;
        }
    }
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
    if (a.mSimableType != kVehicle && b.mSimableType != kVehicle) {
        if (mb.Immobile && normal.y > 0.7f) a.mRestsOnSupport = true;
        if (ma.Immobile && normal.y < -0.7f) b.mRestsOnSupport = true;
    }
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
