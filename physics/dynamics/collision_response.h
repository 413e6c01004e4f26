// The impulse solver: a snapshot of one body's mass properties and velocities
// (Moment) reacting against a surface, another body or a pin, by a fixed
// number of passes that each remove a growing share of the approach.
#pragma once
#include "foundation/math/umath.h"

namespace Dynamics {

// How dynamics code reads and writes a body (the rigid bodies implement it).
class IEntity {
public:
    virtual ~IEntity() {}
    virtual const UMath::Vector3& GetPosition() const = 0;
    virtual void SetPosition(const UMath::Vector3& position) = 0;
    virtual const UMath::Vector3& GetAngularVelocity() const = 0; // world, rad/s
    virtual void SetAngularVelocity(const UMath::Vector3& velocity) = 0;
    virtual const UMath::Vector3& GetLinearVelocity() const = 0; // world, m/s
    virtual void SetLinearVelocity(const UMath::Vector3& velocity) = 0;
    virtual const UMath::Matrix4& GetRotation() const = 0; // rows: body axes in world space
    virtual void SetRotation(const UMath::Matrix4& rotation) = 0;
    virtual const UMath::Vector4& GetOrientation() const = 0; // unit quaternion
    virtual void SetOrientation(const UMath::Vector4& orientation) = 0;
    virtual const UMath::Vector3& GetPrincipalInertia() const = 0; // kg m^2, body axes
    virtual float GetMass() const = 0;
    virtual const UMath::Vector3& GetCenterOfGravity() const = 0; // body coordinates
    virtual bool IsImmobile() const = 0;
};

namespace Collision {

struct Friction {
    float Kinetic; // sliding coefficient
    float Static;  // sticking threshold coefficient

    // Momentum-space Coulomb friction for momentum p with normal part vn
    // (negative when approaching): 0 no contact, 1 sticking (all tangential
    // momentum cancelled, or none to cancel), 2 sliding.
    int GetForce(const UMath::Vector3& momentum, float normalMomentum, const UMath::Vector3& normal,
                 UMath::Vector3& out) const;
};

struct Plane {
    UMath::Vector3 Point;  // world contact point
    UMath::Vector3 Normal; // towards the first body; normalised when not near zero
    Collision::Friction Friction;
};

struct Joint {
    UMath::Vector3 Point; // world position of the pin
};

class Moment {
public:
    // For objects that are not bodies (a world box); the mass must be positive.
    Moment(const UMath::Matrix4& rotation, float mass, const UMath::Vector3& inertia, const UMath::Vector3& cg,
           const UMath::Vector3& linearVelocity, const UMath::Vector3& angularVelocity,
           const UMath::Vector3& position);
    explicit Moment(const IEntity* entity);

    void SetInertia(const UMath::Vector3& inertia) { Inertia = inertia; }
    void SetCG(const UMath::Vector3& cg) { CG = cg; }
    void SetMass(float mass) {
        Mass = mass;
        InvMass = 1.0f / mass;
    }

    // Each returns false, and changes nothing, when the contact does not
    // approach at the first pass or passes <= 0.
    bool React(const Plane& plane, int passes);                // against an immovable surface
    bool React(Moment& other, const Plane& plane, int passes); // normal points from other to this
    bool React(const Joint& joint, int passes);                // pinned to a fixed point
    bool React(Moment& other, const Joint& joint, int passes); // two bodies pinned together

    UMath::Matrix4 Rotation;    // body to world
    UMath::Matrix4 InvRotation; // world to body
    UMath::Vector3 Inertia;     // principal, kg m^2
    UMath::Vector3 CG;          // body coordinates
    UMath::Vector3 LinearVelocity;
    UMath::Vector3 AngularVelocity;
    UMath::Vector3 Position;    // world position of the body origin
    UMath::Vector3 MomentScale; // per-axis multiplier of Inertia for this reaction
    bool Immobile;              // takes no velocity change in two-body reactions
    float ReleaseImpulse;       // > 0: a first-pass impulse above it clears Immobile
    float Mass;
    float InvMass;
    UMath::Vector3 NormalVelocity; // recorded by the first pass
    UMath::Vector3 TangentVelocity;
    UMath::Vector3 NormalImpulse;
    UMath::Vector3 FrictionImpulse;
    int FrictionResult;
    float Restitution; // extra fraction of the normal impulse added to the result
    bool Anchored;     // may only turn: the linear velocity is kept

private:
    void Init();
    void WorldInverseInertia(const UMath::Vector3& inertia, UMath::Matrix4& out) const;
};

} // namespace Collision
} // namespace Dynamics
