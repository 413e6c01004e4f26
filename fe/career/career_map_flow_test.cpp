// The career map flow over the sample disc's career map packages: the
// queued movies before anything, the tree and the map and the ways between
// them, the garage's customisation, a hub made current for the car choice
// or, lacking a car, the not-eligible notice, the saved race day's deletion
// through its dialogs, the race-day map's first visit; and the not-eligible
// notice's lines and panel size.
#include "data/dal_test_game.h"
#include "fe/career/career_map_test_support.h"
#include "fe/career/race_day_editor.h"
#include "fe/career/career_stats.h"
#include "fe/career/fe_stats_screen.h"
#include "fe/career/map_hub_objects.h"
#include "fe/garage/car_lot_flow.h"
#include "fe/garage/garage_car_screens.h"
#include "fe/garage/garage_flow_calls.h"
#include <memory>

#include <string>
#include <vector>

namespace {

using namespace CareerMapTest;

TEST_F(CareerMapFlowTest, TheCareerPlaysEveryQueuedMovieInTurnThenShowsTheTree) {
    // The movies are queued through the data layer before Start, because the flow has to find them
    // waiting when it opens.
    for (const char* movie : {"career_a", "career_b", "career_c"}) ASSERT_TRUE(DALCareer::QueueCareerMovie(movie));
    int queued = 0;
    ASSERT_TRUE(gTheDALManager.GetInt(DALCareer::kIsMovieToPlay, queued));
    ASSERT_EQ(queued, 1);
    Start(0);
    // One round per queued movie. MovieComplete ends the current one and Pump lets the flow react,
    // so the next round must find either the following movie or, after the third, a state other
    // than the movie's.
    for (int played = 1; played <= 3; ++played) {
        ASSERT_EQ(State(), Flow::kStateMovie) << played;
        const auto* movie = dynamic_cast<const FEMoviesStateManager*>(mFlow->GetActiveChild());
        ASSERT_NE(movie, nullptr) << played;
        // The name is taken before MovieComplete, while the movie's child manager is still the
        // active one; the comparison after the loop then checks the order as well as the names.
        sMovies.push_back(movie->GetMovieName());
        FEStateManager::MovieComplete();
        Pump();
    }
    EXPECT_EQ(sMovies, (std::vector<std::string>{"career_a", "career_b", "career_c"}));
    // Nothing unlocked and no hub key: the tree, not the map.
    EXPECT_EQ(State(), Flow::kStateTree);
    EXPECT_STREQ(mFlow->GetPackageName(), "FEHubTree.fng");
    ASSERT_NE(FEMapTreeMenu::sInstance, nullptr);
    EXPECT_EQ(FEMapTreeMenu::sInstance->GetTitleHash(), Flow::kTreeTitle);
    // Just one camera take although three movies ran before it: the tree's own. The movies add
    // none.
    EXPECT_EQ(sTakes, std::vector<std::string>{"FEICECAM_CAM2"});
}

TEST_F(CareerMapFlowTest, TheTreeOpensTheMapAndBackReturnsToTheTreeThenLeavesWithNought) {
    Start(0);
    ASSERT_EQ(State(), Flow::kStateTree);
    // The row's id goes straight to the flow, as if the tree had reported the choice; no pad input
    // on the tree is involved.
    mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
    Pump();
    EXPECT_EQ(State(), Flow::kStateMap);
    EXPECT_STREQ(mFlow->GetPackageName(), "FEHubMap.fng");
    EXPECT_NE(FEMapScreen::sInstance, nullptr);
    // Cleared so that the first sound recorded from here on belongs to the back press and not to
    // opening the map.
    sSounds.clear();
    mFlow->HandlePadBack();
    Pump();
    EXPECT_EQ(State(), Flow::kStateTree);
    EXPECT_STREQ(mFlow->GetPackageName(), "FEHubTree.fng");
    // Back on the tree the flow holds no hub key. Zero stands for no hub, the same condition under
    // which the first test gets the tree and not the map.
    EXPECT_EQ(mFlow->GetHubKey(), 0u);
    EXPECT_EQ(sSounds.front(), Flow::kSoundBack);
    // The second back is pressed on the tree, which has nothing above it in this flow, so the flow
    // itself ends and reports exit code 0 to its recorder.
    mFlow->HandlePadBack();
    Pump();
    EXPECT_TRUE(mRecorder->mDone);
    EXPECT_EQ(mRecorder->mExitCode, 0);
    // The takes mirror the path: CAM2 into the tree, CAM3 into the map, then the BCK takes in
    // reverse order as the map and the tree are left.
    EXPECT_EQ(sTakes, (std::vector<std::string>{"FEICECAM_CAM2", "FEICECAM_CAM3", "FEICECAM_CAM3BCK", "FEICECAM_CAM2BCK"}));
}

TEST_F(CareerMapFlowTest, TheTreesRecordsRowFollowsTheStatisticsAndOpensTheEventRecordsUntilBack) {
    Start(0);
    ASSERT_NE(FEMapTreeMenu::sInstance, nullptr);
    FEAnimMenuLevel* level = FEMapTreeMenu::sInstance->GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    std::vector<int> ids;
    FETreeDataNode* records = nullptr;
    // The walk ends at EndOfList, the list's own end marker, and not at a null pointer.
    for (FETreeDataNode* n = level->GetNodes().GetHead(); n != level->GetNodes().EndOfList(); n = n->GetNext()) {
        ids.push_back(n->mId);
        if (n->mId == Flow::kNodeRecords) records = n;
    }
    // Comparing the whole vector checks the order and the absence of extra rows too, so adding a
    // row to this tree means updating this list.
    EXPECT_EQ(ids, (std::vector<int>{Flow::kNodeMap, Flow::kNodeOverview, Flow::kNodeGarage, Flow::kNodeMarkers,
                                     Flow::kNodeStats, Flow::kNodeRecords, Flow::kNodeCodeEntry, Flow::kNodeMemcard}));
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->mLabelHash, Flow::kRecordsLabel);
    mFlow->HandleOptionSelected(Flow::kNodeRecords, FEStateManager::kGenericButton);
    Pump();
    EXPECT_EQ(State(), Flow::kStateTreeChild);
    ASSERT_NE(FECareerStatsStateManager::sInstance, nullptr);
    // The active child and the singleton must be the same object, which shows that the flow owns
    // the statistics manager as its child and did not merely cause one to exist.
    EXPECT_EQ(mFlow->GetActiveChild(), FECareerStatsStateManager::sInstance);
    EXPECT_NE(FEStatsScreen::sInstance, nullptr);
    // Back goes to the child and not to mFlow. Its ending is what must bring the parent back to
    // the tree, with the child's singleton cleared.
    FECareerStatsStateManager::sInstance->HandlePadBack();
    Pump();
    EXPECT_EQ(FECareerStatsStateManager::sInstance, nullptr);
    EXPECT_EQ(State(), Flow::kStateTree);
    EXPECT_STREQ(mFlow->GetPackageName(), "FEHubTree.fng");
    // Leaving a child of the tree must not end the career map flow as well.
    EXPECT_FALSE(mRecorder->mDone);
}

