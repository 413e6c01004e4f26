// Vault packs end to end: a pack written by the tool loads through
// InitializeSingleAttributeVault and reads back; fix-up kinds; dependency file
// counts; registering twice; unloading; refusals of malformed parts.
#include "sim/attrib/model_test_data.h"
#include "sim/attrib/gen_table_data.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace vault_test {

using namespace Attrib;
using namespace AttribTest;

// Each test has to take out every vault and dependency file it registers. The two counts are
// checked before the base class tears down, so a record left behind fails the test that left it.
class Vaults : public Fixture {
protected:
    void TearDown() override {
        EXPECT_EQ(GetNumVaultRecords(), 0u);
        EXPECT_EQ(GetNumDepFiles(), 0u);
        Fixture::TearDown();
    }
};

TEST_F(Vaults, APackFromTheWriterLoadsAndEveryValueReadsBack) {
    LoadedPack pack(kltools::WriteVaultPack({BuildCarVault()}), "db");
    ASSERT_NE(pack.mVault, nullptr) << GetVaultLoadFault();
    EXPECT_STREQ(GetVaultLoadFault(), "");
    EXPECT_EQ(pack.mVault->GetVersion(0), 1u);
    ASSERT_NE(Database::Get(), nullptr);

    // Each row names a collection, an attribute key, an element index and the value expected
    // there. The rows mix single values with elements of a list and an array, and the same key is
    // read from several collections: FieldKey(0) is 1 in the root but 999 in the child and the
    // grandchild, while kSpeed is 5 in both root and child.
    struct Case {
        Key mCollection, mAttribute;
        unsigned mIndex;
        float mValue;
    } floats[] = {
        {kRoot, FieldKey(0), 0, 1.0f},        {kRoot, FieldKey(8), 0, 9.0f},   {kRoot, kSpeed, 0, 5.0f},
        {kRoot, kList, 0, 10.0f},             {kRoot, kList, 2, 30.0f},        {kRoot, kArr, 1, 2.0f},
        {kChild, FieldKey(0), 0, 999.0f},     {kChild, FieldKey(3), 0, 103.0f}, {kChild, kArr, 0, 7.0f},
        {kChild, kGrip, 0, 0.5f},             {kChild, kSpeed, 0, 5.0f},       {kGrandchild, FieldKey(5), 0, 205.0f},
        {kGrandchild, FieldKey(0), 0, 999.0f}, {kDefaultCollectionKey, FieldKey(1), 0, 0.0f},
    };
    for (const Case& c : floats) {
        Instance in(FindCollection(kCarClass, c.mCollection));
        ASSERT_TRUE(in.IsValid());
        EXPECT_FALSE(in.IsDynamic());
        // Exact comparison is right here: the expected numbers, such as 0.5 and 103, have exact
        // float forms and are read back as stored, not computed.
        EXPECT_EQ(in.Get(c.mAttribute).Get<float>(c.mIndex), c.mValue) << c.mCollection << " " << c.mAttribute;
    }
    {
    // The braces matter: an instance keeps its collection alive, and the collection its vault.
    // These must end before Unload, or the check for a vanished database below would fail.
    Instance root(FindCollection(kCarClass, kRoot));
    EXPECT_EQ(root.Get(kList).GetLength(), 3u);
    EXPECT_EQ(root.Get(kArr).GetLength(), 2u);
    const Collection* grandchild = FindCollection(kCarClass, kGrandchild);
    const RefSpec& target = Instance(grandchild).Get(kTarget).Get<RefSpec>(0);
    // The comparison is by address: the reference has to lead to the very collection object that
    // the root instance is bound to, not to one with equal contents.
    EXPECT_EQ(target.GetCollection(), root.GetConstCollection());
    int hidden = 0;
    // This value is read by its place, bytes 60 to 63 of the grandchild's layout, and not through
    // an attribute key. memcpy avoids any demand on alignment or pointer type.
    std::memcpy(&hidden, static_cast<const u8*>(grandchild->GetLayout()) + 60, 4);
    EXPECT_EQ(hidden, 99);
    // Loaded values cannot be changed, even through a grandchild's instance.
    Attribute speed = Instance(grandchild).Get(kSpeed);
    EXPECT_FALSE(speed.IsMutable());
    EXPECT_FALSE(speed.Set(0, 1.0f));
    EXPECT_TRUE(IsSourceVault(grandchild, pack.mVault));
    EXPECT_EQ(GetCollectionSource(grandchild), pack.mVault);
    }
    pack.Unload();
    EXPECT_EQ(Database::Get(), nullptr);
}

