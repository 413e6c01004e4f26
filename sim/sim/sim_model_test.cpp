// Simulation models: the model tree and its release, world ids, binding to a
// simulated object, drawing, named effects, the sequencer context and its
// dynamic data, and the once-a-frame update.
#include "sim/sim/sim_model.h"

#include "sim/events/seq_test_util.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_world_packets.h"
#include "tools/events/event_seq_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace sim_model_test {

using Sim::Model;
// These aliases name the template bases whose static state the tests inspect: the collector, the
// table of live models and the handle counter.
typedef UTL::GarbageNode<Model, 442> ModelGarbage;
typedef UTL::Listable<IModel, 442> ModelTable;
typedef UTL::Instanceable<HMODEL, IModel, 442> ModelHandles;

// Kept outside the models because the checks run after the objects are gone.
std::vector<std::string> gDeleted; // names of deleted test models, in order
std::vector<std::string> gHooks;   // hook calls, "name:hook"

// The smallest concrete model: it supplies the four functions Model leaves pure and records how
// often, and in what order, the base calls into it.
class TestModel : public Model {
public:
    // One string serves twice: hashed as the part name for lookups, and kept as text for the logs.
    // It adds no interfaces, hence the 0.
    TestModel(const char* name, IModel* parent, const CollisionGeometry::Bounds* bounds = nullptr)
        : Model(parent, bounds, UCrc32(name), 0), mName(name) {}
    // A derived destructor runs before the base one, so a model's name is logged before ~Model
    // detaches its children.
    ~TestModel() override { gDeleted.push_back(mName); }

    void OnProcessFrame(float time) override {
        ++mFrames;
        mLastTime = time;
    }
    void GetTransform(UMath::Matrix4& m) const override { m = mTransform; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }

    std::string mName;
    UMath::Matrix4 mTransform = UMath::Matrix4::kIdentity;
    Attrib::Instance mAttributes;
    int mFrames = 0;
    float mLastTime = 0.0f;
    // What OnDraw returns, so a test can follow the answer back through the service call.
    bool mDrawAnswer = true;
    int mDraws = 0;

protected:
    void OnBeginSimulation() override { gHooks.push_back(mName + ":begin-sim"); }
    void OnEndSimulation() override { gHooks.push_back(mName + ":end-sim"); }
    void OnBeginDraw() override { gHooks.push_back(mName + ":begin-draw"); }
    bool OnDraw(Sim::Packet*) override {
        ++mDraws;
        return mDrawAnswer;
    }
    void OnEndDraw() override { gHooks.push_back(mName + ":end-draw"); }
};

// A simulated object that models can bind to (it offers IAttachable too).
class Body : public UCOM::Object, public ISimable, public IAttachable {
public:
    // The 2 counts the interfaces offered, ISimable and IAttachable.
    Body() : UCOM::Object(2), ISimable(this), IAttachable(this), mAttachments(this) {}
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = mLinear; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = mAngular; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    // The three attachment calls forward to the list held by value, so a body has its list from
    // the start, whereas a model makes one on demand.
    bool Attach(UCOM::IUnknown* o) override { return mAttachments.Attach(o); }
    bool Detach(UCOM::IUnknown* o) override { return mAttachments.Detach(o); }
    bool IsAttached(const UCOM::IUnknown* o) const override { return mAttachments.IsAttached(o); }
    void OnAttached(IAttachable*) override {}
    void OnDetached(IAttachable*) override {}
    const IAttachable::List* GetAttachments() const override { return &mAttachments; }

    // All six components differ, so a swapped axis or a mix-up of linear and angular velocity
    // shows up in the checks.
    UMath::Vector3 mLinear{1, 2, 3};
    UMath::Vector3 mAngular{4, 5, 6};
    Sim::Attachments mAttachments;
};

// Tests create models with new and may simply leave them; TearDown releases and collects whatever
// remains, which is also how the collector owns them in use.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        gDeleted.clear();
        gHooks.clear();
        // A model left over from elsewhere would upset the counts and the handle order, so the
        // test stops at once.
        ASSERT_EQ(ModelTable::Count(), 0u);
    }
    void TearDown() override {
        for (const auto& n : ModelGarbage::_mCollector.Live())
            if (n.mActive) n.mObject->ReleaseModel();
        ModelGarbage::Collect();
        // An empty table and an empty collector together show that no model leaked from the test.
        EXPECT_EQ(ModelTable::Count(), 0u);
        EXPECT_EQ(ModelGarbage::_mCollector.Count(), 0u);
    }
};

