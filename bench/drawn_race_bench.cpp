// The six-car quick race drawn headless on Mesa's software rasteriser at
// 640 x 480, as the program runs it (kerbline --headless --skip-fe --set
// SkipFENumAICars=5 --set AIControlPlayerCar=1), against the same race not
// drawn (--no-display), timed from outside by the wall clock and the child's
// CPU time. Each mode runs twice, to frames 100 and 400, so the 300 frames
// between are timed without the start-up and loading. The counters give the
// time a frame, its multiple of real time (each frame plays one 20 ms video
// field), and the drawn frame against the undrawn one in the same run; the
// drawn race runs with the rasteriser threads the machine's load leaves it,
// with none and with four.
#include <benchmark/benchmark.h>

#include "bench/spawned_run.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr long kFirst = 100, kLast = 400;

struct Run {
    bool mOk = false;
    std::string mWhy;
    double mWall = 0.0, mCpu = 0.0, mPlayed = 0.0; // seconds
    int mThreads = -1;                              // the headless display's rasteriser threads
};

// Runs the program to `frames` frames with args and reads its summary line.
Run RunRace(const std::string& work, long frames, const std::vector<std::string>& args, const char* threads) {
    Run r;
    const std::string out = work + "/out.log";
    std::vector<std::string> all{KL_KERBLINE, "--disc", KL_RACE_DISC, "--save", work + "/save", "--skip-fe", "--set",
                                 "SkipFENumAICars=5", "--set", "AIControlPlayerCar=1", "--frames", std::to_string(frames)};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) env.emplace_back(*e);
    if (threads) env.push_back(std::string("LP_NUM_THREADS=") + threads);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const bench::SpawnedRun run = bench::SpawnToFile(all, out, envp.data());
    if (!run.mWhy.empty()) {
        r.mWhy = run.mWhy;
        return r;
    }
    const int status = run.mStatus;
    r.mWall = run.mWallSeconds;
    r.mCpu = run.mCpuSeconds;
    long ran = 0;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, f)) {
            long ticks = 0, h = 0, m = 0;
            double s = 0.0;
            if (std::sscanf(line, "frames: %ld; virtual-clock time: %ld ticks (%ld:%ld:%lf)", &ran, &ticks, &h, &m, &s) == 5)
                r.mPlayed = double(h * 3600 + m * 60) + s;
            if (const char* t = std::strstr(line, "rasteriser threads ")) std::sscanf(t, "rasteriser threads %d", &r.mThreads);
        }
        std::fclose(f);
    }
    r.mOk = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ran == frames;
    if (!r.mOk) r.mWhy = "the run ended with status " + std::to_string(status) + " after " + std::to_string(ran) + " frames";
    return r;
}

// The frames from kFirst to kLast: the difference of the two runs.
struct Stretch {
    bool mOk = false;
    std::string mWhy;
    double mWall = 0.0, mCpu = 0.0, mPlayed = 0.0; // seconds a frame
    int mThreads = -1;
};
Stretch Time(const std::string& work, const std::vector<std::string>& args, const char* threads) {
    Stretch s;
    const Run a = RunRace(work, kFirst, args, threads), b = a.mOk ? RunRace(work, kLast, args, threads) : a;
    if (!a.mOk || !b.mOk) {
        s.mWhy = a.mOk ? b.mWhy : a.mWhy;
        return s;
    }
    const double frames = double(kLast - kFirst);
    s = Stretch{true, "", (b.mWall - a.mWall) / frames, (b.mCpu - a.mCpu) / frames, (b.mPlayed - a.mPlayed) / frames, b.mThreads};
    return s;
}

void DrawnRace(benchmark::State& state, const char* threads) {
    const std::string work =
        (std::filesystem::temp_directory_path() / ("kerbline_bench_" + std::to_string(getpid()) + "_drawn_race")).string();
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work + "/save");
    for (auto _ : state) {
        const Stretch drawn = Time(work, {"--headless"}, threads);
        const Stretch undrawn = drawn.mOk ? Time(work, {"--no-display"}, nullptr) : drawn;
        if (!drawn.mOk || !undrawn.mOk) {
            state.SkipWithError((drawn.mOk ? undrawn.mWhy : drawn.mWhy).c_str());
            break;
        }
        state.SetIterationTime(drawn.mWall * double(kLast - kFirst));
        state.counters["rasteriser_threads"] = drawn.mThreads;
        state.counters["drawn_ms"] = drawn.mWall * 1e3;
        state.counters["drawn_cpu_ms"] = drawn.mCpu * 1e3;
        state.counters["drawn_x_real_time"] = drawn.mPlayed / drawn.mWall;
        state.counters["undrawn_ms"] = undrawn.mWall * 1e3;
        state.counters["undrawn_x_real_time"] = undrawn.mPlayed / undrawn.mWall;
        state.counters["drawn_vs_undrawn"] = drawn.mWall / undrawn.mWall;
    }
    std::filesystem::remove_all(work);
}

void BM_DrawnSixCarRace(benchmark::State& state) { DrawnRace(state, nullptr); }
void BM_DrawnSixCarRaceNoRasteriserThreads(benchmark::State& state) { DrawnRace(state, "0"); }
void BM_DrawnSixCarRaceFourRasteriserThreads(benchmark::State& state) { DrawnRace(state, "4"); }
BENCHMARK(BM_DrawnSixCarRace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_DrawnSixCarRaceNoRasteriserThreads)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_DrawnSixCarRaceFourRasteriserThreads)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
