// The sample hub's event of heats on the sample disc: three heats of the grip
// circuit, a race of the event's own under the event's id, against one field. Into the hub's world from the front end with the
// challenge hub's preset car, the event chosen as the front end's fourth
// (after the hub's three races) runs heat by heat, the player's car under
// its AI: each heat to its finish, its results kept as that heat's, its
// post-race pages seen, then the next heat from its grid, and after the
// third the event over and the hub menu back. Every racer of the field
// then holds a result for each heat and a rank in the event's totals, and
// the hub and the career hold the event as raced and completed under the
// id of its heats' race, where the event's rewards score it: the hub menu's
// row of the event shows it raced with that score and ranking, and the
// hub's grip race, not raced, stays so.
#include "data/dal_hub.h"
#include "data/dal_event.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "fe/career/hub_flow.h"
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/syslib/timer.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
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

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kltest::ConsoleLines;

constexpr uint32_t kChallengeHub = 0x055DB9CA;
constexpr int kHeatsEvent = 3; // after the hub's grip race, drag race and wheelie run
constexpr int kHeats = 3;
constexpr u32 kFinished = 0x2;

int CountSince(size_t mark, const std::string& text) {
    const std::vector<std::string>& lines = ConsoleLines::Lines();
    int n = 0;
    for (size_t i = mark; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) ++n;
    return n;
}
bool HeardSince(size_t mark, const std::string& text) { return CountSince(mark, text) > 0; }

bool HubMenuUp() {
    return FEHubStateManager::mInstance != nullptr &&
           FEHubStateManager::mInstance->GetCurrentState() == FEHubStateManager::kStateMainMenu;
}

// One racer's three heats and its event total, read as the event ends.
struct FieldEntry {
    GEvent::HeatStats mHeats[kHeats];
    GEvent::HeatStats mTotal;
};

std::vector<FieldEntry> ReadField() {
    std::vector<FieldEntry> field;
    GEvent* event = GEvent::Get();
    if (event == nullptr) return field;
    for (int i = 0; i < event->GetOpponentCount(); ++i) {
        const GIOpponent* o = GOpponentManager::Get().Find(event->GetIterator()[i]);
        if (o == nullptr) continue;
        FieldEntry e{};
        for (int h = 0; h < kHeats; ++h)
            if (const GEvent::HeatStats* s = event->GetStat(o, h)) e.mHeats[h] = *s;
        if (const GEvent::HeatStats* s = event->GetStat(o, GEvent::kTotal)) e.mTotal = *s;
        field.push_back(e);
    }
    return field;
}

} // namespace

