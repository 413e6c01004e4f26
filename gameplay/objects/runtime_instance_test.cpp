// Runtime instances: ring lists, iterators, packed keys, the connection table,
// placement and lookups by key.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/triggers.h"

namespace {

using namespace GameplayTest;

// Creates live instances from collections in one vault and checks the ring they join, iteration,
// the connection table, placement and lookups by key. SetUp loads three activities and one marker,
// but a collection alone is not an instance: each test makes the ones it needs through LowObject.
// The instances then register in static ring heads shared by the whole program, so the handles'
// scope decides what a lookup or iterator can find.
class RuntimeInstances : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mCollections = kltools::GameplayTemplateSpecs();
        for (const char* a : {"a1", "a2", "a3"})
            core.mCollections.push_back(Instance(a, Gameplay::kActivityTemplateKey, TemplateBinding::Activity));
        GameplayCollectionSpec m = Instance("m1", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        // Three different values, so that a swapped or unflipped axis shows up in the placement
        // test.
        m.mPosition[0] = 1.0f, m.mPosition[1] = 2.0f, m.mPosition[2] = 3.0f;
        m.mRotation = 90.0f;
        core.mCollections.push_back(m);
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
    }
    // Reads the static head slot again on each call, so a test sees the head change as instances
    // come and go.
    GRuntimeInstance*& Head() { return GRuntimeInstance::sRingListHead[kGameplayObjType_Activity]; }
};

TEST_F(RuntimeInstances, RingListOfAKind) {
    {
        // The inner block ends the handles' lives before the last check, which needs the ring
        // empty.
        LowObject<GActivity> a1(K("a1"));
        EXPECT_EQ(Head(), a1.Get());
        // A ring of one links to itself in both directions; the links are not null.
        EXPECT_EQ(a1->GetNextInstance(), a1.Get());
        EXPECT_EQ(a1->GetPrevInstance(), a1.Get());
        LowObject<GActivity> a2(K("a2")), a3(K("a3"));
        // New instances join at the tail: a1, a2, a3.
        EXPECT_EQ(a1->GetNextInstance(), a2.Get());
        // The tail links back to the head, which closes the ring.
        EXPECT_EQ(a3->GetNextInstance(), a1.Get());
        EXPECT_EQ(a1->GetPrevInstance(), a3.Get());
        EXPECT_EQ(GRuntimeInstance::FindObject<GActivity>(K("a3")), a3.Get());
        // No instance of m1 is created in this test, so its key finds nothing.
        EXPECT_EQ(GRuntimeInstance::FindObject<GActivity>(K("m1")), nullptr);

        a1.Reset(); // the head goes: its successor becomes head
        EXPECT_EQ(Head(), a2.Get());
        EXPECT_EQ(a3->GetNextInstance(), a2.Get());
        a3.Reset();
        // With a1 and a3 gone, a2 is alone and must link to itself again, with no link left to a
        // destroyed neighbour.
        EXPECT_EQ(a2->GetNextInstance(), a2.Get());
        // Each kind has its own ring: the activities leave the marker head untouched.
        EXPECT_EQ(GRuntimeInstance::sRingListHead[kGameplayObjType_Marker], nullptr);
    }
    EXPECT_EQ(Head(), nullptr);
}

TEST_F(RuntimeInstances, IteratorsFilterOnTheFlagsWord) {
    LowObject<GActivity> a1(K("a1")), a2(K("a2")), a3(K("a3"));
    std::vector<GActivity*> seen;
    for (GObjectIterator<GActivity> it(0xFFFFFFFFu); it.IsValid(); it.Advance()) seen.push_back(it.GetInstance());
    EXPECT_EQ(seen, (std::vector<GActivity*>{a1.Get(), a2.Get(), a3.Get()}));
    // None of the new activities passes this mask, so the iterator is already at its end when
    // constructed and gives null.
    GObjectIterator<GActivity> none(0x8000u);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetInstance(), nullptr);
    // Even the full mask finds nothing here, since no GState instance exists.
    GObjectIterator<GState> empty(0xFFFFFFFFu);
    EXPECT_FALSE(empty.IsValid());
}

