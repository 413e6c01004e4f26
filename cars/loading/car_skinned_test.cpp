/*
 * Builds two data sets in memory, a pack of ecar collections and a chunk of car types, loads both
 * and checks the skinned flag by collection key and then by car type number. The second check has
 * to get from a type to its collection: the type names match the collection names but for case,
 * while the model names "a" to "d" match nothing. Both loaded objects stay in scope until the last
 * check.
 */
#include "cars/loading/car_loader.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vault_writer.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kltools::AttribEntrySpec;

// Three ecar collections: skinned, not skinned, and one without the flag.
std::vector<uint8_t> SkinnedECarVault() {
    kltools::VaultWriter v("db");
    v.AddDatabase(1, {{"bool", 1}});
    kltools::AttribClassSpec ecar;
    ecar.mKey = stringhash32("ecar");
    Attrib::Definition flag{};
    flag.mKey = 0xD9102C65u;
    flag.mType = stringhash32("bool");
    flag.mSize = 1;
    ecar.mDefinitions.push_back(flag);
    v.AddClass(ecar);
    const struct {
        const char* mName;
        int mFlag; // -1: none
    } cars[] = {{"skinned", 1}, {"plain", 0}, {"noflag", -1}};
    for (const auto& c : cars) {
        kltools::AttribCollectionSpec desc;
        desc.mKey = stringhash32(c.mName);
        desc.mClass = ecar.mKey;
        // With -1 the collection is still added but has no entry for the flag, which is a
        // different case from a stored 0.
        if (c.mFlag >= 0) desc.mEntries.push_back(AttribEntrySpec::Inline(0xD9102C65u, stringhash32("bool"), u32(c.mFlag)));
        v.AddCollection(desc);
    }
    return kltools::WriteVaultPack({v.Build()});
}

class CarSkinnedFlag : public AttribTest::Fixture {};

TEST_F(CarSkinnedFlag, ReadsTheFlagOfTheCarTypesECar) {
    kltools::ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SKINNED", "a", 0xA1u, 0, 0, 0, 0, false},
                                    {"PLAIN", "b", 0xA2u, 1, 0, 0, 0, false},
                                    {"NOFLAG", "c", 0xA3u, 2, 0, 0, 0, false},
                                    {"NOECAR", "d", 0xA4u, 3, 0, 0, 0, false}});
    LoadedBundle types(w.Take(), "GLOBAL\\GLOBALB.BUN");
    AttribTest::LoadedPack vault(SkinnedECarVault(), "db");
    ASSERT_NE(vault.mVault, nullptr) << Attrib::GetVaultLoadFault();
    EXPECT_TRUE(ECar_IsSkinned(stringhash32("skinned")));
    const struct {
        int mType;
        // Type 3 is a valid type with no collection of its name and 77 is no listed type; both
        // must read as not skinned, like a stored 0 or a missing entry.
        bool mWant;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {77, false}};
    for (const auto& c : cases) EXPECT_EQ(CarInfo_IsSkinned(c.mType), c.mWant) << c.mType;
}

} // namespace
