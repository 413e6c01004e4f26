// The event matchup screen over its package, the race-result flow that
// shows a race's results on it and the pre-race matchup flow that shows the
// field, with the race, hub and racers faked in the data layer.
#include "data/dal_career_commands.h"
#include "data/dal_game_source.h"
#include "data/dal_hud_test_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/flows/event_matchup.h"
#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ingame/flows/race_result_flow.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/pre_race_matchup.h"
#include "fe/ingame/race_request_flows.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_postrace_packages.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"

#include <string>
#include <vector>

namespace {

using namespace FlowsTest;
using Flow = FEPostRaceStateManager;
using Result = FERaceResultStateManager;
using Screen = FEEventMatchupScreen;
// Find looks in this package. Objects of the dialog and statistics packages need a lookup with
// their own package name.
constexpr const char* kPkg = Screen::kPackageName;

// Hooks and message handlers write to the same list, so a test can check the order between a
// direct call and a message. It is at file scope because these lambdas capture nothing.
std::vector<std::string> sMatchupEvents; // what reached gameplay and the game, in order
std::vector<int> sMatchupSounds;
// The world timer in ticks, 4000 to the second. The matchup countdown runs on it, and it moves
// only when a test adds to it.
unsigned sWorldClock = 0;

// A hub whose track type the test sets, the current one by id 14001.
class HubSource : public DALGameSource {
public:
    // The source hands itself out as the hub's handle. An unknown key gives null, so the track
    // type is reachable just by way of kKey.
    DALHub_t GetHub(uint32_t key) override { return key == kKey ? this : nullptr; }
    // The handle is ignored because there is one hub. Attributes other than the track type read as
    // 0.
    int HubAttribInt(DALHub_t, uint32_t attrib) override {
        return attrib == FEEventMatchup::kTrackTypeAttrib ? mTrackType : 0;
    }
    static constexpr uint32_t kKey = 0x1234;
    int mTrackType = 0;
};

// These strings own the text that mExtraPackages points into, so they have to outlive the
// fixture's use of it.
std::string sDialogPkg, sStatsPkg;

// Runs the real screens and flows over faked race, HUD and hub sources, and records what they send
// out to gameplay, sound and the loading screen.
class MatchupTest : public Fixture {
protected:
    void SetUp() override {
        // The descriptions come before the base SetUp, which builds on mExtraPackages. For the
        // same reason a derived fixture has to set mRows before it calls this function.
        mMatchupPkg = kltools::FngPostRaceDescription(kPkg, mRows);
        sDialogPkg = kltools::FngFeDialogDescription();
        sStatsPkg = kltools::FngPostRaceDescription("FePostRaceStats.fng");
        // Raw pointers into the three strings, so none of them may be changed after this line
        // while the list is in use.
        mExtraPackages = {mMatchupPkg.c_str(), sDialogPkg.c_str(), sStatsPkg.c_str()};
        Fixture::SetUp();
        Verude::Init();
        DALRace::SetSource(&mRace);
        DALHud::SetSource(&mHud);
        DALGame::SetSource(&mHub);
        // Kept so that TearDown can put the text calls back after the fakes for time and format
        // have been in their place.
        mSavedText = gDALTextCalls;
        gDALTextCalls.mPrintTime = &HudFakes::PrintTicks;
        gDALTextCalls.mFormat = &HudFakes::FormatBraces;
        sMatchupEvents.clear();
        sMatchupSounds.clear();
        // Starts above zero, because a countdown start of 0 stands for no countdown. From a clock
        // at 0 a running countdown would look the same.
        sWorldClock = 4000;
        gHudCalls.mWorldTimer = [] { return sWorldClock; };
        gFEManagerCalls.mLoadingScreenOff = [](int r) { sMatchupEvents.push_back("loading off " + std::to_string(r)); };
        gFEPostRaceCalls = FEPostRaceCalls{};
        gFEPostRaceCalls.mUnPause = [] { sMatchupEvents.push_back("unpause"); };
        gFEPostRaceCalls.mRestartRace = [] { sMatchupEvents.push_back("restart"); };
        FESound::sRequestedId = [](int id) { sMatchupSounds.push_back(id); };
        // The handlers listen on the gameplay port and note three messages: ready for outro,
        // escaped with its reason, and matchup exit. They need the message system, so Verude::Init
        // comes first.
        mHandlers = {
            Verude::Handler::Create<MFlowReadyForOutro>(
                [](const MFlowReadyForOutro&) { sMatchupEvents.push_back("outro"); }, Verude::kPortGameplay, 0),
            Verude::Handler::Create<MNotifyEscaped>(
                [](const MNotifyEscaped& m) { sMatchupEvents.push_back("escaped " + std::to_string(m.GetReason())); },
                Verude::kPortGameplay, 0),
            Verude::Handler::Create<MNotifyExitMatchup>(
                [](const MNotifyExitMatchup&) { sMatchupEvents.push_back("exit matchup"); }, Verude::kPortGameplay, 0),
        };
    }
    void TearDown() override {
        // Handlers outlive the test unless they are destroyed here, and would go on writing to the
        // list in later tests.
        for (Verude::HHANDLER& h : mHandlers) Verude::Handler::Destroy(h);
        gHudCalls.mWorldTimer = nullptr;
        gFEPostRaceCalls = FEPostRaceCalls{};
        FESound::sRequestedId = nullptr;
        gDALTextCalls = mSavedText;
        // The table type is static and stays as the last screen or flow set it, so it is put back
        // to the single line.
        FEEventMatchup::keTableType = FEEventMatchup::kSingleLine;
        FEDialogScreen::DeleteConfig();
        // The base goes down while the three sources are still set, so that whatever it closes can
        // still read its data. The sources are detached afterwards, before the members they point
        // to are destroyed.
        Fixture::TearDown();
        DALGame::SetSource(nullptr);
        DALHud::SetSource(nullptr);
        DALRace::SetSource(nullptr);
    }
    static void Serve(int id, int value) { ASSERT_TRUE(gTheDALManager.ServeInt(id, value)); }
    // A racer with a car the matchup can show; player: the first local player's.
    void AddRacer(const char* name, float power = 300.0f, bool player = false) {
        // The index is taken before Add, so racer and car share it: the first racer added gets 0
        // in both lists.
        const int i = int(mRace.mRacers.size());
        mRace.Add(name);
        DALHudMatchupCar& car = mHud.mMatchup[i];
        // All three marks are set together, as the racer has to count as having a complete car for
        // the matchup to show it.
        car.mCar = car.mVehicle = car.mAttributes = true;
        car.mHorsePower = power;
        car.mIsPlayer = player;
    }
    // The screen in a layout, over its package.
    Screen* PushScreen(FEEventMatchup::eEventTableType layout) {
        // The layout is a static that the screen picks up when it is built, so it has to be set
        // before the push.
        FEEventMatchup::keTableType = layout;
        cFEng::Get().QueuePackagePush(kPkg);
        Pump(2);
        // Null if no screen came up, which is why the callers assert on the result.
        return Screen::mpInstance;
    }
    Result& StartResults() {
        // The flow is handed to the manager and the tests don't delete it. The returned reference
        // is good for as long as the flow runs.
        auto* flow = new Result(&M());
        M().PushChildManager(flow, FEManager::kStatePostRace);
        Pump();
        return *flow;
    }
    // The pump can already end the flow, as it does in a race without parameters. A test that
    // expects this must not use the returned reference.
    FEPreRaceMatchupStateManager& StartMatchup() {
        auto* flow = new FEPreRaceMatchupStateManager(&M(), 0);
        M().PushChildManager(flow, FEManager::kStateMatchup);
        Pump();
        return *flow;
    }
    // Looks at any active child, so it tells that some flow runs and not which one.
    bool FlowRunning() const { return mManager->GetActiveChild() != nullptr; }
    // Takes names, which are hashed in upper case. Objects known by their hash alone are looked up
    // with FindObject directly.
    static FEObject* Find(const char* name) { return FE::Object::FindObject(kPkg, FEHashUpper(name)); }
    static FEObject* Find(const std::string& name) { return Find(name.c_str()); }
    static bool HasScript(const FEObject* o, const char* script) { return FE::Object::IsScriptSet(o, FEHashUpper(script)); }
    // A missing object counts as not hidden. An expected true therefore proves that the object
    // exists, while an expected false doesn't.
    static bool Hidden(const FEObject* o) { return o && (o->mFlags & FE::kFlagHidden) != 0; }
    // Searches without taking messages out, so an older message with the same name would match
    // too. Tests call PurgeMessages first to see just what the next call queues.
    static bool Queued(const char* message) {
        for (FEMinNode* n = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); n; n = n->mNext)
            if (static_cast<FEMessageNode*>(n)->mMsgID == FEHashUpper(message)) return true;
        return false;
    }
    static void PurgeMessages() { cFEng::Get().GetEngine()->mMessageQueue.Purge(); }
    // False for a missing object or one that isn't a string, so a match with an empty text means
    // that the string object is there and empty.
    static bool TextIs(const FEObject* o, const std::string& text) {
        return o && o->mType == FE_String && static_cast<const FEString*>(o)->mString == text.c_str();
    }
    // Acts as the dialog's button with this index, by sending the manager the hash the dialog
    // gives that button, then pumps so the flow can react.
    void Press(int index) {
        M().OnButtonPressed(FEDialogScreen::GetButtonHash(index));
        Pump();
    }