TEST_F(CareerMapFlowTest, TheCarLotRowOpensTheCarLotWhoseBoughtCarGoesToTheMapsCustomisation) {
    Start(0);
    // The id is given directly to the flow, so this does not depend on the row being listed; the
    // rows checked in the records test do not include it.
    mFlow->HandleOptionSelected(Flow::kNodeCarLot, FEStateManager::kGenericButton);
    Pump();
    EXPECT_EQ(State(), Flow::kStateTreeChild);
    ASSERT_NE(FECarLotStateManager::sInstance, nullptr);
    EXPECT_EQ(mFlow->GetActiveChild(), FECarLotStateManager::sInstance);
    EXPECT_NE(FECarLot::mInstance, nullptr);
    // The lot hands a bought car to the customisation this flow's table names.
    std::unique_ptr<FEStateManager> customize(FEGarageCreateCustomize(mFlow, 7, true, false));
    ASSERT_NE(customize, nullptr);
    EXPECT_STREQ(customize->GetFlowName(), "customize");
    // The recorded 0 says that customisation was not entered from the garage hub; the garage test
    // below gets 1 for the same hook.
    EXPECT_EQ(sCustomize, std::vector<int>{0});
    FECarLotStateManager::sInstance->HandlePadBack();
    Pump();
    EXPECT_EQ(FECarLotStateManager::sInstance, nullptr);
    EXPECT_EQ(State(), Flow::kStateTree);
    EXPECT_FALSE(mRecorder->mDone);
}

