// The skip-fe race heard through --audio-out: the file is silent until the
// player car's engine voice starts, then its tone's fundamental is the bank
// tone's 100 Hz scaled by the engine speed the run's engine trace prints; the
// file repeats byte for byte, and with the sound switched off it is all zeros.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 32000;
constexpr int kFrameSamples = 96; // samples per audio frame
constexpr double kToneHz = 100.0; // the bank's engine tone at 3,000 rpm
constexpr double kToneRpm = 3000.0;

struct TraceFrame {
    long mFrame = 0;
    unsigned long long mAudio = 0; // audio frames rendered by the end of this frame
    bool mHeard = false;           // the player car's voice was playing
    double mRpm = 0.0;
};

struct HeardRun {
    std::vector<int16_t> mSamples; // interleaved stereo
    std::vector<TraceFrame> mTrace;
    std::string mLog;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the race for 1,200 frames, the player car alone and idling on the grid
// (no pad drives it), so most of the run is heard at a steady engine speed.
HeardRun RaceHeard(const std::string& name, const std::string& extra) {
    const std::string dir = std::string(KL_WORK_DIR) + "/engine_tone";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/" + name + ".wav", log = dir + "/" + name + ".log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir + "/save --skip-fe --frames 1200" +
                            " --audio-out " + wav + " --set SkipFENumAICars=0 --set AIControlPlayerCar=0" +
                            " --trace-engines " + extra + " > " + log + " 2>&1";
    HeardRun run;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    run.mLog = Slurp(log);
    const std::string bytes = Slurp(wav);
    if (bytes.size() < 44) {
        ADD_FAILURE() << wav << ": no WAV file";
        return run;
    }
    run.mSamples.resize((bytes.size() - 44) / 2);
    for (size_t i = 0; i < run.mSamples.size(); ++i)
        run.mSamples[i] = static_cast<int16_t>(uint8_t(bytes[44 + 2 * i]) | uint8_t(bytes[45 + 2 * i]) << 8);
    size_t at = 0;
    while ((at = run.mLog.find("engines: frame ", at)) != std::string::npos) {
        TraceFrame f;
        int used = 0;
        const char* line = run.mLog.c_str() + at;
        if (sscanf(line, "engines: frame %ld audio %llu:%n", &f.mFrame, &f.mAudio, &used) == 2) {
            f.mHeard = sscanf(line + used, " car 0 rpm %lf", &f.mRpm) == 1;
            run.mTrace.push_back(f);
        }
        ++at;
    }
    return run;
}

// The period in samples of a steady tone (the first dip of the cumulative
// mean normalised difference, refined by a parabola): 0 when none is found.
double PeriodOf(const std::vector<float>& x, int minLag, int maxLag) {
    const int n = static_cast<int>(x.size()) - maxLag;
    if (n <= 0) return 0.0;
    std::vector<double> d(static_cast<size_t>(maxLag) + 2, 1.0);
    const float* s = x.data();
    double sum = 0.0;
    for (int tau = 1; tau <= maxLag + 1 && tau + n <= int(x.size()); ++tau) {
        double acc = 0.0;
        for (int i = 0; i < n; ++i) {
            double e = double(s[i]) - double(s[i + tau]);
            acc += e * e;
        }
        sum += acc;
        d[size_t(tau)] = sum > 0.0 ? acc * tau / sum : 1.0;
    }
    for (int tau = minLag; tau <= maxLag; ++tau) {
        if (d[size_t(tau)] >= 0.2) continue;
        while (tau < maxLag && d[size_t(tau) + 1] < d[size_t(tau)]) ++tau;
        double a = d[size_t(tau) - 1], b = d[size_t(tau)], c = d[size_t(tau) + 1];
        double den = a - 2.0 * b + c;
        return tau + (den != 0.0 ? 0.5 * (a - c) / den : 0.0);
    }
    return 0.0;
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

    // Blocks of frames at a steady engine speed (within 2 %, also over the
    // frames before, so a gear change and its blip are left out), from a few
    // frames after the start (the level ramps in), each long enough for
    // several cycles of a low tone. The blocks are summed in fours of 16
    // samples: 8 kHz, with the gear blip's 2 kHz on the filter's null.
    constexpr size_t kBlock = 15, kSettle = 6, kSum = 16, kStep = 4;
    constexpr double kMeasureRate = double(kRate) / kStep;
    int measured = 0;
    for (size_t b = first + kSettle; b + kBlock <= run.mTrace.size(); b += kBlock) {
        double lo = 1e9, hi = 0.0;
        bool heard = true;
        for (size_t k = b - kSettle; k < b + kBlock; ++k) {
            heard = heard && run.mTrace[k].mHeard;
            lo = std::min(lo, run.mTrace[k].mRpm);
            hi = std::max(hi, run.mTrace[k].mRpm);
        }
        if (!heard || hi > lo * 1.02) continue;
        const size_t from = kFrameSamples * run.mTrace[b - 1].mAudio, to = kFrameSamples * run.mTrace[b + kBlock - 1].mAudio;
        std::vector<float> summed;
        for (size_t i = from; i + kSum <= to; i += kStep) {
            float acc = 0.0f;
            for (size_t k = i; k < i + kSum; ++k) acc += float(run.mSamples[2 * k]) + float(run.mSamples[2 * k + 1]);
            summed.push_back(acc);
        }
        const double wantLo = kToneHz * lo / kToneRpm, wantHi = kToneHz * hi / kToneRpm;
        // Search from well above to well below the expected tone, so an octave
        // slip or a wrong speed fails rather than being searched around.
        const double period = PeriodOf(summed, int(kMeasureRate / (wantHi * 2.5)), int(kMeasureRate / (wantLo / 2.5)));
        const std::string frames = "frames " + std::to_string(run.mTrace[b].mFrame) + ".." +
                                   std::to_string(run.mTrace[b + kBlock - 1].mFrame) + " at " + std::to_string(lo) +
                                   ".." + std::to_string(hi) + " rpm";
        ASSERT_GT(period, 0.0) << "no steady tone in " << frames;
        const double hz = kMeasureRate / period;
        EXPECT_GE(hz, wantLo * 0.97) << frames;
        EXPECT_LE(hz, wantHi * 1.03) << frames;
        ++measured;
    }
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
