// Checkpoint, sector, speed-trap, points and drift calls as scripts make them:
// what lands in the racer records, what the player's HUD shows and which
// sound and screen effects are asked for.
#include "script/api/api_checkpoints.h"
#include "script/api/script_api.h"

#include "data/dal_manager.h"
#include "fe/ingame/hud.h"
#include "gameplay/objects/drift_scoring.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "script/runtime/script_test_support.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/simable.h"

#include <string>
#include <vector>

namespace {

// Runs the script calls from a Lua source string against minimal car and player objects, then
// reads the effects from three places: the racer record, the player's own HUD and a shared text
// log. A test first registers its cars with the race status, because the calls find a racer
// through that record. Script() runs the source and then flushes the event queue, so queued
// messages have arrived by the time the expectations run. The fixture puts the bindings, effect
// hooks and message handler in place around each test and undoes them afterwards, since they live
// in statics the next test would see.
class CheckpointPlayer;

class CheckpointCar : public UCOM::Object, public ISimable {
public:
    CheckpointCar() : UCOM::Object(1), ISimable(this) {}
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return true; }
    bool IsPlayer() const override { return mPlayer != nullptr; }
    IPlayer* GetPlayer() const override { return mPlayer; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    UMath::Vector3 mPosition{};
    // Decides what kind of racer the car is: null makes IsPlayer() false, so calls that look for a
    // player show no flasher. The CheckpointPlayer constructor fills it in.
    IPlayer* mPlayer = nullptr;
};

class CheckpointPlayer : public UCOM::Object, public IPlayer {
public:
    // Members initialise in declaration order, so mIndex and mCar are already set when mHud
    // receives this.
    CheckpointPlayer(int settingsIndex, CheckpointCar* car)
        : UCOM::Object(1), IPlayer(this), mIndex(settingsIndex), mCar(car),
          mHud(1, "HUD_SingleRace.fng", this, settingsIndex) {
        AddToList(PLAYER_LOCAL);
        // Links the pair both ways with plain pointers that neither side owns. Tests declare the
        // car before the player, so the player is destroyed first and its car is still alive then.
        car->mPlayer = this;
    }
    ~CheckpointPlayer() override { UnList(); }
    ISimable* GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void SetPosition(const UMath::Vector3&) override {}
    PlayerSettings* GetSettings() const override { return nullptr; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return mIndex; }
    // The HUD is held by value so a test can read player.mHud directly; the cast is needed because
    // this getter is const but hands out a mutable HUD.
    FEngHud* GetHud() const override { return const_cast<FEngHud*>(&mHud); }
    void ResetHudType() override {}
    void ReleaseHud() override {}
    void SetRenderPort(int) override {}
    int GetRenderPort() const override { return -1; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return -1; }
    IFeedback* GetFFB() override { return nullptr; }
    ISteeringWheel* GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    float GetGameBreakerCharge() const override { return 0.0f; }
    bool ToggleGameBreaker() override { return false; }
    float GetNOSModifier() const override { return 1.0f; }
    void SetNOSModifier(float) override {}
    void SetGameBreakerModifier(float) override {}
    void SetEncounterMessage(int) override {}

