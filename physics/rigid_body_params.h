// The construction records of the two kinds of rigid body, as an owner fills
// them and the behaviour parameters carry them.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "physics/behavior.h"

namespace CollisionGeometry {
struct Bounds;
}

// The vectors and the matrix are held by reference, so the record is valid only while the caller's
// arguments live. A temporary passed to the constructor is gone once the full expression that
// builds the record ends.
struct RBComplexParams {
    // Hash of the type's name, stored in the header so that the receiver can tell this record from
    // an RBSimpleParams before reading it.
    static constexpr u32 kType = stringhash32("RBComplexParams");

    RBComplexParams(const UMath::Vector3& position, const UMath::Vector3& linearVelocity,
                    const UMath::Vector3& angularVelocity, const UMath::Matrix4& orientation, float mass,
                    const UMath::Vector3& inertia, const UMath::Vector3& dimension,
                    const CollisionGeometry::Bounds* bounds, bool startActive, u32 worldCollisionMask)
        : mHeader{kType, this}, mPosition(position), mLinearVelocity(linearVelocity),
          mAngularVelocity(angularVelocity), mOrientation(orientation), mMass(mass), mInertia(inertia),
          mDimension(dimension), mBounds(bounds), mStartActive(startActive), mWorldCollisionMask(worldCollisionMask) {}

    // Holds the address of the record itself; a memberwise copy would still point at the original.
    BehaviorParamHeader mHeader;
    const UMath::Vector3& mPosition;
    const UMath::Vector3& mLinearVelocity;
    const UMath::Vector3& mAngularVelocity;
    const UMath::Matrix4& mOrientation;
    float mMass;                              // kg
    const UMath::Vector3& mInertia;           // principal, kg m^2
    const UMath::Vector3& mDimension;         // half extents, metres
    // The body keeps this pointer without owning it, so the bounds must outlive the body, not just
    // its construction.
    const CollisionGeometry::Bounds* mBounds; // may be null
    bool mStartActive;                        // clear: the body starts asleep
    u32 mWorldCollisionMask;
};

// Carries no inertia, since a simple body ignores torque. The lifetime rule of RBComplexParams
// applies here too.
struct RBSimpleParams {
    static constexpr u32 kType = stringhash32("RBSimpleParams");

    RBSimpleParams(const UMath::Vector3& position, const UMath::Vector3& linearVelocity,
                   const UMath::Vector3& angularVelocity, const UMath::Matrix4& orientation, float radius, float mass)
        : mHeader{kType, this}, mPosition(position), mLinearVelocity(linearVelocity),
          mAngularVelocity(angularVelocity), mOrientation(orientation), mRadius(radius), mMass(mass) {}

    BehaviorParamHeader mHeader;
    const UMath::Vector3& mPosition;
    const UMath::Vector3& mLinearVelocity;
    const UMath::Vector3& mAngularVelocity;
    const UMath::Matrix4& mOrientation;
    float mRadius; // metres
    // Must be positive: GetOOMass divides by it, so 4 kg gives 0.25.
    float mMass;   // kg
};