TEST_F(Vaults, DescriptionPartCountsAndRegisteringTwice) {
    const std::vector<uint8_t> bytes = kltools::WriteVaultPack({BuildCarVault()});
    LowBytes image(bytes);
    void* data = nullptr;
    // Unlike a load with a null out pointer and false, this one leaves the data part in a block of
    // its own, outside the image. The caller owns that block and frees it at the end of the test.
    Vault* v = InitializeSingleAttributeVault(image.Data(), image.Size(), "db", &data, 0, true, "pack");
    ASSERT_NE(v, nullptr) << GetVaultLoadFault();
    const DepFileRecord* vlt = FindDepFile(StringToAssetID("db.vlt"));
    const DepFileRecord* bin = FindDepFile(StringToAssetID("db.bin"));
    ASSERT_NE(vlt, nullptr);
    ASSERT_NE(bin, nullptr);
    // Raised on registration, lowered when the vault let go of its description part.
    EXPECT_EQ(vlt->mRefCount, 0u);
    EXPECT_EQ(bin->mRefCount, 1u); // held by the vault's dependency block
    EXPECT_EQ(bin->mData, data);
    EXPECT_NE(data, static_cast<void*>(image.Data()));
    EXPECT_EQ(v->GetNumResolved(), 2u);

    // 99 is a marker. A second registration under the same name returns the vault already there,
    // so it needs no description part (null and size 0 are enough) and does not write the
    // collection count.
    unsigned collections = 99;
    EXPECT_EQ(AddVault("db.vlt", nullptr, 0, &collections), v);
    EXPECT_EQ(collections, 99u); // nothing else happens
    EXPECT_EQ(FindDepFile(StringToAssetID("db.vlt"))->mRefCount, 0u);

    // Unloading in the owner's order leaves both records at 0, so both go.
    v->Clean();
    // By the end of this call the vault has given up its hold on the data part, so the count of
    // db.bin falls from 1 to 0. The dependency records are removed only after that.
    v->Deinitialize();
    EXPECT_EQ(FindDepFile(StringToAssetID("db.bin"))->mRefCount, 0u);
    Database::CollectGarbage();
    EXPECT_TRUE(v->Release());
    RemoveDepFile("db.bin");
    RemoveVault("db.vlt");
    // This pass follows the removal of both records, and only after it are the records and the
    // database expected to be gone.
    Database::CollectGarbage();
    EXPECT_EQ(FindDepFile(StringToAssetID("db.bin")), nullptr);
    EXPECT_EQ(FindDepFile(StringToAssetID("db.vlt")), nullptr);
    EXPECT_EQ(Database::Get(), nullptr);
    // The vault uses its data part in place, so the block may be freed only once the vault has
    // been released and collected.
    bFree(data);
}

