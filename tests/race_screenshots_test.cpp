// A headless race from the development settings: every 100th shown frame is
// written, each one the size of the screen, cleared to player 1's target
// colour (black, opaque) with the track's scenery drawn over it. Until a
// camera follows the player's car the view looks down on the track from
// high above, so the scenery covers only part of the frame.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/gx_png.h"

#include <gtest/gtest.h>

namespace {

TEST(RaceScreenshots, HeadlessRaceScreenshotsShowTheSceneryOverPlayerOnesColour) {
    const std::string dir = std::string(KL_WORK_DIR) + "/race_screenshots";
    std::filesystem::remove_all(dir);
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir + "/save --headless --skip-fe --frames 300" +
                            " --screenshot-every 100 " + dir + "/shots > " + dir + ".log 2>&1";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int shots = 0;
    for (const char* name : {"frame_000100.png", "frame_000200.png", "frame_000300.png"}) {
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng((dir + "/shots/" + name).c_str(), rgba, w, h)) << name;
        EXPECT_EQ(w, 640u);
        EXPECT_EQ(h, 480u);
        size_t drawn = 0, clear = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0 && rgba[i + 3] == 255) ++clear;
            else ++drawn;
        }
        // Road and verge texels are grey to red: none of them is the clear colour.
        EXPECT_GT(drawn, 500u) << name;
        EXPECT_GT(clear, drawn) << name;
        ++shots;
    }
    EXPECT_EQ(shots, 3);
}

} // namespace
