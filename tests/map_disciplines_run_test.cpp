// The second tier's race day on the sample disc holds one event of each
// career discipline: its grip race, speed race, drag race and drift. Into
// its world from the front end with the challenge hub's preset car, the
// player's car under its AI races them from the hub menu in the order drag,
// speed, drift, grip, each to its finish and through its post-race pages
// back to the hub menu; the drift runs its two heats of its own, the second
// from the grid again once the first's results are seen, and every racer of
// its field holds a result for each heat and a rank in the drift's totals.
// The speed race after the drag race is the case that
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

constexpr uint32_t kSecondHub = 0x25ACC392, kChallengeHub = 0x055DB9CA;

int CountSince(size_t mark, const std::string& text) {
    const std::vector<std::string>& lines = ConsoleLines::Lines();
    int n = 0;
    for (size_t i = mark; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) ++n;
    return n;
}
bool HeardSince(size_t mark, const std::string& text) { return CountSince(mark, text) > 0; }

constexpr int kDriftHeats = 2;
constexpr u32 kFinished = 0x2;

// One racer's heats and its event total, read as the event ends.
struct FieldEntry {
    GEvent::HeatStats mHeats[kDriftHeats];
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
        for (int h = 0; h < kDriftHeats; ++h)
            if (const GEvent::HeatStats* s = event->GetStat(o, h)) e.mHeats[h] = *s;
        if (const GEvent::HeatStats* s = event->GetStat(o, GEvent::kTotal)) e.mTotal = *s;
        field.push_back(e);
    }
    return field;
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
    // Nothing here reads the pictures: the renderer builds only what the game
    // reads of a frame, as in a run with no display.
    eSetNoFrameSeen(true);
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
    std::vector<FieldEntry> driftField;
    size_t driftMark = 0;
    const auto race = [&](int event, const char* id, bool fromMenu, int heats) {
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
        if (heats > 1) driftMark = mark;
        // Each heat to the player's finish, then through its post-race pages
        // to the next heat's start, or after the last to the hub menu.
        for (int heat = 1; heat <= heats; ++heat) {
            SCOPED_TRACE("heat " + std::to_string(heat));
            AIControlPlayerCar = true;
            int f = 0;
            for (; f < 420 * 60 && CountSince(mark, "race script: finished in") < heat; ++f) StepFrame(16.0f);
            ASSERT_EQ(CountSince(mark, "race script: finished in"), heat) << "the player had not finished after 420 s";
            AIControlPlayerCar = false;
            const std::string next = "hub script: heat " + std::to_string(heat + 1) + " starts";
            const auto done = [&] {
                if (heat < heats) return HeardSince(mark, next);
                if (heats > 1 && driftField.empty() && HeardSince(mark, "hub script: event over")) driftField = ReadField();
                return HeardSince(mark, "hub script: back to the hub") && HubMenuUp();
            };
            for (f = 0; f < 90 * 60 && !done(); ++f) {
                pad.Set(CountSince(mark, "race script: post-race") >= heat && f % 40 < 4, false, 0.0f);
                StepFrame(16.0f);
            }
            pad.Set(false, false, 0.0f);
            ASSERT_TRUE(done()) << "no " << (heat < heats ? next : "hub menu") << " 90 s after the finish";
        }
        EXPECT_TRUE(HeardSince(mark, std::string("race script: event ") + id + " started by its hub"));
        EXPECT_EQ(CountSince(mark, "hub script: event over"), 1);
    };
    race(2, "1_7_1", false, 1);
    race(1, "1_4_1", true, 1);
    race(3, "1_6_1", true, kDriftHeats);
    race(0, "1_1_1", true, 1);
    FEStateManager::sTrace = false;

    // The drift ran its second heat from its own grid and ended the event
    // after it, the first heat merged into the totals at its post-race.
    for (const char* line : {"adapter: heat 1 of 2 loads", "adapter: heat 2 of 2 loads",
                             "adapter: the event ends after heat 2 of 2", "race script: event 1_6_1 heat 2 starts"})
        EXPECT_TRUE(HeardSince(driftMark, line)) << line;
    EXPECT_EQ(CountSince(driftMark, "race script: event 1_6_1 started by its hub"), 1);
    EXPECT_EQ(CountSince(driftMark, "race script: the heat is tallied"), kDriftHeats - 1);
    // Every racer finished both heats, and the totals rank the field once
    // each, the better heat's points standing for a racer's drift.
    ASSERT_GE(driftField.size(), 2u) << "the drift holds no field";
    std::vector<int> ranks;
    for (const FieldEntry& e : driftField) {
        for (int h = 0; h < kDriftHeats; ++h) {
            EXPECT_TRUE(e.mHeats[h].mFinishReason & kFinished) << "heat " << h + 1;
            EXPECT_GE(e.mHeats[h].mRank, 1) << "heat " << h + 1;
        }
        // A heat ended by force leaves the total as it was.
        const bool forced = (e.mHeats[1].mFinishReason & 0xA) == 0xA;
        EXPECT_EQ(e.mTotal.mResult, forced ? e.mHeats[0].mResult : std::max(e.mHeats[0].mResult, e.mHeats[1].mResult));
        ranks.push_back(e.mTotal.mRank);
    }
    std::sort(ranks.begin(), ranks.end());
    for (size_t i = 0; i < ranks.size(); ++i) EXPECT_EQ(ranks[i], int(i + 1)) << "the drift's total ranks";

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
