// The reverb heard through --audio-out in a --skip-fe race with the AI at
// the wheel of the player's car: each woosh that sounds alone (the stitched
// wooshes' tone, 0.1 s long) is heard once more, one echo line of the
// preset its audio trace has in force later. On the sample circuit the
// hills' preset stands until the first tunnel, the tunnel's inside it and
// the city's on the open road after it, where the second lap's tunnel mouth
// is heard.
#include "tests/heard_stitches.h"
#include "tools/snd/game_audio_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace heard;

constexpr int kFrames = 7100; // through the tunnel on the back straight twice, the second time from the open road
constexpr size_t kWooshSamples = 3200; // the sample disc's one-shot tones last 0.1 s
constexpr long kApart = 15;          // frames between passes heard alone
// Levels against the tone's: the echo, a woosh's send 12 dB down, is about
// 0.15 of it; the band away from wooshes lies some 40 dB under them.
constexpr double kEchoHeard = 0.06, kQuiet = 0.025;
constexpr size_t kWindow = 160, kHop = 16; // 5 ms windows a half-millisecond apart

// The echo's line: 16 samples times the prime at or above rate x (ms / 16) / 1000.
size_t EchoLineSamples(int ms) {
    int n = kRate * (ms / 16) / 1000;
    auto prime = [](int p) {
        if (p < 2) return false;
        for (int d = 2; d * d <= p; ++d)
            if (p % d == 0) return false;
        return true;
    };
    while (!prime(n)) ++n;
    return size_t(16 * n);
}

struct PresetSwitch {
    long mFrame;
    std::string mFile;
};

struct EchoRun {
    HeardRun mHeard;
    std::vector<PresetSwitch> mPresets; // in the order installed
    std::vector<long> mPasses;          // each pass's first traced frame
};

EchoRun RunRace() {
    const std::string dir = std::string(KL_WORK_DIR) + "/reverb_echo_heard";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/save");
    const std::string wav = dir + "/race.wav", log = dir + "/run.log";
    const std::string cmd = std::string(KL_KERBLINE) + " --no-display --save " + dir +
                            "/save --skip-fe --set AIControlPlayerCar=1 --frames " + std::to_string(kFrames) +
                            " --trace-engines --trace-audio --audio-out " + wav;
    EchoRun run;
    run.mHeard = RunHeard(cmd, wav, log);
    // A preset is installed inside a frame's audio update, before that
    // frame's own trace lines: it takes the next frame traced.
    std::istringstream lines(run.mHeard.mLog);
    long frame = 0;
    std::vector<std::string> pending;
    std::map<int, std::string> lastPass; // drive-by slot -> its record
    std::map<long, bool> busy;
    for (std::string line; std::getline(lines, line);) {
        char file[64] = "";
        int slot = 0, used = 0;
        if (std::sscanf(line.c_str(), "audio: reverb preset %63s for module", file) == 1) {
            pending.push_back(file);
            continue;
        }
        if (std::sscanf(line.c_str(), "audio: frame %ld %n", &frame, &used) != 1 || used == 0) continue;
        for (const std::string& f : pending) run.mPresets.push_back({frame, f});
        pending.clear();
        if (std::sscanf(line.c_str(), "audio: frame %ld drive-by %d: kind", &frame, &slot) == 2) {
            const std::string record = line.substr(line.find("kind"));
            if (lastPass[slot] != record || !busy[frame - 1]) run.mPasses.push_back(frame);
            lastPass[slot] = record;
            busy[frame] = true;
        }
    }
    return run;
}

