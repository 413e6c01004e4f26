// Bitmap fonts: a texture page and a glyph table per font chunk, found by the
// upper-case hash of the font's name without its language suffix. A font
// measures text (characters with kerning, words, lines, wrapped heights) and
// prints it as one textured quad per glyph, on the screen into a string's
// cached render object, or in the world one quad at a time (names above cars).
// The chunk's tables are checked once when it loads; a font whose tables leave
// the chunk is refused, so measuring and printing never read outside it.
#pragma once
#include "fe/engine/core/fe_list.h"
#include "fe/engine/font_format.h"
#include "foundation/files/chunk_format.h"
#include "foundation/math/bvector.h"
#include "render/assets/texture_pack.h"

#include <string>

class View;
class FEString;
class FERenderObject;
struct ePoly;
struct FEColor;


namespace ToviFontOld {

// A glyph record as read from the table; the advance of the 12-byte form is its width.
struct Glyph {
    u16 mCode = 0;
    u8 mWidth = 0, mHeight = 0;
    u16 mX = 0, mY = 0;
    s8 mXOffset = 0, mYOffset = 0;
    u8 mNumKern = 0;
    u16 mKernIndex = 0;
    s16 mAdvance = 0;
};

// The font data of a chunk, bounded by its size.
class Font {
public:
    Font() = default;
    Font(const u8* data, u32 size) : mData(data), mSize(size) {}
    // Empty when the tables and kerning lists fit the data; else the fault.
    std::string Check() const;
    u16 GetGlyphCount() const;
    bool IsWide() const;
    s32 GetLineHeight() const;
    // False when absent; the record at code - 32 when it has the code, else a binary search.
    bool GetGlyph(u16 code, Glyph& out) const;
    // The adjustment for the pair (previous, glyph); 0 without a pair.
    int GetKern(const Glyph& glyph, u16 previous) const;

private:
    u32 Word(u32 at) const;
    u32 RecordSize() const { return IsWide() ? FontFormat::kWideRecord : FontFormat::kNarrowRecord; }
    Glyph Record(u32 index) const;
    const u8* mData = nullptr;
    u32 mSize = 0;
};

// The index of the record whose leading 16-bit code is code, or -1.
int BSearch(u16 code, const u8* table, int count, int recordSize);

} // namespace ToviFontOld

class FEngFont : public FEMinNode {
public:
    static constexpr u32 kJustifyCentre = 0x1, kJustifyRight = 0x2, kJustifyMiddle = 0x4, kJustifyBottom = 0x8,
                         kWordWrap = 0x10;
    static constexpr u32 kNoWordMeasure = 0x200;

    // The chunk must have passed Check; its name is cut at a language suffix in place.
    explicit FEngFont(bChunk* chunk);
    ~FEngFont() override;
    // Empty when the chunk can become a font; else the fault.
    static std::string Check(const bChunk* chunk);

    static u16 ConvertCharacter(u16 code);
    int GetCharacterWidth(u16 code, u16 previous) const;
    int GetNextWordWidth(const char16_t* text, u32 flags) const;
    int GetLineWidth(const char16_t* text, u32 flags, int maxWidth, bool wrap) const;
    int GetTextWidth(const char16_t* text, u32 flags) const;
    int GetTextHeight(const char16_t* text, int leading, u32 flags, int maxWidth, bool wrap) const;
    int GetNumLines(const char16_t* text, int leading, u32 flags, int maxWidth, bool wrap) const;
    static float CalculateXOffset(u32 justification, int width);
    static float CalculateYOffset(u32 justification, int height);

    // Builds the string's glyph quads into the render object (with the
    // matrix) and draws them; nothing without the font's texture.
    void RenderString(const FEColor& colour, const char16_t* text, const FEString* string, const bMatrix4& matrix,
                      FERenderObject* render);
    // One screen glyph quad (y down) into the render object, or written into quad.
    void PrintCharacter(const ToviFontOld::Glyph& glyph, float x, float y, const u32 colours[4], FERenderObject* render,
                        ePoly* quad) const;
    // One world glyph quad (y up), coordinates flipped vertically.
    void PrintCharacterInWorld(const ToviFontOld::Glyph& glyph, float x, float y, u32 colour, FERenderObject* render,
                               ePoly* quad) const;
    // Packed localised text centred on the matrix's origin, drawn at once in
    // the view (colour 0xAARRGGBB); nothing for a null font, view or text.
    static void RenderString(FEngFont* font, View* view, const char* packed, unsigned colour, const bMatrix4* matrix);

    // Tests and tools: the page given directly.
    void SetTexture(TextureInfo* info) {
        mTexture = nullptr; // the handle already waits under the same name
        mTexture = info;
    }
    bool IsTextureLoaded() const { return mTexture.GetTextureInfo() != nullptr; }
    TextureInfo* GetTexture() const { return mTexture.GetTextureInfo(); }
    const ToviFontOld::Font& GetFontData() const { return mFont; }
    u32 GetNameHash() const { return mNameHash; }
    u32 GetFullNameHash() const { return mFullNameHash; }
    const char* GetName() const { return mName; }
    const char* GetTextureName() const { return mTextureName; }
    const bChunk* GetChunk() const { return mChunk; }
    float GetLineHeight() const { return mLineHeight; }
    float GetYOffset() const { return mYOffset; }
    float GetLeadingScale() const { return mLeadingScale; }

private:
    // Whether a space at text breaks a wrapped line whose width so far is lineWidth.
    bool BreaksAt(const char16_t* text, int lineWidth, u32 flags, int maxWidth) const;
    // The width of the rest of the line from text, up to its next line break.
    float TextureScale() const;

    bChunk* mChunk;
    ToviFontOld::Font mFont;
    eTexture mTexture;
    u32 mNameHash, mFullNameHash, mTextureHash;
    const char* mName;
    const char* mTextureName;
    float mLineHeight, mYOffset = 0.0f, mLeadingScale = 1.0f;
    bool mEffectsFont = false;
};

struct ExtraFontData {
    u32 mNameHash;
    float mYOffset, mLeadingScale;
};
const ExtraFontData* FindExtraFontData(u32 fullNameHash);

// The first font of the list with that name hash; the replacement table's
// target for its source; else null.
FEngFont* FindFont(unsigned nameHash);
// The font made from that chunk, or null.
FEngFont* FindFontByChunk(const bChunk* chunk);
int CountFonts();
// Tests: forgets every font (the engine heap was reset under them).
void FEngFontsForgetForTests();

// Loader side: a checked chunk becomes a font at the front of the list; a
// refused one is reported (bundle, offset, fault) and left out.
bool LoadFEngFont(bChunk* chunk);
void UnloadFEngFont(bChunk* chunk);
// The fault of the last refused font chunk ("" when none).
const std::string& LastFontFault();
