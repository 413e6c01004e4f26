// The sample car's glass bursts in a hard crash, seen through
// --trace-race-frames: race_lift_crash.pad drives the player's car flat out
// into the first corner's barrier. The nose corner's first damage breaks the
// left headlight (the car's damage sequence), the nose's the right one, and
// each broken lamp bursts its glass from its own marker with the car's glass
// group, one effect each. Nothing else breaks: the crash never reaches the
// windows' zones.
#include "foundation/base/name_hash.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Burst {
    long mFrame = 0; // the race frame the burst was fired in
    unsigned mCar = 0, mGroup = 0;
    int mPosition = -1, mEffects = -1;
};

std::vector<Burst> RunCrash(std::string* log) {
    const std::string dir = std::string(KL_WORK_DIR) + "/race_glass_bursts";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir +
                            " --skip-fe --frames 1000 --trace-race-frames --pad-script " + KL_PAD_DIR +
                            "/race_lift_crash.pad 2>&1";
    std::vector<Burst> bursts;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return bursts;
    char line[1024];
    long frame = 0;
    while (std::fgets(line, sizeof line, p)) {
        long f = 0;
        // A frame's bursts are printed before its own race-frame line.
        if (std::sscanf(line, "race frame %ld:", &f) == 1) frame = f;
        Burst b;
        if (std::sscanf(line, "glass burst: car %x position %d group %x: %d effects", &b.mCar, &b.mPosition, &b.mGroup,
                        &b.mEffects) == 4) {
            b.mFrame = frame + 1;
            bursts.push_back(b);
        }
        if (log->size() < 200000) *log += line;
    }
    pclose(p);
    return bursts;
}

TEST(RaceGlassBursts, TheCrashBreaksBothHeadlightsAndEachBurstsItsGlassFromItsMarker) {
    std::string log;
    const std::vector<Burst> bursts = RunCrash(&log);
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
}

} // namespace
