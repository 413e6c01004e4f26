// The sample car's blower heard through --audio-out in a --skip-fe race with
// the AI at the wheel and the sample turbo sounds named for the race's cars:
// its whine (its bank's own tone) follows the spool, silent while the car
// idles on the grid and heard once it has pulled away at full throttle; and
// the race with the blower is the one without it, frame for frame.
#include "tests/heard_tyres.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace heard;

constexpr int kFrames = 1500;

struct InductionRun {
    HeardRun mHeard;
    std::map<long, double> mThrottle;          // frame -> the player car's throttle, 0..1
    std::vector<std::string> mChecksums;       // the speech trace's per-frame checksums, in order
};

InductionRun RunRace(const std::string& name, const std::string& extra) {
    const std::string dir = std::string(KL_WORK_DIR) + "/induction_heard";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/" + name + ".wav", log = dir + "/" + name + ".log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir + "/save_" + name +
                            " --skip-fe --set AIControlPlayerCar=1 --frames " + std::to_string(kFrames) +
                            " --trace-engines --trace-audio --trace-speech --audio-out " + wav + " " + extra;
    InductionRun run;
    run.mHeard = RunHeard(cmd, wav, log);
    const std::string& text = run.mHeard.mLog;
    for (size_t at = 0; (at = text.find("audio: frame ", at)) != std::string::npos; ++at) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        long frame = 0;
        int used = 0;
        double throttle = 0.0;
        if (std::sscanf(line.c_str(), "audio: frame %ld car 0: %n", &frame, &used) != 1 || used == 0) continue;
        const char* state = std::strstr(line.c_str(), "; state gear ");
        if (state && std::sscanf(state, "; state gear %*d throttle %lf", &throttle) == 1) run.mThrottle[frame] = throttle;
    }
    for (size_t at = 0; (at = text.find("speech: frame ", at)) != std::string::npos; ++at) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        if (line.find(" checksums ") != std::string::npos) run.mChecksums.push_back(line);
    }
    return run;
}

TEST(InductionHeard, TheBlowerWhinesWithItsSpoolAndLeavesTheRaceAsItWas) {
    const InductionRun blown = RunRace("blower", "--set SkipFETurboSFX=samplecar");
    ASSERT_GE(blown.mHeard.mTrace.size(), size_t(kFrames) - 20) << blown.mHeard.mLog.substr(0, 4000);
    EXPECT_NE(blown.mHeard.mLog.find("sound data: read sound\\Blower\\BLOWER_07.abk"), std::string::npos)
        << "the sample car's blower bank was never read";
    std::map<long, unsigned long long> audio;
    for (const TraceFrame& f : blown.mHeard.mTrace) audio[f.mFrame] = f.mAudio;
    const double whine = kltools::kFamilyToneHz[int(kltools::SoundFamily::kBlower)];
    const auto level = [&](long from, long to) {
        return Dbfs(Amplitude(blown.mHeard, kFrameSamples * audio[from], kFrameSamples * audio[to], whine));
    };

    // Idling on the grid the blower has no spool: nothing until the throttle opens.
    long pulled = 0;
    for (const auto& [frame, throttle] : blown.mThrottle)
        if (throttle > 0.0) {
            pulled = frame;
            break;
        }
    ASSERT_GT(pulled, 0) << "the player car never opened its throttle";
    long heardFrom = 0;
    for (const TraceFrame& f : blown.mHeard.mTrace)
        if (f.mHeard) {
            heardFrom = f.mFrame;
            break;
        }
    ASSERT_GT(pulled, heardFrom + 10) << "no stretch of idling with the engine heard";
    EXPECT_LT(level(heardFrom, pulled), -70.0) << "the blower whined while the car idled";

    // After a second of full throttle (the sample turbo spools in half of
    // one at full rpm), every tenth of a second hears the whine.
    int windows = 0;
    for (long f = pulled + 60; f + 5 < kFrames - 20; f += 5) {
        bool full = true;
        for (long g = f - 60; g < f + 5 && full; ++g) full = blown.mThrottle.count(g) && blown.mThrottle.at(g) >= 0.99;
        if (!full || !audio.count(f) || !audio.count(f + 5)) continue;
        ++windows;
        EXPECT_GT(level(f, f + 5), -50.0) << "no whine at full throttle about frame " << f;
    }
    ASSERT_GT(windows, 0) << "the race held no second of full throttle";

    // The blower is heard only: the race without it runs frame for frame the same.
    const InductionRun plain = RunRace("plain", "");
    EXPECT_EQ(plain.mHeard.mLog.find("BLOWER_07.abk"), std::string::npos) << "a blower without turbo sounds";
    ASSERT_FALSE(blown.mChecksums.empty());
    EXPECT_TRUE(blown.mChecksums == plain.mChecksums) << "the blower moved the race";
}

} // namespace
