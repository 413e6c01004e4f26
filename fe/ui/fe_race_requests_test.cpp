// The front-end manager's answers to gameplay's requests during a race: the
// bundle flow and root state of each kind, the flows that hold a request
// back, the pause states' say, the online pause, the post-race teardown,
// the crash and spectator views, and that no request leaves the game paused.
#include "fe/ingame/hud.h"
#include "fe/ingame/race_request_flows.h"
#include "fe/ui/flows/flows_test_support.h"
#include "tools/fng/fng_postrace_packages.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> sLoaded;
std::vector<bool> sToggles;
bool sGrant = false;
std::string sRequestPlayerList, sRequestPractice;

class RequestTest : public FlowsTest::Fixture {
protected:
    void SetUp() override {
        // The series, practice and race results' pages, which stay until the player leaves them.
        sRequestPlayerList = kltools::FngPostRaceDescription("FePostRacePlayerList.fng");
        sRequestPractice = kltools::FngPostRaceDescription("FePracticeMenu.fng");
        mMatchupPackage = kltools::FngPostRaceDescription("FeEventMatchup.fng");
        mExtraPackages = {sRequestPlayerList.c_str(), sRequestPractice.c_str(), mMatchupPackage.c_str()};
        Fixture::SetUp();
        sLoaded.clear();
        sToggles.clear();
        sGrant = false;
        // Bundles load when the test says (BundleLoaderCallback).
        gFEBundleLoader.mLoad = [](const char* name, int, void (*)(void*)) -> void* {
            sLoaded.emplace_back(name);
            return &sLoaded;
        };
        gFEManagerCalls.mTogglePlayerCarInput = [](bool off) { sToggles.push_back(off); };
        gFEManagerCalls.mPostRaceInfoType = [] { return 7; };
        gFEManagerCalls.mRequestCrashMode = [] { return sGrant; };
        gFEManagerCalls.mRequestSpectatorView = [] { return sGrant; };
        FEngHud::sShouldCreateHUD = true;
    }
    void TearDown() override {
        FEngHud::sShouldCreateHUD = true;
        Fixture::TearDown();
    }
    static int Pauses() { return DALPauseStates::GetPauseRequests(); }
    std::string mMatchupPackage;
    // The bundle has loaded: the wrapped flow runs (and hands back at once).
    void Load() {
        FEBundleStateManager::BundleLoaderCallback(nullptr);
        Pump(6);
    }
    // Back on the pause menu: the race resumes.
    void Resume() {
        M().OnPadBack();
        Pump(6);
    }
};

TEST_F(RequestTest, EachKindPushesItsBundleFlowInItsRootStateAndItsEndUnpauses) {
    const struct {
        int mKind;
        const char* mBundle;
        int mState;
        int mPostRaceType; // -1: no post-race flow
        bool mAcceptLeaves; // the flow's page stays until the player accepts it
        bool mHudsAgain;    // its end lets the race make its HUDs again
    } rows[] = {
        {0, "GLOBAL\\InGamePause.bun", FEManager::kStatePause, -1, false, true},
        {3, "GLOBAL\\InGamePostrace.bun", FEManager::kStatePostRace, 3, true, false},
        {4, "GLOBAL\\InGamePostrace.bun", FEManager::kStatePostRaceSplit, 2, true, false},
        {5, "GLOBAL\\InGamePostrace.bun", FEManager::kStatePostRace, 7, true, false}, // GetPostRaceInfo's type
        {10, "GLOBAL\\InGameMovie.bun", FEManager::kStateMovies, -1, false, true}, // a pre-movie: the race goes on
    };
    for (const auto& r : rows) {
        sLoaded.clear();
        M().ChangeState(0);
        M().SetControllingPlayer(0);
        const int fired = ESetShouldDeleteHuds::sFired;
        FEAnyMovieScreen::SetMovieName("RaceMovie"); // as the race's movie event sets it
        M().OnPauseRequest(r.mKind, true, 1);
        EXPECT_EQ(M().GetCurrentState(), r.mState) << "kind " << r.mKind;
        EXPECT_EQ(sLoaded, (std::vector<std::string>{r.mBundle})) << "kind " << r.mKind;
        ASSERT_NE(M().GetActiveChild(), nullptr);
        EXPECT_STREQ(M().GetActiveChild()->GetFlowName(), "FEBundleStateManager");
        EXPECT_EQ(M().GetControllingPlayer(), 1);
        EXPECT_EQ(ESetShouldDeleteHuds::sFired, fired + 1) << "the HUDs go first";
        EXPECT_FALSE(FEngHud::sShouldCreateHUD);
        EXPECT_EQ(Pauses(), 1);
        Load();
        if (r.mKind == 0) Resume(); // the pause menu stays until the player leaves it
        if (r.mAcceptLeaves) {
            EXPECT_NE(M().GetActiveChild(), nullptr) << "kind " << r.mKind << ": the page waits for the player";
            M().OnPadAccept();
            Pump(6);
        }
        if (r.mPostRaceType >= 0) {
            EXPECT_EQ(SimplePostRaceFactory::GetLastType(), r.mPostRaceType) << "kind " << r.mKind;
        }
        EXPECT_EQ(M().GetActiveChild(), nullptr) << "kind " << r.mKind << ": the flow handed back";
        EXPECT_EQ(Pauses(), 0) << "kind " << r.mKind << ": the game runs again";
        EXPECT_EQ(FEngHud::sShouldCreateHUD, r.mHudsAgain) << "kind " << r.mKind;
        FEngHud::sShouldCreateHUD = true;
    }
}

