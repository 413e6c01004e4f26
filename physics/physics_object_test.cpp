// Physics objects assembled from behaviours: the run order their attributes'
// BEHAVIOR_ORDER gives, loading and releasing per mechanic, the mechanic check
// of QueryBehavior, the world connection of the first rigid body, entities,
// owner chains, the deferred deletion and the bound of 160 objects, and the
// rigid-body calls this library installs in the simulation.
#include "physics/physics_object.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"

#include "platform/os_report.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/input.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_test_support.h"
#include "sim/sim/sim_world_packets.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PhysicsObjectTests {

namespace {

using UMath::Vector3;
using Garbage = UTL::GarbageNode<PhysicsObject, 160>;

// Shared by the probes and Things, which append to it in call order, so one vector shows how the
// object's own step and its behaviours interleave. Loading a behaviour also writes notifications
// here, so a check clears it just before the step it watches.
std::vector<std::string> sLog;
// Kept apart from sLog: it takes the names of deleted Things only, in order of deletion, while a
// probe's deletion goes to sLog.
std::vector<std::string> sDeleted;

// A behaviour that writes what it is asked into the log under its name; the
// name comes from the construction record.
class Probe : public Behavior {
public:
    Probe(const BehaviorParams& params, const char* name) : Behavior(params, 0), mName(name) {}
    ~Probe() override { sLog.push_back(mName + " deleted"); }
    void Reset() override { sLog.push_back(mName + " Reset"); }
    // The bare name, without a suffix, marks a tick, so the log of one frame reads directly as the
    // run order.
    void OnTaskSimulate(float) override { sLog.push_back(mName); }
    void OnBehaviorChange(const UCrc32& mechanic) override {
        sLog.push_back(mName + " change " + std::to_string(mechanic.GetValue()));
    }
    void OnPause() override { sLog.push_back(mName + " OnPause"); }
    void OnUnPause() override { sLog.push_back(mName + " OnUnPause"); }
    void OnOwnerAttached(IAttachable*) override { sLog.push_back(mName + " attached"); }
    void OnOwnerDetached(IAttachable*) override { sLog.push_back(mName + " detached"); }

    // Reads the record's source pointer as a C string, so a probe has to be loaded with a
    // parameter made by Named or with a null source, which gives "probe". A record of another kind
    // would be read as text.
    static const char* NameOf(const BehaviorParams& params) {
        return params.mParams.mSource != nullptr ? static_cast<const char*>(params.mParams.mSource) : "probe";
    }
    static Behavior* Construct(const BehaviorParams& params) { return new Probe(params, NameOf(params)); }

