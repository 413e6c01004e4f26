// The series, split-screen, practice and demo post-race flows over the
// sample disc's packages: how each leaves, what it tells gameplay, and what
// its pads and triggers do on its own page.
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/flows/postrace_flow.h"
#include "fe/ingame/flows/postrace_more_flows.h"
#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ingame/race_request_flows.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/iface/camera_calls.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_postrace_packages.h"

#include <string>
#include <vector>

namespace postrace_more_test {

using namespace FlowsTest;
using Flow = FEPostRaceStateManager;

// The hooks that write to these lists are lambdas without captures, so the lists live outside the
// fixture. SetUp empties them for each test.
std::vector<std::string> sMoreCalls;    // what the flow asked of the game, in order
std::vector<std::string> sMoreMessages; // what reached gameplay, in order
std::vector<int> sMoreSounds;

// mExtraPackages keeps bare pointers into these strings, so they must outlive the fixture's use of
// them and not be changed after SetUp has taken their c_str().
std::string sMoreDialog, sMorePlayerList, sMoreSplit, sMoreDemo, sMorePractice, sMoreRewards;

// Runs the flows under a real manager with the disc's packages, and records the calls into the
// game, the messages on the gameplay port and the sound ids. Tests that check an exit compare
// whole lists, so an extra call or message fails them as well as a lost one.
class PostRaceMoreTest : public Fixture {
protected:
    void SetUp() override {
        sMoreDialog = kltools::FngFeDialogDescription();
        sMorePlayerList = kltools::FngPostRaceDescription("FePostRacePlayerList.fng");
        sMoreSplit = kltools::FngPostRaceDescription("FePostRaceRewards_Split.fng");
        sMoreDemo = kltools::FngPostRaceDescription("DEMO_FEWiiPostRaceResults.fng");
        sMorePractice = kltools::FngPostRaceDescription("FePracticeMenu.fng");
        sMoreRewards = kltools::FngPostRaceDescription("FEPostRaceRewards.fng");
        // The list has to be complete before the base SetUp runs, as that is where the packages
        // are taken up.
        mExtraPackages = {sMoreDialog.c_str(), sMorePlayerList.c_str(), sMoreSplit.c_str(),
                          sMoreDemo.c_str(),   sMorePractice.c_str(),   sMoreRewards.c_str()};
        Fixture::SetUp();
        Verude::Init();
        sMoreCalls.clear();
        sMoreMessages.clear();
        sMoreSounds.clear();
        // Starts from default hooks, so nothing set by an earlier test remains, then replaces the
        // three whose calls the tests look for.
        gFEPostRaceCalls = FEPostRaceCalls{};
        gFEPostRaceCalls.mRestartRace = [] { sMoreCalls.push_back("restart"); };
        gFEPostRaceCalls.mUnPause = [] { sMoreCalls.push_back("unpause"); };
        gFEPostRaceCalls.mLoadingScreenOn = [](int, int) { sMoreCalls.push_back("loading on"); };
        FESound::sRequestedId = [](int id) { sMoreSounds.push_back(id); };
        // These handlers listen on the gameplay port, while the series flow listens on the front
        // end's. An "exit heat" in the list is therefore what the flow sent on, not the notice a
        // test put in.
        mHandlers = {
            Verude::Handler::Create<MFlowReadyForOutro>([](const MFlowReadyForOutro&) { sMoreMessages.push_back("outro"); },
                                                        Verude::kPortGameplay, 0),
            Verude::Handler::Create<MNotifyExitHeat>([](const MNotifyExitHeat&) { sMoreMessages.push_back("exit heat"); },
                                                     Verude::kPortGameplay, 0),
        };
    }
    void TearDown() override {
        // The handlers go before the base fixture is taken down, and the global hooks are put back
        // so that later tests do not write to these lists.
        for (Verude::HHANDLER& h : mHandlers) Verude::Handler::Destroy(h);
        gFEPostRaceCalls = FEPostRaceCalls{};
        FESound::sRequestedId = nullptr;
        // A test may end with a question still up, and the dialog must not reach the next test.
        FEDialogScreen::DeleteConfig();
        Fixture::TearDown();
    }
    // Values the flow takes when it is built, such as the online flag, have to be served before
    // Start. An assertion that fails here returns from this helper and not from the test.
    static void Serve(int id, int value) { ASSERT_TRUE(gTheDALManager.ServeInt(id, value)); }
    // A flow of the factory's type under the root, its first page up and entered.
    template <class F>
    F& Start(int type) {
        // The flow comes from the factory and not from its constructor, so each test also covers
        // the choice of type. The reference returned is good while the flow runs; after an exit
        // has been pumped, tests ask FlowRunning instead.
        FEStateManager* flow = SimplePostRaceFactory::CreatePostRaceFlow(type, &M());
        EXPECT_NE(dynamic_cast<F*>(flow), nullptr) << "type " << type;
        M().PushChildManager(flow, FEManager::kStatePostRace);
        // The push is queued, so the page and its instance exist only after this.
        Pump();
        return *static_cast<F*>(flow);
    }
    // The flow is the manager's child, so an exit that has gone through leaves no active child.
    bool FlowRunning() const { return mManager->GetActiveChild() != nullptr; }
    static FEObject* Find(const char* package, const char* name) { return FE::Object::FindObject(package, FEHashUpper(name)); }
    static FEObject* Find(const char* package, u32 hash) { return FE::Object::FindObject(package, hash); }
    // An object that is not found counts as hidden, so expecting false also shows that the object
    // is in the package.
    static bool Hidden(const FEObject* o) { return o == nullptr || (o->mFlags & FE::kFlagHidden) != 0; }
    // The type is tested first because the cast to FEString is unchecked.
    static bool TextIs(const FEObject* o, const char* text) {
        return o && o->mType == FE_String && static_cast<const FEString*>(o)->mString == text;
    }
    std::vector<Verude::HHANDLER> mHandlers;
};

// ---- Series ----

TEST_F(PostRaceMoreTest, OfflineTheSeriesPageHasNoTimerAndAcceptGoesOnToTheNextHeat) {
    auto& flow = Start<SeriesPostRaceStateManager>(Flow::kTypeSeries);
    ASSERT_NE(PlayerList::mpInstance, nullptr);
    EXPECT_TRUE(Hidden(Find(Flow::kpacPlayerListScreenName, "TIMER_GROUP")));
    // Six times the length of the online countdown, so a timer running by mistake would have ended
    // the page.
    Tick(30.0f);
    EXPECT_TRUE(FlowRunning()) << "the countdown runs only online";
    EXPECT_FALSE(flow.GetTimer().IsSet());
    M().OnPadAccept();
    Pump();
    EXPECT_FALSE(FlowRunning());
    // The flow tells gameplay once that the heat is left.
    EXPECT_EQ(sMoreMessages, (std::vector<std::string>{"exit heat"}));
    EXPECT_EQ(sMoreCalls, (std::vector<std::string>{"loading on"})) << "heat 0 is not the last";
}

TEST_F(PostRaceMoreTest, OnlineTheSeriesPageIgnoresAcceptAndEndsFiveSecondsAfterItWasBuilt) {
    // Served before the flow starts, so that the page is built as an online one.
    Serve(Flow::kDalOnlineEvent, 1);
    Start<SeriesPostRaceStateManager>(Flow::kTypeSeries);
    EXPECT_FALSE(Hidden(Find(Flow::kpacPlayerListScreenName, "TIMER_GROUP")));
    // If the accept were taken, the flow would be gone before the countdown is tested.
    M().OnPadAccept();
    Pump();
    Tick(4.9f);
    EXPECT_TRUE(FlowRunning()) << "accept does nothing online and 5 s have not passed";
    // 4.9 and 0.2 make 5.1 s, just past the 20000 ticks, so the two steps close in on the limit
    // from both sides.
    Tick(0.2f);
    Pump();
    EXPECT_FALSE(FlowRunning());
    EXPECT_EQ(sMoreMessages, (std::vector<std::string>{"exit heat"}));
}

// Covers the notice in three situations: repeated while the exit runs, sent when the flow has
// gone, and sent through the port as the one cause of the exit.
TEST_F(PostRaceMoreTest, OnlyTheFirstExitHeatNoticeOnTheFrontEndPortEndsTheSeriesPage) {
    Serve(Flow::kDalOnlineEvent, 1);
    auto& flow = Start<SeriesPostRaceStateManager>(Flow::kTypeSeries);
    flow.OnMNotifyExitHeat(MNotifyExitHeat());
    // Asked before the Pump below, while the flow still exists.
    EXPECT_TRUE(flow.IsExitIssued());
    flow.OnMNotifyExitHeat(MNotifyExitHeat()); // while the exit runs
    // And a notice through the port after the flow has gone reaches no handler.
    Pump();
    // The destructor has removed the flow's handler, so this message must change nothing: the list
    // checked below still holds one entry.
    MNotifyExitHeat().Enqueue(Verude::kPortFrontend, 0);
    Pump();
    EXPECT_FALSE(FlowRunning());
    EXPECT_EQ(sMoreMessages, (std::vector<std::string>{"exit heat"}));

    // The port's notice alone ends a fresh page.
    sMoreMessages.clear();
    // A new flow registers a new handler, which shows that the first flow's end did not close the
    // port.
    Start<SeriesPostRaceStateManager>(Flow::kTypeSeries);
    MNotifyExitHeat().Enqueue(Verude::kPortFrontend, 0);
    Pump();
    EXPECT_FALSE(FlowRunning());
    EXPECT_EQ(sMoreMessages, (std::vector<std::string>{"exit heat"}));
}

TEST_F(PostRaceMoreTest, TheSeriesTriggersPlayTheirSoundsEvenWhenThePlayerStays) {
    auto& flow = Start<SeriesPostRaceStateManager>(Flow::kTypeSeries);
    // Drops the sounds of opening the page, so that the list holds those of the triggers alone.
    sMoreSounds.clear();
    M().OnPadButton(FEStateManager::kLTrigger);
    M().OnPadButton(FEStateManager::kRTrigger);
    EXPECT_EQ(sMoreSounds, (std::vector<int>{13, 14}));
    EXPECT_EQ(flow.GetCurrentPlayer(), 0) << "one player: nobody to switch to";
    // Served while the page is already up: the next player is worked out at each press, so the
    // following trigger moves from 0 to 1.
    Serve(Flow::kDalSplitScreenEvent, 1);
    M().OnPadButton(FEStateManager::kRTrigger);
    EXPECT_EQ(flow.GetCurrentPlayer(), 1);
}

// ---- Split screen ----

TEST_F(PostRaceMoreTest, TheSplitRewardsRestartOnBackWithoutAQuestionAndContinueOnAccept) {
    // Each row is one way out, with its sound and the game call it must lead to.
    const struct {
        bool mBack;
        int mSound;
        std::vector<std::string> mCalls;
    } rows[] = {
        {true, 2, {"restart"}},
        {false, 1, {"unpause"}},
    };
    // With damage in the event a repair question would be possible, so the absence of a dialog
    // below is a real result.
    Serve(Flow::kDalEventHasDamage, 1); // the single-player flow would offer a repair
    for (const auto& r : rows) {
        sMoreCalls.clear();
        auto& flow = Start<SplitPostRaceStateManager>(Flow::kTypeSplit);
        EXPECT_EQ(flow.GetCurrentState(), SplitPostRaceStateManager::kStateSplitRewards);
        sMoreSounds.clear();
        if (r.mBack) M().OnPadBack();
        else M().OnPadAccept();
        Pump();
        // Checked after the Pump, since a dialog that had been queued would be up by then.
        EXPECT_EQ(FEDialogScreen::GetInstance(), nullptr) << r.mBack;
        EXPECT_FALSE(FlowRunning()) << r.mBack;
        EXPECT_EQ(sMoreCalls, r.mCalls) << r.mBack;
        // Exactly one sound, so the exit adds none of its own to the one for the button.
        EXPECT_EQ(sMoreSounds, std::vector<int>{r.mSound}) << r.mBack;
    }
}

TEST_F(PostRaceMoreTest, TriggersOnTheSplitRewardsDoNothing) {
    // There is a second player to switch to, so it is the state check alone that stops the
    // triggers.
    Serve(Flow::kDalSplitScreenEvent, 1);
    auto& flow = Start<SplitPostRaceStateManager>(Flow::kTypeSplit);
    sMoreSounds.clear();
    M().OnPadButton(FEStateManager::kLTrigger);
    M().OnPadButton(FEStateManager::kRTrigger);
    Pump();
    EXPECT_TRUE(sMoreSounds.empty());
    EXPECT_EQ(flow.GetCurrentPlayer(), 0);
    EXPECT_EQ(flow.GetCurrentState(), SplitPostRaceStateManager::kStateSplitRewards);
}

// ---- Practice ----

TEST_F(PostRaceMoreTest, ThePracticeMenuShowsTwoButtonsAndACountOutsideOneToThreeChangesNothing) {
    Start<PracticePostRaceStateManager>(Flow::kTypePractice);
    FEPostRacePractice* menu = FEPostRacePractice::sInstance;
    ASSERT_NE(menu, nullptr);
    const char* pkg = FEPostRacePractice::kPackage;
    EXPECT_TRUE(TextIs(Find(pkg, "TEXT_GROUP_3"), "BUTTON 3")) << "even though the button is off";
    // Takes the flags of the three buttons and, at index 3, the hash of the current one. A button
    // that is missing is entered as all ones, which keeps the indices in place.
    auto snapshot = [&] {
        std::vector<u32> s;
        for (int i = 0; i < 3; ++i) s.push_back(menu->GetButton(i) ? menu->GetButton(i)->mFlags : 0xFFFFFFFFu);
        FEObject* current = FE::Button::GetCurrentButton(pkg);
        s.push_back(current ? current->mNameHash : 0);
        return s;
    };
    const std::vector<u32> two = snapshot();
    EXPECT_FALSE(two[0] & FEObject::kButtonDisabled);
    EXPECT_FALSE(two[1] & FEObject::kButtonDisabled);
    // Setup switches on the first two buttons, and the count of 2 set by the flow switches this
    // one off.
    EXPECT_TRUE(two[2] & FEObject::kButtonDisabled);
    EXPECT_EQ(two[3], FEPostRacePractice::GetButtonHash(0));
    // The highlight is moved off the first button, because a count that was wrongly accepted would
    // put it back there and show up in the comparison.
    FE::Button::SetCurrentButton(pkg, FEPostRacePractice::GetButtonHash(1), true);
    const std::vector<u32> moved = snapshot();
    // One value on each side of the range 1 to 3, and a negative one.
    for (int n : {0, 4, -1}) {
        menu->SetNumberOfButtons(n);
        EXPECT_EQ(snapshot(), moved) << n;
    }
}

TEST_F(PostRaceMoreTest, PadRightOnThePracticeMenuPlaysTheMoveSoundThenTheNoMoveSound) {
    Start<PracticePostRaceStateManager>(Flow::kTypePractice);
    FEPostRacePractice* menu = FEPostRacePractice::sInstance;
    ASSERT_NE(menu, nullptr);
    // Sets the reference for the sounds. The presses below are compared with the button remembered
    // here.
    menu->ShowScreen(true); // remembers button 0
    sMoreSounds.clear();
    // The engine moves the highlight before the screen hears the pad.
    FE::Button::SetCurrentButton(FEPostRacePractice::kPackage, FEPostRacePractice::GetButtonHash(1), true);
    // Button 0 is remembered and button 1 is current, so this counts as a move: sound 8, and
    // button 1 is remembered.
    menu->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0);
    menu->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0); // button 2 is off: no move
    // The test does not move the highlight back, so the left press finds button 1 unchanged and
    // plays the no-move sound, 22.
    menu->NotificationMessage(FEHashUpper("PAD_LEFT"), nullptr, 0, 0);
    EXPECT_EQ(sMoreSounds, (std::vector<int>{8, 23, 22}));
}

