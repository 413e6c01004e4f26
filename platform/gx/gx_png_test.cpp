// Screenshot files: what is written reads back through libpng as the same
// RGB pixels (alpha dropped), and an unwritable path is refused with its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gx/gx_png.h"

// Round-trips a 3 x 2 picture through GxWritePng and GxReadPng in a temporary file, then checks
// that both functions refuse a path in a directory that does not exist. The source alphas differ
// from pixel to pixel, so a stored alpha would show.
TEST(GxPng, WrittenPictureReadsBackAsItsRgbPixels) {
    const u32 w = 3, h = 2;
    const u8 rgba[w * h * 4] = {255, 0, 0, 7, 0, 255, 0, 0, 0, 0, 255, 255, 1, 2, 3, 4, 128, 128, 128, 9, 250, 251, 252, 0};
    const std::string path = ::testing::TempDir() + "gx_png_round_trip.png";
    char error[256] = {};
    ASSERT_TRUE(GxWritePng(path.c_str(), rgba, w, h, error, sizeof(error))) << error;
    std::vector<u8> back;
    u32 bw = 0, bh = 0;
    ASSERT_TRUE(GxReadPng(path.c_str(), back, bw, bh));
    ASSERT_EQ(bw, w);
    ASSERT_EQ(bh, h);
    for (u32 i = 0; i < w * h; ++i) {
        for (u32 c = 0; c < 3; ++c) EXPECT_EQ(back[4 * i + c], rgba[4 * i + c]) << "pixel " << i;
        // The file holds RGB and the reader asks for RGBA, so libpng fills in opaque alpha: the
        // first pixel goes in with 7 and comes back with 255.
        EXPECT_EQ(back[4 * i + 3], 255) << "alpha is not stored";
    }
    std::remove(path.c_str());
}

TEST(GxPng, UnwritablePathIsRefusedByName) {
    const u8 rgba[4] = {};
    char error[256] = {};
    EXPECT_FALSE(GxWritePng("/nonexistent-dir/x.png", rgba, 1, 1, error, sizeof(error)));
    EXPECT_NE(std::string(error).find("/nonexistent-dir/x.png: cannot be written"), std::string::npos) << error;
    std::vector<u8> back;
    u32 w, h;
    EXPECT_FALSE(GxReadPng("/nonexistent-dir/x.png", back, w, h));
}