    int mRows = 8; // rows the matchup package carries
    std::string mMatchupPkg;
    HudFakes::HudRace mRace;
    HudFakes::HudSpy mHud;
    HubSource mHub;
    DALTextCalls mSavedText;
    std::vector<Verude::HHANDLER> mHandlers;
};

// ---- The screen ----

// Only the layout's own table titles show: the others, which the screen never
// prints, would read as the missing-text mark. The accept button reads the
// language's "CONTINUE" by its label.
TEST_F(MatchupTest, EachLayoutShowsOnlyItsOwnTableTitles) {
    const struct {
        FEEventMatchup::eEventTableType mLayout;
        bool mShown[4]; // the single line's, the double line's, the divided table's top and bottom titles
    } rows[] = {{FEEventMatchup::kSingleLine, {true, false, false, false}},
                {FEEventMatchup::kDoubleLine, {false, true, false, false}},
                {FEEventMatchup::kDivided, {false, false, true, true}}};
    for (const auto& r : rows) {
        ASSERT_NE(PushScreen(r.mLayout), nullptr);
        Pump(2);
        const FEObject* titles[] = {FE::Object::FindObject(kPkg, 0xAD99D3F0u), Find("DL_TABLE_TITLE"),
                                    Find("DIVIDED_TABLE_TITLE1"), Find("DIVIDED_TABLE_TITLE2")};
        // Shown and not shown are told apart by the title's alpha, 255 or 0, and not by the hidden
        // flag.
        for (int t = 0; t < 4; ++t) {
            ASSERT_NE(titles[t], nullptr) << t;
            EXPECT_EQ(FE::Object::GetObjectColor(titles[t]).a, r.mShown[t] ? 255 : 0) << "layout " << r.mLayout << ", title " << t;
        }
        const FEObject* accept = FE::Object::FindObject(kPkg, 0xF6630882u);
        ASSERT_NE(accept, nullptr);
        EXPECT_EQ(static_cast<const FEString*>(accept)->mLabelHash, 0xF6630882u);
        // The package is popped so that the next layout gets a newly built screen, as an existing
        // one was set up for the old layout.
        cFEng::Get().QueuePackagePop(0);
        Pump(2);
    }
}