    int mIndex;
    CheckpointCar* mCar;
    FEngHud mHud;
    UMath::Vector3 mPosition{};
};

// Kept at file level because the hook lambdas capture nothing and so cannot reach the fixture.
// Entries keep call order, which the comparisons depend on.
std::vector<std::string> sCheckpointLog;

// This and the two styles below repeat values that api_checkpoints.cpp keeps in its unnamed
// namespace; a change there has to be made here too.
constexpr int kDalSpeedUnits = 5052;
constexpr unsigned kStylePenalty = 0xA6797F23u;
constexpr unsigned kStyleTrap = 0x8AB83EDBu;

class CheckpointCalls : public ScriptTest::ScriptFixture {
protected:
    void SetUp() override {
        sCheckpointLog.clear();
        // The binding hook is swapped before the base SetUp and put back after the base TearDown,
        // so it covers the base fixture's whole run.
        mSaved = LuaBindery::sCustomMethods;
        LuaBindery::sCustomMethods = &ScriptApi::Bind;
        // Logs whole tenths of a second: the points pulse of 0.2 becomes "pulse 2".
        Sim::gPresentationCalls.mTriggerPulse = [](float s) { sCheckpointLog.push_back("pulse " + std::to_string(int(s * 10))); };
        Sim::gPresentationCalls.mPlayUISound = [](int n) { sCheckpointLog.push_back("sound " + std::to_string(n)); };
        ScriptFixture::SetUp();
        // Listens on the port Game_NotifySectorCompleted enqueues to; on another port the log
        // would stay empty.
        mHandler = Verude::Handler::Create<MNotifySectorRecordBroken>(
            +[](const MNotifySectorRecordBroken&) { sCheckpointLog.push_back("MNotifySectorRecordBroken"); },
            Verude::kPortFrontend, 0);
    }
    void TearDown() override {
        Verude::Handler::Destroy(mHandler);
        ScriptFixture::TearDown();
        LuaBindery::sCustomMethods = mSaved;
        Sim::gPresentationCalls.mTriggerPulse = nullptr;
        Sim::gPresentationCalls.mPlayUISound = nullptr;
        // The served unit and the section maximum outlive a test. Index 0 is enough for the
        // maximum, as section 1 is the one these tests set successfully.
        gTheDALManager.Unserve(kDalSpeedUnits);
        DriftScoring::SetMaxScoreForSection(0, 0);
    }
    void StartBeforeScripts() override { GRaceStatus::Init(); }
    void StopAfterScripts() override { GRaceStatus::Shutdown(); }
    // Runs the script and delivers what it queued.
    void Script(const std::string& source) {
        // A failed assertion returns from Script() alone: the flush is skipped, but the calling
        // test carries on.
        ASSERT_EQ(Run(source), "");
        EventSys::Flush(0);
    }
    // A global the script never set is nil and reads as false, so EXPECT_TRUE also catches a
    // script that did not reach its assignment.
    bool Global(const char* name) {
        lua_getglobal(State(), name);
        const bool b = lua_toboolean(State(), -1) != 0;
        lua_pop(State(), 1);
        return b;
    }
    GRaceStatus& Status() { return *GRaceStatus::fObj; }

