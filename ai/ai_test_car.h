// A car for the AI tests: a physics object that is a vehicle with a chosen
// driver class and style, active, and without behaviours until a test loads
// them; and a stand-in body that only turns and spins.
#pragma once
#include "physics/physics_object.h"
#include "sim/iface/vehicle.h"

namespace AITest {

class Car : public PhysicsObject, public IVehicle {
public:
    explicit Car(int driverClass = 3, int driverStyle = 0, const Attrib::Instance& attributes = Attrib::Instance())
        : PhysicsObject(attributes, 1, 0, 1), IVehicle(this), mDriverClass(driverClass),
          mDriverStyle(driverStyle) {}
    IModel* GetModel() override { return nullptr; }
    const IModel* GetModel() const override { return nullptr; }
    void OnTaskSimulate(float) override {}
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    const UMath::Vector3& GetPosition() const override { return PhysicsObject::GetPosition(); }
    void CommitBehaviorOverrides() override {}
    bool IsStaging() const override { return false; }
    bool IsDragStaging() const override { return mDragStaging; }
    int GetDriverStyle() const override { return mDriverStyle; }
    void SetDriverClass(int c) override { mDriverClass = c; }
    int GetDriverClass() const override { return mDriverClass; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    bool IsActive() const override { return mActive; }
    void Deactivate() override { mActive = false; }
    float GetSpeedometer() const override { return 0.0f; }
    void SetRired(float) override {}
    void GlareOn(unsigned) override {}
    bool IsAnimating() const override { return false; }
    void SetAnimating(bool) override {}
    // Who caused the car's last trouble, kept on the car itself (it has no model).
    void SetCausality(HCAUSE cause, float time) override { mCause = cause, mCauseTime = time; }
    HCAUSE GetCausality() const override { return mCause; }
    float GetCausalityTime() const override { return mCauseTime; }

    HCAUSE mCause = nullptr;
    float mCauseTime = 0.0f;

    int mDriverClass;
    int mDriverStyle;
    bool mActive = true;
    bool mDragStaging = false;
};

} // namespace AITest
