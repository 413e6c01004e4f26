// The post-race flows over real packages: how a flow leaves and what it
// tells gameplay, the restart's repair offer, the repair flows' dialog, the
// pages' objects and the builders that fill them, and the single-player
// flow's pad handling.
#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_game_source.h"
#include "data/dal_race_test_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/flows/car_repair.h"
#include "fe/ingame/flows/postrace_flow.h"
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

namespace {

using namespace FlowsTest;
using DALCareerCommands::CarDamageInfoFromRace;
using Flow = FEPostRaceStateManager;

// Written by the hooks that SetUp installs and compared as a whole vector, so a missing, extra or
// reordered call fails a test. It is kept apart from sMessages, so nothing here checks the order
// between a call and a message.
std::vector<std::string> sCalls;    // what the flow asked of the game, in order
std::vector<std::string> sMessages; // what reached gameplay and the cameras, in order
// Sound ids in the order FESound::sRequestedId receives them. Tests clear it just before the input
// they measure, so sounds from the page's entry do not count.
std::vector<int> sSounds;

void Log(std::vector<std::string>& to, const std::string& s) { to.push_back(s); }

// A career hub whose car may be repaired: the data layer's repair reaches it.
class RepairSource : public DALGameSource {
public:
    // Hands back the source itself as the hub, so there is a non-null hub without building a
    // separate object for it.
    DALHub_t GetCurrentHub() override { return this; }
    // The comma operator counts the repair and then returns true, so each repair asked for
    // succeeds and mRepairs tells how many there were.
    bool RepairPlayerCareerDamage(int) override { return ++mRepairs, true; }
    int mRepairs = 0;
};

// A flow that holds a repair flow and keeps the code it handed back.
struct Parent : public FEStateManager {
    using FEStateManager::FEStateManager;
    void Start() override {}
    void HandleChildFlowDone(int code) override { mCode = code; }
    // Starts at -2, which is neither of the codes the tests expect (0 and 1). A child flow that
    // ends without reporting is therefore seen as a failure and not as a result.
    int mCode = -2;
};

// Package texts stay at file scope because mExtraPackages holds bare c_str() pointers into them.
// Locals in SetUp would be gone while the fixture still used the pointers.
std::string sDialog, sRewards, sRewardsSplit, sResults, sStats, sMultiClass, sPlayerList, sDamage;

// Fixture for the post-race tests. SetUp builds the packages, starts the base fixture and then
// installs logging hooks and message handlers; TearDown takes these out again before the base
// fixture ends. The helpers serve data-layer values, start a flow and press buttons, and the
// button helpers pump so that a press has taken effect when they return.
class PostRaceTest : public Fixture {
protected:
    void SetUp() override {
        // All the texts are assigned before their pointers are collected below. Assigning to one
        // of these strings afterwards could move its buffer and leave a stale pointer in
        // mExtraPackages.
        sDialog = kltools::FngFeDialogDescription();
        sRewards = kltools::FngPostRaceDescription("FEPostRaceRewards.fng");
        sRewardsSplit = kltools::FngPostRaceDescription("FePostRaceRewards_Split.fng");
        sResults = kltools::FngPostRaceDescription("FePostRaceResults.fng", 10); // rows 1-10 only
        sStats = kltools::FngPostRaceDescription("FePostRaceStats.fng");
        sMultiClass = kltools::FngPostRaceDescription("FePostRaceMultiClass.fng");
        sPlayerList = kltools::FngPostRaceDescription("FePostRacePlayerList.fng");
        sDamage = kltools::FngPostRaceDescription("FeDamageDialog.fng");
        // Filled before Fixture::SetUp runs, so the list is complete by the time the base fixture
        // starts.
        mExtraPackages = {sDialog.c_str(),  sRewards.c_str(),     sRewardsSplit.c_str(), sResults.c_str(),
                          sStats.c_str(),   sMultiClass.c_str(), sPlayerList.c_str(),   sDamage.c_str()};
        Fixture::SetUp();
        Verude::Init(); // once: it lives for the process
        // The logs are globals and outlive a test, so what the previous one left must go before
        // the new hooks start to write.
        sCalls.clear();
        sMessages.clear();
        sSounds.clear();
        // Reset to defaults before the four hooks are set, so a hook that a single test adds, such
        // as mFirstPlayerOpponent, does not carry over into the next one.
        gFEPostRaceCalls = FEPostRaceCalls{};
        gFEPostRaceCalls.mRestartRace = [] { Log(sCalls, "restart"); };
        gFEPostRaceCalls.mUnPause = [] { Log(sCalls, "unpause"); };
        gFEPostRaceCalls.mQuitToFE = [](int e, int l) { Log(sCalls, "quit " + std::to_string(e) + " " + std::to_string(l)); };
        gFEPostRaceCalls.mLoadingScreenOn = [](int r, int d) {
            Log(sCalls, "loading on " + std::to_string(r) + " " + std::to_string(d));
        };
        // The camera restart is logged with the game calls and not with the messages, which lets a
        // test check that "cameras" comes before "restart" or "unpause".
        Sim::gCameraCalls.mRestartRace = [] { Log(sCalls, "cameras"); };
        FESound::sRequestedId = [](int id) { sSounds.push_back(id); };
        // The returned handles are kept because TearDown must destroy each handler. The three
        // gameplay messages are listened for on the gameplay port and the freeze message on the
        // camera port.
        mHandlers = {
            Verude::Handler::Create<MFlowReadyForOutro>([](const MFlowReadyForOutro&) { Log(sMessages, "outro"); },
                                                        Verude::kPortGameplay, 0),
            Verude::Handler::Create<MNotifyEscaped>(
                [](const MNotifyEscaped& m) { Log(sMessages, "escaped " + std::to_string(m.GetReason())); },
                Verude::kPortGameplay, 0),
            Verude::Handler::Create<MNotifyExitHeat>([](const MNotifyExitHeat&) { Log(sMessages, "exit heat"); },
                                                     Verude::kPortGameplay, 0),
            Verude::Handler::Create<MFreezeCamera>(
                [](const MFreezeCamera& m) { Log(sMessages, m.GetIsFrozen() ? "freeze" : "unfreeze"); },
                Verude::kPortCameraMessagePort, 0),
        };
    }
    // Undoes SetUp before the base fixture shuts down. The two data sources are set to null here
    // because tests pass the addresses of their own locals, and those objects no longer exist once
    // the test body has returned.
    void TearDown() override {
        for (Verude::HHANDLER& h : mHandlers) Verude::Handler::Destroy(h);
        gFEPostRaceCalls = FEPostRaceCalls{};
        Sim::gCameraCalls.mRestartRace = nullptr;
        FESound::sRequestedId = nullptr;
        DALGame::SetSource(nullptr);
        DALRace::SetSource(nullptr);
        FEDialogScreen::DeleteConfig();
        Fixture::TearDown();
    }
    // A failed ASSERT returns from this helper and not from the calling test. The test is marked
    // as failed but goes on with the value unserved.
    static void Serve(int id, int value) { ASSERT_TRUE(gTheDALManager.ServeInt(id, value)); }
    // The result of GetInt is dropped and v starts at 0, so an id that leaves v untouched reads as
    // 0. Tests that expect 0 here serve the id beforehand, which keeps the check meaningful.
    static int Served(int id) {
        int v = 0;
        gTheDALManager.GetInt(id, v);
        return v;
    }
    // The single-player flow under the root, its rewards page up and entered.
    SinglePlayerPostRaceStateManager& StartFlow() {
        // A pushed flow is not deleted by the tests, while one that is never pushed must be, as
        // the factory test does. After an exit, ask FlowRunning and do not touch the returned
        // reference, since the flow may be gone.
        auto* flow = new SinglePlayerPostRaceStateManager(&M());
        M().PushChildManager(flow, FEManager::kStatePostRace);
        Pump();
        return *flow;
    }
    // Asks the root manager for a child, so it can still be used when the flow itself has ended.
    bool FlowRunning() const { return mManager->GetActiveChild() != nullptr; }
    static FEObject* Find(const char* package, const char* name) { return FE::Object::FindObject(package, FEHashUpper(name)); }
    // For objects that the tests know by hash alone.
    static FEObject* Find(const char* package, u32 hash) { return FE::Object::FindObject(package, hash); }
    // A missing object counts as not hidden. A true result therefore also proves that the object
    // exists, while a false one does not.
    static bool Hidden(const FEObject* o) { return o && (o->mFlags & FE::kFlagHidden) != 0; }
    static bool HasScript(const FEObject* o, const char* script) { return FE::Object::IsScriptSet(o, FEHashUpper(script)); }
    // The type is checked before the cast, so a missing object or one that is not a string gives
    // false and the cast is not reached.
    static bool TextIs(const FEObject* o, const char* text) {
        return o && o->mType == FE_String && static_cast<const FEString*>(o)->mString == text;
    }
    // Walks the engine's queue without removing anything. Call it before the next pump, while the
    // message is still waiting, and purge the queue first if older messages could match.
    static bool PackageMessageQueued(u32 message) {
        for (FEMinNode* n = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); n; n = n->mNext)
            if (static_cast<FEMessageNode*>(n)->mMsgID == message) return true;
        return false;
    }
    // Sends the button's hash through the root manager, as the engine would report a press, then
    // pumps so the flow's reaction is complete. This one is for the question dialog, where 0 is no
    // or cancel and 1 is yes or ok.
    void Press(int index) {
        M().OnButtonPressed(FEDialogScreen::GetButtonHash(index));
        Pump();
    }
    // The damage dialog has button hashes of its own, so it needs this separate helper. Which
    // button pays depends on the layout: with two buttons, 1 leaves and 2 pays; with three, 0
    // leaves, 1 uses a marker and 2 pays cash.
    void PressDamage(int index) {
        M().OnButtonPressed(FeDamageDialog::GetButtonHash(index));
        Pump();
    }
    std::vector<Verude::HHANDLER> mHandlers;
};

