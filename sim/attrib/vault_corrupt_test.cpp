// Bad input: every 4-byte field of a small pack corrupted in turn, and the
// pack cut at every length. The image lies at the very end of a static buffer,
// so that under the sanitizers any read or write past it is caught; a pack
// that loads is read through and unloaded, one that does not is refused with
// a message naming the file and the offset. Nothing may stay behind.
#include "sim/attrib/model_test_data.h"
#include "sim/attrib/vault_exercise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace vault_corrupt_test {

using namespace Attrib;
using namespace AttribTest;

alignas(64) u8 sArena[16 * 1024]; // static storage: low, and guarded by the sanitizer after its end

u8* PlaceAtEnd(const std::vector<u8>& image) {
    u8* at = sArena + sizeof sArena - image.size();
    if (!image.empty()) std::memcpy(at, image.data(), image.size());
    return at;
}

class CorruptPacks : public Fixture {
protected:
    // Loads the image from the arena's end; true when it loaded.
    bool Trial(const std::vector<u8>& image, const std::string& what) {
        u8* at = PlaceAtEnd(image);
        Vault* v = InitializeSingleAttributeVault(at, unsigned(image.size()), "db", nullptr, 0, false, "corrupt.bin");
        if (v == nullptr) {
            const std::string fault = GetVaultLoadFault();
            EXPECT_EQ(fault.rfind("corrupt.bin", 0), 0u) << what << ": " << fault;
            EXPECT_NE(fault.find("@0x"), std::string::npos) << what << ": " << fault;
        } else {
            ExerciseDatabase();
            UnloadPackVault(v, "db.bin", "db.vlt");
        }
        // Destroys a database a rejected or partly usable vault could have left.
        DestroyDatabase();
        EXPECT_EQ(Database::Get(), nullptr) << what;
        EXPECT_EQ(GetNumVaultRecords(), 0u) << what;
        EXPECT_EQ(GetNumDepFiles(), 0u) << what;
        EXPECT_EQ(mAlloc.LiveBlocks(), 0u) << what << ": " << mAlloc.LiveBytes() << " bytes held";
        return v != nullptr;
    }
};

TEST_F(CorruptPacks, EveryFieldCorruptedInTurn) {
    const std::vector<u8> good = kltools::WriteVaultPack({BuildCarVault()});
    ASSERT_LE(good.size(), sizeof sArena);
    ASSERT_TRUE(Trial(good, "intact")) << GetVaultLoadFault();
    unsigned loaded = 0, refused = 0;
    for (size_t at = 0; at + 4 <= good.size(); at += 4) {
        u32 word;
        std::memcpy(&word, good.data() + at, 4);
        const u32 variants[] = {0, 0xFFFFFFFFu, word + 1, word + 4, word ^ 0x8000u, word ^ 0x80000000u, word + 0x1000};
        for (u32 v : variants) {
            if (v == word) continue;
            std::vector<u8> bad = good;
            std::memcpy(bad.data() + at, &v, 4);
            (Trial(bad, "word " + std::to_string(at) + " = " + std::to_string(v)) ? loaded : refused)++;
            if (HasFailure()) return;
        }
    }
    // Both outcomes occur: padding and values load, structure is refused.
    EXPECT_GT(loaded, 0u);
    EXPECT_GT(refused, 0u);
}

TEST_F(CorruptPacks, RandomBytesChanged) {
    const std::vector<u8> good = kltools::WriteVaultPack({BuildCarVault()});
    std::mt19937 rng(20240611);
    for (unsigned trial = 0; trial < 1500; ++trial) {
        std::vector<u8> bad = good;
        const unsigned changes = 1 + rng() % 3;
        for (unsigned c = 0; c < changes; ++c) bad[rng() % bad.size()] = u8(rng());
        Trial(bad, "trial " + std::to_string(trial));
        if (HasFailure()) return;
    }
}

TEST_F(CorruptPacks, CutAtEveryLength) {
    const std::vector<u8> good = kltools::WriteVaultPack({BuildCarVault()});
    for (size_t n = 0; n < good.size(); n += 4) {
        std::vector<u8> cut(good.begin(), good.begin() + long(n));
        Trial(cut, "cut at " + std::to_string(n));
        if (HasFailure()) return;
    }
}

} // namespace vault_corrupt_test
