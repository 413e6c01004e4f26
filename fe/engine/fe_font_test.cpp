// Fonts from chunks built by the font writer: names without their language
// suffix, measuring with kerning and wrap, conversions, glyph quads on the
// screen and in the world, strings squeezed to their maximum width, and
// chunks whose tables leave them refused.
#include "fe/engine/fe_font.h"

#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_chunk_loaders.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_render_object.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "render/engine/screen_quad.h"
#include "tools/font/font_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// The hash starts at 0xFFFFFFFF and takes each upper-cased character as hash * 33 + character,
// modulo 2^32, so "A" gives -33 + 65 = 32. Null and the empty string add nothing and leave the
// start value.
TEST(FEHashUpper, FoldsCaseAndGivesTheStartValueForNull) {
    EXPECT_EQ(FEHashUpper("VoViViVoZoZi"), bStringHash("VOVIVIVOZOZI"));
    EXPECT_EQ(FEHashUpper(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper(""), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper("A"), 0xFFFFFFFFu * 33u + 'A');
    EXPECT_EQ(FEHashUpper("\xE9"), 0xFFFFFFFFu * 33u + unsigned(-23)); // signed: 0xE9 adds -23
    // No fixture loads a font here, so the lookup must miss. That also relies on the other tests
    // leaving the global font list empty, which FontTest::TearDown checks.
    EXPECT_EQ(FindFont(bStringHash("FONT_DEFAULT")), nullptr);
}

namespace {

// Height 10 and the offsets (1, 2) are the same for all glyphs, which is why the expected left
// edges below carry a + 1. Advance and width are separate arguments so that a test can tell which
// of them the font moved by.
kltools::FontGlyphDesc Glyph(char16_t code, int width, int advance, int x = 0, int y = 0) {
    kltools::FontGlyphDesc g;
    g.mCode = code;
    g.mWidth = uint8_t(width);
    g.mHeight = 10;
    g.mX = uint16_t(x);
    g.mY = uint16_t(y);
    g.mXOffset = 1;
    g.mYOffset = 2;
    g.mAdvance = int16_t(advance);
    return g;
}

// A, B, V, space, W (100 wide), the trade mark sign; the pair (A, V) kerns by -2.
kltools::FontDesc TestFont(const std::string& name) {
    kltools::FontDesc f;
    f.mName = name;
    f.mTextureName = "FONT_TEST_PAGE";
    f.mLineHeight = 12;
    f.mGlyphs = {Glyph(u'A', 8, 9, 16, 32), Glyph(u'B', 8, 9), Glyph(u'V', 8, 10), Glyph(u' ', 0, 5),
                 Glyph(u'W', 100, 100), Glyph(u'\u2122', 9, 11, 40, 8)};
    // Kerning belongs to the second glyph of a pair and is keyed by the one before it: V's list
    // names A. "AV" is therefore tightened and "VA" is not.
    f.mGlyphs[2].mKerning = {{u'A', -2}};
    return f;
}

// Chunks live in memory of their own; the test frees them after unloading.
struct Chunks {
    // A font keeps pointing into these bytes, and loading cuts its name in them, so each font
    // needs its own writable buffer that outlives it. Moving a Chunks, as when mLoaded grows,
    // moves the vector and leaves the buffer's address unchanged; copying makes a new buffer no
    // font knows.
    std::vector<uint8_t> mBytes;
    bChunk* Get() { return reinterpret_cast<bChunk*>(mBytes.data()); }
};
Chunks MakeChunk(const kltools::FontDesc& f) {
    kltools::ChunkWriter w;
    kltools::WriteFontChunk(w, f);
    return Chunks{w.Take()};
}

// Collects the submitted quads in drawing order. It grows across render calls, so a test clears it
// before each string whose quads it counts or indexes.
std::vector<ePoly> sQuads;

// Gives each test an empty font list, a 128 x 64 texture page and a submit hook that records quads
// instead of drawing them. The fixture owns the page, the chunks and the strings, and releases
// them in TearDown.
class FontTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        sQuads.clear();
        // The hook copies the polygon, so the recorded quads stay readable after the render call
        // has returned.
        FERenderObject::sSubmit = [](const ePoly& p, TextureInfo*, TextureInfo*) { sQuads.push_back(p); };
        mPage = eCreateTextureInfo();
        mPage->mWidth = 128;
        mPage->mHeight = 64;
        mPage->mNameHash = bStringHash("FONT_TEST_PAGE");
    }
    // Strings go first, then the fonts, and the page only after the fonts that hold it. A chunk
    // that a test has already unloaded is unloaded again here, so the unloader has to accept a
    // chunk without a font.
    void TearDown() override {
        for (FEObject* o : mMade) delete o;
        for (Chunks& c : mLoaded) UnloaderFEngFont(c.Get());
        EXPECT_EQ(CountFonts(), 0);
        FERenderObject::Shutdown();
        FERenderObject::sSubmit = nullptr;
        eDestroyTextureInfo(mPage);
        FECoreTest::TearDown();
    }
    // The loader returns 1 for a refused chunk too, so that result does not prove a font exists;
    // the lookup by chunk does, and gives null after a refusal. The chunk is stored in mLoaded
    // first because the font refers to the stored bytes.
    FEngFont* Load(const kltools::FontDesc& f) {
        mLoaded.push_back(MakeChunk(f));
        EXPECT_EQ(LoaderFEngFont(mLoaded.back().Get()), 1);
        FEngFont* font = FindFontByChunk(mLoaded.back().Get());
        if (font) font->SetTexture(mPage);
        return font;
    }
    // Builds a string ready to render, owned by mMade. SetDataSize has to come before the writes
    // through mData. The zeroed data would leave a scale of 0, so the size is set to 1 on each
    // axis. A maxWidth of 0 sets no limit, and fontHash is the name hash by which the font is
    // found.
    FEString* String(const char16_t* text, u32 justification, int maxWidth, u32 fontHash) {
        FEString* s = new FEString();
        s->SetDataSize(sizeof(FEObjData));
        std::memset(static_cast<void*>(s->mData), 0, sizeof(FEObjData));
        s->mData->Rot = FEQuaternion();
        s->mData->Size = FEVector3(1, 1, 1);
        s->mData->Col = FEColor(0xFFFFFFFFu);
        s->SetString(text);
        s->mFlags |= cFEngRender::kTextSetDirectly;
        s->mJustification = justification;
        s->mMaxWidth = maxWidth;
        s->mHandle = fontHash;
        mMade.push_back(s);
        return s;
    }
    TextureInfo* mPage = nullptr;
    std::vector<Chunks> mLoaded;
    std::vector<FEObject*> mMade;
};

