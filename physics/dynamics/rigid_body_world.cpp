// Collisions of one body with the world: placed boxes, barriers, and the
// ground through corner probes or full 3D tests against collision instances.
// Each reaction is queued as an ECollision record of kind 2 or 3.
#include "physics/dynamics/rigid_body_internal.h"
#include "physics/physics_math.h"
#include "sim/iface/simable.h"
#include "sim/sim/collision_event.h"
#include "sim/sim/sim_surface.h"
#include "world/world_collider.h"

#include <cmath>


using Dynamics::Collision::Geometry;
using Dynamics::Collision::Moment;
using Dynamics::Collision::Plane;
using UMath::Matrix4;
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

// The buffer takes the eight corners of two boxes, or sixteen mesh vertices. The loops in
// DoInstanceCollision2d stop at this count, so further probes are not made.
constexpr unsigned kMaxPackets = 16;
constexpr float kWorldBoxMass = 1000000.0f; // kg: a world box never gives way

// Both flags matter: a primitive that is marked for the world but disabled is passed over by the
// box, barrier and 3D ground passes. The corner probes use their own flag, kGroundProbes, instead.
bool WorldPrimitive(const RigidBody::Primitive& p) {
    return (p.mFlags & RigidBody::Primitive::kWorld) && !(p.mFlags & RigidBody::Primitive::kDisabled);
}

// Deepest first, equal depths kept in probe order. Sorted in place: the
// library's stable sort takes a buffer from the heap on every ground pass.
void SortDeepestFirst(CollisionPacket* packets, unsigned count) {
    // Insertion sort, quadratic at worst but over at most sixteen packets. Depths 0.1, 0.3, 0.1
    // become 0.3, 0.1, 0.1, with the two equal ones in their old order.
    for (unsigned i = 1; i < count; ++i) {
        const CollisionPacket packet = packets[i];
        unsigned j = i;
        // The comparison is strict, so a packet stops behind one of equal depth. The order must
        // not vary between equal packets, since the first one that reacts ends the ground pass.
        for (; j > 0 && packet < packets[j - 1]; --j) packets[j] = packets[j - 1];
        packets[j] = packet;
    }
}

} // namespace

// Refreshes the collider round the body's present position, then the owner's world position
// against that collider. The order matters: the second step reads what the first one gathered. The
// radius asked for is at least 3, so a body of radius 1.2 still asks for 3 and one of radius 5
// asks for 5.
void RigidBody::UpdateCollider() {
    if (mCollider != nullptr) mCollider->Refresh(mState->mPosition, UMath::fpu::Max(mPrimitives.mRadius, 3.0f), false);
    if (WWorldPos* position = GetOwner()->GetWPos())
        position->Update(mState->mPosition, mGroundPlane, true, mCollider, false);
}

// Fills what the wall, world box and ground records share. The callers set the record's type
// first, because the sliding bit is or-ed into it here, and pass the velocity from before the
// reaction. The surfaces and object B's velocity are left to them.
void RigidBody::FillRecord(Sim::Collision::Info& record, const Vector3& point, const Vector3& normal,
                           const Moment& moment, const Vector3& velocityBefore) const {
    record.mPosition = point;
    record.mNormal = normal;
    record.mObjA = RigidBodyInternal::OwnerHandle(*this);
    record.mObjAVel = velocityBefore;
    record.mImpulse = Length(moment.NormalImpulse);
    // Change of speed from the normal impulse alone, friction left out: 3000 N s on 1500 kg gives
    // 2 m/s. A mass of zero gives 0 rather than a division by zero.
    record.mObjADVel = moment.Mass > 0.0f ? record.mImpulse / moment.Mass : 0.0f;
    record.mObjBDVel = 0.0f;
    // The conversion works in place, so it is given a copy and the world point in mPosition stays
    // as it is.
    Vector3 arm = point;
    ConvertWorldToLocal(arm, true);
    record.mArmA = arm;
    if (moment.FrictionResult == 2) record.mType |= Sim::Collision::Info::kSliding;
    record.mClosingVelocity = moment.NormalVelocity;
    record.mSlidingVelocity = moment.TangentVelocity;
}

