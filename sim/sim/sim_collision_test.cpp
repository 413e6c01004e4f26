// Collision listeners: table order, both sides of an object collision, removal
// patterns, the table's limit and registration through an object's ISimable;
// the collision event and the cause it tells.
#include "sim/sim/sim_collision.h"
#include "sim/sim/body_test_stubs.h"

#include "sim/iface/cause.h"
#include "sim/sim/collision_event.h"

#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Sim::Collision::Info;
using Sim::Internal::CDispatcher;

// Makes a handle from a plain number. The dispatcher only compares participants and never looks
// behind them, so no real object is needed.
HSIMABLE H(uintptr_t key) { return reinterpret_cast<HSIMABLE>(key); }

// Every call, as "listener@participant-of-the-record-side".
std::vector<std::string> gHeard;

// Logs each call to the shared list, so one list shows the order of calls across several
// listeners.
class Listener final : public Sim::Collision::IListener {
public:
    explicit Listener(const char* name) : mName(name) {}
    void OnCollision(const Info& info) override {
        gHeard.push_back(mName + ":" + std::to_string(UTL::HandleToKey(info.mObjA)) + "/" +
                         std::to_string(UTL::HandleToKey(info.mObjB)));
        // Runs after the call is logged, so the log holds this call even when the callback empties
        // the table.
        if (mOnCall) mOnCall();
    }
    std::string mName;
    // A plain function pointer: it takes only lambdas that capture nothing, so callbacks work
    // through global functions and fixed handles.
    void (*mOnCall)() = nullptr;
};

// Fills only the kind and the two handles, which is all the dispatcher reads; the rest keeps its
// zero defaults.
Info Record(Info::Kind kind, uintptr_t a, uintptr_t b) {
    Info info;
    info.SetType(kind);
    info.mObjA = H(a);
    info.mObjB = H(b);
    return info;
}

// Makes the dispatcher directly, without starting a simulation, and destroys it after each test,
// so every test begins with an empty table.
class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is global and would otherwise still hold the calls of the test before.
        gHeard.clear();
        Sim::Internal::CreateCollisionDispatcher();
        ASSERT_NE(CDispatcher::Get(), nullptr);
    }
    void TearDown() override { Sim::Internal::DestroyCollisionDispatcher(); }

    // Lists the participants in table order, so a comparison checks the sorting as well as the
    // contents.
    static std::vector<uintptr_t> Participants() {
        std::vector<uintptr_t> out;
        const CDispatcher* d = CDispatcher::Get();
        for (unsigned i = 0; i < d->Count(); ++i) out.push_back(UTL::HandleToKey(d->GetNode(i).mParticipant));
        return out;
    }
};

// The listeners for 5 are added with other handles in between, so their order can only come from
// the insertion behind equal keys.
TEST_F(CollisionTest, TableIsSortedByUnsignedHandleAndKeepsRegistrationOrder) {
    Listener first("first"), second("second"), third("third"), other("other"), high("high");
    Sim::Collision::AddListener(&first, H(5), "first");
    Sim::Collision::AddListener(&high, H(0x80000001u), "high"); // negative as a signed word
    Sim::Collision::AddListener(&other, H(3), "other");
    Sim::Collision::AddListener(&second, H(5), "second");
    Sim::Collision::AddListener(&third, H(5), "third");
    // 0x80000001 was added second but ends up last. A signed comparison would put it first.
    EXPECT_EQ(Participants(), (std::vector<uintptr_t>{3, 5, 5, 5, 0x80000001u}));

    Sim::Collision::Respond(Record(Info::kWorld, 5, 0));
    EXPECT_EQ(gHeard, (std::vector<std::string>{"first:5/0", "second:5/0", "third:5/0"}));

    gHeard.clear();
    Sim::Collision::Respond(Record(Info::kGround, 0x80000001u, 0));
    // 2147483649 is 0x80000001 in decimal: the search in Deliver must use the same unsigned order
    // as the insertion, or it would miss this node.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"high:2147483649/0"}));
}

TEST_F(CollisionTest, SameListenerForOneObjectIsListedOnce) {
    Listener l("l");
    Sim::Collision::AddListener(&l, H(7), "l");
    Sim::Collision::AddListener(&l, H(7), "again");
    Sim::Collision::AddListener(&l, H(8), "l");
    EXPECT_EQ(Participants(), (std::vector<uintptr_t>{7, 8}));
    // The name given first stays; the second registration does not replace it with "again".
    EXPECT_STREQ(CDispatcher::Get()->GetNode(0).mName, "l");
    EXPECT_EQ(CDispatcher::Get()->GetNode(0).mValue, 0.0f);
}