    std::string mName;
};

// The AI's way: first whatever the order says.
class AIProbe : public Probe {
public:
    using Probe::Probe;
    // Listed mechanics count from 0 upwards, so -10 sorts ahead of even the first of them, INPUT.
    int GetPriority() const override { return -10; }
    static Behavior* Construct(const BehaviorParams& params) { return new AIProbe(params, NameOf(params)); }
};

// A driver offering the car's controls on its owner.
class InputProbe : public Probe, public IInput {
public:
    // IInput is built on the owner's COM object, not on the probe's own, which is why a query on
    // the Thing finds the interface while this behaviour is loaded.
    InputProbe(const BehaviorParams& params, const char* name)
        : Probe(params, name), IInput(params.mOwner->GetCOMObject()) {}
    void ClearInput() override {}
    float GetControlBrake() const override { return 0.0f; }
    float GetControlGas() const override { return 0.0f; }
    float GetControlSteering() const override { return 0.0f; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    static Behavior* Construct(const BehaviorParams& params) { return new InputProbe(params, NameOf(params)); }
};

// The signatures come before the prototypes that use them: objects at namespace scope in one file
// are initialised in order of definition, so each hash is ready when its prototype registers.
const UCrc32 kProbe("TestProbe");
const UCrc32 kOtherProbe("TestProbeOther");
const UCrc32 kAIProbe("TestAIProbe");
const UCrc32 kInputProbe("TestInputProbe");
const BehaviorFactory::Prototype sProbe(kProbe, &Probe::Construct);
// The same class under a second signature. Loading it over kProbe shows that replacement is
// decided by the signature, not by the C++ type.
const BehaviorFactory::Prototype sOtherProbe(kOtherProbe, &Probe::Construct);
const BehaviorFactory::Prototype sAIProbe(kAIProbe, &AIProbe::Construct);
const BehaviorFactory::Prototype sInputProbe(kInputProbe, &InputProbe::Construct);

// Wraps the pointer to the name as the parameter's source, the place where NameOf looks for it.
// Probe then copies the text into its own string.
Sim::Param Named(const char* name) { return Sim::Param(stringhash32("ProbeName"), name); }

class Thing : public PhysicsObject {
public:
    // A worldId of 0 leaves the object to derive its id from its handle; any other value is kept
    // as given. The attributes are looked up through mCarKey, so the key must be set and its pack
    // loaded before the first Thing is made.
    Thing(const char* name, u32 worldId = 0)
        : PhysicsObject(Attrib::Instance(Attrib::FindCollection(Attrib::Gen::kPVehicleClass, mCarKey)), 2, worldId,
                        0),
          mName(name) {}
    ~Thing() override { sDeleted.push_back(mName); }
    IModel* GetModel() override { return nullptr; }
    const IModel* GetModel() const override { return nullptr; }
    void OnTaskSimulate(float) override { sLog.push_back(mName); }

    // Static because the base constructor's argument reads it before any member of Thing exists.
    // It is 0 until the fixture's SetUp fills it in.
    static inline Attrib::Key mCarKey = 0;
    std::string mName;
};

// A world body connection as the world keeps one: it asks its owner for the pose.
struct BodyConn : Sim::Connection {
    // The cast relies on this class being registered only for the body connection, whose opening
    // packet is a Pkt_Body_Open. What the checks need is copied into statics, so it can still be
    // read after the connection has gone.
    explicit BodyConn(const Sim::ConnectionData& data) : Sim::Connection(data) {
        ++sOpened;
        sName = data.mName;
        sWorldId = static_cast<WorldConn::Pkt_Body_Open*>(data.mPacket)->mWorldID;
        sLast = this;
    }
    // Clears sLast only if it still points here, so the end of an older connection does not wipe
    // the record of a newer one.
    ~BodyConn() override {
        if (sLast == this) sLast = nullptr;
    }
    // The connection came from new in Construct and owns itself, so closing it ends its life and
    // nothing may touch it afterwards.
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }
    static Sim::Connection* Construct(const Sim::ConnectionData& data) { return new BodyConn(data); }

    static inline int sOpened = 0;
    static inline UCrc32 sName;
    static inline u32 sWorldId = 0;
    static inline BodyConn* sLast = nullptr;
};

class PhysicsObjects : public SimTest::SimFixture {
protected:
    // The order matters: the base fixture first, then the attribute pack, then the key into it,
    // and the simulation last, so that objects can find their collection. A failed ASSERT leaves
    // SetUp early, and gtest then skips the test body.
    void SetUp() override {
        SimFixture::SetUp();
        sLog.clear();
        sDeleted.clear();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        // INPUT, SUSPENSION, ENGINE, DAMAGE, DAMAGEPHYSICS, RIGIDBODY, EFFECTS.
        Thing::mCarKey = stringhash32(kltools::kSampleCarName);
        StartSim();
    }
    // The simulation goes down before the pack is released, because objects still waiting for the
    // collector hold attribute instances from that pack. The check between the two shows that none
    // of them is left.
    void TearDown() override {
        SimFixture::TearDown();
        EXPECT_EQ(Garbage::_mCollector.Count(), 0u);
        mPack.reset();
    }

