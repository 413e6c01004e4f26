// The player's driver: the pad's actions turned into input, gears, reset and
// the head start; then the assists on a car whose body, chassis and gearbox
// the test sets.
#include "ai/drivers/ai_human.h"

#include "ai/ai_test_car.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "gameplay/race/race_status.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "save/player_settings.h"
#include "sim/events/event.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/resetable.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "world/roads/race_line.h"
#include "world/roads/road_nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Stands in for the car's rigid body: position, velocity and heading are plain fields that a test
// sets, and the up vector is fixed to +y, so the car counts as upright.
class HumanBody : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    void GetForwardVector(UMath::Vector3& out) const override { out = mForward; }
    void GetUpVector(UMath::Vector3& out) const override { out = UMath::Vector3{0.0f, 1.0f, 0.0f}; }
    // Records the push but leaves mVelocity alone, so repeated assist calls see the same motion.
    // Tests count the pushes and read the last vector.
    void Accelerate(const UMath::Vector3& a, float) override {
        ++mAccelerations;
        mLastAcceleration = a;
    }
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward{0.0f, 0.0f, 1.0f};
    int mAccelerations = 0;
    UMath::Vector3 mLastAcceleration{0.0f, 0.0f, 0.0f};
};

// The defaults describe a car with steering type 0, no race line assist of its own and four wheels
// on the ground. A test changes only the field it is about.
class HumanChassis : public SimTest::ChassisStub {
public:
    using ChassisStub::ChassisStub;
    int GetSteeringType() const override { return mSteeringType; }
    bool IsRacelineAssistOn() const override { return mRacelineAssist; }
    unsigned GetNumWheelsOnGround() const override { return mWheelsOnGround; }
    int mSteeringType = 0;
    bool mRacelineAssist = false;
    unsigned mWheelsOnGround = 4;
};

// Both gearbox interfaces sit on one object, so an automatic shift and a sport shift end in the
// same gear and the same counter.
class HumanGearbox : public ITransmission, public ITiptronic {
public:
    explicit HumanGearbox(UCOM::Object* owner) : ITransmission(owner), ITiptronic(owner) {}
    GearID GetGear() const override { return mGear; }
    GearID GetTopGear() const override { return G_SIXTH; }
    // Accepts each request, even for the gear already engaged. A refused shift in a test therefore
    // comes from the driver's code, and mShifts counts the requests that got through.
    bool Shift(GearID g) override {
        ++mShifts;
        mGear = g;
        return true;
    }
    bool SportShift(GearID g) override { return Shift(g); }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    GearID mGear = G_FIRST;
    int mShifts = 0;
};

class Resetter : public IResetable {
public:
    using IResetable::IResetable;
    bool HasResetPosition() const override { return true; }
    // The comma operator counts the reset first and then yields true, so the caller sees a reset
    // that succeeded.
    bool ResetVehicle(bool) override { return ++mResets, true; }
    void SetResetPosition(const UMath::Vector3&, const UMath::Vector3&) override {}
    void ClearResetPosition() override {}
    int mResets = 0;
};

// A player's car with a body, chassis, gearbox and reset the test controls.
class PlayerCar : public AITest::Car {
public:
    // The parts take this car as their owner. C++ builds the Car base before the members, so the
    // owner is already constructed when they are.
    explicit PlayerCar(int style, const Attrib::Instance& attributes = Attrib::Instance())
        : AITest::Car(0, style, attributes), mBody(this), mChassis(this), mGearbox(this), mReset(this) {}
    const UMath::Vector3& GetPosition() const override { return mBody.mPosition; }
    float GetRired() const override { return mRired; }
    char GetForceStop() override { return mForceStop; }
    bool IsStaging() const override { return mStaging; }
    float GetSlipAngle() const override { return mSlip; }
    // The type indexes mAid directly, with no range check, so it must lie in 0..8. The tests set
    // entries 7 and 8; the rest stay 0, which IsDriverAidOn reads as off.
    int GetDriverAidLevel(int type) const override { return mAid[type]; }
    bool IsDriverAidOn(int type) const override { return mAid[type] != 0; }
    void SetDriverAidLevel(int type, int level, bool) override { mAid[type] = level; }
    int GetPhysicsMode() const override { return 1; }

    HumanBody mBody;
    HumanChassis mChassis;
    HumanGearbox mGearbox;
    Resetter mReset;
    float mRired = 0.0f;
    char mForceStop = 0;
    bool mStaging = false;
    float mSlip = 0.0f; // fraction of a turn
    int mAid[9] = {};
};

// A grip race: the player's transmission is the grip option's.
struct GripRace : DALRaceSource {
    bool HasRaceStatus() override { return true; }
    bool HasRaceParameters() override { return true; }
    int RaceType() override { return 6; }
};

