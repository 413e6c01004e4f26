// Physics objects in the simulation's deferred deletion, and the rigid-body
// calls this library installs in the simulation.
#include "physics/physics_object.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"

#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> sDeleted;

class Prop : public PhysicsObject {
public:
    explicit Prop(const char* name) : PhysicsObject(0), mName(name) {}
    ~Prop() override { sDeleted.push_back(mName); }
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    std::string mName;
};

class Manager : public Sim::Activity {
public:
    Manager() : Sim::Activity(0) {}
    ~Manager() override { sDeleted.push_back("activity"); }
};

using Collector = UTL::GarbageNode<PhysicsObject, 160>;

class PhysicsObjects : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        sDeleted.clear();
        StartSim();
    }
};

TEST_F(PhysicsObjects, AKilledObjectIsDeletedAtTheNextTick) {
    Prop* prop = new Prop("prop");
    const HSIMABLE handle = prop->GetInstanceHandle();
    prop->Kill();
    prop->Kill();
    EXPECT_EQ(ISimable::FindInstance(handle), prop);
    Frame(Sim::kTickStep);
    EXPECT_EQ(sDeleted, std::vector<std::string>{"prop"});
    EXPECT_EQ(ISimable::FindInstance(handle), nullptr);
}

TEST_F(PhysicsObjects, TheFinalSweepDeletesThemAfterActivitiesAndEntities) {
    new Prop("first");
    new Manager;
    new Prop("second");
    Sim::Shutdown();
    EXPECT_EQ(sDeleted, (std::vector<std::string>{"activity", "first", "second"}));
    EXPECT_EQ(Collector::_mCollector.Count(), 0u);
    EXPECT_TRUE(Collector::_mCollector.Live().empty());
    EXPECT_TRUE(Collector::_mCollector.Garbage().empty());
}

TEST(PhysicsCalls, AreInstalledWhenTheLibraryIsLinked) {
    EXPECT_NE(Sim::gPhysicsCalls.mUpdateRigidBodies, nullptr);
    EXPECT_NE(Sim::gPhysicsCalls.mUpdateSimpleRigidBodies, nullptr);
    EXPECT_NE(Sim::gPhysicsCalls.mUpdateDrafters, nullptr);
    // The body tables are this library's; the core reads them only through the table.
    ASSERT_NE(Sim::gPhysicsCalls.mGetRigidBody, nullptr);
    EXPECT_EQ(Sim::gPhysicsCalls.mGetRigidBody(RigidBody::kMaxBodies), nullptr);
    EXPECT_EQ(Sim::gPhysicsCalls.mGetSimpleRigidBody(SimpleRigidBody::kMaxBodies), nullptr);
    EXPECT_EQ(Sim::gPhysicsCalls.mCountRigidBodies(), RigidBody::mCount);
    EXPECT_EQ(Sim::gPhysicsCalls.mCountSimpleRigidBodies(), SimpleRigidBody::mCount);
}

} // namespace