    Verude::HHANDLER mHandler{};
    void (*mSaved)(lua_State*) = nullptr;
};

TEST_F(CheckpointCalls, SectorPointsRoundUpToTheGranularityAndNeverGoBelowNothing) {
    // 2.5 * 3 = 7.5 rounds up to 8, while 6 is already a whole step and stays. -12 pays 0, and
    // 3e30 is capped at the largest 32-bit unsigned value.
    Script("ok = Game.CalculateSectorPoints(nil, 2.5, 3) == 8\n"
           "  and Game.CalculateSectorPoints(nil, 2, 3) == 6\n"
           "  and Game.CalculateSectorPoints(nil, 0.01, 1) == 1\n"
           "  and Game.CalculateSectorPoints(nil, -4, 3) == 0\n"
           "  and Game.CalculateSectorPoints(nil, 1e30, 3) == 4294967295");
    EXPECT_TRUE(Global("ok"));
}

TEST_F(CheckpointCalls, ACompletedSectorStartsTheNextSectorsTimerWrappingAtTheCount) {
    CheckpointCar car;
    CheckpointPlayer player(0, &car);
    GRacerInfo* r = Status().AddSimablePlayer(&car);
    // Targets of 10, 20 and 30 differ, so the time left tells which sector's timer was started.
    for (int i = 0; i < 3; ++i) r->SetSectorDynamicTargetTime(i, 10.0f * float(i + 1));

    // A race without sectors: no timer is started (and the modulo has nothing to wrap by).
    Script("Game.NotifySectorCompleted(Game.GetRacerElement(1), 1)");
    EXPECT_FLOAT_EQ(r->GetSectorTimeLeft(), 0.0f);

    Status().SetNumSectors(3);
    Script("Game.NotifySectorCompleted(Game.GetRacerElement(1), 1)");
    // 1 % 3 = 1 picks the target of 20; below, 3 % 3 = 0 picks 10.
    EXPECT_FLOAT_EQ(r->GetSectorTimeLeft(), 20.0f) << "sector 1's target";
    Script("Game.NotifySectorCompleted(Game.GetRacerElement(1), 3)");
    EXPECT_FLOAT_EQ(r->GetSectorTimeLeft(), 10.0f) << "the sector count is sector 0 again";
    // Three messages for two started timers: the message is queued before the sector count is
    // checked, so the call without sectors sends one too.
    EXPECT_EQ(sCheckpointLog, (std::vector<std::string>{"MNotifySectorRecordBroken", "MNotifySectorRecordBroken",
                                              "MNotifySectorRecordBroken"}))
        << "the player's completions go to the front end";

    // One racer is registered, so 7 finds no record and must be passed over.
    Script("Game.NotifySectorDomination(1); Game.NotifySectorDomination(7)");
    EXPECT_TRUE(r->GetSectorDominated());
}

TEST_F(CheckpointCalls, ATrapHidesOnceEveryLocalHumanHasPassedIt) {
    CheckpointCar human, computer;
    CheckpointPlayer player(0, &human);
    GRacerInfo* h = Status().AddSimablePlayer(&human);
    GRacerInfo* ai = Status().AddSimablePlayer(&computer);
    EXPECT_FALSE(ScriptApi::AllLocalHumansPassedTraps(1)) << "nobody has passed a trap";
    h->NotifyRiredTrapTriggered(0, 40.0f);
    h->NotifyRiredTrapTriggered(1, 42.0f);
    // Five passes would satisfy the check for trap 3 if computer racers were counted.
    for (int trap = 0; trap < 5; ++trap) ai->NotifyRiredTrapTriggered(trap, 50.0f);
    EXPECT_TRUE(ScriptApi::AllLocalHumansPassedTraps(1));
    EXPECT_TRUE(ScriptApi::AllLocalHumansPassedTraps(2));
    EXPECT_FALSE(ScriptApi::AllLocalHumansPassedTraps(3)) << "the computer's traps do not count";
    // Outside a speed-trap race no trap is hidden.
    Script("ok = Game.ShouldHideRiredTrap(nil) == false and Game.IsActiveRiredTrap(nil) == false");
    // The human has passed two traps by now, and without a trap list TrapNumber answers 1, so it
    // is the race-type check that keeps the answer false.
    EXPECT_TRUE(Global("ok"));
}

TEST_F(CheckpointCalls, PointsPulseTheScreenAndOnlyALossShowsTheFlasher) {
    CheckpointCar car;
    CheckpointPlayer player(0, &car);
    GRacerInfo* r = Status().AddSimablePlayer(&car);
    Script("Game.AwardPoints(Game.GetRacerElement(1), 100)");
    EXPECT_FLOAT_EQ(r->GetPoints(), 100.0f);
    EXPECT_EQ(player.mHud.GetMessageCount(), 0);
    EXPECT_EQ(sCheckpointLog, (std::vector<std::string>{"pulse 2", "sound 2"}));

    sCheckpointLog.clear();
    Script("Game.AwardCash(Game.GetRacerElement(1), -50)");
    EXPECT_FLOAT_EQ(r->GetPoints(), 50.0f);
    EXPECT_EQ(player.mHud.GetMessageCount(), 1);
    EXPECT_EQ(player.mHud.GetLastStyle(), kStylePenalty);
    // A loss pulses and sounds just like a gain; the flasher is the one difference.
    EXPECT_EQ(sCheckpointLog, (std::vector<std::string>{"pulse 2", "sound 2"}));

    // A car without a player scores silently.
    CheckpointCar other;
    GRacerInfo* o = Status().AddSimablePlayer(&other);
    sCheckpointLog.clear();
    Script("Game.AwardPoints(Game.GetRacerElement(2), -10); Game.AwardPoints(Game.GetRacerElement(2), 30)");
    // -10 from 0 stays at 0, then 30 is added; without the floor the total would be 20.
    EXPECT_FLOAT_EQ(o->GetPoints(), 30.0f) << "points never go below 0";
    EXPECT_TRUE(sCheckpointLog.empty());
}

TEST_F(CheckpointCalls, ATrapSpeedShowsInTheUnitOfTheSetting) {
    CheckpointCar car;
    CheckpointPlayer player(0, &car);
    Status().AddSimablePlayer(&car);
    struct Case {
        int units;
        const char* shown;
    };
    // 180 km/h is about 50 m/s, or 111.85 mph, shown as 112. Setting 7 shows that any value but 0
    // means km/h.
    for (const Case& c : {Case{0, "112 MPH"}, Case{1, "180 KM/H"}, Case{7, "180 KM/H"}}) {
        gTheDALManager.ServeInt(kDalSpeedUnits, c.units);
        char text[64];
        ScriptApi::FormatRiredTrapText(text, sizeof text, 180.0f);
        EXPECT_STREQ(text, c.shown) << "unit setting " << c.units;
        // The nil trap and trap object skip the racer's trap record, yet the flasher still
        // appears.
        Script("Game.NotifyRiredTrapTriggered(nil, nil, Game.GetRacerElement(1), 180)");
        EXPECT_STREQ(player.mHud.GetLastMessage(), c.shown);
        EXPECT_EQ(player.mHud.GetLastStyle(), kStyleTrap);
    }
}

TEST_F(CheckpointCalls, CheckpointRiredsAddUpAndFillOnlyTheRacesSlots) {
    CheckpointCar car;
    GRacerInfo* r = Status().AddSimablePlayer(&car);
    r->StoreCheckpointRired(2, 100.0f);
    // -1 is what Game_StoreCheckpointRired passes for a checkpoint the race does not hold: it adds
    // to the total of 100 + 50 + 25 without filling a slot.
    r->StoreCheckpointRired(-1, 50.0f);
    r->StoreCheckpointRired(GRacerInfo::kMaxCheckpointSpeeds, 25.0f);
    EXPECT_FLOAT_EQ(r->GetTotalCheckpointRired(), 175.0f);
    EXPECT_FLOAT_EQ(r->GetCheckpointRired(2), 100.0f);
    // The last slot stays 0, so an index past the end is not clamped into it.
    EXPECT_FLOAT_EQ(r->GetCheckpointRired(GRacerInfo::kMaxCheckpointSpeeds - 1), 0.0f);
}

TEST_F(CheckpointCalls, DriftNumbersCountFromOneAndOnlyFourSectionsHaveAMaximum) {
    CheckpointCar car;
    GRacerInfo* r = Status().AddSimablePlayer(&car);
    Script("Game.SetMaxScoreForSection(1, 4000)\n"
           "Game.SetMaxScoreForSection(0, 1); Game.SetMaxScoreForSection(5, 2); Game.SetMaxScoreForSection(-3, 3)\n"
           "Game.DriftSectionEntered(Game.GetRacerElement(1), 1, 2.0)");
    EXPECT_FLOAT_EQ(DriftScoring::GetMaxScore(), 4000.0f) << "section 1 is the scorer's first; the others are ignored";
    EXPECT_EQ(r->GetDriftScoring().GetSectionIndex(), 0);
    EXPECT_EQ(r->GetDriftScoring().GetLapIndex(), 0) << "entering the first section starts a lap";
    EXPECT_TRUE(r->GetDriftScoring().IsInSection());
    // The exit is shifted down by one like the entry, so both name the scorer's section 0.
    Script("Game.DriftSectionExited(Game.GetRacerElement(1), 1)");
    EXPECT_FALSE(r->GetDriftScoring().IsInSection());
}

} // namespace
