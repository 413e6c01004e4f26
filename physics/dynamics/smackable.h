// Smackables: a world prop that something hit, turned into a physics object
// for as long as it matters. Full bodies are scarce, so the live smackables are
// ranked and the least important are simplified to simple bodies; a smackable
// sleeps, sinks, hands itself back to its model or leaves with the world.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/utl/listable.h"
#include "physics/physics_object.h"
#include "physics/rigid_body.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/disposable.h"
#include "sim/iface/explodeable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_collision.h"
#include "sim/sim/smackable_params.h"

class ISimpleBody;

// The live full smackable bodies.
extern unsigned Smackable_RigidCount;

// A smackable's full body: an ordinary rigid body that sleeps and collides by
// the props' rules.
class RBSmackable : public RigidBody {
public:
    static Behavior* Construct(const BehaviorParams& params);
    ~RBSmackable() override;

    bool ShouldSleep() const override;
    bool CanCollideWith(const RigidBody& other) const override;
    bool CanCollideWithWorld() const override;
    bool CanCollideWithGround() const override;

private:
    RBSmackable(const BehaviorParams& params, const RBComplexParams& record, State* state);
};

class Smackable : public PhysicsObject,
                  public IDisposable,
                  public IRenderable,
                  public Sim::Collision::IListener,
                  public UTL::Listable<Smackable, 160>,
                  public IExplodeable,
                  public EventSequencer::IContext {
public:
    static constexpr const char* kFactoryKey = "Smackable";
    static constexpr u32 kSimableType = 2;
    static constexpr unsigned kMaxFullBodies = 10;
    static constexpr float kDeathDelay = 0.125f;  // s a smackable must keep qualifying
    static constexpr float kOffWorldTime = 3.0f;  // s
    static constexpr float kManageRate = 0.1f;    // s
    static constexpr float kMinImpactSpeed = 1.0f; // m/s

    // The keyed attributes of class smackable.
    static constexpr u32 kBehaviorsKey = 0xDA5F19F9u;
    static constexpr u32 kMomentKey = 0xFB19212Fu;
    static constexpr u32 kSimpleBodyKey = 0xEE0011E3u;
    static constexpr u32 kSimplifyTimeKey = 0xB5C0DAC8u;
    static constexpr u32 kDropoutKey = 0x44F1273Bu;
    static constexpr u32 kSimplifyBiasKey = 0xD1D3909Au;
    static constexpr u32 kNoOffWorldCheckKey = 0xBEE139F1u;
    static constexpr u32 kExplosionResponseKey = 0x360552DAu;
    // The centre-of-gravity node of a prop's bounds.
    static constexpr u32 kCentreOfGravityNode = 0x28B0BB8Du;
    // Stimuli.
    static constexpr u32 kSpawnedStimulus = 0x855BA4A5u;
    static constexpr u32 kObjectImpactSystem = 0xD59062C8u;
    static constexpr u32 kPlayerImpactSystem = 0x2F698829u;
    static constexpr u32 kVehicleImpactSystem = 0x80B88C1Du;
    static constexpr u32 kWorldImpactSystem = 0x7EBE81C0u;
    static constexpr u32 kGroundImpactSystem = 0x2BF74E61u;
    static constexpr u32 kExplodedStimulus = 0xAB556D39u;
    static constexpr u32 kExplosionDamageStimulus = 0xFFCD8A63u;

    // Null for a missing model, attributes, bounds or mass, no room for the
    // body, or an eleventh full body no simplification could avoid.
    static ISimable* Construct(Sim::Param param);
    ~Smackable() override;

    void OnTaskSimulate(float dT) override;
    bool OnTask(HSIMTASK task, float dT) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void Kill() override;
    void OnDetached(IAttachable* other) override;
    IModel* GetModel() override { return mModel; }
    const IModel* GetModel() const override { return mModel; }
    EventSequencer::Engine* GetEventSequencer() override;

    void Manage(float dT);
    bool ProcessDeath(float dT);
    void ProcessOffWorld(float dT);
    void CalcSimplificationWeight();
    bool ProcessDropout(float dT);
    bool Dropout();
    bool Simplify();
    static bool TrySimplify();
    // The manager's pass: sorts the registry and simplifies while more than ten full bodies live.
    static void Rank();
    // Weight descending, equal weights by ascending handle.
    static bool SimplifySort(const Smackable* a, const Smackable* b);

    // The stimuli of an impact of the given key and value (level = floor(6 x clamp(value, 0, 1))).
    void DoImpactStimulus(u32 system, float value);
    static unsigned ImpactLevel(float value); // 0..6
    // The value an impact of a collision type carries: speed is the body's own
    // speed for object impacts, else the contact's relative speed; m/s.
    static float ImpactValue(Sim::Collision::Info::Kind type, float speed);
    void OnImpact(float speed, float relativeSpeed, Sim::Collision::Info::Kind type, ISimable* other);

    // IDisposable, IRenderable, the collision listener, IExplodeable, the sequencer's context.
    bool IsRequired() const override { return false; }
    bool IsRenderable() const override { return mModel != nullptr; }
    void HideModel() override {}
    bool InView() const override;
    float DistanceToView() const override;
    HMODEL__* GetModelHandle() const override;
    void OnCollision(const Sim::Collision::Info& info) override;
    bool OnExplosion(const UMath::Vector3& normal, const UMath::Vector3& point, float dT, IExplosion* explosion) override;
    bool GetContextDebugName(char* text, unsigned long size) override;
    bool GetDynamicData(const EventSequencer::System* system, EventSys::DynamicData* data) override;
    UCOM::IUnknown* GetContextOwner() override { return static_cast<ISimable*>(this); }

    float GetWeight() const { return mWeight; }
    float GetAge() const { return mAge; }
    float GetDeathTimer() const { return mDeathTimer; }
    float GetOffWorldTime() const { return mOffWorldTime; }
    bool IsDroppedOut() const { return mDroppedOut; }
    bool IsPlaceable() const { return mPlaceable; }
    ICollisionBody* GetCollisionBody() const { return mCollisionBody; }
    ISimpleBody* GetSimpleBody() const { return mSimpleBody; }
    const UMath::Vector4& GetImpactData() const { return mImpactData; }
    HSIMTASK GetManageTask() const { return mManageTask; }

private:
    Smackable(const SmackableParams& params, const Attrib::Instance& attributes, const CollisionGeometry::Bounds* bounds,
              bool simple, bool placeable);
    void ReleaseModel();
    float Gravity() const;
    template <class T>
    T Keyed(u32 key, unsigned index = 0) const;

    float mWeight = 0.0f;
    float mAge = 0.0f;
    float mDeathTimer = kDeathDelay;
    float mDropoutTimeLeft = 0.0f;
    float mDropTime = 0.0f;
    float mSinkRired = 0.0f; // m/s
    float mOffWorldTime = 0.0f;
    float mSimplifyTime = 0.0f;
    bool mAnchored;
    bool mPersistent;
    IModel* mModel; // attached; null once handed back
    const CollisionGeometry::Bounds* mBounds;
    HSIMTASK mManageTask = nullptr;
    bool mDroppedOut = false;
    bool mPlaceable;
    bool mListening = false;
    ICollisionBody* mCollisionBody = nullptr;
    ISimpleBody* mSimpleBody = nullptr;
    UMath::Vector3 mImpactVector{};
    UMath::Vector4 mImpactData{};
};
