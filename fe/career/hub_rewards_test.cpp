// The race day's post-race rewards and repairs: the celebrations with their
// texts and music, ended only by their animation; the reward markers dealt
// face down under the seeded shuffle, picked, paid and kept revealed for the
// dominated basket's screen; the repair screen's payments, highlight and way out.
#include "fe/career/hub_flow_test_support.h"

#include "foundation/math/bmath.h"

namespace {

using H = FEHubStateManager;
using Marker = DALRewardsCommands::MarkerInfo;
// The count is held per basket: BackFromRace writes it beside the basket's list, and later checks
// read 0 once a basket has been emptied.
constexpr int kBasketCount = DALRewards::kNumRewardsForLaterSelection;

// Shared by the reward and repair tests: it puts a hub flow straight on the manager, pumps frames
// until a wanted state is reached, and reads the dealt cards back from the marker screen.
class HubRewardsTest : public HubFlowTest {
protected:
    // A hub back from a race with these baskets (basket 1 won, 2 dominated).
    H* BackFromRace(const std::map<int, std::vector<Marker>>& baskets) {
        // The root flow takes a set flag as an entry from the map, so it is cleared for a return
        // from a race.
        FE::Career::FECareer::sInstance->mHubEntered = false;
        for (const auto& [basket, markers] : baskets) {
            sHubBaskets[basket] = markers;
            // List and count are separate data and have to agree: the deal reads the list, while
            // the count says whether the basket still has something to offer.
            Set(kBasketCount, int(markers.size()), basket);
        }
        // Entry mode 0 is the ordinary entry; mode 1 opens the hub on its forced repair.
        mHub = new FEHubStateManager(FEManager::mInstance, 0);
        FEManager::mInstance->PushChildManager(mHub, FEManager::kStateHub);
        return mHub;
    }
    // Pumps until the flow is in the state (false after 300 frames).
    bool RunTo(int state) {
        // The state is tested before the first pump, so one already reached costs no frame. For
        // the marker choice the screen must exist as well, because callers use its pointer at
        // once.
        for (int i = 0; i < 300; ++i) {
            if (FEHubStateManager::mInstance && FEHubStateManager::mInstance->GetCurrentState() == state &&
                (state != H::kStateMarkerChoice || FeMarkerSelectionScreen::mInstance))
                return true;
            Pump(1);
        }
        return false;
    }
    // The marker screen up for a basket: past the celebrations.
    FeMarkerSelectionScreen* Markers() { return RunTo(H::kStateMarkerChoice) ? FeMarkerSelectionScreen::mInstance : nullptr; }
    // The slots the dealt cards stand at.
    static std::vector<int> Dealt(const FeMarkerSelectionScreen& screen) {
        // Kind 0 marks an empty slot. The slots come out in ascending order, so two deals can be
        // compared as plain vectors.
        std::vector<int> slots;
        for (int c = 0; c < FeMarkerSelectionScreen::kSlots; ++c)
            if (screen.GetData().mMarkers[c].mKind != 0) slots.push_back(c);
        return slots;
    }
    // Asks the screen which slots it lets the player pick, where Dealt reads the data; comparing
    // the two shows that empty slots cannot be picked.
    static std::vector<int> Pickable(FeMarkerSelectionScreen& screen) {
        std::vector<int> slots;
        for (int i = 0; i < screen.CountPickable(); ++i) slots.push_back(screen.GetPickableSlot(i));
        return slots;
    }
    // One cash marker per amount, with the amount as its first value; Cash({100, 200}) makes a
    // basket of two cards.
    static std::vector<Marker> Cash(std::initializer_list<unsigned> amounts) {
        std::vector<Marker> markers;
        for (unsigned a : amounts) markers.push_back({DALRewardsCommands::kCash, a, 0});
        return markers;
    }
    void TearDown() override {
        // The seed is global and the deal test changes it, so it is put back here; otherwise a
        // later test's shuffle would depend on which tests ran before it.
        bDefaultSeed = 0x12345678u;
        HubFlowTest::TearDown();
    }
};

// ---- The celebration --------------------------------------------------------------------

TEST_F(HubRewardsTest, AWonAndDominatedRaceCelebratesTwiceWonThenDominatedEachEndedOnlyByItsAnimation) {
    // The won title asks for an argument it is not given: it prints empty.
    LoadTexts("0xC79C30CF = RACE DAY WON{0:d}\n0xBD60322E = CASH\n");
    // The two amounts differ so that the cash text tells which celebration is up: StartCelebration
    // passes 500 for kind 1 and 900 for kind 2.
    Set(DALHub::kCashRewardWon, 500);
    Set(DALHub::kCashRewardDominated, 900);
    BackFromRace({{1, Cash({10})}, {2, Cash({20})}});
    const char* package = H::kCelebrationPackage;
    ASSERT_TRUE(RunTo(H::kStateCelebrating));
    ASSERT_NE(FeFESdominate::mInstance, nullptr);
    EXPECT_EQ(mHub->GetCelebrationKind(), 1);
    EXPECT_EQ(TextOf(package, 0x96792F81), u"RACE DAY WON");
    EXPECT_EQ(TextOf(package, 0xD51E0499), u"CASH 500");
    EXPECT_EQ(TextOf(package, 0x94B19B49), u"CASH 500");
    EXPECT_TRUE(FE::Object::IsScriptSet(FE::Object::FindObject(package, 0xD19C3C5F), FEHashUpper("SHOW")));
    // The whole list is compared, so a piece of music requested twice would fail here too.
    EXPECT_EQ(sHeard.mWayscore, std::vector<int>{FeFESdominate::kMusicWon});
    // Another notification does not end it.
    FeFESdominate::mInstance->NotificationMessage(FEHashUpper("PAD_ACCEPT"), nullptr, 0, 0);
    FeFESdominate::mInstance->NotificationMessage(FEHashUpper("ANIMATION_STARTED"), nullptr, 0, 0);
    // Twenty frames give a wrongly accepted message time to take effect, yet end before the won
    // banner does.
    Pump(20);
    EXPECT_EQ(mHub->GetCurrentState(), H::kStateCelebrating);
    EXPECT_EQ(mHub->GetCelebrationKind(), 1);
    // The won banner's second runs out: the dominated celebration follows.
    for (int i = 0; i < 200 && mHub->GetCelebrationKind() == 1; ++i) Pump(1);
    // The loop above stops as soon as the kind changes, so the state is awaited separately before
    // the second celebration's texts are read.
    ASSERT_TRUE(RunTo(H::kStateCelebrating));
    EXPECT_EQ(mHub->GetCelebrationKind(), 2);
    EXPECT_EQ(TextOf(package, 0xD51E0499), u"CASH 900");
    EXPECT_TRUE(FE::Object::IsScriptSet(FE::Object::FindObject(package, 0x555823E0), FEHashUpper("SHOW")));
    EXPECT_EQ(sHeard.mWayscore, (std::vector<int>{FeFESdominate::kMusicWon, FeFESdominate::kMusicDominated}));
    Pump(80);
    EXPECT_EQ(mHub->GetCurrentState(), H::kStateMarkerChoice) << "then the won basket's markers";
}

TEST_F(HubRewardsTest, TheAnimationsEventOutsideACelebrationChangesNothing) {
    // One state without any reward and one with a basket waiting: in both, a stray end of
    // animation must not move the flow on.
    const struct {
        const char* mName;
        std::map<int, std::vector<Marker>> mBaskets;
        int mState;
    } cases[] = {
        {"the hub menu", {}, H::kStateMainMenu},
        {"the marker choice", {{1, Cash({10})}}, H::kStateMarkerChoice},
    };
    for (const auto& c : cases) {
        BackFromRace(c.mBaskets);
        ASSERT_TRUE(RunTo(c.mState)) << c.mName;
        // The event goes straight to the flow, as no celebration screen is up to send it.
        mHub->OnEvent(FeFESdominate::kAnimationDoneEvent);
        Pump(10);
        EXPECT_EQ(mHub->GetCurrentState(), c.mState) << c.mName;
        Reset();
    }
}

// ---- The reward markers ---------------------------------------------------------------------

TEST_F(HubRewardsTest, AShortBasketDealsOnlyItsCardsWithEmptySlotsShuffledTooAndTheSameSeedDealsTheSame) {
    std::vector<std::vector<int>> deals;
    // Each seed is dealt twice: the pair shows that a deal repeats, and the eight seeds together
    // show that deals differ.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::vector<int> deal;
        for (int run = 0; run < 2; ++run) {
            // Set before the hub is built, since the shuffle draws its numbers while the marker
            // screen is being filled, and set again for the second run so that both start from the
            // same seed.
            bDefaultSeed = seed;
            BackFromRace({{1, Cash({100, 200})}});
            FeMarkerSelectionScreen* screen = Markers();
            ASSERT_NE(screen, nullptr) << seed;
            EXPECT_EQ(Dealt(*screen).size(), 2u) << seed;
            EXPECT_EQ(Pickable(*screen), Dealt(*screen)) << seed << ": only the dealt cards stand face down";
            // The occupied slots are compared, which is where the two cards ended up among the
            // five.
            if (run == 0) deal = Dealt(*screen);
            else EXPECT_EQ(Dealt(*screen), deal) << "seed " << seed << " deals the same cards twice";
            Reset();
        }
        deals.push_back(deal);
    }
    // One seed may well leave both cards in slots 0 and 1, so it is enough that one of the eight
    // moves them.
    EXPECT_TRUE(std::any_of(deals.begin(), deals.end(), [](const std::vector<int>& d) { return d != std::vector<int>{0, 1}; }))
        << "the cards do not always stay in the first slots";
    EXPECT_TRUE(std::any_of(deals.begin(), deals.end(), [&](const std::vector<int>& d) { return d != deals.front(); }))
        << "other seeds deal otherwise";
}