TEST(ReverbEchoHeard, EachWooshEchoesAtTheDelayOfThePresetInForce) {
    const EchoRun run = RunRace();
    const HeardRun& h = run.mHeard;
    ASSERT_GE(h.mTrace.size(), size_t(kFrames) - 20) << h.mLog.substr(0, 4000);
    ASSERT_FALSE(run.mPresets.empty()) << "no reverb preset was installed";
    std::map<long, size_t> sampleAt; // frame -> samples rendered by its end
    for (const TraceFrame& f : h.mTrace) sampleAt[f.mFrame] = kFrameSamples * f.mAudio;
    const auto at = [&](long frame) {
        auto it = sampleAt.lower_bound(frame);
        return it == sampleAt.end() ? h.mSamples.size() / 2 : it->second;
    };
    const auto level = [&](size_t i) { return StitchAmplitude(h, i, i + kWindow, kWooshHz); };
    constexpr size_t margin = 2 * 640; // two frames either side of a switch

    std::map<std::string, int> heardIn; // preset file -> wooshes whose echo was measured
    for (size_t p = 0; p < run.mPasses.size(); ++p) {
        const long frame = run.mPasses[p];
        // Alone: no other pass traced from 0.3 s before it to 0.3 s after,
        // where its tone and the longest echo would meet the other's.
        if ((p > 0 && frame - run.mPasses[p - 1] <= kApart) || (p + 1 < run.mPasses.size() && run.mPasses[p + 1] - frame <= kApart))
            continue;
        // Its tone sets in within a few frames of the trace's (which runs up to two behind).
        const size_t from = at(frame - 4), to = at(frame + 3);
        size_t heard = 0;
        for (size_t i = from; i < to && heard == 0; i += kHop)
            if (level(i) >= 1000.0) heard = i;
        if (heard < from + 960) continue; // sounding already: not alone
        // Its onset where it reaches half its level (taken before the shortest echo, 18.5 ms).
        const double dry = level(heard + 320);
        size_t onset = 0;
        for (size_t i = heard - kWindow; i <= heard + 320 && onset == 0; i += kHop)
            if (level(i) >= 0.5 * dry) onset = i + kWindow / 2;
        if (onset == 0) continue;
        // The preset in force from before the tone to after its echo.
        const PresetSwitch* force = nullptr;
        const PresetSwitch* next = nullptr;
        for (const PresetSwitch& s : run.mPresets) {
            if (at(s.mFrame) <= onset) force = &s;
            else if (!next) next = &s;
        }
        if (!force || at(force->mFrame) + margin > onset) continue;
        const int ms = kltools::SampleReverbEchoMs(force->mFile);
        ASSERT_GT(ms, 0) << force->mFile;
        const size_t line = EchoLineSamples(ms);
        if (next && onset + kWooshSamples + line + margin > at(next->mFrame)) continue;

        // Alone: nothing in the band for 20 ms before it (another pass, its
        // echo, or a barrier's woosh, which is no pass).
        double before = 0.0;
        for (size_t i = onset - 960; i + kWindow <= onset - 160; i += kHop) before = std::max(before, level(i));
        if (before > kQuiet * dry) continue;
        // The echo sets in during the tone (it rises once more) or after it.
        size_t dryEnd = 0, echoStart = 0, echoEnd = 0;
        for (size_t i = onset + 640; i < onset + 2 * kWooshSamples && dryEnd == 0; i += kHop) {
            const double l = level(i);
            if (echoStart == 0 && l > (1.0 + kEchoHeard) * dry) echoStart = i + kWindow / 2;
            if (l < 0.625 * dry) dryEnd = i + kWindow / 2;
        }
        if (dryEnd == 0) continue;
        bool sounding = echoStart != 0;
        for (size_t i = dryEnd + kWindow; i < dryEnd + 8000 && echoEnd == 0; i += kHop) {
            const bool echo = level(i) > kEchoHeard * dry;
            if (echo && !sounding) echoStart = i + kWindow / 2;
            if (!echo && sounding) echoEnd = i + kWindow / 2;
            sounding = sounding || echo;
        }
        if (echoStart == 0 || echoEnd == 0) {
            ADD_FAILURE() << "no echo of the pass first traced in frame " << frame;
            continue;
        }
        // And the echo ends: nothing for 10 ms after it.
        double after = 0.0;
        for (size_t i = echoEnd + kWindow; i + kWindow <= echoEnd + 480; i += kHop) after = std::max(after, level(i));
        if (after > kQuiet * dry) continue;

        const std::string pass = "the pass first traced in frame " + std::to_string(frame) + " under " + force->mFile +
                                 " (" + std::to_string(line) + " samples)";
        // Within 4 ms (the edges are found in 5 ms windows): the presets' lines stand 16 ms apart.
        EXPECT_NEAR(double(echoStart) - double(onset), double(line), 128.0) << pass << ": when its echo set in";
        EXPECT_NEAR(double(echoEnd) - double(dryEnd), double(line), 128.0) << pass << ": when its echo ended";
        std::printf("%s: its echo set in %ld samples after it and ended %ld after it\n", pass.c_str(),
                    long(echoStart) - long(onset), long(echoEnd) - long(dryEnd));
        ++heardIn[force->mFile];
    }
    std::string summary;
    for (const auto& [file, n] : heardIn) summary += " " + file + ": " + std::to_string(n);
    std::printf("wooshes measured:%s\n", summary.c_str());
    EXPECT_GE(heardIn["City_Open.fx"], 1) << "no lone woosh on the open road:" << summary;
    EXPECT_GE(heardIn["Simple_Tunnel.fx"], 1) << "no lone woosh in the tunnel:" << summary;
}

} // namespace