// Screen x of a quad's first corner, minus the screen centre.
float Left(const ePoly& p) { return p.mCorners[0][0] - cFEngRender::kScreenX; }
// Corners run top left, top right, bottom right, bottom left. The right edge lies at left + width
// - 1, so a W 100 wide measures 99 from Left to Right.
float Right(const ePoly& p) { return p.mCorners[1][0] - cFEngRender::kScreenX; }

TEST_F(FontTest, FoundWithoutTheLanguageSuffixTheLaterLoadedFirst) {
    FEngFont* english = Load(TestFont("FONT_TEST_ENGLISH"));
    ASSERT_NE(english, nullptr);
    EXPECT_STREQ(english->GetName(), "FONT_TEST");
    // The full hash is taken from the name with its suffix, so the language versions stay
    // distinguishable although they share one name hash.
    EXPECT_EQ(english->GetFullNameHash(), FEHashUpper("FONT_TEST_ENGLISH"));
    EXPECT_EQ(FindFont(FEHashUpper("font_test")), english);
    // The suffix matches in mixed case as well. Both fonts now answer to FONT_TEST, and the newer
    // one wins because loading puts a font at the front of the list.
    FEngFont* french = Load(TestFont("FONT_TEST_French"));
    EXPECT_EQ(FindFont(FEHashUpper("FONT_TEST")), french);
    // A suffix that is no language's name stays, as does one not after an underscore.
    EXPECT_STREQ(Load(TestFont("FONT_TEST_KLINGON"))->GetName(), "FONT_TEST_KLINGON");
    EXPECT_STREQ(Load(TestFont("FONTENGLISH"))->GetName(), "FONTENGLISH");
    // Unloading one version leaves the other answering.
    UnloaderFEngFont(mLoaded[1].Get());
    EXPECT_EQ(FindFont(FEHashUpper("FONT_TEST")), english);
}

