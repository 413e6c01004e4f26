// Sample-disc part: the credits texts ("CREDITS\UK_ENGLISH.TXT", "FRENCH.TXT",
// "GERMAN.TXT"), 16-bit little-endian with a byte-order mark and carriage
// return + line feed ends, as the credits screen reads them. A line that
// starts with "#" is a heading; "^" puts two roll lines on one file line.
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What every language's roll says after its own headings.
const char* const kBody[] = {
    "#Kerbline",
    "A street-racing game rebuilt from scratch",
    "for Linux on x86-64, in C++20",
    " ", // a blank roll line between the blocks
    "#%s", // "The team"
    "The Kerbline developers^and the helpers of every session",
    " ", // a blank roll line between the blocks
    "#%s", // "Tools"
    "CMake^Ninja^ccache",
    "GCC and Clang, with AddressSanitizer",
    "GoogleTest^Google Benchmark",
    "Python",
    " ", // a blank roll line between the blocks
    "#%s", // "Free software"
    "SDL 2^Mesa and OpenGL",
    "The Lua 5.0 language, run by our own machine",
    "The GNU C++ library and the LLVM tools",
    " ", // a blank roll line between the blocks
    "#%s", // "Thanks"
    "Everyone who writes and shares free software",
    " ", // a blank roll line between the blocks
    " ", // a blank roll line between the blocks
    "#Kerbline",
};

struct Language {
    const char* mFile;
    const char* mHeadings[4];
};

const Language kLanguages[] = {
    {"UK_ENGLISH.TXT", {"The team", "Tools", "Free software", "Thanks"}},
    {"FRENCH.TXT", {"L'equipe", "Outils", "Logiciels libres", "Merci"}},
    {"GERMAN.TXT", {"Das Team", "Werkzeuge", "Freie Software", "Danke"}},
};

std::vector<uint8_t> Utf16(const Language& language) {
    std::vector<uint8_t> out = {0xFF, 0xFE};
    int heading = 0;
    for (const char* line : kBody) {
        std::string text = line;
        if (text == "#%s") text = std::string("#") + language.mHeadings[heading++];
        text += "\r\n";
        for (unsigned char c : text) {
            out.push_back(c);
            out.push_back(0);
        }
    }
    return out;
}

bool BuildCreditsFiles(const std::filesystem::path& root) {
    for (const Language& language : kLanguages)
        if (!kltools::WriteFileBytes((root / "CREDITS" / language.mFile).string(), Utf16(language))) {
            std::fprintf(stderr, "mkdisc: CREDITS\\%s could not be written\n", language.mFile);
            return false;
        }
    return true;
}

} // namespace

KL_DISC_PART("credits", BuildCreditsFiles);
