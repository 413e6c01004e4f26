// Generated accessors: layout fields by offset, keyed members, zeros when the
// collection is missing; TableValue; the class-wide static record; tweak packets.
#include "sim/attrib/gen_generic_accessor.h"
#include "sim/attrib/gen_sunandsky.h"
#include "sim/attrib/gen_table_data.h"
#include "sim/attrib/model_test_data.h"
#include "sim/attrib/tweak.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <string>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace gen_test {

using namespace Attrib;
using namespace AttribTest;

// An accessor written to the pattern, for the test class "test_car".
struct CarLayout {
    float mF[9];
    Array mArr;
    float mArrRoom[4];
    s32 mHidden;
};
static_assert(sizeof(CarLayout) == kCarLayoutSize);

class car : public Gen::Accessor<kCarClass, CarLayout> {
public:
    using Accessor::Accessor;
    car(Key collectionKey, u32 value) : Accessor(collectionKey, value) {}
    float f(unsigned i) const { return GetLayout().mF[i]; }
    s32 hidden() const { return GetLayout().mHidden; }
    unsigned Num_list() const { return NumOf(kList); }
    bool list(float& out, unsigned index) const { return Read(kList, out, index); }
    const float& list(unsigned index) const { return Ref<float>(kList, index); }
    unsigned Num_speed() const { return NumOf(kSpeed); }
    const float& speed() const { return Ref<float>(kSpeed); }
    const RefSpec& target() const { return Ref<RefSpec>(kTarget); }
};

class Accessors : public Fixture {
protected:
    void Load(const std::vector<kltools::BuiltVault>& vaults, const char* name = "db") {
        mPack = std::make_unique<LoadedPack>(kltools::WriteVaultPack(vaults), name);
        ASSERT_NE(mPack->mVault, nullptr) << GetVaultLoadFault();
    }
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<LoadedPack> mPack;
};

TEST_F(Accessors, LayoutFieldsByOffsetAndKeyedMembers) {
    Load({BuildCarVault()});
    {
        const car child(kChild, 0);
        EXPECT_TRUE(child.IsValid());
        EXPECT_EQ(car::ClassKey(), kCarClass);
        EXPECT_EQ(child.f(0), 100.0f); // the layout field itself, not the own entry that overrides its key
        EXPECT_EQ(child.f(8), 108.0f);
        EXPECT_EQ(child.hidden(), 88);
        EXPECT_EQ(child.Num_speed(), 1u);
        EXPECT_EQ(child.speed(), 5.0f);
        EXPECT_EQ(child.Num_list(), 3u);
        float out = -1.0f;
        EXPECT_TRUE(child.list(out, 1));
        EXPECT_EQ(out, 20.0f);
        EXPECT_FALSE(child.list(out, 3));
        EXPECT_EQ(out, 20.0f);
        EXPECT_EQ(child.list(5), 0.0f);

        const car missing(kMissing, 0);
        EXPECT_FALSE(missing.IsValid());
        for (unsigned i = 0; i < 9; ++i) EXPECT_EQ(missing.f(i), 0.0f);
        EXPECT_EQ(missing.hidden(), 0);
        EXPECT_EQ(missing.Num_list(), 0u);
        EXPECT_EQ(missing.Num_speed(), 0u);
        EXPECT_EQ(missing.speed(), 0.0f);
        EXPECT_FALSE(missing.list(out, 0));
        EXPECT_EQ(missing.target().GetCollection(), nullptr);

        // A private copy through the accessor keeps its layout pointer right.
        car mine(kRoot, 0);
        ASSERT_TRUE(mine.Modify(mine.GenerateUniqueKey("mine"), 0));
        EXPECT_EQ(mine.f(3), 4.0f);
        mine.Change(RefSpec(kCarClass, kChild));
        EXPECT_EQ(mine.f(3), 103.0f);
        mine.Change(RefSpec(kCarClass, kMissing));
        EXPECT_EQ(mine.f(3), 0.0f);
    }
}

