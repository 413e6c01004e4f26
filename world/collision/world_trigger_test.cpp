// Trigger volumes over a small grid: how plain, fire-on-exit, both-way and
// one-shot volumes report a body that stays and leaves, directional and
// player-only volumes, a volume filed in four cells, records dropped with
// their volume (also from inside the exit pass), the cylinder's height test,
// the stamp wrap, and the query of volumes near a point.
#include "world/collision/world_trigger.h"

#include "foundation/files/chunk_format.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_registry.h"
#include "sim/iface/simable.h"
#include "sim/sim/body_test_stubs.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using UMath::Vector3;

namespace {

// ---- what fired ----------------------------------------------------------------------------

struct Fired {
    // One firing as the handler saw it. Object and volume are kept as 32-bit words, so an entry
    // can still be compared after either is destroyed.
    u32 mPhase;
    u32 mObject;
    u32 mTrigger;
};
std::vector<Fired> sFired;
// Runs inside the event, which lets a test change the world in the middle of a pass. It is emptied
// around each test because a stored lambda may refer to that test's locals.
std::function<void(const Fired&)> sOnFire;

constexpr u32 kTestEventKey = 0x7E57E7E1u;
// Logs before calling the hook, so a firing counts even when the hook then removes volumes.
EventSys::Event* RecordFiring(const EventSys::StaticData*, const EventSys::DynamicData* d) {
    const Fired f{d->mUser.GetWord(eventsys_user_dynamicdata::kCrossing), d->mUser.GetWord(eventsys_user_dynamicdata::kSimable),
                  d->mUser.GetWord(eventsys_user_dynamicdata::kTrigger)};
    sFired.push_back(f);
    if (sOnFire) sOnFire(f);
    return nullptr;
}
// Registered under the key that SetUp writes into sEventRecord; that match is how a volume's
// stored event reaches RecordFiring.
const EventSys::EventDefinition kTestEvent{kTestEventKey, "WTriggerTestEvent", EventSys::kEventFireable, &RecordFiring, 0,
                                           nullptr, 4};
const EventSys::EventRegistration sRegisterTestEvent(kTestEvent);
// The stored event: its key alone. Loaded data holds 32-bit addresses: a static block lies low.
alignas(4) u8 sEventRecord[4];

// ---- bodies -----------------------------------------------------------------------------------

constexpr u32 kVehicleClass = 0x20;

class TestBody;
// Owns its body, so destroying the object takes both away, which is how a test makes a body vanish
// between ticks.
class TestObject : public UCOM::Object, public ISimable {
public:
    TestObject();
    ~TestObject() override;
    void Kill() override {}
    IRigidBody* GetRigidBody() override;
    bool IsRigidBodySimple() const override;
    const Vector3& GetPosition() const override;
    void GetLinearVelocity(Vector3& v) const override;
    void GetAngularVelocity(Vector3& v) const override { v = Vector3{0, 0, 0}; }
    bool IsOwnedByPlayer() const override { return mPlayer; }
    bool mPlayer = false;
    TestBody* mBody;
};

// Driven through its public fields: the tests place it directly, and Update does not move it,
// whatever its velocity.
class TestBody : public SimTest::RigidBodyStub {
public:
    explicit TestBody(TestObject* owner) : RigidBodyStub(owner), mOwner(owner) {}
    ISimable* GetOwner() const override { return mOwner; }
    bool IsSimple() const override { return mSimple; }
    float GetRadius() const override { return mRadius; }
    const Vector3& GetPosition() const override { return mPosition; }
    const Vector3& GetLinearVelocity() const override { return mVelocity; }
    // The length of the velocity, so the overlap test's reach grows by the distance covered in the
    // tick.
    float GetRired() const override { return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z); }
    // Keeps the body's box aligned with the world axes, so only its position and size matter in
    // the box tests.
    void GetMatrix4(UMath::Matrix4& out) const override { out = UMath::Matrix4::kIdentity; }
    const Vector3& GetDimension() const override { return mHalf; }
    void GetDimension(Vector3& out) const override { out = mHalf; }
    u32 GetTriggerFlags() const override { return mTriggerFlags; }
    bool IsActive() const override { return true; }

    TestObject* mOwner;
    bool mSimple = false;
    float mRadius = 1.0f;
    Vector3 mPosition{0, 0, 0}, mVelocity{0, 0, 0}, mHalf{0.5f, 0.5f, 0.5f};
    // The same bit that Volume() sets on its volumes; without a common bit the manager would skip
    // them for this body.
    u32 mTriggerFlags = kVehicleClass;
};

