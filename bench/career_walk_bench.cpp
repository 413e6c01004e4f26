// The whole game as a new player first plays it, timed from outside: the
// program itself (kerbline --headless, as the career walk's first run starts
// it: the boot and its movies, a new profile and career, the opening race,
// the career map, the first challenge's race day and its grip race, the quit)
// on an empty save directory, by the wall clock. Its played length is its
// frames at one video field each, so the counters give the run's wall time
// as a multiple of the time it plays for, and its frames per second.
// The same run says whether the heap's counters are where they were after 600
// frames of the grip race's driving (from 20 s after its go), and in how many
// of those frames the heap took memory but for sections streaming and props
// knocked loose (a stream out behind the field hands its props' blocks back for
// good, so the counts need not come back to their first level); a second, short run
// lets the main menu stand for 600 frames untouched and says the same of the
// front end. Both read the program's --trace-race-frames and
// --trace-fe-frames lines, so what is measured is the game as shipped.
#include <benchmark/benchmark.h>

#include "bench/spawned_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kFieldSeconds = 1.0 / 60.0;
constexpr long kWindow = 600;

struct Run {
    bool mOk = false;
    std::string mWhy;
    double mWallSeconds = 0.0;
    long mFrames = 0;
    std::vector<std::string> mLines;
};

// Runs the program with args, its output into a file of the work directory,
// and reads the output back: no shell, so no path is ever parsed as a command.
Run RunKerbline(const std::string& work, const std::vector<std::string>& args) {
    Run r;
    const std::string out = work + "/out.log";
    std::vector<std::string> all{KL_KERBLINE};
    all.insert(all.end(), args.begin(), args.end());
    const bench::SpawnedRun run = bench::SpawnToFile(all, out);
    if (!run.mWhy.empty()) {
        r.mWhy = run.mWhy;
        return r;
    }
    const int status = run.mStatus;
    r.mWallSeconds = run.mWallSeconds;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, f)) r.mLines.emplace_back(line);
        std::fclose(f);
    }
    for (const std::string& l : r.mLines)
        if (std::sscanf(l.c_str(), "frames: %ld;", &r.mFrames) == 1) break;
    r.mOk = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.mFrames > 0;
    if (!r.mOk) r.mWhy = "the run ended with status " + std::to_string(status) + " after " + std::to_string(r.mFrames) + " frames";
    return r;
}

using Heap = std::tuple<long, long, long>; // allocations, small blocks free, carved

// The frames' heap counts of lines "<kind> frame N: heap A allocations, B small blocks free, C carved".
std::map<long, Heap> HeapFrames(const Run& r, const char* kind) {
    std::map<long, Heap> frames;
    const std::string format = std::string(kind) + " frame %ld: heap %ld allocations, %ld small blocks free, %ld carved";
    for (const std::string& l : r.mLines) {
        long frame = 0, a = 0, b = 0, c = 0;
        if (std::sscanf(l.c_str(), format.c_str(), &frame, &a, &b, &c) == 4) frames[frame] = {a, b, c};
    }
    return frames;
}

// Over frames from..from+kWindow: whether all are there and the last holds
// the first one's counts, and in how many frames the counts stood elsewhere
// (a track section streaming in holds a block for a frame: a load, not a
// frame's allocation, so it is shown, not failed).
struct Window {
    bool mFlat = false;
    long mFramesAway = 0;
};
Window FlatFrom(const std::map<long, Heap>& frames, long from) {
    Window w;
    const auto first = frames.find(from);
    if (first == frames.end()) return w;
    for (long f = from; f < from + kWindow; ++f) {
        const auto it = frames.find(f);
        if (it == frames.end()) return w;
        if (it->second != first->second) ++w.mFramesAway;
    }
    w.mFlat = frames.find(from + kWindow - 1)->second == first->second;
    return w;
}

// The race frames next to a section streaming in or out or a prop knocked
// loose (their lines printed between the two frames' lines): loads and events
// of the drive, which take and give memory when they happen, not per frame.
std::set<long> StreamedFrames(const Run& r) {
    std::set<long> streamed;
    long previous = -1;
    bool pending = false;
    for (const std::string& l : r.mLines) {
        long f = 0;
        if (std::sscanf(l.c_str(), "race frame %ld: heap", &f) == 1) {
            if (pending) {
                streamed.insert(f);
                streamed.insert(previous);
            }
            pending = false;
            previous = f;
        } else if (l.rfind("scenery section ", 0) == 0 || l.rfind("props: section ", 0) == 0) {
            pending = true;
        }
    }
    return streamed;
}

