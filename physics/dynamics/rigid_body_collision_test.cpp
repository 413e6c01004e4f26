// Bodies meeting each other and a stand-in world (flat ground at y = 0, a wall
// at x = 20, one world box): broad phase, pairs, ground probes, simple bodies
// and joints.
#include "physics/dynamics/articulation.h"
#include "physics/dynamics/rigid_body_internal.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"

#include "sim/attrib/attrib_test_support.h"
#include "sim/events/event_allocator.h"
#include "sim/events/seq_test_util.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_collision.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/events/event_seq_writer.h"
#include "world/world_collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace RigidBodyCollisionTests {

namespace {

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

class FakeWorld : public WCollisionSource {
public:
    void Gather(const Vector3&, float, u32, WCollisionObjectList& objects, WCollisionBarrierList& barriers,
                WCollisionInstanceList& instances) override {
        if (mWithBox) objects.Add(&mBox);
        if (mWithWall) barriers.Add(&mWall);
        instances.Add(&mGround);
    }
    bool FindGround(const Vector3& point, float tolerance, Vector4& plane, u32& surface) override {
        const float below = mGroundY - point.y;
        if (below > tolerance || -below > tolerance) return false;
        plane = Vector4{0.0f, 1.0f, 0.0f, below};
        surface = 0;
        return true;
    }
    bool Collide(const Dynamics::Collision::Geometry& g, const WCollisionBarrierList&,
                 WCollisionMgr::ICollisionHandler* handler, void* userData, bool) override {
        // The wall at x = 20 faces -x: how far the geometry reaches past it.
        float reach = g.Centre.x;
        for (const Vector4& e : g.Extent) reach += std::fabs(e.x);
        if (g.Shape == Sim::Collision::kSphere) reach = g.Centre.x + g.HalfExtents.x;
        const float inside = reach - 20.0f;
        if (inside <= 0.0f) return false;
        if (handler != nullptr) {
            WCollisionMgr::WorldCollisionInfo info;
            info.mNormal = Vector3{-1.0f, 0.0f, 0.0f};
            info.mDist = inside;
            handler->OnWCollide(info, Vector3{20.0f, g.Centre.y, g.Centre.z}, userData);
        }
        return true;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&, WCollisionMgr::ICollisionHandler*,
                 void*) override {
        return false;
    }

    float mGroundY = 0.0f;
    bool mWithBox = false, mWithWall = false;
    WCollisionObject mBox{Matrix4::kIdentity, {1.0f, 1.0f, 1.0f}, 0, {0.0f, 0.0f, 0.0f}, 0};
    WCollisionBarrier mWall{{{20.0f, 0.0f, -100.0f, 5.0f}, {20.0f, 0.0f, 100.0f, 5.0f}}, 0};
    WCollisionInstance mGround{{0.0f, 0.0f, 0.0f, 1000.0f}, 1};
};

class Owner : public UCOM::Object, public ISimable {
public:
    Owner(const char* specs, u32 type)
        : UCOM::Object(4), ISimable(this), mType(type),
          mAttributes(Attrib::FindCollection(Attrib::Gen::kRigidBodySpecsClass, stringhash32(specs))) {}
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 GetSimableType() const override { return mType; }
    const Attrib::Instance* GetAttributes() const override { return mAttributes.IsValid() ? &mAttributes : nullptr; }
    WWorldPos* GetWPos() override { return &mWPos; }
    EventSequencer::Engine* GetEventSequencer() override { return mSequencer; }

