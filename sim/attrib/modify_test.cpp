// Private copies of loaded collections, attribute editing and array growth.
#include "sim/attrib/model_test_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace modify_test {

using namespace Attrib;
using namespace AttribTest;

class Modify : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<LoadedPack>(kltools::WriteVaultPack({BuildCarVault()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << GetVaultLoadFault();
        mClass = Database::Get()->GetClass(kCarClass);
    }
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    static Array* ArrayOf(const Attribute& a) {
        return static_cast<Array*>(a.GetNode()->GetPointer(const_cast<void*>(a.GetCollection()->GetLayout()), nullptr));
    }

    std::unique_ptr<LoadedPack> mPack;
    Class* mClass = nullptr;
};

TEST_F(Modify, ModifyTwiceMakesOnePrivateCopy) {
    Instance in(FindCollection(kCarClass, kRoot));
    const unsigned before = mClass->GetNumCollections();
    const Key mine = in.GenerateUniqueKey("root");
    ASSERT_TRUE(in.Modify(mine, 2));
    EXPECT_TRUE(in.IsDynamic());
    EXPECT_EQ(in.GetCollection(), mine);
    EXPECT_EQ(in.GetParent(), kRoot);
    EXPECT_EQ(mClass->GetNumCollections(), before + 1);
    const Collection* copy = in.GetConstCollection();
    EXPECT_TRUE(in.Modify(in.GenerateUniqueKey("again"), 0));
    EXPECT_EQ(in.GetConstCollection(), copy);
    EXPECT_EQ(mClass->GetNumCollections(), before + 1);
    // Everything still reads the shared values through the parent.
    EXPECT_EQ(in.Get(kSpeed).Get<float>(0), 5.0f);
    EXPECT_EQ(in.Get(kList).Get<float>(1), 20.0f);
    EXPECT_EQ(in.Get(FieldKey(1)).Get<float>(0), 2.0f); // the copied layout
    EXPECT_EQ(in.Get(kArr).GetLength(), 2u);

    in.Unmodify();
    EXPECT_FALSE(in.IsDynamic());
    EXPECT_EQ(in.GetCollection(), kRoot);
    Database::CollectGarbage();
    EXPECT_EQ(mClass->GetNumCollections(), before);
}

TEST_F(Modify, SetParentMovesTheChainButNeverMakesACycle) {
    Instance in(FindCollection(kCarClass, kRoot));
    ASSERT_TRUE(in.Modify(in.GenerateUniqueKey("root"), 0));
    in.SetParent(kChild);
    EXPECT_EQ(in.GetParent(), kChild);
    EXPECT_EQ(in.Get(kGrip).Get<float>(0), 0.5f); // now inherited through child
    Collection* copy = const_cast<Collection*>(in.GetConstCollection());
    Collection* below = new Collection(mClass, copy, Instance::GUKeyInternal(kCarClass, "below"), 0);
    Instance holder(below);
    below->Release(); // held by the instance
    // The copy under its own child, or under itself: refused, the parent stays.
    copy->SetParent(below->GetKey());
    in.SetParent(in.GetCollection());
    EXPECT_EQ(in.GetParent(), kChild);
    EXPECT_FALSE(in.Get(kMissing).IsValid()); // and a lookup still ends
}

TEST_F(Modify, ModifyWithAKeyInUseLeavesTheInstanceShared) {
    Instance in(FindCollection(kCarClass, kRoot));
    EXPECT_FALSE(in.Modify(kChild, 0));
    EXPECT_FALSE(in.IsDynamic());
    EXPECT_EQ(in.GetCollection(), kRoot);
    EXPECT_FALSE(in.Add(kGrip, 1));
    in.SetParent(kChild); // not dynamic: nothing happens
    EXPECT_EQ(GetCollectionParent(in.GetConstCollection()), nullptr);
}

TEST_F(Modify, SetNeedsAnOwnEntryAndGetOrCloneMakesIt) {
    Instance in(FindCollection(kCarClass, kChild));
    // On a shared instance GetOrClone hands back the parent's value unchanged.
    TAttrib<float> shared = in.GetOrClone<float>(kSpeed);
    EXPECT_EQ(GetCollectionKey(shared.GetCollection()), kRoot);
    EXPECT_FALSE(shared.Set(0, 1.0f));

    ASSERT_TRUE(in.Modify(in.GenerateUniqueKey("child"), 0));
    EXPECT_FALSE(in.Get(kSpeed).Set(0, 1.0f)); // held only by the (loaded) grandparent
    TAttrib<float> own = in.GetOrClone<float>(kSpeed);
    ASSERT_TRUE(own.IsValid());
    EXPECT_EQ(own.GetCollection(), in.GetConstCollection());
    EXPECT_EQ(own.Get(0), 5.0f);
    EXPECT_TRUE(own.Set(0, 7.0f));
    EXPECT_EQ(in.Get(kSpeed).Get<float>(0), 7.0f);
    EXPECT_EQ(Instance(FindCollection(kCarClass, kRoot)).Get(kSpeed).Get<float>(0), 5.0f);

    // Arrays are cloned element by element.
    TAttrib<float> list = in.GetOrClone<float>(kList);
    EXPECT_EQ(list.GetLength(), 3u);
    EXPECT_EQ(list.Get(2), 30.0f);
    EXPECT_EQ(list.GetCollection(), in.GetConstCollection());

    // Layout fields of the copy are its own already.
    EXPECT_TRUE(in.Get(FieldKey(2)).Set(0, 42.0f));
    EXPECT_EQ(in.Get(FieldKey(2)).Get<float>(0), 42.0f);
    EXPECT_EQ(Instance(FindCollection(kCarClass, kChild)).Get(FieldKey(2)).Get<float>(0), 102.0f);
}

TEST_F(Modify, RemovingALayoutFieldRestoresTheParentsValueOrZero) {
    Instance in(FindCollection(kCarClass, kRoot));
    ASSERT_TRUE(in.Modify(in.GenerateUniqueKey("root"), 0));
    Collection* copy = const_cast<Collection*>(in.GetConstCollection());
    ASSERT_TRUE(in.Get(FieldKey(1)).Set(0, 42.0f));
    Attribute arr = in.Get(kArr);
    ASSERT_TRUE(arr.SetLength(4));
    for (unsigned i = 0; i < 4; ++i) ASSERT_TRUE(arr.Set(i, 50.0f + float(i)));
    EXPECT_TRUE(copy->RemoveAttribute(FieldKey(1)));
    EXPECT_TRUE(copy->RemoveAttribute(kArr));
    EXPECT_EQ(in.Get(FieldKey(1)).Get<float>(0), 2.0f);
    EXPECT_EQ(in.Get(kArr).GetLength(), 2u);
    EXPECT_EQ(in.Get(kArr).Get<float>(1), 2.0f);

    // Without a parent a layout field is zeroed and an array emptied.
    Collection* orphan = new Collection(mClass, nullptr, Instance::GUKeyInternal(kCarClass, "orphan"), 0);
    Instance alone(orphan);
    orphan->Release(); // the instance holds it from here
    // A fresh block: zeros, in-place arrays set up with count 0 and their capacity.
    EXPECT_EQ(alone.Get(FieldKey(4)).Get<float>(0), 0.0f);
    EXPECT_EQ(alone.Get(kArr).GetLength(), 0u);
    EXPECT_EQ(ArrayOf(alone.Get(kArr))->GetCapacity(), 4u);
    ASSERT_TRUE(alone.Get(FieldKey(4)).Set(0, 3.0f));
    ASSERT_TRUE(alone.Get(kArr).SetLength(1));
    EXPECT_TRUE(orphan->RemoveAttribute(FieldKey(4)));
    EXPECT_TRUE(orphan->RemoveAttribute(kArr));
    EXPECT_EQ(alone.Get(FieldKey(4)).Get<float>(0), 0.0f);
    EXPECT_EQ(alone.Get(kArr).GetLength(), 0u);
}

TEST_F(Modify, OwnedArraysGrowByTheCapacityRule) {
    unsigned bytes = 0;
    EXPECT_EQ(Array::AllocSizeFromCount(3, 4, false, bytes), 14u);
    EXPECT_EQ(bytes, 64u);
    EXPECT_EQ(Array::AllocSizeFromCount(15, 4, false, bytes), 30u);
    EXPECT_EQ(bytes, 128u);
    EXPECT_EQ(Array::AllocSizeFromCount(1, 16, true, bytes), 3u);
    EXPECT_EQ(bytes, 64u);

    Instance in(FindCollection(kCarClass, kChild));
    ASSERT_TRUE(in.Modify(in.GenerateUniqueKey("child"), 0));
    ASSERT_TRUE(in.Add(kList, 3));
    Attribute list = in.Get(kList);
    EXPECT_EQ(list.GetCollection(), in.GetConstCollection());
    EXPECT_EQ(ArrayOf(list)->GetCapacity(), 14u);
    ASSERT_TRUE(list.SetLength(14));
    for (unsigned i = 0; i < 14; ++i) ASSERT_TRUE(list.Set(i, float(i + 1)));
    ASSERT_TRUE(list.SetLength(15));
    list = in.Get(kList);
    EXPECT_EQ(ArrayOf(list)->GetCapacity(), 30u);
    EXPECT_EQ(ArrayOf(list)->GetAlloc(), 128u);
    EXPECT_EQ(list.GetLength(), 15u);
    for (unsigned i = 0; i < 14; ++i) EXPECT_EQ(list.Get<float>(i), float(i + 1));
    EXPECT_EQ(list.Get<float>(14), 0.0f);

    // An array held in the layout keeps its capacity.
    Attribute arr = in.Get(kArr);
    EXPECT_FALSE(arr.SetLength(5));
    EXPECT_EQ(arr.GetLength(), 1u);
    // A loaded array cannot change.
    EXPECT_FALSE(Instance(FindCollection(kCarClass, kRoot)).Get(kList).SetLength(1));
}

TEST_F(Modify, ElementsUncoveredByACountRiseReadZero) {
    Instance in(FindCollection(kCarClass, kRoot));
    ASSERT_TRUE(in.Modify(in.GenerateUniqueKey("root"), 0));
    Attribute arr = in.Get(kArr);
    ASSERT_TRUE(arr.SetLength(4));
    for (unsigned i = 0; i < 4; ++i) ASSERT_TRUE(arr.Set(i, 9.0f));
    ASSERT_TRUE(arr.SetLength(1));
    ASSERT_TRUE(arr.SetLength(3));
    EXPECT_EQ(arr.Get<float>(0), 9.0f);
    EXPECT_EQ(arr.Get<float>(1), 0.0f);
    EXPECT_EQ(arr.Get<float>(2), 0.0f);
}

TEST_F(Modify, UniqueKeysSkipKeysTheClassUses) {
    const Key first = Instance::GUKeyInternal(kCarClass, "base");
    // Find the counter value behind the first key, then take the next one's key.
    unsigned value = 0;
    char text[32];
    for (unsigned v = 1; v < 1000000 && value == 0; ++v) {
        std::snprintf(text, sizeof text, "base_%08x", v);
        if (StringHash32(text) == first) value = v;
    }
    ASSERT_NE(value, 0u);
    std::snprintf(text, sizeof text, "base_%08x", value + 1);
    Collection* taken = new Collection(mClass, nullptr, StringHash32(text), 0);
    std::snprintf(text, sizeof text, "base_%08x", value + 2);
    EXPECT_EQ(Instance::GUKeyInternal(kCarClass, "base"), StringHash32(text));
    taken->Release();
    Database::CollectGarbage();
    // Base names beyond 66 characters are cut, never written past the text buffer.
    const std::string longBase(200, 'b');
    const Key cut = Instance::GUKeyInternal(kCarClass, longBase.c_str());
    std::snprintf(text, sizeof text, "%08x", value + 3);
    EXPECT_EQ(cut, StringHash32((std::string(66, 'b') + "_" + text).c_str()));
}

TEST_F(Modify, ByteCopiedReferencesHoldTheirOwnReference) {
    const Collection* root = FindCollection(kCarClass, kRoot);
    const Collection* grandchild = FindCollection(kCarClass, kGrandchild);
    const unsigned before = root->GetRefCount();
    const RefSpec& stored = Instance(grandchild).Get(kTarget).Get<RefSpec>(0);
    ASSERT_EQ(stored.GetCollection(), root);
    EXPECT_EQ(root->GetRefCount(), before + 1);
    {
        Instance in(FindCollection(kCarClass, kChild));
        ASSERT_TRUE(in.Modify(in.GenerateUniqueKey("child"), 0));
        ASSERT_TRUE(in.Add(kTarget, 1));
        Collection* copy = const_cast<Collection*>(in.GetConstCollection());
        ASSERT_TRUE(copy->CopyAttribute(kTarget, *grandchild));
        EXPECT_EQ(in.Get(kTarget).Get<RefSpec>(0).GetCachedCollection(), root);
        EXPECT_EQ(root->GetRefCount(), before + 2);
        // A copy only ever writes its own values, never a parent's.
        EXPECT_FALSE(copy->CopyAttribute(kSpeed, *grandchild));

        Instance other(FindCollection(kCarClass, kRoot));
        ASSERT_TRUE(other.Modify(other.GenerateUniqueKey("clone"), 0));
        other.Clone(in);
        EXPECT_EQ(other.GetParent(), kChild); // the cloned collection's parent
        EXPECT_EQ(other.Get(kTarget).Get<RefSpec>(0).GetCachedCollection(), root);
        EXPECT_EQ(root->GetRefCount(), before + 3);
        EXPECT_EQ(other.Get(FieldKey(3)).Get<float>(0), 103.0f);
    }
    Database::CollectGarbage();
    EXPECT_EQ(root->GetRefCount(), before + 1);
    stored.Clean();
    EXPECT_EQ(root->GetRefCount(), before);
}

} // namespace modify_test
