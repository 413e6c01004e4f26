// Hits and scrapes to effects: dispatch by contact kind, the surface-to-effect
// choice with its fallbacks, and the underside of cars.
#include "physics/vehicle/effects.h"
#include "physics/interface_lookup.h"
#include "physics/physics_math.h"

#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_surface.h"

#include <algorithm>
#include <cmath>

namespace {

// Null when there is no owner or the owner has no attributes. Choose compares this pointer to tell
// whether its cached pick still applies, and DoHit hands it to the fired effect.
const Attrib::Collection* OwnerCollection(const ISimable* owner) {
    const Attrib::Instance* a = owner != nullptr ? owner->GetAttributes() : nullptr;
    return a != nullptr ? a->GetConstCollection() : nullptr;
}

// Two forms count as no surface: a missing collection and the shared null spec. Either one ends
// the walk up the parents in Choose.
bool IsNullSurface(const Attrib::Collection* c) { return c == nullptr || c == SimSurface::mNullSpec; }

// The handle is resolved at the time of the call, so a null handle, or one that no longer finds an
// instance, gives world id 0 instead of a dereference.
unsigned WorldIDOf(HSIMABLE handle) {
    const ISimable* s = handle != nullptr ? ISimable::FindInstance(handle) : nullptr;
    return s != nullptr ? s->GetWorldID() : 0;
}

float Dot3(const UMath::Vector3& a, const UMath::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

// ---- Effects -------------------------------------------------------------------

Effects::Effects(const BehaviorParams& params, unsigned extraInterfaces)
    : Behavior(params, extraInterfaces), mScrape(params.mOwner->GetWorldID(), OwnerCollection(params.mOwner)) {
    // The constructor reads the owner without a test, in the base initialisers as well as here, so
    // it must not be null; the Construct functions check this before they allocate.
    mCollisionBody = InterfaceLookup::OwnerInterface<ICollisionBody>(GetOwner());
    Sim::Collision::AddListener(this, GetOwner(), "Effects");
}

Effects::~Effects() {
    // Undoes the registration made in the constructor, with the same listener and owner pair,
    // before the scrape is stopped, so that no later contact is sent to a destroyed object.
    Sim::Collision::RemoveListener(this, GetOwner());
    mScrape.Stop();
}

void Effects::StopScrape() {
    mScrape.Stop();
    // Marks the scrape as over so that OnTaskSimulate stops counting down until DoScrape starts
    // another one.
    mScrapeEnded = true;
}

void Effects::OnBehaviorChange(const UCrc32& mechanic) {
    // The interface is cached, so it must be looked up again when the rigid body mechanic changes;
    // otherwise the pointer would still be the one found for the earlier behaviour.
    if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY)
        mCollisionBody = InterfaceLookup::OwnerInterface<ICollisionBody>(GetOwner());
}

void Effects::OnTaskSimulate(float dT) {
    if (mScrapeEnded) return;
    // DoScrape refills this time on every contact that qualifies, so a scrape outlives short gaps
    // between contacts and ends only once the hold has run out. The test is strict: a time of
    // exactly zero lasts until the next step.
    mScrapeTimeOut -= dT;
    if (mScrapeTimeOut < 0.0f) StopScrape();
}

void Effects::OnCollision(const Sim::Collision::Info& info) {
    if (IsPaused()) return;
    switch (info.Type()) {
    case Sim::Collision::Info::kWorld: {
        const SimSurface surface(info.mObjBSurface);
        // The result of the hit is ignored here and in the other two cases, so one contact can
        // both fire a hit and feed the scrape: the hit is judged by the closing velocity, the
        // scrape by the sliding velocity.
        OnHitWorld(surface, info.mObjADVel, info.mPosition, info.mClosingVelocity, info.mNormal);
        OnScrapeWorld(surface, info.mPosition, info.mSlidingVelocity, info.mNormal);
        break;
    }
    case Sim::Collision::Info::kObject: {
        // The owner can be either side of an object contact. The surface and the handle are taken
        // from the other side but the velocity change from the owner's own, and the normal is
        // negated when the owner is B, so the handlers see the same convention either way.
        const bool sideA = info.mObjA == GetOwner()->GetInstanceHandle();
        const SimSurface surface(sideA ? info.mObjBSurface : info.mObjASurface);
        const float dV = sideA ? info.mObjADVel : info.mObjBDVel;
        const HSIMABLE other = sideA ? info.mObjB : info.mObjA;
        const UMath::Vector3 normal = sideA ? info.mNormal : PhysicsMath::Scaled(info.mNormal, -1.0f);
        OnHitObject(surface, dV, info.mPosition, info.mClosingVelocity, normal, other);
        OnScrapeObject(surface, info.mPosition, info.mSlidingVelocity, normal, other);
        break;
    }
    case Sim::Collision::Info::kGround: {
        const SimSurface surface(info.mObjBSurface);
        OnHitGround(surface, info.mObjADVel, info.mPosition, info.mClosingVelocity, info.mNormal);
        OnScrapeGround(surface, info.mPosition, info.mSlidingVelocity, info.mNormal);
        break;
    }
    default:
        break;
    }
}

bool Effects::OnHitWorld(const SimSurface& surface, float dV, const UMath::Vector3& point,
                         const UMath::Vector3& closing, const UMath::Vector3& normal) {
    return DoHit(surface, dV, point, closing, normal, EffectKeys::kOnHitWorld, nullptr);
}
void Effects::OnScrapeWorld(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                            const UMath::Vector3& normal) {
    DoScrape(surface, point, sliding, normal, EffectKeys::kOnScrapeWorld, nullptr);
}
bool Effects::OnHitObject(const SimSurface& surface, float dV, const UMath::Vector3& point,
                          const UMath::Vector3& closing, const UMath::Vector3& normal, HSIMABLE other) {
    return DoHit(surface, dV, point, closing, normal, EffectKeys::kOnHitObject, other);
}
void Effects::OnScrapeObject(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                             const UMath::Vector3& normal, HSIMABLE other) {
    DoScrape(surface, point, sliding, normal, EffectKeys::kOnScrapeObject, other);
}
bool Effects::OnHitGround(const SimSurface& surface, float dV, const UMath::Vector3& point,
                          const UMath::Vector3& closing, const UMath::Vector3& normal) {
    return DoHit(surface, dV, point, closing, normal, EffectKeys::kOnHitGround, nullptr);
}
void Effects::OnScrapeGround(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                             const UMath::Vector3& normal) {
    DoScrape(surface, point, sliding, normal, EffectKeys::kOnScrapeGround, nullptr);
}

// Picks the effect and its range for a surface from the owner's list under the key. The result
// lives in the caller's cache, which hits and scrapes keep separately, and the returned reference
// is to that cache, so the next call with it may overwrite the values. A null effect means nothing
// matched.
const Effects::Cache& Effects::Choose(Cache& cache, const SimSurface& surface, Attrib::Key key) const {
    const Attrib::Collection* owner = OwnerCollection(GetOwner());
    const Attrib::Collection* at = surface.GetConstCollection();
    // The pick is reused while owner collection, key and surface collection are the same pointers
    // and key.
    if (cache.mBuilt && cache.mOwner == owner && cache.mKey == key && cache.mSurface == at) return cache;
    // The entry is marked built before the search, so a failed search is remembered too: a surface
    // without an effect costs one search, not one per contact.
    cache = Cache{owner, key, at, true, nullptr, 0.0f, 0.0f};
    const Attrib::Instance* attributes = GetOwner()->GetAttributes();
    if (attributes == nullptr || !attributes->IsValid()) return cache;
    const Attrib::Attribute list = attributes->Get(key);
    if (!list.IsValid()) return cache;
    const unsigned n = list.GetLength();
    auto record = [&](unsigned i) {
        return static_cast<const EffectLinkageRecord*>(attributes->GetAttributePointer(key, i));
    };
    auto take = [&](const EffectLinkageRecord* r) {
        cache.mEffect = r->mEffect.GetCollection();
        cache.mMinimum = r->mMinimum;
        cache.mMaximum = r->mMaximum;
    };
    // The record for the default surface is taken first as the fallback; a match in the walk below
    // replaces its effect and both limits together.
    for (unsigned i = 0; i < n; ++i) {
        const EffectLinkageRecord* r = record(i);
        if (r != nullptr && r->mSurface.GetCollectionKey() == Attrib::kDefaultCollectionKey) {
            take(r);
            break;
        }
    }
    // The contact surface, then each parent in turn: the first named wins.
    SimSurface s(at);
    // For example, with records for the default and for a surface's parent, the surface itself
    // finds nothing, the second pass matches the parent, and the parent's record wins over the
    // default. The depth limit ends the walk even if the parents form a loop.
    for (unsigned depth = 0; depth < 64 && !IsNullSurface(s.GetConstCollection()); ++depth) {
        const Attrib::Key want = s.GetConstCollection()->GetKey();
        for (unsigned i = 0; i < n; ++i) {
            const EffectLinkageRecord* r = record(i);
            if (r != nullptr && r->mSurface.GetCollectionKey() == want) {
                take(r);
                return cache;
            }
        }
        s = s.GetParentSurface();
    }
    return cache;
}

// Maps the velocity change linearly onto 0..1 between the record's limits: with limits 2 and 10, a
// change of 6 gives 0.5, 2 or less gives 0 and 10 or more gives 1. A range that is empty or
// reversed gives 0, which also avoids the division.
float Effects::GetHitIntensity(const SimSurface& surface, float dV, Attrib::Key key) {
    const Cache& c = Choose(mHitCache, surface, key);
    if (c.mEffect == nullptr) return 0.0f;
    const float range = c.mMaximum - c.mMinimum;
    return range > 1e-6f ? std::clamp((dV - c.mMinimum) / range, 0.0f, 1.0f) : 0.0f;
}

bool Effects::DoHit(const SimSurface& surface, float dV, const UMath::Vector3& point, const UMath::Vector3& closing,
                    const UMath::Vector3& normal, Attrib::Key key, HSIMABLE other) {
    // Compares the squared speed, so closing speeds of 1 or less are dropped without a square
    // root.
    if (Dot3(closing, closing) <= 1.0f) return false;
    const float intensity = GetHitIntensity(surface, dV, key);
    if (!(intensity > 0.0f)) return false;
    // Relies on GetHitIntensity having just filled mHitCache for this surface and key; the effect
    // is not null here because a null one gives intensity 0. The strength travels as the length of
    // the normal.
    Sim::Effect::Fire(mHitCache.mEffect, point, PhysicsMath::Scaled(normal, intensity), GetOwner()->GetWorldID(),
                      OwnerCollection(GetOwner()), surface.GetConstCollection(), WorldIDOf(other));
    return true;
}

void Effects::DoScrape(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                       const UMath::Vector3& normal, Attrib::Key key, HSIMABLE other) {
    const float sq = Dot3(sliding, sliding);
    const float speed = sq > 5e-11f ? std::sqrt(sq) : 0.0f;
    if (speed <= 1.0f) return;
    const Cache& c = Choose(mScrapeCache, surface, key);
    if (c.mEffect == nullptr || speed < c.mMinimum || !(c.mMaximum > c.mMinimum)) {
        mScrapeEnded = true;
        return;
    }
    // The range is positive here because of the test above. Unlike a hit, a scrape has a floor:
    // with limits 2 and 10, a speed of 2.4 works out at 0.05 and is raised to 0.1, so a scrape
    // right at the minimum still shows.
    const float intensity = std::clamp((speed - c.mMinimum) / (c.mMaximum - c.mMinimum), 0.1f, 1.0f);
    mScrape.Set(c.mEffect, point, PhysicsMath::Scaled(normal, intensity), surface.GetConstCollection(),
                other != nullptr, 0);
    mScrapeEnded = false;
    // Each qualifying contact restarts the full hold, which OnTaskSimulate then counts down.
    mScrapeTimeOut = kScrapeHold;
}

// ---- the classes made by name ----------------------------------------------------

Behavior* EffectsVehicle::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new EffectsVehicle(params, 0) : nullptr;
}