// Sets the moment scale for walls, instances and world boxes. It runs after the restitution is set
// and before React, so whatever it changes in the moment takes part in the reaction.
void RigidBody::ModifyCollision(const SimSurface&, const Plane&, Moment& moment) {
    moment.MomentScale = mSpecs.GetLayout().WORLD_MOMENT_SCALE;
}

// Boxes and barriers come before the ground, so the ground pass starts from the position and
// velocity they leave behind. The two switches are independent: a body may meet the ground and
// pass through walls, or the reverse.
void RigidBody::DoWorldCollisions(float dt) {
    if (CanCollideWithWorld()) {
        DoObbCollision(dt);
        DoBarrierCollision(dt);
    }
    if (CanCollideWithGround() && mCollider->GetInstances().mCount != 0) DoInstanceCollision(dt);
}

// Tests each world primitive of the body against each placed box near it. The body is moved out as
// soon as an overlap is found, and the next primitive's geometry is built from the moved state, so
// corrections add up in list order.
void RigidBody::DoObbCollision(float dt) {
    const WCollisionObjectList& objects = mCollider->GetObjects();
    for (unsigned o = 0; o < objects.mCount; ++o) {
        const WCollisionObject& object = *objects.mItems[o];
        WObbGeometry box;
        Vector3 velocity;
        WCollisionMgr::BuildGeomFromWorldObb(object, dt, box, velocity);
        // The box carries its own motion over the step, so a moving object is tested along its
        // path.
        const Geometry objectGeometry(box.mRotation, box.mCentre, box.mHalfExtents, Sim::Collision::kBox, box.mMotion);
        for (unsigned i = 0; i < mPrimitives.mCount; ++i) {
            const Primitive& p = *mPrimitives.mItems[i];
            if (!WorldPrimitive(p)) continue;
            Geometry g;
            p.SetCollision(*mState, g);
            // The result is written back into g, the body's own geometry. The contact normal,
            // point and depth below are therefore read from g.
            if (!Geometry::FindIntersection(&g, &objectGeometry, &g)) continue;
            // Set on overlap alone, whereas kWorldCollision follows only when the reaction has
            // taken place. An overlap without a reaction still moves the body but queues no
            // record.
            mState->mFlags |= kObjectCollision;
            const Vector3 normal = PhysicsMath::Xyz(g.ContactNormal);
            MoveBy(normal * -g.Depth);
            Sim::Collision::Info record;
            if (!ResolveWorldOBBCollision(normal, PhysicsMath::Xyz(g.ContactPoint), record, objectGeometry, velocity,
                                          UCrc32(object.mSurface), p.mSurface))
                continue;
            mState->mFlags |= kWorldCollision;
            RigidBodyInternal::FillPrimitive(record.mPrimA, p, *mState, g);
            ECollision::Queue(record);
        }
    }
}

