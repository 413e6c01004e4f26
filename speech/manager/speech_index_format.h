// The speech index file: bank groups, then index entries sorted by key, each
// naming a piece of the file (a bank header) and, for a bank, its place in
// the speech stream file. 32-bit big-endian words. The game speech module,
// the sample disc's writer and the fuzz target share this file.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace SpeechIndex {

inline constexpr u32 kMaxGroups = 20;
inline constexpr u32 kGroupCountsOffset = 4;
inline constexpr u32 kEntryCountOffset = 84; // after the room for 20 group counts
inline constexpr u32 kEntriesOffset = 88;
inline constexpr u32 kEntryBytes = 16;
// A bank's header has the key (1 << 24) + bank number.
inline constexpr u32 kBankHeaderType = 1;
constexpr u32 BankKey(u32 type, u32 number) { return (type << 24) + number; }
// More banks than this are refused: the bank table is made for every one.
inline constexpr u32 kMaxBanks = 4096;

struct Entry {
    u32 mKey;
    u32 mSize;   // 0: the entry is empty
    u32 mOffset; // of the data, from the start of the index file
    u32 mExtra;  // a bank: its byte offset in the speech stream file
};

inline u32 ReadBe32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

inline u32 GroupCount(const u8* file) { return ReadBe32(file); }
inline u32 BanksInGroup(const u8* file, u32 group) { return ReadBe32(file + kGroupCountsOffset + 4 * group); }
inline u32 EntryCount(const u8* file) { return ReadBe32(file + kEntryCountOffset); }
inline Entry EntryAt(const u8* file, u32 i) {
    const u8* p = file + kEntriesOffset + kEntryBytes * i;
    return {ReadBe32(p), ReadBe32(p + 4), ReadBe32(p + 8), ReadBe32(p + 12)};
}

// The first fault of an index file image: null when it is sound, else what
// is wrong, with the byte offset of the word at fault. Checked: room for the
// fixed part, at most 20 groups, at most kMaxBanks banks, N entries within
// the file, keys ascending, each entry's data within the file.
inline const char* Check(const u8* file, size_t size, size_t* faultOffset) {
    auto fault = [&](size_t at, const char* what) {
        if (faultOffset) *faultOffset = at;
        return what;
    };
    if (file == nullptr || size < kEntriesOffset) return fault(0, "shorter than the index's fixed part");
    const u32 groups = GroupCount(file);
    if (groups > kMaxGroups) return fault(0, "more than 20 bank groups");
    u64 banks = 0;
    for (u32 g = 0; g < groups; ++g) banks += BanksInGroup(file, g);
    if (banks > kMaxBanks) return fault(kGroupCountsOffset, "more banks than the bank table holds");
    const u32 n = EntryCount(file);
    if (u64(n) * kEntryBytes > size - kEntriesOffset) return fault(kEntryCountOffset, "more entries than the file holds");
    for (u32 i = 0; i < n; ++i) {
        const size_t at = kEntriesOffset + size_t(kEntryBytes) * i;
        const Entry e = EntryAt(file, i);
        if (i > 0 && e.mKey <= EntryAt(file, i - 1).mKey) return fault(at, "entry keys out of order");
        if (e.mSize != 0 && u64(e.mOffset) + e.mSize > size) return fault(at + 8, "an entry's data runs past the end of the file");
    }
    return nullptr;
}

} // namespace SpeechIndex
