// Transient vaults in their slots while gameplay runs: loading connects once,
// a slot's holder is evicted first, and unloading by slot class keeps locked
// vaults.
#include "foundation/memory/memory_pool.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/manager/vault_allocators.h"
#include "gameplay/objects/activities.h"

namespace {

using namespace GameplayTest;

// Exercises slot loading and unloading on a manager set up by hand, without a race database. The
// pack holds the resident gpcore and three transient vaults with one activity each: race_a and
// race_b compete for slot 2, and bin_c uses slot 0. The activity a1 in gpcore refers to r1 in
// race_a, so Target() shows whether that link is connected at the moment. SetUp follows the order
// of a real start: table, resident vault, measuring, buffers, instance map, objects, connections.
constexpr u32 kVaultTargetAttr = stringhash32("Target");

class VaultSlots : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = {{"Target", kltools::GameplayAttributeDef::Kind::Reference}};
        core.mCollections = kltools::GameplayTemplateSpecs();
        GameplayCollectionSpec a1 = Instance("a1", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
        // r1 lives in race_a, not in gpcore, so this reference stays unconnected until race_a is
        // loaded.
        a1.mReferences = {{"Target", {K("r1")}, false}};
        core.mCollections.push_back(a1);
        std::vector<kltools::BuiltVault> vaults = {kltools::BuildGameplayVault(core)};
        for (const auto& [vault, instance] : {std::pair{"race_a", "r1"}, {"race_b", "r2"}, {"bin_c", "b1"}}) {
            kltools::GameplayVaultSpec v;
            v.mName = vault;
            v.mCollections = {Instance(instance, Gameplay::kActivityTemplateKey, TemplateBinding::Activity)};
            vaults.push_back(kltools::BuildGameplayVault(v));
        }
        mImage.Assign(kltools::BuildGameplayPack(vaults));
        mManager = std::make_unique<GManager>();
        GManagerBase::mObj = mManager.get();
        ASSERT_TRUE(mManager->BuildVaultTable(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        GVault* core0 = mManager->FindVault("gpcore");
        // The resident vault is used in place, so mImage has to stay alive as long as the manager
        // holds its vaults.
        ASSERT_TRUE(core0->LoadResident(mImage.Data()));
        mManager->InitializeInternalData();
        // Room for a1 plus 8 bytes for its one connection, the same sum CalculateVaultStorage
        // makes. The activities in the transient vaults refer to nothing and get no extra 8 bytes
        // below.
        core0->AddObjectStorage(GObjectBlock::PaddedSizeOf(kGameplayObjType_Activity) + 8);
        core0->FinalizePreloading();
        // Measure the transient vaults as start-up does, then drop them again.
        unsigned footprint = 0, description = 0;
        for (const char* name : {"race_a", "race_b", "bin_c"}) {
            GVault* v = mManager->FindVault(name);
            auto* a = new (bMalloc(int(sizeof(PreloadingAttribAllocator)), 0)) PreloadingAttribAllocator(0);
            ASSERT_TRUE(v->PreloadTransient(mImage.Data(), a));
            v->AddObjectStorage(GObjectBlock::PaddedSizeOf(kGameplayObjType_Activity));
            v->FinalizePreloading();
            v->Unload();
            // The measured sizes outlast Unload, so they can be read after it. Every slot then
            // gets the largest footprint, so each of the three vaults fits wherever its flag sends
            // it.
            footprint = std::max(footprint, v->GetFootprint());
            description = std::max(description, v->GetLoadDataSize());
        }
        // The flag decides the slot: kSlot2 leads to slot 2 and kSlotRaceBin to slot 0.
        mManager->FindVault("race_a")->AddFlag(GVault::kSlot2);
        mManager->FindVault("race_b")->AddFlag(GVault::kSlot2);
        mManager->FindVault("bin_c")->AddFlag(GVault::kSlotRaceBin);
        for (unsigned s = 0; s < GManager::kNumSlots; ++s) mManager->AllocateSlot(s, footprint);
        mManager->AllocateDescriptionBuffer(description);
        // With the image set, ReadVaultData copies from memory and no pack file is needed.
        mManager->SetPackImage(mImage.Data());
        // The instance map has to exist before the resident vault creates its objects.
        mManager->CreateInstanceMap(20, 20);
        ASSERT_TRUE(core0->CreateGameplayObjects());
        mManager->ConnectRuntimeInstances();
        // Set last: from here on a load creates objects and connects them itself.
        mManager->SetInGameplay(true);
    }
    // The slots are emptied first, then the remaining objects go, then the vaults they came from,
    // and the manager last, all before the base fixture is torn down.
    void TearDown() override {
        mManager->ReleaseStreamingBuffers();
        for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
        mManager->DestroyVaults();
        mManager.reset();
        AttribTest::Fixture::TearDown();
    }
    GVault* V(const char* name) { return mManager->FindVault(name); }
    // Needs a1 to exist, which holds for the whole test since gpcore is resident. Null means that
    // the reference is not connected.
    GRuntimeInstance* Target() { return mManager->FindInstance(K("a1"))->GetConnectedInstance(kVaultTargetAttr, 0); }

    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
};

TEST_F(VaultSlots, LoadingConnectsOnceAndEvictsTheSlotsHolder) {
    EXPECT_EQ(Target(), nullptr);
    // The null entry in the middle checks that a batch may have gaps.
    GVault* batch[] = {V("race_a"), nullptr, V("bin_c")};
    // These three counters are taken after SetUp, so the checks below see just what the loads add.
    const unsigned passes = mManager->GetConnectionPassCount();
    const int heap = bGetMemoryPool(0)->GetNumAllocations();
    const unsigned attrib = mAlloc.mAllocations;
    mManager->LoadSyncTransient(batch, 3);
    EXPECT_EQ(bGetMemoryPool(0)->GetNumAllocations(), heap) << "a transient load takes no heap";
    EXPECT_EQ(mAlloc.mAllocations, attrib);
    EXPECT_EQ(mManager->GetConnectionPassCount(), passes + 1);
    EXPECT_EQ(mManager->GetSlotVault(2), V("race_a"));
    EXPECT_EQ(mManager->GetSlotVault(0), V("bin_c"));
    ASSERT_NE(mManager->FindInstance(K("r1")), nullptr);
    EXPECT_EQ(Target(), mManager->FindInstance(K("r1")));
    // The batch lock is gone once the call returns.
    EXPECT_FALSE(V("race_a")->IsLocked());

    mManager->LoadSyncTransient(batch, 1); // already loaded: nothing, no pass
    EXPECT_EQ(mManager->GetConnectionPassCount(), passes + 1);

    GVault* other[] = {V("race_b")};
    mManager->LoadSyncTransient(other, 1); // the same slot: race_a goes first
    EXPECT_FALSE(V("race_a")->IsLoaded());
    EXPECT_EQ(mManager->FindInstance(K("r1")), nullptr);
    EXPECT_NE(mManager->FindInstance(K("r2")), nullptr);
    // Evicting race_a must also clear a1's link, or it would still point at an instance that no
    // longer exists.
    EXPECT_EQ(Target(), nullptr);
    // Three loads but two passes: one for the first batch, none for the repeat, one for race_b.
    EXPECT_EQ(mManager->GetConnectionPassCount(), passes + 2);
}

TEST_F(VaultSlots, UnloadingBySlotClassKeepsLockedVaults) {
    GVault* batch[] = {V("race_a"), V("bin_c")};
    mManager->LoadSyncTransient(batch, 2);
    // The null list is not read because the count is 0, so both slots are emptied.
    mManager->UnloadTransientVaults(nullptr, 0, GVault::kSlotRaceBin | GVault::kSlot2);
    EXPECT_EQ(mManager->GetSlotVault(2), nullptr);
    EXPECT_EQ(mManager->GetSlotVault(0), nullptr);
    EXPECT_FALSE(V("race_a")->IsLoaded());
    EXPECT_FALSE(V("bin_c")->IsLoaded());

    mManager->LoadSyncTransient(batch, 2);
    GVault* keep[] = {V("bin_c")};
    // The same mask as before, but bin_c is named as a vault to keep, so just slot 2 is emptied.
    mManager->UnloadTransientVaults(keep, 1, GVault::kSlotRaceBin | GVault::kSlot2);
    EXPECT_FALSE(V("race_a")->IsLoaded());
    EXPECT_TRUE(V("bin_c")->IsLoaded()) << "locked by the batch";
    EXPECT_FALSE(V("bin_c")->IsLocked());
    V("bin_c")->LockVault();
    // UnloadSlot in its three states: refused while the holder is locked, true once it is
    // unlocked, and false again because the slot is now empty.
    EXPECT_FALSE(mManager->UnloadSlot(0));
    V("bin_c")->UnlockVault();
    EXPECT_TRUE(mManager->UnloadSlot(0));
    EXPECT_FALSE(mManager->UnloadSlot(0));
}

} // namespace