EffectsCar::EffectsCar(const BehaviorParams& params, unsigned extraInterfaces)
    : EffectsVehicle(params, extraInterfaces), mChassis(InterfaceLookup::OwnerInterface<IChassis>(params.mOwner)) {}

Behavior* EffectsCar::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new EffectsCar(params, 0) : nullptr;
}

void EffectsCar::OnBehaviorChange(const UCrc32& mechanic) {
    // The chassis pointer is cached like the collision body, but follows the suspension mechanic.
    // The base call must stay, since it refreshes the collision body.
    if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) mChassis = InterfaceLookup::OwnerInterface<IChassis>(GetOwner());
    EffectsVehicle::OnBehaviorChange(mechanic);
}

// Tells whether a ground contact counts as the car's underside, and if so gives the point to show
// it at. It needs at least three wheels on the ground and the car's up axis close enough to the
// normal, so a rolled car keeps the ordinary ground effects. The point is written only when the
// result is true.
bool EffectsCar::Underside(const UMath::Vector3& normal, UMath::Vector3& point) const {
    if (mChassis == nullptr || mChassis->GetNumWheelsOnGround() <= 2) return false;
    const IRigidBody* body = GetOwner()->GetRigidBody();
    if (body == nullptr) return false;
    UMath::Vector3 up, forward;
    body->GetUpVector(up);
    if (!(Dot3(up, normal) > kRollStopsThreshold)) return false;
    body->GetForwardVector(forward);
    const UMath::Vector3& half = body->GetDimension();
    const UMath::Vector3& at = GetOwner()->GetPosition();
    // From the body's position, down by the full half height and back by three quarters of the
    // half length. With the car level at the origin, up along y, forward along z, and halves of
    // 0.5 and 2, the point is (0, -0.5, -1.5).
    point = UMath::Vector3{at.x - up.x * half.y - forward.x * 0.75f * half.z,
                           at.y - up.y * half.y - forward.y * 0.75f * half.z,
                           at.z - up.z * half.y - forward.z * 0.75f * half.z};
    return true;
}