// Reacts the body against a world box through two Moments, which are working copies. The body's
// state is written only after React succeeds; on false the velocities and the record are
// untouched. The box's velocity goes into its Moment, so a moving object can strike a body at
// rest.
bool RigidBody::ResolveWorldOBBCollision(const Vector3& normal, const Vector3& point, Sim::Collision::Info& record,
                                         const Geometry& object, const Vector3& objectVelocity, UCrc32 objectSurface,
                                         UCrc32 primitiveSurface) {
    Moment body(static_cast<const Dynamics::IEntity*>(this));
    Matrix4 rotation = Matrix4::kIdentity;
    rotation.v0 = object.Axis[0];
    rotation.v1 = object.Axis[1];
    rotation.v2 = object.Axis[2];
    // Full edge lengths, which the solid box formula needs. Half extents 1, 2, 3 give edges 2, 4,
    // 6, and an inertia about x of 1000000 / 12 * (16 + 36), about 4.33 million.
    const float w = 2.0f * object.HalfExtents.x, h = 2.0f * object.HalfExtents.y, d = 2.0f * object.HalfExtents.z;
    const float m12 = kWorldBoxMass / 12.0f;
    Moment box(rotation, kWorldBoxMass, Vector3{m12 * (h * h + d * d), m12 * (w * w + d * d), m12 * (w * w + h * h)},
               Vector3{0.0f, 0.0f, 0.0f}, objectVelocity, Vector3{0.0f, 0.0f, 0.0f}, PhysicsMath::Xyz(object.Centre));
    const Attrib::Gen::RigidBodySpecsLayout& specs = mSpecs.GetLayout();
    const float e0 = Attrib::Gen::rigidbodyspecs::Element(specs.OBJ_FRICTION, 0);
    const float e1 = Attrib::Gen::rigidbodyspecs::Element(specs.OBJ_FRICTION, 1);
    const float f = RigidBodyInternal::WallFrictionFactor(objectSurface);
    // The first coefficient is the smaller of the pair and the second is element 0, both scaled by
    // the surface factor. A pair of 0.9 and 0.6 at factor 1 gives 0.6 and 0.9; a pair of 0.5 and
    // 0.8 gives 0.5 twice. The first thus never exceeds the second while the factor is not
    // negative.
    const Plane plane{point, normal, {UMath::fpu::Min(e0, e1) * f, e0 * f}};
    body.Restitution = Restitution(normal, specs.WORLD_RESTITUTION);
    const SimSurface surface(RigidBodyInternal::SurfaceCollection(objectSurface));
    ModifyCollision(surface, plane, body);
    body.Immobile = false;
    body.ReleaseImpulse = 0.0f;
    // Only the body is to answer the impulse. The box's Moment is dropped at the end and nothing
    // is written back to the world object.
    box.Immobile = true;
    box.ReleaseImpulse = 0.0f;
    // Kept before the state is overwritten, since the record reports the velocity the body arrived
    // with.
    const Vector3 before = mState->mLinearVelocity;
    if (!body.React(box, plane, 16)) return false;
    record.SetType(Sim::Collision::Info::kWorld);
    FillRecord(record, point, normal, body, before);
    record.mObjASurface = RigidBodyInternal::SurfaceCollection(primitiveSurface);
    record.mObjBSurface = RigidBodyInternal::SurfaceCollection(objectSurface);
    record.mObjBVel = objectVelocity;
    mState->mLinearVelocity = body.LinearVelocity;
    mState->mAngularVelocity = body.AngularVelocity;
    // A struck body is made awake, so a moving world object can set a resting one going.
    mState->mModelState = kAwake;
    return true;
}

// Passes the body's world primitives to the barrier query, with this body as the listener and the
// primitive as user data. OnWCollide does the reacting for each hit reported.
void RigidBody::DoBarrierCollision(float dt) {
    const WCollisionBarrierList& barriers = mCollider->GetBarriers();
    if (barriers.mCount == 0) return;
    const WCollisionMgr query(mWorldCollisionMask, 3);
    if (mPrimitives.mCount > 1) {
        // One sphere round the whole body first: most steps no barrier is near.
        const float r = mPrimitives.mRadius;
        // The sphere is swept by the step's motion, so a fast body is not ruled out by where it
        // stands now. No listener is passed, so this test only answers yes or no. A body of one
        // primitive skips it, as it would save nothing.
        const Geometry sphere(Matrix4::kIdentity, mState->mPosition, Vector3{r, r, r}, Sim::Collision::kSphere,
                              mState->mLinearVelocity * dt);
        if (!query.Collide(&sphere, &barriers, nullptr, nullptr, true)) return;
    }
    for (unsigned i = 0; i < mPrimitives.mCount; ++i) {
        Primitive& p = *mPrimitives.mItems[i];
        if (!WorldPrimitive(p)) continue;
        Geometry g;
        // Built anew for each primitive, because OnWCollide may have moved the body for the one
        // before.
        p.SetCollision(*mState, g);
        query.Collide(&g, &barriers, this, &p, (p.mFlags & Primitive::kMadeAsSphere) != 0);
    }
}

