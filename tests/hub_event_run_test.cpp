// The sample hub's script on the sample disc: in the grip race's session,
// standing in the sample hub (SkipFEForceHubSelectionSet=hub_sample), the
// front end's choice of an event (MHubEventStart on "Frontend") is passed on
// by the offline message adapter to "Gameplay", where the hub's Lua handler
// starts the grip race's event through GHub:StartEventFromKey and
// GHub:StartCurrentEvent; the grip race's countdown shows on the HUD.
#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/activities.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "physics/car_dev_settings.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/os_report.h"
#include "platform/pad/pad_host.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sLines;
std::string sPartial;
PlatformReportSink sConsole = nullptr;
void KeepLines(const char* text) {
    sPartial += text;
    for (size_t end; (end = sPartial.find('\n')) != std::string::npos; sPartial.erase(0, end + 1))
        sLines.push_back(sPartial.substr(0, end));
    if (sConsole != nullptr) sConsole(text);
    else std::fputs(text, stdout);
}
bool Heard(const std::string& line) { return std::find(sLines.begin(), sLines.end(), line) != sLines.end(); }

int sEventsStarted = 0;
void OnEventStarted(const MHubEventStarted&) { ++sEventsStarted; }

} // namespace

TEST(HubEventRun, TheHubsHandlerStartsTheChosenEventAndTheCountdownShowsOnTheHud) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
    std::snprintf(SkipFEForceHubSelectionSet, sizeof SkipFEForceHubSelectionSet, "%s", "hub_sample");
    AIControlPlayerCar = false;
    sConsole = PlatformSetReportSink(&KeepLines);
    kltest::RacePad pad;
    PlatformPadUseScript(kltest::RacePad::Start("hub_event"));
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr);
    pad.Set(false, true, 0.0f);

    // The grip race's countdown, shown by its script through the HUD.
    for (int frames = 0; frames < 20 * 60 && !Heard("script: race script: go"); ++frames) StepFrame(16.0f);
    for (const char* line : {"hud: 3", "hud: 2", "hud: 1", "hud: GO"}) EXPECT_TRUE(Heard(line)) << line;

    // The race's parameters (a custom race) fit the 4-byte box "GRaceParameters" answers with.
    ASSERT_NE(GRaceStatus::fObj, nullptr);
    ASSERT_NE(GRaceStatus::fObj->GetRaceParameters(), nullptr);
    EXPECT_TRUE(Ptr32<GRaceParameters>::Fits(GRaceStatus::fObj->GetRaceParameters()));

    GKerblineGame* game = GKerblineGame::Get();
    ASSERT_NE(game, nullptr);
    GHub* hub = game->GetCurrentHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_STREQ(hub->GetHubID(), "hub_sample");
    ASSERT_EQ(GIMessageAdapter::Get(), GIMessageAdapter::kOffline);
    // The hub's activity runs as when the front end had made the hub current.
    GActivity* hubActivity = GRuntimeInstance::FindObject<GActivity>(stringhash32("hub_sample"));
    ASSERT_NE(hubActivity, nullptr) << "the sample hub is an activity";
    hubActivity->Run();
    for (int i = 0; i < 5; ++i) StepFrame(16.0f);

    const Verude::HHANDLER started = Verude::Handler::Create<MHubEventStarted>(&OnEventStarted, Verude::kPortGameplay, 0);
    MHubEventStart(0).Enqueue(Verude::kPortFrontend, 0);
    for (int i = 0; i < 5 && sEventsStarted == 0; ++i) StepFrame(16.0f);
    Verude::Handler::Destroy(started);

    EXPECT_TRUE(Heard("script: hub script: event 0 starts"));
    EXPECT_EQ(hub->GetRunningEventKey(), stringhash32("race_sample")) << "the grip race's event";
    EXPECT_EQ(sEventsStarted, 1);
    GActivity* race = GRuntimeInstance::FindObject<GActivity>(stringhash32("race_sample"));
    ASSERT_NE(race, nullptr);
    EXPECT_TRUE(race->IsRunning());

    // The career front end's view of the sample hub through the data-access
    // ids: a counted career race day with its events and repair markers, and
    // the disc's repair percentages (25 % of the hub car's value when totalled).
    char text[32] = "";
    EXPECT_EQ(gTheDALManager.GetString(DALHub::kCurrentHubId, text, sizeof text), 1);
    EXPECT_STREQ(text, "hub_sample");
    // Its races (the grip race, the drag race, the wheelie run), then the heats.
    EXPECT_EQ(gTheDALManager.GetString(DALHub::kEventId, text, sizeof text, 1), 1);
    EXPECT_STREQ(text, "1_7_1");
    EXPECT_EQ(gTheDALManager.GetString(DALHub::kEventId, text, sizeof text, 3), 1);
    EXPECT_STREQ(text, "1_1_2");
    int value = -1;
    EXPECT_EQ(gTheDALManager.GetInt(DALHub::kNumEvents, value), 1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(gTheDALManager.GetInt(DALHub::kIsCareerHub, value), 1);
    EXPECT_EQ(value, 1);
    // The event ids over the hub's first event, the grip race that runs: its laps and length.
    int laps = -1;
    EXPECT_EQ(gTheDALManager.GetInt(3053, laps, 0, -1, -1), 1);
    EXPECT_EQ(laps, GRaceStatus::fObj->GetRaceParameters()->GetNumLaps());
    float metres = -1.0f;
    EXPECT_EQ(gTheDALManager.GetFloat(3001, metres, -1, -1, -1), 1);
    EXPECT_FLOAT_EQ(metres, GRaceStatus::fObj->GetRaceParameters()->GetRaceLengthMeters());
    DALGameSource* source = DALGame::GetSource();
    ASSERT_NE(source, nullptr);
    DALHub_t current = source->GetCurrentHub();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(source->HubAttribInt(current, DALCareer::kHubStyleKey), DALCareer::kCareerRaceDay);
    EXPECT_EQ(source->HubAttribInt(current, DALCareerCommands::kRepairMarkerCount), 2);
    EXPECT_EQ(source->HubAttribInt(current, DALCareerCommands::kTotalledRepairMarkerCount), 1);
    for (uint32_t key : DALCareerCommands::kUncountedAttribs) EXPECT_FALSE(source->HubAttribBool(current, key));
    DALCareerRecord* record = source->CareerRecord();
    ASSERT_NE(record, nullptr);
    record->mHubCarHandle[0][0] = 77;
    record->mHubCarResale[0][0] = 10000.0f;
    DALCareerCommands::GetCarRepairCost cost(77, 3.0f, 0);
    cost.Execute();
    EXPECT_EQ(cost.mRepairCost, 2500);
    record->mHubCarHandle[0][0] = 0xFFFFFFFFu;
    // The damage screen after a race reads the player's opponent record.
    DALCareerCommands::CarDamageInfoFromRace damage(0);
    damage.Execute();
    EXPECT_TRUE(damage.mHasOpponent);
    EXPECT_EQ(damage.mDamageLevel, DALCareerHelpers::DamageFloatToLevel(damage.mDamage));

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