TEST_F(HubRewardsTest, APartForACarNotBroughtIntoTheHubIsNotOffered) {
    // A handle that belongs to none of the hub's cars, so its car type comes back as kCarTypeNone.
    constexpr u32 kCarNotBroughtIn = 0x999;
    // A part's second value is the car it fits. The first part is skipped while the slots are
    // filled, which leaves slot 0 empty before the shuffle; the grip car's part and the cash
    // remain, hence two dealt cards.
    BackFromRace({{1,
                   {{DALRewardsCommands::kFreePackage, 7, kCarNotBroughtIn},
                    {DALRewardsCommands::kFreePackage, 8, kCarGrip},
                    {DALRewardsCommands::kCash, 50, 0}}}});
    FeMarkerSelectionScreen* screen = Markers();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(Dealt(*screen).size(), 2u);
    // The car handle arrives as the card's mExtra. The cash card carries 0 there and passes as
    // well.
    for (int slot : Dealt(*screen)) EXPECT_NE(screen->GetData().mMarkers[slot].mExtra, kCarNotBroughtIn);
}

TEST_F(HubRewardsTest, TheCardPickedOnTheWonScreenStaysRevealedInItsPlaceOnTheDominatedOne) {
    // No amount occurs twice, so a value alone tells both the basket and the card it came from.
    BackFromRace({{1, Cash({11, 12, 13, 14, 15})}, {2, Cash({21, 22, 23, 24, 25})}});
    FeMarkerSelectionScreen* won = Markers();
    ASSERT_NE(won, nullptr);
    ASSERT_EQ(Pickable(*won).size(), 5u) << "nothing is revealed on the won screen";
    // The first accept turns the card under the highlight, the second one below leaves the screen.
    AcceptMarker();
    Pump(2);
    ASSERT_EQ(mHub->GetCurrentState(), H::kStateMarkerChosen);
    const int picked = won->GetChosenSlot();
    ASSERT_GE(picked, 0);
    // Copied now, because the second accept closes this screen and its data goes with it.
    const u32 pickedValue = won->GetData().mMarkers[picked].mValue;
    AcceptMarker();
    Pump(4);
    ASSERT_TRUE(RunTo(H::kStateMarkerChoice));
    FeMarkerSelectionScreen* dominated = FeMarkerSelectionScreen::mInstance;
    ASSERT_NE(dominated, nullptr);
    EXPECT_EQ(dominated->GetData().mBasketFlag, 1);
    // The pick is saved with its slot, and the dominated screen reads it back from there.
    EXPECT_EQ(dominated->GetRevealedSlot(), picked);
    // The won card is written over whatever the second basket had in that slot, and DealMarkers
    // neither moves that slot nor draws it as a partner. With slot 2 picked, for example, the
    // other four cards shuffle around it.
    EXPECT_EQ(dominated->GetData().mMarkers[picked].mValue, pickedValue) << "the won card at its place";
    const std::vector<int> pickable = Pickable(*dominated);
    // Five slots less the revealed one: the dominated card that was replaced is not offered
    // elsewhere.
    EXPECT_EQ(pickable.size(), 4u);
    EXPECT_EQ(std::find(pickable.begin(), pickable.end(), picked), pickable.end()) << "the revealed card cannot be picked";
}

