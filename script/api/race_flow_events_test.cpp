// The race-flow events in the general queue: what the restart does when it
// is fired and, in order, when the queue runs it and the message behind it;
// a full queue; the way back to the front end and its entry point.
#include "script/api/race_flow_events.h"
#include "sim/iface/hud_event_calls.h"
#include "script/api/presentation_events.h"
#include "script/api/world_events.h"

#include "fe/ui/fe_chyron.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/movie_queue.h"
#include "gameplay/opponents.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/race_tuning.h"

#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_manager.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"
#include "sim/iface/game_state.h"
#include "sim/iface/main_calls.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/world_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> sRaceFlowLog;
void Note(const std::string& s) { sRaceFlowLog.push_back(s); }

// Constructing one is enough for the HUD reload to find it, since no test hands it over. It is a
// local of the test body, so the flush that should log "hud" has to happen before the test
// returns.
class HudPlayer : public PlayerTest::LocalPlayer {
public:
    HudPlayer() : PlayerTest::LocalPlayer(nullptr) {}
    void ResetHudType() override { Note("hud"); }
};

// Present only in tests that construct it. Without one the restart has no game state to reset and
// "race reset" stays out of the log.
class GameState : public UCOM::Object, public IGameState {
public:
    GameState() : UCOM::Object(1), IGameState(this) {}
    bool InGameBreaker() const override { return false; }
    void RaceReset() override { Note("race reset"); }
};

class QuitRecorder : public FEManager {
public:
    void OnQuitToFE(int entryPoint) override { Note("front end at " + std::to_string(entryPoint)); }
};

// Does nothing when run: it only takes room in the queue.
class Filler : public EventSys::Event {
public:
    // The size passed to the base is that of the block the event was placed in, not
    // sizeof(Filler). The object itself has to fit the smallest block the tests use, 16 bytes.
    explicit Filler(unsigned size) : Event(size) {}
    const char* GetEventName() const override { return "Filler"; }
};

class RaceFlowEvents : public MessagesTest::MessageSystemTest {
protected:
    void SetUp() override {
        MessageSystemTest::SetUp();
        sRaceFlowLog.clear();
        // The tables are copied whole before any entry is replaced, so a test may swap further
        // entries of these tables and TearDown still undoes it.
        mPresentation = Sim::gPresentationCalls;
        mWorld = Sim::gWorldCalls;
        mMoments = Sim::gMomentEventCalls;
        mCalls = ScriptApi::gRaceFlowEventCalls;
        Sim::PresentationCalls& p = Sim::gPresentationCalls;
        mHudEvents = Sim::gHudEventCalls;
        // The loading screen's choice stands for its showing (request 3 is the restart's).
        Sim::gHudEventCalls.mChooseLoadingScreen = [](int d) {
            // Only the direction comes from the call; the 3 is fixed text. The restart passes
            // direction 7, which gives "loading on 3 7".
            Note("loading on 3 " + std::to_string(d));
            return -1;
        };
        p.mSetSoundControlState = [](bool on, int state, const char* reason) {
            Note(std::string("sound ") + (on ? "on " : "off ") + std::to_string(state) + " " + reason);
        };
        Sim::gWorldCalls.mRestoreProps = [] { Note("props"); };
        Sim::gMomentEventCalls.mSetGenericCameraToPlay = [](const char* name, int a, int b) {
            // The quotes make an empty track name visible in the log: the restart's entry reads
            // "camera track '' -1 0".
            Note("camera track '" + std::string(name) + "' " + std::to_string(a) + " " + std::to_string(b));
        };
        ScriptApi::RaceFlowEventCalls& c = ScriptApi::gRaceFlowEventCalls;
        c.mKillSkids = [] { Note("skids"); };
        c.mResetVisualTreatment = [] { Note("treatment"); };
        c.mResetGlobalAnims = [] { Note("anims"); };
        c.mResetCameraShakers = [] { Note("shakers"); };
        c.mRestartCameraMovers = [] { Note("movers"); };
        // Logs the message when it is delivered, not when it is queued, so its place in the log
        // shows what ran before gameplay heard of the restart.
        mRestartHeard = Verude::Handler::Create<MRestartRace>(+[](const MRestartRace&) { Note("MRestartRace"); },
                                                              Verude::kPortGameplay, 0);
        mSavedManager = FEManager::mInstance;
        cFEng::Get().ResetForTests();
    }
    void TearDown() override {
        // Flushed first, while the recorders and the handler are still in place. An event left in
        // the queue would otherwise run against the restored tables or leak into the next test.
        EventSys::Flush(EventSys::kQueueGeneral);
        Verude::Handler::Destroy(mRestartHeard);
        cFEng::Get().ResetForTests();
        FEManager::mInstance = mSavedManager;
        Sim::gPresentationCalls = mPresentation;
        Sim::gHudEventCalls = mHudEvents;
        Sim::gWorldCalls = mWorld;
        Sim::gMomentEventCalls = mMoments;
        ScriptApi::gRaceFlowEventCalls = mCalls;
        MessageSystemTest::TearDown();
    }

