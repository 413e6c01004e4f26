// The quick race on the sample disc as `kerbline --skip-fe --set
// AIControlPlayerCar=1` runs it, read through the data-access ids the HUD
// uses: the event's length and laps, the player's display speed on every
// tick, and a forced pause asked mid-frame that takes hold only once the
// frame has been drawn and lasts until it is released.
#include "data/dal_manager.h"
#include "foundation/syslib/timer.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "main/main_step.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_task.h"
#include "sim/iface/vehicle.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the pause looked like at the frame's steps, recorded as they run.
struct Seen {
    std::string mStep;
    bool mPaused;
};
std::vector<Seen> sSeen;
bool sAskDuringSimulation = false;

void Watch(const char* step) {
    // Asked mid-frame, once the simulation has run.
    if (sAskDuringSimulation && std::strcmp(step, "Attrib::Database::CollectGarbage()") == 0) {
        sAskDuringSimulation = false;
        EXPECT_EQ(DALPauseStates::RequestPause(true), 1);
    }
    sSeen.push_back({step, DALPauseStates::IsPaused()});
}

// Reads the display speed (imperial: mph) on every tick it runs.
struct SpeedWatch : Sim::ITaskable {
    explicit SpeedWatch(const IVehicle* car) : mCar(car) {}
    bool OnTask(HSIMTASK, float) override {
        ++mTicks;
        float mph = -1.0f;
        if (gTheDALManager.GetFloat(2000, mph, 0, -1, -1) != 1 || std::fabs(mph - mCar->GetRired() * 2.23699f) > 1e-3f)
            ++mMisses;
        mTop = std::max(mTop, mph);
        return true;
    }
    const IVehicle* mCar;
    int mTicks = 0, mMisses = 0;
    float mTop = 0.0f;
};

bool PausedAt(const char* step) {
    for (const Seen& s : sSeen)
        if (s.mStep == step) return s.mPaused;
    ADD_FAILURE() << "no step " << step;
    return false;
}

} // namespace

TEST(RaceDataIds, EventFactsSpeedAndAPauseAtTheEndOfTheFrame) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    AIControlPlayerCar = true;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the quick race did not run";
    for (int i = 0; i < 60 || (RaceStarter::IsCountingDown() && i < 60 + RaceStarter::kCountdownFrames + 60); ++i)
        StepFrame(16.0f);

    GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    ASSERT_NE(race, nullptr);
    // This build's languages default to metric; the player picks imperial: feet.
    int units = -1;
    ASSERT_EQ(gTheDALManager.GetInt(5052, units), 1);
    EXPECT_EQ(units, 1);
    ASSERT_EQ(gTheDALManager.SetInt(5052, 0), 1);
    float length = 0.0f;
    ASSERT_EQ(gTheDALManager.GetFloat(3001, length, -1, -1, -1), 1);
    EXPECT_FLOAT_EQ(length, race->GetRaceLengthMeters());
    ASSERT_GT(length, 0.0f);
    float localized = 0.0f;
    ASSERT_EQ(gTheDALManager.GetFloat(3000, localized, -1, -1, -1), 1);
    EXPECT_NEAR(localized, race->GetRaceLengthMeters() * 3.2808f, 0.01f);
    int laps = 0;
    ASSERT_EQ(gTheDALManager.GetInt(3006, laps, -1, -1, -1), 1);
    EXPECT_EQ(laps, race->GetNumLaps());
    // A quick race belongs to no hub: the hub event's laps are not served.
    int hubLaps = -7;
    EXPECT_EQ(gTheDALManager.GetInt(3053, hubLaps, 0, -1, -1), 0);
    EXPECT_EQ(hubLaps, -7);

    // The speedometer follows the car on every tick, read in the last task
    // slot, as the AI drives it away.
    const IVehicle* car = IVehicle::First(VEHICLE_PLAYERS);
    ASSERT_NE(car, nullptr);
    SpeedWatch watch(car);
    HSIMTASK task = Sim::AddTask(Sim::kTaskSlots - 1, 1.0f, &watch, 0.0f, Sim::kTaskEveryTick);
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 300; ++i) StepFrame(16.0f);
    Sim::RemoveTask(task, &watch);
    EXPECT_GT(watch.mTicks, 250);
    EXPECT_EQ(watch.mMisses, 0) << "ticks whose display speed was not the car's";
    EXPECT_GT(watch.mTop, 10.0f) << "the car drove off";

    // A forced pause asked while the frame simulates: not in force while the
    // frame is drawn, in force once it has been.
    ASSERT_FALSE(DALPauseStates::IsPaused());
    sSeen.clear();
    sAskDuringSimulation = true;
    MainStepListener old = SetMainStepListener(Watch);
    StepFrame(16.0f);
    SetMainStepListener(old);
    EXPECT_FALSE(sAskDuringSimulation) << "the request was made";
    EXPECT_FALSE(PausedAt("Main_DisplayFrame()"));
    EXPECT_FALSE(PausedAt("DamagePublic::Update()"));
    EXPECT_FALSE(PausedAt("DALPauseStates::PauseOnEndOfRender()"));
    EXPECT_TRUE(PausedAt("Sim::CaptureProfile()"));
    EXPECT_TRUE(DALPauseStates::IsPaused());

    // While paused the car stands where it was; released, it drives on.
    const UMath::Vector3 at = car->GetSimable()->GetPosition();
    for (int i = 0; i < 30; ++i) StepFrame(16.0f);
    EXPECT_TRUE(DALPauseStates::IsPaused());
    const UMath::Vector3 still = car->GetSimable()->GetPosition();
    EXPECT_EQ(still.x, at.x);
    EXPECT_EQ(still.z, at.z);
    DALPauseStates::RequestUnPause();
    EXPECT_FALSE(DALPauseStates::IsPaused());
    for (int i = 0; i < 30; ++i) StepFrame(16.0f);
    const UMath::Vector3 moved = car->GetSimable()->GetPosition();
    EXPECT_GT(std::fabs(moved.x - at.x) + std::fabs(moved.z - at.z), 1.0f);
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
