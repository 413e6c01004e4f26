// The rigid-body scene shared by the end-to-end tests and the benchmark: the
// sample cars, and optionally a heap of bins and loose simple props, on a
// stand-in world of flat ground with one barrier, stepped as the game ticks.
#pragma once
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "sim/sim/sim_collision.h"
#include "world/world_collider.h"

#include <memory>
#include <vector>

namespace Scenes {

// Flat ground at y = 0 everywhere; one barrier, the plane x = kBarrierX facing -x.
class FlatWorld : public WCollisionSource {
public:
    static constexpr float kBarrierX = 20.0f;

    void Gather(const UMath::Vector3& centre, float radius, u32 mask, WCollisionObjectList& objects,
                WCollisionBarrierList& barriers, WCollisionInstanceList& instances) override;
    bool FindGround(const UMath::Vector3& point, float tolerance, UMath::Vector4& plane, u32& surface) override;
    bool Collide(const Dynamics::Collision::Geometry& geometry, const WCollisionBarrierList& barriers,
                 WCollisionMgr::ICollisionHandler* handler, void* userData, bool sphere) override;
    bool Collide(const Dynamics::Collision::Geometry& geometry, const WCollisionInstanceList& instances,
                 WCollisionMgr::ICollisionHandler* handler, void* userData) override;

private:
    WCollisionBarrier mBarrier{{{kBarrierX, 0.0f, -100.0f, 5.0f}, {kBarrierX, 0.0f, 100.0f, 5.0f}}, 0};
    WCollisionInstance mGround{{0.0f, 0.0f, 0.0f, 1000.0f}, 1};
};

// Records heard by the listeners of every body's owner, counted by kind (no
// storage, so that listening allocates nothing).
struct ContactCounter : Sim::Collision::IListener {
    void OnCollision(const Sim::Collision::Info& info) override;
    unsigned mByKind[4] = {};   // index: the record's kind (0 none, 1 object, 2 world, 3 ground)
    unsigned mMisnamed = 0;     // object records not naming two objects, world and ground ones naming a second
    unsigned Total() const { return mByKind[0] + mByKind[1] + mByKind[2] + mByKind[3]; }
};

struct BodyHeapOptions {
    unsigned mCars = 6;        // sample cars, driven at the barrier and into each other
    unsigned mBins = 0;        // 50-kg bins heaped in front of the barrier (complex bodies)
    unsigned mSimple = 0;      // loose simple props thrown over the heap
    u32 mQueueBytes = 1 << 20; // queue 0: room for every contact of a busy step
    // On the sample circuit's collision (packs, map and island loaded as the
    // game streams them) instead of the flat stand-in; mDrops places one car
    // at rest at each point in place of the driven cars.
    bool mSampleTrack = false;
    std::vector<UMath::Vector3> mDrops;
};

class BodyHeapScene {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    // Starts the event queues and the collision listeners, installs the
    // stand-in world and loads the sample attribute pack (once per process).
    explicit BodyHeapScene(const BodyHeapOptions& options);
    ~BodyHeapScene();
    BodyHeapScene(const BodyHeapScene&) = delete;
    BodyHeapScene& operator=(const BodyHeapScene&) = delete;

    // One tick: complex bodies, simple bodies, then queue 0 (the listeners).
    void Step();
    // FNV-1a over the bits of every body's position, orientation and velocities.
    u64 Hash() const;

    unsigned NumBodies() const { return unsigned(mBodies.size()); }
    const RigidBody& Body(unsigned i) const { return *mBodies[i]; }
    const ContactCounter& Heard() const { return mHeard; }
    unsigned EventsRun() const { return mEventsRun; } // ECollision and any other queue-0 event

private:
    class Owner;
    struct Deleter {
        void operator()(Behavior* b) const;
    };
    RigidBody* AddBox(const UMath::Vector3& position, const UMath::Vector3& velocity, float mass,
                      const UMath::Vector3& half, const char* specs, u32 type);
    SimpleRigidBody* AddSimple(const UMath::Vector3& position, const UMath::Vector3& velocity, float radius,
                               float mass);

    FlatWorld mWorld;
    bool mSampleTrack = false;
    void* mTrackImage = nullptr;
    ContactCounter mHeard;
    unsigned mEventsRun = 0;
    std::vector<std::unique_ptr<Owner>> mOwners; // declared first: bodies go before their owners
    std::vector<std::unique_ptr<RigidBody, Deleter>> mBodies;
    std::vector<std::unique_ptr<SimpleRigidBody, Deleter>> mSimple;
};

} // namespace Scenes