// Gives each test a fresh simulation, served settings and a race source. No car exists until the
// test calls Load, and mHuman is null until then.
class AIHuman : public ::testing::Test {
protected:
    // A simulation left running by another test is shut down first, so that Init starts from
    // nothing. The camera hook is a global function pointer: it is saved here and put back in
    // TearDown, or later tests would go on seeing a player camera that is always active.
    void SetUp() override {
        DALRace::SetSource(&mRace);
        if (Sim::Exists()) Sim::Shutdown();
        Sim::Init(UCrc32(SimTest::kTopActivityName), false);
        SimTest::StartEvents();
        mSavedCamera = Sim::gCameraCalls.mPlayerDriveCameraActive;
        Sim::gCameraCalls.mPlayerDriveCameraActive = [] { return true; };
    }
    // The car lets go of its player before it is killed, and the player is deleted only after
    // that, so the car is not left attached to a deleted object. With no car loaded mPlayer is
    // null, and deleting null does nothing. The simulation goes last, once the car and the queued
    // events are gone.
    void TearDown() override {
        if (mCar != nullptr) {
            mCar->DetachEntity();
            mCar->Kill();
        }
        delete mPlayer;
        gTheDALManager.UnserveAll();
        DALRace::SetSource(nullptr);
        Sim::gCameraCalls.mPlayerDriveCameraActive = mSavedCamera;
        EventSys::ClearQueues(-1);
        Sim::Shutdown();
    }
    // May be called again within one test: the earlier car and player are taken down first, in the
    // same order as in TearDown. A driver pointer kept from before the second call is then stale.
    // mSettings belongs to the fixture and keeps its values across calls.
    AIVehicleHuman* Load(int style = 0, int assistLevel = 0) {
        if (mCar != nullptr) {
            mCar->DetachEntity();
            mCar->Kill();
            delete mPlayer;
        }
        mCar = new PlayerCar(style);
        mPlayer = new AITest::PadPlayer(0, &mSettings);
        mCar->AttachEntity(mPlayer);
        // Served before the driver is loaded and fetches its first input, so neither step can see
        // a level left from an earlier Load.
        gTheDALManager.ServeInt(DALIds::kAssistLevel, assistLevel);
        mHuman = static_cast<AIVehicleHuman*>(
            mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleHuman"), Sim::Param()));
        mHuman->FetchInput(); // binds the queue to the player's port
        return mHuman;
    }
    // The tests pass 1 for manual and 0 for automatic. The value goes to the grip option because
    // mRace reports a grip race.
    void SetRaceTransmission(int t) { mSettings.mRaceModeOptions[PlayerSettings::kGripTransmission] = u8(t); }
    // Only queues the action; the driver acts on it at the next FetchInput. The port is read back
    // from the queue, so Load must have bound the queue first. A sent value stays in force until
    // another is sent for the same action, like a held button.
    void Send(int id, float value) {
        ActionQueue* queue = mHuman->GetActionQueue();
        ActionData a;
        a.mID = id;
        a.mPort = queue->GetPort();
        a.mData = value;
        queue->ReceiveAction(a);
    }
    // A straight ring along +z, 10 m wide, planned at the given speed.
    void Gates(int count, float rired, float narrowWidth = 10.0f) {
        driveline::gate_vector<78>& gates = mHuman->GetGates();
        // Empties the ring before filling it, so a test can call this in a loop and each call
        // replaces the gates instead of adding to them.
        gates.first = gates.count = 0;
        for (int i = 0; i < count; ++i) {
            driveline::road_gate g{};
            // Gates stand 3 m apart with the first one 3 m ahead: gate 0 is at z = 3 and gate 30
            // at z = 93.
            g.pos = driveline::vec2{0.0f, 3.0f * float(i + 1)};
            g.dir = driveline::vec2{1.0f, 0.0f};
            // Only gate 30 takes narrowWidth; the others stay 10 m wide. Passing 20 gives it a
            // half width of 10 m, passing 40 gives 20 m. With a count of 30 or less the argument
            // has no effect.
            const float half = i == 30 ? 0.5f * narrowWidth : 5.0f;
            g.left = g.road_left = g.line_a = -half;
            g.right = g.road_right = g.line_b = half;
            g.rired = rired;
            gates.push_back(g);
        }
    }

    PlayerSettings mSettings;
    GripRace mRace;
    PlayerCar* mCar = nullptr;
    AITest::PadPlayer* mPlayer = nullptr;
    AIVehicleHuman* mHuman = nullptr;
    bool (*mSavedCamera)() = nullptr;
};

TEST_F(AIHuman, PedalsSnapToTheirEndsAndTheOverSteerButtonGrowsWithRired) {
    Load();
    // The middle value shows that only the ends snap: 0.97 becomes 1 and 0.03 becomes 0, while 0.5
    // passes through unchanged.
    for (auto [gas, want] : {std::pair{0.97f, 1.0f}, {0.03f, 0.0f}, {0.5f, 0.5f}}) {
        Send(GAMEACTION_GAS, gas);
        mCar->mRired = 10.0f; // moving: the standstill hold stays off
        mHuman->FetchInput();
        EXPECT_EQ(mHuman->GetControlGas(), want) << gas;
    }
    // At 50 m/s the button gives 0.5 + 0.5·0.5, on the side steered, plus the over-steer actions.
    mCar->mRired = 50.0f;
    Send(GAMEACTION_OVERSTEER, 1.0f);
    // Left is negative, so the button's 0.75 comes out as -0.75. How far the wheel is turned does
    // not scale it: 0.6 picks the side and nothing more.
    Send(GAMEACTION_STEERLEFT, 0.6f);
    mHuman->FetchInput();
    EXPECT_FLOAT_EQ(mHuman->GetControlOverSteer(), -0.75f);
    // The button and the left steering are still held from the fetch before, so the action to the
    // right adds to them: -0.75 + 0.2 = -0.55.
    Send(GAMEACTION_OVERSTEERRIGHT, 0.2f);
    mHuman->FetchInput();
    EXPECT_FLOAT_EQ(mHuman->GetControlOverSteer(), -0.55f);
    // Steering left is still held at 0.6 here. The expected 0 shows that steering alone gives no
    // over-steer once the button and the action are released.
    Send(GAMEACTION_OVERSTEER, 0.0f);
    Send(GAMEACTION_OVERSTEERRIGHT, 0.0f);
    mHuman->FetchInput();
    EXPECT_EQ(mHuman->GetControlOverSteer(), 0.0f);
}

TEST_F(AIHuman, ADragRaceAtAssistLevelOneIgnoresTheWheelBelowTenMetresASecond) {
    Load(1, 1);
    struct Case {
        float rired, want;
    };
    // The limit itself belongs to the steered side: 9.9 m/s still gives 0, while 10.0 m/s already
    // passes the full -0.5 through, with no fade between them.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{9.9f, 0.0f}, Case{10.0f, -0.5f}, Case{30.0f, -0.5f}}) {
        mCar->mRired = c.rired;
        Send(GAMEACTION_STEERLEFT, 0.5f);
        mHuman->FetchInput();
        EXPECT_FLOAT_EQ(mHuman->GetControlSteering(), c.want) << c.rired;
    }
}