// A reference in data may name a collection of another class: an accessor
// bound to it through the reference reads zeros from the default area rather
// than past that collection's smaller block, and makes no private copy of it.
TEST_F(Accessors, AnAccessorBoundToAnotherClassReadsZeros) {
    Load({kltools::BuildSampleDatabaseVault()}); // makes the database and class table_data
    LoadedPack cars(kltools::WriteVaultPack({BuildCarVault("cars", false)}), "cars");
    ASSERT_NE(cars.mVault, nullptr) << GetVaultLoadFault();
    {
        Gen::table_data wrong(RefSpec(kCarClass, kRoot), 0);
        EXPECT_TRUE(wrong.IsValid());
        EXPECT_EQ(wrong.GetLayoutPointer(), DefaultDataArea);
        EXPECT_EQ(wrong.MaxValue(), 0.0f);
        EXPECT_EQ(wrong.Num_data(), 0u);
        // A private copy into table_data of a car collection would take the wrong block.
        EXPECT_FALSE(wrong.Modify(wrong.GenerateUniqueKey("wrong"), 0));
        wrong.Change(FindCollection(kCarClass, kChild));
        EXPECT_EQ(wrong.GetLayoutPointer(), DefaultDataArea);
        const car right(RefSpec(kCarClass, kRoot), 0);
        EXPECT_NE(right.GetLayoutPointer(), DefaultDataArea);
        EXPECT_EQ(right.f(0), 1.0f);
    }
    cars.Unload(mPack->mVault);
}

TEST_F(Accessors, GenericAccessorCountsSharedAttributes) {
    kltools::VaultWriter w("db");
    w.AddDatabase(2, {{kInt, 4}});
    kltools::AttribClassSpec cls;
    cls.mKey = StringHash32("anything");
    cls.mDefinitions.push_back(Def(Gen::GenericAccessor::kDESCRIPTION, kIntType, 0, 4, kDefArray));
    cls.mDefinitions.push_back(Def(Gen::GenericAccessor::kBEHAVIOR_ORDER, kIntType, 0, 4, 0));
    w.AddClass(cls);
    kltools::AttribCollectionSpec c;
    c.mKey = StringHash32("one");
    c.mClass = cls.mKey;
    kltools::ByteWriter two;
    two.U32(1);
    two.U32(2);
    c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(Gen::GenericAccessor::kDESCRIPTION, kIntType, 4, 2, two.Take()));
    c.mEntries.push_back(kltools::AttribEntrySpec::Inline(Gen::GenericAccessor::kBEHAVIOR_ORDER, kIntType, 3));
    w.AddCollection(c);
    Load({w.Build()});
    const Gen::GenericAccessor g(FindCollection(cls.mKey, c.mKey), 0);
    EXPECT_EQ(g.Num_DESCRIPTION(), 2u);
    EXPECT_EQ(g.Num_BEHAVIOR_ORDER(), 1u);
    EXPECT_EQ(g.Num_STITCH_LEVEL_0(), 0u);
}

// table_data collections: values over [lo, hi].
kltools::BuiltVault TableVault(const std::vector<std::pair<const char*, std::vector<float>>>& tables, float lo, float hi,
                               unsigned layoutSize = 416) {
    kltools::VaultWriter w("db");
    w.AddDatabase(2, {{kFloat, 4}});
    kltools::AttribClassSpec cls;
    cls.mKey = Gen::table_data::ClassKey();
    cls.mDefinitions.push_back(Def(StringHash32("Values"), kFloatType, 0, 4, kDefInLayout | kDefArray, 100));
    cls.mLayoutSize = layoutSize;
    w.AddClass(cls);
    for (const auto& [name, values] : tables) {
        kltools::AttribCollectionSpec c;
        c.mKey = StringHash32(name);
        c.mClass = cls.mKey;
        kltools::ByteWriter layout;
        layout.Raw(kltools::ArrayBytes(0, 4, 100, kltools::FloatBytes(values)));
        layout.F32(lo);
        layout.F32(hi);
        c.mLayout = layout.Take();
        c.mLayout.resize(layoutSize, 0);
        w.AddCollection(c);
    }
    return w.Build();
}