TEST_F(RequestTest, AFlowInGameMode15KeepsThePauseMenuAwayAndOneInGameMode14ThePostRaceFlows) {
    const struct {
        int mMode, mKind;
        bool mReleasesHuds; // the request went as far as the flow's creation
    } rows[] = {{15, 0, false}, {14, 3, true}, {14, 4, true}, {14, 5, true}};
    for (const auto& r : rows) {
        M().SetControllingPlayer(0);
        M().PushChildManager(new FlowsTest::Holding(&M(), r.mMode), 7);
        FEStateManager* holding = M().GetActiveChild();
        const int fired = ESetShouldDeleteHuds::sFired;
        M().OnPauseRequest(r.mKind, true, 1);
        const std::string where = "mode " + std::to_string(r.mMode) + " kind " + std::to_string(r.mKind);
        EXPECT_EQ(M().GetActiveChild(), holding) << where << ": nothing pushed";
        EXPECT_EQ(M().GetCurrentState(), 7) << where;
        EXPECT_EQ(ESetShouldDeleteHuds::sFired, fired + (r.mReleasesHuds ? 1 : 0)) << where;
        EXPECT_EQ(M().GetControllingPlayer(), r.mReleasesHuds ? 1 : 0) << where;
        EXPECT_EQ(FEngHud::sShouldCreateHUD, !r.mReleasesHuds) << where << ": mode 15 changes nothing at all";
        EXPECT_EQ(Pauses(), 0) << where << ": no flow, no pause left behind";
        EXPECT_TRUE(sLoaded.empty());
        M().DeleteChildManagers(false);
        FEngHud::sShouldCreateHUD = true;
    }
}

TEST_F(RequestTest, AnOfflinePauseTheStatesRefusePushesNothingAnOnlineOneTogglesTheCarsInput) {
    // Not racing: the pause states refuse an unforced pause.
    M().OnPauseRequest(FEManager::kPauseMenu, false, 0);
    EXPECT_EQ(M().GetActiveChild(), nullptr);
    EXPECT_EQ(M().GetCurrentState(), 0);
    EXPECT_TRUE(sLoaded.empty());
    EXPECT_EQ(Pauses(), 0);
    // Online the pause menu comes without asking them, and the race runs on
    // under it with the player's car input off until it closes.
    gTheDALManager.ServeInt(FEManager::kDalOnlineEvent, 1);
    M().OnPauseRequest(FEManager::kPauseMenu, false, 0);
    EXPECT_EQ(M().GetCurrentState(), FEManager::kStatePause);
    EXPECT_EQ(sToggles, (std::vector<bool>{true}));
    EXPECT_TRUE(DALPauseStates::mbOnlinePause);
    EXPECT_EQ(Pauses(), 0);
    Load();
    Resume();
    EXPECT_EQ(sToggles, (std::vector<bool>{true, false}));
    EXPECT_FALSE(DALPauseStates::mbOnlinePause);
}

TEST_F(RequestTest, TeardownPostRaceLeavesThePauseOnlyWhileTheSplitScreenPostRaceRuns) {
    const struct {
        int mKind, mState, mPausesAfter;
    } rows[] = {{4, FEManager::kStatePostRaceSplit, 1}, {3, FEManager::kStatePostRace, 0}};
    for (const auto& r : rows) {
        DALPauseStates::Reset();
        M().OnPauseRequest(r.mKind, true, 0);
        ASSERT_EQ(M().GetCurrentState(), r.mState);
        M().TeardownPostRace();
        EXPECT_EQ(Pauses(), r.mPausesAfter) << "state " << r.mState;
        M().DeleteChildManagers(false);
    }
}

TEST_F(RequestTest, CrashAndSpectatorViewsComeWhenTheirCommandsGrantThem) {
    const struct {
        bool mCrash, mGrant;
        int mState;
    } rows[] = {{true, true, FEManager::kStateCrash}, {true, false, 0}, {false, true, FEManager::kStateSpectator},
                {false, false, 0}};
    for (const auto& r : rows) {
        M().ChangeState(0);
        sGrant = r.mGrant;
        if (r.mCrash) M().OnCrashFlowRequest(0, false, 0);
        else M().OnSpectatorModeRequest(0, false, 0);
        EXPECT_EQ(M().GetCurrentState(), r.mState) << (r.mCrash ? "crash" : "spectator") << " granted " << r.mGrant;
    }
}

TEST_F(RequestTest, AGrantedPauseOfAKindWithNoFlowNeverLeavesTheGamePaused) {
    for (int kind : {1, 2, 8, 9, 11}) {
        const int fired = ESetShouldDeleteHuds::sFired;
        M().OnPauseRequest(kind, true, 0);
        EXPECT_EQ(M().GetActiveChild(), nullptr) << "kind " << kind;
        EXPECT_EQ(ESetShouldDeleteHuds::sFired, fired + 1) << "kind " << kind;
        EXPECT_EQ(Pauses(), 0) << "kind " << kind;
    }
    // The autosave's memory-card flow (the card is off here) ends as it starts.
    M().OnAutosave();
    EXPECT_EQ(M().GetCurrentState(), FEManager::kStateAutosave);
    EXPECT_EQ(M().GetActiveChild(), nullptr);
    EXPECT_EQ(Pauses(), 0);
}

} // namespace