// Chooses the ground pass from the body's attributes: full geometry tests that report to
// OnWCollide, or point probes answered by one reaction for the whole step.
void RigidBody::DoInstanceCollision(float dt) {
    if (mSpecs.GetLayout().USE_3D_GROUND != 0) DoInstanceCollision3d(dt);
    else DoInstanceCollision2d(dt);
}

// Like the barrier pass, but against the collision instances and without a sphere test first. Each
// hit reaches OnWCollide and is resolved by itself, with the wall friction and world restitution
// rather than the ground ones.
void RigidBody::DoInstanceCollision3d(float) {
    const WCollisionMgr query(mWorldCollisionMask, 3);
    for (unsigned i = 0; i < mPrimitives.mCount; ++i) {
        Primitive& p = *mPrimitives.mItems[i];
        if (!WorldPrimitive(p)) continue;
        Geometry g;
        p.SetCollision(*mState, g);
        query.Collide(&g, &mCollider->GetInstances(), this, &p);
    }
}

// Handles one hit from a world query: moves the body out, lets it react and queues the record. The
// user data must be the Primitive handed to the query, since it is cast back without a check.
// Returning true does not depend on whether the body reacted.
bool RigidBody::OnWCollide(const WCollisionMgr::WorldCollisionInfo& info, const Vector3& point, void* userData) {
    const Primitive& p = *static_cast<const Primitive*>(userData);
    mState->mFlags |= kWorldCollision;
    Vector3 push{0.0f, 0.0f, 0.0f};
    // The body is moved only for a positive distance. Otherwise push stays zero and the velocity
    // correction in ResolveWorldCollision has no effect.
    if (info.mDist > 0.0f) {
        push = info.mNormal * info.mDist;
        MoveBy(push);
    }
    Sim::Collision::Info record;
    const float impulse = ResolveWorldCollision(info.mNormal, point, &record, p.mSurface, UCrc32(info.mSurface), push);
    // Zero means no reaction, or one without a normal impulse. Either way the record is dropped.
    if (impulse > 0.0f) {
        // The primitives are described only when the query supplies geometries: the first is the
        // body's, the second the world's. The world side is no primitive of a body, so its handle
        // is 0.
        if (info.HasGeometries()) {
            const Geometry& mine = *info.mGeometries[0];
            const Geometry& theirs = *info.mGeometries[1];
            RigidBodyInternal::FillPrimitive(record.mPrimA, p, *mState, mine);
            record.mPrimB.mCentre = PhysicsMath::Xyz(theirs.Centre);
            record.mPrimB.mHandle = 0;
            Matrix4 rotation = Matrix4::kIdentity;
            rotation.v0 = theirs.Axis[0];
            rotation.v1 = theirs.Axis[1];
            rotation.v2 = theirs.Axis[2];
            UMath::fpu::Matrix4ToQuaternion(rotation, record.mPrimB.mOrientation);
            record.mPrimB.mHalfExtents = theirs.HalfExtents;
            record.mPrimB.mShape = Sim::Collision::Shape(theirs.Shape);
        }
        ECollision::Queue(record);
    }
    return true;
}

