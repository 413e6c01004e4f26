// A headless race on the grid, run twice: with the light flares drawn (the
// development race the screenshot test reads too) and with DrawLightFlares 0. The street lights above the horizon and the cars' head
// and tail lights in the lower half make pixels brighter, and the flares never
// darken anything (they are added to what is drawn).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/gx_png.h"
#include "tests/drawn_runs.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kShots[] = {"frame_000120.png", "frame_000240.png"};

std::string RunRace(const std::string& name, const char* extra) {
    const std::string dir = std::string(KL_WORK_DIR) + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir +
                            "/save --headless --skip-fe " + extra + " --frames 240 --screenshot-every 120 " + dir +
                            "/shots > " + dir + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir + "/shots/";
}

TEST(RaceLightFlares, StreetLightsAndCarLightsBrightenTheirPixels) {
    const std::string on = kltest::drawn::SharedRun("race", KL_DRAWN_RACE_ARGS) + "/shots/";
    // Drawn from 10 frames before the first picture read and on through the
    // second: after an undrawn stretch the second comes back a level brighter
    // in places than the drawn run's, which would read as darkened by flares.
    const std::string off = RunRace("race_light_flares_off", "--set DrawLightFlares=0 --draw-frames 110-240");
    for (const char* name : kShots) {
        std::vector<u8> lit, dark;
        u32 w = 0, h = 0, w2 = 0, h2 = 0;
        ASSERT_TRUE(GxReadPng((on + name).c_str(), lit, w, h)) << name;
        ASSERT_TRUE(GxReadPng((off + name).c_str(), dark, w2, h2)) << name;
        ASSERT_EQ(w, w2);
        ASSERT_EQ(h, h2);
        size_t above = 0, below = 0, darker = 0;
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                const u8* a = &lit[(size_t(y) * w + x) * 4];
                const u8* b = &dark[(size_t(y) * w + x) * 4];
                const int sa = a[0] + a[1] + a[2], sb = b[0] + b[1] + b[2];
                if (sa < sb) ++darker;
                if (sa <= sb + 8) continue;
                (y < h * 45 / 100 ? above : below)++;
            }
        // The lamps along the road are small and far; the car's lights are close and large.
        EXPECT_GT(above, 20u) << name;
        EXPECT_GT(below, 500u) << name;
        EXPECT_EQ(darker, 0u) << name;
    }
}

} // namespace
