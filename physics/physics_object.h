// PhysicsObject: the base of the physical objects (cars, props, explosions).
// Its behaviour is not written into the class but assembled from one Behavior
// per mechanic, loaded by signature and run each tick in slot 4 in the order
// of the object's BEHAVIOR_ORDER attribute. Others reach the object through
// its interfaces only. Killing it hands it to the physics-object collector,
// which deletes it at a later garbage pass.
#pragma once
#include "foundation/utl/garbage_node.h"
#include "physics/behavior.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/body.h"
#include "sim/iface/simable.h"
#include "sim/sim/attachable.h"
#include "sim/sim/sim_object.h"

#include <cstddef>

class IRigidBody;
class ICollisionBody;
class IArticulatedVehicle;
class IEngine;
class ITransmission;
class IChassis;
class IDamageable;
class IDamagePhysics;
class IAudible;
class IRenderable;
class IInput;
class IVehicleAI;

// The one mechanic whose behaviour offers interface I (QueryBehavior).
template <class I>
struct BehaviorMechanicOf;
#define KL_BEHAVIOR_MECHANIC_OF(I, M)                  \
    template <>                                        \
    struct BehaviorMechanicOf<I> {                     \
        static constexpr UCrc32 kMechanic = M;         \
    }
KL_BEHAVIOR_MECHANIC_OF(IRigidBody, BEHAVIOR_MECHANIC_RIGIDBODY);
KL_BEHAVIOR_MECHANIC_OF(ICollisionBody, BEHAVIOR_MECHANIC_RIGIDBODY);
KL_BEHAVIOR_MECHANIC_OF(IArticulatedVehicle, BEHAVIOR_MECHANIC_RIGIDBODY);
KL_BEHAVIOR_MECHANIC_OF(IEngine, BEHAVIOR_MECHANIC_ENGINE);
KL_BEHAVIOR_MECHANIC_OF(ITransmission, BEHAVIOR_MECHANIC_ENGINE);
KL_BEHAVIOR_MECHANIC_OF(IChassis, BEHAVIOR_MECHANIC_SUSPENSION);
KL_BEHAVIOR_MECHANIC_OF(IDamageable, BEHAVIOR_MECHANIC_DAMAGE);
KL_BEHAVIOR_MECHANIC_OF(IDamagePhysics, BEHAVIOR_MECHANIC_DAMAGEPHYSICS);
KL_BEHAVIOR_MECHANIC_OF(IAudible, BEHAVIOR_MECHANIC_AUDIO);
KL_BEHAVIOR_MECHANIC_OF(IRenderable, BEHAVIOR_MECHANIC_DRAW);
KL_BEHAVIOR_MECHANIC_OF(IInput, BEHAVIOR_MECHANIC_AI);
KL_BEHAVIOR_MECHANIC_OF(IVehicleAI, BEHAVIOR_MECHANIC_AI);
#undef KL_BEHAVIOR_MECHANIC_OF