TEST_F(AIHuman, DragShiftsDownWhenLuggingAndRefusesASecondPressWithinTheCooldown) {
    Load(1);
    SetRaceTransmission(1); // manual
    mCar->mGearbox.mGear = G_THIRD;
    mCar->mRired = 20.0f;
    // Light gas in third gear at 20 m/s is the lugging case: the shift-up button then takes the
    // gearbox down to second.
    Send(GAMEACTION_GAS, 0.3f);
    Send(GAMEACTION_SHIFTUP, 1.0f);
    mHuman->FetchInput();
    EXPECT_EQ(mCar->mGearbox.mGear, G_SECOND);
    EXPECT_FLOAT_EQ(mHuman->GetDragShiftCooldown(), 0.6f);
    // No time is stepped between the two presses, so the full 0.6 s is still left when this one
    // arrives. The shift count of 1 shows that the gearbox was not even asked.
    Send(GAMEACTION_SHIFTUP, 1.0f);
    mHuman->FetchInput();
    EXPECT_EQ(mCar->mGearbox.mGear, G_SECOND) << "within 0.6 s";
    EXPECT_EQ(mCar->mGearbox.mShifts, 1);
    // Outside drag style the button is a plain shift up; an automatic in reverse refuses it.
    Load(0);
    SetRaceTransmission(1);
    mCar->mGearbox.mGear = G_THIRD;
    mCar->mRired = 20.0f;
    Send(GAMEACTION_SHIFTUP, 1.0f);
    mHuman->FetchInput();
    EXPECT_EQ(mCar->mGearbox.mGear, G_FOURTH);
    // Calls DoShifting directly instead of going through the pad, because its return value is what
    // tells a refused shift from an accepted one.
    SetRaceTransmission(0);
    mCar->mGearbox.mGear = G_REVERSE;
    EXPECT_FALSE(mHuman->DoShifting(1));
}

TEST_F(AIHuman, TheResetButtonActsOnlyNearlyStoppedAndTheHeadStartNeedsTenSeconds) {
    Load();
    // At 2 m/s the press is dropped and not saved for later. The button has to be sent again at
    // 0.5 m/s before the count goes to 1.
    mCar->mRired = 2.0f;
    Send(GAMEACTION_RESET, 1.0f);
    mHuman->FetchInput();
    EXPECT_EQ(mCar->mReset.mResets, 0);
    mCar->mRired = 0.5f;
    Send(GAMEACTION_RESET, 1.0f);
    mHuman->FetchInput();
    EXPECT_EQ(mCar->mReset.mResets, 1);
    mCar->mStaging = true;
    // The speed is still 0.5 m/s, at which the press before worked, so staging is the only thing
    // that can refuse this one.
    Send(GAMEACTION_RESET, 1.0f);
    mHuman->FetchInput();
    EXPECT_EQ(mCar->mReset.mResets, 1) << "not while staging";
    mCar->mStaging = false;

    // The waits lie on either side of ten seconds. StartRace begins the count again, so the second
    // pass measures 8 s and not 8 s on top of the first pass.
    for (auto [wait, headStart] : {std::pair{12.0f, true}, {8.0f, false}}) {
        mHuman->StartRace(0);
        mHuman->Update(wait);
        Send(GAMEACTION_GAS, 1.0f);
        mHuman->FetchInput();
        EXPECT_EQ(mHuman->GaveHeadStart(), headStart) << wait;
        // Twenty more seconds go by after the pedal. The time to the first pedal must still read
        // 12 or 8, and not 32 or 28.
        mHuman->Update(20.0f);
        EXPECT_FLOAT_EQ(mHuman->GetTimeToFirstPedal(), wait) << "the first pedal stops the count";
    }
}

