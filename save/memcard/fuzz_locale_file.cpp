// Fuzz target of the memory-card message file's reader: the input is the
// whole file, copied to a 2-aligned buffer of exactly its size so a read past
// it shows; a file the reader takes has every id of the byte range looked up
// in each language, and each string walked to its end.
#include "save/memcard/locale_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint16_t> words((size + 1) / 2);
    // An odd size leaves one spare byte: the reader is told the true size.
    if (size) std::memcpy(words.data(), data, size);
    Uq::Core::Locale locale(words.data(), uint32_t(size), "fuzz.loc", 0);
    if (!locale.IsValid()) return 0;
    volatile unsigned sum = 0;
    for (int l = 0; l < locale.GetState(Uq::Core::kLocaleLanguages); ++l) {
        locale.SetLanguage(l);
        for (int id = -1; id < 300; ++id)
            for (const char16_t* s = locale.GetString(id); s && *s; ++s) sum = sum + *s;
    }
    return 0;
}
