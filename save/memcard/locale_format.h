// The layout of the memory-card library's message file ("LOCALE_*.loc"):
// little-endian throughout. A header with the id table's offset, the flags
// and one offset per language block; each block a count and one offset per
// string (UTF-16, zero-terminated, from the block's start); the id table a
// count and 4-byte entries (text id, string index) sorted by text id. The
// reader (locale_file.cpp) and the writer (tools/memcard) share it.
#pragma once
#include "platform/os_types.h"

namespace Uq::Core {

constexpr u32 MakeId32(char a, char b, char c, char d) {
    return u32(u8(a)) << 24 | u32(u8(b)) << 16 | u32(u8(c)) << 8 | u32(u8(d));
}
// The header's first word, which no reader checks.
constexpr u32 LOCALE_HEADERCHUNKID = 0x4C4F4348u;
static_assert(MakeId32('L', 'O', 'C', 'H') == LOCALE_HEADERCHUNKID);

struct LocaleFormat {
    static constexpr u32 kHeaderWordAt = 0;
    static constexpr u32 kIdTableAt = 4;       // u32: the id table's offset from the file's start
    static constexpr u32 kFlagsAt = 8;         // u32
    static constexpr u32 kLanguageCountAt = 12; // u16
    static constexpr u32 kLanguagesAt = 16;    // u32 per language: its block's offset
    static constexpr u32 kFlagIdTable = 0x1;   // text ids go through the id table

    static constexpr u32 kBlockCountAt = 12;   // u32: strings in the block
    static constexpr u32 kBlockOffsetsAt = 16; // u32 per string, from the block's start

    static constexpr u32 kTableCountAt = 8;    // u32: entries
    static constexpr u32 kTableEntriesAt = 16;
    static constexpr u32 kEntrySize = 4;       // u16 text id, u16 string index
};

} // namespace Uq::Core
