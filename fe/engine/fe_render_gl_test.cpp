// Front-end objects on a headless GL context: a flat image of a package from
// the writer covers exactly its rectangle of the 640 x 480 screen space in its
// texel colour, and inside a group of alpha 128 it lays half over black; a
// word in DejaVu rasterised by the font writer lights pixels only inside the
// glyph boxes its records give.
#include "cars/rendering/car_animation.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "sim/iface/camera.h"
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_gl_test_support.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_render_object.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "platform/mtx.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_state.h"
#include "render/engine/submission.h"
#include "render/shading/shading_setups.h"
#include "fe/engine/fe_chunk_loaders.h"
#include "fe/engine/fe_font.h"
#include "tools/font/font_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Draws front-end objects through the real renderer and judges them by the pixels read back. SetUp
// builds one texture pack in memory, holding a flat colour and the page of a freshly rasterised
// font, and loads it from a block the fixture owns. The test then clears the screen, draws and
// scans Read's copy, first for an image and a group, then for a word, then for a name in the
// world. That order matters: CheckDrawnWord loads the font which CheckNameInTheWorld looks up.
// Without a GL context SetUp stops early, so a test has to begin with NEED_GL.
class FrontEndPixels : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        gl = FEGlTest::Context();
        // Nothing is loaded in this case; TearDown copes because mPack is still null and
        // mFontChunk empty.
        if (!gl->mExecutor) return;
        // A flat 64 x 64 texture, blended by its alpha.
        kltools::TexturePackDesc pack;
        pack.mName = "FEPIXELS";
        pack.mFileName = "FEPIXELS.BIN";
        std::vector<u8> texels;
        // One opaque colour in every texel, 64 * 64 * 4 = 16384 bytes, so the expected pixel does
        // not depend on which texel is sampled or how it is filtered.
        for (int i = 0; i < 64 * 64; ++i) texels.insert(texels.end(), {200, 100, 40, 255});
        kltools::TextureDesc flat = kltools::EncodedTexture("FLAT", GX_TF_RGBA8, 64, 64, texels);
        flat.mBlendType = 1;
        pack.mTextures.push_back(flat);
        // The font's page rides in the same pack: one pack load a binary.
        std::string error;
        mHaveFont = kltools::RasteriseFont(kltools::DejaVuSansPath(), 18, kltools::FontCharacters(u""), 256, mFont, error);
        EXPECT_TRUE(mHaveFont) << error;
        // The font record and the page texture below share this name; CheckDrawnWord relies on it
        // when it expects the page to be there already.
        mFont.mFont.mName = mFont.mFont.mTextureName = "FONT_PIXELS";
        if (mHaveFont) {
            kltools::TextureDesc page =
                kltools::EncodedTexture("FONT_PIXELS", GX_TF_RGBA8, int16_t(mFont.mPageWidth), int16_t(mFont.mPageHeight), mFont.mPage);
            page.mBlendType = 1;
            pack.mTextures.push_back(page);
        }
        const std::vector<u8> bytes = kltools::TexturePackBundle(pack);
        mSize = int(bytes.size());
        // The vector dies with SetUp, but UnloadChunks is handed the same chunks in TearDown, so
        // they live in a block of their own that is freed after the unload.
        mPack = static_cast<u8*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mPack, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mPack), mSize, "FEPIXELS.BUN");
        cFEngRender::mInstance->Clear();
    }
    void TearDown() override {
        // The objects go before Shutdown: once the pools are gone, FERenderObject's operator
        // delete would take a pool slot for a heap block.
        for (FEObject* o : mMade) delete o;
        // The font is unloaded while the pack that holds its page is still loaded.
        if (!mFontChunk.empty()) UnloaderFEngFont(reinterpret_cast<bChunk*>(mFontChunk.data()));
        FERenderObject::Shutdown();
        if (mPack) {
            UnloadChunks(reinterpret_cast<bChunk*>(mPack), mSize, "FEPIXELS.BUN");
            bFree(mPack);
        }
        FECoreTest::TearDown();
    }
    // Makes a 64 x 64 image centred at an offset from the middle of the screen: (-100, 50) lands
    // at (320 - 100, 240 + 50) = (220, 290). mMade owns the result, so callers must not delete it.
    FEImage* FlatImage(float x, float y) {
        FEImage* o = new FEImage();
        o->SetDataSize(sizeof(FEImageData));
        // Fields not assigned below stay zero; with LowerRight at (1, 1) the image then spans the
        // whole texture.
        std::memset(static_cast<void*>(o->mData), 0, sizeof(FEImageData));
        FEImageData& d = *static_cast<FEImageData*>(o->mData);
        d.Rot = FEQuaternion();
        d.Pos = FEVector3(x, y, 1);
        d.Size = FEVector3(64, 64, 1);
        d.Col = FEColor(0xFFFFFFFFu);
        d.LowerRight = FEVector2(1, 1);
        o->mHandle = bStringHash("FLAT");
        mMade.push_back(o);
        return o;
    }
    std::vector<u8> Read() {
        // Queued graphics commands have to reach GL before the read, or the copy could miss the
        // last draw.
        GXFlush();
        std::vector<u8> rgba(640 * 480 * 4);
        gl->mExecutor->ReadColor(0, 0, 640, 480, rgba.data());
        return rgba;
    }
    FEGlTest::Gl* gl = nullptr;
    kltools::RasterFont mFont;
    bool mHaveFont = false;
    std::vector<u8> mFontChunk;
    u8* mPack = nullptr;
    int mSize = 0;
    std::vector<FEObject*> mMade;
    void CheckDrawnWord();
    void CheckNameInTheWorld();
};

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in
// and must leave the test body itself. With CI set in the environment a missing context is a
// failure, elsewhere a skip.
#define NEED_GL()                                                                                                      \
    if (!gl->mExecutor) {                                                                                              \
        if (std::getenv("CI")) FAIL() << "no headless GL context";                                                     \
        GTEST_SKIP() << "SKIPPED: no headless GL context";                                                             \
    }

