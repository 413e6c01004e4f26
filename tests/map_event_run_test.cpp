// The career map on the sample disc: with the front end loaded, the map
// command lists the sample career's tiers and hubs; the first hub made current
// and its world loaded, the chosen car stands in it, and StartEvent of its
// first event reaches the hub's script through the front end's message
// adapter, which starts the grip race; the player's car, under its AI,
// drives it to the finish. Back at the hub menu the drag race and the
// wheelie run follow, each to its finish and back, and the career's records
// hold all three races completed.
#include "data/dal_career.h"
#include "data/dal_hub.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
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
#include "render/engine/display.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using kltest::ConsoleLines;

constexpr uint32_t kSampleTier = 0xDE21C019, kKingTier = 0xF76227D9, kSecondTier = 0xF4BBD847;

const FEMapTier* FindTier(const std::vector<FEMapTier*>& tiers, uint32_t key) {
    for (const FEMapTier* t : tiers)
        if (t->mTierKey == key) return t;
    return nullptr;
}

} // namespace

TEST(MapEventRun, TheMapListsTheSampleCareerAndThePlayerRacesTheFirstHubsFirstEventToItsFinish) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    // Nothing here reads the pictures: the renderer builds only what the game
    // reads of a frame, as in a run with no display.
    eSetNoFrameSeen(true);
    SkipFE = 0;
    SkipMovies = 1;
    // The player's car is driven by its AI, the pad left alone.
    AIControlPlayerCar = true;
    ConsoleLines::Start();
    kltest::RacePad pad;
    PlatformPadUseScript(kltest::RacePad::Start("map_event"));
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    int frames = 0;
    for (; frames < 600 && !TheGameFlowManager.IsInFrontend(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend()) << "no front end after 600 frames";

    // The career map: the sample tier at tier 3 with its career and challenge
    // hubs and their events, the second tier at tier 5 with its one hub (its
    // key hub, at map place 4), the king tier with the king-introduction hub.
    std::vector<FEMapTier*> tiers;
    DALHubCommands::GetMapHubs map(nullptr, &tiers, true, false);
    map.Execute();
    ASSERT_EQ(tiers.size(), 3u);
    const FEMapTier* second = FindTier(tiers, kSecondTier);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mNumber, 5);
    ASSERT_EQ(second->mHubs.size(), 1u);
    EXPECT_EQ(second->mHubs[0]->mData.mKey, second->mFeaturedHubKey);
    EXPECT_EQ(second->mHubs[0]->mData.mLocation, 4u);
    EXPECT_TRUE(second->mHubs[0]->mState & FEMapHub::kUnlocked);
    const FEMapTier* sample = FindTier(tiers, kSampleTier);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->mNumber, 3);
    ASSERT_EQ(sample->mHubs.size(), 2u);
    // In key order; the career hub is the one unlocked from the start.
    const FEMapHub* first = nullptr;
    const FEMapHub* challenge = nullptr;
    for (const FEMapHub* h : sample->mHubs) (h->mState & FEMapHub::kUnlocked ? first : challenge) = h;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(challenge, nullptr);
    EXPECT_STREQ(first->mData.mId, "hub_sample");
    // The grip race with its laps, the drag race and the wheelie run; the
    // event of its three heats names no race of its own and shows as an
    // event without one.
    ASSERT_EQ(first->mEventCount, 4);
    EXPECT_EQ(first->mEvents[0]->mData.mFlags & EventDisplayData::kFlagHeats, 0);
    EXPECT_EQ(first->mEvents[0]->mData.mCount, 2);
    for (int i = 0; i < 3; ++i) EXPECT_NE(first->mEvents[i]->mData.mEventHash, 0xFFFFFFFFu) << i;
    EXPECT_EQ(first->mEvents[3]->mData.mEventHash, 0xFFFFFFFFu);
    EXPECT_STREQ(challenge->mData.mId, "hub_sample_challenge");
    EXPECT_EQ(challenge->mState & FEMapHub::kChallenge, FEMapHub::kChallenge);
    const FEMapTier* king = FindTier(tiers, kKingTier);
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->mNumber, 11);
    ASSERT_EQ(king->mHubs.size(), 1u);
    EXPECT_EQ(king->mHubs[0]->mData.mKey, DALHubCommands::kKingIntroHub);
    const uint32_t hubKey = first->mData.mKey, challengeKey = challenge->mData.mKey;
    KillFEMapTiers(tiers);

    // The challenge hub's preset car, as the command reports it: the car the
    // player takes into the first hub.
    DALHubCommands::GetRaceModeTypesFromHub challengeModes(challengeKey);
    challengeModes.Execute();
    ASSERT_NE(challengeModes.mPresetCarHandle, 0xFFFFFFFFu) << "the challenge hub's preset names no car";
    ASSERT_EQ(challengeModes.mTypes.size(), 1u);
    EXPECT_EQ(challengeModes.mTypes[0].mMode, 0) << "a grip race";
    const uint32_t carHandle = challengeModes.mPresetCarHandle;

    // Into the first hub's world.
    ASSERT_EQ(gTheDALManager.SetInt(DALHub::kCurrentHubKey, int(hubKey)), 1);
    RaceStarter::StartCareerFreeRoam(0);
    for (frames = 0; frames < 5000 && !kltest::Racing(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(kltest::Racing()) << "the hub's world did not load";
    GKerblineGame* game = GKerblineGame::Get();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetCurrentHub(), nullptr);
    EXPECT_EQ(game->GetCurrentHub()->GetCollection(), hubKey);

    // The car chosen on the front end reaches the hub's script through the
    // message adapter, which stands it in the hub's world as the career car.
    DALHubCommands::SelectCar(true, carHandle, 0).Execute();
    for (frames = 0; frames < 30 && game->GetPlayerSlotSimable(0) == nullptr; ++frames) StepFrame(16.0f);
    EXPECT_TRUE(ConsoleLines::Heard("hub script: player 0 changes car"));
    ASSERT_NE(game->GetPlayerSlotSimable(0), nullptr) << "no player car in the hub's world";
    EXPECT_EQ(game->GetPlayerSlotCar(0), carHandle);
    int careerCar = 0;
    EXPECT_EQ(gTheDALManager.GetInt(DALCareer::kCar, careerCar, 0), 1);
    EXPECT_EQ(unsigned(careerCar), carHandle);
    ASSERT_NE(kltest::PlayerCar(), nullptr);

    // The front end's event choice: the adapter enters the hub's racers,
    // the player among them, in the race; then the event starts.
    DALHubCommands::ChangeEvent(0, 1, true, false, true, false, true, false).Execute();
    for (int i = 0; i < 5; ++i) StepFrame(16.0f);
    DALHubCommands::StartEvent(0).Execute();
    for (frames = 0; frames < 30 && !ConsoleLines::Heard("hub script: event 0 starts"); ++frames) StepFrame(16.0f);
    EXPECT_TRUE(ConsoleLines::Heard("hub script: event 0 starts"));
    EXPECT_TRUE(ConsoleLines::Heard("race script: event 1_1_1 started by its hub"));
    // The player's car, driven by its AI, and the five computer drivers: the
    // player drives the two laps to the finish.
    for (frames = 0; frames < 420 * 60 && !ConsoleLines::Heard("race script: finished in"); ++frames) StepFrame(16.0f);
    EXPECT_TRUE(ConsoleLines::Heard("race script: go"));
    EXPECT_TRUE(ConsoleLines::Heard("race script: racing, 2 lap(s)"));
    EXPECT_TRUE(ConsoleLines::Heard("race script: finished in")) << "the player had not finished after 420 s";
    ASSERT_NE(GRaceStatus::fObj, nullptr);
    EXPECT_EQ(GRaceStatus::fObj->GetNumRacers(), 6);
    // The player's place once every racer still driving has its made-up
    // time: the place the event must record, wherever the player came.
    int place = 0;
    for (int i = 0; i < GRaceStatus::fObj->GetRacerCount(); ++i)
        if (const GRacerInfo* r = GRaceStatus::fObj->GetRacerInfo(i); r && r->GetIsHuman()) place = r->GetRanking();
    ASSERT_GE(place, 1);
    AIControlPlayerCar = false;

    // A won race day's push waits for the front-end vault; once it reports,
    // the win group's rewards of the sample hub and tier reach the marker
    // manager's first basket.
    DALRewardsCommands::DL_RW_PushRewards(1).Execute();
    EXPECT_TRUE(DALRewardsCommands::mWaitingForVEVaule.mWaiting);
    DALRewardsCommands::PushRewardsFEVaultLoadCallBack(1);
    EXPECT_FALSE(DALRewardsCommands::mWaitingForVEVaule.mWaiting);
    for (int i = 0; i < 3; ++i) StepFrame(16.0f);
    DALRewardsCommands::DL_RW_GetListOfRewards rewards(1);
    rewards.Execute();
    // The win group's repair, its cash pick, and three cash top-ups, as no
    // part is offered for the player's car.
    ASSERT_EQ(rewards.mCount, 5);
    EXPECT_EQ(rewards.mList[0].mKind, DALRewardsCommands::kRepairCar);
    for (int i = 1; i < rewards.mCount; ++i) {
        EXPECT_EQ(rewards.mList[i].mKind, DALRewardsCommands::kCash) << i;
        EXPECT_TRUE(rewards.mList[i].mValue1 == 1000 || rewards.mList[i].mValue1 == 1500) << rewards.mList[i].mValue1;
    }

    // The verdict, then the post-race pages, each accepted (A now and then)
    // until the world goes on: the hub's script ends the event, which puts
    // its score and ranking into the hub, and shows the race day's front end
    // again, whose hub root and flow come back to the hub menu (the won
    // race day's question answered "stay").
    FEStateManager::sTrace = true;
    const auto hubMenuUp = [] {
        return FEHubStateManager::mInstance != nullptr &&
               FEHubStateManager::mInstance->GetCurrentState() == FEHubStateManager::kStateMainMenu;
    };
    for (frames = 0; frames < 90 * 60 && !hubMenuUp(); ++frames) {
        pad.Set(ConsoleLines::Heard("race script: post-race") && frames % 40 < 4, false, 0.0f);
        StepFrame(16.0f);
    }
    pad.Set(false, false, 0.0f);
    EXPECT_TRUE(ConsoleLines::Heard("hub script: event over"));
    EXPECT_TRUE(ConsoleLines::Heard("hub script: back to the hub"));
    ASSERT_TRUE(hubMenuUp()) << "no hub menu 90 s after the finish";
    GHub* hub = game->GetCurrentHub();
    ASSERT_NE(hub, nullptr);
    const u32 raced = hub->GetEventHash(0);
    EXPECT_TRUE(hub->IsEventRaced(raced));
    EXPECT_FALSE(hub->IsEventRaced(hub->GetEventHash(1)));
    EXPECT_EQ(hub->GetEventCount(), 1u);
    EXPECT_EQ(hub->GetEventRanking(raced), unsigned(place)) << "the hub's ranking is not the player's place in the race";
    // The hub screen's event list reads the same: the first event raced with
    // its score, the second not yet.
    char line[96];
    std::snprintf(line, sizeof line, "fe: hub event 0: raced, score %u, ranking %u", hub->GetEventScore(raced),
                  hub->GetEventRanking(raced));
    EXPECT_TRUE(ConsoleLines::Heard(line)) << line;
    EXPECT_TRUE(ConsoleLines::Heard("fe: hub event 1: not raced, score 0, ranking 0"));

    // The next event launches from the hub menu as the first did: the
    // loading screen goes up, gameplay answers the change, the flow leaves
    // and the hub's script is asked to start the second event.
    // The race day goes on with the player's car under its AI again.
    AIControlPlayerCar = true;
    const size_t secondEvent = ConsoleLines::Lines().size();
    FEHubStateManager::mInstance->SetSelectedEvent(1);
    FEHubStateManager::mInstance->LaunchEvent();
    for (frames = 0; frames < 120 && !ConsoleLines::Heard("hub script: event 1"); ++frames) StepFrame(16.0f);
    EXPECT_TRUE(ConsoleLines::Heard("hub script: event 1")) << "the second event was not asked for";
    EXPECT_EQ(FEHubStateManager::mInstance, nullptr) << "the hub flow stays after the launch";

    // The drag race, then the wheelie run from the hub menu, each to its
    // finish and through its post-race pages back to the hub menu.
    const auto raceToTheHubMenu = [&](int event, const char* id, size_t mark) {
        SCOPED_TRACE(id);
        const auto heardSince = [mark](const std::string& text) {
            const std::vector<std::string>& lines = ConsoleLines::Lines();
            for (size_t i = mark; i < lines.size(); ++i)
                if (lines[i].find(text) != std::string::npos) return true;
            return false;
        };
        if (event > 1) {
            AIControlPlayerCar = true;
            FEHubStateManager::mInstance->SetSelectedEvent(event);
            FEHubStateManager::mInstance->LaunchEvent();
        }
        int f = 0;
        for (; f < 420 * 60 && !heardSince("race script: finished in"); ++f) StepFrame(16.0f);
        EXPECT_TRUE(heardSince(std::string("race script: event ") + id + " started by its hub"));
        ASSERT_TRUE(heardSince("race script: finished in")) << "the player had not finished after 420 s";
        AIControlPlayerCar = false;
        for (f = 0; f < 90 * 60 && !(heardSince("hub script: back to the hub") && hubMenuUp()); ++f) {
            pad.Set(heardSince("race script: post-race") && f % 40 < 4, false, 0.0f);
            StepFrame(16.0f);
        }
        pad.Set(false, false, 0.0f);
        EXPECT_TRUE(heardSince("hub script: event over"));
        ASSERT_TRUE(hubMenuUp()) << "no hub menu 90 s after the finish";
    };
    raceToTheHubMenu(1, "1_7_1", secondEvent);
    raceToTheHubMenu(2, "1_8_1", ConsoleLines::Lines().size());
    FEStateManager::sTrace = false;

    // The career's records: each of the hub's races raced in the hub and
    // completed in the career, so the scripts' question says so.
    hub = game->GetCurrentHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->GetEventCount(), 3u);
    ASSERT_NE(GRaceStatistics::mObj, nullptr);
    for (const char* race : {"race_sample", "race_sample_drag", "race_sample_wheelie"}) {
        GRaceParameters* p = GRaceDatabase::Get()->GetRaceFromKey(stringhash32(race));
        ASSERT_NE(p, nullptr) << race;
        EXPECT_TRUE(hub->IsEventRaced(p->GetEventHash())) << race;
        EXPECT_TRUE(GRaceStatistics::mObj->CheckRaceScoreFlags(p->GetEventHash(), GRaceStatistics::kCompletedInCareer))
            << race;
    }

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