TestObject::TestObject() : UCOM::Object(2), ISimable(this), mBody(new TestBody(this)) {}
TestObject::~TestObject() { delete mBody; }
IRigidBody* TestObject::GetRigidBody() { return mBody; }
bool TestObject::IsRigidBodySimple() const { return mBody->mSimple; }
const Vector3& TestObject::GetPosition() const { return mBody->mPosition; }
void TestObject::GetLinearVelocity(Vector3& v) const { v = mBody->mVelocity; }

// ---- the world --------------------------------------------------------------------------------

// 5 x 5 cells of 20 m from (-50, -50), every cell with a record.
alignas(16) unsigned char sTriggerMemory[16 * 1024];

// Builds a fresh map, collision assets and manager for each test, so stamps and exit records do
// not carry over.
class Triggers : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(sEventRecord, &kTestEventKey, 4);
        sFired.clear();
        sOnFire = nullptr;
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
        ASSERT_LE(bytes.size(), sizeof sTriggerMemory);
        // The loaders are given pointers into this buffer, which is still there when the test body
        // runs; the local vector is gone by then.
        std::memcpy(sTriggerMemory, bytes.data(), bytes.size());
        std::vector<bChunk*> chunks;
        for (size_t p = 0; p < bytes.size();) {
            bChunk* c = reinterpret_cast<bChunk*>(sTriggerMemory + p);
            if (c->GetID() != 0) chunks.push_back(c);
            // The size leaves out the 8-byte header: a chunk of size 24 puts the next one 32 bytes
            // on. Chunks with id 0 are stepped over but not collected.
            p += 8 + c->GetSize();
        }
        ASSERT_EQ(chunks.size(), 2u);
        const UGroup* root = WCollisionAssets::LoadWorldMap(chunks[0]);
        ASSERT_NE(root, nullptr);
        // Init takes the root that LoadWorldMap returned, so the map comes first; the island is
        // loaded once the assets exist.
        WCollisionAssets::Init(root, nullptr);
        WCollisionAssets::LoadIsland(chunks[1]);
        ASSERT_TRUE(WGridMaker::GridInitializedAndPopulated());
        ASSERT_NE(WTriggerManager::fgTriggerManager, nullptr);
    }
    void TearDown() override {
        sOnFire = nullptr;
        mObjects.clear();
        WCollisionAssets::Shutdown();
        EXPECT_EQ(WTriggerManager::fgTriggerManager, nullptr);
    }
    static WCollisionAssets& Assets() { return *WCollisionAssets::sWCollisionAssets; }
    static WTriggerManager& Manager() { return *WTriggerManager::fgTriggerManager; }
    // A volume of the given shape at the centre, in the world; the test owns it unless handed over.
    static WTrigger* Volume(const Vector3& centre, const Vector3& half, u32 flags, u32 shape = WTrigger::kTriggerBox) {
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v3 = UMath::Vector4{centre.x, centre.y, centre.z, 1.0f};
        WTrigger* t = new WTrigger(m, half, reinterpret_cast<const EventSys::StaticData*>(sEventRecord),
                                   flags | WTrigger::kTriggerEnabled | WTrigger::kTriggerExternallyOwned | kVehicleClass);
        // The constructor makes only boxes. Changing the shape keeps the box's sizes and radius,
        // so a sphere made from half extents of 1 has a radius of sqrt(3), about 1.73, not 1.
        t->SetShape(shape);
        Assets().AddTrigger(t);
        return t;
    }
    // The assets let go of the volume before it is deleted; its destructor then drops any exit
    // records left.
    static void Remove(WTrigger* t) {
        Assets().RemoveTrigger(t);
        delete t;
    }
    // Each object has its own allocation, so references returned earlier stay good when the vector
    // grows.
    TestObject& Object() {
        mObjects.push_back(std::make_unique<TestObject>());
        return *mObjects.back();
    }
    static u32 Key(const TestObject& o) { return UTL::HandleToKey(o.GetInstanceHandle()); }
    static std::vector<u32> Phases() {
        std::vector<u32> p;
        for (const Fired& f : sFired) p.push_back(f.mPhase);
        return p;
    }
    std::vector<std::unique_ptr<TestObject>> mObjects;
};