TEST_F(CareerMapFlowTest, TheGarageStartsCustomisationAndTheMapAlwaysComesBack) {
    // Serves a value the flow can read and write under this name; with no hub current the career
    // starts on the tree.
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalCurrentHub, 0));
    Start(0);
    mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
    Pump();
    // The arguments are the hub's flags, key and spot. The garage carries kPreviewOnly like a hub
    // shown in advance, yet kGarage makes accept open customisation.
    SelectOnMap(FEMapHub::kGarage | FEMapHub::kPreviewOnly | FEMapHub::kUnlocked, 0, 99);
    mFlow->HandlePadAccept();
    Pump();
    // One Pump takes the flow into customisation and back again, so the recorded argument is the
    // evidence that it was started.
    EXPECT_EQ(sCustomize, std::vector<int>{1}) << "customisation told it came from the garage hub";
    EXPECT_EQ(State(), Flow::kStateMap);
    EXPECT_STREQ(mFlow->GetPackageName(), "FEHubMap.fng") << "the map, never the tree";
    EXPECT_FALSE(mRecorder->mDone);
}

TEST_F(CareerMapFlowTest, AnEligibleHubBecomesCurrentAndTheCarChoiceLeavesWithOne) {
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalCurrentHub, 0));
    Start(0);
    mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
    Pump();
    SelectOnMap(FEMapHub::kUnlocked, 0x1234, 5);
    // Accept works from the flow's hub key as well as from the map's selection. No popup sets the
    // key here, so the test does it and must use the same key as in SelectOnMap.
    mFlow->SetHubKey(0x1234); // the popup's part
    // Drops the sounds of opening the map, so that the front entry is the one accept plays.
    sSounds.clear();
    mFlow->HandlePadAccept();
    Pump();
    int current = 0;
    gTheDALManager.GetInt(Flow::kDalCurrentHub, current);
    // The data layer stores plain ints while hub keys are unsigned, so the value is cast back
    // before comparing. It started as 0, so 0x1234 can only come from accept.
    EXPECT_EQ(u32(current), 0x1234u);
    EXPECT_EQ(sCarSelectModes, std::vector<int>{0}) << "the career's car choice";
    EXPECT_EQ(sCarSelectHubs, std::vector<u32>{0x1234u});
    EXPECT_EQ(sSounds.front(), Flow::kSoundAccept);
    EXPECT_TRUE(mRecorder->mDone);
    // Exit code 1 tells the flow's owner to go on to a race day, where backing out gives 0.
    EXPECT_EQ(mRecorder->mExitCode, 1) << "a race day is to begin";
}

TEST_F(CareerMapFlowTest, DeletingASavedRaceDayGoesThroughItsDialogsToTheSaveAndBackToTheMap) {
    // With the map marked as seen, Start(1) lands on the race-day map at once; with 0 the
    // first-visit notice would come up and the first accept would go to it.
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalRaceDayMapSeen, 1));
    Start(1);
    ASSERT_EQ(State(), Flow::kStateMap);
    EXPECT_STREQ(mFlow->GetPackageName(), "FERaceDayHubMap.fng");
    if (State() != Flow::kStateMap) return;
    // kCustom with kUnlocked and without kPreviewOnly is a slot holding a saved day. The editor
    // test below sets kPreviewOnly instead and gets the dialog for a new day.
    SelectOnMap(FEMapHub::kCustom | FEMapHub::kUnlocked, 0x777, 17);
    std::vector<int> states;
    // Records the state the flow has settled in after each act. States it merely passes through
    // during Pump, such as those of the save, do not appear in the list.
    auto step = [&](auto&& act) {
        act();
        Pump();
        states.push_back(State());
    };
    // The dialog on screen names its buttons.
    auto press = [&](int button) { mFlow->HandleButtonPressed(FEDialogScreen::GetButtonHash(button)); };
    step([&] { mFlow->HandlePadAccept(); }); // 29: race it or delete it
    step([&] { press(1); });                 // delete: 31 to confirm
    step([&] { press(0); });                 // 31's first button: back to 29
    step([&] { press(1); });                 // 31 again
    step([&] { press(1); });                 // deleted: 33
    step([&] { press(0); });                 // 33 closes: the save (23, 24), then the map
    // Confirming is backed out of once and then repeated, hence 29, 31 twice over. Only the second
    // confirmation leads on to 33, and closing that ends in 0, the map.
    EXPECT_EQ(states, (std::vector<int>{29, 31, 29, 31, 33, 0}));
    // A single entry also proves that the cancelled confirmation did not save anything.
    EXPECT_EQ(sMemcardEntries, std::vector<int>{18}) << "one save after the deletion";
}

