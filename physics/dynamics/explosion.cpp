// The explosion object: its simple body carries the sphere's centre and
// radius, the simple bodies' pass fills its overlap map, and each tick it hands
// the overlapped bodies that take a push the contact of their box with the
// sphere, then grows.
#include "physics/dynamics/explosion.h"

#include "physics/dynamics/collision_geometry.h"
#include "physics/rigid_body_params.h"
#include "physics/simple_rigid_body.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_spawn.h"

namespace {

using UMath::Vector3;

// Constructing this at start-up registers Construct under the hashed key, which lets the factory
// make explosions by name.
const UCOM::Factory<Sim::Param, ISimable, UCrc32>::Prototype sExplosionFactoryEntry(UCrc32(Explosion::kFactoryKey),
                                                                           &Explosion::Construct);
const UCrc32 kSimpleRigidBody("SimpleRigidBody");
// The body flags of the blast sphere: overlaps are taken against complex
// bodies as a sphere, not with other blasts, and it sets off trigger volumes.
constexpr u16 kBlastFlags = SimpleRigidBody::kRBSphere | SimpleRigidBody::kNoSameType | SimpleRigidBody::kHitsTriggers;
static_assert(kBlastFlags == 0xC100);
const Vector3 kZero{0.0f, 0.0f, 0.0f};

} // namespace

ISimable* Explosion::Construct(Sim::Param param) {
    // mSource is untyped, so the type must match before the cast below; any other record, or a
    // null one, gives null.
    if (param.mType != ExplosionParams::kType || param.mSource == nullptr) return nullptr;
    const ExplosionParams params(*static_cast<const ExplosionParams*>(param.mSource));
    if (!Sim::CanSpawnSimpleRigidBody(params.mOrigin, true)) return nullptr;
    Explosion* e = new Explosion(params, param);
    return e != nullptr ? static_cast<ISimable*>(e) : nullptr;
}

Explosion::Explosion(const ExplosionParams& params, Sim::Param)
    : PhysicsObject("explosion", "default", kSimableType, nullptr, 0), IExplosion(this),
      mExpansionRired(params.mExpansionRired), mMaximumRadius(params.mMaximumRadius), mSource(params.mSource),
      mIncludeSource(params.mIncludeSource != 0), mDamage(params.mDamage != 0), mTargets(params.mTargets) {
    const Vector3 origin = params.mOrigin;
    // Written so that zero, negative and NaN radii all fall back to kMinRadius: 0 becomes 0.01,
    // while 0.5 stays.
    const float radius = params.mInitialRadius > kMinRadius ? params.mInitialRadius : kMinRadius;
    RBSimpleParams body(origin, kZero, kZero, UMath::Matrix4::kIdentity, radius, 1.0f);
    LoadBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, kSimpleRigidBody, body.mHeader);
    // The blast takes over the cause of its source's model; if none is found, the cause stays null
    // and the time 0 until SetCausality is called.
    if (IModel* model = IModel::FindInstance(mSource)) {
        mCause = model->GetCausality();
        mCauseTime = model->GetCausalityTime();
    }
}

Explosion::~Explosion() = default;

void Explosion::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) {
        // Cleared first so that a failed query leaves null, which TestCollisions checks for, and
        // not a stale pointer.
        mSimpleBody = nullptr;
        static_cast<const ISimable*>(this)->QueryInterface(&mSimpleBody);
        if (mSimpleBody != nullptr) mSimpleBody->ModifyFlags(0, kBlastFlags);
    }
    PhysicsObject::OnBehaviorChange(mechanic);
}

void Explosion::SetCausality(HCAUSE cause, float time) {
    mCause = cause;
    mCauseTime = time;
}

// Returns a reference, so the fallback has to be the static kZero and not a local.
const Vector3& Explosion::GetOrigin() const {
    const IRigidBody* body = GetRigidBody();
    return body != nullptr ? body->GetPosition() : kZero;
}

float Explosion::GetRadius() const {
    const IRigidBody* body = GetRigidBody();
    return body != nullptr ? body->GetRadius() : 0.0f;
}

void Explosion::OnTaskSimulate(float dT) {
    TestCollisions(dT);
    IRigidBody* body = GetRigidBody();
    const float grown = GetRadius() + mExpansionRired * dT;
    // The tick that would pass the maximum has still tested with the radius it had.
    if (grown > mMaximumRadius) {
        Kill();
        return;
    }
    if (body != nullptr) body->SetRadius(grown);
}

void Explosion::TestCollisions(float dT) {
    IRigidBody* body = GetRigidBody();
    if (mSimpleBody == nullptr || body == nullptr) return;
    const SimCollisionMap* map = mSimpleBody->GetCollisionMap();
    if (map == nullptr || !map->CollisionWithAny()) return;
    const float r = body->GetRadius();
    const Dynamics::Collision::Geometry sphere(UMath::Matrix4::kIdentity, body->GetPosition(), Vector3{r, r, r},
                                               Sim::Collision::kSphere, kZero);
    for (unsigned i = 0; i < SimCollisionMap::kBodies; ++i) {
        if (!map->Test(i)) continue;
        IRigidBody* other = map->GetOrderedBody(int(i));
        if (other == nullptr || other == body) continue;
        // The source is known by the model its owner draws. A null mSource skips the check, since
        // it would otherwise match a body whose model handle is null too.
        if (!mIncludeSource && mSource != nullptr) {
            IRenderable* renderable = nullptr;
            ISimable* owner = other->GetOwner();
            if (owner != nullptr && owner->QueryInterface(&renderable) && renderable->GetModelHandle() == mSource)
                continue;
        }
        OnCollide(other, dT, r, sphere);
    }
}

void Explosion::OnCollide(IRigidBody* body, float dT, float radius, const Dynamics::Collision::Geometry& sphere) {
    ISimable* owner = body->GetOwner();
    IExplodeable* target = nullptr;
    if (owner == nullptr || !owner->QueryInterface(&target)) return;
    const Vector3& p = body->GetPosition();
    const float dx = p.x - sphere.Centre.x, dy = p.y - sphere.Centre.y, dz = p.z - sphere.Centre.z;
    const float reach = radius + body->GetRadius();
    // Squared lengths spare a square root, and mere touching is no hit: with radii 1 and 0.5,
    // centres 1.5 apart give 2.25 >= 2.25.
    if (dx * dx + dy * dy + dz * dz >= reach * reach) return;
    UMath::Matrix4 m;
    body->GetMatrix4(m);
    Vector3 dimension;
    body->GetDimension(dimension);
    const Dynamics::Collision::Geometry box(m, p, dimension, Sim::Collision::kBox, kZero);
    Dynamics::Collision::Geometry contact;
    // With the box first and the sphere second, the normal points away from the blast: a body on
    // its +x side gets a positive x.
    if (!Dynamics::Collision::Geometry::FindIntersection(&box, &sphere, &contact)) return;
    const Vector3 normal{contact.ContactNormal.x, contact.ContactNormal.y, contact.ContactNormal.z};
    const Vector3 point{contact.ContactPoint.x, contact.ContactPoint.y, contact.ContactPoint.z};
    // The result is not used and no hit is remembered, so a body that stays overlapped is told
    // again on each tick.
    target->OnExplosion(normal, point, dT, this);
}