// A plain volume fires on each tick inside and stays silent on leaving. A fire-on-exit volume
// fires once, on the first tick outside; the two ticks after that show that it does not repeat.
TEST_F(Triggers, PlainExitBothAndOneShotVolumesReportTenTicksInsideThenLeaving) {
    struct Case {
        const char* mName;
        u32 mFlags;
        std::vector<u32> mPhases;
    } cases[] = {
        {"plain", 0, std::vector<u32>(10, 1)},
        {"fire on exit", WTrigger::kTriggerFireOnExit, {2}},
        {"both", WTrigger::kTriggerFireOnExit | WTrigger::kTriggerFireOnEnter, [] {
             std::vector<u32> p(10, 1);
             p.push_back(2);
             return p;
         }()},
        {"one shot", WTrigger::kTriggerOneShot, {1}},
    };
    for (const Case& c : cases) {
        sFired.clear();
        TestObject& car = Object();
        WTrigger* v = Volume(Vector3{5, 0, 5}, Vector3{4, 2, 4}, c.mFlags);
        car.mBody->mPosition = Vector3{5, 0, 5};
        for (int tick = 0; tick < 10; ++tick) Manager().Update(1.0f / 60.0f);
        // About 35 m from the volume's centre, well beyond the reach of 7 m that its radius of 6
        // and the body's of 1 give.
        car.mBody->mPosition = Vector3{30, 0, 30};
        // Moving the body fires nothing until the next Update, so a closing phase 2 is left out of
        // the expectation: eleven phases become ten for "both", and one becomes none for "fire on
        // exit".
        EXPECT_EQ(Phases(), std::vector<u32>(c.mPhases.begin(), c.mPhases.end() - (c.mPhases.back() == 2 ? 1 : 0)))
            << c.mName << " while inside";
        for (int tick = 0; tick < 3; ++tick) Manager().Update(1.0f / 60.0f);
        EXPECT_EQ(Phases(), c.mPhases) << c.mName;
        for (const Fired& f : sFired) EXPECT_EQ(f.mObject, Key(car)) << c.mName;
        EXPECT_TRUE(Manager().GetFireOnExitList().empty()) << c.mName;
        if (c.mFlags & WTrigger::kTriggerOneShot) {
            EXPECT_FALSE(v->IsEnabled(true));
            v->mFlags |= WTrigger::kTriggerEnabled; // the owner arms it again
            car.mBody->mPosition = Vector3{5, 0, 5};
            // The one-shot flag itself survived the first firing, so arming the volume again
            // yields exactly one more event.
            Manager().Update(1.0f / 60.0f);
            EXPECT_EQ(sFired.size(), 2u);
        }
        Remove(v);
        mObjects.clear();
    }
}

TEST_F(Triggers, ABodyDeletedInsideAnExitVolumeFiresNothing) {
    WTrigger* v = Volume(Vector3{5, 0, 5}, Vector3{4, 2, 4}, WTrigger::kTriggerFireOnExit);
    TestObject& car = Object();
    car.mBody->mPosition = Vector3{5, 0, 5};
    Manager().Update(1.0f / 60.0f);
    ASSERT_EQ(Manager().GetFireOnExitList().size(), 1u);
    // Leaves a record whose handle no longer finds an object. The exit pass must drop it without
    // firing, although the volume is still there.
    mObjects.clear();
    Manager().Update(1.0f / 60.0f);
    EXPECT_TRUE(sFired.empty());
    EXPECT_TRUE(Manager().GetFireOnExitList().empty());
    Remove(v);
}

TEST_F(Triggers, DirectionalAndPlayerOnlyVolumesChooseTheirBodies) {
    struct Case {
        const char* mName;
        u32 mFlags;
        Vector3 mVelocity;
        bool mSimple, mPlayer;
        bool mFires;
    } cases[] = {
        {"against its z", WTrigger::kTriggerDirectional, {0, 0, -5}, false, false, false},
        {"across it", WTrigger::kTriggerDirectional, {5, 0, 0}, false, false, true},
        {"along it", WTrigger::kTriggerDirectional, {0, 0, 5}, false, false, true},
        {"simple, no player", WTrigger::kTriggerPlayerSimpleOnly, {0, 0, 0}, true, false, false},
        {"simple, a player's", WTrigger::kTriggerPlayerSimpleOnly, {0, 0, 0}, true, true, true},
        {"full, no player", WTrigger::kTriggerPlayerSimpleOnly, {0, 0, 0}, false, false, true},
    };
    for (const Case& c : cases) {
        sFired.clear();
        // Made from the identity matrix, so the accepted way is +z: a velocity of (0, 0, -5) gives
        // -5 and is refused, while (5, 0, 0) gives 0 and passes.
        WTrigger* v = Volume(Vector3{5, 0, 5}, Vector3{4, 2, 4}, c.mFlags);
        TestObject& o = Object();
        o.mBody->mPosition = Vector3{5, 0, 5};
        o.mBody->mVelocity = c.mVelocity;
        o.mBody->mSimple = c.mSimple;
        o.mPlayer = c.mPlayer;
        // With a tick of zero length the velocity moves nothing and widens nothing; it decides the
        // direction test alone.
        Manager().Update(0.0f);
        EXPECT_EQ(sFired.size(), c.mFires ? 1u : 0u) << c.mName;
        // A body of no class sets off nothing.
        o.mBody->mTriggerFlags = 0;
        // A zero mask ends the body's pass before the grid is searched, so the count from the
        // first tick must stand.
        Manager().Update(0.0f);
        EXPECT_EQ(sFired.size(), c.mFires ? 1u : 0u) << c.mName;
        Remove(v);
        mObjects.clear();
    }
}

