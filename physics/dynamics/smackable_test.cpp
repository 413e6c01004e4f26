// Smackable props over the sample street bin: the ten full bodies and the
// ranking that picks which one is simplified to make room, placeable scenery
// that never counts, the death timer of a resting prop (and a persistent one
// that never dies), a simple prop falling under its specs' gravity and never
// dying by rest, the off-world limit, the impact stimuli a prop's sequence
// hears, a sinking prop, and an eleventh full body with no room to simplify.
#include "physics/dynamics/smackable.h"

#include "physics/damage/damage_zone.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/dynamics/explosion.h"
#include "physics/simple_rigid_body.h"
#include "physics/smackable_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/events/seq_test_util.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/scenery_model.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/events/event_seq_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SmackableTests {

namespace {

using UMath::Vector3;
using Registry = UTL::Listable<Smackable, 160>;

// A bin of 0.5 x 1 x 0.5 m.
CollisionGeometry::Bounds BinBounds() {
    CollisionGeometry::Bounds b{};
    // Half extents in millimetres: 250, 500, 250 give the full size of 0.5 x 1 x 0.5 m.
    b.mHalfDimensions = CollisionGeometry::_V3c{250, 500, 250};
    b.mChildIndex = -1;
    b.mPCloudIndex = -1;
    return b;
}
// Lives for the whole run, because the models are given a pointer to it by default.
const CollisionGeometry::Bounds sBinBounds = BinBounds();

// A model that stands still where it was made. Its members are open so that a test can swap the
// attributes before spawning; Spawn takes the start pose from GetTransform.
class Prop : public Sim::Model {
public:
    explicit Prop(const Vector3& at, float distance, const char* collection = kltools::kSampleBinPropName,
                  const CollisionGeometry::Bounds* bounds = &sBinBounds)
        : Sim::Model(nullptr, bounds, UCrc32("bin"), 2),
          mAttributes(Attrib::FindCollection(Attrib::Gen::kSmackableClass, stringhash32(collection))) {
        mTransform = UMath::Matrix4::kIdentity;
        mTransform.v3 = UMath::Vector4{at.x, at.y, at.z, 1.0f};
        // Out of view at the given distance. Both values feed the ranking weight, so a test that
        // wants the prop in view has to call this again before it spawns the smackable.
        UpdateVisibility(false, distance);
    }
    void OnProcessFrame(float) override {}
    void GetTransform(UMath::Matrix4& out) const override { out = mTransform; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    bool OnDraw(Sim::Packet*) override { return false; }

    UMath::Matrix4 mTransform;
    Attrib::Instance mAttributes;
};

// Scenery the world placed: knocked about by a plain rigid body, never simplified.
class PlacedProp : public Prop, public IPlaceableScenery {
public:
    using Prop::Prop;
    // The extra interface on the same object is what makes the smackable report itself placeable;
    // everything else is an ordinary prop.
    PlacedProp(const Vector3& at, float distance) : Prop(at, distance), IPlaceableScenery(this) {}
};

// Runs the smackables against the sample attribute pack with no world loaded. Each test may leave
// props behind: tearing down the simulation must clear them, and the counts checked afterwards
// prove it.
class Smackables : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        // The installed physics calls go in before the simulation starts. Spawning depends on
        // them, for instance on the count of simple bodies when room is needed for another full
        // one.
        Sim::gPhysicsCalls = mInstalledCalls.mPhysics;
        StartSim();
    }
    void TearDown() override {
        // The simulation goes first, so that the two counts see what is left after its teardown.
        // The attribute pack goes last, since models and bodies read their attributes from it.
        SimFixture::TearDown();
        EXPECT_EQ(Smackable_RigidCount, 0u);
        EXPECT_EQ(Registry::Count(), 0u);
        mPack.reset();
    }

