// From a knockable model's trigger box to a loose prop: the world trigger
// pass fires the box's spawning event for a body that enters it, and the
// event, run on the general queue, turns the model into a smackable where it
// stands. A disabled box fires nothing; a model that is already loose only
// gets its box back; an object never knocks loose its own model.
#include "physics/dynamics/smackable.h"
#include "physics/dynamics/smackable_trigger.h"
#include "physics/smackable_format.h"

#include "foundation/files/chunk_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/events/spawn_events.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/triggerable_model.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"
#include "world/collision/world_trigger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace SmackableSpawnTests {

namespace {

using UMath::Vector3;
using Registry = UTL::Listable<Smackable, 160>;

CollisionGeometry::Bounds ConeBounds() {
    CollisionGeometry::Bounds b{};
    b.mHalfDimensions = CollisionGeometry::_V3c{200, 380, 200}; // millimetres
    b.mChildIndex = -1;
    b.mPCloudIndex = -1;
    return b;
}
const CollisionGeometry::Bounds sConeBounds = ConeBounds();

// A traffic cone standing in the world, with its box around it.
class Cone : public Sim::Model, public ITriggerableModel {
public:
    explicit Cone(const Vector3& at)
        : Sim::Model(nullptr, &sConeBounds, UCrc32("cone"), 2), ITriggerableModel(this),
          mAttributes(Attrib::FindCollection(Attrib::Gen::kSmackableClass, stringhash32(kltools::kSampleConePropName))) {
        mTransform = UMath::Matrix4::kIdentity;
        mTransform.v3 = UMath::Vector4{at.x, at.y, at.z, 1.0f};
        mTrigger.reset(new SmackableTrigger(GetInstanceHandle(), mTransform, Half(), 0));
    }
    static Vector3 Half() {
        const float* h = kltools::kSampleConeHalfExtents;
        return Vector3{h[0], h[1], h[2]};
    }
    void OnProcessFrame(float) override {}
    void GetTransform(UMath::Matrix4& out) const override { out = mTransform; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    bool IsHidden() const override { return false; } // drawn, as far as the props know
    bool OnDraw(Sim::Packet*) override { return false; }
    void PlaceTrigger(const UMath::Matrix4& m, bool enable) override {
        mTransform = m;
        mTrigger->Move(m, Half());
        if (enable) mTrigger->Enable();
    }

    UMath::Matrix4 mTransform;
    Attrib::Instance mAttributes;
    std::unique_ptr<SmackableTrigger> mTrigger;
};

// A car-sized box body that can be placed and moved.
class Mover : public PhysicsObject {
public:
    explicit Mover(const Vector3& at) : PhysicsObject("explosion", "default", 1, nullptr, 0) {
        const Vector3 zero{}, inertia{500.0f, 500.0f, 500.0f}, half{0.9f, 0.6f, 2.2f};
        RBComplexParams record(at, zero, zero, UMath::Matrix4::kIdentity, 1300.0f, inertia, half, nullptr, true, 0);
        LoadBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, UCrc32("RigidBody"), record.mHeader);
    }
    IModel* GetModel() override { return nullptr; }
    const IModel* GetModel() const override { return nullptr; }
    void OnTaskSimulate(float) override {}
};

// 5 x 5 cells of 20 m from (-50, -50).
alignas(16) unsigned char sWorldMemory[16 * 1024];

class SmackableSpawn : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        Sim::gPhysicsCalls = mInstalledCalls.mPhysics;
        Sim::gWorldCalls.mEnableTrigger = mInstalledCalls.mWorld.mEnableTrigger;
        ASSERT_NE(Sim::gWorldCalls.mEnableTrigger, nullptr);
        StartSim();
        LoadGrid();
    }
    void TearDown() override {
        for (Cone* c : mCones) c->mTrigger.reset();
        SimFixture::TearDown();
        WCollisionAssets::Shutdown();
        EXPECT_EQ(Smackable_RigidCount, 0u);
        EXPECT_EQ(Registry::Count(), 0u);
        mPack.reset();
    }
    static void LoadGrid() {
        kltools::GridMapSpec map;
        map.mOriginX = map.mOriginZ = -50.0f;
        map.mCellSize = 20.0f;
        map.mRows = map.mColumns = 5;
        map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, 5, 5}};
        kltools::GridIslandChunkSpec island;
        for (uint16_t c = 0; c < 25; ++c) island.mNodes.push_back(kltools::GridNodeSpec{c, 0, {}});
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, map);
        kltools::WriteIslandChunk(w, island);
        const std::vector<uint8_t> bytes = w.Take();
        ASSERT_LE(bytes.size(), sizeof sWorldMemory);
        std::memcpy(sWorldMemory, bytes.data(), bytes.size());
        std::vector<bChunk*> chunks;
        for (size_t p = 0; p < bytes.size();) {
            bChunk* c = reinterpret_cast<bChunk*>(sWorldMemory + p);
            if (c->GetID() != 0) chunks.push_back(c);
            p += 8 + c->GetSize();
        }
        ASSERT_EQ(chunks.size(), 2u);
        const UGroup* root = WCollisionAssets::LoadWorldMap(chunks[0]);
        ASSERT_NE(root, nullptr);
        WCollisionAssets::Init(root, nullptr);
        WCollisionAssets::LoadIsland(chunks[1]);
        ASSERT_TRUE(WGridMaker::GridInitializedAndPopulated());
    }
    Cone* MakeCone(const Vector3& at) {
        Cone* c = new Cone(at);
        mCones.push_back(c);
        return c;
    }
    // The trigger pass of one tick, then the general queue.
    static void Pass() {
        WTriggerManager::fgTriggerManager->Update(1.0f / 60.0f);
        EventSys::Flush(0);
    }
    static Smackable* LooseOf(const Cone& c) { return static_cast<Smackable*>(c.GetSimable()); }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<Cone*> mCones; // released with the simulation
};