    // A body well above the ground, in the world's way.
    Behavior* LoadBody(PhysicsObject& object, const char* signature = "RigidBody") {
        // The values are chosen to be recognised later: height 50, no vertical speed, and a z
        // velocity of 2 that comes back in the world's packet.
        const Vector3 position{0.0f, 50.0f, 0.0f};
        const Vector3 velocity{1.0f, 0.0f, 2.0f};
        const Vector3 spin{};
        const Vector3 inertia{1000.0f, 1000.0f, 1000.0f};
        const Vector3 dimension{1.0f, 0.7f, 2.2f};
        // The record lives on this stack frame, so the body has to take what it needs while
        // LoadBehavior runs.
        RBComplexParams record(position, velocity, spin, UMath::Matrix4::kIdentity, 1300.0f, inertia, dimension,
                               nullptr, true, 0);
        return object.LoadBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, UCrc32(signature), record.mHeader);
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

class Driver : public Sim::Entity {
public:
    using Sim::Entity::SetPosition;
    // Declaring this override hides the base's functions of the same name; the using-declaration
    // above keeps them callable on a Driver.
    void SetPosition(const UMath::Vector3&) override {}
};

// Builds the suffix that Probe::OnBehaviorChange writes, leading space included. The two formats
// have to change together.
std::string Change(UCrc32 mechanic) { return " change " + std::to_string(mechanic.GetValue()); }

// The load order differs from the run order on purpose. The priorities in load order are audio 7,
// engine 2, draw 7, ai -10 and input 0; sorted, they give ai, input, engine, audio, draw, with
// audio before draw because equal priorities keep their load order.
TEST_F(PhysicsObjects, BehavioursRunInTheOrderOfTheirMechanics) {
    Thing* thing = new Thing("thing");
    thing->LoadBehavior(BEHAVIOR_MECHANIC_AUDIO, kProbe, Named("audio"));   // not listed
    thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, kProbe, Named("engine")); // 2
    thing->LoadBehavior(BEHAVIOR_MECHANIC_DRAW, kProbe, Named("draw"));     // not listed, after audio
    thing->LoadBehavior(BEHAVIOR_MECHANIC_AI, kAIProbe, Named("ai"));       // -10, though unlisted
    thing->LoadBehavior(BEHAVIOR_MECHANIC_INPUT, kProbe, Named("input"));   // 0
    ASSERT_EQ(thing->CountBehaviors(), 5u);
    EXPECT_EQ(thing->FindBehavior(BEHAVIOR_MECHANIC_ENGINE)->GetPriority(), 2);
    // The sample car lists seven mechanics, at places 0 to 6, so one that is not listed gets 7 and
    // runs after them all.
    EXPECT_EQ(thing->FindBehavior(BEHAVIOR_MECHANIC_DRAW)->GetPriority(), 7);

    sLog.clear();
    Frame(Sim::kTickStep);
    EXPECT_EQ(sLog, (std::vector<std::string>{"thing", "ai", "input", "engine", "audio", "draw"}));