// Type 5 is none of the three layouts. The screen still comes up, but it runs no layout script and
// binds no rows.
TEST_F(MatchupTest, EachLayoutRunsItsScriptAndBindsItsOwnRowsAndAnotherTypeBindsNone) {
    const struct {
        int mType;
        const char* mScript; // on MAIN_GROUP; null: none of the three
        int mSlots;
    } rows[] = {{0, "SINGLE", 8}, {1, "DOUBLE", 8}, {2, "DIVIDED", 8}, {5, nullptr, 0}};
    for (const auto& r : rows) {
        Screen* screen = PushScreen(FEEventMatchup::eEventTableType(r.mType));
        ASSERT_NE(screen, nullptr) << r.mType;
        EXPECT_EQ(screen->CountSlots(), r.mSlots) << r.mType;
        for (const char* script : {"SINGLE", "DOUBLE", "DIVIDED"})
            EXPECT_EQ(HasScript(Find("MAIN_GROUP"), script), r.mScript && std::string(r.mScript) == script)
                << r.mType << " " << script;
        cFEng::Get().QueuePackagePop(0);
        Pump(2);
        // The instance pointer has to be cleared with the screen, or StartResults and PushScreen
        // could be followed by a check on a dead one.
        EXPECT_EQ(Screen::mpInstance, nullptr);
    }
}

