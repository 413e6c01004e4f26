// The sample disc's language texts: English written out, the other sample
// languages repeating it where untranslated but carrying their own number,
// currency, date and time samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct SampleLanguage {
    const char* mName; // the files' name part: "ENGLISH", ...
    std::string mGlobal, mFrontEnd, mInGame; // source texts of the three parts
};
// English, French and German.
std::vector<SampleLanguage> SampleLanguages();

// Writes LANGUAGES/<NAME>_GLOBAL.BIN, _FRONTEND.BIN and _INGAME.BIN of each
// language; false with the fault in error.
bool WriteSampleLanguageFiles(const std::string& languagesDir, std::string& error);

} // namespace kltools
