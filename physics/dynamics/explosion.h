// Explosions: a short-lived object whose sphere grows from its initial radius
// at a fixed speed until it would pass its maximum, handing each tick every
// body it overlaps that can be blown about the contact and itself. The
// receiver decides its own push.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "physics/physics_object.h"
#include "sim/iface/explodeable.h"
#include "sim/sim/explosion_params.h"

class ISimpleBody;
namespace Dynamics::Collision {
class Geometry;
}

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