TEST_F(CareerMapFlowTest, TheNewRaceDaysPlayersOpenTheEditorOnTheSelectedSlotAndItsEndRestartsTheMap) {
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalRaceDayMapSeen, 1));
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalCareerFileLoaded, 1));
    // The dialog's first button must give play mode 0 and its second play mode 1.
    const struct {
        int mButton, mPlayMode;
    } cases[] = {{0, 0}, {1, 1}};
    // The flow is started afresh for each button and left at the end of the round, so that nothing
    // of the first editor visit reaches the second.
    for (const auto& c : cases) {
        Start(1);
        ASSERT_EQ(State(), Flow::kStateMap);
        // The slot is the hub's spot less 16, as in FEMapScreen::GetCustomHubSlotId: 18 - 16 = 2,
        // which is what the editor must report below.
        SelectOnMap(FEMapHub::kCustom | FEMapHub::kPreviewOnly, 0x778, 18); // custom slot 2
        mFlow->HandlePadAccept();
        Pump();
        ASSERT_EQ(State(), Flow::kStateNewDayPlayersDialog);
        mFlow->HandleButtonPressed(FEDialogScreen::GetButtonHash(c.mButton));
        Pump();
        ASSERT_EQ(State(), Flow::kStateRaceDayEditor);
        // Fetched only after Pump has brought the editor up. The pointer is good until the next
        // Pump, which lets the editor go.
        FERaceDayManageStateManager* editor = FERaceDayManageStateManager::sInstance;
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetCurrentSlot(), 2);
        EXPECT_EQ(editor->GetPlayMode(), c.mPlayMode);
        EXPECT_EQ(editor->GetCurrentState(), FERaceDayManageStateManager::kStateSettings) << "the slot's settings at once";
        // Because the editor opens on the settings of the chosen slot, two backs are needed: one
        // to the slot choice, one to leave. Both are sent before Pump, while the pointer is still
        // valid.
        editor->HandlePadBack();
        editor->HandlePadBack(); // slot choice, then out with 1
        Pump();
        EXPECT_EQ(FERaceDayManageStateManager::sInstance, nullptr);
        // The editor's end does not finish the flow: the player returns to the race-day map, and
        // only the back press after this leaves it.
        EXPECT_EQ(State(), Flow::kStateMap) << "the map starts again";
        EXPECT_FALSE(mRecorder->mDone);
        mFlow->HandlePadBack();
        Pump();
    }
}

TEST_F(CareerMapFlowTest, RacingASavedRaceDaySetsItsSettingsAndGoesOnToTheCarChoice) {
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalRaceDayMapSeen, 1));
    Start(1);
    // The same saved slot as in the deletion test; there button 1 leads towards deleting it, here
    // button 0 races it.
    SelectOnMap(FEMapHub::kCustom | FEMapHub::kUnlocked, 0x777, 17);
    mFlow->HandlePadAccept();
    Pump();
    ASSERT_EQ(State(), Flow::kStateSavedDayDialog);
    mFlow->HandleButtonPressed(FEDialogScreen::GetButtonHash(0));
    Pump();
    // Mode 1 is the race day's car choice. A career hub accepted from the map gives mode 0
    // instead.
    EXPECT_EQ(sCarSelectModes, std::vector<int>{1}) << "the settings hand back 1: the race day's car choice";
    EXPECT_TRUE(mRecorder->mDone);
    EXPECT_EQ(mRecorder->mExitCode, 1);
}

TEST_F(CareerMapFlowTest, TheRaceDayMapsFirstVisitShowsItsNoticeOnceAndBackLeavesWithNought) {
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalRaceDayMapSeen, 0));
    Start(1);
    EXPECT_EQ(State(), Flow::kStateRaceDayFirstVisit);
    int seen = 0;
    // Read before the notice is accepted: the flag is written when the notice comes up, so a
    // player who leaves from it does not see it again.
    gTheDALManager.GetInt(Flow::kDalRaceDayMapSeen, seen);
    EXPECT_EQ(seen, 1);
    mFlow->HandlePadAccept();
    Pump();
    EXPECT_EQ(State(), Flow::kStateMap);
    // Back from the race-day map leaves the flow, not for the tree.
    mFlow->HandlePadBack();
    Pump();
    EXPECT_TRUE(mRecorder->mDone);
    EXPECT_EQ(mRecorder->mExitCode, 0);
    // One take in and one out. Moving from the notice to the map beneath it does not start another
    // camera take.
    EXPECT_EQ(sTakes, (std::vector<std::string>{"FEICECAM_CAM8", "FEICECAM_CAM8BCK"}));
}

