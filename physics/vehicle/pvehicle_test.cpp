// Cars built from their spawn records: the sample car with its prepared
// bounds, behaviours and lists; what a failed construction leaves; unmanaged
// cars; room-making over live cars and their caches; and cars put on the
// ground, by their body alone or on the four wheels of a chassis.
#include "physics/vehicle/pvehicle.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/ai_calls.h"

#include "data/dal_manager.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/memory/heap.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/rigid_body.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/events/seq_test_util.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/resetable.h"
#include "sim/iface/vehicle_cache.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/events/event_seq_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"
#include "world/collision/collision_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace PVehicleTests {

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
                   const char* name = kltools::kSampleCarName, const RideInfo* ride = nullptr) {
        const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(name), 0);
        const VehicleParams params(driverClass, attributes, mDirection, mPosition, ride, cache, nullptr, flags);
        ISimable* simable =
            UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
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
    // The body is the two chassis boxes and the underside: the bumpers, hood
    // and spoiler are parts of their own.
    const RigidBody* body = static_cast<const RigidBody*>(car->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY));
    EXPECT_EQ(body->GetPrimitives().mCount, 2u);
    EXPECT_EQ(body->GetMeshes().mCount, 1u);
    EXPECT_EQ(car->LookupBehaviorSignature(BEHAVIOR_MECHANIC_ENGINE), UCrc32("Engine"));
    EXPECT_EQ(car->LookupBehaviorSignature(BEHAVIOR_MECHANIC_AI), UCrc32("AIVehicleHuman"));
    // Without a reset behaviour a car that left the world drove on over the
    // void, where nothing holds it up, and never came to rest.
    ASSERT_NE(car->FindBehavior(BEHAVIOR_MECHANIC_RESET), nullptr);
    EXPECT_EQ(car->FindBehavior(BEHAVIOR_MECHANIC_RESET)->GetSignature(), UCrc32("ResetCar"));
    EXPECT_NE(UCOM::QueryInterface<IResetable>(static_cast<ISimable*>(car)), nullptr);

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

// Stands in for the car loader's ride writer: a private copy of the
// attributes, as a written build is, or a refusal.
bool sRideWritten = false;
bool CopyingWriter(const RideInfo&, Attrib::Gen::pvehicle& attributes) {
    sRideWritten = true;
    return attributes.Modify(attributes.GenerateUniqueKey("TestRide"), 0);
}
bool RefusingWriter(const RideInfo&, Attrib::Gen::pvehicle&) {
    sRideWritten = true;
    return false;
}

TEST_F(Cars, ARideIsWrittenIntoTheCarsOwnAttributes) {
    // Physics never looks inside a ride: any address stands for one.
    const int build = 0;
    const RideInfo* ride = reinterpret_cast<const RideInfo*>(&build);
    const u32 stock = Attrib::StringToKey(kltools::kSampleCarName);
    struct Case {
        bool (*writer)(const RideInfo&, Attrib::Gen::pvehicle&);
        bool built;
    };
    for (const Case& c : {Case{nullptr, false}, Case{&RefusingWriter, false}, Case{&CopyingWriter, true}}) {
        sRideWritten = false;
        PVehicle::sWriteRide = c.writer;
        PVehicle* car = Make(0, 0, nullptr, kltools::kSampleCarName, ride);
        EXPECT_EQ(sRideWritten, c.writer != nullptr);
        ASSERT_EQ(car != nullptr, c.built);
        if (car == nullptr) {
            EXPECT_EQ(Count(VEHICLE_ALL), 0u);
            continue;
        }
        // The private copy still finds the stock car's bounds and car type.
        EXPECT_NE(car->GetVehicleKey(), stock);
        EXPECT_EQ(car->GetStockVehicleKey(), stock);
        EXPECT_EQ(car->GetCollisionBounds(), CollisionGeometry::Lookup(UCrc32(stock))->GetRoot());
        EXPECT_EQ(car->GetResource().mType, 7);
        car->Kill();
        Frame(Sim::kTickStep);
    }
    PVehicle::sWriteRide = nullptr;
    // Without a ride no writer is asked.
    sRideWritten = false;
    PVehicle::sWriteRide = &RefusingWriter;
    PVehicle* plain = Make(0);
    PVehicle::sWriteRide = nullptr;
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(sRideWritten);
    plain->Kill();
    Frame(Sim::kTickStep);
}

