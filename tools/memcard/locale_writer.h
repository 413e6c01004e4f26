// Writes the memory-card library's message files in the runtime's locale
// layout (save/memcard/locale_format.h), and holds our own English for every
// text id and button the back end uses.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kltools {

struct LocaleText {
    uint16_t mId;
    std::u16string mText;
};

// One block per language, each with the same ids (the first language's order
// gives the string indices); with idTable the ids go through the id table,
// else text id n is string n of each block.
std::vector<uint8_t> WriteLocaleFile(const std::vector<std::vector<LocaleText>>& languages, bool idTable);

// Every text id and button of the back end's catalogue, in our words; values
// go in as %1, %2, ...
const std::vector<LocaleText>& EnglishMemcardTexts();

} // namespace kltools
