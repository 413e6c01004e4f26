// The simple chassis on a car of stand-ins over flat ground: its tyre alone
// (hand-brake lock, spin cap, a wheel in the air), and the whole tick (sleep
// and waking, drive split, travel lift, landing, damper cut-off, wall yaw).
#include "physics/chassis/chassis_simple.h"

#include "physics/chassis/chassis_test_car.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/vehicle/pvehicle.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace ChassisSimpleTests {

namespace {

using UMath::Vector3;
constexpr float kInch = 0.0254f;
constexpr float kLbPerIn = 175.127f;
// One tick at 60 per second.
constexpr float kTick = 1.0f / 60.0f;

using ChassisTest::Car;
using ChassisTest::FlatGround;

// Builds a fresh car, ground and chassis for each test, with the chassis driven directly and no
// simulation running around it.
class SimpleChassis : public ::testing::Test {
protected:
    void SetUp() override {
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        // Installed before the chassis exists, so that each ground query of the test meets this
        // flat plane.
        WCollisionSource::Install(&mGround);
        mCar = std::make_unique<Car>();
        mChassis = std::make_unique<ChassisSimple>(BehaviorParams{mCar.get(), 0x511ABD7Bu, 0, {0, nullptr}});
    }
    void TearDown() override {
        // The chassis goes first because it refers to the car as its owner. The ground is
        // uninstalled last, so no pointer to the fixture's member is left behind.
        mChassis.reset();
        mCar.reset();
        WCollisionSource::Install(nullptr);
    }
    // The ground `gap` m below the wheels' points (y -0.65), and the wheels set on it.
    void PlaceOnGround(float gap) {
        // A gap of 0.05 puts the ground at y -0.70. The ground has to move before Reset, which
        // reads the compression from it.
        mGround.mY = -0.65f - gap;
        mChassis->Reset();
    }
    const Attrib::Gen::VehicleLayout& Layout() const { return mChassis->GetAttributes().GetLayout(); }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    FlatGround mGround;
    std::unique_ptr<Car> mCar;
    std::unique_ptr<ChassisSimple> mChassis;
};

TEST_F(SimpleChassis, TyreLocksUnderTheHandBrakeOnlyAtTheRear) {
    const Attrib::Gen::vehicle& v = mChassis->GetAttributes();
    const float mu = v.Mu0(0).Rear;
    // Index 2 belongs to the rear axle and index 0 to the front; nothing else differs between the
    // two.
    ChassisSimple::Tire rear(0.3f, 2, &v), front(0.3f, 0, &v);
    for (ChassisSimple::Tire* t : {&rear, &front}) {
        t->mHandBrake = 1.0f;
        t->mAngularVelocity = 20.0f / 0.3f;
        t->mLoad = 3000.0f; // loaded last tick
        // The first tick stops the wheel; the second slides on it.
        for (int tick = 0; tick < 2; ++tick) {
            // The hand brake set above survives this call, while the brake torque of the previous
            // tick is cleared and does not pile up.
            t->BeginFrame(0.5f, 1.0f, 1.0f);
            t->UpdateLoaded(0.0f, 20.0f, 20.0f, 3000.0f, kTick, 0.5f);
        }
    }
    EXPECT_TRUE(rear.mLocked);
    EXPECT_EQ(rear.mAngularVelocity, 0.0f);
    EXPECT_FLOAT_EQ(rear.mSlip, -20.0f);
    // Sliding friction: mu x load / 1.5 against the motion.
    EXPECT_NEAR(rear.mLongitudinalForce, -mu * 3000.0f / 1.5f, 1.0f);
    EXPECT_FALSE(front.mLocked);
    // The hand brake still adds torque at the front, but the wheel is not locked and so keeps
    // rolling at road speed.
    EXPECT_FLOAT_EQ(front.mAngularVelocity, 20.0f / 0.3f);
}

TEST_F(SimpleChassis, TyreSpinIsCappedAndTractionDropsByTheSameFactor) {
    const Attrib::Gen::vehicle& v = mChassis->GetAttributes();
    ChassisSimple::Tire t(0.3f, 2, &v);
    // Without a load from last tick, UpdateLoaded would set the spin to road speed and the slip of
    // 2 m/s would be gone.
    t.mLoad = 3000.0f;
    t.BeginFrame(0.5f, 1.0f, 1.0f);
    // Has to follow BeginFrame, which takes the permission to spin away and zeroes the torque.
    t.mSpinAllowed = true;
    // On a radius of 0.3 m this is about 6667 N of drive. The tyre's force is lower than that
    // unless mu exceeds about 2.6, so the cap by the drive does not come into play.
    t.mDriveTorque = 2000.0f;
    t.mAngularVelocity = (5.0f + 2.0f) / 0.3f; // slip 2 m/s at 5 m/s
    t.UpdateLoaded(0.0f, 5.0f, 5.0f, 3000.0f, kTick, 0.5f);
    // At 5 m/s the spinning grip is 0.85 of the friction limit, so the limit makes no second cut
    // and the spin factor alone remains.
    EXPECT_NEAR(t.mTraction, 0.5f / 2.0f, 1e-4f);
    // The limited force is the road's grip, never the drive torque's.
    EXPECT_NEAR(t.mLongitudinalForce, 0.85f * v.Mu0(0).Rear * 3000.0f, 1.0f);
}

TEST_F(SimpleChassis, TheSurfaceScalesOnlyAnUnbrakedRearTyresForces) {
    SimSurface::InitSystem();
    const SimSurface grass(SimSurface::Lookup(UCrc32(kltools::kSampleSurfaceNames[2])));
    ASSERT_NE(grass.GetConstCollection(), nullptr);
    // A factor of 1 would let the test pass without any scaling at work.
    ASSERT_LT(grass.LateralGripFactor(), 1.0f);
    const Attrib::Gen::vehicle& v = mChassis->GetAttributes();
    struct Row {
        int mIndex;
        float mBrake;
        bool mScaled;
    };
    // One row for each condition: a rear tyre without brakes is scaled, while a front tyre and a
    // braked rear tyre are not.
    for (const Row& r : {Row{2, 0.0f, true}, Row{0, 0.0f, false}, Row{3, 0.5f, false}}) {
        float lateral[2], longitudinal[2];
        // The same tyre runs twice, first on its default surface and then on grass, and the two
        // results are compared as a ratio.
        for (int onGrass = 0; onGrass < 2; ++onGrass) {
            ChassisSimple::Tire t(0.3f, r.mIndex, &v);
            if (onGrass) t.UpdateSurface(grass);
            t.mLoad = 3000.0f;
            t.BeginFrame(0.5f, 1.0f, 1.0f);
            t.mBrake = r.mBrake;
            t.mDriveTorque = 300.0f;
            // The slip angle is about 0.008 turns, which gives roughly 1100 N across beside the
            // 1000 N of drive along.
            t.UpdateLoaded(0.5f, 10.0f, 10.0f, 3000.0f, kTick, 0.5f); // a small slip angle, well inside the grip
            lateral[onGrass] = t.mLateralForce;
            longitudinal[onGrass] = t.mLongitudinalForce;
        }
        // With no side force, the comparison below would hold for whatever factor was used.
        ASSERT_NE(lateral[0], 0.0f);
        EXPECT_FLOAT_EQ(lateral[1], lateral[0] * (r.mScaled ? grass.LateralGripFactor() : 1.0f)) << r.mIndex;
        EXPECT_FLOAT_EQ(longitudinal[1], longitudinal[0] * (r.mScaled ? grass.GripFactor() : 1.0f)) << r.mIndex;
    }
    SimSurface::InitSystem();
}

TEST_F(SimpleChassis, AWheelInTheAirSpinsOnlyByItsDriveTorque) {
    const Attrib::Gen::vehicle& v = mChassis->GetAttributes();
    ChassisSimple::Tire t(0.3f, 3, &v);
    t.mAngularVelocity = 2.0f;
    t.BeginFrame(0.5f, 1.0f, 1.0f);
    t.mDriveTorque = 100.0f;
    t.UpdateFree(0.1f);
    EXPECT_FLOAT_EQ(t.mAngularVelocity, 2.0f + 100.0f / 10.0f * 0.1f);
    EXPECT_EQ(t.mLoad, 0.0f);
    EXPECT_EQ(t.mTraction, 0.0f);
    t.mHandBrake = 1.0f;
    // The second update still carries the drive torque of 100 N m, yet the hand brake stops the
    // rear wheel.
    t.UpdateFree(0.1f);
    EXPECT_EQ(t.mAngularVelocity, 0.0f);

    // In the chassis a wheel over a ledge carries nothing.
    PlaceOnGround(0.05f);
    // The wheels were pressed on the ground a moment ago; taking it away now makes the tick itself
    // find them in the air.
    mGround.mPresent = false;
    mChassis->OnTaskSimulate(kTick);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(mChassis->GetWheelLoad(i), 0.0f);
        EXPECT_EQ(mChassis->GetTire(i).GetForce().y, 0.0f);
    }
    EXPECT_EQ(mChassis->GetNumWheelsOnGround(), 0u);
}