// Stand-ins for the car code's customisation calls: physics never looks
// inside a record, so a record of the test's own stands for one.
struct FakeRecord {
    u32 mPreset = 0; // the preset read into it; 0 none
    bool mFromRide = false;
    int mBlueprint = 0;
};
FakeRecord* Fake(VehicleCustomizations* c) { return reinterpret_cast<FakeRecord*>(c); }
const FakeRecord* Fake(const VehicleCustomizations* c) { return reinterpret_cast<const FakeRecord*>(c); }
u32 sPresetKey = 0;       // the one preset that exists
bool sWriteWorks = true;
int sLive = 0;            // records not given back
std::vector<u32> sWritten; // the presets written into attributes
VehicleCustomizations* FakeCreate(const VehicleCustomizations* from) {
    ++sLive;
    return reinterpret_cast<VehicleCustomizations*>(from != nullptr ? new FakeRecord(*Fake(from)) : new FakeRecord);
}
void FakeRelease(VehicleCustomizations* c) {
    --sLive;
    delete Fake(c);
}
bool FakeReadPreset(u32 key, VehicleCustomizations& c) {
    *Fake(&c) = FakeRecord{};
    if (key != sPresetKey) return false;
    Fake(&c)->mPreset = key;
    return true;
}
void FakeReadRide(const RideInfo&, VehicleCustomizations& c) { *Fake(&c) = FakeRecord{0, true}; }
bool FakeWrite(const VehicleCustomizations& c, Attrib::Gen::pvehicle& attributes) {
    sWritten.push_back(Fake(&c)->mPreset);
    return sWriteWorks && attributes.Modify(attributes.GenerateUniqueKey("TestPreset"), 0);
}
int FakeBlueprint(const VehicleCustomizations& c) { return Fake(&c)->mBlueprint; }

TEST_F(Cars, AStockCarWithAPresetOfItsNameIsBuiltAsThePreset) {
    const VehicleCustomizationCalls saved = gVehicleCustomizationCalls;
    gVehicleCustomizationCalls = {&FakeCreate, &FakeRelease, &FakeReadPreset, &FakeReadRide, &FakeWrite, nullptr};
    PVehicle::sWriteRide = &CopyingWriter;
    const int build = 0;
    const RideInfo* ride = reinterpret_cast<const RideInfo*>(&build);
    const u32 stock = Attrib::StringToKey(kltools::kSampleCarName);
    struct Case {
        const char* name;
        u32 preset; // the key of the preset that exists
        bool withRide, writeWorks;
        bool built, rideWritten;
        u32 kept;      // the preset the car keeps; 0: its record, if any, is the ride's
        bool keepsOne; // the car keeps a record
    } cases[] = {
        {"preset, no ride", stock, false, true, true, false, stock, true},
        // The preset wins over the ride the record carries.
        {"preset and ride", stock, true, true, true, false, stock, true},
        {"preset refused", stock, true, false, false, false, 0, false},
        {"no preset, ride", 0x1234u, true, true, true, true, 0, true},
        {"no preset, no ride", 0x1234u, false, true, true, false, 0, false},
    };
    for (const Case& c : cases) {
        sPresetKey = c.preset;
        sWriteWorks = c.writeWorks;
        sWritten.clear();
        sRideWritten = false;
        PVehicle* car = Make(0, 0, nullptr, kltools::kSampleCarName, c.withRide ? ride : nullptr);
        EXPECT_EQ(car != nullptr, c.built) << c.name;
        EXPECT_EQ(sRideWritten, c.rideWritten) << c.name;
        EXPECT_EQ(sWritten, c.preset == stock ? std::vector<u32>{stock} : std::vector<u32>{}) << c.name;
        if (car != nullptr) {
            const VehicleCustomizations* kept = car->GetCustomizations();
            ASSERT_EQ(kept != nullptr, c.keepsOne) << c.name;
            if (kept != nullptr) {
                EXPECT_EQ(Fake(kept)->mPreset, c.kept) << c.name;
                EXPECT_EQ(Fake(kept)->mFromRide, c.kept == 0) << c.name;
            }
            EXPECT_EQ(car->GetStockVehicleKey(), stock) << c.name;
            if (c.preset == stock) { EXPECT_NE(car->GetVehicleKey(), stock) << c.name; }
            car->Kill();
            Frame(Sim::kTickStep);
        } else {
            EXPECT_EQ(Count(VEHICLE_ALL), 0u) << c.name;
        }
        // The scratch record is given back whatever happened; the car's own with the car.
        EXPECT_EQ(sLive, 0) << c.name;
    }
    // A car written from a ride is a run-time copy: no preset is looked up for it.
    sPresetKey = stock;
    sWritten.clear();
    Attrib::Gen::pvehicle copy(stock, 0);
    ASSERT_TRUE(copy.Modify(copy.GenerateUniqueKey("TestCopy"), 0));
    const VehicleParams params(0, copy, mDirection, mPosition, nullptr, nullptr, nullptr, 0);
    ISimable* simable = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
    ASSERT_NE(simable, nullptr);
    EXPECT_TRUE(sWritten.empty());
    static_cast<PVehicle*>(simable)->Kill();
    Frame(Sim::kTickStep);
    copy.Unmodify();
    PVehicle::sWriteRide = nullptr;
    gVehicleCustomizationCalls = saved;
    EXPECT_EQ(sLive, 0);
}

