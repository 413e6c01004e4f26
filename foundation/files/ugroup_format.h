// Stored layout of tagged data groups: 16-byte group and data records, the
// chunk header that precedes a tree stored in a chunk, and the flag bits.
// Header-only, shared by the runtime and the tools/ tree writer.
#pragma once
#include <cstdint>

namespace UGroupFormat {
constexpr uint32_t kRecordSize = 16;
// Group word 1.
constexpr uint32_t kGroupCountMask = 0x07FFFFFFu;
constexpr uint32_t kGroupsSorted = 1u << 27;
constexpr uint32_t kDataSorted = 1u << 28;
constexpr uint32_t kChangeable = 1u << 29;
// Group and data word 1.
constexpr uint32_t kLocationIsOffset = 1u << 30; // groups: signed 16-byte units; data: signed bytes
constexpr uint32_t kIndexedTag = 1u << 31;
// Chunk header flags.
constexpr uint32_t kHeaderResolved = 1u;
constexpr uint32_t kHeaderSize = 16;

constexpr uint32_t Tag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}
static_assert(Tag("Sect") == 0x53656374u);
constexpr uint32_t IndexedTag(const char (&s)[3], uint32_t index) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | (index & 0xFFFFu);
}
constexpr uint32_t TypeTagOf(uint32_t tag, bool indexed) { return indexed ? (tag & 0xFFFF0000u) | 0x2020u : tag; }
constexpr uint32_t kTagSect = Tag("Sect");
constexpr uint32_t kTypeCollisionInstance = 0x63692020u; // "ci  "
} // namespace UGroupFormat
