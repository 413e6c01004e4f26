// The font chunk's layout: two 256-byte names, then the font data (a header,
// a glyph table sorted by character code, kerning). Shared by the runtime
// reader, the tools/font writer and the fuzz target. Little-endian in the
// file; header-only so that build-time generators can use it.
#pragma once
#include <cstdint>

namespace FontFormat {
constexpr uint32_t kChunkId = 0x00030201;
constexpr uint32_t kNameBytes = 256;
constexpr uint32_t kTextureNameOffset = 256; // from the payload's start
constexpr uint32_t kFontDataOffset = 512;
constexpr uint32_t kHeaderBytes = 40;
// Header fields, from the font data's start.
constexpr uint32_t kGlyphCountAt = 10, kFlagsAt = 12, kGlyphTableAt = 20, kKerningAt = 24, kLineHeightAt = 36;
constexpr uint32_t kWideGlyphs = 0x00040000; // 16-byte glyph records with per-glyph kerning lists
constexpr uint32_t kWideRecord = 16, kNarrowRecord = 12;
// Glyph record fields.
constexpr uint32_t kCodeAt = 0, kWidthAt = 2, kHeightAt = 3, kTexXAt = 4, kTexYAt = 6, kXOffsetAt = 9, kYOffsetAt = 10,
                   kKernCountAt = 11, kKernIndexAt = 12, kAdvanceAt = 14;
} // namespace FontFormat
