// The stitched impact and woosh tones of a race heard beside its audio
// trace (--trace-audio): every impact the trace shows is followed within two
// frames by the impact's tone (4 kHz on the sample disc) at its level's
// amplitude, each level 6 dB apart; every fast AI pass and every lamp-post or
// overpass pass by the woosh's tone (6 kHz); and neither sounds without its
// event. Shared by the AI race's and the announcer's career race's runs.
#pragma once
#include "tests/heard_race.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace heard {

inline constexpr double kImpactHz = 4000.0, kWooshHz = 6000.0;

// The amplitude of `hz` in the summed channels of samples [from, to).
inline double StitchAmplitude(const HeardRun& run, size_t from, size_t to, double hz) {
    const double w = 2.0 * M_PI * hz / kRate;
    double c = 0.0, s = 0.0;
    to = std::min(to, run.mSamples.size() / 2);
    if (to <= from) return 0.0;
    for (size_t i = from; i < to; ++i) {
        const double x = double(run.mSamples[2 * i]) + double(run.mSamples[2 * i + 1]);
        c += x * std::cos(w * double(i));
        s += x * std::sin(w * double(i));
    }
    return 2.0 * std::hypot(c, s) / double(to - from);
}

struct StitchEvent {
    long mFrame;
    int mLevel; // impacts: the stitch level; wooshes: the kind
    float mSpeed;
};

// Checks run's impacts and passes against its audio trace: at least
// minImpacts impacts and minPasses passes are traced, and minLone impacts
// stand alone for their level's amplitude to be measured.
inline void ExpectImpactsAndPassesHeard(const HeardRun& run, size_t minImpacts, size_t minPasses, size_t minLone) {
    std::map<long, unsigned long long> audioAt; // frame -> audio frames rendered by its end
    for (const TraceFrame& f : run.mTrace) audioAt[f.mFrame] = f.mAudio;

    // Each event's first frame, and every frame some stitch plays in.
    std::vector<StitchEvent> impacts, wooshes;
    std::map<long, bool> busy; // frames with an impact or woosh state attached
    std::map<unsigned, bool> seenEvent;
    std::map<int, std::string> lastPass; // drive-by slot -> its record
    std::istringstream lines(run.mLog);
    for (std::string line; std::getline(lines, line);) {
        long frame = 0;
        int slot = 0, level = 0, kind = 0, n = 0;
        unsigned event = 0;
        char what[16] = "";
        float speed = 0.0f;
        if (sscanf(line.c_str(), "audio: frame %ld collision %d: event %u %15s flags %*x intensity %*d level %d%n", &frame,
                   &slot, &event, what, &level, &n) == 5) {
            busy[frame] = true;
            if (!seenEvent[event] && std::string(what) == "impact") impacts.push_back({frame, level, 0.0f});
            seenEvent[event] = true;
        } else if (sscanf(line.c_str(), "audio: frame %ld drive-by %d: kind %d, closing %f m/s%n", &frame, &slot, &kind,
                          &speed, &n) == 4) {
            busy[frame] = true;
            const std::string record = line.substr(line.find("kind"));
            // A record new in its slot (or after a frame without it) is a new pass.
            if (lastPass[slot] != record || !busy[frame - 1]) wooshes.push_back({frame, kind, speed});
            lastPass[slot] = record;
        }
    }
    ASSERT_GE(impacts.size(), minImpacts) << "the race's start brings its knocks";
    ASSERT_GE(wooshes.size(), minPasses);

    // The tone around an event's first traced frame: the audio trace's
    // frames run up to two behind the engines' (its frame skips after the
    // loads), so from three frames before it to two after.
    const auto window = [&](long frame, double hz) {
        const auto a = audioAt.find(frame - 4), b = audioAt.find(frame + 2);
        if (a == audioAt.end() || b == audioAt.end()) return -1.0;
        return StitchAmplitude(run, size_t(kFrameSamples * a->second), size_t(kFrameSamples * b->second), hz);
    };
    std::map<int, std::vector<double>> byLevel;
    for (const StitchEvent& h : impacts) {
        const double amp = window(h.mFrame, kImpactHz);
        if (amp < 0.0) continue;
        EXPECT_GT(amp, 200.0) << "the impact first traced in frame " << h.mFrame << " at level " << h.mLevel;
        // Alone in its window: its level's amplitude.
        bool alone = true;
        for (const StitchEvent& o : impacts)
            if (&o != &h && std::labs(o.mFrame - h.mFrame) < 12) alone = false;
        if (alone && h.mLevel >= 0) byLevel[h.mLevel].push_back(amp);
    }
    // The levels' tones stand 6 dB apart (the median of each level's lone impacts).
    std::vector<std::pair<int, double>> medians;
    size_t lone = 0;
    for (auto& [level, amps] : byLevel) {
        std::sort(amps.begin(), amps.end());
        medians.push_back({level, amps[amps.size() / 2]});
        // Lone impacts of one level sound alike (centred, no distance in the sample mix).
        EXPECT_LT(amps.back(), amps.front() * 1.6) << "level " << level;
        lone += amps.size();
    }
    // Which knocks of the start's pile-up stand alone depends on how the field
    // leaves the grid, which the disc's load timing moves: at least minLone do.
    EXPECT_GE(lone, minLone) << "impacts heard alone";
    for (size_t i = 1; i < medians.size(); ++i) {
        const double steps = double(medians[i].first - medians[i - 1].first);
        const double db = 20.0 * std::log10(medians[i].second / medians[i - 1].second);
        EXPECT_NEAR(db, 6.0 * steps, 2.0) << "levels " << medians[i - 1].first << " and " << medians[i].first;
    }
    int passesHeard = 0;
    for (const StitchEvent& w : wooshes) {
        if (!((w.mLevel == 8 && w.mSpeed >= 15.0f) || w.mLevel == 2 || w.mLevel == 10)) continue;
        const double amp = window(w.mFrame, kWooshHz);
        if (amp < 0.0) continue;
        EXPECT_GT(amp, 200.0) << "the kind-" << w.mLevel << " pass first traced in frame " << w.mFrame;
        ++passesHeard;
    }
    EXPECT_GE(passesHeard, 1);

    // Frames far from every impact and pass carry neither tone.
    int quiet = 0;
    for (const TraceFrame& f : run.mTrace) {
        bool near = false;
        for (long k = f.mFrame - 15; k <= f.mFrame + 6 && !near; ++k) near = busy.count(k) > 0;
        if (near || f.mFrame < 2) continue;
        const double impact = window(f.mFrame, kImpactHz), woosh = window(f.mFrame, kWooshHz);
        if (impact < 0.0) continue;
        EXPECT_LT(impact, 100.0) << "an impact's tone in frame " << f.mFrame << " without an impact";
        EXPECT_LT(woosh, 100.0) << "a woosh's tone in frame " << f.mFrame << " without a pass";
        ++quiet;
    }
    EXPECT_GT(quiet, 300);
}

} // namespace heard
