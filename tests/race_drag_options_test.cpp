// The sample drag race as `kerbline --skip-fe --set SkipFERaceID=1_7_1`
// starts it, on a fresh profile: the player's car leaves the line with what
// the option commands give for a drag race: the manual gearbox (the drag
// option that picks the automatic is off), traction and stability control
// off, anti-lock brakes on, and the car's aid levels set from those.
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
#include "save/dal_options_commands.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

template <class Command>
int Option(const IPlayer* player) {
    int value = -9;
    Command command(player, &value);
    gTheDALManager.HandleCommand(&command, -1);
    return value;
}

} // namespace

TEST(RaceDragOptions, AFreshProfilesDragRaceStartsManualWithTheDragAids) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_7_1");
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the drag race did not run";
    GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    ASSERT_NE(race, nullptr);
    const int type = int(race->GetRaceType());
    ASSERT_TRUE(type >= 16 && type <= 21) << "a drag race, type " << type;

    const auto& players = IPlayer::GetList(PLAYER_LOCAL);
    ASSERT_FALSE(players.empty());
    const IPlayer* player = players[0];
    using DOC = DALOptionsCommands;
    EXPECT_EQ(Option<DOC::GetTransmission>(player), 1) << "manual: the drag option 5113 is off";
    EXPECT_EQ(Option<DOC::GetTractionControl>(player), 0);
    EXPECT_EQ(Option<DOC::GetElectronicControl>(player), 0);
    EXPECT_EQ(Option<DOC::GetABSBreaks>(player), 1);

    IVehicle* car = IVehicle::First(VEHICLE_PLAYERS);
    ASSERT_NE(car, nullptr);
    // Through the intro (the cinematic drives the cars with aids of its own)
    // and the countdown to the go.
    for (int i = 0; i < 2000 && !(GRaceStatus::fObj->GetRaceTimeElapsed() > 0.5f); ++i) StepFrame(16.0f);
    ASSERT_GT(GRaceStatus::fObj->GetRaceTimeElapsed(), 0.5f) << "the race did not start";
    const IInput* input = UCOM::QueryInterface<IInput>(car->GetSimable());
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->IsAutomaticShift());
    EXPECT_FALSE(input->IsManualClutch());
    EXPECT_EQ(input->GetTractionControlSetting(), 0);
    EXPECT_EQ(input->GetStabilityManagmentSetting(), 0);
    EXPECT_EQ(input->GetABSSetting(), 1);
    // The car's levels follow the switches: traction and stability off, the
    // brakes' anti-lock at the driver-assist record's level.
    EXPECT_EQ(car->GetDriverAidLevel(0), 0);
    EXPECT_EQ(car->GetDriverAidLevel(2), 0);
    EXPECT_GT(car->GetDriverAidLevel(1), 0);
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
