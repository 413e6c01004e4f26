// The data model: lookup order, typed reads and their zeros, iteration,
// definitions, references, string keys and instance binding.
#include "sim/attrib/model_test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace attrib_model_test {

using namespace Attrib;
using namespace AttribTest;

// Checks the attribute data model against one car vault built in memory, whose root, child and
// grandchild collections form a parent chain beside a default one. SetUp installs the counting
// allocator through the base class, resolves the vault and runs its exports, which leaves the
// class and its collections in the database. The tests then read through Instance, Attribute,
// RefSpec and Class, and compare reference counts as differences from a starting value. TearDown
// drops the creation references, collects, and lets the base class look for blocks still held.
class AttribModel : public Fixture {
protected:
    void SetUp() override {
        // The base goes first: it removes any earlier database and puts the counting allocator in
        // place before the exports allocate anything through it.
        Fixture::SetUp();
        mVault = std::make_unique<ResolvedVault>(BuildCarVault());
        mVault->InitializeAll();
        ASSERT_NE(Database::Get(), nullptr);
        mClass = Database::Get()->GetClass(kCarClass);
        ASSERT_NE(mClass, nullptr);
    }
    void TearDown() override {
        // Drop the creation references, as unloading a vault does.
        for (Key k : {kGrandchild, kChild, kRoot, kDefaultCollectionKey})
            if (Collection* c = FindCollection(kCarClass, k)) c->Release();
        // The class is released after its collections, but the order does not matter for lifetime:
        // a count that reaches zero only hands the object to the database, and CollectGarbage
        // deletes it.
        mClass->Release();
        Database::CollectGarbage();
        // A reference leaked by a test shows up here: a collection still held keeps its own
        // reference on the class, so the class would remain registered.
        EXPECT_EQ(Database::Get()->GetNumClasses(), 0u);
        Fixture::TearDown();
        // The vault bytes go last, because a Class keeps the definitions pointer it was given and
        // a loaded Collection the layout pointer; both must stay readable until the database is
        // gone.
        mVault.reset();
    }

    std::unique_ptr<ResolvedVault> mVault;
    Class* mClass = nullptr;
};

// Each row names the starting collection, the key, the value and the collection expected to own
// it. For grandchild and FieldKey(0), the grandchild's table misses and the child's table holds
// 999, so the search stops there and the grandchild's own layout is not consulted.
TEST_F(AttribModel, LookupGoesOwnTableThenParentsThenLayout) {
    struct Case {
        Key mCollection;
        Key mAttribute;
        float mValue;
        Key mFoundIn;
    } cases[] = {
        {kChild, FieldKey(0), 999.0f, kChild},   // own entry overrides the layout field
        {kChild, FieldKey(1), 101.0f, kChild},   // layout field of the starting collection
        {kGrandchild, FieldKey(0), 999.0f, kChild}, // an ancestor's own entry beats the layout
        {kGrandchild, FieldKey(2), 202.0f, kGrandchild},
        {kGrandchild, kSpeed, 5.0f, kRoot},       // only in the grandparent
        {kGrandchild, kGrip, 0.5f, kChild},
        {kRoot, FieldKey(8), 9.0f, kRoot},
    };
    for (const Case& c : cases) {
        Instance in(FindCollection(kCarClass, c.mCollection));
        const Attribute a = in.Get(c.mAttribute);
        ASSERT_TRUE(a.IsValid()) << c.mCollection << "/" << c.mAttribute;
        EXPECT_EQ(a.Get<float>(0), c.mValue);
        // A layout field reports the starting collection as owner although its node sits in the
        // class table; an inherited table entry reports the ancestor that holds it.
        EXPECT_EQ(GetCollectionKey(a.GetCollection()), c.mFoundIn);
        EXPECT_EQ(a.GetKey(), c.mAttribute);
        EXPECT_EQ(a.GetType(), kFloatType);
    }
}

TEST_F(AttribModel, RemovingAnOverrideShowsTheLayoutFieldAgain) {
    Collection* child = FindCollection(kCarClass, kChild);
    Instance in(child);
    EXPECT_EQ(in.Get(FieldKey(0)).Get<float>(0), 999.0f);
    EXPECT_TRUE(child->RemoveAttribute(FieldKey(0)));
    // Each Get searches anew, so the same instance sees the removal at once: no table in the chain
    // has the key now, and the child's layout supplies 100.
    EXPECT_EQ(in.Get(FieldKey(0)).Get<float>(0), 100.0f);
    // Keys held only by a parent are not this collection's to remove.
    EXPECT_FALSE(child->RemoveAttribute(kSpeed));
}

