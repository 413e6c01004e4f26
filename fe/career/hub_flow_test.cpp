// The race day's flows over the sample disc's hub packages and a data layer the test fills
// per id and index: the hub root's autosave at entry and its answers to the
// hub flow's exit codes, the backdrop's picture sets, the post-race
// sequence, the hub menu, the event launch with its damage checks and
// gameplay's answer, the debounced car choice, the score bar's crowns and
// the track icon's single load in flight.
#include "fe/career/hub_flow_test_support.h"

namespace {

// ---- The hub root ----------------------------------------------------------------

TEST_F(HubFlowTest, TheRootAutosavesOnEntryUnlessACareerHubHasMarkersToChoose) {
    // mWon and mDominated are the marker counts put in baskets 1 and 2. The career cases with a
    // filled basket expect no save at entry, while the custom hub saves although both of its
    // baskets are filled.
    struct Case {
        const char* mName;
        bool mFromMap, mCareer;
        int mWon, mDominated;
        std::vector<int> mSaves;
        bool mDamageBack;
        std::vector<int> mMusic; // the hub's, then the celebration's under way
    } cases[] = {
        {"from the map", true, true, 0, 0, {1}, false, {8}},
        {"back from a race without markers", false, true, 0, 0, {1}, true, {8}},
        {"back with won markers", false, true, 1, 0, {}, true, {8, 3}},
        {"back with dominated markers", false, true, 0, 2, {}, true, {8, 4}},
        {"a custom hub with markers saves", false, false, 1, 1, {1}, true, {8, 3}},
    };
    for (const Case& c : cases) {
        sHeard = Heard{};
        // The flag decides whether the visit counts as coming from the map or back from a race. It
        // is set before the root is built, so the root sees this case's value from its first step.
        FE::Career::FECareer::sInstance->mHubEntered = c.mFromMap;
        Set(DALHub::kIsCareerHub, c.mCareer);
        Set(DALHub::kIsCustomHub, !c.mCareer);
        Set(DALRewards::kNumRewardsForLaterSelection, c.mWon, 1);
        Set(DALRewards::kNumRewardsForLaterSelection, c.mDominated, 2);
        sHubData.erase({DALCareer::kCurrentCarFloatDamage, 0});
        // Each case starts from a damage of 0, so the 1.5 checked below must have been written
        // during this case's own run.
        gTheDALManager.ServeFloat(DALCareer::kCurrentCarFloatDamage, 0.0f);
        auto* root = new FEHubRootStateManager(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(root, FEManager::kStateHub);
        Pump(20); // the sequence settles
        // The whole music list is compared, so order counts. With both baskets filled the won
        // celebration comes first: the custom hub has played 8 and then 3 by now, and 4 is not
        // expected within these frames.
        EXPECT_EQ(sHeard.mWayscore, c.mMusic) << c.mName;
        EXPECT_EQ(sHeard.mMemcardEntries, c.mSaves) << c.mName;
        EXPECT_NE(FEHubStateManager::mInstance, nullptr) << c.mName << ": the hub flow runs";
        EXPECT_EQ(root->GetCurrentState(), FEHubRootStateManager::kStateHubFlow) << c.mName;
        float damage = 0.0f;
        gTheDALManager.GetFloat(DALCareer::kCurrentCarFloatDamage, damage);
        EXPECT_EQ(damage, c.mDamageBack ? 1.5f : 0.0f) << c.mName << ": the race's damage back in the career";
        gTheDALManager.UnserveAll();
        Reset();
    }
}

TEST_F(HubFlowTest, TheRootActsOnTheHubFlowsExitCodes) {
    // Codes 1 to 4 and 6 are the flow's named exit codes; 5 and 8 have no name in its enum and are
    // passed as plain numbers. mCalls and mSaves are separate lists, so a case fixes the order of
    // the calls among themselves, not where the save falls between them.
    struct Case {
        const char* mName;
        bool mCareer;
        int mCode;
        std::vector<std::string> mCalls;
        std::vector<int> mSaves;
        int mHubEntryMode; // the hub flow pushed after, -1 none
        int mRootExit;     // -2: the root still runs
    } cases[] = {
        {"a career hub's quit clears the hub, saves, then quits", true, 1, {"clear key", "key off", "key on"}, {1}, -1, -2},
        {"a custom hub quits unsaved", false, 1, {"quit 26 0"}, {}, -1, -2},
        {"option 8 saves and quits to the front end", true, 2, {"key on", "quit 3 0"}, {1}, -1, -2},
        {"the launch leaves for the race", true, 3, {}, {}, -1, 3},
        {"rewards done: saved with the hub cleared", true, 4, {"clear key", "key off", "key on"}, {1}, -1, -2},
        {"restart resets and prepares the hub", true, 5, {"reset", "prepare"}, {}, 0, -2},
        {"a damaged car reopens the hub with the repair first", true, 6, {}, {}, 1, -2},
        {"code 8 is handed on", true, 8, {}, {}, -1, 8},
    };
    for (const Case& c : cases) {
        Set(DALHub::kIsCareerHub, c.mCareer);
        Set(DALHub::kIsCustomHub, !c.mCareer);
        FE::Career::FECareer::sInstance->mHubEntered = true;
        // The parent stands above the root only to collect the exit codes the root hands up, which
        // mCodes is compared with at the end of the case.
        auto* parent = new HubTestParent(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(parent, FEManager::kStateHub);
        auto* root = new FEHubRootStateManager(parent);
        parent->PushChildManager(root, 0);
        Pump(2);
        ASSERT_EQ(root->GetCurrentState(), FEHubRootStateManager::kStateHubFlow) << c.mName;
        // Cleared once the hub has been entered, so that the restart case can tell a flag set
        // again by the root from one left over from the first entry.
        FE::Career::FECareer::sInstance->mHubEntered = false;
        // Emptied after the entry, so the autosave made there does not count among the saves the
        // exit code causes.
        sHeard = Heard{};
        ASSERT_NE(FEHubStateManager::mInstance, nullptr);
        FEHubStateManager::mInstance->Exit(c.mCode, true); // its screens go, then the root hears the code
        Pump(8);
        EXPECT_EQ(sHeard.mCalls, c.mCalls) << c.mName;
        EXPECT_EQ(sHeard.mMemcardEntries, c.mSaves) << c.mName;
        // Two codes open a second hub flow: 5 with entry mode 0, and 6 with entry mode 1, the mode
        // that starts with the forced repair.
        if (c.mHubEntryMode >= 0) {
            ASSERT_NE(FEHubStateManager::mInstance, nullptr) << c.mName;
            EXPECT_EQ(FEHubStateManager::mInstance->GetEntryMode(), c.mHubEntryMode) << c.mName;
        }
        if (c.mCode == 5) {
            ASSERT_NE(FEHubStateManager::mInstance, nullptr);
            EXPECT_TRUE(FEHubStateManager::mInstance->IsEnteringFromMap()) << "the hub is entered anew";
        }
        // A root that still runs has handed nothing to its parent, so -2 turns into an empty list.
        // The launch must leave exactly {3}: one code, handed up once.
        EXPECT_EQ(parent->mCodes, c.mRootExit == -2 ? std::vector<int>{} : std::vector<int>{c.mRootExit}) << c.mName;
        Reset();
    }
}

TEST_F(HubFlowTest, TheBackdropShowsItsFirstSetAtOnceAndFadesTheNextInEveryFifteenSeconds) {
    // The picture names carry this number first: with 3 the sets are called HUB_3_ followed by the
    // set's own number, 1 to 5.
    Set(DALHub::kOrgId, 3);
    auto* root = static_cast<FESDHubRootStateManager*>(FEHubRootStateManager::CreateHubRootStateManager(FEManager::mInstance));
    FEManager::mInstance->PushChildManager(root, FEManager::kStateHub);
    Pump(6, 1.0f);
    ASSERT_NE(FEHubBackdrop::spInstance, nullptr);
    ASSERT_EQ(sHeard.mLoads.size(), 1u) << "the first set asked for as the backdrop is built";
    EXPECT_EQ(sHeard.mLoads[0].front(), FEHashUpper("HUB_3_1_1_1"));
    EXPECT_EQ(sHeard.mLoads[0].back(), FEHashUpper("HUB_3_1_2_4"));
    // 30 seconds are twice the interval between sets, so an elapsed timer alone would have asked
    // for the second set by now; the load still under way must hold it back.
    Pump(10, 30.0f);
    EXPECT_EQ(sHeard.mLoads.size(), 1u) << "no second set while the first loads, however long it takes";
    CompleteLoad();
    Pump(2);
    EXPECT_FALSE(FEHubBackdrop::spInstance->IsFirstRefresh());
    EXPECT_EQ(FEHubBackdrop::spInstance->GetShownGroup(), 1) << "the first set shows unfaded and the groups swap";
    EXPECT_EQ(root->GetImageSet(), 1);
    EXPECT_EQ(root->GetShownTextures()[0], FEHashUpper("HUB_3_1_1_1"));
    // The counter is the number of loads expected once the set has been asked for. Set 1 is
    // already shown, so the loop runs on to 6 to see the sequence wrap round.
    for (int set = 2; set <= 6; ++set) {
        Pump(10, 14.0f);
        ASSERT_EQ(sHeard.mLoads.size(), size_t(set - 1)) << "not before 15 seconds";
        // 14 seconds and then 1.5 more make 15.5, just past the interval, so the request has to
        // fall between the two checks.
        Pump(4, 1.5f);
        ASSERT_EQ(sHeard.mLoads.size(), size_t(set)) << set;
        // The set number wraps after five: the second load gives (2 - 1) % 5 + 1 = 2, the fifth
        // gives 5, and the sixth gives 5 % 5 + 1 = 1.
        EXPECT_EQ(sHeard.mLoads.back().front(), FEHashUpper(("HUB_3_" + std::to_string((set - 1) % 5 + 1) + "_1_1").c_str()))
            << "five sets in turn";
        CompleteLoad();
        root->OnEvent(int(FESDHubRootStateManager::kPicturesChanged)); // the fade's end
    }
    EXPECT_EQ(root->GetImageSet(), 1) << "back to the first set after five";
    // Leaving while a set loads: the completion finds no backdrop and unloads it.
    Pump(20, 16.0f);
    // The seventh request is deliberately left incomplete, so that the backdrop is deleted while
    // its textures are still on the way.
    ASSERT_EQ(sHeard.mLoads.size(), 7u);
    FEManager::mInstance->DeleteChildManagers(false);
    Pump(2);
    // Emptied after the deletion, so that what is found below was unloaded by the late completion
    // and not by the backdrop's own going.
    sHeard.mUnloaded.clear();
    CompleteLoad();
    EXPECT_EQ(sHeard.mUnloaded, sHeard.mLoads.back());
}

TEST_F(HubFlowTest, AShowdownHubsBackdropUsesTheShowdownPictures) {
    // Each row holds the showdown flag, the king flag, the hub key and the expected picture
    // number. A showdown hub takes 7 unless it is also a king hub, which keeps its organisation's
    // number 4. One particular hub key gives 7 without the showdown flag; another key falls back
    // to 4.
    for (auto [showdown, king, key, id] : {std::tuple{1, 0, 0u, 7}, std::tuple{1, 1, 0u, 4}, std::tuple{0, 0, 0xB417E552u, 7},
                                           std::tuple{0, 0, 0x1234u, 4}}) {
        Set(DALHub::kOrgId, 4);
        Set(DALHub::kIsShowdownHub, showdown);
        Set(DALHub::kIsKingHub, king);
        Set(DALHub::kCurrentHubKey, int(key));
        FESDHubRootStateManager root(FEManager::mInstance);
        // Called directly on a root that was never pushed, so the number is worked out from the
        // data set above without running a flow.
        root.SetHubId();
        EXPECT_EQ(root.GetHubPictureId(), id) << showdown << king << key;
    }
}

// ---- The post-race sequence and the menu ----------------------------------------------

// Notes each state the hub flow enters, with its celebration kind and basket,
// and every state in order.
class SequenceHub : public FEHubStateManager {
public:
    using FEHubStateManager::FEHubStateManager;
    // The kind and the basket are read at the moment the state is entered, so the flow has to set
    // them before it changes state, or the step is noted with the previous value.
    void HandleStateChange() override {
        const int s = GetCurrentState();
        sStates.push_back(s);
        if (s == kStateCelebration) sSteps.push_back("celebration " + std::to_string(GetCelebrationKind()));
        else if (s == kStateMarkers) sSteps.push_back("markers " + std::to_string(GetRewardBasket()));
        else if (s == kStateRewardCar) sSteps.push_back("reward car");
        else if (s == kStateAfterWon || s == kStateAfterDominated) sSteps.push_back("dialog " + std::to_string(s));
        else if (s == kStateHubScreen) sSteps.push_back("hub screen");
        // The base handler runs last because it may itself move on to another state. Noted the
        // other way round, the nested state would stand in the list before the one that led to it.
        FEHubStateManager::HandleStateChange();
    }
    // Static, so a test can still read the steps when the flow has deleted itself on exit. They
    // also carry over from one test to the next, so each test clears the list it reads before it
    // creates its hub.
    static inline std::vector<std::string> sSteps; // outlives the flow
    static inline std::vector<int> sStates;
};

TEST_F(HubFlowTest, AWonAndDominatedCareerHubCelebratesBothChoosesTheMarkersAndAsksTheDominatedQuestion) {
    // Coming back from a race, not from the map, is what this visit stands for; all three baskets
    // then hold one reward each.
    FE::Career::FECareer::sInstance->mHubEntered = false;
    for (int basket = 1; basket <= 3; ++basket) Set(DALRewards::kNumRewardsForLaterSelection, 1, basket);
    SequenceHub::sSteps.clear();
    auto* hub = new SequenceHub(FEManager::mInstance, 0);
    FEManager::mInstance->PushChildManager(hub, FEManager::kStateHub);
    PlaySequence();
    // The data layer counts the baskets from 1 but GetRewardBasket from 0, so basket 1 (won) is
    // noted as "markers 0" and basket 2 (dominated) as "markers 1". Both celebrations come before
    // the first marker screen. The only question at the end is 39, the dominated one; the won
    // question 38 is left out.
    EXPECT_EQ(SequenceHub::sSteps, (std::vector<std::string>{"celebration 1", "celebration 2", "markers 0", "markers 1",
                                                             "reward car", "dialog 39"}));
    hub->HandleButtonPressed(FEDialogScreen::GetButtonHash(0));
    Pump(10);
    EXPECT_EQ(SequenceHub::sSteps.back(), "hub screen") << "staying in the hub shows its menu";
}

TEST_F(HubFlowTest, ABasketTheGameDoesNotEmptyShowsItsScreenOnceAVisit) {
    // The game is asked to empty each basket but keeps its markers: the
    // sequence must still end on the hub screen, not show the same basket on
    // and on.
    FE::Career::FECareer::sInstance->mHubEntered = false;
    Set(DALRewards::kNumRewardsForLaterSelection, 1, 1);
    Set(DALRewards::kNumRewardsForLaterSelection, 1, 3);
    std::vector<int> asked;
    // The entry in gFEHubCalls is a plain function pointer, which a lambda with captures cannot
    // become. The lambda therefore reaches the local vector through this static pointer.
    static std::vector<int>* sAsked = nullptr;
    sAsked = &asked;
    // With this entry installed the flow leaves the emptying to it and does not set the count to 0
    // itself. The function only notes the basket, so the counts stay at 1 and the flow has to
    // remember by itself which screens it has shown.
    gFEHubCalls.mEmptyRewardBasket = [](int basket) { sAsked->push_back(basket); };
    SequenceHub::sSteps.clear();
    auto* hub = new SequenceHub(FEManager::mInstance, 0);
    FEManager::mInstance->PushChildManager(hub, FEManager::kStateHub);
    PlaySequence();
    // Without dominated markers the closing question is 38, the won one.
    EXPECT_EQ(SequenceHub::sSteps, (std::vector<std::string>{"celebration 1", "markers 0", "reward car", "dialog 38"}));
    // The baskets are asked for by the data layer's numbers: 1 is the won basket shown as "markers
    // 0", 3 the reward car.
    EXPECT_EQ(asked, (std::vector<int>{1, 3}));
    hub->HandleButtonPressed(FEDialogScreen::GetButtonHash(0));
    Pump(10);
    EXPECT_EQ(SequenceHub::sSteps.back(), "hub screen");
    EXPECT_EQ(asked.size(), 2u) << "no basket was asked for twice";
    // The vector is local to this test, so the static pointer must not keep its address once the
    // test returns.
    sAsked = nullptr;
}

TEST_F(HubFlowTest, EachCelebrationRewardAndRepairScreenHandsBackToTheSequence) {
    // A celebration once its animation is over, a marker screen after its
    // pick and its close, the reward car after its choice; the forced repair
    // waits on its screen.
    using H = FEHubStateManager;
    constexpr int kRecordBroken = DALHub::kEventRecordJustBroken, kBasket = DALRewards::kNumRewardsForLaterSelection;
    const std::vector<int> celebrated = {H::kStateCelebrating, H::kStateSequence};
    const std::vector<int> picked = {H::kStateMarkerChoice, H::kStateMarkerChosen, H::kStateSequence};
    // An mId of 0 means that no data is set and the entry mode alone brings the step on; an mIndex
    // of -1 is for data without an index. One filled basket brings both a celebration and a marker
    // screen, so two rows can share their data and differ only in the step looked for.
    const struct {
        const char* mName;
        int mEntryMode, mId, mIndex; // the data that brings the step on
        int mStep;
        std::vector<int> mThen;
    } cases[] = {
        {"a broken record's celebration", 0, kRecordBroken, -1, H::kStateCelebration, celebrated},
        {"the won celebration", 0, kBasket, 1, H::kStateCelebration, celebrated},
        {"the dominated celebration", 0, kBasket, 2, H::kStateCelebration, celebrated},
        {"the won basket", 0, kBasket, 1, H::kStateMarkers, picked},
        {"the dominated basket", 0, kBasket, 2, H::kStateMarkers, picked},
        {"the reward car", 0, kBasket, 3, H::kStateRewardCar, {H::kStateRewardCarChoice, H::kStateSequence}},
        {"the repair the hub opens with in entry mode 1", 1, 0, 0, H::kStateForcedRepair, {H::kStateRepairScreen}},
    };
    FE::Career::FECareer::sInstance->mHubEntered = false;
    for (const auto& c : cases) {
        // All baskets and the record flag are cleared first, so each case has a single cause and a
        // step cannot come from the data of the case before.
        for (int basket = 1; basket <= 3; ++basket) Set(DALRewards::kNumRewardsForLaterSelection, 0, basket);
        Set(kRecordBroken, 0);
        if (c.mId != 0) Set(c.mId, 1, c.mIndex);
        SequenceHub::sStates.clear();
        FEManager::mInstance->PushChildManager(new SequenceHub(FEManager::mInstance, c.mEntryMode), FEManager::kStateHub);
        PlaySequence();
        const std::vector<int>& states = SequenceHub::sStates;
        // The comparison starts at the first time the step is entered and covers only as many
        // states as mThen lists. Whatever the sequence does later, such as the closing question,
        // does not matter here.
        const auto step = std::find(states.begin(), states.end(), c.mStep);
        ASSERT_NE(step, states.end()) << c.mName;
        const auto end = std::min(states.end(), step + 1 + std::ptrdiff_t(c.mThen.size()));
        EXPECT_EQ(std::vector<int>(step + 1, end), c.mThen) << c.mName;
        Reset();
    }
}

TEST_F(HubFlowTest, AHubThatEndsAfterItsRewardsExitsWithFourWithoutItsScreen) {
    // The hub's own answer that it is finished once the rewards are handed out. It makes the
    // sequence leave where it would otherwise ask its question and open the menu.
    gFEHubCalls.mExitAfterRewards = [] { return true; };
    Set(DALRewards::kNumRewardsForLaterSelection, 1, 1);
    SequenceHub::sSteps.clear();
    auto* parent = new HubTestParent(FEManager::mInstance);
    FEManager::mInstance->PushChildManager(parent, FEManager::kStateHub);
    // The flow is pushed under a recording parent, since its exit code can only be seen by the
    // manager above it.
    parent->PushChildManager(new SequenceHub(parent, 0), 0);
    PlaySequence();
    // No "dialog 38" and no "hub screen" follow: the exit comes right after the marker screen, in
    // place of both.
    EXPECT_EQ(SequenceHub::sSteps, (std::vector<std::string>{"celebration 1", "markers 0"}));
    EXPECT_EQ(parent->mCodes, std::vector<int>{FEHubStateManager::kExitRewardsDone});
    EXPECT_EQ(FEHubScreen::spInstance, nullptr);
}

TEST_F(HubFlowTest, TheMainMenuListsTheHubKindsOptions) {
    // mIds are the kOption numbers in menu order, compared as a whole, so a moved entry fails as
    // well as a missing one. A career hub, for example, lists progress 2, events 1, cars 3, repair
    // 4, options 27, save 109, quit 8 and retire 9. The hub outside the career has no progress,
    // save or quit, and leaves through 9.
    struct Case {
        const char* mName;
        int mCareer, mKing, mChallenge;
        std::vector<int> mIds;
    } cases[] = {
        {"a career hub", 1, 0, 0, {2, 1, 3, 4, 27, 109, 8, 9}},
        {"a king hub has no progress", 1, 1, 0, {1, 3, 4, 27, 109, 8, 9}},
        {"a challenge hub has no repair", 1, 0, 1, {2, 1, 3, 27, 109, 8, 9}},
        {"another hub leaves", 0, 0, 0, {1, 3, 4, 27, 9}},
    };
    for (const Case& c : cases) {
        Set(DALHub::kIsCareerHub, c.mCareer);
        Set(DALHub::kIsKingHub, c.mKing);
        Set(DALHub::kIsChallengeHub, c.mChallenge);
        // The hub kind is set before the flow is opened, because the menu is built for that kind
        // on the way in.
        Hub();
        ASSERT_NE(FEHubScreen::spInstance, nullptr) << c.mName;
        EXPECT_EQ(mHub->GetCurrentState(), FEHubStateManager::kStateMainMenu) << c.mName;
        EXPECT_EQ(Ids(FEHubScreen::spInstance->GetCurrentLevel()), c.mIds) << c.mName;
        Reset();
    }
}

// ---- The launch -------------------------------------------------------------------------

TEST_F(HubFlowTest, TheCarsDamageDecidesWhetherTheEventLaunches) {
    // Level 3 brings the wrecked dialog, and even its second button does not launch. Levels 2 and
    // 1 bring the same damaged dialog and differ only in the button pressed: the first stays, the
    // second launches. Level 0 launches without asking, which an mDialog of -1 stands for.
    struct Case {
        int mDamage;
        int mDialog;
        bool mPressSecond;
        bool mLaunched;
    } cases[] = {{3, FEHubStateManager::kStateWrecked, true, false},
                 {2, FEHubStateManager::kStateDamaged, false, false},
                 {1, FEHubStateManager::kStateDamaged, true, true},
                 {0, -1, false, true}};
    for (const Case& c : cases) {
        Set(DALCareer::kCurrentCarDamageLevel, c.mDamage, 0);
        Hub();
        ToEventCar();
        // Moving through the menus to the car list may already have been heard, so both lists are
        // emptied just before the choice under test.
        sHeard.mLoadingOn.clear();
        sHeard.mEventChanged.clear();
        // In the car list the option's id is the car's handle, so choosing the grip car means
        // passing its handle.
        mHub->HandleOptionSelected(kCarGrip, FEStateManager::kGenericButton);
        if (c.mDialog >= 0) {
            EXPECT_EQ(mHub->GetCurrentState(), c.mDialog) << c.mDamage;
            Pump(4);
            mHub->HandleButtonPressed(FEDialogScreen::GetButtonHash(c.mPressSecond ? 1 : 0));
        }
        Pump(4);
        EXPECT_EQ(sHeard.mLoadingOn, c.mLaunched ? std::vector<int>{34} : std::vector<int>{}) << c.mDamage;
        EXPECT_EQ(sHeard.mEventChanged, c.mLaunched ? std::vector<unsigned>{0} : std::vector<unsigned>{}) << c.mDamage;
        // A launch that is refused or declined returns to the car choice, where the player can
        // pick another car for the same event.
        if (!c.mLaunched) {
            EXPECT_EQ(mHub->GetCurrentState(), FEHubStateManager::kStateEventCar) << c.mDamage;
        }
        Reset();
    }
}

TEST_F(HubFlowTest, GameplaysEventLoadInAnyStateLeavesForTheRaceWithTheDetuningAndTheDamage) {
    // With two players the damage has to be handed over twice, once for each player's race
    // opponent.
    Set(DALHub::kNumPlayers, 2);
    gTheDALManager.ServeFloat(DALCareer::kCurrentCarFloatDamage, 0.75f);
    for (int state : {FEHubStateManager::kStateMainMenu, FEHubStateManager::kStateEventList}) {
        sHeard = Heard{};
        Hub();
        mHub->SetSelectedEvent(1);
        if (state == FEHubStateManager::kStateEventList) {
            mHub->HandleOptionHighlighted(FEHubStateManager::kOptionEvents);
            mHub->HandleOptionSelected(FEHubStateManager::kOptionEvents, FEStateManager::kGenericButton);
            // Set again after the list has opened, so that event 1 is the one started whatever
            // opening the list left selected.
            mHub->SetSelectedEvent(1);
        }
        ASSERT_EQ(mHub->GetCurrentState(), state);
        // The message goes out on the gameplay port with no button pressed, so the flow has to
        // react to it from whichever state it is in.
        MHubEventLoad().Enqueue(Verude::kPortGameplay, 0);
        Pump(8);
        EXPECT_EQ(FEManager::mInstance->GetCurrentState(), FEManager::kStateHubDone) << state;
        // One entry although there are two players: the detuning is passed on once for the race,
        // whereas the damage goes to each player.
        EXPECT_EQ(sHeard.mTuneShift, std::vector<int>{-12}) << state;
        EXPECT_EQ(sHeard.mDamageToRace, (std::vector<std::pair<int, float>>{{0, 0.75f}, {1, 0.75f}})) << state;
        EXPECT_EQ(sHeard.mEventStart, std::vector<unsigned>{1}) << state;
        Reset();
    }
}

// ---- The cars ------------------------------------------------------------------------------

TEST_F(HubFlowTest, HighlightedCarsAreShownOnlyOnceTheCursorRests) {
    Hub();
    sHeard.mCarChangedGameplay.clear();
    const u32 before = mHub->GetCurrentCar(0);
    // Three cars 0.1 seconds apart take 0.3 seconds together, as long as kCarChangeDelay. The
    // current car must still be the old one, which holds only if every new highlight starts the
    // wait afresh.
    for (u32 car : {kCarSpeed, kCarDrag, kCarDrift}) {
        mHub->ChangeCarBasedOnCarHandle(car, 0, false);
        Pump(2, 0.1f);
    }
    EXPECT_EQ(mHub->GetCurrentCar(0), before) << "still browsing";
    // 0.4 seconds without a new highlight exceed the delay of 0.3. Only the last car is announced;
    // the two passed over leave no message at all.
    Pump(4, 0.4f);
    EXPECT_EQ(sHeard.mCarChangedGameplay, (std::vector<std::pair<u32, int>>{{kCarDrift, 0}}));
    EXPECT_EQ(mHub->GetCurrentCar(0), kCarDrift);
    EXPECT_EQ(Data(DALCareer::kCar, 0), int(kCarDrift)) << "the career's car";
    // The current car again: nothing, unless forced (which goes to the front end's port).
    mHub->ChangeCarBasedOnCarHandle(kCarDrift, 0, false);
    Pump(4, 1.0f);
    EXPECT_EQ(sHeard.mCarChangedGameplay.size(), 1u);
    mHub->ChangeCarBasedOnCarHandle(kCarDrift, 0, true);
    Pump(2);
    EXPECT_EQ(sHeard.mCarChangedFrontend, (std::vector<std::pair<u32, int>>{{kCarDrift, 0}}));
    // No car of the event's type: the request is dropped and the car stays.
    FE::Career::FECareer::sInstance->SetCarHandle(FEHubStateManager::kNoCar, 0, FE::Career::FECareer::kHubType0, 2);
    Reset();
    Hub();
    mHub->ChangeCarBasedOnEventIndex(1, 0, true);
    EXPECT_EQ(mHub->GetCurrentCar(0), kCarGrip) << "the drag event has no car: the grip car stays";
    // A mode outside 1 to 4 gives car type 5, and CarOfType answers type 5 with the current car,
    // so the change asks for the car already shown.
    mHub->ChangeCarBasedOnEventIndex(2, 0, true);
    EXPECT_EQ(mHub->GetCurrentCar(0), kCarGrip) << "an event of no race mode keeps the current car";
}

TEST_F(HubFlowTest, CarLookUpsStayInsideTheTable) {
    Hub();
    // Makes the current car differ from the grip car of type 0, so the row for type 5 shows that
    // the current car is read and not an entry of the table.
    mHub->ChangeCarBasedOnCarHandle(kCarSpeed, 0, true);
    const struct {
        int mType;
        u32 mCar;
    } cases[] = {{-1, FEHubStateManager::kNoCar}, {0, kCarGrip}, {4, kCarBackup}, {5, kCarSpeed},
                 {6, FEHubStateManager::kNoCar}, {1000, FEHubStateManager::kNoCar}};
    for (const auto& c : cases) EXPECT_EQ(mHub->CarOfType(c.mType, 0), c.mCar) << c.mType;
    for (int mode : {-1, 0, 5}) EXPECT_EQ(FEHubStateManager::GetDALHubCarTypeFromDALEventModeType(mode), 5) << mode;
    EXPECT_EQ(mHub->GetCarTypeFromHandle(kCarDrift, 0), 3);
    // A handle that matches no car brought in gives 5, the same "none" as a mode without a car.
    EXPECT_EQ(mHub->GetCarTypeFromHandle(0x999, 0), 5);
}

TEST_F(HubFlowTest, AFreestyleHubEnteredFromTheMapSetsBothPlayersMarkers) {
    Set(DALHub::kIsCareerHub, 0);
    Set(DALHub::kIsFreeStyleHub, 1);
    Set(DALHub::kRepairMarkersFreeStyle, 4);
    for (bool fromMap : {true, false}) {
        for (int p = 0; p < 2; ++p) {
            // Both counts start at 1, a value different from the hub's 4: reading 4 proves that
            // they were written, and reading 1 that a return from a race left them alone.
            // Otherwise every return would refill the markers already used.
            Set(DALCareer::kRepairMarkers, 1, p);
            Set(DALCareer::kTotalRepairMarkers, 1, p);
        }
        FE::Career::FECareer::sInstance->mHubEntered = fromMap;
        // The hub is built but not started, so InitNumRepairMarkers is tested alone, with the map
        // flag already set before construction.
        FEHubStateManager hub(FEManager::mInstance, 0);
        hub.InitNumRepairMarkers();
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(Data(DALCareer::kRepairMarkers, p), fromMap ? 4 : 1) << fromMap << p;
            EXPECT_EQ(Data(DALCareer::kTotalRepairMarkers, p), fromMap ? 4 : 1) << fromMap << p;
        }
    }
}

// ---- The hub screen's bar and icon -------------------------------------------------------------

TEST_F(HubFlowTest, TheDominateCrownNeedsMoreThanTheDominateMark) {
    Set(DALHub::kWinCondition, 50);
    Set(DALHub::kDominateCondition, 100);
    // Both marks must be exceeded, not just reached. With the marks at 50 and 100, a score of 50
    // earns no crown and 51 the won one; 100 is still only won, and 101 is dominated.
    const struct {
        int mScore;
        int mCrown;
    } cases[] = {{100, FEHubBarWidget::kWon}, {101, FEHubBarWidget::kDominated}, {50, FEHubBarWidget::kNoCrown},
                 {51, FEHubBarWidget::kWon}};
    for (const auto& c : cases) {
        Set(DALHub::kScore, c.mScore);
        Hub();
        ASSERT_NE(FEHubScreen::spInstance, nullptr);
        EXPECT_EQ(FEHubScreen::spInstance->GetBar().GetCrown(), c.mCrown) << c.mScore;
        EXPECT_EQ(mHub->GetScore(), c.mScore);
        Reset();
    }
}

TEST_F(HubFlowTest, OneTrackIconLoadsAtATimeAndTheLastHighlightedIsShown) {
    Hub();
    mHub->HandleOptionHighlighted(FEHubStateManager::kOptionEvents);
    mHub->HandleOptionSelected(FEHubStateManager::kOptionEvents, FEStateManager::kGenericButton);
    sHeard.mLoads.clear();
    sHeard.mDone.clear();
    sHeard.mDoneParam.clear();
    Uq::Memcard::ZqfMemcardInterface save;
    // The first highlight starts a load; the next two arrive while it is in flight and only change
    // which icon is wanted.
    for (int event : {0, 1, 2}) mHub->HandleOptionHighlighted(u32(event));
    EXPECT_EQ(save.GetLastEvent(), 0x702u) << "the save keeps the last highlighted event's key";
    ASSERT_EQ(sHeard.mLoads.size(), 1u) << "one load in flight";
    CompleteLoad(); // the first icon: no longer wanted, the last one is asked for
    // Finishing 0x900 unloads it and starts 0x902 directly. The icon in between, 0x901, is never
    // loaded, because only the latest wish is kept.
    ASSERT_EQ(sHeard.mLoads.size(), 2u);
    EXPECT_EQ(sHeard.mLoads[1], std::vector<u32>{0x902});
    EXPECT_EQ(sHeard.mUnloaded, std::vector<u32>{0x900});
    CompleteLoad();
    EXPECT_EQ(FEHubScreen::spInstance->GetShownTrackIcon(), 0x902u);
}

} // namespace

namespace {

TEST_F(HubFlowTest, GotoHubRunsTheRootInTheHubsBundleUpToTheHubMenu) {
    // Unlike the tests above, which push the root or the flow themselves, this one enters by the
    // front end's own call and so covers the whole way to the menu.
    FEManager::mInstance->GotoHub();
    Pump(10, 1.0f);
    EXPECT_EQ(FEManager::mInstance->GetCurrentState(), FEManager::kStateHub);
    ASSERT_NE(FESDHubRootStateManager::spInstance, nullptr) << "the hub root runs in the bundle flow";
    EXPECT_NE(FEHubBackdrop::spInstance, nullptr);
    EXPECT_EQ(sHeard.mMemcardEntries, std::vector<int>{1}) << "the autosave at entry";
    ASSERT_NE(FEHubStateManager::mInstance, nullptr);
    EXPECT_EQ(FEHubStateManager::mInstance->GetCurrentState(), FEHubStateManager::kStateMainMenu);
    EXPECT_NE(FEHubScreen::spInstance, nullptr);
}

} // namespace

namespace {

TEST_F(HubFlowTest, ASplitScreenHubShowsAWreckedCarAsDamagedAndWritesItBack) {
    Hub();
    FEHubScreen* screen = FEHubScreen::spInstance;
    ASSERT_NE(screen, nullptr);
    // The order matters: the same screen serves both passes and is switched to split screen only
    // in the second, so the ordinary case has to run first.
    for (bool split : {false, true}) {
        if (split) screen->SetSplitScreen();
        Set(DALCareer::kCurrentCarDamageLevel, 3, 1);
        screen->UpdateDamageLevel(3, 1);
        // In split screen level 3 (wrecked) is lowered to 2 and the data layer holds the lowered
        // value afterwards; without split screen the 3 stays as it was.
        EXPECT_EQ(Data(DALCareer::kCurrentCarDamageLevel, 1), split ? 2 : 3) << split;
    }
}

} // namespace

namespace {

// The laps under each event's track preview: the count as a plain number,
// whatever its width.
TEST_F(HubFlowTest, EachEventsTrackPreviewShowsItsLapsAsAPlainNumber) {
    constexpr int kLapsId = 3053; // by the event's index in the hub
    // One digit, two digits and zero: zero must appear as "0", not as an empty text.
    const int laps[] = {1, 12, 0};
    // Set before the hub opens, because the preview texts are filled in while the hub screen is
    // being set up.
    for (int i = 0; i < 3; ++i) Set(kLapsId, laps[i], i);
    Hub();
    ASSERT_NE(FEHubScreen::spInstance, nullptr);
    const auto& infos = FEHubScreen::spInstance->GetTrackInfos();
    // Checked with ASSERT, so the test stops here if an event is missing and the loop below does
    // not index past the end.
    ASSERT_EQ(infos.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(infos[size_t(i)].mLapsText, std::to_string(laps[i]).c_str()) << i;
}

} // namespace
