// The sample disc's racers: in the sample grip race (started as `kerbline
// --skip-fe --set SkipFERaceID=1_1_1` starts it) the sample hub's opponents
// are picked from its named drivers and the character pool, and each
// computer opponent builds its car from its grip preset ride: the sample car.
#include "foundation/math/bmath.h"
#include "gameplay/career/hub.h"
#include "gameplay/opponents/opponent_pickers.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "foundation/syslib/timer.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

TEST(OpponentsOnTheSampleDisc, TheSampleHubsGripRacePicksItsOpponentsInTheSampleCar) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_OPPONENTS_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the race did not run";
    ASSERT_NE(GRaceStatus::fObj, nullptr);
    ASSERT_EQ(GRaceStatus::fObj->GetAppropriateBlueprintType(), 0) << "a grip race";

    const u32 ace = stringhash32("character_ace"), blaze = stringhash32("character_blaze");
    GHub hub(stringhash32("hub_sample"));
    ASSERT_TRUE(hub.IsValid());
    GOpponentManager& manager = GOpponentManager::Get();
    GOfflineOpponentPicker& picker = *manager.GetOfflinePicker();
    picker.SetupHubOpponents(&hub);
    EXPECT_EQ(picker.GetNamed(), (GCharacterKeys{ace, blaze}));
    EXPECT_EQ(picker.GetChancePool(), (GCharacterKeys{stringhash32("character_fluke")}));
    EXPECT_EQ(picker.GetPool().size(), 3u) << "the pool's other three computer drivers";
    bDefaultSeed = 0x5EED;
    picker.PopulateRaceList(&hub);
    const GCharacterKeys picked = picker.PickOpponents();
    ASSERT_GE(picked.size(), 5u) << "every driver has a grip ride";
    EXPECT_EQ(picked[0], ace);
    EXPECT_EQ(picked[1], blaze);
    EXPECT_STREQ(GOpponentManager::GetPresetRide(ace), "samplecar_grip");

    // Two of them as computer opponents, each with its car built and handed back.
    for (int i = 0; i < 2; ++i) {
        GIOpponent* o = manager.CreateLocalAI(picked[unsigned(i)], manager.GetNextOfflineID(), i + 1);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetVehicleKey(), Attrib::StringToKey("samplecar"));
        auto* ai = static_cast<GLocalArtificalOpponent*>(static_cast<GOpponent*>(o));
        IVehicle* car = ai->CreateVehicle(3, GIOpponent::kFlagNone);
        ASSERT_NE(car, nullptr) << "opponent " << i;
        EXPECT_EQ(car->GetStockVehicleKey(), Attrib::StringToKey("samplecar")) << "the sample car, its ride written";
        EXPECT_EQ(car->GetDriverClass(), 3);
        // Cleaned up as an event ends: its AI aims at nothing and the car goes.
        ai->SetSimable(car->GetSimable());
        o->Cleanup();
        EXPECT_EQ(o->GetSimable(), nullptr);
    }
    manager.RemoveAllOpponents();
    // The race's intro cinematic is still playing: the exit takes it down with the race.
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
