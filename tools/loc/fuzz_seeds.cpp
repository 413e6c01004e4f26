// Writes the language fuzz target's seeds: each chunk of the sample
// languages' files with its kind byte, and a 16-bit text file.
#include "fe/engine/loc_format.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Returns 2 on wrong usage and 1 on any failure. Only the global source of each language is used,
// and its seeds go into a directory named after the language.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: loc_fuzz_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const uint32_t ids[] = {LocFormat::kStringChunkId, LocFormat::kHistogramChunkId};
    for (const kltools::SampleLanguage& l : kltools::SampleLanguages()) {
        std::vector<kltools::LocText> texts;
        std::vector<uint8_t> file;
        std::string error;
        if (!kltools::ParseLocSource(l.mGlobal, texts, error) || !kltools::WriteLanguageFile(texts, "GLOBAL", file, error)) {
            std::fprintf(stderr, "%s: %s\n", l.mName, error.c_str());
            return 1;
        }
        const std::string sub = dir + "/" + l.mName;
        std::error_code ec;
        // This overload reports through ec instead of throwing, and a directory that already
        // exists is no error.
        std::filesystem::create_directories(sub, ec);
        if (ec) return 1;
        if (kltools::WriteChunkFuzzSeeds(file, ids, 2, sub.c_str()) < 0) return 1;
    }
    const char16_t text[] = u"\uFEFFA line of text that is long enough to wrap\r\nand another";
    // A byte of value 2 stands ahead of the text.
    std::vector<uint8_t> bytes = {2};
    for (char16_t c : text) {
        // The range covers the whole array, so the literal's closing zero must be left out here.
        if (!c) break;
        // Low byte first, so U+FEFF is written as FF FE.
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    return kltools::WriteFileBytes(dir + "/text.bin", bytes) ? 0 : 1;
}
