// The construction record of an explosion: what the spawning events hand the
// object factory and the physics side's explosion reads. Both build it, so it
// lives here.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"
#include "sim/sim/sim_object.h"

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
