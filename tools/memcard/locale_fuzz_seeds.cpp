// Seeds of the locale reader's fuzz target: the English file with and
// without its id table, and a two-language file.
#include "tools/common/byte_writer.h"
#include "tools/memcard/locale_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: locale_fuzz_seeds DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/fuzz_locale_file/";
    const auto& en = kltools::EnglishMemcardTexts();
    std::vector<kltools::LocaleText> other = en;
    for (auto& t : other) t.mText = u"[" + t.mText + u"]";
    const bool ok = kltools::WriteFileBytes(dir + "english.loc", kltools::WriteLocaleFile({en}, true)) &&
                    kltools::WriteFileBytes(dir + "plain.loc", kltools::WriteLocaleFile({en}, false)) &&
                    kltools::WriteFileBytes(dir + "two.loc", kltools::WriteLocaleFile({en, other}, true));
    return ok ? 0 : 1;
}
