// The totalled-car overlay and the spectator view over the sample disc's
// packages: the codes they hand back, when, and what the spectator view's
// countdown and leaderboard show.
#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/flows/crash_spectator_flows.h"
#include "fe/ingame/hud/leaderboards.h"
#include "fe/ingame/race_request_flows.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/flows_test_support.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/iface/player_test_support.h"
#include "tools/fng/fng_postrace_packages.h"

#include <string>
#include <vector>

namespace crash_spectator_test {

using namespace FlowsTest;

// Counts the MFlowReadyForOutro messages received. It is at namespace scope, like the sound list,
// because the callbacks that write to them capture nothing.
int sOutros = 0;
std::vector<int> sOverlaySounds;
// These keep the package descriptions alive, since mExtraPackages gets only their c_str pointers.
std::string sTotaled, sSpectator;

// A race flow holding the overlay, keeping the code it handed back.
struct RaceParent : public FEStateManager {
    using FEStateManager::FEStateManager;
    void Start() override {}
    // Keeps the child's exit code. The start value -2 is none of the flows' codes 0 to 2, so a
    // test can tell that no code has come back yet.
    void HandleChildFlowDone(int code) override { mCode = code; }
    int mCode = -2;
};

// Builds an E directly in the general queue's storage, as a script would. False means the queue
// gave no room; the event itself runs at the next flush of that queue.
template <class E>
bool ScriptFire() {
    void* at = EventSys::Event::Allocate(sizeof(E), EventSys::kQueueGeneral);
    if (at) new (at) E();
    return at != nullptr;
}

// Puts a RaceParent under the front-end manager and the tested flow under that parent, so that the
// exit code lands in mParent->mCode. Outro messages, overlay sounds and trigger events are counted
// on the side.
class CrashSpectatorTest : public Fixture {
protected:
    void SetUp() override {
        sTotaled = kltools::FngPostRaceDescription("TotaledOverlay.fng");
        sSpectator = kltools::FngPostRaceDescription("SpectatorOverlay.fng");
        // The extra packages are named before the base SetUp runs, so that they are in place when
        // it sets up the front end.
        mExtraPackages = {sTotaled.c_str(), sSpectator.c_str()};
        Fixture::SetUp();
        Verude::Init();
        sOutros = 0;
        sOverlaySounds.clear();
        // The counts are static and outlive a test, so they are cleared here as well as in
        // TearDown.
        ESpectatorCycleLeft::sFired = ESpectatorCycleRight::sFired = 0;
        FESound::sRequestedId = [](int id) { sOverlaySounds.push_back(id); };
        mOutro = Verude::Handler::Create<MFlowReadyForOutro>([](const MFlowReadyForOutro&) { ++sOutros; },
                                                             Verude::kPortGameplay, 0);
        mParent = new RaceParent(&M());
        M().PushChildManager(mParent, FEManager::kStateCrash);
    }
    void TearDown() override {
        // The handler and the sound hook go before the base teardown, so nothing sent or played
        // during it reaches the counters.
        Verude::Handler::Destroy(mOutro);
        FESound::sRequestedId = nullptr;
        ESpectatorCycleLeft::sFired = ESpectatorCycleRight::sFired = 0;
        Fixture::TearDown();
    }
    // The flow under the race parent, its overlay up and entered.
    FEStateManager& Push(FEStateManager* flow) {
        // The pump lets the overlay load and finish its entry. Tests that need an overlay still
        // unbuilt must act on the flow before calling this.
        mParent->PushChildManager(flow, 1);
        Pump();
        return *flow;
    }
    // Judged by the parent's active child, not by the overlay's sInstance: it tells whether the
    // flow is still there.
    bool OverlayRunning() const { return mParent->GetActiveChild() != nullptr; }
    // A missing object counts as hidden, so expecting false also proves that the object exists.
    static bool Hidden(const FEObject* o) { return o == nullptr || (o->mFlags & FE::kFlagHidden) != 0; }
    RaceParent* mParent = nullptr;
    Verude::HHANDLER mOutro = nullptr;
};

// The first row ticks 19.9 s, finds the view still up, then 0.2 s more, which makes 20.1 s and
// passes the 20 s limit. The second row accepts after 1 s, with no further tick needed.
TEST_F(CrashSpectatorTest, TheSpectatorViewEndsItselfTwentySecondsAfterItIsBuiltAndAcceptEndsItAtOnce) {
    const struct {
        bool mAccept;
        float mFirst, mSecond; // seconds ticked before and after the check
        int mCode;
    } rows[] = {
        {false, 19.9f, 0.2f, SpectatorViewStateManager::kExitTimedOut},
        {true, 1.0f, 0.0f, SpectatorViewStateManager::kExitAccepted},
    };
    for (const auto& r : rows) {
        // Put back to -2 for each row, so that a code left by the row before cannot pass for this
        // one's.
        mParent->mCode = -2;
        Push(SpectatorViewStateManager::CreateInstance(mParent));
        ASSERT_NE(FESpectatorOverlay::sInstance, nullptr);
        EXPECT_FALSE(Hidden(FE::Object::FindObject(FESpectatorOverlay::kPackage, FEHashUpper("TIMER_GROUP"))));
        Tick(r.mFirst);
        EXPECT_TRUE(OverlayRunning()) << r.mAccept;
        if (r.mAccept) M().OnPadAccept();
        else Tick(r.mSecond);
        Pump();
        EXPECT_FALSE(OverlayRunning()) << r.mAccept;
        EXPECT_EQ(mParent->mCode, r.mCode) << r.mAccept;
    }
    EXPECT_EQ(sOutros, 0) << "the spectator view tells gameplay nothing";
}

TEST_F(CrashSpectatorTest, TheSpectatorLeaderboardStaysHiddenForTheFirstSixTicks) {
    // Made before the flow is pushed, so the overlay's Setup already finds a local player for its
    // leaderboard.
    PlayerTest::LocalPlayer player(nullptr);
    Push(SpectatorViewStateManager::CreateInstance(mParent));
    FESpectatorOverlay* overlay = FESpectatorOverlay::sInstance;
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->GetLeaderboard(), nullptr);
    // kHiddenUpdates is 5, yet six ticks stay hidden, because the overlay compares its count
    // before raising it. The sixth tick sees 5, which is not over 5; the seventh, after the loop,
    // sees 6.
    for (int tick = 1; tick <= 6; ++tick) {
        Tick(0.1f);
        EXPECT_FALSE(overlay->IsLeaderboardShown()) << tick;
        EXPECT_FALSE(overlay->GetLeaderboard()->IsVisible()) << tick;
    }
    Tick(0.1f);
    EXPECT_TRUE(overlay->IsLeaderboardShown());
    EXPECT_TRUE(overlay->GetLeaderboard()->IsVisible());
    EXPECT_TRUE(overlay->GetLeaderboard()->IsShown());
}

