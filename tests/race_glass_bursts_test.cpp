// The sample car's glass bursts in a hard crash, seen through
// --trace-race-frames: race_lift_crash.pad drives the player's car flat out
// into the first corner's barrier, which its left front corner meets first;
// it glances off and is steered back in, nose first. The nose corner's first
// damage breaks the left headlight (the car's damage sequence), the nose's
// the right one, and
// each broken lamp bursts its glass from its own marker with the car's glass
// group, one effect each. Nothing else breaks: the crash never reaches the
// windows' zones. The same run draws the stretch around the first burst:
// its shards show, pale blue, beside the car's left front and not before.
#include "foundation/base/name_hash.h"
#include "platform/gx/gx_png.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The drawn stretch, in main-loop frames (the race's frames run 12 behind):
// the first burst falls in it. Its first frame is drawn black.
constexpr int kFirstDrawn = 771, kLastDrawn = 790;

struct Burst {
    long mFrame = 0; // the race frame the burst was fired in
    long mShot = -1; // the main-loop frame of the first screenshot after it (-1: none)
    unsigned mCar = 0, mGroup = 0;
    int mPosition = -1, mEffects = -1;
};

// Where a screenshot's view 1 put the player's car: its pixel, from the
// matrices and position --trace-screenshots prints.
struct Shot {
    float mView[4][4] = {}, mProjection[4][4] = {};
    float mCar[3] = {}; // simulation coordinates
    bool CarOnScreen(float* x, float* y) const {
        const float p[4] = {mCar[2], -mCar[0], mCar[1], 1.0f}; // simulation to render axes
        float v[4] = {}, c[4] = {};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) v[j] += p[i] * mView[i][j]; // a row vector through the view
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) c[i] += mProjection[i][j] * v[j];
        if (c[3] <= 0.0f) return false;
        *x = 320.0f + 320.0f * c[0] / c[3];
        *y = 240.0f - 240.0f * c[1] / c[3];
        return true;
    }
};

struct Crash {
    std::vector<Burst> mBursts;
    std::map<long, Shot> mShots;
    std::string mDir;
};

Crash RunCrash(std::string* log) {
    Crash crash;
    crash.mDir = std::string(KL_WORK_DIR) + "/race_glass_bursts";
    std::filesystem::remove_all(crash.mDir);
    std::filesystem::create_directories(crash.mDir + "/shots");
    const std::string cmd = "LIBGL_ALWAYS_SOFTWARE=1 " + std::string(KL_KERBLINE) + " --headless --save " + crash.mDir +
                            " --skip-fe --frames 1000 --trace-race-frames --trace-screenshots --pad-script " +
                            KL_PAD_DIR + "/race_lift_crash.pad --draw-frames " + std::to_string(kFirstDrawn) + "-" +
                            std::to_string(kLastDrawn) + " --screenshot-every 1 " + crash.mDir + "/shots 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return crash;
    char line[1024];
    long frame = 0;
    while (std::fgets(line, sizeof line, p)) {
        long f = 0, shot = 0;
        int row = 0;
        float r[4];
        // A frame's bursts are printed before its own race-frame line.
        if (std::sscanf(line, "race frame %ld:", &f) == 1) frame = f;
        Burst b;
        if (std::sscanf(line, "glass burst: car %x position %d group %x: %d effects", &b.mCar, &b.mPosition, &b.mGroup,
                        &b.mEffects) == 4) {
            b.mFrame = frame + 1;
            crash.mBursts.push_back(b);
        }
        if (std::sscanf(line, "screenshot %ld:", &shot) == 1) {
            for (Burst& burst : crash.mBursts)
                if (burst.mShot < 0) burst.mShot = shot;
            Shot& s = crash.mShots[shot];
            if (std::sscanf(line, "screenshot %*d: view 1 view row %d %f %f %f %f", &row, &r[0], &r[1], &r[2], &r[3]) ==
                    5 &&
                row >= 0 && row < 4)
                for (int i = 0; i < 4; ++i) s.mView[row][i] = r[i];
            if (std::sscanf(line, "screenshot %*d: view 1 projection row %d %f %f %f %f", &row, &r[0], &r[1], &r[2],
                            &r[3]) == 5 &&
                row >= 0 && row < 4)
                for (int i = 0; i < 4; ++i) s.mProjection[row][i] = r[i];
            std::sscanf(line, "screenshot %*d: car 01000001 (player) at %f %f %f", &s.mCar[0], &s.mCar[1], &s.mCar[2]);
        }
        if (log->size() < 200000) *log += line;
    }
    pclose(p);
    return crash;
}