    u32 mType;
    EventSequencer::Engine* mSequencer = nullptr; // not owned
    Attrib::Instance mAttributes;
    WWorldPos mWPos;
};

struct Deleter {
    void operator()(Behavior* b) const { delete b; }
};

// Every record that reached an owner's collision listeners.
struct Heard : Sim::Collision::IListener {
    void OnCollision(const Sim::Collision::Info& info) override { mRecords.push_back(info); }
    // The first record of `kind`, or null.
    const Sim::Collision::Info* Find(Sim::Collision::Info::Kind kind) const {
        for (const Sim::Collision::Info& r : mRecords)
            if (r.Type() == kind) return &r;
        return nullptr;
    }
    std::vector<Sim::Collision::Info> mRecords;
};

class BodyCollisions : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        WCollisionSource::Install(&mWorld);
        EventSys::Start(EventSys::DefaultParameters());
        Sim::Internal::CreateCollisionDispatcher();
    }
    void TearDown() override {
        EventSys::ClearQueues(-1);
        Sim::Internal::DestroyCollisionDispatcher();
        WCollisionSource::Install(nullptr);
        mBodies.clear();
        mSimple.clear();
        mOwners.clear();
        mPack.reset();
        Fixture::TearDown();
    }

    RigidBody* Body(const Vector3& position, float mass = 1000.0f, u32 type = 2, const Vector3& half = {1, 1, 1},
                    const char* specs = "default", const Vector3& velocity = {0, 0, 0}, bool awake = true) {
        mOwners.push_back(std::make_unique<Owner>(specs, type));
        const Vector3 zero{0, 0, 0};
        const Vector3 inertia{mass, mass, mass};
        RBComplexParams record(position, velocity, zero, Matrix4::kIdentity, mass, inertia, half, nullptr, awake, 0);
        BehaviorParams params{mOwners.back().get(), BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}};
        Behavior* b = RigidBody::Construct(params);
        if (b == nullptr) return nullptr;
        mBodies.emplace_back(static_cast<RigidBody*>(b));
        return mBodies.back().get();
    }
    SimpleRigidBody* Simple(const Vector3& position, float radius, u32 type = 2, float mass = 5.0f,
                            const Vector3& velocity = {0, 0, 0}) {
        mOwners.push_back(std::make_unique<Owner>("default", type));
        const Vector3 zero{0, 0, 0};
        RBSimpleParams record(position, velocity, zero, Matrix4::kIdentity, radius, mass);
        BehaviorParams params{mOwners.back().get(), BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBSimpleParams::kType, &record}};
        Behavior* b = SimpleRigidBody::Construct(params);
        if (b == nullptr) return nullptr;
        mSimple.emplace_back(static_cast<SimpleRigidBody*>(b));
        return mSimple.back().get();
    }

    // The records the body's owner hears once queue 0 has run.
    void Listen(const RigidBody* body) {
        Sim::Collision::AddListener(&mHeard, body->GetOwner()->GetInstanceHandle(), "test");
    }
    void RunEvents() { EventSys::Flush(EventSys::kQueueGeneral); }

    // Pairs the broad phase reports for the bodies as they stand.
    static unsigned CountPairs() {
        unsigned countX = 0, countZ = 0, pairs = 0;
        (void)countX;
        (void)countZ;
        SAP::Grid<RigidBody>::SortAll();
        SAP::Grid<RigidBody>::Sweep(false, [&](RigidBody&, RigidBody&) { ++pairs; });
        return pairs;
    }

    FakeWorld mWorld;
    Heard mHeard;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<std::unique_ptr<Owner>> mOwners;
    std::vector<std::unique_ptr<RigidBody, Deleter>> mBodies;
    std::vector<std::unique_ptr<SimpleRigidBody, Deleter>> mSimple;
};

constexpr float kStep = 1.0f / 60.0f;

