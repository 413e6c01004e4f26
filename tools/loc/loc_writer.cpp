/*
 * Turns "LABEL = text" source lines into a packed language file of two chunks: a character table,
 * then the hashed strings. ParseLocSource yields 16-bit texts keyed by hash; WriteLanguageFile
 * derives one table from its texts with BuildCharacterTable and runs each text through PackText
 * against that same table. Packed bytes from 0x80 up have meaning only through that table, so the
 * two chunks belong together.
 */
#include "tools/loc/loc_writer.h"

#include "fe/engine/loc_format.h"
#include "tools/chunks/chunk_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace kltools {

namespace {

constexpr int kSingleBytes = 0xF0 - 0x80; // 0xF0-0xFF are kept for lead bytes
// Pages 0 and 1 are the table's first 256 entries, indexed by a single byte, so two-byte
// characters start at entry 256.
constexpr int kFirstPage = 2;

// Appends to out without clearing it, and leaves what it decoded so far there when it returns
// false.
bool DecodeUtf8(const std::string& s, std::u16string& out) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp, extra;
        if (c < 0x80) cp = c, extra = 0;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, extra = 2;
        else return false; // outside 16-bit characters
        // A lead byte that needs two more bytes but stands last in s fails here, before the loop
        // below would read past the end.
        if (i + extra >= s.size()) return false;
        for (unsigned k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        // Zero is refused because WriteLanguageFile ends each packed text with a zero byte.
        if (cp == 0) return false;
        out.push_back(static_cast<char16_t>(cp));
        i += extra + 1;
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

bool ParseLocSource(const std::string& source, std::vector<LocText>& texts, std::string& error) {
    int lineNo = 0;
    for (size_t pos = 0; pos <= source.size();) {
        size_t end = source.find('\n', pos);
        if (end == std::string::npos) end = source.size();
        const std::string line = Trim(source.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        // A label with nothing after its " =" is an empty text (the line's end was trimmed).
        const bool emptyText = line.size() > 2 && line.compare(line.size() - 2, 2, " =") == 0 && line.find(" = ") == std::string::npos;
        // The first " = " splits the line and later ones belong to the text, so "A = =" gives the
        // text "=" and not an empty one.
        const size_t eq = emptyText ? line.size() - 2 : line.find(" = ");
        if (eq == std::string::npos) {
            error = "line " + std::to_string(lineNo) + ": no \" = \" between label and text";
            return false;
        }
        const std::string label = Trim(line.substr(0, eq));
        LocText t;
        // Only "0x" with exactly eight hex digits is taken as a ready hash, which also keeps stoul
        // within 32 bits; "0x12" is hashed like a word.
        if (label.size() == 10 && label.compare(0, 2, "0x") == 0 &&
            label.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos)
            t.mHash = static_cast<uint32_t>(std::stoul(label.substr(2), nullptr, 16));
        else if (label.empty() || label.find_first_of(" \t") != std::string::npos) {
            error = "line " + std::to_string(lineNo) + ": a label is one word";
            return false;
        } else t.mHash = LocFormat::StringHash(label.c_str());
        if (!DecodeUtf8(emptyText ? std::string() : line.substr(eq + 3), t.mText)) {
            error = "line " + std::to_string(lineNo) + ": text is not UTF-8 of 16-bit characters";
            return false;
        }
        // Texts from lines before a faulty one stay in the vector when false is returned.
        texts.push_back(std::move(t));
    }
    return true;
}

// Entries from 128 hold a character, or a page number if the index is a lead byte; zero marks a
// free entry. Texts that are pure ASCII need no table and give an empty one.
std::vector<uint16_t> BuildCharacterTable(const std::vector<LocText>& texts) {
    std::set<char16_t> chars;
    for (const LocText& t : texts)
        for (char16_t c : t.mText)
            if (c >= 128) chars.insert(c);
    if (chars.empty()) return {};
    std::vector<uint16_t> table(256, 0);
    // Latin-1 characters keep their own byte, so samples and texts read as
    // they were written; the rest fill the free single bytes, then pages.
    std::vector<char16_t> rest;
    for (char16_t c : chars) {
        if (c < 0x80 + kSingleBytes) table[c] = c;
        else rest.push_back(c);
    }
    int single = 0, paged = 0;
    for (char16_t c : rest) {
        while (single < kSingleBytes && table[0x80 + single]) ++single;
        if (single < kSingleBytes) {
            table[0x80 + single++] = c;
            continue;
        }
        // The 130th paged character has paged = 129: page 3, lead byte 0xF1, entry 3 * 128 + 1 =
        // 385. PackText turns 385 back into the bytes 0xF1 0x81. Sixteen lead bytes allow 2048
        // paged characters.
        const int page = kFirstPage + paged / 128;
        if (0xF0 + page - kFirstPage > 0xFF) break; // no lead byte left: the packer reports it
        table[0xF0 + page - kFirstPage] = static_cast<uint16_t>(page);
        const size_t index = static_cast<size_t>(page) * 128 + paged % 128;
        if (table.size() <= index) table.resize(static_cast<size_t>(page + 1) * 128, 0);
        table[index] = c;
        ++paged;
    }
    return table;
}

bool PackText(const std::vector<uint16_t>& table, const std::u16string& text, std::string& packed) {
    packed.clear();
    for (char16_t c : text) {
        if (c < 128) {
            packed.push_back(static_cast<char>(c));
            continue;
        }
        // Lead entries hold page numbers 2 to 17, all below 128, so this search cannot take one
        // for a character, nor the lead search below a character for a page.
        auto it = std::find(table.begin() + std::min<size_t>(128, table.size()), table.end(), c);
        if (it == table.end()) return false;
        const size_t index = static_cast<size_t>(it - table.begin());
        if (index < 256) {
            packed.push_back(static_cast<char>(index));
            continue;
        }
        const uint16_t page = static_cast<uint16_t>(index / 128);
        auto lead = std::find(table.begin() + 128, table.begin() + 256, page);
        if (lead == table.begin() + 256) return false;
        packed.push_back(static_cast<char>(lead - table.begin()));
        packed.push_back(static_cast<char>(index % 128 + 128));
    }
    return true;
}

bool WriteLanguageFile(const std::vector<LocText>& texts, const char* category, std::vector<uint8_t>& file,
                       std::string& error) {
    if (std::strlen(category) > LocFormat::kCategoryNameBytes) {
        error = "category name longer than 16 bytes";
        return false;
    }
    std::map<uint32_t, std::u16string> byHash;
    // A repeated hash keeps its last text, and the map's order writes the entries by ascending
    // hash.
    for (const LocText& t : texts) byHash[t.mHash] = t.mText;
    if (byHash.empty()) {
        error = "no texts";
        return false;
    }
    const std::vector<uint16_t> table = BuildCharacterTable(texts);
    ChunkWriter w;
    w.AlignNextPayload(16);
    w.Begin(LocFormat::kHistogramChunkId);
    w.Out().U32(static_cast<uint32_t>(table.size()));
    for (uint16_t v : table) w.Out().U16(v);
    w.End();

    std::string strings;
    std::vector<LocFormat::StoredEntry> entries;
    for (const auto& [hash, text] : byHash) {
        std::string packed;
        if (!PackText(table, text, packed)) {
            error = "a text has more distinct characters than the character table holds";
            return false;
        }
        // Offsets count from the start of the string block: "AB" then "C" get 0 and 3, the zero
        // byte included.
        entries.push_back({hash, static_cast<uint32_t>(strings.size())});
        strings += packed;
        strings.push_back('\0');
    }
    // The count, both offsets and the name are written one by one below and must add up to this
    // header size, or the stored offsets miss their data.
    const uint32_t entryOffset = sizeof(LocFormat::StringChunkHeader);
    w.AlignNextPayload(16);
    w.Begin(LocFormat::kStringChunkId);
    w.Out().U32(static_cast<uint32_t>(entries.size()));
    w.Out().U32(entryOffset);
    w.Out().U32(entryOffset + static_cast<uint32_t>(entries.size() * sizeof(LocFormat::StoredEntry)));
    char name[LocFormat::kCategoryNameBytes] = {};
    // A shorter name is padded with zeros; one of full length has no terminator.
    std::memcpy(name, category, std::strlen(category));
    for (char c : name) w.Out().U8(static_cast<uint8_t>(c));
    for (const LocFormat::StoredEntry& e : entries) {
        w.Out().U32(e.mHash);
        w.Out().U32(e.mStringOffset);
    }
    for (char c : strings) w.Out().U8(static_cast<uint8_t>(c));
    w.End();
    // Assigned only here, so a failed call leaves the caller's file untouched.
    file = w.Take();
    return true;
}

} // namespace kltools