    // Makes a smackable through the factory, as the game's events would reach it by key, at the
    // model's present pose. Returns null when construction is refused; the model then still
    // belongs to the caller, who must release it.
    static Smackable* Spawn(IModel* model, bool anchored = false, bool simple = false, bool persistent = false) {
        UMath::Matrix4 m;
        model->GetTransform(m);
        SmackableParams params(m, anchored, model, simple, persistent);
        using Factory = UCOM::Factory<Sim::Param, ISimable, UCrc32>;
        // The downcast holds because this key builds nothing but a Smackable, and a null result
        // stays null through it.
        return static_cast<Smackable*>(Factory::CreateInstance(UCrc32(Smackable::kFactoryKey), params.mHeader));
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

// Fills the ten full bodies, shows that placeable scenery stands outside the count, then asks for
// one more and checks which prop paid for it.
TEST_F(Smackables, TheEleventhFullBodySimplifiesTheHighestRanked) {
    std::vector<Smackable*> full;
    for (int i = 0; i < 10; ++i) {
        // Nearer ones first: the farthest, last made, ranks highest.
        Smackable* s = Spawn(new Prop(Vector3{float(i) * 3.0f, 0.5f, 0.0f}, 10.0f + float(i)));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_TRUE(s->IsRigidBodyComplex());
        full.push_back(s);
    }
    EXPECT_EQ(Smackable_RigidCount, 10u);
    // One radius serves for all ten, as they share the same bounds.
    const float radius = full[0]->GetRigidBody()->GetRadius();
    // Prop 3 was made at distance 10 + 3 = 13. The bin adds no bias, so even out of view the
    // weight is plain distance over radius.
    EXPECT_NEAR(full[3]->GetWeight(), 13.0f / radius, 1e-4f);

    // Placeable scenery takes a plain rigid body and never counts among the ten.
    Smackable* placed = Spawn(new PlacedProp(Vector3{0.0f, 0.5f, 40.0f}, 1000.0f));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsPlaceable());
    EXPECT_TRUE(placed->IsRigidBodyComplex());
    EXPECT_EQ(Smackable_RigidCount, 10u);
    // A weight of -1 marks a prop that cannot be simplified. The list is sorted by descending
    // weight, so such a prop falls behind every candidate with a positive one.
    EXPECT_FLOAT_EQ(placed->GetWeight(), -1.0f);
    EXPECT_FALSE(placed->Simplify());

    // With exactly ten full bodies this only sorts and simplifies nothing. It brings prop 9, at
    // distance 19, to the front of the list.
    Smackable::Rank();
    EXPECT_EQ(Registry::GetList()[0], full[9]);
    // At distance 5 the newcomer would itself rank lowest. Room is made during its construction,
    // so the count is still ten afterwards: one body simplified, one added.
    Smackable* eleventh = Spawn(new Prop(Vector3{0.0f, 0.5f, 60.0f}, 5.0f));
    ASSERT_NE(eleventh, nullptr);
    EXPECT_TRUE(eleventh->IsRigidBodyComplex());
    EXPECT_EQ(Smackable_RigidCount, 10u);
    EXPECT_TRUE(full[9]->IsRigidBodySimple());
    EXPECT_FLOAT_EQ(full[9]->GetWeight(), -1.0f);
    // Prop 9 has left the full bodies; the other nine must be untouched.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(full[i]->IsRigidBodyComplex()) << i;
    // A simplified body keeps where it was.
    EXPECT_FLOAT_EQ(full[9]->GetRigidBody()->GetPosition().x, 27.0f);
}

TEST_F(Smackables, ARestingPropDiesOnlyAfterTheDeathDelayUnlessPersistent) {
    // Anchored props start asleep: at rest from the first tick.
    Smackable* kept = Spawn(new Prop(Vector3{0, 0.5f, 0}, 10.0f), true, false, true);
    Smackable* resting = Spawn(new Prop(Vector3{5, 0.5f, 0}, 10.0f), true);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(resting, nullptr);
    ASSERT_TRUE(resting->GetCollisionBody()->IsSleeping());
    EXPECT_FLOAT_EQ(resting->GetDeathTimer(), Smackable::kDeathDelay);
    // The timer starts at 0.125 s. The first step of 0.1 s leaves 0.025 s and the prop lives; the
    // second takes it below zero, and the call returns true.
    EXPECT_FALSE(resting->ProcessDeath(0.1f));
    EXPECT_NEAR(resting->GetDeathTimer(), 0.025f, 1e-6f);
    EXPECT_TRUE(resting->ProcessDeath(0.1f));
    EXPECT_TRUE(resting->IsReleased());
    // Dying hands the model back, so the pointer is already null here although the object can
    // still be read.
    EXPECT_EQ(resting->GetModel(), nullptr);
    // Ten seconds of rest, eighty times the delay, and a persistent prop's timer has not moved at
    // all.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(kept->ProcessDeath(0.1f));
    EXPECT_FALSE(kept->IsReleased());
    EXPECT_FLOAT_EQ(kept->GetDeathTimer(), Smackable::kDeathDelay);

    // A moving prop keeps its timer full.
    Smackable* moving = Spawn(new Prop(Vector3{10, 0.5f, 0}, 10.0f));
    ASSERT_FALSE(moving->GetCollisionBody()->IsSleeping());
    // Half a second in total, four times the delay, so a timer that ran while the prop was awake
    // would have killed it.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(moving->ProcessDeath(0.1f));
    EXPECT_FLOAT_EQ(moving->GetDeathTimer(), Smackable::kDeathDelay);
    kept->Kill();
    moving->Kill();
}

TEST_F(Smackables, ASimplePropFallsUnderItsSpecsGravityAndNeverDiesByRest) {
    Smackable* s = Spawn(new Prop(Vector3{0, 20.0f, 0}, 10.0f), false, true);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsRigidBodySimple());
    // Only full bodies are counted, so a prop made simple from the start takes none of the ten
    // places.
    EXPECT_EQ(Smackable_RigidCount, 0u);
    // Masked before comparing: every bit of 0x20B must be set, while other flags are left open.
    EXPECT_EQ(static_cast<SimpleRigidBody*>(s->GetRigidBody())->GetFlags() & 0x20Bu, 0x20Bu);
    EXPECT_EQ(s->FindBehavior(BEHAVIOR_MECHANIC_EFFECTS), nullptr);
    const Attrib::Gen::rigidbodyspecs specs(stringhash32(kltools::kSampleBinSpecsName), 0);
    ASSERT_TRUE(specs.IsValid());
    // Read from the specs themselves, so the expected speed follows the sample data if its gravity
    // changes.
    const float g = specs.GetLayout().GRAVITY;
    const float dT = 1.0f / 60.0f;
    // One tick needs both calls in this order: the prop's own task first, then the pass that moves
    // the simple bodies. Starting from rest, the vertical speed is then g x dT.
    s->OnTaskSimulate(dT);
    SimpleRigidBody::Update(dT);
    EXPECT_NEAR(s->GetRigidBody()->GetLinearVelocity().y, g * dT, 1e-4f);
    EXPECT_FALSE(s->Dropout());
    // A full second of calls, eight times the death delay, does not release a simple prop.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(s->ProcessDeath(0.1f));
    EXPECT_FALSE(s->IsReleased());
    s->Kill();
}