TEST_F(Vaults, CollectionExportsAreCounted) {
    kltools::VaultWriter w("five");
    w.AddDatabase(2, {{kFloat, 4}});
    kltools::AttribClassSpec cls;
    cls.mKey = StringHash32("five");
    w.AddClass(cls);
    for (unsigned i = 0; i < 5; ++i) {
        kltools::AttribCollectionSpec c;
        // The names "0" to "4" are hashed, which gives the five collections separate keys within
        // the one class.
        c.mKey = StringHash32(std::to_string(i).c_str());
        c.mClass = cls.mKey;
        w.AddCollection(c);
    }
    const kltools::BuiltVault built = w.Build();
    LowBytes desc(built.mDescription), data(built.mData);
    // The description part names five.bin as a dependency, so the data part has to be registered
    // before AddVault looks for it. LoadedPack is not used here because the test needs the count
    // that AddVault hands back.
    AddDepFile("five.bin", data.Data(), data.Size());
    unsigned collections = 0;
    Vault* v = AddVault("five.vlt", desc.Data(), desc.Size(), &collections);
    ASSERT_NE(v, nullptr) << GetVaultLoadFault();
    // The vault also exports a database and a class, but only collections are counted: 5, not 7.
    EXPECT_EQ(collections, 5u);
    EXPECT_EQ(Database::Get()->GetClass(cls.mKey)->GetNumCollections(), 5u);
    v->Clean();
    v->Deinitialize();
    Database::CollectGarbage();
    v->Release();
    RemoveDepFile("five.bin");
    RemoveVault("five.vlt");
}

TEST_F(Vaults, FixupKindsOneToFour) {
    // The database pack has to be loaded first and stay loaded, since the second pack names db.vlt
    // as a dependency and takes an export from it.
    LoadedPack db(kltools::WriteVaultPack({BuildCarVault()}), "db");
    ASSERT_NE(db.mVault, nullptr) << GetVaultLoadFault();

    kltools::VaultWriter w("fix");
    // The block is filled with 0xFF so that a word the fix-ups leave alone reads 0xFFFFFFFF. A
    // written 0 can then be told from a word that was never touched.
    std::vector<uint8_t> block(40, 0xFF);
    w.AddData(block.data(), block.size(), 16);
    w.AddDependency("db.vlt"); // block 2 designates the database's vault
    // The arguments follow the order of the record's fields: offset from the current base, kind,
    // block index, value.
    auto fix = [&](u32 offset, u16 kind, u16 blockIndex, u32 value) { w.AddFixup({offset, kind, blockIndex, value}); };
    // Offsets count from the current base, so this record comes first and makes block 1, the
    // pack's data part, the base for all that follow. It writes nothing itself.
    fix(0, kFixupBase, 1, 0);
    fix(8, kFixupPointer, 1, 16); // the address of byte 16 of block 1 into bytes 8-11
    fix(12, kFixupNull, 0, 0);    // 0 into bytes 12-15
    fix(20, kFixupExport, 2, 0);  // the database, export key 0 of vault "db"
    fix(24, kFixupExport, 2, 12345); // no such export: 0
    fix(28, kFixupExport, 1, 0);  // block 1 is no vault: 0
    LoadedPack pack(kltools::WriteVaultPack({w.Build()}), "fix", false);
    ASSERT_NE(pack.mVault, nullptr) << GetVaultLoadFault();
    const u8* d = static_cast<const u8*>(pack.mData);
    auto word = [&](unsigned at) {
        u32 v;
        std::memcpy(&v, d + at, 4);
        return v;
    };
    // A pointer fix-up fills a 4-byte field, so the expected address is narrowed to 32 bits before
    // comparing. Block start plus value gives d + 16.
    EXPECT_EQ(word(8), u32(reinterpret_cast<uintptr_t>(d + 16)));
    EXPECT_EQ(word(12), 0u);
    EXPECT_EQ(word(20), u32(reinterpret_cast<uintptr_t>(Database::Get())));
    EXPECT_EQ(word(24), 0u);
    EXPECT_EQ(word(28), 0u);
    // Bytes 4 to 7 lie before the first written field and bytes 32 to 35 after the last one, at
    // 28. Both must still hold the fill, which shows that each fix-up writes four bytes at its own
    // offset and no more.
    EXPECT_EQ(word(4), 0xFFFFFFFFu); // untouched
    EXPECT_EQ(word(32), 0xFFFFFFFFu);
    // The dependent pack goes first: its data holds the database's address and its vault refers to
    // the one in the other pack.
    pack.Unload();
    db.Unload();
}

