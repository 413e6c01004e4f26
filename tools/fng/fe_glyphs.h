// Our own drawings of the remote's and nunchuk's buttons for the front end's
// button glyphs: one RGBA image for each glyph texture name the glyph lookup
// uses, and a language's own drawing where a key's label is translated.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct GlyphImage {
    std::string mName;          // the texture name (bStringHash key)
    int mWidth = 0, mHeight = 0;
    std::vector<uint8_t> mRGBA; // rows top first
};

inline constexpr int kGlyphImageSize = 32;
// The 25 distinct glyph names (R3 serves two glyph indices), then the
// per-language drawings ("PC_KEY_SPC_GERMAN", "PC_KEY_SPC_FRENCH").
std::vector<GlyphImage> SampleButtonGlyphs();

} // namespace kltools
