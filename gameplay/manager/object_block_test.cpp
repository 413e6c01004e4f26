// Object blocks built from a written vault of about thirty collections, and
// the connection pass over the instances they hold.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/triggers.h"

#include "foundation/memory/memory_pool.h"

namespace {

using namespace GameplayTest;
using Gameplay::TemplateBinding;
using Ref = GameplayCollectionSpec::Reference;

// Writes two vaults whose collections refer to each other, loads both, and lets each test build
// the objects it needs. The layout test recomputes every address from counts and sizes; the
// connection test builds the vaults one after the other and repeats the connection pass after each
// change. The gathering test works on loaded collections alone, with no objects built. Connections
// are looked up by attribute key and index, for which these hashes serve as keys.
constexpr u32 kStatesAttr = stringhash32("States");
constexpr u32 kTriggerAttr = stringhash32("Trigger");
constexpr u32 kTargetAttr = stringhash32("Target");

// gpcore: the templates and 23 collections (no characters); gpextra: two
// collections the core refers to.
std::vector<kltools::BuiltVault> BuildVaults() {
    kltools::GameplayVaultSpec core;
    core.mName = "gpcore";
    core.mWithDatabase = core.mWithClass = true;
    core.mExtraDefinitions = {{"States", kltools::GameplayAttributeDef::Kind::ReferenceArray},
                              {"Trigger", kltools::GameplayAttributeDef::Kind::Reference},
                              {"Target", kltools::GameplayAttributeDef::Kind::Reference}};
    core.mCollections = kltools::GameplayTemplateSpecs();
    auto add = [&](GameplayCollectionSpec c) { core.mCollections.push_back(c); return &core.mCollections.back(); };
    for (const char* h : {"h1", "h2", "h3", "h4", "h5"}) add(Instance(h, Gameplay::kHandlerTemplateKey, TemplateBinding::Handler));
    for (const char* s : {"s1", "s2", "s3", "s4"}) add(Instance(s, Gameplay::kStateTemplateKey, TemplateBinding::State));
    GameplayCollectionSpec a1 = Instance("a1", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
    // Three states, one trigger and one target make five possible connections. The states and the
    // trigger are in this vault; x1 is in gpextra, so its link depends on that vault's objects.
    a1.mReferences = {Ref{"States", {K("s1"), K("s2"), K("s3")}, true}, Ref{"Trigger", {K("t1")}, false},
                      Ref{"Target", {K("x1")}, false}};
    add(a1);
    GameplayCollectionSpec a2 = Instance("a2", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
    // One child in each vault, so a2 can be checked with only part of its children live.
    a2.mChildren = {K("m1"), K("x2")};
    add(a2);
    add(Instance("a3", K("a1"), TemplateBinding::Activity)); // an activity through a1
    GameplayCollectionSpec a4 = Instance("a4", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
    // Its only child lies in the other vault, so a4 has no live child until gpextra's objects are
    // built.
    a4.mChildren = {K("x2")};
    add(a4);
    for (const char* m : {"m1", "m2", "m3", "m4"}) {
        GameplayCollectionSpec c = Instance(m, Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        // The name carries a path, while the key stays that of the bare name. The connection test
        // relies on this to show that children are linked under the stripped name.
        c.mCollectionName = std::string("markers/") + m;
        add(c);
    }
    GameplayCollectionSpec t1 = Instance("t1", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
    t1.mReferences = {Ref{"Trigger", {K("a2")}, false}};
    add(t1);
    add(Instance("t2", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger));
    for (const char* l : {"l1", "l2", "l3"}) add(Instance(l, Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout));
    GameplayCollectionSpec sub = Instance("race", Gameplay::kActivityTemplateKey, TemplateBinding::None);
    sub.mIsTemplate = true; // a template below a template: no instance
    add(sub);
    add(Instance("misc", 0, TemplateBinding::None)); // of no template

    kltools::GameplayVaultSpec extra;
    extra.mName = "gpextra";
    extra.mCollections = {Instance("x1", Gameplay::kActivityTemplateKey, TemplateBinding::Activity),
                          Instance("x2", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker)};
    return {kltools::BuildGameplayVault(core), kltools::BuildGameplayVault(extra)};
}

class ObjectBlocks : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // Loading prepares the storage but builds no objects; each test calls
        // CreateGameplayObjects for the vaults it wants live.
        Load(BuildVaults(), {"gpcore", "gpextra"});
    }
};

TEST_F(ObjectBlocks, KindsInOrderAtPaddedOffsetsWithoutAllocating) {
    GVault& core = Vault(0);
    // Both counters are read after loading, when the storage already exists. Building may only use
    // that storage, so neither may move.
    const int heapBefore = bGetMemoryPool(0)->GetNumAllocations();
    const unsigned attribBefore = mAlloc.mAllocations;
    ASSERT_TRUE(core.CreateGameplayObjects());
    EXPECT_EQ(bGetMemoryPool(0)->GetNumAllocations(), heapBefore);
    EXPECT_EQ(mAlloc.mAllocations, attribBefore);

    const GObjectBlock& b = *core.GetObjectBlock();
    // 5 handlers, 4 states, 4 activities, 4 markers, 2 triggers and 3 track layouts. The
    // sub-template race and the collection misc, which has no template, add nothing.
    EXPECT_EQ(core.GetObjectCount(), 22u);
    // The order in which Initialize places the kinds. The address walk below depends on it, as
    // each kind must start where the one before it ended.
    const GameplayObjType order[] = {kGameplayObjType_Handler,   kGameplayObjType_State,  kGameplayObjType_Activity,
                                     kGameplayObjType_Character, kGameplayObjType_Marker, kGameplayObjType_Trigger,
                                     kGameplayObjType_TrackLayout};
    const unsigned counts[] = {5, 4, 4, 0, 4, 2, 3};
    // Runs through the storage alongside the block: it starts at the data and moves on by each
    // kind's instances and slices, rounded up to 16.
    const u8* expected = b.GetData();
    EXPECT_EQ(expected, static_cast<u8*>(core.GetObjectStorage()) + kObjectBlockDataOffset);
    for (unsigned k = 0; k < 7; ++k) {
        const GameplayObjType kind = order[k];
        SCOPED_TRACE(kind);
        EXPECT_EQ(b.GetCount(kind), counts[k]);
        EXPECT_EQ(b.GetFirst(kind), expected);
        EXPECT_EQ(b.GetPaddedSize(kind), GObjectBlock::PaddedSizeOf(kind));
        EXPECT_EQ(b.GetPaddedSize(kind) % 16, 0u);
        unsigned links = 0;
        for (unsigned i = 0; i < b.GetCount(kind); ++i) {
            auto* instance = reinterpret_cast<GRuntimeInstance*>(b.GetFirst(kind) + i * b.GetPaddedSize(kind));
            EXPECT_EQ(instance->GetType(), kind);
            EXPECT_TRUE(instance->IsRegistered());
            EXPECT_EQ(mManager.FindInstance(instance->GetCollection()), instance);
            // Each slice follows the previous one, after the kind's instances.
            EXPECT_EQ(reinterpret_cast<const u8*>(instance->GetConnections()),
                      b.GetFirst(kind) + b.GetCount(kind) * b.GetPaddedSize(kind) + links * 8);
            EXPECT_EQ(instance->GetConnectionCapacity(), GObjectBlock::CalcNumConnections(instance->GetCollection()));
            links += instance->GetConnectionCapacity();
        }
        // A kind without instances takes no room: the next starts at the same address.
        expected += (b.GetCount(kind) * b.GetPaddedSize(kind) + links * 8 + 15) & ~15u;
    }
    EXPECT_LE(unsigned(expected - static_cast<u8*>(core.GetObjectStorage())), core.GetObjectStorageSize());
    EXPECT_EQ(mManager.FindInstance(K("race")), nullptr);
    EXPECT_EQ(mManager.FindInstance(K("misc")), nullptr);
    EXPECT_EQ(mManager.FindInstance(Gameplay::kActivityTemplateKey), nullptr);

    core.DestroyGameplayObjects();
    // The destructors must take each instance off its list; an entry left behind would point into
    // storage that no longer holds an object.
    for (GRuntimeInstance* head : GRuntimeInstance::sRingListHead) EXPECT_EQ(head, nullptr);
    EXPECT_EQ(mManager.FindInstance(K("a1")), nullptr);
}

TEST_F(ObjectBlocks, CountsConnectionsThroughAncestors) {
    // States 3 + Trigger + Target, the same again through a1 for a3; Children counted whole.
    EXPECT_EQ(GObjectBlock::CalcNumConnections(K("a1")), 5u);
    EXPECT_EQ(GObjectBlock::CalcNumConnections(K("a3")), 5u);
    // x2 is counted although its vault's objects are not built. An instance gets its slice once,
    // at build time, so the slice needs room for links that only a later pass can fill.
    EXPECT_EQ(GObjectBlock::CalcNumConnections(K("a2")), 2u);
    EXPECT_EQ(GObjectBlock::CalcNumConnections(K("m1")), 0u);
    EXPECT_EQ(GObjectBlock::CalcNumConnections(K("nothing")), 0u);
}

TEST_F(ObjectBlocks, ConnectionPassLinksLiveInstancesAndSkipsTheRest) {
    ASSERT_TRUE(Vault(0).CreateGameplayObjects());
    mManager.ConnectRuntimeInstances();
    GRuntimeInstance* a1 = mManager.FindInstance(K("a1"));
    ASSERT_NE(a1, nullptr);
    // Three elements of one array attribute: indices 0, 1, 2 under one key.
    EXPECT_EQ(a1->GetConnectedInstance(kStatesAttr, 0), mManager.FindInstance(K("s1")));
    EXPECT_EQ(a1->GetConnectedInstance(kStatesAttr, 1), mManager.FindInstance(K("s2")));
    EXPECT_EQ(a1->GetConnectedInstance(kStatesAttr, 2), mManager.FindInstance(K("s3")));
    EXPECT_EQ(a1->GetConnectedInstance(kStatesAttr, 3), nullptr);
    EXPECT_EQ(a1->GetConnectedInstance(kTriggerAttr, 0), mManager.FindInstance(K("t1")));
    // Its target lies in a vault whose objects are not built: skipped.
    EXPECT_EQ(a1->GetConnectedInstance(kTargetAttr, 0), nullptr);
    // Three states and the trigger fill four of the five places; the skipped target leaves no
    // empty entry in the count.
    EXPECT_EQ(a1->GetConnectionCount(), 4u);
    // a3 has no attributes of its own: it is linked through its parent a1.
    EXPECT_EQ(mManager.FindInstance(K("a3"))->GetConnectedInstance(kStatesAttr, 1), mManager.FindInstance(K("s2")));
    EXPECT_EQ(mManager.FindInstance(K("t1"))->GetConnectedInstance(kTriggerAttr, 0), mManager.FindInstance(K("a2")));

    // Children: m1 is live (linked under its stripped name), x2 is not.
    GRuntimeInstance* a2 = mManager.FindInstance(K("a2"));
    // True with only m1 live, so one live child is enough here. The checks below expect false for
    // a4, whose single child is not live, and for s1, which has no children.
    EXPECT_TRUE(mManager.AreChildrenLoaded(a2));
    EXPECT_EQ(a2->GetConnectionCount(), 1u);
    EXPECT_EQ(a2->GetConnectedInstance(K("m1"), 0), mManager.FindInstance(K("m1")));
    EXPECT_FALSE(mManager.AreChildrenLoaded(mManager.FindInstance(K("a4"))));
    EXPECT_FALSE(mManager.AreChildrenLoaded(mManager.FindInstance(K("s1"))));
    EXPECT_EQ(mManager.FindInstance(K("a4"))->GetConnectionCount(), 0u);

    // Once the other vault's objects exist, a new pass finds them.
    ASSERT_TRUE(Vault(1).CreateGameplayObjects());
    // Building objects does not link the instances that already exist, so the pass has to run
    // again before a1 and a2 can reach x1 and x2.
    mManager.ConnectRuntimeInstances();
    EXPECT_EQ(a1->GetConnectedInstance(kTargetAttr, 0), mManager.FindInstance(K("x1")));
    EXPECT_EQ(a2->GetConnectedInstance(K("x2"), 0), mManager.FindInstance(K("x2")));
    EXPECT_TRUE(mManager.AreChildrenLoaded(mManager.FindInstance(K("a4"))));
    Vault(1).DestroyGameplayObjects();
    // The links of a1 are refreshed by the pass. It runs again here, after x1 is destroyed and
    // before the link is read.
    mManager.ConnectRuntimeInstances();
    EXPECT_EQ(a1->GetConnectedInstance(kTargetAttr, 0), nullptr);
}

TEST_F(ObjectBlocks, TemplatesAndGathering) {
    using Attrib::Gen::gameplay;
    const gameplay activity(Gameplay::kActivityTemplateKey, 0);
    // a3 reaches the activity template through a1, so the test follows the whole parent chain and
    // not just the direct parent.
    EXPECT_TRUE(GObjectBlock::CollectionIsInstanceOfTemplate(gameplay(K("a3"), 0), activity));
    // Deriving from the template is not enough: race is marked as a template itself, and a
    // template does not count as its own instance either.
    EXPECT_FALSE(GObjectBlock::CollectionIsInstanceOfTemplate(gameplay(K("race"), 0), activity));
    EXPECT_FALSE(GObjectBlock::CollectionIsInstanceOfTemplate(activity, activity));
    EXPECT_FALSE(GObjectBlock::CollectionIsInstanceOfTemplate(gameplay(K("m1"), 0), activity));

    u32 keys[8];
    AttribKeyList list{keys, 8, 0};
    // The return value is the number of children of the root, whether they match or not: 2 here,
    // while only a2 itself is appended.
    EXPECT_EQ(GatherInstanceKeys(gameplay(K("a2"), 0), list, Gameplay::kActivityTemplateKey), 2u);
    ASSERT_EQ(list.mCount, 1u); // a2 itself; m1 and x2 are markers
    EXPECT_EQ(keys[0], K("a2"));
    // Append writes at mCount, so setting it to 0 reuses the array from its first element.
    list.mCount = 0;
    // The root does not match this time, yet its children are still visited, in the order in which
    // a2 names them. x2 is found across vaults.
    GatherInstanceKeys(gameplay(K("a2"), 0), list, Gameplay::kMarkerTemplateKey);
    ASSERT_EQ(list.mCount, 2u);
    EXPECT_EQ(keys[0], K("m1"));
    EXPECT_EQ(keys[1], K("x2"));

    list.mCount = 0;
    GatherInstanceKeysGlobal(list, Gameplay::kTrackLayoutTemplateKey);
    EXPECT_EQ(list.mCount, 3u);
}

TEST_F(ObjectBlocks, StorageTooSmallBuildsNothing) {
    GVault& core = Vault(0);
    // The buffer stays the same and only its stated size shrinks, by one rounding step. That still
    // leaves more than the block object needs, so the refusal comes from the measurement in
    // Initialize.
    core.SetObjectStorage(core.GetObjectStorage(), core.GetObjectStorageSize() - 16);
    EXPECT_FALSE(core.CreateGameplayObjects());
    EXPECT_EQ(core.GetObjectBlock(), nullptr);
    // The refusal comes before the first constructor runs, so no instance may have reached the
    // map.
    EXPECT_EQ(mManager.FindInstance(K("a1")), nullptr);
}

} // namespace