TEST(HubHeatsRun, TheHubsEventOfHeatsRunsEachHeatToItsResultsAndTheCareerCompletesIt) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    // Nothing here reads the pictures: the renderer builds only what the game
    // reads of a frame, as in a run with no display.
    eSetNoFrameSeen(true);
    SkipFE = 0;
    SkipMovies = 1;
    AIControlPlayerCar = true;
    ConsoleLines::Start();
    kltest::RacePad pad;
    PlatformPadUseScript(kltest::RacePad::Start("hub_heats"));
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    int frames = 0;
    for (; frames < 600 && !TheGameFlowManager.IsInFrontend(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend()) << "no front end after 600 frames";

    DALHubCommands::GetRaceModeTypesFromHub challengeModes(kChallengeHub);
    challengeModes.Execute();
    ASSERT_NE(challengeModes.mPresetCarHandle, 0xFFFFFFFFu);
    const uint32_t hubKey = stringhash32("hub_sample");
    ASSERT_EQ(gTheDALManager.SetInt(DALHub::kCurrentHubKey, int(hubKey)), 1);
    RaceStarter::StartCareerFreeRoam(0);
    for (frames = 0; frames < 5000 && !kltest::Racing(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(kltest::Racing()) << "the hub's world did not load";
    GKerblineGame* game = GKerblineGame::Get();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetCurrentHub(), nullptr);
    ASSERT_EQ(game->GetCurrentHub()->GetCollection(), hubKey);
    DALHubCommands::SelectCar(true, challengeModes.mPresetCarHandle, 0).Execute();
    for (frames = 0; frames < 30 && game->GetPlayerSlotSimable(0) == nullptr; ++frames) StepFrame(16.0f);
    ASSERT_NE(game->GetPlayerSlotSimable(0), nullptr) << "no player car in the hub's world";

    // The event straight from the world, as the front end's choice does it.
    FEStateManager::sTrace = true;
    const size_t mark = ConsoleLines::Lines().size();
    DALHubCommands::ChangeEvent(unsigned(kHeatsEvent), 1, true, false, true, false, true, false).Execute();
    for (int i = 0; i < 5; ++i) StepFrame(16.0f);
    DALHubCommands::StartEvent(unsigned(kHeatsEvent)).Execute();
    std::vector<FieldEntry> field;
    for (int heat = 1; heat <= kHeats; ++heat) {
        SCOPED_TRACE("heat " + std::to_string(heat));
        AIControlPlayerCar = true;
        int f = 0;
        for (; f < 420 * 60 && CountSince(mark, "race script: finished in") < heat; ++f) StepFrame(16.0f);
        ASSERT_EQ(CountSince(mark, "race script: finished in"), heat) << "the player had not finished after 420 s";
        AIControlPlayerCar = false;
        // Through the heat's post-race pages: to the next heat's start, or
        // after the last to the hub menu.
        const std::string next = "hub script: heat " + std::to_string(heat + 1) + " starts";
        const auto done = [&] {
            if (heat < kHeats) return HeardSince(mark, next);
            if (field.empty() && HeardSince(mark, "hub script: event over")) field = ReadField();
            return HeardSince(mark, "hub script: back to the hub") && HubMenuUp();
        };
        for (f = 0; f < 90 * 60 && !done(); ++f) {
            pad.Set(CountSince(mark, "race script: post-race") >= heat && f % 40 < 4, false, 0.0f);
            StepFrame(16.0f);
        }
        pad.Set(false, false, 0.0f);
        ASSERT_TRUE(done()) << "no " << (heat < kHeats ? next : "hub menu") << " 90 s after the finish";
    }
    FEStateManager::sTrace = false;

    // The adapter loaded each heat in turn and ended the event after the third.
    for (const char* line : {"hub script: event 3 starts", "hub script: heat 1 starts", "adapter: heat 1 of 3 loads",
                             "adapter: heat 2 of 3 loads", "adapter: heat 3 of 3 loads",
                             "adapter: the event ends after heat 3 of 3", "hub script: event over"})
        EXPECT_TRUE(HeardSince(mark, line)) << line;
    // The field is the event's from its first heat on; each later heat puts it back on the grid.
    EXPECT_EQ(CountSince(mark, "race script: event 1_1_2 started by its hub"), 1);
    for (int heat = 2; heat <= kHeats; ++heat)
        EXPECT_EQ(CountSince(mark, "race script: event 1_1_2 heat " + std::to_string(heat) + " starts"), 1) << heat;
    EXPECT_EQ(CountSince(mark, "race script: the heat is tallied"), kHeats - 1);

    // Every racer finished each heat with a time of its own, and the totals rank the field once each.
    ASSERT_GE(field.size(), 2u) << "the event holds no field";
    std::vector<int> ranks;
    for (const FieldEntry& e : field) {
        for (int h = 0; h < kHeats; ++h) {
            EXPECT_TRUE(e.mHeats[h].mFinishReason & kFinished) << "heat " << h + 1;
            EXPECT_GT(e.mHeats[h].mTime, 0.0f) << "heat " << h + 1;
            EXPECT_GE(e.mHeats[h].mRank, 1) << "heat " << h + 1;
        }
        ranks.push_back(e.mTotal.mRank);
    }
    std::sort(ranks.begin(), ranks.end());
    for (size_t i = 0; i < ranks.size(); ++i) EXPECT_EQ(ranks[i], int(i + 1)) << "the event's total ranks";

    GHub* hub = game->GetCurrentHub();
    ASSERT_NE(hub, nullptr);
    GRaceParameters* heats = GRaceDatabase::Get()->GetRaceFromKey(stringhash32("race_sample_heats"));
    GRaceParameters* grip = GRaceDatabase::Get()->GetRaceFromKey(stringhash32("race_sample"));
    ASSERT_NE(heats, nullptr);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(heats->GetEventHash(), hub->GetEventHash(unsigned(kHeatsEvent))) << "the heats' race is under the event's id";
    EXPECT_TRUE(hub->IsEventRaced(heats->GetEventHash()));
    EXPECT_GT(hub->GetEventScore(heats->GetEventHash()), 0u);
    EXPECT_FALSE(hub->IsEventRaced(grip->GetEventHash())) << "the grip race was not raced";
    ASSERT_NE(GRaceStatistics::mObj, nullptr);
    EXPECT_TRUE(GRaceStatistics::mObj->CheckRaceScoreFlags(heats->GetEventHash(), GRaceStatistics::kCompletedInCareer));

    // The hub menu's rows, as its track details read them: the event of
    // heats raced with its own score and ranking, the grip race not raced.
    DALEventCommands::GetEventScoresRecordsInfo row(hub->GetEventKey(unsigned(kHeatsEvent), false));
    row.Execute();
    EXPECT_TRUE(row.mRaced);
    EXPECT_EQ(unsigned(row.mHubEventScore), hub->GetEventScore(heats->GetEventHash()));
    EXPECT_EQ(unsigned(row.mHubEventRanking), hub->GetEventRanking(heats->GetEventHash()));
    EXPECT_GE(row.mHubEventRanking, 1);
    DALEventCommands::GetEventScoresRecordsInfo gripRow(hub->GetEventKey(0, false));
    gripRow.Execute();
    EXPECT_FALSE(gripRow.mRaced);
    // The hub menu the run came back to drew the same rows.
    EXPECT_TRUE(HeardSince(mark, "fe: hub event 3: raced, score " + std::to_string(row.mHubEventScore) + ", ranking " +
                                     std::to_string(row.mHubEventRanking)));
    EXPECT_TRUE(HeardSince(mark, "fe: hub event 0: not raced"));

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