TEST_F(BodyCollisions, BroadPhaseIntervals) {
    struct Case {
        Vector3 b;
        bool paired;
    };
    // Unit boxes: the construction radius is |(1, 1, 1)| = sqrt 3 each.
    const float r = std::sqrt(3.0f);
    const Case cases[] = {
        {{1.0f, 0.0f, 10.0f}, false},       // x overlaps, z apart
        {{2 * r, 0.0f, 2 * r}, true},       // touching on both axes
        {{2 * r + 0.01f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        RigidBody* a = Body({0, 50, 0});
        RigidBody* b = Body({c.b.x, 50, c.b.z});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(CountPairs(), c.paired ? 1u : 0u) << c.b.x << " " << c.b.z;
        mBodies.clear();
    }
    // Three in a row, each overlapping only its neighbour.
    Body({0, 50, 0});
    Body({3, 50, 0});
    Body({6, 50, 0});
    EXPECT_EQ(CountPairs(), 2u);
    // A body that stops being modelled loses its entry; a sleeping one keeps it.
    mBodies[1]->DisableModeling();
    RigidBody::Update(kStep);
    EXPECT_EQ(mBodies[1]->GetGridEntry(), nullptr);
    EXPECT_EQ(CountPairs(), 0u);
    mBodies[1]->EnableModeling();
    mBodies[0]->DisableIntegration();
    RigidBody::Update(kStep);
    EXPECT_NE(mBodies[1]->GetGridEntry(), nullptr);
    mBodies.clear();
    // A sleeping body keeps its entry: one built asleep between two awake ones
    // still pairs with both, and stays asleep through the step.
    Body({0, 50, 0});
    RigidBody* asleep = Body({3, 50, 0}, 1000.0f, 2, {1, 1, 1}, "default", {0, 0, 0}, false);
    Body({6, 50, 0});
    ASSERT_TRUE(asleep->IsSleeping());
    RigidBody::Update(kStep);
    EXPECT_TRUE(asleep->IsSleeping());
    EXPECT_NE(asleep->GetGridEntry(), nullptr);
    EXPECT_EQ(CountPairs(), 2u);
    mBodies.clear();
    // A kind of body barred from object collisions (the specs byte) loses its
    // entry at the next step and gets it back once allowed again.
    Attrib::Collection* binSpecs =
        Attrib::FindCollection(Attrib::Gen::kRigidBodySpecsClass, stringhash32(kltools::kSampleBinSpecsName));
    ASSERT_NE(binSpecs, nullptr);
    auto& binLayout = *static_cast<Attrib::Gen::RigidBodySpecsLayout*>(binSpecs->GetLayout());
    Body({0, 50, 0});
    RigidBody* barred = Body({3, 50, 0}, 50.0f, 2, {1, 1, 1}, kltools::kSampleBinSpecsName);
    binLayout.NO_OBJ_COLLISIONS = 1;
    RigidBody::Update(kStep);
    EXPECT_EQ(barred->GetGridEntry(), nullptr);
    EXPECT_EQ(CountPairs(), 0u);
    binLayout.NO_OBJ_COLLISIONS = 0;
    RigidBody::Update(kStep);
    EXPECT_NE(barred->GetGridEntry(), nullptr);
    EXPECT_EQ(CountPairs(), 1u);
    // Slot 64 has no entry.
    EXPECT_EQ(RigidBodyInternal::AddGrid(RigidBody::kMaxBodies, nullptr, Vector3{0, 0, 0}, 1.0f), nullptr);
}

TEST_F(BodyCollisions, SeparationSharesTheDepthByMass) {
    // Different kinds: the lighter body moves three times as far.
    RigidBody* heavy = Body({0, 50, 0}, 1500.0f, 1);
    RigidBody* light = Body({1.9f, 50, 0}, 500.0f, 2);
    Vector3 point{0.95f, 50, 0};
    ASSERT_TRUE(RigidBody::Separate(*heavy, false, *light, false, Vector3{-1, 0, 0}, point, 0.1f, true));
    EXPECT_NEAR(heavy->GetPosition().x, -0.025f, 1e-6f);
    EXPECT_NEAR(light->GetPosition().x, 1.9f + 0.075f, 1e-6f);
    EXPECT_FALSE(RigidBody::Separate(*heavy, true, *light, true, Vector3{-1, 0, 0}, point, 0.1f, true));
    EXPECT_FALSE(RigidBody::Separate(*heavy, false, *light, false, Vector3{-1, 0, 0}, point, 0.0000005f, true));

    // Two smackables: the one that moved in backs out the whole depth.
    RigidBody* mover = Body({10, 50, 0}, 100.0f, 2, {1, 1, 1}, "default", {2, 0, 0});
    RigidBody* still = Body({11.9f, 50, 0}, 100.0f, 2);
    ASSERT_TRUE(RigidBody::Separate(*mover, false, *still, false, Vector3{-1, 0, 0}, point, 0.1f, true));
    EXPECT_NEAR(mover->GetPosition().x, 9.9f, 1e-5f);
    EXPECT_EQ(still->GetPosition().x, 11.9f);
}

TEST_F(BodyCollisions, PairsReactAndAnimatingBodiesPass) {
    RigidBody* a = Body({0, 50, 0}, 1000.0f, 1, {1, 1, 1}, "default", {5, 0, 0});
    RigidBody* b = Body({2.1f, 50, 0}, 1000.0f, 1, {1, 1, 1}, "default", {-5, 0, 0});
    RigidBody::Update(kStep);
    EXPECT_TRUE(a->HasHadObjectCollision());
    EXPECT_LT(a->GetLinearVelocity().x, 5.0f);
    EXPECT_GT(b->GetLinearVelocity().x, -5.0f);

    RigidBody* c = Body({30, 50, 0}, 1000.0f, 1, {1, 1, 1}, "default", {5, 0, 0});
    RigidBody* d = Body({32.1f, 50, 0}, 1000.0f, 1, {1, 1, 1}, "default", {-5, 0, 0});
    c->SetAnimating(true);
    d->SetAnimating(true);
    RigidBody::Update(kStep);
    EXPECT_FALSE(c->HasHadObjectCollision());
    EXPECT_EQ(c->GetLinearVelocity().x, 5.0f);
}

TEST_F(BodyCollisions, BoxOnFlatGround) {
    // The four lower corners 1 cm under the ground.
    RigidBody* box = Body({0, 0.99f + 0.5f * kStep, 0}, 1000.0f, 2, {1, 1, 1}, "default", {0, -0.5f, 0});
    RigidBody::Update(kStep);
    EXPECT_EQ(box->GetNumContactPoints(), 4u);
    EXPECT_TRUE(box->HasHadGroundCollision());
    EXPECT_GT(box->GetLinearVelocity().y, -0.5f); // one corner's reaction
    EXPECT_NEAR(box->GetPosition().y, 1.0f, 1e-4f); // lifted out by the deepest plane

    // Well above: nothing within reach.
    RigidBody* high = Body({10, 20, 0});
    RigidBody::Update(kStep);
    EXPECT_EQ(high->GetNumContactPoints(), 0u);

    // Five boxes lying flat: 20 lower corners under the ground, 16 packets.
    RigidBody* three = Body({30, 0.5f, 0});
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(three->AddCollisionPrimitive(UCrc32("part"), Vector3{1, 1, 1}, 1.0f, Vector3{0, 0, 0}, UCrc32(),
                                                 Vector4::kIdentity, 0x40 | 0x08));
    RigidBody::Update(kStep);
    EXPECT_EQ(three->GetNumContactPoints(), 16u);

    // A probe mesh of 24 vertices under the ground after the box's 4 corners:
    // the packets still stop at 16.
    Vector4 vertices[24];
    for (unsigned i = 0; i < 24; ++i)
        vertices[i] = Vector4{-0.9f + 0.3f * float(i % 6), -1.0f, -0.9f + 0.6f * float(i / 6), 1.0f};
    RigidBody* meshed = Body({60, 0.99f, 0});
    ASSERT_TRUE(meshed->AddCollisionMesh(UCrc32("skirt"), vertices, 24, UCrc32(), 0x08, true));
    RigidBody::Update(kStep);
    EXPECT_EQ(meshed->GetNumContactPoints(), 16u);
}

TEST_F(BodyCollisions, TiltedBoxReactsAtItsCentreOfPressure) {
    // Tilted so that the deepest corner is neither the first nor the last one probed.
    RigidBody* box = Body({0, 10, 0}, 1000.0f, 2, {1.0f, 0.5f, 0.8f}, "default", {0, -0.5f, 0});
    const float s = std::sin(0.05f);
    const Vector3 axis{0.6f, 0.0f, -0.8f};
    box->SetOrientation(Vector4{axis.x * s, axis.y * s, axis.z * s, std::cos(0.05f)});
    Vector3 lowest{0, 0, 0};
    float depth = 1e9f;
    for (float x : {-1.0f, 1.0f})
        for (float z : {-0.8f, 0.8f}) {
            Vector3 corner{x, -0.5f, z};
            box->ConvertLocalToWorld(corner, true);
            if (corner.y - 10.0f < depth) {
                depth = corner.y - 10.0f;
                lowest = Vector3{x, -0.5f, z};
            }
        }
    ASSERT_LT(depth, -0.5f);
    // Probed first and last are (-1, -1, 1) and (-1, -1, -1).
    EXPECT_EQ(lowest.x, 1.0f) << "the deepest corner is probed first or last";
    // The lowest corner ends 15 cm under the ground after the step's fall,
    // deep enough for more than one corner to be under it, at different depths.
    const float start = -depth - 0.15f;
    box->SetPosition(Vector3{0, start + 0.5f * kStep, 0});
    Listen(box);
    RigidBody::Update(kStep);
    RunEvents();
    EXPECT_GE(box->GetNumContactPoints(), 2u);
    // Lifted by the deepest plane: that corner now touches the ground.
    const float lift = box->GetPosition().y - start;
    EXPECT_NEAR(lift, 0.15f, 1e-4f);
    Vector3 corner = lowest;
    box->ConvertLocalToWorld(corner, true);
    EXPECT_NEAR(corner.y, 0.0f, 1e-4f);
    // Met once, at the corners under the ground weighted by their depths:
    // nearer the deepest corner than any other.
    Vector3 centre{0, 0, 0};
    float weight = 0.0f;
    unsigned under = 0;
    for (float x : {-1.0f, 1.0f})
        for (float z : {-0.8f, 0.8f}) {
            Vector3 at{x, -0.5f, z};
            box->ConvertLocalToWorld(at, true);
            const float d = lift - at.y;
            if (d <= 1e-6f) continue;
            ++under;
            centre = Vector3{centre.x + x * d, centre.y - 0.5f * d, centre.z + z * d};
            weight += d;
        }
    ASSERT_GE(under, 2u);
    centre = Vector3{centre.x / weight, centre.y / weight, centre.z / weight};
    unsigned groundRecords = 0;
    for (const Sim::Collision::Info& r : mHeard.mRecords) groundRecords += r.Type() == Sim::Collision::Info::kGround;
    EXPECT_EQ(groundRecords, 1u);
    const Sim::Collision::Info* ground = mHeard.Find(Sim::Collision::Info::kGround);
    ASSERT_NE(ground, nullptr);
    EXPECT_NEAR(ground->mArmA.x, centre.x, 1e-4f);
    EXPECT_NEAR(ground->mArmA.y, centre.y, 1e-4f);
    EXPECT_NEAR(ground->mArmA.z, centre.z, 1e-4f);
    EXPECT_GT(ground->mArmA.x, 0.0f);
}

TEST_F(BodyCollisions, WallsOnlyForDisturbedBodies) {
    mWorld.mWithWall = true;
    // A prop never disturbed ignores the wall.
    RigidBody* prop = Body({19.5f, 50, 0});
    prop->AttachedToWorld(true, 0.0f);
    RigidBody::Update(kStep);
    EXPECT_FALSE(prop->HasHadWorldCollision());
    // A car (always disturbed) pushing 5 cm in is pushed out and keeps the push.
    RigidBody* car = Body({19.05f - 0.0f, 80, 0}, 1300.0f, 1);
    car->SetLinearVelocity(Vector3{1, 0, 0});
    RigidBody::Update(kStep);
    EXPECT_TRUE(car->HasHadWorldCollision());
    EXPECT_LE(car->GetPosition().x + 1.0f, 20.0001f);
}

TEST_F(BodyCollisions, WallPushComesOutOfTheVelocityAndBack) {
    // A bin shoved into the wall, 5 cm in once this step has moved it. The
    // reaction sees 1 m/s plus the 5 cm push, bounces that back with the
    // bin's wall restitution of 0.2, then the push is added back:
    // -(0.2 x 1.05 + 0.05). Leaving the push in the velocity would give
    // -0.25; never adding it back, -0.21.
    mWorld.mWithWall = true;
    const float half[3] = {kltools::kSampleBinHalfExtents[0], kltools::kSampleBinHalfExtents[1],
                           kltools::kSampleBinHalfExtents[2]};
    const float start = 20.0f - half[0] + 0.05f - 1.0f * kStep;
    RigidBody* bin = Body({start, 80, 0}, kltools::kSampleBinMass, 2, {half[0], half[1], half[2]},
                          kltools::kSampleBinSpecsName, {1, 0, 0});
    ASSERT_NE(bin, nullptr);
    bin->ResolveForce(Vector3{0, 0, 0}); // disturbed: it now meets walls
    Listen(bin);
    RigidBody::Update(kStep);
    RunEvents();
    EXPECT_TRUE(bin->HasHadWorldCollision());
    EXPECT_NEAR(bin->GetPosition().x, 20.0f - half[0], 1e-4f);
    EXPECT_NEAR(bin->GetLinearVelocity().x, -(0.2f * 1.05f + 0.05f), 1e-3f);
    const Sim::Collision::Info* wall = mHeard.Find(Sim::Collision::Info::kWorld);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->mObjA, bin->GetOwner()->GetInstanceHandle());
    EXPECT_EQ(wall->mNormal.x, -1.0f);
    EXPECT_GT(wall->mImpulse, 0.0f);
}

TEST_F(BodyCollisions, AttachedBodyHoldsBelowItsStrength) {
    // A 1,000-kg body strikes a bin held with strength 5,000: at 2 m/s the
    // blow (about 2,000) leaves it in place; at 10 m/s (about 10,000) it
    // breaks free, takes the blow and is detached.
    struct Case {
        float speed;
        bool holds;
    };
    for (const Case c : {Case{2.0f, true}, Case{10.0f, false}}) {
        SCOPED_TRACE(c.speed);
        const float* half = kltools::kSampleBinHalfExtents;
        RigidBody* bin = Body({1.25f + c.speed * kStep, 50, 0}, kltools::kSampleBinMass, 2,
                              {half[0], half[1], half[2]}, kltools::kSampleBinSpecsName);
        RigidBody* mover = Body({0, 50, 0}, 1000.0f, 1, {1, 1, 1}, "default", {c.speed, 0, 0});
        ASSERT_NE(bin, nullptr);
        ASSERT_NE(mover, nullptr);
        bin->AttachedToWorld(true, 5000.0f);
        Listen(bin);
        const Vector3 where = bin->GetPosition();
        RigidBody::Update(kStep);
        RunEvents();
        const Sim::Collision::Info* hit = mHeard.Find(Sim::Collision::Info::kObject);
        ASSERT_NE(hit, nullptr);
        using Info = Sim::Collision::Info;
        const bool binFirst = hit->mObjA == bin->GetOwner()->GetInstanceHandle();
        const u32 immobile = binFirst ? Info::kObjAImmobile : Info::kObjBImmobile;
        const u32 freed = binFirst ? Info::kObjAAttachedFreed : Info::kObjBAttachedFreed;
        const u32 moverFlags = binFirst ? Info::kObjBImmobile | Info::kObjBAttachedFreed
                                        : Info::kObjAImmobile | Info::kObjAAttachedFreed;
        EXPECT_EQ((hit->mType & immobile) != 0, c.holds);
        EXPECT_EQ((hit->mType & freed) != 0, !c.holds);
        EXPECT_EQ(hit->mType & moverFlags, 0u);
        EXPECT_EQ(bin->IsAttachedToWorld(), c.holds);
        if (c.holds) {
            EXPECT_EQ(bin->GetPosition().x, where.x);
            EXPECT_EQ(bin->GetLinearVelocity().x, 0.0f);
            EXPECT_LT(mover->GetLinearVelocity().x, c.speed);
        } else {
            EXPECT_GT(bin->GetLinearVelocity().x, c.speed);
            // Free from then on: it flies on and falls.
            const Vector3 after = bin->GetPosition();
            RigidBody::Update(kStep);
            RigidBody::Update(kStep);
            EXPECT_GT(bin->GetPosition().x, after.x);
            EXPECT_LT(bin->GetPosition().y, after.y);
        }
        Sim::Collision::RemoveListener(&mHeard);
        mHeard.mRecords.clear();
        mBodies.clear();
    }
}

TEST_F(BodyCollisions, FastFallStillFindsTheGround) {
    // A unit box whose lower corners end the step 1.5 m under the ground:
    // beyond the reach of its own height (1 m) but within the 1 m it fell
    // this step at 60 m/s. At rest in the same place it finds nothing.
    struct Case {
        float startY, speed;
        unsigned contacts;
    };
    const Case cases[] = {{-0.5f + 60.0f * kStep, -60.0f, 4u}, {-0.5f, 0.0f, 0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        RigidBody* box = Body({0, c.startY, 0}, 1000.0f, 2, {1, 1, 1}, "default", {0, c.speed, 0});
        Listen(box);
        RigidBody::Update(kStep);
        RunEvents();
        EXPECT_EQ(box->GetNumContactPoints(), c.contacts);
        EXPECT_EQ(box->HasHadGroundCollision(), c.contacts > 0);
        EXPECT_EQ(mHeard.Find(Sim::Collision::Info::kGround) != nullptr, c.contacts > 0);
        if (c.contacts > 0) {
            EXPECT_GT(box->GetLinearVelocity().y, c.speed);
        }
        Sim::Collision::RemoveListener(&mHeard);
        mHeard.mRecords.clear();
        mBodies.clear();
    }
}

TEST_F(BodyCollisions, SimpleBodies) {
    SimpleRigidBody* still = Simple({0, 0, 0}, 0.1f, 2, 5.0f, {3, 0, 0});
    SimpleRigidBody::Update(kStep);
    EXPECT_EQ(still->GetPosition().x, 0.0f);
    still->ResolveForce(Vector3{100, 0, 0});
    EXPECT_EQ(still->GetLinearVelocity().x, 3.0f);
    still->ModifyFlags(0, SimpleRigidBody::kLinearMotion);
    SimpleRigidBody::Update(kStep);
    EXPECT_FLOAT_EQ(still->GetPosition().x, 3.0f * kStep);

    SimpleRigidBody* damped = Simple({50, 0, 0}, 0.1f, 2, 5.0f, {10, 0, 0});
    damped->ModifyFlags(0, SimpleRigidBody::kDamping);
    SimpleRigidBody::Update(kStep);
    EXPECT_FLOAT_EQ(damped->GetLinearVelocity().x, 9.9f);

    mSimple.clear();
    struct Case {
        float gap;
        u32 typeB;
        u16 flags;
        bool overlaps;
    };
    const Case cases[] = {{0.45f, 2, 0, true}, {0.5f, 2, 0, false},
                          {0.3f, 2, SimpleRigidBody::kNoSameType, false}, {0.3f, 1, SimpleRigidBody::kNoSameType, true}};
    for (const Case& c : cases) {
        SimpleRigidBody* a = Simple({0, 0, 0}, 0.1f, 2);
        SimpleRigidBody* b = Simple({c.gap, 0, 0}, 0.1f, c.typeB);
        a->ModifyFlags(0, c.flags);
        SimpleRigidBody::Update(kStep);
        EXPECT_EQ(a->GetCollisionMap()->Test(SimCollisionMap::kRigidBodies + b->GetIndex()), c.overlaps) << c.gap;
        mSimple.clear();
    }
    SimpleRigidBody* placed = Simple({0, 0, 0}, 0.1f, 2, 5.0f, {1, 2, 3});
    placed->SetAngularVelocity(Vector3{1, 1, 1});
    placed->PlaceObject(Matrix4::kIdentity, Vector3{5, 5, 5});
    EXPECT_EQ(placed->GetRired(), 0.0f);
    EXPECT_EQ(placed->GetAngularVelocity().y, 0.0f);

    // Refusals: a non-positive mass and a 97th body.
    EXPECT_EQ(Simple({0, 0, 0}, 0.1f, 2, 0.0f), nullptr);
    mSimple.clear();
    for (unsigned i = 0; i < SimpleRigidBody::kMaxBodies; ++i) ASSERT_NE(Simple({float(i), 0, 0}, 0.1f), nullptr);
    EXPECT_EQ(Simple({0, 0, 0}, 0.1f), nullptr);
}

TEST_F(BodyCollisions, Joints) {
    using namespace Dynamics::Articulation;
    RigidBody* a = Body({0, 50, 0});
    RigidBody* b = Body({4, 50, 0});
    auto* ea = static_cast<Dynamics::IEntity*>(a);
    auto* eb = static_cast<Dynamics::IEntity*>(b);
    const Dynamics::HJOINT first = Create(ea, Vector3{0, 0, 0}, eb, Vector3{0, 0, 0}, 0);
    const Dynamics::HJOINT second = Create(ea, Vector3{0, 0, 0}, eb, Vector3{0, 0, 0}, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Find(first), nullptr);
    Resolve();
    // Equal masses meet half-way.
    EXPECT_FLOAT_EQ(a->GetPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(b->GetPosition().x, 2.0f);

    // Flag 1: the second stays, the first comes to it; 2: the reverse; 3: nothing moves.
    struct FlagCase {
        unsigned flags;
        float a, b; // where the two end along x
    };
    const FlagCase flagCases[] = {{kSecondFixed, 4.0f, 4.0f}, {kFirstFixed, 0.0f, 0.0f},
                                  {kFirstFixed | kSecondFixed, 0.0f, 4.0f}};
    for (const FlagCase& c : flagCases) {
        a->SetPosition(Vector3{0, 50, 0});
        b->SetPosition(Vector3{4, 50, 0});
        Create(ea, Vector3{0, 0, 0}, eb, Vector3{0, 0, 0}, eJointFlags(c.flags));
        Resolve();
        EXPECT_FLOAT_EQ(a->GetPosition().x, c.a) << "flags " << c.flags;
        EXPECT_FLOAT_EQ(b->GetPosition().x, c.b) << "flags " << c.flags;
    }

    // Lever and fulcrum in opposite directions: a half turn, never a zero quaternion.
    a->SetPosition(Vector3{0, 50, 0});
    b->SetPosition(Vector3{-1, 50, 0});
    Create(ea, Vector3{1, 0, 0}, eb, Vector3{0, 0, 0}, kSecondFixed);
    Resolve();
    const Vector4& q = a->GetOrientation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    EXPECT_NEAR(q.w, 0.0f, 1e-5f);
    Release(ea);
    EXPECT_FALSE(IsJoined(ea));
}

TEST_F(BodyCollisions, BreakingFreeTellsTheOwnersSequencer) {
    // The owner's sequence sits in "held" until the detach stimulus moves it
    // to "loose".
    SeqTest::Start();
    SeqTest::LowMemory::Reset();
    EventSequencer::Reset(0.0f);
    constexpr u32 kDetached = 0xC91B90D9;
    const u32 held = stringhash32("held"), loose = stringhash32("loose");
    kltools::EventSeqBuilder b;
    const u32 heldState = b.AddState({{kDetached, loose, 0}});
    const u32 looseState = b.AddState({});
    b.AddEngine("Bin", {{stringhash32("main"), b.AddSystem(held, held, {{held, heldState}, {loose, looseState}})}});
    const std::vector<u8> bytes = b.Block();
    ASSERT_GT(EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size())), 0u);

    struct Case {
        bool attached;
        u32 state;
    };
    for (const Case c : {Case{true, loose}, Case{false, held}}) {
        SCOPED_TRACE(c.attached);
        RigidBody* bin = Body({0, 50, 0}, kltools::kSampleBinMass);
        EventSequencer::Engine* engine = EventSequencer::Create(nullptr, EventSys::Hash32("Bin"), 0.0f, 1.0f);
        ASSERT_NE(engine, nullptr);
        mOwners.back()->mSequencer = engine;
        bin->AttachedToWorld(c.attached, 100.0f);
        bin->ResolveForce(Vector3{0, 0, 1}); // a push frees a held body
        EXPECT_FALSE(bin->IsAttachedToWorld());
        EXPECT_EQ(engine->FindSystem(EventSys::Hash32("main"))->GetStateKey(), c.state);
        mBodies.clear();
        engine->Release();
    }
}

// The arm's direction in the frame's XZ plane, radians from Z towards X.
float Swing(const RigidBody& arm) {
    const Vector4& z = arm.GetMatrix4().v2;
    return std::atan2(z.x, z.z);
}

Matrix4 Yaw(float radians) {
    Matrix4 m = Matrix4::kIdentity;
    m.v0 = Vector4{std::cos(radians), 0, -std::sin(radians), 0};
    m.v2 = Vector4{std::sin(radians), 0, std::cos(radians), 0};
    return m;
}

TEST_F(BodyCollisions, JointLimitTurnsTheArmBack) {
    using namespace Dynamics::Articulation;
    constexpr float kPi = 3.14159265358979f;
    const float limit = 30.0f * kPi / 180.0f, swung = 40.0f * kPi / 180.0f;
    // Reference fixed: the arm alone turns back by 40 - 30 degrees and loses
    // its outward spin about the frame's Y axis.
    RigidBody* hub = Body({0, 50, 0});
    RigidBody* arm = Body({0, 50, 0});
    arm->SetOrientation(Yaw(swung));
    arm->SetAngularVelocity(Vector3{0, 1, 0});
    auto* eh = static_cast<Dynamics::IEntity*>(hub);
    auto* ea = static_cast<Dynamics::IEntity*>(arm);
    const Dynamics::HJOINT pin = Create(eh, Vector3{0, 0, 0}, ea, Vector3{0, 0, 0}, kFirstFixed);
    Constrain(pin, eh, Matrix4::kIdentity, 30.0f, 30.0f, Vector3{0, 0, 1}, kPlanar);
    Resolve();
    EXPECT_NEAR(Swing(*arm), limit, 1e-4f);
    EXPECT_NEAR(Swing(*hub), 0.0f, 1e-6f);
    EXPECT_EQ(arm->GetAngularVelocity().y, 0.0f);
    // Within the limits nothing turns.
    arm->SetOrientation(Yaw(-20.0f * kPi / 180.0f));
    Resolve();
    EXPECT_NEAR(Swing(*arm), -20.0f * kPi / 180.0f, 1e-5f);

    // Both free and of equal mass: each takes half the correction, so the
    // arm ends exactly at the limit measured from the turned reference.
    Release(eh);
    hub->SetOrientation(Matrix4::kIdentity);
    arm->SetOrientation(Yaw(swung));
    arm->SetAngularVelocity(Vector3{0, 0, 0});
    const Dynamics::HJOINT free = Create(eh, Vector3{0, 0, 0}, ea, Vector3{0, 0, 0}, 0);
    Constrain(free, eh, Matrix4::kIdentity, 30.0f, 30.0f, Vector3{0, 0, 1}, kPlanar);
    Resolve();
    EXPECT_NEAR(Swing(*arm) - Swing(*hub), limit, 1e-4f);
    EXPECT_NEAR(Swing(*hub), 5.0f * kPi / 180.0f, 1e-4f);
}

// Dropped from 10 m on its corner probes, a box comes to rest and falls
// asleep by the rigid-body rule (fastest point under its specs' sleep speed,
// more than two ground contacts) within 2 s of landing, lying where it
// landed at the height of its lower face; a tall bin dropped straight lands
// upright. Meeting four corners one at a time, each kept a downward speed
// its height never followed, rocked and crept, and the bin toppled.
TEST_F(BodyCollisions, ABoxDroppedFlatComesToRestAndSleeps) {
    const float* bin = kltools::kSampleBinHalfExtents;
    const struct {
        const char* mSpecs;
        Vector3 mHalf;
        float mMass;
        float mRest; // height of the origin at rest: the half height and the specs' box margin
    } cases[] = {
        {"default", {1.0f, 0.5f, 2.0f}, 1000.0f, 0.5f},
        {kltools::kSampleCarSpecsName, {2.2f, 0.7f, 0.9f}, 1300.0f, 0.72f},
        {kltools::kSampleBinSpecsName, {bin[0], bin[1], bin[2]}, kltools::kSampleBinMass, bin[1]},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mSpecs);
        RigidBody* box = Body({x, 10.0f, 0.0f}, c.mMass, 2, c.mHalf, c.mSpecs);
        x += 50.0f;
        const Vector3& h = c.mHalf;
        const float m = c.mMass;
        box->SetInertiaTensor(Vector3{m / 3.0f * (h.y * h.y + h.z * h.z), m / 3.0f * (h.x * h.x + h.z * h.z),
                                      m / 3.0f * (h.x * h.x + h.y * h.y)});
        int landed = -1, asleep = -1;
        Vector3 restedAt{0, 0, 0};
        for (int i = 0; i < 60 * 10; ++i) {
            RigidBody::Update(kStep);
            if (landed < 0 && box->GetNumContactPoints() > 0) landed = i;
            if (asleep < 0 && box->IsSleeping()) {
                asleep = i;
                restedAt = box->GetPosition();
            }
            if (asleep >= 0) {
                EXPECT_TRUE(box->IsSleeping()) << "woke at step " << i;
                const Vector3& p = box->GetPosition();
                ASSERT_LT(std::fabs(p.x - restedAt.x) + std::fabs(p.y - restedAt.y) + std::fabs(p.z - restedAt.z),
                          1e-6f)
                    << "moved while asleep at step " << i;
            }
        }
        ASSERT_GE(landed, 0);
        EXPECT_NEAR(float(landed) * kStep, 1.4f, 0.05f);
        ASSERT_GE(asleep, 0) << "never fell asleep";
        EXPECT_LE(float(asleep - landed) * kStep, 2.0f);
        EXPECT_GT(box->GetNumContactPoints(), 2u);
        EXPECT_NEAR(restedAt.y, c.mRest, 0.005f);
        EXPECT_LT(std::fabs(restedAt.x - (x - 50.0f)) + std::fabs(restedAt.z), 0.01f) << "slid";
        Vector3 up;
        box->GetUpVector(up);
        EXPECT_GT(up.y, 0.9999f) << "tipped";
    }
}