// Reacts the body against a fixed plane and returns the size of the normal impulse, or 0 when
// React declines. All work is done on a Moment, so after a refusal the body keeps its velocities
// and the record is not filled. A null record is allowed and skips the reporting.
float RigidBody::ResolveWorldCollision(const Vector3& normal, const Vector3& point, Sim::Collision::Info* record,
                                       UCrc32 bodySurface, UCrc32 worldSurface, const Vector3& push) {
    Moment moment(static_cast<const Dynamics::IEntity*>(this));
    const Attrib::Gen::RigidBodySpecsLayout& specs = mSpecs.GetLayout();
    const float w0 = Attrib::Gen::rigidbodyspecs::Element(specs.WALL_FRICTION, 0);
    const float w1 = Attrib::Gen::rigidbodyspecs::Element(specs.WALL_FRICTION, 1);
    const float f = RigidBodyInternal::WallFrictionFactor(worldSurface);
    const Plane plane{point, normal, {UMath::fpu::Min(w0, w1) * f, w0 * f}};
    moment.Restitution = Restitution(normal, specs.WORLD_RESTITUTION);
    const SimSurface surface(RigidBodyInternal::SurfaceCollection(worldSurface));
    ModifyCollision(surface, plane, moment);
    // The push-out is taken from the velocity for the reaction and given back after it.
    moment.LinearVelocity = moment.LinearVelocity - push;
    const Vector3 before = mState->mLinearVelocity;
    if (!moment.React(plane, 16)) return 0.0f;
    if (record != nullptr) {
        record->SetType(Sim::Collision::Info::kWorld);
        FillRecord(*record, point, normal, moment, before);
        record->mObjASurface = RigidBodyInternal::SurfaceCollection(bodySurface);
        record->mObjBSurface = RigidBodyInternal::SurfaceCollection(worldSurface);
    }
    mState->mAngularVelocity = moment.AngularVelocity;
    mState->mLinearVelocity = moment.LinearVelocity + push;
    return Length(moment.NormalImpulse);
}