// The three ways out differ in both the game call and the message to gameplay, so each row checks
// the two lists together.
TEST_F(PostRaceMoreTest, ThePracticeButtonsRestartOrLeaveAndAnAcceptNoButtonTookGoesOn) {
    const struct {
        const char* mWhat;
        int mButton; // -1: accept
        std::vector<std::string> mCalls, mMessages;
    } rows[] = {
        {"button 0 restarts", 0, {"restart"}, {}},
        {"button 1 leaves", 1, {"unpause"}, {"outro"}},
        {"an accept goes on as after a heat", -1, {"loading on"}, {"exit heat"}},
    };
    for (const auto& r : rows) {
        sMoreCalls.clear();
        sMoreMessages.clear();
        // Every row needs a new flow, since the exit of the row before has ended the last one.
        Start<PracticePostRaceStateManager>(Flow::kTypePractice);
        sMoreSounds.clear();
        if (r.mButton < 0) M().OnPadAccept();
        else M().OnButtonPressed(FEPostRacePractice::GetButtonHash(r.mButton));
        Pump();
        EXPECT_FALSE(FlowRunning()) << r.mWhat;
        EXPECT_EQ(sMoreCalls, r.mCalls) << r.mWhat;
        EXPECT_EQ(sMoreMessages, r.mMessages) << r.mWhat;
        // The accept sound is the same for all three, played once.
        EXPECT_EQ(sMoreSounds, std::vector<int>{1}) << r.mWhat;
    }
    // The third button's hash is not a choice.
    auto& flow = Start<PracticePostRaceStateManager>(Flow::kTypePractice);
    // The third button has a valid hash though it is switched off, so this shows that the flow
    // itself turns it down.
    M().OnButtonPressed(FEPostRacePractice::GetButtonHash(2));
    Pump();
    EXPECT_TRUE(FlowRunning());
    EXPECT_FALSE(flow.IsExitIssued());
}

