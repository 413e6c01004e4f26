// One HUD update with every race command of the HUD for six racers over a
// moving race (laps, splits, distance marks, drag figures and sectors):
// time per update, and what the game heap and the host heap hand out over
// 600 updates (both flat: an update allocates nothing).
#include "data/dal_hud_gauges.h"
#include "data/dal_hud_matchup.h"
#include "data/dal_hud_race_info.h"
#include "data/dal_hud_source.h"
#include "data/dal_hud_standings.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "data/dal_text_calls.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "sim/iface/player_test_support.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so it is already valid if another file's static initialiser calls operator
// new before main. Only differences between two loads are used, so whatever was allocated earlier
// does not matter.
std::atomic<long> sHostAllocations{0};
} // namespace

// Counts every host allocation of the process; the benchmark reads the count
// around its measured updates. The pair is malloc and free on both sides
// (the compiler cannot see that the replacement new is malloc).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Relaxed order is enough: the count guards no other data, and the add itself is atomic on
    // whichever thread allocates. The library's default array new calls this function, so new[] is
    // counted too.
    sHostAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken here for exhausted memory and throw, so a
    // request for zero bytes asks for one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kRacers = 6;

// Race state shared between the benchmark and the commands: each update writes mRacers directly,
// and readers get copies through GetRacer.
struct BenchRace : DALRaceSource {
    DALRacerView mRacers[kRacers];
    const char* mNames[kRacers] = {"Player", "Two", "Three", "Four", "Five", "Six"};
    bool HasRaceStatus() override { return true; }
    int RacerCount() override { return kRacers; }
    bool GetRacer(int i, DALRacerView& out) override {
        // An index outside 0 to 5 returns false and leaves out untouched.
        if (i < 0 || i >= kRacers) return false;
        out = mRacers[i];
        // Has to follow the copy, which would otherwise overwrite it: the name is not kept in
        // mRacers.
        out.mName = mNames[i];
        return true;
    }
    int LocalPlayerRacer(bool) override { return 0; }
    bool HasRaceParameters() override { return true; }
    int RaceType() override { return 6; } // grip laps
    int NumLaps() override { return 3; }
    bool RacerOpponentId(int i, int& id) override {
        id = i;
        return true;
    }
    float OpponentTargetTime(int) override { return 180.0f; }
    // Reverses the racer order: id 0 gets 5 and id 5 gets 0.
    int OpponentGridNumber(int id) override { return kRacers - 1 - id; }
    const char* LocalizedString(uint32_t) override { return "{0:d}"; }
    bool DoesStringExist(uint32_t) override { return true; }
};

// Answers for one player, matched by address; another pointer gets index -1 from RacerIndexOf and
// false from Car.
struct BenchHud : DALHudSource {
    const IPlayer* mPlayer = nullptr;
    DALHudCar mCar;
    float mTime = 0.0f;
    int RacerIndexOf(const IPlayer* p) override { return p == mPlayer ? 0 : -1; }
    bool Car(const IPlayer* p, DALHudCar& out) override {
        if (p != mPlayer) return false;
        out = mCar;
        return true;
    }
    bool BoostWindow(const IPlayer*, float, float& w, float& c) override {
        w = 0.1f;
        c = 0.5f;
        return true;
    }
    bool MatchupCar(int i, DALHudMatchupCar& out) override {
        out = DALHudMatchupCar();
        out.mCar = out.mVehicle = out.mAttributes = true;
        // Gives 300, 310 and 320 in turn, so cars 0 and 3 tie and a comparison meets equal values
        // as well as different ones.
        out.mHorsePower = 300.0f + 10.0f * float(i % 3);
        out.mCollectionName = "benchcar";
        out.mIsPlayer = i == 0;
        return true;
    }
    bool EstimateTimeAhead(int a, int b, float& t) override {
        // Half a second per place between the two indices: a = 0 and b = 5 gives 2.5, and swapping
        // them gives -2.5.
        t = 0.5f * float(b - a);
        return true;
    }
    int NumCheckpoints() override { return 4; }
    int SectorOwner(int i) override { return i % kRacers; }
    float SectorBestPoints(int i) override { return 100.0f * float(i); }
    // 4000 ticks to the second of mTime, cut to a whole number; one update of 1/60 second adds
    // about 67.
    unsigned WorldTimer() override { return unsigned(mTime * 4000.0f); }
    void ShowFlasher(const char*, unsigned, int, const IPlayer*, bool) override {}
};

// Writes up to 32 bytes with the terminator, so out must have room for them.
void PrintTime(int ticks, int flags, char* out) { std::snprintf(out, 32, "%d:%d", ticks, flags); }
// The arguments are ignored and the format is copied as it stands, so "{0:d}" stays "{0:d}". Text
// longer than size - 1 characters is cut and still terminated.
void Format(char* buffer, int size, const char* format, const DALFormatArg*, int) {
    std::snprintf(buffer, size_t(size), "%s", format);
}

int GameHeapAllocations() {
    int n = 0;
    // Entries of zero or less add nothing: 3, -1 and 2 sum to 5.
    for (int v : TakeAllocationCounters().mPoolAllocations) n += v > 0 ? v : 0;
    return n;
}

