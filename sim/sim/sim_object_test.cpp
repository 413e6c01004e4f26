// Simulation objects: deferred deletion by the garbage pass, the final sweep,
// mutual attachment, entities and their simulated object.
#include "sim/sim/sim_test_support.h"
#include "sim/sim/body_test_stubs.h"

#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using SimTest::SimFixture;

// Runs activities, entities and bodies through frames and shutdown, and checks the order of what
// they log. Probe and Player write to sEvents; Take empties it, so each comparison covers only
// what happened since the last one. Objects made with new are deleted by the garbage pass or the
// final sweep, never by the tests, while bodies sit on the stack and must be free of attachments
// before they go.
std::vector<std::string> sEvents; // destructions and attachment callbacks, in order
// Keyed by the IAttachable address, the pointer the callbacks receive, not by the address of the
// whole object.
std::map<const IAttachable*, std::string> sNames; // kept after deletion, for the callbacks made then

class Probe : public Sim::Activity {
public:
    explicit Probe(const char* name) : Sim::Activity(0), mName(name) { sNames[this] = name; }
    // Runs before the base destructors, so this entry precedes any detachment they cause.
    ~Probe() override { sEvents.push_back(mName + " deleted"); }
    void OnAttached(IAttachable* other) override { sEvents.push_back(mName + " attached " + NameOf(other)); }
    // The other object may already have lost its Probe part here, so its name comes from the map
    // and not from its mName.
    void OnDetached(IAttachable* other) override { sEvents.push_back(mName + " detached " + NameOf(other)); }

    static std::string NameOf(IAttachable* a);
    std::string mName;
};

class Player : public Sim::Entity {
public:
    explicit Player(const char* name) : mName(name) { sNames[this] = name; }
    ~Player() override { sEvents.push_back(mName + " deleted"); }
    using Sim::Entity::SetPosition;
    // Does nothing: the tests move the body through the base's const overload, which the using
    // line keeps visible beside this one.
    void SetPosition(const UMath::Vector3&) override {}
    std::string mName;
};

std::string Probe::NameOf(IAttachable* a) {
    // Uses find and not operator[], which would add an empty name for an unknown address.
    auto it = sNames.find(a);
    return it == sNames.end() ? "?" : it->second;
}

// A simulated object: an ISimable with a rigid body, attachable like the others.
class Body : public UCOM::Object, public ISimable, public SimTest::RigidBodyStub, public IAttachable {
public:
    // Reserves three places in the interface list, one for each interface base. UCOM::Object is
    // the first base, so it is already built when the interfaces are given this.
    Body() : UCOM::Object(3), ISimable(this), SimTest::RigidBodyStub(this), IAttachable(this), mAttachments(this) {}
    const UMath::Vector3& GetPosition() const override { return mPosition; } // both interfaces
    // Clearing mHasBody gives a simulated object without a rigid body, the case where an entity
    // has nothing to move.
    IRigidBody* GetRigidBody() override { return mHasBody ? this : nullptr; }
    using SimTest::RigidBodyStub::GetLinearVelocity;
    using SimTest::RigidBodyStub::GetAngularVelocity;
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    void SetPosition(const UMath::Vector3& p) override { mPosition = p; }
    const UMath::Vector3& GetLinearVelocity() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetAngularVelocity() const override { return UMath::Vector3::kZero; }
    void GetMatrix4(UMath::Matrix4&) const override {}
    const UMath::Vector3& GetDimension() const override { return UMath::Vector3::kZero; }
    WCollider* GetWCollider() const override { return nullptr; }
    bool Attach(UCOM::IUnknown* o) override { return mAttachments.Attach(o); }
    bool Detach(UCOM::IUnknown* o) override { return mAttachments.Detach(o); }
    bool IsAttached(const UCOM::IUnknown* o) const override { return mAttachments.IsAttached(o); }
    void OnAttached(IAttachable*) override {}
    void OnDetached(IAttachable*) override {}
    const IAttachable::List* GetAttachments() const override { return &mAttachments; }

    UMath::Vector3 mPosition{1.0f, 2.0f, 3.0f};
    bool mHasBody = true;
    Sim::Attachments mAttachments;
};

// An object that offers no IAttachable.
class Plain : public UCOM::Object, public UCOM::IUnknown {
public:
    Plain() : UCOM::Object(1), UCOM::IUnknown(this, &_IIDName) {}
    static const char* _IIDName() { return "Plain"; }
};

using ActivityCollector = UTL::GarbageNode<Sim::Activity, 40>;
using EntityCollector = UTL::GarbageNode<Sim::Entity, 6>;