TEST_F(RuntimeInstances, PackedKeysAndSortedConnections) {
    mManager.SetKeyShift(4);
    // 0xABCDEF12 shifted left by 4 is 0xBCDEF120; the low byte then gives way to the index 3.
    EXPECT_EQ(GRuntimeInstance::MakePackedKey(0xABCDEF12u, 3), 0xBCDEF103u); // reduced key's top bits are lost
    // Only the low 8 bits of the index count, so 256 packs like 0.
    EXPECT_EQ(GRuntimeInstance::MakePackedKey(0x1234u, 256), GRuntimeInstance::MakePackedKey(0x1234u, 0));
    // Back to no shift before connecting: 0x500 with index 1 now packs to 0x501.
    mManager.SetKeyShift(0);

    LowObject<GActivity> a1(K("a1")), a2(K("a2")), a3(K("a3"));
    a1->AllocateConnectionBuffer(3);
    EXPECT_EQ(a1->GetFlags() & GRuntimeInstance::kFlagOwnsBuffer, GRuntimeInstance::kFlagOwnsBuffer);
    // Added in descending key order, so that lookups depend on the sort made by LockConnections.
    a1->ConnectToInstance(0x500, 1, a3.Get());
    a1->ConnectToInstance(0x500, 0, a2.Get());
    a1->ConnectToInstance(0x100, 0, a1.Get());
    a1->ConnectToInstance(0x900, 0, a2.Get()); // past the capacity: dropped
    EXPECT_EQ(a1->GetConnectionCount(), 3u);
    EXPECT_EQ(a1->GetConnectedInstance(0x500, 0), nullptr) << "not sorted yet";
    a1->LockConnections();
    EXPECT_EQ(a1->GetConnectedInstance(0x500, 0), a2.Get());
    EXPECT_EQ(a1->GetConnectedInstance(0x500, 1), a3.Get());
    // 257 is 0x101, whose low byte is 1, so this finds the connection with index 1.
    EXPECT_EQ(a1->GetConnectedInstance(0x500, 257), a3.Get());
    EXPECT_EQ(a1->GetConnectedInstance(0x100, 0), a1.Get());
    EXPECT_EQ(a1->GetConnectedInstance(0x900, 0), nullptr);
    a1->DisconnectInstances();
    EXPECT_EQ(a1->GetConnectionCount(), 0u);
    EXPECT_EQ(a1->GetFlags() & (GRuntimeInstance::kFlagOwnsBuffer | GRuntimeInstance::kFlagLocked), 0);
    // A connection is held by its source alone: a2 was a target and has no entry itself.
    EXPECT_EQ(a2->GetConnectedInstance(0x500, 0), nullptr);
}

TEST_F(RuntimeInstances, PlacementOfMarkersOnly) {
    LowObject<GActivity> a1(K("a1"));
    LowObject<GMarker> m1(K("m1"));
    // Marked values, to show that a failed call leaves the vector as it was.
    UMath::Vector3 v{7.0f, 8.0f, 9.0f};
    EXPECT_FALSE(a1->GetPosition(v));
    EXPECT_FALSE(a1->GetDirection(v));
    EXPECT_EQ(v.x, 7.0f);
    EXPECT_EQ(v.y, 8.0f);
    EXPECT_EQ(v.z, 9.0f);
    // Asked through the base type, as by a caller that does not know the instance is a marker.
    const GRuntimeInstance* m = m1.Get();
    ASSERT_TRUE(m->GetPosition(v));
    EXPECT_EQ(v.x, -2.0f); // render (1, 2, 3) -> simulation (-y, z, x)
    EXPECT_EQ(v.y, 3.0f);
    EXPECT_EQ(v.z, 1.0f);
    ASSERT_TRUE(m->GetDirection(v));
    EXPECT_NEAR(v.x * v.x + v.z * v.z, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    // The absolute value accepts a turn to either side.
    EXPECT_NEAR(std::abs(v.x), 1.0f, 1e-5f); // a quarter turn from (0, 0, 1)
}

TEST_F(RuntimeInstances, CollectionKeysAndTemplates) {
    LowObject<GActivity> a1(K("a1"));
    EXPECT_EQ(GCollectionKey(a1.Get()).mKey, K("a1"));
    // The cast selects the constructor from an instance pointer; null gives key 0.
    EXPECT_EQ(GCollectionKey(static_cast<GRuntimeInstance*>(nullptr)).mKey, 0u);
    EXPECT_EQ(GCollectionKey(K("a1")).GetInstance(), a1.Get());
    // The collection a2 is in the vault, but without a live instance the key resolves to null.
    EXPECT_EQ(static_cast<GRuntimeInstance*>(GCollectionKey(K("a2"))), nullptr);
    EXPECT_TRUE(a1->IsDerivedFromTemplate(Gameplay::kActivityTemplateKey));
    // A collection does not count as its own template.
    EXPECT_FALSE(a1->IsDerivedFromTemplate(K("a1")));
    EXPECT_FALSE(a1->IsDerivedFromTemplate(Gameplay::kMarkerTemplateKey));
}

} // namespace