    // Paused: no tick, but everything else still reaches it.
    sLog.clear();
    thing->PauseBehavior(BEHAVIOR_MECHANIC_ENGINE, true);
    // The repeated pause must do nothing: one OnPause is expected in the log, not two.
    thing->PauseBehavior(BEHAVIOR_MECHANIC_ENGINE, true);
    EXPECT_FALSE(thing->IsBehaviorActive(BEHAVIOR_MECHANIC_ENGINE));
    EXPECT_TRUE(thing->IsBehaviorActive(BEHAVIOR_MECHANIC_DRAW));
    // No behaviour was ever loaded for DAMAGE, and an empty mechanic counts as inactive just as a
    // paused one does.
    EXPECT_FALSE(thing->IsBehaviorActive(BEHAVIOR_MECHANIC_DAMAGE));
    Frame(Sim::kTickStep);
    thing->Reset();
    // Called directly, for a mechanic that holds nothing, to show that the notification reaches
    // the paused engine as well.
    thing->OnBehaviorChange(BEHAVIOR_MECHANIC_DAMAGE);
    thing->OnAttached(nullptr);
    thing->OnDetached(nullptr);
    const std::vector<std::string> expected = {
        "thing", "ai", "input", "audio", "draw", // engine skipped
        "ai Reset", "input Reset", "engine Reset", "audio Reset", "draw Reset",
        "ai" + Change(BEHAVIOR_MECHANIC_DAMAGE), "input" + Change(BEHAVIOR_MECHANIC_DAMAGE),
        "engine" + Change(BEHAVIOR_MECHANIC_DAMAGE), "audio" + Change(BEHAVIOR_MECHANIC_DAMAGE),
        "draw" + Change(BEHAVIOR_MECHANIC_DAMAGE), "ai attached", "input attached", "engine attached",
        "audio attached", "draw attached", "ai detached", "input detached", "engine detached", "audio detached",
        "draw detached"};
    // Only the first entry is cut from the copy. Had the second pause logged another OnPause, it
    // would now stand at the front and the comparison would fail.
    std::vector<std::string> got = sLog;
    got.erase(got.begin()); // the first pause
    EXPECT_EQ(sLog.front(), "engine OnPause");
    EXPECT_EQ(got, expected);

    sLog.clear();
    thing->PauseBehavior(BEHAVIOR_MECHANIC_ENGINE, false);
    thing->PauseBehavior(BEHAVIOR_MECHANIC_ENGINE, false);
    EXPECT_EQ(sLog, std::vector<std::string>{"engine OnUnPause"});
    // The result tells whether there was a behaviour to reset: ENGINE has one, DAMAGE has none.
    EXPECT_TRUE(thing->ResetBehavior(BEHAVIOR_MECHANIC_ENGINE));
    EXPECT_FALSE(thing->ResetBehavior(BEHAVIOR_MECHANIC_DAMAGE));
    thing->Kill();
}

TEST_F(PhysicsObjects, LoadingAndReleasingPerMechanic) {
    Thing* thing = new Thing("thing");
    Behavior* engine = thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, kProbe, Named("engine"));
    ASSERT_NE(engine, nullptr);
    thing->LoadBehavior(BEHAVIOR_MECHANIC_DRAW, kProbe, Named("draw"));

    // The loaded signature again: the same behaviour, no notification.
    sLog.clear();
    // The name "again" is never used, because a matching signature returns the loaded behaviour
    // before a new one is built.
    EXPECT_EQ(thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, kProbe, Named("again")), engine);
    EXPECT_TRUE(sLog.empty());

    // Another signature replaces it, the others hearing of both steps.
    sLog.clear();
    Behavior* other = thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, kOtherProbe, Named("other"));
    ASSERT_NE(other, nullptr);
    // Traced: the old engine is deleted first, and draw alone hears of the removal. The new one
    // then joins at priority 2, ahead of draw at 7, so it hears of its own loading before draw
    // hears of the change a second time.
    EXPECT_EQ(sLog, (std::vector<std::string>{"engine deleted", "draw" + Change(BEHAVIOR_MECHANIC_ENGINE),
                                              "other" + Change(BEHAVIOR_MECHANIC_ENGINE),
                                              "draw" + Change(BEHAVIOR_MECHANIC_ENGINE)}));

    // kNull removes, notifies and gives null.
    sLog.clear();
    EXPECT_EQ(thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, UCrc32::kNull, Named("none")), nullptr);
    // One notification instead of the two of a replacement, since nothing takes the empty place.
    EXPECT_EQ(sLog, (std::vector<std::string>{"other deleted", "draw" + Change(BEHAVIOR_MECHANIC_ENGINE)}));
    EXPECT_EQ(thing->FindBehavior(BEHAVIOR_MECHANIC_ENGINE), nullptr);

    // A class nobody registered: the mechanic stays empty.
    thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, kProbe, Named("engine"));
    // The old behaviour is given up before the new signature proves unknown, so a failed load does
    // not keep the previous engine. Only draw is left, hence the count of 1 below.
    EXPECT_EQ(thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, UCrc32("NoSuchBehaviour"), Named("x")), nullptr);
    EXPECT_EQ(thing->FindBehavior(BEHAVIOR_MECHANIC_ENGINE), nullptr);
    EXPECT_EQ(thing->CountBehaviors(), 1u);

    // Released all at once: the keys stay, with nothing behind them.
    thing->LoadBehavior(BEHAVIOR_MECHANIC_AUDIO, kProbe, Named("audio"));
    const unsigned keys = thing->CountMechanics();
    thing->ReleaseBehaviors();
    // This count is what shows that the keys stay: FindBehavior gives null for an emptied mechanic
    // and for an unknown one alike.
    EXPECT_EQ(thing->CountMechanics(), keys);
    EXPECT_EQ(thing->CountBehaviors(), 0u);
    for (unsigned i = 0; i < keys; ++i) EXPECT_EQ(thing->FindBehavior(thing->GetMechanic(i)), nullptr);

    // A released object loads nothing.
    thing->Kill();
    // The pointer can still be used here because Kill only queues the object; it is deleted in a
    // later garbage pass, and no frame runs in between.
    EXPECT_EQ(thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, kProbe, Named("late")), nullptr);
    EXPECT_EQ(thing->CountBehaviors(), 0u);
}

