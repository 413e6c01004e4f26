// A new career on the sample disc: with the front end loaded, StartCareer
// sets up the hub cars from the first challenge hub, the sample challenge
// hub: its preset car, the sample car's grip preset, is owned in the preset
// slot with the challenge's race mode, its value is the one the car
// commands give it, and its bars follow from its preset's figures.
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
#include "save/cardb/vehicle_stats.h"
#include "cars/data/ride_info.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"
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
    // The challenge's grip race is raced in its grip preset, the same car, so
    // the grip slot holds it too (the reward car its domination brings is
    // chosen from that slot); it has no other discipline's slot. The backup
    // car type is the challenge's race mode, grip (its attribute's 1).
    const u32 want[4] = {grip, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(FECareer::sInstance->GetCarHandle(0, FECareer::kHubType0, slot), want[slot]) << slot;
    EXPECT_EQ(FECareer::sInstance->GetBackupCarType(0, FECareer::kHubType0), 0);

    // The preset car is no garage car: it has no resale of its own. A career
    // car made from it resells for 0.4 of its cost, 0.2 of its flagged part
    // prices and 0.1 of its kit's price on the disc.
    using namespace DALVehicleCommands;
    GetResaleValue presetResale(grip, BLUEPRINT_ACTIVE);
    presetResale.Execute();
    EXPECT_EQ(presetResale.mValue, 0.0f);
    CreateCustomizableCar made(grip, RaceMode::Any);
    made.Execute();
    ASSERT_NE(made.mHandle, 0u);
    const int base = GetCarBaseValue(made.mHandle, BLUEPRINT_ACTIVE);
    const int parts = GetCarPartsValue(made.mHandle, BLUEPRINT_ACTIVE);
    const int kit = GetCarBodyKitsValue(made.mHandle, BLUEPRINT_ACTIVE);
    EXPECT_GT(base, 0);
    EXPECT_EQ(kit, 3000) << "the stock kit's price";
    GetResaleValue resale(made.mHandle, BLUEPRINT_ACTIVE);
    resale.Execute();
    EXPECT_FLOAT_EQ(resale.mValue, 0.4f * float(base) + 0.2f * float(parts) + 0.1f * float(kit));

    // Its bars on the car select screen: the stock level of each bar's
    // performance type, as the performance model rates the preset's ride.
    RideInfo ride;
    CarDB::ActiveDatabase().BuildRideForPlayer(grip, 0, &ride, 0);
    Attrib::Gen::pvehicle vehicle(Attrib::Key(car->mVehicleKey), 0);
    ASSERT_TRUE(ride.WriteTo(vehicle, true));
    const Physics::Info::CorrectedPerformance perf(vehicle, 0);
    GetSliderStats bars(grip, RaceMode::Grip);
    bars.Execute();
    for (int bar = 0; bar < 3; ++bar) {
        const SliderBar want =
            SliderBarOf(perf.mStockReference.mLevels.mLevels[SliderBarType(bar, RaceMode::Grip)], SliderBarLabel(bar, RaceMode::Grip));
        EXPECT_EQ(bars.mBars[bar].mLevel, want.mLevel) << bar;
        EXPECT_NEAR(bars.mBars[bar].mFill, want.mFill, 1e-5f) << bar;
        EXPECT_EQ(bars.mBars[bar].mLabel, want.mLabel) << bar;
    }
    EXPECT_GT(bars.mBars[0].mLevel * 0.25f + bars.mBars[0].mFill, 0.25f) << "a rated car is not at the bottom";

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