// New customisations: the car keeps its own copy, is no longer spooled,
// rates itself for their blueprint and loads its behaviours afresh where it
// stands; none leaves it rated for grip.
TEST_F(Cars, NewCustomizationsRateTheCarForTheirBlueprintWhereItStands) {
    const VehicleCustomizationCalls saved = gVehicleCustomizationCalls;
    gVehicleCustomizationCalls = {&FakeCreate, &FakeRelease, &FakeReadPreset, &FakeReadRide, &FakeWrite,
                                  &FakeBlueprint};
    sPresetKey = 0;
    PVehicle* car = Make(3, kVehicleParamSpooled);
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->IsSpooled());
    const IRigidBody* before = car->GetRigidBody();
    ASSERT_NE(before, nullptr);
    const Vector3 at = before->GetPosition();
    const struct {
        int blueprint; // < 0: none
    } cases[] = {{2}, {1}, {-1}, {3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blueprint);
        FakeRecord record;
        record.mBlueprint = c.blueprint;
        car->SetCustomizations(c.blueprint >= 0 ? reinterpret_cast<const VehicleCustomizations*>(&record) : nullptr);
        const VehicleCustomizations* kept = car->GetCustomizations();
        ASSERT_EQ(kept != nullptr, c.blueprint >= 0);
        if (kept != nullptr) {
            EXPECT_NE(kept, reinterpret_cast<const VehicleCustomizations*>(&record)) << "a copy of its own";
            EXPECT_EQ(Fake(kept)->mBlueprint, c.blueprint);
        }
        EXPECT_EQ(sLive, kept != nullptr ? 1 : 0);
        EXPECT_FALSE(car->IsSpooled());
        const int blueprint = c.blueprint >= 0 ? c.blueprint : 0;
        Physics::Info::CorrectedPerformance got;
        ASSERT_TRUE(car->GetPerformance(got));
        EXPECT_EQ(got.mBluePrint, blueprint);
        const Physics::Info::CorrectedPerformance direct(car->GetVehicleAttributes(), blueprint);
        for (unsigned t = 0; t < Physics::NUM_PERFORMANCE_TYPES; ++t)
            EXPECT_EQ(got.mLevels.mLevels[t], direct.mLevels.mLevels[t]) << t;
        ASSERT_NE(car->GetRigidBody(), nullptr);
        const Vector3& now = car->GetRigidBody()->GetPosition();
        EXPECT_NEAR(now.x, at.x, 1e-4f);
        EXPECT_NEAR(now.y, at.y, 1e-4f);
        EXPECT_NEAR(now.z, at.z, 1e-4f);
    }
    // The car's own record handed back in is copied before the old one goes.
    car->SetCustomizations(car->GetCustomizations());
    ASSERT_NE(car->GetCustomizations(), nullptr);
    EXPECT_EQ(Fake(car->GetCustomizations())->mBlueprint, 3);
    EXPECT_EQ(sLive, 1);
    car->Kill();
    Frame(Sim::kTickStep);
    EXPECT_EQ(sLive, 0);
    gVehicleCustomizationCalls = saved;
}

