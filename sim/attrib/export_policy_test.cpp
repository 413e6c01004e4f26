// Export policies, the export manager, type descriptions and handlers: the
// database, classes and collections made from in-memory load data.
#include "foundation/memory/allocator.h"
#include "sim/attrib/gen_sunandsky.h"
#include "sim/attrib/model_test_data.h"
#include "sim/attrib/type_desc.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace export_policy_test {

using namespace Attrib;
using namespace AttribTest;

// Gives each test a list of loaded vaults that lasts until teardown. Collections and arrays that a
// test looks up can then be read for its whole length, also after a further vault has been loaded.
class ExportPolicies : public Fixture {
protected:
    // The order matters: creation references go first, then the base fixture tears down, and only
    // then is the vault memory freed. Clearing the vaults earlier would pull load data away from
    // objects that the first two steps may still touch.
    void TearDown() override {
        ReleaseCreationReferences();
        Fixture::TearDown();
        mVaults.clear();
    }
    // Resolves and initialises a vault whose memory lives until the test ends.
    const ResolvedVault& Load(const kltools::BuiltVault& built) {
        mVaults.push_back(std::make_unique<ResolvedVault>(built));
        mVaults.back()->InitializeAll();
        return *mVaults.back();
    }
    // Held by pointer so that growth of the vector does not move a vault: the reference returned
    // by one Load stays valid after the next.
    std::vector<std::unique_ptr<ResolvedVault>> mVaults;
};

// Checks lookup by position and by key on the system's own manager, then the capacity limit on a
// small one. The expected order follows from the numeric values of the type keys, not from the
// order of adding.
TEST(ExportManagerOrder, SealedByTypeKeyClassCollectionDatabase) {
    ExportManager* m = Database::GetExportPolicies();
    ASSERT_EQ(m->GetNumPolicies(), 3u);
    EXPECT_EQ(m->GetExportPolicyTypeByIndex(0), ClassLoadDataType());
    EXPECT_EQ(m->GetExportPolicyTypeByIndex(1), CollectionLoadDataType());
    EXPECT_EQ(m->GetExportPolicyTypeByIndex(2), DatabaseLoadDataType());
    EXPECT_LT(m->GetExportPolicyTypeByIndex(0), m->GetExportPolicyTypeByIndex(1));
    EXPECT_LT(m->GetExportPolicyTypeByIndex(1), m->GetExportPolicyTypeByIndex(2));
    // Index 3 equals the count, so it is the first position past the end: it gives a null policy
    // and type 0.
    EXPECT_EQ(m->GetExportPolicyByIndex(3), nullptr);
    EXPECT_EQ(m->GetExportPolicyTypeByIndex(3), 0u);
    // The class key is below the collection key, so one more than it is at most the collection
    // key. With equality ruled out, it lies strictly between two entries, and the search has to
    // miss between neighbours rather than off an end.
    const u32 between = ClassLoadDataType() + 1;
    ASSERT_NE(between, CollectionLoadDataType());
    EXPECT_EQ(m->GetExportPolicy(between), nullptr);
    EXPECT_EQ(m->GetExportPolicyIndex(between), -1);
    EXPECT_EQ(m->GetExportPolicyIndex(DatabaseLoadDataType()), 2);
    EXPECT_EQ(Database::GetExportPolicies(), m); // made once

    // The caller keeps within the capacity: a pair beyond it is dropped.
    ExportManager small(2);
    // Types arrive as 3, 1, 2 with room for two, so 2 is dropped on adding, before any sorting.
    // Seal then turns 3, 1 into 1, 3; keeping the two smallest keys would have given 1, 2.
    small.AddExportPolicy(3, m->GetExportPolicyByIndex(0));
    small.AddExportPolicy(1, m->GetExportPolicyByIndex(1));
    small.AddExportPolicy(2, m->GetExportPolicyByIndex(2));
    small.Seal();
    EXPECT_EQ(small.GetNumPolicies(), 2u);
    EXPECT_EQ(small.GetExportPolicyTypeByIndex(0), 1u);
    EXPECT_EQ(small.GetExportPolicyTypeByIndex(1), 3u);
}