// ---- Demo ----

TEST_F(PostRaceMoreTest, TheDemoResultsOpenOnThePlayersRowAndBackDoesNothing) {
    // Place 3 must end as the script POS3 on the bar, which is what the next checks read back from
    // the package.
    Serve(Flow::kDalPosition, 3);
    auto& flow = Start<FEDemoPostRaceStateManager>(Flow::kTypeDemo);
    ASSERT_NE(FePostRaceResults::sInstance, nullptr);
    EXPECT_TRUE(FE::Object::IsScriptSet(Find(FEDemoPostRaceStateManager::kpacDemoResultsScreenName, "HIGHLIGHT_BAR"),
                                        FEHashUpper("POS3")));
    // The demo overrides back and the triggers with empty bodies, so neither the restart question
    // nor another page may follow.
    M().OnPadBack();
    M().OnPadButton(FEStateManager::kLTrigger);
    Pump();
    EXPECT_TRUE(FlowRunning());
    EXPECT_EQ(FEDialogScreen::GetInstance(), nullptr) << "no restart question";
    EXPECT_EQ(flow.GetCurrentState(), Flow::kStateResults);
}

TEST_F(PostRaceMoreTest, EveryDrivingAidAnswerRestartsTheDemoRace) {
    // Each answer ends its flow, so the question is reached afresh for every button.
    for (int button = 0; button < 3; ++button) {
        sMoreCalls.clear();
        auto& flow = Start<FEDemoPostRaceStateManager>(Flow::kTypeDemo);
        M().OnPadAccept();
        Pump();
        ASSERT_NE(FEDialogScreen::GetInstance(), nullptr) << button;
        EXPECT_EQ(flow.GetCurrentState(), FEDemoPostRaceStateManager::kStateAids);
        // The hash is read from the dialog while it is up, so the press is one the open question
        // offers.
        M().OnButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump();
        EXPECT_FALSE(FlowRunning()) << button;
        // The answers differ in the aids they set, but all three must lead to the same single
        // restart.
        EXPECT_EQ(sMoreCalls, (std::vector<std::string>{"restart"})) << button;
    }
}

