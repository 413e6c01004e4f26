// The skip-fe race heard through --audio-out: the file is silent until the
// player car's engine voice starts, then its tone's fundamental is the
// synthesised engine's cycle frequency, rpm x 4 / 120 (the same 100 Hz at
// 3,000 rpm the bank's tone had), at the engine speed the run's engine trace
// prints, idling on the grid and driven round the track; an AI car is heard
// only while a sound state hears it; the file repeats byte for byte, and with
// the sound switched off it is all zeros.
#include "tests/heard_race.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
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

// The power of `hz` in a stretch of the file's left channel (Goertzel), per sample.
double PowerAt(const std::vector<int16_t>& stereo, size_t from, size_t to, double hz) {
    const double w = 2.0 * M_PI * hz / kRate, c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = double(stereo[2 * i]) + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = double(to > from ? to - from : 1);
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (n * n);
}

// The player parked on the spur, one AI car lapping: the AI car's engine
// sounds through its synthesis voice while a sound state hears it (within
// 135 m of view 1's camera), softer as it goes, and not at all beyond.
TEST(RaceEngineTone, AnAICarIsHeardWithinItsHearingDistanceAndNotBeyond) {
    const std::string dir = std::string(KL_WORK_DIR) + "/engine_tone";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/spur.wav", log = dir + "/spur.log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --disc " + KL_SPUR_START_DISC + " --save " + dir +
                            "/save_spur --skip-fe --frames 900 --audio-out " + wav +
                            " --set SkipFENumAICars=1 --trace-engines --trace-audio";
    HeardRun run = RunHeard(cmd, wav, log);
    // Per frame: the AI car's distance from the listener and whether a state hears it.
    struct CarFrame {
        double mMetres = -1.0;
        bool mHeard = false;
        double mRpm = 0.0;
        int mPitch = 0, mLevel = -1;
        unsigned long long mAudio = 0;
    };
    std::map<long, CarFrame> frames;
    std::map<long, std::array<double, 2>> listener;
    std::istringstream in(run.mLog);
    for (std::string line; std::getline(in, line);) {
        long f = 0;
        int x = 0, y = 0, z = 0, n = 0;
        char heard[16] = {};
        if (sscanf(line.c_str(), "audio: frame %ld listener 0 at (%d, %d, %d)", &f, &x, &y, &z) == 4)
            listener[f] = {x / 100.0, y / 100.0};
        else if (sscanf(line.c_str(), "audio: frame %ld car 1: %*s %*s context 1 %*s at (%d, %d, %d), heard by %15s%n", &f, &x, &y,
                        &z, heard, &n) == 5 &&
                 listener.count(f)) {
            const auto& l = listener[f];
            frames[f].mMetres = std::hypot(x / 100.0 - l[0], y / 100.0 - l[1]);
            frames[f].mHeard = heard[0] != '-';
        }
    }
    // The engine trace's entries for car 1.
    std::istringstream in2(run.mLog);
    for (std::string line; std::getline(in2, line);) {
        long f = 0;
        unsigned long long audio = 0;
        int used = 0;
        if (sscanf(line.c_str(), "engines: frame %ld audio %llu:%n", &f, &audio, &used) != 2) continue;
        const size_t at = line.find(" car 1 rpm ");
        if (at == std::string::npos || !frames.count(f)) continue;
        CarFrame& c = frames[f];
        c.mAudio = audio;
        sscanf(line.c_str() + at, " car 1 rpm %lf pitch %d level %d;", &c.mRpm, &c.mPitch, &c.mLevel);
    }
    int heardNear = 0, heardFar = 0, beyond = 0;
    for (const auto& [f, c] : frames) {
        if (c.mMetres < 0.0 || c.mLevel < 0) continue;
        if (c.mHeard) {
            EXPECT_LE(c.mMetres, 135.5) << "frame " << f << ": heard beyond the hearing distance";
            // The synthesis voice: the recording's own pitch above its lowest rpm.
            if (c.mRpm > 1100.0) {
                EXPECT_EQ(c.mPitch, 4096) << "frame " << f;
            }
            if (c.mMetres < 60.0) {
                // Under the profile's car volume, half by default (the mix
                // hears the volume options): half of the distance's level.
                EXPECT_GT(c.mLevel, 127 * 10 / 70 / 2) << "frame " << f << " at " << c.mMetres << " m";
                ++heardNear;
            } else {
                ++heardFar;
            }
        } else if (c.mMetres > 136.0) {
            EXPECT_EQ(c.mLevel, 0) << "frame " << f << " at " << c.mMetres << " m";
            ++beyond;
        }
    }
    EXPECT_GT(heardNear, 50) << run.mLog.substr(0, 2000);
    EXPECT_GT(heardFar, 10);
    EXPECT_GT(beyond, 50);
    // In the file: the AI car's fundamental stands out while it is heard near,
    // against the same frequency once it is beyond (the parked car alone).
    std::vector<double> nearPower, farPower;
    std::vector<long> keys;
    for (const auto& kv : frames) keys.push_back(kv.first);
    for (size_t i = 0; i + 15 < keys.size(); i += 15) {
        const CarFrame &a = frames[keys[i]], &b = frames[keys[i + 14]];
        if (a.mRpm < 1500.0 || b.mRpm > a.mRpm * 1.02 || b.mRpm < a.mRpm / 1.02 || !a.mAudio || !b.mAudio) continue;
        const double hz = 0.5 * (a.mRpm + b.mRpm) / 30.0;
        const double p = PowerAt(run.mSamples, kFrameSamples * a.mAudio, kFrameSamples * b.mAudio, hz);
        if (a.mHeard && b.mHeard && b.mMetres < 60.0) nearPower.push_back(p);
        if (!a.mHeard && !b.mHeard && a.mMetres > 136.0) {
            // The parked car's idle harmonics (multiples of 30 Hz) are not the AI car's.
            const double off = std::fmod(hz, 30.0);
            if (off > 5.0 && off < 25.0) farPower.push_back(p);
        }
    }
    ASSERT_FALSE(nearPower.empty());
    ASSERT_FALSE(farPower.empty());
    const double nearLeast = *std::min_element(nearPower.begin(), nearPower.end());
    const double farMost = *std::max_element(farPower.begin(), farPower.end());
    EXPECT_GT(nearLeast, 10.0 * farMost) << "the AI car's tone near " << nearLeast << ", beyond " << farMost;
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