// Follows the rest time through its whole course: building up, the sleeping tick that skips the
// wheels, and the hit that clears it.
TEST_F(SimpleChassis, AParkedCarSleepsAfterThreeSecondsAndACollisionWakesIt) {
    PlaceOnGround(0.05f);
    ASSERT_EQ(mChassis->GetNumWheelsOnGround(), 4u);
    mCar->mBrake = 1.0f;
    int ticks = 0;
    // Three seconds are 180 ticks, so the bound of 400 only ends the loop if the car does not fall
    // asleep.
    while (!mChassis->IsAsleep() && ticks < 400) {
        mChassis->OnTaskSimulate(kTick);
        ++ticks;
    }
    EXPECT_TRUE(mChassis->IsAsleep());
    // The rest time must exceed 3 s and is read at the start of a tick, so sleep shows up a tick
    // or two later than the sum alone suggests.
    EXPECT_NEAR(ticks * kTick, 3.0f, 2.5f * kTick);
    // Asleep, a tick leaves the wheels alone and only carries the car's weight.
    mCar->mBody.mForce = Vector3{0.0f, 0.0f, 0.0f};
    // Set to something other than zero, so that the check below proves the sleeping tick writes a
    // torque of zero.
    mCar->mBody.mTorque = Vector3{1.0f, 1.0f, 1.0f};
    mChassis->OnTaskSimulate(kTick);
    EXPECT_TRUE(mChassis->IsAsleep());
    // Mass times gravity, 12753 N upwards.
    EXPECT_FLOAT_EQ(mCar->mBody.mForce.y, 1300.0f * 9.81f);
    EXPECT_EQ(mCar->mBody.mForce.x, 0.0f);
    EXPECT_EQ(mCar->mBody.mTorque.y, 0.0f);
    mCar->mCollision.mHit = true;
    mChassis->OnTaskSimulate(kTick);
    EXPECT_FALSE(mChassis->IsAsleep());
    // The hit fails the at-rest test at the end of the full pass as well, and that is what clears
    // the time.
    EXPECT_EQ(mChassis->GetRestTime(), 0.0f);
    EXPECT_GT(mCar->mBody.mForce.y, 0.0f);
}