TEST_F(Vaults, UnloadingLeavesABoundCollectionAliveUntilItsInstanceLetsGo) {
    // The database and the cars come from separate packs, so the cars' vault can be unloaded while
    // the database stays and can still be asked for its classes.
    LoadedPack db(kltools::WriteVaultPack({BuildTypesVault("db")}), "db");
    LoadedPack cars(kltools::WriteVaultPack({BuildCarVault("cars", false)}), "cars");
    ASSERT_NE(cars.mVault, nullptr) << GetVaultLoadFault();
    Vault* vault = cars.mVault;
    {
        Instance held(FindCollection(kCarClass, kChild));
        // The owner's unload order.
        db.mVault->Clean();
        vault->Deinitialize();
        Database::CollectGarbage();
        // The test gives up the owner's reference itself on the next line, so the pack object must
        // not keep a pointer to the vault.
        cars.mVault = nullptr;
        EXPECT_FALSE(vault->Release()); // the collection (its parent and class) keep it alive
        RemoveDepFile("cars.bin");
        RemoveVault("cars.vlt");
        Database::CollectGarbage();
        EXPECT_EQ(FindDepFile(StringToAssetID("cars.bin")), nullptr);
        EXPECT_EQ(held.Get(FieldKey(0)).Get<float>(0), 999.0f);
        EXPECT_EQ(held.Get(kSpeed).Get<float>(0), 5.0f);
        EXPECT_EQ(held.GetConstCollection()->GetRefCount(), 1u);
        EXPECT_EQ(FindCollection(kCarClass, kRoot)->GetRefCount(), 1u); // the child's parent reference
        // References run from child to parent, not the other way. The held child keeps the root,
        // but nothing holds the grandchild, so the garbage collection above has already destroyed
        // it.
        EXPECT_EQ(FindCollection(kCarClass, kGrandchild), nullptr);
    }
    // The position in the allocator's call log is taken after the instance has let go, so the
    // search below finds only frees made by the last garbage collection.
    const size_t from = mAlloc.mCalls.size();
    Database::CollectGarbage();
    EXPECT_EQ(Database::Get()->GetClass(kCarClass), nullptr);
    // The vault is already gone here. Its pointer serves only as an address to look up in the log
    // and must not be followed.
    EXPECT_GE(mAlloc.FreeIndex(vault, from), 0); // the last collection took the vault with it
    // The collections read their values from this data part, so it had to outlive the last of
    // them. The pointer is cleared so that the pack object keeps no address of a freed block.
    bFree(cars.mData);
    cars.mData = nullptr;
}

TEST_F(Vaults, ADataPartBeyondTwentyFourBitsIsRefused) {
    const kltools::BuiltVault built = BuildCarVault();
    LowBytes desc(built.mDescription), data(built.mData);
    // The real, small buffer is registered under a false size of 16777216 bytes, one more than the
    // 24 bits of a block's size word can hold (0xFFFFFF, 16777215). The loader has to refuse it by
    // the size alone, since there is not that much memory to read.
    AddDepFileKey(StringToAssetID("db.bin"), data.Data(), 1u << 24);
    EXPECT_EQ(AddVault("db.vlt", desc.Data(), desc.Size()), nullptr);
    EXPECT_NE(std::string(GetVaultLoadFault()).find("exceeds 16777215"), std::string::npos) << GetVaultLoadFault();
    // A refused vault must hand back any reference it took on its dependency. The record itself
    // was added by the test, so the test removes it.
    EXPECT_EQ(FindDepFile(StringToAssetID("db.bin"))->mRefCount, 0u);
    RemoveDepFile("db.bin");
    EXPECT_EQ(Database::Get(), nullptr);
}