    Verude::HHANDLER mRestartHeard = nullptr;
    // Borrowed pointer, put back but not deleted here.
    FEManager* mSavedManager = nullptr;
    Sim::PresentationCalls mPresentation;
    Sim::HudEventCalls mHudEvents;
    Sim::WorldCalls mWorld;
    Sim::MomentEventCalls mMoments;
    ScriptApi::RaceFlowEventCalls mCalls;
};

TEST_F(RaceFlowEvents, ARestartShowsTheLoadingScreenAtOnceThenResetsTheWorldBeforeGameplayHearsAndRebuildsTheHudsLast) {
    HudPlayer player;
    GameState state;
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::ERestartRace>());
    EXPECT_EQ(sRaceFlowLog, (std::vector<std::string>{"sound on 20 ELoadingScreenOn", "loading on 3 7"}));
    // Clearing here splits the two phases: the list below holds only what the flush caused.
    sRaceFlowLog.clear();
    EventSys::Flush(EventSys::kQueueGeneral);
    // "MRestartRace" follows every reset step because the message waits behind the event in the
    // queue, and "hud" comes after it because the HUD reload is queued later still.
    EXPECT_EQ(sRaceFlowLog, (std::vector<std::string>{"props", "skids", "treatment", "race reset", "shakers", "movers",
                                                       "camera track '' -1 0", "anims", "MRestartRace", "hud"}));
}

// A restart is a verdict on the race as it stood: behind the best computer,
// the career's difficulty falls at once, before the world starts over.
TEST_F(RaceFlowEvents, ARestartBehindTheBestComputerLowersTheCareersDifficultyAsItIsAsked) {
    // The fixture does not save this table, so the test keeps its own copy.
    const Sim::MainCalls savedMain = Sim::gMainCalls;
    Sim::gMainCalls.mCountLocalPlayers = [] { return 1; };
    // Static because a lambda without captures, the kind that converts to a function pointer,
    // cannot reach an ordinary local. It starts at 1, so the -0.1 below can only come from the
    // callback.
    static float sStored;
    sStored = 1.0f;
    gRaceResultCalls.mSetAdaptiveDifficulty = [](float d) { sStored = d; };
    {
        // Lives in an inner block so that it is destroyed before the call tables are put back.
        GRaceStatus status;
        status.SetRaceContext(GRace::kRaceContext_Career);
        GRaceFigures figures;
        figures.mNumLaps = 1;
        status.SetRaceFigures(figures);
        status.GetRoute().mRaceLength = 5000.0f;
        status.SetRacing();
        GOpponentManager& opponents = GOpponentManager::Get();
        // The human stands at 50 percent and the computer at 53. Three percent of the 5,000 m set
        // above is the 150 m gap.
        for (const auto& [human, pct] : {std::pair{true, 50.0f}, std::pair{false, 53.0f}}) {
            GRacerInfo* r = status.AddRacer(nullptr);
            r->SetOpponent(human ? opponents.CreateLocalHumanOpponent("human", opponents.GetNextOfflineID())
                                 : opponents.CreateAIOpponent("computer", opponents.GetNextOfflineID()));
            r->SetHudPctRaceComplete(pct);
        }
        ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::ERestartRace>());
        // 150 m behind of 5,000 m: down by a tenth.
        EXPECT_FLOAT_EQ(sStored, -0.1f);
        // Read before the flush, which shows that the drop belongs to making the event. The status
        // and the stored value have to agree.
        EXPECT_FLOAT_EQ(status.GetAdaptiveDifficutly(), -0.1f);
        EventSys::Flush(EventSys::kQueueGeneral);
        // The opponent manager is a singleton that outlives this block, so the two opponents are
        // taken out by hand.
        opponents.RemoveAllOpponents();
    }
    gRaceResultCalls = GRaceResultCalls();
    Sim::gMainCalls = savedMain;
}

