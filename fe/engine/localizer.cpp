// The string tables: chunks checked whole before anything is converted in
// place, so a damaged chunk never leaves a half-filled slot.
#include "fe/engine/localizer.h"

#include "foundation/base/bprintf.h"

#include <cstring>

namespace Uq {
namespace Localizer {

// A slot is in use while its mEntries is set. Slots at sMaxCategories and above are not searched
// or filled.
Category LocalizerManager::sCategories[8];
int LocalizerManager::sMaxCategories = 5; // the global, front-end and in-game parts with room to spare
int LocalizerManager::sLoadedCount = 0;
// Points into the chunk's own payload, so the chunk must stay in memory until it is unloaded or
// replaced by another table.
const uint16_t* LocalizerManager::sTable = nullptr;
uint32_t LocalizerManager::sTableCount = 0;
const bChunk* LocalizerManager::sTableChunk = nullptr;
int LocalizerManager::sCurrentLanguage = -1;
int LocalizerManager::sLanguageType = 0;
// The reason for the last refused load; a successful load clears it.
std::string LocalizerManager::sError;
uint32_t LocalizerManager::sDefaultStringHash = 0, LocalizerManager::sNumberHash = 0,
         LocalizerManager::sCurrencyHash = 0, LocalizerManager::sDateHash = 0, LocalizerManager::sTimeHash = 0;

namespace {
bool Refuse(std::string& error, const char* fault) {
    error = fault;
    return false;
}
} // namespace

// Forgets the slots without turning their chunks' addresses back into offsets. UnloadLanguage does
// that, so a chunk whose bytes will be loaded again must go through it first. The count is clamped
// to 0-8, the size of sCategories.
void LocalizerManager::Initialize(int maxCategories) {
    sMaxCategories = maxCategories < 0 ? 0 : (maxCategories > 8 ? 8 : maxCategories);
    std::memset(sCategories, 0, sizeof(sCategories));
    sLoadedCount = 0;
    sTable = nullptr;
    sTableCount = 0;
    sTableChunk = nullptr;
}

// Runs every check before its first write: a refused chunk keeps its bytes and no slot changes. On
// success the slot points into the chunk, which must then stay in place until UnloadLanguage.
bool LocalizerManager::LoadLanguage(bChunk* chunk) {
    if (!chunk || chunk->GetID() != LocFormat::kStringChunkId) return Refuse(sError, "not a string-table chunk");
    const uint32_t size = chunk->GetSize();
    unsigned char* payload = chunk->GetData();
    if (size < sizeof(LocFormat::StringChunkHeader)) return Refuse(sError, "string table shorter than its header");
    LocFormat::StringChunkHeader h;
    std::memcpy(&h, payload, sizeof(h));
    // Dividing the room left avoids overflow from a huge count. With size 100 and entries of 8
    // bytes at offset 28, (100 - 28) / 8 allows 9 entries.
    if (h.mEntryOffset > size || (size - h.mEntryOffset) / sizeof(StringEntry) < h.mCount)
        return Refuse(sError, "string table's entries run past its end");
    if (h.mCount == 0) return Refuse(sError, "string table has no strings");
    if ((reinterpret_cast<uintptr_t>(payload) + h.mEntryOffset) % alignof(StringEntry) != 0)
        return Refuse(sError, "string table's entries are not aligned");
    if (h.mStringOffset >= size) return Refuse(sError, "string table's string data lies past its end");
    // Entries are rewritten in place: they must not share bytes with the header or the strings.
    if (h.mEntryOffset < sizeof(h) || h.mEntryOffset + h.mCount * sizeof(StringEntry) > h.mStringOffset)
        return Refuse(sError, "string table's entries overlap its header or strings");
    // This one zero bounds all the strings: each starts inside the string data, so a read stops at
    // the chunk's last byte at the latest.
    if (payload[size - 1] != 0) return Refuse(sError, "string table's last string is not terminated");
    const char* strings = reinterpret_cast<const char*>(payload + h.mStringOffset);
    // Entries keep 32-bit addresses, and testing the end of the payload covers the strings before
    // it.
    if (!Ptr32<const char>::Fits(payload + size)) return Refuse(sError, "string table lies above 4 GB");
    // A loaded chunk already holds addresses where offsets are expected, so it can't be converted
    // twice.
    for (int i = 0; i < sMaxCategories; ++i)
        if (sCategories[i].mChunk == chunk) return Refuse(sError, "string table is already loaded");
    // A slot is free when it has no entry table.
    Category* slot = nullptr;
    // The lowest free slot is taken, and its place matters: SearchForString asks the slots in
    // order.
    for (int i = 0; i < sMaxCategories && !slot; ++i)
        if (!sCategories[i].mEntries) slot = &sCategories[i];
    if (!slot) return Refuse(sError, "no free string-table slot");

    auto* stored = reinterpret_cast<LocFormat::StoredEntry*>(payload + h.mEntryOffset);
    const uint32_t stringBytes = size - h.mStringOffset;
    uint32_t previous = 0;
    // A separate pass from the conversion, so that a bad last entry is found while the earlier
    // ones are still offsets. Equal neighbouring hashes are accepted.
    for (uint32_t i = 0; i < h.mCount; ++i) {
        if (stored[i].mStringOffset >= stringBytes) return Refuse(sError, "string entry's offset lies past the string data");
        if (i > 0 && stored[i].mHash < previous) return Refuse(sError, "string entries are not sorted by hash");
        previous = stored[i].mHash;
    }
    auto* entries = reinterpret_cast<StringEntry*>(stored);
    // stored and entries are the same memory: each offset is read, then overwritten by the
    // address. Offset 12 becomes the address 12 bytes into the strings.
    for (uint32_t i = 0; i < h.mCount; ++i) entries[i].mString.Set(strings + stored[i].mStringOffset);
    std::memcpy(slot->mName, h.mName, sizeof(slot->mName));
    slot->mCount = h.mCount;
    slot->mStringData = strings;
    slot->mEntries = entries;
    slot->mChunk = chunk;
    ++sLoadedCount;
    sError.clear();
    SetupFormats();
    return true;
}

// Finds the slot by the category name in the chunk's header. Returns false when no loaded slot has
// that name.
bool LocalizerManager::UnloadLanguage(bChunk* chunk) {
    if (!chunk || chunk->GetID() != LocFormat::kStringChunkId) return false;
    // Makes sure the name can be read before it is compared.
    if (chunk->GetSize() < sizeof(LocFormat::StringChunkHeader)) return false;
    const char* name = reinterpret_cast<const char*>(chunk->GetData()) + offsetof(LocFormat::StringChunkHeader, mName);
    for (int i = 0; i < sMaxCategories; ++i) {
        Category& c = sCategories[i];
        // The name may fill its 16 bytes without a zero, hence the bounded compare.
        if (!c.mEntries || std::strncmp(c.mName, name, LocFormat::kCategoryNameBytes) != 0) continue;
        // The offsets go back so that the same bytes may be loaded again.
        auto* stored = reinterpret_cast<LocFormat::StoredEntry*>(c.mEntries);
        // Reverses the conversion in LoadLanguage by subtracting the start of the string data. It
        // must run before the slot is cleared, which drops both pointers.
        for (uint32_t e = 0; e < c.mCount; ++e)
            stored[e].mStringOffset = static_cast<uint32_t>(c.mEntries[e].mString.Get() - c.mStringData);
        c = Category{};
        --sLoadedCount;
        SetupFormats();
        return true;
    }
    return false;
}

// The table is used where it lies. A new table replaces the current one directly, while a refused
// chunk leaves the current one in force.
bool LocalizerManager::LoadHistogram(bChunk* chunk) {
    if (!chunk || chunk->GetID() != LocFormat::kHistogramChunkId) return Refuse(sError, "not a character-table chunk");
    const uint32_t size = chunk->GetSize();
    const unsigned char* payload = chunk->GetData();
    if (size < LocFormat::kHistogramHeaderBytes) return Refuse(sError, "character table shorter than its count");
    uint32_t count;
    std::memcpy(&count, payload, 4);
    // The same overflow-free test as for string entries: a payload of 516 bytes has room for (516
    // - 4) / 2 = 256 values.
    if ((size - 4) / 2 < count) return Refuse(sError, "character table runs past its end");
    if (reinterpret_cast<uintptr_t>(payload + 4) % alignof(uint16_t) != 0)
        return Refuse(sError, "character table is not aligned");
    sTable = reinterpret_cast<const uint16_t*>(payload + 4);
    sTableCount = count;
    sTableChunk = chunk;
    sError.clear();
    return true;
}

bool LocalizerManager::UnloadHistogram(bChunk* chunk) {
    if (!chunk || chunk->GetID() != LocFormat::kHistogramChunkId) return false;
    // Another table has taken over, or none is loaded: there is nothing to undo, and the current
    // table must stay.
    if (sTableChunk != chunk) return true;
    sTable = nullptr;
    sTableCount = 0;
    sTableChunk = nullptr;
    return true;
}

const Category* LocalizerManager::GetCategory(int slot) {
    return slot >= 0 && slot < sMaxCategories ? &sCategories[slot] : nullptr;
}

// Binary search that relies on the order LoadLanguage checked. With hashes 10, 20, 30, 40, 50, a
// search for 50 tries 30, then 40, which narrows the range to the last two entries, and these are
// compared directly.
const char* LocalizerManager::SearchForString(uint32_t hash, const Category& c) {
    if (!c.mEntries || c.mCount == 0) return nullptr;
    uint32_t lo = 0, hi = c.mCount - 1;
    for (;;) {
        const uint32_t mid = lo + (hi - lo) / 2;
        // Walking back no further than lo is enough: lo is either 0 or an entry whose hash was
        // smaller than the wanted one.
        if (c.mEntries[mid].mHash == hash) {
            // The lowest of equal hashes, as a search over the sorted table finds first.
            uint32_t first = mid;
            while (first > lo && c.mEntries[first - 1].mHash == hash) --first;
            return c.mEntries[first].mString.Get();
        }
        // With two entries or fewer mid equals lo, and lo = mid would loop forever, so the search
        // ends here. Testing lo first keeps the lowest of equal hashes.
        if (hi - lo <= 1) {
            if (c.mEntries[lo].mHash == hash) return c.mEntries[lo].mString.Get();
            if (c.mEntries[hi].mHash == hash) return c.mEntries[hi].mString.Get();
            return nullptr;
        }
        if (hash < c.mEntries[mid].mHash) hi = mid;
        else lo = mid;
    }
}

const char* LocalizerManager::SearchForString(uint32_t hash) {
    // When two tables hold the same hash, the lower slot's string is returned.
    for (int i = 0; i < sMaxCategories; ++i)
        if (const char* s = SearchForString(hash, sCategories[i])) return s;
    return nullptr;
}

// Null remains possible with useDefault, when no default hash is set or its string isn't loaded
// either.
const char* LocalizerManager::GetPackedString(uint32_t hash, bool useDefault) {
    const char* s = SearchForString(hash);
    if (!s && useDefault && sDefaultStringHash) s = SearchForString(sDefaultStringHash);
    return s;
}

bool LocalizerManager::GetPackedString(char* buffer, int size, uint32_t hash, bool useDefault) {
    if (size <= 0) return false;
    const char* s = GetPackedString(hash, useDefault);
    if (!s) {
        buffer[0] = 0;
        return false;
    }
    std::strncpy(buffer, s, static_cast<size_t>(size - 1));
    // strncpy leaves out the zero when the string fills the room it is given.
    buffer[size - 1] = 0;
    return true;
}

// The size counts characters including the end. A character that can't be converted becomes an
// underscore and the rest of the text is still converted, but the result is false.
bool LocalizerManager::PackedToUCS2(char16_t* buffer, int size, const char* packed) {
    if (size <= 0) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(packed);
    bool ok = true;
    int n = 0;
    // With no table the bytes widen as signed bytes.
    for (; n < size - 1 && *p; ++n) {
        unsigned b = *p++;
        char16_t c;
        // For example 0xE9 widens to 0xFFE9; UCS2ToPacked folds that range back.
        if (!sTable) c = static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(b)));
        else if (b < 0x80) c = static_cast<char16_t>(b);
        else {
            // A byte beyond a short table reads as 0 and so stands for itself.
            const unsigned t = b < sTableCount ? sTable[b] : 0;
            if (t >= 128) c = static_cast<char16_t>(t);
            else if (t == 0) c = static_cast<char16_t>(b);
            else {
                // After a lead byte at the end of the text this is the terminating zero; it is
                // below 0x80 and not consumed, so the loop still stops there.
                const unsigned trail = *p;
                if (trail < 0x80) c = 0; // not a trail byte: it is read again as a character
                else {
                    ++p;
                    // Page 2 with trail byte 0x85 (133) gives 2 * 128 + 133 - 128 = 261.
                    const unsigned index = t * 128 + trail - 128;
                    c = index < sTableCount ? static_cast<char16_t>(sTable[index]) : 0;
                }
            }
        }
        if (c == 0) {
            c = u'_';
            ok = false;
        }
        buffer[n] = c;
    }
    buffer[n] = 0;
    if (!ok) bReleasePrintf("Localizer:  PackedToUSC2() unable to unpack %s\n", packed);
    return ok;
}

