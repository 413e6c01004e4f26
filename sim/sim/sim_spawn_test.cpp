// Rigid and simple body admission: the limits of ordinary and important
// requests, and which disposable props are killed to make room.
#include "sim/sim/sim_spawn.h"
#include "sim/sim/body_test_stubs.h"

#include "sim/iface/collision_body.h"
#include "sim/iface/disposable.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A prop with every interface the admission checks ask for; the collision body
// can be left out.
class Prop : public UCOM::Object, public ISimable, public IDisposable, public SimTest::RigidBodyStub {
public:
    // The body keeps a reference to its prop's mSleeping, not a copy, so it reports whatever the
    // prop's flag holds when IsSleeping is called. A Body must therefore not outlive its Prop.
    struct Body : SimTest::CollisionBodyStub {
        Body(UCOM::Object* owner, const bool& sleeping) : SimTest::CollisionBodyStub(owner), mSleeping(sleeping) {}
        bool IsSleeping() const override { return mSleeping; }
        const bool& mSleeping;
    };

    // With collisionBody false, mBody stays null and the prop answers no query for a collision
    // body, so Removable rejects it even when it is asleep and not required.
    Prop(const char* name, float x, bool required, bool sleeping, bool simple, bool collisionBody = true)
        : UCOM::Object(4), ISimable(this), IDisposable(this), SimTest::RigidBodyStub(this), mName(name), mPosition{x, 0, 0},
          mRequired(required), mSleeping(sleeping), mSimple(simple) {
        if (collisionBody) mBody = std::make_unique<Body>(this, mSleeping);
    }

    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void SetPosition(const UMath::Vector3& p) override { mPosition = p; }
    const UMath::Vector3& GetLinearVelocity() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetAngularVelocity() const override { return UMath::Vector3::kZero; }
    void GetMatrix4(UMath::Matrix4&) const override {}
    const UMath::Vector3& GetDimension() const override { return UMath::Vector3::kZero; }
    WCollider* GetWCollider() const override { return nullptr; }
    // The prop is its own rigid body, so the distance CanSpawnRigidBody measures is taken from
    // mPosition.
    IRigidBody* GetRigidBody() override { return this; }
    using SimTest::RigidBodyStub::GetLinearVelocity;
    using SimTest::RigidBodyStub::GetAngularVelocity;
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    // Read only by the simple-body check; CanSpawnRigidBody never asks for it.
    bool IsRigidBodySimple() const override { return mSimple; }
    // Counts the call and nothing more. The prop stays in the disposable list and the reported
    // body counts do not drop, which matches a killed object waiting for its garbage pass.
    void Kill() override { ++mKills; }
    bool IsRequired() const override { return mRequired; }

    std::string mName;
    UMath::Vector3 mPosition;
    // mSleeping has to be declared before mBody, whose Body refers to it: members are destroyed in
    // reverse order, so the body goes first.
    bool mRequired, mSleeping, mSimple;
    int mKills = 0;
    std::unique_ptr<Body> mBody;
};

class SpawnTest : public ::testing::Test {
protected:
    // The body counts come from these, as physics would report them.
    void SetUp() override {
        // Taken before the two counters below are replaced, so that TearDown can put the earlier
        // calls back.
        mInstalled = SimTest::InstalledCalls::Take();
        Sim::gPhysicsCalls.mCountRigidBodies = [] { return sRigidCount; };
        Sim::gPhysicsCalls.mCountSimpleRigidBodies = [] { return sSimpleCount; };
    }
    void TearDown() override { mInstalled.Restore(); }

    // Names come out in the order the props were added, not the order of the kills, and a prop
    // killed twice appears twice.
    std::vector<std::string> Killed() const {
        std::vector<std::string> out;
        for (const auto& p : mProps)
            for (int i = 0; i < p->mKills; ++i) out.push_back(p->mName);
        return out;
    }
    // Needed between the cases of one table: the props live for the whole test, so kills would
    // otherwise add up from case to case.
    void ClearKills() {
        for (auto& p : mProps) p->mKills = 0;
    }
    // Each prop is allocated on its own, so its address and the returned reference stay valid
    // while mProps grows.
    Prop& Add(const char* name, float x, bool required, bool sleeping, bool simple, bool collisionBody = true) {
        mProps.push_back(std::make_unique<Prop>(name, x, required, sleeping, simple, collisionBody));
        return *mProps.back();
    }

