// The sample grip race with two AI racers, the player's car wrecked on the
// grid 25 s after the go: once the wreck has come to rest the game ends the
// car's race, and the race script ends the race there as a finish would. The
// results screen shows the player out of the race, behind every racer given
// a made-up result.
#include "fe/ingame/results_screen.h"
#include "foundation/syslib/timer.h"
#include "game/quick_game.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using kltest::ConsoleLines;
using Pad = kltest::RacePad;

TEST(RaceWreckRun, APlayersWreckedCarEndsTheRaceOnceItRestsAndItsRowIsOut) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    SkipFENumAICars = 2;
    AIControlPlayerCar = false;
    ConsoleLines::Start();
    PlatformPadUseScript(Pad::Start("race_wreck"));
    Pad pad;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ISimable* car = kltest::RunUntilRacing();
    ASSERT_NE(car, nullptr) << "the race did not run";

    // Off the pedals: the brake held at a standstill shifts into reverse, and
    // the car backed off the grid (once the countdown's go came earlier it
    // backed over the world's edge, where it never rests).
    pad.Set(false, false, 0.0f);
    for (int f = 0; f < 20 * 60 && !ConsoleLines::Heard("race script: go"); ++f) StepFrame(16.0f);
    ASSERT_TRUE(ConsoleLines::Heard("race script: go")) << "no go after 20 s";
    // The player's car stays on the grid while the AI racers drive a tenth of
    // the race and more, so that their made-up results come from their pace.
    for (int f = 0; f < 25 * 60; ++f) StepFrame(16.0f);

    ASSERT_NE(GKerblineGame::Get(), nullptr);
    GDamageometer* meter = GKerblineGame::Get()->GetDamageometer();
    ASSERT_NE(meter, nullptr);
    const GRacerInfo* player = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(car) : nullptr;
    ASSERT_NE(player, nullptr);
    // Damage past the totalled level, again on every frame as a wreck resting
    // against a wall would take it: the car is totalled once.
    int frames = 0;
    for (; frames < 40 * 60 && !ConsoleLines::Heard("race script: post-race"); ++frames) {
        if (!player->IsFinished()) meter->CheckIfRacerIsTotalled(car, Tweak_TotalledDamage + 0.5f);
        StepFrame(16.0f);
    }
    ASSERT_TRUE(ConsoleLines::Heard("race script: post-race")) << "the race never ended for the wrecked car";
    EXPECT_FALSE(ConsoleLines::Heard("race script: finished in ")) << "a wreck was told as a finish";
    // The wreck waits at least 3 s totalled and 2 s more before its race ends.
    EXPECT_GE(frames, 5 * 60);
    EXPECT_TRUE(player->IsFinishReason(GRacerFinish::kTotalled));

    ASSERT_TRUE(ResultsScreen::IsShown());
    ASSERT_EQ(ResultsScreen::GetRowCount(), 3);
    for (int i = 0; i < ResultsScreen::GetRowCount(); ++i) {
        const ResultsScreen::Row* r = ResultsScreen::GetRow(i);
        std::printf("results row %d: %s rank %d reason 0x%x race %.2f s\n", i, r->mName, r->mRank, r->mFinishReason,
                    r->mRaceTime);
        if (std::strcmp(r->mName, "Player") == 0) {
            EXPECT_EQ(r->mFinishReason, GRacerFinish::kTotalled);
            EXPECT_EQ(r->mRank, 3) << "the wrecked player ranks ahead of a racer that drove on";
        } else {
            // The AI racers drove on: each given a result, a finish with a time.
            EXPECT_EQ(r->mFinishReason, GRacerFinish::kCourseCompleted) << r->mName;
            EXPECT_GT(r->mRaceTime, 0.0f) << r->mName;
        }
    }
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
