// Sample-disc part: the language files ("LANGUAGES\<NAME>_GLOBAL.BIN",
// "_FRONTEND.BIN", "_INGAME.BIN") of the sample languages.
#include "tools/loc/loc_samples.h"
#include "tools/mkdisc/disc_part.h"

#include <cstdio>

namespace {

bool BuildLanguageFiles(const std::filesystem::path& root) {
    std::string error;
    if (kltools::WriteSampleLanguageFiles((root / "LANGUAGES").string(), error)) return true;
    std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
    return false;
}

} // namespace

KL_DISC_PART("languages", BuildLanguageFiles);
