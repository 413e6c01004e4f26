// Language files from our own source texts: "LABEL = text" lines (UTF-8),
// "0x1234ABCD = text" for labels known only by hash, '#' comments. The writer
// builds the character table from the texts and packs each one through it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct LocText {
    uint32_t mHash;
    std::u16string mText;
};

// Appends the source's texts; false with the line and the fault in error.
bool ParseLocSource(const std::string& source, std::vector<LocText>& texts, std::string& error);

// A character table for every character of the texts (index 128-255 single
// bytes, two-byte pages from index 256 on); empty when all are ASCII.
std::vector<uint16_t> BuildCharacterTable(const std::vector<LocText>& texts);
// Packs text through the table; false when a character is not in it.
bool PackText(const std::vector<uint16_t>& table, const std::u16string& text, std::string& packed);

// A language file: the character-table chunk then the string-table chunk
// named category (at most 16 bytes), payloads 4-byte aligned. Later texts
// with a hash already given replace the earlier one.
bool WriteLanguageFile(const std::vector<LocText>& texts, const char* category, std::vector<uint8_t>& file,
                       std::string& error);

} // namespace kltools