TEST_F(Cars, ATrailersRoomIsAskedForWithItsTractor) {
    // A tractor: the sample car given the sample car as its trailer.
    Attrib::Gen::pvehicle tractor(Attrib::StringToKey(kltools::kSampleCarName), 0);
    ASSERT_TRUE(tractor.Modify(tractor.GenerateUniqueKey("TestTractor"), 1));
    ASSERT_TRUE(tractor.Add(Attrib::Gen::PVehicleKeys::Trailer, 1));
    Attrib::TAttrib<Attrib::RefSpec> trailer(tractor.Get(Attrib::Gen::PVehicleKeys::Trailer));
    ASSERT_TRUE(trailer.Set(0, Attrib::RefSpec(Attrib::Gen::kPVehicleClass, tractor.GetParent())));
    auto make = [&](IVehicleCache* cache) -> PVehicle* {
        const VehicleParams params(0, tractor, mDirection, mPosition, nullptr, cache, nullptr, 0);
        ISimable* s = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
        return static_cast<PVehicle*>(s);
    };
    // The player's 200 bytes fit 250, but not with the trailer's 100.
    sPool = 250;
    EXPECT_EQ(make(nullptr), nullptr);
    sPool = 300;
    PVehicle* car = make(nullptr);
    ASSERT_NE(car, nullptr);
    car->Kill();
    Frame(Sim::kTickStep);
    // With five cars, the tractor and its trailer make seven: one must go.
    Cache cache;
    sPool = 10000;
    for (int i = 0; i < 5; ++i) ASSERT_NE(Make(3, 0, &cache), nullptr);
    EXPECT_EQ(make(nullptr), nullptr);
    EXPECT_EQ(Count(VEHICLE_ALL), 5u);
    ASSERT_NE(make(&cache), nullptr);
    EXPECT_EQ(cache.mRemoved, 1);
    EXPECT_EQ(Count(VEHICLE_ALL), 5u);
    Sim::Shutdown();
}

TEST_F(Cars, ACarRunsTheSequencerItsAttributesNameWithItselfAsContext) {
    EventSequencer::Init(EventSequencer::kDefaultCapacity, false);
    SeqTest::LowMemory::Reset();
    SeqTest::RegisterMark();
    SeqTest::Marks().clear();
    auto key = [](const char* s) { return EventSys::Hash32(s).GetValue(); };
    kltools::EventSeqBuilder b;
    const u32 list = b.AddEventList({{stringhash32(SeqTest::kMarkName), SeqTest::U32Bytes({7})}});
    const u32 action = b.AddAction(-1.0f, {{key("start"), list}}, {});
    const u32 idle = b.AddState({}, action);
    b.AddEngine("CarEngine", {{key("main"), b.AddSystem(key("idle"), key("idle"), {{key("idle"), idle}})}});
    const std::vector<u8> bytes = b.Block();
    ASSERT_GT(EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size())), 0u);

    Attrib::Gen::pvehicle attributes(Attrib::StringToKey(kltools::kSampleCarName), 0);
    ASSERT_TRUE(attributes.Modify(attributes.GenerateUniqueKey("TestSequenced"), 1));
    ASSERT_TRUE(attributes.Add(Attrib::Gen::PVehicleKeys::EventSequencer, 1));
    Attrib::TAttrib<Attrib::StringKey> named(attributes.Get(Attrib::Gen::PVehicleKeys::EventSequencer));
    ASSERT_TRUE(named.Set(0, Attrib::StringKey("CarEngine")));
    const VehicleParams params(3, attributes, mDirection, mPosition, nullptr, nullptr, nullptr, 0);
    auto* car = static_cast<PVehicle*>(
        UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader));
    ASSERT_NE(car, nullptr);
    EventSequencer::Engine* engine = car->GetEventSequencer();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetContext(), static_cast<EventSequencer::IContext*>(car));
    EXPECT_EQ(engine->GetContext()->GetContextOwner(), static_cast<UCOM::IUnknown*>(static_cast<IVehicle*>(car)));
    // The start action fired with the car's words.
    ASSERT_EQ(SeqTest::Marks().size(), 1u);
    const eventsys_user_dynamicdata& words = SeqTest::Marks()[0].mContext.mUser;
    EXPECT_EQ(words.GetWord(eventsys_user_dynamicdata::kSimable), UTL::HandleToKey(car->GetInstanceHandle()));
    EXPECT_EQ(words.GetWord(eventsys_user_dynamicdata::kWorldId), car->GetWorldID());
    EXPECT_EQ(words.GetVector4(eventsys_user_dynamicdata::kPosition).y, mPosition.y);
    EXPECT_EQ(words.GetVector4(eventsys_user_dynamicdata::kForward).z, 1.0f);
    EXPECT_EQ(words.GetVector4(eventsys_user_dynamicdata::kLinearVelocity).w, 1.0f);
    // The sample car names none; a released car gives no words; its engine goes with it.
    PVehicle* plain = Make(3);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetEventSequencer(), nullptr);
    const u32 engines = EventSequencer::GetNumEngines();
    car->Kill();
    EventSys::DynamicData data;
    EXPECT_FALSE(car->GetDynamicData(nullptr, &data));
    plain->Kill();
    Frame(Sim::kTickStep);
    EXPECT_EQ(EventSequencer::GetNumEngines(), engines - 1);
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