TEST_F(SimpleChassis, RearDriveSpinsOnlyTheRearWheels) {
    PlaceOnGround(0.05f);
    mCar->mGas = 1.0f;
    mCar->mGearbox.mTorque = 400.0f;
    // The expected split holds only for a car driven at the rear alone, so the sample record is
    // checked first.
    ASSERT_EQ(Layout().FRONT_DRIVE_FRACTION, 0.0f);
    mChassis->OnTaskSimulate(kTick);
    EXPECT_FALSE(mChassis->GetTire(0).mSpinAllowed);
    EXPECT_FALSE(mChassis->GetTire(1).mSpinAllowed);
    EXPECT_TRUE(mChassis->GetTire(2).mSpinAllowed);
    EXPECT_TRUE(mChassis->GetTire(3).mSpinAllowed);
    EXPECT_EQ(mChassis->GetTire(0).mDriveTorque, 0.0f);
    // Half of the 400 N m for each rear wheel.
    EXPECT_FLOAT_EQ(mChassis->GetTire(2).mDriveTorque, 200.0f);
}

TEST_F(SimpleChassis, CompressionPastTheTravelLiftsTheBodyTheSameTick) {
    PlaceOnGround(0.0f); // every wheel pressed up by its whole ride height
    mChassis->OnTaskSimulate(kTick);
    const auto& l = Layout();
    // The compression stops at the travel although the wheel was pressed in by the full ride
    // height.
    EXPECT_NEAR(mChassis->GetCompression(0), l.SUSPENSION_TRAVEL.Front * kInch, 1e-6f);
    EXPECT_NEAR(mChassis->GetCompression(3), l.SUSPENSION_TRAVEL.Rear * kInch, 1e-6f);
    // The axle with the larger excess decides, since the body is lifted once by the greatest one.
    const float excess = std::max(l.RIDE_HEIGHT.Front - l.SUSPENSION_TRAVEL.Front,
                                  l.RIDE_HEIGHT.Rear - l.SUSPENSION_TRAVEL.Rear) * kInch;
    EXPECT_NEAR(mCar->mBody.mLift, excess, 1e-5f);
}

