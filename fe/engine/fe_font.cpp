// Fonts from their chunks: checking, the list, measuring and glyph quads.
#include "fe/engine/fe_font.h"

#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fe_types.h"
#include "fe/engine/fe_render_object.h"
#include "fe/engine/localize.h"
#include "fe/engine/localizer.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "render/engine/screen_quad.h"

#include <cstdio>
#include <cstring>

namespace {

// Bounds the indexes the FEngFont constructor passes to GetLanguageName.
constexpr int kLanguages = 23;
// Limits the line height a font may declare and, in both directions, the leading, so that a line
// step stays within 8192 either way.
constexpr s32 kMaxLineHeight = 4096;
constexpr ExtraFontData kExtraFontDataTable[4] = {
    {0xDCA5485A, 18.0f, 2.0f}, {0x833A8678, 22.0f, 2.0f}, {0xF88A75F9, 18.0f, 1.0f}, {0x71C777D7, 23.0f, 1.0f}};
// FindFont answers a request for the first hash with a font of the second, but only when no font
// of the first is loaded.
constexpr u32 kReplacedFont = 0x9583AA1A, kReplacementFont = 0x5B9D88B9;

// Never destroyed: fonts outlive nothing that runs after exit.
FEMinList& Fonts() {
    static FEMinList* sFonts = new FEMinList();
    return *sFonts;
}
// Written only when a font is refused; a later successful load does not clear it.
std::string sLastFault;

// Values are put together byte by byte, low byte first, so they may lie at any address and read
// the same on every host.
u16 Read16(const u8* p) { return u16(p[0] | p[1] << 8); }
u32 Read32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

bool IsBreak(char16_t c) { return c == u'\n' || c == u'^'; }

// Corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) with the coordinates in the same order.
void WriteGlyphQuad(ePoly& quad, float x0, float y0, float x1, float y1, float z, float u0, float v0, float u1, float v1,
                    const u32 colours[4]) {
    const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) {
        quad.mCorners[i][0] = xy[i][0];
        quad.mCorners[i][1] = xy[i][1];
        quad.mCorners[i][2] = z;
        quad.mUV[i][0] = uv[i][0];
        quad.mUV[i][1] = uv[i][1];
        quad.mColours[i] = colours[i];
    }
    quad.mFlags = 1;
}

// A package's leading is data: kept to what a page of text can use.
int ClampLeading(float leading) { return leading < -kMaxLineHeight ? -kMaxLineHeight : leading > kMaxLineHeight ? kMaxLineHeight : int(leading); }

// Returns the index of the first zero byte, or n if there is none, so a result equal to n means
// the text is not terminated.
size_t TerminatedWithin(const u8* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] == 0) return i;
    return n;
}

} // namespace

// --- the font data ---------------------------------------------------------