namespace {

// Flat ground at a height everywhere, or nowhere.
class FlatWorld : public WCollisionSource {
public:
    void Gather(const Vector3&, float, u32, WCollisionObjectList&, WCollisionBarrierList&,
                WCollisionInstanceList&) override {}
    bool FindGround(const Vector3& point, float, UMath::Vector4& plane, u32&) override {
        plane = UMath::Vector4{0.0f, 1.0f, 0.0f, mHeight - point.y};
        return mGround;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionBarrierList&, WCollisionMgr::ICollisionHandler*,
                 void*, bool) override {
        return false;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&, WCollisionMgr::ICollisionHandler*,
                 void*) override {
        return false;
    }
    float mHeight = 2.0f;
    bool mGround = true;
};

class OnFlatGround : public Cars {
protected:
    void SetUp() override {
        Cars::SetUp();
        WCollisionSource::Install(&mWorld);
    }
    void TearDown() override {
        WCollisionSource::Install(nullptr);
        Cars::TearDown();
    }
    FlatWorld mWorld;
};

float Dist(const Vector3& a, const Vector3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(OnFlatGround, WithoutAChassisTheBodyRestsOnTheGroundHeight) {
    // The sample car drives on a chassis: this one has its chassis taken away.
    PVehicle* car = Make(0);
    ASSERT_NE(car, nullptr);
    car->SetBehaviorOverride(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32::kNull);
    car->CommitBehaviorOverrides();
    ASSERT_EQ(UCOM::QueryInterface<IChassis>(static_cast<ISimable*>(car)), nullptr);
    ASSERT_TRUE(car->SetVehicleOnGround(Vector3{1.0f, 10.0f, 3.0f}, Vector3{1.0f, 0.0f, 0.0f}, true));
    IRigidBody* body = car->GetRigidBody();
    const float half = body->GetDimension().y;
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(Dist(body->GetPosition(), Vector3{1.0f, 2.0f + half, 3.0f}), 1e-4f);
    EXPECT_FALSE(car->IsOffWorld());

    // Moving and turned, then put down facing along z: still, and facing it.
    body->SetLinearVelocity(Vector3{4.0f, 0.0f, 0.0f});
    body->SetAngularVelocity(Vector3{0.0f, 1.0f, 0.0f});
    mWorld.mHeight = -1.0f;
    EXPECT_TRUE(car->SetVehicleOnGround(Vector3{5.0f, 0.0f, 6.0f}, Vector3{0.0f, 0.0f, 1.0f}, true));
    Vector3 forward;
    body->GetForwardVector(forward);
    EXPECT_LT(Dist(forward, Vector3{0.0f, 0.0f, 1.0f}), 1e-4f);
    EXPECT_LT(Dist(body->GetPosition(), Vector3{5.0f, -1.0f + half, 6.0f}), 1e-4f);
    EXPECT_EQ(Dist(body->GetLinearVelocity(), Vector3{}), 0.0f);
    EXPECT_EQ(Dist(body->GetAngularVelocity(), Vector3{}), 0.0f);
    EXPECT_EQ(car->GetRired(), 0.0f);

    // No ground: the requested place and heading, reported off the world.
    mWorld.mGround = false;
    EXPECT_FALSE(car->SetVehicleOnGround(Vector3{7.0f, 8.0f, 9.0f}, Vector3{1.0f, 0.0f, 0.0f}, false));
    EXPECT_LT(Dist(body->GetPosition(), Vector3{7.0f, 8.0f, 9.0f}), 1e-4f);
    body->GetForwardVector(forward);
    EXPECT_LT(Dist(forward, Vector3{1.0f, 0.0f, 0.0f}), 1e-4f);
    EXPECT_TRUE(car->IsOffWorld());
    car->Kill();
    Frame(Sim::kTickStep);
}

// A chassis of four wheels at the corners of a 1.6 m x 2.6 m rectangle (a
// far one when asked), riding 0.1 m high with 0.02 m of compression.
class FourWheels : public Behavior, public SimTest::ChassisStub {
public:
    static Behavior* Construct(const BehaviorParams& params) { return new FourWheels(params); }
    explicit FourWheels(const BehaviorParams& params)
        : Behavior(params, 0), SimTest::ChassisStub(params.mOwner->GetCOMObject()) {
        for (unsigned i = 0; i < 4; ++i)
            mLocal[i] = Vector3{(i & 1) != 0 ? 0.8f : -0.8f, -0.3f, i < 2 ? 1.3f : -1.3f};
        if (sFarWheel) mLocal[3].x = 400.0f;
    }
    void Reset() override {}
    unsigned GetNumWheels() const override { return 4; }
    const Vector3& GetWheelLocalPos(unsigned wheel) const override { return mLocal[wheel & 3]; }
    float GetRideHeight(unsigned) const override { return 0.1f; }
    float GuessCompression(unsigned, float) const override { return 0.02f; }
    void MatchRired(float speed) override { sMatched = speed; }

    static inline bool sFarWheel = false;
    static inline float sMatched = 0.0f;
    Vector3 mLocal[4];
};
const BehaviorFactory::Prototype sFourWheels(UCrc32("TestFourWheels"), &FourWheels::Construct);

// The AI's targets may aim at a car for exactly its life; placing it refreshes them.
std::vector<std::pair<char, const ISimable*>> sTargetCalls;

TEST_F(OnFlatGround, ACarIsAnAITargetForItsLifeAndPlacingItRefreshesTheTargets) {
    sTargetCalls.clear();
    const Sim::AICalls saved = Sim::gAICalls;
    Sim::gAICalls.mRegisterTarget = [](ISimable* s) { sTargetCalls.emplace_back('r', s); };
    Sim::gAICalls.mUnRegisterTarget = [](ISimable* s) { sTargetCalls.emplace_back('u', s); };
    Sim::gAICalls.mTrackTarget = [](const ISimable* s) { sTargetCalls.emplace_back('t', s); };
    PVehicle* car = Make(0);
    ASSERT_NE(car, nullptr);
    const ISimable* simable = car;
    ASSERT_FALSE(sTargetCalls.empty());
    EXPECT_EQ(sTargetCalls.front(), std::make_pair('r', simable));
    sTargetCalls.clear();
    car->SetVehicleOnGround(Vector3{1.0f, 10.0f, 3.0f}, Vector3{1.0f, 0.0f, 0.0f}, true);
    EXPECT_EQ(sTargetCalls.back(), std::make_pair('t', simable));
    sTargetCalls.clear();
    car->Kill();
    Frame(Sim::kTickStep);
    EXPECT_EQ(sTargetCalls.front(), std::make_pair('u', simable));
    Sim::gAICalls = saved;
}

TEST_F(OnFlatGround, ANewBodyOrChassisTakesUpTheCarsStateAndSpeed) {
    PVehicle* car = Make(0);
    ASSERT_NE(car, nullptr);
    IRigidBody* body = car->GetRigidBody();
    // A chassis loaded on a moving car matches its forward speed.
    body->SetLinearVelocity(Vector3{1.0f, 0.0f, 6.0f}); // facing +z
    FourWheels::sMatched = 0.0f;
    car->SetBehaviorOverride(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32("TestFourWheels"));
    car->CommitBehaviorOverrides();
    EXPECT_FLOAT_EQ(FourWheels::sMatched, 6.0f);
    // The body hears of animation, and a new body is told at once.
    car->SetAnimating(true);
    EXPECT_NE(static_cast<const RigidBody*>(car->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY))->GetFlags() &
                  RigidBody::kAnimating,
              0u);
    car->SetBehaviorOverride(BEHAVIOR_MECHANIC_RIGIDBODY, UCrc32("RBCop"));
    car->CommitBehaviorOverrides();
    ASSERT_EQ(car->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY)->GetSignature(), UCrc32("RBCop"));
    EXPECT_NE(static_cast<const RigidBody*>(car->FindBehavior(BEHAVIOR_MECHANIC_RIGIDBODY))->GetFlags() &
                  RigidBody::kAnimating,
              0u);
    car->Kill();
    Frame(Sim::kTickStep);
}