// One listener is registered for both objects, to show that calls are made per registration and
// not once per listener.
TEST_F(CollisionTest, ObjectCollisionReachesBothSidesOtherKindsOnlyTheFirst) {
    Listener onA("a"), onB("b"), both("both");
    Sim::Collision::AddListener(&onA, H(1), "a");
    Sim::Collision::AddListener(&both, H(1), "both");
    Sim::Collision::AddListener(&onB, H(2), "b");
    Sim::Collision::AddListener(&both, H(2), "both");

    struct Case {
        Info::Kind kind;
        uintptr_t b;
        std::vector<std::string> heard;
    };
    // In the object case everything registered for object 1 is heard before anything for object 2.
    // The world and ground cases carry a second handle too, and it must be ignored.
    const Case cases[] = {
        {Info::kObject, 2, {"a:1/2", "both:1/2", "b:1/2", "both:1/2"}},
        {Info::kObject, 0, {"a:1/0", "both:1/0"}}, // no second object
        {Info::kWorld, 2, {"a:1/2", "both:1/2"}},
        {Info::kGround, 2, {"a:1/2", "both:1/2"}},
    };
    for (const Case& c : cases) {
        gHeard.clear();
        Sim::Collision::Respond(Record(c.kind, 1, c.b));
        EXPECT_EQ(gHeard, c.heard) << "kind " << c.kind << " second " << c.b;
    }
}

TEST_F(CollisionTest, RemovalPatterns) {
    Listener l1("l1"), l2("l2");
    struct Case {
        const char* what;
        // The listeners come in as parameters because a lambda converted to a function pointer
        // cannot capture the locals.
        void (*remove)(Listener*, Listener*);
        std::vector<uintptr_t> left;
    };
    // Each case starts from l1 on 1, l2 on 1, l2 on 2 and l1 on 3. Removing l1 everywhere leaves
    // l2 on 1 and 2; removing participant 1 leaves 2 and 3; removing l1 from 1 leaves l2 there.
    // The last pair is not listed, so all four stay.
    const Case cases[] = {
        {"listener everywhere", [](Listener* a, Listener*) { Sim::Collision::RemoveListener(a); }, {1, 2}},
        {"participant", [](Listener*, Listener*) { Sim::Collision::RemoveParticipant(H(1)); }, {2, 3}},
        {"pair", [](Listener* a, Listener*) { Sim::Collision::RemoveListener(a, H(1)); }, {1, 2, 3}},
        {"nothing matches", [](Listener*, Listener* b) { Sim::Collision::RemoveListener(b, H(3)); }, {1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Sim::Collision::RemoveListener(nullptr, HSIMABLE(nullptr)); // the all-matching pattern empties the table
        ASSERT_EQ(CDispatcher::Get()->Count(), 0u);
        Sim::Collision::AddListener(&l1, H(1), "l1");
        Sim::Collision::AddListener(&l2, H(1), "l2");
        Sim::Collision::AddListener(&l2, H(2), "l2");
        Sim::Collision::AddListener(&l1, H(3), "l1");
        c.remove(&l1, &l2);
        EXPECT_EQ(Participants(), c.left) << c.what;
    }
    // The order of what stays is kept.
    Sim::Collision::RemoveListener(nullptr, HSIMABLE(nullptr));
    Sim::Collision::AddListener(&l1, H(1), "l1");
    Sim::Collision::AddListener(&l2, H(1), "l2");
    // A repeat of the first pair adds nothing and does not move l1 behind l2, so l3 becomes the
    // third node.
    Sim::Collision::AddListener(&l1, H(1), "l1");
    Listener l3("l3");
    Sim::Collision::AddListener(&l3, H(1), "l3");
    Sim::Collision::RemoveListener(&l2, H(1));
    Sim::Collision::Respond(Record(Info::kGround, 1, 0));
    // The log needs no clearing before this, as none of the cases above delivers a record.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"l1:1/0", "l3:1/0"}));
}

TEST_F(CollisionTest, TableHoldsAtMost256NodesAndRefusesMore) {
    // One more listener than there are nodes. The vector gets its full size at once, so the
    // addresses registered below stay valid.
    std::vector<Listener> listeners(CDispatcher::kMaxNodes + 1, Listener("x"));
    // Handles run down from 1000 to 744, so each accepted node goes in at the front and shifts the
    // whole table. The 257th, for handle 744, finds it full.
    for (unsigned i = 0; i < listeners.size(); ++i)
        Sim::Collision::AddListener(&listeners[i], H(1000 - i), "x");
    EXPECT_EQ(CDispatcher::Get()->Count(), CDispatcher::kMaxNodes);
    // The refused one is never called.
    Sim::Collision::Respond(Record(Info::kGround, 1000 - CDispatcher::kMaxNodes, 0));
    EXPECT_TRUE(gHeard.empty());
    // Room made by a removal is used again.
    Sim::Collision::RemoveParticipant(H(1000));
    // Removing handle 1000 freed exactly one node, so the listener refused before now gets in and
    // is called.
    Sim::Collision::AddListener(&listeners.back(), H(1000 - CDispatcher::kMaxNodes), "x");
    Sim::Collision::Respond(Record(Info::kGround, 1000 - CDispatcher::kMaxNodes, 0));
    EXPECT_EQ(gHeard.size(), 1u);
}

TEST_F(CollisionTest, NullListenerRegistersNothing) {
    Sim::Collision::AddListener(nullptr, H(4), "null");
    // The null is refused at registration, which is why delivery can call every listener without a
    // check.
    EXPECT_EQ(CDispatcher::Get()->Count(), 0u);
    Sim::Collision::Respond(Record(Info::kGround, 4, 0)); // would call through null
}

// The callback removes both nodes of handle 9 while Deliver is at the first. The walk then
// compares its index 1 with a size of 0 and stops, so the second listener is not called.
TEST_F(CollisionTest, ListenerThatEmptiesItsObjectDuringTheCallEndsTheWalk) {
    Listener first("first"), second("second");
    first.mOnCall = [] { Sim::Collision::RemoveParticipant(H(9)); };
    Sim::Collision::AddListener(&first, H(9), "first");
    Sim::Collision::AddListener(&second, H(9), "second");
    Sim::Collision::Respond(Record(Info::kGround, 9, 0));
    EXPECT_EQ(gHeard, (std::vector<std::string>{"first:9/0"}));
    EXPECT_EQ(CDispatcher::Get()->Count(), 0u);
}

// The least that counts as a simulated object: it has an instance handle and reports whatever
// cause a test puts in mCause.
class Simable : public UCOM::Object, public ISimable {
public:
    Simable() : UCOM::Object(1), ISimable(this) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    HCAUSE GetCausality() const override { return mCause; }
    HCAUSE mCause = nullptr;
};

// Offers an interface of its own but no ISimable, so the query for one comes back empty.
class Plain : public UCOM::Object, public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "Plain"; }
    Plain() : UCOM::Object(1), UCOM::IUnknown(this, &_IIDName) {}
};