TEST_F(AttribModel, MissingValuesReadZerosFromTheDefaultArea) {
    Instance in(FindCollection(kCarClass, kRoot));
    const Attribute speed = in.Get(kSpeed);
    EXPECT_EQ(speed.Get<float>(0), 5.0f);
    EXPECT_EQ(speed.Get<float>(5), 0.0f);
    // Comparing addresses, not just values, shows that the out-of-range read refers to the shared
    // default area and not to memory behind the single float.
    EXPECT_EQ(&speed.Get<float>(5), reinterpret_cast<const float*>(DefaultDataArea));
    float out = -1.0f;
    // The form with an output argument reports failure and leaves the argument alone, which the -1
    // set before the call makes visible.
    EXPECT_FALSE(speed.Get(1, out));
    EXPECT_EQ(out, -1.0f);
    EXPECT_EQ(speed.GetLength(), 1u);

    const Attribute missing = in.Get(kMissing);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetLength(), 0u);
    EXPECT_EQ(missing.GetKey(), 0u);
    EXPECT_EQ(missing.Get<double>(0), 0.0);
    // Zeroed bytes read as a RefSpec carry collection key 0, so GetCollection returns null before
    // it looks anything up.
    EXPECT_EQ(missing.Get<RefSpec>(0).GetCollection(), nullptr);
    EXPECT_EQ(in.GetAttributePointer(kMissing, 0), nullptr);
    EXPECT_FALSE(missing.Get(0, out));

    const Attribute list = in.Get(kList);
    EXPECT_EQ(list.GetLength(), 3u);
    EXPECT_EQ(list.Get<float>(2), 30.0f);
    // The list has three elements, so index 3 is the first one past the end: the typed read gives
    // zero, the raw pointer below gives null.
    EXPECT_EQ(list.Get<float>(3), 0.0f);
    EXPECT_EQ(in.GetAttributePointer(kList, 3), nullptr);
    // A single value's pointer ignores the index.
    EXPECT_EQ(in.GetAttributePointer(kSpeed, 7), in.GetAttributePointer(kSpeed, 0));

    const Attribute arr = in.Get(kArr);
    EXPECT_EQ(arr.GetLength(), 2u);
    EXPECT_EQ(arr.Get<float>(1), 2.0f);
}

TEST_F(AttribModel, CountAndIterationVisitOwnKeysThenClassKeys) {
    const Collection* root = FindCollection(kCarClass, kRoot);
    EXPECT_EQ(root->Count(), 12u); // 2 own + 10 keyed layout fields
    std::vector<Key> visited;
    for (AttributeIterator it(root); it.Valid(); it.Advance()) visited.push_back(it.GetKey());
    ASSERT_EQ(visited.size(), 12u);
    // Slot order within a hash table is not part of the contract, so the first two keys are
    // compared as a set; only own keys before class keys is checked.
    const std::set<Key> own = {visited[0], visited[1]};
    EXPECT_EQ(own, (std::set<Key>{kSpeed, kList}));
    for (size_t i = 2; i < visited.size(); ++i) EXPECT_TRUE(mClass->GetTable().Find(visited[i]) != nullptr);
    EXPECT_TRUE(root->Contains(kArr));
    EXPECT_FALSE(root->Contains(kHidden)); // reached by offset only
    EXPECT_FALSE(FindCollection(kCarClass, kGrandchild)->Contains(kSpeed)); // parents are not searched

    // An own key that left the table moves the iteration to the class table.
    bool inClass = false;
    EXPECT_NE(root->NextKey(kMissing, inClass), 0u);
    EXPECT_TRUE(inClass);
    // The same absent key now ends the walk, because the flag says it came from the class table
    // and there is no further table to move to.
    EXPECT_EQ(root->NextKey(kMissing, inClass), 0u);
}