TEST_F(ModelTest, ChildrenInheritCausalityAndJoinTheirParent) {
    auto* root = new TestModel("root", nullptr);
    // Must come before the children are made: the constructor copies the causality, and a later
    // change on the parent is not passed down. The handle is an arbitrary value that is only
    // compared.
    root->SetCausality(reinterpret_cast<HCAUSE>(3), 1.5f);
    auto* child = new TestModel("child", root);
    auto* grandchild = new TestModel("grandchild", child);

    EXPECT_EQ(child->GetCausality(), reinterpret_cast<HCAUSE>(3));
    EXPECT_EQ(grandchild->GetCausalityTime(), 1.5f);
    EXPECT_TRUE(root->IsRootModel());
    EXPECT_FALSE(child->IsRootModel());
    EXPECT_EQ(root->GetRootModel(), static_cast<IModel*>(root));
    // Two levels up: the constructor climbs to the topmost ancestor and does not stop at the
    // parent.
    EXPECT_EQ(grandchild->GetRootModel(), static_cast<IModel*>(root));
    EXPECT_EQ(grandchild->GetParentModel(), static_cast<IModel*>(child));
    EXPECT_EQ(root->GetChildModel(UCrc32("child")), static_cast<IModel*>(child));
    EXPECT_EQ(root->GetChildModel(UCrc32("grandchild")), nullptr); // children only
    EXPECT_EQ(root->GetChildModel(UCrc32::kNull), nullptr);
    // The link is visible from both ends although only the child's constructor called Attach.
    EXPECT_TRUE(root->IsAttached(static_cast<IModel*>(child)));
    EXPECT_TRUE(child->IsAttached(static_cast<IModel*>(root)));
}

TEST_F(ModelTest, ReleasingAParentDeletesItsChildrenInTheSamePass) {
    auto* root = new TestModel("root", nullptr);
    auto* a = new TestModel("a", root);
    // The pointer is not kept; the model stays reachable through its parent's children and the
    // collector.
    new TestModel("a1", a);
    new TestModel("b", root);
    root->ReleaseModel();
    EXPECT_TRUE(gDeleted.empty()); // released, still alive until the pass
    EXPECT_TRUE(a->IsReleased());
    ModelGarbage::Collect();
    // The order in which ReleaseModel reached the collector: root descends into a, a into a1, so
    // a1 is handed over first, then a, then b and finally root.
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"a1", "a", "b", "root"}));
}

TEST_F(ModelTest, DeletingAParentReleasesItsChildrenWhichGoInTheSamePassAfterIt) {
    auto* root = new TestModel("root", nullptr);
    auto* child = new TestModel("child", root);
    new TestModel("grandchild", child);
    // Destroying the attachment list tells the child that its parent is gone, and the child's
    // OnDetached then calls ReleaseModel.
    delete root; // as the final sweep does: no release first
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"root"}));
    EXPECT_TRUE(child->IsReleased());
    EXPECT_EQ(child->GetParentModel(), nullptr);
    ModelGarbage::Collect();
    // The child releases the grandchild before handing itself over, so the grandchild is deleted
    // first.
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"root", "grandchild", "child"}));
}

TEST_F(ModelTest, DetachingTheParentReleasesTheChild) {
    auto* root = new TestModel("root", nullptr);
    auto* child = new TestModel("child", root);
    EXPECT_EQ(root->GetNumChildren(), 1u);
    // One call reaches both ends: the child releases itself on losing its parent, while the root
    // merely erases it from the children.
    child->Detach(static_cast<IModel*>(root));
    EXPECT_TRUE(child->IsReleased());
    EXPECT_EQ(root->GetNumChildren(), 0u);
    EXPECT_FALSE(root->IsReleased());
}

