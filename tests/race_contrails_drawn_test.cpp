// The drawn six-car race's contrails, in its capture's pictures (made by
// race_cars_drawn_test, which ctest runs first): once the chase camera has
// the race (the HUD shows its race time), every picture taken while the
// player's car runs at 23 m/s or more shows the contrails' pale streaks over
// the car and the road behind it, and none while it runs slower. The intro's
// pictures are left out: the cinematic holds the contrails off, and its glow
// whitens the road there.
#include "tests/race_cars_drawn.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace kltest::cars_drawn;

// The streaks as the race's colour treatment leaves them: a pale, warm,
// nearly grey white (about 205, 200, 195) that the road's grey, the cars'
// paint and lamps and the HUD's gauges stay below, the kerbs' white (about
// 248) above, and the sky's blue off.
bool IsStreak(const u8* p) {
    const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
    return lo >= 185 && hi <= 232 && hi - lo <= 25 && p[0] >= p[2];
}

// The chase camera keeps the player's car in the middle of the lower half:
// this box holds the car and the road between it and the camera (above the
// HUD's bottom row).
constexpr u32 kX0 = 192, kX1 = 448, kY0 = 240, kY1 = 440;

struct Shot {
    float mSpeed = -1.0f; // the player's car, m/s; -1 when not noted
    bool mChase = false;  // the HUD shows a race time
};

std::map<u32, Shot> ReadShots(const std::string& log) {
    std::map<u32, Shot> shots;
    const std::regex player(R"(screenshot (\d+): car [0-9a-f]+ \(player\) at \S+ \S+ \S+ speed (\S+))");
    const std::regex hud(R"re(screenshot (\d+): race clock \S+ s, HUD race time "([^"]+)")re");
    std::istringstream lines(log);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, player)) shots[std::stoul(m[1])].mSpeed = std::stof(m[2]);
        else if (std::regex_search(line, m, hud)) shots[std::stoul(m[1])].mChase = true;
    }
    return shots;
}

TEST(RaceContrailsDrawn, PaleStreaksTrailThePlayersCarFrom23MetresASecondAndNoneBelow) {
    const std::string dir = CaptureDir();
    const std::map<u32, Shot> shots = ReadShots(ReadFile(dir + "/race.log"));
    ASSERT_FALSE(shots.empty()) << "no capture in " << dir << " (race_cars_drawn_test makes it)";
    int fast = 0, slow = 0;
    for (const auto& [frame, shot] : shots) {
        // Near 23 m/s either may hold: just above it the frame drawn and the
        // frame noted may fall on either side of it, and a metre a second
        // below it the streaks thrown while the car was faster may still
        // live out their quarter second.
        if (!shot.mChase || shot.mSpeed < 0.0f || (shot.mSpeed >= 22.0f && shot.mSpeed < 23.5f)) continue;
        const std::string name = ShotName(frame);
        Picture pic;
        ASSERT_TRUE(ReadPicture(dir + "/shots/" + name, pic)) << name;
        int streak = 0;
        for (u32 y = kY0; y < kY1; ++y)
            for (u32 x = kX0; x < kX1; ++x) streak += IsStreak(pic.At(x, y));
        std::printf("%s: the player's car at %.1f m/s, %d streak pixels\n", name.c_str(), double(shot.mSpeed), streak);
        if (shot.mSpeed >= 23.5f) {
            ++fast;
            // A burst of four streaks a frame, a quarter second each: about
            // sixty on screen, some hundreds of pixels in the box.
            EXPECT_GT(streak, 50) << name << ": no streaks at " << shot.mSpeed << " m/s";
        } else {
            ++slow;
            EXPECT_LT(streak, 10) << name << ": streaks at " << shot.mSpeed << " m/s";
        }
    }
    // The AI drives the player's car past 23 m/s on the start straight and
    // keeps above it through the bends; it is below it only leaving the
    // grid, which one chase picture catches: both show in the capture.
    EXPECT_GE(fast, 8);
    EXPECT_GE(slow, 1);
}

} // namespace
