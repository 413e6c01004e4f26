// The frame display: its colour tables and address maps against their
// formulas, and pixels drawn on a headless context from hand-made planes
// (the conversion, the crop of the border, the orientation, the placement
// on 16:9 and 4:3 screens).
#include "movie/movie_display.h"
#include "movie/rcmp.h"
#include "movie/shape.h"
#include "platform/gx/gx_gl.h"
#include "platform/vp6/vp6.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Checks the display in two steps: first the pure functions against worked values, then real
// pixels read back from a software-rendered frame buffer. The pixel tests share one GL context and
// executor for the suite, while memory hooks, screen hooks and the cleared background are set anew
// for each test. Their Draw helper follows the player's order of calls: first frame, current
// image, draw, flush. Where no context can be made they are skipped, or fail if CI is set.
TEST(MovieDisplayTables, TablesAreTheHalvedBt601Factors) {
    u16 y[256], v[256], u[256];
    MovieDisplay::BuildTables(y, v, u);
    EXPECT_EQ(y[0], 0xFF00);
    EXPECT_EQ(y[200], 0xFF00 | 200);
    EXPECT_EQ(u[128], 42 << 8 | 128);  // alpha 42.67 truncated, intensity 128
    EXPECT_EQ(v[128], 128 << 8 | 85);
    EXPECT_EQ(v[255] >> 8, 217);        // 0.701 x 127 + 128
    EXPECT_EQ(v[255] & 0xFF, 39);       // -0.35705 x 127 + 85.33 = 39.99
    EXPECT_EQ(u[0] >> 8, 64);           // -0.17205 x -128 + 42.67 = 64.69
    EXPECT_EQ(u[0] & 0xFF, 14);         // 0.886 x -128 + 128 = 14.59
    EXPECT_EQ(v[0] >> 8, 38);           // 0.701 x -128 + 128 = 38.27
}

// The cases take both plane widths of a 640-wide bordered movie, 736 and 368. Position (13, 1)
// with W = 368 is byte 381: tile 11, byte 29 in it, so row 3 and column 5, and the stored row is 3
// - 1 + 128 = 130. The cases with 126 and 127 cover rows that move up.
TEST(MovieDisplayTables, AddressMapsFollowTheTiledPosition) {
    struct Case {
        int x, y, W;
        MovieDisplay::MapTexel a, b;
    } cases[] = {
        {0, 0, 736, {0, 0}, {0, 128}},    {9, 0, 736, {0, 0}, {1, 129}},   {100, 2, 736, {49, 0}, {4, 126}},
        {735, 3, 736, {91, 0}, {7, 128}}, {13, 1, 368, {11, 0}, {5, 130}}, {367, 2, 368, {34, 0}, {7, 127}},
    };
    for (const Case& c : cases) {
        const MovieDisplay::MapTexel a = MovieDisplay::MapA(c.x, c.y, c.W, 8, 4), b = MovieDisplay::MapB(c.x, c.y, c.W, 8, 4);
        EXPECT_EQ(a.s, c.a.s) << c.x << "," << c.y;
        EXPECT_EQ(a.t, c.a.t) << c.x << "," << c.y;
        EXPECT_EQ(b.s, c.b.s) << c.x << "," << c.y;
        EXPECT_EQ(b.t, c.b.t) << c.x << "," << c.y;
    }
    EXPECT_EQ(MovieDisplay::Tiled16Offset(9, 0, 736), 66u);
    // The last texel of a 736 x 4 map: 183 x 32 + 3 x 8 + 3 x 2 = 5886, the final two of its 5888
    // bytes.
    EXPECT_EQ(MovieDisplay::Tiled16Offset(735, 3, 736), 5886u);
}

// The last case has a picture smaller than the screen in both directions: (704 - 320) / 2 = 192
// and (480 - 240) / 2 = 120.
TEST(MovieDisplayTables, QuadFillsWidescreenAndLetterboxesOn4By3) {
    const MovieDisplay::Rect wide = MovieDisplay::QuadFor(640, 480, 640, 480, true);
    EXPECT_EQ(wide.x0, 0);
    EXPECT_EQ(wide.y0, 0);
    EXPECT_EQ(wide.x1, 640);
    EXPECT_EQ(wide.y1, 480);
    const MovieDisplay::Rect narrow = MovieDisplay::QuadFor(640, 480, 640, 480, false);
    EXPECT_EQ(narrow.y0, 60);
    EXPECT_EQ(narrow.y1, 420);
    const MovieDisplay::Rect centred = MovieDisplay::QuadFor(320, 240, 704, 480, true);
    EXPECT_EQ(centred.x0, 192);
    EXPECT_EQ(centred.y0, 120);
}