// ---- Leaving ----

TEST_F(PostRaceTest, OnlyTheFirstExitCountsAndAnExitBeforeAnyPageWaitsForTheEntryAndContinues) {
    // StartFlow has already pumped the page in, so the first exit below is issued at once instead
    // of being deferred.
    SinglePlayerPostRaceStateManager& flow = StartFlow();
    ASSERT_TRUE(flow.IsScreenReady());
    // Both exits are asked for before any pump, so the second arrives while the first is still
    // being carried out and has to be ignored. Otherwise "restart" would show up in sCalls.
    flow.ExitPostRace(Flow::kExitContinue);
    flow.ExitPostRace(Flow::kExitRestart);
    Pump();
    EXPECT_FALSE(FlowRunning());
    EXPECT_EQ(sCalls, (std::vector<std::string>{"cameras", "unpause"})) << "continue once, no restart";
    EXPECT_EQ(sMessages, (std::vector<std::string>{"unfreeze", "outro"}));

    // Asked before its page exists: nothing then, continue once the page has entered.
    sCalls.clear();
    sMessages.clear();
    // Not pushed yet, so it has no page. The exit asked for now is remembered as wanted, but its
    // code is not kept: after the page enters, the flow leaves with continue even though restart
    // was requested.
    auto* early = new SinglePlayerPostRaceStateManager(&M());
    early->ExitPostRace(Flow::kExitRestart);
    EXPECT_TRUE(early->IsExitDeferred());
    EXPECT_FALSE(early->IsExitIssued());
    M().PushChildManager(early, FEManager::kStatePostRace);
    Pump();
    EXPECT_FALSE(FlowRunning()) << "ENTER_COMPLETE let it leave";
    EXPECT_EQ(sCalls, (std::vector<std::string>{"cameras", "unpause"})) << "it left with 9, not the 8 asked for";
}

