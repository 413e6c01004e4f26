// The database object's deferred deletion: queueing, surviving objects, and
// the chain private copy -> parent -> class deleted in one pass.
#include "sim/attrib/model_test_data.h"

#include <gtest/gtest.h>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace database_test {

using namespace Attrib;
using namespace AttribTest;

class Garbage : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mVault = std::make_unique<ResolvedVault>(BuildCarVault());
        mVault->InitializeAll();
    }
    void TearDown() override {
        ReleaseCreationReferences();
        Fixture::TearDown();
        mVault.reset();
    }
    std::unique_ptr<ResolvedVault> mVault;
};

TEST_F(Garbage, ACollectionReboundBeforeTheCollectionSurvives) {
    Database* db = Database::Get();
    Collection* fallback = FindCollection(kCarClass, kDefaultCollectionKey);
    ASSERT_EQ(fallback->GetRefCount(), 1u);
    fallback->Release();
    EXPECT_EQ(db->GetNumQueuedCollections(), 1u);
    {
        Instance keep(fallback);
        Database::CollectGarbage();
        EXPECT_EQ(db->GetNumQueuedCollections(), 0u); // left the bag without being deleted
        EXPECT_EQ(FindCollection(kCarClass, kDefaultCollectionKey), fallback);
    }
    // The instance let go: queued again, deleted by the next pass.
    EXPECT_EQ(db->GetNumQueuedCollections(), 1u);
    Database::CollectGarbage();
    EXPECT_EQ(FindCollection(kCarClass, kDefaultCollectionKey), nullptr);
    EXPECT_EQ(db->GetNumQueuedCollections(), 0u);
}

TEST_F(Garbage, QueueingTwiceLeavesOneEntry) {
    Database* db = Database::Get();
    Collection* fallback = FindCollection(kCarClass, kDefaultCollectionKey);
    fallback->Release();
    fallback->AddRef();
    fallback->Release();
    EXPECT_EQ(db->GetNumQueuedCollections(), 1u);
    // Releasing at 0 leaves it at 0 and queues nothing more.
    fallback->Release();
    EXPECT_EQ(fallback->GetRefCount(), 0u);
    EXPECT_EQ(db->GetNumQueuedCollections(), 1u);
    Database::CollectGarbage();
    EXPECT_EQ(FindCollection(kCarClass, kDefaultCollectionKey), nullptr);
}

TEST_F(Garbage, OnePassDeletesPrivateCopyThenParentThenClass) {
    const Key solo = StringHash32("solo");
    kltools::VaultWriter w("solo");
    kltools::AttribClassSpec cls;
    cls.mKey = solo;
    w.AddClass(cls);
    kltools::AttribCollectionSpec c;
    c.mKey = StringHash32("shared");
    c.mClass = solo;
    w.AddCollection(c);
    ResolvedVault v(w.Build());
    v.InitializeAll();
    Class* soloClass = Database::Get()->GetClass(solo);
    Collection* shared = FindCollection(solo, c.mKey);
    ASSERT_NE(shared, nullptr);
    const void* privateCopy = nullptr;
    {
        // A private copy made at run time, held only by the instance (in-memory
        // collections count as dynamic already, so Modify would not copy).
        Collection* copy = new Collection(soloClass, shared, Instance::GUKeyInternal(solo, "mine"), 0);
        Instance in(copy);
        copy->Release();
        privateCopy = copy;
        // Unloading the vault drops the creation references; the copy keeps both alive.
        shared->Release();
        soloClass->Release();
        Database::CollectGarbage();
        EXPECT_EQ(FindCollection(solo, c.mKey), shared);
        EXPECT_EQ(Database::Get()->GetClass(solo), soloClass);
    }
    const size_t callsBefore = mAlloc.mCalls.size();
    Database::CollectGarbage();
    EXPECT_EQ(Database::Get()->GetClass(solo), nullptr);
    const int freedCopy = mAlloc.FreeIndex(privateCopy, callsBefore);
    const int freedParent = mAlloc.FreeIndex(shared, callsBefore);
    const int freedClass = mAlloc.FreeIndex(soloClass, callsBefore);
    EXPECT_GE(freedCopy, int(callsBefore));
    EXPECT_LT(freedCopy, freedParent);
    EXPECT_LT(freedParent, freedClass);
}

TEST(GarbageWithoutDatabase, CollectingDoesNothing) {
    DestroyDatabase();
    ASSERT_EQ(Database::Get(), nullptr);
    Database::CollectGarbage();
    EXPECT_EQ(Database::Get(), nullptr);
}

TEST_F(Garbage, TheMarkDestroysTheDatabaseAtTheEndOfThePass) {
    ReleaseCreationReferences();
    ASSERT_NE(Database::Get(), nullptr);
    gDatabaseSelfDestruct = true;
    Database::CollectGarbage();
    EXPECT_EQ(Database::Get(), nullptr);
    EXPECT_FALSE(gDatabaseSelfDestruct);
}

} // namespace database_test
