// Builds font chunks (0x00030201) for tests and the sample disc, over the
// runtime's font layout (fe/engine/font_format.h), and rasterises TrueType
// faces (DejaVu from the system's fonts) with FreeType into a glyph table
// and its texture page. No glyph data is kept in the tree: the disc's fonts
// are drawn afresh at every build.
#pragma once
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kltools {

struct FontGlyphDesc {
    uint16_t mCode = 0;
    uint8_t mWidth = 0, mHeight = 0;
    uint16_t mX = 0, mY = 0; // the glyph's place on the page
    int8_t mXOffset = 0, mYOffset = 0;
    int16_t mAdvance = 0;
    std::vector<std::pair<uint16_t, int8_t>> mKerning; // (previous character, adjustment)
};

struct FontDesc {
    std::string mName = "FONT_TEST";
    std::string mTextureName = "FONT_TEST";
    int32_t mLineHeight = 16;
    bool mWide = true; // 16-byte records with per-glyph kerning lists; else 12-byte and one shared table
    std::vector<FontGlyphDesc> mGlyphs; // sorted by code when written
};

// The chunk's payload: names, header, glyph table, kerning.
std::vector<uint8_t> FontChunkPayload(const FontDesc& font);
void WriteFontChunk(ChunkWriter& w, const FontDesc& font);

// A rasterised face: the glyph table and its page, white texels whose alpha
// is the glyph's coverage (rows top first, RGBA8).
struct RasterFont {
    FontDesc mFont;
    int mPageWidth = 0, mPageHeight = 0;
    std::vector<uint8_t> mPage;
};

// The face at the path at pixelSize, the characters given (those the face
// lacks are left out), laid out on a page of pageWidth (a power of two; the
// height is the smallest power of two that holds them), with the face's own
// kerning between them. False with the fault in error.
bool RasteriseFont(const std::string& facePath, int pixelSize, const std::u16string& characters, int pageWidth,
                   RasterFont& out, std::string& error);

// The sample disc's faces.
std::string DejaVuSansPath();
std::string DejaVuSansBoldPath();
// Printable ASCII, the Latin-1 letters and signs, and the characters the
// front end converts to (trade mark sign, small ligature oe), plus any of text.
std::u16string FontCharacters(const std::u16string& text);

} // namespace kltools

namespace kltools {
// The sample disc's fonts: FONT_ZQF_BODY (DejaVu Sans, the global bundle) and
// FONT_ZQF_TITLE (DejaVu Sans Bold, the first front-end bundle), each with a
// page of the same upper-case name for the language texture pack.
bool SampleDiscFont(bool title, RasterFont& out, std::string& error);
} // namespace kltools