TEST_F(CrashSpectatorTest, WithoutALocalPlayerTheSpectatorLeaderboardIsNeverShown) {
    Push(SpectatorViewStateManager::CreateInstance(mParent));
    // Ten ticks are more than the seven that show the leaderboard when there is a player, so it is
    // the missing player that keeps it hidden.
    for (int tick = 0; tick < 10; ++tick) Tick(0.1f);
    ASSERT_NE(FESpectatorOverlay::sInstance, nullptr);
    EXPECT_FALSE(FESpectatorOverlay::sInstance->IsLeaderboardShown());
}

TEST_F(CrashSpectatorTest, TheSpectatorTriggersCycleTheWatchedCar) {
    Push(SpectatorViewStateManager::CreateInstance(mParent));
    // One left and two right, so that swapped triggers would give the wrong counts.
    M().OnPadButton(FEStateManager::kLTrigger);
    M().OnPadButton(FEStateManager::kRTrigger);
    M().OnPadButton(FEStateManager::kRTrigger);
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(ESpectatorCycleLeft::sFired, 1);
    EXPECT_EQ(ESpectatorCycleRight::sFired, 2);
    EXPECT_TRUE(OverlayRunning());
}

TEST_F(CrashSpectatorTest, AcceptOnTheTotalledOverlayEndsItAndGameplayGoesOnToTheOutro) {
    Push(CrashFlowStateManager::CreateInstance(mParent));
    ASSERT_NE(FETotaledOverlay::sInstance, nullptr);
    // Both triggers and back are tried first; none of them may end the overlay or ask for a sound.
    M().OnPadButton(FEStateManager::kLTrigger);
    M().OnPadButton(FEStateManager::kRTrigger);
    M().OnPadBack();
    Pump();
    EXPECT_TRUE(OverlayRunning()) << "only accept leaves";
    EXPECT_TRUE(sOverlaySounds.empty());
    M().OnPadAccept();
    Pump();
    EXPECT_FALSE(OverlayRunning());
    EXPECT_EQ(mParent->mCode, CrashFlowStateManager::kExitAccepted);
    // Exactly one message: gameplay must not be told twice to go on to the outro.
    EXPECT_EQ(sOutros, 1);
}

