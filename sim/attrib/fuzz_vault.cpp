// Fuzz target: an arbitrary pack image loaded as vault "db", read through and
// unloaded. The image sits at the end of a static buffer, so that any read past
// it lands in the sanitizer's guard area, and attribute memory comes straight
// from malloc, so that a block used after its release is caught where it is
// used rather than when a later input reuses the pool.
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/dep_files.h"
#include "sim/attrib/vault_exercise.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace {
alignas(64) u8 sArena[64 * 1024];

// Blocks are carved from a low arena (loaded data keeps 32-bit addresses) and
// never reused within an input; a released block stays poisoned, so the
// sanitizer reports any later use of it.
class FreshBlockAllocator : public IAttribAllocator {
public:
    static constexpr size_t kArenaSize = 64u << 20;

    void* Allocate(unsigned size, const char*) override {
        if (mBase == nullptr) {
            void* m = mmap(nullptr, kArenaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
            if (m == MAP_FAILED) std::abort();
            mBase = static_cast<u8*>(m);
            ASAN_POISON_MEMORY_REGION(mBase, kArenaSize);
        }
        const size_t bytes = (size_t(size ? size : 1) + 15) & ~size_t(15);
        if (kArenaSize - mUsed < bytes + 16) {
            std::fprintf(stderr, "fuzz_vault: attribute arena of %zu bytes exhausted\n", kArenaSize);
            std::abort();
        }
        u8* p = mBase + mUsed + 16; // a poisoned gap before each block catches underruns
        mUsed += bytes + 16;
        ASAN_UNPOISON_MEMORY_REGION(p, size ? size : 1);
        ++mLive;
        return p;
    }
    void Free(void* block, unsigned size, const char*) override {
        if (block == nullptr) return;
        ASAN_POISON_MEMORY_REGION(block, size ? size : 1);
        --mLive;
    }
    unsigned AmountFree() override { return unsigned(kArenaSize - mUsed); }
    void Dump() override {}

    // Between inputs, once every block is back, the arena starts again.
    void Rewind() {
        if (mLive != 0 || mBase == nullptr) return;
        ASAN_POISON_MEMORY_REGION(mBase, kArenaSize);
        mUsed = 0;
    }
    long Live() const { return mLive; }

private:
    u8* mBase = nullptr;
    size_t mUsed = 0;
    long mLive = 0;
};

FreshBlockAllocator sAllocator;

// Each input must leave nothing behind: state kept from one input hides a
// fault from the next input's sanitizer reports.
void CheckNothingLeft() {
    Attrib::Database* db = Attrib::Database::Get();
    if (db == nullptr && Attrib::GetNumVaultRecords() == 0 && Attrib::GetNumDepFiles() == 0 && sAllocator.Live() == 0)
        return;
    std::fprintf(stderr,
                 "fuzz_vault: input left a database (%s), %u vault records, %u dependency files and %ld attribute blocks\n",
                 db ? "present" : "none", Attrib::GetNumVaultRecords(), Attrib::GetNumDepFiles(), sAllocator.Live());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sInstalled = (AttribAlloc::OverrideAllocator(&sAllocator), true);
    (void)sInstalled;
    if (size > sizeof sArena) return 0;
    // The loader needs a 4-aligned image: cut the input to a multiple of 4.
    size &= ~size_t(3);
    u8* image = sArena + sizeof sArena - size;
    if (size) std::memcpy(image, data, size);
    Attrib::Vault* v = Attrib::InitializeSingleAttributeVault(image, unsigned(size), "db", nullptr, 0, false, "fuzz");
    if (v != nullptr) {
        AttribTest::ExerciseDatabase();
        AttribTest::UnloadPackVault(v, "db.bin", "db.vlt");
    }
    CheckNothingLeft();
    sAllocator.Rewind();
    return 0;
}