// Four bytes a pixel, 640 pixels a row: x 220, y 290, channel 0 is byte (290 * 640 + 220) * 4 =
// 743280. The coordinates are not checked.
int Channel(const std::vector<u8>& rgba, int x, int y, int c) { return rgba[(size_t(y) * 640 + size_t(x)) * 4 + size_t(c)]; }

// A word lights pixels only inside the glyph boxes its records give.
void FrontEndPixels::CheckDrawnWord() {
    // A failed ASSERT leaves this helper but not the test that called it, so the next check still
    // runs and has to look the font up for itself.
    ASSERT_TRUE(mHaveFont);
    kltools::ChunkWriter w;
    kltools::WriteFontChunk(w, mFont.mFont);
    // Kept in the fixture because TearDown unloads the font through these same bytes.
    mFontChunk = w.Take();
    ASSERT_EQ(LoaderFEngFont(reinterpret_cast<bChunk*>(mFontChunk.data())), 1);
    FEngFont* font = FindFont(FEHashUpper("FONT_PIXELS"));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->IsTextureLoaded()) << "its page came with the pack";
    gl->mExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    FEGlTest::FrontEndProjection();
    FEString* s = new FEString();
    s->SetDataSize(sizeof(FEObjData));
    std::memset(static_cast<void*>(s->mData), 0, sizeof(FEObjData));
    s->mData->Rot = FEQuaternion();
    s->mData->Pos = FEVector3(-60, -20, 1);
    s->mData->Size = FEVector3(1, 1, 1);
    s->mData->Col = FEColor(0xFFFFFFFFu);
    const char16_t* word = u"Kerbline";
    s->SetString(word);
    s->mFlags |= cFEngRender::kTextSetDirectly;
    s->mHandle = FEHashUpper("FONT_PIXELS");
    mMade.push_back(s);
    cFEngRender::mInstance->AddToRenderList(s);
    const std::vector<u8> px = Read();
    // Each glyph's box from its record: from x + x offset, y + y offset, its size,
    // kerning included; the string's place is (260, 220) of the screen.
    std::vector<bool> inside(640 * 480, false);
    // The pen's distance from the start of the string; each glyph's box is placed from it before
    // it moves on.
    float x = 0.0f;
    u16 previous = 0;
    int boxes = 0;
    for (const char16_t* p = word; *p; ++p) {
        ToviFontOld::Glyph g;
        ASSERT_TRUE(font->GetFontData().GetGlyph(*p, g));
        const int k = previous ? font->GetFontData().GetKern(g, previous) : 0;
        const int left = 260 + int(x) + k + g.mXOffset, top = 220 + g.mYOffset;
        // The box is widened by a pixel on each side for soft edges, and counts as at least 4
        // wide. With left at 300, a glyph 2 wide allows columns 299 to 304 and one 10 wide allows
        // 299 to 310.
        for (int yy = top - 1; yy <= top + g.mHeight; ++yy)
            for (int xx = left - 1; xx <= left + (g.mWidth > 4 ? g.mWidth : 4); ++xx)
                if (xx >= 0 && xx < 640 && yy >= 0 && yy < 480) inside[size_t(yy * 640 + xx)] = true;
        x += float(font->GetCharacterWidth(*p, previous));
        previous = *p;
        ++boxes;
    }
    int lit = 0, outside = 0;
    for (int yy = 0; yy < 480; ++yy)
        for (int xx = 0; xx < 640; ++xx)
            if (Channel(px, xx, yy, 0) > 40) {
                ++lit;
                if (!inside[size_t(yy * 640 + xx)]) ++outside;
            }
    EXPECT_EQ(boxes, 8);
    // Needed beside the next check, which a blank screen would pass as well.
    EXPECT_GT(lit, 150) << "the word is drawn";
    EXPECT_EQ(outside, 0) << "every lit pixel lies inside a glyph box";
}