TEST_F(CrashSpectatorTest, AnAcceptBeforeTheOverlayIsBuiltLeavesWithTwoOnceItHasEntered) {
    const struct {
        bool mCrash;
    } rows[] = {{true}, {false}};
    for (const auto& r : rows) {
        mParent->mCode = -2;
        sOutros = 0;
        FEStateManager* flow = r.mCrash ? CrashFlowStateManager::CreateInstance(mParent)
                                        : SpectatorViewStateManager::CreateInstance(mParent);
        auto* base = static_cast<FEPostRaceStateManager*>(flow);
        // Called on a flow not yet pushed, so its overlay cannot have been built and the accept
        // must be deferred.
        flow->HandlePadAccept();
        EXPECT_TRUE(base->IsExitDeferred()) << r.mCrash;
        mParent->PushChildManager(flow, 1);
        Pump();
        EXPECT_FALSE(OverlayRunning()) << r.mCrash;
        // The crash flow's constant serves both rows, since both flows use 2 for a deferred exit.
        EXPECT_EQ(mParent->mCode, CrashFlowStateManager::kExitDeferred) << r.mCrash;
        // A deferred exit from the crash flow still tells gameplay to go on, while the spectator
        // view stays silent.
        EXPECT_EQ(sOutros, r.mCrash ? 1 : 0) << r.mCrash;
    }
}

// Another screen's tick can reach the flow while its overlay still loads,
// when the countdown is not yet set: that is no countdown run out.
TEST_F(CrashSpectatorTest, ATickBeforeTheSpectatorOverlayIsBuiltLeavesTheCountdownToIt) {
    FEStateManager* flow = SpectatorViewStateManager::CreateInstance(mParent);
    // The countdown is still unset here. Without the flow's check that the screen is ready, this
    // tick would read it as run out and defer an exit.
    flow->HandleScreenTick();
    EXPECT_FALSE(static_cast<FEPostRaceStateManager*>(flow)->IsExitDeferred());
    Push(flow);
    EXPECT_TRUE(OverlayRunning());
    // 19.9 s and then 0.2 s straddle the 20 s limit. Had the early tick started the countdown or
    // asked for an exit, the view would not last until here.
    Tick(19.9f);
    EXPECT_TRUE(OverlayRunning()) << "the 20 s count from the overlay's building";
    Tick(0.2f);
    Pump();
    EXPECT_FALSE(OverlayRunning());
    EXPECT_EQ(mParent->mCode, SpectatorViewStateManager::kExitTimedOut);
}