TEST_F(HubRewardsTest, ACashCardPaysItsAmountAndTheBasketsCashAndASecondAcceptClosesTheScreen) {
    LoadTexts("0xEAD7915D = {0:d} IN CASH\n");
    Set(DALCareer::kCash, 1000);
    Set(DALHub::kCashRewardWon, 500);
    BackFromRace({{1, Cash({250})}});
    FeMarkerSelectionScreen* screen = Markers();
    ASSERT_NE(screen, nullptr);
    AcceptMarker();
    Pump(2);
    // The first accept already pays: 1000 held, 500 for the won race and 250 from the card make
    // 1750.
    EXPECT_EQ(Data(DALCareer::kCash), 1750);
    EXPECT_TRUE(screen->IsUsed());
    EXPECT_EQ(TextOf(H::kMarkerPackage, 0x94AF4029), u"250 IN CASH");
    // The saved marker keeps the chosen slot in mExtra[0], which is what places the card on a
    // following dominated screen.
    EXPECT_EQ(FEMarkerManager::sInstance->GetWinSelectedMarker().mExtra[0], u32(screen->GetChosenSlot()));
    AcceptMarker();
    Pump(10);
    EXPECT_EQ(FeMarkerSelectionScreen::mInstance, nullptr) << "the second accept closes it";
    EXPECT_EQ(Data(DALCareer::kCash), 1750) << "paid once";
    // With a count of 0 the post-race sequence has no reason to show this basket again.
    EXPECT_EQ(Data(kBasketCount, 1), 0) << "the basket is emptied";
}