// The pad's accept reaches the flow while the question is up: it must not
// stack a second question that a single answer would leave behind.
TEST_F(PostRaceMoreTest, AnAcceptWhileTheAidQuestionIsUpAsksItNoSecondTime) {
    auto& flow = Start<FEDemoPostRaceStateManager>(Flow::kTypeDemo);
    M().OnPadAccept();
    Pump();
    // Kept to compare by address later: a second question would put another dialog in its place.
    const FEDialogScreen* asked = FEDialogScreen::GetInstance();
    ASSERT_NE(asked, nullptr);
    sMoreSounds.clear();
    // Calls the flow directly, so the accept is sure to reach it and not be taken by the dialog on
    // the way.
    flow.HandlePadAccept();
    Pump();
    EXPECT_EQ(FEDialogScreen::GetInstance(), asked);
    EXPECT_EQ(flow.GetCurrentState(), FEDemoPostRaceStateManager::kStateAids);
    EXPECT_TRUE(sMoreSounds.empty()) << "the question is not shown over again";
    // One answer has to clear everything. Were a second question stacked, a dialog would still be
    // there after it.
    M().OnButtonPressed(FEDialogScreen::GetButtonHash(0));
    Pump();
    EXPECT_FALSE(FlowRunning());
    EXPECT_EQ(FEDialogScreen::GetInstance(), nullptr);
    EXPECT_EQ(sMoreCalls, (std::vector<std::string>{"restart"}));
}

TEST_F(PostRaceMoreTest, TheFactoryMakesTheFlowOfEachType) {
    const struct {
        int mType;
        const char* mName;
    } rows[] = {
        {Flow::kTypeSeries, "SeriesPostRaceStateManager"},
        {Flow::kTypeSplit, "SplitPostRaceStateManager"},
        {Flow::kTypePractice, "PracticePostRaceStateManager"},
        {Flow::kTypeDemo, "FEDemoPostRaceStateManager"},
    };
    for (const auto& r : rows) {
        // The flow is not pushed on the manager, so it stays the test's own and is deleted below
        // without having been started.
        FEStateManager* flow = SimplePostRaceFactory::CreatePostRaceFlow(r.mType, &M());
        // Fatal, because the lines below call through the pointer.
        ASSERT_NE(flow, nullptr) << r.mType;
        EXPECT_STREQ(flow->GetFlowName(), r.mName);
        // Each type must answer to the shared post-race mode as well as to its own name.
        EXPECT_TRUE(flow->IsGameMode(Flow::kGameModePostRace)) << r.mName;
        delete flow;
    }
}

} // namespace postrace_more_test