// Walks the whole subtree on each side of every entry, since comparing direct children alone would
// miss a deeper key on the wrong side. The strict comparisons also rule out a duplicate key within
// a subtree.
TEST(TypeHandlers, RegistryIsAnImplicitSearchTree) {
    // Every key below entry i lies under 2i + 1, every key above under 2i + 2.
    for (unsigned i = 0; i < kTypeHandlerCount; ++i) {
        // For entry 0 the left walk starts at 1 and goes on to 3 and 4, while the right walk below
        // starts at 2 and goes on to 5 and 6.
        std::vector<unsigned> stack = {2 * i + 1};
        while (!stack.empty()) {
            const unsigned n = stack.back();
            stack.pop_back();
            // An index past the table is an absent child. Its own children would have larger
            // indexes still, so nothing is missed by stopping here.
            if (n >= kTypeHandlerCount) continue;
            EXPECT_LT(kTypeHandlerIds[n], kTypeHandlerIds[i]);
            stack.push_back(2 * n + 1);
            stack.push_back(2 * n + 2);
        }
        stack = {2 * i + 2};
        while (!stack.empty()) {
            const unsigned n = stack.back();
            stack.pop_back();
            if (n >= kTypeHandlerCount) continue;
            EXPECT_GT(kTypeHandlerIds[n], kTypeHandlerIds[i]);
            stack.push_back(2 * n + 1);
            stack.push_back(2 * n + 2);
        }
    }
    const struct {
        const char* mName;
        unsigned mSize;
    } records[] = {{"AICollisionReactionRecord", 16}, {"Attrib::RefSpec", 12}, {"CCarKitSlotEntry", 16},
                   {"CollisionStream", 16},           {"CPartsPackageEntry", 16}, {"Curve", 44},
                   {"EffectLinkageRecord", 32},       {"FEPartCamera", 16},    {"FETuningSlider", 28},
                   {"FEVinylRegionData", 16},         {"PhysicsTuningDescription", 16}, {"PhysicsTuningPreset", 20},
                   {"PhysicsTuningSliderUnlock", 16}, {"PresetRidePaint", 40}, {"PresetRidePart", 24},
                   {"TargetTimeOverrides", 28},       {"TireEffectRecord", 36}, {"TireTimeEffectRecord", 36},
                   {"UpgradeDescription", 16}};
    for (const auto& r : records) {
        const ITypeHandler* h = TypeDesc::Lookup(TypeDesc::NameToType(r.mName));
        ASSERT_NE(h, nullptr) << r.mName;
        EXPECT_EQ(h->RecordSize(), r.mSize) << r.mName;
    }
    // No handler is registered for key 0 or for plain float, so callers of Lookup must expect
    // null.
    EXPECT_EQ(TypeDesc::Lookup(0), nullptr);
    EXPECT_EQ(TypeDesc::Lookup(kFloatType), nullptr);
}

TEST_F(ExportPolicies, RecordHandlersCleanEveryStoredReference) {
    Load(BuildCarVault());
    const Collection* root = FindCollection(kCarClass, kRoot);
    // Counts are compared with this starting value, because the loaded collection may already hold
    // references.
    const unsigned before = root->GetRefCount();
    // A paint preset holds references at 4 and 16 (40 bytes).
    alignas(4) u8 paint[40] = {};
    // Each reference takes 12 bytes, so the two fill bytes 4 to 15 and 16 to 27 of the record.
    new (paint + 4) RefSpec(kCarClass, kRoot);
    new (paint + 16) RefSpec(kCarClass, kRoot);
    const ITypeHandler* h = TypeDesc::Lookup(StringHash32("PresetRidePaint"));
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->IsClean(paint));
    // Building a reference from keys takes no count, which is why the record was clean above.
    // GetCollection resolves it and takes one, so two calls add two.
    reinterpret_cast<RefSpec*>(paint + 4)->GetCollection();
    reinterpret_cast<RefSpec*>(paint + 16)->GetCollection();
    EXPECT_EQ(root->GetRefCount(), before + 2);
    EXPECT_FALSE(h->IsClean(paint));
    void* copy = h->Clone(paint); // a copy takes references of its own
    EXPECT_EQ(root->GetRefCount(), before + 4);
    // Release drops the copy's two references and Clean the original's two, bringing the count
    // from before + 4 back to before.
    h->Release(copy);
    h->Clean(paint);
    EXPECT_EQ(root->GetRefCount(), before);
    EXPECT_TRUE(h->IsClean(paint));
    // Release let go of the references but not of the storage, so the copy is freed here with the
    // record's full size.
    gMemoryAllocator->Free(copy, 40);
}

