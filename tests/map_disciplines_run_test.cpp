// The second tier's race day on the sample disc holds one event of each
// career discipline: its grip race, speed race, drag race and drift. Into
// its world from the front end with the challenge hub's preset car, the
// player's car under its AI races them from the hub menu in the order drag,
// speed, drift, grip, each to its finish and through its post-race pages
// back to the hub menu. The speed race after the drag race is the case that
// once left the player's car on the grid: the drag race's strategy, replaced
// at the change of driver style, kept its drag throttle and gearbox on the
// car. The hub then holds four events raced and the career all four
// completed.
#include "data/dal_hub.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "fe/career/hub_flow.h"
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/syslib/timer.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/opponents/race_records.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kltest::ConsoleLines;

constexpr uint32_t kSecondHub = 0x25ACC392, kChallengeHub = 0x055DB9CA;

bool HeardSince(size_t mark, const std::string& text) {
    const std::vector<std::string>& lines = ConsoleLines::Lines();
    for (size_t i = mark; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return true;
    return false;
}

bool HubMenuUp() {
    return FEHubStateManager::mInstance != nullptr &&
           FEHubStateManager::mInstance->GetCurrentState() == FEHubStateManager::kStateMainMenu;
}

} // namespace

TEST(MapDisciplinesRun, TheSecondTiersRaceDayRacesEachDisciplineInTurnAndTheCareerCompletesThemAll) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 0;
    SkipMovies = 1;
    AIControlPlayerCar = true;
    ConsoleLines::Start();
    kltest::RacePad pad;
    PlatformPadUseScript(kltest::RacePad::Start("map_disciplines"));
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    int frames = 0;
    for (; frames < 600 && !TheGameFlowManager.IsInFrontend(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend()) << "no front end after 600 frames";

    // The race day lists its four events, the grip race first.
    std::vector<FEMapTier*> tiers;
    DALHubCommands::GetMapHubs map(nullptr, &tiers, true, false);
    map.Execute();
    const FEMapHub* second = nullptr;
    for (const FEMapTier* t : tiers)
        for (const FEMapHub* h : t->mHubs)
            if (h->mData.mKey == kSecondHub) second = h;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mEventCount, 4);
    KillFEMapTiers(tiers);

    DALHubCommands::GetRaceModeTypesFromHub challengeModes(kChallengeHub);
    challengeModes.Execute();
    ASSERT_NE(challengeModes.mPresetCarHandle, 0xFFFFFFFFu);
    const uint32_t carHandle = challengeModes.mPresetCarHandle;

    ASSERT_EQ(gTheDALManager.SetInt(DALHub::kCurrentHubKey, int(kSecondHub)), 1);
    RaceStarter::StartCareerFreeRoam(0);
    for (frames = 0; frames < 5000 && !kltest::Racing(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(kltest::Racing()) << "the hub's world did not load";
    GKerblineGame* game = GKerblineGame::Get();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetCurrentHub(), nullptr);
    EXPECT_EQ(game->GetCurrentHub()->GetCollection(), kSecondHub);
    DALHubCommands::SelectCar(true, carHandle, 0).Execute();
    for (frames = 0; frames < 30 && game->GetPlayerSlotSimable(0) == nullptr; ++frames) StepFrame(16.0f);
    ASSERT_NE(game->GetPlayerSlotSimable(0), nullptr) << "no player car in the hub's world";

    // The first event straight from the world, as the front end's choice
    // does it; the others from the hub menu it comes back to.
    FEStateManager::sTrace = true;
    const auto race = [&](int event, const char* id, bool fromMenu) {
        SCOPED_TRACE(id);
        const size_t mark = ConsoleLines::Lines().size();
        AIControlPlayerCar = true;
        if (fromMenu) {
            FEHubStateManager::mInstance->SetSelectedEvent(event);
            FEHubStateManager::mInstance->LaunchEvent();
        } else {
            DALHubCommands::ChangeEvent(unsigned(event), 1, true, false, true, false, true, false).Execute();
            for (int i = 0; i < 5; ++i) StepFrame(16.0f);
            DALHubCommands::StartEvent(unsigned(event)).Execute();
        }
        int f = 0;
        for (; f < 420 * 60 && !HeardSince(mark, "race script: finished in"); ++f) StepFrame(16.0f);
        EXPECT_TRUE(HeardSince(mark, std::string("race script: event ") + id + " started by its hub"));
        ASSERT_TRUE(HeardSince(mark, "race script: finished in")) << "the player had not finished after 420 s";
        AIControlPlayerCar = false;
        for (f = 0; f < 90 * 60 && !(HeardSince(mark, "hub script: back to the hub") && HubMenuUp()); ++f) {
            pad.Set(HeardSince(mark, "race script: post-race") && f % 40 < 4, false, 0.0f);
            StepFrame(16.0f);
        }
        pad.Set(false, false, 0.0f);
        EXPECT_TRUE(HeardSince(mark, "hub script: event over"));
        ASSERT_TRUE(HubMenuUp()) << "no hub menu 90 s after the finish";
    };
    race(2, "1_7_1", false);
    race(1, "1_4_1", true);
    race(3, "1_6_1", true);
    race(0, "1_1_1", true);
    FEStateManager::sTrace = false;

    GHub* hub = game->GetCurrentHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->GetEventCount(), 4u);
    ASSERT_NE(GRaceStatistics::mObj, nullptr);
    for (const char* name : {"race_sample", "race_sample_speed", "race_sample_drag", "race_sample_drift"}) {
        GRaceParameters* p = GRaceDatabase::Get()->GetRaceFromKey(stringhash32(name));
        ASSERT_NE(p, nullptr) << name;
        EXPECT_TRUE(hub->IsEventRaced(p->GetEventHash())) << name;
        EXPECT_TRUE(GRaceStatistics::mObj->CheckRaceScoreFlags(p->GetEventHash(), GRaceStatistics::kCompletedInCareer))
            << name;
    }

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