TEST_F(AttribModel, DefinitionsAreFoundByLowerBound) {
    std::vector<Key> keys;
    // Key 0 ends the walk, so no definition may use it as its key.
    for (Key k = mClass->GetFirstDefinition(); k != 0; k = mClass->GetNextDefinition(k)) keys.push_back(k);
    ASSERT_EQ(keys.size(), mClass->GetNumDefinitions());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (Key k : keys) EXPECT_EQ(mClass->GetDefinition(k)->mKey, k);
    // Looks for a key that lies inside the defined range without being defined, so that the search
    // ends on a larger neighbour and has to reject it.
    Key between = keys[0] + 1;
    while (std::binary_search(keys.begin(), keys.end(), between)) ++between;
    ASSERT_LT(between, keys.back());
    EXPECT_EQ(mClass->GetDefinition(between), nullptr);
    // Above the largest key the search ends one past the last definition, which must not be read;
    // 0 below ends on the first one and fails the comparison.
    EXPECT_EQ(mClass->GetDefinition(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(mClass->GetDefinition(0), nullptr);
}

TEST_F(AttribModel, CollectionsAreFoundWithAndWithoutDefault) {
    EXPECT_EQ(GetCollectionKey(FindCollection(kCarClass, kChild)), kChild);
    EXPECT_EQ(FindCollection(kCarClass, kMissing), nullptr);
    EXPECT_EQ(FindCollection(kMissing, kChild), nullptr);
    // The fallback replaces a missing collection only. With an unknown class, as in the next line,
    // there is no table to take a default from and the result is null.
    EXPECT_EQ(GetCollectionKey(FindCollectionWithDefault(kCarClass, kMissing)), kDefaultCollectionKey);
    EXPECT_EQ(FindCollectionWithDefault(kMissing, kChild), nullptr);
    EXPECT_EQ(GetCollectionKey(GetCollectionParent(FindCollection(kCarClass, kGrandchild))), kChild);
    EXPECT_EQ(GetCollectionParent(nullptr), nullptr);
    EXPECT_EQ(GetCollectionKey(nullptr), 0u);

    std::set<Key> seen;
    for (Key k = mClass->GetFirstCollection(); k != 0; k = mClass->GetNextCollection(k)) seen.insert(k);
    EXPECT_EQ(seen, (std::set<Key>{kRoot, kChild, kGrandchild, kDefaultCollectionKey}));
    EXPECT_EQ(mClass->GetNextCollection(kMissing), 0u);
}

TEST_F(AttribModel, ReferencesResolveCacheAndCount) {
    const Collection* root = FindCollection(kCarClass, kRoot);
    const unsigned before = root->GetRefCount();
    {
        RefSpec none(kCarClass, 0);
        EXPECT_EQ(none.GetCollection(), nullptr);
        RefSpec absent(kCarClass, kMissing);
        EXPECT_EQ(absent.GetCollection(), nullptr);
        EXPECT_EQ(absent.GetCachedCollection(), nullptr); // nothing cached: a later call retries
        // The failed lookup cached nothing, so this call resolves again and now keeps the default
        // collection.
        EXPECT_EQ(absent.GetCollectionWithDefault(), FindCollection(kCarClass, kDefaultCollectionKey));

        RefSpec a(kCarClass, kRoot), b(kCarClass, kRoot);
        EXPECT_EQ(a.GetCollection(), root);
        EXPECT_EQ(a.GetCollection(), root); // cached: no second reference
        EXPECT_EQ(b.GetCollection(), root);
        EXPECT_EQ(root->GetRefCount(), before + 2);
        RefSpec c(a); // a copy holds its own reference
        EXPECT_EQ(root->GetRefCount(), before + 3);
        // The assignment gives up the reference c held on root. The new target is not resolved
        // yet, so c carries just the two keys and no reference on the child.
        c = RefSpec(kCarClass, kChild);
        EXPECT_EQ(root->GetRefCount(), before + 2);
        a.Clean();
        b.Clean();
        EXPECT_EQ(root->GetRefCount(), before);
        // With the cache cleaned, the class is found through the database by its key.
        EXPECT_EQ(a.GetClass(), mClass);
        EXPECT_EQ(RefSpec(kChild).GetClass(), nullptr);
        EXPECT_TRUE(RefSpec(1, 2) == RefSpec(1, 2));
        // The class key is compared first and the collection key breaks ties. The next line needs
        // an unsigned comparison: as a signed number 0x80000000 would sort below 2.
        EXPECT_TRUE(RefSpec(1, 9) < RefSpec(2, 0));
        EXPECT_TRUE(RefSpec(1, 2) < RefSpec(1, 0x80000000u));
    }
    EXPECT_EQ(root->GetRefCount(), before);

    // A reference stored as a value: read through the attribute and resolved.
    Instance grandchild(FindCollection(kCarClass, kGrandchild));
    // This is a reference to the value inside the collection's data, not a copy, so resolving it
    // stores the cache, and its count on root, in that data.
    const RefSpec& stored = grandchild.Get(kTarget).Get<RefSpec>(0);
    EXPECT_EQ(stored.GetCollection(), root);
    EXPECT_EQ(root->GetRefCount(), before + 1);
    // Brings the count back to its starting value, so that the two references taken next can be
    // told apart from this one.
    stored.Clean();
    Instance through(stored);
    EXPECT_EQ(through.GetConstCollection(), root);
    EXPECT_EQ(root->GetRefCount(), before + 2); // the instance's and the reference's cache
    stored.Clean();
}

// A plain TEST without the fixture, since nothing here reads a class or a collection.
TEST(AttribKeys, StringKeysAndNames) {
    const StringKey empty(nullptr);
    EXPECT_EQ(empty.GetHash(), 0u);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsNotEmpty());
    EXPECT_STREQ(empty.GetString(), "");
    const StringKey named("speed");
    EXPECT_EQ(named.GetHash(), StringHash32("speed"));
    EXPECT_TRUE(named.IsNotEmpty());
    StringKey copy = named;
    EXPECT_STREQ(copy.GetString(), "speed");

    // kDefaultCollectionKey is the hash of the lower-case name, so mixed-case spellings match it
    // only through StringToLowerCaseKey.
    EXPECT_EQ(StringToLowerCaseKey("Default"), StringToKey("default"));
    EXPECT_EQ(StringToKey("default"), kDefaultCollectionKey);
    EXPECT_EQ(StringToKey(""), 0u);
    EXPECT_EQ(StringToKey(nullptr), 0u);
    // A name longer than the 255-character buffer is cut there, never written past it.
    const std::string longName(300, 'A');
    // As a result, names that agree in their first 255 characters get the same key, as the 300 and
    // 255 letters do here.
    EXPECT_EQ(StringToLowerCaseKey(longName.c_str()), StringToKey(std::string(255, 'a').c_str()));
}

TEST_F(AttribModel, InstancesBindRebindAndHoldReferences) {
    Collection* root = FindCollection(kCarClass, kRoot);
    Collection* child = FindCollection(kCarClass, kChild);
    // Both counts already include the creation reference, and root's also the child's reference to
    // its parent, so the checks below use differences.
    const unsigned r0 = root->GetRefCount(), c0 = child->GetRefCount();
    {
        Instance a(root, 7);
        EXPECT_EQ(root->GetRefCount(), r0 + 1);
        EXPECT_EQ(a.GetCollection(), kRoot);
        EXPECT_EQ(a.GetClass(), kCarClass);
        EXPECT_EQ(a.GetParent(), 0u);
        EXPECT_EQ(a.GetValue(), 7u);
        Instance b(a);
        EXPECT_EQ(root->GetRefCount(), r0 + 2);
        // Rebinding moves one reference from root to the child; the assignment further down moves
        // it back.
        b.Change(child);
        EXPECT_EQ(root->GetRefCount(), r0 + 1);
        EXPECT_EQ(child->GetRefCount(), c0 + 1);
        EXPECT_EQ(b.GetParent(), kRoot);
        b = a;
        EXPECT_EQ(child->GetRefCount(), c0);
        EXPECT_EQ(root->GetRefCount(), r0 + 2);
        b.Change(nullptr);
        EXPECT_FALSE(b.IsValid());
        EXPECT_EQ(b.GetLayoutPointer(), DefaultDataArea); // never the released block
        EXPECT_EQ(root->GetRefCount(), r0 + 1);
    }
    EXPECT_EQ(root->GetRefCount(), r0);

    Instance unbound(static_cast<const Collection*>(nullptr));
    EXPECT_FALSE(unbound.IsValid());
    EXPECT_FALSE(unbound.Get(kSpeed).IsValid());
    EXPECT_FALSE(unbound.Contains(kSpeed));
    EXPECT_FALSE(unbound.Iterator().Valid());
    EXPECT_EQ(unbound.GetAttributePointer(kSpeed, 0), nullptr);
    EXPECT_EQ(unbound.GetCollection(), 0u);
    // Even when asked for a full car layout, an unbound instance points at the shared default area
    // and owns no block.
    unbound.SetDefaultLayout(kCarLayoutSize);
    EXPECT_EQ(unbound.GetLayoutPointer(), DefaultDataArea);
}

} // namespace attrib_model_test