TEST_F(OnFlatGround, ACinematicDrivesItsCarsOnTheSplineChassisAndHandsThemBack) {
    PVehicle* car = Make(3);
    ASSERT_NE(car, nullptr);
    const UCrc32 own = car->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION)->GetSignature();
    EXPECT_EQ(own, UCrc32("ChassisHuman"));
    EXPECT_EQ(UCOM::QueryInterface<INISCarControl>(static_cast<ISimable*>(car)), nullptr);
    car->GetRigidBody()->SetLinearVelocity(Vector3{0.0f, 0.0f, 4.0f});
    car->SetAnimating(true);
    ASSERT_EQ(car->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION)->GetSignature(), UCrc32("ChassisSpline"));
    INISCarControl* control = UCOM::QueryInterface<INISCarControl>(static_cast<ISimable*>(car));
    ASSERT_NE(control, nullptr) << "the scene's car events reach the chassis";
    const IChassis* chassis = UCOM::QueryInterface<IChassis>(static_cast<ISimable*>(car));
    ASSERT_NE(chassis, nullptr);
    EXPECT_FLOAT_EQ(chassis->GetWheelAngularVelocity(0) * chassis->GetWheelRadius(0), 4.0f)
        << "the new chassis takes up the car's speed";
    // An override made while the car animates is the scene's own and wins.
    car->SetBehaviorOverride(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32("ChassisHuman"));
    car->CommitBehaviorOverrides();
    EXPECT_EQ(car->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION)->GetSignature(), UCrc32("ChassisHuman"));
    car->RemoveBehaviorOverride(BEHAVIOR_MECHANIC_SUSPENSION);
    car->CommitBehaviorOverrides();
    EXPECT_EQ(car->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION)->GetSignature(), UCrc32("ChassisSpline"));
    // Handed back, the car drives on its own chassis again, without the scene's interface.
    car->SetAnimating(false);
    EXPECT_EQ(car->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION)->GetSignature(), own);
    EXPECT_EQ(UCOM::QueryInterface<INISCarControl>(static_cast<ISimable*>(car)), nullptr);
    car->Kill();
    Frame(Sim::kTickStep);
}