class PhysicsObject : public Sim::Object,
                      public UTL::GarbageNode<PhysicsObject, 160>,
                      public ISimable,
                      public IBody,
                      public IAttachable {
public:
    static constexpr unsigned kMaxObjects = 160;
    // The ground query's height tolerance, metres.
    static constexpr float kGroundTolerance = 0.025f;
    // Owner chains are short (a trailer's tractor, a part's car); a longer
    // walk is a loop the handles did not show.
    static constexpr int kMaxOwnerSteps = 16;

    // extraInterfaces: those the derived class adds.
    PhysicsObject(const Attrib::Instance& attributes, u32 simableType, u32 worldId, unsigned extraInterfaces);
    // Finds the collection of the class (its "default" when absent).
    PhysicsObject(const char* className, const char* collectionName, u32 simableType, HSIMABLE owner, u32 worldId);
    ~PhysicsObject() override;

    // Objects come from gFastMem. With all 160 alive a new one is refused:
    // the new-expression gives null and the constructor does not run.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size);

    // Behaviours.
    Behavior* LoadBehavior(const UCrc32& mechanic, const UCrc32& signature, Sim::Param param);
    Behavior* FindBehavior(const UCrc32& mechanic) const;
    bool IsBehaviorActive(const UCrc32& mechanic) const;
    void PauseBehavior(const UCrc32& mechanic, bool pause);
    bool ResetBehavior(const UCrc32& mechanic);
    void ReleaseBehavior(const UCrc32& mechanic);
    void ReleaseBehaviors();
    // *out = the object's I when mechanic is the one offering it; false and
    // nothing written for any other mechanic.
    template <class I>
    bool QueryBehavior(const UCrc32& mechanic, I** out) const {
        if (!(mechanic == BehaviorMechanicOf<I>::kMechanic)) return false;
        return static_cast<const ISimable*>(this)->QueryInterface(out);
    }
    // The mechanics known to the map (a released one stays with null), in key order.
    unsigned CountMechanics() const;
    UCrc32 GetMechanic(unsigned i) const;
    // The behaviours in the order they run.
    unsigned CountBehaviors() const;
    Behavior* GetBehavior(unsigned i) const;
    void DetachAll();

    // Sim::Object.
    bool OnService(HSIMSERVICE service, Sim::Packet* packet) override;
    bool OnTask(HSIMTASK task, float dT) override;

    // Calls every behaviour's Reset, paused ones too.
    virtual void Reset();
    void GetDimension(UMath::Vector3& out) const override;

    // ISimable and IBody.
    u32 GetSimableType() const override { return mSimableType; }
    void Kill() override;
    bool Attach(UCOM::IUnknown* object) override;
    bool Detach(UCOM::IUnknown* object) override;
    const Sim::Attachments* GetAttachments() const override { return mAttachments; }
    void AttachEntity(Sim::IEntity* entity) override;
    void DetachEntity() override;
    IPlayer* GetPlayer() const override { return mPlayer; }
    bool IsPlayer() const override { return mPlayer != nullptr; }
    bool IsOwnedByPlayer() const override;
    Sim::IEntity* GetEntity() const override { return mEntity; }
    void DebugObject() override;
    HSIMABLE GetOwnerHandle() const override { return mOwner; }
    ISimable* GetOwner() const override { return ISimable::FindInstance(mOwner); }
    bool IsOwnedBy(ISimable* simable) const override;
    void SetOwnerObject(ISimable* owner) override;
    const Attrib::Instance* GetAttributes() const override { return &mAttributes; }
    virtual void SetAttributes(const Attrib::Instance& attributes);
    WWorldPos* GetWPos() override { return mWPos; }
    const WWorldPos* GetWPos() const override { return mWPos; }
    IRigidBody* GetRigidBody() override { return mRigidBody; }
    const IRigidBody* GetRigidBody() const override { return mRigidBody; }
    bool IsRigidBodySimple() const override;
    bool IsRigidBodyComplex() const override { return !IsRigidBodySimple(); }
    const UMath::Vector3& GetPosition() const override;
    void GetTransform(UMath::Matrix4& out) const override;
    void GetLinearVelocity(UMath::Vector3& out) const override;
    void GetAngularVelocity(UMath::Vector3& out) const override;
    u32 GetWorldID() const override { return mWorldId; }
    EventSequencer::Engine* GetEventSequencer() override { return nullptr; }
    void ProcessStimulus(unsigned stimulus) override;
    IModel* GetModel() override = 0;
    const IModel* GetModel() const override = 0;
    void SetCausality(HCAUSE cause, float time) override;
    HCAUSE GetCausality() const override;
    float GetCausalityTime() const override;

    // The object's own step, before its behaviours.
    virtual void OnTaskSimulate(float dT) = 0;
    // Refreshes the cached rigid body, opens the world connection with the
    // first one, and tells every behaviour.
    virtual void OnBehaviorChange(const UCrc32& mechanic);

    // IAttachable.
    bool IsAttached(const UCOM::IUnknown* object) const override;
    void OnAttached(IAttachable* other) override;
    void OnDetached(IAttachable* other) override;

    HSIMTASK GetTask() const { return mTask; }
    HSIMSERVICE GetWorldService() const { return mWorldService; }

private:
    // Mechanic -> behaviour, ascending by key; an entry may hold null.
    class Mechanics {
    public:
        ~Mechanics();
        Behavior** Find(u32 key);
        Behavior* const* Find(u32 key) const;
        void Set(u32 key, Behavior* behavior);
        void Erase(u32 key);
        unsigned Count() const { return unsigned(mList.CountElements()); }
        u32 KeyAt(unsigned i) const;

        struct Node : bTNode<Node> {
            Node(u32 key, Behavior* behavior) : mKey(key), mBehavior(behavior) {}
            static void* operator new(std::size_t size);
            static void operator delete(void* p, std::size_t size);
            u32 mKey;
            Behavior* mBehavior;
        };
        mutable bTList<Node> mList;
    };
    // The behaviours in the order they run: ascending priority, equal ones in load order.
    class Behaviors {
    public:
        ~Behaviors();
        void Add(Behavior* behavior);
        void Remove(Behavior* behavior);
        template <class F>
        void ForEach(F&& f) const {
            for (const Node* n = mList.GetHead(); n != mList.EndOfList(); n = n->GetNext()) f(n->mBehavior);
        }
        unsigned Count() const { return unsigned(mList.CountElements()); }
        Behavior* At(unsigned i) const;

        struct Node : bTNode<Node> {
            explicit Node(Behavior* behavior) : mBehavior(behavior) {}
            static void* operator new(std::size_t size);
            static void operator delete(void* p, std::size_t size);
            Behavior* mBehavior;
        };
        mutable bTList<Node> mList;
    };

    void Construct(u32 simableType, HSIMABLE owner, u32 worldId);
    u32 HandleToWorldKey() const; // the default world id: handle | 0x01000000
    void Unload(Behavior* behavior);

    Behavior::Container mContainer;
    WWorldPos* mWPos = nullptr; // owned, gFastMem
    u32 mSimableType;
    HSIMABLE mOwner = nullptr;
    Attrib::Instance mAttributes;
    IRigidBody* mRigidBody = nullptr;
    HSIMTASK mTask = nullptr;
    Sim::IEntity* mEntity = nullptr;
    IPlayer* mPlayer = nullptr;
    HSIMSERVICE mWorldService = nullptr;
    u32 mWorldId = 0;
    Mechanics mMechanics;
    Behaviors mBehaviors;
    Sim::Attachments* mAttachments = nullptr; // owned
};