TEST_F(CareerMapFlowTest, TheRaceDayMapsFirstVisitTellsThePackagesTheCameraIsDoneOnce) {
    const u32 cameraDone = FEHashUpper("ICE_CAMERA_DONE");
    const char* map = Flow::kRaceDayMapPackage;
    // Constructed before Start so that it also catches messages sent while the flow opens.
    PackageMessageLog log;
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalRaceDayMapSeen, 0));
    Start(1);
    ASSERT_EQ(State(), Flow::kStateRaceDayFirstVisit);
    mFlow->HandlePadAccept();
    Pump();
    ASSERT_EQ(State(), Flow::kStateMap);
    // The message is counted for this one package, so the same word sent to another package would
    // not satisfy the check.
    EXPECT_EQ(log.TimesSent(cameraDone, map), 1);
    // The map state again, back from a saved day's dialog: no second word.
    SelectOnMap(FEMapHub::kCustom | FEMapHub::kUnlocked, 0x777, 17);
    mFlow->HandlePadAccept();
    Pump();
    ASSERT_EQ(State(), Flow::kStateSavedDayDialog);
    mFlow->HandlePadBack();
    // Backing out of the dialog enters the map state a second time within the same visit, which is
    // the case the count below guards.
    Pump();
    ASSERT_EQ(State(), Flow::kStateMap);
    EXPECT_EQ(log.TimesSent(cameraDone, map), 1);
    // A later visit, the map seen: neither the notice nor the word.
    mFlow->HandlePadBack();
    Pump();
    ASSERT_TRUE(mRecorder->mDone);
    // The flag is not served again: the value 1 written by the first visit is still in the data
    // layer. The log keeps its count too, so a total of 1 means that this visit added nothing.
    Start(1);
    EXPECT_EQ(State(), Flow::kStateMap);
    EXPECT_EQ(log.TimesSent(cameraDone, map), 1);
}

TEST_F(CareerMapFlowTest, TheGarageShowsUnlockedWhereAHubShownInAdvanceShowsItsLock) {
    Start(0);
    mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
    Pump();
    ASSERT_EQ(State(), Flow::kStateMap);
    using H = FEMapHub;
    // The two cases differ only in kGarage. Both are unlocked and preview-only, so the test pins
    // down that the garage flag alone decides between the open and the locked look.
    struct Case {
        const char* what;
        u32 flags;
        const char* shown;       // the dot's look on the map
        const char* highlighted; // and while highlighted
    } cases[] = {
        {"the garage", H::kGarage | H::kPreviewOnly | H::kUnlocked, "UNLOCK", "UNLOCK_SEL"},
        {"a hub shown in advance", H::kPreviewOnly | H::kUnlocked, "LOCK", "LOCK_SEL"},
    };
    // The package's spot 99 stands for each.
    const FEObject* dot = FE::Object::FindObject(Flow::kMapPackage, FEHashUpper("HUB_99"));
    ASSERT_NE(dot, nullptr);
    for (const Case& c : cases) {
        // The hub is made directly, outside the flow's tiers, and its spot 99 ties it to the
        // HUB_99 object found above.
        FEMapHub* hub = FEMapHub::Create(Flow::kMapPackage, c.flags, FEMapHubData("hub", 99, 0, 0));
        ASSERT_NE(hub, nullptr);
        // The resting look is checked first, since Highlight replaces the script on the same
        // object with the _SEL one.
        FEMapHubs::SetUnlockState(*hub);
        EXPECT_TRUE(FE::Object::IsScriptSet(dot, FEHashUpper(c.shown))) << c.what;
        FEMapHubs::Highlight(*hub);
        EXPECT_TRUE(FE::Object::IsScriptSet(dot, FEHashUpper(c.highlighted))) << c.what;
        // The test made this hub, so the test must free it; the next round makes another for the
        // same dot.
        FEMapHub::Kill(hub);
    }
}

// A career with one hub, 0x600, racing grip, drift and drag; the player has a grip car only.
class CareerMapEligibilityTest : public CareerMapFlowTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, and the car check is replaced after it, so that this
        // fixture's answer is the one in force.
        CareerMapFlowTest::SetUp();
        // The values are race modes as used by kModeLabels: 0 grip, 1 drift, 2 drag. The fourth
        // entry repeats grip, so speed, mode 3, does not occur at this hub.
        mGame.mGame.AddHub(kHub).mEventModes = {0, 1, 2, 0};
        // Answers yes for mode 0 alone, whatever the hub, which leaves drift and drag without a
        // car.
        gDALVehicleCalls.mHubHasCars = [](u32, int mode) { return mode == 0; };
    }
    void TearDown() override {
        // Restores the global table before the base fixture is torn down; otherwise later tests
        // would inherit the grip-only answer.
        gDALVehicleCalls = mVehicles;
        CareerMapFlowTest::TearDown();
    }
    static constexpr u32 kHub = 0x600;
    ScopedGame mGame;
    // Copied when the fixture is constructed, before SetUp changes the table, so it holds the
    // calls as they were.
    DALVehicleCalls mVehicles = gDALVehicleCalls;
};