TEST_F(Accessors, TableValueInterpolatesAndClamps) {
    Load({TableVault({{"steps", {0, 10, 20, 30}}, {"empty", {}}}, 0.0f, 4.0f)});
    const Key steps = StringHash32("steps");
    const Gen::table_data t(steps, 0);
    EXPECT_EQ(t.Num_data(), 4u);
    EXPECT_EQ(t.data(2), 20.0f);
    EXPECT_EQ(t.data(4), 0.0f);
    EXPECT_EQ(t.MaxValue(), 4.0f);
    const struct {
        float mX, mValue;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 10.0f}, {1.5f, 15.0f}, {2.75f, 27.5f},
                 {3.5f, 30.0f}, {4.0f, 30.0f}, {100.0f, 30.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(TableValue(c.mX, steps), c.mValue) << c.mX;
    EXPECT_EQ(TableValue(2.0f, StringHash32("empty")), 0.0f);
    EXPECT_EQ(TableValue(2.0f, kMissing), 0.0f);
}

// A range of zero width divides by zero: an end value, never an undefined conversion.
TEST_F(Accessors, TableOfZeroWidthReadsAnEndValue) {
    Load({TableVault({{"flat", {7, 8}}}, 1.0f, 1.0f)});
    const struct {
        float mX, mValue;
    } cases[] = {{0.0f, 7.0f}, {1.0f, 7.0f}, {2.0f, 8.0f}};
    for (const auto& c : cases) EXPECT_EQ(TableValue(c.mX, StringHash32("flat")), c.mValue) << c.mX;
}

TEST_F(Accessors, AClassSmallerThanItsAccessorsRecordIsRefused) {
    LoadedPack pack(kltools::WriteVaultPack({TableVault({{"small", {1}}}, 0.0f, 1.0f, 16)}), "db");
    EXPECT_EQ(pack.mVault, nullptr);
    EXPECT_NE(std::string(GetVaultLoadFault()).find("smaller than its accessor's 416"), std::string::npos)
        << GetVaultLoadFault();
}

TEST_F(Accessors, TheStaticRecordIsFilledAtLoadAndCleanedWithTheVaults) {
    kltools::BuiltVault car = BuildCarVault();
    kltools::VaultWriter w("sky");
    kltools::AttribClassSpec sky;
    sky.mKey = Gen::sunandsky::ClassKey();
    sky.mDefinitions.push_back(Def(StringHash32("SUNSETTINGS"), kRefSpecType, 0, 12, kDefStatic));
    sky.mStaticRecord = RefSpecBytes(kCarClass, kRoot);
    w.AddClass(sky);
    Load({car});
    LoadedPack skyPack(kltools::WriteVaultPack({w.Build()}), "sky");
    ASSERT_NE(skyPack.mVault, nullptr) << GetVaultLoadFault();
    const Collection* root = FindCollection(kCarClass, kRoot);
    const unsigned before = root->GetRefCount();
    EXPECT_EQ(Gen::sunandsky::gStatics.mReference.GetCollection(), root);
    EXPECT_EQ(root->GetRefCount(), before + 1);
    mPack->mVault->Clean();
    EXPECT_EQ(Gen::sunandsky::gStatics.mReference.GetCachedCollection(), nullptr);
    EXPECT_EQ(root->GetRefCount(), before);
    skyPack.Unload(mPack->mVault);
    Gen::sunandsky::gStatics.mReference = RefSpec();
}

TEST_F(Accessors, TweakPacketsEncodeKeysIndexTypeAndBytes) {
    // The attribute with key 1 of collection 2 of class 3.
    kltools::VaultWriter w("db");
    w.AddDatabase(2, {{kFloat, 4}});
    kltools::AttribClassSpec cls;
    cls.mKey = 3;
    cls.mDefinitions.push_back(Def(1, kFloatType, 0, 4, kDefArray));
    w.AddClass(cls);
    kltools::AttribCollectionSpec c;
    c.mKey = 2;
    c.mClass = 3;
    c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(1, kFloatType, 4, 4, kltools::FloatBytes({0, 0, 1})));
    w.AddCollection(c);
    Load({w.Build()});
    const Instance in(FindCollection(3, 2));
    const Attribute a = in.Get(1);
    ASSERT_TRUE(a.IsValid());

    char packet[kTweakPacketSize];
    const u8 bigEndianOne[4] = {0x3f, 0x80, 0x00, 0x00}; // 1.0f as the console stores it
    ASSERT_TRUE(BuildTweakPacket(packet, a, 2, "", bigEndianOne, 4));
    EXPECT_STREQ(packet, "AttribSys.rev\\00000003\\00000002\\00000001\\2\\:3f800000");
    ASSERT_TRUE(BuildTweakPacket(packet, a, 0, "float", bigEndianOne, 4));
    EXPECT_STREQ(packet, "AttribSys.rev\\00000003\\00000002\\00000001\\0\\float:3f800000");
    ASSERT_TRUE(BuildTweakPacket(packet, Attribute(), 10, "x", bigEndianOne, 1));
    EXPECT_STREQ(packet, "AttribSys.rev\\00000000\\00000000\\00000000\\10\\x:3f");
    // Data that does not fit the 1,024-byte area is refused, never cut.
    std::vector<u8> big(600, 0xAB);
    EXPECT_FALSE(BuildTweakPacket(packet, a, 0, "", big.data(), unsigned(big.size())));

    static std::string sSent;
    sSent.clear();
    TweakAttribute(a, 0, "float", 1.0f); // no sender installed: dropped
    EXPECT_EQ(sSent, "");
    gMessageSender = [](const char* p) { sSent = p; };
    TweakAttribute(a, 1, "float", 1.0f);
    gMessageSender = nullptr;
    // The bytes go as stored: little-endian on this host.
    EXPECT_EQ(sSent, "AttribSys.rev\\00000003\\00000002\\00000001\\1\\float:0000803f");
}

} // namespace gen_test
