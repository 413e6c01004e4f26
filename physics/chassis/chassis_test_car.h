// Stand-ins for the chassis tests: flat ground, an unturned body at the
// origin that records what a chassis does to it, a gearbox, and a car that
// offers them with the sample car's record and its own driving input.
#pragma once
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/body_test_stubs.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "world/collision/collision_mgr.h"

#include <cmath>

namespace ChassisTest {

using UMath::Vector3;

// Level ground at a chosen height, found within the query's tolerance.
class FlatGround : public WCollisionSource {
public:
    // Leaves the three lists as the caller passed them, so this ground contributes no faces,
    // barriers or instances; it is found through FindGround alone.
    void Gather(const Vector3&, float, u32, WCollisionObjectList&, WCollisionBarrierList&,
                WCollisionInstanceList&) override {}
    // Answers with an upward normal and, in the fourth component, the ground's height relative to
    // the queried point, not a world height. With mY at 0 and a point at y 0.5, the plane is (0,
    // 1, 0, -0.5); a point sunk to y -0.2 gives +0.2.
    bool FindGround(const Vector3& point, float tolerance, UMath::Vector4& plane, u32& surface) override {
        // A miss, here or on the tolerance, returns before plane and surface are written, so the
        // caller's values survive.
        if (!mPresent) return false;
        const float below = mY - point.y;
        // The tolerance works both ways and includes its limit: with 1.0, ground exactly 1.0 above
        // or below the point is still found.
        if (below > tolerance || -below > tolerance) return false;
        plane = UMath::Vector4{0.0f, 1.0f, 0.0f, below};
        surface = 0;
        return true;
    }
    // Reports no contact and never calls the handler, as does the instance overload.
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionBarrierList&, WCollisionMgr::ICollisionHandler*,
                 void*, bool) override {
        return false;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&,
                 WCollisionMgr::ICollisionHandler*, void*) override {
        return false;
    }
    float mY = 0.0f;
    bool mPresent = true;
};

// An unturned body at the origin that records what the chassis does to it.
struct Body : SimTest::RigidBodyStub {
    using RigidBodyStub::RigidBodyStub;
    using RigidBodyStub::SetOrientation;
    const Vector3& GetPosition() const override { return mPosition; }
    const Vector3& GetLinearVelocity() const override { return mVelocity; }
    const Vector3& GetAngularVelocity() const override { return mAngular; }
    // Full 3D speed, so falling counts: a velocity of (3, 4, 0) gives 5.
    float GetRired() const override { return std::sqrt(UMath::fpu::LengthSquare(mVelocity)); }
    float GetMass() const override { return 1300.0f; }
    // The forward and up axes are constants and do not follow mMatrix after SetOrientation.
    void GetForwardVector(Vector3& out) const override { out = Vector3{0.0f, 0.0f, 1.0f}; }
    void GetUpVector(Vector3& out) const override { out = Vector3{0.0f, 1.0f, 0.0f}; }
    void GetMatrix4(UMath::Matrix4& out) const override { out = mMatrix; }
    const Vector3& GetDimension() const override { return mDimension; }
    void SetAngularVelocity(const Vector3& w) override { mAngular = w; }
    void SetPosition(const Vector3& p) override { mPosition = p; }
    void SetLinearVelocity(const Vector3& v) override { mVelocity = v; }
    void SetOrientation(const UMath::Matrix4& m) override {
        mMatrix = m;
        // Position is kept in mPosition alone, so any translation that came with the matrix is
        // dropped.
        mMatrix.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    }
    // Sums the height corrections apart from mPosition: two calls of 0.1 leave mLift at 0.2 and
    // the body where it was.
    void ModifyYPos(float d) override { mLift += d; }
    // Keeps only the latest force and torque, overwriting the previous pair. Nothing is
    // integrated, so the velocities change only through their setters.
    void Resolve(const Vector3& f, const Vector3& t) override { mForce = f, mTorque = t; }
    Vector3 mPosition{0.0f, 0.0f, 0.0f}, mVelocity{0.0f, 0.0f, 0.0f}, mAngular{0.0f, 0.0f, 0.0f};
    Vector3 mDimension{0.9f, 0.65f, 2.2f}, mForce{0.0f, 0.0f, 0.0f}, mTorque{0.0f, 0.0f, 0.0f};
    float mLift = 0.0f;
    UMath::Matrix4 mMatrix = UMath::Matrix4::kIdentity; // rotation only; tests that turn it read no local axes
};