// Ties LayoutOf to the buffer that Vp6CopyPicture writes: if either changed its border, plane
// order or row order alone, a sample would be found in the wrong place.
TEST(MovieDisplayTables, AKitPictureReadsBackUnchangedThroughTheBorderedLayout) {
    constexpr int w = 48, h = 32;
    std::vector<u8> y(w * h), u(w * h / 4), v(w * h / 4);
    // The three planes step by different odd amounts, so neighbouring samples differ and a shift
    // by a column or a row shows up.
    for (size_t i = 0; i < y.size(); ++i) y[i] = u8(i * 7 + 3);
    for (size_t i = 0; i < u.size(); ++i) u[i] = u8(i * 5 + 1), v[i] = u8(250 - i * 3);
    std::vector<u8> block(64 + Vp6FrameBufferSize(w, h));
    SHAPE* image = reinterpret_cast<SHAPE*>(block.data());
    std::memset(image, 0, 32);
    image->mWidth = w;
    image->mHeight = h;
    image->mFlags = kShapeDataAtOffset;
    const u32 offset = 64;
    // The flag says that the samples lie at an offset, and that offset, 64, is written at byte 16
    // of the header.
    std::memcpy(block.data() + 16, &offset, 4);
    const u8* const planes[3] = {y.data(), u.data(), v.data()};
    const int pitches[3] = {w, w / 2, w / 2};
    Vp6CopyPicture(block.data() + 64, w, h, planes, pitches);
    const MovieDisplay::Planes p = MovieDisplay::LayoutOf(image, true);
    ASSERT_EQ(p.mW, w + 96);
    ASSERT_TRUE(p.mBottomUp);
    // Texture row 0 is the picture's bottom row; the picture starts 48 (24) columns in.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) ASSERT_EQ(p.mY[(h - 1 - r) * p.mW + 48 + c], y[size_t(r * w + c)]) << c << "," << r;
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            ASSERT_EQ(p.mU[(h / 2 - 1 - r) * (p.mW / 2) + 24 + c], u[size_t(r * w / 2 + c)]) << c << "," << r;
            ASSERT_EQ(p.mV[(h / 2 - 1 - r) * (p.mW / 2) + 24 + c], v[size_t(r * w / 2 + c)]) << c << "," << r;
        }
}

// ---- pixels

constexpr u32 kFifoSize = 512 * 1024;
alignas(32) u8 gFifo[kFifoSize];
bool sWide = true;

// 32-byte aligned at `offset`, the block's start kept just before for AlignedTestFree.
void* AlignedTestAlloc(const char*, unsigned size, unsigned, unsigned offset, int) {
    // The 64 extra bytes pay for the saved pointer and the rounding: the result lies 16 to 47
    // bytes into the block, so its end stays inside. With a block at 0x1010 and offset 16, the
    // rounded address is 0x1040 and the result 0x1030, which makes result + 16 aligned. The
    // alignment argument is ignored, as the display asks for 32 throughout.
    u8* block = static_cast<u8*>(std::malloc(size_t(size) + 64));
    if (!block) return nullptr;
    u8* p = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(block) + 16 + offset + 31) & ~uintptr_t{31}) - offset;
    std::memcpy(p - sizeof(void*), &block, sizeof(void*));
    return p;
}
// Takes just what AlignedTestAlloc returned, as it reads the block's start from the bytes before
// p.
void AlignedTestFree(void* p) {
    void* block;
    std::memcpy(&block, static_cast<u8*>(p) - sizeof(void*), sizeof(void*));
    std::free(block);
}