// The four listed types take indexes 1 to 4, which makes five with index 0. The second float, at
// index 3, resolves to the description at index 1, so its size of 8 is ignored and 4 stands.
TEST_F(ExportPolicies, TypeTableKeepsTheFirstDescriptionOfATypeNamedTwice) {
    kltools::VaultWriter w("types");
    w.AddDatabase(1, {{kFloat, 4}, {kInt, 4}, {kFloat, 8}, {"Curve", 44}});
    Load(w.Build());
    const Database* db = Database::Get();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetNumIndexedTypes(), 5u);
    const TypeDesc& first = db->GetIndexedTypeDesc(1);
    EXPECT_EQ(&db->GetIndexedTypeDesc(3), &first);
    EXPECT_EQ(first.mIndex, 1u);
    EXPECT_EQ(first.mSize, 4u);
    EXPECT_STREQ(first.mName, "float");
    EXPECT_EQ(&db->GetTypeDesc(kFloatType), &first);
    // An index equal to the count and a key that is not in the table both yield one shared empty
    // description, not null.
    const TypeDesc& fallback = db->GetIndexedTypeDesc(db->GetNumIndexedTypes());
    EXPECT_EQ(fallback.mKey, 0u);
    EXPECT_EQ(fallback.mSize, 0u);
    EXPECT_EQ(fallback.mHandler, nullptr);
    EXPECT_EQ(&db->GetTypeDesc(kRefSpecType), &fallback);
    EXPECT_EQ(db->GetTypeDesc(StringHash32("Curve")).mHandler, TypeDesc::Lookup(StringHash32("Curve")));
    EXPECT_EQ(TypeIndexOf(kIntType), 2u);
}

TEST_F(ExportPolicies, ClassStaticRecordReceivesTheSmallerSize) {
    const Key sunandsky = Gen::sunandsky::ClassKey();
    // The static reference is 12 bytes, with the two keys in its first 8. A 20-byte record is cut
    // to 12, an 8-byte one supplies both keys, and a 4-byte one only the class key, leaving the
    // collection key 0.
    struct Case {
        unsigned mFileSize;
        Key mClassKey, mCollectionKey; // expected in the static reference
    } cases[] = {{20, 0x11111111u, 0x22222222u}, {8, 0x11111111u, 0x22222222u}, {4, 0x11111111u, 0}};
    for (const Case& c : cases) {
        // The static outlives each pass. Without this reset, the 4-byte case would still show the
        // collection key copied by the 8-byte case before it.
        Gen::sunandsky::gStatics.mReference = RefSpec();
        std::vector<u8> record = RefSpecBytes(0x11111111u, 0x22222222u);
        record.resize(20, 0xEE);
        record.resize(c.mFileSize);
        kltools::VaultWriter w("sky");
        w.AddDatabase(1, {{kRefSpecName, 12}});
        kltools::AttribClassSpec cls;
        cls.mKey = sunandsky;
        cls.mDefinitions.push_back(Def(StringHash32("sky"), kRefSpecType, 0, 12, kDefStatic));
        cls.mStaticRecord = record;
        w.AddClass(cls);
        ResolvedVault v(w.Build());
        v.InitializeAll();
        ASSERT_NE(Database::Get()->GetClass(sunandsky), nullptr);
        EXPECT_EQ(Gen::sunandsky::gStatics.mReference.GetClassKey(), c.mClassKey) << c.mFileSize;
        EXPECT_EQ(Gen::sunandsky::gStatics.mReference.GetCollectionKey(), c.mCollectionKey) << c.mFileSize;
        EXPECT_EQ(Gen::sunandsky::gStatics.mReference.GetCachedCollection(), nullptr);
        // The database must go before the end of the pass, where the local vault is destroyed, and
        // the next pass needs to make its own.
        ReleaseCreationReferences();
        DestroyDatabase();
    }
    Gen::sunandsky::gStatics.mReference = RefSpec();
}