TEST_F(AIHuman, TheCameraChangeScrollsThePlayersDriveCameraUnderAIControlToo) {
    // Copies the whole table of race hooks, so one assignment at the end restores both replaced
    // entries. The checks in between are EXPECT ones, which let the test run on to that line after
    // a failure.
    const Sim::RaceCalls before = Sim::gRaceCalls;
    Sim::gRaceCalls.mRaceStatusExists = [] { return true; };
    Sim::gRaceCalls.mGetRaceType = [] { return 6; }; // a grip race: its camera byte
    Load();
    // (AI at the wheel, camera before, camera after)
    const struct {
        bool mAiControl;
        ePlayerSettingsCameras mFrom, mTo;
    } cases[] = {{false, PSC_BUMPER, PSC_HOOD}, {true, PSC_CLOSE, PSC_FAR}, {true, PSC_DRIFT, PSC_BUMPER}};
    // The cases cover the player and the AI at the wheel, and the last one wraps from the drift
    // camera round to the bumper. The override counter is zeroed each time round, so a value of 1
    // belongs to this press alone.
    for (const auto& c : cases) {
        mHuman->SetAiControl(c.mAiControl);
        mSettings.SetCurrentCamera(c.mFrom);
        Sim::gCameraChangedAfterDefaultCameraOverride = 0;
        Send(CAMERAACTION_CHANGE, 1.0f);
        mHuman->FetchInput();
        EXPECT_EQ(mSettings.GetCurrentCamera(), c.mTo) << c.mAiControl << " " << c.mFrom;
        EXPECT_EQ(Sim::gCameraChangedAfterDefaultCameraOverride, 1) << "a script's camera override is left";
    }
    mHuman->SetAiControl(false);
    Sim::gRaceCalls = before;
}

// A route search that only notes what it is asked.
class NotingPathFinder : public WRoadNavPathFinder {
public:
    // Accepts each search and holds it as pending. No search finishes by itself here: a test ends
    // one by clearing mPending, which gives it full control over when the navigator counts as
    // searching.
    bool Submit(WRoadNav* nav, const UMath::Vector3* goal, const UMath::Vector3*, const char*) override {
        ++mSubmits;
        mGoal = *goal;
        mPending = nav;
        return true;
    }
    bool IsPending(const WRoadNav* nav) const override { return nav == mPending; }
    // Cancelling for a navigator other than the pending one changes nothing, so one navigator
    // cannot end another's search.
    void Cancel(WRoadNav* nav) override {
        if (nav == mPending) mPending = nullptr;
    }
    void RunToCompletion() override {}
    int mSubmits = 0;
    const WRoadNav* mPending = nullptr;
    UMath::Vector3 mGoal{};
};

TEST_F(AIHuman, ThePlayersNavigatorIsRoutedToItsTargetOnlyWhileNoRaceIsDriven) {
    Load();
    NotingPathFinder finder;
    WRoadNavPathFinder* const before = WRoadNav::fPathFinder;
    // The finder is a local object behind a global pointer. The last line of the test puts the old
    // finder back, since TearDown kills the car, with its navigator, after this local is gone.
    WRoadNav::fPathFinder = &finder;
    WRoadNav* nav = mHuman->GetDriveToNav();
    ASSERT_NE(nav, nullptr);
    // A valid navigator that only follows a direction is what RouteToTarget needs. With that
    // settled, each check below lacks one other condition, and the message beside it names that
    // condition.
    nav->fValid = true;
    nav->fNavType = WRoadNav::kTypeDirection;
    mHuman->RouteToTarget();
    EXPECT_EQ(finder.mSubmits, 0) << "no race status";
    auto race = std::make_unique<GRaceStatus>();
    mHuman->RouteToTarget();
    EXPECT_EQ(finder.mSubmits, 0) << "no target";
    mHuman->GetTarget().Aquire(UMath::Vector3{10.0f, 0.0f, 200.0f}, UMath::Vector3{0.0f, 0.0f, 1.0f}, false);
    mHuman->RouteToTarget();
    EXPECT_EQ(finder.mSubmits, 0) << "a race being driven keeps its route";
    race->SetRoaming();
    mHuman->RouteToTarget();
    ASSERT_EQ(finder.mSubmits, 1) << "roaming: a search to the target";
    EXPECT_EQ(finder.mGoal.z, 200.0f);
    mHuman->RouteToTarget();
    EXPECT_EQ(finder.mSubmits, 1) << "not again while it searches";
    // Ends the search by hand and marks the navigator as following a path, as it would after a
    // search that succeeded. A new submit here would throw that path away.
    finder.mPending = nullptr;
    nav->fNavType = WRoadNav::kTypePath;
    mHuman->RouteToTarget();
    EXPECT_EQ(finder.mSubmits, 1) << "not while it follows the path found";
    nav->fNavType = WRoadNav::kTypeDirection;
    // The type is back to the one that was routed before, so the invalid navigator is the only
    // thing left that can hold the search back.
    nav->fValid = false;
    mHuman->RouteToTarget();
    EXPECT_EQ(finder.mSubmits, 1) << "not from a navigator off the roads";
    race.reset();
    WRoadNav::fPathFinder = before;
}