TEST_F(ModelTest, WorldIdIsTheHandleWithBit26) {
    // A reference to the shared counter itself, so assigning to it decides which handle comes
    // next.
    auto& next = ModelHandles::_mHNext;
    const uint32_t saved = next;
    // With the counter at 4, the next model gets handle 5.
    next = 4; // no model lives, so the handle list stays in order
    auto* model = new TestModel("five", nullptr);
    EXPECT_EQ(UTL::HandleToKey(model->IModel::GetInstanceHandle()), 5u);
    EXPECT_EQ(model->GetWorldID(), 5u | 0x04000000u);
    EXPECT_EQ(ModelHandles::FindInstance(model->IModel::GetInstanceHandle()),
              static_cast<IModel*>(model));
    // The counter only moves back up, so handles given out earlier are not issued again: a saved
    // 40 is restored over 5, but a saved 2 leaves the 5.
    if (saved > next) next = saved;
}

TEST_F(ModelTest, DynamicDataWordsAreFilled) {
    auto* model = new TestModel("m", nullptr);
    model->mTransform.v2 = UMath::Vector4{0, 0, 1, 0};
    model->mTransform.v3 = UMath::Vector4{10, 20, 30, 1};

    // Filled while nothing is bound, to show that word 18 is skipped and the velocities read zero.
    EventSys::DynamicData unbound;
    EXPECT_TRUE(model->GetDynamicData(nullptr, &unbound));
    EXPECT_EQ(unbound.mUser.GetWord(18), 0u); // no simulated object
    EXPECT_EQ(unbound.mUser.GetFloat(8), 0.0f);

    Body body;
    model->Attach(static_cast<ISimable*>(&body));
    EventSys::DynamicData d;
    EXPECT_TRUE(model->GetDynamicData(nullptr, &d));
    // In order: row 3 (10, 20, 30, 1), row 2 (0, 0, 1, 0), linear velocity (1, 2, 3), angular
    // velocity (4, 5, 6). The zeros at words 11 and 15 are never written by the model.
    const float expected[16] = {10, 20, 30, 1, 0, 0, 1, 0, 1, 2, 3, 0, 4, 5, 6, 0};
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(d.mUser.GetFloat(i), expected[i]) << "word " << i;
    EXPECT_EQ(d.mUser.GetWord(18), UTL::HandleToKey(body.GetInstanceHandle()));
    EXPECT_EQ(d.mUser.GetWord(20), model->GetWorldID());
    EXPECT_EQ(d.mUser.GetWord(21), UTL::HandleToKey(model->IModel::GetInstanceHandle()));
    // Words 16 and 19 lie between the filled ones and must stay untouched.
    EXPECT_EQ(d.mUser.GetWord(16), 0u);
    EXPECT_EQ(d.mUser.GetWord(19), 0u);
    // The body is a local, while the model lives until TearDown, so the binding ends while both
    // exist.
    model->EndSimulation();

    EXPECT_EQ(model->GetContextOwner(), static_cast<UCOM::IUnknown*>(static_cast<IModel*>(model)));
    // Filled beforehand, so that a write by the model would be noticed.
    char text[8] = "x";
    EXPECT_FALSE(model->GetContextDebugName(text, sizeof text));
    EXPECT_STREQ(text, "x");
}

TEST_F(ModelTest, BindingToASimulatedObject) {
    auto* model = new TestModel("m", nullptr);
    Body body, other;
    UMath::Vector3 v;
    model->GetLinearVelocity(v);
    EXPECT_EQ(v.x, 0.0f); // zero when not bound

    model->Attach(static_cast<ISimable*>(&body));
    EXPECT_EQ(model->GetSimable(), static_cast<ISimable*>(&body));
    // The second body is attached all the same, which is why it needs its own Detach at the end.
    model->Attach(static_cast<ISimable*>(&other)); // a second one does not replace it
    EXPECT_EQ(model->GetSimable(), static_cast<ISimable*>(&body));
    model->GetLinearVelocity(v);
    EXPECT_EQ(v.y, 2.0f);
    model->GetAngularVelocity(v);
    EXPECT_EQ(v.z, 6.0f);

    model->HideModel(); // ends the simulation too
    EXPECT_EQ(model->GetSimable(), nullptr);
    EXPECT_FALSE(body.IsAttached(static_cast<IModel*>(model)));
    // HideModel ends drawing before simulation. The end-draw entry appears although drawing never
    // began, and the second body adds no begin-sim.
    EXPECT_EQ(gHooks, (std::vector<std::string>{"m:begin-sim", "m:end-draw", "m:end-sim"}));
    // HideModel detached only the bound body. This one was never bound, so no hook runs for it.
    model->Detach(static_cast<ISimable*>(&other));
}

