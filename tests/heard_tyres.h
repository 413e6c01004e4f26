// The tyre trace of a race run with --trace-audio (each wheel's surface,
// strip, slip and load, each side's roll and rumble, the gear), and the
// Hann-windowed tone measurement the runs that listen to the tyres share.
#pragma once
#include "tests/heard_race.h"
#include "tools/snd/game_audio_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace heard {

// One frame of the tyre trace.
struct Tyres {
    int mSurface[4] = {}, mStrip[4] = {};
    int mSkid[4] = {}; // the squeal's gate: the wheel squeals while it is not 0
    double mSlip[4] = {}, mTolerated[4] = {}, mLoad[4] = {}; // load: the wheel's share of the car's
    int mSideSurface[2] = {}, mSideStrip[2] = {};
    int mGear = 0, mChanges = 0, mChangesHeard = 0;
};

inline std::map<long, Tyres> ReadTyres(const std::string& log) {
    std::map<long, Tyres> out;
    for (size_t at = 0; (at = log.find("audio: frame ", at)) != std::string::npos; ++at) {
        long frame = 0;
        int used = 0;
        const char* line = log.c_str() + at;
        if (sscanf(line, "audio: frame %ld tyres 2:0:%n", &frame, &used) != 1 || !used) continue;
        Tyres t;
        const char* p = line + used;
        for (int w = 0; w < 4; ++w) {
            int n = 0, wheel = 0, level = 0;
            if (sscanf(p, " wheel %d surface %d strip %d slip %lf of %lf skid %d level %d load %lf;%n", &wheel, &t.mSurface[w],
                       &t.mStrip[w], &t.mSlip[w], &t.mTolerated[w], &t.mSkid[w], &level, &t.mLoad[w], &n) != 8)
                break;
            p += n;
        }
        for (int s = 0; s < 2; ++s) {
            int n = 0, side = 0, level = 0, rumbleLevel = 0;
            if (sscanf(p, " side %d rolls %d level %d rumble %d level %d;%n", &side, &t.mSideSurface[s], &level,
                       &t.mSideStrip[s], &rumbleLevel, &n) != 5)
                break;
            p += n;
        }
        sscanf(p, " gear %d changes %d heard %d", &t.mGear, &t.mChanges, &t.mChangesHeard);
        out[frame] = t;
    }
    return out;
}

// The amplitude of `hz` in the summed channels of samples [from, to), Hann-windowed.
inline double Amplitude(const HeardRun& run, size_t from, size_t to, double hz) {
    to = std::min(to, run.mSamples.size() / 2);
    if (to <= from + 1) return 0.0;
    const double w = 2.0 * M_PI * hz / kRate, n = double(to - from);
    double c = 0.0, s = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i - from) / (n - 1.0));
        const double x = (double(run.mSamples[2 * i]) + double(run.mSamples[2 * i + 1])) * hann;
        c += x * std::cos(w * double(i));
        s += x * std::sin(w * double(i));
    }
    return 4.0 * std::hypot(c, s) / n;
}

// Amplitudes of the summed channels: a full squeal is about 4,400, a roll about 1,000 to 2,000;
// the engine's harmonics leave a few hundred anywhere.
inline constexpr double kHeard = 700.0, kSilent = 400.0;
// -70 dBFS as such an amplitude (full scale is 32768 in each channel): a
// family's tone away from its events lies below it.
inline constexpr double kBelowMix = 65536.0 * 3.16227766e-4;
inline double Dbfs(double amplitude) { return 20.0 * std::log10(amplitude / 65536.0 + 1e-12); }

// Wheel n squeals n x 50 cents above the sample skid tone.
inline double SkidHz(int wheel) { return kltools::kFamilyToneHz[int(kltools::SoundFamily::kSkids)] * std::pow(2.0, 50.0 * wheel / 1200.0); }
// A wheel that bears next to none of the car (rocking on the others) has no
// grip to squeal with, whatever its slip.
inline bool Skids(const Tyres& t, int w) { return std::fabs(t.mSlip[w]) > t.mTolerated[w] + 0.05 && t.mLoad[w] >= 0.125; }
inline bool Grips(const Tyres& t, int w) { return std::fabs(t.mSlip[w]) < t.mTolerated[w]; }

} // namespace heard