// Each row serves the race-day flag and the heat, issues one exit code and compares calls,
// messages and loading hint. On a race day, continue adds "quit 3 0" and sends "escaped 2" where
// it otherwise sends "outro". Next heat turns on the loading screen from heats 0 and 1 but not
// from heat 2, though "exit heat" is sent in all three cases.
TEST_F(PostRaceTest, EachExitTellsGameplayWhatComesNext) {
    const struct {
        const char* mWhat;
        int mCode, mDDay, mHeat;
        std::vector<std::string> mCalls, mMessages;
        int mLoadingHint;
    } rows[] = {
        {"restart", Flow::kExitRestart, 0, 0, {"cameras", "restart"}, {"unfreeze"}, 0},
        {"continue after a race-day race", Flow::kExitContinue, 1, 0, {"cameras", "unpause", "quit 3 0"},
         {"unfreeze", "escaped 2"}, 0},
        {"continue", Flow::kExitContinue, 0, 0, {"cameras", "unpause"}, {"unfreeze", "outro"}, 0},
        {"next heat from heat 0", Flow::kExitNextHeat, 0, 0, {"loading on 4 7"}, {"exit heat"}, 0},
        {"next heat from heat 1", Flow::kExitNextHeat, 0, 1, {"loading on 4 7"}, {"exit heat"}, 0},
        {"next heat from heat 2", Flow::kExitNextHeat, 0, 2, {}, {"exit heat"}, 0},
        {"abandon", Flow::kExitAbandon, 0, 0, {"cameras", "unpause"}, {"unfreeze", "escaped 2"}, 4},
    };
    for (const auto& r : rows) {
        // Drops the previous row's values before the new ones are served, and both come before the
        // flow starts.
        gTheDALManager.UnserveAll();
        Serve(Flow::kDalDDayRace, r.mDDay);
        Serve(Flow::kDalCurrentHeat, r.mHeat);
        // The hint sits on the root manager and outlives each flow. Without this reset, the 4 that
        // abandon leaves could reach any row added after it.
        M().mLoadingHint = 0;
        SinglePlayerPostRaceStateManager& flow = StartFlow();
        // Cleared once the flow is up, so the comparison covers what the exit does and not what
        // starting the flow did.
        sCalls.clear();
        sMessages.clear();
        flow.ExitPostRace(r.mCode);
        Pump();
        EXPECT_FALSE(FlowRunning()) << r.mWhat;
        EXPECT_EQ(sCalls, r.mCalls) << r.mWhat;
        EXPECT_EQ(sMessages, r.mMessages) << r.mWhat;
        EXPECT_EQ(M().mLoadingHint, r.mLoadingHint) << r.mWhat;
    }
}

// Type 1 gives the single-player flow, 5, 6, 0 and 99 give null, and 2, 3, 4, 7 and 8 give some
// flow whose kind is not checked. Callers must therefore be ready for a null result.
TEST_F(PostRaceTest, FactoryMakesTheSinglePlayerFlowAndNoFlowForAnOnlineOrUnknownType) {
    FEStateManager* single = SimplePostRaceFactory::CreatePostRaceFlow(1, &M());
    ASSERT_NE(single, nullptr);
    EXPECT_STREQ(single->GetFlowName(), "SinglePlayerPostRaceStateManager");
    EXPECT_TRUE(single->IsGameMode(Flow::kGameModePostRace));
    EXPECT_FALSE(single->IsGameMode(16));
    // The flow was made but not pushed to a manager, so the test still owns it.
    delete single;
    for (int type : {5, 6, 0, 99}) EXPECT_EQ(SimplePostRaceFactory::CreatePostRaceFlow(type, &M()), nullptr) << type;
    for (int type : {2, 3, 4, 7, 8}) {
        FEStateManager* flow = SimplePostRaceFactory::CreatePostRaceFlow(type, &M());
        EXPECT_NE(flow, nullptr) << type;
        // EXPECT_NE does not stop the loop, so flow can be null here after a failure; deleting a
        // null pointer does nothing.
        delete flow;
    }
}

TEST_F(PostRaceTest, TheSecondPlayerIsNextOnlyInASplitScreenEvent) {
    // With no flag served, player 0 is followed by player 0. Once the split-screen event is
    // served, the answer swaps between 0 and 1. The same Flow object gives both answers, so the
    // flag is read at each call and not when the flow is built.
    Flow flow(&M());
    EXPECT_EQ(flow.GetNextPlayerID(0), 0);
    Serve(Flow::kDalSplitScreenEvent, 1);
    EXPECT_EQ(flow.GetNextPlayerID(0), 1);
    EXPECT_EQ(flow.GetNextPlayerID(1), 0);
}

// ---- Restart and repair ----

TEST_F(PostRaceTest, ARestartWithATotalledCarOffersTheRepairWhoseCancelReturnsToTheRewardsAndWhoseRepairRestarts) {
    // Source and marker are shared by both passes of the loop, the cancel first and the repair
    // second. One repair and no marker left at the end thus also show that the cancelled pass
    // spent nothing.
    RepairSource source;
    DALGame::SetSource(&source);
    Serve(Flow::kDalEventHasDamage, 1);
    Serve(DALCareer::kTotalRepairMarkers, 1);
    for (bool repair : {false, true}) {
        sCalls.clear();
        SinglePlayerPostRaceStateManager& flow = StartFlow();
        // Filled in after StartFlow so that nothing done while the page enters can overwrite it.
        // Level 3 stands for a totalled car, and the single totalled marker is what makes the
        // repair possible.
        CarDamageInfoFromRace& damage = *flow.GetDamage();
        damage.mDamageLevel = 3;
        damage.mTotalledRepairMarkers = 1;
        damage.mHasOpponent = true;
        // Back on the rewards page raises the restart question; it does not restart by itself.
        M().OnPadBack();
        Pump();
        EXPECT_EQ(flow.GetCurrentState(), Flow::kStateRestartQuestion);
        Press(1); // yes, restart
        ASSERT_EQ(flow.GetCurrentState(), Flow::kStateRepair) << "repair " << repair;
        ASSERT_NE(flow.GetActiveChild(), nullptr);
        EXPECT_STREQ(flow.GetActiveChild()->GetFlowName(), "FixTotaledCarStateManager");
        if (!repair) {
            Press(0); // cancel the totalled-car marker
            EXPECT_EQ(flow.GetCurrentState(), Flow::kStateRewards);
            EXPECT_EQ(FEDialogScreen::GetInstance(), nullptr) << "the question went";
            EXPECT_NE(FEPostRaceRewards::sInstance, nullptr);
            EXPECT_TRUE(sCalls.empty()) << "no restart";
            // A cancel leaves the flow running on its rewards page. It has to be ended here, or
            // the next pass would push a second flow while this one is still active.
            flow.ExitPostRace(Flow::kExitContinue);
            Pump();
            continue;
        }
        Press(1); // ok: the damage dialog
        ASSERT_NE(FeDamageDialog::mInstance, nullptr);
        EXPECT_TRUE(FeDamageDialog::mInstance->IsTwoButtonDialog());
        // In the two-button layout button 0 is off and button 2 is the one that pays. The repair
        // flow then ends and the restart that had been waiting for it goes ahead.
        PressDamage(2); // use the marker
        EXPECT_FALSE(FlowRunning());
        EXPECT_EQ(sCalls, (std::vector<std::string>{"cameras", "restart"}));
        EXPECT_EQ(source.mRepairs, 1);
        EXPECT_EQ(Served(DALCareer::kTotalRepairMarkers), 0) << "the marker was used";
    }
}