TEST_F(RaceFlowEvents, ARestartWithoutTheGameStateOrAPlayerSkipsOnlyThoseSteps) {
    ScriptApi::FireEvent<ScriptApi::ERestartRace>();
    EventSys::Flush(EventSys::kQueueGeneral);
    // Both phases are in one list, as the log is not cleared in between. Against the full restart
    // only "race reset" and "hud" are absent; the rest keeps its order.
    EXPECT_EQ(sRaceFlowLog, (std::vector<std::string>{"sound on 20 ELoadingScreenOn", "loading on 3 7", "props", "skids", "treatment", "shakers", "movers",
                                                       "camera track '' -1 0", "anims", "MRestartRace"}));
}

TEST_F(RaceFlowEvents, ARestartThatFindsTheQueueFullDoesNothing) {
    // A player is present so that a HUD rebuild would show up in the log. The large blocks then
    // fill most of the queue and the 16-byte ones take what remains, until not even the smallest
    // fits.
    HudPlayer player;
    while (void* at = EventSys::Event::Allocate(256, EventSys::kQueueGeneral)) new (at) Filler(256);
    while (void* at = EventSys::Event::Allocate(16, EventSys::kQueueGeneral)) new (at) Filler(16);
    EXPECT_FALSE(ScriptApi::FireEvent<ScriptApi::ERestartRace>());
    EventSys::Flush(EventSys::kQueueGeneral);
    // The flush ran nothing but fillers. The front() in the message is evaluated only when the
    // check fails, that is, when the log has an entry.
    EXPECT_TRUE(sRaceFlowLog.empty()) << sRaceFlowLog.front();
}

TEST_F(RaceFlowEvents, QuittingPopsEveryOpenScreenAtOnceAndTheFrontEndTakesOverAtTheEntryPointWhateverTheLocation) {
    QuitRecorder frontEnd;
    // The pointer refers to a local until TearDown replaces it, so every quit has to be flushed
    // inside this test.
    FEManager::mInstance = &frontEnd;
    // Two different career locations with one expected result: the location must not change where
    // the front end starts.
    for (int location : {0, 7}) {
        SCOPED_TRACE(location);
        sRaceFlowLog.clear();
        cFEng::Get().ResetForTests();
        cFEng::Get().QueuePackagePush("FePauseMain.fng");
        cFEng::Get().QueuePackagePush("Dialog.fng");
        ASSERT_EQ(cFEng::Get().GetNumScreensCounted(), 2);
        ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::EQuitToFE>(3, location));
        // Checked before the flush: the count of two drops to zero as soon as the event is made.
        EXPECT_EQ(cFEng::Get().GetNumScreensCounted(), 0);
        EXPECT_EQ(sRaceFlowLog, (std::vector<std::string>{"sound on 0 EQuitToFE()"}));
        EventSys::Flush(EventSys::kQueueGeneral);
        // The log was not cleared after firing, so the first sound entry appears again. The 3 at
        // the end is the entry point passed to the event.
        EXPECT_EQ(sRaceFlowLog, (std::vector<std::string>{"sound on 0 EQuitToFE()", "sound on 0 LoadFrontEndSoundBanks()",
                                                           "anims", "front end at 3"}));
    }
}