TEST_F(Smackables, OffTheWorldForThreeSecondsRemovesIt) {
    // No world is loaded: no ground face lies under anything.
    Smackable* s = Spawn(new Prop(Vector3{0, 0.5f, 0}, 10.0f));
    ASSERT_NE(s, nullptr);
    // 29 steps of 0.1 s add up to 2.9 s, just under the limit of 3 s.
    for (int i = 0; i < 29; ++i) s->ProcessOffWorld(0.1f);
    EXPECT_FALSE(s->IsReleased());
    EXPECT_NEAR(s->GetOffWorldTime(), 2.9f, 1e-4f);
    // Slightly more than 0.1 s, so that the rounding gathered over 29 float additions cannot leave
    // the sum just short of 3 s.
    s->ProcessOffWorld(0.1001f);
    EXPECT_TRUE(s->IsReleased());
}

// Both functions are static and need no simulation, hence no fixture. A ground contact reaches
// full value at 10 m/s: 6 m/s gives 0.6, and floor(6 x 0.6) = 3. An object impact is measured
// against 100 mph, 44.703 m/s, so half of that gives 0.5 and level 3 again.
TEST(SmackableImpacts, ValueAndLevel) {
    using Kind = Sim::Collision::Info::Kind;
    struct Case {
        Kind mType;
        float mSpeed;
        unsigned mLevel;
    } const cases[] = {
        {Kind::kGround, 6.0f, 3},      // 0.6: levels 0 to 3 run
        {Kind::kGround, 20.0f, 6},     // clamped to 1
        {Kind::kGround, 1.0f, 0},      // 0.1: level 0 only
        {Kind::kWorld, 44.703f, 6},
        {Kind::kObject, 22.3515f, 3},  // half of 100 mph
        {Kind::kNone, 30.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Smackable::ImpactLevel(Smackable::ImpactValue(c.mType, c.mSpeed)), c.mLevel)
            << int(c.mType) << " at " << c.mSpeed;
    EXPECT_FLOAT_EQ(Smackable::ImpactValue(Kind::kGround, 6.0f), 0.6f);
    // Negative values clamp to zero before the conversion to unsigned, so they give level 0 and
    // not a huge number.
    EXPECT_EQ(Smackable::ImpactLevel(-1.0f), 0u);
}

TEST_F(Smackables, ConstructionRefusals) {
    using Factory = UCOM::Factory<Sim::Param, ISimable, UCrc32>;
    SmackableParams none(UMath::Matrix4::kIdentity, false, nullptr, false, false);
    EXPECT_EQ(Factory::CreateInstance(UCrc32(Smackable::kFactoryKey), none.mHeader), nullptr);
    Prop* massless = new Prop(Vector3{}, 1.0f);
    // A collection name that does not exist leaves the prop without usable attributes, and with
    // them without a mass.
    massless->mAttributes = Attrib::Instance(Attrib::FindCollection(Attrib::Gen::kSmackableClass, stringhash32("nosuchprop")));
    EXPECT_EQ(Spawn(massless), nullptr);
    // The refused construction did not take the model, so the test has to release it.
    massless->ReleaseModel();
}

TEST_F(Smackables, WithNoRoomForASimpleBodyThereIsNoEleventhFullOne) {
    std::vector<Smackable*> full;
    // Equal distances give equal weights, so the ten are ordered by handle; which of them comes
    // first does not matter here.
    for (int i = 0; i < 10; ++i) full.push_back(Spawn(new Prop(Vector3{float(i) * 3.0f, 0.5f, 0.0f}, 10.0f)));
    for (Smackable* s : full) ASSERT_NE(s, nullptr);
    // Every simple body slot taken: none of the ten can be simplified.
    Sim::gPhysicsCalls.mCountSimpleRigidBodies = [] { return 96u; };
    Prop* eleventh = new Prop(Vector3{0.0f, 0.5f, 60.0f}, 5.0f);
    EXPECT_EQ(Spawn(eleventh), nullptr);
    eleventh->ReleaseModel();
    EXPECT_EQ(Smackable_RigidCount, 10u);
    for (Smackable* s : full) EXPECT_TRUE(s->IsRigidBodyComplex());
    Sim::gPhysicsCalls.mCountSimpleRigidBodies = mInstalledCalls.mPhysics.mCountSimpleRigidBodies;
    for (Smackable* s : full) s->Kill();
}

TEST_F(Smackables, OneStillTakingObjectCollisionsKeepsItsDeathTimerFull) {
    // Two bins overlapping: the step pushes them apart, each taking an object collision.
    Smackable* a = Spawn(new Prop(Vector3{0.0f, 20.0f, 0.0f}, 10.0f));
    // The centres are 0.4 m apart and the bins 0.5 m wide, so they start 0.1 m into each other.
    Smackable* b = Spawn(new Prop(Vector3{0.4f, 20.0f, 0.0f}, 10.0f));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 3; ++i) {
        // The step has to run before ProcessDeath, because it is what records the object
        // collision. Three rounds of 0.1 s would outlast the 0.125 s delay if the timer were not
        // refilled.
        RigidBody::Update(1.0f / 60.0f);
        ASSERT_TRUE(a->GetCollisionBody()->HasHadObjectCollision()) << i;
        EXPECT_FALSE(a->ProcessDeath(0.1f));
        EXPECT_FLOAT_EQ(a->GetDeathTimer(), Smackable::kDeathDelay);
    }
    a->Kill();
    b->Kill();
}