TEST_F(PostRaceTest, ARestartWithoutDamageRestartsAtOnceAndANoToTheQuestionStays) {
    // No damage is served, so a yes goes straight from the question to the restart with no repair
    // flow between.
    SinglePlayerPostRaceStateManager& flow = StartFlow();
    M().OnPadBack();
    Pump();
    // A no takes down the question but not the flow, which is why back can be pressed again on the
    // same flow below.
    Press(0); // no
    EXPECT_EQ(flow.GetCurrentState(), Flow::kStateRewards);
    EXPECT_EQ(FEDialogScreen::GetInstance(), nullptr);
    EXPECT_TRUE(sCalls.empty());
    M().OnPadBack();
    Pump();
    Press(1);
    EXPECT_FALSE(FlowRunning());
    EXPECT_EQ(sCalls, (std::vector<std::string>{"cameras", "restart"}));
    EXPECT_EQ(sMessages, (std::vector<std::string>{"unfreeze"}));
}

TEST_F(PostRaceTest, TheDamagedCarDialogOffersWhatThePlayerCanPayAndRepairsByTheButton) {
    RepairSource source;
    DALGame::SetSource(&source);
    auto* parent = new Parent(&M());
    // The parent stays up for all rows and each row pushes a new repair flow on it, so mCode must
    // be reset per row.
    M().PushChildManager(parent, 7);
    // Each row gives what the player owns, the layout expected, the button pressed and what is
    // left. With 2 markers, 500 cash and a cost of 100, a marker repair leaves 1 and 500, a cash
    // repair leaves 2 and 400, and leaving changes nothing. With one means of payment the dialog
    // has two buttons, so the same index means something else than in the three-button rows.
    const struct {
        const char* mWhat;
        int mMarkers;
        unsigned mCash, mCost;
        int mEventHasCash;
        bool mTwoButtons, mMarkerOnly, mCashOnly;
        int mButton;                 // pressed on the dialog
        int mMarkersLeft, mCashLeft; // after it
    } rows[] = {
        {"one marker, no cash", 1, 0, 100, 1, true, true, false, 2, 0, 0},
        {"one marker, no cash, leave", 1, 0, 100, 1, true, true, false, 1, 1, 0},
        {"cash only", 0, 500, 100, 1, true, false, true, 2, 0, 400},
        {"both, by marker", 2, 500, 100, 1, false, false, false, 1, 1, 500},
        {"both, by cash", 2, 500, 100, 1, false, false, false, 2, 2, 400},
        {"both, leave", 2, 500, 100, 1, false, false, false, 0, 2, 500},
    };
    for (const auto& r : rows) {
        gTheDALManager.UnserveAll();
        Serve(Flow::kDalEventHasCash, r.mEventHasCash);
        Serve(DALCareer::kRepairMarkers, r.mMarkers);
        Serve(DALCareer::kCash, int(r.mCash));
        // The record repeats the served numbers: the dialog is set up from the player's means, and
        // the test then reads the spending back from the served values. The two must agree for a
        // row to make sense.
        CarDamageInfoFromRace damage(0);
        damage.mRepairMarkers = r.mMarkers;
        damage.mCash = r.mCash;
        damage.mRepairCost = r.mCost;
        damage.mDamageLevel = 2;
        damage.mHasOpponent = true;
        parent->mCode = -2;
        // The flow gets the record's address, so damage has to outlive it. Both belong to one pass
        // of the loop, which ends the flow by the button press below.
        auto* fix = new FixDamagedCarStateManager(parent, &damage);
        parent->PushChildManager(fix, 36);
        Pump();
        // The plain question comes first; the damage dialog exists only after a yes.
        Press(1); // yes, repair
        ASSERT_NE(FeDamageDialog::mInstance, nullptr) << r.mWhat;
        const char* pkg = FeDamageDialog::kPackage;
        EXPECT_EQ(FeDamageDialog::mInstance->IsTwoButtonDialog(), r.mTwoButtons) << r.mWhat;
        EXPECT_EQ(fix->IsMarkerOnly(), r.mMarkerOnly) << r.mWhat;
        EXPECT_EQ(fix->IsCashOnly(), r.mCashOnly) << r.mWhat;
        // Level 2: the first two bars only.
        for (int bar = 1; bar <= 3; ++bar) {
            const FEObject* o = FE::Object::FindObject(pkg, bStringHash(("DAMAGE_BAR_" + std::to_string(bar)).c_str()));
            EXPECT_TRUE(HasScript(o, bar <= 2 ? "FILLED" : "UNFILLED")) << r.mWhat << " bar " << bar;
        }
        PressDamage(r.mButton);
        // Code 0 also for the rows that leave: turning down the payment still lets the parent go
        // on, while 1 is the code of a cancel.
        EXPECT_EQ(parent->mCode, 0) << r.mWhat;
        EXPECT_EQ(FeDamageDialog::mInstance, nullptr) << r.mWhat;
        EXPECT_EQ(Served(DALCareer::kRepairMarkers), r.mMarkersLeft) << r.mWhat;
        EXPECT_EQ(Served(DALCareer::kCash), r.mCashLeft) << r.mWhat;
    }
}