TEST_F(HubRewardsTest, ASavedWinScreenSlotOutsideTheFiveCardsCountsAsNoMarker) {
    // The cases sit on both sides of the limit: 4 is the last slot and 5 the first one outside.
    // 0xFFFFFFFF is included because it turns into -1 when read as a signed number. A revealed
    // slot of -1 means no marker.
    const struct {
        u32 mSlot;
        int mRevealed;
    } cases[] = {{4, 4}, {0, 0}, {5, -1}, {100, -1}, {0xFFFFFFFFu, -1}};
    for (const auto& c : cases) {
        FEMarkerManager::WinScreenSelectedMarker saved;
        saved.mMarker = {FEMarkerManager::kCash, 77, 0};
        saved.mExtra[0] = c.mSlot;
        FEMarkerManager::sInstance->SetWinSelectedMarker(saved);
        // The range has to be checked in this read: the deal uses the slot as an index into five
        // markers and tests only that it is not negative.
        EXPECT_EQ(FeMarkerSelectionScreen::ReadWinMarker().mSlot, c.mRevealed) << c.mSlot;
        // With the dominated basket alone no won card is picked first, so the marker saved above
        // is the one the screen reads.
        BackFromRace({{2, Cash({21, 22, 23, 24, 25})}});
        FeMarkerSelectionScreen* screen = Markers();
        ASSERT_NE(screen, nullptr) << c.mSlot;
        EXPECT_EQ(screen->GetRevealedSlot(), c.mRevealed) << c.mSlot;
        EXPECT_EQ(Pickable(*screen).size(), c.mRevealed < 0 ? 5u : 4u) << c.mSlot;
        Reset();
        // BackFromRace sets single baskets and leaves the others in the map, so it is emptied
        // between cases.
        sHubBaskets.clear();
    }
}

} // namespace