TEST_F(Smackables, ADropoutSinksThePropAtItsSpeedAndThenRemovesIt) {
    // The barrel: two seconds before sinking (the drop time), 0.5 m/s.
    Smackable* s = Spawn(new Prop(Vector3{0.0f, 0.5f, 0.0f}, 10.0f, kltools::kSampleBarrelPropName));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Dropout());
    // The body stops being modelled once the dropout begins; from here ProcessDropout alone moves
    // the prop.
    EXPECT_FALSE(s->GetCollisionBody()->IsModeling());
    const float y = s->GetRigidBody()->GetPosition().y;
    // Sinking begins with the first call: ten steps of 0.1 s at 0.5 m/s lower it by 0.5 m.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(s->ProcessDropout(0.1f));
    EXPECT_NEAR(s->GetRigidBody()->GetPosition().y, y - 10 * 0.1f * kltools::kSampleBarrelDropout[1], 1e-5f);
    EXPECT_FALSE(s->IsReleased());
    // Another second at most completes the two-second drop time. The loop stops at the release, so
    // no further call is made on a released prop.
    for (int i = 0; i < 10 && !s->IsReleased(); ++i) s->ProcessDropout(0.1f);
    EXPECT_TRUE(s->IsReleased()) << "sunk for its drop time";
    // A prop without a dropout never sinks.
    Smackable* cone = Spawn(new Prop(Vector3{5.0f, 0.5f, 0.0f}, 10.0f, kltools::kSampleConePropName));
    ASSERT_NE(cone, nullptr);
    EXPECT_FALSE(cone->Dropout());
    EXPECT_FALSE(cone->ProcessDropout(0.1f));
    cone->Kill();
}