TEST_F(MatchupTest, ARacersTypeHighlightsOnlyItsOwnSideOfTheRow) {
    // Type 2 on the right of a pair: the right background only; type 3 on a
    // single line: the icon only, the background as it was; type 0: nothing.
    const struct {
        int mLayout;
        u32 mLeftType, mRightType;
        const char* mChanged;                 // the object whose script changed
        const char* mScript;                  // to this
        std::vector<const char*> mUnchanged;  // still on their "Init"
    } rows[] = {
        {1, 0, 2, "DL_BG_RIGHT_R1", "HIGHLIGHT_P2", {"DL_BG_LEFT_R1"}},
        {1, 1, 0, "DL_BG_LEFT_R1", "HIGHLIGHT_P1", {"DL_BG_RIGHT_R1"}},
        {0, 3, 0, "ORG_ICON_R1", "Init", {"BG_R1"}},
        {0, 0, 0, nullptr, nullptr, {"BG_R1", "ORG_ICON_R1"}},
    };
    for (const auto& r : rows) {
        Screen* screen = PushScreen(FEEventMatchup::eEventTableType(r.mLayout));
        ASSERT_NE(screen, nullptr);
        // The icons rest on another script, so a run of "Init" shows.
        for (const char* icon : {"ORG_ICON_R1", "DL_ORG_ICON_LEFT_R1"})
            FE::Object::SetScript(Find(icon), FEHashUpper("OFF"), true);
        // The kind of row has to fit the layout: a pair with a type for each side in the double
        // line, a single racer with one type otherwise.
        if (r.mLayout == 1)
            screen->AddDatum(new FEDoubleLineDatum(0, 0, r.mLeftType, r.mRightType, "a", "b", "vs", "", "c", "d"));
        else
            screen->AddDatum(new FEEventMatchupDatum("1.", "Racer", "1:00", r.mLeftType, 0));
        // AddDatum puts the row into the list. The scripts and hidden flags checked below are read
        // after this refresh.
        screen->RefreshHeader();
        if (r.mChanged) {
            EXPECT_TRUE(HasScript(Find(r.mChanged), r.mScript)) << r.mChanged;
        }
        for (const char* name : r.mUnchanged) {
            // What counts as unchanged depends on the object: icons were moved to OFF above, while
            // backgrounds are still on the Init they came with.
            const bool icon = std::string(name).find("ICON") != std::string::npos;
            EXPECT_TRUE(HasScript(Find(name), icon ? "OFF" : "Init")) << name;
        }
        EXPECT_FALSE(Hidden(Find(r.mLayout == 1 ? "DOUBLE_LINE_DATA_ROW_1" : "SINGLE_LINE_DATA_ROW_1")));
        EXPECT_TRUE(Hidden(Find(r.mLayout == 1 ? "DOUBLE_LINE_DATA_ROW_2" : "SINGLE_LINE_DATA_ROW_2")))
            << "a row without a racer stays hidden";
        cFEng::Get().QueuePackagePop(0);
        Pump(2);
    }
}

// The second argument picks the table. In the divided layout 0 is the top and 1 the bottom, so 4
// rows for table 1 become DIV_B_LINES_4 and 3 rows for table 0 become DIV_T_LINES_3.
TEST_F(MatchupTest, VisibleRowsGoToTheLayoutsGroupAsItsOwnMessage) {
    const struct {
        int mLayout, mRows, mTable;
        const char* mMessage;
    } rows[] = {
        {2, 4, 1, "DIV_B_LINES_4"}, {2, 3, 0, "DIV_T_LINES_3"}, {0, 5, 0, "SL_LINES_5"}, {1, 2, 0, "DL_LINES_2"},
    };
    for (const auto& r : rows) {
        Screen* screen = PushScreen(FEEventMatchup::eEventTableType(r.mLayout));
        ASSERT_NE(screen, nullptr);
        // Building the screen may queue line messages of its own, so the queue is emptied to leave
        // just the one from the call below.
        PurgeMessages();
        screen->SetNumSlotsVisible(r.mRows, r.mTable);
        EXPECT_TRUE(Queued(r.mMessage)) << r.mMessage;
        // The selection's message carries the row and not the layout, so it is the same in each of
        // the cases.
        screen->HighlightSelection(3);
        EXPECT_TRUE(Queued("HIGHLIGHT_3_P1"));
        cFEng::Get().QueuePackagePop(0);
        Pump(2);
    }
}

TEST_F(MatchupTest, ButtonOneHasNoObjectAndTheOthersShowAndHide) {
    Screen* screen = PushScreen(FEEventMatchup::kSingleLine);
    ASSERT_NE(screen, nullptr);
    FEObject* help = Find("HELP_CONTINUE_GROUP");
    FEObject* two = FE::Object::FindObject(kPkg, Screen::kButton2Object);
    ASSERT_TRUE(help && two);
    // With no object behind it, the call has to leave the other two buttons as they are.
    screen->SetButtonVisiblity(Screen::kButton1, false);
    EXPECT_FALSE(Hidden(help));
    EXPECT_FALSE(Hidden(two));
    screen->SetButtonVisiblity(Screen::kButtonContinue, false);
    screen->SetButtonVisiblity(Screen::kButton2, false);
    // Hiding sets the flag and also runs the HIDE script. Showing below clears the flag and runs
    // SHOW.
    EXPECT_TRUE(Hidden(help) && HasScript(help, "HIDE"));
    EXPECT_TRUE(Hidden(two) && HasScript(two, "HIDE"));
    screen->SetButtonVisiblity(Screen::kButtonContinue, true);
    EXPECT_TRUE(!Hidden(help) && HasScript(help, "SHOW"));
}

