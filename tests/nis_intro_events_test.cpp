// The grip race's intro plays its event sequence, headless with a picture of
// every frame drawn: the first car follows the scene on its spline chassis and
// from 0.5 s burns out on locked front brakes; from 0.5 s its spoiler is hidden in its
// render state until just before the scene ends; at 1.0 s the screen flashes
// (probed pixels of that frame brighter than the frame before, as the fade
// from white otherwise only darkens them), smoke puffs 6 m beside the scene's
// start and the scenery detail is forced to 1, which the cinematic's end
// gives back (-1). Read from the run's own lines and pictures.
#include "tools/anim/anim_scene_writer.h"

#include "platform/gx/gx_png.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kFrames = 250;
constexpr int kFramesPerSecond = 50; // headless: each frame one field of the European build

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Shot {
    std::vector<u8> mRgba;
    u32 mWidth = 0, mHeight = 0;
    int Luma(int x, int y) const {
        const size_t i = (size_t(y) * mWidth + size_t(x)) * 4;
        return mRgba[i] + mRgba[i + 1] + mRgba[i + 2];
    }
};

TEST(NISIntroEvents, TheIntroPlaysItsEventSequence) {
    const std::string dir = std::string(KL_WORK_DIR) + "/nis_intro_events";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Drawn only as far as the pictures read: the fade from white (frame 90 on
    // the sample disc) and the flash a second on, with 7 frames to spare.
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir +
                            "/save --skip-fe --set SkipFERaceID=1_1_1 --set SkipFENumAICars=1 --headless --frames " +
                            std::to_string(kFrames) + " --draw-frames 1-150 --screenshot-every 1 " + dir + "/shots > " + dir +
                            "/run.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string log = Slurp(dir + "/run.log");
    ASSERT_NE(log.find("cinematic: Intro03 went through states 1 2 3 6 8\n"), std::string::npos) << log;

    std::smatch m;
    // The first car follows the scene's path on its spline chassis (9 m up to its grid place).
    ASSERT_TRUE(std::regex_search(log, m, std::regex("cinematic: car 1 on its spline chassis followed the scene, ([0-9.]+) m "
                                                     "along the scene's path\n")))
        << log;
    EXPECT_NEAR(std::atof(m[1].str().c_str()), 9.0, 0.5);
    // From 0.5 s to just before the end it burns out on locked front brakes: the driven rear
    // wheels turn the burnout's speed faster than the road, the fronts stand.
    ASSERT_TRUE(std::regex_search(log, m, std::regex("cinematic: car 1 burnout ([-0-9.]+) on locked front brakes from ([-0-9.]+) s "
                                                     "to ([-0-9.]+) s: rear wheels slipping at least ([-0-9.]+) m/s, front "
                                                     "wheels turning at most ([-0-9.]+) rad/s\n")))
        << log;
    EXPECT_NEAR(std::atof(m[1].str().c_str()), kltools::kSampleIntroBurnout, 0.05);
    EXPECT_NEAR(std::atof(m[2].str().c_str()), 0.5, 0.05);
    EXPECT_NEAR(std::atof(m[3].str().c_str()), kltools::kSampleIntroSeconds - 0.25, 0.05) << "let go just before the end";
    EXPECT_NEAR(std::atof(m[4].str().c_str()), kltools::kSampleIntroBurnout, 0.1);
    EXPECT_EQ(std::atof(m[5].str().c_str()), 0.0);
    ASSERT_TRUE(std::regex_search(log, m, std::regex("cinematic: car 1 SPOILER hidden from ([-0-9.]+) s to ([-0-9.]+) s of ([0-9.]+) s\n")))
        << log;
    const double hiddenFrom = std::atof(m[1].str().c_str()), hiddenTo = std::atof(m[2].str().c_str());
    const double length = std::atof(m[3].str().c_str());
    EXPECT_NEAR(length, kltools::kSampleIntroSeconds, 0.1);
    EXPECT_NEAR(hiddenFrom, 0.5, 0.05) << "hidden from 0.5 s";
    EXPECT_NEAR(hiddenTo, kltools::kSampleIntroSeconds - 0.25, 0.05) << "and shown again just before the end";

    ASSERT_TRUE(std::regex_search(log, m, std::regex("cinematic: one-shot effect at [^\n]*, ([0-9.]+) m across and "
                                                     "([-0-9.]+) m above the scene's start\n")))
        << log;
    EXPECT_NEAR(std::atof(m[1].str().c_str()), kltools::kSampleIntroSmokeOffset[1], 0.1) << "placed relative to the scene";
    EXPECT_NEAR(std::atof(m[2].str().c_str()), 0.25, 0.5) << "beside the cars, at the scene's ground";
    EXPECT_NE(log.find("cinematic: scenery detail 1 while it played, -1 after\n"), std::string::npos) << log;

    // The scene starts on the first frame faded to white; the flash lands 1.0 s on.
    const auto load = [&](int frame, Shot& shot) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
        return GxReadPng((dir + "/shots" + name).c_str(), shot.mRgba, shot.mWidth, shot.mHeight);
    };
    const int probes[][2] = {{320, 240}, {480, 360}, {160, 360}, {320, 400}};
    int start = 0;
    Shot shot, before;
    for (int f = 1; f <= kFrames && start == 0; ++f) {
        ASSERT_TRUE(load(f, shot)) << f;
        if (shot.Luma(320, 240) == 3 * 255 && shot.Luma(160, 120) == 3 * 255) start = f;
    }
    ASSERT_GT(start, 0) << "the intro never faded in from white";
    const int flash = start + kFramesPerSecond;
    int brighter = 0, darker = 0;
    for (int f = flash - 3; f <= flash + 3; ++f) {
        ASSERT_TRUE(load(f - 1, before) && load(f, shot)) << f;
        bool all = true;
        for (const auto& p : probes) all = all && shot.Luma(p[0], p[1]) > before.Luma(p[0], p[1]) + 30;
        if (all) ++brighter;
        else ++darker;
    }
    EXPECT_EQ(brighter, 1) << "one frame about 1.0 s into the scene flashes over the whole picture";
    // Elsewhere in the scene the fade only darkens the picture: no such frame.
    int elsewhere = 0;
    for (int f = start + 2; f < flash - 5; ++f) {
        ASSERT_TRUE(load(f - 1, before) && load(f, shot)) << f;
        bool all = true;
        for (const auto& p : probes) all = all && shot.Luma(p[0], p[1]) > before.Luma(p[0], p[1]) + 30;
        if (all) ++elsewhere;
    }
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
