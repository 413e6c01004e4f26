/*
 * Checks a message file once, on construction, and from then on answers string look-ups straight
 * from the caller's buffer without testing its offsets again. Check proves that the language
 * blocks, the strings and the id table lie inside the file; if it fails, mLanguages goes back to
 * 0, mValid stays false and GetString answers null. A look-up goes from text id to string index,
 * through the sorted id table when the file has one, then to the current language's block and the
 * string's offset in it.
 */
#include "save/memcard/locale_file.h"

#include "foundation/syslib/stream.h"
#include "platform/os_report.h"
#include "save/memcard/locale_format.h"

#include <bit>
#include <cstdio>

namespace Uq::Core {

namespace {
using F = LocaleFormat;
}

Locale::Locale(void* data, u32 size, const char* name, int characterType)
    : mData(static_cast<const u8*>(data)), mName(name ? name : "locale file") {
    mValid = mData != nullptr && Check(size);
    if (!mValid) {
        OSReport("memcard: %s; the memory card's messages have no text\n", mError.c_str());
        mLanguages = 0;
        return;
    }
    // Only now are the offsets known to be good, so the swap can follow them and rely on each
    // string's zero terminator to stop.
    if (characterType != 0 && std::endian::native == std::endian::big) {
        u8* bytes = static_cast<u8*>(data);
        for (int l = 0; l < mLanguages; ++l) {
            const u32 block = Word(F::kLanguagesAt + 4 * u32(l));
            const u32 count = Word(block + F::kBlockCountAt);
            for (u32 i = 0; i < count; ++i) {
                for (u8* c = bytes + block + Word(block + F::kBlockOffsetsAt + 4 * i); c[0] | c[1]; c += 2) {
                    const u8 t = c[0];
                    c[0] = c[1], c[1] = t;
                }
            }
        }
    }
}

// Does no range check itself: the four bytes must already be known to lie inside the file.
u32 Locale::Word(u32 offset) const { return Uq::Endian::little_get(mData + offset, 4); }

bool Locale::Refuse(u32 offset, const char* fault) {
    char line[256];
    std::snprintf(line, sizeof line, "%s @0x%X: %s", mName.c_str(), offset, fault);
    mError = line;
    return false;
}

bool Locale::Check(u32 size) {
    if (reinterpret_cast<uintptr_t>(mData) % 2 != 0) return Refuse(0, "the file's data is not 2-aligned");
    if (size < F::kLanguagesAt) return Refuse(0, "shorter than its header");
    mLanguages = int(Uq::Endian::little_get(mData + F::kLanguageCountAt, 2));
    // Sums are taken in 64 bits here and below, as an offset such as 0xFFFFFFF8 plus 16 would wrap
    // to 8 in 32 bits and pass.
    if (u64(F::kLanguagesAt) + 4u * u64(mLanguages) > size)
        return Refuse(F::kLanguageCountAt, "language offsets pass the file's end");
    u32 fewest = 0xFFFFFFFFu; // strings in the smallest language: every id-table index must be below it
    for (int l = 0; l < mLanguages; ++l) {
        const u32 at = F::kLanguagesAt + 4 * u32(l);
        const u32 block = Word(at);
        if (u64(block) + F::kBlockOffsetsAt > size) return Refuse(at, "language block outside the file");
        const u32 count = Word(block + F::kBlockCountAt);
        if (u64(block) + F::kBlockOffsetsAt + 4u * u64(count) > size)
            return Refuse(block + F::kBlockCountAt, "string count passes the file's end");
        fewest = count < fewest ? count : fewest;
        for (u32 i = 0; i < count; ++i) {
            const u32 entry = block + F::kBlockOffsetsAt + 4 * i;
            // String offsets count from the block, not from the file. An even position in a
            // 2-aligned buffer lets GetString hand the bytes out as char16_t.
            const u64 s = u64(block) + Word(entry);
            if (s >= size || s % 2 != 0) return Refuse(entry, "string offset outside the file or not 2-aligned");
            u64 c = s;
            while (c + 1 < size && (mData[c] | mData[c + 1]) != 0) c += 2;
            // With size 21 and a string at 18, the pair 18 and 19 is read, but byte 20 has no
            // partner, so an unfinished string is refused there.
            if (c + 1 >= size) return Refuse(entry, "string runs past the file's end unterminated");
        }
    }
    if (!(Word(F::kFlagsAt) & F::kFlagIdTable)) return true;
    const u32 table = Word(F::kIdTableAt);
    if (u64(table) + F::kTableEntriesAt > size) return Refuse(F::kIdTableAt, "id table outside the file");
    const u32 entries = Word(table + F::kTableCountAt);
    if (u64(table) + F::kTableEntriesAt + u64(entries) * F::kEntrySize > size)
        return Refuse(table + F::kTableCountAt, "id-table count passes the file's end");
    for (u32 i = 0; i < entries; ++i) {
        const u32 at = table + F::kTableEntriesAt + i * F::kEntrySize;
        const u32 id = Uq::Endian::little_get(mData + at, 2), index = Uq::Endian::little_get(mData + at + 2, 2);
        // Equal ids are refused as well: the binary search needs one entry per id, in rising
        // order.
        if (i > 0 && id <= Uq::Endian::little_get(mData + at - F::kEntrySize, 2))
            return Refuse(at, "id table not sorted by text id");
        if (mLanguages > 0 && index >= fewest) return Refuse(at + 2, "id-table string index past a language's strings");
    }
    return true;
}

int Locale::GetState(int state) const {
    switch (state) {
    case kLocaleLanguage: return mLanguage;
    case kLocaleLanguages: return mLanguages;
    case kLocaleStrings:
        return mValid && mLanguages > 0 ? int(Word(Word(F::kLanguagesAt + 4 * u32(mLanguage)) + F::kBlockCountAt)) : 0;
    case kLocaleUsesIdTable: return mValid ? int(Word(F::kFlagsAt) & F::kFlagIdTable) : 0;
    default: return 0;
    }
}

void Locale::SetLanguage(int language) {
    if (language >= 0 && language < mLanguages) mLanguage = language;
}

int Locale::Compare(const void* key, const void* entry) {
    return int(Uq::Endian::little_get(key, 2)) - int(Uq::Endian::little_get(entry, 2));
}

int Locale::GetStringIDByIndex(u16 textId) const {
    if (!mValid || GetState(kLocaleUsesIdTable) == 0) return -1;
    const u32 table = Word(F::kIdTableAt);
    // The key is laid out as in the file, low byte first, so Compare reads both sides alike: id
    // 0x0123 becomes 0x23, 0x01.
    const u8 key[2] = {u8(textId), u8(textId >> 8)};
    // An empty table gives hi = -1, and the loop never runs.
    int lo = 0, hi = int(Word(table + F::kTableCountAt)) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const u8* entry = mData + table + F::kTableEntriesAt + u32(mid) * F::kEntrySize;
        const int c = Compare(key, entry);
        if (c == 0) return int(Uq::Endian::little_get(entry + 2, 2));
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

const char16_t* Locale::GetString(int textId) const {
    if (!mValid || mLanguages == 0) return nullptr;
    const int index = GetState(kLocaleUsesIdTable) > 0 ? GetStringIDByIndex(u16(textId)) : textId;
    const u32 block = Word(F::kLanguagesAt + 4 * u32(mLanguage));
    // Without an id table the caller's number is the index itself, and this is the only range
    // check it gets.
    if (index < 0 || u32(index) >= Word(block + F::kBlockCountAt)) return nullptr;
    return reinterpret_cast<const char16_t*>(mData + block + Word(block + F::kBlockOffsetsAt + 4 * u32(index)));
}

} // namespace Uq::Core