namespace {

// ---- The repairs -------------------------------------------------------------------------

class HubRepairTest : public HubRewardsTest {
protected:
    // The repair screen opened from the hub menu.
    FeForcedCarRepairScreen* OpenRepair() {
        Hub();
        // Takes the menu's own way in, so backing out leads to the menu; the forced repair is
        // reached through entry mode 1 instead.
        mHub->HandleOptionSelected(H::kOptionRepair, FEStateManager::kGenericButton);
        return RunTo(H::kStateRepairScreen) ? FeForcedCarRepairScreen::mInstance : nullptr;
    }
    // Delivers the message directly and then flushes the general queue, so events posted by the
    // press are handled before it returns. Tests can therefore check the outcome without pumping a
    // frame.
    static void Press(const char* message) {
        FeForcedCarRepairScreen::mInstance->NotificationMessage(FEHashUpper(message), nullptr, 0, 0);
        EventSys::Flush(EventSys::kQueueGeneral);
    }
    // Rows and bars count from 1: Bar(1, 3, ...) looks at DAMAGE_BAR_1_3, the third bar of the
    // first car.
    static bool Bar(int row, int bar, const char* script) {
        return FE::Object::IsScriptSet(FE::Object::FindObject(H::kForcedRepairPackage, FE::String::HashString("DAMAGE_BAR_%d_%d", row, bar)),
                                       FEHashUpper(script));
    }
};

TEST_F(HubRepairTest, AWreckWithoutATotalRepairMarkerIsRepairedWithCashOnlyInACareerHub) {
    const struct {
        const char* mName;
        bool mCareer;
        bool mRepaired;
    } cases[] = {{"a career hub takes cash", true, true}, {"another hub has no cash to pay with", false, false}};
    for (const auto& c : cases) {
        // The two flags are set as opposites, so each case is either a career hub or a custom one.
        Set(DALHub::kIsCareerHub, c.mCareer);
        Set(DALHub::kIsCustomHub, !c.mCareer);
        Set(DALCareer::kCash, 1000);
        Set(DALCareer::kTotalRepairMarkers, 0, 0);
        // Level 3 is a wreck, which takes a total repair marker; the count of those was just set
        // to 0, so cash is the one way left.
        Set(DALCareer::kCarDamageLevel, 3, int(kCarGrip));
        Set(DALCareer::kCarDamageCost, 400, int(kCarGrip));
        FeForcedCarRepairScreen* screen = OpenRepair();
        ASSERT_NE(screen, nullptr) << c.mName;
        EXPECT_TRUE(Bar(1, 3, "FILLED")) << c.mName << ": the wreck's three bars";
        EXPECT_FALSE(screen->Highlighted().mCanUseMarker) << c.mName;
        Press("PAD_ACCEPT"); // a marker: none to use
        EXPECT_EQ(Data(DALCareer::kCarDamageLevel, int(kCarGrip)), 3) << c.mName;
        Press("PAD_BUTTON5"); // cash
        EXPECT_EQ(Data(DALCareer::kCarDamageLevel, int(kCarGrip)), c.mRepaired ? 0 : 3) << c.mName;
        // The repair costs 400, which leaves 600 of the 1000; the refused payment must leave the
        // cash untouched.
        EXPECT_EQ(Data(DALCareer::kCash), c.mRepaired ? 600 : 1000) << c.mName;
        EXPECT_EQ(Bar(1, 1, "UNFILLED"), c.mRepaired) << c.mName << ": the screen rebuilt";
        Reset();
    }
}

TEST_F(HubRepairTest, RepairingTheCurrentCarEmptiesTheHubScreensDamageBarsAtOnce) {
    Set(DALCareer::kCar, int(kCarGrip), 0);
    // The current car's damage is stored by player and also by car handle. Both are set, so the
    // hub screen and the repair screen start from the same level.
    Set(DALCareer::kCurrentCarDamageLevel, 2, 0);
    Set(DALCareer::kCarDamageLevel, 2, int(kCarGrip));
    Set(DALCareer::kRepairMarkers, 1, 0);
    FeForcedCarRepairScreen* screen = OpenRepair();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(FEHubScreen::spInstance, nullptr);
    EXPECT_EQ(FEHubScreen::spInstance->GetDamageShown(0), 2);
    // Damage of level 2 is no wreck, so an ordinary repair marker pays for it.
    Press("PAD_ACCEPT");
    EXPECT_EQ(Data(DALCareer::kRepairMarkers, 0), 0) << "one repair marker spent";
    EXPECT_EQ(Data(DALCareer::kCarDamageLevel, int(kCarGrip)), 0);
    // No frame is pumped after the press, so the bars must have been emptied while the press
    // itself was handled.
    EXPECT_EQ(FEHubScreen::spInstance->GetDamageShown(0), 0) << "before anything else runs";
}

TEST_F(HubRepairTest, TheHighlightRefusesPastEitherEndAndReturnsToTheFirstRowAfterARepair) {
    // The damaged car is deliberately not in the first row, so the highlight has somewhere to
    // return from.
    Set(DALCareer::kCarDamageLevel, 1, int(kCarDrift));
    Set(DALCareer::kRepairMarkers, 2, 0);
    FeForcedCarRepairScreen* screen = OpenRepair();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetData().mCount, 5) << "the four modes' cars and the backup car";
    WidgetTest::sSounds.clear();
    // Hooked after the screen has opened, so sounds from the opening are not in the list.
    FESound::sRequestedId = [](int id) { WidgetTest::sSounds.push_back(id); };
    Press("PAD_UP");
    EXPECT_EQ(screen->GetData().mHighlight, 1);
    // Five presses from row 1: four of them step to row 5 and the last is refused there.
    for (int i = 0; i < 5; ++i) Press("PAD_DOWN");
    EXPECT_EQ(screen->GetData().mHighlight, 5);
    // In order: 21 for the refusal at the top, 5 for each of the four steps, and 20 for the
    // refusal at the bottom.
    EXPECT_EQ(WidgetTest::sSounds, (std::vector<int>{21, 5, 5, 5, 5, 20}));
    // One step up from row 5 is row 4, where the drift car stands.
    Press("PAD_UP");
    ASSERT_EQ(screen->Highlighted().mHandle, kCarDrift);
    Press("PAD_ACCEPT");
    EXPECT_EQ(Data(DALCareer::kCarDamageLevel, int(kCarDrift)), 0);
    EXPECT_EQ(screen->GetData().mHighlight, 1);
}