TEST_F(CollisionTest, ObjectsAreListenedToThroughTheirSimable) {
    Simable car;
    Plain plain;
    Listener l("l");
    Sim::Collision::AddListener(&l, static_cast<const UCOM::IUnknown*>(&plain), "plain");
    // Without an ISimable there is no handle, and the call returns before it reaches the
    // dispatcher.
    EXPECT_EQ(CDispatcher::Get()->Count(), 0u);

    Sim::Collision::AddListener(&l, static_cast<const UCOM::IUnknown*>(&car), "car");
    ASSERT_EQ(CDispatcher::Get()->Count(), 1u);
    EXPECT_EQ(CDispatcher::Get()->GetNode(0).mParticipant, car.GetInstanceHandle());

    // An object without ISimable removes nothing (it does not stand for every object).
    Sim::Collision::RemoveListener(&l, static_cast<const UCOM::IUnknown*>(&plain));
    EXPECT_EQ(CDispatcher::Get()->Count(), 1u);
    Sim::Collision::RemoveListener(&l, static_cast<const UCOM::IUnknown*>(&car));
    EXPECT_EQ(CDispatcher::Get()->Count(), 0u);
}

// Every call, as "caused/other" by the objects' tags.
class Cause final : public UCOM::Object, public ICause {
public:
    Cause() : UCOM::Object(1), ICause(this) {}
    // Writes down which object was named as caused and which as the other, so a swap of the two
    // shows in the text.
    void OnCausedCollision(const Info& info, ISimable* caused, ISimable* other) override {
        mCalls.push_back(std::to_string(UTL::HandleToKey(caused->GetInstanceHandle())) + "/" +
                         std::to_string(UTL::HandleToKey(other->GetInstanceHandle())));
        mKind = info.Type();
    }
    void OnCausedExplosion(IExplosion*, ISimable*) override {}
    std::vector<std::string> mCalls;
    u32 mKind = 0;
};