TEST_F(PhysicsObjects, QueryBehaviorAnswersOnlyForTheMechanicOfTheInterface) {
    Thing* thing = new Thing("thing");
    Behavior* driver = thing->LoadBehavior(BEHAVIOR_MECHANIC_AI, kInputProbe, Named("driver"));
    ASSERT_NE(driver, nullptr);
    IInput* input = nullptr;
    EXPECT_TRUE(thing->QueryBehavior(BEHAVIOR_MECHANIC_AI, &input));
    // Two casts are needed because Behavior and IInput are unrelated bases of InputProbe. The way
    // leads down to the full type and up again, and may shift the address.
    EXPECT_EQ(input, static_cast<IInput*>(static_cast<InputProbe*>(driver)));
    // A made-up address that is never dereferenced. Starting from null would not tell "left alone"
    // from "set to null".
    IInput* const sentinel = reinterpret_cast<IInput*>(std::uintptr_t(0x40));
    IInput* untouched = sentinel;
    EXPECT_FALSE(thing->QueryBehavior(BEHAVIOR_MECHANIC_ENGINE, &untouched));
    EXPECT_EQ(untouched, sentinel);

    // Released, its interfaces are gone from the object.
    thing->ReleaseBehavior(BEHAVIOR_MECHANIC_AI);
    EXPECT_EQ(UCOM::QueryInterface<IInput>(static_cast<ISimable*>(thing)), nullptr);
    // The mechanic is the right one this time, so the query does run and writes null over the old
    // pointer, unlike the mismatch above, which leaves the output untouched.
    EXPECT_FALSE(thing->QueryBehavior(BEHAVIOR_MECHANIC_AI, &input));
    EXPECT_EQ(input, nullptr);

    // The rigid body is cached from its own mechanic only.
    EXPECT_EQ(thing->GetRigidBody(), nullptr);
    ASSERT_NE(LoadBody(*thing), nullptr);
    IRigidBody* body = nullptr;
    EXPECT_TRUE(thing->QueryBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, &body));
    EXPECT_EQ(thing->GetRigidBody(), body);
    EXPECT_EQ(thing->GetPosition().y, 50.0f);
    EXPECT_FALSE(thing->IsRigidBodySimple());
    thing->ReleaseBehavior(BEHAVIOR_MECHANIC_RIGIDBODY);
    EXPECT_EQ(thing->GetRigidBody(), nullptr);
    // Without a body the position falls back to zero height instead of reading through the null
    // cached pointer.
    EXPECT_EQ(thing->GetPosition().y, 0.0f);
    thing->Kill();
}

