// The race status and its racers over scripted cars: completion, the clock and
// its messages, the racer record, the per-tick figures and the rankings.
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/opponents.h"
#include "data/dal_manager.h"
#include "gameplay/race/race_status.h"
#include "world/roads/road_nav.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"
#include "messages/message_ports.h"
#include "sim/iface/chassis.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/powertrain.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_object.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_test_support.h"
#include "sim/iface/race_calls.h"
#include "world/roads/road_network.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The usual step handed to Update, one sixtieth of a second. Tests that check a figure in whole
// seconds pass larger steps such as 0.25, 0.3 or 1 second instead.
const float kDt = 1.0f / 60.0f;

// A car as the race reads it, driven by the test.
class FakeCar : public Sim::Object, public ISimable, public IVehicle, public SimTest::ChassisStub {
public:
    // Each interface base is constructed with this same object, so the race can reach the car
    // through whichever interface it holds. The player flag changes what IsPlayer answers and
    // nothing else; GetPlayer stays null until a test fills in mPlayerOf.
    explicit FakeCar(bool player = false)
        : Sim::Object(8), ISimable(this), IVehicle(this), SimTest::ChassisStub(this), mBody(this), mModel(this), mPlayer(player) {}

    // Stands in for the car's visible model. Clearing mReady makes IsRenderable answer false,
    // which is how the loading test holds a racer back.
    struct Model : IRenderable {
        explicit Model(UCOM::Object* owner) : IRenderable(owner) {}
        bool IsRenderable() const override { return mReady; }
        void HideModel() override {}
        bool mReady = true;
    };

    // The rigid body keeps no motion of its own: it reads position, speed and heading through
    // mCar. A test that writes the car's fields therefore changes what the simable and the body
    // report together, and the two cannot disagree.
    struct Body : SimTest::RigidBodyStub {
        explicit Body(FakeCar* car) : SimTest::RigidBodyStub(car), mCar(car) {}
        const UMath::Vector3& GetPosition() const override { return mCar->mPosition; }
        float GetRired() const override { return mCar->mSpeed; }
        void GetForwardVector(UMath::Vector3& out) const override { out = mCar->mForward; }
        void GetUpVector(UMath::Vector3& out) const override { out = {0.0f, 1.0f, 0.0f}; }
        FakeCar* mCar;
    };

    // ISimable
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    IRigidBody* GetRigidBody() override { return &mBody; }
    // The velocity points along world z whatever mForward says, so a test that pitches the car for
    // a wheelie does not tilt its velocity.
    void GetLinearVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, mSpeed}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    bool IsRigidBodySimple() const override { return false; }
    // Killing just raises a flag. The cars live on the test's stack, so they must outlast the
    // call, and the test reads the flag afterwards.
    void Kill() override { mKilled = true; }
    const char* GetCacheName() const override { return mCacheName; }
    bool IsPlayer() const override { return mPlayer; }
    IPlayer* GetPlayer() const override { return mPlayerOf; }
    // IVehicle
    ISimable* GetSimable() const override { return const_cast<FakeCar*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return false; }
    // Fixed at false so that in the loading test the answer depends on the models alone.
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void CommitBehaviorOverrides() override {}
    // Ignored on purpose: the speed belongs to the test, and a write from the race must not
    // replace the value the test has chosen.
    void SetRired(float) override {}
    float GetSpeedometer() const override { return mSpeed; }
    float GetSlipAngle() const override { return mSlip; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return 0; }
    void SetDriverClass(int) override {}
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override { mActive = false; }
    void Activate() override { mActive = true; }
    bool IsActive() const override { return mActive; }
    void SetDragStaging(bool on) override { mDragStaging = on; }
    // Stops are kept as bits: each request adds its own and ForceStopOff clears just the bits it
    // names. With bits 1 and 2 set, turning 1 off leaves 2 and the car is still held.
    void ForceStopOn(char r) override { mForceStop |= static_cast<unsigned>(r); }
    void ForceStopOff(char r) override { mForceStop &= ~static_cast<unsigned>(r); }
    char GetForceStop() override { return static_cast<char>(mForceStop); }
    // IChassis
    unsigned GetNumWheels() const override { return 4; }
    unsigned GetNumWheelsOnGround() const override { return mWheelsOnGround; }
    unsigned GetNumWheelsOnBand() const override { return mWheelsOnBand; }
    // Masking with 3 keeps the index inside the four entries, so wheel 5 would read entry 1. The
    // wheelie test treats entries 0 and 1 as the front pair.
    float GetCompression(unsigned wheel) const override { return mCompression[wheel & 3]; }

    Body mBody;
    Model mModel;
    bool mPlayer;
    IPlayer* mPlayerOf = nullptr; // the local player driving it; null for none
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    // Facing along z with no pitch; a y component tips the nose up, which the wheelie test uses.
    UMath::Vector3 mForward = {0.0f, 0.0f, 1.0f};
    float mSpeed = 0.0f;
    float mSlip = 0.0f; // of a turn
    float mRemaining = -1.0f; // distance to the next checkpoint the AI reports; < 0 none
    bool mOnRoad = false;     // the AI's navigator found a road: the cookie below
    unsigned short mSegmentWord = 0, mSegmentParameter = 0;
    // Zero means nothing is holding the car; the finish tests expect exactly bit 1 once a racer
    // has been stopped.
    unsigned mForceStop = 0;
    bool mActive = true;
    bool mKilled = false;
    const char* mCacheName = "";
    bool mDragStaging = false;
    unsigned mWheelsOnGround = 4;
    unsigned mWheelsOnBand = 4;
    float mCompression[4] = {0.5f, 0.5f, 0.5f, 0.5f};
};

// A car whose gearbox the test sets: the gear and whether the clutch holds it.
class GearedCar : public FakeCar {
public:
    // The gearbox attaches its transmission interface to the car it sits in, so the race finds it
    // by asking the car. A plain FakeCar has no such interface.
    GearedCar() : mGearbox(this) {}
    struct Gearbox : ITransmission {
        explicit Gearbox(UCOM::Object* owner) : ITransmission(owner) {}
        GearID GetGear() const override { return mGear; }
        // The shift happens at once and cannot fail, so the gear seen on a tick is the one last
        // set.
        bool Shift(GearID g) override {
            mGear = g;
            return true;
        }
        bool IsClutchEngaged() const override { return mClutch; }
        bool IsReversing() const override { return mGear == G_REVERSE; }
        float GetDriveTorque() const override { return 0.0f; }
        float GetPerfectLaunchError() const override { return 0.0f; }
        GearID mGear = G_NEUTRAL;
        // Engaged by default; a test clears it to model a gear that is selected but not yet
        // driving the wheels.
        bool mClutch = true;
    };
    Gearbox mGearbox;
};

// The flashers the HUD was asked to show: text key, flasher kind, priority, player.
struct Flasher {
    u32 mText, mKind;
    int mPriority;
    IPlayer* mPlayer;
};
// File-level storage, because the hook that fills it is a plain function with no place for test
// state. A test that uses it must clear it before each case.
std::vector<Flasher> sFlashers;
// Stands in for the HUD's flasher call. It drops the first and last arguments, which the tests do
// not examine.
void RecordFlasher(const char*, u32 text, u32 kind, int priority, IPlayer* player, bool) {
    sFlashers.push_back({text, kind, priority, player});
}

// Every message of the kinds the race posts, by kind name, with its int argument.
struct Posted {
    // The kind is the message's name hash, the value its one integer argument, or 0 for kinds
    // recorded without one. The adapter mark tells apart the same kind of message heard on the two
    // ports.
    u32 mKind;
    int mValue;
    bool mAdapter;
};
// Filled in the order of delivery, so tests may look at the first or the last entry. SetUp empties
// it, and tests with several cases empty it again between them.
std::vector<Posted> sPosted;

// One instance is made for each message type, since a handler needs a function taking exactly that
// type. Messages that carry something worth checking have recorders of their own below.
template <class M>
void Record(const M&) {
    sPosted.push_back({M::kKind, 0, false});
}
void RecordFinished(const MNotifyRacerFinished& m) { sPosted.push_back({MNotifyRacerFinished::kKind, m.GetReason(), false}); }
// Same message as above but heard on the adapter port. Without the mark, Count could not tell a
// notice to the adapter from a request to the gameplay scripts.
void RecordAdapterFinished(const MNotifyRacerFinished& m) {
    sPosted.push_back({MNotifyRacerFinished::kKind, m.GetReason(), true});
}
void RecordRaceFinished(const MNotifyRaceFinished& m) {
    sPosted.push_back({MNotifyRaceFinished::kKind, m.GetFinishType(), false});
}
void RecordEnter(const MRaceStateEnter& m) { sPosted.push_back({MRaceStateEnter::kKind, int(m.GetState()), false}); }
void RecordExit(const MRaceStateExit& m) { sPosted.push_back({MRaceStateExit::kKind, int(m.GetState()), false}); }

// The event system is up before the fixture's race status is made: the
// status's hurry-up timer registers its handlers as it is constructed.
struct EventsStarted {
    EventsStarted() {
        SimTest::StartEvents();
        Verude::Init();
    }
};

