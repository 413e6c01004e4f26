// Cars built from their spawn records: the sample car with its prepared
// bounds, behaviours and lists; what a failed construction leaves; unmanaged
// cars; and room-making over live cars and their caches.
#include "physics/vehicle/pvehicle.h"

#include "data/dal_manager.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/rigid_body.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/vehicle_cache.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Garbage = UTL::GarbageNode<PhysicsObject, 160>;
using UMath::Vector3;

int TypeOf(u32) { return 7; }
u32 CostOf(int, bool player, bool, bool) { return player ? 200 : 100; }
u32 sPool = 10000;
u32 PoolOf(bool) { return sPool; }
bool Shares(int type) { return type == 7; }
bool Valid(int type) { return type != 0; }
const VehicleResourceOps kOps{&TypeOf, &CostOf, &PoolOf, &Shares, &Valid};

struct Cache : IVehicleCache {
    const char* GetCacheName() const override { return "test cache"; }
    int OnQueryVehicleCache(const IVehicle* v, const IVehicleCache*) const override { return v == mKeep ? 0 : 1; }
    void OnRemovedVehicleCache(const IVehicle*) override { ++mRemoved; }
    const IVehicle* mKeep = nullptr;
    int mRemoved = 0;
};

class Cars : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        const std::vector<uint8_t> bytes = kltools::BoundsPackChunk({kltools::SampleCarBounds()});
        mStorage.resize(bytes.size() / 16 + 2);
        mChunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(mStorage.data()) + 8);
        std::memcpy(mChunk, bytes.data(), bytes.size());
        ASSERT_EQ(CollisionGeometry::LoaderBounds(mChunk), 1);
        PVehicle::SetResourceOps(&kOps);
        sPool = 10000;
        StartSim();
    }
    void TearDown() override {
        SimFixture::TearDown();
        EXPECT_EQ(Garbage::_mCollector.Count(), 0u);
        EXPECT_TRUE(PVehicle::Instances().IsEmpty());
        PVehicle::SetResourceOps(nullptr);
        CollisionGeometry::UnloaderBounds(mChunk);
        mPack.reset();
    }

    PVehicle* Make(int driverClass, u32 flags = 0, IVehicleCache* cache = nullptr,
                   const char* name = kltools::kSampleCarName) {
        const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(name), 0);
        const VehicleParams params(driverClass, attributes, mDirection, mPosition, nullptr, cache, nullptr, flags);
        ISimable* simable = PVehicle::Construct(params.mHeader);
        return simable != nullptr ? static_cast<PVehicle*>(simable) : nullptr;
    }
    static unsigned Count(eVehicleList list) { return IVehicle::Count(list); }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<UMath::Vector4> mStorage;
    bChunk* mChunk = nullptr;
    Vector3 mDirection{0.0f, 0.0f, 1.0f};
    Vector3 mPosition{0.0f, 20.0f, 0.0f};
};

TEST_F(Cars, ThePlayersCarIsBuiltFromTheSampleCar) {
    PVehicle* car = Make(0);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetVehicleClass(), UCrc32(car->GetVehicleAttributes().CLASS()));
    EXPECT_EQ(car->GetDriverClass(), 0);
    for (eVehicleList list : {VEHICLE_ALL, VEHICLE_PLAYERS, VEHICLE_RACERS, VEHICLE_ACTIVERACERS})
        EXPECT_EQ(IVehicle::First(list), car) << list;
    EXPECT_EQ(Count(VEHICLE_INACTIVE), 0u);
    EXPECT_EQ(car->GetResource().mType, 7);
    EXPECT_EQ(car->GetResource().mCost, 200u); // a player's cost
    EXPECT_TRUE(car->GetResource().IsValid());
    EXPECT_EQ(car->GetEffectsTaskRate(), 1.0f);
    EXPECT_EQ(car->GetRigidBodyFlags(), 0u);
    // The body from the vehicle's mass and the prepared root bounds.
    ASSERT_NE(car->GetRigidBody(), nullptr);
    EXPECT_EQ(car->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY)->GetSignature(), UCrc32("RBVehicle"));
    EXPECT_EQ(car->GetCollisionBounds(), CollisionGeometry::Lookup(UCrc32(kltools::kSampleCarName))->GetRoot());
    EXPECT_EQ(CollisionGeometry::Lookup(UCrc32(kltools::kSampleCarName))->GetBounds(UCrc32("SPOILER"))->mFlags,
              0x006E);
    EXPECT_EQ(car->LookupBehaviorSignature(BEHAVIOR_MECHANIC_ENGINE), UCrc32("Engine"));
    EXPECT_EQ(car->LookupBehaviorSignature(BEHAVIOR_MECHANIC_AI), UCrc32("AIVehicleHuman"));

    car->SetPhysicsMode(0);
    EXPECT_EQ(Count(VEHICLE_ACTIVERACERS), 0u);
    EXPECT_EQ(Count(VEHICLE_INACTIVE), 1u);
    car->Kill();
    Frame(Sim::kTickStep);
    EXPECT_EQ(Count(VEHICLE_ALL), 0u);
    EXPECT_EQ(RigidBody::mCount, 0u);
}

