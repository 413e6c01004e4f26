// A resident and a transient gameplay vault through the attribute database:
// measured once, unloaded, loaded again into a slot buffer, and refused when
// it outgrows its measurement.
#include "gameplay/gameplay_test_support.h"
#include "foundation/memory/memory_pool.h"
#include "gameplay/manager/vault_allocators.h"
#include "sim/attrib/database.h"

#include <cstring>

namespace {

using namespace GameplayTest;

// The first request of 20 bytes is rounded up to 32, so q starts at block + 32 and 64 - 32 - 16
// leaves 16 bytes free.
TEST(VaultAllocators, BlockAllocatorBumpsAndFallsBackPastItsEnd) {
    alignas(16) static u8 block[64];
    BlockLoadingAttribAllocator a(block, sizeof block);
    void* p = a.Allocate(20, "t"); // 32
    void* q = a.Allocate(16, "t");
    EXPECT_EQ(p, block);
    EXPECT_EQ(q, block + 32);
    EXPECT_EQ(a.AmountFree(), 16u);
    EXPECT_FALSE(a.Overflowed());
    void* r = a.Allocate(32, "t"); // does not fit: from the heap, and noted
    EXPECT_TRUE(a.Overflowed());
    EXPECT_TRUE(r < static_cast<void*>(block) || r >= static_cast<void*>(block + sizeof block));
    a.Free(r, 32, "t");
    a.Free(p, 20, "t");
    // The 16 bytes left at the end plus the 32 of p make 48. The 32 of r came from the heap and
    // add nothing to the block's figure.
    EXPECT_EQ(a.AmountFree(), 48u); // counted back, not reused
    // Counts the request that went to the heap too: 32 + 16 + 32. InitTransient prints this total
    // as the memory a refused vault needs.
    EXPECT_EQ(a.GetAllocatedBytes(), 80u);
    EXPECT_EQ(a.GetFreedBytes(), 64u);
    EXPECT_EQ(a.GetAllocationCount(), 3u);
}

// Sets up a pack of two vaults, with gpcore loaded as resident and race_b left unloaded for each
// test to measure and load itself.
class VaultLoading : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        // Only the core vault is built with the database and class parts, so it is loaded before
        // race_b and stays loaded through every test.
        core.mWithDatabase = core.mWithClass = true;
        core.mCollections = kltools::GameplayTemplateSpecs();
        core.mCollections.push_back(Instance("a1", Gameplay::kActivityTemplateKey, TemplateBinding::Activity));
        kltools::GameplayVaultSpec race;
        race.mName = "race_b";
        for (const char* n : {"x1", "x2", "x3"})
            race.mCollections.push_back(Instance(n, Gameplay::kActivityTemplateKey, TemplateBinding::Activity));
        const std::vector<uint8_t> pack =
            kltools::BuildGameplayPack({kltools::BuildGameplayVault(core), kltools::BuildGameplayVault(race)});
        mImage.Assign(pack);
        mManager = std::make_unique<GManager>();
        ASSERT_TRUE(mManager->BuildVaultTable(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mCore = mManager->FindVault("gpcore");
        mRace = mManager->FindVault("race_b");
        ASSERT_TRUE(mCore && mRace);
        ASSERT_TRUE(mCore->LoadResident(mImage.Data())) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        mManager->DestroyVaults(); // unloads the loaded ones, the resident one last
        mManager.reset();
        // The buffers go after the vaults, since a vault still loaded from the test has its data
        // part and attribute block inside mSlot.
        if (mSlot) bFree(mSlot);
        if (mDescription) bFree(mDescription);
        AttribTest::Fixture::TearDown();
    }
    // The vault takes over the allocator and later releases it with bFree, so it has to be built
    // in memory from bMalloc.
    void Preload() {
        auto* allocator = new (bMalloc(int(sizeof(PreloadingAttribAllocator)), 0)) PreloadingAttribAllocator(0);
        ASSERT_TRUE(mRace->PreloadTransient(mImage.Data(), allocator));
    }
    // Fills the buffers as InitTransient expects them: the data part at the start of the slot,
    // with room behind it for the attribute block and the objects. Call it after
    // FinalizePreloading, which settles the object storage size.
    void MakeBuffers() {
        mSlot = static_cast<u8*>(bMalloc(int(mRace->GetFootprint()), 0));
        mDescription = static_cast<u8*>(bMalloc(int(mRace->GetLoadDataSize()), 0));
        std::memcpy(mSlot, mImage.Data() + mRace->GetDataOffset(), mRace->GetDataSize());
        std::memcpy(mDescription, mImage.Data() + mRace->GetLoadDataOffset(), mRace->GetLoadDataSize());
    }

    // Has to outlive the loaded core vault: LoadResident copies the data part but hands the
    // database a pointer into this image for the description part.
    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    GVault* mCore = nullptr;
    GVault* mRace = nullptr;
    u8* mSlot = nullptr;
    u8* mDescription = nullptr;
};

TEST_F(VaultLoading, MeasuredUnloadedAndLoadedIntoItsSlot) {
    EXPECT_TRUE(mCore->IsResident());
    EXPECT_NE(Attrib::FindCollection(Gameplay::kClassKey, K("a1")), nullptr);
    Preload();
    EXPECT_TRUE(mRace->IsTransient());
    EXPECT_EQ(mRace->GetCollectionCount(), 3u);
    EXPECT_GT(mRace->GetAttribBytes(), 0u);
    EXPECT_EQ(mManager->FindVaultContaining(K("x2")), mRace);
    // Unloading destroys the measuring allocator but keeps the attribute size it measured, which
    // InitTransient later uses as the length of its block.
    mRace->Unload();
    EXPECT_FALSE(mRace->IsLoaded());
    EXPECT_EQ(Attrib::FindCollection(Gameplay::kClassKey, K("x2")), nullptr);
    EXPECT_EQ(mManager->FindVaultContaining(K("x2")), nullptr);

    // One activity's size is added by hand as the object sum, which FinalizePreloading rounds up
    // to 16 and extends by the header room.
    mRace->AddObjectStorage(GObjectBlock::PaddedSizeOf(kGameplayObjType_Activity));
    mRace->FinalizePreloading();
    MakeBuffers();
    // Both counts are taken after the buffers are made, so they cover InitTransient alone. Its
    // allocator object comes from gFastMem and does not show in the pool.
    const int heapBefore = bGetMemoryPool(0)->GetNumAllocations();
    const unsigned attribBefore = mAlloc.mAllocations;
    ASSERT_TRUE(mRace->InitTransient(mSlot, mDescription));
    EXPECT_EQ(mAlloc.mAllocations, attribBefore) << "the attribute memory is the slot's";
    EXPECT_EQ(bGetMemoryPool(0)->GetNumAllocations(), heapBefore) << "nothing from the general heap";
    const Attrib::Collection* x2 = Attrib::FindCollection(Gameplay::kClassKey, K("x2"));
    ASSERT_NE(x2, nullptr);
    EXPECT_EQ(mManager->FindVaultContaining(K("x2")), mRace);
    mRace->Unload();
    EXPECT_EQ(Attrib::FindCollection(Gameplay::kClassKey, K("x2")), nullptr);
}

TEST_F(VaultLoading, AVaultThatOutgrowsItsMeasurementIsRefused) {
    Preload();
    mRace->Unload();
    // With half the measured bytes the block allocator runs over into the heap, and InitTransient
    // unloads the vault again on seeing the overflow.
    mRace->SetAttribBytes(mRace->GetAttribBytes() / 2);
    mRace->FinalizePreloading();
    MakeBuffers();
    EXPECT_FALSE(mRace->InitTransient(mSlot, mDescription));
    EXPECT_FALSE(mRace->IsLoaded());
    EXPECT_EQ(Attrib::FindCollection(Gameplay::kClassKey, K("x2")), nullptr);
    // A refusal removes only the refused vault's collections; those of the resident vault remain.
    EXPECT_NE(Attrib::FindCollection(Gameplay::kClassKey, K("a1")), nullptr);
}

} // namespace
