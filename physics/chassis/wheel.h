// Wheel: the road contact of one wheel of a chassis. A cached ground query
// (WWorldPos) extended with the wheel's point, velocity and surface; the
// chassis drives it each tick and writes its compression and forces back.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/sim/sim_surface.h"
#include "world/world_collider.h"

class IRigidBody;

class Wheel : public WWorldPos {
public:
    static constexpr u32 kDynamicSurface = 2; // surface updates consult the dynamic patches
    static constexpr float kTolerance = 0.025f;

    // The player chassis makes its wheels with 1, the simple chassis with 2,
    // the spline chassis with 0.
    explicit Wheel(u32 flags = 1);

    // Back to a new wheel's contact: no face, the null surface, nothing moving.
    // Positions and flags stay.
    void Reset();
    // Counts the surface hold down; never below 0.
    void UpdateTime(float dT);
    // Takes a new surface only once the hold has run out; staying on the
    // current surface renews the hold.
    void UpdateSurface(const SimSurface& ground);
    // Moves the wheel with the body and refreshes its face and surface.
    // Returns whether the wheel has a ground face. collider may be null (the
    // whole world is searched).
    bool UpdatePosition(const UMath::Vector3& angularVelocity, const UMath::Vector3& linearVelocity,
                        const UMath::Matrix4& bodyMatrix, const UMath::Vector3& cogOffset, float dT, float tyreRadius,
                        bool keepFace, const WCollider* collider, float bodyHeight);
    // Places the wheel from a body at rest (dT 0).
    bool InitPosition(const IRigidBody& body, float tyreRadius);

    const UMath::Vector4& GetNormal() const { return mNormal; }
    const UMath::Vector3& GetPosition() const { return mPosition; }
    const UMath::Vector3& GetVelocity() const { return mVelocity; }
    const UMath::Vector3& GetWorldArm() const { return mWorldArm; }
    const UMath::Vector3& GetLocalArm() const { return mLocalArm; }
    const UMath::Vector3& GetForce() const { return mForce; }
    const SimSurface& GetSurface() const { return mSurface; }
    float GetSurfaceStick() const { return mSurfaceStick; }
    float GetCompression() const { return mCompression; }
    float GetAirTime() const { return mAirTime; }
    u32 GetFlags() const { return mFlags; }

    void SetLocalArm(const UMath::Vector3& arm) { mLocalArm = arm; }
    void SetForce(const UMath::Vector3& force) { mForce = force; }
    void SetWorldPosition(const UMath::Vector3& p) { mPosition = p; } // the contact point a chassis settles on
    void SetCompression(float c) { mCompression = c > 0.0f ? c : 0.0f; }
    void SetAirTime(float t) { mAirTime = t; }

private:
    UMath::Vector4 mNormal;   // ground normal and, as w, the face's signed distance above the point; w -1 without face
    UMath::Vector3 mPosition; // world, m
    u32 mFlags;               // kDynamicSurface; set once
    UMath::Vector3 mForce;    // tyre force, written by the chassis, N
    float mAirTime;           // s without compression, kept by the chassis
    UMath::Vector3 mLocalArm; // the wheel's point in body axes, m
    float mCompression;       // m, never negative
    UMath::Vector3 mWorldArm; // the local arm rotated into world axes (no translation)
    UMath::Vector3 mVelocity; // world velocity of the wheel's point, m/s
    SimSurface mSurface;      // the surface the wheel is on
    float mSurfaceStick;      // s before a different surface may replace the current one
};
