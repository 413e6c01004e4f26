// The skip-fe race heard through --audio-out: the file is silent until the
// player car's engine voice starts, then its tone's fundamental is the
// synthesised engine's cycle frequency, rpm x 4 / 120 (the same 100 Hz at
// 3,000 rpm the bank's tone had), at the engine speed the run's engine trace
// prints, idling on the grid and driven round the track; the file repeats
// byte for byte, and with the sound switched off it is all zeros.
#include "tests/heard_race.h"

#include <algorithm>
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

// Driven by the AI through its gears: the steady stretches between shifts,
// from low to high in the rev range, each sound their engine speed.
TEST(RaceEngineTone, DrivenTheFundamentalFollowsTheRpmThroughTheGears) {
    const std::string dir = std::string(KL_WORK_DIR) + "/engine_tone";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/driven.wav", log = dir + "/driven.log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir + "/save_driven --skip-fe --frames 1500" +
                            " --audio-out " + wav + " --set SkipFENumAICars=0 --set AIControlPlayerCar=1 --trace-engines";
    HeardRun run = RunHeard(cmd, wav, log);
    ASSERT_GE(run.mTrace.size(), 1500u) << run.mLog;
    size_t first = 0;
    while (first < run.mTrace.size() && !run.mTrace[first].mHeard) ++first;
    ASSERT_LT(first, run.mTrace.size()) << "the engine was never heard:\n" << run.mLog;
    double lo = 1e9, hi = 0.0;
    for (size_t i = first; i < run.mTrace.size(); ++i) {
        lo = std::min(lo, run.mTrace[i].mRpm);
        hi = std::max(hi, run.mTrace[i].mRpm);
    }
    EXPECT_LT(lo, 2000.0) << "the drive starts low in the range";
    EXPECT_GT(hi, 5000.0) << "and revs high";
    const int measured = MeasureSteadyTones(run, first, [](const TraceFrame&) { return true; });
    EXPECT_GE(measured, 5) << "too little of the drive was heard at a steady speed";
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