// The render side's connection for the test models.
constexpr UCrc32 kDrawConn{"TestModelRenderConn"};
// Its class key tells the factory which connection to build; the same packet type then serves as
// the payload of each draw update.
class OpenDraw : public Sim::Packet {
public:
    explicit OpenDraw(UCrc32 cls = kDrawConn) : mClass(cls) {}
    UCrc32 ConnectionClass() override { return mClass; }
    u32 Type() override { return 1; }
    u32 Size() override { return sizeof(*this); }
    UCrc32 mClass;
};
class DrawConn : public Sim::Connection {
public:
    using Connection::Connection;
    static Sim::Connection* Construct(const Sim::ConnectionData& d) { return new DrawConn(d); }
    // The cast holds only for handles opened with kDrawConn, since DrawConn is what that key
    // constructs.
    static DrawConn* Of(HSIMSERVICE s) { return static_cast<DrawConn*>(Connection::FromHandle(s)); }
    // Plays the render side: the packet goes through the service to the model's OnService, and the
    // model's answer comes back as the result.
    bool Update() {
        OpenDraw p;
        return Service(&p);
    }

protected:
    // Construct made the connection with new, so closing is where it deletes itself.
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }
};
// Static, so the class is known to the factory before any test runs.
const Sim::ConnectionFactory::Prototype sDrawConn(kDrawConn, &DrawConn::Construct);

TEST_F(ModelTest, DrawingAndHiding) {
    auto* model = new TestModel("m", nullptr);
    EXPECT_TRUE(model->IsHidden());
    OpenDraw missing(UCrc32("NoSuchRenderConn"));
    // No service results, so mDrawService stays null and the next BeginDraw is free to open one.
    model->BeginDraw(UCrc32("draw"), &missing);
    EXPECT_TRUE(model->IsHidden()); // the factory made nothing

    OpenDraw open;
    model->BeginDraw(UCrc32("draw"), &open);
    ASSERT_FALSE(model->IsHidden());
    const HSIMSERVICE service = model->GetDrawService();
    model->BeginDraw(UCrc32("draw"), &open); // already drawing: nothing
    EXPECT_EQ(model->GetDrawService(), service);
    // A second open that overwrote the handle would show here as a count of 2.
    EXPECT_EQ(model->GetServiceCount(), 1);

    EXPECT_TRUE(DrawConn::Of(service)->Update());
    // The service is still open and still answers; only the model's reply changes, and it must
    // come through unaltered.
    model->mDrawAnswer = false;
    EXPECT_FALSE(DrawConn::Of(service)->Update());
    EXPECT_EQ(model->mDraws, 2);
    OpenDraw p;
    // The address of a local stands for a foreign handle: it is not null, so the comparison with
    // the model's own service has to reject it. It is never dereferenced.
    EXPECT_FALSE(model->OnService(reinterpret_cast<HSIMSERVICE>(&p), &p)); // not its service

    // Sets non-default values first, so that the reset by EndDraw can be observed.
    model->UpdateVisibility(true, 25.0f);
    EXPECT_TRUE(model->InView());
    model->EndDraw();
    EXPECT_TRUE(model->IsHidden());
    EXPECT_FALSE(model->InView());
    EXPECT_EQ(model->DistanceToView(), 0.0f);
    EXPECT_EQ(model->GetServiceCount(), 0);

    // Drawing can start again after EndDraw, because the handle was cleared.
    model->BeginDraw(UCrc32("draw"), &open);
    model->HideModel();
    EXPECT_TRUE(model->IsHidden());
}

TEST_F(ModelTest, AReleasedModelAnswersNoServiceCallEvenWhileItsDrawServiceIsOpen) {
    auto* model = new TestModel("m", nullptr);
    // No collection has run yet, so the pointer stays valid for the rest of the test.
    model->ReleaseModel();
    OpenDraw open;
    model->BeginDraw(UCrc32("draw"), &open); // a service opened after the release
    ASSERT_FALSE(model->IsHidden());
    // The handle matches the open draw service, so the refusal comes from the released check
    // alone. The destructor closes this service when TearDown collects.
    EXPECT_FALSE(DrawConn::Of(model->GetDrawService())->Update());
    EXPECT_EQ(model->mDraws, 0);
}

