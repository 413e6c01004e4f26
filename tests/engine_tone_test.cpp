// The skip-fe race heard through --audio-out: the file is silent until the
// player car's engine voice starts, then its tone's fundamental is the bank
// tone's 100 Hz scaled by the engine speed the run's engine trace prints; the
// file repeats byte for byte, and with the sound switched off it is all zeros.
#include "tests/heard_race.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace heard;

// Runs the race for 1,200 frames, the player car alone and idling on the grid
// (no pad drives it), so most of the run is heard at a steady engine speed.
HeardRun RaceHeard(const std::string& name, const std::string& extra) {
    const std::string dir = std::string(KL_WORK_DIR) + "/engine_tone";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/" + name + ".wav", log = dir + "/" + name + ".log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir + "/save_" + name + " --skip-fe --frames 1200" +
                            " --audio-out " + wav + " --set SkipFENumAICars=0 --set AIControlPlayerCar=0" +
                            " --trace-engines " + extra;
    return RunHeard(cmd, wav, log);
}

TEST(RaceEngineTone, TheToneFollowsThePlayerCarsRpmFromSilence) {
    HeardRun run = RaceHeard("heard", "");
    ASSERT_GE(run.mTrace.size(), 1200u) << run.mLog;
    ASSERT_EQ(run.mSamples.size(), 2 * kFrameSamples * run.mTrace.back().mAudio) << "the file holds every frame rendered";

    size_t first = 0;
    while (first < run.mTrace.size() && !run.mTrace[first].mHeard) ++first;
    ASSERT_LT(first, run.mTrace.size()) << "the engine was never heard:\n" << run.mLog;
    ASSERT_GT(first, 0u) << "the engine started before the race loaded";
    const size_t silentEnd = 2 * kFrameSamples * run.mTrace[first - 1].mAudio;
    for (size_t i = 0; i < silentEnd; ++i) ASSERT_EQ(run.mSamples[i], 0) << "sound before the engine started, sample " << i / 2;

    const int measured = MeasureSteadyTones(run, first, [](const TraceFrame&) { return true; });
    EXPECT_GE(measured, 10) << "too little of the race was heard at a steady speed";

    HeardRun again = RaceHeard("heard_again", "");
    EXPECT_TRUE(again.mSamples == run.mSamples) << "a second run writes the same sound";
}

TEST(RaceEngineTone, WithTheSoundSwitchedOffTheFileIsAllZeros) {
    HeardRun run = RaceHeard("off", "--set IsSoundEnabled=0");
    ASSERT_FALSE(run.mSamples.empty()) << run.mLog;
    EXPECT_EQ(run.mSamples.size(), 2u * kFrameSamples * 8000) << "24 s of frames all the same";
    size_t loud = 0;
    for (int16_t s : run.mSamples) loud += s != 0;
    EXPECT_EQ(loud, 0u);
}

} // namespace
