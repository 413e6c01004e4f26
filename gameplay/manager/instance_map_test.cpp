// The key-reduction shift, the sizing of the instance map and its probing.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/triggers.h"

namespace {

using namespace GameplayTest;

// Checks the shift search, the name keys and the map sizes through plain static calls, then the
// probing through live markers. The fixture loads a vault with five marker collections and sets
// the shift to 0, so that home slots can be worked out by hand. Making a marker enters it in the
// map and resetting it takes it out; lookups by key then show what the table still holds.
TEST(KeyShift, FindUniqueKeyShift) {
    struct Case {
        const char* mWhat;
        std::vector<u32> mKeys;
        unsigned mShift;
    } cases[] = {
        {"none", {}, 0},
        {"one", {0xDEADBEEFu}, 0},
        {"distinct in bits 8-31", {0x12345600u, 0x12345700u, 0xFF000000u}, 8},
        {"agree in 8-31, differ in bit 7", {0x12345600u, 0x12345680u}, 7},
        {"agree in 1-31", {0x12345600u, 0x12345601u}, 0},
        {"bit 31 only tells them apart", {0x00000000u, 0x80000000u}, 8},
    };
    // Taken by non-const reference because the search masks and sorts the keys in place. With 24
    // bits it starts at shift 8, where 0x12345600 and 0x12345680 both give 0x123456; at shift 7
    // they give 0x2468AC and 0x2468AD.
    for (Case& c : cases) {
        EXPECT_EQ(GManagerBase::FindUniqueKeyShift(c.mKeys.data(), unsigned(c.mKeys.size()), 24), c.mShift) << c.mWhat;
    }
}

TEST(KeyShift, StrippedNameKey) {
    EXPECT_EQ(GManagerBase::GetStrippedNameKey("races/day1\\heat"), stringhash32("heat"));
    EXPECT_EQ(GManagerBase::GetStrippedNameKey("plain"), stringhash32("plain"));
    EXPECT_EQ(GManagerBase::GetStrippedNameKey("ends/"), 0u);
    EXPECT_EQ(GManagerBase::GetStrippedNameKey(nullptr), 0u);
}

TEST(InstanceMapSize, TwoThirdsLoad) {
    EXPECT_EQ(GManagerBase::InstanceMapSizeFor(0), 256u);
    EXPECT_EQ(GManagerBase::InstanceMapSizeFor(100), 256u);
    EXPECT_EQ(GManagerBase::InstanceMapSizeFor(170), 256u); // 255 < 256
    EXPECT_EQ(GManagerBase::InstanceMapSizeFor(200), 512u); // 300
    EXPECT_EQ(GManagerBase::InstanceMapSizeFor(400), 1024u);
}

// Markers with chosen keys: 0x105, 0x205, 0x305 share the home slot 5 at shift 0.
class InstanceMap : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mCollections = kltools::GameplayTemplateSpecs();
        for (u32 key : {0x105u, 0x205u, 0x305u, 0x12345601u, 0x12345602u}) {
            GameplayCollectionSpec m = Instance("m", Gameplay::kMarkerTemplateKey, Gameplay::TemplateBinding::Marker);
            m.mKey = key;
            m.mCollectionName = "m" + std::to_string(key);
            core.mCollections.push_back(m);
        }
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
        // Has to be set before a marker is made: the home slot is worked out from the shift at
        // registration and again at each lookup.
        mManager.SetKeyShift(0);
    }
};

TEST_F(InstanceMap, RemovingAnInstanceInAProbeChainHidesNoneAfterIt) {
    LowObject<GMarker> a(0x105), b(0x205), c(0x305);
    EXPECT_EQ(mManager.GetInstanceMapSize(), 256u);
    EXPECT_EQ(mManager.GetLongestProbeRun(), 2u);
    // This empties slot 6, between a in 5 and c in 7. A lookup walks past empty slots up to the
    // longest run, which a removal does not lower.
    b.Reset();
    EXPECT_EQ(mManager.FindInstance(0x105), a.Get());
    EXPECT_EQ(mManager.FindInstance(0x205), nullptr);
    EXPECT_EQ(mManager.FindInstance(0x305), c.Get());
    // The freed slot is taken again and found.
    LowObject<GMarker> again(0x205);
    EXPECT_EQ(mManager.FindInstance(0x205), again.Get());
    EXPECT_EQ(mManager.FindInstance(0x305), c.Get());
}

TEST_F(InstanceMap, KeysAgreeingAboveTheShiftAnswerOnlyForThemselves) {
    mManager.SetKeyShift(8); // both reduce to 0x123456
    LowObject<GMarker> first(0x12345601u), second(0x12345602u);
    EXPECT_EQ(mManager.FindInstance(0x12345601u), first.Get());
    EXPECT_EQ(mManager.FindInstance(0x12345602u), second.Get());
    // The home slot is 0x56 and the second marker sits in 0x57. Both are probed, and neither holds
    // this full key.
    EXPECT_EQ(mManager.FindInstance(0x12345603u), nullptr);
    // Unregistering removes the entry of that instance, not the first of its key.
    second.Reset();
    EXPECT_EQ(mManager.FindInstance(0x12345601u), first.Get());
}

TEST_F(InstanceMap, OnlyAnInstanceTheMapTookIsMarkedAndRemoved) {
    mManager.ReleaseInstanceMap();
    LowObject<GMarker> unmapped(0x105);
    EXPECT_FALSE(unmapped->IsRegistered());
    mManager.CreateInstanceMap(10, 10);
    LowObject<GMarker> mapped(0x105);
    EXPECT_TRUE(mapped->IsRegistered());
    // It has the same key as the mapped marker. Removal compares instance addresses, so the other
    // entry stays.
    unmapped.Reset();
    EXPECT_EQ(mManager.FindInstance(0x105), mapped.Get());
}

} // namespace
