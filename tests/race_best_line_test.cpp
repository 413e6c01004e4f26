// A headless race run twice, with player 1's best-line option on and off: the
// same frame differs only by the racing line, a green ribbon on the road that
// reaches ahead of the player's car (above its body in the chase camera's
// view) and hardly behind it. The run without the line (the option's default)
// is the skid-mark test's, the same pad script's first frames.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/gx_png.h"
#include "tests/drawn_runs.h"
#include "tests/sample_car_colours.h"

#include <gtest/gtest.h>

namespace {

bool IsBodyColour(const u8* p) { return kltest::IsStockPaintColour(p); }

std::vector<u8> ReadShot(const std::string& dir, u32& w, u32& h) {
    std::vector<u8> rgba;
    EXPECT_TRUE(GxReadPng((dir + "/shots/frame_000300.png").c_str(), rgba, w, h)) << dir;
    return rgba;
}

std::vector<u8> RunRaceWithTheLine(const std::string& dir, u32& w, u32& h) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/save");
    // Drawn only from three frames before the one picture read.
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir +
                            "/save --headless --skip-fe --set HUDBestLineOn=1 --pad-script " + KL_PAD_SCRIPT +
                            " --draw-frames 297-300 --frames 300 --screenshot-every 300 " + dir + "/shots > " + dir + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ReadShot(dir, w, h);
}

TEST(RaceBestLine, TheRibbonLiesOnTheRoadAheadOfThePlayersCar) {
    const std::string base = std::string(KL_WORK_DIR) + "/race_best_line";
    u32 w = 0, h = 0, w0 = 0, h0 = 0;
    const std::vector<u8> on = RunRaceWithTheLine(base + "_on", w, h);
    const std::vector<u8> off = ReadShot(kltest::drawn::SharedRun("race_brake", KL_DRAWN_RACE_BRAKE_ARGS), w0, h0);
    ASSERT_TRUE(w == w0 && h == h0 && !on.empty() && on.size() == off.size());
    u32 top = h, bottom = 0;
    std::vector<u32> ribbonRows;
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * w + x) * 4;
            if (IsBodyColour(&on[i])) top = std::min(top, y), bottom = std::max(bottom, y);
            // Greener than the same pixel without the line.
            const int greener = (int(on[i + 1]) - int(on[i])) - (int(off[i + 1]) - int(off[i]));
            if (greener > 4) ribbonRows.push_back(y);
        }
    ASSERT_LT(top, bottom) << "the player's car is in view";
    // The paint ends at the sill, 0.42 m up: below it the wheels stand to
    // 0.15 m over the road, 0.3 of the paint's 0.9 m height lower on the screen.
    bottom += (bottom - top) * 3 / 10;
    size_t ahead = 0, behind = 0;
    for (u32 y : ribbonRows) ahead += y < top, behind += y > bottom;
    EXPECT_GT(ribbonRows.size(), 1000u);
    EXPECT_GT(ahead, 100u);
    EXPECT_LT(behind * 4, ahead) << "faded out near and behind the car";
}

} // namespace
