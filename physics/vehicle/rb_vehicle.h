// The rigid bodies of cars: RBVehicle gives a car its collision character
// (reactions per driver class of the car it hits, invulnerability after a
// reset, a collision mass, centre-of-gravity shifts that keep it on its
// wheels, throttled world tests, the staging hold); RBTrailer, RBCop and
// RBGhost refine it.
#pragma once
#include "physics/rigid_body.h"
#include "physics/smackable_format.h"
#include "physics/vehicle/collisionreactions_format.h"
#include "sim/iface/vehicle.h"

class IChassis;

namespace Attrib::Gen {
class collisionreactions : public Accessor<kCollisionReactionsClass, CollisionReactionsLayout> {
public:
    using Accessor::Accessor;
    collisionreactions() : Accessor(static_cast<const Collection*>(nullptr), 0) {}
};
// A prop's attributes as the car bodies read them.
class smackable : public Accessor<kSmackableClass, SmackableLayout> {
public:
    using Accessor::Accessor;
};
} // namespace Attrib::Gen

class RBVehicle : public RigidBody, public IRBVehicle {
public:
    // Null when the parameters cannot make a body or the owner offers no
    // IVehicle (every rule here reads the car through it).
    static Behavior* Construct(const BehaviorParams& params);
    ~RBVehicle() override;

    // IRBVehicle.
    void SetTargetPosition(const UMath::Vector3& position) override;
    void SetCollisionMass(float mass) override { mCollisionMass = mass; }
    void SetCollisionCOG(const UMath::Vector3& offset) override { mCollisionCOG = offset; }
    void EnableObjectCollisions(bool on) override { mObjectCollisions = on; }
    bool AreObjectCollisionsEnabled() const override { return mObjectCollisions; }
    void SetInvulnerability(eInvulnerablitiy mode, float time) override;
    eInvulnerablitiy GetInvulnerability() const override { return mInvulnerabilityMode; }
    void SetReactions(int driverClass, const Attrib::Collection* reactions) override;
    const Attrib::Collection* GetReactions(int driverClass) const override;

    // Behaviour and body.
    void OnTaskSimulate(float dt) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    u32 GetTriggerFlags() const override;
    void PlaceObject(const UMath::Matrix4& orientation, const UMath::Vector3& position) override;
    bool IsTumbling() const override { return false; }
    bool IsInGroundContact() const override;
    unsigned GetNumContactPoints() const override;
    void OnDebugDraw() override {}
    bool DoPenetration(const RigidBody& other) const override;
    bool ShouldSleep() const override;
    bool CanCollideWith(const RigidBody& other) const override;
    bool CanCollideWithWorld() const override;
    bool CanCollideWithGround() const override;

    // The record a contact at plane chooses: front when the contact lies
    // ahead of the body position, side when the normal is more than 45
    // degrees off the forward axis.
    const Attrib::Gen::CollisionReaction& ChooseReaction(int driverClass,
                                                         const Dynamics::Collision::Plane& plane) const;
    static void ApplyReaction(const Attrib::Gen::CollisionReaction& reaction, Dynamics::Collision::Moment& moment);

    // Energy-based restitutions and the strain energy of a deformed
    // triangle; nothing in the system calls them.
    struct _PrimitivePoints_ {
        UMath::Vector3 P0, P1, P2;
    };
    virtual float DamageEnergyLoss(const _PrimitivePoints_& before, const _PrimitivePoints_& after, float k1,
                                   float k2) const;
    virtual float GetMobileRestitution(float energy, float massA, float massB, float speedA, float speedB) const;
    virtual float GetStaticRestitution(float energy, float mass, float speed) const;

    float GetRestTime() const { return mRestTime; }
    u32 GetTickCount() const { return mTickCount; }
    float GetInvulnerabilityTime() const { return mInvulnerabilityTime; }
    IVehicle* GetOwnerVehicle() const { return mOwnerVehicle; }
    IChassis* GetOwnerChassis() const { return mOwnerChassis; }

