// The pause count: requests pending until the frame is drawn, stacking while
// paused, releases, photo mode, and each rule that makes a pause impossible.
#include "data/dal_frontend_source.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "sim/iface/nis_test_support.h"
#include "sim/iface/player_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Starts in the racing state, so condition 2 is clear until a test changes mState.
struct Flow : DALGameSource {
    int mState = DALPauseStates::kGameFlowRacing;
    int GameFlowState() override { return mState; }
};

// The defaults keep every front-end condition clear: a HUD that is initialised and neither fading
// nor counting, game mode 0 (neither 8 nor 14), and no package pushed. A test can then change one
// field and see just that rule answer.
struct PauseFrontEnd : DALFrontEndSource {
    bool mHud = true, mInitialised = true, mFading = false, mCountdown = false;
    int mGameMode = 0;
    std::string mPushed;
    bool mFlasherLoading = false;
    int mFlasherState = 0;
    bool mMatchup = false, mMemcard = false;
    bool HasHud(const IPlayer*) override { return mHud; }
    bool HudWasInitialized(const IPlayer*) override { return mInitialised; }
    bool HudIsFading(const IPlayer*) override { return mFading; }
    bool HudCountdownActive(const IPlayer*) override { return mCountdown; }
    bool IsGameMode(int m) override { return mGameMode == m; }
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    bool IsPackagePushed(const char* name) override { return name && mPushed == name; }
    const char* LoadingScreenPackageName() override { return "LS_Race.fng"; }
    bool NISFlasherPackageIsLoading() override { return mFlasherLoading; }
    int NISFlasherState() override { return mFlasherState; }
    bool PreRaceMatchupExists() override { return mMatchup; }
    bool MemcardFlowExists() override { return mMemcard; }
};

// The pause count, the sources and the served ids are all static or global, so each test has to
// install them and take them away again.
class PauseStates : public ::testing::Test {
public:
    void SetUp() override {
        gTheDALManager.Init();
        DALPauseStates::Reset();
        DALGame::SetSource(&mFlow);
        DALFrontEnd::SetSource(&mFe);
    }
    void TearDown() override {
        // The sources point at members of this fixture, so they are withdrawn before those members
        // are destroyed.
        DALFrontEnd::SetSource(nullptr);
        DALGame::SetSource(nullptr);
        DALPauseStates::Reset();
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
    }
    Flow mFlow;
    PauseFrontEnd mFe;
    // HudBlocks lets a pause through when there is no local player, so the HUD conditions need one
    // present for the whole test.
    PlayerTest::LocalPlayer mPlayer{nullptr};
};

TEST_F(PauseStates, ARequestWaitsForTheEndOfTheFrame) {
    ASSERT_TRUE(DALPauseStates::IsPausePossible());
    EXPECT_EQ(DALPauseStates::RequestPause(false), 1);
    EXPECT_FALSE(DALPauseStates::IsPaused()) << "not before the frame is drawn";
    DALPauseStates::PauseOnEndOfRender();
    EXPECT_TRUE(DALPauseStates::IsPaused());
    // The refusal is condition 11: mPauseRequest is 1 by now. A request that is still pending
    // would not trigger it.
    EXPECT_EQ(DALPauseStates::RequestPause(false), 0) << "already paused: not possible";
    EXPECT_EQ(DALPauseStates::mPauseRequest, 1);
    // Force skips PauseBlocker, and because the count is already above 0 the request goes straight
    // into it, 1 to 2, without passing through the pending count.
    EXPECT_EQ(DALPauseStates::RequestPause(true), 1);
    EXPECT_EQ(DALPauseStates::mPauseRequest, 2) << "while paused, requests stack at once";
}

TEST_F(PauseStates, CountsAndReleases) {
    // Two forced requests in one running frame, then two releases.
    DALPauseStates::RequestPause(true);
    // Still running, so this one is pending too; PauseOnEndOfRender then moves both over in one
    // step, 0 + 2 = 2.
    DALPauseStates::RequestPause(true);
    DALPauseStates::PauseOnEndOfRender();
    EXPECT_EQ(DALPauseStates::mPauseRequest, 2);
    DALPauseStates::RequestUnPause();
    EXPECT_TRUE(DALPauseStates::IsPaused());
    DALPauseStates::RequestUnPause();
    EXPECT_FALSE(DALPauseStates::IsPaused());

    // A request released in its own frame never takes effect.
    DALPauseStates::RequestPause(true);
    // No pause is in force, so the release takes the pending count from 1 back to 0 and the
    // frame's end has nothing to add.
    DALPauseStates::RequestUnPause();
    DALPauseStates::PauseOnEndOfRender();
    EXPECT_EQ(DALPauseStates::mPauseRequest, 0);

    // Two requests in a frame, one released: the other's pause stands.
    DALPauseStates::RequestPause(true);
    DALPauseStates::RequestPause(true);
    DALPauseStates::RequestUnPause();
    DALPauseStates::PauseOnEndOfRender();
    EXPECT_EQ(DALPauseStates::mPauseRequest, 1);
    // Brings the count back to 0, so that the next release finds neither a pause in force nor a
    // pending one.
    DALPauseStates::RequestUnPause();

    // A release while running stays at 0.
    DALPauseStates::RequestUnPause();
    DALPauseStates::PauseOnEndOfRender();
    EXPECT_EQ(DALPauseStates::mPauseRequest, 0);
    EXPECT_EQ(DALPauseStates::GetPauseRequests(), 0);
}

