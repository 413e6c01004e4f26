// A custom race day on the sample disc: in the front end the editor's
// commands make a new race day of the sample career's races, build it into
// slot 1 and save it; the career file keeps it through a save and a load by
// the memory-card manager; the slot is found again with its events, and its
// first event's race runs in the slot's hub to the finish.
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_race_day_commands.h"
#include "data/dal_race_source.h"
#include "foundation/syslib/timer.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/host_files.h"
#include "platform/os_arena.h"
#include "platform/pad/pad_host.h"
#include "render/engine/display.h"
#include "save/session_career.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace race_day_run_test {

using kltest::ConsoleLines;
using namespace DALRaceDayCommands;

int FirstSaved() {
    FindFirstSavedRaceDay first;
    first.Execute();
    return first.mSlot;
}

TEST(RaceDayRun, ARaceDayMadeInTheEditorIsSavedLoadedAndItsFirstEventRuns) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    const std::filesystem::path saves = std::filesystem::temp_directory_path() / "kl_race_day_run";
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);
    ASSERT_TRUE(PlatformHostFilesSetRoot(saves.string().c_str(), err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    // Nothing here reads the pictures: the renderer builds only what the game
    // reads of a frame, as in a run with no display.
    eSetNoFrameSeen(true);
    SkipFE = 0;
    SkipMovies = 1;
    ConsoleLines::Start();
    PlatformPadUseScript(kltest::RacePad::Start("race_day"));
    InitializeEverything(0, nullptr);
    StartFirstGameFlowStep();
    int frames = 0;
    for (; frames < 600 && !TheGameFlowManager.IsInFrontend(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(TheGameFlowManager.IsInFrontend()) << "no front end after 600 frames";
    ASSERT_EQ(FirstSaved(), -1) << "no race day saved yet";

    // A new race day in the profile: the sample career's track and its grip race.
    DefaultRaceDay(0).Execute();
    DALRaceDayRecord* edited = DALRace::GetSource()->RaceDay();
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(edited->GetTrack(), 0u) << "the sample hub's track is offered";
    const uint32_t defaultRace = edited->GetEventKey(0);
    EXPECT_NE(defaultRace, 0u);

    // The editor on empty slot 1: its lists, the races on the track, one event.
    FindEmptyRaceDay empty;
    empty.Execute();
    EXPECT_EQ(empty.mSlot, 0);
    FERaceDayManageScreenOptions options;
    options.mPlayMode = 0;
    GetRaceDaySlotOptionsForIndex(1, &options).Execute();
    EXPECT_EQ(options.mInUse, 0);
    ASSERT_EQ(options.mLists[FERaceDayManageScreenOptions::kLocation].mCount, 1);
    EXPECT_EQ(options.mLists[FERaceDayManageScreenOptions::kLocation].mOptions[0].mValue, edited->GetTrack());
    FERaceDayEventManageModeScreenOptions modes;
    GetRaceDayAvailableRaces(&options, &modes).Execute();
    const auto& grip = modes.mModes[FERaceDayEventManageModeScreenOptions::kGrip];
    ASSERT_GE(grip.mCount, 1);
    ASSERT_GE(grip.mTypes[0].mCount, 1);
    const FERaceDayEventData race = grip.mTypes[0].mRaces[0];
    EXPECT_EQ(race.mRaceKey, defaultRace);
    options.mEventCount = 1;
    options.mEvents[0] = race;
    CreateActiveRaceDay create(&options, 1, &modes);
    create.Execute();
    ASSERT_NE(create.mHubKey, 0u);
    SaveActiveRaceDay(1).Execute();
    ASSERT_EQ(FirstSaved(), 1);

    // Through the career file: saved, the slot emptied, loaded back.
    ASSERT_TRUE(Uq::Memcard::SessionCareer::Save());
    CancelSaveForActiveRaceDay(1).Execute();
    ASSERT_EQ(FirstSaved(), -1);
    ASSERT_TRUE(Uq::Memcard::SessionCareer::Load());
    int slots[5] = {};
    FindAllSavedSlots saved(slots, 5);
    saved.Execute();
    ASSERT_EQ(saved.mCount, 1);
    EXPECT_EQ(slots[0], 1);
    FERaceDayManageScreenOptions again;
    GetRaceDaySlotOptionsForIndex(1, &again).Execute();
    EXPECT_EQ(again.mInUse, 1);
    ASSERT_EQ(again.mEventCount, 1);
    EXPECT_EQ(again.mEvents[0].mRaceKey, race.mRaceKey);
    GetSharedRaceDaySaveName name(1);
    name.Execute();
    EXPECT_NE(std::string(name.mName), "");

    // Into the slot's hub and its world; its first event's race runs to the finish.
    ASSERT_EQ(gTheDALManager.SetInt(DALHub::kCurrentHubKey, int(create.mHubKey)), 1);
    RaceStarter::StartCareerFreeRoam(0);
    for (frames = 0; frames < 5000 && !kltest::Racing(); ++frames) StepFrame(16.0f);
    ASSERT_TRUE(kltest::Racing()) << "the race day's world did not load";
    GHub* hub = GKerblineGame::Get()->GetCurrentHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->GetCollection(), create.mHubKey);
    ASSERT_TRUE(hub->IsCustomHub());
    ASSERT_EQ(hub->GetCustomizationData().GetEventCount(), 1u);
    u32 key = hub->GetCustomizationData().GetCustomRaceDayEvent(0).GetRaceKey();
    hub->StartEventFromKey(key);
    hub->StartCurrentEvent();
    auto finishedAll = [] {
        for (int i = 1; i <= 5; ++i)
            if (!ConsoleLines::Heard("race script: racer " + std::to_string(i) + " finished")) return false;
        return true;
    };
    for (frames = 0; frames < 420 * 60 && !finishedAll(); ++frames) StepFrame(16.0f);
    EXPECT_TRUE(ConsoleLines::Heard("race script: go"));
    EXPECT_TRUE(finishedAll()) << "the field had not finished after 420 s";

    UnloadRegionsForExit();
    SYSTEM_runexits();
    std::filesystem::remove_all(saves);
}

} // namespace race_day_run_test