TEST_F(PostRaceTest, CancellingTheRepairQuestionsEndsTheRepairFlowsWithOne) {
    auto* parent = new Parent(&M());
    M().PushChildManager(parent, 7);
    CarDamageInfoFromRace damage(0);
    damage.mDamageLevel = 3;
    // The code depends on which question was shown. With nothing to pay with, the player is asked
    // whether to go on unrepaired, so no cancels with 1 and yes goes on with 0. With a marker at
    // hand, no merely declines the repair and also gives 0. For a totalled car, both the cancelled
    // marker question and the notice without a marker end with 1.
    const struct {
        const char* mWhat;
        int mTotalledMarkers, mRepairMarkers;
        bool mTotalled;
        int mButton, mCode;
    } rows[] = {
        {"totalled, cancel the marker question", 1, 0, true, 0, 1},
        {"totalled, no marker: the notice", 0, 0, true, 0, 1},
        {"damaged, nothing to pay with: no", 0, 0, false, 0, 1},
        {"damaged, nothing to pay with: yes, on without a repair", 0, 0, false, 1, 0},
        {"damaged, no to the repair", 0, 1, false, 0, 0},
    };
    for (const auto& r : rows) {
        damage.mTotalledRepairMarkers = r.mTotalledMarkers;
        damage.mRepairMarkers = r.mRepairMarkers;
        damage.mDamageLevel = r.mTotalled ? 3 : 1;
        parent->mCode = -2;
        // The cast gives both branches of the conditional a common type, since pointers to two
        // different flow classes would not convert to each other.
        FEStateManager* fix = r.mTotalled ? static_cast<FEStateManager*>(new FixTotaledCarStateManager(parent, &damage))
                                          : new FixDamagedCarStateManager(parent, &damage);
        parent->PushChildManager(fix, 36);
        Pump();
        ASSERT_NE(FEDialogScreen::GetInstance(), nullptr) << r.mWhat;
        Press(r.mButton);
        EXPECT_EQ(parent->mCode, r.mCode) << r.mWhat;
        EXPECT_EQ(FEDialogScreen::GetInstance(), nullptr) << r.mWhat << ": the question went with the flow";
    }
}

TEST_F(PostRaceTest, TheDamageDialogPlaysAMoveOnlyWhenTheCurrentButtonChanged) {
    // The dialog is pushed as a bare package, with no repair flow behind it, so the sounds below
    // come from its own message handling.
    cFEng::Get().QueuePackagePush(FeDamageDialog::kPackage);
    Pump(2);
    FeDamageDialog* dialog = FeDamageDialog::mInstance;
    ASSERT_NE(dialog, nullptr);
    // Button 0 goes off and the dialog remembers button 1 as current. Later pad messages are
    // compared with this remembered button.
    dialog->SetTwoButtonDialog();
    EXPECT_EQ(dialog->GetRememberedButton(), FeDamageDialog::GetButtonHash(1));
    const u32 left = FEHashUpper("PAD_LEFT"), right = FEHashUpper("PAD_RIGHT");
    sSounds.clear();
    dialog->NotificationMessage(left, nullptr, 0, 0); // button 0 is off: nothing moved
    // Stands in for the engine moving the highlight from 1 to 2. The dialog finds out when the
    // next pad message arrives and the current button differs from the remembered one.
    FE::Button::SetCurrentButton(FeDamageDialog::kPackage, FeDamageDialog::GetButtonHash(2), true);
    dialog->NotificationMessage(right, nullptr, 0, 0);
    dialog->NotificationMessage(right, nullptr, 0, 0);
    // In order: left with nothing moved gives 22; right after the change from 1 to 2 gives the
    // move sound 8, and 2 is remembered; the second right finds 2 still current and gives 23.
    EXPECT_EQ(sSounds, (std::vector<int>{22, 8, 23}));
    EXPECT_EQ(dialog->GetRememberedButton(), FeDamageDialog::GetButtonHash(2));
}

// ---- Pages ----

TEST_F(PostRaceTest, TablePagesBindTheRowsTheirPackageHasAndDriveTheirObjectsByScript) {
    cFEng::Get().QueuePackagePush("FePostRaceResults.fng");
    cFEng::Get().QueuePackagePush("FePostRaceStats.fng");
    cFEng::Get().QueuePackagePush("FePostRaceMultiClass.fng");
    Pump(2);
    FePostRaceResults* results = FePostRaceResults::sInstance;
    FePostRaceStats* stats = FePostRaceStats::sInstance;
    FEPostRaceMultiClass* multi = FEPostRaceMultiClass::sInstance;
    ASSERT_TRUE(results && stats && multi);
    EXPECT_EQ(results->CountSlots(), 10) << "a package with rows 1-10 only";
    EXPECT_EQ(stats->CountSlots(), FePostRaceStats::kRows);
    EXPECT_EQ(multi->CountSlots(), 4) << "rows 5 and 6 are the class rows";

    results->HighlightSelection(3);
    EXPECT_TRUE(HasScript(Find("FePostRaceResults.fng", "HIGHLIGHT_BAR"), "POS3"));

    // Empties the queue first, so an "items5" message found below must come from
    // SetNumSlotsVisible. For the same reason there is no pump between the two.
    cFEng::Get().GetEngine()->mMessageQueue.Purge();
    stats->SetNumSlotsVisible(5);
    for (const char* background : {"BASEPOLY", "BACKING"})
        EXPECT_TRUE(HasScript(Find("FePostRaceStats.fng", background), "items5")) << background;
    EXPECT_TRUE(PackageMessageQueued(FEHashUpper("items5")));

    // The statistics page does not scroll; the results page does.
    for (int i = 0; i < 3; ++i) {
        results->AddDatum(new StatDatum("a", "b", "c", 0));
        stats->AddDatum(new StatDatum("a", "b", "c", 0));
    }
    // Both pages start at index 0 with three entries, so there is room to move down and a page
    // that stays at 0 does so by its own choice.
    results->SetInitialPosition(0, 0);
    stats->SetInitialPosition(0, 0);
    const u32 down = FEHashUpper("PAD_DOWN");
    results->NotificationMessage(down, nullptr, 0, 0);
    stats->NotificationMessage(down, nullptr, 0, 0);
    EXPECT_EQ(results->GetCurrentIndex(), 1);
    EXPECT_EQ(stats->GetCurrentIndex(), 0);

    // A row shows its datum's three texts.
    results->RefreshHeader();
    EXPECT_TRUE(TextIs(Find("FePostRaceResults.fng", "COLUMN_THREE_R2"), "c"));
}