TEST_F(PauseStates, ACinematicRefusesAnUnforcedPause) {
    NISTest::Cinematic nis(true, NIS::kIntro);
    EXPECT_EQ(DALPauseStates::RequestPause(false), 0);
    EXPECT_EQ(DALPauseStates::GetPauseRequests(), 0);
    // Force overrides the cinematic but not the timing: the request still waits for the end of the
    // frame.
    EXPECT_EQ(DALPauseStates::RequestPause(true), 1);
    EXPECT_FALSE(DALPauseStates::IsPaused());
    DALPauseStates::PauseOnEndOfRender();
    EXPECT_TRUE(DALPauseStates::IsPaused());
}

// Photo mode writes mPauseState alone, while IsPaused reads mPauseRequest alone, so neither can
// disturb the other.
TEST_F(PauseStates, PhotoModeLeavesTheCountAlone) {
    EXPECT_EQ(DALPauseStates::mPauseState, 8000);
    DALPauseStates::RequestPhotoModePause();
    EXPECT_EQ(DALPauseStates::mPauseState, 8001);
    EXPECT_FALSE(DALPauseStates::IsPaused());
    DALPauseStates::RequestPhotoModeUnPause();
    EXPECT_EQ(DALPauseStates::mPauseState, 8000);
    EXPECT_FALSE(DALPauseStates::mbOnlinePause) << "nothing sets it: no online play";
}

TEST_F(PauseStates, EachConditionAloneForbidsAPause) {
    struct Case {
        int condition;
        const char* what;
        std::function<void(PauseStates&)> set;
    };
    // Held outside the table so that the cinematic made by condition 3 outlives its lambda and is
    // still playing when PauseBlocker is asked.
    std::unique_ptr<NISTest::Cinematic> nis;
    // PauseBlocker returns the first condition that holds, so each entry must leave all the
    // earlier ones clear. For condition 9 it is enough that the event type can be read; its value
    // 17 is not looked at, and with no player control served neither player counts as driving.
    const Case cases[] = {
        {1, "online event", [](PauseStates&) { gTheDALManager.ServeInt(3036, 1); }},
        {2, "not racing", [](PauseStates& t) { t.mFlow.mState = 3; }},
        {3, "cinematic playing", [&](PauseStates&) { nis = std::make_unique<NISTest::Cinematic>(true); }},
        {4, "flasher package loading in state 4", [](PauseStates& t) { t.mFe.mFlasherLoading = true; t.mFe.mFlasherState = 4; }},
        {5, "HUD fading to black", [](PauseStates& t) { t.mFe.mFading = true; }},
        {5, "HUD counting the race in", [](PauseStates& t) { t.mFe.mCountdown = true; }},
        {5, "no HUD outside the pause menu", [](PauseStates& t) { t.mFe.mHud = false; }},
        {6, "pre-race matchup", [](PauseStates& t) { t.mFe.mMatchup = true; }},
        {7, "memory-card flow", [](PauseStates& t) { t.mFe.mMemcard = true; }},
        {8, "loading screen pushed", [](PauseStates& t) { t.mFe.mPushed = "LS_Race.fng"; }},
        {9, "an event and nobody driving", [](PauseStates&) { gTheDALManager.ServeInt(3013, 17); }},
        {10, "front end in game mode 14", [](PauseStates& t) { t.mFe.mGameMode = 14; }},
        {11, "already paused", [](PauseStates&) { DALPauseStates::mPauseRequest = 1; }},
    };
    for (const Case& c : cases) {
        // The test framework has already run SetUp once. Tearing down first and setting up again
        // keeps the calls paired, and the framework's own TearDown closes the last round.
        TearDown();
        // Assigning in place resets the values but keeps the address that SetUp hands to DALGame.
        mFlow = Flow();
        mFe = PauseFrontEnd();
        SetUp();
        // Proves the starting point is clear, so the number found afterwards comes from this
        // entry's change.
        ASSERT_EQ(DALPauseStates::PauseBlocker(), 0) << c.what;
        c.set(*this);
        EXPECT_EQ(DALPauseStates::PauseBlocker(), c.condition) << c.what;
        EXPECT_FALSE(DALPauseStates::IsPausePossible()) << c.what;
        // Ends the cinematic before the next round, whose opening check would otherwise get 3.
        nis.reset();
    }
    // The last entry left mPauseRequest at 1, which would forbid every pause below.
    DALPauseStates::Reset();
    gTheDALManager.UnserveAll();
    mFe = PauseFrontEnd();
    // Without a HUD the pause menu's own state or package lets a pause through.
    mFe.mHud = false;
    mFe.mPushed = "X360_Pause.fng";
    EXPECT_TRUE(DALPauseStates::IsPausePossible());
    mFe.mPushed.clear();
    mFe.mGameMode = 8;
    EXPECT_TRUE(DALPauseStates::IsPausePossible());
    // A countdown before the HUD finished initialising does not count.
    mFe = PauseFrontEnd();
    mFe.mCountdown = true;
    // Only the countdown depends on an initialised HUD; a fading HUD blocks either way.
    mFe.mInitialised = false;
    EXPECT_TRUE(DALPauseStates::IsPausePossible());
}

} // namespace