// Row texts have a fixed limit, so longer ones are cut: 70 characters go in and 49 come back. The
// limit holds for the constructor and for SetLabel alike.
TEST_F(MatchupTest, RowTextsKeepAtMostFortyNineCharacters) {
    const std::string longText(70, 'x');
    // The null text has to read back as an empty string. The constructor takes three texts, so the
    // fourth label is empty too.
    FEEventMatchupDatum single(longText.c_str(), nullptr, "ok", 0, 3);
    EXPECT_EQ(std::string(single.GetLabel(0)), std::string(49, 'x'));
    EXPECT_STREQ(single.GetLabel(1), "");
    EXPECT_STREQ(single.GetLabel(3), "");
    single.SetLabel(2, longText.c_str());
    EXPECT_EQ(std::string(single.GetLabel(2)).size(), 49u);
    EXPECT_EQ(single.mDescHash, 3u) << "the row's index is its second value";
    // Six texts follow the four numbers, so the long one in last place is text 5.
    FEDoubleLineDatum pair(7, 8, 1, 2, "", "", "", "", "", longText.c_str());
    EXPECT_EQ(std::string(pair.GetText(5)).size(), 49u);
    EXPECT_EQ(pair.mDescHash, 7u) << "the first number is its second value";
}

// ---- The race-result flow ----

TEST_F(MatchupTest, FactoryMakesTheRaceResultFlowForTypeThree) {
    FEStateManager* flow = SimplePostRaceFactory::CreatePostRaceFlow(Flow::kTypeRaceResult, &M());
    ASSERT_NE(flow, nullptr);
    EXPECT_STREQ(flow->GetFlowName(), "FERaceResultStateManager");
    EXPECT_TRUE(flow->IsGameMode(Flow::kGameModePostRace));
    // This flow was never pushed to a manager, so the test deletes it itself.
    delete flow;
}

// The racers are added in the reverse of their ranking, so a table that kept the order of adding
// would fail. The rest goes to the statistics page and back, then leaves by accept.
TEST_F(MatchupTest, ResultsListTheRacersInPlaceOrderAndStatisticsAreOneButtonAway) {
    AddRacer("Second");
    AddRacer("First");
    mRace.mRacers[0].mRanking = 2;
    mRace.mRacers[1].mRanking = 1;
    mRace.mRaceType = 1; // single line
    Result& flow = StartResults();
    ASSERT_EQ(flow.GetCurrentState(), Flow::kStateResults);
    ASSERT_NE(Screen::mpInstance, nullptr);
    EXPECT_EQ(Screen::mpInstance->CountData(), 2);
    EXPECT_TRUE(TextIs(Find("COLUMN_TWO_R1"), "First"));
    EXPECT_TRUE(TextIs(Find("COLUMN_TWO_R2"), "Second"));
    EXPECT_TRUE(Hidden(Find("SINGLE_LINE_DATA_ROW_3")));
    EXPECT_TRUE(Hidden(FE::Object::FindObject(kPkg, Screen::kBackground0))) << "the result table hides the backgrounds";
    EXPECT_TRUE(Hidden(Find("TIMER_GROUP"))) << "offline: no countdown";

    // Button 4 leads from the results to the statistics. Pad back returns, and the results screen
    // is up again.
    M().OnPadButton(4);
    Pump();
    EXPECT_EQ(flow.GetCurrentState(), Flow::kStateStats);
    ASSERT_NE(FePostRaceStats::sInstance, nullptr);
    M().OnPadBack();
    Pump();
    EXPECT_EQ(flow.GetCurrentState(), Flow::kStateResults);
    EXPECT_NE(Screen::mpInstance, nullptr);
    // One sound for each change of page, in order. It is compared before the accept, so that press
    // isn't covered by the check.
    EXPECT_EQ(sMatchupSounds, (std::vector<int>{Result::kSoundForward, Result::kSoundBack}));

    M().OnPadAccept();
    Pump();
    EXPECT_FALSE(FlowRunning());
    // The game is unpaused before gameplay hears that it may start the outro.
    EXPECT_EQ(sMatchupEvents, (std::vector<std::string>{"unpause", "outro"}));
}

