// A quick race on the sample disc, started as --skip-fe starts it: once the
// race activity runs, every car in it has its render connection, its frames
// leave every memory pool and the small-block allocator exactly as they were,
// and the one local player it made keeps its ports and opponent record.
#include "cars/rendering/car_render_conn.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/memory_pool.h"
#include "foundation/syslib/timer.h"
#include "game/local_player.h"
#include "game/quick_game.h"
#include "gameplay/race/development_race.h"
#include "gameplay/race/race_status.h"
#include "gameplay/opponents.h"
#include "gameplay/manager/gmanager.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/engine.h"
#include "sim/iface/game_state.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_task.h"
#include "world/props/prop_model.h"
#include "world/props/prop_spawner.h"
#include "world/track/track_streamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QuickGame* RunningGame() {
    IGameState* state = UTL::Singleton<IGameState>::Get();
    QuickGame* game = static_cast<QuickGame*>(state);
    return game && game->GetLoadingStep() > QuickGame::kLastLoadingStep ? game : nullptr;
}

// Wake-ups of the loaded packs' props so far.
unsigned PropWakes() {
    unsigned n = 0;
    for (Props::SpawnerPack* p = Props::GetFirstPack(); p != nullptr; p = Props::GetNextPack(p))
        for (int i = 0; i < p->GetNumSpawners(); ++i)
            if (const Props::Scenery* s = p->GetSpawner(i).GetModel()) n += s->GetWakeCount();
    return n;
}

// Every AI racer of the development race has completed its first lap.
bool EveryAIRacerLapped() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs || !GDevelopmentRace::IsBound()) return false;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        const GRacerInfo* r = rs->GetRacerInfo(i);
        const ISimable* car = r != nullptr ? r->GetSimable() : nullptr;
        const IVehicle* vehicle = car != nullptr ? UCOM::QueryInterface<IVehicle>(car) : nullptr;
        if (vehicle != nullptr && vehicle->GetDriverClass() == 3 && GDevelopmentRace::GetLapsCompleted(i) < 1) return false;
    }
    return true;
}

// The loaded packs' props that are bodies now (knocked loose, not yet at rest).
unsigned PropBodies() {
    unsigned n = 0;
    for (Props::SpawnerPack* p = Props::GetFirstPack(); p != nullptr; p = Props::GetNextPack(p))
        for (int i = 0; i < p->GetNumSpawners(); ++i)
            if (const Props::Scenery* s = p->GetSpawner(i).GetModel(); s != nullptr && s->GetSimable() != nullptr) ++n;
    return n;
}

// Every racer's clock runs: the race's script has started them all.
bool EveryRacerRacing() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs || rs->GetRacerCount() == 0) return false;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        const GRacerInfo* r = rs->GetRacerInfo(i);
        if (!r || r->GetRaceTime() < 1.0f) return false;
    }
    return true;
}

} // namespace