// The prop's sequence: its ground-impact system steps one state on each
// impact level's stimulus, so its state says how many levels ran.
TEST_F(Smackables, AnImpactRunsTheStimuliOfEveryLevelUpToItsOwn) {
    SeqTest::Start();
    // The memory is cleared before the engine block is copied into it further down.
    SeqTest::LowMemory::Reset();
    EventSequencer::Reset(0.0f);
    kltools::EventSeqBuilder b;
    std::vector<kltools::EventSeqBuilder::Keyed> states;
    // Eight states for seven stimuli: state i waits for the stimulus of level i and moves on to i
    // + 1, and level7 is the end with no way out. A skipped or repeated stimulus would therefore
    // show in the final state.
    for (unsigned i = 0; i <= 7; ++i) {
        const u32 next = stringhash32(("level" + std::to_string(i + 1)).c_str());
        const u32 state = i < 7 ? b.AddState({{DamageZone::GetImpactStimulus(i), next, 0}}) : b.AddState({});
        states.push_back({stringhash32(("level" + std::to_string(i)).c_str()), state});
    }
    const u32 start = stringhash32("level0");
    b.AddEngine("Prop", {{Smackable::kGroundImpactSystem, b.AddSystem(start, start, states)}});
    const std::vector<u8> bytes = b.Block();
    ASSERT_GT(EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size())), 0u);

    struct Case {
        float mClosing; // m/s
        // 0.9 m/s is below the minimum impact speed and runs nothing. 6 m/s is level 3, so stimuli
        // 0 to 3 run and end in level4. 20 m/s is level 6, and seven stimuli end in level7.
        const char* mState;
    } const cases[] = {{0.9f, "level0"}, {6.0f, "level4"}, {20.0f, "level7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mClosing);
        Prop* model = new Prop(Vector3{0.0f, 0.5f, 0.0f}, 10.0f);
        // The sequencer belongs to the model, and the prop's stimuli are heard there. A new model
        // for each case starts again from level0.
        model->StartSequencer(UCrc32("Prop"));
        ASSERT_NE(model->GetEventSequencer(), nullptr);
        Smackable* s = Spawn(model);
        ASSERT_NE(s, nullptr);
        Sim::Collision::Info info;
        info.SetType(Sim::Collision::Info::kGround);
        info.mObjA = s->GetInstanceHandle();
        info.mPosition = Vector3{0.1f, 0.0f, 0.2f};
        // A ground impact is valued by the contact's relative speed, so the closing velocity alone
        // decides the level; the prop itself has only just been made.
        info.mClosingVelocity = Vector3{0.0f, c.mClosing, 0.0f};
        s->OnCollision(info);
        const EventSequencer::System* system = model->GetEventSequencer()->FindSystem(EventSys::Hash32(Smackable::kGroundImpactSystem));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetStateKey(), stringhash32(c.mState));
        if (c.mClosing >= Smackable::kMinImpactSpeed) {
            // The impact data holds the contact position, with w = 1 once an impact has been taken
            // and 0 before.
            EXPECT_FLOAT_EQ(s->GetImpactData().x, 0.1f);
            EXPECT_FLOAT_EQ(s->GetImpactData().w, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(s->GetImpactData().w, 0.0f) << "a slow contact leaves no impact";
        }
        model->ReleaseSequencer();
        s->Kill();
    }
}