// Racers are paired in order, R1 with R2 and R3 with R4. Track type 2 keeps the first on the left
// and type 0 swaps each pair. A racer without a partner goes left in both cases shown, with an
// empty right side.
TEST_F(MatchupTest, PairsShowTheSecondResultOnTheLeftUnlessTheHubsTrackTypeIsTwoAndAnOddOneEndsOneSided) {
    const struct {
        int mTrackType;
        int mRacers;
        std::vector<std::string> mLeft, mRight; // by row
    } rows[] = {
        {0, 4, {"R2", "R4"}, {"R1", "R3"}},
        {2, 4, {"R1", "R3"}, {"R2", "R4"}},
        {2, 3, {"R1", "R3"}, {"R2", ""}},
        {1, 1, {"R1"}, {""}},
    };
    for (const auto& r : rows) {
        // Each case builds its own field, so the racers and names of the one before have to go
        // first.
        mRace.mRacers.clear();
        mRace.mNames.clear();
        for (int i = 1; i <= r.mRacers; ++i) AddRacer(("R" + std::to_string(i)).c_str());
        mRace.mRaceType = 16; // drag: pairs
        mHub.mTrackType = r.mTrackType;
        gTheDALManager.UnserveAll();
        // The flow finds the track type by way of the current hub's key, so the key has to be
        // served before the flow starts.
        Serve(DALIds::kCurrentHub, int(HubSource::kKey));
        Result& flow = StartResults();
        ASSERT_NE(Screen::mpInstance, nullptr);
        EXPECT_EQ(Screen::mpInstance->GetLayout(), FEEventMatchup::kDoubleLine);
        EXPECT_EQ(Screen::mpInstance->CountData(), int(r.mLeft.size())) << r.mRacers;
        for (size_t row = 0; row < r.mLeft.size(); ++row) {
            const std::string n = std::to_string(row + 1);
            EXPECT_TRUE(TextIs(Find("DL_COLUMN_TWO_TEXT1_R" + n), r.mLeft[row])) << r.mTrackType << " row " << n;
            EXPECT_TRUE(TextIs(Find("DL_COLUMN_FOUR_TEXT1_R" + n), r.mRight[row])) << r.mTrackType << " row " << n;
        }
        // Ends the flow by a direct call instead of a pad press, since leaving isn't what this
        // test is about.
        flow.ExitPostRace(Flow::kExitContinue);
        Pump();
        ASSERT_FALSE(FlowRunning());
    }
}

// After a crash the flow skips the results table. Accept then depends on the repair markers: with
// 0 a notice that the race is left, with 1 the question whether to restart.
TEST_F(MatchupTest, ACrashedPlayerOpensOnTheTotalledStatisticsAndAcceptEitherOffersTheRestartOrLeaves) {
    AddRacer("Player", 300.0f, true);
    const struct {
        int mMarkers;
        int mDialogState;
        int mButton;
        std::vector<std::string> mEvents;
    } rows[] = {
        {0, Result::kStateLeaveNotice, 0, {"unpause", "escaped 2"}},
        {1, Flow::kStateRestartQuestion, 0, {"unpause", "escaped 2"}}, // no: leave the race
    };
    for (const auto& r : rows) {
        gTheDALManager.UnserveAll();
        // Served before the flow starts, because it decides which state the flow opens in.
        Serve(Result::kDalCrashing, 1);
        sMatchupEvents.clear();
        Result& flow = StartResults();
        ASSERT_EQ(flow.GetCurrentState(), Result::kStateCrashedStats);
        EXPECT_EQ(Screen::mpInstance, nullptr) << "straight to the statistics page";
        ASSERT_NE(FePostRaceStats::sInstance, nullptr);
        EXPECT_FALSE(Hidden(FE::Object::FindObject("FePostRaceStats.fng", FEHashUpper("DOTS")))) << "totalled-car art";
        EXPECT_FALSE(Hidden(FE::Object::FindObject("FePostRaceStats.fng", FEHashUpper("MAIN_GROUP"))));
        // Set while the statistics are up and before accept, since the choice between the two
        // dialogs is made on that press.
        flow.GetDamage()->mTotalledRepairMarkers = r.mMarkers;
        M().OnPadAccept();
        Pump();
        ASSERT_EQ(flow.GetCurrentState(), r.mDialogState) << r.mMarkers;
        ASSERT_NE(FEDialogScreen::GetInstance(), nullptr);
        Press(r.mButton);
        EXPECT_FALSE(FlowRunning()) << r.mMarkers;
        // Both dialogs end with the same two entries here. No "restart" among them shows that
        // button 0 of the question declines.
        EXPECT_EQ(sMatchupEvents, r.mEvents) << r.mMarkers;
    }
}

TEST_F(MatchupTest, OnlineAcceptDoesNothingThePagesHoldInTheLastSecondAndTheCountdownContinues) {
    AddRacer("Player", 300.0f, true);
    // The online mark is served before the flow starts, as the first page already shows the timer
    // and hides the continue button.
    Serve(Flow::kDalOnlineEvent, 1);
    Result& flow = StartResults();
    ASSERT_NE(Screen::mpInstance, nullptr);
    EXPECT_FALSE(Hidden(Find("TIMER_GROUP")));
    EXPECT_TRUE(Hidden(Find("HELP_CONTINUE_GROUP")));
    M().OnPadAccept();
    Pump();
    EXPECT_TRUE(FlowRunning()) << "online, accept does nothing";
    // After 9.5 s the timer is at or below the lock limit, so the page change that works offline
    // is refused.
    Tick(9.5f);
    EXPECT_LE(flow.GetTimerTicks(), Result::kLockTicks);
    M().OnPadButton(4);
    Pump();
    EXPECT_EQ(flow.GetCurrentState(), Flow::kStateResults) << "no page change in the last second";
    EXPECT_TRUE(FlowRunning());
    // This makes 10.1 s in all. The countdown runs out and leaves with the same events as an
    // offline accept.
    Tick(0.6f);
    EXPECT_FALSE(FlowRunning()) << "the countdown ran out";
    EXPECT_EQ(sMatchupEvents, (std::vector<std::string>{"unpause", "outro"}));
}