// A drift race's style parks an AI racer short of the line, but not the
// player's car while the AI drives it for the player.
TEST_F(AIHuman, UnderAIControlTheStopShortStyleStillRaces) {
    Load();
    struct Case {
        bool aiControl;
        int style;
        const char* goal;
    };
    // Style 2 is tried with and without the AI at the wheel, and only the AI flag changes the
    // goal. The style 0 case shows that the flag leaves an ordinary race as it was.
    for (const Case& c : {Case{false, 2, "AIGoalStopShort"}, Case{true, 2, "AIGoalRacer"}, Case{true, 0, "AIGoalRacer"}}) {
        mHuman->SetAiControl(c.aiControl);
        mHuman->StartRace(c.style);
        EXPECT_TRUE(mHuman->IsCurrentGoal(UCrc32(c.goal))) << c.aiControl << " " << c.style;
    }
    mHuman->SetAiControl(false);
}

TEST_F(AIHuman, NitrousFiresItsEventOnlyForThePlayersOwnPress) {
    Load();
    // Drops whatever loading the car may have queued, so the count returned by the next Flush
    // comes from the nitrous press alone.
    EventSys::ClearQueues(-1);
    Send(GAMEACTION_NOS, 1.0f);
    mHuman->FetchInput();
    EXPECT_TRUE(mHuman->GetControlNOS());
    EXPECT_EQ(EventSys::Flush(0), 1);
    mHuman->FetchInput();
    EXPECT_EQ(EventSys::Flush(0), 0) << "held, it fires once";
    Send(GAMEACTION_NOS, 0.0f);
    mHuman->FetchInput();

    mHuman->SetAiControl(true);
    // The hand-over to the AI raises an event of its own. It is flushed here so that the zero
    // expected further down speaks only of the presses.
    EXPECT_EQ(EventSys::Flush(0), 1) << "the hand-over's event";
    EXPECT_TRUE(mHuman->IsCurrentGoal(UCrc32("AIGoalRacer")));
    // Two fresh presses with a release between them would fire twice for the player. Under AI
    // control they fire nothing, yet the queue must still be drained, or the old presses would
    // wait there for the player's return.
    for (float v : {1.0f, 0.0f, 1.0f}) {
        Send(GAMEACTION_NOS, v);
        mHuman->FetchInput();
    }
    EXPECT_EQ(EventSys::Flush(0), 0);
    EXPECT_TRUE(mHuman->GetActionQueue()->IsEmpty());
}

TEST_F(AIHuman, ForceStopsBrakeHalfOrFullWhateverThePadSays) {
    Load();
    Send(GAMEACTION_GAS, 1.0f);
    mHuman->FetchInput();
    // Bit 0x4 asks for half braking and wins over the others: 0x15 is 0x10 + 0x4 + 0x1 and still
    // gives 0.5. Without it, 0x10 or 0x1 brakes fully. Full gas is held on the pad throughout and
    // must come out as 0.
    for (auto [bits, brake] : {std::pair{char(0x4), 0.5f}, {char(0x10), 1.0f}, {char(0x15), 0.5f}, {char(0x1), 1.0f}}) {
        mCar->mForceStop = bits;
        mHuman->OnTaskSimulate(0.01f);
        EXPECT_EQ(mHuman->GetControlBrake(), brake) << int(bits);
        EXPECT_EQ(mHuman->GetControlGas(), 0.0f) << int(bits);
    }
}