TEST_F(PostRaceTest, RewardsLayoutsShowTheirGroupsByScript) {
    cFEng::Get().QueuePackagePush("FEPostRaceRewards.fng");
    Pump(2);
    FEPostRaceRewards* page = FEPostRaceRewards::sInstance;
    ASSERT_NE(page, nullptr);
    const char* pkg = "FEPostRaceRewards.fng";
    FEObject* main = Find(pkg, "MAIN_GROUP_1");
    FEObject* dday = Find(pkg, "GROUP_4");
    FEObject* split = Find(pkg, 0xE560F4BBu);
    // This mode sets no script on any of the three groups, so all three scripts are ruled out on
    // each. It has to be tested first, before another mode has left scripts behind.
    page->SetScreenMode(FEPostRaceRewards::kModeSingle);
    for (const FEObject* group : {main, dday, split})
        for (const char* s : {"SHOW", "HIDE", "APPEAR"}) EXPECT_FALSE(HasScript(group, s)) << "mode 0 leaves the start layout";
    page->SetScreenMode(FEPostRaceRewards::kModeDDay);
    EXPECT_TRUE(HasScript(main, "HIDE"));
    EXPECT_TRUE(HasScript(dday, "SHOW"));
    EXPECT_TRUE(HasScript(split, "HIDE"));
    // The split group is brought in by APPEAR and not by SHOW, which the race-day group uses.
    page->SetScreenMode(FEPostRaceRewards::kModeSplit);
    EXPECT_TRUE(HasScript(dday, "HIDE"));
    EXPECT_TRUE(HasScript(split, "APPEAR"));

    // Titles and split-screen values go to different text objects, each found here by its own hash
    // or name.
    page->SetRewardTitle(1, "title one");
    page->SetSplitRewardValue(2, "value two");
    EXPECT_TRUE(TextIs(Find(pkg, 0x09C7DD53u), "title one"));
    EXPECT_TRUE(TextIs(Find(pkg, "TARGET_TIME_POINTS"), "value two"));
}

TEST_F(PostRaceTest, PlayerListColumnsShowTheStandingInItsOwnOrderAndTitlesStopAtTheLastColumn) {
    cFEng::Get().QueuePackagePush("FePostRacePlayerList.fng");
    Pump(2);
    PlayerList* list = PlayerList::mpInstance;
    ASSERT_NE(list, nullptr);
    const char* pkg = "FePostRacePlayerList.fng";
    EXPECT_EQ(list->CountSlots(), PlayerList::kRows);
    list->AddDatum(new SeriesDatum("t0", "t1", "t2", "t3", "t4", "t5", 9));
    list->SetInitialPosition(0, 0);
    list->RefreshHeader();
    const char* const columns[6] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"};
    // The third text passed to SeriesDatum is shown in the last column and the ones after it each
    // move up by one, so column three shows "t3" and column six "t2".
    const char* const shown[6] = {"t0", "t1", "t3", "t4", "t5", "t2"};
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(TextIs(Find(pkg, ("COLUMN_" + std::string(columns[c]) + "_R1").c_str()), shown[c])) << columns[c];
    list->SetTableTitle(4, "last");
    // Index 5 is past the last title and must be ignored. Title 4 sits in COLUMN_6_TITLE, so a
    // write that was clamped to the last title would replace "last" with "none".
    list->SetTableTitle(5, "none");
    EXPECT_TRUE(TextIs(Find(pkg, "COLUMN_6_TITLE"), "last"));
    // The list does not move with the pad.
    list->AddDatum(new SeriesDatum("u0", "u1", "u2", "u3", "u4", "u5", 10));
    list->NotificationMessage(FEHashUpper("PAD_DOWN"), nullptr, 0, 0);
    EXPECT_EQ(list->GetCurrentIndex(), 0);
}

TEST_F(PostRaceTest, RowTextsKeepAtMostFortyNineCharacters) {
    // Fifty-six characters, seven more than a row text keeps, so a cut must happen. The
    // constructors and the setters are both tried, since each stores text.
    const std::string longText(56, 'x');
    StatDatum stat(longText.c_str(), "b", longText.c_str(), 0);
    // The sixth argument reads back as label 4, the same shift that puts the third argument last
    // in the player list. That is why label 4 is expected to be long although the fifth argument
    // is empty.
    SeriesDatum series(longText.c_str(), "", "", "", "", longText.c_str(), 0);
    stat.SetSubLabel(longText.c_str());
    series.SetLabel(1, longText.c_str());
    for (const char* text : {stat.GetLabel(), stat.GetSubLabel(), stat.GetStat(), series.GetLabel(0), series.GetLabel(1),
                             series.GetLabel(4)})
        EXPECT_EQ(std::string(text), longText.substr(0, 49));
    // Valid labels are 0 to 5. An index on either side gives an empty string and not null, so the
    // result can go straight to a text object.
    EXPECT_STREQ(series.GetLabel(6), "");
    EXPECT_STREQ(series.GetLabel(-1), "");
}

// ---- Builders ----

int sDalReads = 0;