TEST_F(CareerMapEligibilityTest, AcceptOnAHubMissingACarShowsTheMissingModesInsteadOfTheCarChoice) {
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalCurrentHub, 0));
    Start(0);
    mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
    Pump();
    SelectOnMap(FEMapHub::kUnlocked, kHub, 5);
    // The key must name the hub added in SetUp, since its event modes decide which cars are looked
    // for.
    mFlow->SetHubKey(kHub); // the popup's part
    mFlow->HandlePadAccept();
    Pump();
    ASSERT_EQ(State(), Flow::kStateNotEligible);
    EXPECT_STREQ(mFlow->GetPackageName(), Flow::kNotEligiblePackage);
    ASSERT_NE(FEHubNotEligible::sInstance, nullptr);
    // Gives 0 when the string object does not exist, which differs from the 0xFFFFFFFF expected of
    // an unused line, so a missing object cannot pass as an empty one.
    auto label = [](const char* line) {
        const FEString* s = FE::String::FindString(Flow::kNotEligiblePackage, FEHashUpper(line));
        return s ? s->mLabelHash : 0u;
    };
    // Lines are numbered by missing mode and not by mode: grip has its car, so drift (1) takes the
    // first line and drag (2) the second.
    EXPECT_EQ(label("MODE_1_DATA"), FEHubNotEligible::kModeLabels[1]) << "drift";
    EXPECT_EQ(label("MODE_2_DATA"), FEHubNotEligible::kModeLabels[2]) << "drag";
    EXPECT_EQ(label("MODE_3_DATA"), 0xFFFFFFFFu) << "grip has its car, speed is not raced";
    EXPECT_TRUE(sCarSelectModes.empty());
    int current = 0;
    gTheDALManager.GetInt(Flow::kDalCurrentHub, current);
    // The value served at the start is unchanged, so turning the player away leaves no trace in
    // the career.
    EXPECT_EQ(current, 0) << "the hub is not made current";
    // Accept on the notice only closes it. The flow goes back to the map and stays open.
    mFlow->HandlePadAccept();
    Pump();
    EXPECT_EQ(State(), Flow::kStateMap);
    EXPECT_FALSE(mRecorder->mDone);
}

// The sample career's first tier with a hub at spot 01 and its key hub at
// spot 07, which the sample map package has no objects for.
class CareerMapMissingHubTest : public CareerMapFlowTest {
protected:
    void SetUp() override {
        CareerMapFlowTest::SetUp();
        // Hubs look up their real objects in the package here, which is what lets a hub come out
        // without any; TearDown puts the default calls back.
        gFEMapHubCalls.mFindHubObject = &FEMapHubs::FindHubObject;
        FakeGame& g = mGame.mGame;
        g.AddHub(0xD1).mLocation = 1;
        g.AddHub(kKeyHub).mLocation = 7;
        // Both hubs belong to the tier and are unlocked, so the missing objects are the only thing
        // that can make one unselectable.
        for (FakeHub& h : g.mHubs) {
            h.mTierKey = kTier;
            h.mUnlocked = true;
        }
        // These are positions in mHubs, in the order of the AddHub calls: 0 is the hub at spot 01,
        // 1 the key hub at spot 07.
        g.mTierHubs[kTier] = {0, 1};
        g.mTierInfo[kTier] = {};
    }
    void TearDown() override {
        // A default-constructed table drops the lookup set in SetUp, so that it does not reach
        // other tests.
        gFEMapHubCalls = FEMapHubCalls{};
        CareerMapFlowTest::TearDown();
    }
    static constexpr u32 kTier = 0x446F3129, kKeyHub = 0x055DB9CA;
    ScopedGame mGame;
};

