// The audio frame of the career race that the announcer speaks in, as
// kerbline --skip-fe --set SkipFERaceID=1_1_1 --set SkipFERaceType=3 --set
// SkipFEForceHubSelectionSet=hub_sample --set SkipFENumAICars=5 --set
// AIControlPlayerCar=1 starts it: six cars, their engine, tyre and impact
// sounds, the speech stream and the mixer. Each iteration steps 600 frames
// of 1/60 s from the countdown on (the countdown and start lines stream in
// the first ones) and times each frame's audio in thread CPU time: the audio
// system's step (g_pUqXSound->Update, between its step mark and the next)
// and the rendering of the frame's sound that the main loop hands over after
// it (PlatformAudioAdvance: the voices mixed into the output). The counters
// give the mean and the slowest audio frame in ms, the mean's share of the
// 16.7 ms frame, the update's and the rendering's own means, and the share
// of iterations whose 600 frames left the heap's counters as they were (the
// first lap streams sections and knocks props: race_frames_test measures the
// chosen windows).
#include "foundation/memory/allocation_counters_test_support.h"
#include "gameplay/manager/gmanager.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "main/main_step.h"
#include "platform/ax/audio_device.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int kAudioBenchFrames = 600;
constexpr float kAudioBenchFrameMs = 16.0f;
constexpr char kAudioStep[] = "g_pUqXSound->Update(RealTimeElapsed)";

double AudioBenchThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The audio step's time: from its mark to the next step's mark.
double sAudioStepStart = -1.0;
double sAudioFrameSeconds = 0.0;
void AudioStepListener(const char* step) {
    const double now = AudioBenchThreadSeconds();
    if (sAudioStepStart >= 0.0) {
        sAudioFrameSeconds += now - sAudioStepStart;
        sAudioStepStart = -1.0;
    }
    if (std::strcmp(step, kAudioStep) == 0) sAudioStepStart = now;
}

struct AnnouncerRace {
    bool mReady = false;
    AnnouncerRace() {
        char err[512];
        if (!PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err)) || !PlatformArenaInit()) {
            std::fprintf(stderr, "announcer audio bench: %s\n", err);
            return;
        }
        UseVirtualFrames();
        // The null sink: the mixer renders every frame as it does for a device.
        if (!PlatformAudioOpen(AudioSinkKind::kNull, nullptr, err, sizeof err)) {
            std::fprintf(stderr, "announcer audio bench: %s\n", err);
            return;
        }
        SkipFE = 1;
        std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
        std::snprintf(SkipFEForceHubSelectionSet, sizeof SkipFEForceHubSelectionSet, "%s", "hub_sample");
        SkipFERaceType = 3;
        SkipFENumAICars = 5;
        AIControlPlayerCar = true;
        InitializeEverything(0, nullptr);
        RaceStarter::StartSkipFERace();
        for (int frame = 0; frame < 6000 && TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING; ++frame)
            StepFrame(kAudioBenchFrameMs);
        mReady = TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
    }
};

AnnouncerRace& AudioBenchScene() {
    static AnnouncerRace scene;
    return scene;
}

void BM_AnnouncerRaceAudioFrame(benchmark::State& state) {
    if (!AudioBenchScene().mReady) {
        state.SkipWithError("the career race did not start");
        return;
    }
    const MainStepListener previous = SetMainStepListener(&AudioStepListener);
    double total = 0.0, slowest = 0.0, updates = 0.0, renders = 0.0;
    int flat = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const AllocationCounters before = TakeAllocationCounters();
        state.ResumeTiming();
        for (int f = 0; f < kAudioBenchFrames; ++f) {
            sAudioFrameSeconds = 0.0;
            StepFrame(kAudioBenchFrameMs);
            const double renderStart = AudioBenchThreadSeconds();
            PlatformAudioAdvance(s64(kAudioBenchFrameMs), 1000);
            const double render = AudioBenchThreadSeconds() - renderStart;
            updates += sAudioFrameSeconds;
            renders += render;
            total += sAudioFrameSeconds + render;
            slowest = std::max(slowest, sAudioFrameSeconds + render);
        }
        state.PauseTiming();
        if (TakeAllocationCounters() == before) ++flat;
        state.ResumeTiming();
    }
    SetMainStepListener(previous);
    const double perFrame = total / double(state.iterations() * kAudioBenchFrames);
    state.counters["audio_ms"] = perFrame * 1e3;
    state.counters["slowest_audio_ms"] = slowest * 1e3;
    state.counters["share_of_16_7ms"] = perFrame / (1.0 / 60.0);
    state.counters["update_ms"] = updates / double(state.iterations() * kAudioBenchFrames) * 1e3;
    state.counters["render_ms"] = renders / double(state.iterations() * kAudioBenchFrames) * 1e3;
    state.counters["heap_flat"] = double(flat) / double(state.iterations());
}
BENCHMARK(BM_AnnouncerRaceAudioFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