// A driver's name over a car, 4 m from a camera looking at it in perspective:
// drawn where the car is (the middle of the view), upright and readable from
// the left ("l." puts its tall glyph left of its short one).
void FrontEndPixels::CheckNameInTheWorld() {
    FEngFont* font = FindFont(FEHashUpper("FONT_PIXELS"));
    ASSERT_NE(font, nullptr);
    gl->mExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    // The earlier checks drew in the same context, so the cached state is dropped and this draw
    // does not lean on what they left.
    eResetRenderStateCache();
    eResetShadingState();
    eClearCachedTextureState();
    eInvalidateMeshSetupCache();
    // The eye differs from the car along x alone, 24 - 20 = 4 m, so the car projects to the middle
    // of the view.
    const bVector3 at(20.0f, -5.0f, 1.4f), eye(24.0f, -5.0f, 1.4f);
    Camera camera;
    bMatrix4 look;
    eCreateLookAtMatrix(&look, eye, at, bVector3(0.0f, 0.0f, 1.0f));
    camera.SetCameraMatrix(look, 1.0f);
    camera.SetCameraMatrix(look, 1.0f);
    View& view = View::sViews[EVIEW_PLAYER1];
    // The view is shared and the camera is a local, so the old pointer is put back before the
    // first assertion that could return early.
    Camera* before = view.mCamera;
    view.mCamera = &camera;
    eViewPlatInfo::CalculateViewMatricies(&view, 0.0f, 0.0f, 0.0f);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    GXSetProjection(view.mPlatInfo->mProjectionMatrix.Rows(), GX_PERSPECTIVE);
    eSetZBuffering(false, false);
    bMatrix4 m;
    CarAnim::DriverNameMatrix(at, eye, &m);
    FEngFont::RenderString(font, &view, "l.", 0xFFFFFFFFu, &m);
    const std::vector<u8> px = Read();
    view.mCamera = before;
    int minX = 640, maxX = -1, lit = 0;
    // Gathers the lit count and the leftmost and rightmost lit columns in one pass; the row does
    // not matter here.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (Channel(px, x, y, 0) > 40) ++lit, minX = std::min(minX, x), maxX = std::max(maxX, x);
    ASSERT_GT(lit, 10) << "the name is drawn";
    // Counts the lit pixels in one column, which tells a tall stroke from a dot.
    auto columnHeight = [&](int x) {
        int h = 0;
        for (int y = 0; y < 480; ++y) h += Channel(px, x, y, 0) > 40;
        return h;
    };
    // Measured one column in from either end, past the soft edge. With a stroke of 14 pixels and a
    // dot of 2 this reads 14 > 4; mirrored it would read 2 > 28 and fail.
    EXPECT_GT(columnHeight(minX + 1), 2 * columnHeight(maxX - 1)) << "the tall 'l' left of the dot: not mirrored";
}

