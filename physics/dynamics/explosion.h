// Explosions: a short-lived object whose sphere grows from its initial radius
// at a fixed speed until it would pass its maximum, handing each tick every
// body it overlaps that can be blown about the contact and itself. The
// receiver decides its own push.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "physics/physics_object.h"
#include "sim/iface/explodeable.h"

class ISimpleBody;
namespace Dynamics::Collision {
class Geometry;
}

// Which kinds an explosion pushes.
enum ExplosionTargets : unsigned {
    kExplosionTargetSmackables = 0x1,
    kExplosionTargetVehicles = 0x2,
    kExplosionTargetPlayer = 0x4, // with kExplosionTargetVehicles: the player's own car too
};

struct ExplosionParams {
    static constexpr u32 kType = stringhash32("ExplosionParams");

    ExplosionParams(float expansionRired, float initialRadius, float maximumRadius, const UMath::Vector3& origin,
                    HMODEL source, bool includeSource, bool damage, unsigned targets)
        : mHeader{kType, this}, mOrigin(origin), mExpansionRired(expansionRired), mMaximumRadius(maximumRadius),
          mInitialRadius(initialRadius), mSource(source), mIncludeSource(includeSource), mDamage(damage),
          mTargets(targets) {}
    // The copy points at itself, not at the original.
    ExplosionParams(const ExplosionParams& o)
        : mHeader{kType, this}, mOrigin(o.mOrigin), mExpansionRired(o.mExpansionRired),
          mMaximumRadius(o.mMaximumRadius), mInitialRadius(o.mInitialRadius), mSource(o.mSource),
          mIncludeSource(o.mIncludeSource), mDamage(o.mDamage), mTargets(o.mTargets) {}
    ExplosionParams& operator=(const ExplosionParams&) = delete;

    Sim::Param mHeader;
    const UMath::Vector3& mOrigin; // the caller's; valid during construction only
    float mExpansionRired;         // m/s
    float mMaximumRadius;          // metres
    float mInitialRadius;          // metres
    HMODEL mSource;                // the model that exploded; may be null
    u8 mIncludeSource;             // not 0: the source's own body is pushed too
    u8 mDamage;
    u32 mTargets;                  // ExplosionTargets
};

class Explosion : public PhysicsObject, public IExplosion {
public:
    static constexpr const char* kFactoryKey = "Explosion";
    static constexpr u32 kSimableType = 3;
    // The least body radius: a sphere of no size overlaps nothing.
    static constexpr float kMinRadius = 0.01f;

    // Null for a record that is not ExplosionParams or when no simple body can be made.
    static ISimable* Construct(Sim::Param param);
    Explosion(const ExplosionParams& params, Sim::Param param);
    ~Explosion() override;

    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void SetCausality(HCAUSE cause, float time) override;
    IModel* GetModel() override { return nullptr; }
    const IModel* GetModel() const override { return nullptr; }

    // The overlap pass with the current radius.
    void TestCollisions(float dT);
    void OnCollide(IRigidBody* body, float dT, float radius, const Dynamics::Collision::Geometry& sphere);

    // IExplosion.
    const UMath::Vector3& GetOrigin() const override;
    float GetExpansionRired() const override { return mExpansionRired; }
    float GetMaximumRadius() const override { return mMaximumRadius; }
    float GetRadius() const override;
    HCAUSE GetCausality() const override { return mCause; }
    float GetCausalityTime() const override { return mCauseTime; }
    bool HasDamage() const override { return mDamage; }
    unsigned GetTargets() const override { return mTargets; }
    HMODEL GetSource() const override { return mSource; }

    ISimpleBody* GetSimpleBody() const { return mSimpleBody; }

private:
    float mExpansionRired;
    float mMaximumRadius;
    HMODEL mSource;
    ISimpleBody* mSimpleBody = nullptr;
    bool mIncludeSource;
    HCAUSE mCause = nullptr;
    float mCauseTime = 0.0f;
    bool mDamage;
    unsigned mTargets;
};
