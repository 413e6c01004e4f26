// The speech manager in the game on the sample disc: in the career race (the
// sample hub's grip race in the career context) a test event written with the
// tools passes the deduction step, is raised in the speech library and
// reaches the playback list with its samples requested; in the quick race,
// outside any race day, scheduling is refused. Each test is a whole run (ctest
// runs them one process each).
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/manager/gmanager.h"
#include "foundation/syslib/timer.h"
#include "main/flow/game_flow.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/car_dev_settings.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/attrib/attrib_test_support.h"
#include "speech/manager/speech_test_support.h"
#include "tests/scenes/race/race_session.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Args {
    u32 mWord[2] = {3, 4};
};

// A function of the test's own: the sample disc speaks every announcer function.
const Csis::InterfaceId kEvent{"Run_TestLine", speechtest::kSystemId, speechtest::kFunctionId};

void StartRace(bool career) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    if (career) {
        std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1");
        std::snprintf(SkipFEForceHubSelectionSet, sizeof SkipFEForceHubSelectionSet, "%s", "hub_sample");
        SkipFERaceType = 3;
    }
    AIControlPlayerCar = true;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr);
}

TEST(SpeechScheduleRun, InTheCareerRaceATestEventIsRaisedAndReachesPlayback) {
    StartRace(true);
    ASSERT_NE(GRaceStatus::fObj, nullptr);
    ASSERT_NE(GKerblineGame::Get(), nullptr);
    GHub* hub = GKerblineGame::Get()->GetCurrentHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->IsCareerHub());

    // The event's speech collection joins the game's attribute database.
    kltools::SpeechCollectionDesc d;
    d.mName = "Run_TestLine";
    d.mEventID = 40;
    AttribTest::LoadedPack pack(kltools::WriteVaultPack({kltools::SpeechVault({d}, "speechrun")}), "speechrun");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    speechtest::PrepareSpeech("Run_TestLine", 2);
    // The game's own speech module (the sample disc's lines) and its tables make way for the rig's.
    Speech::Manager::ResetForTests();
    Speech::Manager::Init(1);
    Speech::Manager::Init2();
    ASSERT_EQ(Speech::Manager::m_gameSpeechInitted, 1);

    Csis::FunctionHandle handle;
    // Not in practice, nor with online play intended.
    hub->SetPracticeMode(true);
    EXPECT_EQ(Speech::Manager::ScheduleSpeech(Args{}, kEvent, handle, nullptr), Speech::kNotInThisHub);
    hub->SetPracticeMode(false);
    const unsigned flags = GIMessageAdapter::sFlags;
    GIMessageAdapter::sFlags |= GIMessageAdapter::kOnline;
    EXPECT_EQ(Speech::Manager::ScheduleSpeech(Args{}, kEvent, handle, nullptr), Speech::kNotInThisHub);
    GIMessageAdapter::sFlags = flags;
    EXPECT_EQ(Speech::Manager::ScheduleSpeech(Args{}, kEvent, handle, nullptr), Speech::kScheduled);
    StepFrame(16.0f);
    Speech::Manager::Deduce();
    ASSERT_EQ(Speech::Manager::mEvents[Speech::Manager::kPlayback].size(), 1);
    Speech::ScheduledSpeechEvent* e = Speech::Manager::mEvents[Speech::Manager::kPlayback][0];
    EXPECT_EQ(e->mEventID, 40);
    EXPECT_EQ(e->mPhraseCount, 2);
    EXPECT_EQ(e->mSamplesAdded, 2) << "each phrase's sample requested";
    EXPECT_EQ(Speech::Manager::GetNextEvent(), e);

    Speech::Manager::ResetForTests();
    speechtest::UnsubscribeSpeech();
    pack.Unload();
    UnloadRegionsForExit();
    SYSTEM_runexits();
}

TEST(SpeechScheduleRun, InTheQuickRaceSchedulingIsRefused) {
    StartRace(false);
    Speech::Manager::Init(1);
    Csis::FunctionHandle handle;
    EXPECT_EQ(Speech::Manager::ScheduleSpeech(Args{}, kEvent, handle, nullptr), Speech::kNotInThisHub);
    EXPECT_EQ(Speech::Manager::mEvents[Speech::Manager::kIncoming].size(), 0);
    Speech::Manager::ResetForTests();
    UnloadRegionsForExit();
    SYSTEM_runexits();
}

} // namespace
