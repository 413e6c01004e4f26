// The player's car for the route guide's tests and benchmark: listed as the
// local players' car, with a collision body and a rigid body that report what
// the test sets.
#pragma once
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/body_test_stubs.h"

namespace AITest {

// The player's car: where it is, how fast it moves, which way it points
// (collision body) and which way it says it is heading.
class GpsCar : public UCOM::Object,
               public IVehicle,
               public ISimable,
               public SimTest::CollisionBodyStub,
               public SimTest::RigidBodyStub {
public:
    explicit GpsCar(const UMath::Vector3& position)
        : UCOM::Object(4), IVehicle(this), ISimable(this), SimTest::CollisionBodyStub(this),
          SimTest::RigidBodyStub(this), mPosition(position) {
        IVehicle::AddToList(VEHICLE_PLAYERS);
    }
    ~GpsCar() override { IVehicle::UnList(); }

    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = mVelocity; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    const UMath::Vector3& GetAngularVelocity() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetForwardVector() const override { return mForward; }
    void GetForwardVector(UMath::Vector3& v) const override { v = mForward; }
    void ComputeHeading(UMath::Vector3* heading) override { *heading = mHeading; }
    const UMath::Vector3& GetDimension() const override { return UMath::Vector3::kZero; }
    void GetDimension(UMath::Vector3&) const override {}
    bool IsActive() const override { return true; }
    void SetAnimating(bool) override {}
    bool IsAnchored() const override { return false; }
    void SetAnchored(bool) override {}

    ISimable* GetSimable() const override { return const_cast<GpsCar*>(this); }
    IRigidBody* GetRigidBody() override { return this; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    void CommitBehaviorOverrides() override {}
    bool IsStaging() const override { return false; }
    int GetDriverStyle() const override { return 0; }
    void SetDriverClass(int) override {}
    int GetDriverClass() const override { return 0; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void Deactivate() override {}
    float GetSpeedometer() const override { return 0.0f; }
    void SetRired(float) override {}
    void GlareOn(unsigned) override {}
    bool IsAnimating() const override { return false; }

    UMath::Vector3 mPosition;
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward{1.0f, 0.0f, 0.0f};
    UMath::Vector3 mHeading{1.0f, 0.0f, 0.0f};
};

} // namespace AITest