TEST_F(SimpleChassis, LandingHalvesTheYawRateOnce) {
    // Taken away before the wheels are placed, so that Reset counts none on the ground and the
    // later contact is a landing.
    mGround.mPresent = false;
    PlaceOnGround(0.05f);
    ASSERT_EQ(mChassis->GetNumWheelsOnGround(), 0u);
    mCar->mBody.mAngular = Vector3{0.0f, 2.0f, 0.0f};
    mChassis->OnTaskSimulate(kTick);
    EXPECT_EQ(mCar->mBody.mAngular.y, 2.0f); // still flying
    mGround.mPresent = true;
    mChassis->OnTaskSimulate(kTick);
    // From 2 to 1 rad/s in the tick where the wheel count leaves zero.
    EXPECT_FLOAT_EQ(mCar->mBody.mAngular.y, 1.0f);
    mChassis->OnTaskSimulate(kTick);
    // The count was above zero before this tick, so the spin is not halved again.
    EXPECT_FLOAT_EQ(mCar->mBody.mAngular.y, 1.0f);
}

TEST_F(SimpleChassis, ADamperForceOverItsLimitIsDropped) {
    const auto& l = Layout();
    const float k = l.SPRING_RATE.Front * kLbPerIn, p = l.SPRING_PROGRESSION.Front;
    const float ride = l.RIDE_HEIGHT.Front * kInch;
    struct Row {
        float mDT;
        bool mDropped;
    };
    // The same 3 cm step is taken over two tick lengths. In 1/60 s it is 1.8 m/s, in 0.0001 s it
    // is 300 m/s, which takes the damper past its limit.
    for (const Row& r : {Row{kTick, false}, Row{1e-4f, true}}) {
        PlaceOnGround(0.08f);
        // Raised after Reset, so the stored compression is the old one and the tick sees the whole
        // step as damper speed.
        mGround.mY += 0.03f; // the wheels pressed 3 cm further in one tick
        mChassis->OnTaskSimulate(r.mDT);
        // The gap of 0.08 less 0.03 leaves 0.05 m. All four wheels are pressed in alike on their
        // axles, so the sway bars add nothing.
        const float x = ride - 0.05f;
        const float spring = x * k * (1.0f + x * p);
        if (r.mDropped) {
            // With the damper left out, the load is the spring's alone.
            EXPECT_NEAR(mChassis->GetWheelLoad(0), spring, 0.5f) << r.mDT;
        } else {
            EXPECT_GT(mChassis->GetWheelLoad(0), spring + 100.0f) << r.mDT;
        }
    }
}

TEST_F(SimpleChassis, AWallScrapeYawsTheCarAwayFromTheWall) {
    // A wall on the right front quarter: its normal points back and left.
    Sim::Collision::Info hit;
    hit.SetType(Sim::Collision::Info::kWorld);
    hit.mNormal = Vector3{-0.6f, 0.0f, -0.8f};
    hit.mPosition = Vector3{0.9f, 0.0f, 2.0f};
    struct Row {
        float mSteer;
        float mYaw;
    };
    // The normal has -0.6 along the car's right vector, which gives -1 + 0.6 = -0.4.
    const float wall = -1.0f + 0.6f;
    // Steering of -0.5 agrees with the mark's sign and yields 0.125 x -0.5 x 0.4 = -0.025 rad/s;
    // steering of 0.5 has the opposite sign and adds nothing.
    for (const Row& r : {Row{-0.5f, 0.125f * -0.5f * 1.0f * std::fabs(wall)}, Row{0.5f, 0.0f}}) {
        // The wall yaw needs more than two wheels on the ground.
        PlaceOnGround(0.05f);
        mCar->mBody.mAngular = Vector3{0.0f, 0.0f, 0.0f};
        // Reported before the tick, as a mark is used up and cleared by the next full pass.
        mChassis->OnCollision(hit);
        EXPECT_FLOAT_EQ(mChassis->GetWallSteer(), wall);
        mCar->mGas = 1.0f;
        mCar->mSteer = r.mSteer;
        mChassis->OnTaskSimulate(kTick);
        EXPECT_NEAR(mCar->mBody.mAngular.y, r.mYaw, 1e-6f) << r.mSteer;
        EXPECT_EQ(mChassis->GetWallSteer(), 0.0f);
    }
    // The back of the car, or a fast hit, marks nothing.
    hit.mPosition.z = 0.5f;
    // The contact is now too close to the car's middle, although its normal and speed have not
    // changed.
    mChassis->OnCollision(hit);
    EXPECT_EQ(mChassis->GetWallSteer(), 0.0f);
}

} // namespace

