// Explosions: the least body radius, the radii the overlap passes use up to
// the tick that kills it, the source's own body spared unless included, the
// box test after the rough reach test, and the factory's refusals.
#include "physics/dynamics/explosion.h"

#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ExplosionTests {

namespace {

using UMath::Vector3;
using Garbage = UTL::GarbageNode<PhysicsObject, 160>;

struct Hit {
    float mRadius; // the explosion's radius when it reached the target
    Vector3 mNormal;
    Vector3 mPoint;
};

// A body that takes pushes and says which model it draws.
class Target : public PhysicsObject, public IExplodeable, public IRenderable {
public:
    Target() : PhysicsObject("explosion", "default", 2, nullptr, 0), IExplodeable(this), IRenderable(this) {}
    IModel* GetModel() override { return nullptr; }
    const IModel* GetModel() const override { return nullptr; }
    void OnTaskSimulate(float) override {}
    bool OnExplosion(const Vector3& normal, const Vector3& point, float, IExplosion* explosion) override {
        mHits.push_back(Hit{explosion->GetRadius(), normal, point});
        return true;
    }
    bool IsRenderable() const override { return true; }
    void HideModel() override {}
    HMODEL__* GetModelHandle() const override { return mModel; }

    std::vector<Hit> mHits;
    HMODEL mModel = nullptr;
};

class Explosions : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        // The overlap map resolves its bodies through the physics calls.
        Sim::gPhysicsCalls = mInstalledCalls.mPhysics;
        StartSim();
    }
    void TearDown() override {
        SimFixture::TearDown();
        EXPECT_EQ(Garbage::_mCollector.Count(), 0u);
        mPack.reset();
    }

    static Explosion* Make(float speed, float initial, float maximum, HMODEL source = nullptr,
                           bool includeSource = false) {
        const Vector3 origin{0.0f, 1.0f, 0.0f};
        ExplosionParams params(speed, initial, maximum, origin, source, includeSource, false, 0x1);
        ISimable* s = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("Explosion"), params.mHeader);
        return static_cast<Explosion*>(s);
    }
    // A box body with half extents `half`, centred at `at`.
    static Target* MakeTarget(const Vector3& at, const Vector3& half) {
        Target* t = new Target();
        const Vector3 zero{};
        const Vector3 inertia{10.0f, 10.0f, 10.0f};
        RBComplexParams record(at, zero, zero, UMath::Matrix4::kIdentity, 50.0f, inertia, half, nullptr, true, 0);
        t->LoadBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, UCrc32("RigidBody"), record.mHeader);
        return t;
    }
    // What the simple bodies' pass would have found: the target overlapped.
    static void Overlap(Explosion& e, Target& t) {
        e.GetSimpleBody()->GetCollisionMap()->Set(t.GetRigidBody()->GetIndex());
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(Explosions, StartsWithTheLeastRadiusAndItsBody) {
    Explosion* e = Make(10.0f, 0.0f, 5.0f);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->GetRadius(), Explosion::kMinRadius);
    EXPECT_EQ(e->GetSimableType(), Explosion::kSimableType);
    EXPECT_TRUE(e->IsRigidBodySimple());
    const SimpleRigidBody* body = static_cast<const SimpleRigidBody*>(e->GetRigidBody());
    EXPECT_EQ(body->GetFlags() & 0xC100u, 0xC100u);
    EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(e->GetOrigin().y, 1.0f);
    Explosion* bigger = Make(10.0f, 0.5f, 5.0f);
    EXPECT_FLOAT_EQ(bigger->GetRadius(), 0.5f);
    e->Kill();
    bigger->Kill();
    // Not an explosion's record: refused.
    const Vector3 origin{};
    RBSimpleParams wrong(origin, origin, origin, UMath::Matrix4::kIdentity, 1.0f, 1.0f);
    using Factory = UCOM::Factory<Sim::Param, ISimable, UCrc32>;
    EXPECT_EQ(Factory::CreateInstance(UCrc32("Explosion"), wrong.mHeader), nullptr);
}

TEST_F(Explosions, LastPassUsesTheLargestRadiusWithinTheMaximum) {
    // 0.25 m a tick: radii 0.25, 0.5, 0.75, 1.0, and the tick that would reach 1.25 still tests with 1.0.
    Explosion* e = Make(2.0f, 0.25f, 1.0f);
    Target* t = MakeTarget(Vector3{0.5f, 1.0f, 0.0f}, Vector3{0.5f, 0.5f, 0.5f});
    const float dT = 0.125f;
    std::vector<float> tested;
    for (int tick = 0; tick < 6 && !e->IsReleased(); ++tick) {
        Overlap(*e, *t);
        e->OnTaskSimulate(dT);
    }
    ASSERT_TRUE(e->IsReleased());
    for (const Hit& h : t->mHits) tested.push_back(h.mRadius);
    EXPECT_EQ(tested, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    // Pushed away from the blast's centre.
    ASSERT_FALSE(t->mHits.empty());
    EXPECT_GT(t->mHits[0].mNormal.x, 0.9f);
    t->Kill();
}

TEST_F(Explosions, WithoutAnOverlapNothingIsHit) {
    Explosion* e = Make(2.0f, 0.25f, 1.0f);
    Target* t = MakeTarget(Vector3{0.5f, 1.0f, 0.0f}, Vector3{0.5f, 0.5f, 0.5f});
    e->OnTaskSimulate(0.125f);
    EXPECT_TRUE(t->mHits.empty());
    EXPECT_FLOAT_EQ(e->GetRadius(), 0.5f);
    e->Kill();
    t->Kill();
}

TEST_F(Explosions, SourceIsSparedUnlessIncluded) {
    const HMODEL source = reinterpret_cast<HMODEL>(std::uintptr_t(0x7FFF0001u));
    struct Case {
        bool mInclude;
        HMODEL mTargetModel;
        size_t mHits;
    } const cases[] = {{false, source, 0}, {true, source, 1}, {false, nullptr, 1}};
    for (const Case& c : cases) {
        Explosion* e = Make(2.0f, 0.5f, 1.0f, source, c.mInclude);
        Target* t = MakeTarget(Vector3{0.5f, 1.0f, 0.0f}, Vector3{0.5f, 0.5f, 0.5f});
        t->mModel = c.mTargetModel;
        Overlap(*e, *t);
        e->TestCollisions(0.125f);
        EXPECT_EQ(t->mHits.size(), c.mHits) << "include " << c.mInclude << " own model " << (c.mTargetModel != nullptr);
        e->Kill();
        t->Kill();
    }
}

TEST_F(Explosions, ReachAloneIsNotAHit) {
    // A long thin body: its centre is within reach (1.5 m < 1 m + its radius) but
    // its box stays 0.4 m clear of the sphere.
    Explosion* e = Make(2.0f, 1.0f, 2.0f);
    Target* thin = MakeTarget(Vector3{1.5f, 1.0f, 0.0f}, Vector3{0.1f, 0.1f, 3.0f});
    ASSERT_GT(1.0f + thin->GetRigidBody()->GetRadius(), 1.5f);
    Target* near = MakeTarget(Vector3{1.5f, 1.0f, 10.0f}, Vector3{0.6f, 0.1f, 0.1f});
    Overlap(*e, *thin);
    Overlap(*e, *near); // out of reach though flagged
    e->TestCollisions(0.125f);
    EXPECT_TRUE(thin->mHits.empty());
    EXPECT_TRUE(near->mHits.empty());
    e->Kill();
    thin->Kill();
    near->Kill();
}

} // namespace

} // namespace ExplosionTests