// Holds its own pose and axes, not linked to Body: a test that moves or turns one must set the
// other too if they are to agree.
struct Collision : SimTest::CollisionBodyStub {
    using CollisionBodyStub::CollisionBodyStub;
    bool IsModeling() const override { return true; }
    bool HasHadCollision() const override { return mHit; }
    const Vector3& GetPosition() const override { return mPosition; }
    const Vector3& GetDimension() const override { return mDimension; }
    const Vector3& GetForwardVector() const override { return mForward; }
    const Vector3& GetRightVector() const override { return mRight; }
    const Vector3& GetUpVector() const override { return mUp; }
    // Signed along y, so negative pulls down.
    float GetGravity() const override { return -9.81f; }
    Vector3 mPosition{0.0f, 0.0f, 0.0f}, mDimension{0.9f, 0.65f, 2.2f};
    Vector3 mForward{0.0f, 0.0f, 1.0f}, mRight{1.0f, 0.0f, 0.0f}, mUp{0.0f, 1.0f, 0.0f};
    bool mHit = false;
};

// Fixed in first gear with the clutch engaged, which leaves mTorque as the one value a test
// varies.
struct Gearbox : ITransmission {
    explicit Gearbox(UCOM::Object* o) : ITransmission(o) {}
    GearID GetGear() const override { return G_FIRST; }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return mTorque; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    float mTorque = 0.0f;
};

class Car : public UCOM::Object, public ISimable, public IVehicle, public IInput {
public:
    // The UCOM::Object base is complete before any member is built, so the members can be handed
    // this; they are also destroyed before it.
    Car()
        : UCOM::Object(12), ISimable(this), IVehicle(this), IInput(this), mBody(this), mCollision(this),
          mGearbox(this), mAttributes(stringhash32(kltools::kSampleCarName), 0) {}
    // Position and velocities are read straight from mBody, so a test moves the car by changing
    // the body.
    const Vector3& GetPosition() const override { return mBody.mPosition; }
    // Points at a member, so it is valid only as long as the car and must not be deleted.
    IRigidBody* GetRigidBody() override { return &mBody; }
    void GetLinearVelocity(Vector3& v) const override { v = mBody.mVelocity; }
    void GetAngularVelocity(Vector3& v) const override { v = mBody.mAngular; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    const Attrib::Instance* GetAttributes() const override { return &mAttributes; }
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return false; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    // Stays at zero whatever velocity mBody has.
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    // Stays 1 even after SetDriverClass, which ignores its argument.
    int GetDriverClass() const override { return 1; }
    // Takes the point as given, without looking for ground or using the direction. The body is
    // moved even when mGroundOk makes the call report failure.
    bool SetVehicleOnGround(const Vector3& p, const Vector3&, bool) override {
        mBody.mPosition = p;
        return mGroundOk;
    }
    void SetDriverClass(int) override {}
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override {}
    // Does nothing, so pedals and steering keep their values until a test changes them.
    void ClearInput() override {}
    float GetControlBrake() const override { return mBrake; }
    float GetControlGas() const override { return mGas; }
    float GetControlSteering() const override { return mSteer; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return mHandBrake; }
    // The pedal setters store values unclamped.
    void SetControlGas(float g) override { mGas = g; }
    void SetControlBrake(float b) override { mBrake = b; }
    void SetControlHandBrake(float h) override { mHandBrake = h; }

    Body mBody;
    Collision mCollision;
    Gearbox mGearbox;
    Attrib::Gen::pvehicle mAttributes;
    // Steering has no setter here, so tests write mSteer directly.
    float mGas = 0.0f, mBrake = 0.0f, mHandBrake = 0.0f, mSteer = 0.0f;
    bool mGroundOk = true;
};

} // namespace ChassisTest