void BM_HudUpdateEveryCommandSixRacers(benchmark::State& state) {
    using namespace DALRacerCommands;
    gTheDALManager.Init();
    gTheDALManager.ServeInt(5052, 1);
    gTheDALManager.ServeInt(3006, 3);
    // The library may call this function several times while it settles the iteration count. Being
    // static, the race, the HUD and the player keep their state, so a later call carries on from
    // the times and laps the earlier one reached.
    static BenchRace race;
    static BenchHud hud;
    static PlayerTest::LocalPlayer player(nullptr);
    hud.mPlayer = &player;
    hud.mCar.mVehicle = hud.mCar.mEngine = hud.mCar.mChassis = hud.mCar.mTransmission = true;
    hud.mCar.mInput = hud.mCar.mRaceEngine = true;
    hud.mCar.mMaxRPM = 8000.0f;
    DALRace::SetSource(&race);
    DALHud::SetSource(&hud);
    const DALTextCalls saved = gDALTextCalls;
    gDALTextCalls.mPrintTime = &PrintTime;
    gDALTextCalls.mFormat = &Format;

    RaceInformationCmd info;
    SplitTimeCmd split;
    LapTimeCmd lap;
    TachCmd tach;
    StagingTachCmd staging;
    DragRaceExtraStats drag;
    DriftRaceScores drift;
    LeaderboardCmd board;
    PositionCmd position;
    SectorDisplayCmd sectors;
    PreRaceMatchupInfo matchup(FEEventMatchup::kByClass);
    info.Setup(&player, 0);
    split.Setup(&player, 0);
    lap.Setup(&player, 0);
    tach.SetupNewRaceMode(&player, 0);
    staging.SetupNewRaceMode(&player, 0);
    drag.mPlayer = &player;
    drift.SetupNewRaceMode(&player, 0);
    board.SetupNewRaceMode(&player, 0);
    position.SetupNewRaceMode(&player, 0);
    sectors.SetupNewRaceMode(&player, 0);
    // The commands are locals, so these pointers hold only until the function returns; the
    // manager's clean-up at the end runs while they still exist.
    DLCommandObject* all[] = {&info, &split, &lap, &tach, &staging, &drag, &drift, &board, &position, &sectors, &matchup};

    const float dt = 1.0f / 60.0f;
    // Moves the race first and runs the commands afterwards, so they see this step's values.
    auto update = [&] {
        hud.mTime += dt;
        for (int i = 0; i < kRacers; ++i) {
            DALRacerView& r = race.mRacers[i];
            r.mRaceTimer += dt;
            r.mLapTimer += dt;
            // Racer 0 gains 0.5 percent an update and racer 5 gains 0.75, so their first laps take
            // 200 and 134 updates and the laps drift apart.
            r.mLapPercent += 0.5f + 0.05f * float(i);
            if (r.mLapPercent >= 100.0f) {
                // Subtracting keeps the overshoot: racer 5 reaches 100.5 and starts the next lap
                // at 0.5.
                r.mLapPercent -= 100.0f;
                r.mLastLapTime = r.mLapTimer;
                // A best time of zero means no lap yet, so the first lap is taken whatever its
                // time. The timer is cleared only after both lap times have read it.
                if (r.mBestLapTime <= 0.0f || r.mLapTimer < r.mBestLapTime) r.mBestLapTime = r.mLapTimer;
                r.mLapTimer = 0.0f;
                // Runs 0, 1, 2 and back to 0, so no racer reaches the three laps of NumLaps and
                // the race goes on.
                r.mLapsCompleted = (r.mLapsCompleted + 1) % 3;
            }
            r.mHudPercent = r.mLapPercent;
            // The places stay a permutation of 1 to 6 and turn by one each second: at 0 s racer 0
            // is first, at 1 s it is second and racer 5 first.
            r.mHudRanking = 1 + (i + int(hud.mTime)) % kRacers;
            r.mDistToNextCheck = 1000.0f - 10.0f * r.mLapPercent;
        }
        hud.mCar.mRired = hud.mTime;
        // Keeps the fraction of a hundredth of the time, a ramp from 0 towards 1 every 100
        // seconds: 250 s gives 0.5.
        hud.mCar.mDragBoost = hud.mTime * 0.01f - float(int(hud.mTime * 0.01f));
        for (DLCommandObject* c : all) gTheDALManager.HandleCommand(c, -1);
        staging.GetStagingMessage();
        if (split.GetSplitString() != 0) split.ResetSplitString();
        lap.GetMessageStr();
    };
    // A lap of warm-up: whatever is made the first time a lap, split or mark
    // comes round is made before the count.
    for (int i = 0; i < 600; ++i) update();
    // The heap's counters are read outside the host count: reading them makes lists.
    const int heapBefore = GameHeapAllocations();
    const long hostBefore = sHostAllocations.load();
    // A fixed 600 updates, ten seconds of race, apart from the timed loop, so the allocation
    // counts do not depend on how many iterations the library picks.
    for (int i = 0; i < 600; ++i) update();
    const long hostAfter = sHostAllocations.load();
    const int heapAfter = GameHeapAllocations();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        update();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["us_per_update"] = seconds / double(state.iterations()) * 1e6;
    state.counters["heap_allocs_over_600"] = double(heapAfter - heapBefore);
    state.counters["host_allocs_over_600"] = double(hostAfter - hostBefore);
    gDALTextCalls = saved;
    DALHud::SetSource(nullptr);
    DALRace::SetSource(nullptr);
    gTheDALManager.UnserveAll();
    gTheDALManager.ReleaseInterfaces();
}
BENCHMARK(BM_HudUpdateEveryCommandSixRacers);

} // namespace

BENCHMARK_MAIN();