class Objects : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // The log outlives each fixture, so entries from an earlier test are dropped before the
        // simulation starts.
        sEvents.clear();
        StartSim();
    }
    static std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(sEvents);
        return out;
    }
};

TEST_F(Objects, AReleasedActivityLivesUntilTheNextTick) {
    Probe* probe = new Probe("a");
    const HACTIVITY handle = probe->GetInstanceHandle();
    probe->Release();
    probe->Release(); // a second release does nothing
    EXPECT_TRUE(probe->IsReleased());
    EXPECT_EQ(Sim::IActivity::FindInstance(handle), probe); // still answers
    EXPECT_TRUE(Take().empty());
    Frame(Sim::kTickStep);
    // One entry, although Release was called twice: the object is deleted once.
    EXPECT_EQ(Take(), std::vector<std::string>{"a deleted"});
    EXPECT_EQ(Sim::IActivity::FindInstance(handle), nullptr);
}

TEST_F(Objects, AKilledEntityLivesUntilTheNextTick) {
    Player* player = new Player("p");
    EXPECT_EQ(Sim::IEntity::Count(Sim::kEntityListAll), 1u);
    player->Kill();
    // Kill alone deletes nothing; the deletion waits for the tick run by Frame.
    EXPECT_TRUE(Take().empty());
    Frame(Sim::kTickStep);
    EXPECT_EQ(Take(), std::vector<std::string>{"p deleted"});
    EXPECT_EQ(Sim::IEntity::Count(Sim::kEntityListAll), 0u);
}

// Shutdown releases the top activity and sweeps every family, activities
// first, each in registration order.
TEST_F(Objects, TheFinalSweepLeavesEveryCollectorEmpty) {
    new Player("p1");
    new Probe("a1");
    new Player("p2");
    Probe* released = new Probe("a2");
    new Probe("a3");
    // Takes a2 out of creation order: it is already garbage at shutdown and goes first, ahead of
    // the live a1 and a3. p1 follows them although it was made before any activity.
    released->Release();
    Sim::Shutdown();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a2 deleted", "a1 deleted", "a3 deleted", "p1 deleted", "p2 deleted"}));
    EXPECT_EQ(SimTest::gTop.mDestroyed, 1);
    EXPECT_EQ(ActivityCollector::_mCollector.Count(), 0u);
    EXPECT_TRUE(ActivityCollector::_mCollector.Live().empty());
    EXPECT_TRUE(ActivityCollector::_mCollector.Garbage().empty());
    EXPECT_EQ(EntityCollector::_mCollector.Count(), 0u);
    EXPECT_TRUE(EntityCollector::_mCollector.Live().empty());
    // Counts every Sim::Object, so one that outlived the shutdown outside the two collectors would
    // show here.
    EXPECT_EQ(Sim::Activity::Countable<Sim::Object>::Count(), 0);
    EXPECT_EQ(SimTask::Count(), 0);
}

TEST_F(Objects, AttachmentIsMutualAndEachSideHearsOnce) {
    Probe* a = new Probe("a");
    Probe* b = new Probe("b");
    EXPECT_TRUE(a->Attach(static_cast<Sim::IActivity*>(b)));
    EXPECT_TRUE(a->IsAttached(static_cast<Sim::IActivity*>(b)));
    EXPECT_TRUE(b->IsAttached(static_cast<Sim::IActivity*>(a)));
    // The object passed in hears first, then the one Attach was called on.
    EXPECT_EQ(Take(), (std::vector<std::string>{"b attached a", "a attached b"}));

    EXPECT_FALSE(a->Attach(static_cast<Sim::IActivity*>(b))); // already listed: one entry
    EXPECT_EQ(a->GetAttachments()->Count(), 1u);
    EXPECT_TRUE(Take().empty());

    // Detached from b's side although a made the attachment: either side can end it, and both
    // lists lose their entry. The object passed in, now a, again hears first.
    EXPECT_TRUE(b->Detach(static_cast<Sim::IActivity*>(a)));
    EXPECT_FALSE(a->IsAttached(static_cast<Sim::IActivity*>(b)));
    EXPECT_FALSE(b->IsAttached(static_cast<Sim::IActivity*>(a)));
    EXPECT_EQ(Take(), (std::vector<std::string>{"a detached b", "b detached a"}));
    EXPECT_FALSE(b->Detach(static_cast<Sim::IActivity*>(a))); // no longer listed
    EXPECT_TRUE(Take().empty());
}

