// A race heard through --audio-out with --trace-engines: the WAV file's
// samples beside the trace's frames (audio frames rendered, each voice's
// engine speed and level), and the tone measurement the runs that listen to
// the player car's engine share.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace heard {

constexpr int kRate = 32000;
constexpr int kFrameSamples = 96; // samples per audio frame
constexpr double kToneHz = 100.0; // an engine's fundamental at 3,000 rpm: the synthesised engine's rpm x 4 / 120 (the bank's tone had the same)
constexpr double kToneRpm = 3000.0;

struct TraceFrame {
    long mFrame = 0;
    unsigned long long mAudio = 0; // audio frames rendered by the end of this frame
    bool mHeard = false;           // the player car's voice was playing
    double mRpm = 0.0;
    int mLevel = 0;       // the player car's voice's, 0..127
    int mOthersLevel = 0; // the loudest other voice's, 0 without one
    int mOffToneLevel = 0; // the loudest other voice's more than 2 % off the player car's engine speed
};

struct HeardRun {
    std::vector<int16_t> mSamples; // interleaved stereo
    std::vector<TraceFrame> mTrace;
    std::string mLog;
};

// The whole file in one read: a traced log is tens of megabytes, and taken a
// character at a time through the stream's iterator it was most of a heard
// test's time in the unoptimised sanitizer build. Empty when it cannot be read.
inline std::string Slurp(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) return {};
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Reads a run's WAV file and, from its output `log` (the text, not its path), its engine trace.
inline HeardRun ReadHeardLog(const std::string& wav, std::string log) {
    HeardRun run;
    run.mLog = std::move(log);
    const std::string bytes = Slurp(wav);
    if (bytes.size() < 44) {
        ADD_FAILURE() << wav << ": no WAV file";
        return run;
    }
    // The samples are little-endian, as is every host the game builds for.
    static_assert(std::endian::native == std::endian::little);
    run.mSamples.resize((bytes.size() - 44) / 2);
    std::memcpy(run.mSamples.data(), bytes.data() + 44, run.mSamples.size() * sizeof(int16_t));
    size_t at = 0;
    while ((at = run.mLog.find("engines: frame ", at)) != std::string::npos) {
        TraceFrame f;
        int used = 0;
        // Scanned as its own string: the scanner measures what it is given, and a traced log is tens of megabytes.
        const std::string whole = run.mLog.substr(at, run.mLog.find('\n', at) - at);
        const char* line = whole.c_str();
        if (sscanf(line, "engines: frame %ld audio %llu:%n", &f.mFrame, &f.mAudio, &used) == 2) {
            const char* p = line + used;
            int car = 0, pitch = 0, level = 0, n = 0;
            double rpm = 0.0;
            std::vector<std::pair<double, int>> others; // engine speed, level
            while (sscanf(p, " car %d rpm %lf pitch %d level %d;%n", &car, &rpm, &pitch, &level, &n) == 4) {
                if (car == 0) {
                    f.mHeard = true;
                    f.mRpm = rpm;
                    f.mLevel = level;
                } else {
                    f.mOthersLevel = std::max(f.mOthersLevel, level);
                    others.push_back({rpm, level});
                }
                p += n;
            }
            for (const auto& [otherRpm, otherLevel] : others)
                if (!f.mHeard || otherRpm > f.mRpm * 1.02 || otherRpm < f.mRpm / 1.02)
                    f.mOffToneLevel = std::max(f.mOffToneLevel, otherLevel);
            run.mTrace.push_back(f);
        }
        ++at;
    }
    return run;
}

// Reads a run's WAV file and, from its output in the file `log`, its engine trace.
inline HeardRun ReadHeard(const std::string& wav, const std::string& log) { return ReadHeardLog(wav, Slurp(log)); }

// Runs cmd with its output into log, then reads the WAV file and the engine trace.
inline HeardRun RunHeard(const std::string& cmd, const std::string& wav, const std::string& log) {
    EXPECT_EQ(std::system((cmd + " > " + log + " 2>&1").c_str()), 0) << cmd;
    return ReadHeard(wav, log);
}

