// TrueType faces rasterised with FreeType into a glyph table and its page.
#include "tools/font/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace kltools {

namespace {

// Turns a TrueType face into a glyph table and an RGBA page. RasteriseFont renders the characters
// into separate bitmaps, sorts them, gives each a place, and only then sizes and fills the page,
// because the height is known once the last glyph is placed. The bitmaps and their places are
// parallel lists, so neither may be reordered alone. Library owns the FreeType handles and
// releases the face before the library on every return path.
struct Library {
    FT_Library mLib = nullptr;
    FT_Face mFace = nullptr;
    ~Library() {
        if (mFace) FT_Done_Face(mFace);
        if (mLib) FT_Done_FreeType(mLib);
    }
};

// A glyph copied out of FreeType's slot, which the next load overwrites. The coverage is packed,
// mWidth bytes a row, with no padding.
struct Bitmap {
    char16_t mCode;
    int mWidth, mHeight, mLeft, mTop, mAdvance;
    std::vector<uint8_t> mCoverage;
};

} // namespace

std::string DejaVuSansPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
std::string DejaVuSansBoldPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

bool RasteriseFont(const std::string& facePath, int pixelSize, const std::u16string& characters, int pageWidth,
                   RasterFont& out, std::string& error) {
    Library ft;
    if (FT_Init_FreeType(&ft.mLib) != 0) {
        error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(ft.mLib, facePath.c_str(), 0, &ft.mFace) != 0) {
        error = facePath + ": not a face FreeType can open (is fonts-dejavu-core installed?)";
        return false;
    }
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(ft.mFace, 0, FT_UInt(pixelSize)) != 0) {
        error = facePath + ": no size " + std::to_string(pixelSize);
        return false;
    }
    // FreeType's metrics are 26.6 fixed point, so the shift gives whole pixels: 1216 becomes 19.
    const int ascender = int(ft.mFace->size->metrics.ascender >> 6);
    std::vector<Bitmap> bitmaps;
    for (char16_t c : characters) {
        const FT_UInt index = FT_Get_Char_Index(ft.mFace, c);
        // Index 0 is the face's missing-glyph box; such a character is left out rather than drawn
        // as a box.
        if (index == 0 || FT_Load_Glyph(ft.mFace, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        const FT_GlyphSlot slot = ft.mFace->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // The table stores width and height in one byte each, so a larger glyph is left out.
        if (bm.width > 255 || bm.rows > 255) continue;
        Bitmap b{c, int(bm.width), int(bm.rows), slot->bitmap_left, slot->bitmap_top, int(slot->advance.x >> 6), {}};
        b.mCoverage.resize(size_t(b.mWidth * b.mHeight));
        // The source steps by pitch, which may be wider than the glyph, while the copy steps by
        // width.
        for (int y = 0; y < b.mHeight; ++y)
            for (int x = 0; x < b.mWidth; ++x) b.mCoverage[size_t(y * b.mWidth + x)] = bm.buffer[y * bm.pitch + x];
        bitmaps.push_back(std::move(b));
    }
    std::sort(bitmaps.begin(), bitmaps.end(), [](const Bitmap& a, const Bitmap& b) { return a.mCode < b.mCode; });
    // Rows of glyphs, a texel apart so that filtering never picks up a neighbour.
    int x = 1, y = 1, row = 0;
    std::vector<std::pair<int, int>> places;
    for (const Bitmap& b : bitmaps) {
        // One empty texel on either side: a page 256 wide takes glyphs up to 254.
        if (b.mWidth + 2 > pageWidth) {
            error = facePath + ": a glyph is wider than the page";
            return false;
        }
        // With a 256 page and x at 240, a glyph 16 wide would need 257, so it starts a new row
        // below the tallest glyph of this one.
        if (x + b.mWidth + 1 > pageWidth) {
            x = 1;
            y += row + 1;
            row = 0;
        }
        places.emplace_back(x, y);
        x += b.mWidth + 1;
        row = std::max(row, b.mHeight);
    }
    // Doubles until the last row and its border fit: y 61 with a row of 20 needs 82, giving 128.
    int height = 2;
    while (height < y + row + 1) height *= 2;
    out = RasterFont{};
    out.mPageWidth = pageWidth;
    out.mPageHeight = height;
    out.mPage.assign(size_t(pageWidth * height) * 4, 0);
    // Empty texels are white with zero alpha, so filtering at a glyph's edge changes only its
    // alpha and does not darken it.
    for (size_t i = 0; i < out.mPage.size(); i += 4) out.mPage[i] = out.mPage[i + 1] = out.mPage[i + 2] = 255;
    out.mFont.mLineHeight = int32_t(ft.mFace->size->metrics.height >> 6);
    const bool kerning = FT_HAS_KERNING(ft.mFace);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& b = bitmaps[i];
        const auto [px, py] = places[i];
        for (int row2 = 0; row2 < b.mHeight; ++row2)
            for (int col = 0; col < b.mWidth; ++col)
                out.mPage[size_t((py + row2) * pageWidth + px + col) * 4 + 3] = b.mCoverage[size_t(row2 * b.mWidth + col)];
        FontGlyphDesc g;
        g.mCode = b.mCode;
        g.mWidth = uint8_t(b.mWidth);
        g.mHeight = uint8_t(b.mHeight);
        g.mX = uint16_t(px);
        g.mY = uint16_t(py);
        g.mXOffset = int8_t(std::clamp(b.mLeft, -128, 127));
        // FreeType measures the top upwards from the baseline, the table downwards from the
        // ascender: ascender 19 and top 14 give 5.
        g.mYOffset = int8_t(std::clamp(ascender - b.mTop, -128, 127));
        g.mAdvance = int16_t(b.mAdvance);
        if (kerning) {
            const FT_UInt right = FT_Get_Char_Index(ft.mFace, b.mCode);
            // The right-hand glyph holds the list, so each glyph is tried against every possible
            // left neighbour, itself included.
            for (const Bitmap& previous : bitmaps) {
                FT_Vector k{};
                if (FT_Get_Kerning(ft.mFace, FT_Get_Char_Index(ft.mFace, previous.mCode), right, FT_KERNING_DEFAULT, &k) != 0) continue;
                const long adjust = k.x >> 6;
                // The chunk writes the number of pairs as one byte, so a list stops at 255.
                if (adjust != 0 && g.mKerning.size() < 255)
                    g.mKerning.emplace_back(uint16_t(previous.mCode), int8_t(std::clamp(adjust, -128L, 127L)));
            }
        }
        out.mFont.mGlyphs.push_back(std::move(g));
    }
    return true;
}

} // namespace kltools

namespace kltools {
bool SampleDiscFont(bool title, RasterFont& out, std::string& error) {
    const char* name = title ? "FONT_ZQF_TITLE" : "FONT_ZQF_BODY";
    if (!RasteriseFont(title ? DejaVuSansBoldPath() : DejaVuSansPath(), title ? 24 : 18, FontCharacters(u""), 256, out, error))
        return false;
    out.mFont.mName = out.mFont.mTextureName = name;
    return true;
}
} // namespace kltools
