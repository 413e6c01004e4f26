// A headless start without the front end whose player's car is the striped
// preset ride: its skin is composed from the preset skin's stripe vinyl, so
// the car's body (dark where the vinyl leaves the skin clear) carries the
// stripes' white in the shot, and the stock body's magenta shows nowhere.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/gx_png.h"
#include "tests/sample_car_colours.h"

#include <gtest/gtest.h>

namespace {

// The skin is black where the vinyl leaves it clear, but the paint mirrors the
// race's grey sphere map, up to its grazing strength: the base reads as a dark
// grey, every channel under 80 and within 16 of the others (the stock magenta
// and the lamps' red are far from grey, the road far brighter).
bool IsBodyBase(const u8* p) {
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    return hi < 80 && hi - lo < 16;
}
bool IsStripe(const u8* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
bool IsStockBody(const u8* p) { return kltest::IsStockPaintColour(p); }

TEST(RaceStripedPreset, ThePresetsStripesShowOnTheCarBody) {
    const std::string dir = std::string(KL_WORK_DIR) + "/race_striped_preset";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Drawn only from three frames before the one picture read.
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir +
                            "/save --headless --skip-fe --set SkipFEPlayerCar=samplecar_striped"
                            " --draw-frames 297-300 --frames 300 --screenshot-every 300 " + dir + "/shots > " + dir + ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<u8> rgba;
    u32 w = 0, h = 0;
    ASSERT_TRUE(GxReadPng((dir + "/shots/frame_000300.png").c_str(), rgba, w, h));
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    // The body: the dark patch in the lower half, behind which the chase camera
    // sits, above the HUD's bottom bar (the frame's last tenth), whose grey
    // boxes would read as the base too.
    u32 x0 = w, x1 = 0, y0 = h, y1 = 0;
    size_t base = 0, stock = 0;
    for (u32 y = h / 2; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const u8* p = &rgba[(size_t(y) * w + x) * 4];
            stock += IsStockBody(p);
            if (y >= h * 9 / 10 || !IsBodyBase(p)) continue;
            ++base;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    EXPECT_EQ(stock, 0u) << "the stock skin shows";
    ASSERT_GT(base, 2000u);
    EXPECT_GT((x0 + x1) / 2, w * 35 / 100);
    EXPECT_LT((x0 + x1) / 2, w * 65 / 100);
    // The stripes run across the body: white rows within its bounds, on both halves of it.
    size_t left = 0, right = 0;
    for (u32 y = y0; y <= y1; ++y)
        for (u32 x = x0; x <= x1; ++x)
            if (IsStripe(&rgba[(size_t(y) * w + x) * 4])) ++(x < (x0 + x1) / 2 ? left : right);
    EXPECT_GT(left, 300u);
    EXPECT_GT(right, 300u);
}

} // namespace