TEST_F(PhysicsObjects, TheFirstRigidBodyOpensTheWorldConnectionOnce) {
    // Has to be in place before the first body is loaded, since that is the moment the object
    // opens its connection.
    const Sim::ConnectionFactory::Prototype proto(WorldConn::Pkt_Body_Open::kConnectionClass, &BodyConn::Construct);
    // Statics outlive a single test, so the count is reset before it is compared.
    BodyConn::sOpened = 0;
    Thing* thing = new Thing("thing");
    thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, kProbe, Named("engine"));
    EXPECT_EQ(BodyConn::sOpened, 0);
    ASSERT_NE(LoadBody(*thing), nullptr);
    EXPECT_EQ(BodyConn::sOpened, 1);
    EXPECT_EQ(BodyConn::sName, UCrc32(0x998C21C0u));
    EXPECT_EQ(BodyConn::sWorldId, thing->GetWorldID());
    ASSERT_NE(BodyConn::sLast, nullptr);
    EXPECT_EQ(thing->GetWorldService(), BodyConn::sLast->GetHandle());

    // Another body and other mechanics open nothing more.
    thing->LoadBehavior(BEHAVIOR_MECHANIC_DRAW, kProbe, Named("draw"));
    // Releasing the body drops the cached pointer but leaves the connection open, so the next body
    // finds it there and the count stays at 1.
    thing->ReleaseBehavior(BEHAVIOR_MECHANIC_RIGIDBODY);
    EXPECT_EQ(thing->GetRigidBody(), nullptr);
    ASSERT_NE(LoadBody(*thing), nullptr);
    EXPECT_EQ(BodyConn::sOpened, 1);

    // The world asks for the pose: matrix with the position in row 3, and velocity.
    WorldConn::Pkt_Body_Service packet;
    // The connection passes the packet on to the object's OnService, which fills it in from the
    // rigid body.
    EXPECT_TRUE(BodyConn::sLast->Service(&packet));
    // No frame has run since the load, so these are still LoadBody's own values: height 50, an
    // identity orientation with v0.x at 1, and a z velocity of 2.
    EXPECT_EQ(packet.mMatrix.v3.y, 50.0f);
    EXPECT_EQ(packet.mMatrix.v3.w, 1.0f);
    EXPECT_EQ(packet.mMatrix.v0.x, 1.0f);
    EXPECT_EQ(packet.mVelocity.z, 2.0f);
    // The object answers only for the service handle it holds, so the same packet under a null
    // handle is turned down.
    EXPECT_FALSE(thing->OnService(nullptr, &packet));

    // Killing closes it.
    thing->Kill();
    // The connection is already gone before any garbage pass, so Kill itself closes it and does
    // not leave that to the destructor.
    EXPECT_EQ(BodyConn::sLast, nullptr);
    EXPECT_EQ(thing->GetWorldService(), nullptr);
}