// Each part clears the screen before it draws, so no part sees another's pixels. AddToRenderList
// does the drawing itself: nothing else stands between it and Read.
TEST_F(FrontEndPixels, AFlatImageCoversItsRectangleAHalfAlphaGroupHalvesItAndAWordStaysInItsGlyphBoxes) {
    NEED_GL();
    gl->mExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    FEGlTest::FrontEndProjection();
    cFEngRender::mInstance->AddToRenderList(FlatImage(-100, 50)); // centre (220, 290): 188..251 by 258..321
    const std::vector<u8> px = Read();
    int covered = 0, minX = 640, maxX = -1, minY = 480, maxY = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (Channel(px, x, y, 0) > 20) {
                ++covered;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // Together with the four limits below this rules out holes: they enclose 64 x 64 pixels, and
    // all 4096 must be lit.
    EXPECT_EQ(covered, 64 * 64);
    EXPECT_EQ(minX, 188);
    EXPECT_EQ(maxX, 251);
    EXPECT_EQ(minY, 258) << "read back from the top, as the screen space counts";
    EXPECT_EQ(maxY, 321);
    const int cx = 220, cy = 290;
    EXPECT_NEAR(Channel(px, cx, cy, 0), 200, 3);
    EXPECT_NEAR(Channel(px, cx, cy, 1), 100, 3);
    EXPECT_NEAR(Channel(px, cx, cy, 2), 40, 3);

    // Inside a group of alpha 128 the image lays half over black (one pack
    // load a binary: the pack table outlives the test heap).
    gl->mExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    FEGlTest::FrontEndProjection();
    FEGroup* group = new FEGroup();
    group->SetDataSize(sizeof(FEObjData));
    std::memset(static_cast<void*>(group->mData), 0, sizeof(FEObjData));
    group->mData->Rot = FEQuaternion();
    group->mData->Size = FEVector3(1, 1, 1);
    // Alpha is the top byte, 0x80 = 128; the colour is white, so the group changes the image's
    // opacity and not its tint.
    group->mData->Col = FEColor(0x80FFFFFFu);
    mMade.push_back(group);
    // The context must exist before the image that names it is added, since adding draws at once.
    cFEngRender::mInstance->GenerateRenderContext(1, group);
    FEImage* image = FlatImage(0, 0);
    image->mRenderContext = 1;
    cFEngRender::mInstance->AddToRenderList(image);
    const std::vector<u8> half = Read();
    // The image's own alpha is full, so the group's 128 decides: 200 * 128 / 255 is about 100, and
    // likewise 100 gives 50 and 40 gives 20.
    EXPECT_NEAR(Channel(half, 320, 240, 0), 100, 4);
    EXPECT_NEAR(Channel(half, 320, 240, 1), 50, 4);
    EXPECT_NEAR(Channel(half, 320, 240, 2), 20, 4);

    CheckDrawnWord();
    CheckNameInTheWorld();
}

} // namespace

#undef NEED_GL
