// The engine behaviour on a four-wheel chassis stand-in: the automatic
// clutch at a standstill, neutral, the rev limits of automatic and manual
// shifting, traction control, a blown engine, a gear without a ratio, and a
// car placed at a speed.
#include "physics/engine/engine.h"

#include "physics/performance/vehicle_info.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/engine_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace EngineTests {

namespace {

using UMath::Vector3;
// Waits in these tests are counted in ticks of this length, so Run(60) is one second.
constexpr float kTick = 1.0f / 60.0f;
// Turns rpm into rad/s as rpm x kTwoPi / 60: 7500 rpm is about 785.4 rad/s and 7000 rpm about
// 733.0.
constexpr float kTwoPi = 6.28318531f;

// A rigid body whose velocity is a plain field. No force acts on it here, so a speed stays as the
// test set it, however long the engine runs.
struct Body : SimTest::RigidBodyStub {
    using RigidBodyStub::RigidBodyStub;
    const Vector3& GetLinearVelocity() const override { return mVelocity; }
    // The length of the velocity vector, so it carries no direction: 20 along z and 20 along -z
    // both give 20.
    float GetRired() const override { return std::sqrt(UMath::fpu::LengthSquare(mVelocity)); }
    // The nose points along +z whatever the velocity is, so a test gives the car forward speed
    // through the z component.
    void GetForwardVector(Vector3& out) const override { out = Vector3{0.0f, 0.0f, 1.0f}; }
    Vector3 mVelocity{0.0f, 0.0f, 0.0f};
};

// Four wheels that touch or leave the ground together through mOnGround. Wheel speeds are stored
// as written, so a test can spin a wheel and the engine's own writes can be read back.
struct FourWheels : SimTest::ChassisStub {
    using ChassisStub::ChassisStub;
    unsigned GetNumWheels() const override { return 4; }
    unsigned GetNumWheelsOnGround() const override { return mOnGround ? 4 : 0; }
    bool IsWheelOnGround(unsigned) const override { return mOnGround; }
    float GetWheelTraction(unsigned) const override { return 1.0f; }
    float GetWheelAngularVelocity(int w) const override { return mAV[w]; }
    void SetWheelAngularVelocity(int w, float v) override { mAV[w] = v; }
    // One value for the four wheels. The default of 1e6 is far above what the engine makes, which
    // keeps the traction cap out of tests that do not lower it.
    float GetWheelIdealTorque(unsigned) const override { return mIdeal; }
    // Kept per wheel so that a test can see what the engine last passed down.
    void SetWheelMaximumTorqueRatio(unsigned w, float k) override { mMaxRatio[w] = k; }
    float mAV[4] = {}, mIdeal = 1e6f, mMaxRatio[4] = {};
    bool mOnGround = true;
};

// The vehicle, its driver's input and its simulated body in one object, which also owns the
// chassis. The engine is built with this object as its owner. The fields at the end are the
// controls a test turns, and the two aid counters are what it reads back.
class Car : public UCOM::Object, public ISimable, public IVehicle, public IInput {
public:
    // The car's record is looked up by key here, so the pack that holds it must be loaded before a
    // Car is made.
    Car() : UCOM::Object(16), ISimable(this), IVehicle(this), IInput(this), mBody(this), mChassis(this),
            mAttributes(stringhash32(kltools::kSampleCarName), 0) {}
    const Vector3& GetPosition() const override { return Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return &mBody; }
    void GetLinearVelocity(Vector3& v) const override { v = mBody.mVelocity; }
    void GetAngularVelocity(Vector3& v) const override { v = Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    const Attrib::Instance* GetAttributes() const override { return &mAttributes; }
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return false; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    // Class 0 is not the remote class 6, for which the engine's torque leaves out the nitrous
    // multiplier.
    int GetDriverClass() const override { return 0; }
    void SetDriverClass(int) override {}
    // Style 1 is what the tests below use for a drag race; 0 is ordinary driving.
    int GetDriverStyle() const override { return mStyle; }
    bool IsPlayer() const override { return mPlayer; }
    // Adds the aid's bit rather than or-ing it in, so switching the same aid off twice shows up as
    // a different sum. Types 0 to 8 switched off once each give 0x1FF.
    void SetDriverAidLevel(int type, int level, bool) override { mAidsOff += level == 0 ? 1 << type : 0; }
    void RestoreDriverAidLevels_All() override { ++mAidsRestored; }
    void Deactivate() override {}
    void ClearInput() override {}
    float GetControlBrake() const override { return 0.0f; }
    float GetControlGas() const override { return mGas; }
    float GetControlSteering() const override { return 0.0f; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    bool IsAutomaticShift() const override { return mAutomatic; }

    Body mBody;
    FourWheels mChassis;
    Attrib::Gen::pvehicle mAttributes;
    int mStyle = 0;
    bool mPlayer = false;
    int mAidsOff = 0, mAidsRestored = 0;
    float mGas = 0.0f;
    bool mAutomatic = true;
};

// Builds a database, a car and an engine for each test. The engine hangs on the car and the car
// reads records from the pack, so they are made in the order pack, car, engine and taken down in
// reverse.
class EngineTick : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        Load(kltools::SampleVehicleSpec());
    }
    // The members go before the base fixture is torn down, engine first, since each depends on the
    // next.
    void TearDown() override {
        mEngine.reset();
        mCar.reset();
        mPack.reset();
        Fixture::TearDown();
    }
    // May be called again inside a test to swap in another vehicle record. The old car and engine
    // are destroyed, so anything set on mCar before the call is lost.
    void Load(const kltools::VehicleSpec& desc) {
        mEngine.reset();
        mCar.reset();
        mPack.reset();
        kltools::VaultWriter w("db");
        w.AddDatabase(6, {{"float", 4}, {"Attrib::RefSpec", 12}, {"Attrib::StringKey", 8}, {"UCrc32", 4}});
        kltools::AddVehicleClasses(w);
        kltools::AddVehicleCollection(w, desc);
        w.AddCollection(kltools::PVehicleCollectionSpec(kltools::SamplePVehicleSpec()));
        kltools::AddSampleEngine(w);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        // A failure returns from Load at this point, before a car is built on a database that did
        // not load.
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        mCar = std::make_unique<Car>();
        mEngine = std::make_unique<Engine>(BehaviorParams{mCar.get(), 0xA3E13328u, 0, {0, nullptr}});
    }
    // Ticks the engine alone. Body velocity and ground contact do not move by themselves between
    // ticks.
    void Run(int ticks) {
        for (int i = 0; i < ticks; ++i) mEngine->OnTaskSimulate(kTick);
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<Car> mCar;
    std::unique_ptr<Engine> mEngine;
};

TEST_F(EngineTick, BuiltFromTheCarsRecord) {
    EXPECT_EQ(mEngine->GetGear(), G_FIRST);
    EXPECT_EQ(mEngine->GetRPM(), 900.0f);
    EXPECT_EQ(mEngine->GetTopGear(), GearID(7));
    EXPECT_TRUE(mEngine->IsClutchEngaged());
    EXPECT_EQ(mEngine->GetNOSBoost(), 1.0f);
    EXPECT_EQ(mEngine->GetTractionControlLevel(), 2);
    EXPECT_EQ(mEngine->GetEngineTemperature(), 200.0f);
    // The turbo, the bottles and the shift timing the record refers to.
    EXPECT_TRUE(mEngine->GetNitrous().HasNOS());
    EXPECT_EQ(mEngine->GetNitrous().GetNumStages(), 2);
    EXPECT_EQ(mEngine->GetMaxPSI(), 8.0f);
    // The induction type is 0 until the first update copies it from the collection, so it can be
    // checked only after a tick.
    Run(1);
    EXPECT_EQ(mEngine->GetInductionType(), 1); // read from the collection every tick
    EXPECT_GT(mEngine->GetShifting().GetPerfectShiftMaxRPM(G_FIRST) - mEngine->GetShifting().GetPerfectShiftMinRPM(G_FIRST),
              399.0f);
    // 150 mph in metres per second, about 67.05.
    EXPECT_NEAR(mEngine->GetMaxSpeedometer(), 150.0f * 0.44703f, 1e-3f); // the limiter's start
    EXPECT_NEAR(mEngine->GetMaxHorsePower(), 201.0f, 2.0f);
    float width = 0.0f;
    const float lo = mEngine->GetPerfectLaunchRange(width);
    EXPECT_GT(width, 0.0f);
    // The call returns the low end of the launch window and fills in its width, so the sum is the
    // high end.
    EXPECT_LE(lo + width, 6500.0f);
    // The engine adds its interfaces to the car object: a query through the car's ISimable must
    // come back with this very engine.
    ITransmission* t = nullptr;
    EXPECT_TRUE(static_cast<ISimable&>(*mCar).QueryInterface(&t));
    EXPECT_EQ(t, static_cast<ITransmission*>(mEngine.get()));
}

TEST_F(EngineTick, AStandingCarInFirstLetsTheClutchOutAndGasTakesItUp) {
    // Into first from neutral, as a driver does (an upshift).
    ASSERT_TRUE(mEngine->Shift(G_NEUTRAL));
    ASSERT_TRUE(mEngine->Shift(G_FIRST));
    Run(60);
    EXPECT_EQ(mEngine->GetGear(), G_FIRST);
    EXPECT_EQ(mEngine->GetClutchState(), 1); // disengaged: no stall, no creep
    // With the clutch out and no gas for a second, the engine settles at its idle speed.
    EXPECT_NEAR(mEngine->GetRPM(), 900.0f, 1.0f);
    mCar->mGas = 1.0f;
    int ticks = 0;
    while (!mEngine->IsClutchEngaged() && ticks < 60) Run(1), ++ticks;
    // About three ticks, give or take two: counts from 1 to 5 pass. The loop above gives up at 60,
    // so a clutch that never engages fails here instead of hanging.
    EXPECT_NEAR(ticks * kTick, 0.05f, 2.5f * kTick);
}

// The sample car's gears drive the way they are named: its reverse ratio is
// stored as a magnitude, and reverse gear turns the drive round.
TEST_F(EngineTick, TheSampleCarsReverseGearDrivesBackward) {
    // The stored ratio is positive, so the backward drive checked below has to come from the gear
    // and not from the sign of the record.
    EXPECT_GT(mEngine->GetAttributes().GEAR_RATIO(unsigned(G_REVERSE)), 0.0f);
    mCar->mAutomatic = false; // the automatic box would shift out of reverse under gas
    const struct {
        GearID gear;
        float sign;
    } cases[] = {{G_REVERSE, -1.0f}, {G_FIRST, 1.0f}};
    // Each case lets off the gas and passes through neutral, so first gear does not start from
    // what reverse left behind. Multiplying by the sign makes one check serve both: reverse must
    // give less than -100, first more than 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gear));
        mCar->mGas = 0.0f;
        ASSERT_TRUE(mEngine->Shift(G_NEUTRAL));
        ASSERT_TRUE(mEngine->Shift(c.gear));
        mCar->mGas = 1.0f;
        Run(30);
        EXPECT_EQ(mEngine->GetGear(), c.gear);
        EXPECT_GT(c.sign * mEngine->GetDriveTorque(), 100.0f);
    }
}

TEST_F(EngineTick, NeutralPassesNoTorqueAndADragCarRevsHeavily) {
    mCar->mAutomatic = false; // the automatic box would not stay in neutral
    ASSERT_TRUE(mEngine->Shift(G_NEUTRAL));
    mCar->mGas = 1.0f;
    Run(120);
    EXPECT_EQ(mEngine->GetGear(), G_NEUTRAL);
    EXPECT_EQ(mEngine->GetDriveTorque(), 0.0f);
    EXPECT_EQ(mEngine->GetEngineBrakingTorque(), 0.0f);
    // Two seconds of full gas in neutral reach 7500 rpm, above the 7000 rpm that automatic
    // shifting stops at.
    EXPECT_NEAR(mEngine->GetEngineAngularVelocity(), kTwoPi * 7500.0f / 60.0f, 1e-2f); // manual: the maximum

    // The engine's own inertia from the record, against which the drag-race factors are measured:
    // 3.7 times with gas, 1.5 times without.
    const float free = Physics::Info::EngineInertia(mEngine->GetAttributes(), false);
    mCar->mStyle = 1;
    Run(1);
    EXPECT_FLOAT_EQ(mEngine->GetInertia(), 3.7f * free);
    mCar->mGas = 0.0f;
    Run(1);
    EXPECT_FLOAT_EQ(mEngine->GetInertia(), 1.5f * free);
}

TEST_F(EngineTick, AutomaticShiftingHoldsTheRedLine) {
    EXPECT_TRUE(mEngine->UseRevLimiter());
    mCar->mGas = 1.0f;
    // The wheels' 1000 rad/s is already more than the engine's limit of about 733 rad/s before any
    // gearing, so the limiter has to hold the engine back from them.
    mCar->mChassis.mAV[2] = mCar->mChassis.mAV[3] = 1000.0f; // driven wheels spinning far past the limit
    Run(60);
    EXPECT_LE(mEngine->GetEngineAngularVelocity(), kTwoPi * 7000.0f / 60.0f + 1e-2f);
    EXPECT_LE(mEngine->GetRPM(), 7000.0f + 1e-2f);
    mCar->mAutomatic = false;
    // The answer follows the driver's shift setting at once, with no tick in between.
    EXPECT_FALSE(mEngine->UseRevLimiter());
}

TEST_F(EngineTick, TractionControlCapsOnlyWhenOn) {
    mCar->mGas = 1.0f;
    mCar->mBody.mVelocity = Vector3{0.0f, 0.0f, 20.0f};
    // Body speed and engine are set to the same 20, so the car is in a gear that fits its speed
    // before the cap is tested.
    mEngine->MatchRired(20.0f);
    mCar->mChassis.mIdeal = 10.0f; // wheels that take little torque
    mEngine->SetTractionControlLevel(4);
    Run(5);
    EXPECT_TRUE(mEngine->IsTractionControlOn());
    // Level 4 stands for a multiplier of 0.8, and wheel 2 is one of the driven pair.
    EXPECT_FLOAT_EQ(mCar->mChassis.mMaxRatio[2], 0.8f);
    mEngine->SetTractionControlLevel(0);
    Run(5);
    EXPECT_FALSE(mEngine->IsTractionControlOn());
    // The 0.8 from before must be overwritten with 0; a level that merely stopped writing would
    // leave the old cap on the wheel.
    EXPECT_EQ(mCar->mChassis.mMaxRatio[2], 0.0f);
}

TEST_F(EngineTick, ABlownEngineGivesNoThrottle) {
    mCar->mGas = 1.0f;
    Run(10);
    EXPECT_GT(mEngine->GetThrottle(), 0.0f);
    EXPECT_TRUE(mEngine->Blow());
    EXPECT_FALSE(mEngine->Blow());
    // The gas is still fully down, so a zero throttle after one tick is due to the blown engine
    // alone.
    Run(1);
    EXPECT_EQ(mEngine->GetThrottle(), 0.0f);
    mEngine->Repair();
    EXPECT_FALSE(mEngine->IsBlown());
}

TEST_F(EngineTick, ABlowAndAPlayersShiftsAreAnnounced) {
    SimTest::StartEvents();
    EXPECT_TRUE(mEngine->Blow());
    EXPECT_FALSE(mEngine->Blow());
    // The refused second Blow adds nothing, or the count would be higher.
    EXPECT_EQ(EventSys::Flush(0), 2); // one EEngineBlown and the MNotifyEngineBlown it queues
    mEngine->Repair();
    ASSERT_TRUE(mEngine->Shift(G_SECOND));
    EXPECT_EQ(EventSys::Flush(0), 0); // not a player's car
    mCar->mPlayer = true;
    ASSERT_TRUE(mEngine->Shift(G_NEUTRAL));
    EXPECT_FALSE(mEngine->Shift(G_NEUTRAL)); // refused
    // The flush counts the accepted shift alone: asking for the gear already engaged is refused
    // and announces nothing.
    EXPECT_EQ(EventSys::Flush(0), 1);         // one EPlayerShift
    Run(60); // once the change is over
    EXPECT_EQ(mEngine->GetGear(), G_FIRST); // the automatic box's move out of neutral is no gear change
    EXPECT_EQ(EventSys::Flush(0), 0);
    EventSys::ClearQueues(-1);
}

TEST_F(EngineTick, TheDriverAidsAreOffInTheAirAndBackOnLanding) {
    Run(2);
    EXPECT_EQ(mCar->mAidsOff, 0);
    mCar->mChassis.mOnGround = false;
    Run(3); // switched off once, all nine
    // Were the aids switched off on each of the three airborne ticks, the sum would be 1533
    // instead of 511.
    EXPECT_EQ(mCar->mAidsOff, 0x1FF);
    EXPECT_EQ(mCar->mAidsRestored, 0);
    mCar->mChassis.mOnGround = true;
    Run(3);
    // Three ticks on the ground give one restore, so it happens on landing and not while driving.
    EXPECT_EQ(mCar->mAidsRestored, 1);
    EXPECT_EQ(mCar->mAidsOff, 0x1FF);
}

TEST_F(EngineTick, AGearWithoutARatioFreezesTheEngine) {
    kltools::VehicleSpec desc = kltools::SampleVehicleSpec();
    desc.mGearRatios[3] = 0.0f; // second gear
    Load(desc);
    // Set after Load, which made a new car with its gas at 0.
    mCar->mGas = 1.0f;
    Run(30);
    ASSERT_TRUE(mEngine->Shift(G_SECOND));
    Run(1);
    // Taken one tick after the shift, then compared exactly after 30 more: the values must be left
    // untouched, not merely recomputed to something close.
    const float rpm = mEngine->GetRPM(), av = mEngine->GetEngineAngularVelocity(), drive = mEngine->GetDriveTorque();
    Run(30);
    EXPECT_EQ(mEngine->GetRPM(), rpm);
    EXPECT_EQ(mEngine->GetEngineAngularVelocity(), av);
    EXPECT_EQ(mEngine->GetDriveTorque(), drive);
    EXPECT_GT(mEngine->GetThrottle(), 0.0f); // the throttle still runs
}

TEST_F(EngineTick, GearChangesRestartTheirClocksAndADragLaunchIsRated) {
    // Lets the clocks run first, so that a zero after a shift means a restart.
    Run(10);
    ASSERT_TRUE(mEngine->Shift(G_SECOND));
    EXPECT_EQ(mEngine->GetClock(1), 0.0f); // the upshift clock
    // The upshift leaves the downshift clock running; the shift back to first then restarts that
    // one.
    EXPECT_GT(mEngine->GetClock(0), 0.0f);
    ASSERT_TRUE(mEngine->Shift(G_FIRST));
    EXPECT_EQ(mEngine->GetClock(0), 0.0f);

    mCar->mStyle = 1;
    Run(1); // the drag throttle model takes over
    ASSERT_TRUE(mEngine->Shift(G_NEUTRAL));
    ASSERT_TRUE(mEngine->Shift(G_FIRST)); // at idle: far below the window
    EXPECT_EQ(mEngine->GetPerfectLaunchError(), -1.0f);
    ASSERT_TRUE(mEngine->Shift(G_SECOND));
    // The rating belongs to the launch from neutral into first, and the next upshift clears it.
    EXPECT_EQ(mEngine->GetPerfectLaunchError(), 0.0f);
}

TEST_F(EngineTick, NewAttributesKeepTheShiftPoints) {
    const float up = mEngine->GetShiftPoint(G_FIRST, G_SECOND);
    // The database has no collection under this key. The red line, the nitrous and the shift point
    // read before the call are expected to hold.
    mEngine->SetAttributes(Attrib::Gen::pvehicle(stringhash32("nosuchcar"), 0));
    EXPECT_EQ(mEngine->GetAttributes().GetLayout().RED_LINE, 7000.0f);
    EXPECT_TRUE(mEngine->GetNitrous().HasNOS());
    EXPECT_EQ(mEngine->GetShiftPoint(G_FIRST, G_SECOND), up);
}

TEST_F(EngineTick, APlacedCarFindsItsGear) {
    mEngine->MatchRired(0.0f);
    EXPECT_EQ(mEngine->GetGear(), G_FIRST);
    mCar->mStyle = 1;
    mEngine->MatchRired(0.0f);
    // In a drag race a car placed at rest waits in neutral for its launch, where ordinary driving
    // puts it in first.
    EXPECT_EQ(mEngine->GetGear(), G_NEUTRAL);
    mCar->mStyle = 0;
    ASSERT_TRUE(mEngine->SportShift(G_SECOND));
    // Shows that a shift is under way, so the zeros after MatchRired prove that placing the car
    // cancels it.
    EXPECT_GT(mEngine->GetShifting().GetShiftTimer(), 0.0f);
    mEngine->MatchRired(30.0f);
    EXPECT_EQ(mEngine->GetShifting().GetShiftTimer(), 0.0f);
    EXPECT_EQ(mEngine->GetShifting().GetAutoShiftHold(), 0.0f);
    EXPECT_GT(mEngine->GetGear(), G_FIRST);
    EXPECT_TRUE(mEngine->IsClutchEngaged());
    // No tick has run since the car was placed: gear, clutch and engine speed are set by
    // MatchRired itself.
    EXPECT_GT(mEngine->GetRPM(), 900.0f);
}

} // namespace

} // namespace EngineTests