TEST_F(HubRepairTest, BackOnTheForcedRepairOfAReopenedHubQuitsItAndOnTheMenusRepairReturnsToTheMenu) {
    // This parent takes the root's place and records the exit codes, so the quit can be seen
    // without running its saves.
    auto* parent = new HubTestParent(FEManager::mInstance);
    FEManager::mInstance->PushChildManager(parent, FEManager::kStateHub);
    // Entry mode 1 makes the flow start on the repair screen, without a menu behind it to return
    // to.
    parent->PushChildManager(new FEHubStateManager(parent, 1), 0);
    ASSERT_TRUE(RunTo(H::kStateRepairScreen));
    ASSERT_NE(FeForcedCarRepairScreen::mInstance, nullptr);
    Press("PAD_BACK");
    Pump(8);
    EXPECT_EQ(parent->mCodes, std::vector<int>{H::kExitQuit});
    Reset();
    // The same key on the same screen, now opened from the menu: here back must stay inside the
    // hub.
    ASSERT_NE(OpenRepair(), nullptr);
    Press("PAD_BACK");
    Pump(4);
    EXPECT_EQ(mHub->GetCurrentState(), H::kStateMainMenu);
}

// Through the root: a quit that a damaged car turns into code 6 reopens the
// hub on its forced repair, whose back then leaves the hub as a quit (code 1:
// the career's quit save); without a car to repair the quit leaves at once.
TEST_F(HubRepairTest, AQuitWithADamagedCarReopensTheHubOnItsForcedRepairAndItsBackQuitsTheHub) {
    // The expected calls follow from the root: a career quit clears the saved key, switches the
    // active key off for the save and on again after it. The challenge case is also a career hub
    // and takes that path. The custom hub saves nothing and goes straight to the front end.
    const struct {
        const char* mName;
        bool mCareer, mChallenge;
        int mLevel; // of the drift car, not the one in use
        bool mReopens;
        std::vector<std::string> mQuit;
    } cases[] = {
        {"a damaged car in a career hub", true, false, 1, true, {"clear key", "key off", "key on"}},
        {"a wreck in a career hub", true, false, 3, true, {"clear key", "key off", "key on"}},
        {"no damage: the quit leaves", true, false, 0, false, {"clear key", "key off", "key on"}},
        {"a challenge hub repairs nothing", true, true, 2, false, {"clear key", "key off", "key on"}},
        {"a custom hub repairs nothing", false, false, 2, false, {"quit 26 0"}},
    };
    for (const auto& c : cases) {
        Set(DALHub::kIsCareerHub, c.mCareer);
        Set(DALHub::kIsCustomHub, !c.mCareer);
        Set(DALHub::kIsChallengeHub, c.mChallenge);
        Set(DALCareer::kCarDamageLevel, c.mLevel, int(kCarDrift));
        // The root reads this flag in its constructor and then skips taking over damage from a
        // race, so the level set above stays as it is.
        FE::Career::FECareer::sInstance->mHubEntered = true;
        auto* root = new FEHubRootStateManager(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(root, FEManager::kStateHub);
        ASSERT_TRUE(RunTo(H::kStateMainMenu)) << c.mName;
        FE::Career::FECareer::sInstance->mHubEntered = false;
        // Drops what was recorded on the way in, where the autosave also switches the active key.
        sHeard = Heard{};
        FEHubStateManager::mInstance->QuitHub();
        if (c.mReopens) {
            // The flow ends with code 6, and the root answers by pushing a new hub flow with entry
            // mode 1, which is why the instance is fetched again below.
            ASSERT_TRUE(RunTo(H::kStateRepairScreen)) << c.mName;
            EXPECT_EQ(FEHubStateManager::mInstance->GetEntryMode(), 1) << c.mName;
            ASSERT_NE(FeForcedCarRepairScreen::mInstance, nullptr) << c.mName;
            EXPECT_EQ(FeForcedCarRepairScreen::mInstance->GetData().mSubtitle, 0x52BD24C4u) << c.mName << ": the forced repair's line";
            EXPECT_TRUE(sHeard.mCalls.empty()) << c.mName << ": nothing saved or left yet";
            Press("PAD_BACK");
        }
        Pump(12);
        EXPECT_EQ(sHeard.mCalls, c.mQuit) << c.mName;
        EXPECT_EQ(FEHubStateManager::mInstance, nullptr) << c.mName << ": the hub is left";
        Reset();
    }
}

} // namespace