// A bin set on a bin on the ground: the lower one sleeps, the upper one
// stops on it (it has no ground contacts to sleep by) while its centre of
// gravity lies over the lower one, and tips off when it overhangs.
TEST_F(BodyCollisions, ABinOnABinRestsUnlessItOverhangs) {
    const float* h = kltools::kSampleBinHalfExtents;
    const float m = kltools::kSampleBinMass;
    const Vector3 half{h[0], h[1], h[2]};
    const Vector3 inertia{m / 3 * (h[1] * h[1] + h[2] * h[2]), m / 3 * (h[0] * h[0] + h[2] * h[2]),
                          m / 3 * (h[0] * h[0] + h[1] * h[1])};
    const struct {
        float mOffset; // of the upper bin, along x
        bool mStays;
    } cases[] = {{0.0f, true}, {0.2f, true}, {0.4f, false}};
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mOffset);
        RigidBody* lower = Body({x, h[1], 0}, m, 2, half, kltools::kSampleBinSpecsName);
        RigidBody* upper = Body({x + c.mOffset, 3.0f * h[1] + 0.01f, 0}, m, 2, half, kltools::kSampleBinSpecsName);
        lower->SetInertiaTensor(inertia);
        upper->SetInertiaTensor(inertia);
        for (int i = 0; i < 60 * 3; ++i) RigidBody::Update(kStep);
        const Vector3 upperAt = upper->GetPosition();
        for (int i = 0; i < 60 * 2; ++i) RigidBody::Update(kStep);
        const Vector3& p = upper->GetPosition();
        if (c.mStays) {
            EXPECT_TRUE(lower->IsSleeping());
            EXPECT_NEAR(p.y, 3.0f * h[1], 0.01f);
            EXPECT_NEAR(p.x, x + c.mOffset, 0.01f) << "crept";
            EXPECT_LT(std::fabs(p.x - upperAt.x) + std::fabs(p.y - upperAt.y) + std::fabs(p.z - upperAt.z), 0.002f);
        } else {
            EXPECT_LT(p.y, 2.0f * h[1]) << "did not tip off";
        }
        x += 50.0f;
    }
}

} // namespace

} // namespace RigidBodyCollisionTests