TEST_F(CollisionTest, ObjectCollisionTellsTheOnlyCauseOfItsTwoObjects) {
    Simable prop, car;
    Cause cause, otherCause;
    HCAUSE gone = nullptr;
    {
        // Destroyed at the end of this block, which leaves a handle that is not null but no longer
        // names a living cause.
        Cause left;
        gone = left.GetInstanceHandle();
    }
    // The expected text has the prop first even in the case where the car is the first object of
    // the record.
    const std::string propFirst = std::to_string(UTL::HandleToKey(prop.GetInstanceHandle())) + "/" +
                                  std::to_string(UTL::HandleToKey(car.GetInstanceHandle()));
    Listener heard("heard");
    Sim::Collision::AddListener(&heard, prop.GetInstanceHandle(), "heard");
    struct Case {
        const char* what;
        HCAUSE propCause, carCause;
        Info::Kind kind;
        bool propIsA;
        bool told;
    };
    // A cause is told only when exactly one of the two objects has one that still exists, and only
    // for an object collision. Two causes cancel each other out: neither is told.
    const Case cases[] = {
        {"the prop's cause, prop first", cause.GetInstanceHandle(), nullptr, Info::kObject, true, true},
        {"the prop's cause, prop second", cause.GetInstanceHandle(), nullptr, Info::kObject, false, true},
        {"both have causes", cause.GetInstanceHandle(), otherCause.GetInstanceHandle(), Info::kObject, true, false},
        {"neither has one", nullptr, nullptr, Info::kObject, true, false},
        {"the cause has gone", gone, nullptr, Info::kObject, true, false},
        {"not a collision of two objects", cause.GetInstanceHandle(), nullptr, Info::kWorld, true, false},
    };
    for (const Case& c : cases) {
        gHeard.clear();
        cause.mCalls.clear();
        otherCause.mCalls.clear();
        prop.mCause = c.propCause;
        car.mCause = c.carCause;
        // The same two objects go in either order, so the result must depend on who has the cause
        // and not on the side.
        Info info = c.propIsA ? Record(c.kind, UTL::HandleToKey(prop.GetInstanceHandle()),
                                       UTL::HandleToKey(car.GetInstanceHandle()))
                              : Record(c.kind, UTL::HandleToKey(car.GetInstanceHandle()),
                                       UTL::HandleToKey(prop.GetInstanceHandle()));
        { ECollision run(info); } // an event acts when it is run, in its destructor
        // The listener is registered for the prop alone, and each case delivers to the side the
        // prop is on, so exactly one call is due.
        EXPECT_EQ(gHeard.size(), 1u) << c.what;                   // the listeners hear it first either way
        EXPECT_TRUE(otherCause.mCalls.empty()) << c.what;
        if (!c.told) {
            EXPECT_TRUE(cause.mCalls.empty()) << c.what;
            continue;
        }
        // The object with the cause comes first, whichever side of the record it was.
        EXPECT_EQ(cause.mCalls, std::vector<std::string>{propFirst}) << c.what;
        // The cause receives the record with its kind intact.
        EXPECT_EQ(cause.mKind, u32(Info::kObject));
    }

    // The second object gone: the first object's listeners still hear, no cause is told.
    gHeard.clear();
    cause.mCalls.clear();
    prop.mCause = cause.GetInstanceHandle();
    { ECollision run(Record(Info::kObject, UTL::HandleToKey(prop.GetInstanceHandle()), 0x7FFFFFF0u)); }
    EXPECT_EQ(gHeard.size(), 1u);
    EXPECT_TRUE(cause.mCalls.empty());
    // The first object gone: nothing at all.
    { ECollision run(Record(Info::kObject, 0x7FFFFFF0u, UTL::HandleToKey(prop.GetInstanceHandle()))); }
    // The log was not cleared after the previous record, so a count still at 1 means that this one
    // added no call.
    EXPECT_EQ(gHeard.size(), 1u);
    EXPECT_TRUE(cause.mCalls.empty());
}