class OnTheTrack : public Cars {
protected:
    void SetUp() override {
        Cars::SetUp();
        SimSurface::InitSystem();
        kltools::ChunkWriter bundle;
        std::string error;
        ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &mBuilt, &error)) << error;
        const kltools::TrackCollision collision = kltools::BuildTrackCollision(mBuilt);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, collision.mMap);
        kltools::WriteIslandChunk(w, collision.mIsland);
        for (const kltools::CollisionPackSpec& p : collision.mPacks) kltools::WriteCollisionPackChunk(w, p);
        const std::vector<uint8_t> bytes = w.Take();
        mImage = static_cast<unsigned char*>(bMalloc(int(bytes.size()), bMallocAlignFlags(16)));
        std::memcpy(mImage, bytes.data(), bytes.size());
        for (size_t at = 0; at < bytes.size();) {
            bChunk* c = reinterpret_cast<bChunk*>(mImage + at);
            ASSERT_EQ(CallChunkLoader(c), 1);
            at += 8 + c->GetSize();
        }
        FourWheels::sFarWheel = false;
    }
    void TearDown() override {
        Cars::TearDown();
        WCollisionAssets::Shutdown();
        bFree(mImage);
        SimSurface::InitSystem();
    }

    // A car on four wheels over the middle of segment 1, facing along it.
    PVehicle* MakeOnWheels(kltools::RoadSample& road) {
        road = kltools::SampleRoad(mBuilt.mPoints, 1, 0.5f, 0.0f);
        const kltools::RoadSample ahead = kltools::SampleRoad(mBuilt.mPoints, 1, 0.6f, 0.0f);
        mDirection = Vector3{ahead.mX - road.mX, 0.0f, ahead.mZ - road.mZ};
        UMath::Normalize(mDirection);
        mPosition = Vector3{road.mX, road.mY + 0.5f, road.mZ};
        PVehicle* car = Make(0);
        if (car == nullptr) return nullptr;
        car->SetBehaviorOverride(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32("TestFourWheels"));
        car->CommitBehaviorOverrides();
        return car;
    }

    kltools::BuiltTrack mBuilt;
    unsigned char* mImage = nullptr;
};

TEST_F(OnTheTrack, FourWheelsStandOnTheirRoadFacesOrTheCarStaysWhereAsked) {
    kltools::RoadSample road{};
    PVehicle* car = MakeOnWheels(road);
    ASSERT_NE(car, nullptr);
    IChassis* chassis = UCOM::QueryInterface<IChassis>(static_cast<ISimable*>(car));
    ASSERT_NE(chassis, nullptr);
    IRigidBody* body = car->GetRigidBody();
    const float half = body->GetDimension().y;

    ASSERT_TRUE(car->SetVehicleOnGround(mPosition, mDirection, true));
    EXPECT_FALSE(car->IsOffWorld());
    // Each wheel half a body height plus its ride height less its compression
    // above the road; the corners are symmetric, so the body's centre is too.
    const Vector3& at = body->GetPosition();
    EXPECT_NEAR(at.x, road.mX, 0.01f);
    EXPECT_NEAR(at.z, road.mZ, 0.01f);
    EXPECT_NEAR(at.y, road.mY + half + 0.08f, 0.01f);
    Vector3 up, forward;
    body->GetUpVector(up);
    body->GetForwardVector(forward);
    EXPECT_GT(up.x * road.mNX + up.y * road.mNY + up.z * road.mNZ, 0.999f) << "the body lies in the road's plane";
    EXPECT_GT(forward.x * mDirection.x + forward.z * mDirection.z, 0.99f);
    car->Kill();
    Frame(Sim::kTickStep);

    // One wheel far off the road: nothing moves the car from where it was asked to be.
    FourWheels::sFarWheel = true;
    car = MakeOnWheels(road);
    ASSERT_NE(car, nullptr);
    const Vector3 asked{road.mX, road.mY + 3.0f, road.mZ};
    EXPECT_FALSE(car->SetVehicleOnGround(asked, mDirection, true));
    EXPECT_TRUE(car->IsOffWorld());
    EXPECT_LT(Dist(car->GetRigidBody()->GetPosition(), asked), 1e-4f);
    car->Kill();
    Frame(Sim::kTickStep);
}