// The abandoned race: its loading screen and the animations first, then the
// escape gameplay hears later in the same flush.
TEST_F(RaceFlowEvents, AnAbandonedRaceRaisesItsLoadingScreenThenGameplayHearsOfTheEscape) {
    // Belongs to this test alone; the fixture does not know it, so it is destroyed at the end of
    // the body.
    Verude::HHANDLER escaped = Verude::Handler::Create<MNotifyEscaped>(
        [](const MNotifyEscaped& m) { Note("escaped " + std::to_string(m.fReason)); }, Verude::kPortGameplay, 0);
    // The fixture's chooser stands for the restart's screen; this one is the abandon's.
    Sim::gHudEventCalls.mChooseLoadingScreen = [](int d) {
        Note("loading screen direction " + std::to_string(d));
        return -1;
    };
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::EAbandonRace>());
    EXPECT_TRUE(sRaceFlowLog.empty()) << "it acts when run";
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(sRaceFlowLog, (std::vector<std::string>{"sound on 20 ELoadingScreenOn", "loading screen direction 0",
                                                       "anims", "escaped 2"}));
    Verude::Handler::Destroy(escaped);
}

// Fired from data: the race-day flow's end queues the career's closing movie
// before the signature-car movie; the auto-save does nothing at all.
TEST_F(RaceFlowEvents, DataFiredRaceDayEndQueuesTheCareerMoviesInOrderAndAutoSaveDoesNothing) {
    // A movie player that already exists is used and left running; only one made here is shut
    // down.
    const bool ownPlayer = !GMoviePlayer::Exists();
    if (ownPlayer) GMoviePlayer::Initialize();
    GMoviePlayer* movies = GMoviePlayer::Get();
    movies->Reset();
    const struct {
        const char* mName;
        const char* mFirst;
        const char* mSecond;
    } cases[] = {{"EAutoSave", "", ""}, {"EDDayFlowDone", "FMV02_Career_extro", "FMV03_SignatureCar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        movies->Reset();
        // Looked up by the hash of its name and made through mFire, so this covers the registry
        // entry as well as the event.
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(c.mName));
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->mFire, nullptr) << "fireable from data";
        const EventSys::StaticData record{};
        ASSERT_NE(d->mFire(&record, nullptr), nullptr);
        EXPECT_STREQ(movies->GetSlot(0), "") << "nothing before the queue runs";
        EventSys::Flush(EventSys::kQueueGeneral);
        // An empty slot reads as an empty string, so the auto-save row demands that both slots
        // stay empty after its run.
        EXPECT_STREQ(movies->GetSlot(0), c.mFirst);
        EXPECT_STREQ(movies->GetSlot(1), c.mSecond);
        EXPECT_TRUE(sRaceFlowLog.empty()) << sRaceFlowLog.front();
    }
    movies->Reset();
    if (ownPlayer) GMoviePlayer::Shutdown();
}

// The world's reload acts only in a race: in the front end neither its firing
// nor its run changes anything; in a race without an activity no startup race
// is chosen, and the run still dismisses the chyron and reloads the track.
TEST_F(RaceFlowEvents, AReloadOfTheWorldActsOnlyInARace) {
    static int sFlowState = 0, sReloads = 0;
    const GKerblineGameCalls saved = gKerblineGameCalls;
    gKerblineGameCalls.mGameFlowState = [] { return sFlowState; };
    gKerblineGameCalls.mReloadTrack = [] { ++sReloads; };
    // mReloads is the expected count for both the track reloads and the chyron dismissals: 0 in
    // states 3 and 4, 1 in state 6.
    const struct {
        const char* mCase;
        int mState;
        int mReloads;
    } cases[] = {{"front end", 3, 0}, {"loading", 4, 0}, {"racing", 6, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        sFlowState = c.mState;
        sReloads = 0;
        // The dismiss count is a running total, so each case compares the difference.
        const int dismissed = FeChyron::GetDismissCount();
        // Firing succeeds in every state; outside a race it is the effect that is absent, not the
        // event.
        ASSERT_TRUE(EReloadGame::Fire(0));
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(sReloads, c.mReloads);
        EXPECT_EQ(FeChyron::GetDismissCount() - dismissed, c.mReloads);
    }
    gKerblineGameCalls = saved;
}

} // namespace
