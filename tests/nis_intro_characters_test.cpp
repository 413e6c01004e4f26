// The grip race's intro draws its flag girl, headless with a picture of every
// fifth frame: her world model stands in the intro camera's view (her purple
// outfit on screen) and casts its blob shadow on the road under her feet. A
// second run with the characters' shadows switched off draws the same
// pictures but for the shadow: every pixel the shadow darkens lies about the
// foot of her figure, and nothing else changes. Her figure is skinned to her
// clip's pose: the raised hand waves out from her body while her other arm
// stays where it hangs. Once the intro is over and the countdown runs, her
// scene is gone and she with it.
#include "tools/track/sample_character.h"

#include "platform/gx/gx_png.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kFrames = 400;
constexpr int kShotEvery = 5;
constexpr int kFramesPerSecond = 50; // headless: each frame one field of the European build
// Drawn only for the pictures read: up to the intro's fade from white (frame
// 90 on the sample disc, 10 frames to spare), its third second and from a
// second after it to the end, each from 10 frames before its first picture
// but the third second from 20, in both runs: it is the one compared, and
// at 10 her outfit's edge still differs by a pixel or two between them.
constexpr const char* kDrawnWithShadows = "--draw-frames 1-100,170-230,280-400";
constexpr const char* kDrawnWithoutShadows = "--draw-frames 170-230";

struct Shot {
    std::vector<u8> mRgba;
    u32 mWidth = 0, mHeight = 0;
    const u8* At(int x, int y) const { return &mRgba[(size_t(y) * mWidth + size_t(x)) * 4]; }
    int Luma(int x, int y) const { return At(x, y)[0] + At(x, y)[1] + At(x, y)[2]; }
    // Her outfit as the intro's lights brighten it: a purple nothing else in
    // the intro has (bright red and blue over a little green; an untextured
    // surface has no green).
    bool Outfit(int x, int y) const {
        const u8* p = At(x, y);
        return p[0] > 200 && p[2] > 200 && p[1] >= 40 && p[1] <= 120;
    }
    // Her skin as the intro lights it: red over green over blue (the road is
    // grey, the glow white, the cars' paint red over blue).
    bool Skin(int x, int y) const {
        const u8* p = At(x, y);
        return p[0] > 140 && p[0] > p[1] + 15 && p[1] > p[2] + 15;
    }
    // The mean column of the skin pixels of rows y0..y1 (clipped) and columns
    // x0..x1 (clipped), only the topmost two rows of them when top; -1 for none.
    double SkinColumn(int x0, int x1, int y0, int y1, bool top) const {
        x0 = std::max(x0, 0), x1 = std::min(x1, int(mWidth) - 1), y0 = std::max(y0, 0), y1 = std::min(y1, int(mHeight) - 1);
        int first = -1;
        double sum = 0;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!Skin(x, y)) continue;
                if (first < 0) first = y;
                if (top && y > first + 2) return n ? sum / n : -1;
                sum += x, ++n;
            }
        return n ? sum / n : -1;
    }
};

std::string RunKerbline(const std::string& dir, const std::string& extra) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ") + KL_KERBLINE + " --save " + dir +
                            "/save --skip-fe --set SkipFERaceID=1_1_1 --set SkipFENumAICars=1 " + extra + " --headless --frames " +
                            std::to_string(kFrames) + " --screenshot-every " + std::to_string(kShotEvery) + " " + dir +
                            "/shots > " + dir + "/run.log 2>&1";
    return std::system(cmd.c_str()) == 0 ? std::string() : cmd;
}

bool Load(const std::string& dir, int frame, Shot& shot) {
    char name[32];
    std::snprintf(name, sizeof name, "/shots/frame_%06d.png", frame);
    return GxReadPng((dir + name).c_str(), shot.mRgba, shot.mWidth, shot.mHeight);
}

