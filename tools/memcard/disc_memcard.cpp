// The sample disc's memory-card message file: our English for every text the
// back end shows, through the id table.
#include "tools/common/byte_writer.h"
#include "tools/memcard/locale_writer.h"
#include "tools/mkdisc/disc_part.h"

namespace {

bool BuildMemcardTexts(const std::filesystem::path& root) {
    const std::vector<uint8_t> file = kltools::WriteLocaleFile({kltools::EnglishMemcardTexts()}, true);
    return kltools::WriteFileBytes((root / "MEMCARD" / "LOCALE_ENGLISH.loc").string(), file);
}

} // namespace

KL_DISC_PART("memcard", BuildMemcardTexts);
