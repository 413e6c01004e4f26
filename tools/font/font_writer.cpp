// Font chunks from glyph tables.
#include "tools/font/font_writer.h"

#include "fe/engine/font_format.h"
#include "tools/common/byte_writer.h"

#include <algorithm>

namespace kltools {

// Lays out a font payload as two fixed-length names, a header, the glyph records in code order, a
// word, and the kerning pairs. The header's offsets count from the end of the names, not from the
// start of the payload. It sorts a copy, so the caller's table keeps its order.
std::vector<uint8_t> FontChunkPayload(const FontDesc& font) {
    std::vector<FontGlyphDesc> glyphs = font.mGlyphs;
    std::sort(glyphs.begin(), glyphs.end(), [](const FontGlyphDesc& a, const FontGlyphDesc& b) { return a.mCode < b.mCode; });
    ByteWriter w;
    w.FixedString(font.mName, FontFormat::kNameBytes);
    w.FixedString(font.mTextureName, FontFormat::kNameBytes);
    const size_t data = w.Size();
    const uint32_t record = font.mWide ? FontFormat::kWideRecord : FontFormat::kNarrowRecord;
    const uint32_t table = FontFormat::kHeaderBytes;
    // The kerning follows the records directly: three wide glyphs of 16 bytes put it 48 bytes
    // after the table's start.
    const uint32_t kerning = table + record * uint32_t(glyphs.size());
    w.Fill(0, FontFormat::kHeaderBytes);
    w.Patch16(data + FontFormat::kGlyphCountAt, uint16_t(glyphs.size()));
    w.Patch32(data + FontFormat::kFlagsAt, font.mWide ? FontFormat::kWideGlyphs : 0);
    w.Patch32(data + FontFormat::kGlyphTableAt, table);
    w.Patch32(data + FontFormat::kKerningAt, kerning);
    w.Patch32(data + FontFormat::kLineHeightAt, uint32_t(font.mLineHeight));
    uint32_t pairs = 0;
    for (const FontGlyphDesc& g : glyphs) {
        w.U16(g.mCode);
        w.U8(g.mWidth);
        w.U8(g.mHeight);
        w.U16(g.mX);
        w.U16(g.mY);
        w.U8(0);
        w.S8(g.mXOffset);
        w.S8(g.mYOffset);
        w.U8(uint8_t(g.mKerning.size()));
        if (font.mWide) {
            // The index of this glyph's first pair in the shared run: lists of 0, 2 and 1 pairs
            // start at 0, 0 and 2.
            w.U16(uint16_t(pairs));
            w.S16(g.mAdvance);
        }
        pairs += uint32_t(g.mKerning.size());
    }
    // The wide form's pairs start 4 bytes in; the narrow form's table counts them there.
    w.U32(font.mWide ? 0 : pairs);
    // Must walk the glyphs in the same order as the records above, or the first-pair indices point
    // at other glyphs' pairs.
    for (const FontGlyphDesc& g : glyphs)
        for (const auto& [previous, adjust] : g.mKerning) {
            w.U16(previous);
            w.S8(adjust);
            // A narrow record has no first-pair index, so the pair itself carries the code of its
            // right-hand glyph.
            w.U8(font.mWide ? 0 : uint8_t(g.mCode));
        }
    return w.Take();
}

void WriteFontChunk(ChunkWriter& w, const FontDesc& font) {
    w.AlignNextPayload(4);
    w.Chunk(FontFormat::kChunkId, FontChunkPayload(font));
}

std::u16string FontCharacters(const std::u16string& text) {
    std::u16string out;
    for (char16_t c = 32; c < 127; ++c) out += c;
    for (char16_t c = 0xA1; c <= 0xFF; ++c) out += c;
    out += u"\u2122\u0153\u0152\u2026\u20AC";
    // Only characters not yet in the set are added, so a repeated character gives one glyph.
    for (char16_t c : text)
        if (c >= 32 && c != u'^' && out.find(c) == std::u16string::npos) out += c;
    return out;
}

} // namespace kltools