// The ground pass by points: probes box corners and mesh vertices, keeps those below the ground as
// packets, reacts once and lifts the body by the greatest depth. The contact count is cleared
// first, so a step without contacts leaves 0.
void RigidBody::DoInstanceCollision2d(float dt) {
    State& s = *mState;
    s.mContacts = 0;
    const Vector3& v = s.mLinearVelocity;
    const Vector3& w = s.mAngularVelocity;
    const float speed = Length(Vector3{v.x, 0.0f, v.z});
    const Vector3 cog = Rotate(mCOG, s.mMatrix);
    WWorldPos* owned = GetOwner()->GetWPos();
    // A copy of the owner's world position, so the probes start from its last known face without
    // moving the owner's own.
    WWorldPos probe = owned != nullptr ? *owned : WWorldPos();
    Vector4 plane = mGroundPlane;
    const Matrix4& m = s.mMatrix;
    // Half height of the body as it is turned now, from the vertical parts of its three axes. With
    // dimensions 1, 0.5, 2 it is 0.5 when level and 1 when lying on its side.
    const float extent = Length(Vector3{mDimension.x * m.v0.y, mDimension.y * m.v1.y, mDimension.z * m.v2.y});
    const float top = s.mPosition.y + extent;

    CollisionPacket packets[kMaxPackets];
    unsigned count = 0;
    Vector4 deepest{0.0f, 1.0f, 0.0f, 0.0f};
    // q: relative to the body position, world axes; local: body coordinates.
    auto probeAt = [&](const Vector3& q, const Vector3& local, UCrc32 bodySurface) {
        const Vector3 p = q + s.mPosition;
        const Vector3 r = q - cog;
        // Downward travel of this point in the step, from the velocity at the centre of gravity
        // plus the vertical part of the spin. A rising point counts as 0.
        const float descent = UMath::fpu::Max(0.0f, -(v.y + w.z * r.x - w.x * r.z)) * dt;
        // Widens the search with speed but caps it at the point's distance below the body's top,
        // and never goes under 0.25. Level, half height 0.5, 30 m/s and a step of 1/60 s: 0.5 + 0
        // + 0.5 = 1. A bottom corner, 1 below the top, gets 1; a top corner has a cap of 0 and
        // gets 0.25.
        probe.SetTolerance(UMath::fpu::Max(0.25f, UMath::fpu::Min(speed * dt + descent + extent, top - p.y)));
        probe.Update(p, plane, true, mCollider, false);
        // After the update plane.w is the depth. Only depths above 1e-6 pass, which lets
        // CentreOfPressure divide by their sum; the negated test also turns away a NaN.
        if (!probe.OnValidFace() || !(plane.w > 0.000001f)) return;
        if (count == 0 || plane.w > deepest.w) deepest = plane;
        // There is no bounds check here: each loop that calls probeAt must test count against
        // kMaxPackets first.
        packets[count++] =
            CollisionPacket{q, bodySurface, PhysicsMath::Xyz(plane), plane.w, local, UCrc32(probe.GetSurface())};
    };

    static const float kCorners[8][3] = {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1},
                                         {-1, 1, 1},  {1, 1, 1},  {1, 1, -1},  {-1, 1, -1}};
    for (unsigned i = 0; i < mPrimitives.mCount && count < kMaxPackets; ++i) {
        const Primitive& p = *mPrimitives.mItems[i];
        if (p.mShape != Sim::Collision::kBox || !(p.mFlags & Primitive::kGroundProbes) ||
            (p.mFlags & Primitive::kDisabled))
            continue;
        Matrix4 local;
        UMath::fpu::QuaternionToMatrix4(p.mOrientation, local);
        // The count is tested at every corner, as a box may start with only part of the buffer
        // left.
        for (unsigned c = 0; c < 8 && count < kMaxPackets; ++c) {
            const Vector3 corner{kCorners[c][0] * p.mHalfExtents.x, kCorners[c][1] * p.mHalfExtents.y,
                                 kCorners[c][2] * p.mHalfExtents.z};
            // Corner to body coordinates by the primitive's own rotation and offset; the body's
            // matrix then turns it to world axes. The packet keeps both, the first for the
            // record's arm.
            const Vector3 inBody = Rotate(corner, local) + p.mOffset;
            probeAt(Rotate(inBody, m), inBody, p.mSurface);
        }
    }
    // However many vertices a mesh has, the packets stop at the buffer's end.
    for (unsigned i = 0; i < mMeshes.mCount && count < kMaxPackets; ++i) {
        const Mesh& mesh = *mMeshes.mItems[i];
        if (mesh.mFlags & Mesh::kDisabled) continue;
        for (unsigned k = 0; k < mesh.mCount && count < kMaxPackets; ++k) {
            const Vector3 inBody = PhysicsMath::Xyz(mesh.mVertices[k]);
            probeAt(Rotate(inBody, m), inBody, mesh.mSurface);
        }
    }
    // Fits in a byte, as count is at most 16. It counts probes in the ground, not reactions.
    s.mContacts = u8(count);
    if (count == 0) return;
    SortDeepestFirst(packets, count);
    ResolveGroundCollision(packets, count);
    // Comes after the reaction because packet points are relative to the body, and ReactWithGround
    // adds the current position to them. Moving first would shift each contact by the depth. One
    // move by the deepest plane replaces a move for each packet.
    if (deepest.w > 0.0f) MoveBy(PhysicsMath::Xyz(deepest) * deepest.w);
}