TEST_F(CareerMapMissingHubTest, AHubThePackageLacksIsNeverSelected) {
    struct Case {
        const char* what;
        // An index into mHubs, so 1 means the key hub that lacks its objects.
        int current; // the career's current hub, -1 none
    } cases[] = {
        {"the tier's key hub lacks its objects", -1},
        {"the current hub lacks its objects", 1},
    };
    for (const Case& c : cases) {
        mGame.mGame.mCurrent = c.current;
        Start(0);
        ASSERT_EQ(State(), Flow::kStateTree) << c.what;
        mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
        Pump();
        ASSERT_EQ(State(), Flow::kStateMap) << c.what;
        FEMapScreen* screen = FEMapScreen::sInstance;
        ASSERT_NE(screen, nullptr);
        // The hub is still part of its tier and can be found by key; what it must not be is
        // selectable.
        FEMapHub* missing = screen->GetSelection().FindHub(kKeyHub);
        ASSERT_NE(missing, nullptr) << c.what;
        EXPECT_FALSE(missing->IsHubSelectable()) << c.what;
        // Something must be selected even so. The hub at spot 01 is the only other one in the
        // tier, so it is the one expected to stand in.
        ASSERT_NE(screen->SelectedHub(), nullptr) << c.what;
        EXPECT_TRUE(screen->SelectedHub()->IsHubSelectable()) << c.what;
        // Two backs, from the map to the tree and from the tree out, so that the next case can
        // start a new flow.
        mFlow->HandlePadBack();
        Pump();
        mFlow->HandlePadBack();
        Pump();
        ASSERT_TRUE(mRecorder->mDone) << c.what;
    }
}

// The sample career's hubs at their spots on the sample map: the sample hub
// (01) and the challenge (02) of the third tier, the fifth tier's race day
// (04).
class CareerMapSampleHubsTest : public CareerMapFlowTest {
protected:
    void SetUp() override {
        CareerMapFlowTest::SetUp();
        gFEMapHubCalls.mFindHubObject = &FEMapHubs::FindHubObject;
        FakeGame& g = mGame.mGame;
        const struct {
            u32 key, tier;
            int location;
        } hubs[] = {{kSampleHub, kThirdTier, 1}, {kChallenge, kThirdTier, 2}, {kSecondHub, kFifthTier, 4}};
        // Adding the hubs in table order fixes their indices: 0 the sample hub, 1 the challenge, 2
        // the second hub. The tier lists below and the stick test's mHubs[1] rely on that.
        for (const auto& h : hubs) {
            FakeHub& hub = g.AddHub(h.key);
            hub.mLocation = h.location;
            hub.mTierKey = h.tier;
            hub.mUnlocked = true;
        }
        g.mTierHubs[kThirdTier] = {0, 1};
        g.mTierHubs[kFifthTier] = {2};
        g.mTierInfo[kThirdTier] = {};
        g.mTierInfo[kFifthTier] = {};
    }
    void TearDown() override {
        gFEMapHubCalls = FEMapHubCalls{};
        CareerMapFlowTest::TearDown();
    }
    static constexpr u32 kThirdTier = 0xDE21C019, kFifthTier = 0xF4BBD847;
    static constexpr u32 kSampleHub = 0x1F9525AD, kChallenge = 0x055DB9CA, kSecondHub = 0x25ACC392;
    ScopedGame mGame;
};

// A new career's map selects the challenge, its first race day: the stick
// must reach the fifth tier's race day from there as from the sample hub.
TEST_F(CareerMapSampleHubsTest, TheStickStepsAlongTheRowOfHubsAndOverALockedChallenge) {
    struct Case {
        const char* what;
        bool challengeOpen;
        u32 from;
        // 1.0 is a push to the right and -1.0 one to the left; the vertical part is zero
        // throughout.
        float push; // along x
        u32 to;     // 0: no move
    } cases[] = {
        {"the sample hub right to the challenge", true, kSampleHub, 1.0f, kChallenge},
        {"the challenge right to the fifth tier's race day", true, kChallenge, 1.0f, kSecondHub},
        {"the fifth tier's race day left to the challenge", true, kSecondHub, -1.0f, kChallenge},
        {"the challenge left to the sample hub", true, kChallenge, -1.0f, kSampleHub},
        {"the sample hub right over the locked challenge", false, kSampleHub, 1.0f, kSecondHub},
        {"nothing right of the fifth tier's race day", true, kSecondHub, 1.0f, 0},
    };
    for (const Case& c : cases) {
        // Set before Start, because the map's hubs take their locked or unlocked state from the
        // career when they are built. Index 1 is the challenge.
        mGame.mGame.mHubs[1].mUnlocked = c.challengeOpen;
        Start(0);
        mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
        Pump();
        ASSERT_EQ(State(), Flow::kStateMap) << c.what;
        FEMapScreen* screen = FEMapScreen::sInstance;
        ASSERT_NE(screen, nullptr);
        FEMapHub* from = screen->GetSelection().FindHub(c.from);
        ASSERT_NE(from, nullptr) << c.what;
        ASSERT_TRUE(from->IsHubSelectable()) << c.what;
        // Changes the selection alone and does not mark the time, so the case can begin from any
        // hub without the stick having to get there.
        screen->GetSelection().Select(from);
        // Opening the map marks the selection time, and a push within the repeat time is refused.
        // One second of ticks takes the clock past it.
        sNow += kFlowTicksPerSecond; // past the stick's repeat time
        EXPECT_EQ(screen->SelectHubGivenDirection(bVector2(c.push, 0.0f)), c.to != 0) << c.what;
        ASSERT_NE(screen->SelectedHub(), nullptr) << c.what;
        // When no move is expected the starting hub must still be selected, so a refused push may
        // not clear the selection.
        EXPECT_EQ(screen->SelectedHub()->mData.mKey, c.to != 0 ? c.to : c.from) << c.what;
        mFlow->HandlePadBack();
        Pump();
        mFlow->HandlePadBack();
        Pump();
        ASSERT_TRUE(mRecorder->mDone) << c.what;
    }
}

} // namespace

