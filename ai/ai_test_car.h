// A car for the AI tests: a physics object that is a vehicle with a chosen
// driver class and style, active, and without behaviours until a test loads
// them; and a local player on a controller port.
#pragma once
#include "physics/physics_object.h"
#include "save/player_settings.h"
#include "sim/iface/player.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/entity.h"

namespace AITest {

class Car : public PhysicsObject, public IVehicle {
public:
    // simableType: 1 a car, 2 a prop (what a cause's blame asks).
    explicit Car(int driverClass = 3, int driverStyle = 0, const Attrib::Instance& attributes = Attrib::Instance(),
                 u32 simableType = 1)
        : PhysicsObject(attributes, simableType, 0, 1), IVehicle(this), mDriverClass(driverClass),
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


// A local player on a controller port, with or without its settings.
class PadPlayer : public Sim::Entity, public IPlayer {
public:
    explicit PadPlayer(int port, PlayerSettings* settings)
        : IPlayer(this), mPort(port), mSettings(settings) {}
    ISimable* GetSimable() const override { return Sim::Entity::GetSimable(); }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return Sim::Entity::GetPosition(); }
    using Sim::Entity::SetPosition;
    void SetPosition(const UMath::Vector3&) override {}
    PlayerSettings* GetSettings() const override { return mSettings; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return mSettings != nullptr ? 0 : -1; }
    FEngHud* GetHud() const override { return nullptr; }
    void ResetHudType() override {}
    void ReleaseHud() override {}
    void SetRenderPort(int) override {}
    int GetRenderPort() const override { return 1; }
    void SetControllerPort(int port) override { mPort = port; }
    int GetControllerPort() const override { return mPort; }
    IFeedback* GetFFB() override { return nullptr; }
    ISteeringWheel* GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return true; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    float GetGameBreakerCharge() const override { return 0.0f; }
    bool ToggleGameBreaker() override { return false; }
    float GetNOSModifier() const override { return 1.0f; }
    void SetNOSModifier(float) override {}
    void SetGameBreakerModifier(float) override {}
    void SetEncounterMessage(int) override {}

    int mPort;
    PlayerSettings* mSettings; // not owned
};

} // namespace AITest