TEST(NISIntroCharacters, TheFlagGirlStandsInTheIntroOnHerShadow) {
    const std::string on = std::string(KL_WORK_DIR) + "/nis_intro_characters", off = on + "_no_shadow";
    std::string failed = RunKerbline(on, kDrawnWithShadows);
    ASSERT_EQ(failed, "");
    failed = RunKerbline(off, std::string("--set RenderCharacterShadows=0 ") + kDrawnWithoutShadows);
    ASSERT_EQ(failed, "");

    // The scene starts faded to white; its second half is past the flash and the fade.
    int start = 0;
    Shot shot, plain;
    for (int f = kShotEvery; f <= kFrames && start == 0; f += kShotEvery) {
        ASSERT_TRUE(Load(on, f, shot)) << f;
        if (shot.Luma(320, 240) == 3 * 255 && shot.Luma(160, 120) == 3 * 255) start = f;
    }
    ASSERT_GT(start, 0) << "the intro never faded in from white";
    int probed = 0;
    // Her raised hand's and her other arm's columns from her outfit's middle, in outfit heights.
    double handLo = 1e9, handHi = -1e9, armLo = 1e9, armHi = -1e9;
    for (int f = start + 2 * kFramesPerSecond; f < start + 3 * kFramesPerSecond - kShotEvery; f += kShotEvery) {
        ASSERT_TRUE(Load(on, f, shot) && Load(off, f, plain)) << f;
        ASSERT_EQ(shot.mWidth, plain.mWidth);
        // Her figure: the outfit's box on screen, in both runs alike.
        int x0 = int(shot.mWidth), y0 = int(shot.mHeight), x1 = -1, y1 = -1, outfit = 0, outfitPlain = 0;
        for (int y = 0; y < int(shot.mHeight); ++y)
            for (int x = 0; x < int(shot.mWidth); ++x) {
                outfitPlain += plain.Outfit(x, y);
                if (!shot.Outfit(x, y)) continue;
                ++outfit;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        ASSERT_GT(outfit, 300) << "frame " << f << ": her outfit is on screen";
        EXPECT_EQ(outfit, outfitPlain) << "frame " << f << ": the shadow does not cover her";
        // The outfit spans her skirt and body, knee to shoulder: her feet are about a
        // leg's length (as long as the outfit is high) below it.
        const int height = y1 - y0 + 1, width = x1 - x0 + 1;
        ASSERT_LT(width, 120) << "frame " << f << ": one figure, not stray pixels of her colour";
        ASSERT_LT(height, 160) << "frame " << f;
        const int feetLo = y1 + height / 4, feetHi = y1 + height + height / 2;
        int darker = 0, darkerAtFeet = 0, brighter = 0;
        for (int y = 0; y < int(shot.mHeight); ++y)
            for (int x = 0; x < int(shot.mWidth); ++x) {
                const int d = shot.Luma(x, y) - plain.Luma(x, y);
                if (d > 30) ++brighter;
                if (d >= -60) continue;
                ++darker;
                darkerAtFeet += y >= feetLo && y <= feetHi && x >= x0 - width && x <= x1 + width;
            }
        EXPECT_GT(darker, 40) << "frame " << f << ": her shadow darkens the road";
        EXPECT_EQ(darkerAtFeet, darker) << "frame " << f << ": all of it at her feet (rows " << feetLo << " to " << feetHi
                                        << ", columns " << x0 - width << " to " << x1 + width << ")";
        EXPECT_EQ(brighter, 0) << "frame " << f << ": a shadow only darkens";
        // Her raised hand: the topmost skin above her outfit, beside or over it. Her
        // other arm: the skin beside her outfit on the side away from the hand.
        const double middle = 0.5 * (x0 + x1);
        const double hand = shot.SkinColumn(x0 - width, x1 + width, y0 - height, y0 - 1, true);
        ASSERT_GE(hand, 0.0) << "frame " << f << ": her raised arm is on screen";
        const bool right = hand > middle;
        const double arm = right ? shot.SkinColumn(x0 - width / 2, x0 - 1, y0, y1, false)
                                 : shot.SkinColumn(x1 + 1, x1 + width / 2, y0, y1, false);
        ASSERT_GE(arm, 0.0) << "frame " << f << ": her other arm is on screen";
        const double handAt = (hand - middle) / height, armAt = (arm - middle) / height;
        handLo = std::min(handLo, handAt), handHi = std::max(handHi, handAt);
        armLo = std::min(armLo, armAt), armHi = std::max(armHi, armAt);
        ++probed;
    }
    EXPECT_GE(probed, 8);
    // Her clip swings the hand 0.3 m out, two fifths of her outfit's height; the
    // other arm is skinned to her hips and moves only as the view does.
    EXPECT_GT(handHi - handLo, 0.15) << "her hand waves (from " << handLo << " to " << handHi << " outfit heights)";
    EXPECT_LT(armHi - armLo, 0.05) << "her other arm stays (from " << armLo << " to " << armHi << ")";
    // A second after the intro's 3 s the countdown runs: no pixel of her is left.
    int after = 0;
    for (int f = start + 4 * kFramesPerSecond; f <= kFrames; f += kShotEvery, ++after) {
        ASSERT_TRUE(Load(on, f, shot)) << f;
        int outfit = 0;
        for (int y = 0; y < int(shot.mHeight); ++y)
            for (int x = 0; x < int(shot.mWidth); ++x) outfit += shot.Outfit(x, y);
        EXPECT_EQ(outfit, 0) << "frame " << f << ": she went with the intro";
    }
    EXPECT_GE(after, 5);
    if (HasFailure()) return; // the pictures stay to be looked at
    std::filesystem::remove_all(on + "/shots");
    std::filesystem::remove_all(off + "/shots");
}

} // namespace