TEST_F(Objects, AttachmentsThatCannotBeMade) {
    Probe* a = new Probe("a");
    Plain plain;
    EXPECT_FALSE(a->Attach(static_cast<Sim::IActivity*>(a)));          // itself
    // A different interface pointer to the same object, so comparing raw addresses would not be
    // enough to refuse it.
    EXPECT_FALSE(a->Attach(static_cast<IAttachable*>(a)));             // itself, through another interface
    EXPECT_FALSE(a->Attach(&plain));                                   // offers no IAttachable
    EXPECT_FALSE(a->Attach(nullptr));
    EXPECT_FALSE(a->Detach(&plain));
    EXPECT_EQ(a->GetAttachments()->Count(), 0u);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Objects, DeletingAnObjectDetachesItFromTheOthers) {
    Probe* a = new Probe("a");
    Probe* b = new Probe("b");
    a->Attach(static_cast<Sim::IActivity*>(b));
    // Discards the two attachment entries, leaving only what the deletion logs.
    Take();
    b->Release();
    Frame(Sim::kTickStep);
    // b's own destructor runs before its base lets go of a.
    EXPECT_EQ(Take(), (std::vector<std::string>{"b deleted", "a detached b"}));
    EXPECT_EQ(a->GetAttachments()->Count(), 0u);
}

TEST_F(Objects, AnEntityFollowsItsSimulatedObject) {
    Player* player = new Player("p");
    const Sim::Entity& entity = *player; // the base's const SetPosition moves the body
    Body first, second;
    const UMath::Vector3 target{4.0f, 5.0f, 6.0f};

    EXPECT_EQ(player->GetSimable(), nullptr);
    // Compares addresses: without a simulated object the reference is to kZero itself, not to a
    // copy.
    EXPECT_EQ(&player->GetPosition(), &UMath::Vector3::kZero);
    EXPECT_FALSE(entity.SetPosition(target));

    player->AttachPhysics(&first);
    EXPECT_EQ(player->GetSimable(), static_cast<ISimable*>(&first));
    EXPECT_TRUE(first.IsAttached(static_cast<Sim::IEntity*>(player)));
    // 2 is the y a Body starts with, so the position is read from the body; after the move its z
    // is 6, from target.
    EXPECT_EQ(player->GetPosition().y, 2.0f);
    EXPECT_TRUE(entity.SetPosition(target));
    EXPECT_EQ(first.mPosition.z, 6.0f);
    EXPECT_FALSE(player->Attach(static_cast<ISimable*>(&first))); // already its simulated object

    player->AttachPhysics(&second); // the first is let go
    EXPECT_EQ(player->GetSimable(), static_cast<ISimable*>(&second));
    EXPECT_FALSE(first.IsAttached(static_cast<Sim::IEntity*>(player)));
    EXPECT_EQ(player->GetAttachments()->Count(), 1u);

    // Still attached, but GetRigidBody now returns null, so the move is refused.
    second.mHasBody = false;
    EXPECT_FALSE(entity.SetPosition(target));

    // The player has to forget its simulated object here too, or it would keep a pointer to a body
    // that no longer lists it.
    second.Detach(static_cast<Sim::IEntity*>(player)); // the other side lets go
    EXPECT_EQ(player->GetSimable(), nullptr);

    player->AttachPhysics(&first);
    player->AttachPhysics(nullptr);
    EXPECT_EQ(player->GetSimable(), nullptr);
    EXPECT_FALSE(first.IsAttached(static_cast<Sim::IEntity*>(player)));

    player->AttachPhysics(&first);
    // The body is a local, so the player must be deleted, and its attachment gone, before the test
    // returns.
    player->Kill();
    Frame(Sim::kTickStep); // the entity lets go of its body when deleted
    EXPECT_EQ(first.mAttachments.Count(), 0u);
}

TEST_F(Objects, ActivitiesAreMadeByName) {
    struct Named : Sim::Activity {
        Named() : Sim::Activity(0) {}
        static Sim::IActivity* Construct(Sim::Param p) {
            EXPECT_EQ(p.mType, 7u);
            return new Named;
        }
    };
    // Static, so the prototype registers once and stays registered for the rest of the run.
    static const Sim::ActivityFactory::Prototype sNamed(UCrc32("SimTestNamedActivity"), &Named::Construct);
    Sim::IActivity* made = Sim::ActivityFactory::CreateInstance(UCrc32("SimTestNamedActivity"), Sim::Param(7, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(UCOM::QueryInterface<IAttachable>(made)->GetAttachments()->Count(), 0u);
    EXPECT_EQ(Sim::ActivityFactory::CreateInstance(UCrc32("NoSuchActivity"), Sim::Param()), nullptr);
    made->Release();
}

} // namespace