TEST(RaceFrames, ARunningQuickRaceAllocatesNothingFor600Frames) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames(); // sections stream in by frames, never late because the host is busy
    SkipFE = 1;
    // KL_RACE_FRAMES_AI_CARS=N (0..5): N AI racers on the grid too.
    const char* aiCars = std::getenv("KL_RACE_FRAMES_AI_CARS");
    SkipFENumAICars = aiCars != nullptr ? std::clamp(std::atoi(aiCars), 0, 5) : 0;
    // KL_RACE_FRAMES_RACE=<id>: that race of the disc, the AI at the wheel of
    // the player's car, measured once its script has every racer on the move.
    const char* race = std::getenv("KL_RACE_FRAMES_RACE");
    const bool scripted = race != nullptr && race[0] != '\0';
    if (scripted) {
        std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", race);
        AIControlPlayerCar = true;
    }
    // KL_RACE_FRAMES_CAREER=1: the race as the sample career's race day runs
    // it, where the announcer speaks (its countdown, start and lap lines).
    if (const char* career = std::getenv("KL_RACE_FRAMES_CAREER"); career != nullptr && std::atoi(career) != 0) {
        SkipFERaceType = 3;
        std::snprintf(SkipFEForceHubSelectionSet, sizeof SkipFEForceHubSelectionSet, "%s", "hub_sample");
    }
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    int frame = 0;
    for (; frame < 5000 && !(RunningGame() && TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING); ++frame) {
        StepFrame(16.0f);
        bThreadYield(1);
    }
    ASSERT_NE(RunningGame(), nullptr) << "the quick race did not run within " << frame << " frames";
    ASSERT_EQ(IPlayer::Count(PLAYER_LOCAL), 1u);
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    EXPECT_EQ(player->GetControllerPort(), 0);
    EXPECT_EQ(player->GetRenderPort(), 1);
    EXPECT_EQ(player->GetSettingsIndex(), 0);
    EXPECT_NE(GOpponentManager::Get().FindByPlayer(player), nullptr);
    // The player's car carries its engine, built from the disc's values: first gear near idle at the start.
    const IVehicle* car = IVehicle::First(VEHICLE_PLAYERS);
    const IEngine* engine = UCOM::QueryInterface<IEngine>(car);
    const ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(car);
    EXPECT_NE(engine, nullptr);
    if (engine != nullptr && gearbox != nullptr) {
        EXPECT_EQ(gearbox->GetGear(), G_FIRST);
        EXPECT_NEAR(engine->GetRPM(), engine->GetMinRPM(), 50.0f);
        EXPECT_GT(gearbox->GetShiftPoint(G_FIRST, G_SECOND), engine->GetMinRPM());
    }

    // Warm, and past the grid's race-start shot: the change to the driving camera builds it once.
    for (int i = 0; i < 60 || (RaceStarter::IsCountingDown() && i < 60 + RaceStarter::kCountdownFrames + 60); ++i)
        StepFrame(16.0f);
    ASSERT_FALSE(RaceStarter::IsCountingDown());
    for (int i = 0; i < 10; ++i) StepFrame(16.0f); // the director takes up the go
    // Every car of the race is drawn: each has its render connection, loaded and served.
    int cars = 0;
    for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
        ++cars;
        const VehicleRenderConn* conn = VehicleRenderConn::Find(v->GetSimable()->GetWorldID());
        ASSERT_NE(conn, nullptr) << "car " << v->GetSimable()->GetWorldID() << " has no render connection";
        EXPECT_EQ(conn->GetState(), VehicleRenderConn::STATE_UPDATED) << "car " << v->GetSimable()->GetWorldID();
    }
    EXPECT_EQ(VehicleRenderConn::GetNumConnections(), cars);
    if (!scripted) { EXPECT_EQ(cars, 1 + SkipFENumAICars); }
    if (scripted) {
        // The script's intro and countdown come first; its first lap's checkpoints are in what follows.
        int waited = 0;
        for (; waited < 3000 && !EveryRacerRacing(); ++waited) StepFrame(16.0f);
        ASSERT_TRUE(EveryRacerRacing()) << "race " << race << " did not start its racers within " << waited << " frames";
        // The first lap is the warm-up: the first crossing of each trigger by
        // the whole field sets how many messages are ever in flight at once.
        GRacerInfo* first = GRaceStatus::fObj->GetRacerInfo(0);
        for (waited = 0; waited < 20000 && first->GetLapsCompleted() < 1; ++waited) StepFrame(16.0f);
        ASSERT_GE(first->GetLapsCompleted(), 1) << "race " << race << ": no lap within " << waited << " frames";
    }
    if (!scripted && GDevelopmentRace::IsBound()) {
        // The development race's AI racers race too: their first lap is the
        // warm-up, as a scripted race's is.
        int waited = 0;
        for (; waited < 20000 && !EveryAIRacerLapped(); ++waited) StepFrame(16.0f);
        ASSERT_TRUE(EveryAIRacerLapped()) << "the AI racers did not all complete a lap within " << waited << " frames";
    }
    // A knocked prop becomes a body with its connections, made on the knock
    // and freed when it comes to rest, not per frame; a section streaming in
    // reads into a buffer of its own and makes its standing props' models,
    // freed when it streams out. Where the field drives decides when it knocks
    // the cones and which sections the player's car calls in, so a window of
    // 600 frames in which a prop woke or came to rest, a section was read, or
    // more props stood in the world at its end, is not the one measured: the
    // next one is. Nor is one that ends with more simulation tasks than it
    // began with: an AI racer's race action gives its task up when the stuck
    // watch backs the car out and makes it again when the car drives on 1.5 s
    // later, so a window begun during a back-out takes that task's block.
    constexpr int kWindows = 8;
    unsigned wakes = 0, bodies = 0;
    int sections = 0;
    int models = 0;
    int tasks = 0;
    AllocationCounters before;
    for (int window = 0;; ++window) {
        wakes = PropWakes();
        bodies = PropBodies();
        sections = TheTrackStreamer.GetNumSectionsLoaded();
        models = Props::Scenery::Count();
        tasks = SimTask::Count();
        const bool reading = TheTrackStreamer.GetNumReadsInFlight() != 0;
        before = TakeAllocationCounters();
        for (int i = 0; i < 600; ++i) StepFrame(16.0f);
        const bool streamed = reading || TheTrackStreamer.GetNumReadsInFlight() != 0 ||
                              TheTrackStreamer.GetNumSectionsLoaded() != sections || Props::Scenery::Count() > models;
        const bool tasked = SimTask::Count() > tasks;
        if ((PropWakes() == wakes && PropBodies() == bodies && !streamed && !tasked) || window + 1 == kWindows) break;
        std::printf("a prop woke or came to rest, a section or its props streamed in, or a task was made, in 600 "
                    "frames: measuring the next 600\n");
    }
    const AllocationCounters after = TakeAllocationCounters();
    // The frames may give memory back (a section streaming out behind the
    // field releases its props) but take none.
    EXPECT_FALSE(TookMemory(before, after)) << "the race's frames allocated";
    for (size_t i = 0; i < before.mPoolAllocations.size(); ++i)
        if (after.mPoolAllocations[i] > before.mPoolAllocations[i])
            ADD_FAILURE() << "pool " << i << ": " << before.mPoolAllocations[i] << " -> " << after.mPoolAllocations[i]
                          << " allocations";
    for (size_t k = 0; k < before.mFree.size(); ++k)
        if (after.mFree[k] < before.mFree[k])
            ADD_FAILURE() << "small-block class " << k << ": " << before.mFree[k] << " -> " << after.mFree[k] << " free";
    if (before.mCarved != after.mCarved) ADD_FAILURE() << "small blocks carved: " << before.mCarved << " -> " << after.mCarved;
    EXPECT_EQ(PropWakes(), wakes) << "a prop was knocked in each of " << kWindows << " windows";
    EXPECT_EQ(PropBodies(), bodies) << "a prop woke or came to rest in each of " << kWindows << " windows";
    EXPECT_EQ(TheTrackStreamer.GetNumSectionsLoaded(), sections) << "a section streamed in in each of " << kWindows << " windows";
    EXPECT_LE(Props::Scenery::Count(), models) << "a section's props streamed in in each of " << kWindows << " windows";
    EXPECT_LE(SimTask::Count(), tasks) << "a simulation task was made in each of " << kWindows << " windows";
    // Leave as a finished run does: the race region unloads and gameplay ends
    // before the exits run, so nothing the race made outlives it.
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