TEST_F(ExportPolicies, TheFirstClassAndCollectionLoadedWin) {
    // Makes the database too; the second vault brings none and adds to this one.
    Load(BuildCarVault("first"));
    // A second vault with the same class (another layout size) and collection keys.
    kltools::VaultWriter w("second");
    kltools::AttribClassSpec car;
    car.mKey = kCarClass;
    car.mLayoutSize = 8;
    w.AddClass(car);
    kltools::AttribCollectionSpec root;
    root.mKey = kRoot;
    root.mClass = kCarClass;
    root.mEntries.push_back(kltools::AttribEntrySpec::Float(kSpeed, kFloatType, -5.0f));
    w.AddCollection(root);
    // A collection whose class is not in the database is not made, and the lookup below finds
    // nothing.
    kltools::AttribCollectionSpec orphan;
    orphan.mKey = StringHash32("orphan");
    orphan.mClass = StringHash32("no such class");
    w.AddCollection(orphan);
    Load(w.Build());

    EXPECT_EQ(Database::Get()->GetClass(kCarClass)->GetLayoutSize(), kCarLayoutSize);
    EXPECT_EQ(Instance(FindCollection(kCarClass, kRoot)).Get(kSpeed).Get<float>(0), 5.0f);
    EXPECT_EQ(FindCollection(orphan.mClass, orphan.mKey), nullptr);
    EXPECT_EQ(Database::Get()->GetNumClasses(), 1u);
}

// The limit is inclusive: a layout of exactly the default area is accepted, and one 4 bytes larger
// is not. Both classes share a vault, so refusing the first must not stop the second.
TEST_F(ExportPolicies, AClassLargerThanTheDefaultAreaIsRefused) {
    kltools::VaultWriter w("big");
    w.AddDatabase(1, {{kFloat, 4}});
    kltools::AttribClassSpec big;
    big.mKey = StringHash32("big");
    big.mLayoutSize = kDefaultDataAreaSize + 4;
    // The float starts where the area ends and so closes the layout exactly. The definition agrees
    // with the class's size, leaving the size as the only ground for refusal.
    big.mDefinitions.push_back(Def(StringHash32("last"), kFloatType, u16(kDefaultDataAreaSize), 4, kDefInLayout));
    w.AddClass(big);
    kltools::AttribClassSpec fits = big;
    fits.mKey = StringHash32("fits");
    fits.mLayoutSize = kDefaultDataAreaSize;
    fits.mDefinitions[0].mOffset = u16(kDefaultDataAreaSize - 4);
    w.AddClass(fits);
    Load(w.Build());
    EXPECT_EQ(Database::Get()->GetClass(big.mKey), nullptr);
    EXPECT_NE(Database::Get()->GetClass(fits.mKey), nullptr);
}

TEST_F(ExportPolicies, ArraysInDataTakeTheRunTimeTypeIndex) {
    Load(BuildCarVault());
    const Collection* root = FindCollection(kCarClass, kRoot);
    // Two placements are covered: this array is reached through its table entry, the next one lies
    // inside the layout at byte 36.
    const Array* list = static_cast<const Array*>(root->GetTable().Find(kList)->GetPointer(nullptr, nullptr));
    const Array* arr = static_cast<const Array*>(static_cast<const void*>(static_cast<const u8*>(root->GetLayout()) + 36));
    EXPECT_EQ(list->GetTypeIndex(), TypeIndexOf(kFloatType));
    EXPECT_EQ(arr->GetTypeIndex(), TypeIndexOf(kFloatType));
    // Keeps the two checks above meaningful, as they would also pass if every index were 0.
    EXPECT_NE(TypeIndexOf(kFloatType), 0u);
}

} // namespace export_policy_test