TEST_F(CrashSpectatorTest, GameplaysRequestEventsOpenTheOverlaysWhenTheyRunAndOnlyWhenGranted) {
    // Static, because the two request hooks are lambdas without captures and have to read it from
    // outside.
    static bool sGranted;
    gFEManagerCalls.mRequestCrashMode = [] { return sGranted; };
    gFEManagerCalls.mRequestSpectatorView = [] { return sGranted; };
    const struct {
        bool mCrash, mGranted;
        int mState;
        const char* mFlow;
    } rows[] = {
        {true, true, FEManager::kStateCrash, "CrashFlowStateManager"},
        {false, true, FEManager::kStateSpectator, "SpectatorViewStateManager"},
        {true, false, 0, nullptr},
        {false, false, 0, nullptr},
    };
    for (const auto& r : rows) {
        // Every row starts with no child flow and in state 0, so a flow opened by the row before
        // cannot satisfy the checks.
        M().DeleteChildManagers(false);
        M().ChangeState(0);
        sGranted = r.mGranted;
        if (r.mCrash) ASSERT_TRUE(ScriptFire<EShowCrashFlow>());
        else ASSERT_TRUE(ScriptFire<EShowSpectatorView>());
        // Firing only queues the event. The state may change in the flush below, not before.
        EXPECT_EQ(M().GetCurrentState(), 0) << "nothing until the event runs";
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(M().GetCurrentState(), r.mState) << r.mCrash << r.mGranted;
        // The flow's name is checked only in the granted rows; in the refused rows the state of 0
        // is the proof.
        FEStateManager* child = M().GetActiveChild();
        if (r.mFlow) {
            ASSERT_NE(child, nullptr);
            EXPECT_STREQ(child->GetFlowName(), r.mFlow);
        }
    }
    M().DeleteChildManagers(false);
}

// What gameplay's view requests ask the front end for: kind 0 while the game
// is paused and 1 otherwise, always forced, for player 4 (every player) in a
// split-screen event and 0 otherwise. The crash flow comes from its record
// as the race's data fires it; the spectator view only from code.
TEST_F(CrashSpectatorTest, ViewRequestsAskByThePauseAndTheSplitScreen) {
    // Both requests are refused, so no flow opens and the test looks only at what was asked for.
    gFEManagerCalls.mRequestCrashMode = [] { return false; };
    gFEManagerCalls.mRequestSpectatorView = [] { return false; };
    constexpr int kSplitScreen = 3035;
    const struct {
        const char* mCase;
        bool mPaused;
        int mSplit;
        int mKind, mPlayer;
    } rows[] = {{"running, one screen", false, 0, 1, 0},
                {"paused, one screen", true, 0, 0, 0},
                {"running, split screen", false, 1, 1, 4},
                {"paused, split screen", true, 1, 0, 4}};
    const EventSys::EventDefinition* crash = EventSys::Registry::LookupEvent(EventSys::Hash32("EShowCrashFlow"));
    ASSERT_NE(crash, nullptr);
    ASSERT_NE(crash->mFire, nullptr);
    for (const auto& r : rows) {
        // Each of the four rows is run for both views, eight cases in all.
        for (bool spectator : {false, true}) {
            SCOPED_TRACE(std::string(r.mCase) + (spectator ? ", spectator view" : ", crash flow"));
            // Clears the pause left by the case before; otherwise a running row that follows a
            // paused one would still count as paused.
            DALPauseStates::Reset();
            if (r.mPaused) {
                ASSERT_EQ(DALPauseStates::RequestPause(true), 1);
                DALPauseStates::PauseOnEndOfRender(); // a request made while running takes hold after the frame
                ASSERT_TRUE(DALPauseStates::IsPaused());
            }
            ASSERT_TRUE(gTheDALManager.ServeInt(kSplitScreen, r.mSplit));
            const EventSys::StaticData record{};
            if (spectator) {
                ASSERT_TRUE(ScriptFire<EShowSpectatorView>());
            } else {
                // The crash flow is fired through its registered definition with a zeroed record,
                // the way race data fires it; the spectator view is built in code above.
                ASSERT_NE(crash->mFire(&record, nullptr), nullptr);
            }
            EventSys::Flush(EventSys::kQueueGeneral);
            // Read after the flush, since the request is made when the event runs. For the paused
            // split-screen row it holds reason 0, the flag set and value 4.
            const FEManager::PauseRequest asked = M().GetLastViewRequest();
            EXPECT_EQ(asked.mReason, r.mKind);
            EXPECT_TRUE(asked.mFlag);
            EXPECT_EQ(asked.mValue, r.mPlayer);
        }
    }
    // The served setting and the pause are shared by the whole program, so both are undone for the
    // tests that follow.
    gTheDALManager.Unserve(kSplitScreen);
    DALPauseStates::Reset();
}

} // namespace crash_spectator_test
