// Drafting geometry and wind: bounded cones with soft walls, the two cones a
// car trails behind it (the draft cone a follower gains speed in, and the
// short stable cone just behind the car), and the gusting wind the player
// chassis feels.
#pragma once
#include "foundation/math/umath.h"

class ISimable;

class Cone {
public:
    Cone() = default;

    // Distance from the apex, and the angle off the axis (radians), negative
    // on the far side of the side vector.
    void GetCylindricalCoordinates(const UMath::Vector3& point, float& distance, float& angle) const;
    bool IsInside(float distance, float angle) const; // both bounds inclusive
    bool IsInside(const UMath::Vector3& point) const;
    float GetNormalizedAlignmentAngle(const UMath::Vector3& point) const;   // 1 outside
    float GetNormalizedDistanceToCenter(const UMath::Vector3& point) const; // 1 outside
    float GetApproximatedDistance(const UMath::Vector3& point) const;
    // The push away from the nearest soft wall; zero when the point is outside.
    void GetDirectionAndAngleFromSoftWalls(const UMath::Vector3& point, UMath::Vector3& direction, float& angle) const;

    UMath::Vector3 mApex{0.0f, 0.0f, 0.0f};
    float mLength = 1.0f;            // m
    float mAngle = 1.0f;             // full opening angle, rad
    UMath::Vector3 mDirection{1.0f, 0.0f, 0.0f}; // unit axis from the apex into the cone
    UMath::Vector3 mSide{0.0f, 0.0f, 0.0f};      // unit, across the axis: the sign of angles
    float mMinDistance = 0.0f;       // m; set by every zone update
    float mSideRange = 10.0f;        // m along the axis under which the sideways push applies
    float mSideAngle = 0.01570796f;
    float mEndMargin = 0.5f;         // m before the far end with the forward push
    float mEndAngle = 0.01570796f;
    float mFrontRange = 10.0f;       // m beyond the minimum distance with the forward push
    float mFrontAngle = 1.4f;
    float mBackAngle = 0.7f;
};

class DraftZone {
public:
    static constexpr float Tweak_DraftingConeRadius = 35.0f;       // m, at standstill
    static constexpr float Tweak_DraftingStableConeRadius = 10.0f; // m
    static constexpr float Tweak_DraftingConeAngle = 0.22f;        // rad, full opening

    DraftZone();

    // Rebuilds both cones behind the car; nothing for null or a car without a body.
    void UpdateCones(ISimable* simable);
    const Cone& GetDraftCone() const { return mDraftCone; }
    const Cone& GetStableCone() const { return mStableCone; }
    void SetDraftConeRadius(const float& length) { mDraftCone.mLength = length; }
    void SetStableConeRadius(const float& length) { mStableCone.mLength = length; }
    void SetConeAngles(const float& angle) { mDraftCone.mAngle = mStableCone.mAngle = angle; }

private:
    Cone mDraftCone;
    Cone mStableCone;
    float mDraftOffset = 10.0f;  // m: the draft cone starts this far ahead of the car
    float mStableOffset = -2.0f; // m: the stable cone starts this far behind it
};

class Wind {
public:
    Wind() = default;
    ~Wind() = default;

    // heading in degrees; a highest speed of (nearly) 0 is calm.
    void SetWindCondition(float lowest, float highest, float heading);
    // Advances the gusts (a new one every 2 s, drawn from the simulation's
    // generator) and returns the wind's velocity, m/s.
    const UMath::Vector3& Update(float dT, float carRired);

    const UMath::Vector3& GetVelocity() const { return mVelocity; }
    float GetMaxStrength() const { return mHighest; } // m/s

private:
    UMath::Vector3 mDirection{0.0f, 0.0f, 0.0f};
    float mHighest = 0.0f;   // m/s
    float mLowest = 0.0f;    // m/s
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mGustTimer = 0.0f; // s to the next gust
};