// ---- The pre-race matchup flow ----

TEST_F(MatchupTest, TheFieldTakesTheLayoutOfItsRaceType) {
    const struct {
        const char* mWhat;
        int mRaceType, mRacers;
        FEEventMatchup::eEventTableType mLayout;
        int mRows;
        bool mLastRowOneSided;
    } rows[] = {
        {"drag race of five", 16, 5, FEEventMatchup::kDoubleLine, 3, true},
        {"drag race of four", 17, 4, FEEventMatchup::kDoubleLine, 2, false},
        {"two classes", 8, 8, FEEventMatchup::kDivided, 8, false},
        {"two classes of nine stop at eight", 8, 9, FEEventMatchup::kDivided, 8, false},
        {"a circuit race of nine stops at eight", 1, 9, FEEventMatchup::kSingleLine, 8, false},
        {"a race type without a table", 22, 3, FEEventMatchup::kSingleLine, 3, false},
    };
    for (const auto& r : rows) {
        mRace.mRacers.clear();
        mRace.mNames.clear();
        // The cars are cleared together with the racers, because AddRacer fills them by index and
        // a longer field would leave its extra cars behind.
        mHud.mMatchup.clear();
        for (int i = 1; i <= r.mRacers; ++i) AddRacer(("R" + std::to_string(i)).c_str(), 100.0f * float(10 - i));
        mRace.mRaceType = r.mRaceType;
        FEPreRaceMatchupStateManager& flow = StartMatchup();
        ASSERT_NE(Screen::mpInstance, nullptr) << r.mWhat;
        EXPECT_EQ(Screen::mpInstance->GetLayout(), r.mLayout) << r.mWhat;
        EXPECT_EQ(Screen::mpInstance->CountData(), r.mRows) << r.mWhat;
        if (r.mLayout == FEEventMatchup::kDoubleLine) {
            const std::string last = std::to_string(r.mRows);
            // Compares two truths: the right name of the last row is empty exactly when the case
            // expects a one-sided row.
            EXPECT_EQ(TextIs(Find("DL_COLUMN_FOUR_TEXT1_R" + last), ""), r.mLastRowOneSided) << r.mWhat;
        }
        if (r.mLayout == FEEventMatchup::kDivided) {
            // Two groups of four, the field in grid order, the ninth nowhere.
            for (int row = 1; row <= 8; ++row) {
                const std::string n = std::to_string(row);
                EXPECT_FALSE(Hidden(Find("DIVIDED_TABLE_DATA_ROW_" + n))) << r.mWhat << " row " << n;
                EXPECT_TRUE(TextIs(Find("DIV_COLUMN_TWO_R" + n), "R" + n)) << r.mWhat << " row " << n;
            }
            PurgeMessages();
            // Called again on an emptied queue, so that the two line messages seen are from this
            // call.
            flow.SetupSplitGroupTable();
            EXPECT_TRUE(Queued("DIV_T_LINES_4") && Queued("DIV_B_LINES_4")) << r.mWhat;
        }
        M().OnPadAccept();
        Pump();
        EXPECT_FALSE(FlowRunning()) << r.mWhat;
    }
}

