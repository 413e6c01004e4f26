/*
 * Lays the message file out in one forward pass: header, one block of strings per language, then
 * the id table. Offsets that aren't known yet are reserved as 32-bit slots and patched once the
 * writer gets there. Block and table offsets count from the start of the file, string offsets from
 * the start of their block.
 */
#include "tools/memcard/locale_writer.h"

#include "save/memcard/locale_format.h"
#include "tools/common/byte_writer.h"

#include <algorithm>

namespace kltools {

using F = Uq::Core::LocaleFormat;

std::vector<uint8_t> WriteLocaleFile(const std::vector<std::vector<LocaleText>>& languages, bool idTable) {
    ByteWriter w(Endian::Little);
    w.U32(Uq::Core::LOCALE_HEADERCHUNKID);
    const size_t tableAt = w.Reserve32();
    w.U32(idTable ? F::kFlagIdTable : 0);
    w.U16(uint16_t(languages.size()));
    w.U16(0);
    std::vector<size_t> blockAt;
    // The header takes 16 bytes and each slot 4, so with two languages the first block starts at
    // 24.
    for (size_t i = 0; i < languages.size(); ++i) blockAt.push_back(w.Reserve32());
    for (size_t l = 0; l < languages.size(); ++l) {
        const std::vector<LocaleText>& texts = languages[l];
        const size_t block = w.Size();
        w.Patch32(blockAt[l], uint32_t(block));
        w.Fill(0, F::kBlockCountAt);
        w.U32(uint32_t(texts.size()));
        std::vector<size_t> offsets;
        for (size_t i = 0; i < texts.size(); ++i) offsets.push_back(w.Reserve32());
        for (size_t i = 0; i < texts.size(); ++i) {
            // The reader refuses a string offset that is odd.
            w.Align(2);
            w.Patch32(offsets[i], uint32_t(w.Size() - block));
            for (char16_t c : texts[i].mText) w.U16(uint16_t(c));
            w.U16(0);
        }
        w.Align(4);
    }
    const size_t table = w.Size();
    w.Patch32(tableAt, uint32_t(table));
    w.Fill(0, F::kTableCountAt);
    std::vector<std::pair<uint16_t, uint16_t>> entries;
    // Only the first language's ids are read. Another language with a different order would answer
    // an id with the wrong text, as the index is shared by all blocks.
    if (!languages.empty())
        for (size_t i = 0; i < languages[0].size(); ++i) entries.emplace_back(languages[0][i].mId, uint16_t(i));
    // The reader refuses a table that isn't sorted by id. Ids 32, 10, 50 in that order become the
    // entries (10, 1), (32, 0), (50, 2).
    std::sort(entries.begin(), entries.end());
    // Without the id table its head is still written, with a count of 0, so the offset in the
    // header points inside the file.
    w.U32(idTable ? uint32_t(entries.size()) : 0);
    w.Fill(0, F::kTableEntriesAt - F::kTableCountAt - 4);
    if (idTable)
        for (const auto& e : entries) {
            w.U16(e.first);
            w.U16(e.second);
        }
    return w.Take();
}

const std::vector<LocaleText>& EnglishMemcardTexts() {
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // order here gives the string indices and needn't follow the ids, since the writer sorts the
    // table, but an id must not appear twice.
    static const std::vector<LocaleText> kTexts = {
        {10, u"The system memory has no room to save %1 %2. Free %3 %4 in the Data Management screen to keep your progress."},
        {11, u"The system memory holds too many files to save %1 %2. Delete some in the Data Management screen to keep your progress."},
        {20, u"There is no room to save %1 %2: %3 %4 must be freed first."},
        {21, u"There are too many files to save %1 %2. Delete some first."},
        {22, u"The system memory is full: %1 needs %2 more %3."},
        {23, u"The system memory holds too many files for %1."},
        {24, u"Saved data of this name exists already. Replace it?"},
        {25, u"%1 has %2 %3 saved already. Replace it?"},
        {26, u"Your progress will now be saved."},
        {27, u"Saving. Leave the power on."},
        {28, u"The data could not be saved."},
        {29, u"The saved data is damaged and cannot be loaded."},
        {32, u"block"},
        {33, u"blocks"},
        {34, u"Are you sure?"},
        {37, u"Deleting. Leave the power on."},
        {38, u"The data could not be deleted."},
        {46, u"No saved data %1 %2 was found."},
        {48, u"Delete this saved data?"},
        {49, u"The system memory could not be read or written."},
        {61, u"Your saved data will now be loaded."},
        {62, u"Loading. Leave the power on."},
        {40, u"No"},
        {41, u"Yes"},
        {42, u"Go on without saving"},
        {43, u"OK"},
        {44, u"Try again"},
        {47, u"Delete"},
        {50, u"Back"},
        {52, u"Go on without loading"},
        {53, u"Cancel"},
    };
    return kTexts;
}

} // namespace kltools