TEST_F(PostRaceTest, BuildersLeaveAPageAloneWhenItIsNotUpOrThePlayerIsNotOne) {
    // Without the rewards page: not even the race-day flag is read.
    static const DALManager::Interface kCounting{[](int, int&, int, int, int) { return ++sDalReads, false; }, nullptr};
    sDalReads = 0;
    // The interface answers false to each read after counting it, so a builder that touches the
    // data layer through this slot is noticed even though it gets no value.
    ASSERT_TRUE(gTheDALManager.RegisterInterface(3, &kCounting));
    Flow flow(&M());
    // Reset again so that reads made while registering or while building the Flow are not charged
    // to the builders.
    sDalReads = 0;
    flow.SetupRewards(0);
    flow.SetupPlayerList(0);
    flow.SetupMultiClassResults();
    EXPECT_EQ(sDalReads, 0);
    // Takes the counting interface out, since the rest of the test is about the page's contents
    // and not about reads.
    gTheDALManager.RegisterInterface(3, nullptr);

    cFEng::Get().QueuePackagePush("FePostRaceStats.fng");
    Pump(2);
    FePostRaceStats* stats = FePostRaceStats::sInstance;
    ASSERT_NE(stats, nullptr);
    // One entry and a name are put on the page as markers. If the builder cleared or refilled
    // anything for a bad player, either the count or the name would change.
    stats->AddDatum(new StatDatum("kept", "", "", 0));
    stats->SetPlayerName("kept");
    // The page is up this time, so the player index alone, one past the second player or below
    // zero, has to stop the builder.
    for (int player : {2, -1}) {
        flow.SetupStatsPage(player);
        EXPECT_EQ(stats->CountData(), 1) << player;
        EXPECT_TRUE(TextIs(Find("FePostRaceStats.fng", 0x889D72F6u), "kept")) << player;
    }
}

TEST_F(PostRaceTest, TheStatisticsPageShowsTheTriggerArrowsOnlyInASplitScreenEvent) {
    cFEng::Get().QueuePackagePush("FePostRaceStats.fng");
    Pump(2);
    Flow flow(&M());
    // The same page is built twice, with the arrows left visible first and hidden second. The
    // second pass also proves that both arrows exist, because Hidden is false for a missing
    // object.
    for (int split : {1, 0}) {
        gTheDALManager.UnserveAll();
        Serve(Flow::kDalSplitScreenEvent, split);
        flow.SetupStatsPage(0);
        for (const char* arrow : {"LEFT_TOGGLE_1", "RIGHT_TOGGLE_1"})
            EXPECT_EQ(Hidden(Find("FePostRaceStats.fng", arrow)), split == 0) << arrow << " split " << split;
        EXPECT_TRUE(Hidden(Find("FePostRaceStats.fng", 0x7EEBB9B3u))) << "the accept button goes";
    }
}

TEST_F(PostRaceTest, RewardsOfARaceDayRaceChangeOnlyTheLayoutTheAcceptTextAndTheShadowButton) {
    cFEng::Get().QueuePackagePush("FEPostRaceRewards.fng");
    Pump(2);
    FEPostRaceRewards* page = FEPostRaceRewards::sInstance;
    ASSERT_NE(page, nullptr);
    const char* pkg = "FEPostRaceRewards.fng";
    // A marker for the part that must stay as it is: a race-day build may not write the player's
    // name.
    page->SetPlayerName("kept");
    Serve(Flow::kDalDDayRace, 1);
    // The event has no cash, yet the cash group is expected to stay visible at the end, so a
    // race-day build must not act on this flag.
    Serve(Flow::kDalEventHasCash, 0);
    Flow flow(&M());
    flow.SetupRewards(0);
    EXPECT_TRUE(TextIs(Find(pkg, 0x89F47245u), "kept"));
    EXPECT_TRUE(HasScript(Find(pkg, "GROUP_4"), "SHOW"));
    EXPECT_TRUE(Hidden(Find(pkg, "HELP_SHADOW_GROUP")));
    EXPECT_FALSE(Hidden(Find(pkg, "HELP_BACK_GROUP")));
    EXPECT_FALSE(Hidden(Find(pkg, 0x39118F5Cu))) << "the cash group stays";
}

TEST_F(PostRaceTest, APlayerListWithoutASecondPlayerShowsOneHighlight) {
    cFEng::Get().QueuePackagePush("FePostRacePlayerList.fng");
    Pump(2);
    Flow flow(&M());
    // Player 1 is asked for, but no split-screen event is served, so the list has just one bar to
    // place.
    flow.SetupPlayerList(1);
    const char* pkg = "FePostRacePlayerList.fng";
    EXPECT_TRUE(HasScript(Find(pkg, "HIGHLIGHT_BAR"), "POS0"));
    const FEObject* second = Find(pkg, "HIGHLIGHT_BAR_P2");
    // The second bar has scripts of its own, named APOS plus a number. Every number from 0 to
    // kRows is ruled out, so the bar was not placed anywhere.
    for (int r = 0; r <= PlayerList::kRows; ++r) EXPECT_FALSE(HasScript(second, ("APOS" + std::to_string(r)).c_str()));
}

