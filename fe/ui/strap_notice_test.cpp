// The built-in boot notices: every language's picture unpacks and binds, each
// language has its own text, another language falls back to English; drawn
// on a headless GL context it fades with its alpha, fills the 4:3 screen's
// width and on 16:9 stands 480 wide in the middle (pixel probes).
#include "fe/ui/strap_notice.h"

#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "platform/gx/gx_texture_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr u32 kNoticeFifoSize = 512 * 1024;
// GXInit takes its FIFO as memory the caller owns, aligned to 32 bytes.
alignas(32) u8 gNoticeFifo[kNoticeFifoSize];

// Gives four bytes a texel, row by row, so texel (x, y) starts at (y * width + x) * 4; the result
// is empty when the palette has no texture 0.
std::vector<u8> NoticeDecoded(const StrapNoticePicture& p) {
    GXTexObj t{};
    std::vector<u8> rgba;
    if (!TPLGetGXTexObjFromPalette(&p.GetPalette(), &t, 0)) return rgba;
    rgba.resize(size_t(t.mWidth) * t.mHeight * 4);
    GxDecodeTexture(t.mFormat, t.mWidth, t.mHeight, t.mImage, GxTexImageSize(t.mFormat, t.mWidth, t.mHeight), nullptr, 0,
                    0, rgba.data());
    return rgba;
}

TEST(StrapNoticeTest, EveryLanguagesPictureUnpacksWithItsOwnTextAndOthersFallBackToEnglish) {
    ASSERT_EQ(kStrapNoticeImageCount, 6);
    // Slots 1 to 6 match the language numbers and slot 0 serves the fallback loads below; static
    // keeps the large pictures off the stack.
    static StrapNoticePicture pictures[7];
    std::vector<std::vector<u8>> images;
    for (int language = 1; language <= 6; ++language) {
        char fault[160] = "";
        ASSERT_TRUE(pictures[language].Load(language, fault, sizeof fault)) << fault;
        EXPECT_EQ(pictures[language].GetLanguage(), language);
        TplImageRecord r{};
        ASSERT_TRUE(TPLGet(&pictures[language].GetPalette(), 0, &r));
        EXPECT_EQ(r.mFormat, GX_TF_I4);
        EXPECT_EQ(r.mWidth, 640);
        EXPECT_EQ(r.mHeight, 448);
        images.push_back(NoticeDecoded(pictures[language]));
        size_t lit = 0;
        // The texture is an intensity format, so the red byte alone tells how bright a texel is.
        for (size_t i = 0; i < images.back().size(); i += 4) lit += images.back()[i] > 128;
        EXPECT_GT(lit, 5000u) << "language " << language << " has text";
        EXPECT_EQ(images.back()[0], 0) << "a black margin";
        // Each picture is compared with those before it, which covers all 15 pairs by the last
        // language; language n sits at index n - 1.
        for (int other = 1; other < language; ++other)
            EXPECT_NE(images[size_t(other - 1)], images.back()) << language << " and " << other;
    }
    // These numbers lie outside 1..6, and loading them into one object also checks that a picture
    // can be loaded again.
    for (int language : {0, 7, 9}) {
        char fault[160] = "";
        ASSERT_TRUE(pictures[0].Load(language, fault, sizeof fault)) << fault;
        EXPECT_EQ(pictures[0].GetLanguage(), 1) << language;
    }
}

// Finds a white run in the decoded picture, works out where Draw should put it, then probes that
// pixel for each shape and alpha.
TEST(StrapNoticeTest, DrawnItFadesWithItsAlphaAndStandsFourHundredEightyWideOnAWideScreen) {
    // Set before the context is created, as the GL driver reads them then; the last 0 keeps a
    // value already in the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    char err[256] = {};
    std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(err, sizeof(err));
    if (!context) {
        if (std::getenv("CI")) FAIL() << "no headless GL context: " << err;
        GTEST_SKIP() << "SKIPPED: no headless GL context (" << err << ")";
    }
    GxGlExecutor executor(*context);
    ASSERT_TRUE(executor.Init(640, 528, err, sizeof(err))) << err;
    GxSetBackend(&executor);
    GXInit(gNoticeFifo, kNoticeFifoSize);

    static StrapNoticePicture picture;
    char fault[160] = "";
    ASSERT_TRUE(picture.Load(1, fault, sizeof fault)) << fault;
    const std::vector<u8> image = NoticeDecoded(picture);
    // A run of 8 full-white texels: any screen pixel that samples inside it is white.
    int runX = -1, runY = -1, right = 0;
    for (int y = 0; y < 448; ++y)
        for (int x = 0, run = 0; x < 640; ++x) {
            const bool white = image[size_t(y * 640 + x) * 4] == 255;
            if (image[size_t(y * 640 + x) * 4] > 0 && x > right) right = x;
            run = white ? run + 1 : 0;
            // x is the eighth texel here, so a run ending at x = 107 starts at 100; only the first
            // run found is kept.
            if (run == 8 && runX < 0) runX = x - 7, runY = y;
        }
    ASSERT_GE(runX, 0);
    ASSERT_GT(right, 500) << "the text spans most of the width";

    std::vector<u8> frame(640 * 448 * 4);
    auto pixel = [&](int x, int y) { return int(frame[size_t(y * 640 + x) * 4]); };
    const struct {
        bool mWide;
        int mAlpha;
    } rows[] = {{false, 255}, {false, 128}, {false, 0}, {true, 255}};
    for (const auto& r : rows) {
        // Grey 90 rather than black, so the black checks below fail if the background quad is not
        // drawn.
        executor.ClearEfb(GXColor{90, 90, 90, 255}, 0xFFFFFF);
        picture.Draw(r.mAlpha, r.mWide, 448);
        GXFlush();
        executor.ReadColor(0, 0, 640, 448, frame.data());
        const float scale = r.mWide ? 0.75f : 1.0f, left = r.mWide ? 80.0f : 0.0f;
        // Aims at the middle of the run: with runX = 100 the 4:3 pixel is 104 and the wide one is
        // 80 + 104 * 0.75 = 158. runY needs no scaling, because the picture is as tall as the
        // screen.
        const int sx = int(left + (float(runX) + 4.0f) * scale);
        EXPECT_NEAR(pixel(sx, runY), r.mAlpha, 2) << "wide " << r.mWide << ", alpha " << r.mAlpha;
        EXPECT_EQ(pixel(2, 2), 0) << "black around the text";
        EXPECT_EQ(pixel(637, 445), 0);
        // The rightmost lit column lands at 80 + 0.75 x on the wide screen: nothing lit past it.
        const int edge = int(left + float(right + 1) * scale) + 1;
        // With right = 599 the count starts at 80 + 600 * 0.75 + 1 = 531 on the wide screen and at
        // 601 on 4:3.
        int litPast = 0;
        for (int y = 0; y < 448; ++y)
            for (int x = edge; x < 640; ++x) litPast += pixel(x, y) > 0;
        EXPECT_EQ(litPast, 0) << "wide " << r.mWide;
    }
    GxSetBackend(nullptr);
}

} // namespace