TEST_F(Smackables, TheRankingWeightDoublesTheBiasOutOfView) {
    // The cone's simplify bias is 10: (distance + bias) / radius, the bias doubled out of view.
    Prop* seen = new Prop(Vector3{0.0f, 0.5f, 0.0f}, 30.0f, kltools::kSampleConePropName);
    Prop* unseen = new Prop(Vector3{5.0f, 0.5f, 0.0f}, 30.0f, kltools::kSampleConePropName);
    // Must come before Spawn, since the weight is worked out during construction. The distance
    // stays at 30, so only the view differs between the two.
    seen->UpdateVisibility(true, 30.0f);
    Smackable* a = Spawn(seen);
    Smackable* b = Spawn(unseen);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const float r = a->GetRigidBody()->GetRadius();
    EXPECT_NEAR(a->GetWeight(), (30.0f + 10.0f) / r, 1e-4f);
    EXPECT_NEAR(b->GetWeight(), (30.0f + 20.0f) / r, 1e-4f);
    Smackable::Rank();
    // 50 / r ranks ahead of 40 / r, with the same radius for both.
    EXPECT_EQ(Registry::GetList()[0], b) << "the one out of view goes first";
    a->Kill();
    b->Kill();
}

TEST_F(Smackables, AnExplosionThrowsAPropAtItsResponseTimesTheExpansionRired) {
    // The cone answers explosions with 1 x the expansion speed along the contact normal.
    Smackable* s = Spawn(new Prop(Vector3{1.0f, 20.0f, 0.0f}, 10.0f, kltools::kSampleConePropName));
    ASSERT_NE(s, nullptr);
    // Level with the prop and 1 m to its side, so the push runs along +x and gravity does not mix
    // into the speed checked.
    const Vector3 origin{0.0f, 20.0f, 0.0f};
    ExplosionParams params(8.0f, 0.8f, 5.0f, origin, nullptr, false, true, 0x1);
    using Factory = UCOM::Factory<Sim::Param, ISimable, UCrc32>;
    Explosion* e = static_cast<Explosion*>(Factory::CreateInstance(UCrc32("Explosion"), params.mHeader));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->GetAttributes()->IsValid()) << "the explosions' collection";
    const float dT = 1.0f / 60.0f;
    // TestCollisions is called directly here, so the prop's body is entered by hand in the map of
    // candidates.
    e->GetSimpleBody()->GetCollisionMap()->Set(s->GetRigidBody()->GetIndex());
    e->TestCollisions(dT);
    // The push shows as velocity only after the rigid bodies have been stepped.
    RigidBody::Update(dT);
    const Vector3& v = s->GetRigidBody()->GetLinearVelocity();
    EXPECT_NEAR(v.x, 8.0f, 0.5f) << "pushed away from the blast";
    // Smackables only: an explosion for vehicles leaves it be.
    ExplosionParams carsOnly(8.0f, 0.8f, 5.0f, origin, nullptr, false, true, 0x2);
    Explosion* other = static_cast<Explosion*>(Factory::CreateInstance(UCrc32("Explosion"), carsOnly.mHeader));
    ASSERT_NE(other, nullptr);
    // False means that the prop did not respond. The call is made directly, so the refusal comes
    // from the prop and not from the collision test.
    EXPECT_FALSE(s->OnExplosion(Vector3{1, 0, 0}, origin, dT, other));
    s->Kill();
    e->Kill();
    other->Kill();
}

