// The gameplay vault pack: lookups by name and by collection, the compressed
// twin, and packs refused for every kind of bad count, name or range.
#include "foundation/base/data_fault.h"
#include "gameplay/gameplay_test_support.h"
#include "sim/attrib/vault_format.h"

#include <cstring>

namespace {

using namespace GameplayTest;

// Builds small vault packs in memory and checks how the manager's vault table reads, searches and
// refuses them. Named makes a vault with one instance collection, called "in_" plus the vault's
// name, and FiveVaults gathers five of them. The tests turn such vaults into an image, hand it to
// BuildVaultTable and ask the manager what it found. The damage tests copy a good image, change
// one field or cut the end, and compare the reported fault with the expected text. The last test
// ties table entries to attribute vaults that the fixture has loaded.
kltools::BuiltVault Named(const char* name, bool withDatabase = false) {
    kltools::GameplayVaultSpec v;
    v.mName = name;
    v.mWithDatabase = v.mWithClass = withDatabase;
    if (withDatabase) v.mCollections = kltools::GameplayTemplateSpecs();
    v.mCollections.push_back(Instance((std::string("in_") + name).c_str(), Gameplay::kActivityTemplateKey,
                                      TemplateBinding::Activity));
    return kltools::BuildGameplayVault(v);
}

// The names are out of alphabetical order, and gpcore alone carries the database, the class and
// the template collections.
std::vector<kltools::BuiltVault> FiveVaults() {
    return {Named("gpcore", true), Named("race_b"), Named("aaa_first"), Named("track_x"), Named("zzz_last")};
}

TEST(VaultPack, EveryVaultIsFoundByNameInASortedPack) {
    const std::vector<uint8_t> pack = kltools::BuildGameplayPack(FiveVaults());
    auto manager = std::make_unique<GManager>();
    ASSERT_TRUE(manager->BuildVaultTable(pack.data(), unsigned(pack.size()), "GLOBAL\\GAMEPLAY.BIN"));
    ASSERT_EQ(manager->GetNumVaults(), 5u);
    // gpcore was given first, so aaa_first at index 0 shows that BuildGameplayPack did the
    // sorting.
    EXPECT_STREQ(manager->GetVault(0)->GetName(), "aaa_first");
    for (const char* name : {"aaa_first", "gpcore", "race_b", "track_x", "zzz_last"}) {
        GVault* v = manager->FindVault(name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_STREQ(v->GetName(), name);
        EXPECT_EQ(v->GetDataSize() % 16, 0u);
        // BuildVaultTable enters the vaults in the table without loading them; loading is a
        // separate step.
        EXPECT_FALSE(v->IsLoaded());
    }
    EXPECT_EQ(manager->FindVault("nope"), nullptr);
    EXPECT_EQ(manager->FindVault(nullptr), nullptr);

    // The same vaults unsorted: bisection misses some names.
    auto unsorted = std::make_unique<GManager>();
    // WriteVaultPack keeps the order it is given. BuildVaultTable accepts the result, so the sort
    // order that FindVault relies on is the duty of whoever writes the pack.
    const std::vector<uint8_t> raw = kltools::WriteVaultPack(
        {Named("zzz_last"), Named("race_b"), Named("gpcore", true), Named("aaa_first"), Named("track_x")});
    ASSERT_TRUE(unsorted->BuildVaultTable(raw.data(), unsigned(raw.size()), "GLOBAL\\GAMEPLAY.BIN"));
    unsigned found = 0;
    for (const char* name : {"aaa_first", "gpcore", "race_b", "track_x", "zzz_last"}) found += unsorted->FindVault(name) != nullptr;
    // Which names are still found depends on where the bisection happens to look, so the test asks
    // just that at least one is missed.
    EXPECT_LT(found, 5u);
}

TEST(VaultPack, TheCompressedTwinHoldsTheSameImage) {
    const std::vector<uint8_t> pack = kltools::BuildGameplayPack(FiveVaults());
    const std::vector<uint8_t> twin = kltools::CompressGameplayPack(pack);
    DataFault fault;
    unsigned size = 0;
    // The caller owns the returned image and gives it back with bFree.
    u8* image = GManagerBase::DecompressVaultPack(twin.data(), unsigned(twin.size()), &size, fault);
    ASSERT_NE(image, nullptr) << fault.mText;
    ASSERT_EQ(size, pack.size());
    EXPECT_EQ(std::memcmp(image, pack.data(), size), 0);
    bFree(image);

    struct Case {
        const char* mWhat;
        std::vector<uint8_t> mFile;
        const char* mFault;
    };
    std::vector<uint8_t> badId = twin;
    badId[0] ^= 0xFF;
    std::vector<uint8_t> longer = twin; // the header promises more than the stream holds
    // The unpacked size is a 32-bit value at byte 8 of the header. It is copied out, raised by 64
    // and copied back, so the header asks for 64 bytes more than the stream yields.
    uint32_t n;
    std::memcpy(&n, longer.data() + 8, 4);
    n += 64;
    std::memcpy(longer.data() + 8, &n, 4);
    std::vector<uint8_t> huge = twin; // more than the heap holds: a damaged header, not a stop for memory
    const uint32_t hugeSize = 0x7FFFFFF0u;
    std::memcpy(huge.data() + 8, &hugeSize, 4);
    Case cases[] = {
        {"cut header", std::vector<uint8_t>(twin.begin(), twin.begin() + 10), "shorter than its 16-byte header"},
        {"bad id", badId, "not a compressed block"},
        {"size other than the header's", longer, ""},
        {"size beyond the heap", huge, "exceeds the largest free block"},
        {"cut stream", std::vector<uint8_t>(twin.begin(), twin.begin() + twin.size() / 2), ""},
    };
    for (Case& c : cases) {
        // A fresh fault for each case, so a failure left by an earlier one cannot satisfy the
        // checks.
        DataFault f;
        EXPECT_EQ(GManagerBase::DecompressVaultPack(c.mFile.data(), unsigned(c.mFile.size()), &size, f), nullptr) << c.mWhat;
        EXPECT_TRUE(f.Failed()) << c.mWhat;
        EXPECT_NE(std::strstr(f.mText, c.mFault), nullptr) << c.mWhat << ": " << f.mText;
        // On the first pass size still holds pack.size() from the good call above, so zero here
        // shows that a refused file clears it.
        EXPECT_EQ(size, 0u);
    }
}

TEST(VaultPack, BadCountsNamesAndRangesAreRefusedNamingFileAndOffset) {
    const std::vector<uint8_t> pack = kltools::BuildGameplayPack(FiveVaults());
    Attrib::VaultPackHeader h;
    // The header is copied out because the cases below need the real offset and size of the names
    // block.
    std::memcpy(&h, pack.data(), sizeof h);
    // Returns a copy of the good image with one 32-bit field replaced, so each case has a single
    // fault and pack itself stays whole.
    auto with = [&](unsigned offset, uint32_t value) {
        std::vector<uint8_t> p = pack;
        std::memcpy(p.data() + offset, &value, 4);
        return p;
    };
    // The header takes 16 bytes and each vault record 20, so record 0 starts at 0x10 and record 4
    // at 16 + 80 = 96, or 0x60. Within a record the cases use name offset at +0, data size at +4,
    // description size at +8, data offset at +12 and description offset at +16. A bad size is
    // reported at the matching offset field: changing the data size at 0x14 gives a fault at 0x1c.
    const unsigned e0 = 16, e4 = 16 + 4 * 20;
    std::vector<uint8_t> unterminated = pack;
    unterminated[h.mNamesOffset + h.mNamesSize - 1] = 'x'; // the last name loses its zero
    struct Case {
        const char* mWhat;
        std::vector<uint8_t> mImage;
        const char* mPrefix;
    } cases[] = {
        {"count", with(4, 0x10000000u), "GLOBAL\\GAMEPLAY.BIN @0x4: vault count"},
        {"names offset", with(8, unsigned(pack.size())), "GLOBAL\\GAMEPLAY.BIN @0x8: names block"},
        {"names size", with(12, unsigned(pack.size())), "GLOBAL\\GAMEPLAY.BIN @0x8: names block"},
        {"name offset", with(e0, h.mNamesSize), "GLOBAL\\GAMEPLAY.BIN @0x10: vault 0 name"},
        {"unterminated name", unterminated, "GLOBAL\\GAMEPLAY.BIN @0x60: vault 4 name"},
        {"data offset", with(e4 + 12, unsigned(pack.size()) - 8), "GLOBAL\\GAMEPLAY.BIN @0x6c: vault 4 data part"},
        {"data size", with(e0 + 4, 0xFFFFFFFFu), "GLOBAL\\GAMEPLAY.BIN @0x1c: vault 0 data part"},
        {"description size", with(e4 + 8, unsigned(pack.size())), "GLOBAL\\GAMEPLAY.BIN @0x70: vault 4 description"},
        {"description offset", with(e0 + 16, 0xFFFFFFF0u), "GLOBAL\\GAMEPLAY.BIN @0x20: vault 0 description"},
        {"header cut", std::vector<uint8_t>(pack.begin(), pack.begin() + 12), "GLOBAL\\GAMEPLAY.BIN @0x0: image of 12"},
    };
    for (Case& c : cases) {
        auto manager = std::make_unique<GManager>();
        EXPECT_FALSE(manager->BuildVaultTable(c.mImage.data(), unsigned(c.mImage.size()), "GLOBAL\\GAMEPLAY.BIN")) << c.mWhat;
        // Just the prefix is compared, so the rest of the message may change. The text is read
        // through the class, not through the manager that failed.
        EXPECT_EQ(std::strncmp(GManagerBase::GetVaultPackFault(), c.mPrefix, std::strlen(c.mPrefix)), 0)
            << c.mWhat << ": " << GManagerBase::GetVaultPackFault();
        // A refused pack leaves the table empty, even when the bad field belongs to the last
        // vault.
        EXPECT_EQ(manager->GetNumVaults(), 0u);
    }
    // Every cut of the image either fails or is accepted without reading past it.
    for (size_t cut = 0; cut < pack.size(); cut += 7) {
        // The part is copied into a vector of exactly cut bytes, so a read past the cut would
        // leave the vector. Each of these cuts must be refused, from the empty image at 0 upwards;
        // the whole image is not among them.
        const std::vector<uint8_t> part(pack.begin(), pack.begin() + cut);
        auto manager = std::make_unique<GManager>();
        EXPECT_FALSE(manager->BuildVaultTable(part.data(), unsigned(part.size()), "GLOBAL\\GAMEPLAY.BIN")) << cut;
    }
}

class VaultsLoaded : public Fixture {};

TEST_F(VaultsLoaded, FindVaultContainingAsksTheLoadedVaults) {
    const std::vector<kltools::BuiltVault> vaults = {Named("gpcore", true), Named("race_b")};
    const std::vector<uint8_t> pack = kltools::BuildGameplayPack(vaults);
    // Loads the attribute vaults through the fixture, apart from the manager's table, whose
    // entries know nothing of them yet.
    Load(vaults, {"gpcore", "race_b"});
    ASSERT_TRUE(mManager.BuildVaultTable(pack.data(), unsigned(pack.size()), "GLOBAL\\GAMEPLAY.BIN"));
    GVault* core = mManager.FindVault("gpcore");
    GVault* race = mManager.FindVault("race_b");
    ASSERT_TRUE(core && race);
    // Ties the table entry to its attribute vault by hand. Until this is done for race_b too,
    // FindVaultContaining returns null for in_race_b, although the fixture has loaded that
    // collection.
    core->SetAttribVault(mPacks[0]->mVault);
    EXPECT_EQ(mManager.FindVaultContaining(K("in_gpcore")), core);
    EXPECT_EQ(mManager.FindVaultContaining(K("in_race_b")), nullptr) << "its vault is not loaded in the table";
    race->SetAttribVault(mPacks[1]->mVault);
    EXPECT_EQ(mManager.FindVaultContaining(K("in_race_b")), race);
    EXPECT_EQ(mManager.FindVaultContaining(K("missing")), nullptr);
    // The attribute vaults come from the fixture's mPacks, so the entries let go of the borrowed
    // pointers before the table is destroyed.
    core->SetAttribVault(nullptr);
    race->SetAttribVault(nullptr);
    mManager.DestroyVaults();
}

} // namespace
