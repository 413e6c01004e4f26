// The sample grip race with two computer drivers named by their preset rides:
// the stock grip preset and the staged-engine preset, whose engine package
// sits at its second stage. Each car is built from its preset as a whole, so
// the staged car carries that part and rates above the stock one (the race
// day's performance matching off, which would blend both to one level).
#include "cars/data/car_slots.h"
#include "cars/data/vehicle_customizations.h"
#include "foundation/syslib/timer.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "main/main_step.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "tests/scenes/race/race_session.h"
#include "tools/attrib/preset_ride_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct Built {
    const char* mName = nullptr;
    bool mStaged = false; // the engine package as the staged preset names it: part 1, kit 2
    float mLive = 0.0f;   // the car's rating as built
};

} // namespace

TEST(RaceOpponentPresets, AComputerDriversCarCarriesItsPresetsPartsAndRatesByThem) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    SkipFENumAICars = 2;
    AIControlPlayerCar = true;
    SkipFEDoAIPerformanceMatching = false;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    std::snprintf(SkipFEAICars, sizeof SkipFEAICars, "samplecar_grip,%s", kltools::kSampleStagedEnginePreset);
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the grip race did not run";
    GRaceStatus* status = GRaceStatus::fObj;
    ASSERT_NE(status, nullptr);

    std::vector<Built> computers;
    for (int i = 0; i < status->GetRacerCount(); ++i) {
        GRacerInfo* racer = status->GetRacerInfo(i);
        if (racer->GetIsHuman()) continue;
        const IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(racer->GetSimable());
        ASSERT_NE(vehicle, nullptr) << racer->GetName();
        const VehicleCustomizations* custom = vehicle->GetCustomizations();
        ASSERT_NE(custom, nullptr) << racer->GetName() << ": a car of a preset ride keeps its customisation";
        Built b;
        b.mName = racer->GetName();
        const u16 packed = custom->GetInstalledPart(CARSLOTID_ENGINE_PACKAGE);
        if (packed != FECarPartRecord::kNone) {
            unsigned entry = 0, part = 0, kit = 0;
            FECarPartRecord::DecompressIndexValues(packed, entry, part, kit);
            b.mStaged = part == 1 && kit == 2;
        }
        b.mLive = racer->GetOpponent()->GetPerformanceLevel(GIOpponent::kPerformanceLive);
        computers.push_back(b);
    }
    ASSERT_EQ(computers.size(), 2u);
    // Which driver took which token is the opponents' business: one car each.
    const Built& staged = computers[0].mStaged ? computers[0] : computers[1];
    const Built& stock = computers[0].mStaged ? computers[1] : computers[0];
    EXPECT_TRUE(staged.mStaged) << "neither computer car carries the staged engine";
    EXPECT_FALSE(stock.mStaged) << stock.mName << ": the stock preset's car carries the staged engine";
    EXPECT_GT(stock.mLive, 0.0f) << stock.mName;
    EXPECT_GT(staged.mLive, stock.mLive) << staged.mName << " rates no higher than " << stock.mName;
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