// Base classes are constructed before members, so having EventsStarted as a base brings the events
// up ahead of mStatus. Doing the same work in SetUp would be too late, because the status already
// exists by then.
class RaceStatusTest : public ::testing::Test, private EventsStarted {
protected:
    void SetUp() override {
        sPosted.clear();
        // The simulation clock is global and keeps the time the previous test left. Timers and lap
        // times in these tests are worked out from zero.
        Sim::Internal::mTime = 0.0f;
        // MNotifyRacerFinished is registered twice, once per port, each with its own recorder. A
        // kind absent from this list counts as 0 however often it is posted, so a test interested
        // in another kind must register it, as the hurry-up test does for MNotifyRaceFinished.
        mHandlers = {Verude::Handler::Create<MNotifyRaceTimeExpired>(&Record<MNotifyRaceTimeExpired>, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MNotifyRaceTimeSecTick>(&Record<MNotifyRaceTimeSecTick>, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MStartHurryUpTimer>(&Record<MStartHurryUpTimer>, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MNotifyVehicleDestroyed>(&Record<MNotifyVehicleDestroyed>, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MWheelieStart>(&Record<MWheelieStart>, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MNotifyRoamStarted>(&Record<MNotifyRoamStarted>, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MNotifyRacerFinished>(&RecordFinished, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MNotifyRacerFinished>(&RecordAdapterFinished, Verude::kPortAdapter, 0),
                     Verude::Handler::Create<MRaceStateEnter>(&RecordEnter, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MRaceStateExit>(&RecordExit, Verude::kPortGameplay, 0)};
        // The distance comes straight from the field the test writes. The downcast relies on every
        // car handed to a race in this file being a FakeCar or derived from one.
        gRaceAICalls.mPathDistanceRemaining = [](ISimable* car) { return static_cast<FakeCar*>(car)->mRemaining; };
        // The numbering of debug racers outlives each record, so without this reset the names
        // would depend on which tests ran earlier.
        GRacerInfo::ResetRandomNames();
    }
    void TearDown() override {
        // Handlers are destroyed before the queues are cleared, and the leftover messages are
        // dropped so that the next test's handlers do not receive them.
        for (auto h : mHandlers) Verude::Handler::Destroy(h);
        EventSys::ClearQueues(-1);
        // The call tables are global. Assigning a default one undoes the hook from SetUp along
        // with any a test added on top.
        gRaceAICalls = GRaceAICalls();
        Sim::Internal::mTime = 0.0f;
    }
    // A race of the type over one straight 1,000 m segment.
    void Race(int type, float timeLimit = 0.0f) {
        // The segment, the first lap, the lap and the race all share one length, so one per cent
        // of completion is exactly 10 m, which the SetCompletion helper depends on.
        GRaceFigures f;
        f.mType = type;
        f.mTimeLimit = timeLimit;
        mStatus.SetRaceFigures(f);
        GRaceRoute& r = mStatus.GetRoute();
        r.mSegmentCount = 1;
        r.mSegmentLengths[0] = 1000.0f;
        r.mRaceLength = r.mFirstLapLength = r.mLapLength = 1000.0f;
    }
    // Passes on the status's answer, which is null when the field of six is already full.
    GRacerInfo* Add(FakeCar& car) { return mStatus.AddSimablePlayer(&car); }
    // Sim time advances by dt, then the race status ticks.
    void Tick(float dt = kDt) {
        // The clock moves first so that Update sees the time at the end of the step, and the flush
        // last so that messages posted during the update reach sPosted before the test looks.
        // Other GRaceStatus objects are not ticked here and need their own Update.
        Sim::Internal::mTime += dt;
        mStatus.Update(dt);
        EventSys::Flush(0);
    }
    int Count(const char* kind, bool adapter = false) {
        // Messages may still be waiting in the queue when a test calls this outside a tick, so
        // they are delivered first. The name is hashed to compare with the recorded kind, and the
        // port must match too.
        EventSys::Flush(0);
        int n = 0;
        for (const Posted& p : sPosted) n += p.mKind == stringhash32(kind) && p.mAdapter == adapter;
        return n;
    }
    // The inverse of the completion over the 1,000 m race: 20 per cent leaves 800 m to go, 100 per
    // cent leaves 0. The race sees it at the next update.
    static void SetCompletion(FakeCar& car, float percent) { car.mRemaining = 1000.0f - 10.0f * percent; }

    GRaceStatus mStatus;
    std::vector<Verude::HHANDLER> mHandlers;
};

// Each computer racer weighs one and a human weighs as much as the number of computer racers. With
// a human at 60 and five computers at 0 that gives 5 * 60 / (5 + 5) = 30, where a plain mean would
// give 10.
TEST_F(RaceStatusTest, WeightedCompletionCountsAHumanOncePerComputerRacer) {
    Race(6);
    FakeCar a, b;
    Add(a);
    Add(b);
    SetCompletion(a, 20.0f);
    SetCompletion(b, 60.0f);
    Tick();
    EXPECT_NEAR(mStatus.GetWeightedMeanCompletion(), 40.0f, 1e-3f) << "two computer racers: the plain mean";

    GRaceStatus six;
    six.SetRaceFigures(mStatus.GetRaceFigures());
    // A new status starts without a race, so both the figures and the route have to be copied for
    // the percentages to mean the same thing.
    six.GetRoute() = mStatus.GetRoute();
    FakeCar human(true), c[5];
    six.AddSimablePlayer(&human);
    SetCompletion(human, 60.0f);
    for (FakeCar& car : c) {
        six.AddSimablePlayer(&car);
        SetCompletion(car, 0.0f);
    }
    six.Update(kDt);
    EXPECT_NEAR(six.GetWeightedMeanCompletion(), 5.0f * 60.0f / 10.0f, 1e-3f) << "the human counts five times";
}

// The table holds six. A seventh is refused with null by both ways of adding, with a car and
// without, and the count stays at 6. Lookups outside 0 to 5 answer null, and an unknown car has
// index -1.
TEST_F(RaceStatusTest, RegistryRefusesASeventhRacerAndIndexesOutsideTheCount) {
    FakeCar c[7];
    // With an empty field there is no leader at all; the fallback to racer 0 further down needs at
    // least one racer.
    EXPECT_EQ(mStatus.GetRaceLeader(), nullptr);
    for (int i = 0; i < 6; ++i) ASSERT_NE(Add(c[i]), nullptr) << i;
    EXPECT_EQ(Add(c[6]), nullptr);
    EXPECT_EQ(mStatus.AddRacer(nullptr), nullptr);
    EXPECT_EQ(mStatus.GetRacerCount(), 6);
    EXPECT_EQ(mStatus.GetRacerInfo(-1), nullptr);
    EXPECT_EQ(mStatus.GetRacerInfo(6), nullptr);
    EXPECT_EQ(mStatus.GetRacerIndex(&c[3]), 3);
    EXPECT_EQ(mStatus.GetRacerIndex(&c[6]), -1);
    EXPECT_EQ(mStatus.GetRaceLeader(), mStatus.GetRacerInfo(0)) << "nobody ranked 1: racer 0";
    GOpponent* o = GOpponentManager::Get().CreateLocalHumanOpponent("o", 1);
    mStatus.GetRacerInfo(2)->SetOpponent(o);
    EXPECT_EQ(mStatus.GetRacerInfo(o), mStatus.GetRacerInfo(2)) << "by the opponent's grid number";
    // The opponent manager is shared by the whole program, so each test that creates opponents
    // removes them again.
    GOpponentManager::Get().RemoveAllOpponents();
}

// The limit of 60 s and the 10 s bonus put the end at 70 s. Steps of 0.25 are exact in binary, so
// the loop stops at 69.75 s: 69 whole seconds have been announced and the time has not yet
// expired.
TEST_F(RaceStatusTest, ATimeLimitWithBonusExpiresOnceAndStopsUnfinishedHumans) {
    Race(6, 60.0f);
    FakeCar human(true), computer;
    Add(human);
    Add(computer);
    mStatus.AwardBonusTime(10.0f);
    // Awarding the bonus also counts as a tollbooth crossed for the human racer.
    EXPECT_EQ(mStatus.GetRacerInfo(0)->GetTollboothCount(), 1);
    mStatus.StartMasterTimer();
    while (Sim::Internal::mTime + 0.25f < 69.9f) Tick(0.25f);
    EXPECT_EQ(Count("MNotifyRaceTimeExpired"), 0);
    EXPECT_EQ(Count("MNotifyRaceTimeSecTick"), 69) << "once per whole second, not per tick";
    // Eight more quarters run the clock to 71.75 s. The limit is met on each of the ticks from 70
    // s on, so a race that did not remember having expired would post the message again.
    for (int i = 0; i < 8; ++i) Tick(0.25f);
    EXPECT_EQ(Count("MNotifyRaceTimeExpired"), 1) << "once, though the condition holds on later ticks";
    EXPECT_EQ(Count("MNotifyRacerFinished"), 1) << "only the human";
    for (const Posted& p : sPosted)
        if (p.mKind == MNotifyRacerFinished::kKind) { EXPECT_EQ(p.mValue, 10); }
    // Expiry holds the human's car and leaves the computer's free to drive on.
    EXPECT_EQ(human.mForceStop, 1u);
    EXPECT_EQ(computer.mForceStop, 0u);
    // The clock is past the limit by now, and the remaining time is held at zero instead of going
    // negative.
    EXPECT_EQ(mStatus.GetRaceTimeRemaining(), 0.0f);
}

// The loop ends one step short of 30 s, so the next tick is the one that passes it. A further tick
// must not post the start again.
TEST_F(RaceStatusTest, AMultiplayerDragRaceStartsTheHurryUpOnTheTickItPasses30Seconds) {
    Race(16);
    mStatus.SetIsMultiplayerEvent(true);
    FakeCar a;
    Add(a);
    mStatus.StartMasterTimer();
    while (Sim::Internal::mTime + 0.3f < 30.0f) Tick(0.3f);
    EXPECT_EQ(Count("MStartHurryUpTimer"), 0);
    Tick(0.3f);
    EXPECT_EQ(Count("MStartHurryUpTimer"), 1);
    EXPECT_TRUE(mStatus.GetHurryUpTimer().IsRunning()) << "the status's own timer heard the start";
    Tick(0.3f);
    EXPECT_EQ(Count("MStartHurryUpTimer"), 1);
    // The status counts its timer down: once it runs out the race is told to finish.
    const Verude::HHANDLER finished =
        Verude::Handler::Create<MNotifyRaceFinished>(&RecordRaceFinished, Verude::kPortGameplay, 0);
    // The bound of 120 ticks is 36 s of race time, so a timer that did not run out fails the
    // assertion below instead of hanging the test. Count delivers the queue on each pass.
    for (int i = 0; i < 120 && Count("MNotifyRaceFinished") == 0; ++i) Tick(0.3f);
    Verude::Handler::Destroy(finished);
    ASSERT_EQ(Count("MNotifyRaceFinished"), 1);
    EXPECT_EQ(sPosted.back().mValue, 2) << "the hurry-up's reason";
    EXPECT_LE(mStatus.GetHurryUpTimer().GetTimeRemaining(), 0.0f);
}

TEST_F(RaceStatusTest, StateMessagesWaitForTheLastLeaverAndTheFirstArrival) {
    FakeCar c[3];
    // Bringing the three racers into state 3 posts messages of its own. Both the recorded list and
    // the queue are emptied afterwards, since a message still queued would otherwise show up in
    // the first count.
    for (FakeCar& car : c) Add(car)->SetState(3);
    sPosted.clear();
    EventSys::ClearQueues(-1);
    // Of three racers moving from 3 to 4 one by one, the first posts the entry to 4, the second
    // posts neither message, and the third posts the exit from 3. The state messages describe the
    // field, not the single racer.
    mStatus.GetRacerInfo(0)->SetState(4);
    EXPECT_EQ(Count("MRaceStateExit"), 0) << "others still in 3";
    EXPECT_EQ(Count("MRaceStateEnter"), 1);
    mStatus.GetRacerInfo(1)->SetState(4);
    EXPECT_EQ(Count("MRaceStateEnter"), 1) << "only the first racer reaching 4";
    mStatus.GetRacerInfo(2)->SetState(4);
    EXPECT_EQ(Count("MRaceStateExit"), 1) << "the last one left 3";
}

TEST_F(RaceStatusTest, RacerFinishAndResults) {
    Race(6);
    FakeCar a, b;
    GRacerInfo* ra = Add(a);
    GRacerInfo* rb = Add(b);
    // Finish reasons accumulate as bits in one word, so the second call adds to the first and
    // leaves 0x6. The adapter is told once, on the first reason, and not again for the second.
    ra->SetFinishReason(GRacerFinish::kCourseCompleted);
    ra->SetFinishReason(GRacerFinish::kKnockedOut);
    EXPECT_EQ(ra->GetFinishReason(), 0x6u);
    EXPECT_EQ(Count("MNotifyRacerFinished", true), 1) << "one, to the adapter";

    GRacerInfo& c = *mStatus.GetRacerInfo(0);
    // This is still racer 0, the same record as ra. Clearing everything removes its finish and its
    // car, so the car has to be attached again by its handle before the racer can finish a second
    // time.
    c.ClearAll();
    c.SetSimable(a.GetInstanceHandle());
    // A racer who completes the course shows 100 per cent and is handed to the AI, which drives
    // the car on; that is why no forced stop is set on it.
    c.FinishRace(GRacerFinish::kCourseCompleted);
    EXPECT_EQ(c.GetHudPctRaceComplete(), 100.0f);
    EXPECT_TRUE(c.GetAiControl());
    EXPECT_EQ(a.mForceStop, 0u);

    rb->StartRace();
    Sim::Internal::mTime = 12.0f;
    // A forced end stops the car instead. Although 12 s have passed since the start, the result
    // and the race time both read 0, so no time is credited.
    rb->FinishRace(GRacerFinish::kForcedEnd);
    EXPECT_EQ(b.mForceStop, 1u);
    EXPECT_EQ(rb->GetRaceResult(), 0.0f);
    EXPECT_EQ(rb->GetRaceTime(), 0.0f);
}

TEST_F(RaceStatusTest, LapsCheckpointsTrapsAndTollbooths) {
    FakeCar a;
    GRacerInfo* r = Add(a);
    // The lap timer is started at 0. StartLap closes the running lap: 0 to 0.9 s is under a second
    // and sets no best, then 0.9 to 2.4 s gives 1.5 s. The number passed is the lap being started,
    // so starting lap 3 means two laps are done.
    r->GetLapTimer().Start();
    Sim::Internal::mTime = 0.9f;
    r->StartLap(2);
    EXPECT_EQ(r->GetBestLapTime(), -1.0f) << "a lap under a second is none";
    Sim::Internal::mTime = 2.4f;
    r->StartLap(3);
    EXPECT_FLOAT_EQ(r->GetBestLapTime(), 1.5f);
    EXPECT_EQ(r->GetLapsCompleted(), 2);

    r->StartCheckpoint(1);
    EXPECT_EQ(r->GetCheckpointIndex(), 1);
    r->StartCheckpoint(3);
    EXPECT_EQ(r->GetCheckpointIndex(), 1) << "only the next checkpoint advances";

    r->SetRanking(4);
    // Triggering the same trap again overwrites its speed and the ranking held at that moment, and
    // the count stays at one. The table takes indexes 0 to 15.
    r->NotifyRiredTrapTriggered(2, 40.0f);
    r->SetRanking(2);
    r->NotifyRiredTrapTriggered(2, 45.0f);
    EXPECT_EQ(r->GetNumRiredTraps(), 1);
    EXPECT_EQ(r->GetRiredTrapSpeed(2), 45.0f);
    EXPECT_EQ(r->GetRiredTrapRanking(2), 2);
    r->NotifyRiredTrapTriggered(16, 50.0f);
    r->NotifyRiredTrapTriggered(-1, 50.0f);
    EXPECT_EQ(r->GetNumRiredTraps(), 1) << "entries past the table are ignored";
    // Twenty crossings stop at the sixteenth, the last one there is room for.
    for (int i = 0; i < 20; ++i) r->NotifyTollboothCrossed(1.0f);
    EXPECT_EQ(r->GetTollboothCount(), 16);
}

// What the post-race statistics page shows of a checkpoint or sector race:
// the fastest checkpoint, the checkpoints nobody beat and the sectors held.
TEST_F(RaceStatusTest, CheckpointsWonAndSectorsClaimedAreReadAgainstTheWholeField) {
    FakeCar a, b, c;
    GRacerInfo* ra = Add(a);
    GRacerInfo* rb = Add(b);
    GRacerInfo* rc = Add(c);
    // By checkpoint: at 0 the first racer's 150 beats 140, at 1 both have 120 and both win, at 2
    // the lone 0.05 is ignored, and at 3 the first racer's 95 beats 90. That makes three, one and
    // none.
    ra->StoreCheckpointRired(0, 150.0f);
    rb->StoreCheckpointRired(0, 140.0f);
    ra->StoreCheckpointRired(1, 120.0f);
    rb->StoreCheckpointRired(1, 120.0f); // a tie wins for both
    rb->StoreCheckpointRired(2, 0.05f);  // under 0.1 km/h: not timed, wins nothing
    rc->StoreCheckpointRired(3, 90.0f);
    ra->StoreCheckpointRired(3, 95.0f);
    struct Case {
        const GRacerInfo* mRacer;
        float mBest;
        int mWon;
    } cases[] = {{ra, 150.0f, 3}, {rb, 140.0f, 1}, {rc, 90.0f, 0}};
    for (const Case& k : cases) {
        EXPECT_FLOAT_EQ(k.mRacer->GetBestCheckpointRired(), k.mBest) << k.mRacer->GetIndex();
        EXPECT_EQ(k.mRacer->GetNumTopRiredCheckpointsWon(), k.mWon) << k.mRacer->GetIndex();
    }
    EXPECT_FLOAT_EQ(ra->GetTotalCheckpointRired(), 365.0f);

    mStatus.SetNumSectors(3);
    mStatus.SetSectorOwner(1, 2); // sectors and racers count from 1 here
    mStatus.SetSectorOwner(3, 2);
    mStatus.SetSectorOwner(2, 1);
    // The owner was stored counting from 1, so sectors held by racer 2 belong to the record with
    // index 1, which is rb.
    EXPECT_EQ(rb->GetSectorsClaimed(), 2);
    EXPECT_EQ(ra->GetSectorsClaimed(), 1);
    EXPECT_EQ(rc->GetSectorsClaimed(), 0);
    GRacerInfo outside; // no place in the race status: no sectors
    EXPECT_EQ(outside.GetSectorsClaimed(), 0);
}

TEST_F(RaceStatusTest, TimeAttackHudRankBeforeTheFirstLapIsZero) {
    Race(12);
    FakeCar a;
    GRacerInfo* r = Add(a);
    r->SetRanking(1);
    // The racer is ranked first inside the race, but the HUD shows 0 until a lap has been
    // completed. Starting lap 2 is what completes lap 1.
    EXPECT_EQ(r->GetHudRanking(), 0);
    r->StartLap(2);
    EXPECT_EQ(r->GetHudRanking(), 1);
}

TEST_F(RaceStatusTest, RandomNamesAreNumberedDebugRacersOneToFifteen) {
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) {
        GRacerInfo r;
        // Each record lives for one pass, so the numbering must be kept outside the records. After
        // 15 it wraps, and the sixteenth racer is number 1 again.
        r.ChooseRandomName();
        names.push_back(r.GetName());
    }
    EXPECT_EQ(names[0], "debug racer 1");
    EXPECT_EQ(names[14], "debug racer 15");
    EXPECT_EQ(names[15], "debug racer 1");
}

TEST_F(RaceStatusTest, LocalisedNamesAreNeverSharedAndFifteenTakenDrawsGiveADebugRacer) {
    // Every label of the table reads one of two names.
    gRacerTextCalls.mDoesStringExist = [](u32 hash) { return hash == bStringHash("RACERNAME_000"); };
    gRacerTextCalls.mGetLocalizedString = [](u32 hash) {
        // The hash cannot be turned back into a label, so the hook hashes the 81 even labels, 000
        // to 160, and looks the argument up among them. Even labels read as Rex and the rest as
        // Kit, which leaves two distinct names however the draw falls.
        static u32 evens[81];
        for (int i = 0; i < 81; ++i) {
            char label[16];
            std::snprintf(label, sizeof label, "RACERNAME_%03d", 2 * i);
            evens[i] = bStringHash(label);
        }
        return std::find(std::begin(evens), std::end(evens), hash) != std::end(evens) ? "Rex" : "Kit";
    };
    GRacerInfo::ResetRandomNames();
    FakeCar c[3];
    std::vector<std::string> names;
    for (FakeCar& car : c) {
        GRacerInfo* r = Add(car);
        r->ChooseRandomName();
        names.push_back(r->GetName());
    }
    // The names were copied into strings above, so the default text calls can come back before
    // they are compared.
    gRacerTextCalls = GRacerTextCalls();
    // The draw decides who becomes Rex and who Kit, so the names are sorted to make the comparison
    // independent of it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Kit", "Rex", "debug racer 1"}))
        << "the third racer meets a taken name at every draw";
}

TEST_F(RaceStatusTest, AWreckedCarFinishesAtOnceForTheComputerAndAfterRestingForAHuman) {
    Race(6);
    FakeCar computer, human(true);
    Add(computer)->TotalVehicle();
    Tick();
    EXPECT_EQ(Count("MNotifyRacerFinished"), 1);
    // The finish is the first message recorded for the wrecked computer car, and it comes on the
    // first tick with no wait for the wreck to settle.
    EXPECT_EQ(sPosted[0].mValue, 0x2A);
    EXPECT_EQ(Count("MNotifyVehicleDestroyed"), 1);
    EXPECT_EQ(computer.mForceStop, 1u);

    // Damage goes on arriving while the wreck rests against what it hit: the
    // car is totalled again on every message, and its wreck still ends.
    struct Case {
        float mSpeed;
        bool mHitAgain;    // totalled again on every tick
        float mFinishesAt; // seconds after the wreck
    } cases[] = {{0.0f, false, 5.0f}, {5.0f, false, 22.0f}, {0.0f, true, 5.0f}};
    for (const Case& k : cases) {
        // Each case gets a status of its own, because a racer that has already been wrecked and
        // finished could not be timed again.
        GRaceStatus s;
        s.SetRaceFigures(mStatus.GetRaceFigures());
        human.mSpeed = k.mSpeed;
        GRacerInfo* r = s.AddSimablePlayer(&human);
        Sim::Internal::mTime = 0.0f;
        sPosted.clear();
        r->TotalVehicle();
        float finishedAt = -1.0f;
        // At most 300 steps of 0.1 s, that is 30 s, which leaves room beyond the longest wait of
        // 22 s. A wreck that did not end would leave finishedAt at -1 and fail.
        for (int i = 0; i < 30 * 10 && finishedAt < 0.0f; ++i) {
            Sim::Internal::mTime += 0.1f;
            if (k.mHitAgain) r->TotalVehicle();
            s.Update(0.1f);
            if (Count("MNotifyRacerFinished") > 0) finishedAt = Sim::Internal::mTime;
        }
        // A wreck at rest ends after 5 s and one still moving after 22 s. The third case totals
        // the car again on every step and must still end at 5 s, so repeated damage may not
        // restart the wait. The tolerance covers the 0.1 s steps.
        EXPECT_NEAR(finishedAt, k.mFinishesAt, 0.25f) << "speed " << k.mSpeed << (k.mHitAgain ? ", hit again" : "");
    }
}

TEST_F(RaceStatusTest, DragFiguresAreRecordedOnce) {
    Race(16);
    FakeCar a;
    GRacerInfo* r = Add(a);
    r->StartRace();
    r->SetState(GRacerInfo::kStateRacing);
    // Metres per second in one mile per hour: the table below is in miles per hour while the car's
    // speed is in metres per second.
    const float mph = 0.44704f;
    // Three ticks from 70, 160; 60; two ticks from 70, 160; 60; four ticks from 70, 160.
    const float speeds[] = {80, 80, 80, 160, 60, 80, 80, 160, 60, 80, 80, 80, 80, 160};
    // Only the entries at 160 are compared. With one-second ticks the first run gives 3; the
    // two-tick run at index 7 leaves the figure at 3, and the four-tick run at index 13 brings it
    // to 4.
    float expected[] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4};
    for (size_t i = 0; i < std::size(speeds); ++i) {
        a.mSpeed = speeds[i] * mph;
        Tick(1.0f);
        if (speeds[i] == 160) { EXPECT_FLOAT_EQ(r->GetDragFigure(GRacerInfo::k70To150), expected[i]) << i; }
    }

    GRaceStatus s;
    s.SetRaceFigures(mStatus.GetRaceFigures());
    FakeCar b;
    b.mSpeed = 50.0f;
    GRacerInfo* q = s.AddSimablePlayer(&b);
    Sim::Internal::mTime = 0.0f;
    q->StartRace();
    // The car's position stays put; at 50 m/s the speed adds 50 m a tick. The quarter mile falls
    // between 400 m at 8 s and 450 m at 9 s, an eighth between 200 and 250 m, and sixty feet, 18.3
    // m, within the first tick.
    for (int i = 0; i < 12; ++i) {
        Sim::Internal::mTime += 1.0f;
        s.Update(1.0f);
    }
    EXPECT_FLOAT_EQ(q->GetDragFigure(GRacerInfo::kQuarterMile), 9.0f) << "402.34 m crossed on the ninth second";
    EXPECT_FLOAT_EQ(q->GetDragFigure(GRacerInfo::kEighthMile), 5.0f);
    EXPECT_FLOAT_EQ(q->GetDragFigure(GRacerInfo::kSixtyFoot), 1.0f);
}

TEST_F(RaceStatusTest, TheLaunchTimeIsWhenTheClutchFirstTakesAGearWhileRacing) {
    // One tick a second from the start: (racing, gear, clutch engaged) per
    // tick, and the launch time read after it.
    struct Tick {
        bool mRacing;
        GearID mGear;
        bool mClutch;
        float mLaunch;
    };
    const struct {
        const char* mName;
        std::vector<Tick> mTicks;
    } cases[] = {
        {"revving in neutral, then in first with the clutch in",
         {{true, G_NEUTRAL, true, 0.0f}, {true, G_FIRST, true, 2.0f}, {true, G_SECOND, true, 2.0f}}},
        {"first gear held on the clutch until it bites",
         {{true, G_FIRST, false, 0.0f}, {true, G_FIRST, false, 0.0f}, {true, G_FIRST, true, 3.0f}}},
        {"a gear taken before the racing state counts only once racing",
         {{false, G_FIRST, true, 0.0f}, {true, G_FIRST, true, 2.0f}}},
        {"backing out of the lane in reverse is a gear taken", {{true, G_REVERSE, true, 1.0f}}},
    };
    Race(16);
    for (const auto& c : cases) {
        GRaceStatus s;
        s.SetRaceFigures(mStatus.GetRaceFigures());
        GearedCar car;
        GRacerInfo* r = s.AddSimablePlayer(&car);
        Sim::Internal::mTime = 0.0f;
        r->StartRace();
        for (size_t i = 0; i < c.mTicks.size(); ++i) {
            const Tick& t = c.mTicks[i];
            // State 1 serves as any state other than racing. It is set before the update, so a
            // tick is judged by its own state, gear and clutch.
            r->SetState(t.mRacing ? GRacerInfo::kStateRacing : 1);
            car.mGearbox.mGear = t.mGear;
            car.mGearbox.mClutch = t.mClutch;
            Sim::Internal::mTime += 1.0f;
            s.Update(1.0f);
            // Three things must hold on the same tick: racing, a gear other than neutral, and the
            // clutch engaged. In the second case first gear is held with the clutch out for two
            // ticks and bites on the third, giving 3. Later gear changes leave the time alone.
            EXPECT_FLOAT_EQ(r->GetLaunchTime(), t.mLaunch) << c.mName << ", tick " << i + 1;
        }
        r->Reset();
        EXPECT_EQ(r->GetLaunchTime(), 0.0f) << c.mName << ": a new race measures afresh";
    }
}

// The limit lies between 0.35 m, which is still allowed, and 0.36 m, which is not. In race type 1
// even 5 m goes unpunished, so the rule depends on the type of race.
TEST_F(RaceStatusTest, ALocalDragRacerRollingPastTheMarkAtTheGoJumpedTheStart) {
    // (race type, metres rolled before the go, disqualified)
    const struct {
        int mType;
        float mRolled;
        bool mFalseStart;
    } cases[] = {{16, 0.36f, true}, {21, 1.0f, true}, {16, 0.35f, false}, {16, 0.0f, false}, {1, 5.0f, false}};
    gPresentationCalls.mShowFlasher = &RecordFlasher;
    for (const auto& c : cases) {
        GRaceStatus s;
        Race(c.mType);
        s.SetRaceFigures(mStatus.GetRaceFigures());
        FakeCar car(true);
        // The race finds the local player through the car, so the two are linked before the car
        // joins. Without the link the racer would not count as driven at this console.
        PlayerTest::LocalPlayer player(&car);
        car.mPlayerOf = &player;
        GRacerInfo* r = s.AddSimablePlayer(&car);
        r->SetOpponent(GOpponentManager::Get().CreateLocalHumanOpponent("o", 1));
        // The distance has to be in place before StartRace, which judges the start on the spot; no
        // update runs in this test.
        r->SetDistDriven(c.mRolled);
        sPosted.clear();
        sFlashers.clear();
        r->StartRace();
        EXPECT_EQ(Count("MNotifyRacerFinished"), c.mFalseStart ? 1 : 0) << c.mType << " " << c.mRolled;
        if (c.mFalseStart && !sPosted.empty()) {
            EXPECT_EQ(unsigned(sPosted.back().mValue), GRacerFinish::kFalseStart);
        }
        // The driver is told on its own HUD, over the lesser flashers.
        ASSERT_EQ(sFlashers.size(), c.mFalseStart ? 1u : 0u) << c.mType << " " << c.mRolled;
        if (c.mFalseStart) {
            EXPECT_EQ(sFlashers[0].mText, 0x38809A24u);
            EXPECT_EQ(sFlashers[0].mKind, 0xA2B7D07Cu);
            EXPECT_EQ(sFlashers[0].mPriority, 3);
            EXPECT_EQ(sFlashers[0].mPlayer, &player);
        }
        GOpponentManager::Get().RemoveAllOpponents();
    }
    // The flasher hook is global and would go on collecting for later tests.
    gPresentationCalls = GPresentationCalls();
    // A racer no one at this console drives is never disqualified here.
    {
        GRaceStatus s;
        Race(16);
        s.SetRaceFigures(mStatus.GetRaceFigures());
        FakeCar car;
        GRacerInfo* r = s.AddSimablePlayer(&car);
        r->SetDistDriven(5.0f);
        sPosted.clear();
        // The same drag race with 5 m rolled, well past the limit, but no local player and no
        // opponent: nothing is posted.
        r->StartRace();
        EXPECT_EQ(Count("MNotifyRacerFinished"), 0);
    }
    // The best sector is the best value given, kept through lesser ones.
    FakeCar car;
    GRacerInfo* r = Add(car);
    // Of 4, 9 and 2 the 9 is kept: the later, smaller value does not replace it. Reset takes it
    // back to 0.
    for (float x : {4.0f, 9.0f, 2.0f}) r->SetForBestSector(x);
    EXPECT_EQ(r->GetBestSector(), 9.0f);
    r->Reset();
    EXPECT_EQ(r->GetBestSector(), 0.0f);
}

TEST_F(RaceStatusTest, AWheelieNeedsPitchAboveOneDegreeAndBothFrontWheelsFree) {
    Race(19);
    const float deg = 3.14159265f / 180.0f;
    struct Case {
        float mPitch;
        float mFront;
        int mStarts;
    } cases[] = {{1.1f, 0.0f, 1}, {0.9f, 0.0f, 0}, {1.1f, 0.2f, 0}};
    for (const Case& k : cases) {
        GRaceStatus s;
        s.SetRaceFigures(mStatus.GetRaceFigures());
        FakeCar a;
        // Tips the heading up by the pitch: at 1.1 degrees the y part is about 0.0192. A
        // compression of 0 on wheels 0 and 1 means they hang free, and 0.2 means they still carry
        // load.
        a.mForward = {0.0f, std::sin(k.mPitch * deg), std::cos(k.mPitch * deg)};
        a.mCompression[0] = a.mCompression[1] = k.mFront;
        GRacerInfo* r = s.AddSimablePlayer(&a);
        r->SetState(GRacerInfo::kStateRacing);
        // Entering the racing state may have posted messages, so what is recorded and what is
        // queued are both dropped before the update under test.
        sPosted.clear();
        EventSys::ClearQueues(-1);
        s.Update(kDt);
        EXPECT_EQ(Count("MWheelieStart"), k.mStarts) << k.mPitch << " " << k.mFront;
        // Moving the car 3 m between two updates gives the wheelie its length. Where no wheelie
        // has started, the same movement adds nothing.
        a.mPosition = {0.0f, 0.0f, 3.0f};
        s.Update(kDt);
        EXPECT_FLOAT_EQ(r->GetWheelieDistance(), k.mStarts ? 3.0f : 0.0f);
    }
}

TEST_F(RaceStatusTest, CompletionStaysInRangeAndHoldsAtZeroDistance) {
    Race(6);
    FakeCar a;
    GRacerInfo* r = Add(a);
    SetCompletion(a, 70.0f);
    Tick();
    EXPECT_NEAR(r->GetHudPctRaceComplete(), 70.0f, 1e-3f);
    // A remaining distance of 0 is taken as no answer rather than as arrival, so the last
    // completion of 70 stays.
    a.mRemaining = 0.0f;
    Tick();
    EXPECT_NEAR(r->GetHudPctRaceComplete(), 70.0f, 1e-3f) << "no distance: the completion holds";
    mStatus.GetRoute().mSegmentLengths[0] = 1500.0f; // a segment longer than the race
    // 1,490 of 1,500 m are covered in a race of 1,000 m, which would be 149 per cent and is held
    // at 100. The times by percentage therefore need an entry for 100 as well.
    a.mRemaining = 10.0f;
    Tick();
    EXPECT_EQ(r->GetHudPctRaceComplete(), 100.0f);
    EXPECT_EQ(r->GetTimeAtPercent(100), r->GetRaceTime()) << "100 % lands in the last entry";
    // 5,000 m to go on a 1,500 m segment would be negative and is held at 0. The high-water mark
    // remembers the 100 reached before.
    a.mRemaining = 5000.0f;
    Tick();
    EXPECT_EQ(r->GetHudPctRaceComplete(), 0.0f);
    EXPECT_EQ(r->GetPctHighWaterMark(), 100.0f);
}

TEST_F(RaceStatusTest, TimeAheadByDistanceWhenCloseAndByRecordedTimesOtherwise) {
    Race(6);
    FakeCar a, b;
    GRacerInfo* ra = Add(a);
    GRacerInfo* rb = Add(b);
    ra->StartRace();
    rb->StartRace();
    float out = -1.0f;
    EXPECT_FALSE(GRace::EstimateTimeAhead(out, ra, rb)) << "at 0 %";
    SetCompletion(a, 51.0f);
    SetCompletion(b, 50.0f);
    b.mSpeed = 20.0f;
    Tick();
    ASSERT_TRUE(GRace::EstimateTimeAhead(out, ra, rb));
    // One per cent apart is 10 m. The car behind does 20 m/s, but the estimate divides by no less
    // than 30, giving a third of a second instead of half a second.
    EXPECT_NEAR(out, 10.0f / 30.0f, 1e-4f) << "10 m over at least 30 m/s";

    GRaceStatus s;
    s.SetRaceFigures(mStatus.GetRaceFigures());
    s.GetRoute() = mStatus.GetRoute();
    GRacerInfo* pa = s.AddSimablePlayer(&a);
    GRacerInfo* pb = s.AddSimablePlayer(&b);
    Sim::Internal::mTime = 0.0f;
    pa->StartRace();
    pb->StartRace();
    SetCompletion(a, 50.0f);
    SetCompletion(b, 40.0f);
    // The clock is set by hand, and the race time follows it rather than the step passed to
    // Update. The first racer passes 50 per cent at 10 s and the second at 14 s.
    Sim::Internal::mTime = 10.0f;
    s.Update(kDt);
    SetCompletion(a, 60.0f);
    SetCompletion(b, 50.0f);
    Sim::Internal::mTime = 14.0f;
    s.Update(kDt);
    ASSERT_TRUE(GRace::EstimateTimeAhead(out, pa, pb));
    // The gap is now 100 m, which at the 30 m/s floor would give 3.33 s. Expecting 4 shows that
    // the recorded times were used: 14 - 10.
    EXPECT_NEAR(out, 4.0f, 1e-4f) << "b reached 50 % four seconds after a";
}

TEST_F(RaceStatusTest, RankingsOnTheGridAndWhenFinished) {
    Race(6);
    FakeCar c[3];
    c[0].mPosition = {10.0f, 0.0f, 0.0f};
    c[1].mPosition = {0.0f, 0.0f, 5.0f};
    c[2].mPosition = {3.0f, 7.0f, 4.0f}; // 5 m away over the ground
    for (FakeCar& car : c) Add(car);
    // No car reports a remaining distance yet, so the order comes from the distance on the grid:
    // 10 m, 5 m and, leaving out the height of 7, sqrt(9 + 16) = 5 m.
    Tick();
    EXPECT_EQ(mStatus.GetRacerInfo(2)->GetRanking(), 1) << "equal distance: the higher index first";
    EXPECT_EQ(mStatus.GetRacerInfo(1)->GetRanking(), 2);
    EXPECT_EQ(mStatus.GetRacerInfo(0)->GetRanking(), 3);

    // A finished racer before one at 99 %; a forced end after everyone.
    SetCompletion(c[0], 99.0f);
    SetCompletion(c[1], 10.0f);
    SetCompletion(c[2], 50.0f);
    mStatus.GetRacerInfo(1)->SetFinishReason(GRacerFinish::kCourseCompleted);
    mStatus.GetRacerInfo(2)->SetFinishReason(GRacerFinish::kForcedEnd);
    Tick();
    // The completions were 99, 10 and 50 per cent. The reasons outweigh them: the finisher at 10
    // per cent leads, the one still racing is second, and the forced end at 50 per cent is last.
    EXPECT_EQ(mStatus.GetRacerInfo(1)->GetRanking(), 1);
    EXPECT_EQ(mStatus.GetRacerInfo(0)->GetRanking(), 2);
    EXPECT_EQ(mStatus.GetRacerInfo(2)->GetRanking(), 3);
}

// The racer ids read this race status: the local player's racer by
// selector 0 and 1, the leader by 2, the finish word and the race timer.
TEST_F(RaceStatusTest, TheDataLayerReadsItsRacersByTheirSelectors) {
    // Everything read through the manager in this test needs it initialised, and the release at
    // the end pairs with this call.
    gTheDALManager.Init();
    Race(6);
    FakeCar c[3];
    c[0].mPosition = {10.0f, 0.0f, 0.0f};
    c[1].mPosition = {0.0f, 0.0f, 5.0f};
    c[2].mPosition = {3.0f, 7.0f, 4.0f};
    for (FakeCar& car : c) Add(car);
    mStatus.GetRacerInfo(0)->SetName("Player");
    mStatus.GetRacerInfo(2)->SetName("Leader");
    PlayerTest::LocalPlayer player(&c[0]);
    // Without a tick nobody is ranked. This is the grid of the ranking test, so racer 2 becomes
    // the leader and the player's racer is third.
    Tick();
    char name[32] = "";
    ASSERT_EQ(gTheDALManager.GetString(1116, name, sizeof name, 0, -1, -1), 1);
    EXPECT_STREQ(name, "Player");
    ASSERT_EQ(gTheDALManager.GetString(1116, name, sizeof name, 1, -1, -1), 1);
    EXPECT_STREQ(name, "Player");
    ASSERT_EQ(gTheDALManager.GetString(1116, name, sizeof name, 2, -1, -1), 1);
    EXPECT_STREQ(name, "Leader");
    int v = -1;
    ASSERT_EQ(gTheDALManager.GetInt(1054, v, 0, -1, -1), 1);
    EXPECT_EQ(v, 3);
    // Selector 8 is not served: the call answers 0.
    EXPECT_EQ(gTheDALManager.GetInt(1054, v, 8, -1, -1), 0);
    mStatus.GetRacerInfo(0)->SetFinishReason(GRacerFinish::kCourseCompleted);
    float pct = 0.0f;
    ASSERT_EQ(gTheDALManager.GetFloat(1002, pct, 0, -1, -1), 1);
    EXPECT_FLOAT_EQ(pct, 100.0f);
    ASSERT_EQ(gTheDALManager.GetInt(1062, v, 0, -1, -1), 1);
    EXPECT_EQ(v, 1);
    // The turn arrow's level comes from the car's AI; a car without one serves nothing.
    EXPECT_EQ(gTheDALManager.GetInt(1095, v, 0, -1, -1), 0);
    // Saves the table the fixture installed, so that putting it back keeps the path distance hook
    // and removes just the turn indicator.
    const GRaceAICalls before = gRaceAICalls;
    gRaceAICalls.mTurnIndicatorLevel = [](ISimable* car, int& level) {
        level = 2;
        return car != nullptr;
    };
    ASSERT_EQ(gTheDALManager.GetInt(1095, v, 0, -1, -1), 1);
    EXPECT_EQ(v, 2);
    gRaceAICalls = before;
    gTheDALManager.ReleaseInterfaces();
}

// The race day the editor changes keeps the record's own rules.
TEST(RaceDayIds, TheEditedRecordKeepsItsBackupModesAndEventSlots) {
    gTheDALManager.Init();
    int v = -1;
    // The second write is accepted, as its return value shows, yet the stored mode stays at 2. The
    // return value alone does not prove that a value was taken.
    ASSERT_EQ(gTheDALManager.SetInt(17004, 2, -1, -1, -1), 1);
    ASSERT_EQ(gTheDALManager.SetInt(17004, 4, -1, -1, -1), 1);
    ASSERT_EQ(gTheDALManager.GetInt(17004, v, -1, -1, -1), 1);
    EXPECT_EQ(v, 2) << "4 is never a backup mode";
    ASSERT_EQ(gTheDALManager.SetInt(17004, 5, -1, -1, -1), 1);
    ASSERT_EQ(gTheDALManager.GetInt(17004, v, -1, -1, -1), 1);
    EXPECT_EQ(v, 5);
    // No race database: the key is stored with the given laps and one heat.
    ASSERT_EQ(gTheDALManager.SetInt(17013, 0, 0xABCD, 4, -1), 1);
    ASSERT_EQ(gTheDALManager.GetInt(17010, v, 9, -1, -1), 1);
    EXPECT_EQ(uint32_t(v), 0xABCDu) << "an index past the eight events reads event 0";
    ASSERT_EQ(gTheDALManager.GetInt(17012, v, 0, -1, -1), 1);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(gTheDALManager.SetInt(17007, 3, -1, -1, -1), 1);
    ASSERT_EQ(gTheDALManager.GetInt(17007, v, -1, -1, -1), 1);
    EXPECT_EQ(v, 3);
    // The race day record outlives this test, so the event, the changed field and the backup mode
    // are set back to 0.
    gTheDALManager.SetInt(17013, 0, 0, 0, -1);
    gTheDALManager.SetInt(17007, 0, -1, -1, -1);
    gTheDALManager.SetInt(17004, 0, -1, -1, -1);
    gTheDALManager.ReleaseInterfaces();
}

TEST_F(RaceStatusTest, TimeAttackRanksARacerWithoutALapBehind) {
    Race(12);
    FakeCar a, b;
    GRacerInfo* ra = Add(a);
    GRacerInfo* rb = Add(b);
    SetCompletion(a, 80.0f);
    SetCompletion(b, 20.0f);
    rb->GetLapTimer().Start();
    Sim::Internal::mTime = 30.0f;
    // Closes a 30 s lap for the racer at 20 per cent. In this race type having a lap counts for
    // more than being at 80 per cent of the first one.
    rb->StartLap(2);
    Tick();
    EXPECT_EQ(rb->GetRanking(), 1);
    EXPECT_EQ(ra->GetRanking(), 2);
}

TEST_F(RaceStatusTest, ClassGroupsAndComputerRanks) {
    Race(6);
    FakeCar c[6];
    for (int i = 0; i < 6; ++i) {
        // The first four cars form one group and the last two another. Completion falls from 60 to
        // 35 in steps of 5, so overall the last two would be fifth and sixth; ranked within their
        // group they are first and second.
        Add(c[i])->SetClassGroup(i < 4 ? 0 : 1);
        SetCompletion(c[i], 60.0f - 5.0f * i);
    }
    Tick();
    const int ranks[6] = {1, 2, 3, 4, 1, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mStatus.GetRacerInfo(i)->GetRanking(), ranks[i]) << i;

    GRaceStatus s;
    s.SetRaceFigures(mStatus.GetRaceFigures());
    s.GetRoute() = mStatus.GetRoute();
    FakeCar human(true), d[3];
    s.AddSimablePlayer(&d[0]);
    s.AddSimablePlayer(&human);
    s.AddSimablePlayer(&d[1]);
    s.AddSimablePlayer(&d[2]);
    SetCompletion(d[0], 50.0f);
    SetCompletion(human, 40.0f);
    SetCompletion(d[1], 30.0f);
    SetCompletion(d[2], 20.0f);
    s.Update(kDt);
    // The human is second in the full ranking. The ranking among computers skips the human, who
    // gets 0, and closes the gap, so the racers at 30 and 20 per cent are second and third there.
    EXPECT_EQ(s.GetRacerInfo(1)->GetRanking(), 2);
    const int computerRanks[4] = {1, 0, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.GetRacerInfo(i)->GetAIRanking(), computerRanks[i]) << i;
}

TEST_F(RaceStatusTest, RoamingEndsTheRaceAndTellsTheScripts) {
    Race(6);
    mStatus.SetRoaming();
    EXPECT_FALSE(mStatus.IsRacing());
    EXPECT_TRUE(mStatus.IsFreeRoaming());
    EXPECT_EQ(mStatus.GetRaceType(), -1);
    EXPECT_EQ(Count("MNotifyRoamStarted"), 1);
    const unsigned before = mStatus.ComputeChecksum();
    FakeCar a;
    Add(a);
    EXPECT_NE(mStatus.ComputeChecksum(), before) << "the racers are in the checksum";
}

// A start without the front end has nothing else to take its loading
// screen down: roaming clears every request. With the front end, its own
// flows do.
TEST_F(RaceStatusTest, RoamingWithoutTheFrontEndTakesEveryLoadingRequestDown) {
    const SettingRegistration* skipFE = FindSetting("SkipFE");
    ASSERT_NE(skipFE, nullptr) << "the binary registers SkipFE";
    // Static, because the hook's lambda captures nothing and still has to count.
    static int resets;
    const GRacePrepareCalls saved = gRacePrepareCalls;
    gRacePrepareCalls.mLoadingScreenReset = [] { ++resets; };
    char error[64];
    for (const auto& [setting, expected] : {std::pair{"0", 0}, std::pair{"1", 1}}) {
        resets = 0;
        ASSERT_TRUE(skipFE->SetFromText(setting, error, int(sizeof error))) << error;
        Race(6);
        mStatus.SetRoaming();
        EXPECT_EQ(resets, expected) << "SkipFE " << setting;
    }
    // The setting belongs to the whole binary, so it is put back to 0 for the tests that follow.
    ASSERT_TRUE(skipFE->SetFromText("0", error, int(sizeof error)));
    gRacePrepareCalls = saved;
}

// The same status is given one set of figures after another, so both answers must follow the
// current type and not keep an earlier one. Type -1, no race, is answered like types 6 and 12.
TEST_F(RaceStatusTest, PerformanceAndBlueprintTypesFollowTheRace) {
    struct Case {
        int mType, mPerformance, mBlueprint;
    } cases[] = {{-1, 36, 0}, {0, 40, 3}, {6, 36, 0}, {12, 36, 0}, {16, 38, 2}, {19, 38, 2}, {23, 37, 1}, {29, 37, 1}};
    for (const Case& k : cases) {
        GRaceFigures f;
        f.mType = k.mType;
        mStatus.SetRaceFigures(f);
        EXPECT_EQ(mStatus.GetAppropriatePerformanceType(), k.mPerformance) << k.mType;
        EXPECT_EQ(mStatus.GetAppropriateBlueprintType(), k.mBlueprint) << k.mType;
    }
}

TEST_F(RaceStatusTest, LoadingWaitsForEveryRacersModels) {
    FakeCar a, b;
    Add(a);
    Add(b);
    EXPECT_FALSE(mStatus.IsLoading());
    // One unready model among two racers is enough to hold up the whole race.
    b.mModel.mReady = false;
    EXPECT_TRUE(mStatus.IsModelsLoading());
    EXPECT_TRUE(mStatus.IsLoading());
    EXPECT_FALSE(mStatus.IsAudioLoading()) << "a car without sound has nothing to load";
}

TEST_F(RaceStatusTest, SixHundredTicksOfSixRacersAllocateNothing) {
    Race(6, 600.0f);
    FakeCar c[6];
    for (FakeCar& car : c) {
        Add(car)->StartRace();
        car.mSpeed = 40.0f;
    }
    mStatus.StartMasterTimer();
    auto tick = [&] {
        // The first call finds the default of -1 and starts the cars at 900 m. Each later tick
        // takes half a metre, so 600 ticks end at 600 m and the cars keep moving through the race
        // without reaching its end.
        for (FakeCar& car : c) car.mRemaining = car.mRemaining > 1.0f ? car.mRemaining - 0.5f : 900.0f;
        Tick();
        EventSys::Flush(0);
    };
    tick();
    const AllocationCounters before = TakeAllocationCounters();
    sPosted.reserve(sPosted.size() + 600 * 4);
    for (int i = 0; i < 600; ++i) tick();
    EXPECT_TRUE(TakeAllocationCounters() == before);
}

// Route distances over a small road fixture: segment 0 runs from node 0 to
// node 1, segment 1 from node 2 to node 3, segment 2 from node 4 back to node
// 1 (stored against the race), segment 3 from node 1 to node 5.
class RaceDistanceTest : public RaceStatusTest {
protected:
    void SetUp() override {
        // The base fixture comes up first and, in TearDown, goes down last, so the road network is
        // swapped only while the race's own setup is in place.
        RaceStatusTest::SetUp();
        std::memset(mSegments, 0, sizeof(mSegments));
        const u16 nodes[4][2] = {{0, 1}, {2, 3}, {4, 1}, {1, 5}};
        for (int i = 0; i < 4; ++i) {
            mSegments[i].mNodeIndex[0] = nodes[i][0];
            mSegments[i].mNodeIndex[1] = nodes[i][1];
            mSegments[i].mIndex = static_cast<s16>(i);
        }
        mSaved = WRoadNetwork::fSegments;
        mSavedCount = WRoadNetwork::fNumSegments;
        // The network points straight at this fixture's array, so the saved pointer and count must
        // be restored before the fixture is destroyed.
        WRoadNetwork::fSegments = mSegments;
        WRoadNetwork::fNumSegments = 4;
    }
    void TearDown() override {
        WRoadNetwork::fSegments = mSaved;
        WRoadNetwork::fNumSegments = mSavedCount;
        RaceStatusTest::TearDown();
    }
    // A looping race of 3 laps with two checkpoints and the finish at the
    // start: start -> cp0 120 m, cp0 -> cp1 800 m, cp1 -> finish 900 m,
    // finish -> cp0 100 m; a lap is 1,800 m, the first 1,820 m.
    void LoopingRace() {
        GRaceFigures f;
        f.mType = 6;
        f.mLooping = true;
        mStatus.SetRaceFigures(f);
        GRaceRoute& r = mStatus.GetRoute();
        r.mSegmentCount = 4;
        const float lengths[4] = {120.0f, 800.0f, 900.0f, 100.0f};
        // Entry 0 is the stretch from the start to the first checkpoint and counts on the first
        // lap; entry 3, from the line to that checkpoint, takes its place on later laps. That
        // gives 800 + 900 + 100 = 1,800 and 120 + 800 + 900 = 1,820.
        for (int i = 0; i < 4; ++i) r.mSegmentLengths[i] = lengths[i];
        r.mLapLength = 1800.0f;
        r.mFirstLapLength = 1820.0f;
        r.mRaceLength = 2.0f * 1800.0f + 1820.0f;
        r.mCheckpointCount = 2;
    }
    WRoadSegment mSegments[4];
    WRoadSegment* mSaved = nullptr;
    int mSavedCount = 0;
};

TEST_F(RaceDistanceTest, DistancesAlongASegmentInEitherDirectionAndAcrossTheLine) {
    float d = -1.0f;
    EXPECT_FALSE(GRace::GetRaceDistance(d, 0, 0.5f, 1)) << "no race";
    // A failed query still writes 0, so the caller does not keep its old value.
    EXPECT_EQ(d, 0.0f);
    LoopingRace();
    // Distances are given to nodes 0 to 4 and withheld from node 5. Nodes 2 and 3 lie on either
    // side of the line, at 1,790 and 10 on a lap of 1,800 m, so segment 1 is 20 m long and its
    // distance wraps.
    mStatus.SetNodeRaceDistance(0, 1000.0f);
    mStatus.SetNodeRaceDistance(1, 1100.0f);
    mStatus.SetNodeRaceDistance(2, 1790.0f);
    mStatus.SetNodeRaceDistance(3, 10.0f);
    mStatus.SetNodeRaceDistance(4, 1200.0f);
    struct Case {
        short segment;
        float t;
        unsigned char direction;
        bool found;
        float distance;
    } cases[] = {
        {0, 0.25f, 1, true, 1025.0f},  // with the race: node 0 to node 1
        {2, 0.25f, 0, true, 1125.0f},  // a segment stored against the race, driven towards its node 0
        {1, 0.25f, 1, true, 1795.0f},  // across the line: 20 m, 5 of them before it
        {1, 0.75f, 1, true, 5.0f},     // ... and past it, within the lap
        {3, 0.5f, 1, false, 0.0f},     // node 5 has no distance
        {4, 0.5f, 1, false, 0.0f},     // a segment the network does not have
        {-1, 0.5f, 1, false, 0.0f},
        {0, 0.5f, 2, false, 0.0f},     // no such direction
    };
    for (const Case& c : cases) {
        d = -1.0f;
        EXPECT_EQ(GRace::GetRaceDistance(d, c.segment, c.t, c.direction), c.found) << c.segment << " " << c.t;
        // In the second row the car runs from node 1 at 1,100 to node 4 at 1,200, and a quarter of
        // the way is 1,125. In the fourth, 1,790 + 0.75 * 20 = 1,805, less one lap is 5.
        EXPECT_NEAR(d, c.distance, 1e-3f) << c.segment << " " << c.t;
    }
    // The cookie's words: segment 1 forward at its end.
    EXPECT_TRUE(GRace::GetRaceDistanceAtNavCookie(d, 1 * 2 + 1, 65535));
    // The cookie packs the segment number times two plus the direction into one word, and the
    // place along the segment into 0 to 65535. So 3 is segment 1 forwards and 65535 its far end,
    // which is node 3 at 10 m.
    EXPECT_NEAR(d, 10.0f, 1e-3f);
    // A navigator's place reads the same: its segment, its way along it and how far.
    WRoadNav nav;
    EXPECT_FALSE(GRace::GetRaceDistanceAtNav(d, &nav)) << "a navigator not placed";
    EXPECT_FALSE(GRace::GetRaceDistanceAtNav(d, nullptr));
    nav.fValid = true;
    nav.fSegmentInd = 2;
    nav.fSegmentParam = 0.25f;
    nav.fHeadingEnd = 0;
    EXPECT_TRUE(GRace::GetRaceDistanceAtNav(d, &nav));
    EXPECT_NEAR(d, 1125.0f, 1e-3f);
    // The connector flag has nothing to do with the race. It is set beside the two race flags to
    // show that roaming removes those and leaves the rest of the word alone.
    mSegments[1].mFlags = RoadFormat::kRace | RoadFormat::kRaceForward | RoadFormat::kConnector;
    WRoadNetwork::fValidRaceFilter = true;
    mStatus.SetRoaming();
    EXPECT_FALSE(mStatus.GetNodeRaceDistance(0, &d)) << "roaming forgets the route";
    EXPECT_EQ(mSegments[1].mFlags, RoadFormat::kConnector) << "and takes the race off the roads";
    EXPECT_FALSE(WRoadNetwork::fValidRaceFilter);
}

TEST_F(RaceDistanceTest, LapStretchesAndCheckpointDistances) {
    LoopingRace();
    EXPECT_EQ(mStatus.GetSegmentLength(0, 0), 120.0f);
    EXPECT_EQ(mStatus.GetSegmentLength(0, 1), 100.0f) << "a following lap opens from the line";
    EXPECT_EQ(mStatus.GetSegmentLength(2, 2), 900.0f);
    EXPECT_EQ(mStatus.GetSegmentLength(4, 1), 0.0f);
    EXPECT_EQ(mStatus.DATAtCheckpoint(1), 100.0f);
    // Measured from the line: 100 m to the first checkpoint plus 800 m to the second. The opening
    // 120 m from the start are not part of it.
    EXPECT_EQ(mStatus.DATAtCheckpoint(2), 900.0f);
    const UMath::Vector3 p = {3.0f, 5.0f, -2.0f}, q = {0.0f, 1.0f, 0.0f}, n = {0.0f, -4.0f, 0.0f};
    // The offset from q to p is (3, 4, -2), and along the downward normal that is -4. The normal
    // is 4 long, so a formula that did not normalise it would give -16.
    EXPECT_FLOAT_EQ(GRace::SignedDistanceToPlane(p, q, n), -4.0f);
    EXPECT_FLOAT_EQ(GRace::DistanceToPlane(p, q, n), 4.0f);
}

// A car on its second lap a few metres short of the line, already heading for
// the first checkpoint: its completion is that of the end of the first lap,
// not a second pass through the lap's stretches.
TEST_F(RaceDistanceTest, CompletionFromTheNavigatorsRaceDistanceBeforeTheLine) {
    LoopingRace();
    mStatus.SetNodeRaceDistance(2, 1790.0f);
    mStatus.SetNodeRaceDistance(3, 10.0f);
    gRaceAICalls.mDriveToNavCookie = [](ISimable* car, unsigned short& word, unsigned short& parameter) {
        FakeCar* c = static_cast<FakeCar*>(car);
        word = c->mSegmentWord;
        parameter = c->mSegmentParameter;
        return c->mOnRoad;
    };
    FakeCar a;
    GRacerInfo* r = Add(a);
    r->StartLap(2);
    a.mOnRoad = true;
    a.mSegmentWord = 1 * 2 + 1;
    a.mSegmentParameter = 16384; // a quarter along: 5 m short of the line
    Tick();
    // A quarter of the 20 m segment puts the car at 1,795, 5 m before the line, and the checkpoint
    // is 100 m after it.
    EXPECT_NEAR(r->GetDistToNextCheck(), 105.0f, 0.05f);
    // The first lap's 1,820 m less the 5 m still to go, over the race of 5,420 m. Counting the
    // lap's stretches again would add nearly a whole lap.
    EXPECT_NEAR(r->GetHudPctRaceComplete(), 100.0f * 1815.0f / 5420.0f, 0.01f);
    EXPECT_EQ(r->GetPctLapComplete(), 0.0f);

    a.mSegmentParameter = 65535; // 10 m past the line
    Tick();
    EXPECT_NEAR(r->GetDistToNextCheck(), 90.0f, 0.05f);
    // Now 10 m into the second lap: 1,820 + 10, and the checkpoint is 90 m off.
    EXPECT_NEAR(r->GetHudPctRaceComplete(), 100.0f * 1830.0f / 5420.0f, 0.01f);

    a.mOnRoad = false; // no road: the AI's path distance serves
    a.mRemaining = 50.0f;
    Tick();
    EXPECT_NEAR(r->GetDistToNextCheck(), 50.0f, 1e-3f);
    // A global switch, so it must be turned on again at the end. The car is back on its road, and
    // the answer of 50 shows that the path distance is used all the same.
    bEnableDAT = false;
    a.mOnRoad = true;
    Tick();
    EXPECT_NEAR(r->GetDistToNextCheck(), 50.0f, 1e-3f) << "switched off, the navigator is not asked";
    bEnableDAT = true;
}

TEST_F(RaceStatusTest, FinishRequestsComeFromLocalRacersOnlyAndCarControlReachesTheCar) {
    Race(6);
    FakeCar local(true), computer;
    GRacerInfo* l = Add(local);
    GRacerInfo* c = Add(computer);
    GOpponent* o = GOpponentManager::Get().CreateLocalHumanOpponent("o", 1);
    l->SetOpponent(o);
    l->KnockOut();
    l->BlowEngine();
    l->ChallengeComplete();
    // The computer racer has no opponent record, so its knock-out posts nothing. The three reasons
    // expected below are all from the local racer, in the order of the calls.
    c->KnockOut();
    EventSys::Flush(0);
    std::vector<int> reasons;
    for (const Posted& p : sPosted)
        if (p.mKind == MNotifyRacerFinished::kKind && !p.mAdapter) reasons.push_back(p.mValue);
    EXPECT_EQ(reasons, (std::vector<int>{0x1A, 0x4A, 0x102}));
    EXPECT_FALSE(l->IsFinished()) << "the scripts finish the racer";
    GOpponentManager::Get().RemoveAllOpponents();

    l->EnterStaging();
    EXPECT_TRUE(local.mDragStaging);
    l->ExitStaging();
    EXPECT_FALSE(local.mDragStaging);
    l->ShowModel(false);
    EXPECT_FALSE(local.mActive);
    l->ShowModel(true);
    EXPECT_TRUE(local.mActive);

    local.mPosition = {4.0f, 0.5f, -7.0f};
    local.mSpeed = 0.0f;
    l->SaveStartPosition();
    EXPECT_EQ(l->GetStartPosition().x, 4.0f);
    EXPECT_EQ(l->GetStartPosition().z, -7.0f);
    EXPECT_EQ(l->GetStartDirection().z, 1.0f);
    // Roaming clears the start position along with the race. Saving again with the car still at x
    // = 4 must not bring it back.
    mStatus.SetRoaming();
    l->SaveStartPosition();
    EXPECT_EQ(l->GetStartPosition().x, 0.0f) << "no race: the start stays cleared";
}

// A car whose rigid body keeps its switch for collisions with other cars.
class CollidingCar : public FakeCar, public IRBVehicle {
public:
    CollidingCar() : IRBVehicle(this) {}
    void SetTargetPosition(const UMath::Vector3&) override {}
    void SetCollisionMass(float) override {}
    void SetCollisionCOG(const UMath::Vector3&) override {}
    // The setter just stores the flag, so the test sees exactly the last value the racer record
    // asked for.
    void EnableObjectCollisions(bool on) override { mCollisions = on; }
    bool AreObjectCollisionsEnabled() const override { return mCollisions; }
    void SetInvulnerability(eInvulnerablitiy, float) override {}
    eInvulnerablitiy GetInvulnerability() const override { return eInvulnerablitiy{}; }
    void SetReactions(int, const Attrib::Collection*) override {}
    const Attrib::Collection* GetReactions(int) const override { return nullptr; }
    bool mCollisions = false;
};

TEST_F(RaceStatusTest, CollisionsGoOffForAnyCarAndBackOnOnlyForAShownOpponentsActiveCar) {
    struct Case {
        const char* mWhat;
        bool mOpponent, mHidden, mActive;
        bool mOn; // after EnableCollisions
    } cases[] = {
        {"a shown opponent's active car", true, false, true, true},
        {"a hidden opponent's car", true, true, true, false},
        {"a parked car", true, false, false, false},
        {"a car without an opponent", false, false, true, false},
    };
    for (const Case& c : cases) {
        CollidingCar car;
        car.mActive = c.mActive;
        GRacerInfo* r = Add(car);
        if (c.mOpponent) {
            GOpponent* o = GOpponentManager::Get().CreateAIOpponent("o", GOpponentManager::Get().GetNextOfflineID());
            o->SetHidden(c.mHidden);
            r->SetOpponent(o);
        }
        r->EnableCollisions();
        EXPECT_EQ(car.mCollisions, c.mOn) << c.mWhat;
        // Switched on by hand so that DisableCollisions has something to turn off in the cases
        // where EnableCollisions refused.
        car.mCollisions = true;
        r->DisableCollisions();
        EXPECT_FALSE(car.mCollisions) << c.mWhat << ": off whatever drives it";
        // The car ends with this pass of the loop, so the status must let go of it first, and the
        // six places must not fill up.
        mStatus.ClearRacers();
        GOpponentManager::Get().RemoveAllOpponents();
    }
}

TEST_F(RaceStatusTest, ClearingRacersKillsOnlyTheRacingCarsNobodyDrives) {
    FakeCar player(true), computer, traffic, elsewhere;
    traffic.mCacheName = "AITrafficManager";
    // Three cars share the racers' list and are told apart by other means: the player by being
    // driven, the traffic car by its cache name. The fourth is in another list and is left alone
    // for that reason.
    for (FakeCar* c : {&player, &computer, &traffic}) c->AddToList(VEHICLE_RACERS);
    elsewhere.AddToList(VEHICLE_AI);
    Add(player);
    Add(computer);
    mStatus.ClearRacers();
    // The lists are global and the cars are locals, so they are taken out before they go out of
    // scope.
    for (FakeCar* c : {&player, &computer, &traffic, &elsewhere}) c->UnList();
    EXPECT_EQ(mStatus.GetRacerCount(), 0);
    EXPECT_FALSE(player.mKilled);
    EXPECT_TRUE(computer.mKilled);
    EXPECT_FALSE(traffic.mKilled);
    EXPECT_FALSE(elsewhere.mKilled);
}

// What the roads ask of the race goes through the installed race calls: the
// status's reveals and pairs, and no race (no markers) without parameters.
TEST(RaceStatusRoads, TheRoadsHearTheStatusShortcutTablesAndNoRaceWithoutParameters) {
    // A plain test without the fixture, whose own status would already make this true. The answer
    // follows the lifetime of the status: false before the block, true inside it and false again
    // after.
    EXPECT_FALSE(Sim::RaceStatusExists());
    {
        GRaceStatus status;
        EXPECT_TRUE(Sim::RaceStatusExists());
        EXPECT_FALSE(Sim::RaceHasParameters());
        EXPECT_FALSE(Sim::RaceShortcutRevealed(3));
        status.RevealShortcut(3);
        status.RevealShortcut(40); // no table beyond 31
        EXPECT_TRUE(Sim::RaceShortcutRevealed(3));
        EXPECT_FALSE(Sim::RaceShortcutRevealed(40));
        // 255 stands for no shortcut. Setting the pair 3 and 5 once records it both ways, and
        // numbers outside the table also answer 255.
        EXPECT_EQ(Sim::RaceShortcutPair(3), 255);
        status.SetShortcutPair(3, 5);
        EXPECT_EQ(Sim::RaceShortcutPair(3), 5);
        EXPECT_EQ(Sim::RaceShortcutPair(5), 3);
        EXPECT_EQ(Sim::RaceShortcutPair(33), 255);
        EXPECT_EQ(Sim::RaceSideRouteShortcutNumber(-1), 255);
        EXPECT_EQ(Sim::gRaceCalls.mGetNumShortcuts(), 0);
        UMath::Vector3 p, d;
        float lo, hi;
        EXPECT_FALSE(Sim::gRaceCalls.mGetShortcut(0, p, d, lo, hi));
        EXPECT_FALSE(status.LayRaceOnRoads());
    }
    EXPECT_FALSE(Sim::RaceStatusExists());
}

// Stretch arithmetic over points off any road network: every stretch keeps its
// straight length (and says so), which makes the lengths easy to choose.
TEST(RaceLength, StretchesLapsAndTheFirstLap) {
    // With a path finder installed the stretches could follow roads instead of straight lines, and
    // the lengths chosen here would no longer hold.
    ASSERT_EQ(WRoadNav::fPathFinder, nullptr);
    GRaceStatus status;
    const UMath::Vector3 north{0.0f, 0.0f, 1.0f};
    const UMath::Vector3 dirs[4] = {north, north, north, north};
    // start 0, cp0 100, cp1 300, finish -50 along z.
    const UMath::Vector3 loop[4] = {{0, 0, 0}, {0, 0, 100}, {0, 0, 300}, {0, 0, -50}};
    status.DoDetermineRaceLength(2, loop, dirs, true, 3);
    const GRaceRoute& r = status.GetRoute();
    ASSERT_EQ(r.mSegmentCount, 4);
    const float s0 = 100, s1 = 200, s2 = 350, s3 = 150; // start-cp0, cp0-cp1, cp1-finish, finish-cp0
    EXPECT_FLOAT_EQ(r.mSegmentLengths[0], s0);
    EXPECT_FLOAT_EQ(r.mSegmentLengths[3], s3);
    EXPECT_FLOAT_EQ(r.mLapLength, s1 + s2 + s3);
    EXPECT_FLOAT_EQ(r.mFirstLapLength, s0 + s1 + s2);
    // The lap is 200 + 350 + 150 = 700 m and the first lap 100 + 200 + 350 = 650 m, so three laps
    // make 2 * 700 + 650 = 2,050 m.
    EXPECT_FLOAT_EQ(status.GetRaceLength(), 2 * (s1 + s2 + s3) + s0 + s1 + s2);
    EXPECT_FLOAT_EQ(status.GetSegmentLength(0, 1), s3) << "after the first lap the opening stretch starts at the line";
    EXPECT_FLOAT_EQ(status.GetSegmentLength(0, 0), s0);
    EXPECT_NE(status.GetRouteStatus() & GRaceStatus::kRouteNoPath, 0);

    // Point to point with two checkpoints: three stretches, the race their sum.
    const UMath::Vector3 line[4] = {{0, 0, 0}, {0, 0, 100}, {0, 0, 250}, {0, 0, 700}};
    // The same status is measured again, and r refers to its route, so the four entries of the
    // loop must give way to three. Three laps are passed here too, but a race that does not loop
    // is run once: 100 + 150 + 450 = 700 m.
    status.DoDetermineRaceLength(2, line, dirs, false, 3);
    ASSERT_EQ(r.mSegmentCount, 3);
    EXPECT_FLOAT_EQ(r.mSegmentLengths[0] + r.mSegmentLengths[1] + r.mSegmentLengths[2], 700.0f);
    EXPECT_FLOAT_EQ(status.GetRaceLength(), 700.0f);
    EXPECT_FLOAT_EQ(r.mLapLength, 700.0f);
    EXPECT_FLOAT_EQ(status.DATAtCheckpoint(2), 250.0f);
    // Numbers outside the tables answer none.
    EXPECT_EQ(status.GetSideRouteShortcutNumber(-1), 255);
    EXPECT_EQ(status.GetShortcutPair(40), 255);
    EXPECT_EQ(status.GetShortcutPair(-1), 255);
}

TEST(RaceTimes, LapTablesAndSectors) {
    GRaceStatus status;
    // Racer 0: laps 60, unset, 55; racer 1: 58; racer 2: unset.
    status.SetLapTime(0, 0, 60.0f);
    // The arguments are lap, racer and time, with 0 meaning unset. With the last argument of
    // GetLapTime true the laps up to this one are added up, and a gap among them makes the sum 0.
    status.SetLapTime(2, 0, 55.0f);
    status.SetLapTime(0, 1, 58.0f);
    EXPECT_FLOAT_EQ(status.GetLapTime(2, 0, true), 0.0f) << "lap 1 unset";
    EXPECT_FLOAT_EQ(status.GetLapTime(0, 0, true), 60.0f);
    EXPECT_FLOAT_EQ(status.GetLapTime(2, 0, false), 55.0f);
    EXPECT_EQ(status.GetLapPosition(0, 1, false), 1) << "the fastest set time; unset times do not count";
    EXPECT_EQ(status.GetLapPosition(0, 0, false), 2);
    EXPECT_FLOAT_EQ(status.GetBestLapTime(0), 55.0f);
    status.SetLapTime(1, 2, 40.0f);
    // The first lap decides whether a racer has a best time at all: 40 s on lap 1 does not count
    // while lap 0 is unset. Racer 0 has a gap on lap 1 instead, and its best is still 55.
    EXPECT_FLOAT_EQ(status.GetBestLapTime(2), 0.0f) << "lap 0 unset";
    // Outside the tables: nothing written, nothing read.
    status.SetLapTime(10, 0, 1.0f);
    status.SetLapTime(0, 6, 1.0f);
    status.SetCheckpointTime(0, 16, 0, 1.0f);
    EXPECT_FLOAT_EQ(status.GetLapTime(-1, 0, false), 0.0f);
    EXPECT_FLOAT_EQ(status.GetCheckpointTime(0, 16, 0), 0.0f);
    // The last place in the table: ten laps, sixteen checkpoints and six racers.
    status.SetCheckpointTime(9, 15, 5, 12.5f);
    EXPECT_FLOAT_EQ(status.GetCheckpointTime(9, 15, 5), 12.5f);

    EXPECT_EQ(status.GetSectorOwner(0), -1);
    status.SetNumSectors(3);
    const float ends[3] = {500.0f, 1000.0f, 2000.0f};
    for (unsigned i = 0; i < 3; ++i) status.SetSectorDistance(i, ends[i]);
    // Each of the three sectors is worth a third, however long it is. 1,500 m is halfway through
    // the last one, so 2/3 + 1/6 = 83.3 per cent, where the plain share of 2,000 m would be 75.
    // Distances outside the track are held at 0 and 100.
    struct Case {
        float mDistance, mPercent;
    } cases[] = {{1500.0f, 250.0f / 3.0f}, {0.0f, 0.0f}, {-3.0f, 0.0f}, {250.0f, 100.0f / 6.0f},
                 {500.0f, 100.0f / 3.0f}, {2000.0f, 100.0f}, {2500.0f, 100.0f}};
    for (const Case& c : cases) EXPECT_NEAR(status.GetSectorDistancePercent(c.mDistance), c.mPercent, 1e-3f) << c.mDistance;
    // The setters count sectors and racers from 1 and the getters from 0, so sector 2 owned by
    // racer 3 is read back as sector 1 owned by 2.
    status.SetSectorOwner(2, 3);
    EXPECT_EQ(status.GetSectorOwner(1), 2);
    status.SetSectorOwner(5, 1); // no fifth sector
    EXPECT_EQ(status.GetSectorOwner(4), -1);
    status.SetSectorBestPoints(1, 9.5f);
    EXPECT_FLOAT_EQ(status.GetSectorBestPoints(0), 9.5f);
    status.ClearSectorShootoutData();
    EXPECT_EQ(status.GetSectorOwner(1), -1);
    EXPECT_EQ(status.GetNumSectors(), 0u);
}

TEST_F(RaceStatusTest, TheLapEstimateFillsAtMostTheFourSectorTargets) {
    Race(9);
    FakeCar car;
    GRacerInfo* r = Add(car);
    gRaceResultCalls.mEstimateLapTimes = [](ISimable*, float& first, float& following, float* sectors, int capacity,
                                            int& n) {
        first = 70.0f;
        following = 60.0f;
        // The hook has six sector times to offer and writes no more than the capacity it is given.
        // It is the racer record that must pass the size of its own table.
        n = capacity < 6 ? capacity : 6;
        for (int i = 0; i < n; ++i) sectors[i] = 10.0f + float(i);
        return true;
    };
    r->EstimateRacerLapTimes();
    EXPECT_EQ(r->GetFirstLapEstimate(), 70.0f);
    EXPECT_EQ(r->GetFollowingLapEstimate(), 60.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r->GetSectorDynamicTargetTime(i), 10.0f + float(i));
    EXPECT_EQ(r->GetSectorDynamicTargetTime(4), 0.0f) << "no slot past the fourth";
    // Without a car nothing is estimated.
    GRacerInfo* empty = mStatus.AddRacer(nullptr);
    empty->EstimateRacerLapTimes();
    EXPECT_EQ(empty->GetFirstLapEstimate(), 0.0f);
    gRaceResultCalls = GRaceResultCalls();
}

// What the drift scorer asks of a car's AI: only its presence and completion.
struct FakeAI : IVehicleAI {
    explicit FakeAI(UCOM::Object* owner) : IVehicleAI(owner) {}
    float GetRoadCurvature() const override { return 0.0f; }
    float GetRoadOffset() const override { return 0.0f; }
    void SetDriverStyle(int) override {}
    bool GetForceBrakeLightsOn() const override { return false; }
};

TEST_F(RaceStatusTest, APlayersCarDriftingInADriftRaceScoresItsPoints) {
    Race(23);
    // The section limits and the switch below are shared by all drift scoring, so both are put
    // back at the end of the test.
    DriftScoring::SetMaxScoreForSection(0, 3000);
    FakeCar player(true);
    GRacerInfo* r = Add(player);
    r->GetDriftScoring().Reset();
    DriftScoring::UseSectionsInDrift(false);
    player.mSpeed = 15.0f;
    // Slip is a fraction of a full turn, so 20 degrees is 20/360, about 0.056.
    player.mSlip = 20.0f * 0.0027777799f;
    r->StartRace();
    SetCompletion(player, 10.0f); // at 0 % the car counts as behind its progress
    for (int i = 0; i < 30; ++i) Tick();
    ASSERT_GT(r->GetHudPctRaceComplete(), 0.1f);
    // Without its AI the car drifts, but no points come.
    EXPECT_TRUE(r->GetDriftScoring().IsDriftActive());
    EXPECT_EQ(r->GetPoints(), 0.0f);
    {
        // Constructing the AI on the car makes its interface available there, and the end of the
        // block takes it away. The drift is already running from the ticks above, so the points
        // that follow are due to the AI being present.
        FakeAI ai(&player);
        r->SetDriftScoreFactor(2.0f);
        for (int i = 0; i < 30; ++i) Tick();
        EXPECT_GT(r->GetDriftScoring().GetCurrentDriftScore(), 0u);
        // The racer's points equal the scorer's scaled total, so the factor of 2 set above is
        // already in them.
        EXPECT_EQ(r->GetPoints(), r->GetDriftScoring().GetCurrentTotalScoreScaled());
        EXPECT_GT(r->GetPoints(), 0.0f);
        // Two wheels off the racing band: the chain ends off track and is filed.
        player.mWheelsOnBand = 2;
        Tick();
        EXPECT_FALSE(r->GetDriftScoring().IsDriftActive());
        // Ending the drift moves its score from the running chain into the report.
        EXPECT_EQ(r->GetDriftScoring().GetReport().mNumChains, 1u);
        EXPECT_GT(r->GetDriftScoring().GetReport().mTotalScore, 0u);
    }
    DriftScoring::SetMaxScoreForSection(0, 0);
    DriftScoring::UseSectionsInDrift(true);
}

} // namespace
