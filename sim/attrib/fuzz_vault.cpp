// Fuzz target: an arbitrary pack image loaded as vault "db", read through and
// unloaded. The image sits at the end of a static buffer, so that any read past
// it lands in the sanitizer's guard area.
#include "sim/attrib/vault_exercise.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
alignas(64) u8 sArena[64 * 1024];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    return 0;
}
