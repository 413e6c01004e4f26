// A headless race with five AI cars and the AI driving the player's car: every
// 300th frame is read back. The sky rows hold no car, the player's car (the
// sample body colour) covers a patch near the lower centre of each shot, and
// the same run repeated gives the same pictures bit for bit: drawing hands
// nothing back to the simulation that a GPU decided.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/gx_png.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kShots[] = {"frame_000300.png", "frame_000600.png", "frame_000900.png", "frame_001200.png"};

bool IsBodyColour(const u8* p) { return p[0] > 200 && p[1] < 60 && p[2] > 200; }

std::string RunRace(const std::string& name) {
    const std::string dir = std::string(KL_WORK_DIR) + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir +
                            "/save --headless --skip-fe --set SkipFENumAICars=5 --set AIControlPlayerCar=1"
                            " --frames 1200 --screenshot-every 300 " + dir + "/shots > " + dir + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir + "/shots/";
}

TEST(RaceCarsDrawn, ThePlayersCarIsDrawnNearTheLowerCentreAndTheShotsRepeat) {
    const std::string first = RunRace("race_cars_drawn_a");
    std::vector<std::vector<u8>> pictures;
    for (const char* name : kShots) {
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng((first + name).c_str(), rgba, w, h)) << name;
        ASSERT_EQ(w, 640u);
        ASSERT_EQ(h, 480u);
        size_t body = 0, skyBody = 0;
        double sumX = 0.0, sumY = 0.0;
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                const u8* p = &rgba[(size_t(y) * w + x) * 4];
                if (!IsBodyColour(p)) continue;
                if (y < h / 8) ++skyBody;
                ++body;
                sumX += x;
                sumY += y;
            }
        EXPECT_EQ(skyBody, 0u) << name;
        // The chase camera sees the car whole: a patch thousands of pixels large.
        ASSERT_GT(body, 2000u) << name;
        const double cx = sumX / double(body), cy = sumY / double(body);
        EXPECT_GT(cx, w * 0.35) << name;
        EXPECT_LT(cx, w * 0.65) << name;
        EXPECT_GT(cy, h * 0.5) << name;
        EXPECT_LT(cy, h * 0.9) << name;
        pictures.push_back(std::move(rgba));
    }
    const std::string second = RunRace("race_cars_drawn_b");
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng((second + kShots[i]).c_str(), rgba, w, h)) << kShots[i];
        EXPECT_TRUE(rgba == pictures[i]) << kShots[i] << " differs between two runs";
    }
}

} // namespace