// The shards' pale blue as drawn (about 90, 146, 211 in the race's light):
// blue well above red, unlike the sky's paler blue (155, 200, 238) and the
// gauges' cyan.
bool IsShardColour(const u8* p) { return p[2] > 170 && p[0] < 120 && p[2] - p[0] > 100 && p[2] - p[1] > 40; }

struct Shards {
    size_t mCount = 0;
    float mX = 0.0f, mY = 0.0f; // their mean pixel
};

Shards ReadShards(const std::string& file) {
    Shards s;
    std::vector<u8> rgba;
    u32 w = 0, h = 0;
    EXPECT_TRUE(GxReadPng(file.c_str(), rgba, w, h)) << file;
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x)
            if (IsShardColour(&rgba[(size_t(y) * w + x) * 4])) ++s.mCount, s.mX += float(x), s.mY += float(y);
    if (s.mCount) s.mX /= float(s.mCount), s.mY /= float(s.mCount);
    return s;
}

TEST(RaceGlassBursts, TheCrashBreaksBothHeadlightsAndEachBurstsItsGlassFromItsMarker) {
    std::string log;
    const Crash crash = RunCrash(&log);
    const std::vector<Burst>& bursts = crash.mBursts;
    ASSERT_NE(log.find("race frame 900:"), std::string::npos) << log.substr(0, 4000);
    ASSERT_EQ(bursts.size(), 2u) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    const struct {
        int mPosition; // the car effect position: 19 the left headlight, 20 the right
    } expected[] = {{19}, {20}};
    for (size_t i = 0; i < bursts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bursts[i].mCar, 0x01000001u) << "the player's car";
        EXPECT_EQ(bursts[i].mPosition, expected[i].mPosition);
        EXPECT_EQ(bursts[i].mGroup, stringhash32("glass_burst"));
        EXPECT_EQ(bursts[i].mEffects, 1) << "one marker, one effect";
    }
    // Into the barrier, past the start straight: the two breaks are separate blows.
    EXPECT_GT(bursts[0].mFrame, 600);
    EXPECT_GT(bursts[1].mFrame, bursts[0].mFrame);

    // The first burst's shards, drawn: none before the frame it is fired in;
    // after it, shards show within a few frames beside the car on its left
    // (the left headlight's side, seen from behind), then fly off.
    const long burst = bursts[0].mShot;
    ASSERT_GT(burst, kFirstDrawn + 1) << "the burst falls in the drawn stretch";
    ASSERT_LT(burst, kLastDrawn - 5);
    size_t after = 0;
    long first = -1;
    for (long f = kFirstDrawn + 1; f <= kLastDrawn; ++f) {
        SCOPED_TRACE(f);
        char name[32];
        std::snprintf(name, sizeof name, "/shots/frame_%06ld.png", f);
        const Shards s = ReadShards(crash.mDir + name);
        if (f < burst) {
            EXPECT_EQ(s.mCount, 0u) << "no shard before the burst";
            continue;
        }
        after += s.mCount;
        if (first >= 0 || s.mCount < 20) continue; // a few stray pixels are no spray yet
        first = f;
        const auto shot = crash.mShots.find(f);
        ASSERT_NE(shot, crash.mShots.end());
        float carX = 0.0f, carY = 0.0f;
        ASSERT_TRUE(shot->second.CarOnScreen(&carX, &carY));
        EXPECT_LT(s.mX, carX) << "on the car's left";
        EXPECT_LT(std::hypot(s.mX - carX, s.mY - carY), 120.0f) << "beside the car, at " << s.mX << "," << s.mY
                                                                << " where the car is at " << carX << "," << carY;
    }
    EXPECT_GE(first, burst) << "shards show after the burst";
    EXPECT_LE(first, burst + 6) << "within a tenth of a second";
    EXPECT_GT(after, 5000u) << "a spray of shards, not a speck";
}

} // namespace