TEST_F(Triggers, AVolumeInFourCellsIsTestedOncePerBodyEvenAcrossTheStampWrap) {
    // Centred on the corner of four cells at (10, 10).
    WTrigger* v = Volume(Vector3{10, 0, 10}, Vector3{3, 2, 3}, 0);
    WGridCellList cells;
    // Cell edges lie at -50 + 20k, so 10 is an edge in both x and z. The radius of sqrt(22), about
    // 4.69, reaches across both.
    WGridMaker::Grid()->FindNodes(v->GetCentre(), v->mRadius, cells);
    ASSERT_EQ(cells.size(), 4u);
    TestObject& car = Object();
    car.mBody->mPosition = Vector3{10, 0, 10};
    Manager().Update(0.0f);
    EXPECT_EQ(sFired.size(), 1u);
    // A stamp left 65,536 queries ago equals the one after the wrap: it must not hide the volume.
    v->mStamp = 0;
    Manager().SetQueryStamp(0xFFFF);
    Manager().Update(0.0f);
    EXPECT_EQ(sFired.size(), 2u);
    // 0xFFFF plus one wraps to 0, which is skipped, and the single body takes a single stamp, so
    // the counter ends at 1.
    EXPECT_EQ(Manager().GetQueryStamp(), 1u);
    Remove(v);
}

TEST_F(Triggers, DestroyingAVolumeDropsItsRecordsEvenFromInsideTheExitPass) {
    // v owns its event (from gFastMem); the assets delete both below.
    WTrigger* v = new WTrigger(UMath::Matrix4::kIdentity, Vector3{4, 2, 4}, WTrigger::MakeEvent(kTestEventKey),
                               WTrigger::kTriggerEnabled | WTrigger::kTriggerFireOnExit | WTrigger::kTriggerExternallyOwned |
                                   kVehicleClass);
    Assets().AddTrigger(v);
    WTrigger* w = Volume(Vector3{30, 0, 30}, Vector3{4, 2, 4}, WTrigger::kTriggerFireOnExit);
    TestObject &a = Object(), &b = Object(), &c = Object(), &d = Object();
    for (TestObject* o : {&a, &b, &c}) o->mBody->mPosition = Vector3{0, 0, 0};
    d.mBody->mPosition = Vector3{30, 0, 30};
    Manager().Update(0.0f);
    // Three bodies inside v and one inside w; none has left yet, so the exit pass keeps all the
    // records and nothing has fired.
    ASSERT_EQ(Manager().GetFireOnExitList().size(), 4u);
    // v's three records stand next to each other: the objects' handles are consecutive.
    v->mFlags &= ~u32(WTrigger::kTriggerExternallyOwned); // the assets delete it now
    Assets().RemoveTrigger(v);
    ASSERT_EQ(Manager().GetFireOnExitList().size(), 1u);
    EXPECT_EQ(Manager().GetFireOnExitList().begin()->mTrigger, w);
    // An exit event that removes another volume with records: the pass goes on safely.
    WTrigger* x = Volume(Vector3{-30, 0, -30}, Vector3{4, 2, 4}, WTrigger::kTriggerFireOnExit);
    TestObject& e = Object();
    e.mBody->mPosition = Vector3{-30, 0, -30};
    Manager().Update(0.0f);
    // The pair of d and w was already recorded and is not added twice; e inside x makes the
    // second.
    ASSERT_EQ(Manager().GetFireOnExitList().size(), 2u);
    // Setting x to null makes the hook act once, so a further exit could not delete the volume
    // again.
    sOnFire = [&](const Fired& f) {
        if (f.mPhase == 2 && x != nullptr) {
            Remove(x);
            x = nullptr;
        }
    };
    // The pass goes by object handle, and d was made before e. The exit of d from w fires first,
    // the hook deletes x, and the destructor of x drops e's record before the pass gets there.
    d.mBody->mPosition = e.mBody->mPosition = Vector3{0, 0, 40};
    sFired.clear();
    Manager().Update(0.0f);
    EXPECT_EQ(sFired.size(), 1u); // the first exit; its handler took the other volume away
    EXPECT_TRUE(Manager().GetFireOnExitList().empty());
    Remove(w);
}

