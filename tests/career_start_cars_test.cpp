// A new career on the sample disc: with the front end loaded, StartCareer
// sets up the hub cars from the first challenge hub, the sample challenge
// hub: its preset car, the sample car's grip preset, is owned in the preset
// slot with the challenge's race mode, and its value is the one the car
// commands give it.
#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_commands.h"
#include "save/fe_career.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

TEST(CareerStartCars, ANewCareerOwnsTheSampleChallengesPresetCarInTheHubsPresetSlot) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 0;
    SkipMovies = 1;
    kltest::RacePad pad;
    PlatformPadUseScript(kltest::RacePad::Start("career_start_cars"));
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    int frames = 0;
    for (; frames < 600 && !TheGameFlowManager.IsInFrontend(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend()) << "no front end after 600 frames";

    DALCareerCommands::StartCareer start;
    start.Execute();
    using FE::Career::FECareer;
    ASSERT_NE(FECareer::sInstance, nullptr);
    const u32 grip = stringhash32("samplecar_grip");
    EXPECT_EQ(FECareer::sInstance->GetCarHandle(0, FECareer::kHubType0, 4), grip);
    const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(grip);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->mVehicleKey, stringhash32("samplecar"));
    DALVehicleCommands::GetPresetCarInfo info(grip, DALVehicleCommands::RaceMode::Any);
    info.Execute();
    EXPECT_EQ(info.mInfo.mHandle, grip);
    // The challenge offers no garage car of its own modes (a new career has
    // none), so the mode slots stay empty; the backup car type is the
    // challenge's race mode attribute (1).
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(FECareer::sInstance->GetCarHandle(0, FECareer::kHubType0, slot), 0xFFFFFFFFu) << slot;
    EXPECT_EQ(FECareer::sInstance->GetBackupCarType(0, FECareer::kHubType0), 1);

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
