// The language data formats: the string-table chunk and the character-table
// (histogram) chunk. Shared by the runtime reader, the tools/loc writer, the
// tests and the fuzz targets. Little-endian in the file; header-only so that
// build-time generators can use it.
#pragma once
#include <cstdint>

namespace LocFormat {

constexpr uint32_t kStringChunkId = 0x00039000;
constexpr uint32_t kHistogramChunkId = 0x00039001;
constexpr int kCategoryNameBytes = 16;

// Payload of a string chunk; offsets count from the payload's start.
struct StringChunkHeader {
    uint32_t mCount;
    uint32_t mEntryOffset;  // n entries, sorted by hash ascending (unsigned)
    uint32_t mStringOffset; // packed strings, each zero-terminated
    char mName[kCategoryNameBytes]; // not necessarily zero-terminated
};
static_assert(sizeof(StringChunkHeader) == 28);

// One entry as stored: the offset of its string within the string data. The
// loader turns the offset into a 32-bit address in place.
struct StoredEntry {
    uint32_t mHash;
    uint32_t mStringOffset;
};
static_assert(sizeof(StoredEntry) == 8);

// Histogram payload: u32 count m, then u16 table[m]. Index 128-255 belongs to
// the byte of that value (>= 128 the character; 1-127 a lead byte and its
// page; 0 the byte stands for itself); index 256 up: page * 128 + trail - 128.
constexpr uint32_t kHistogramHeaderBytes = 4;

// The string identifier hash: case-sensitive, h = h * 33 + byte from ~0.
constexpr uint32_t StringHash(const char* s) {
    uint32_t h = 0xFFFFFFFFu;
    for (; *s; ++s) h = h * 33u + static_cast<unsigned char>(*s);
    return h;
}

// The font textures of each language part in the language texture pack
// (0 global, 1 in game, 2 front end), zero-ended lists of 8 name hashes.
constexpr const char* kLanguageTexturesFile = "LANGUAGES\\LANGUAGETEXTURES.BIN";
constexpr uint32_t kGlobalFontTexture2 = 0x2AB5F1C2, kInGameFontTexture = 0xEA23AE36,
                   kFrontEndFontTexture2 = 0x94C02EF1;
constexpr uint32_t kFontTextures[3][8] = {
    {StringHash("FONT_ZQF_BODY"), kGlobalFontTexture2},
    {kInGameFontTexture},
    {StringHash("FONT_ZQF_TITLE"), kFrontEndFontTexture2},
};

} // namespace LocFormat