TEST_F(PostRaceTest, AMultiClassListStartsAtTheFirstPlayersPlaceAndShowsEachClasssBest) {
    // Four racers of two classes: the standings by place, the class rows each class's best.
    struct TwoClasses : TestRaceSource {
        // Parallel to the racers: entry i is the class of the racer added i-th. Each Add therefore
        // needs its push_back, or at() throws when the class is asked for.
        std::vector<int> mClasses;
        int RacerClassGroup(int i) override { return mClasses.at(size_t(i)); }
    } race;
    race.mRaceType = 8;
    // Added out of finishing order on purpose, so the page shows the right order only if the
    // builder sorts by rank.
    const struct {
        const char* mName;
        int mRank, mClass;
    } racers[] = {{"Third", 3, 1}, {"First", 1, 0}, {"Second", 2, 1}, {"Fourth", 4, 0}};
    for (const auto& r : racers) {
        race.Add(r.mName).mRanking = r.mRank;
        race.mClasses.push_back(r.mClass);
    }
    DALRace::SetSource(&race);
    cFEng::Get().QueuePackagePush("FePostRaceMultiClass.fng");
    Pump(2);
    FEPostRaceMultiClass* page = FEPostRaceMultiClass::sInstance;
    ASSERT_NE(page, nullptr);
    Flow flow(&M());
    // The row is the finishing place less one: 1 gives row 0, 3 gives row 2 and 4 gives row 3. A
    // place of 0 gives row 0 and not -1.
    const struct {
        int mPosition, mRow;
    } cases[] = {{1, 0}, {0, 0}, {3, 2}, {4, 3}};
    for (const auto& c : cases) {
        gTheDALManager.UnserveAll();
        Serve(Flow::kDalPosition, c.mPosition);
        flow.SetupMultiClassResults();
        // Four entries after each rebuild: the builder replaces the list. Were it to append, the
        // second case would already show eight.
        EXPECT_EQ(page->CountData(), 4) << c.mPosition;
        EXPECT_EQ(page->GetCurrentIndex(), c.mRow) << "finished " << c.mPosition;
    }
    page->RefreshHeader();
    // Rows 1 to 4 hold the standings and rows 5 and 6 the class bests. Class 0 has ranks 1 and 4,
    // so "First" is its best; class 1 has ranks 3 and 2, so "Second" is, although "Third" was
    // added earlier.
    const char* pkg = "FePostRaceMultiClass.fng";
    EXPECT_TRUE(TextIs(Find(pkg, "COLUMN_ONE_R1"), "First"));
    EXPECT_TRUE(TextIs(Find(pkg, "COLUMN_ONE_R5"), "First")) << "class 0's best";
    EXPECT_TRUE(TextIs(Find(pkg, "COLUMN_ONE_R6"), "Second")) << "class 1's best";
}

// ---- The single-player flow ----

TEST_F(PostRaceTest, AcceptOnTheRewardsAwardsTheOpponentsCashOnlyInACareerHub) {
    // Supplies an opponent for every row: the key is written and true returned by the comma
    // operator. The rows thus differ only in the served values.
    gFEPostRaceCalls.mFirstPlayerOpponent = [](int& key) { return key = 77, true; };
    // The reward is added to a balance of 1000, giving 1250 in the first row alone. The -1 row
    // matters because adding it blindly would leave 999.
    const struct {
        const char* mWhat;
        int mCareer, mCustom, mReward, mCash;
    } rows[] = {
        {"career hub", 1, 0, 250, 1250},
        {"custom hub", 1, 1, 250, 1000},
        {"not a career event", 0, 0, 250, 1000},
        {"no reward", 1, 0, -1, 1000},
        {"a reward of nothing", 1, 0, 0, 1000},
    };
    for (const auto& r : rows) {
        gTheDALManager.UnserveAll();
        Serve(Flow::kDalCareerEvent, r.mCareer);
        Serve(Flow::kDalCustomHub, r.mCustom);
        Serve(Flow::kDalOpponentCashReward, r.mReward);
        Serve(Flow::kDalCareerCash, 1000);
        StartFlow();
        // Cleared after the page has entered, so the single sound 1 belongs to the accept.
        sSounds.clear();
        M().OnPadAccept();
        Pump();
        EXPECT_FALSE(FlowRunning()) << r.mWhat;
        EXPECT_EQ(Served(Flow::kDalCareerCash), r.mCash) << r.mWhat;
        EXPECT_EQ(sSounds, std::vector<int>{1}) << r.mWhat;
    }
}

TEST_F(PostRaceTest, BackOnASplitScreenHubDoesNothingAndTheTriggersOfOnePlayerOnlyPlayTheirNoChangeSounds) {
    // The hub flag and the event flag are separate. This one blocks back; the triggers look at the
    // event flag, so at this point there is still just one player to show.
    Serve(Flow::kDalSplitScreenHub, 1);
    SinglePlayerPostRaceStateManager& flow = StartFlow();
    sSounds.clear();
    M().OnPadBack();
    Pump();
    EXPECT_EQ(flow.GetCurrentState(), Flow::kStateRewards);
    EXPECT_EQ(FEDialogScreen::GetInstance(), nullptr);
    EXPECT_TRUE(sSounds.empty()) << "silently";
    // No pump is needed: sounds and the current player change within the call itself.
    M().OnPadButton(FEStateManager::kLTrigger);
    M().OnPadButton(FEStateManager::kRTrigger);
    EXPECT_EQ(sSounds, (std::vector<int>{28, 29}));
    EXPECT_EQ(flow.GetCurrentPlayer(), 0);

    // Two players: the triggers flip the page to the other player.
    Serve(Flow::kDalSplitScreenEvent, 1);
    sSounds.clear();
    // The event flag was served while the flow was already running, so it is read at the press.
    // Right goes from player 0 to 1 with sound 14, and left goes back to 0 with 13.
    M().OnPadButton(FEStateManager::kRTrigger);
    EXPECT_EQ(flow.GetCurrentPlayer(), 1);
    M().OnPadButton(FEStateManager::kLTrigger);
    EXPECT_EQ(flow.GetCurrentPlayer(), 0);
    EXPECT_EQ(sSounds, (std::vector<int>{14, 13}));
}

TEST_F(PostRaceTest, AcceptOnTheResultsPageReturnsToTheRewards) {
    SinglePlayerPostRaceStateManager& flow = StartFlow();
    flow.SwitchForward("FePostRaceResults.fng", Flow::kStateResults, 1); // as the demo flow shows its results
    Pump();
    ASSERT_NE(FePostRaceResults::sInstance, nullptr);
    ASSERT_EQ(FEPostRaceRewards::sInstance, nullptr);
    // Taken while the results page is up. An equal count afterwards shows that the rewards page
    // took its place instead of being stacked on top of it.
    const int screens = flow.GetScreenCount();
    // The same button on the rewards page ends the flow; here it merely goes back a page, so the
    // flow must still be active at the end.
    M().OnPadAccept();
    Pump();
    EXPECT_EQ(flow.GetCurrentState(), Flow::kStateRewards);
    EXPECT_EQ(FePostRaceResults::sInstance, nullptr);
    EXPECT_NE(FEPostRaceRewards::sInstance, nullptr);
    EXPECT_EQ(flow.GetScreenCount(), screens) << "one screen replaced";
    EXPECT_TRUE(flow.IsActive());
}

} // namespace
