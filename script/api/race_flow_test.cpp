// The race flow as a script drives it, seen as the messages it posts (in
// order) and the results screens it asks for.
#include "script/api/race_flow.h"
#include "script/api/script_api.h"

#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "script/api/race_script_test_support.h"
#include "sim/iface/simable.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class FlowCar : public UCOM::Object, public ISimable {
public:
    explicit FlowCar(bool player = false) : UCOM::Object(1), ISimable(this), mPlayer(player) {}
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return true; }
    bool IsPlayer() const override { return mPlayer; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    UMath::Vector3 mPosition{};
    bool mPlayer;
};

std::vector<std::string> sFlowLog;
// Hub state lives at file scope because the hook that hands it out is a lambda without captures.
// While sHasHub is false the hook answers null, whatever sHub still contains.
ScriptApi::FlowHub sHub;
bool sHasHub = false;

// The message's type name becomes its log entry, so only its arrival is recorded, not its
// contents. The handler is returned, and whoever receives it has to destroy it.
#define KL_RECORD(M, port)                                                                                             \
    Verude::Handler::Create<M>(                                                                                        \
        +[](const M&) { sFlowLog.push_back(#M); }, port, 0)
// The time is logged in whole tenths, cut off rather than rounded: 61.5 seconds becomes 615, and
// 61.57 would too.
void RecordLap(const MNotifyLapFinished& m) {
    sFlowLog.push_back("MNotifyLapFinished " + std::to_string(m.GetLap()) + " " + std::to_string(int(m.GetLapTime() * 10)));
}
// The reason is part of the entry, so a test can tell a finish by expired time (10) from another
// finish.
void RecordFinished(const MNotifyRacerFinished& m) {
    sFlowLog.push_back("MNotifyRacerFinished " + std::to_string(m.GetReason()));
}

class RaceFlowTest : public ScriptTest::RaceScriptFixture {
protected:
    void SetUp() override {
        sFlowLog.clear();
        // Static state survives from test to test, so the hub is reset before each one.
        sHub = {};
        sHasHub = false;
        mSaved = LuaBindery::sCustomMethods;
        // Installed before the base fixture's SetUp and put back only after its TearDown, so the
        // bindings are in place for as long as the base fixture is up.
        LuaBindery::sCustomMethods = &ScriptApi::Bind;
        ScriptApi::gRaceFlowCalls.mShowResults = [](int screen) {
            sFlowLog.push_back("EShowResults " + std::to_string(screen));
        };
        // The return type is spelled out because the conditional alone would give a non-const
        // pointer, and a lambda converts only to a function pointer with the same return type.
        ScriptApi::gRaceFlowCalls.mCurrentHub = []() -> const ScriptApi::FlowHub* { return sHasHub ? &sHub : nullptr; };
        ScriptApi::gRaceFlowCalls.mCareerRaceFinished = [] { sFlowLog.push_back("CareerRaceFinished"); };
        ScriptApi::gRaceFlowCalls.mUpdateEventScore = [] { sFlowLog.push_back("UpdateEventScore"); };
        RaceScriptFixture::SetUp();
        using Verude::Handler;
        const auto gp = Verude::kPortGameplay;
        // Registered after the base SetUp and destroyed before the base TearDown. A message type
        // missing from this list is invisible to every expected log.
        mHandlers = {Handler::Create<MNotifyLapFinished>(&RecordLap, gp, 0),
                     KL_RECORD(MEnterPostRaceFlow, gp),
                     KL_RECORD(MRestartRace, gp),
                     KL_RECORD(MFlowReadyForOutro, gp),
                     KL_RECORD(MNotifyPinkSlipOutcome, gp),
                     KL_RECORD(MNotifyRaceTimeExpired, gp),
                     Handler::Create<MNotifyRacerFinished>(&RecordFinished, gp, 0),
                     KL_RECORD(MNotifyKnockedOut, gp),
                     KL_RECORD(MNotifyMusicFlow, Verude::kPortTransition)};
    }
    void TearDown() override {
        for (auto h : mHandlers) Verude::Handler::Destroy(h);
        RaceScriptFixture::TearDown();
        LuaBindery::sCustomMethods = mSaved;
        // The whole table goes back to its defaults, so no recorder stays behind for later tests.
        ScriptApi::gRaceFlowCalls = {};
    }
    // Runs the script and delivers what it queued.
    std::vector<std::string> Flow(const std::string& source) {
        // Each call starts from an empty log, so its result covers this script alone even when a
        // test calls Flow several times.
        sFlowLog.clear();
        EXPECT_EQ(Run(source), "");
        // Queued messages reach the handlers only here; without the flush the log would lack them.
        EventSys::Flush(0);
        return sFlowLog;
    }
    // A global that was never set is nil and reads as false, so a script that fails to assign its
    // verdict fails the check. The pop leaves the Lua stack as it was.
    bool Global(const char* name) {
        lua_getglobal(State(), name);
        const bool b = lua_toboolean(State(), -1) != 0;
        lua_pop(State(), 1);
        return b;
    }
    // Dereferences the global race status without a check, so it may be called only while one
    // exists.
    GRaceStatus& Status() { return *GRaceStatus::fObj; }

    std::vector<Verude::HHANDLER> mHandlers;
    void (*mSaved)(lua_State*) = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(RaceFlowTest, IndexesCountFromOneInGameAndFromZeroInRacerAndRaceStatus) {
    FlowCar first, second;
    // Slots follow the order of adding: "first" is 1 for Game and 0 for RaceStatus.
    Status().AddSimablePlayer(&first)->SetName("first");
    Status().AddSimablePlayer(&second)->SetName("second");
    // With two cars, Game accepts 1 and 2 and answers nil for -1, 0 and 3, while RaceStatus
    // accepts 0 and 1. A fractional index is cut, not rounded: 1.9 finds slot 1, "second". The
    // closing Racer calls name slots without a racer and must not raise an error.
    ASSERT_EQ(Run("a = Game.GetRacerElement(1)\n"
                  "ok = Game.GetRacerIndex(a) == 1 and Game.GetRacerElement(0) == nil "
                  "and Game.GetRacerElement(-1) == nil\n"
                  "  and Game.GetRacerElement(3) == nil and Game.GetRacerIndex(nil) == "
                  "-1\n"
                  "r = RaceStatus:GetRacerInfoByIndex(0)\n"
                  "ok = ok and r:GetIndex() == 0 and r:GetName() == 'first'\n"
                  "  and RaceStatus:GetRacerInfoByIndex(-1) == nil and "
                  "RaceStatus:GetRacerInfoByIndex(2) == nil\n"
                  "  and RaceStatus:GetRacerInfo(r:GetSimable()):GetName() == 'first'\n"
                  "  and RaceStatus:GetRacerInfoByIndex(1.9):GetName() == 'second'\n"
                  "Racer.ForceCoast(-1); Racer.EndForceStop(7)"),
              "");
    EXPECT_TRUE(Global("ok"));
}

TEST_F(RaceFlowTest, ANonRacerAndARemovedCarHaveNoRecord) {
    FlowCar racer, traffic;
    Status().AddSimablePlayer(&racer);
    // Held by pointer so that the car can be destroyed in mid-test while the Lua variable still
    // refers to it.
    auto kept = std::make_unique<FlowCar>();
    Status().AddSimablePlayer(kept.get());
    // The script keeps the second car across the call that removes it.
    ASSERT_EQ(Run("kept = Game.GetRacerElement(2)\n"
                  "before = RaceStatus:GetRacerInfo(kept) ~= nil"),
              "");
    kept.reset();
    // The variable is still not nil, yet it leads to no record and to index -1. The earlier
    // "before" proves that the record existed while the car did.
    ASSERT_EQ(Run("ok = before and kept ~= nil and RaceStatus:GetRacerInfo(kept) "
                  "== nil\n"
                  "  and Game.GetRacerIndex(kept) == -1"),
              "");
    EXPECT_TRUE(Global("ok"));
    // A car in no racer slot, from the native side since scripts cannot name it.
    EXPECT_EQ(Status().GetRacerInfo(static_cast<const ISimable*>(&traffic)), nullptr);
}

TEST_F(RaceFlowTest, StateChecksAnswerForTheStateAlone) {
    FlowCar a;
    Status().AddSimablePlayer(&a)->SetState(GRacerInfo::kStateRacing);
    // Thirty pairs of state and extra argument show that the extra one changes nothing. The last
    // check needs a true answer for 8 with the lone racer set to racing; without it, checks that
    // always said false would pass.
    ASSERT_EQ(Run("ok = true\n"
                  "for s = 0, 9 do for k = 0, 2 do\n"
                  "  ok = ok and RaceStatus:StateCheckAny(s, k) == "
                  "RaceStatus:StateCheckAny(s)\n"
                  "          and RaceStatus:StateCheckFirst(s, k) == "
                  "RaceStatus:StateCheckFirst(s)\n"
                  "end end\n"
                  "ok = ok and RaceStatus:StateCheckAny(8)"),
              "");
    EXPECT_TRUE(Global("ok"));
}

TEST_F(RaceFlowTest, ALapPostsTheLapTimersTimeAndFillsTheLapTable) {
    FlowCar car;
    GRacerInfo* r = Status().AddSimablePlayer(&car);
    r->StartRace();
    // The timer is set by hand, so the posted time and the table entry have known values instead
    // of depending on elapsed time.
    r->GetLapTimer().SetTime(61.5f);
    EXPECT_EQ(Flow("Game.NotifyLapFinished(Game.GetRacerElement(1), 1)"), Log({"MNotifyLapFinished 1 615"}));
    EXPECT_FLOAT_EQ(Status().GetLapTime(0, 0, false), 61.5f);
    EXPECT_EQ(r->GetLapsCompleted(), 1);
    r->GetLapTimer().SetTime(60.0f);
    EXPECT_EQ(Flow("Game.NotifyLapFinished(Game.GetRacerElement(1), 2)"), Log({"MNotifyLapFinished 2 600"}));
    // With the last argument true the table adds up the laps so far: 61.5 + 60.0 = 121.5. With
    // false, as above, it gives the single lap. Laps count from zero here, from one in the script
    // call.
    EXPECT_FLOAT_EQ(Status().GetLapTime(1, 0, true), 121.5f);
    // A car in no slot laps nothing.
    EXPECT_EQ(Flow("Game.NotifyLapFinished(nil, 1)"), Log());
}

TEST_F(RaceFlowTest, ThePostRaceFlowFollowsTheHubAndTheRaceContext) {
    // Practice hub: results screen 3 alone, whatever the context.
    sHasHub = true;
    sHub.mPracticeMode = true;
    // A career context is set on purpose, to show that the practice hub decides first.
    Status().SetRaceContext(GRace::kRaceContext_Career);
    EXPECT_EQ(Flow("Game.EnterPostRaceFlow()"), Log({"MEnterPostRaceFlow", "MNotifyMusicFlow", "EShowResults 3"}));
    // Context 1 restarts the race and shows nothing.
    sHasHub = false;
    // sHub still says practice mode, but the hook now answers null, so the context decides.
    Status().SetRaceContext(1);
    EXPECT_EQ(Flow("Game.EnterPostRaceFlow()"), Log({"MEnterPostRaceFlow", "MNotifyMusicFlow", "MRestartRace"}));
    // A lost career race without race parameters shows the race results.
    Status().SetRaceContext(GRace::kRaceContext_Career);
    EXPECT_EQ(Flow("Game.EnterPostRaceFlow()"), Log({"MEnterPostRaceFlow", "MNotifyMusicFlow", "EShowResults 3"}));
    // Losing and winning both ask for screen 3 here, and neither call posts a message.
    EXPECT_EQ(Flow("Game.ShowLosingPostRaceScreen(); Game.ShowWinningPostRaceScreen()"),
              Log({"EShowResults 3", "EShowResults 3"}));
}

TEST_F(RaceFlowTest, FinishesWithoutTheirRacerDoNothing) {
    // No local player: a nil finish names nobody.
    EXPECT_EQ(Flow("Game.NotifyRaceFinished(nil); Game.NotifyRacerFinished(nil)"), Log());
    FlowCar car;
    GRacerInfo* r = Status().AddSimablePlayer(&car);
    // Knocked out once: the script answers with the knock-out finish, and a
    // second knock-out (by either name) does nothing.
    EXPECT_EQ(Flow("Game.KnockoutRacer(Game.GetRacerElement(1))"), Log({"MNotifyKnockedOut"}));
    // The knock-out only posted its message; the finish is recorded here by hand, in place of the
    // script that would answer it. After that neither name posts again.
    r->FinishRace(GRacerFinish::kKnockedOut);
    EXPECT_EQ(Flow("Game.KnockoutRacer(Game.GetRacerElement(1)); "
                   "Game.TotalRacer(Game.GetRacerElement(1))"),
              Log());
}

TEST_F(RaceFlowTest, TheTwinKnockOutNamesBehaveAlike) {
    FlowCar a, b;
    Status().AddSimablePlayer(&a);
    Status().AddSimablePlayer(&b);
    // One entry for two calls: the second car's knock-out posts, the nil one does not.
    EXPECT_EQ(Flow("Game.TotalRacer(Game.GetRacerElement(2)); Game.KnockoutRacer(nil)"), Log({"MNotifyKnockedOut"}));
}

TEST_F(RaceFlowTest, TimeRunningOutStopsTheHumansAndAlwaysPostsTheExpiry) {
    FlowCar computer;
    Status().AddSimablePlayer(&computer);
    EXPECT_EQ(Flow("Game.SetRaceExpired()"), Log({"MNotifyRaceTimeExpired"}));
    FlowCar human(true);
    Status().AddSimablePlayer(&human);
    // The computer's car is still in its slot and adds no finish of its own. The human's finish is
    // logged ahead of the expiry.
    EXPECT_EQ(Flow("Game.SetRaceExpired()"), Log({"MNotifyRacerFinished 10", "MNotifyRaceTimeExpired"}));
}

TEST_F(RaceFlowTest, TheEventAnswersForItsHeats) {
    GEvent::Get()->ApplySkipFESettings(); // one heat, the first
    // A single heat is the first and the last at once, which is why both answers are true while
    // the multi-heat one is false.
    ASSERT_EQ(Run("ok = GEvent:IsFirstHeat() and GEvent:IsLastHeat() and not GEvent:IsMultiHeat()"), "");
    EXPECT_TRUE(Global("ok"));
}

TEST_F(RaceFlowTest, EventScoresTellTheCareerOnlyInACareerHubAndTheHubGivesItsDifficulty) {
    EXPECT_EQ(Flow("Game.UpdateEventScores()"), Log({"UpdateEventScore"}));
    sHasHub = true;
    // Any type other than the career's would do: a hub alone must not bring the career in.
    sHub.mHubType = 5;
    EXPECT_EQ(Flow("Game.UpdateEventScores()"), Log({"UpdateEventScore"}));
    sHub.mHubType = ScriptApi::kHubTypeCareer;
    // The order matters as well: the career hears of the finished race before the score is
    // updated.
    EXPECT_EQ(Flow("Game.UpdateEventScores()"), Log({"CareerRaceFinished", "UpdateEventScore"}));
    // The hub's difficulty reads 0 without a hub.
    sHub.mDifficultyLevel = 2;
    ASSERT_EQ(Run("d = Game.GetCurrentHubDifficultyLevel()"), "");
    EXPECT_EQ(GlobalNumber("d"), 2.0f);
    // The level in sHub stays at 2, so the 0 below can only come from the absent hub.
    sHasHub = false;
    ASSERT_EQ(Run("d = Game.GetCurrentHubDifficultyLevel()"), "");
    EXPECT_EQ(GlobalNumber("d"), 0.0f);
}

} // namespace