// The two ways out of the matchup: offline the accept press with no time limit, online the
// countdown on the world clock with accept ignored.
TEST_F(MatchupTest, OfflineOnlyAcceptEndsTheMatchupAndOnlineFiveSecondsDo) {
    AddRacer("Player", 300.0f, true);
    AddRacer("Rival", 280.0f);
    // Offline: no countdown, the continue button, and it waits for accept.
    FEPreRaceMatchupStateManager& offline = StartMatchup();
    ASSERT_NE(Screen::mpInstance, nullptr);
    // The loading screen is released once, as the matchup comes up.
    EXPECT_EQ(sMatchupEvents, (std::vector<std::string>{"loading off 10"}));
    EXPECT_TRUE(Hidden(Find("TIMER_GROUP")));
    EXPECT_FALSE(Hidden(Find("HELP_CONTINUE_GROUP")));
    EXPECT_TRUE(Hidden(FE::Object::FindObject(kPkg, Screen::kButton2Object)));
    EXPECT_EQ(offline.GetCountdownStart(), 0);
    // World clock and frame time both move by a minute, so a countdown on either of them would
    // have ended the flow.
    sWorldClock += 60 * 4000;
    Tick(60.0f);
    EXPECT_TRUE(FlowRunning()) << "a minute later it still waits";
    M().OnPadAccept();
    Pump();
    EXPECT_FALSE(FlowRunning());
    EXPECT_EQ(sMatchupEvents.back(), "exit matchup");

    // Online: accept does nothing; five seconds of world time end it.
    Serve(FEPreRaceMatchupStateManager::kDalOnlineEvent, 1);
    // The offline part's entries are dropped before the second flow starts.
    sMatchupEvents.clear();
    FEPreRaceMatchupStateManager& online = StartMatchup();
    ASSERT_NE(Screen::mpInstance, nullptr);
    EXPECT_EQ(online.GetCountdownStart(), int(sWorldClock));
    EXPECT_FALSE(Hidden(Find("TIMER_GROUP")));
    EXPECT_TRUE(Hidden(Find("HELP_CONTINUE_GROUP")));
    M().OnPadAccept();
    Pump();
    EXPECT_TRUE(FlowRunning());
    // 16000 of the 20000 ticks have passed. Tick(0.0f) adds no frame time, so the world clock
    // alone decides.
    sWorldClock += 4 * 4000;
    Tick(0.0f);
    EXPECT_TRUE(FlowRunning()) << "one second left";
    // Now exactly 20000 ticks have passed since the start, and that is enough to end the matchup.
    sWorldClock += 4000;
    Tick(0.0f);
    EXPECT_FALSE(FlowRunning());
}

TEST_F(MatchupTest, WithoutRaceParametersTheMatchupEndsBeforeAnyScreen) {
    AddRacer("Player", 300.0f, true);
    // Without race parameters there is no field to show, so the flow ends during the pump in
    // StartMatchup. Its return value is left unused for that reason.
    mRace.mParameters = false;
    StartMatchup();
    EXPECT_FALSE(FlowRunning());
    EXPECT_EQ(Screen::mpInstance, nullptr);
    EXPECT_EQ(sMatchupEvents, (std::vector<std::string>{"exit matchup"})) << "no screen, so no loading-screen call";
}

// The package of the sample disc with fewer rows than a field: the table shows what it has rows for.
class ShortMatchupTest : public MatchupTest {
protected:
    // The row count has to be set before the base SetUp, which writes the package from it.
    void SetUp() override {
        mRows = 5;
        MatchupTest::SetUp();
    }
};

TEST_F(ShortMatchupTest, APackageWithFewerRowsBindsOnlyThose) {
    Screen* screen = PushScreen(FEEventMatchup::kDivided);
    ASSERT_NE(screen, nullptr);
    // The divided layout binds 8 rows over the full package. Here the count stops at the 5 that
    // exist.
    EXPECT_EQ(screen->CountSlots(), 5);
}

// The results' texts on the sample disc, in every sample language (a text
// missing from the tables prints "???"): a drag pair's result, the race time
// then the top speed, and the words in place of a figure, by how a racer
// left the race.
TEST(MatchupSampleTexts, EveryLanguageGivesADragResultAndEachWayOutOfTheRaceItsText) {
    const struct {
        const char* what;
        u32 key;
        std::vector<std::u16string> args; // in this order in the text
    } cases[] = {
        {"a drag racer's time and top speed", 0x19C4712B, {u"{0:s}", u"{1:s}"}},
        {"crashed out", 0x5ABE2E76, {}},
        {"engine blown", 0xC1447D20, {}},
        {"disconnected", 0x6D83E1DC, {}},
        {"false start", 0x6AA125C1, {}},
        {"did not finish", 0xDBD14921, {}},
    };
    // The texts are parsed from each language's source and searched by hash, so this test needs
    // neither the fixture nor a running engine.
    for (const kltools::SampleLanguage& language : kltools::SampleLanguages()) {
        std::vector<kltools::LocText> texts;
        std::string error;
        ASSERT_TRUE(kltools::ParseLocSource(language.mGlobal, texts, error)) << error;
        for (const auto& c : cases) {
            // The loop doesn't stop at a match, so the pointer ends on the last text with the key.
            const std::u16string* text = nullptr;
            for (const kltools::LocText& t : texts)
                if (t.mHash == c.key) text = &t.mText; // a later text of a key replaces the earlier
            ASSERT_NE(text, nullptr) << language.mName << ": " << c.what;
            EXPECT_FALSE(text->empty()) << language.mName << ": " << c.what;
            size_t at = 0;
            for (const std::u16string& arg : c.args) {
                // The search for an argument starts where the one before it was found. A text with
                // {1:s} ahead of {0:s} therefore fails, which keeps the time before the top speed.
                at = text->find(arg, at);
                EXPECT_NE(at, std::u16string::npos) << language.mName << ": " << c.what;
                // A search from npos can't find anything, so going on would just report the same
                // text again.
                if (at == std::u16string::npos) break;
            }
        }
    }
}

} // namespace