// The braking assist before a tight place 30 gates ahead.
TEST_F(AIHuman, BrakingAssistNumbers) {
    Load();
    mHuman->GetDriveToNav()->fOffRoadDistance = 0.0f;
    mCar->mGearbox.mGear = G_THIRD;
    struct Case {
        int level;
        // The first group is what goes in: speed in m/s, how far it lies above the gates' planned
        // speed, and the two pedals. The second group is what the controls must hold afterwards.
        float rired, excess, gas, brake;
        float wantBrake, wantGas;
    };
    const Case cases[] = {
        {10, 30.0f, 11.0f, 1.0f, 0.0f, 0.5f, 0.38f},
        {10, 40.0f, 30.0f, 1.0f, 0.0f, 0.79f, 0.0f},
        {0, 40.0f, 30.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {0, 40.0f, 30.0f, 0.0f, 1.0f, 0.79f, 0.0f},
        {20, 44.0f / 2.23699f, 19.0f, 1.0f, 0.0f, 0.0f, 1.0f}, // 44 mph: no assist
    };
    for (const Case& c : cases) {
        // The planned speed is derived from the excess: 30 m/s with an excess of 11 gives gates
        // planned at 19 m/s, and 40 with 30 gives 10 m/s.
        Gates(40, c.rired - c.excess, 20.0f);
        mCar->mAid[8] = c.level;
        mCar->mRired = c.rired;
        // The controls are seeded with the same pedals that are passed as arguments. Where the
        // assist stays out, as at level 0 with gas held, the controls then still show the player's
        // own values.
        mHuman->SetControlGas(c.gas);
        mHuman->SetControlBrake(c.brake);
        mHuman->DoAutoBraking(c.gas, c.brake, 0.0f);
        EXPECT_NEAR(mHuman->GetControlBrake(), c.wantBrake, 1e-5f) << c.level << " " << c.excess;
        EXPECT_NEAR(mHuman->GetControlGas(), c.wantGas, 1e-5f) << c.level << " " << c.excess;
    }
    // A wide road ahead asks for nothing.
    Gates(40, 10.0f, 40.0f);
    mCar->mAid[8] = 10;
    mHuman->SetControlBrake(0.0f);
    mHuman->DoAutoBraking(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mHuman->GetControlBrake(), 0.0f);
}

TEST_F(AIHuman, WrongWayGasFadesAndAStoppedCarIsHeld) {
    Load();
    mHuman->SetFacingWrongWay(true);
    mCar->mGearbox.mGear = G_SECOND;
    // The gas fades in a straight line between 40 and 50 m/s: at 45 m/s, (50 - 45) / 10 leaves
    // half of it. The values at 30 and 60 show that it stays flat on both sides.
    for (auto [rired, gas] : {std::pair{30.0f, 1.0f}, {40.0f, 1.0f}, {45.0f, 0.5f}, {50.0f, 0.0f}, {60.0f, 0.0f}}) {
        mCar->mRired = rired;
        mHuman->SetControlGas(1.0f);
        mHuman->DoAutoBraking(1.0f, 0.0f, 0.0f);
        EXPECT_NEAR(mHuman->GetControlGas(), gas, 1e-5f) << rired;
    }
    mHuman->SetFacingWrongWay(false);
    mCar->mGearbox.mGear = G_FIRST;
    // With no pedal pressed the hold brakes fully at rest and eases as the car rolls: 0.25 m/s
    // gives 0.625, which is 1 - 1.5 x 0.25.
    for (auto [rired, brake] : {std::pair{0.0f, 1.0f}, {0.25f, 0.625f}}) {
        mCar->mRired = rired;
        mHuman->SetControlBrake(0.0f);
        mHuman->DoAutoBraking(0.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(mHuman->GetControlBrake(), brake) << rired;
    }
}

TEST_F(AIHuman, AutoReverseSwapsThePedalsAndGasInReverseShiftsToFirst) {
    Load();
    mCar->mRired = 0.3f;
    // Brake alone at 0.3 m/s selects reverse, and the brake pedal's 1.0 becomes the gas. If the
    // pedals were not swapped, the car would hold itself still in reverse.
    mHuman->DoAutoReverse(0.0f, 1.0f);
    EXPECT_EQ(mCar->mGearbox.mGear, G_REVERSE);
    EXPECT_EQ(mHuman->GetControlGas(), 1.0f);
    EXPECT_EQ(mHuman->GetControlBrake(), 0.0f);
    // The car now rolls backward, which is a negative speed. Pressing the gas at that point
    // selects first, though the car has not yet stopped.
    mCar->mRired = -2.0f;
    mHuman->DoAutoReverse(0.6f, 0.0f);
    EXPECT_EQ(mCar->mGearbox.mGear, G_FIRST);
    // Through the pad: holding only the brake at a standstill backs the car away.
    mCar->mRired = 0.0f;
    // The step before left the gearbox in first, so finding reverse afterwards proves a new shift
    // made through FetchInput.
    Send(GAMEACTION_BRAKE, 1.0f);
    mHuman->FetchInput();
    EXPECT_EQ(mCar->mGearbox.mGear, G_REVERSE);
    EXPECT_EQ(mHuman->GetControlGas(), 1.0f);
}

TEST_F(AIHuman, RaceLineHelpNeverMoreThanCancelsThePlayer) {
    Load();
    mCar->mAid[7] = 10; // gain 8
    // Gate 5's line point lies 36 degrees to the left of the heading: θ = -0.1 turn, c = -0.8.
    Gates(10, 20.0f);
    const float a = 36.0f * 3.14159265f / 180.0f;
    // Places the point 10 m from the car at 36 degrees to the left, at about (-5.88, 8.09). The
    // car stands at the origin facing +z, so the angle is -36 / 360 = -0.1 of a turn, and the gain
    // of 8 makes that -0.8.
    mHuman->GetGates()[5].pos = driveline::vec2{-10.0f * std::sin(a), 10.0f * std::cos(a)};
    mHuman->SetControlSteering(0.3f); // the help is full between 10% and 90% of last tick's steering
    EXPECT_NEAR(mHuman->CalcualteAngle_CarHeadingVsBestRaceline(5), -0.1f, 1e-5f);
    // The help opposes the player here: 0.5 - 0.8 would be -0.3, which would steer the car the
    // other way, so the result stops at 0. Steering the same way gives -0.5 - 0.8 = -1.3, clamped
    // to -1.
    EXPECT_FLOAT_EQ(mHuman->SteeringAIAssisted_RaceLine(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(mHuman->SteeringAIAssisted_RaceLine(0.1f), 0.1f);
    EXPECT_FLOAT_EQ(mHuman->SteeringAIAssisted_RaceLine(-0.13f), -0.13f);
    EXPECT_FLOAT_EQ(mHuman->SteeringAIAssisted_RaceLine(-0.5f), -1.0f) << "the same way it adds, clamped";
    mCar->mChassis.mSteeringType = 2;
    // Steering type 2 returns the input untouched. The value 1.7 is outside the usual range on
    // purpose, to show that even the clamp is skipped.
    EXPECT_EQ(mHuman->SteeringAIAssisted_RaceLine(1.7f), 1.7f);
}

TEST_F(AIHuman, TrackBoundariesAreInertInTheMiddleSeventyPercent) {
    Load();
    WRoadNav* nav = mHuman->GetDriveToNav();
    NavCookie& c = nav->fOccludedCookie;
    c.fForward = UMath::Vector2{0.0f, 1.0f};
    c.fCentre = UMath::Vector3{0.0f, 0.0f, 0.0f};
    // The edges at -5 and 5 make a 10 m road, so its middle seventy percent reaches 3.5 m to each
    // side. The positions up to 3.4 m lie just inside that and must return the steering of 0.2
    // exactly.
    c.fLeftOffset = -5.0f;
    c.fRightOffset = 5.0f;
    // Heading a little across the road.
    mCar->mBody.mForward = UMath::Vector3{std::sin(0.1f), 0.0f, std::cos(0.1f)};
    auto at = [&](float lateral) {
        // cross(P - centre, forward) = x for a forward along +z.
        mCar->mBody.mPosition = UMath::Vector3{lateral, 0.0f, 0.0f};
        return mHuman->SteeringAIAssisted_TrackBoundaries(0.2f);
    };
    for (float lateral : {-3.4f, -1.0f, 0.0f, 2.0f, 3.4f}) EXPECT_EQ(at(lateral), 0.2f) << lateral;
    // Adds up the change in steering at both edges. The car is turned slightly to one side, so the
    // help need act at only one of them, and the sum does not depend on which.
    const float nearEdge = std::fabs(at(-4.9f) - 0.2f) + std::fabs(at(4.9f) - 0.2f);
    EXPECT_GT(nearEdge, 0.0f) << "near an edge the help acts on one side";
}

TEST_F(AIHuman, DriftTimerStartsAtSixteenDegreesWithGasAndTenDegreesDoNothing) {
    Load();
    Gates(10, 20.0f); // the line runs along +z
    mCar->mRired = 20.0f;
    mCar->mBody.mVelocity = UMath::Vector3{2.0f, 0.0f, 20.0f};
    Send(GAMEACTION_GAS, 1.0f);
    mHuman->FetchInput();
    // Slip is stored as a fraction of a turn, so 16 degrees is 16 / 360, about 0.044.
    mCar->mSlip = 16.0f / 360.0f;
    mHuman->DriftHelp(Attrib::Instance(), false, 20.0f, 0.01f);
    EXPECT_FLOAT_EQ(mHuman->GetDriftTimer(), 2.0f);
    EXPECT_EQ(mCar->mBody.mAccelerations, 1);
    // Run the timer out at 10 degrees: it counts down while it helps, then nothing.
    mCar->mSlip = 10.0f / 360.0f;
    // The timer starts at 2 s and a tick is 0.01 s, so about 200 calls run it out. The limit of
    // 300 ends the loop if the timer does not fall.
    for (int i = 0; i < 300 && mHuman->GetDriftTimer() > 0.0f; ++i) mHuman->DriftHelp(Attrib::Instance(), false, 20.0f, 0.01f);
    const int helped = mCar->mBody.mAccelerations;
    const float timer = mHuman->GetDriftTimer();
    mHuman->DriftHelp(Attrib::Instance(), false, 20.0f, 0.01f);
    EXPECT_EQ(mCar->mBody.mAccelerations, helped);
    EXPECT_EQ(mHuman->GetDriftTimer(), timer);
    // Losing speed with no drift accelerations given adds nothing along the line (no crash on an empty table).
    mCar->mSlip = 20.0f / 360.0f;
    // The speed passed as the earlier one is 25 m/s against 20 m/s now, so the car is losing
    // speed. The attributes are empty, and exactly one more push is expected, not a second one
    // along the line.
    mHuman->DriftHelp(Attrib::Instance(), false, 25.0f, 0.01f);
    EXPECT_EQ(mCar->mBody.mAccelerations, helped + 1);
}

} // namespace

namespace {

// A 100 m straight, a half circle of 15 m radius and the straight back, a point every 2 m.
void OvalRaceLine() {
    WRaceLine::Init();
    WRaceLine& line = *WRaceLine::s_instance;
    line.ClearRaceLine();
    // Points 0 to 49 run up the straight, 50 to 73 round the bend and 74 to 123 back down. Point
    // 62 is twelve steps of 7.5 degrees into the bend, which puts it at the top, at (15, 115).
    for (int i = 0; i < 50; ++i) line.mBestLine.push_back(bVector2{0.0f, 2.0f * float(i)});
    for (int i = 0; i < 24; ++i) {
        const float a = 3.14159265f * float(i) / 24.0f;
        line.mBestLine.push_back(bVector2{15.0f - 15.0f * std::cos(a), 100.0f + 15.0f * std::sin(a)});
    }
    for (int i = 0; i < 50; ++i) line.mBestLine.push_back(bVector2{30.0f, 100.0f - 2.0f * float(i)});
    // Keeps one height for each point of the line, all flat. The vector is sized from mBestLine,
    // so it has to be filled after the last point is added.
    line.mHeightBest.assign(line.mBestLine.size(), 0.0f);
    line.mCornerLineRanges.push_back(WRaceLine::corner_line_range{0, unsigned(line.mBestLine.size()), {}, 0});
    line.mLoadedKey = 0x1234;
}

// With the sample disc's attributes: the sample car's handling figures.
class AIHumanData : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // attributes that did not load.
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        if (Sim::Exists()) Sim::Shutdown();
        Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    }
    void TearDown() override {
        // The race line and the simulation go before the pack, because cars in the simulation read
        // their attributes from it. The base fixture is torn down last.
        WRaceLine::Shutdown();
        Sim::Shutdown();
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(AIHumanData, BestLineSpeedsSlowForTheBendAndBrakeBeforeIt) {
    const Attrib::Gen::pvehicle sample(stringhash32(kltools::kSampleCarName), 0);
    auto* car = new PlayerCar(0, sample);
    auto* human =
        static_cast<AIVehicleHuman*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleHuman"), Sim::Param()));
    OvalRaceLine();
    human->CalculateBestLineSpeeds();
    const std::vector<float>& v = human->GetBestLineSpeeds();
    ASSERT_EQ(v.size(), WRaceLine::s_instance->mBestLine.size());
    // Point 62 is the top of the bend. Points 40 and 48 lie 20 m and 4 m before it begins; point
    // 80 is 12 m past its end and point 120 is 92 m past it. The comparisons need only the order
    // of the speeds, not exact values.
    EXPECT_GT(v[62], 5.0f) << "the bend can be driven";
    EXPECT_LT(v[62], 0.8f * v[40]) << "the bend is slower than the straight before it";
    EXPECT_LT(v[48], v[40]) << "braking before the bend";
    EXPECT_GT(v[120], v[80]) << "pulling away after it";
    car->Kill();
}

TEST_F(AIHumanData, DriftHelpGivesBackTheSampleCarsDriftAccelerationWhileADriftCostsSpeed) {
    // At 25 m/s (band 2 of 20 mph) after 30 m/s, sliding 20 degrees, with no
    // line to turn toward: the push is the car's own table entry along its course.
    const Attrib::Gen::pvehicle sample(stringhash32(kltools::kSampleCarName), 0);
    const Attrib::Gen::vehicle attributes(stringhash32(kltools::kSampleCarName), 0);
    ASSERT_TRUE(attributes.IsValid());
    ASSERT_EQ(attributes.Get(Attrib::Gen::kVehicleDriftAccelerationKey).GetLength(), 7u);
    auto* car = new PlayerCar(0, sample);
    auto* human =
        static_cast<AIVehicleHuman*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleHuman"), Sim::Param()));
    // 25 m/s is about 55.9 mph, and 55.9 / 20 gives 2 when cut to a whole number, hence band 2.
    // The velocity points straight along +z, so a push along the car's course can show up only in
    // z.
    car->mRired = 25.0f;
    car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, 25.0f};
    car->mSlip = 20.0f / 360.0f;
    // Run first with empty attributes and otherwise the same arguments. The single push counted
    // after the second call can then come only from the car's own table.
    human->DriftHelp(Attrib::Instance(), false, 30.0f, 0.1f);
    EXPECT_EQ(car->mBody.mAccelerations, 0) << "a car whose attributes hold no table gets no push";
    human->DriftHelp(attributes, false, 30.0f, 0.1f);
    ASSERT_EQ(car->mBody.mAccelerations, 1);
    EXPECT_NEAR(car->mBody.mLastAcceleration.z, 3.0f, 1e-4f);
    EXPECT_NEAR(car->mBody.mLastAcceleration.x, 0.0f, 1e-4f);
    car->Kill();
}

} // namespace
