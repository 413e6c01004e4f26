// The split-screen race day: the arrival questions by profile, the refused
// events, the no-car bonus once an event and match, the match result at
// once when nothing is left for both, its draw and winner texts and its two
// ways out, and the repairs it never forces.
#include "fe/career/hub_flow_test_support.h"

#include "fe/career/ss_hub_flow.h"

namespace {

using SS = FESSHubStateManager;

// Lives outside the fixture and outlasts a test, so SetUp clears it; within one test it keeps
// growing across Reset, which lets a test count the bonuses of several hubs.
std::vector<std::pair<int, u32>> sBonuses; // player, points

class SSHubTest : public HubFlowTest {
protected:
    // The hub values must be in place before a hub is made, because SSHub expects
    // CreateHubStateManager to hand back the split-screen flow.
    void SetUp() override {
        HubFlowTest::SetUp();
        Set(DALHub::kIsCareerHub, 0);
        Set(DALHub::kIsSplitScreenHub, 1);
        Set(DALHub::kNumPlayers, 2);
        // The options and the memory card's profile answered from the test's table too.
        for (int block : {5, 19}) gTheDALManager.RegisterInterface(block, &kHubTestSource);
        sBonuses.clear();
        // The hook records the bonus and leaves the score table alone, so scores a test sets there
        // stay as they were.
        gFEHubCalls.mAppendScore = [](int player, u32 points) { sBonuses.push_back({player, points}); };
    }
    void TearDown() override {
        // The test's source is unhooked from both blocks before the base class takes down the
        // rest.
        for (int block : {5, 19}) gTheDALManager.RegisterInterface(block, nullptr);
        HubFlowTest::TearDown();
    }
    FE::Career::FECareer& Career() { return *FE::Career::FECareer::sInstance; }
    // The split-screen flow as the root makes it, up to its menu (or its result dialog).
    SS* SSHub(bool fromMap, FEStateManager* parent = nullptr) {
        // True stands for arriving from the map, which begins a new match; false stands for coming
        // back from a race, which keeps the played and no-car marks.
        Career().mHubEntered = fromMap;
        FEStateManager* owner = parent ? parent : FEManager::mInstance;
        FEStateManager* flow = FEHubStateManager::CreateHubStateManager(owner, 0);
        // Null when the factory makes another kind of flow, which the ASSERT_NE checks in the
        // tests catch.
        mSS = dynamic_cast<SS*>(flow);
        // Under a given parent the flow's exit code reaches that parent, where a test can read it;
        // otherwise the flow hangs directly from the manager.
        if (parent) parent->PushChildManager(flow, 0);
        else FEManager::mInstance->PushChildManager(flow, FEManager::kStateHub);
        Pump(10, 1.0f);
        return mSS;
    }
    // Takes the button's index, not its hash. The first pumps let a pending dialog come up before
    // the press, the last ones let the flow move on from it.
    void Press(int button) {
        Pump(2);
        mSS->HandleButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump(2);
    }
    // Highlights the events option before selecting it, as a player's pad would.
    void ToEventList() {
        mSS->HandleOptionHighlighted(FEHubStateManager::kOptionEvents);
        mSS->HandleOptionSelected(FEHubStateManager::kOptionEvents, FEStateManager::kGenericButton);
    }
    // Damage level 3 is the one these tests use for a wreck.
    static void Wreck(u32 car) { Set(DALCareer::kCarDamageLevel, 3, int(car)); }
    SS* mSS = nullptr;
};

// The second player's cars are found 0x10 above the first player's.
constexpr u32 kGrip1 = kCarGrip + 0x10, kDrag1 = kCarDrag + 0x10;

// Each round notes which dialog is up and whose pad controls it, then answers with the second
// button. With a profile loaded the first player is skipped; without one, both are asked about
// aids before either is asked about the transmission.
TEST_F(SSHubTest, ArrivingFromTheMapAsksAidsAndTransmissionOnlyOfThePlayersWithoutAProfileTheFirstFirst) {
    const struct {
        int mProfileLoaded;
        std::vector<std::pair<int, int>> mAsked; // dialog state, the player it is for
    } cases[] = {
        {1, {{SS::kStateAidsDialog, 1}, {SS::kStateTransmissionDialog, 1}}},
        {0, {{SS::kStateAidsDialog, 0}, {SS::kStateAidsDialog, 1}, {SS::kStateTransmissionDialog, 0}, {SS::kStateTransmissionDialog, 1}}},
    };
    for (const auto& c : cases) {
        Set(19001, c.mProfileLoaded);
        // The -1 marks an answer never given, so a player who was not asked can be told from one
        // who was.
        for (int p = 0; p < 2; ++p) Set(DALIds::kAssistLevel, -1, p);
        ASSERT_NE(SSHub(true), nullptr); // the menu's first highlight, on the events, starts the questions
        std::vector<std::pair<int, int>> asked;
        // At most four questions are due; the limit of eight ends the loop even if the menu is
        // never reached, and the checks below then fail.
        for (int i = 0; i < 8 && mSS->GetCurrentState() != FEHubStateManager::kStateMainMenu; ++i) {
            Pump(2);
            asked.push_back({mSS->GetCurrentState(), FEManager::mInstance->GetControllingPlayer()});
            Press(1);
        }
        EXPECT_EQ(asked, c.mAsked) << c.mProfileLoaded;
        EXPECT_EQ(mSS->GetCurrentState(), FEHubStateManager::kStateMainMenu);
        EXPECT_EQ(FEManager::mInstance->GetControllingPlayer(), 0) << "the first player drives the menu again";
        // A loaded profile means no question for the first player, so the -1 set above must
        // survive.
        EXPECT_EQ(Data(DALIds::kAssistLevel, 0), c.mProfileLoaded ? -1 : 1) << "the second button's aids";
        EXPECT_EQ(Data(DALIds::kAssistLevel, 1), 1);
        EXPECT_EQ(Data(5107, 1), 1) << "the second button's transmission";
        Reset();
    }
}

// Each case goes to the event list and picks event 0. A refusal must raise its own text, launch
// nothing and return to the list; the last case shows that one repair marker makes a wreck count
// as usable.
TEST_F(SSHubTest, AnEventPlayedInTheMatchOrWithoutAUsableCarIsRefusedWithItsText) {
    const struct {
        const char* mName;
        bool mPlayed;
        std::vector<u32> mWrecked;
        int mMarkers0;
        u32 mRefusal; // 0: launched
    } cases[] = {
        {"played in this match", true, {}, 0, SS::kTextPlayed},
        {"the first player's car wrecked", false, {kCarGrip}, 0, SS::kTextNoCar[0]},
        {"the second player's car wrecked", false, {kGrip1}, 0, SS::kTextNoCar[1]},
        {"both wrecked", false, {kCarGrip, kGrip1}, 0, SS::kTextNeither},
        {"a wreck with a repair marker can race", false, {kCarGrip}, 1, 0},
    };
    for (const auto& c : cases) {
        // Wrecks from the case before would still be in the table, so both cars are restored
        // before this case's own are set.
        sHubData.erase({DALCareer::kCarDamageLevel, int(kCarGrip)});
        sHubData.erase({DALCareer::kCarDamageLevel, int(kGrip1)});
        for (u32 car : c.mWrecked) Wreck(car);
        Set(DALCareer::kRepairMarkers, c.mMarkers0, 0);
        Set(DALCareer::kRepairMarkers, 0, 1);
        // Drops the played mark of the first case, which would otherwise refuse event 0 in the
        // later ones.
        Career().ClearSSHubSettings();
        if (c.mPlayed) Career().SetSSEventsPlayed(0);
        // Entered as from a race, since arriving from the map would clear the played mark just
        // set.
        ASSERT_NE(SSHub(false), nullptr) << c.mName;
        ToEventList();
        ASSERT_EQ(mSS->GetCurrentState(), FEHubStateManager::kStateEventList) << c.mName;
        // Emptied just before the selection, so that what is heard afterwards comes from this pick
        // alone.
        sHeard.mEventChanged.clear();
        mSS->HandleOptionSelected(0, FEStateManager::kGenericButton);
        Pump(4);
        EXPECT_EQ(mSS->GetRefusalText(), c.mRefusal) << c.mName;
        if (c.mRefusal != 0) {
            EXPECT_EQ(mSS->GetCurrentState(), SS::kStateRefused) << c.mName;
            Press(0);
            EXPECT_EQ(mSS->GetCurrentState(), FEHubStateManager::kStateEventList) << c.mName << ": the list as it was";
        }
        EXPECT_EQ(sHeard.mEventChanged, c.mRefusal ? std::vector<unsigned>{} : std::vector<unsigned>{0}) << c.mName;
        Reset();
    }
}

// Three entries with the same wreck: the first pays the first player 1,000 points, the return from
// a race pays nothing more, and a new match pays again.
TEST_F(SSHubTest, AWreckWithoutAMarkerGivesTheOtherPlayerAThousandPointsOnceAnEventAndMatch) {
    Wreck(kDrag1); // the second player's car of event 1
    // With a marker the wreck could be mended and no bonus would be due.
    Set(DALCareer::kRepairMarkers, 0, 1);
    const std::vector<std::pair<int, u32>> once = {{0, SS::kNoCarsBonusPoints}};
    SSHub(true);
    EXPECT_EQ(sBonuses, once);
    Reset();
    SSHub(false); // back from a race of the same match
    EXPECT_EQ(sBonuses, once) << "once a match";
    Reset();
    SSHub(true); // a new match
    // The list still holds the first match's bonus, so two equal entries mean one for each match.
    EXPECT_EQ(sBonuses, (std::vector<std::pair<int, u32>>{once[0], once[0]}));
    // Arriving from the map raises the aids and transmission questions, which have to be answered
    // before the menu can be used.
    for (int i = 0; i < 8 && mSS->GetCurrentState() != FEHubStateManager::kStateMainMenu; ++i) Press(0);
    ToEventList();
    mSS->HandleOptionSelected(1, FEStateManager::kGenericButton);
    EXPECT_EQ(mSS->GetRefusalText(), SS::kTextNoCar[1]) << "refused with that player's text";
}

// Every way to a common event is closed beforehand, so the flow goes to the result without showing
// its menu. The parent then receives quit for the first button and play again for the second.
TEST_F(SSHubTest, WithNothingLeftForBothTheResultShowsAtOnceAndItsSecondButtonStartsANewMatch) {
    // The winner's text takes the player's number counted from one: 4000 against 1000 gives PLAYER
    // 1 WINS.
    LoadTexts("0xEA518AF7 = A DRAW\n0xC05D9EA8 = PLAYER {0:d} WINS\n");
    const struct {
        int mScore0, mScore1;
        const char* mText;
        int mButton, mExit;
    } cases[] = {
        {3000, 3000, "A DRAW", 0, FEHubStateManager::kExitQuit},
        {4000, 1000, "PLAYER 1 WINS", 1, SS::kExitPlayAgain},
        {1000, 2500, "PLAYER 2 WINS", 0, FEHubStateManager::kExitQuit},
    };
    for (const auto& c : cases) {
        // The scores alone choose the text; 3000 on both sides is a draw.
        Set(DALHub::kScore, c.mScore0);
        Set(DALHub::kScore, c.mScore1, 1);
        // Events 0 and 1 played; event 2, a drag race, only the first player could race.
        Career().ClearSSHubSettings();
        Career().SetSSEventsPlayed(0);
        Career().SetSSEventsPlayed(1);
        Set(kEventModeId, 3, 0x702);
        Wreck(kDrag1);
        auto* parent = new HubTestParent(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(parent, FEManager::kStateHub);
        ASSERT_NE(SSHub(false, parent), nullptr);
        EXPECT_EQ(mSS->GetCurrentState(), SS::kStateResult) << c.mText << ": as soon as the hub screen is built";
        EXPECT_EQ(mSS->GetResultText(), c.mText);
        Press(c.mButton);
        // Extra frames for the exit code to travel from the dialog up to the parent.
        Pump(6);
        EXPECT_EQ(parent->mCodes, std::vector<int>{c.mExit}) << c.mText;
        Reset();
        if (c.mExit != SS::kExitPlayAgain) continue;
        // The root starts the hub again as entered from the map: a new match.
        sHubData.erase({DALCareer::kCarDamageLevel, int(kDrag1)});
        // The second player's car is whole again by now, so a no-car mark on event 2 could only be
        // left over from the old match.
        SSHub(true);
        EXPECT_FALSE(Career().GetSSEventsPlayed(0)) << "played events cleared";
        EXPECT_FALSE(Career().GetSSEventsNoCars(2, 1)) << "no-car marks cleared";
        EXPECT_EQ(mSS->GetCurrentState(), SS::kStateAidsDialog) << "the players are asked again";
        Reset();
    }
}

// The first player has damage but no marker, the second has both, so the launch of event 2 must
// pass through one repair turn, the second player's.
TEST_F(SSHubTest, LeavingNeverShowsTheRepairAndOnlyAPlayerWithAMarkerGetsARepairTurn) {
    Set(DALCareer::kCurrentCarDamageLevel, 2, 0);
    Set(DALCareer::kRepairMarkers, 0, 0);
    Set(DALCareer::kCurrentCarDamageLevel, 1, 1);
    Set(DALCareer::kRepairMarkers, 1, 1);
    SSHub(false);
    ToEventList();
    mSS->HandleOptionSelected(2, FEStateManager::kGenericButton);
    // The lambda lets the wait stand inside the assertion: it pumps one frame at a time, up to 20,
    // and stops as soon as the repair screen exists.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 20 && FeForcedCarRepairScreen::mInstance == nullptr; ++i) Pump(1);
        return FeForcedCarRepairScreen::mInstance != nullptr;
    }());
    EXPECT_EQ(mSS->GetRepairPlayer(), 1) << "the first player has no marker: no repair screen for them";
    EXPECT_EQ(FEManager::mInstance->GetControllingPlayer(), 1);
    // Emptied while the repair screen is still up, so the event heard next proves that the launch
    // comes after the turn.
    sHeard.mEventChanged.clear();
    mSS->HandlePadBack(); // the second player's turn ends
    Pump(4);
    EXPECT_EQ(sHeard.mEventChanged, std::vector<unsigned>{2}) << "then the launch";
    Reset();
    // Leaving with a wrecked car: straight out.
    Set(DALCareer::kCurrentCarDamageLevel, 3, 0);
    auto* parent = new HubTestParent(FEManager::mInstance);
    FEManager::mInstance->PushChildManager(parent, FEManager::kStateHub);
    SSHub(false, parent);
    // The quit code must arrive although the first player's car is at level 3 and has no marker.
    mSS->QuitHub();
    Pump(6);
    EXPECT_EQ(parent->mCodes, std::vector<int>{FEHubStateManager::kExitQuit});
}

} // namespace