namespace {

TEST_F(CareerMapFlowTest, TheNotEligibleNoticeSizesItsPanelForTwoToFourLines) {
    // Init can count lines only with the notice's font at hand; without one it would send SET_2
    // for every text and the longer cases would fail.
    LoadNoticeFont();
    Start(0);
    // Pushed under another state's number so that the flow does not call Init itself and queue a
    // size before the cases run.
    mFlow->Push(Flow::kNotEligiblePackage, Flow::kStateOverview);
    Pump();
    FEHubNotEligible* notice = FEHubNotEligible::sInstance;
    ASSERT_NE(notice, nullptr);
    FEObject* text = FE::Object::FindObject(Flow::kNotEligiblePackage, FEHubNotEligible::kNoticeText);
    ASSERT_NE(text, nullptr);
    // The text and the size expected for it. GRIP measures 1 line and is raised to 2, while the
    // six-line text is cut to 4.
    struct Case {
        const char16_t* text; // "^" breaks a line
        int set;
    } cases[] = {
        {u"GRIP", 2}, // one line still gets the two-line panel
        {u"GRIP^DRIFT", 2},
        {u"GRIP^DRIFT^DRAG", 3},
        {u"GRIP^DRIFT^DRAG^SPEED", 4},
        {u"A^B^C^D^E^F", 4}, // more than the package sizes for: its largest
    };
    for (const Case& c : cases) {
        FE::String::SetString(text, c.text);
        // Empties the queue between cases; a SET_ message left from the last one would be counted
        // with the new one.
        cFEng::Get().GetEngine()->mMessageQueue.Purge();
        // The flags do not matter for the size, which comes from the text set above; the same call
        // serves every case.
        notice->Init(true, false, false, false);
        // Goes past both ends of the range 2 to 4, so that a size sent in addition to the right
        // one, or one left unclamped, is caught.
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(IsQueued(FEHashUpper(("SET_" + std::to_string(n)).c_str())), n == c.set)
                << "SET_" << n << " for " << c.set << " lines";
    }
}

TEST_F(CareerMapFlowTest, TheNotEligibleNoticeListsTheMissingModesInOrderAndMarksTheOthers) {
    Start(0);
    // Pushed outside the notice's own state, so only the test fills it.
    mFlow->Push(Flow::kNotEligiblePackage, Flow::kStateOverview);
    Pump();
    FEHubNotEligible* notice = FEHubNotEligible::sInstance;
    ASSERT_NE(notice, nullptr);
    // Drift and speed missing: they take the first two lines, in mode order.
    notice->Init(false, true, false, true);
    const char* package = Flow::kNotEligiblePackage;
    auto label = [&](const char* line) {
        const FEString* s = FE::String::FindString(package, FEHashUpper(line));
        return s ? s->mLabelHash : 0u;
    };
    EXPECT_EQ(label("MODE_1_DATA"), FEHubNotEligible::kModeLabels[1]);
    EXPECT_EQ(label("MODE_2_DATA"), FEHubNotEligible::kModeLabels[3]);
    EXPECT_EQ(label("MODE_3_DATA"), 0xFFFFFFFFu) << "no third line";
    for (int m = 0; m < 4; ++m) {
        const FEObject* icon = FE::Object::FindObject(package, FEHashUpper(FEHubNotEligible::kModeIcons[m]));
        ASSERT_NE(icon, nullptr);
        // Tests both directions: the icons of modes 0 and 2 must have the look, and those of the
        // missing modes 1 and 3 must not.
        EXPECT_EQ(FE::Object::IsScriptSet(icon, FEHashUpper("ELIGIBLE")), m == 0 || m == 2) << m;
    }
}

} // namespace