    // Using the pre-collision centre-of-gravity adjustment, the ground
    // post-collision reaction and the plastic ground reaction (tweaks).
    static float Tweak_UsePreCollisionCGAdjustment;
    static float Tweak_UseVehicleGroundPostCollisionReaction;
    static float Tweak_UsePlasticCollisionWithGround;
    // The event key whose value marks a multiplayer event.
    static constexpr int kMultiplayerEventKey = 3037;

    // The contact reactions (called by the pair, world and ground passes;
    // public so that a reaction can be checked on its own).
    void ModifyCollision(const RigidBody& other, const Dynamics::Collision::Plane& plane,
                         Dynamics::Collision::Moment& moment) override;
    void ModifyCollision(const SimSurface& surface, const Dynamics::Collision::Plane& plane,
                         Dynamics::Collision::Moment& moment) override;
    void ModifyGroundCollision(const SimSurface& surface, unsigned count, const Dynamics::Collision::Plane& plane,
                               Dynamics::Collision::Moment& moment) override;
    void ModifyGroundPostCollision(const SimSurface& surface, unsigned count, const Dynamics::Collision::Plane& plane,
                                   Dynamics::Collision::Moment& moment) override;
    // A car's ground reaction is shaped for one corner at a time (a car off its
    // wheels has its centre of gravity lifted and led along its slide, so that
    // it rolls over as it lands): it keeps meeting its deepest corner.
    bool MeetsGroundAtCentreOfPressure() const override { return false; }

protected:
    RBVehicle(const BehaviorParams& params, const RBComplexParams& record, State* state, IVehicle* vehicle);
    template <class T>
    static Behavior* ConstructAs(const BehaviorParams& params);

    void DoIntegration(float dt) override;
    void OnBeginFrame(float dt) override;
    bool IsPlayerCar() const;
    unsigned WheelsOnGround() const; // 0 without a chassis

private:
    IVehicle* mOwnerVehicle;             // not null; the owner outlives its behaviours
    IChassis* mOwnerChassis = nullptr;   // may be null
    float mRestTime = 0.0f;              // s a destroyed AI car has rested on its wheels
    u32 mTickCount = 0;
    UMath::Vector3 mCollisionCOG{0, 0, 0}; // body axes, added in every object collision
    float mCollisionMass = 0.0f;         // kg; used when > 0.000001
    bool mObjectCollisions = true;
    bool mVehicleCollisions;             // false when the construction mask has 0x20
    bool mTargetPending = false;
    UMath::Vector3 mTargetPosition{0, 0, 0};
    eInvulnerablitiy mInvulnerabilityMode = INVULNERABLE_NONE;
    float mInvulnerabilityTime = 0.0f;      // s left
    float mLastPenetrationTime = 0.0f;      // simulation time of the last refused contact
    Attrib::Gen::collisionreactions mReactions[kDriverClassCount]; // by the other car's driver class
};

// A trailer always reacts against an immovable body.
class RBTrailer : public RBVehicle {
public:
    static Behavior* Construct(const BehaviorParams& params);
    void ModifyCollision(const RigidBody& other, const Dynamics::Collision::Plane& plane,
                         Dynamics::Collision::Moment& moment) override;
    using RBVehicle::ModifyCollision;

protected:
    using RBVehicle::RBVehicle;
    friend class RBVehicle;
};

// The body of police cars.
class RBCop : public RBVehicle {
public:
    static Behavior* Construct(const BehaviorParams& params);

protected:
    using RBVehicle::RBVehicle;
    friend class RBVehicle;
};

// Touches nothing but the world and the ground, fires no trigger, and is never
// invulnerable.
class RBGhost : public RBVehicle {
public:
    static Behavior* Construct(const BehaviorParams& params);

    bool CanCollideWithObjects() const override { return false; }
    u32 GetTriggerFlags() const override { return 0; }
    bool IsTriggering() const override { return false; }
    void EnableTriggering() override {}
    void DisableTriggering() override {}
    eInvulnerablitiy GetInvulnerability() const override { return INVULNERABLE_NONE; }
    void SetInvulnerability(eInvulnerablitiy, float) override {}

protected:
    using RBVehicle::RBVehicle;
    friend class RBVehicle;
};