// An image in the VP6 layout: the header, then the kit's buffer in the same block.
struct BorderedImage {
    int mW, mH;
    std::vector<u8> mBlock;
    BorderedImage(int w, int h) : mW(w), mH(h), mBlock(64 + Vp6FrameBufferSize(w, h)) {
        SHAPE* s = Image();
        std::memset(s, 0, 32);
        SHAPE_settype(s, kShapeTypeMovieVp6);
        s->mWidth = u16(w);
        s->mHeight = u16(h);
        s->mFlags = kShapeDataAtOffset;
        const u32 offset = 64;
        std::memcpy(mBlock.data() + 16, &offset, 4);
    }
    // Image and Buffer point into the vector's storage, so they last as long as the object and the
    // vector is not resized.
    SHAPE* Image() { return reinterpret_cast<SHAPE*>(mBlock.data()); }
    u8* Buffer() { return mBlock.data() + 64; }
    // Every sample, border included.
    void Fill(u8 y, u8 u, u8 v) {
        // For 64 x 48, Y takes 160 x 144 = 23040 bytes and U and V take 80 x 72 = 5760 each.
        const size_t ySize = size_t(mW + 96) * size_t(mH + 96), c = size_t((mW + 96) / 2) * size_t((mH + 96) / 2);
        std::memset(Buffer(), y, ySize);
        std::memset(Buffer() + ySize, u, c);
        std::memset(Buffer() + ySize + c, v, c);
    }
    // Picture row r (0 at the top), column c of Y.
    u8& Y(int r, int c) { return Buffer()[size_t(48 + mH - 1 - r) * size_t(mW + 96) + size_t(48 + c)]; }
};

class MovieDisplayPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The final 0 leaves a value already set in the environment alone.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        char error[256] = {};
        sContext = GxEglHeadless::Create(error, sizeof(error));
        // A failure is kept as text and leaves sExecutor null; SetUp then decides between skipping
        // and failing.
        if (!sContext) return void(sError = error);
        sExecutor = std::make_unique<GxGlExecutor>(*sContext);
        if (!sExecutor->Init(640, 528, error, sizeof(error))) {
            sError = error;
            sExecutor.reset();
        }
    }
    static void TearDownTestSuite() {
        // The backend is detached before the executor goes, and the executor goes before the
        // context it was made from.
        GxSetBackend(nullptr);
        sExecutor.reset();
        sContext.reset();
    }
    void SetUp() override {
        if (!sExecutor) {
            if (std::getenv("CI")) FAIL() << "no headless GL context: " << sError;
            GTEST_SKIP() << "SKIPPED: no headless GL context (" << sError << ")";
        }
        RCMP::rcmp_sys.alloc = AlignedTestAlloc;
        RCMP::rcmp_sys.free = AlignedTestFree;
        // The hook is a plain function pointer, so it reads the global sWide at each draw, and a
        // test can change the aspect after SetUp.
        gMovieScreen.mWidescreen = [] { return sWide; };
        sWide = true;
        GxSetBackend(sExecutor.get());
        ASSERT_NE(GXInit(gFifo, kFifoSize), nullptr);
        // Red 10 marks a pixel that no quad has touched; the tests look for it outside the
        // picture.
        sExecutor->ClearEfb(GXColor{10, 20, 30, 255}, 0xFFFFFF);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetScissor(0, 0, 640, 480);
    }
    void TearDown() override {
        // The display is destroyed first, since its destructor frees through the hooks that are
        // reset below. This also runs after a skipped SetUp, when there is no display.
        PlatFinishMovie();
        gMovieScreen = MovieScreen{};
        RCMP::rcmp_sys = RCMP::RCMP_SYSTEM{};
        GxSetBackend(nullptr);
    }
    static void Draw(SHAPE* image, bool bordered) {
        // Has an effect on the first call of a test only; later draws use the same display.
        PlatSetFirstMovieFrame(nullptr, image, bordered);
        ASSERT_NE(gREVVD, nullptr);
        FillInTextureInfo(image);
        REVDrawMovie();
        GXFlush();
    }
    struct Rgb {
        int r, g, b;
    };
    static Rgb Pixel(int x, int y) {
        u8 p[4];
        sExecutor->ReadColor(u32(x), u32(y), 1, 1, p);
        return {p[0], p[1], p[2]};
    }
    static inline std::unique_ptr<GxEglHeadless> sContext;
    static inline std::unique_ptr<GxGlExecutor> sExecutor;
    static inline std::string sError;
};

