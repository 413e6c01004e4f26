// A headless race in which the player's car, scripted by pad, runs up the
// start straight and brakes hard: its locked tyres lay skid marks, drawn in
// the sample skid texture's teal (which nothing else on the track has) on
// the road behind the car; before the braking the road there shows none.
// The best-line test reads the same run as its race without the line.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gx/gx_png.h"
#include "tests/drawn_runs.h"
#include "tests/sample_car_colours.h"

#include <gtest/gtest.h>

namespace {

bool IsSkidColour(const u8* p) { return p[0] < 60 && p[1] > 90 && p[2] > 80 && p[1] - p[0] > 50; }
bool IsBodyColour(const u8* p) { return kltest::IsStockPaintColour(p); }

struct Shot {
    size_t mSkid = 0, mBody = 0;
    double mSkidY = 0.0, mBodyY = 0.0; // mean rows
};

Shot Read(const std::string& file) {
    Shot s;
    std::vector<u8> rgba;
    u32 w = 0, h = 0;
    EXPECT_TRUE(GxReadPng(file.c_str(), rgba, w, h)) << file;
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const u8* p = &rgba[(size_t(y) * w + x) * 4];
            if (IsSkidColour(p)) ++s.mSkid, s.mSkidY += y;
            if (IsBodyColour(p)) ++s.mBody, s.mBodyY += y;
        }
    if (s.mSkid) s.mSkidY /= double(s.mSkid);
    if (s.mBody) s.mBodyY /= double(s.mBody);
    return s;
}

TEST(RaceSkidMarks, BrakingHardFromSpeedLeavesMarksBehindTheCar) {
    const std::string dir = kltest::drawn::SharedRun("race_brake", KL_DRAWN_RACE_BRAKE_ARGS);
    ASSERT_FALSE(HasFailure());
    const Shot before = Read(dir + "/shots/frame_000460.png");
    EXPECT_EQ(before.mSkid, 0u);
    for (const char* name : {"frame_000540.png", "frame_000560.png"}) {
        const Shot s = Read(dir + "/shots/" + name);
        ASSERT_GT(s.mBody, 2000u) << name;
        EXPECT_GT(s.mSkid, 500u) << name;
        // Behind the car, seen from the chase camera: below the body on the screen.
        EXPECT_GT(s.mSkidY, s.mBodyY) << name;
    }
}

} // namespace
