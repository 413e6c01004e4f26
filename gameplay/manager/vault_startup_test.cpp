// The start-up of the gameplay vaults from a pack image: measured, sized,
// dropped, and loaded again into their slots.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/activities.h"

namespace {

using namespace GameplayTest;

// Runs the vault start-up on packs built in memory, once with the resident vault and once without
// it. The first test follows a transient vault as it is measured, dropped and loaded again into
// its slot, and checks the sizes worked out on the way. The fixture holds the image and the
// manager, and takes the manager down before the base fixture.
class VaultStartup : public AttribTest::Fixture {
protected:
    // The manager may be null if a test stopped before creating it. Slots, objects and vaults go
    // in that order, while mImage still holds the bytes that the resident vault lies in.
    void TearDown() override {
        if (mManager) {
            mManager->ReleaseStreamingBuffers();
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        AttribTest::Fixture::TearDown();
    }
    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
};

TEST_F(VaultStartup, MeasuresEveryVaultThenStreamsThem) {
    kltools::GameplayVaultSpec core;
    core.mName = "gpcore";
    core.mWithDatabase = core.mWithClass = true;
    core.mExtraDefinitions = {{"Target", kltools::GameplayAttributeDef::Kind::Reference}};
    core.mCollections = kltools::GameplayTemplateSpecs();
    GameplayCollectionSpec a1 = Instance("a1", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
    // The target r1 is in race_a, so this link can connect only once that vault has been loaded
    // into its slot.
    a1.mReferences = {{"Target", {K("r1")}, false}};
    core.mCollections.push_back(a1);
    core.mCollections.push_back(Instance("m1", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker));
    kltools::GameplayVaultSpec race;
    race.mName = "race_a";
    race.mCollections = {Instance("r1", Gameplay::kActivityTemplateKey, TemplateBinding::Activity),
                         Instance("r2", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger),
                         Instance("unbound", Gameplay::kActivityTemplateKey, TemplateBinding::None)};
    mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core), kltools::BuildGameplayVault(race)}));

    mManager = std::make_unique<GManager>();
    GManagerBase::mObj = mManager.get();
    mManager->InitializeInternalData();
    ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
    GVault* c = mManager->FindVault("gpcore");
    GVault* r = mManager->FindVault("race_a");
    EXPECT_TRUE(c->IsResident());
    // The two are a1 and m1; the template collections beside them are not counted as objects.
    EXPECT_EQ(c->GetObjectCount(), 2u);
    EXPECT_EQ(r->GetObjectCount(), 2u) << "a collection without TemplateBinding takes no room";
    // All three collections count here, the unbound one included, because each takes an entry in
    // the collection table even if it makes no object.
    EXPECT_EQ(r->GetCollectionCount(), 3u);
    EXPECT_GT(r->GetAttribBytes(), 0u);
    EXPECT_TRUE(r->IsLoaded()) << "measured, until streaming starts";
    EXPECT_EQ(mManager->GetGameplayClass()->GetCollectionTable().Slots(), 16384u) << "room for every vault at once";
    // The storage reserved at start-up must be at least what GObjectBlock itself measures, or the
    // vault's objects would not fit.
    EXPECT_GE(c->GetObjectStorageSize(), GObjectBlock::MeasureStorage(c));
    EXPECT_GE(r->GetObjectStorageSize(), GObjectBlock::MeasureStorage(r));

    // Must come before streaming starts. This test sets up no race database, so
    // AllocateStreamingBuffers goes by the slot flags; without this one slot 3 would have size 0
    // and the load below would be refused.
    r->AddFlag(GVault::kSlot3);
    mManager->InitializeVaultStreaming();
    EXPECT_FALSE(r->IsLoaded());
    EXPECT_EQ(Attrib::FindCollection(Gameplay::kClassKey, K("r1")), nullptr);
    EXPECT_EQ(mManager->GetInstanceMapSize(), 256u);
    // The resident vault's 9 collections and four times the transient one's 3.
    EXPECT_EQ(mManager->GetGameplayClass()->GetCollectionTable().Slots(), unsigned(1.5f * (9 + 4 * 3)));

    // The resident objects are made by hand before gameplay is switched on; those of race_a come
    // with its load.
    ASSERT_TRUE(c->CreateGameplayObjects());
    // Gives the load below its bytes from memory instead of from a pack file.
    mManager->SetPackImage(mImage.Data());
    mManager->SetInGameplay(true);
    GVault* batch[] = {r};
    mManager->LoadSyncTransient(batch, 1);
    ASSERT_TRUE(r->IsLoaded());
    EXPECT_EQ(mManager->GetSlotVault(3), r);
    EXPECT_NE(mManager->FindInstance(K("r2")), nullptr);
    // a1 was created before r1 existed, so this shows that the pass after the load joined the two
    // vaults.
    EXPECT_EQ(mManager->FindInstance(K("a1"))->GetConnectedInstance(stringhash32("Target"), 0),
              mManager->FindInstance(K("r1")));
}

TEST_F(VaultStartup, APackWithoutTheResidentVaultIsRefused) {
    kltools::GameplayVaultSpec race;
    race.mName = "race_a";
    // race_a brings its own database and class, so the refusal comes from the missing gpcore and
    // not from a missing database.
    race.mWithDatabase = race.mWithClass = true;
    mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(race)}));
    mManager = std::make_unique<GManager>();
    EXPECT_FALSE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
    // The table had been built with one vault by then, so the zero shows that it was taken down
    // again.
    EXPECT_EQ(mManager->GetNumVaults(), 0u);
}

} // namespace