TEST_F(MovieDisplayPixels, FlatPlanesConvertAsTheTablesSay) {
    struct Case {
        u8 y, u, v;
        int r, g, b;
    } cases[] = {
        {128, 128, 128, 128, 126, 128}, {0, 128, 128, 0, 0, 0}, {255, 128, 128, 255, 253, 255}, {128, 128, 255, 255, 34, 128}, // R 306 clamped; G 128 + 2 x (42 + 39 - 128)
    };
    BorderedImage image(64, 48);
    for (const Case& c : cases) {
        image.Fill(c.y, c.u, c.v);
        Draw(image.Image(), true);
        // One point inside the quad and its two opposite corners: 288 = (640 - 64) / 2 and 351 =
        // 288 + 63, 216 = (480 - 48) / 2 and 263 = 216 + 47.
        for (const auto& at : {std::pair{300, 230}, std::pair{288, 216}, std::pair{351, 263}}) {
            const Rgb p = Pixel(at.first, at.second);
            EXPECT_NEAR(p.r, c.r, 1) << int(c.y) << " " << int(c.v) << " at " << at.first << "," << at.second;
            EXPECT_NEAR(p.g, c.g, 1) << int(c.y) << " " << int(c.v);
            EXPECT_NEAR(p.b, c.b, 1) << int(c.y) << " " << int(c.v);
        }
    }
}

TEST_F(MovieDisplayPixels, BorderedFrameShowsNoBorderAndItsTopRowOnTop) {
    BorderedImage image(64, 48);
    image.Fill(0, 128, 128); // the border black
    // The top row, bottom row and left column each get their own level, so a flipped picture or a
    // crop that is off by one can't pass. At the top left corner the row's 250 wins.
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 64; ++c) image.Y(r, c) = r == 0 ? 250 : c == 0 ? 200 : r == 47 ? 60 : 128;
    Draw(image.Image(), true);
    const int x0 = (640 - 64) / 2, y0 = (480 - 48) / 2;
    std::vector<u8> rows(64 * 48 * 4);
    sExecutor->ReadColor(x0, y0, 64, 48, rows.data());
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 64; ++c) {
            const int want = r == 0 ? 250 : c == 0 ? 200 : r == 47 ? 60 : 128;
            ASSERT_NEAR(rows[size_t(4 * (r * 64 + c))], want, 1) << "picture " << c << "," << r;
        }
    EXPECT_EQ(Pixel(x0 - 1, y0 + 5).r, 10); // outside the quad: the clear colour
    EXPECT_EQ(Pixel(x0 + 64, y0 + 5).r, 10);
}

TEST_F(MovieDisplayPixels, FourByThreeDrawsThreeHundredSixtyLinesCentred) {
    sWide = false;
    BorderedImage image(64, 48);
    image.Fill(200, 128, 128);
    Draw(image.Image(), true);
    EXPECT_EQ(Pixel(300, 59).r, 10);
    EXPECT_NEAR(Pixel(300, 60).r, 200, 1);
    EXPECT_NEAR(Pixel(300, 419).r, 200, 1);
    EXPECT_EQ(Pixel(300, 420).r, 10);
}

TEST_F(MovieDisplayPixels, UnborderedPlanesAreReadTopRowFirst) {
    constexpr int w = 32, h = 16;
    // The block starts out as 128 throughout, which leaves U and V neutral; the header and Y are
    // then written over it.
    std::vector<u8> block(16 + w * h * 3 / 2, 128);
    SHAPE* s = reinterpret_cast<SHAPE*>(block.data());
    std::memset(s, 0, 16);
    SHAPE_settype(s, kShapeTypeMovieMad);
    s->mWidth = w;
    s->mHeight = h;
    u8* y = block.data() + 16;
    std::memset(y, 128, w * h);
    std::memset(y, 240, w); // the top row
    Draw(s, false);
    const int x0 = (640 - w) / 2, y0 = (480 - h) / 2;
    EXPECT_NEAR(Pixel(x0 + 3, y0).r, 240, 1);
    EXPECT_NEAR(Pixel(x0 + 3, y0 + 1).r, 128, 1);
    EXPECT_NEAR(Pixel(x0 + 3, y0 + h - 1).r, 128, 1);
}

TEST_F(MovieDisplayPixels, AnImageWithoutAPictureDrawsNothing) {
    BorderedImage image(64, 48);
    image.Fill(200, 128, 128);
    // The display is made while the image still has its size, so that the empty width is met by
    // iDraw and not by the constructor.
    PlatSetFirstMovieFrame(nullptr, image.Image(), true);
    image.Image()->mWidth = 0; // as a frame before its first decode
    FillInTextureInfo(image.Image());
    REVDrawMovie();
    GXFlush();
    EXPECT_EQ(Pixel(320, 240).r, 10);
}

} // namespace