// Does not use the fixture, as it must begin without a dispatcher and see Init make one.
TEST(CollisionDispatcher, ExistsFromInitToShutdown) {
    gHeard.clear();
    Listener l("l");
    Sim::Collision::AddListener(&l, H(1), "l"); // no dispatcher: nothing happens
    Sim::Collision::Respond(Record(Info::kGround, 1, 0));
    EXPECT_TRUE(gHeard.empty());

    const SimTest::InstalledCalls saved = SimTest::InstalledCalls::Take();
    // The two dispatcher entries are put in from the saved set, because Init and Shutdown reach
    // the dispatcher only through this table.
    Sim::gPartCalls.mCreateCollisionDispatcher = saved.mParts.mCreateCollisionDispatcher;
    Sim::gPartCalls.mDestroyCollisionDispatcher = saved.mParts.mDestroyCollisionDispatcher;
    Sim::Init(UCrc32("NoSuchActivity"), false);
    EXPECT_NE(CDispatcher::Get(), nullptr);
    Sim::Shutdown();
    EXPECT_EQ(CDispatcher::Get(), nullptr);
    // The checks above are EXPECTs, which do not leave the test on failure, so the entries are
    // restored in any case.
    saved.Restore();
}

// A body with zero values throughout; the test compares only its address.
class Body : public UCOM::Object, public SimTest::RigidBodyStub {
public:
    Body() : UCOM::Object(1), SimTest::RigidBodyStub(this) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    void SetPosition(const UMath::Vector3&) override {}
    const UMath::Vector3& GetLinearVelocity() const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetAngularVelocity() const override { return UMath::Vector3::kZero; }
    void GetMatrix4(UMath::Matrix4&) const override {}
    const UMath::Vector3& GetDimension() const override { return UMath::Vector3::kZero; }
    WCollider* GetWCollider() const override { return nullptr; }
};

// Body tables as physics keeps them: 64 complex and 96 simple entries.
IRigidBody* sRigidBodies[64];
// Both tables are static and so start out all null. The lambdas below can read them without
// capturing anything.
IRigidBody* sSimpleBodies[96];

TEST(SimCollisionMap, OrderedBodiesNumberTheRigidBodiesThenTheSimpleOnes) {
    const SimTest::InstalledCalls saved = SimTest::InstalledCalls::Take();
    // Both calls answer null past the end of their table. GetOrderedBody relies on that for index
    // 160, which it passes on as simple slot 96.
    Sim::gPhysicsCalls.mGetRigidBody = [](unsigned i) { return i < 64 ? sRigidBodies[i] : nullptr; };
    Sim::gPhysicsCalls.mGetSimpleRigidBody = [](unsigned i) { return i < 96 ? sSimpleBodies[i] : nullptr; };
    Body rigid, simple;
    sRigidBodies[3] = &rigid;
    sSimpleBodies[5] = &simple;
    sSimpleBodies[95] = &simple;
    // The map has no bit set: finding a body by its index does not depend on the recorded
    // overlaps.
    const SimCollisionMap map;
    struct Case {
        int index;
        IRigidBody* body;
    };
    // The cases sit at the edges: 63 is the last rigid slot, 64 + 95 the last simple one. Index 5
    // must give null although simple slot 5 is filled, since it means rigid slot 5.
    const Case cases[] = {{3, &rigid}, {63, nullptr}, {64 + 5, &simple}, {64 + 95, &simple}, {64 + 96, nullptr},
                          {-1, nullptr}, {5, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(map.GetOrderedBody(c.index), c.body) << c.index;
    // The bodies are locals, so the static tables must not keep pointers to them after the test.
    sRigidBodies[3] = nullptr;
    sSimpleBodies[5] = sSimpleBodies[95] = nullptr;
    saved.Restore();
    // Without physics linked there are no bodies.
    EXPECT_EQ(map.GetOrderedBody(3), nullptr);
}

TEST(CollisionInfo, KindIsTheTopThreeBitsOfTheTypeWord) {
    Info info;
    // The sliding flag is already among these bits, so the word stays 0x3FFFFFFF. Its top three
    // bits are 001, which is kObject, so setting that kind must change nothing and leave all 29
    // lower bits alone.
    info.mType = 0x3FFFFFFF | Info::kSliding;
    info.SetType(Info::kObject);
    EXPECT_EQ(info.mType, 0x3FFFFFFFu);
    EXPECT_EQ(info.Type(), Info::kObject);
    info.mType = 0xE0000000;
    // All three top bits set read as 7, a value without a name in Kind. The shift is unsigned, so
    // no sign bits are drawn in.
    EXPECT_EQ(int(info.Type()), 7);
}

} // namespace