// Single faults in a part, each refused with a message naming the place.
TEST_F(Vaults, MalformedDescriptionPartsAreRefused) {
    const kltools::BuiltVault good = BuildCarVault();
    auto put = [](std::vector<uint8_t>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); };
    const u32 exp = good.mExpChunkOffset, ptr = good.mPtrChunkOffset, dep = good.mDepChunkOffset;
    // An export chunk starts with its 8-byte header and a 4-byte count, so the count is at exp + 8
    // and the first entry at exp + 12. That entry's mOffset lies another 12 bytes on.
    const u32 firstExport = exp + 12;
    const u32 collectionData = good.mExports[2].mOffset; // the root collection's load data
    // Offset 4 is the first chunk's mSize. Fix-up records of 12 bytes start at ptr + 8: adding 4
    // reaches the first one's kind and block, where 0x00070002 in little-endian order means kind 2
    // (base) and block 7; adding 12 reaches the second one's offset, and 8 more its value. The
    // part ends with the end record, so its last 8 bytes begin with that record's kind, and
    // turning it into kFixupNull leaves the list without an end.
    struct Case {
        const char* mWhat;
        u32 mAt;
        u32 mValue;
        const char* mMessage;
    } cases[] = {
        {"chunk size below 8", 4, 4, "chunk size 4 is below 8"},
        {"chunk size past the end", 4, 0x10000, "exceeds"},
        {"no dependencies", dep + 8, 0, "dependency count 0"},
        {"export count too large", exp + 8, 1000, "export count 1000"},
        {"export data outside", firstExport + 12, 0xFFFFF0, "lies outside the part"},
        {"fix-up block index", ptr + 8 + 4, 0x00070002, "base block 7"},
        {"fix-up offset", ptr + 8 + 12, 0x7FFFFF00, "lies outside its block"},
        {"fix-up target", ptr + 8 + 12 + 8, 0x7FFFFF00, "lies outside the set blocks"},
        {"no end record", u32(good.mDescription.size() - 8), kFixupNull, "no end record"},
        {"unknown entry type index", collectionData + 32 + 4 + 8, 0x00000005, "type index 5 of 1 types"},
        {"entry count too large", collectionData + 20, 5000, "5000 entries exceed"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so exactly one word is wrong. The pack is written
        // anew around the damaged part, which keeps the pack's own header and entries valid and
        // puts the fault in the description alone.
        kltools::BuiltVault bad = good;
        put(bad.mDescription, c.mAt, c.mValue);
        LoadedPack pack(kltools::WriteVaultPack({bad}), "db");
        EXPECT_EQ(pack.mVault, nullptr) << c.mWhat;
        const std::string fault = GetVaultLoadFault();
        EXPECT_NE(fault.find("GLOBAL\\ATTRIBUTES.BIN: db.vlt @0x"), std::string::npos) << c.mWhat << ": " << fault;
        EXPECT_NE(fault.find(c.mMessage), std::string::npos) << c.mWhat << ": " << fault;
        // Wherever in the part the fault lies, whatever was built before it was found has to be
        // undone: no database and no live allocation may remain.
        EXPECT_EQ(Database::Get(), nullptr) << c.mWhat;
        EXPECT_EQ(mAlloc.LiveBlocks(), 0u) << c.mWhat;
    }
}

TEST_F(Vaults, MalformedPacksAreRefusedWithTheirOffset) {
    const std::vector<uint8_t> good = kltools::WriteVaultPack({BuildCarVault()});
    // The pack header takes 16 bytes, so the first vault's entry starts at 16 (0x10). Its
    // mDataOffset is at 16 + 12 = 28 (0x1c) and its mDescOffset at 16 + 16 = 32 (0x20), the
    // offsets the messages must name.
    struct Case {
        const char* mWhat;
        unsigned mAt;
        u32 mValue;
        const char* mMessage;
    } cases[] = {
        {"vault count", 4, 900000, "@0x4: vault count 900000 exceeds the remaining"},
        {"names block", 8, 0xFFFFFFF0u, "@0x8: names block"},
        {"name offset", 16, 5000, "@0x10: vault 0 name"},
        {"data part", 16 + 12, 0xFFFFFF00u, "@0x1c: data part"},
        {"description part", 16 + 16, 0xFFFFFF00u, "@0x20: description part"},
        {"misaligned description", 16 + 16, 0, "misaligned"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.mAt, &c.mValue, 4);
        // The 0 in this row is not used as it stands. The case needs an offset that is still
        // inside the image but off its alignment, so the good offset is read and moved on by 2.
        if (std::string(c.mWhat) == "misaligned description") {
            u32 at;
            std::memcpy(&at, good.data() + c.mAt, 4);
            at += 2;
            std::memcpy(bad.data() + c.mAt, &at, 4);
        }
        LoadedPack pack(bad, "db");
        EXPECT_EQ(pack.mVault, nullptr) << c.mWhat;
        EXPECT_NE(std::string(GetVaultLoadFault()).find(c.mMessage), std::string::npos) << c.mWhat << ": " << GetVaultLoadFault();
    }
    // The image is intact from here on and only the name asked for is wrong: first one the pack
    // does not hold, then one of 80 characters, above the limit of 67.
    LoadedPack missing(good, "nothere");
    EXPECT_EQ(missing.mVault, nullptr);
    EXPECT_NE(std::string(GetVaultLoadFault()).find("no vault named \"nothere\""), std::string::npos);
    const std::string longName(80, 'x');
    LoadedPack tooLong(good, longName.c_str());
    EXPECT_EQ(tooLong.mVault, nullptr);
    EXPECT_NE(std::string(GetVaultLoadFault()).find("longer than 67"), std::string::npos);
}