TEST_F(Triggers, TheCylinderHeightTestAndTheSphere) {
    WTrigger* cyl = Volume(Vector3{0, 10, 0}, Vector3{1, 1, 1}, 0, WTrigger::kTriggerCylinder);
    TestObject& o = Object();
    o.mBody->mRadius = 0.5f;
    struct Case {
        float mY;
        bool mSimple;
        bool mInside;
    } cases[] = {{8.5f, false, true}, {11.5f, false, false}, {8.5f, true, true}, {11.5f, true, false}, {8.4f, false, false}};
    // The cylinder spans y 9 to 11 and the body's radius is 0.5. At 8.5 its top just touches 9 and
    // counts; at 11.5 its bottom is at 11, not below it, and does not; at 8.4 its top stops at
    // 8.9.
    for (const Case& c : cases) {
        // Only 0.2 m off the axis against a reach of 2.23 m, so the horizontal test passes in each
        // case and the height alone decides.
        o.mBody->mPosition = Vector3{0.2f, c.mY, 0};
        o.mBody->mSimple = c.mSimple;
        // Called directly, so the grid, the class mask and the enable bit have no say in the
        // result.
        const bool inside = c.mSimple ? Manager().CheckCollideSRB(*o.mBody, *cyl, 0.0f) : Manager().CheckCollideRB(*o.mBody, *cyl, 0.0f);
        EXPECT_EQ(inside, c.mInside) << c.mY << (c.mSimple ? " simple" : " full");
    }
    // A sphere reaches as far as both radii and the distance of the tick's motion.
    WTrigger* sphere = Volume(Vector3{20, 0, 20}, Vector3{1, 1, 1}, 0, WTrigger::kTriggerSphere);
    o.mBody->mSimple = false;
    // Starts 1.73 + 0.5 + 0.9 = 3.13 m away. At rest the reach is 2.23 m and misses. At 10 m/s for
    // 0.1 s the predicted distance is 2.13 m and the reach 3.23 m, a hit.
    o.mBody->mPosition = Vector3{20, 0, 20 - (sphere->mRadius + 0.5f) - 0.9f};
    o.mBody->mVelocity = Vector3{0, 0, 0};
    EXPECT_FALSE(Manager().CheckCollideRB(*o.mBody, *sphere, 0.1f));
    o.mBody->mVelocity = Vector3{0, 0, 10}; // 1 m this tick
    EXPECT_TRUE(Manager().CheckCollideRB(*o.mBody, *sphere, 0.1f));
    Remove(cyl);
    Remove(sphere);
}

TEST_F(Triggers, TheQueryFindsDisabledVolumesNearAPointAndNothingWithoutAMap) {
    WTrigger* near = Volume(Vector3{5, 0, 5}, Vector3{1, 1, 1}, 0);
    // Disabled, and 50 m above the query point, yet expected in the result: the query looks at
    // neither the enable bit nor the height.
    WTrigger* off = Volume(Vector3{8, 50, 5}, Vector3{1, 1, 1}, 0);
    off->mFlags &= ~u32(WTrigger::kTriggerEnabled);
    WTrigger* far = Volume(Vector3{40, 0, 40}, Vector3{1, 1, 1}, 0);
    WTriggerList found;
    Manager().GetIntersectingTriggers(Vector3{5, 0, 5}, 3.0f, &found);
    // The query returns volumes in the order the cells list them, so both lists are sorted by
    // address before comparing. A volume reported twice would still show.
    std::sort(found.begin(), found.end());
    WTriggerList expected{near, off};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    for (WTrigger* t : {near, off, far}) Remove(t);
    // A world without a map.
    WCollisionAssets::Shutdown();
    // Brings up a manager without a map, so the query must leave the list empty even for a volume
    // right at the point. TearDown shuts this second world down.
    WCollisionAssets::Init(nullptr, nullptr);
    ASSERT_NE(WTriggerManager::fgTriggerManager, nullptr);
    WTrigger* lone = Volume(Vector3{5, 0, 5}, Vector3{1, 1, 1}, 0);
    found.clear();
    Manager().GetIntersectingTriggers(Vector3{5, 0, 5}, 3.0f, &found);
    EXPECT_TRUE(found.empty());
    Remove(lone);
}

} // namespace