// The output of a run that several tests read (kl_shared_run in
// tests/CMakeLists.txt: its output in dir/run.log, its exit status in
// dir/status): made once by its ctest fixture, or, when a test binary runs on
// its own, by the first test that finds it missing or older than kerbline and
// the sample disc, with the same arguments.
inline std::string SharedRunLog(const std::string& kerbline, const std::string& disc, const std::string& dir,
                                const std::string& args) {
    std::error_code ec;
    const auto made = std::filesystem::last_write_time(dir + "/status", ec);
    bool fresh = !ec;
    for (const std::string& input : {kerbline, disc + "/SAMPLE.TXT"}) {
        const auto built = std::filesystem::last_write_time(input, ec);
        if (ec || (fresh && built > made)) fresh = false;
    }
    if (!fresh) {
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir + "/save");
        const std::string cmd = kerbline + " --save " + dir + "/save " + args + " > " + dir + "/run.log 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ofstream(dir + "/status") << (rc == 0 ? 0 : 1);
    }
    std::string status;
    std::ifstream(dir + "/status") >> status;
    EXPECT_EQ(status, "0") << kerbline << " " << args << ": see " << dir << "/run.log";
    return Slurp(dir + "/run.log");
}

// A shared heard run (SharedRunLog), its sound in dir/race.wav.
inline HeardRun SharedHeardRun(const std::string& kerbline, const std::string& disc, const std::string& dir,
                               const std::string& args) {
    return ReadHeardLog(dir + "/race.wav", SharedRunLog(kerbline, disc, dir, args));
}

// The first `frames` frames of a longer heard run, as a run of that many frames
// writes them: a run's frames do not depend on where it stops, so the readers
// of a shorter run may read a longer one's start. The log is cut before the
// next frame's engine trace (the longer run's closing lines go with it), the
// trace and the samples at the end of frame `frames`.
inline HeardRun FirstFrames(HeardRun run, long frames) {
    const size_t cut = run.mLog.find("\nengines: frame " + std::to_string(frames + 1) + " ");
    const auto past = std::find_if(run.mTrace.begin(), run.mTrace.end(), [&](const TraceFrame& f) { return f.mFrame > frames; });
    if (cut == std::string::npos || past == run.mTrace.begin() || past == run.mTrace.end()) {
        ADD_FAILURE() << "the run ends before frame " << frames + 1;
        return run;
    }
    run.mLog.resize(cut + 1);
    const size_t samples = size_t(std::prev(past)->mAudio) * kFrameSamples * 2;
    run.mTrace.erase(past, run.mTrace.end());
    if (samples < run.mSamples.size()) run.mSamples.resize(samples);
    return run;
}

// The period in samples of a steady tone (the first dip of the cumulative
// mean normalised difference, refined by a parabola): 0 when none is found.
inline double PeriodOf(const std::vector<float>& x, int minLag, int maxLag) {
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

// Measures the tone of every block of frames from `first` on at a steady
// engine speed (within 2 %, also over the frames before, so a gear change and
// its blip are left out) in which `usable` holds for every frame, each block
// long enough for several cycles of a low tone; each tone must be the one
// the player car's engine speed gives, within 3 %. The blocks are summed in
// fours of 16 samples: 8 kHz, with the gear blip's 2 kHz on the filter's
// null. Returns how many blocks were measured.
template <class Usable>
int MeasureSteadyTones(const HeardRun& run, size_t first, Usable usable) {
    constexpr size_t kBlock = 15, kSettle = 6, kSum = 16, kStep = 4;
    constexpr double kMeasureRate = double(kRate) / kStep;
    int measured = 0;
    // A block that cannot be measured moves the search on by one frame, not by
    // a block: with every car of the field heard, the stretches where only the
    // player's engine sings are short and would fall between fixed blocks.
    size_t step = kBlock;
    for (size_t b = first + kSettle; b + kBlock <= run.mTrace.size(); b += step) {
        double lo = 1e9, hi = 0.0;
        bool heard = true;
        for (size_t k = b - kSettle; k < b + kBlock; ++k) {
            heard = heard && run.mTrace[k].mHeard && usable(run.mTrace[k]);
            lo = std::min(lo, run.mTrace[k].mRpm);
            hi = std::max(hi, run.mTrace[k].mRpm);
        }
        step = 1;
        if (!heard || hi > lo * 1.02) continue;
        step = kBlock;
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
        EXPECT_GT(period, 0.0) << "no steady tone in " << frames;
        if (period <= 0.0) continue;
        const double hz = kMeasureRate / period;
        EXPECT_GE(hz, wantLo * 0.97) << frames;
        EXPECT_LE(hz, wantHi * 1.03) << frames;
        ++measured;
    }
    return measured;
}

} // namespace heard
