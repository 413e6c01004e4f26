// The damage behaviours of cars. DamageVehicle hears the car's collisions,
// puts each impact into one of ten zones and drives the zone's visual damage
// through the event-sequencer system named after it, keeps the zone levels,
// broken lights and windows and the shock the driving model reads.
// DamageRacer adds tyres and wheels, DamageCopCar wrecks a police car that
// stays off its wheels and ignores light street furniture. DamagePhysics turns
// the car's overall damage (announced by the attachment system) into drag and
// downforce penalties.
#pragma once
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "physics/behavior.h"
#include "physics/damage/damage_format.h"
#include "physics/damage/damage_physics_level.h"
#include "physics/damage/damage_shock.h"
#include "physics/damage/damage_zone.h"
#include "physics/damage/tire_damage.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/damageable.h"
#include "sim/iface/spikeable.h"
#include "sim/sim/sim_collision.h"

class IChassis;
class ICollisionBody;
class IRigidBody;
class SimSurface;

namespace Attrib::Gen {
class damagespecs : public Accessor<kDamageSpecsClass, DamageSpecsLayout> {
public:
    using Accessor::Accessor;
};
} // namespace Attrib::Gen

// The records the damage behaviours are made with (nothing in them is read).
struct DamageParams {
    static constexpr u32 kType = stringhash32("DamageParams");
};
struct DamagePhysicsParams {
    static constexpr u32 kType = stringhash32("DamagePhysicsParams");
    u32 mWords[2];
};

class DamageVehicle : public VehicleBehavior,
                      public IDamageable,
                      public Sim::Collision::IListener,
                      public IDamageableVehicle,
                      public EventSequencer::IContext {
public:
    static Behavior* Construct(const BehaviorParams& params);
    ~DamageVehicle() override;

    // The level a zone of the zone word is at.
    static unsigned ZoneLevel(u32 word, DamageZone::ID zone) { return (word >> (3 * zone)) & 7u; }

    // Behaviour.
    void Reset() override { mShock.Reset(); }
    void OnTaskSimulate(float dT) override { mShock.Update(dT); }
    void OnBehaviorChange(const UCrc32& mechanic) override;

    // IDamageable.
    void SetInShock(float x) override { mShock.SetInShock(x); }
    void SetShockForce(float f) override;
    float InShock() const override { return mShock.InShock(); }
    void ResetDamagePrivate() override;
    float GetHealth() const override { return 1.0f; }
    bool IsDestroyed() const override { return false; }
    void Destroy() override;
    unsigned GetZoneDamage() const override { return mZoneDamage; }

    // Sim::Collision::IListener.
    void OnCollision(const Sim::Collision::Info& info) override;

    // IDamageableVehicle.
    bool IsLightDamaged(unsigned lights) const override { return (mLightsDamaged & lights) != 0; }
    void DamageLight(unsigned lights, bool on) override { SetBits(mLightsDamaged, lights, on); }
    bool IsLightCracked(unsigned lights) const override { return (mLightsCracked & lights) != 0; }
    void CrackLight(unsigned lights, bool on) override { SetBits(mLightsCracked, lights, on); }
    bool IsWindowDamaged(unsigned windows) const override { return (mWindowsDamaged & windows) != 0; }
    void DamageWindow(unsigned windows, bool on) override { SetBits(mWindowsDamaged, windows, on); }
    bool IsWindowCracked(unsigned windows) const override { return (mWindowsCracked & windows) != 0; }
    void CrackWindow(unsigned windows, bool on) override { SetBits(mWindowsCracked, windows, on); }
    void SetHitPointsOverride(float) override {}

    // EventSequencer::IContext.
    UCOM::IUnknown* GetContextOwner() override { return static_cast<IDamageable*>(this); }
    bool GetDynamicData(const EventSequencer::System* system, EventSys::DynamicData* data) override;
    bool GetContextDebugName(char*, unsigned long) override { return false; }

    // localPoint in car axes; normal in world axes, pointing into the car.
    virtual void OnImpact(const UMath::Vector3& localPoint, const UMath::Vector3& normal, float impulse, float speed,
                          const SimSurface& surface, ISimable* other);
    virtual bool CanDamageVisuals() const { return true; }

    const Attrib::Gen::damagespecs& GetSpecs() const { return mSpecs; }
    const UMath::Vector3& GetLastImpactVelocity() const { return mLastImpactVelocity; }

protected:
    DamageVehicle(const BehaviorParams& params, unsigned extraInterfaces);
    template <class T>
    static Behavior* ConstructAs(const BehaviorParams& params);

    // Passes one stimulus to the zone's system of the owner's event sequencer;
    // false when there is no such system.
    virtual bool ProcessZoneStimulus(DamageZone::ID zone, u32 stimulus, float time);
    // Passes one stimulus to the whole event sequencer of the owner.
    virtual void ProcessStimulus(u32 stimulus, float time);
    IRigidBody* GetRigidBody() const { return mRigidBody; }
    ICollisionBody* GetCollisionBody() const { return mCollisionBody; }

private:
    void SetBits(u32& mask, unsigned bits, bool on) {
        if (!CanDamageVisuals()) return;
        mask = on ? mask | bits : mask & ~bits;
    }
    void FindBodies();

    Attrib::Gen::damagespecs mSpecs;
    DamageShock mShock;
    u32 mZoneDamage = 0; // three bits per zone
    UMath::Vector3 mLastImpactVelocity{0, 0, 0};
    u32 mLightsDamaged = 0, mLightsCracked = 0, mWindowsDamaged = 0, mWindowsCracked = 0;
    ICollisionBody* mCollisionBody = nullptr;
    IRigidBody* mRigidBody = nullptr;
    Sim::Collision::IListener* mAttachmentListener = nullptr; // the car's attachment system, heard first
};