TEST_F(PhysicsObjects, KillDefersDeletionToTheCollectorInReleaseOrder) {
    Thing* first = new Thing("first");
    Thing* second = new Thing("second", 77);
    const HSIMABLE a = first->GetInstanceHandle();
    const HSIMABLE b = second->GetInstanceHandle();
    EXPECT_GT(UTL::HandleToKey(b), UTL::HandleToKey(a));
    // With no id given, the handle's key gets bit 24 set: a key of 5 would give 0x01000005.
    EXPECT_EQ(first->GetWorldID(), UTL::HandleToKey(a) | 0x01000000u);
    EXPECT_EQ(second->GetWorldID(), 77u);

    // Killed in the reverse of the order they were made, so the deletion order shows which of the
    // two the collector follows. The repeated Kill on first must not queue it twice.
    second->Kill();
    first->Kill();
    first->Kill();
    EXPECT_TRUE(sDeleted.empty());
    // Until the garbage pass the handle still resolves to the killed object, so finding an
    // instance does not prove that it is live.
    EXPECT_EQ(ISimable::FindInstance(a), first);
    sLog.clear();
    Frame(Sim::kTickStep);
    EXPECT_TRUE(sLog.empty()); // released objects no longer simulate
    EXPECT_EQ(sDeleted, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(ISimable::FindInstance(a), nullptr);
    EXPECT_EQ(ISimable::FindInstance(b), nullptr);

    Thing* third = new Thing("third");
    // Keys keep growing after a deletion, so a stale handle to an old object does not come to name
    // a new one.
    EXPECT_GT(UTL::HandleToKey(third->GetInstanceHandle()), UTL::HandleToKey(b));
    third->Kill();
}

TEST_F(PhysicsObjects, ASecondEntityDetachesTheFirst) {
    Thing* thing = new Thing("thing");
    Sim::Entity* one = new Driver();
    Sim::Entity* two = new Driver();
    EXPECT_TRUE(thing->Attach(static_cast<Sim::IEntity*>(one)));
    EXPECT_EQ(thing->GetEntity(), static_cast<Sim::IEntity*>(one));
    // An entity alone does not make the object a player's; that needs an IPlayer, which a plain
    // Driver does not bring.
    EXPECT_FALSE(thing->IsPlayer());
    EXPECT_TRUE(thing->Attach(static_cast<Sim::IEntity*>(two)));
    EXPECT_EQ(thing->GetEntity(), static_cast<Sim::IEntity*>(two));
    EXPECT_FALSE(thing->IsAttached(static_cast<Sim::IEntity*>(one)));
    EXPECT_TRUE(thing->IsAttached(static_cast<Sim::IEntity*>(two)));
    // Attaching what is already attached is refused and reported as false.
    EXPECT_FALSE(thing->Attach(static_cast<Sim::IEntity*>(two)));
    thing->DetachEntity();
    EXPECT_EQ(thing->GetEntity(), nullptr);
    EXPECT_FALSE(thing->IsAttached(static_cast<Sim::IEntity*>(two)));
    // Detaching leaves an entity alive, so both drivers have to be killed separately from the
    // object.
    one->Kill();
    two->Kill();
    thing->Kill();
}

// An owner chain that loops back, of any length, ends the walk.
TEST_F(PhysicsObjects, OwnerWalksStopOnALoop) {
    Thing* a = new Thing("a");
    Thing* b = new Thing("b");
    Thing* c = new Thing("c");
    Thing* outsider = new Thing("outsider");
    a->SetOwnerObject(b);
    b->SetOwnerObject(c);
    c->SetOwnerObject(b); // b -> c -> b, a loop a's walk enters without coming back to a
    EXPECT_EQ(a->GetOwner(), b);
    // Found on the second step, a to b to c, before the loop matters.
    EXPECT_TRUE(a->IsOwnedBy(c));
    // No handle in the loop matches, so the walk goes round b and c until the limit of
    // kMaxOwnerSteps, 16, ends it with false.
    EXPECT_FALSE(a->IsOwnedBy(outsider));
    EXPECT_FALSE(a->IsOwnedByPlayer());
    EXPECT_FALSE(a->IsOwnedBy(nullptr));
    EXPECT_FALSE(outsider->IsOwnedBy(a));
    a->SetOwnerObject(nullptr);
    EXPECT_EQ(a->GetOwnerHandle(), nullptr);
    for (Thing* t : {a, b, c, outsider}) t->Kill();
}

std::string sReported;
// Appends, so that a report delivered in several pieces is still searched as one text.
void Capture(const char* text) { sReported += text; }

// The collector and the simable table hold 160 each.
TEST_F(PhysicsObjects, A161stLiveObjectIsRefusedWithAMessage) {
    std::vector<Thing*> things;
    while (ISimable::Count() < PhysicsObject::kMaxObjects) things.push_back(new Thing("many"));
    sReported.clear();
    const PlatformReportSink previous = PlatformSetReportSink(&Capture);
    // The sink is swapped around this one expression only. operator new is noexcept, so its null
    // makes the whole expression null and the constructor is skipped.
    Thing* refused = new Thing("refused");
    PlatformSetReportSink(previous);
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(sReported.find("160 physics objects"), std::string::npos) << sReported;
    // The refused object has taken no slot in the collector.
    EXPECT_EQ(Garbage::_mCollector.Count(), things.size());
    for (Thing* t : things) t->Kill();
    Frame(Sim::kTickStep);
    EXPECT_EQ(Garbage::_mCollector.Count(), 0u);
}

// A run of the simulation with the rigid-body task installed: the object's
// body falls under the simulation's step, and nothing is left afterwards.
TEST_F(PhysicsObjects, ASimulationRunWithABodyLeavesNoObject) {
    // SetUp has already started a run, so that one is ended first; the installed calls are put
    // back between the two runs, and the new one starts with them.
    Sim::Shutdown();
    mInstalledCalls.Restore();
    StartSim();
    Thing* thing = new Thing("thing");
    Thing* kept = new Thing("kept");
    ASSERT_NE(LoadBody(*thing), nullptr);
    thing->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, kProbe, Named("engine"));
    thing->LoadBehavior(BEHAVIOR_MECHANIC_DAMAGE, kProbe, Named("damage"));
    ASSERT_NE(LoadBody(*kept), nullptr);
    for (int i = 0; i < 60; ++i) Frame(Sim::kTickStep);
    // The body starts with no vertical speed, so a lower position and a downward velocity can only
    // come from the simulation stepping it. The checks ask for the direction, not for an exact
    // distance.
    EXPECT_LT(thing->GetPosition().y, 50.0f);
    Vector3 v;
    thing->GetLinearVelocity(v);
    EXPECT_LT(v.y, 0.0f);
    thing->Kill();
    Frame(Sim::kTickStep);
    // Only the killed object goes in this frame; kept is still alive and is left for the shutdown.
    EXPECT_EQ(sDeleted, std::vector<std::string>{"thing"});
    Sim::Shutdown();
    // Nobody called Kill on kept, so the shutdown itself has to release and delete the objects
    // still alive.
    EXPECT_EQ(sDeleted, (std::vector<std::string>{"thing", "kept"}));
    EXPECT_EQ(Garbage::_mCollector.Count(), 0u);
    // The bodies belong to their objects' behaviours, so they must be gone together with the
    // objects.
    EXPECT_EQ(RigidBody::mCount, 0u);
}