// Over frames from..from+kWindow, the frames that took memory from the frame
// before (more pool allocations, fewer small blocks free, more carved), but
// for those next to a load or a knock. Memory handed back is no allocation.
long FramesTakingMemory(const std::map<long, Heap>& frames, const std::set<long>& streamed, long from) {
    long taking = 0;
    for (long f = from + 1; f < from + kWindow; ++f) {
        const auto a = frames.find(f - 1), b = frames.find(f);
        if (a == frames.end() || b == frames.end()) return -1;
        if (streamed.count(f - 1) || streamed.count(f)) continue;
        const auto [allocA, freeA, carvedA] = a->second;
        const auto [allocB, freeB, carvedB] = b->second;
        if (allocB > allocA || freeB < freeA || carvedB != carvedA) ++taking;
    }
    return taking;
}

// The frame the run's trace first names text at (the checksum line before it gives the frame).
long FrameOf(const Run& r, const char* text) {
    long frame = 0;
    for (const std::string& l : r.mLines) {
        long f = 0;
        if (std::sscanf(l.c_str(), "speech: frame %ld checksums", &f) == 1) frame = f;
        if (l.find(text) != std::string::npos) return frame;
    }
    return -1;
}

std::string WorkDir(const char* name) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("kerbline_bench_" + std::to_string(getpid()) + "_" + name)).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/save");
    return dir;
}

void BM_CareerWalkHeadless(benchmark::State& state) {
    const std::string work = WorkDir("walk");
    for (auto _ : state) {
        const Run r = RunKerbline(work, {"--headless", "--disc", KL_RACE_DISC, "--save", work + "/save", "--set",
                                         "AIControlPlayerCar=1", "--frames", "30000", "--pad-script",
                                         KL_PAD_DIR "/career_walk.pad", "--trace-speech", "--trace-race-frames"});
        if (!r.mOk) {
            state.SkipWithError(r.mWhy.c_str());
            break;
        }
        state.SetIterationTime(r.mWallSeconds);
        const double played = double(r.mFrames) * kFieldSeconds;
        state.counters["frames"] = double(r.mFrames);
        state.counters["played_s"] = played;
        state.counters["wall_s"] = r.mWallSeconds;
        state.counters["x_played_length"] = r.mWallSeconds / played;
        state.counters["frames_per_s"] = double(r.mFrames) / r.mWallSeconds;
        // The last race of the run is the race day's grip race: 20 s after its go.
        long lastGo = -1, frame = 0;
        for (const std::string& l : r.mLines) {
            long f = 0;
            if (std::sscanf(l.c_str(), "speech: frame %ld checksums", &f) == 1) frame = f;
            if (l.find("race script: go") != std::string::npos) lastGo = frame;
        }
        const Window race = lastGo > 0 ? FlatFrom(HeapFrames(r, "race"), lastGo + 1200) : Window{};
        state.counters["race_heap_flat"] = race.mFlat ? 1.0 : 0.0;
        state.counters["race_frames_holding_more"] = double(race.mFramesAway);
        state.counters["race_frames_taking_memory"] =
            lastGo > 0 ? double(FramesTakingMemory(HeapFrames(r, "race"), StreamedFrames(r), lastGo + 1200)) : -1.0;
    }
    std::filesystem::remove_all(work);
}
BENCHMARK(BM_CareerWalkHeadless)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void BM_MainMenuStands(benchmark::State& state) {
    const std::string work = WorkDir("menu");
    for (auto _ : state) {
        const Run r = RunKerbline(work, {"--headless", "--disc", KL_RACE_DISC, "--save", work + "/save", "--frames", "3000",
                                         "--pad-script", KL_BENCH_PAD_DIR "/main_menu_stands.pad", "--trace-speech",
                                         "--trace-fe-frames", "--trace-fe"});
        if (!r.mOk) {
            state.SkipWithError(r.mWhy.c_str());
            break;
        }
        state.SetIterationTime(r.mWallSeconds);
        const long menu = FrameOf(r, "fe: push FeMainMenu.fng");
        state.counters["menu_frame"] = double(menu);
        // A second after the menu's push, once its fade-in has settled.
        const Window fe = menu > 0 ? FlatFrom(HeapFrames(r, "fe"), menu + 60) : Window{};
        state.counters["fe_heap_flat"] = fe.mFlat ? 1.0 : 0.0;
        state.counters["fe_frames_holding_more"] = double(fe.mFramesAway);
    }
    std::filesystem::remove_all(work);
}
BENCHMARK(BM_MainMenuStands)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