// Every car of the sample disc rates its own performance when it is built,
// for the blueprint of its customisations (grip without any): the same
// figures and levels as rating its attributes directly. The disc's cars are
// its stock pvehicle collections with bounds; a car-lot entry without bounds
// is never built.
TEST_F(Cars, EveryCarAnswersItsPerformance) {
    const std::vector<uint8_t> more =
        kltools::BoundsPackChunk({kltools::SampleSecondCarBounds(), kltools::SampleTrafficCarBounds()});
    std::vector<UMath::Vector4> storage(more.size() / 16 + 2);
    bChunk* chunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(storage.data()) + 8);
    std::memcpy(chunk, more.data(), more.size());
    ASSERT_EQ(CollisionGeometry::LoaderBounds(chunk), 1);
    const Attrib::Class* cls = Attrib::Database::Get()->GetClass(Attrib::Gen::pvehicle::ClassKey());
    ASSERT_NE(cls, nullptr);
    std::vector<Attrib::Key> built;
    for (Attrib::Key key = cls->GetFirstCollection(); key != 0; key = cls->GetNextCollection(key)) {
        const Attrib::Gen::pvehicle attributes(key, 0);
        if (attributes.IsDynamic()) continue;
        SCOPED_TRACE(testing::Message() << std::hex << key);
        const bool hasBounds = CollisionGeometry::Lookup(UCrc32(key)) != nullptr;
        for (const int driverClass : {0, 1, 3}) {
            const VehicleParams params(driverClass, attributes, mDirection, mPosition, nullptr, nullptr, nullptr, 0);
            ISimable* simable =
                UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
            EXPECT_EQ(simable != nullptr, hasBounds);
            if (simable == nullptr) continue;
            PVehicle* car = static_cast<PVehicle*>(simable);
            Physics::Info::CorrectedPerformance got;
            ASSERT_TRUE(car->GetPerformance(got));
            const Physics::Info::CorrectedPerformance direct(car->GetVehicleAttributes(), 0);
            EXPECT_EQ(got.mBluePrint, 0);
            float sum = 0.0f;
            for (unsigned t = 0; t < Physics::NUM_PERFORMANCE_TYPES; ++t) {
                EXPECT_EQ(got.mStats.mFigures[t], direct.mStats.mFigures[t]) << t;
                EXPECT_EQ(got.mLevels.mLevels[t], direct.mLevels.mLevels[t]) << t;
                sum += got.mStats.mFigures[t];
            }
            EXPECT_GT(sum, 0.0f) << "no figures";
            // Asked again, the car answers the same: nothing it did since changed its attributes.
            car->ComputePerformance();
            Physics::Info::CorrectedPerformance again;
            ASSERT_TRUE(car->GetPerformance(again));
            for (unsigned t = 0; t < Physics::NUM_PERFORMANCE_TYPES; ++t)
                EXPECT_EQ(again.mStats.mFigures[t], got.mStats.mFigures[t]) << t;
            if (driverClass == 0) built.push_back(key);
            car->Kill();
            Frame(Sim::kTickStep);
        }
    }
    // The disc's three bodies: the sample car, its second collection and the traffic saloon.
    const std::vector<Attrib::Key> expected = {Attrib::StringToKey(kltools::kSampleCarName),
                                               Attrib::StringToKey(kltools::kSampleSecondCarName),
                                               Attrib::StringToKey(kltools::kSampleTrafficCarName)};
    for (const Attrib::Key key : expected)
        EXPECT_NE(std::find(built.begin(), built.end(), key), built.end()) << std::hex << key;
    EXPECT_EQ(built.size(), expected.size());
    CollisionGeometry::UnloaderBounds(chunk);
}

} // namespace

} // namespace PVehicleTests