TEST_F(Smackables, AFullBodyTakesTheCentreOfGravityNodeAndASimpleOneIgnoresIt) {
    // The sample props' bounds pack, as the track bundle carries it.
    const std::vector<uint8_t> bytes = kltools::BoundsPackChunk(kltools::SamplePropBounds());
    // Two spare vectors cover the 8-byte offset and the rounding down: 100 bytes give 6 + 2 = 8
    // vectors, 128 bytes, where 108 are needed.
    std::vector<UMath::Vector4> storage(bytes.size() / 16 + 2);
    // Starting 8 bytes in puts the data behind the 8-byte chunk header at byte 16, on a whole
    // vector.
    bChunk* chunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(storage.data()) + 8);
    std::memcpy(chunk, bytes.data(), bytes.size());
    ASSERT_EQ(CollisionGeometry::LoaderBounds(chunk), 1);
    const CollisionGeometry::Collection* sign = CollisionGeometry::Lookup(UCrc32(kltools::kSampleSignPropName));
    ASSERT_NE(sign, nullptr);
    Smackable* full = Spawn(new Prop(Vector3{0.0f, 20.0f, 0.0f}, 10.0f, kltools::kSampleSignPropName, sign->GetRoot()));
    Smackable* simple =
        Spawn(new Prop(Vector3{5.0f, 20.0f, 0.0f}, 10.0f, kltools::kSampleSignPropName, sign->GetRoot()), false, true);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(simple, nullptr);
    // The bounds' node supplies the centre of gravity, which only a full body takes over.
    const Vector3& cg = full->GetCollisionBody()->GetCenterOfGravity();
    EXPECT_NEAR(cg.y, kltools::kSampleSignCentreOfGravity[1], 1e-3f);
    EXPECT_NEAR(cg.x, 0.0f, 1e-3f);
    ASSERT_TRUE(simple->IsRigidBodySimple());
    // A simple body offers no collision body, so callers must expect null here.
    EXPECT_EQ(simple->GetCollisionBody(), nullptr);
    // Its position is its model's: no centre of gravity moved it.
    EXPECT_FLOAT_EQ(simple->GetRigidBody()->GetPosition().y, 20.0f);
    full->Kill();
    simple->Kill();
    // Unloaded only after both props are gone, because they were built on bounds from this chunk.
    CollisionGeometry::UnloaderBounds(chunk);
}

} // namespace

} // namespace SmackableTests