TEST_F(Vaults, ALayoutLargerThanTheDefaultAreaIsRefused) {
    kltools::VaultWriter w("db");
    w.AddDatabase(1, {{kFloat, 4}});
    kltools::AttribClassSpec big;
    big.mKey = StringHash32("big");
    // The layout is 16 bytes over the limit: 1368 + 16 = 1384, the two figures the message must
    // show. A change of kDefaultDataAreaSize therefore needs a change of the text below.
    big.mLayoutSize = kDefaultDataAreaSize + 16;
    w.AddClass(big);
    LoadedPack pack(kltools::WriteVaultPack({w.Build()}), "db");
    EXPECT_EQ(pack.mVault, nullptr);
    EXPECT_NE(std::string(GetVaultLoadFault()).find("layout of 1384 bytes exceeds the default area of 1368"),
              std::string::npos)
        << GetVaultLoadFault();
}

TEST_F(Vaults, AClassWithARepeatedFieldKeyIsRefused) {
    // Lookups search definitions by key: the second "speed" (outside the
    // layout, far too large) would be found for the layout field's entry.
    kltools::VaultWriter w("db");
    w.AddDatabase(1, {{kFloat, 4}});
    kltools::AttribClassSpec dup;
    dup.mKey = StringHash32("dup");
    dup.mLayoutSize = 16;
    dup.mDefinitions.push_back(Def(StringHash32("speed"), kFloatType, 0, 4, kDefInLayout));
    dup.mDefinitions.push_back(Def(StringHash32("speed"), 0, 60000, 6000, 0));
    w.AddClass(dup);
    LoadedPack pack(kltools::WriteVaultPack({w.Build()}), "db");
    EXPECT_EQ(pack.mVault, nullptr);
    // The key order has to be strictly ascending. Two equal neighbours already break it, which is
    // how the repeated key comes to be refused.
    EXPECT_NE(std::string(GetVaultLoadFault()).find("is not in ascending key order"), std::string::npos)
        << GetVaultLoadFault();
}

TEST_F(Vaults, TheSampleDiscPackLoads) {
    // The file mkdisc wrote is the writer's pack, byte for byte.
    std::vector<uint8_t> onDisc;
    // The comparison is made only when the file can be read. The load below uses the pack built in
    // memory, so it is tested either way.
    if (kltools::ReadFileBytes(std::string(KL_SAMPLE_DISC) + "/GLOBAL/ATTRIBUTES.BIN", onDisc)) {
        EXPECT_EQ(onDisc, kltools::BuildSampleAttributePack());
    }
    LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr) << GetVaultLoadFault();
    EXPECT_FLOAT_EQ(TableValue(0.5f, StringHash32(kltools::kSampleTableName)), 0.75f);
    EXPECT_EQ(TableValue(0.75f, kDefaultCollectionKey), 0.0f);
}

} // namespace vault_test