// A plain TEST without the fixture: the table has to be filled by linking alone, with no
// simulation started here.
TEST(PhysicsCalls, AreInstalledWhenTheLibraryIsLinked) {
    EXPECT_NE(Sim::gPhysicsCalls.mUpdateRigidBodies, nullptr);
    EXPECT_NE(Sim::gPhysicsCalls.mUpdateSimpleRigidBodies, nullptr);
    EXPECT_NE(Sim::gPhysicsCalls.mUpdateDrafters, nullptr);
    // The body tables are this library's; the core reads them only through the table.
    ASSERT_NE(Sim::gPhysicsCalls.mGetRigidBody, nullptr);
    // kMaxBodies is one past the last valid index, and the lookup must answer null there instead
    // of reading beyond its table.
    EXPECT_EQ(Sim::gPhysicsCalls.mGetRigidBody(RigidBody::kMaxBodies), nullptr);
    EXPECT_EQ(Sim::gPhysicsCalls.mGetSimpleRigidBody(SimpleRigidBody::kMaxBodies), nullptr);
    EXPECT_EQ(Sim::gPhysicsCalls.mCountRigidBodies(), RigidBody::mCount);
    EXPECT_EQ(Sim::gPhysicsCalls.mCountSimpleRigidBodies(), SimpleRigidBody::mCount);
}

} // namespace

} // namespace PhysicsObjectTests