bool EffectsCar::OnHitGround(const SimSurface& surface, float dV, const UMath::Vector3& point,
                             const UMath::Vector3& closing, const UMath::Vector3& normal) {
    UMath::Vector3 under;
    if (!Underside(normal, under)) return EffectsVehicle::OnHitGround(surface, dV, point, closing, normal);
    // The strength comes from the closing speed along the normal, not from the reported change:
    // closing at (0, -5, 0) against a normal of (0, 1, 0) gives 5. Sideways motion adds nothing.
    // If this hit is too weak to fire, the ordinary ground hit is not tried instead.
    return DoHit(surface, -Dot3(closing, normal), under, closing, normal, EffectKeys::kOnBottomOut, nullptr);
}

void EffectsCar::OnScrapeGround(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                                const UMath::Vector3& normal) {
    UMath::Vector3 under;
    if (!Underside(normal, under)) return EffectsVehicle::OnScrapeGround(surface, point, sliding, normal);
    DoScrape(surface, under, sliding, normal, EffectKeys::kOnBottomScrape, nullptr);
}

Behavior* EffectsPlayer::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new EffectsPlayer(params, 0) : nullptr;
}

Behavior* EffectsSmackable::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new EffectsSmackable(params, 0) : nullptr;
}

void EffectsSmackable::OnCollision(const Sim::Collision::Info& info) {
    // Repeated from the base because the detach effect below is fired before the base handler gets
    // to make its own check.
    if (IsPaused()) return;
    const bool sideA = info.mObjA == GetOwner()->GetInstanceHandle();
    // Each side has its own flag, so only the owner's own release counts, not that of the object
    // it touched.
    const bool loosened = (info.mType & (sideA ? Sim::Collision::Info::kObjAAttachedFreed
                                               : Sim::Collision::Info::kObjBAttachedFreed)) != 0;
    if (loosened) {
        const SimSurface surface(sideA ? info.mObjBSurface : info.mObjASurface);
        const UMath::Vector3& v = info.mClosingVelocity;
        // Uses the whole closing speed as the strength. When the detach effect fires, it replaces
        // the ordinary hit and scrape for this contact; when it is refused, for example for lack
        // of a matching record, the contact goes on to the base handling.
        if (DoHit(surface, std::sqrt(Dot3(v, v)), info.mPosition, v, info.mNormal, EffectKeys::kOnDetached,
                  sideA ? info.mObjB : info.mObjA))
            return;
    }
    Effects::OnCollision(info);
}

Behavior* EffectsFragment::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new EffectsFragment(params, 0) : nullptr;
}