class DamageRacer : public DamageVehicle, public ISpikeable, public IWheelDamage {
public:
    static Behavior* Construct(const BehaviorParams& params);

    // The player's damage option: zone, light and window damage show only with it on.
    static constexpr int kDamageOptionKey = 5050;

    unsigned GetZoneDamage() const override { return CanDamageVisuals() ? DamageVehicle::GetZoneDamage() : 0; }
    bool IsLightDamaged(unsigned lights) const override {
        return CanDamageVisuals() && DamageVehicle::IsLightDamaged(lights);
    }
    bool CanDamageVisuals() const override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void ResetDamagePrivate() override;

    // ISpikeable.
    int GetTireDamage(unsigned w) const override { return mTires.GetTireDamage(w); }
    unsigned GetNumBlowouts() const override { return mTires.GetNumBlowouts(); }
    void Puncture(unsigned w) override;
    // IWheelDamage.
    int GetWheelDamage(unsigned w) const override { return mTires.GetWheelDamage(w); }
    unsigned GetNumDamagedWheels() const override { return mTires.GetNumDamagedWheels(); }
    void DamageWheel(unsigned w) override { mTires.DamageWheel(w); }

    float GetTimeLeft(unsigned w) const { return mTires.GetTimeLeft(w); }

protected:
    DamageRacer(const BehaviorParams& params, unsigned extraInterfaces);
    friend class DamageVehicle;

private:
    TireDamage mTires;
    IChassis* mChassis = nullptr;
};

class DamageCopCar : public DamageVehicle {
public:
    static Behavior* Construct(const BehaviorParams& params);
    ~DamageCopCar() override;

    static constexpr float kUprightLimit = 6.0f;      // s off the wheels before the car is wrecked
    static constexpr float kHeavySmackable = 2000.0f; // kg: a prop heavier than this damages the car

    bool OnTask(HSIMTASK task, float dT) override;
    void OnImpact(const UMath::Vector3& localPoint, const UMath::Vector3& normal, float impulse, float speed,
                  const SimSurface& surface, ISimable* other) override;
    void ResetDamagePrivate() override;

    void CheckUpright(float dT);
    float GetNotUprightTime() const { return mNotUprightTime; }

protected:
    DamageCopCar(const BehaviorParams& params, unsigned extraInterfaces);
    friend class DamageVehicle;

private:
    float mNotUprightTime = 0.0f;
    HSIMTASK mUprightTask = nullptr;
};

class DamagePhysics : public Behavior, public IDamagePhysics {
public:
    static Behavior* Construct(const BehaviorParams& params);
    ~DamagePhysics() override;

    void Reset() override {}
    float CalcDamagedDownforceCoef(float c) const override { return mLevel.CalcDamagedDownforceCoef(c); }
    float CalcDamagedDragCoef(float c) const override { return mLevel.CalcDamagedDragCoef(c); }
    void SetDamageLevel(int level) override { mLevel.SetDamageLevel(level); }

    const DamagePhysicsLevel& GetLevel() const { return mLevel; }

private:
    DamagePhysics(const BehaviorParams& params, const DamagePhysicsParams* record);
    void OnCarDamage(const MNotifyCarDamage& message);

    DamagePhysicsLevel mLevel;
    DamagePhysicsParams mParams{};
    Verude::HHANDLER mHandler = nullptr;
};