    std::vector<std::unique_ptr<Prop>> mProps;
    SimTest::InstalledCalls mInstalled;
    // Static so that the lambdas in SetUp can read them without a capture. They keep their values
    // from one test to the next, so a test sets the one it needs before each call.
    static inline unsigned sRigidCount = 0, sSimpleCount = 0;
};

// Squared distances from the origin are 100 for "near" and 400 for both "far" and "far-too". The
// three props beyond them each fail one condition of Removable, so any of them would win if its
// condition were dropped.
TEST_F(SpawnTest, RigidBodyLimitsAndTheFarthestSleepingDisposable) {
    const UMath::Vector3 at{0, 0, 0};
    Add("near", 10, false, true, false);
    // On the negative side, so a comparison of plain x values instead of distances would not
    // choose it.
    Add("far", -20, false, true, false);
    Add("far-too", 20, false, true, false); // as far: the first of equals wins
    Add("awake", 30, false, false, false);
    Add("required", 40, true, true, false);
    Add("no-body", 50, false, true, false, false);
    Add("here", 0, false, true, false); // never farther than nothing

    struct Case {
        unsigned count;
        bool important;
        bool admitted;
        std::vector<std::string> killed;
    };
    const Case cases[] = {
        {51, false, true, {}},
        {52, false, false, {}}, // at the limit: refused, nothing disposed
        {53, false, false, {"far"}}, // refused until the killed prop is gone
        {60, true, true, {}},
        {64, true, false, {}},
        {65, true, false, {"far"}},
    };
    for (const Case& c : cases) {
        ClearKills();
        // The count stays fixed during the call, so the test for killing and the final answer see
        // the same number: 53 kills "far" and still refuses.
        sRigidCount = c.count;
        EXPECT_EQ(Sim::CanSpawnRigidBody(at, c.important), c.admitted) << c.count << " important " << c.important;
        EXPECT_EQ(Killed(), c.killed) << c.count << " important " << c.important;
    }
}

// 60 is above the ordinary limit of 52, so the search runs, but no candidate passes Removable and
// nothing is killed.
TEST_F(SpawnTest, RigidBodyAboveTheLimitWithNothingDisposable) {
    Add("required", 40, true, true, false);
    Add("awake", 30, false, false, false);
    sRigidCount = 60;
    EXPECT_FALSE(Sim::CanSpawnRigidBody(UMath::Vector3{0, 0, 0}, false));
    EXPECT_TRUE(Killed().empty());
}

// Only sleeping simple-bodied props that are not required are disposed of
// (the required ones stay, as in the rigid-body check).
TEST_F(SpawnTest, SimpleBodyLimitsDisposeOfSleepingPropsThatAreNotRequired) {
    // All props share one position because distance plays no part here: kills follow list order
    // until the quota is used up. Props that are passed over do not count against it.
    Add("simple-1", 10, false, true, true);
    Add("required", 10, true, true, true);
    Add("awake", 10, false, false, true);
    Add("full-body", 10, false, true, false);
    Add("simple-2", 10, false, true, true);
    Add("no-body", 10, false, true, true, false);
    Add("simple-3", 10, false, true, true);

    struct Case {
        unsigned count;
        bool important;
        bool admitted;
        std::vector<std::string> killed;
    };
    // The quota is count - 72 + 1 for both kinds of request: 74 gives 3, which takes all three
    // candidates, while 96 gives 25 and 90 gives 19, more than there are. An important request at
    // 74 kills props although it would be admitted under its limit of 96 anyway.
    const Case cases[] = {
        {71, false, true, {}},
        {72, false, false, {"simple-1"}}, // at 72: one more than the excess of 0
        {74, true, true, {"simple-1", "simple-2", "simple-3"}},
        {96, true, false, {"simple-1", "simple-2", "simple-3"}}, // the table ends first
        {90, false, false, {"simple-1", "simple-2", "simple-3"}},
    };
    for (const Case& c : cases) {
        ClearKills();
        sSimpleCount = c.count;
        EXPECT_EQ(Sim::CanSpawnSimpleRigidBody(UMath::Vector3{0, 0, 0}, c.important), c.admitted) << c.count;
        EXPECT_EQ(Killed(), c.killed) << c.count;
    }
}

} // namespace