// The world's side of the models' effects.
struct EffectOpen {
    const Attrib::Collection* mEffect;
    const Attrib::Collection* mOwnerAttributes;
    u32 mOwnerWorldID;
};
std::vector<EffectOpen> gEffectOpens;
int gEffectCloses = 0;
class EffectConn : public Sim::Connection {
public:
    // The packet cast relies on the registration under the packet's own connection class.
    explicit EffectConn(const Sim::ConnectionData& d) : Connection(d) {
        auto* p = static_cast<WorldConn::Pkt_Effect_Open*>(d.mPacket);
        gEffectOpens.push_back({p->mEffect, p->mOwnerAttributes, p->mOwnerWorldID});
    }
    static Sim::Connection* Construct(const Sim::ConnectionData& d) { return new EffectConn(d); }

protected:
    void OnClose() override {
        // Counted here because the connection object is gone right afterwards.
        ++gEffectCloses;
        delete this;
    }
    int OnStatusCheck() override { return 1; }
};

TEST_F(ModelTest, NamedEffects) {
    const Sim::ConnectionFactory::Prototype proto(WorldConn::Pkt_Effect_Open::kConnectionClass, &EffectConn::Construct);
    // SetUp clears only the deletion and hook logs, so these two are reset by hand.
    gEffectOpens.clear();
    gEffectCloses = 0;
    // A made-up address used as an identity; the test only compares it.
    const auto* sparks = reinterpret_cast<const Attrib::Collection*>(0x1000);
    const UMath::Vector3 p{1, 2, 3}, d{0, 1, 0};

    auto* model = new TestModel("m", nullptr);
    model->PlayEffect(UCrc32::kNull, sparks, p, d, false);
    EXPECT_EQ(model->GetNumEffects(), 0u);

    model->PlayEffect(UCrc32("scrape"), sparks, p, d, false);
    model->PlayEffect(UCrc32("scrape"), sparks, UMath::Vector3{4, 5, 6}, d, false); // moves the same effect
    EXPECT_EQ(model->GetNumEffects(), 1u);
    // Two plays of one name open one connection, so the second call reached the existing effect.
    ASSERT_EQ(gEffectOpens.size(), 1u);
    EXPECT_EQ(gEffectOpens[0].mEffect, sparks);
    EXPECT_EQ(gEffectOpens[0].mOwnerWorldID, model->GetWorldID());
    EXPECT_EQ(gEffectOpens[0].mOwnerAttributes, nullptr); // the model's attributes are unbound

    model->PlayEffect(UCrc32("smoke"), sparks, p, d, false);
    EXPECT_EQ(model->GetNumEffects(), 2u);
    model->StopEffect(UCrc32("scrape"));
    EXPECT_EQ(model->GetNumEffects(), 1u);
    EXPECT_EQ(gEffectCloses, 1);
    model->StopEffect(UCrc32("scrape")); // gone already
    model->PlayEffect(UCrc32("scrape"), sparks, p, d, false);
    model->StopEffects();
    EXPECT_EQ(model->GetNumEffects(), 0u);
    // One close for the first scrape, then two from StopEffects: smoke and the scrape started
    // anew.
    EXPECT_EQ(gEffectCloses, 3);

    model->PlayEffect(UCrc32("left-playing"), sparks, p, d, false);
    // Releasing does not stop effects; the fourth close comes only with the deletion.
    model->ReleaseModel();
    ModelGarbage::Collect(); // deleting the model stops its effects
    EXPECT_EQ(gEffectCloses, 4);
}

struct Counter : IModel::Enumerator {
    explicit Counter(int stopAfter) : mStopAfter(stopAfter) {}
    bool OnModel(IModel* child) override {
        mNames.push_back(child->GetPartName());
        // The child is recorded before the answer is given, so the one that stops the walk is
        // included. With a limit of 2, the first call returns 1 < 2, true, and the second 2 < 2,
        // false, leaving a and b.
        return int(mNames.size()) < mStopAfter;
    }
    int mStopAfter;
    std::vector<UCrc32> mNames;
};