TEST_F(SmackableSpawn, ABodyEnteringTheBoxKnocksTheModelLooseWhereItStands) {
    Cone* near = MakeCone(Vector3{0.0f, 0.38f, 5.0f});
    Cone* far = MakeCone(Vector3{20.0f, 0.38f, 5.0f});
    far->mTrigger->Disable();
    // The box's record hands the event where the cone stands.
    const SmackableTrigger::SpawnRecord& r = near->mTrigger->GetRecord();
    EXPECT_EQ(r.mEvent, stringhash32("ESpawnSmackable"));
    EXPECT_EQ(r.mModel, UTL::HandleToKey(near->GetInstanceHandle()));

    Mover* car = new Mover(Vector3{0.0f, 0.6f, 0.0f});
    Pass();
    EXPECT_EQ(LooseOf(*near), nullptr) << "the car is still 5 m short";
    car->GetRigidBody()->SetPosition(Vector3{0.0f, 0.6f, 3.0f}); // its nose reaches the cone
    Mover* other = new Mover(Vector3{20.0f, 0.6f, 5.0f});         // sits in the disabled box
    Pass();
    Smackable* s = LooseOf(*near);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Registry::Count(), 1u) << "the disabled box fired";
    EXPECT_EQ(LooseOf(*far), nullptr);
    EXPECT_TRUE(s->IsRigidBodyComplex());
    EXPECT_NE(s->FindBehavior(BEHAVIOR_MECHANIC_EFFECTS), nullptr) << "a full prop plays its effects";
    EXPECT_EQ(s->GetModel(), near);
    EXPECT_FLOAT_EQ(s->GetRigidBody()->GetPosition().z, 5.0f);
    EXPECT_FLOAT_EQ(s->GetRigidBody()->GetPosition().y, 0.38f);
    EXPECT_FALSE(near->mTrigger->GetTrigger()->IsEnabled(true)) << "a box that woke its model goes quiet";

    // While loose, a box fired again only comes back on.
    near->mTrigger->Fire();
    EventSys::Flush(0);
    EXPECT_EQ(Registry::Count(), 1u);
    EXPECT_TRUE(near->mTrigger->GetTrigger()->IsEnabled(true));
    s->Kill();
    car->Kill();
    other->Kill();
}

TEST_F(SmackableSpawn, AnObjectNeverKnocksLooseItsOwnModelNorAModelThatIsGone) {
    Cone* cone = MakeCone(Vector3{0.0f, 0.38f, 0.0f});
    const SmackableTrigger::SpawnRecord& r = cone->mTrigger->GetRecord();
    Mover* car = new Mover(Vector3{0.0f, 0.6f, 0.0f});
    ISimable* firing = car;
    // Events are placed, not allocated: each is built and run in place here.
    {
        alignas(16) unsigned char room[sizeof(ESpawnSmackable)];
        ESpawnSmackable* e = new (room) ESpawnSmackable(r.mPosition, cone->GetInstanceHandle(), r.mOrientation, 0,
                                                         firing->GetInstanceHandle());
        EXPECT_EQ(e->mModel, cone->GetInstanceHandle()) << "another object's model is kept";
        e->mModel = nullptr; // an unknown model: the run does nothing
        e->~ESpawnSmackable();
    }
    EXPECT_EQ(Registry::Count(), 0u);
    // Without a firing object the fields stand as given, and the run makes the prop.
    {
        alignas(16) unsigned char room[sizeof(ESpawnSmackable)];
        ESpawnSmackable* e = new (room) ESpawnSmackable(r.mPosition, cone->GetInstanceHandle(), r.mOrientation, 0, nullptr);
        e->~ESpawnSmackable();
    }
    Smackable* s = LooseOf(*cone);
    ASSERT_NE(s, nullptr);
    // The prop's own object firing at its own model: cleared on firing.
    {
        alignas(16) unsigned char room[sizeof(ESpawnSmackable)];
        ESpawnSmackable* e = new (room) ESpawnSmackable(r.mPosition, cone->GetInstanceHandle(), r.mOrientation, 0,
                                                         s->GetInstanceHandle());
        EXPECT_EQ(e->mModel, nullptr);
        e->~ESpawnSmackable();
    }
    s->Kill();
    car->Kill();
}

} // namespace

} // namespace SmackableSpawnTests