TEST_F(Cars, AFailedConstructionLeavesNothing) {
    const unsigned objects = Garbage::_mCollector.Count();
    EXPECT_EQ(Make(0, 0, nullptr, "nosuchcar"), nullptr); // no collection
    // A spawn record of another type is not read as a car's.
    EXPECT_EQ(PVehicle::Construct(Sim::Param(stringhash32("Other"), this)), nullptr);
    // No car type known: the resource is not valid.
    PVehicle::SetResourceOps(nullptr);
    EXPECT_EQ(Make(0), nullptr);
    PVehicle::SetResourceOps(&kOps);
    // No bounds for the car.
    CollisionGeometry::UnloaderBounds(mChunk);
    EXPECT_EQ(Make(0), nullptr);
    ASSERT_EQ(CollisionGeometry::LoaderBounds(mChunk), 1);
    // No room and no cache to ask.
    sPool = 50;
    EXPECT_EQ(Make(3), nullptr);
    EXPECT_EQ(Garbage::_mCollector.Count(), objects);
    EXPECT_EQ(Count(VEHICLE_ALL), 0u);
    EXPECT_EQ(RigidBody::mCount, 0u);
}

TEST_F(Cars, UnmanagedCarsNeitherCountNorMakeRoom) {
    sPool = 150;
    PVehicle* a = Make(3);
    ASSERT_NE(a, nullptr);
    // The pool is full, but an unmanaged car asks for nothing.
    PVehicle* b = Make(1, kVehicleParamUnmanaged);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetResource().mType, 0);
    EXPECT_EQ(b->GetResource().mCost, 0u);
    EXPECT_EQ(b->GetResource().mFlags, 0u);
    EXPECT_EQ(PVehicle::CountResources(), 100u);
    EXPECT_EQ(b->LookupBehaviorSignature(BEHAVIOR_MECHANIC_DRAW), UCrc32::kNull);
    EXPECT_EQ(b->GetEffectsTaskRate(), 0.25f);
    EXPECT_EQ(b->GetRigidBodyFlags(), 0x40u);
    EXPECT_EQ(Count(VEHICLE_ALL), 2u);
    a->Kill();
    b->Kill();
    Frame(Sim::kTickStep);
}

TEST_F(Cars, SixCarsAndOneMoreRemovesOne) {
    Cache cache;
    Cache other;
    PVehicle* cars[6];
    for (PVehicle*& car : cars) {
        car = Make(3, 0, &cache);
        ASSERT_NE(car, nullptr);
    }
    // A second car of a shareable type costs nothing more.
    EXPECT_EQ(PVehicle::CountResources(), 100u);
    EXPECT_EQ(Count(VEHICLE_ALL), 6u);
    // Every cache refuses one car each: neither goes.
    cache.mKeep = cars[0];
    other.mKeep = cars[1];
    PVehicle* seventh = Make(3, 0, &cache);
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(Count(VEHICLE_ALL), 6u);
    EXPECT_EQ(cache.mRemoved, 1);
    EXPECT_EQ(other.mRemoved, 1);
    EXPECT_EQ(IVehicle::First(VEHICLE_ALL), cars[0]);
    EXPECT_EQ(IVehicle::Next(VEHICLE_ALL, cars[0]), cars[1]);
    // Without a cache nothing may be removed, and nothing is.
    EXPECT_EQ(Make(3), nullptr);
    EXPECT_EQ(Count(VEHICLE_ALL), 6u);
    EXPECT_EQ(cache.mRemoved, 1);
    Sim::Shutdown();
    EXPECT_EQ(Count(VEHICLE_ALL), 0u);
}

} // namespace

namespace {

TEST_F(Cars, GhostsEventsWithoutCollisionsAndOverrides) {
    // A ghost gets the ghost body; an event without car collisions adds 0x20.
    ASSERT_TRUE(gTheDALManager.ServeInt(PVehicleRules::kEventCollisionsDataId, 0));
    PVehicle* ghost = Make(8);
    gTheDALManager.Unserve(PVehicleRules::kEventCollisionsDataId);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetRigidBodyFlags(), 0x60u);
    EXPECT_EQ(ghost->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY)->GetSignature(), UCrc32("RBGhost"));
    EXPECT_EQ(ghost->LookupBehaviorSignature(BEHAVIOR_MECHANIC_AUDIO), UCrc32::kNull);
    EXPECT_EQ(Count(VEHICLE_GHOSTS), 1u);

    // Naming the class already loaded changes nothing; a new one reloads only that mechanic.
    Behavior* body = ghost->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY);
    ghost->SetBehaviorOverride(BEHAVIOR_MECHANIC_RIGIDBODY, UCrc32("RBGhost"));
    ghost->CommitBehaviorOverrides();
    EXPECT_EQ(ghost->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY), body);
    ghost->SetBehaviorOverride(BEHAVIOR_MECHANIC_RIGIDBODY, UCrc32("RBVehicle"));
    EXPECT_EQ(ghost->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY), body); // not before the commit
    ghost->CommitBehaviorOverrides();
    ASSERT_NE(ghost->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY), nullptr);
    EXPECT_EQ(ghost->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY)->GetSignature(), UCrc32("RBVehicle"));
    EXPECT_EQ(RigidBody::mCount, 1u);
    ghost->Kill();
    Frame(Sim::kTickStep);
    EXPECT_EQ(RigidBody::mCount, 0u);
}

} // namespace

namespace {

TEST_F(Cars, ASharedTypeCostsOnceAndReleasedCarsAreCleanedFirst) {
    sPool = 150;
    PVehicle* a = Make(3);
    ASSERT_NE(a, nullptr);
    // The second car of the shareable type needs no more bytes: no cache is needed.
    PVehicle* b = Make(3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PVehicle::CountResources(), 100u);
    PVehicle* more[4];
    for (PVehicle*& car : more) {
        car = Make(3);
        ASSERT_NE(car, nullptr);
    }
    EXPECT_EQ(Count(VEHICLE_ALL), 6u);
    // A released car still waiting for the collector is deleted before the count.
    b->Kill();
    PVehicle* c = Make(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Count(VEHICLE_ALL), 6u);
    Sim::Shutdown();
}

} // namespace
