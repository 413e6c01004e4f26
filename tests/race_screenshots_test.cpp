// A headless race from the development settings (the run the light-flare test
// reads too): the shown frames written are each the size of the screen, cleared to player 1's target
// colour (black, opaque) with the track's scenery drawn over it from behind
// the player's car: the lower half is road, kerb and verge, and the top rows
// are the sky dome's texture, a blue from the zenith to a pale horizon.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/gx_png.h"
#include "tests/drawn_runs.h"

#include <gtest/gtest.h>

namespace {

TEST(RaceScreenshots, HeadlessRaceScreenshotsShowTheSkyAboveTheScenery) {
    const std::string dir = kltest::drawn::SharedRun("race", KL_DRAWN_RACE_ARGS);
    ASSERT_FALSE(HasFailure());
    int shots = 0;
    // Past the grid's race-start shot: view 1 through the driving camera.
    for (const char* name : {"frame_000300.png", "frame_000400.png", "frame_000500.png"}) {
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        ASSERT_TRUE(GxReadPng((dir + "/shots/" + name).c_str(), rgba, w, h)) << name;
        EXPECT_EQ(w, 640u);
        EXPECT_EQ(h, 480u);
        size_t lowerDrawn = 0, topSky = 0;
        const size_t half = rgba.size() / 2, topRows = size_t(w) * 4 * 40;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const bool clear = rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0 && rgba[i + 3] == 255;
            if (i >= half && !clear) ++lowerDrawn;
            // The sky's texels: blue well above red and at least green, never dark.
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            if (i < topRows && b > 180 && b > r + 40 && b >= g) ++topSky;
        }
        // Road, kerb and verge texels are grey, red, white and green: none is the clear colour.
        const size_t halfPixels = half / 4;
        EXPECT_GT(lowerDrawn, halfPixels * 9 / 10) << name;
        EXPECT_GT(topSky, topRows / 4 * 95 / 100) << name;
        ++shots;
    }
    EXPECT_EQ(shots, 3);
}

} // namespace