TEST_F(ModelTest, EnumeratingChildrenStopsWhenTheEnumeratorSaysSo) {
    CollisionGeometry::Bounds bounds{};
    bounds.mNumChildren = 2; // room reserved for two; a third still fits
    auto* root = new TestModel("root", nullptr, &bounds);
    new TestModel("a", root);
    new TestModel("b", root);
    new TestModel("c", root);
    // A limit of 100 is never reached with three children, so this counter sees the full list.
    Counter all(100), two(2);
    root->EnumerateChildren(&all);
    root->EnumerateChildren(&two);
    EXPECT_EQ(all.mNames, (std::vector<UCrc32>{UCrc32("a"), UCrc32("b"), UCrc32("c")}));
    EXPECT_EQ(two.mNames, (std::vector<UCrc32>{UCrc32("a"), UCrc32("b")}));
}

TEST_F(ModelTest, EveryModelIsUpdatedOnceAFrame) {
    auto* a = new TestModel("a", nullptr);
    auto* b = new TestModel("b", a);
    // The update walks the table of live models, not the tree, so the child gets its call without
    // the parent passing it on.
    Model::ProcessFrame(0.25f);
    EXPECT_EQ(a->mFrames, 1);
    EXPECT_EQ(b->mFrames, 1);
    EXPECT_EQ(b->mLastTime, 0.25f);
}

TEST_F(ModelTest, SequencerRunsWithTheModelAsItsContext) {
    SeqTest::Start();
    SeqTest::LowMemory::Reset();
    SeqTest::RegisterMark();
    SeqTest::Marks().clear();
    auto key = [](const char* s) { return EventSys::Hash32(s).GetValue(); };
    // The data is built from the inside out, because each builder call returns the index the next
    // one needs: event list, action, state, system, engine.
    kltools::EventSeqBuilder b;
    const u32 list = b.AddEventList({{stringhash32(SeqTest::kMarkName), SeqTest::U32Bytes({1})}});
    const u32 action = b.AddAction(-1.0f, {{key("start"), list}}, {});
    const u32 idle = b.AddState({}, action);
    b.AddEngine("PropEngine", {{key("main"), b.AddSystem(key("idle"), key("idle"), {{key("idle"), idle}})}});
    const std::vector<u8> bytes = b.Block();
    ASSERT_GT(EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size())), 0u);

    auto* model = new TestModel("m", nullptr);
    model->StartSequencer(UCrc32::kNull);
    EXPECT_EQ(model->GetEventSequencer(), nullptr);
    model->StartSequencer(UCrc32("NoSuchEngine"));
    EXPECT_EQ(model->GetEventSequencer(), nullptr);

    model->StartSequencer(UCrc32("PropEngine"));
    EventSequencer::Engine* engine = model->GetEventSequencer();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetContext(), static_cast<EventSequencer::IContext*>(model));
    model->StartSequencer(UCrc32("PropEngine")); // one runs already
    EXPECT_EQ(model->GetEventSequencer(), engine);
    // The mark is recorded as the engine starts. A single mark after two start calls shows that
    // the second neither replaced nor restarted it.
    ASSERT_EQ(SeqTest::Marks().size(), 1u);
    EXPECT_EQ(SeqTest::Marks()[0].mContext.mUser.GetWord(21), UTL::HandleToKey(model->IModel::GetInstanceHandle()));
    EXPECT_EQ(SeqTest::Marks()[0].mContext.mUser.GetWord(20), model->GetWorldID());

    // Taken while the model's engine still exists, so one less is expected after each of the two
    // releases below.
    const u32 engines = EventSequencer::GetNumEngines();
    model->ReleaseSequencer();
    EXPECT_EQ(model->GetEventSequencer(), nullptr);
    EXPECT_EQ(EventSequencer::GetNumEngines(), engines - 1);
    // Possible again because ReleaseSequencer cleared the pointer that blocks a second start.
    model->StartSequencer(UCrc32("PropEngine"));
    model->ReleaseModel();
    ModelGarbage::Collect(); // deleting the model releases its engine
    EXPECT_EQ(EventSequencer::GetNumEngines(), engines - 1);
}

} // namespace sim_model_test