// A contact spread over several probes is met once, at the centre of
// pressure: the packets' points weighted by how deep each lies. Met at one
// corner alone, as a contact of many probes otherwise would be, a box resting
// flat takes a turn from every step's gravity and rocks from corner to corner
// for ever (never falling asleep, creeping as it rocks), and one dropped flat
// is tipped over by its landing. A lone deep corner still carries the whole
// weight, so a tilted body is turned about it as before. When the centre does
// not approach the ground (a body spinning over one corner), the packets are
// tried one by one, deepest first.
CollisionPacket RigidBody::CentreOfPressure(const CollisionPacket* packets, unsigned count) {
    // Starts from the deepest packet, whose surfaces and depth are kept; only the point, the local
    // point and the normal are averaged.
    CollisionPacket centre = packets[0];
    if (count < 2) return centre;
    float weight = 0.0f;
    Vector3 point{0.0f, 0.0f, 0.0f}, local{0.0f, 0.0f, 0.0f}, normal{0.0f, 0.0f, 0.0f};
    for (unsigned i = 0; i < count; ++i) {
        // Two corners at x = -1 and x = 1, with depths 0.01 and 0.03, meet at x = (-0.01 + 0.03) /
        // 0.04 = 0.5, nearer the deeper one.
        const float w = packets[i].mDepth;
        weight += w;
        point = point + packets[i].mPoint * w;
        local = local + packets[i].mLocal * w;
        normal = normal + packets[i].mNormal * w;
    }
    const float inverse = 1.0f / weight; // every gathered depth is above 1e-6
    centre.mPoint = point * inverse;
    centre.mLocal = local * inverse;
    const float square = UMath::fpu::LengthSquare(normal);
    // Normals that cancel out, or depths so small that the sum is shorter than about 7e-6, give no
    // usable direction. The deepest packet's normal then stands.
    if (square > 5e-11f) centre.mNormal = normal * (1.0f / std::sqrt(square));
    return centre;
}

// Reacts the body at one ground contact and queues the record. False means that React declined and
// the state is unchanged, so the caller may try another packet. count is passed on to the two
// hooks only.
bool RigidBody::ReactWithGround(const CollisionPacket& packet, unsigned count) {
    const Attrib::Gen::RigidBodySpecsLayout& specs = mSpecs.GetLayout();
    const float g0 = Attrib::Gen::rigidbodyspecs::Element(specs.GROUND_FRICTION, 0);
    const float g1 = Attrib::Gen::rigidbodyspecs::Element(specs.GROUND_FRICTION, 1);
    Moment moment(static_cast<const Dynamics::IEntity*>(this));
    const SimSurface surface(RigidBodyInternal::SurfaceCollection(packet.mGroundSurface));
    const float f = RigidBodyInternal::GroundFrictionFactor(packet.mGroundSurface);
    const Plane plane{packet.mPoint + mState->mPosition, packet.mNormal, {UMath::fpu::Min(g0, g1) * f, g0 * f}};
    moment.Restitution = Restitution(packet.mNormal, specs.GROUND_RESTITUTION);
    moment.MomentScale = specs.GROUND_MOMENT_SCALE;
    ModifyGroundCollision(surface, count, plane, moment);
    const Vector3 before = mState->mLinearVelocity;
    if (!moment.React(plane, 16)) return false;
    // Runs on the moment after the reaction but before it is copied to the state, so changes the
    // hook makes to the velocities reach the body.
    ModifyGroundPostCollision(surface, count, plane, moment);
    Sim::Collision::Info record;
    record.SetType(Sim::Collision::Info::kGround);
    FillRecord(record, plane.Point, packet.mNormal, moment, before);
    record.mObjASurface = RigidBodyInternal::SurfaceCollection(packet.mBodySurface);
    record.mObjBSurface = RigidBodyInternal::SurfaceCollection(packet.mGroundSurface);
    // Replaces the arm FillRecord worked out from the world point with the body coordinates the
    // probe began with.
    record.mArmA = packet.mLocal;
    ECollision::Queue(record);
    mState->mLinearVelocity = moment.LinearVelocity;
    mState->mAngularVelocity = moment.AngularVelocity;
    return true;
}

// Needs the packets sorted, since the first is taken as the deepest. The flag is set even if no
// packet brings a reaction.
void RigidBody::ResolveGroundCollision(const CollisionPacket* packets, unsigned count) {
    mState->mFlags |= kGroundCollision;
    // One ground reaction a step.
    if (count > 1 && MeetsGroundAtCentreOfPressure() && ReactWithGround(CentreOfPressure(packets, count), count)) return;
    // Reached with a single packet, when the body does not use the centre of pressure, or when the
    // reaction there was declined. The loop ends at the first packet that reacts.
    for (unsigned i = 0; i < count; ++i)
        if (ReactWithGround(packets[i], count)) return;
}