// The reverse of PackedToUCS2 through the same table. A character that can't be packed is left
// out, the rest goes on, and the result is false.
bool LocalizerManager::UCS2ToPacked(char* buffer, int size, const char16_t* text) {
    if (size <= 0) return false;
    bool ok = true;
    int n = 0;
    for (; n < size - 1 && *text; ++text) {
        unsigned c = *text;
        // Brings sign-widened bytes back: 0xFFE9 becomes 0xE9.
        if (c >= 0xFF80) c -= 0xFF00;
        if (c < 128) {
            buffer[n++] = static_cast<char>(c);
            continue;
        }
        int index = -1;
        // Starts at 128, so a one-byte form is preferred to a two-byte one. Page numbers stored
        // there are below 128 and can't be mistaken for the character, which is at least 128 here.
        for (uint32_t i = 128; sTable && i < sTableCount && index < 0; ++i)
            if (sTable[i] == c) index = static_cast<int>(i);
        if (index < 0) {
            ok = false;
            continue;
        }
        if (index < 256) {
            buffer[n++] = static_cast<char>(index);
            continue;
        }
        // Looks for the byte whose table value is the page. Index 261 needs page 261 / 128 = 2,
        // and its trail byte is 261 % 128 + 128 = 133.
        int lead = -1;
        for (uint32_t a = 128; a < 256 && a < sTableCount && lead < 0; ++a)
            if (sTable[a] == static_cast<unsigned>(index / 128)) lead = static_cast<int>(a);
        // Both bytes must fit before the end, so a lead byte is not written without its trail.
        // With size 4 and n at 2, 2 + 2 exceeds 3 and the character is left out.
        if (lead < 0 || n + 2 > size - 1) {
            ok = false;
            continue;
        }
        buffer[n++] = static_cast<char>(lead);
        buffer[n++] = static_cast<char>(index % 128 + 128);
    }
    buffer[n] = 0;
    if (!ok) bReleasePrintf("Localizer:  USC2ToPacked() unable to pack a text\n");
    return ok;
}

} // namespace Localizer
} // namespace Uq