namespace {

// ---- The challenge's reward car ------------------------------------------------------------

std::vector<std::pair<u32, int>> sRewardCarsMade; // car, race mode

TEST_F(HubRewardsTest, TheRewardCarIsTheChallengesTypeElseTheFirstRaceModeCarAndEitherEntryGivesIt) {
    // The attribute is not the car type itself: 1, 2 and 3 name types 0, 3 and 2. In the last case
    // attribute 1 asks for type 0, which the player lacks; the search then finds nothing at type 0
    // and takes type 1, the speed car, so the mode becomes 1.
    const struct {
        const char* mName;
        int mAttribute;
        int mMissingType; // a car type the player lacks (-1: none)
        bool mSecondEntry;
        u32 mCar;
        int mMode;
    } cases[] = {
        {"the drift car", 2, -1, false, kCarDrift, 3},
        {"the drag car, from the second entry", 3, -1, true, kCarDrag, 2},
        {"no drag car: the grip car", 3, 2, false, kCarGrip, 0},
        {"no type named: the grip car", 0, -1, true, kCarGrip, 0},
        {"no grip car for a grip reward: the speed car", 1, 0, false, kCarSpeed, 1},
    };
    // Static, so the hook below can read it without a capture; a lambda that captures does not
    // convert to a plain function pointer.
    static int sAttribute = 0;
    gFEHubCalls.mHubAttributeInt = [](u32 key) { return key == H::kRewardCarTypeKey ? sAttribute : 0; };
    // Records the car and mode asked for instead of making a car.
    gDALVehicleCalls.mCreateCustomizableCar = [](uint32_t car, int mode) {
        sRewardCarsMade.push_back({car, mode});
        return true;
    };
    for (const auto& c : cases) {
        sAttribute = c.mAttribute;
        sRewardCarsMade.clear();
        FE::Career::FECareer& career = *FE::Career::FECareer::sInstance;
        // The position in this array is the car type: 0 grip, 1 speed, 2 drag, 3 drift, 4 the
        // backup car, which the search for a substitute leaves out.
        const u32 cars[5] = {kCarGrip, kCarSpeed, kCarDrag, kCarDrift, kCarBackup};
        for (int type = 0; type < 5; ++type)
            career.SetCarHandle(type == c.mMissingType ? H::kNoCar : cars[type], 0, FE::Career::FECareer::kHubType0, type);
        Set(DALHub::kIsChallengeHub, 1);
        // Basket 3 holds the challenge's car marker, and its count is what the last checks expect
        // to be cleared.
        BackFromRace({{3, {{DALRewardsCommands::kChallengeCar, 0, 0}}}});
        ASSERT_TRUE(RunTo(H::kStateRewardCarChoice)) << c.mName;
        FEHubChallengeCarRewardScreen* screen = FEHubChallengeCarRewardScreen::sInstance;
        ASSERT_NE(screen, nullptr) << c.mName;
        EXPECT_EQ(screen->GetCar(0), c.mCar) << c.mName;
        EXPECT_EQ(screen->GetCar(1), c.mCar) << c.mName << ": both entries show the same car";
        if (c.mSecondEntry) screen->NotificationMessage(FeForcedCarRepairScreen::kPadDown, nullptr, 0, 0);
        EXPECT_EQ(screen->GetHighlight(), c.mSecondEntry ? 1 : 0) << c.mName;
        screen->NotificationMessage(FEHashUpper("PAD_ACCEPT"), nullptr, 0, 0);
        ASSERT_TRUE(RunTo(H::kStateMainMenu)) << c.mName;
        // Exactly one car is made, whichever entry was highlighted, and in the mode of the type
        // finally chosen.
        EXPECT_EQ(sRewardCarsMade, (std::vector<std::pair<u32, int>>{{c.mCar, c.mMode}})) << c.mName;
        EXPECT_EQ(Data(kBasketCount, 3), 0) << c.mName << ": the basket is empty, so the sequence does not show it again";
        EXPECT_EQ(FEHubChallengeCarRewardScreen::sInstance, nullptr) << c.mName;
        Reset();
    }
    // The hooks are global, so the recording one is taken out for the tests that follow.
    gDALVehicleCalls = DALVehicleCalls{};
}

} // namespace
