// The six-car AI race heard: every impact the audio trace shows is followed
// within two frames by the stitched impact's tone (4 kHz on the sample
// disc) at its level's amplitude, each steps 6 dB apart; every AI pass at
// 15 m/s or more and every lamp-post or overpass pass by the woosh's tone
// (6 kHz); and neither tone sounds without its event.
#include "tests/heard_stitches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace heard;

TEST(RaceImpactTones, EachImpactAndPassIsHeardAtItsLevelAndNothingSoundsWithoutOne) {
    const std::string dir = std::string(KL_WORK_DIR) + "/impact_tone";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/race.wav", log = dir + "/race.log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir + "/save --skip-fe --frames 1500" +
                            " --audio-out " + wav + " --set SkipFENumAICars=5 --set AIControlPlayerCar=1 --trace-engines" +
                            " --trace-audio";
    HeardRun run = RunHeard(cmd, wav, log);
    ASSERT_GE(run.mTrace.size(), 1500u) << run.mLog.substr(0, 2000);
    ExpectImpactsAndPassesHeard(run, 5, 3, 1);
}

} // namespace