// The traffic saloon of the sample disc, built as traffic builds its cars.
namespace {
// These five functions answer for the vehicle resource system with fixed values: the cost of 100
// stays far below the pool of 10000, and each car counts as valid.
int TypeOf(u32) { return 7; }
u32 CostOf(int, bool, bool, bool) { return 100; }
u32 PoolOf(bool) { return 10000; }
bool Shares(int) { return false; }
bool Valid(int) { return true; }
const VehicleResourceOps kOps{&TypeOf, &CostOf, &PoolOf, &Shares, &Valid};

// Runs a real simulation with the sample attributes and collision bounds loaded, so that the car
// is put together by PVehicle itself and not by hand.
class TrafficSaloon : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        const std::vector<uint8_t> bytes =
            kltools::BoundsPackChunk({kltools::SampleCarBounds(), kltools::SampleTrafficCarBounds()});
        // The division rounds down and the chunk starts 8 bytes in, so two spare elements cover
        // both: 100 bytes need 108 and get 8 x 16 = 128.
        mStorage.resize(bytes.size() / 16 + 2);
        mChunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(mStorage.data()) + 8);
        std::memcpy(mChunk, bytes.data(), bytes.size());
        // The bounds have to be in place before a car is constructed from them.
        ASSERT_EQ(CollisionGeometry::LoaderBounds(mChunk), 1);
        PVehicle::SetResourceOps(&kOps);
        StartSim();
        Sim::Internal::CreateCollisionDispatcher();
    }
    void TearDown() override {
        if (mCar != nullptr) {
            mCar->Kill();
            // Runs one more step after Kill, while the simulation and the dispatcher still exist.
            Frame(Sim::kTickStep);
        }
        Sim::Internal::DestroyCollisionDispatcher();
        SimFixture::TearDown();
        PVehicle::SetResourceOps(nullptr);
        // Comes after the simulation has been torn down and before mStorage, which holds the
        // chunk's bytes, goes away.
        CollisionGeometry::UnloaderBounds(mChunk);
        mPack.reset();
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<UMath::Vector4> mStorage;
    // Points into mStorage and owns nothing.
    bChunk* mChunk = nullptr;
    // Stays null when a test stops before the car is built, which TearDown checks for; the car is
    // ended by Kill and not by delete.
    PVehicle* mCar = nullptr;
};

// Starts from the car's record alone and checks which behaviours come out of it, so the name
// registered for the chassis is tested along with the data.
TEST_F(TrafficSaloon, ItsRecordNamesTheSimpleChassisAndTheEngine) {
    const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(kltools::kSampleTrafficCarName), 0);
    ASSERT_NE(attributes.GetConstCollection(), nullptr);
    const UMath::Vector3 direction{0.0f, 0.0f, 1.0f}, position{0.0f, 20.0f, 0.0f};
    const VehicleParams params(1, attributes, direction, position, nullptr, nullptr, nullptr, 0);
    mCar = static_cast<PVehicle*>(PVehicle::Construct(params.mHeader));
    ASSERT_NE(mCar, nullptr);
    Behavior* suspension = mCar->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION);
    ASSERT_NE(suspension, nullptr);
    EXPECT_EQ(suspension->GetSignature(), UCrc32("ChassisSimple"));
    // The signature compares only the name; the cast proves that the object really is this class.
    auto* chassis = dynamic_cast<ChassisSimple*>(suspension);
    ASSERT_NE(chassis, nullptr);
    Behavior* engine = mCar->FindBehavior(BEHAVIOR_MECHANIC_ENGINE);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetSignature(), UCrc32("Engine"));
    const auto& l = chassis->GetAttributes().GetLayout();
    EXPECT_EQ(l.MASS, 1450.0f);
    EXPECT_EQ(l.FRONT_DRIVE_FRACTION, 1.0f);
    IChassis* asChassis = nullptr;
    // Other code reaches the chassis through this interface query, so it must lead to the very
    // same object.
    EXPECT_TRUE(static_cast<ISimable*>(mCar)->QueryInterface(&asChassis));
    EXPECT_EQ(asChassis, static_cast<IChassis*>(chassis));
    // The wheels sit on the saloon's own wheelbase.
    EXPECT_NEAR(chassis->GetWheelLocalPos(0).z - chassis->GetWheelLocalPos(2).z, 2.7f, 1e-5f);
}
} // namespace

} // namespace ChassisSimpleTests
