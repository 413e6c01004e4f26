// Test doubles of the body and vehicle interfaces: every operation answers
// zero, false or nothing, so that a test overrides only what it looks at.
#pragma once
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_surface.h"

namespace SimTest {

// Gives tests concrete rigid body, collision body, chassis and vehicle objects that do nothing.
// The stubs add no data members: setters drop their arguments, getters return constants, and
// nothing links one stub to another beyond the owner a test passes in. A test derives from a stub
// and overrides the few operations its subject uses; calls through the interface then reach the
// test's version, and the rest fall back to these answers. A pure virtual added to an interface
// needs an override here too, or the stub becomes abstract and cannot be created.
class RigidBodyStub : public IRigidBody {
public:
    // The owner goes straight to the interface base; the stub neither keeps nor reads it.
    explicit RigidBodyStub(UCOM::Object* owner) : IRigidBody(owner) {}
    ISimable* GetOwner() const override { return nullptr; }
    bool IsSimple() const override { return false; }
    unsigned GetIndex() const override { return 0; }
    u32 GetSimableType() const override { return 0; }
    float GetRadius() const override { return 0.0f; }
    // Mass and inverse mass both answer 0, so they are not reciprocals of each other. A test of
    // code that uses both should override them as a pair, for example 1000 and 0.001.
    float GetMass() const override { return 0.0f; }
    float GetOOMass() const override { return 0.0f; }
    // Returned by reference, so the answer must outlive the call. The shared constant does; a
    // local vector would leave the caller with a dangling reference. An override in a test has to
    // return a member or another lasting object in the same way.
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetLinearVelocity() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetAngularVelocity() const override { return UMath::Vector3::kZero; }
    float GetRired() const override { return 0.0f; }
    float GetRiredXZ() const override { return 0.0f; }
    // Writes nothing, so the caller's vector keeps what it held. If the code under test passes an
    // uninitialised vector, the test has to override this. The same holds for the other operations
    // here that fill a reference argument.
    void GetForwardVector(UMath::Vector3&) const override {}
    void GetRightVector(UMath::Vector3&) const override {}
    void GetUpVector(UMath::Vector3&) const override {}
    void GetMatrix4(UMath::Matrix4&) const override {}
    // The identity and not zero, because a zero quaternion describes no rotation.
    const UMath::Vector4& GetOrientation() const override { return UMath::Vector4::kIdentity; }
    // Overloaded with the form below that returns a reference. A test class that overrides just
    // one of the two hides the other for calls made on that class itself; calls through IRigidBody
    // still find both.
    void GetDimension(UMath::Vector3&) const override {}
    const UMath::Vector3& GetDimension() const override { return UMath::Vector3::kZero; }
    u32 GetTriggerFlags() const override { return 0; }
    WCollider* GetWCollider() const override { return nullptr; }
    void GetPointVelocity(const UMath::Vector3&, UMath::Vector3&) const override {}
    void SetPosition(const UMath::Vector3&) override {}
    // The value is dropped: after this call GetLinearVelocity still answers zero. A test that
    // checks what was written must override the setter and record the argument.
    void SetLinearVelocity(const UMath::Vector3&) override {}
    void SetAngularVelocity(const UMath::Vector3&) override {}
    void SetRadius(float) override {}
    void SetMass(float) override {}
    void SetOrientation(const UMath::Vector4&) override {}
    void SetOrientation(const UMath::Matrix4&) override {}
    void ModifyXPos(float) override {}
    void ModifyYPos(float) override {}
    void ModifyZPos(float) override {}
    // Stays false even after EnableIntegration, since neither of the two calls below stores
    // anything. SetActive and IsActive behave the same way.
    bool IsIntegrating() const override { return false; }
    void DisableIntegration() override {}
    void EnableIntegration() override {}
    bool IsActive() const override { return false; }
    void SetActive(bool) override {}
    void Resolve(const UMath::Vector3&, const UMath::Vector3&) override {}
    void ResolveForce(const UMath::Vector3&) override {}
    void ResolveTorque(const UMath::Vector3&) override {}
    void ResolveTorque(const UMath::Vector3&, const UMath::Vector3&) override {}
    void ResolveForce(const UMath::Vector3&, const UMath::Vector3&) override {}
    void PlaceObject(const UMath::Matrix4&, const UMath::Vector3&) override {}
    void Accelerate(const UMath::Vector3&, float) override {}
    // Leaving the vector as it came is what a conversion would give for a body at the origin with
    // identity orientation, so this agrees with GetPosition and GetOrientation above. A test that
    // overrides either of those for code that converts points needs to override the conversions as
    // well.
    void ConvertLocalToWorld(UMath::Vector3&, bool) const override {}
    void ConvertWorldToLocal(UMath::Vector3&, bool) const override {}
    bool IsTumbling() const override { return false; }
};

class CollisionBodyStub : public ICollisionBody {
public:
    // As in the rigid body stub, only the base receives the owner. A test that needs both bodies
    // on one object passes the same owner to each.
    explicit CollisionBodyStub(UCOM::Object* owner) : ICollisionBody(owner) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetLinearVelocity() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetAngularVelocity() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetDimension() const override { return UMath::Vector3::kZero; }
    void Damp(float) override {}
    void SetAnimating(bool) override {}
    bool IsModeling() const override { return false; }
    void DisableModeling() override {}
    void EnableModeling() override {}
    bool IsTriggering() const override { return false; }
    void DisableTriggering() override {}
    void EnableTriggering() override {}
    bool IsSleeping() const override { return false; }
    void SetCenterOfGravity(const UMath::Vector3&) override {}
    const UMath::Vector3& GetCenterOfGravity() const override { return UMath::Vector3::kZero; }
    bool HasHadCollision() const override { return false; }
    bool HasHadWorldCollision() const override { return false; }
    bool HasHadObjectCollision() const override { return false; }
    bool HasHadGroundCollision() const override { return false; }
    void EnableCollisionGeometries(UCrc32, bool) override {}
    bool DistributeMass() override { return false; }
    const UMath::Vector3& GetWorldMomentScale() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetGroundMomentScale() const override { return UMath::Vector3::kZero; }
    bool IsAttachedToWorld() const override { return false; }
    void AttachedToWorld(bool, float) override {}
    bool IsAnchored() const override { return false; }
    void SetAnchored(bool) override {}
    void SetInertiaTensor(const UMath::Vector3&) override {}
    const UMath::Vector3& GetInertiaTensor() const override { return UMath::Vector3::kZero; }
    float GetOrientToGround() const override { return 0.0f; }
    bool IsInGroundContact() const override { return false; }
    unsigned GetNumContactPoints() const override { return 0; }
    const UMath::Vector4& GetGroundNormal() const override { return UMath::Vector4::kIdentity; }
    void SetForce(const UMath::Vector3&) override {}
    void SetTorque(const UMath::Vector3&) override {}
    const UMath::Vector3& GetForce() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetTorque() const override { return UMath::Vector3::kZero; }
    float GetGravity() const override { return 0.0f; }
    const UMath::Vector3& GetForwardVector() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetRightVector() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetUpVector() const override { return UMath::Vector3::kZero; }
    // Returns a usable identity matrix, unlike GetMatrix4 of RigidBodyStub, which fills an
    // argument and so writes nothing. The three axis getters above answer zero vectors and not the
    // axes of this matrix, so a test that depends on direction overrides them together.
    const UMath::Matrix4& GetMatrix4() const override { return UMath::Matrix4::kIdentity; }
    void SetWorldCollisionMask(u32) override {}
    // The callback is never called and the count is 0, so code that gathers primitives through it
    // ends up with none.
    unsigned EnumPrimitiveHandles(bool (*)(HCOLPRIM, void*), void*) const override { return 0; }
    // False with no output written. The pointers are not looked at, so null is accepted for each
    // of them.
    bool GetPrimitive(HCOLPRIM, UMath::Matrix4*, UCrc32*, UMath::Vector3*, Sim::Collision::Shape*) const override { return false; }
    void BeginModifyPrimitives() override {}
    bool ModifyPrimitive(HCOLPRIM, const UMath::Matrix4*, const UMath::Vector3*) override { return false; }
    void EndModifyPrimitives() override {}
};

// Every operation IChassis leaves to the chassis answers zero.
class ChassisStub : public IChassis {
public:
    explicit ChassisStub(UCOM::Object* owner) : IChassis(owner) {}
    float GetWheelTraction(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelSlipRatio(unsigned /*wheel*/) const override { return 0.0f; }
    float GetDragBoost() const override { return 0.0f; }
    // With 0 wheels, a loop up to this count never runs, and the wheel queries below are not
    // reached through it. A test that wants wheels overrides this along with the queries it needs.
    // The count is unsigned, so subtracting 1 from it wraps to a huge index instead of giving -1.
    unsigned GetNumWheels() const override { return 0; }
    const UMath::Vector3& GetWheelPos(unsigned /*wheel*/) const override { return Zero<UMath::Vector3>(); }
    const UMath::Vector3& GetWheelLocalPos(unsigned /*wheel*/) const override { return Zero<UMath::Vector3>(); }
    // Returned by value, unlike the two positions above, so a temporary is fine here and no shared
    // object is needed.
    UMath::Vector3 GetWheelCenterPos(unsigned /*wheel*/) const override { return UMath::Vector3{0.0f, 0.0f, 0.0f}; }
    float GetWheelLoad(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelRoadHeight(unsigned /*wheel*/) const override { return 0.0f; }
    bool IsWheelOnGround(unsigned /*wheel*/) const override { return false; }
    float GetCompression(unsigned /*wheel*/) const override { return 0.0f; }
    float GuessCompression(unsigned /*wheel*/, float /*load*/) const override { return 0.0f; }
    float GetWheelSlip(unsigned /*wheel*/) const override { return 0.0f; }
    float GetToleratedSlip(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelSkid(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelSlipAngle(unsigned /*wheel*/) const override { return 0.0f; }
    const UMath::Vector4& GetWheelRoadNormal(unsigned /*wheel*/) const override { return Zero<UMath::Vector4>(); }
    const SimSurface& GetWheelRoadSurface(unsigned /*wheel*/) const override { return Zero<SimSurface>(); }
    const UMath::Vector3& GetWheelVelocity(unsigned /*wheel*/) const override { return Zero<UMath::Vector3>(); }
    unsigned GetNumWheelsOnGround() const override { return 0; }
    unsigned GetNumWheelsOnBand() const override { return 0; }
    float GetWheelAngularVelocity(int /*wheel*/) const override { return 0.0f; }
    void SetWheelAngularVelocity(int /*wheel*/, float /*value*/) override {}
    float GetWheelSteer(unsigned /*wheel*/) const override { return 0.0f; }
    // False, with the state argument left untouched, so a caller must not read it after this
    // answer.
    bool CalculateFFBSteeringState(FFBSteeringState& /*out*/) override { return false; }
    float GetSuspensionDigression(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelLateralForce(unsigned /*wheel*/) const override { return 0.0f; }
    float CalculateUndersteerFactor() const override { return 0.0f; }
    float CalculateOversteerFactor() const override { return 0.0f; }
    float GetRideHeight(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelRadius(unsigned /*wheel*/) const override { return 0.0f; }
    float GetMaxSteering() const override { return 0.0f; }
    void MatchRired(float /*speed*/) override {}
    float GetDriveshaftTorqueEffect() const override { return 0.0f; }
    float GetRenderMotion() const override { return 0.0f; }
    void SetWindCondition(float /*minimum*/, float /*maximum*/, float /*heading*/) override {}

private:
    template <class T>
    static const T& Zero() {
        // One object per type, made on the first call and kept until the program ends, so the
        // references handed out stay valid and repeated calls give the same address. The empty
        // braces value-initialise it, which sets a plain struct of floats to zeros. It is const
        // and shared by all chassis stubs, so a test that needs another value overrides the
        // getter.
        static const T zero{};
        return zero;
    }
};

// The vehicle's own operations; GetSimable answers null.
class VehicleStub : public IVehicle {
public:
    explicit VehicleStub(UCOM::Object* owner) : IVehicle(owner) {}
    // Code that goes from the vehicle to its other parts through the simable gets no further than
    // this null, so a test of such a path overrides this first.
    ISimable* GetSimable() const override { return nullptr; }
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
    // Stays false after SetAnimating(true), as the setter below keeps nothing.
    bool IsAnimating() const override { return false; }
    void SetAnimating(bool) override {}
};

} // namespace SimTest
