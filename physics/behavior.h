// The behaviour base: one mechanic (rigid body, suspension, engine, ...) of a
// physics object, made by the behaviour factory from its construction
// parameters, which carry a typed record for the mechanic. A behaviour's
// interfaces are offered on its owner, so that others find them by asking the
// object; the owner runs its behaviours in the order of its attributes'
// BEHAVIOR_ORDER.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"
#include "platform/os_types.h"
#include "sim/sim/sim_object.h"

class ISimable;
class IAttachable;
class IVehicle;
class PhysicsObject;

// The mechanics, by the keys the car data names them with.
inline constexpr UCrc32 BEHAVIOR_MECHANIC_AI{0x4F8F901Cu};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_RIGIDBODY{0x8BA55001u};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_INPUT{0xC3FA0CC4u};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_SUSPENSION{0x511ABD7Bu};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_ENGINE{0xA3E13328u};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_DAMAGE{0x858ED6E3u};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_DRAW{0xB230ADE1u};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_AUDIO{0xFB0B5BE9u};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_EFFECTS{0x59C2BEB1u};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_RESET{0x8013456Fu};
inline constexpr UCrc32 BEHAVIOR_MECHANIC_DAMAGEPHYSICS{0xDEB761A8u};

// The attribute listing an object's mechanics in the order they run.
inline constexpr u32 kBehaviorOrderKey = 0x104E9D16u; // BEHAVIOR_ORDER

// A typed construction record: the type key names the record's class, the
// pointer is the record itself.
using BehaviorParamHeader = Sim::Param;

struct BehaviorParams {
    // What an object's LoadBehavior hands the factory.
    BehaviorParams(const Sim::Param& params, PhysicsObject* object, const UCrc32& signature, const UCrc32& mechanic);
    // A behaviour made outside a physics object (tools and body tests): the
    // owner is only a simable, whose attributes still give the priority.
    BehaviorParams(ISimable* owner, UCrc32 mechanic, u32 signature, const Sim::Param& params)
        : mParams(params), mObject(nullptr), mSignature(signature), mMechanic(mechanic), mOwner(owner) {}

    Sim::Param mParams;     // the mechanic's record
    PhysicsObject* mObject; // the owning physics object; null for a loose behaviour
    UCrc32 mSignature;      // key of the behaviour's class
    UCrc32 mMechanic;
    ISimable* mOwner;       // the owner as a simable (the object's own when there is one)
};

class Behavior : public Sim::Object {
public:
    // extraInterfaces: room in the behaviour's own interface list; its
    // interfaces proper go to the owner's.
    Behavior(const BehaviorParams& params, unsigned extraInterfaces);
    ~Behavior() override;

    // Back to the start state.
    virtual void Reset() = 0;
    virtual int GetPriority() const { return int(mPriority); }
    virtual void OnOwnerAttached(IAttachable*) {}
    virtual void OnOwnerDetached(IAttachable*) {}
    virtual void OnTaskSimulate(float) {}
    virtual void OnBehaviorChange(const UCrc32&) {}
    virtual void OnPause() {}
    virtual void OnUnPause() {}

    // Calls OnPause or OnUnPause only when the state changes.
    void Pause(bool pause);
    // One tick, unless paused.
    void DoSimulate(float dT) {
        if (!mPaused) OnTaskSimulate(dT);
    }
    // Null-safe delete.
    static void Destroy(Behavior* behavior) { delete behavior; }

    PhysicsObject* GetOwnerObject() const { return mOwner; }
    ISimable* GetOwner() const { return mIOwner; }
    const UCrc32& GetMechanic() const { return mMechanic; }
    const UCrc32& GetSignature() const { return mSignature; }
    bool IsPaused() const { return mPaused; }

    // The behaviours one object made and owns, in creation order (nodes from
    // gFastMem).
    class Container {
    public:
        Container() = default;
        ~Container(); // deletes every behaviour still held
        Container(const Container&) = delete;
        Container& operator=(const Container&) = delete;

        // Null when the factory knows no class for the signature.
        Behavior* BuildElement(UCrc32 signature, const BehaviorParams& params);
        // False when the behaviour is not held.
        bool DestroyElement(Behavior& behavior);
        unsigned Count() const;

    private:
        struct Node : bTNode<Node> {
            explicit Node(Behavior* behavior) : mBehavior(behavior) {}
            static void* operator new(std::size_t size);
            static void operator delete(void* p, std::size_t size);
            Behavior* mBehavior;
        };
        bTList<Node> mList;
    };

private:
    bool mPaused = false;
    PhysicsObject* mOwner; // outlives its behaviours; null for a loose behaviour
    ISimable* mIOwner;     // the owner's simable face
    UCrc32 mMechanic;
    UCrc32 mSignature;
    u32 mPriority; // the mechanic's place in the owner's BEHAVIOR_ORDER
};

// The behaviour factory: each concrete class registers one prototype under the
// hash of its class name (all in one table, so a car's data can ask only for
// those names).
typedef UCOM::Factory<const BehaviorParams&, Behavior, UCrc32> BehaviorFactory;

// The behaviours of cars, which read their owner as a car.
class VehicleBehavior : public Behavior {
public:
    VehicleBehavior(const BehaviorParams& params, unsigned extraInterfaces);
    // Null when the owner is no car.
    IVehicle* GetVehicle() const { return mVehicle; }

private:
    IVehicle* mVehicle;
};