namespace ToviFontOld {

// A word that does not fit wholly inside the data reads as 0: with 10 bytes, offset 8 would need
// 12 and gives 0. This lets the header getters run on short data.
u32 Font::Word(u32 at) const { return at + 4 <= mSize ? Read32(mData + at) : 0; }
u16 Font::GetGlyphCount() const { return mSize >= FontFormat::kHeaderBytes ? Read16(mData + FontFormat::kGlyphCountAt) : 0; }
bool Font::IsWide() const { return (Word(FontFormat::kFlagsAt) & FontFormat::kWideGlyphs) != 0; }
// Signed, so that a damaged header shows up as a negative height that Check can refuse.
s32 Font::GetLineHeight() const { return s32(Word(FontFormat::kLineHeightAt)); }

// Returns an empty string for data that can be used, otherwise the fault. Record, GetGlyph and
// GetKern read without bounds tests of their own, so they rely on this having passed.
std::string Font::Check() const {
    if (mSize < FontFormat::kHeaderBytes) return "font data of " + std::to_string(mSize) + " bytes is shorter than its header";
    // Glyphs are at most 255 high: a line height far beyond that is a damaged header.
    if (GetLineHeight() < 0 || GetLineHeight() > kMaxLineHeight)
        return "line height " + std::to_string(GetLineHeight()) + " is out of range (0 to " + std::to_string(kMaxLineHeight) + ")";
    const u32 count = GetGlyphCount(), table = Word(FontFormat::kGlyphTableAt), kern = Word(FontFormat::kKerningAt);
    // Summed in 64 bits because a damaged offset could wrap: 0xFFFFFFF0 plus two 12-byte records
    // is 8 in 32 bits and would pass the test below.
    const u64 tableEnd = u64(table) + u64(count) * RecordSize();
    if (count > 0 && tableEnd > mSize) {
        char b[160];
        std::snprintf(b, sizeof b, "glyph table of %u records at 0x%X runs past the font data (%u bytes)", count, table, mSize);
        return b;
    }
    bool anyPairs = false;
    // Reading the records is possible only now that the whole table is known to fit. A font in
    // which no glyph has pairs is accepted whatever its kerning offset says.
    for (u32 i = 0; i < count; ++i) anyPairs |= Record(i).mNumKern > 0;
    if (!anyPairs) return {};
    if (IsWide()) {
        for (u32 i = 0; i < count; ++i) {
            const Glyph g = Record(i);
            if (g.mNumKern == 0) continue;
            // Each wide glyph has its own run of 4-byte pairs, counted from behind the table's
            // leading word. A table at 1000 with index 10 and 3 pairs ends at 1000 + 4 + 4 * 13 =
            // 1056.
            const u64 end = u64(kern) + 4 + 4ull * (u64(g.mKernIndex) + g.mNumKern);
            if (end > mSize) {
                char b[160];
                std::snprintf(b, sizeof b, "kerning pairs of glyph 0x%04X (index %u, %u pairs) run past the font data",
                              g.mCode, g.mKernIndex, g.mNumKern);
                return b;
            }
        }
    } else {
        // The narrow format has one table for all glyphs, led by its pair count. The count itself
        // must lie inside the data before it is read; a table at 1000 with 50 pairs then ends at
        // 1204.
        if (u64(kern) + 4 > mSize) return "kerning table header runs past the font data";
        const u64 pairs = Read32(mData + kern);
        if (u64(kern) + 4 + 4 * pairs > mSize) return "kerning table of " + std::to_string(pairs) + " pairs runs past the font data";
    }
    return {};
}

// The index is not tested here: callers keep it below GetGlyphCount.
Glyph Font::Record(u32 index) const {
    const u8* r = mData + Word(FontFormat::kGlyphTableAt) + index * RecordSize();
    Glyph g;
    g.mCode = Read16(r);
    g.mWidth = r[2];
    g.mHeight = r[3];
    g.mX = Read16(r + 4);
    g.mY = Read16(r + 6);
    // The offsets are signed bytes, so 0xFE means -2.
    g.mXOffset = s8(r[9]);
    g.mYOffset = s8(r[10]);
    g.mNumKern = r[11];
    if (IsWide()) {
        g.mKernIndex = Read16(r + 12);
        g.mAdvance = s16(Read16(r + 14));
    } else {
        g.mAdvance = g.mWidth; // the 12-byte record ends before any advance
    }
    return g;
}

// Tries the direct place first, for tables that run without gaps from code 32: 'A' (65) would be
// record 33. The record's own code decides whether the guess holds; if not, a binary search
// follows, which needs the records in rising code order. On false, out is left unchanged.
bool Font::GetGlyph(u16 code, Glyph& out) const {
    const u32 count = GetGlyphCount();
    if (count == 0) return false;
    if (code >= 32 && u32(code - 32) < count) {
        const Glyph g = Record(code - 32u);
        if (g.mCode == code) {
            out = g;
            return true;
        }
    }
    const int i = BSearch(code, mData + Word(FontFormat::kGlyphTableAt), int(count), int(RecordSize()));
    if (i < 0) return false;
    out = Record(u32(i));
    return true;
}

// Gives the adjustment between the previous character and this glyph, or 0 if no pair matches. The
// early return matters beyond speed: Check does not examine the kerning table of a font without
// pairs, so it must not be read for such a glyph.
int Font::GetKern(const Glyph& glyph, u16 previous) const {
    if (glyph.mNumKern == 0) return 0;
    const u32 kern = Word(FontFormat::kKerningAt);
    if (IsWide()) {
        const u8* p = mData + kern + 4 + 4u * glyph.mKernIndex;
        for (u32 i = 0; i < glyph.mNumKern; ++i, p += 4)
            if (Read16(p) == previous) return s8(p[2]);
        return 0;
    }
    const u32 pairs = Read32(mData + kern);
    const u8* p = mData + kern + 4;
    // A pair holds the previous code in two bytes, the signed amount, then the low byte of this
    // glyph's code. The bytes 41 00 FE 56 move a 'V' after an 'A' by -2.
    for (u32 i = 0; i < pairs; ++i, p += 4)
        if (Read16(p) == previous && p[3] == (glyph.mCode & 0xFF)) return s8(p[2]);
    return 0;
}

// Returns the record index, or -1 when the code is absent or count is 0. With codes 32, 65, 97 a
// search for 97 tries index 1, moves lo to 2 and finds it there.
int BSearch(u16 code, const u8* table, int count, int recordSize) {
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const u16 c = Read16(table + mid * recordSize);
        if (c == code) return mid;
        if (c < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

} // namespace ToviFontOld

// --- the font -------------------------------------------------------------

std::string FEngFont::Check(const bChunk* chunk) {
    // Checks in the order that later reads depend on: the id, then a size that covers both names
    // and the font header, then the terminators, then the font data. The font's name can be put
    // before a fault only because its terminator has been found by then.
    if (chunk->GetID() != FontFormat::kChunkId) return "not a font chunk";
    if (chunk->GetSize() < FontFormat::kFontDataOffset + FontFormat::kHeaderBytes)
        return "font chunk of " + std::to_string(chunk->GetSize()) + " bytes is shorter than its names and header";
    const u8* p = chunk->GetData();
    if (TerminatedWithin(p, FontFormat::kNameBytes) == FontFormat::kNameBytes) return "font name is not terminated";
    if (TerminatedWithin(p + FontFormat::kTextureNameOffset, FontFormat::kNameBytes) == FontFormat::kNameBytes)
        return "texture name is not terminated";
    const std::string fault = ToviFontOld::Font(p + FontFormat::kFontDataOffset, chunk->GetSize() - FontFormat::kFontDataOffset).Check();
    return fault.empty() ? fault : std::string(reinterpret_cast<const char*>(p)) + ": " + fault;
}

// Needs a chunk that Check has passed, since nothing is tested here. A language suffix is cut in
// the chunk's own bytes, and the chunk pointer is kept so that unloading can find this font again.
FEngFont::FEngFont(bChunk* chunk)
    : mChunk(chunk), mFont(chunk->GetData() + FontFormat::kFontDataOffset, chunk->GetSize() - FontFormat::kFontDataOffset) {
    char* name = reinterpret_cast<char*>(chunk->GetData());
    mName = name;
    mTextureName = name + FontFormat::kTextureNameOffset;
    // Taken before the cut below, because the extra font data is looked up by the full name.
    mFullNameHash = FEHashUpper(name);
    // A language suffix ("_ENGLISH") is cut, so the font answers by its plain name.
    for (size_t i = 1; name[i]; ++i) {
        // Looks at the text behind each underscore in turn. For FONT_BODY_ENGLISH, "BODY_ENGLISH"
        // is no language name but "ENGLISH" is, so the second underscore becomes the terminator
        // and FONT_BODY remains.
        if (name[i - 1] != '_') continue;
        bool cut = false;
        for (int l = 0; l < kLanguages && !cut; ++l) cut = FEStricmp(name + i, Localize::GetLanguageName(l)) == 0 &&
                                                            FEStricmp(Localize::GetLanguageName(l), name + i) == 0;
        if (cut) {
            name[i - 1] = '\0';
            break;
        }
    }
    // Hashed after the cut, so the language versions of one font share this hash and text objects
    // need not know the language.
    mNameHash = FEHashUpper(name);
    mEffectsFont = mNameHash == FEHashUpper("FONT_ZQF_FX");
    mTextureHash = FEHashUpper(mTextureName);
    mTexture.SetNameHash(mTextureHash, nullptr);
    mLineHeight = float(mFont.GetLineHeight());
    // Fonts without a row keep the members' default values.
    if (const ExtraFontData* extra = FindExtraFontData(mFullNameHash)) {
        mYOffset = extra->mYOffset;
        mLeadingScale = extra->mLeadingScale;
    }
}

FEngFont::~FEngFont() = default;

// Rows are matched by the uncut name, so one language version can have its own row while the
// others have none.
const ExtraFontData* FindExtraFontData(u32 fullNameHash) {
    for (const ExtraFontData& row : kExtraFontDataTable)
        if (row.mNameHash == fullNameHash) return &row;
    return nullptr;
}

// Codes from 0xFF80 up are taken as sign-extended bytes and cut back to 8 bits. 0xFF99 becomes
// 153, which Windows-1252 uses for the trade mark sign, and so 8482 in Unicode; 156 likewise
// becomes the oe ligature and 160, the no-break space, a plain space.
u16 FEngFont::ConvertCharacter(u16 code) {
    if (code >= 0xFF80) code &= 0xFF;
    switch (code) {
    case 153: return 8482;
    case 156: return 339;
    case 160: return 32;
    default: return code;
    }
}

// Line breaks, carriage returns and characters without a glyph take no width. A previous code of 0
// means the start of a line, where no kerning applies; otherwise an advance of 12 with a kern of
// -2 gives 10.
int FEngFont::GetCharacterWidth(u16 code, u16 previous) const {
    if (code == u'\n' || code == u'^' || code == 13) return 0;
    ToviFontOld::Glyph g;
    if (!mFont.GetGlyph(ConvertCharacter(code), g)) return 0;
    int w = g.mAdvance;
    if (previous) w += mFont.GetKern(g, ConvertCharacter(previous));
    return w;
}

// Measures up to the next space, break or end of text, so it is 0 when the text starts with a
// space. With kNoWordMeasure it is 0 as well, and BreaksAt then weighs only the space.
int FEngFont::GetNextWordWidth(const char16_t* text, u32 flags) const {
    if ((flags & kNoWordMeasure) || !text) return 0;
    int w = 0;
    u16 previous = 0;
    for (; *text && *text != u' ' && !IsBreak(*text); ++text) {
        w += GetCharacterWidth(*text, previous);
        previous = *text;
    }
    return w;
}

// When wrapping, a line that grows too wide is cut back to its width before the last space. With
// letters 15 wide, a space 10 and a limit of 100, "aaaa bbbb" reaches 115 at the third b and
// returns 60. Without an earlier space it returns the width including the character that went
// over.
int FEngFont::GetLineWidth(const char16_t* text, u32, int maxWidth, bool wrap) const {
    if (!text) return 0;
    int w = 0, lastSpace = 0;
    u16 previous = 0;
    for (; *text && !IsBreak(*text); ++text) {
        if (*text == u' ') lastSpace = w;
        w += GetCharacterWidth(*text, previous);
        previous = *text;
        if (maxWidth > 0 && wrap && w > maxWidth) return lastSpace > 0 ? lastSpace : w;
    }
    return w;
}

// Measures the parts between explicit breaks without wrapping and keeps the widest.
int FEngFont::GetTextWidth(const char16_t* text, u32 flags) const {
    if (!text) return 0;
    int widest = 0;
    for (const char16_t* line = text;;) {
        const int w = GetLineWidth(line, flags, 0, false);
        if (w > widest) widest = w;
        while (*line && !IsBreak(*line)) ++line;
        if (!*line) break;
        ++line;
    }
    return widest;
}

// Lines wrap only at spaces, so a word wider than the limit is not split. At width 80, a space of
// 10 and a next word of 30 make 120, which breaks at a limit of 100; a total of exactly 100 still
// fits.
bool FEngFont::BreaksAt(const char16_t* text, int lineWidth, u32 flags, int maxWidth) const {
    return *text == u' ' && lineWidth + GetCharacterWidth(u' ', 0) + GetNextWordWidth(text + 1, flags) > maxWidth;
}

// Each finished line adds line height plus leading, and the last one adds its height alone. With
// height 20 and leading 4, "A^B" gives 24 + 20 = 44. RenderString must break lines by the same
// tests, or vertical justification would not match what it draws.
int FEngFont::GetTextHeight(const char16_t* text, int leading, u32 flags, int maxWidth, bool wrap) const {
    if (!text) return 0;
    leading = ClampLeading(float(leading));
    const int lineHeight = int(mLineHeight);
    int h = 0, lineWidth = 0;
    bool glyphs = false, firstLine = true;
    u16 previous = 0;
    auto newLine = [&] {
        h += leading + lineHeight;
        lineWidth = 0;
        glyphs = false;
        firstLine = false;
        previous = 0;
    };
    for (; *text; ++text) {
        if (IsBreak(*text)) {
            newLine();
            continue;
        }
        // The space at which the line wraps is used up here and adds no width to the next line.
        if (wrap && maxWidth > 0 && BreaksAt(text, lineWidth, flags, maxWidth)) {
            newLine();
            continue;
        }
        ToviFontOld::Glyph g;
        if (mFont.GetGlyph(ConvertCharacter(*text), g)) glyphs = true;
        lineWidth += GetCharacterWidth(*text, previous);
        previous = *text;
    }
    // An empty line after a final break adds nothing, so "A^" gives 24 in the example above, but
    // an empty text still counts as one line, 20.
    if (glyphs || firstLine) h += lineHeight;
    return h;
}

// The test keeps a font with line height 0 from causing a division by zero. The fraction is
// dropped: 44 over 20 gives 2.
int FEngFont::GetNumLines(const char16_t* text, int leading, u32 flags, int maxWidth, bool wrap) const {
    return mLineHeight > 0.0f ? int(float(GetTextHeight(text, leading, flags, maxWidth, wrap)) / mLineHeight) : 0;
}

// Moves the text so that the string's position marks its left edge, centre or right edge: a width
// of 80 gives 0, -40 or -80. Centre wins if both bits are set.
float FEngFont::CalculateXOffset(u32 justification, int width) {
    if (justification & kJustifyCentre) return -0.5f * float(width);
    if (justification & kJustifyRight) return -float(width);
    return 0.0f;
}

float FEngFont::CalculateYOffset(u32 justification, int height) {
    if (justification & kJustifyMiddle) return -0.5f * float(height);
    if (justification & kJustifyBottom) return -float(height);
    return 0.0f;
}

// The effects font's coordinates are given for a page of half its size.
float FEngFont::TextureScale() const { return mEffectsFont ? 2.0f : 1.0f; }

// The quad goes to render if there is one, otherwise to quad; with neither, nothing is drawn.
void FEngFont::PrintCharacter(const ToviFontOld::Glyph& g, float x, float y, const u32 colours[4],
                              FERenderObject* render, ePoly* quad) const {
    const float left = x + float(g.mXOffset), top = y + float(g.mYOffset) + mYOffset;
    // Narrow glyphs get a quad as if they were 4 wide: width 1 spans 3 units, width 10 spans 9.
    // The texture coordinates still use the true width.
    const float right = left + float(g.mWidth > 4 ? g.mWidth : 4) - 1.0f, bottom = top + float(g.mHeight);
    TextureInfo* t = GetTexture();
    const float s = TextureScale();
    // A missing texture or a zero size counts as 1, which keeps the divisions below defined.
    const float tw = (t && t->mWidth > 0 ? float(t->mWidth) : 1.0f) * s, th = (t && t->mHeight > 0 ? float(t->mHeight) : 1.0f) * s;
    const float u0 = float(g.mX) / tw, v0 = float(g.mY) / th, u1 = float(g.mX + g.mWidth) / tw,
                v1 = float(g.mY + g.mHeight) / th;
    if (render) {
        render->AddPoly(colours, left, top, right, bottom, 1.0f, u0, v0, u1, v1);
        return;
    }
    if (quad) WriteGlyphQuad(*quad, left, top, right, bottom, 1.0f, u0, v0, u1, v1, colours);
}

// Mirrored vertically against PrintCharacter: both offsets are subtracted and v is swapped. With y
// 100, glyph offset 5, no font offset and height 20, bottom is 95 and top is 75. The corners at 95
// take v0, the glyph's upper edge in the texture.
void FEngFont::PrintCharacterInWorld(const ToviFontOld::Glyph& g, float x, float y, u32 colour, FERenderObject* render,
                                     ePoly* quad) const {
    const float left = x + float(g.mXOffset), bottom = y - float(g.mYOffset) - mYOffset;
    const float top = bottom - float(g.mHeight), right = left + float(g.mWidth > 4 ? g.mWidth : 4) - 1.0f;
    TextureInfo* t = GetTexture();
    const float tw = t && t->mWidth > 0 ? float(t->mWidth) : 1.0f, th = t && t->mHeight > 0 ? float(t->mHeight) : 1.0f;
    const float u0 = float(g.mX) / tw, v0 = float(g.mY) / th, u1 = float(g.mX + g.mWidth) / tw,
                v1 = float(g.mY + g.mHeight) / th;
    const u32 colours[4] = {colour, colour, colour, colour};
    if (render) {
        // Corners (left, top) .. (left, bottom) take the flipped coordinates.
        render->AddPoly(colours, left, top, right, bottom, 0.0f, u0, v1, u1, v0);
        return;
    }
    if (quad) WriteGlyphQuad(*quad, left, top, right, bottom, 0.0f, u0, v1, u1, v0, colours);
}

// Measures the whole text first, because justification needs its width and height before the first
// glyph is placed. It then walks the characters, adding one quad for each that has a glyph, and
// hands them all over with a single Render at the end.
void FEngFont::RenderString(const FEColor& colour, const char16_t* text, const FEString* string, const bMatrix4& matrix,
                            FERenderObject* render) {
    if (!text || !string || !render) return;
    const int leading = ClampLeading(float(string->mLeading) * mLeadingScale);
    const u32 c = FEngColorToEpolyColor(colour);
    const u32 colours[4] = {c, c, c, c};
    const u32 justification = string->mJustification;
    const bool wrap = (justification & kWordWrap) != 0;
    const u32 flags = string->mFlags;
    const int maxWidth = string->mMaxWidth;
    float x = CalculateXOffset(justification, GetLineWidth(text, flags, maxWidth, wrap));
    float y = CalculateYOffset(justification, GetTextHeight(text, leading, flags, maxWidth, wrap));
    // Leaves before the render object is touched, so a font whose texture is not in yet adds
    // nothing to it.
    if (!IsTextureLoaded()) return;
    render->mMatrix = matrix;
    float lineStart = x;
    int lineWidth = 0;
    u16 previous = 0;
    // Each line is justified by its own width: a wrapped paragraph measured to
    // its next line break put every centred line but the last off centre.
    auto nextLine = [&](const char16_t* rest) {
        x = lineStart = CalculateXOffset(justification, GetLineWidth(rest, flags, maxWidth, wrap));
        // The same step as in GetTextHeight, so the lines fill exactly the height used for
        // justification.
        y += mLineHeight + float(leading);
        lineWidth = 0;
        previous = 0;
    };
    for (const char16_t* p = text; *p; ++p) {
        // While wrapping, spaces at the start of a line are skipped, as they would push the line
        // off its justified place. The exact comparison works because both values were set
        // together.
        if (wrap && *p == u' ' && x == lineStart) continue;
        if (IsBreak(*p)) {
            // A break as the last character starts no new line.
            if (!p[1]) break;
            nextLine(p + 1);
            continue;
        }
        if (wrap && maxWidth > 0 && BreaksAt(p, lineWidth, flags, maxWidth)) {
            // The wrapping space is not drawn; the loop goes on with the character behind it.
            nextLine(p + 1);
            continue;
        }
        const u16 code = ConvertCharacter(*p);
        ToviFontOld::Glyph g;
        // A character without a glyph leaves x and previous as they were.
        if (!mFont.GetGlyph(code, g)) continue;
        const int k = previous ? mFont.GetKern(g, ConvertCharacter(previous)) : 0;
        // Kerning moves this glyph and everything after it. At x 50 with a kern of -2 and an
        // advance of 12 the glyph is drawn at 48, and the next one starts at 60, since
        // GetCharacterWidth includes the kern.
        PrintCharacter(g, x + float(k), y, colours, render, nullptr);
        const int advance = GetCharacterWidth(*p, previous);
        x += float(advance);
        lineWidth += advance;
        previous = *p;
    }
    render->Render();
}

// Draws a packed string centred on the matrix's origin, without wrapping, and submits each glyph
// as its own quad instead of collecting them in a render object.
void FEngFont::RenderString(FEngFont* font, View* view, const char* packed, unsigned colour, const bMatrix4* matrix) {
    if (!font || !view || !packed || !font->IsTextureLoaded()) return;
    char16_t text[256];
    Uq::Localizer::LocalizerManager::PackedToUCS2(text, 256, packed);
    float x = -0.5f * float(font->GetLineWidth(text, 0, 0, false));
    // The world variant draws downwards from y, so starting at the text's height puts its lower
    // edge at the origin.
    const float y = float(font->GetTextHeight(text, 0, 0, 0, false));
    // Halves red, green and blue but not alpha, and moves alpha from the top byte to the bottom
    // one: 0xFF804020 becomes 0x402010FF.
    const u32 r = (colour >> 16 & 0xFF) / 2, g = (colour >> 8 & 0xFF) / 2, b = (colour & 0xFF) / 2, a = colour >> 24;
    const u32 c = r << 24 | g << 16 | b << 8 | a;
    u16 previous = 0;
    for (const char16_t* p = text; *p; ++p) {
        ToviFontOld::Glyph glyph;
        if (!font->mFont.GetGlyph(*p, glyph)) continue;
        const int k = previous ? font->mFont.GetKern(glyph, previous) : 0;
        ePoly quad;
        font->PrintCharacterInWorld(glyph, x + float(k), y, c, nullptr, &quad);
        eViewPlatInterface::Render(view, &quad, font->GetTexture(), matrix, 0, 0.0f);
        x += float(font->GetCharacterWidth(*p, previous));
        previous = *p;
    }
}

// --- the list -------------------------------------------------------------

FEngFont* FindFont(unsigned nameHash) {
    // When several language versions share the hash, the first one in the list answers.
    for (FEMinNode* n = Fonts().GetHead(); n; n = n->GetNext())
        if (static_cast<FEngFont*>(n)->GetNameHash() == nameHash) return static_cast<FEngFont*>(n);
    // Reached only after the first walk has failed, so a loaded font of the requested hash wins
    // over its replacement.
    if (nameHash == kReplacedFont) {
        for (FEMinNode* n = Fonts().GetHead(); n; n = n->GetNext())
            if (static_cast<FEngFont*>(n)->GetNameHash() == kReplacementFont) return static_cast<FEngFont*>(n);
    }
    return nullptr;
}

FEngFont* FindFontByChunk(const bChunk* chunk) {
    for (FEMinNode* n = Fonts().GetHead(); n; n = n->GetNext())
        if (static_cast<FEngFont*>(n)->GetChunk() == chunk) return static_cast<FEngFont*>(n);
    return nullptr;
}

int CountFonts() { return int(Fonts().GetNumElements()); }

// Resets head, tail and count together without touching the nodes, so it works even after their
// memory has gone. The fonts are not deleted.
void FEngFontsForgetForTests() {
    FEMinList& list = Fonts();
    list.mHead = list.mTail = nullptr;
    list.mCount = 0;
}

const std::string& LastFontFault() { return sLastFault; }

// Check must come before the constructor, which reads the chunk untested and may write to it. A
// refused font is logged, kept as the last fault and not added to the list.
bool LoadFEngFont(bChunk* chunk) {
    std::string fault = FEngFont::Check(chunk);
    if (!fault.empty()) {
        sLastFault = fault;
        OSReport("%s @0x%X: font refused: %s\n", bChunkLoadingBundleName(), bChunkLoadingBundleOffset(chunk), fault.c_str());
        return false;
    }
    Fonts().AddNode(nullptr, new FEngFont(chunk));
    return true;
}

// A chunk that LoadFEngFont refused has no font in the list, and unloading it does nothing.
void UnloadFEngFont(bChunk* chunk) {
    // By chunk: two language versions of one font share its name hash.
    if (FEngFont* font = FindFontByChunk(chunk)) delete Fonts().RemNode(font);
}