TEST_F(FontTest, MeasuresLinesKerningAndConversions) {
    FEngFont* font = Load(TestFont("FONT_TEST"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetNumLines(u"A^B", 0, 0, 0, false), 2);
    EXPECT_EQ(font->GetNumLines(u"A\nB\nA", 0, 0, 0, false), 3);
    // The leading is added between lines and not after the last: two lines of 12 with a leading of
    // 3 give 27, not 30.
    EXPECT_EQ(font->GetTextHeight(u"A^B", 3, 0, 0, false), 12 + 3 + 12);
    EXPECT_EQ(font->GetLineWidth(u"AV", 0, 0, false), 9 + 10 - 2) << "the (A, V) pair kerns by -2";
    EXPECT_EQ(font->GetLineWidth(u"VA", 0, 0, false), 19);
    // The text width is that of its widest line: "A" is 9, "WB" is 100 + 9.
    EXPECT_EQ(font->GetTextWidth(u"A^WB", 0), 109);
    EXPECT_EQ(font->GetCharacterWidth(0x00A0, 0), 5) << "a no-break space is a space";
    EXPECT_EQ(FEngFont::ConvertCharacter(0x0099), 0x2122);
    EXPECT_EQ(FEngFont::ConvertCharacter(0xFF99), 0x2122) << "codes from 0xFF80 keep their low byte";
    EXPECT_EQ(FEngFont::ConvertCharacter(0x009C), 0x0153);
    EXPECT_EQ(font->GetCharacterWidth(u'^', 0), 0);
    EXPECT_EQ(font->GetCharacterWidth(u'Q', 0), 0) << "no glyph";
    EXPECT_EQ(FEngFont::CalculateXOffset(FEngFont::kJustifyCentre, 100), -50.0f);
    EXPECT_EQ(FEngFont::CalculateXOffset(FEngFont::kJustifyRight, 100), -100.0f);
    EXPECT_EQ(FEngFont::CalculateYOffset(FEngFont::kJustifyMiddle, 30), -15.0f);
    // Wrapping at 30: "A A A A" (9 + 5 each) breaks before the third A.
    EXPECT_EQ(font->GetNumLines(u"A A A A", 0, 0, 30, true), 2);
    // Only the first wrapped line is measured: 9 + 5 + 9 = 23. A further space and A would make
    // 37, over 30, so the line ends at the second space, which is not counted.
    EXPECT_EQ(font->GetLineWidth(u"A A A A", 0, 30, true), 23);
    EXPECT_EQ(font->GetNextWordWidth(u"AB C", 0), 18);
    EXPECT_EQ(font->GetNextWordWidth(u"AB C", FEngFont::kNoWordMeasure), 0);
}

TEST_F(FontTest, ScreenAndWorldGlyphQuadsHaveTheirCornersAndCoordinates) {
    FEngFont* font = Load(TestFont("FONT_TEST"));
    ToviFontOld::Glyph a;
    ASSERT_TRUE(font->GetFontData().GetGlyph(u'A', a));
    const u32 colours[4] = {1, 2, 3, 4};
    ePoly screen;
    // With a null render object the quad is written to the last argument, so the corners can be
    // checked without any string.
    font->PrintCharacter(a, 100, 50, colours, nullptr, &screen);
    // left 100 + 1, top 50 + 2, right left + 8 - 1, bottom top + 10; texel (16, 32) of 128 x 64.
    const float corners[4][2] = {{101, 52}, {108, 52}, {108, 62}, {101, 62}};
    const float uv[4][2] = {{16 / 128.f, 32 / 64.f}, {24 / 128.f, 32 / 64.f}, {24 / 128.f, 42 / 64.f}, {16 / 128.f, 42 / 64.f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(screen.mCorners[i][0], corners[i][0]) << i;
        EXPECT_EQ(screen.mCorners[i][1], corners[i][1]) << i;
        EXPECT_EQ(screen.mCorners[i][2], 1.0f);
        EXPECT_EQ(screen.mUV[i][0], uv[i][0]) << i;
        EXPECT_EQ(screen.mUV[i][1], uv[i][1]) << i;
        EXPECT_EQ(screen.mColours[i], colours[i]);
    }
    EXPECT_EQ(screen.mFlags, 1);
    ePoly world;
    font->PrintCharacterInWorld(a, 100, 50, 0x11223344u, nullptr, &world);
    // y up: bottom 50 - 2, top bottom - 10; coordinates flipped vertically.
    const float wcorners[4][2] = {{101, 38}, {108, 38}, {108, 48}, {101, 48}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(world.mCorners[i][0], wcorners[i][0]) << i;
        EXPECT_EQ(world.mCorners[i][1], wcorners[i][1]) << i;
        EXPECT_EQ(world.mCorners[i][2], 0.0f);
        EXPECT_EQ(world.mUV[i][0], uv[i][0]) << i;
        // Only v is swapped between top and bottom; u stays. World corner 0 is the lower left at y
        // = 38 and takes v = 42/64, the glyph's bottom row, which keeps the letter upright with y
        // pointing up.
        EXPECT_EQ(world.mUV[i][1], uv[3 - i][1]) << i;
        EXPECT_EQ(world.mColours[i], 0x11223344u);
    }
    // A glyph narrower than 4 pixels still gets a quad 4 wide.
    ToviFontOld::Glyph space;
    ASSERT_TRUE(font->GetFontData().GetGlyph(u' ', space));
    font->PrintCharacter(space, 0, 0, colours, nullptr, &screen);
    // The space is 0 wide and is widened to 4. Its edges are 0 + 1 = 1 and 1 + 4 - 1 = 4, hence a
    // difference of 3.
    EXPECT_EQ(screen.mCorners[1][0] - screen.mCorners[0][0], 3.0f);
}

TEST_F(FontTest, StringsStartAtTheirJustificationAndSqueezeToTheirMaximumWidth) {
    Load(TestFont("FONT_TEST"));
    const u32 hash = FEHashUpper("FONT_TEST");
    cFEngRender& r = *cFEngRender::mInstance;
    r.RenderObject(String(u"W", FEngFont::kJustifyCentre, 0, hash));
    ASSERT_EQ(sQuads.size(), 1u);
    EXPECT_EQ(Left(sQuads[0]), -50.0f + 1.0f) << "centred 100 wide: x starts at -50 (plus the glyph's x offset)";
    // The trade mark sign by its old code, the no-break space as a space.
    sQuads.clear();
    r.RenderObject(String(u"\u0099\u00A0A", 0, 0, hash));
    ASSERT_EQ(sQuads.size(), 3u);
    EXPECT_EQ(sQuads[0].mUV[0][0], 40 / 128.f) << "the trade mark sign's glyph";
    // The third quad starts after the trade mark sign's advance of 11 and the space's 5, plus A's
    // own x offset of 1. The space has a quad too, so A is at index 2.
    EXPECT_EQ(Left(sQuads[2]), 11.0f + 5.0f + 1.0f);
    // "AV": V is drawn 2 to the left of A's advance.
    sQuads.clear();
    r.RenderObject(String(u"AV", 0, 0, hash));
    ASSERT_EQ(sQuads.size(), 2u);
    EXPECT_EQ(Left(sQuads[1]), 9.0f - 2.0f + 1.0f);
    // Four W: 400 wide in a maximum of 200 are drawn at half width; wrapped, at full width.
    sQuads.clear();
    r.RenderObject(String(u"WWWW", 0, 200, hash));
    ASSERT_EQ(sQuads.size(), 4u);
    // The scale is 200 / 400 = 0.5 and applies to positions and glyph widths alike: the last W
    // starts 300 after the first and is 99 across, so 399 becomes 199.5.
    EXPECT_FLOAT_EQ(Right(sQuads[3]) - Left(sQuads[0]), (300.0f + 99.0f) * 0.5f);
    sQuads.clear();
    r.RenderObject(String(u"WWWW", FEngFont::kWordWrap, 200, hash));
    ASSERT_EQ(sQuads.size(), 4u);
    // Word wrap replaces the squeeze. "WWWW" has no space to break at, so it stays one line and
    // runs past the maximum of 200.
    EXPECT_FLOAT_EQ(Right(sQuads[3]) - Left(sQuads[0]), 300.0f + 99.0f);
    // Centred and wrapped at 30, "A A A A A" is drawn as "A A", "A A", "A": each
    // line centred on its own width, the middle one too.
    sQuads.clear();
    r.RenderObject(String(u"A A A A A", FEngFont::kJustifyCentre | FEngFont::kWordWrap, 30, hash));
    // Of the nine characters the two spaces at the breaks are dropped, leaving five A and two
    // spaces. The lines own quads 0 to 2, 3 to 5 and 6.
    ASSERT_EQ(sQuads.size(), 7u) << "the spaces inside a line have quads, those at its breaks none";
    EXPECT_EQ(Left(sQuads[0]), -11.5f + 1.0f);
    EXPECT_EQ(Left(sQuads[3]), -11.5f + 1.0f) << "the middle line is not measured to the text's end";
    // The last line is a single A with an advance of 9, so it starts at -4.5, while the "A A"
    // lines, 23 wide, start at -11.5.
    EXPECT_EQ(Left(sQuads[6]), -4.5f + 1.0f);
    // Without its page the font draws nothing.
    FindFont(hash)->SetTexture(nullptr);
    sQuads.clear();
    r.RenderObject(String(u"A", 0, 0, hash));
    EXPECT_TRUE(sQuads.empty());
}

TEST_F(FontTest, StringGeometryIsMeasuredWithTheFont) {
    Load(TestFont("FONT_TEST"));
    FEString* s = String(u"WW", FEngFont::kJustifyCentre, 0, FEHashUpper("FONT_TEST")); // 200 x 12, centred
    s->mData->Pos = FEVector3(10, 20, 1);
    float x = 0, y = 0;
    FE::Object::GetTopLeft(s, x, y);
    // Centring applies to x alone here: the box runs from 10 - 100 to 10 + 100, while y = 20 is
    // its top, as no vertical justification is set.
    EXPECT_EQ(x, 10.0f - 100.0f);
    EXPECT_EQ(y, 20.0f);
    FE::Object::GetBottomRight(s, x, y);
    EXPECT_EQ(x, 110.0f);
    EXPECT_EQ(y, 32.0f);
    FE::Object::GetCenter(s, x, y);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 26.0f);
    FE::Object::GetSize(s, x, y);
    EXPECT_EQ(x, 200.0f);
    EXPECT_EQ(y, 12.0f);
    // The setters move Pos so that the measured box lands where asked. Pos.x already is the centre
    // of a centred string; Pos.y is the top, so half the height of 12 is taken off. The later
    // checks build on this position.
    FE::Object::SetCenter(s, 0, 0);
    EXPECT_EQ(s->mData->Pos.x, 0.0f);
    EXPECT_EQ(s->mData->Pos.y, -6.0f);
    // The box now spans -100 to 100 and -6 to 6, so this point is exactly its corner and the next
    // one lies 1 outside.
    EXPECT_TRUE(FE::Object::TestForIntersection(-100.0f, 6.0f, s)) << "edges inclusive";
    EXPECT_FALSE(FE::Object::TestForIntersection(101.0f, 0.0f, s));
    FE::Object::SetTopLeftX(s, 0.0f);
    // The left edge is half the width of 200 left of Pos.x, so an edge at 0 puts Pos.x at 100.
    EXPECT_EQ(s->mData->Pos.x, 100.0f) << "the top-left y kept";
    EXPECT_EQ(s->mData->Pos.y, -6.0f);
    FE::Object::SetCenterY(s, 50.0f);
    EXPECT_EQ(s->mData->Pos.x, 100.0f) << "the centre x kept";
    EXPECT_EQ(s->mData->Pos.y, 44.0f);
}

TEST_F(FontTest, TheNarrowFormAdvancesByTheGlyphWidthAndSharesOneKerningTable) {
    kltools::FontDesc f = TestFont("FONT_NARROW");
    f.mWide = false;
    FEngFont* font = Load(f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetCharacterWidth(u'A', 0), 8) << "the width: the record holds no advance";
    // The advances 9 and 10 given in TestFont play no part in this form: both glyphs move by their
    // width of 8, and the pair still takes off 2.
    EXPECT_EQ(font->GetLineWidth(u"AV", 0, 0, false), 8 + 8 - 2);
    // B before V is no pair, so V's kerning must not apply merely because V has a list.
    EXPECT_EQ(font->GetLineWidth(u"BV", 0, 0, false), 16);
}

TEST_F(FontTest, ChunksWhoseTablesLeaveThemAreRefused) {
    // Each case patches one field in a copy of this intact chunk, so the reported fault can come
    // from that field alone.
    std::vector<uint8_t> good = MakeChunk(TestFont("FONT_BAD")).mBytes;
    struct Case {
        const char* mWhat;
        size_t mAt;   // from the font data's start
        uint32_t mValue;
        const char* mFault;
    } cases[] = {
        {"glyph count", FontFormat::kGlyphCountAt, 0x7FFF, "glyph table"},
        {"glyph table offset", FontFormat::kGlyphTableAt, 0xFFFFFF00u, "glyph table"},
        {"kerning offset", FontFormat::kKerningAt, 0x7FFFFFF0u, "kerning pairs"},
        {"line height", FontFormat::kLineHeightAt, 0x65000003u, "line height"},
    };
    // The 8 bytes are the chunk's own header, which mSize does not count: the shortened chunk
    // below holds 8 + 520 bytes and has an mSize of 520.
    const size_t data = 8 + FontFormat::kFontDataOffset;
    for (const Case& c : cases) {
        Chunks bad{good};
        // The glyph count is a 16-bit field, so it is written as two bytes, low byte first. The
        // 4-byte copy used for the others would also overwrite the two bytes after it.
        if (c.mAt == FontFormat::kGlyphCountAt) {
            bad.mBytes[data + c.mAt] = uint8_t(c.mValue);
            bad.mBytes[data + c.mAt + 1] = uint8_t(c.mValue >> 8);
        } else {
            std::memcpy(&bad.mBytes[data + c.mAt], &c.mValue, 4);
        }
        EXPECT_EQ(LoaderFEngFont(bad.Get()), 1) << c.mWhat << ": still this loader's chunk";
        EXPECT_EQ(FindFontByChunk(bad.Get()), nullptr) << c.mWhat;
        EXPECT_NE(LastFontFault().find(c.mFault), std::string::npos) << c.mWhat << ": " << LastFontFault();
        // A refused chunk never became a font, and unloading it must leave the list alone.
        UnloaderFEngFont(bad.Get());
    }
    // Cut short of its header, or with a name running to the end of its field.
    Chunks shortChunk{std::vector<uint8_t>(good.begin(), good.begin() + 8 + 520)};
    // The size is lowered along with the buffer; otherwise it would still promise bytes that the
    // vector no longer holds, and the check is bounded by that size.
    reinterpret_cast<bChunk*>(shortChunk.mBytes.data())->mSize = 520;
    LoaderFEngFont(shortChunk.Get());
    EXPECT_EQ(CountFonts(), 0);
    Chunks unnamed{good};
    // Fills the whole name field, leaving no terminating zero in it. The check has to stop at the
    // field's end instead of reading the name on into the data behind it.
    std::memset(&unnamed.mBytes[8], 'X', FontFormat::kNameBytes);
    LoaderFEngFont(unnamed.Get());
    EXPECT_EQ(CountFonts(), 0);
    EXPECT_NE(LastFontFault().find("not terminated"), std::string::npos);
}

} // namespace
