// The player chassis as a car gets it: the sample car built through its spawn
// record gets a ChassisHuman from the behaviour factory, whose wheels, prepared
// states and steering follow the car's record.
#include "physics/chassis/chassis_human.h"
#include "physics/car_dev_settings.h"

#include "physics/dynamics/bounds_pack.h"
#include "physics/performance/vehicle_info.h"
#include "physics/vehicle/pvehicle.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_test_support.h"
#include "world/collision/collision_mgr.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ChassisHumanTests {

namespace {

constexpr float kInch = 0.0254f;
constexpr float kLbPerIn = 175.1268f;

int TypeOf(u32) { return 7; }
u32 CostOf(int, bool, bool, bool) { return 100; }
u32 PoolOf(bool) { return 10000; }
bool Shares(int) { return false; }
bool Valid(int) { return true; }
const VehicleResourceOps kOps{&TypeOf, &CostOf, &PoolOf, &Shares, &Valid};

// Level ground at a chosen height, found within the query's tolerance.
class FlatGround : public WCollisionSource {
public:
    void Gather(const UMath::Vector3&, float, u32, WCollisionObjectList&, WCollisionBarrierList&,
                WCollisionInstanceList&) override {}
    bool FindGround(const UMath::Vector3& point, float tolerance, UMath::Vector4& plane, u32& surface) override {
        const float below = mY - point.y;
        if (below > tolerance || -below > tolerance) return false;
        plane = UMath::Vector4{0.0f, 1.0f, 0.0f, below};
        surface = mSurface;
        return true;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionBarrierList&, WCollisionMgr::ICollisionHandler*,
                 void*, bool) override {
        return false;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&,
                 WCollisionMgr::ICollisionHandler*, void*) override {
        return false;
    }
    float mY = 0.0f;
    u32 mSurface = 0; // a simsurface collection key; 0 for the null surface
};

// A driver whose pedals the test sets.
class Pedals : public Behavior, public IInput {
public:
    explicit Pedals(const BehaviorParams& p) : Behavior(p, 0), IInput(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new Pedals(p); }
    void Reset() override {}
    void ClearInput() override {}
    float GetControlBrake() const override { return sBrake; }
    float GetControlGas() const override { return sGas; }
    float GetControlSteering() const override { return sSteer; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    static inline float sSteer = 0.0f;
    static inline float sGas = 0.0f;
    static inline float sBrake = 0.0f;
};
const BehaviorFactory::Prototype sPedals(UCrc32("ChassisTestPedals"), &Pedals::Construct);

class PlayerChassis : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        const std::vector<uint8_t> bytes = kltools::BoundsPackChunk({kltools::SampleCarBounds()});
        mStorage.resize(bytes.size() / 16 + 2);
        mChunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(mStorage.data()) + 8);
        std::memcpy(mChunk, bytes.data(), bytes.size());
        ASSERT_EQ(CollisionGeometry::LoaderBounds(mChunk), 1);
        PVehicle::SetResourceOps(&kOps);
        StartSim();
        Sim::Internal::CreateCollisionDispatcher(); // the fixture's start leaves it out
        const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(kltools::kSampleCarName), 0);
        const UMath::Vector3 direction{0.0f, 0.0f, 1.0f}, position{0.0f, 20.0f, 0.0f};
        const VehicleParams params(0, attributes, direction, position, nullptr, nullptr, nullptr, 0);
        mCar = static_cast<PVehicle*>(PVehicle::Construct(params.mHeader));
        ASSERT_NE(mCar, nullptr);
        Behavior* suspension = mCar->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION);
        ASSERT_NE(suspension, nullptr);
        EXPECT_EQ(suspension->GetSignature(), UCrc32("ChassisHuman"));
        mChassis = dynamic_cast<ChassisHuman*>(suspension);
        ASSERT_NE(mChassis, nullptr);
    }
    void TearDown() override {
        if (mCar != nullptr) {
            mCar->Kill();
            Frame(Sim::kTickStep);
        }
        Sim::Internal::DestroyCollisionDispatcher();
        SimFixture::TearDown();
        PVehicle::SetResourceOps(nullptr);
        CollisionGeometry::UnloaderBounds(mChunk);
        mPack.reset();
    }

    // A car standing level at the origin, heading +z, steering as given.
    static Chassis::State Standing(float steering, int driverStyle) {
        Chassis::State s{};
        s.matrix.v0 = {1.0f, 0.0f, 0.0f, 0.0f};
        s.matrix.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
        s.matrix.v2 = {0.0f, 0.0f, 1.0f, 0.0f};
        s.matrix.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
        s.steering = steering;
        s.driverStyle = s16(driverStyle);
        return s;
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<UMath::Vector4> mStorage;
    bChunk* mChunk = nullptr;
    PVehicle* mCar = nullptr;
    ChassisHuman* mChassis = nullptr;
};

TEST_F(PlayerChassis, TheSampleCarsChassisIsPreparedFromItsRecord) {
    const ChassisHuman& c = *mChassis;
    // Racing for driver style 0; the car answers as its IChassis.
    ASSERT_NE(c.GetSteeringModel(), nullptr);
    EXPECT_EQ(c.GetSteeringModel()->GetSteeringType(), SteeringHuman::kRacing);
    IChassis* asked = nullptr;
    static_cast<ISimable*>(mCar)->QueryInterface(&asked);
    EXPECT_EQ(asked, static_cast<IChassis*>(mChassis));
    EXPECT_EQ(c.GetPVehicleAttributes().GetCollection(), Attrib::StringToKey(kltools::kSampleCarName));

    // Track 1.52 / 1.54 m less a 225 mm tyre, front axle 1.22 m ahead, 2.6 m
    // wheelbase; 225/45 R17 tyres; ride heights of 4.5 and 4.7 inch.
    const float x[4] = {-0.6475f, 0.6475f, -0.6575f, 0.6575f};
    const float z[4] = {1.22f, 1.22f, -1.38f, -1.38f};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.GetWheelLocalPos(i).x, x[i], 1e-5f) << i;
        // On the floor of the body's 1.4 m tall box.
        EXPECT_FLOAT_EQ(c.GetWheelLocalPos(i).y, -0.7f) << i;
        EXPECT_NEAR(c.GetWheelLocalPos(i).z, z[i], 1e-5f) << i;
        EXPECT_NEAR(c.GetWheelRadius(i), 0.5f * (17.0f * kInch + 2.0f * 0.225f * 0.45f), 1e-5f) << i;
        EXPECT_NEAR(c.GetRideHeight(i), (i < 2 ? 4.5f : 4.7f) * kInch, 1e-6f) << i;
    }

    const Physics::Core::Suspension::State& s = c.GetSuspensionState();
    EXPECT_NEAR(s.mRideHeight[1], 4.7f * kInch, 1e-6f);
    EXPECT_NEAR(s.mTravel[0], 4.0f * kInch, 1e-6f);
    EXPECT_NEAR(s.mSpringRate[0], 280.0f * kLbPerIn, 0.05f);
    EXPECT_NEAR(s.mSwayRate[1], 80.0f * kLbPerIn, 0.05f);
    EXPECT_NEAR(s.mKneeSpeed[0], 3.0f * kInch, 1e-6f);
    EXPECT_NEAR(s.mDigression[1], 0.7f, 1e-6f); // 1 - DAMPER_DIGRESSION
    EXPECT_EQ(s.mProgression[0], 2.0f);
    EXPECT_EQ(s.mForceLimit, 3.0f);
    EXPECT_EQ(s.mMass, 1300.0f);

    const Physics::Core::Transmission::State& t = c.GetTransmissionState();
    EXPECT_EQ(t.mDiffCoefficient[0], 0.0f);
    EXPECT_EQ(t.mDiffCoefficient[1], 0.3f);
    EXPECT_EQ(t.mFrontShare, 0.0f); // rear drive
    EXPECT_EQ(t.mSlipCurveShape, 0.3f);

    const Physics::Core::Aerodynamics::State& a = c.GetAerodynamicsState();
    EXPECT_EQ(a.mDragCoefficient, 0.4f); // no damage physics to scale it
    EXPECT_EQ(a.mDownforceCoefficient, 0.15f);
    EXPECT_EQ(a.mLiftCoefficient, -0.1f);
    EXPECT_EQ(a.mSideForceCenter, 45.0f);
    EXPECT_NEAR(a.mRestRideHeight, 4.5f * kInch, 1e-6f);
    EXPECT_EQ(a.mFrontAxleZ, c.GetWheelLocalPos(0).z);
    EXPECT_EQ(a.mRearAxleZ, c.GetWheelLocalPos(2).z);
    EXPECT_EQ(a.mGroundEffectHeight, 0.00635f);
    // The front's rest height less its sag under a quarter of the car's weight
    // (a weight read upwards would leave the sag 0 and the rear's 0.119 m).
    EXPECT_NEAR(a.mStaticClearance, 0.0561f, 5e-4f);

    EXPECT_EQ(c.GetStabilityManagementLevel(), 2);
    EXPECT_FALSE(c.IsStabilityManagementOn());
    EXPECT_EQ(c.GetStabilityState().mFrontDrive, 0.0f);

    // The record's axle-pair arrays: damping split at 80 m/s, grip by band.
    const ChassisHumanSetup::DampingTables& d = c.GetDampingTables();
    EXPECT_NEAR(d.Compression(10.0f).Front, 12.0f * kLbPerIn, 0.01f);
    EXPECT_NEAR(d.Compression(90.0f).Rear, 14.0f * kLbPerIn, 0.01f);
    EXPECT_NEAR(d.Rebound(90.0f).Front, 21.0f * kLbPerIn, 0.01f);
    EXPECT_EQ(c.GetStaticGripForRired(0.0f), 1.05f);
    EXPECT_EQ(c.GetStaticGripForRired(60.0f), 0.9f); // past the last band
    // The drift throttle's torque-ratio cap from its own table.
    EXPECT_NEAR(c.GetThrottleSpinCurve().GetValue(0.0f), 0.3f, 1e-5f);
    EXPECT_NEAR(c.GetThrottleSpinCurve().GetValue(1.0f), 1.0f, 1e-5f);
}

TEST_F(PlayerChassis, NewAttributesPrepareAgainKeepingTheStabilityLevel) {
    mChassis->SetStabilityManagementLevel(3);
    // A record naming no vehicle collection changes nothing.
    mChassis->SetAttributes(Attrib::Gen::pvehicle(stringhash32("nosuchcar"), 0));
    EXPECT_EQ(mChassis->GetStabilityManagementLevel(), 3);
    mChassis->SetAttributes(Attrib::Gen::pvehicle(Attrib::StringToKey(kltools::kSampleCarName), 0));
    EXPECT_EQ(mChassis->GetStabilityManagementLevel(), 3);
    EXPECT_NEAR(mChassis->GetSuspensionState().mSpringRate[1], 250.0f * kLbPerIn, 0.05f);
    EXPECT_NEAR(mChassis->GetWheelLocalPos(3).x, 0.6575f, 1e-5f);
}

TEST_F(PlayerChassis, ResetSetsTheWheelsOnTheGroundBelowThem) {
    // The body stands at y 20 with its wheel points on its box's floor, 0.7 m below.
    FlatGround ground;
    WCollisionSource::Install(&ground);
    struct Row {
        float mGroundY;
        float mFront, mRear; // compression, m
        unsigned mOnGround;
    };
    const Row rows[] = {
        {19.25f, 4.5f * kInch - 0.05f, 4.7f * kInch - 0.05f, 4}, // the ride height less the gap
        {19.1f, 0.01f, 0.01f, 4},                              // farther than the ride height: still touching
        {18.3f, 0.0f, 0.0f, 0},                                // out of the wheels' reach
    };
    for (const Row& r : rows) {
        ground.mY = r.mGroundY;
        mChassis->Reset();
        EXPECT_NEAR(mChassis->GetCompression(0), r.mFront, 1e-4f) << r.mGroundY;
        EXPECT_NEAR(mChassis->GetCompression(3), r.mRear, 1e-4f) << r.mGroundY;
        EXPECT_EQ(mChassis->GetNumWheelsOnGround(), r.mOnGround) << r.mGroundY;
    }
    WCollisionSource::Install(nullptr);
}

TEST_F(PlayerChassis, DoSteeringPicksTheModelAndTurnsTheFrontWheels) {
    UMath::Vector4 left{}, right{};
    // Without a steering player: the AI range (1.0 standing) of 45 degrees,
    // the inner (right) wheel at the full angle, the outer one less, both
    // with the front toe-in of 0.1 degrees.
    const float toe = 0.1f / 360.0f;
    mChassis->DoSteering(Standing(1.0f, 0), ChassisHuman::SteeringSource{}, left, right, 1.0f / 60.0f);
    EXPECT_NEAR(mChassis->GetWheelSteer(1), 0.125f - toe, 1e-6f);
    EXPECT_GT(mChassis->GetWheelSteer(0), toe);
    EXPECT_LT(mChassis->GetWheelSteer(0), 0.125f);
    EXPECT_EQ(mChassis->GetWheelSteer(2), 0.0f);
    EXPECT_GT(right.x, 0.0f); // turned towards +x

    // A steering player: the driver style picks the model, the controller
    // mask the steering type.
    struct Row {
        int mStyle;
        u32 mMask;
        int mModel;
        int mSteeringType;
    };
    const Row rows[] = {{1, 1, SteeringHuman::kDrag, 3},
                        {2, 5, SteeringHuman::kDrift, 0},
                        {3, 3, SteeringHuman::kRiredChallenge, 3},
                        {9, 2, SteeringHuman::kRiredChallenge, 3}, // neither kept
                        {0, 0, SteeringHuman::kRacing, 3}};
    for (const Row& r : rows) {
        mChassis->DoSteering(Standing(0.0f, r.mStyle), ChassisHuman::SteeringSource{true, r.mMask}, left, right,
                             1.0f / 60.0f);
        ASSERT_NE(mChassis->GetSteeringModel(), nullptr);
        EXPECT_EQ(mChassis->GetSteeringModel()->GetSteeringType(), r.mModel) << r.mStyle;
        EXPECT_EQ(mChassis->GetSteeringType(), r.mSteeringType) << r.mStyle;
        EXPECT_NEAR(mChassis->GetWheelSteer(0), toe, 1e-7f) << r.mStyle; // straight ahead: the toe alone
        EXPECT_NEAR(mChassis->GetWheelSteer(1), -toe, 1e-7f) << r.mStyle;
    }
}

TEST_F(PlayerChassis, HearsItsBodysHitsUntilItIsGone) {
    // No AI behaviour is built here: without a human AI no player steers.
    EXPECT_FALSE(mChassis->GetSteeringSource().mPlayerSteering);
    Sim::Collision::Info hit;
    hit.SetType(Sim::Collision::Info::kWorld);
    hit.mImpulse = 25.0f;
    hit.mObjA = mCar->GetInstanceHandle();
    Sim::Collision::Respond(hit);
    EXPECT_EQ(mChassis->GetSteeringModel()->GetPostCollisionTimer(), 0.5f);
    hit.SetType(Sim::Collision::Info::kGround);
    hit.mImpulse = 40.0f;
    Sim::Collision::Respond(hit);
    EXPECT_EQ(mChassis->GetSteeringModel()->GetPostCollisionTimer(), 0.5f);
    // A tick steers: straight ahead the front wheels show their toe.
    Frame(Sim::kTickStep);
    EXPECT_NEAR(mChassis->GetWheelSteer(0), 0.1f / 360.0f, 1e-7f);
    // Gone with its car: a later hit on the handle reaches no listener.
    mCar->Kill();
    Frame(Sim::kTickStep);
    mCar = nullptr;
    hit.SetType(Sim::Collision::Info::kWorld);
    Sim::Collision::Respond(hit);
}

TEST_F(PlayerChassis, BrakeInputsLetTheDrivenWheelsSpinAgainstHeldBrakes) {
    struct Row {
        float mGas, mBrake, mMph, mSplit; // split: the front's share of the drive
        float mStability0;                // the aid's brake on the front left
        float mFront, mRear;
    };
    const Row rows[] = {
        {0.9f, 0.6f, 5.0f, 0.0f, 0.0f, 0.6f, 0.25f}, // rear drive: the rear wheels may spin
        {0.9f, 0.6f, -5.0f, 1.0f, 0.0f, 0.25f, 0.6f}, // front drive, rolling back
        {0.9f, 0.6f, 12.0f, 0.0f, 0.0f, 0.6f, 0.6f},  // too fast for a launch
        {0.7f, 0.6f, 5.0f, 0.0f, 0.0f, 0.6f, 0.6f},   // not enough gas
        {0.0f, 0.3f, 30.0f, 0.0f, 0.8f, 0.8f, 0.3f},  // the aid's brake replaces the driver's
    };
    for (const Row& r : rows) {
        Chassis::State s = Standing(0.0f, 0);
        s.gas = r.mGas;
        s.brake = r.mBrake;
        s.torqueSplit = r.mSplit;
        const float stability[4] = {r.mStability0, 0.0f, 0.0f, 0.0f};
        float brake[4], handBrake[4];
        mChassis->BrakeInputs(s, r.mMph, stability, brake, handBrake);
        EXPECT_FLOAT_EQ(brake[0], r.mFront) << r.mMph;
        EXPECT_FLOAT_EQ(brake[1], r.mStability0 > 0.0f ? r.mBrake : r.mFront) << r.mMph;
        EXPECT_FLOAT_EQ(brake[2], r.mRear) << r.mMph;
        EXPECT_FLOAT_EQ(brake[3], r.mRear) << r.mMph;
    }
    // The hand brake holds the rear only, harder in a slide at low speed.
    Chassis::State s = Standing(0.0f, 0);
    s.handBrake = 0.5f;
    const float none[4] = {};
    float brake[4], handBrake[4];
    mChassis->BrakeInputs(s, 40.0f, none, brake, handBrake);
    EXPECT_EQ(handBrake[0], 0.0f);
    EXPECT_EQ(handBrake[2], 0.5f);
    s.slipAngle = 0.4f / 6.2831855f; // radians past the turn-around angle
    mChassis->BrakeInputs(s, 40.0f, none, brake, handBrake);
    EXPECT_EQ(handBrake[1], 0.0f);
    EXPECT_EQ(handBrake[3], 1.0f);
    mChassis->BrakeInputs(s, 90.0f, none, brake, handBrake);
    EXPECT_EQ(handBrake[3], 0.5f);
}

// The tyre turns the torque that drives it into a slip ratio and pushes the
// road with what its patch gives at that slip: a sound curve asks for more
// slip for more torque, and for about the slip at which the patch carries
// the torque. The sample car's rear tyre, rolling straight at 25 m/s under
// its share of the car's weight, is driven at fractions of its ideal torque.
TEST_F(PlayerChassis, TheSampleCarsRearTyrePushesWithAboutTheTorqueThatDrivesIt) {
    using Physics::Core::Tire;
    using Physics::Core::TirePatch;
    const float shape = mChassis->GetTransmissionState().mSlipCurveShape;
    float last = 0.0f;
    for (float x = 0.05f; x <= 3.0f; x += 0.05f) {
        const float slip = TirePatch::GetSlipRatioFromTorqueRatio(x, shape, 0.15f, 1.0f);
        EXPECT_GT(slip, last) << "torque ratio " << x;
        last = slip;
    }

    Tire::State s;
    Tire::InitState(s);
    s.mGroundNormal = {0.0f, 1.0f, 0.0f};
    s.mHeading = {0.0f, 0.0f, 1.0f};
    s.mLateral = {1.0f, 0.0f, 0.0f};
    s.mVelocity = {0.0f, 0.0f, 25.0f};
    s.mSpeed = 25.0f;
    s.mRadius = mChassis->GetWheelRadius(2);
    s.mAngularVelocity = 25.0f / s.mRadius;
    s.mLoad = 3000.0f;
    s.mGrip = 1.0f;
    s.mSurfaceGrip = 1.0f;
    s.mSlipCurveShape = shape;
    s.mThrottleSpinCap = 10.0f; // no cap: the curve alone sets the slip
    s.mDT = 1.0f / 60.0f;
    s.mMass = 1300.0f;
    s.mGas = 1.0f;
    s.mClutchEngaged = true;
    s.mGear = 4;
    Tire::Result r;
    Tire::Compute(s, mChassis->GetPatchState(2), r, nullptr);
    const float ideal = r.mMaxTorque;
    ASSERT_GT(ideal, 0.0f);
    for (float x : {0.1f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        s.mDriveTorque = x * ideal;
        Tire::Compute(s, mChassis->GetPatchState(2), r, nullptr);
        const float pushed = r.mLongForce * s.mRadius / s.mDriveTorque;
        // Within half again either way: with a shape of 1.0 the tyre pushed
        // with 2 to 5.6 times the torque up to half of the ideal, with 0.2
        // with a fifth of it at a tenth.
        EXPECT_GT(pushed, 1.0f / 1.5f) << "torque ratio " << x;
        EXPECT_LT(pushed, 1.5f) << "torque ratio " << x;
    }

    // Sliding 4 degrees, half its ideal torque leaves the tyre most of the
    // side force it has rolling free (a curve that asks for near-peak slip at
    // half torque leaves it 60 %: the rear of a car under power lets go).
    s.mVelocity = {25.0f * std::tan(4.0f * 0.0174533f), 0.0f, 25.0f};
    s.mDriveTorque = 0.0f;
    s.mGas = 0.0f;
    Tire::Compute(s, mChassis->GetPatchState(2), r, nullptr);
    const float free = std::fabs(r.mLatForce);
    s.mGas = 1.0f;
    s.mDriveTorque = 0.5f * r.mMaxTorque;
    Tire::Compute(s, mChassis->GetPatchState(2), r, nullptr);
    EXPECT_GT(std::fabs(r.mLatForce), 0.75f * free);
}

TEST_F(PlayerChassis, OneCarsSlideNeitherArmsNorBlocksAnothersStraightening) {
    // A second car of the same record: each chassis keeps its own state.
    const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(kltools::kSampleCarName), 0);
    const UMath::Vector3 direction{0.0f, 0.0f, 1.0f}, position{10.0f, 20.0f, 0.0f};
    const VehicleParams params(0, attributes, direction, position, nullptr, nullptr, nullptr, 0);
    PVehicle* other = static_cast<PVehicle*>(PVehicle::Construct(params.mHeader));
    ASSERT_NE(other, nullptr);
    ChassisHuman* second = dynamic_cast<ChassisHuman*>(other->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION));
    ASSERT_NE(second, nullptr);
    // The sample car arms past 20 degrees and steers back within 8, for 0.5 s.
    Chassis::State sliding = Standing(0.0f, 0), straight = Standing(0.0f, 0);
    sliding.slipAngle = 25.0f / 360.0f;
    straight.slipAngle = 4.0f / 360.0f;
    UMath::Vector3 torque{0.0f, 0.0f, 0.0f};
    mChassis->StraightenSlide(sliding, Sim::kTickStep, torque);
    EXPECT_TRUE(mChassis->IsStraighteningArmed());
    EXPECT_FALSE(second->IsStraighteningArmed()) << "the first car's slide armed the second";
    // The second car, running straight, does not take the first car's armed state and start.
    second->StraightenSlide(straight, Sim::kTickStep, torque);
    EXPECT_EQ(second->GetStraighteningTimer(), 0.0f);
    EXPECT_EQ(torque.y, 0.0f);
    // The first, back within the trigger angle, steers back, whatever the second did.
    mChassis->StraightenSlide(straight, Sim::kTickStep, torque);
    EXPECT_FLOAT_EQ(mChassis->GetStraighteningTimer(), 0.5f);
    EXPECT_NE(torque.y, 0.0f);
    EXPECT_EQ(second->GetStraighteningTimer(), 0.0f);
    other->Kill();
    Frame(Sim::kTickStep);
}

// The car on level ground below its wheels, with the test's pedals: the
// springs carry it, the brakes hold it, the engine drives it.
class ChassisOnTheGround : public PlayerChassis {
protected:
    void SetUp() override {
        PlayerChassis::SetUp();
        if (HasFatalFailure()) return;
        Sim::gPhysicsCalls = mInstalledCalls.mPhysics; // the bodies move
        Pedals::sGas = Pedals::sBrake = Pedals::sSteer = 0.0f;
        mCar->SetBehaviorOverride(BEHAVIOR_MECHANIC_AI, UCrc32("ChassisTestPedals"));
        mCar->CommitBehaviorOverrides();
        mGround.mY = 19.25f; // 5 cm below the wheels' points
        WCollisionSource::Install(&mGround);
        mChassis->Reset();
        ASSERT_EQ(mChassis->GetNumWheelsOnGround(), 4u);
    }
    void TearDown() override {
        WCollisionSource::Install(nullptr);
        PlayerChassis::TearDown();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Frame(Sim::kTickStep);
    }
    const IRigidBody& Body() const { return *mCar->GetRigidBody(); }
    FlatGround mGround;
};

TEST_F(ChassisOnTheGround, BrakedOnLevelGroundItHoldsStill) {
    Pedals::sBrake = 1.0f;
    Ticks(120); // down onto the springs
    EXPECT_EQ(mChassis->GetNumWheelsOnGround(), 4u);
    const UMath::Vector3 at = Body().GetPosition();
    EXPECT_GT(at.y, mGround.mY) << "the springs do not carry the body";
    bool held = true, horizontal = false;
    for (int i = 0; i < 600; ++i) {
        Ticks(1);
        held = held && mChassis->IsHolding();
        for (unsigned w = 0; w < 4; ++w) {
            const UMath::Vector3& f = mChassis->GetWheel(w).GetForce();
            horizontal = horizontal || f.x != 0.0f || f.z != 0.0f;
        }
    }
    EXPECT_TRUE(held);
    EXPECT_FALSE(horizontal) << "the tyres push while the car is held";
    const UMath::Vector3 end = Body().GetPosition();
    EXPECT_LT(std::hypot(end.x - at.x, end.z - at.z), 0.001f);
    EXPECT_EQ(mChassis->GetNumWheelsOnGround(), 4u);
    // The dynamic steering range is off: the full lock stays 45 degrees.
    EXPECT_EQ(mChassis->GetSteeringModel()->GetSteeringRange(), 45.0f);
}

TEST_F(ChassisOnTheGround, FullGasDrivesItForwardOnItsFourWheels) {
    Ticks(60);
    const UMath::Vector3 at = Body().GetPosition();
    Pedals::sGas = 1.0f;
    unsigned fewest = 4;
    for (int i = 0; i < 180; ++i) {
        Ticks(1);
        fewest = std::min(fewest, mChassis->GetNumWheelsOnGround());
    }
    const UMath::Vector3 end = Body().GetPosition();
    EXPECT_GT(Body().GetRired(), 5.0f);
    EXPECT_GT(end.z - at.z, 5.0f) << "not along its heading (+z)";
    EXPECT_LT(std::fabs(end.x - at.x), 0.5f);
    EXPECT_EQ(fewest, 4u);
    EXPECT_FALSE(mChassis->IsReversing());
    // Off the gas and on the brakes it stops.
    Pedals::sGas = 0.0f;
    Pedals::sBrake = 1.0f;
    Ticks(300);
    EXPECT_LT(Body().GetRired(), 0.1f);
}

TEST_F(ChassisOnTheGround, ASidewaysSlideNeverTripsADriftCar) {
    ISimable* simable = static_cast<ISimable*>(mCar);
    mCar->SetDriverStyle(2);
    mChassis = dynamic_cast<ChassisHuman*>(mCar->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION)); // reloaded
    ASSERT_NE(mChassis, nullptr);
    mChassis->Reset();
    const ICollisionBody* collision = UCOM::QueryInterface<ICollisionBody>(simable);
    ASSERT_NE(collision, nullptr);
    Ticks(60);
    // Sliding to its right at 8 m/s, barely moving forwards, not turning: far
    // past 50 degrees.
    auto slide = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            mCar->GetRigidBody()->SetLinearVelocity(UMath::Vector3{8.0f, 0.0f, 1.2f});
            mCar->GetRigidBody()->SetAngularVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
            Ticks(1);
        }
    };
    float longest = 0.0f;
    for (int i = 0; i < 150; ++i) {
        slide(1);
        longest = std::max(longest, mChassis->GetTripTimer());
        ASSERT_EQ(collision->GetCenterOfGravity().x, 0.0f) << "a drift car tripped at tick " << i;
    }
    EXPECT_GT(longest, 0.05f) << "the slide was never timed";
}

// The surface under the wheels reaches the tyres: its grip and rolling
// resistance slow the car, its bumps move the wheels' compression and its
// rollover chance is the one the trip draws against; with surface types off
// every surface drives as the null surface does. (Each run starts from the
// last one's engine and tyres, so runs agree closely rather than bit for bit.)
TEST_F(ChassisOnTheGround, TheSurfaceUnderTheWheelsReachesTheTyres) {
    struct Run {
        float rired, chance;
        float compression[4];
    };
    auto drive = [&](const char* surface) {
        mGround.mSurface = surface != nullptr ? Attrib::StringToKey(surface) : 0u;
        const UMath::Vector3 direction{0.0f, 0.0f, 1.0f};
        const UMath::Vector3 at{0.3f, 20.0f, 0.7f}; // off the noise's grid points
        mCar->SetVehicleOnGround(at, direction, true);
        Pedals::sGas = 0.0f;
        Pedals::sBrake = 1.0f;
        Ticks(90);
        Run r{};
        for (unsigned w = 0; w < 4; ++w) r.compression[w] = mChassis->GetWheel(w).GetCompression();
        r.chance = mChassis->GetRolloverChance();
        Pedals::sBrake = 0.0f;
        Pedals::sGas = 1.0f;
        Ticks(120);
        r.rired = Body().GetRired();
        return r;
    };
    const Run asphalt = drive(kltools::kSampleSurfaceNames[0]);
    const Run kerb = drive(kltools::kSampleSurfaceNames[1]);
    const Run grass = drive(kltools::kSampleSurfaceNames[2]);
    const Run none = drive(nullptr);
    EXPECT_EQ(asphalt.chance, 0.0f);
    EXPECT_FLOAT_EQ(kerb.chance, 5.0f);
    EXPECT_FLOAT_EQ(grass.chance, 20.0f);
    EXPECT_LT(grass.rired, asphalt.rired - 0.5f) << "the grass neither slips nor drags";
    bool bumped = false;
    for (unsigned w = 0; w < 4; ++w) bumped = bumped || std::fabs(kerb.compression[w] - asphalt.compression[w]) > 1e-4f;
    EXPECT_TRUE(bumped) << "the kerb's bumps do not reach the suspension";
    // Full grip and smooth: asphalt drives close to a surface without tyre values.
    EXPECT_NEAR(asphalt.rired, none.rired, 0.01f);

    Tweak_SimulateSurfaceTypes = false;
    const Run plainGrass = drive(kltools::kSampleSurfaceNames[2]);
    Tweak_SimulateSurfaceTypes = true;
    EXPECT_EQ(plainGrass.chance, 0.0f);
    EXPECT_NEAR(plainGrass.rired, none.rired, 0.01f);
    EXPECT_GT(plainGrass.rired, grass.rired + 0.5f);
}

// With the centre of gravity lifted (here by the dyno switch) the body
// pitches at most 10 degrees off the ground under it, nose up or down; a
// car whose centre of gravity stays put keeps its pitch.
TEST_F(ChassisOnTheGround, ALiftedCarPitchesAtMostTenDegreesOffTheGround) {
    struct Case {
        bool lifted;
        float pitch; // degrees, nose up positive
        float most;  // degrees the car may pitch after one tick
    } const cases[] = {{true, 25.0f, 10.01f}, {true, -25.0f, 10.01f}, {true, 6.0f, 6.5f}, {false, 25.0f, 30.0f}};
    for (const Case& c : cases) {
        mChassis->Reset();
        Ticks(30);
        const float a = c.pitch * 0.017453293f;
        UMath::Matrix4 m{};
        m.v0 = {1.0f, 0.0f, 0.0f, 0.0f};
        m.v1 = {0.0f, std::cos(a), -std::sin(a), 0.0f};
        m.v2 = {0.0f, std::sin(a), std::cos(a), 0.0f};
        m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
        mCar->GetRigidBody()->SetOrientation(m);
        mCar->GetRigidBody()->SetAngularVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
        Tweak_RunDyno = c.lifted;
        Ticks(1);
        Tweak_RunDyno = false;
        UMath::Vector3 f;
        mCar->GetRigidBody()->GetForwardVector(f);
        const float after = std::asin(std::clamp(f.y, -1.0f, 1.0f)) * 57.29578f;
        EXPECT_LE(std::fabs(after), c.most) << c.pitch << (c.lifted ? " lifted" : "");
        EXPECT_GT(after * c.pitch, 0.0f) << "the nose changed side at " << c.pitch;
        if (!c.lifted) { EXPECT_GT(std::fabs(after), 20.0f) << "a car not lifted was levelled"; }
    }
}

// A rear-drive car staging for a drag race is held in the pose it stood in
// as staging began, its tail swung about its front axle by the burnout's yaw;
// once staging ends the pose lets it go.
TEST_F(ChassisOnTheGround, DragStagingHoldsThePoseTurningItAboutTheFrontAxle) {
    Pedals::sBrake = 1.0f;
    Ticks(120);
    auto frontAxle = [&] {
        const UMath::Vector3 a = mChassis->GetWheelCenterPos(0), b = mChassis->GetWheelCenterPos(1);
        return UMath::Vector3{0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z)};
    };
    UMath::Vector3 forward0, up0;
    mCar->SetDragStaging(true);
    Ticks(1);
    Body().GetForwardVector(forward0);
    Body().GetUpVector(up0);
    const UMath::Vector3 pivot = frontAxle();
    // Revs far above the launch window swing the tail towards 5 degrees.
    Pedals::sGas = 1.0f;
    float most = 0.0f, pivotMoved = 0.0f, spin = 0.0f;
    for (int i = 0; i < 240; ++i) {
        Ticks(1);
        UMath::Vector3 f, u;
        Body().GetForwardVector(f);
        Body().GetUpVector(u);
        const float yaw = std::atan2(f.x * forward0.z - f.z * forward0.x, f.x * forward0.x + f.z * forward0.z) * 57.29578f;
        most = std::max(most, std::fabs(yaw));
        // The pose is placed before the body moves on through the tick: allow
        // one tick of its velocity, never more.
        const UMath::Vector3 p = frontAxle();
        const UMath::Vector3& v = Body().GetLinearVelocity();
        pivotMoved = std::max(pivotMoved, std::hypot(p.x - pivot.x, p.z - pivot.z) - std::hypot(v.x, v.z) * Sim::kTickStep);
        EXPECT_NEAR(u.x * up0.x + u.y * up0.y + u.z * up0.z, 1.0f, 1e-4f) << "the pose tilted at tick " << i;
        const UMath::Vector3& w = Body().GetAngularVelocity();
        spin = std::max(spin, std::fabs(w.x) + std::fabs(w.y) + std::fabs(w.z));
    }
    EXPECT_GT(most, 0.5f) << "the burnout never turned the pose";
    EXPECT_LE(most, 5.01f);
    EXPECT_LT(pivotMoved, 0.01f) << "the pose turns about another point than the front axle";
    EXPECT_EQ(spin, 0.0f);
    // Released, the car drives away on the gas.
    mCar->SetDragStaging(false);
    Pedals::sBrake = 0.0f;
    const UMath::Vector3 at = Body().GetPosition();
    Ticks(120);
    const UMath::Vector3 end = Body().GetPosition();
    EXPECT_GT(std::hypot(end.x - at.x, end.z - at.z), 2.0f) << "the released car is still held";
}

// Set on the ground as the car is placed on a road (its box's half height
// and the front's ride height less the springs' guessed give over the road),
// the car stays where it was put: its box's floor rides over the road, its
// tyres touch it, and its centre of gravity lies its height (20 inches less
// the springs' give) above the contact patches.
TEST_F(ChassisOnTheGround, SetOnTheGroundItRestsOnItsWheelsWithItsWeightAboveThem) {
    const ICollisionBody* collision = UCOM::QueryInterface<ICollisionBody>(static_cast<ISimable*>(mCar));
    ASSERT_NE(collision, nullptr);
    const float weight = Body().GetMass() * collision->GetGravity();
    const float placed = mGround.mY + Body().GetDimension().y + mChassis->GetRideHeight(0) -
                         mChassis->GuessCompression(0, weight);
    mCar->GetRigidBody()->SetPosition(UMath::Vector3{0.0f, placed, 0.0f});
    mChassis->Reset();
    Pedals::sBrake = 1.0f;
    Ticks(120);
    const UMath::Vector3 at = Body().GetPosition();
    EXPECT_NEAR(at.y, placed, 0.02f) << "the placement does not match where the springs hold the body";
    EXPECT_GT(at.y - Body().GetDimension().y, mGround.mY) << "the body's box sinks into the road";
    ASSERT_EQ(mChassis->GetNumWheelsOnGround(), 4u);
    const float cog = at.y + collision->GetCenterOfGravity().y; // level: the offset's y is the world's
    for (unsigned w = 0; w < 4; ++w) {
        const float contact = mChassis->GetWheel(w).GetPosition().y - (mChassis->GetRideHeight(w) - mChassis->GetCompression(w));
        EXPECT_NEAR(contact, mGround.mY, 0.01f) << "wheel " << w << " is not on the road";
        EXPECT_GT(cog, contact + 0.4f) << "the centre of gravity is not above wheel " << w;
    }
    EXPECT_NEAR(cog - mGround.mY, 20.0f * kInch - mChassis->GetCompression(0), 0.02f);
}

// The sample car braking hard on level ground, from 40 and 25 m/s and while
// turning gently, with the anti-lock an AI racer drives with (level 3) and
// without it. With the anti-lock, or with a pedal short of full (0.8 is the
// AI's firmest), no wheel locks, and under the anti-lock the rear, carrying
// the engine's braking too, slips no more than the front; without it a full
// pedal locks all four, as the brake's fivefold torque means to, and the car
// still keeps its heading.
TEST_F(ChassisOnTheGround, BrakingHardNeitherAxleLocksUnderAntiLockAndTheCarKeepsItsHeading) {
    struct Case {
        float rired, pedal, steer;
        int antiLock;
        bool locks;       // all four wheels lock
        float leastDecel; // m/s^2, over the stop
        float widest;     // degrees between heading and path
    } const cases[] = {
        {40.0f, 0.8f, 0.0f, 3, false, 8.0f, 5.0f},  {40.0f, 1.0f, 0.0f, 3, false, 8.0f, 5.0f},
        {25.0f, 0.8f, 0.0f, 3, false, 8.0f, 5.0f},  {25.0f, 0.8f, 0.05f, 3, false, 8.0f, 5.0f},
        {40.0f, 0.8f, 0.0f, 0, false, 8.0f, 5.0f},  {25.0f, 0.8f, 0.05f, 0, false, 8.0f, 5.0f},
        {40.0f, 1.0f, 0.0f, 0, true, 5.0f, 1.0f},
        // Locked in a turn, the car slides on along its path while the turn
        // it had swings it slowly round (the tyres sliding almost straight
        // ahead barely damp it): no spin.
        {25.0f, 1.0f, 0.05f, 0, true, 5.0f, 30.0f},
    };
    IEngine* engine = UCOM::QueryInterface<IEngine>(static_cast<ISimable*>(mCar));
    ASSERT_NE(engine, nullptr);
    for (const Case& c : cases) {
        const std::string what = std::to_string(int(c.rired)) + " m/s, pedal " + std::to_string(c.pedal) +
                                 ", steering " + std::to_string(c.steer) + ", anti-lock " + std::to_string(c.antiLock);
        mChassis->Reset();
        Pedals::sGas = Pedals::sSteer = 0.0f;
        Pedals::sBrake = 1.0f;
        Ticks(120); // down onto the springs
        mCar->SetDriverAidLevel(1, c.antiLock, true);
        Pedals::sBrake = 0.0f;
        Pedals::sSteer = c.steer;
        mCar->SetRired(c.rired);
        engine->MatchRired(c.rired);
        Ticks(20); // rolling, the springs settled to the speed
        const float from = Body().GetRired();
        Pedals::sBrake = c.pedal;
        float front = 0.0f, rear = 0.0f, slide = 0.0f; // deepest slip of each axle; widest slip angle, radians
        int ticks = 0;
        while (ticks < 400 && Body().GetRired() > 3.0f) {
            Ticks(1);
            ++ticks;
            front = std::min({front, mChassis->GetWheelSlipRatio(0), mChassis->GetWheelSlipRatio(1)});
            rear = std::min({rear, mChassis->GetWheelSlipRatio(2), mChassis->GetWheelSlipRatio(3)});
            UMath::Vector3 f;
            Body().GetForwardVector(f);
            const UMath::Vector3& v = Body().GetLinearVelocity();
            const float along = f.x * v.x + f.z * v.z, across = f.x * v.z - f.z * v.x;
            slide = std::max(slide, std::fabs(std::atan2(across, along)));
        }
        ASSERT_LT(ticks, 400) << what << ": the car does not stop";
        EXPECT_GT((from - Body().GetRired()) / (float(ticks) * Sim::kTickStep), c.leastDecel) << what;
        EXPECT_LT(slide, c.widest * 0.0174533f) << what << ": the car turns away from its path";
        if (c.locks) {
            EXPECT_LT(front, -0.9f) << what;
            EXPECT_LT(rear, -0.9f) << what;
            continue;
        }
        // Past the tyre's peak near 12 % slip a wheel starts to lock.
        EXPECT_GT(front, -0.15f) << what;
        EXPECT_GT(rear, -0.15f) << what;
        if (c.antiLock != 0) { EXPECT_GE(rear, front - 0.01f) << what << ": the rear slips past the front"; }
    }
}


// 0-100 km/h from the sample car's attributes: the full-throttle torque of its
// curve at the engine speed the rear wheels turn (while the clutch slips from
// rest, the speed of peak torque), through the gear's ratio, the final drive
// and the gear's efficiency, at the rear tyres' radius; less its drag
// coefficient times the speed squared, the push capped at the static grip of
// the rear axle's load (its share of the weight and what the acceleration
// moves onto it over the wheelbase from the centre of gravity's height); an
// upshift at the red line drives nothing for the upshift clutch curve's time.
// The rear axle's differential hands its two wheels, slipping alike,
// (1 - c) + c x sqrt 2 of the axle's torque for a lock c (each wheel's share
// is its part of the slips' Euclidean length): that is how the car is built
// to split it, and it counts here. The tyres' slip curve then pushes with up
// to about a third more than a wheel is handed at part of the tyre's ideal
// torque, which the tolerance takes in.
TEST_F(ChassisOnTheGround, FromRestItReachesHundredInTheTimeItsAttributesGive) {
    const Attrib::Gen::vehicle car(mChassis->GetPVehicleAttributes().vehicle(0).GetCollectionKey(), 0);
    const auto& l = car.GetLayout();
    const float radius = 0.5f * Physics::Info::WheelDiameter(car, false);
    const float lock = mChassis->GetTransmissionState().mDiffCoefficient[1];
    const float handed = (1.0f - lock) + lock * std::sqrt(2.0f);
    const float grip = mChassis->GetStaticGripForRired(0.0f);
    const float rearWeight = (1.0f - 0.01f * l.FrontWeightBias) * l.MASS * 9.81f;
    const float transfer = l.MASS * 0.0254f * car.COG_HEIGHT() / l.WHEELBASE; // N of rear load per m/s^2
    float peakRpm = 0.0f;
    Physics::Info::MaxTorque(car, peakRpm);
    const float shiftTime = l.UPSHIFT_CLUTCH_CURVE.mMaxX;
    const unsigned gears = car.Num_GEAR_RATIO() - 2;
    ASSERT_GT(gears, 1u);
    ASSERT_GT(shiftTime, 0.0f);
    constexpr float kHundred = 100.0f / 3.6f;
    float expected = 0.0f;
    {
        constexpr float dT = 0.001f;
        float v = 0.0f, a = 0.0f, shifting = 0.0f;
        unsigned gear = 0;
        while (v < kHundred && expected < 30.0f) {
            const float ratio = car.GEAR_RATIO(gear + 2) * l.FINAL_DRIVE;
            const float rpm = v / radius * ratio * 60.0f / 6.2831855f;
            if (rpm >= l.RED_LINE && gear + 1 < gears) {
                ++gear;
                shifting = shiftTime;
                continue;
            }
            float push = 0.0f;
            if (shifting > 0.0f) {
                shifting -= dT;
            } else {
                const float torque = 1.3558f * Physics::Info::Torque(l.TORQUE_CURVE, std::max(rpm, peakRpm));
                push = std::min(handed * torque * ratio * car.GEAR_EFFICIENCY(gear + 2) / radius,
                                grip * (rearWeight + transfer * a));
            }
            a = (push - l.DRAG_COEFFICIENT * v * v) / l.MASS;
            v += a * dT;
            expected += dT;
        }
    }
    ASSERT_LT(expected, 30.0f);

    Ticks(60);
    Pedals::sGas = 1.0f;
    int ticks = 0;
    while (Body().GetRired() < kHundred && ticks < 60 * 30) Ticks(1), ++ticks;
    const float measured = float(ticks) * Sim::kTickStep;
    EXPECT_NEAR(measured, expected, 0.1f * expected) << "the attributes give " << expected << " s";
}

// The drive a steady pull hands the rear tyres and what they push the road
// with, each as the car is built to: the rear differential hands the two
// wheels (1 - c) + c x sqrt 2 of the engine's drive torque (each its part of
// the slips' Euclidean length), and a tyre pushes with what its patch gives
// at the slip its torque ratio asks for, from as much as it is handed at the
// tyre's ideal torque to about a third more at two thirds of it.
TEST_F(ChassisOnTheGround, ASteadyPullHandsTheRearTyresWhatTheDifferentialSplitsAndTheyPushWithWhatTheirSlipGives) {
    ITransmission* transmission = nullptr;
    ASSERT_TRUE(static_cast<ISimable*>(mCar)->QueryInterface(&transmission));
    const float lock = mChassis->GetTransmissionState().mDiffCoefficient[1];
    Ticks(60);
    Pedals::sGas = 1.0f;
    int steady = 0;
    for (int i = 0; i < 60 * 25 && steady < 60; ++i) {
        const GearID gear = transmission->GetGear();
        const float engine = transmission->GetDriveTorque(); // what the chassis takes up this tick
        Ticks(1);
        // A tick in the same gear, the clutch in, well past the last shift.
        if (gear != transmission->GetGear() || transmission->IsGearChanging() || transmission->GetClutchState() != 0 ||
            gear < G_SECOND) {
            steady = -30;
            continue;
        }
        if (++steady <= 0) continue;
        float handed = 0.0f;
        for (unsigned w = 2; w < 4; ++w) {
            const float drive = mChassis->GetTireState(w).mDriveTorque;
            const float pushed = mChassis->GetWheelTorque(w);
            const float ratio = mChassis->GetWheelTorqueRatio(w);
            handed += drive;
            EXPECT_GE(pushed, 0.95f * drive) << "wheel " << w << " at torque ratio " << ratio;
            EXPECT_LE(pushed, 1.35f * drive) << "wheel " << w << " at torque ratio " << ratio;
        }
        EXPECT_NEAR(handed, ((1.0f - lock) + lock * std::sqrt(2.0f)) * engine, 0.01f * handed);
    }
    EXPECT_EQ(steady, 60) << "no steady second of pulling in one gear";
}

// What a tick shows of the car: its body, engine and wheels.
struct Sample {
    UMath::Vector3 at, v, w, forward;
    float rpm;
    int gear;
    float spin[4], compression[4];
};

// A car put back on the ground mid-drive (full gas through a gear change,
// hard braking, reversing) stands as at its first placement: in first gear
// at idle with the clutch in and no change under way, still, its wheels
// still, and its first tick from there moves it as the first placement's did,
// to the bit. Later ticks may part, as the car is built to: a reset carries
// over what each tyre's contact patch hands on from tick to tick, and the
// clutch's last change (a car that last shifted up lets its clutch out at
// rest in first gear, where one fresh from the factory keeps it in).
TEST_F(ChassisOnTheGround, AResetMidDrivePutsTheCarBackAsItsFirstPlacementDid) {
    ITransmission* transmission = nullptr;
    ASSERT_TRUE(static_cast<ISimable*>(mCar)->QueryInterface(&transmission));
    IEngine* engine = UCOM::QueryInterface<IEngine>(static_cast<ISimable*>(mCar));
    ASSERT_NE(engine, nullptr);
    const ICollisionBody* collision = UCOM::QueryInterface<ICollisionBody>(static_cast<ISimable*>(mCar));
    ASSERT_NE(collision, nullptr);
    const float idle = engine->GetMinRPM();
    // The fixture's ground has no faces to set the wheels on: the car is put
    // where asked, which is where it rests.
    const UMath::Vector3 at{0.3f, 20.0f, 0.7f}, direction{0.0f, 0.0f, 1.0f};
    auto tick = [&] {
        Pedals::sGas = Pedals::sBrake = Pedals::sSteer = 0.0f;
        Ticks(1);
        Sample s{Body().GetPosition(), Body().GetLinearVelocity(), Body().GetAngularVelocity(), {},
                 engine->GetRPM(), int(transmission->GetGear()), {}, {}};
        Body().GetForwardVector(s.forward);
        for (unsigned i = 0; i < 4; ++i) {
            s.spin[i] = mChassis->GetWheelAngularVelocity(int(i));
            s.compression[i] = mChassis->GetCompression(i);
        }
        return s;
    };
    mCar->SetVehicleOnGround(at, direction, true);
    const Sample placed = tick();

    struct Case {
        const char* name;
        bool reverse;
        int gasTicks;     // of full gas before the reset, at most
        bool untilChange; // reset the first tick a gear change is under way, above first
        int brakeTicks;   // of full brake after the gas
    } const cases[] = {
        {"full gas, mid gear change", false, 60 * 20, true, 0},
        {"braking hard from speed", false, 60 * 6, false, 20},
        {"reversing", true, 60 * 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mCar->SetVehicleOnGround(at, direction, true);
        if (c.reverse) transmission->Shift(G_REVERSE);
        bool changing = false;
        for (int i = 0; i < c.gasTicks && !changing; ++i) {
            Pedals::sGas = 1.0f;
            Ticks(1);
            changing = c.untilChange && transmission->IsGearChanging() && transmission->GetGear() > G_FIRST;
        }
        if (c.untilChange) { ASSERT_TRUE(changing) << "no gear change to reset in"; }
        Pedals::sGas = 0.0f;
        Pedals::sBrake = 1.0f;
        Ticks(c.brakeTicks);
        ASSERT_GT(std::fabs(Body().GetRired()), 3.0f) << "not moving when reset";
        mCar->SetVehicleOnGround(at, direction, true);
        EXPECT_EQ(transmission->GetGear(), G_FIRST);
        EXPECT_FALSE(transmission->IsGearChanging());
        EXPECT_EQ(transmission->GetClutchState(), 0);
        EXPECT_EQ(engine->GetRPM(), idle);
        EXPECT_EQ(mCar->GetRired(), 0.0f);
        const UMath::Vector3& force = collision->GetForce();
        const UMath::Vector3& torque = collision->GetTorque();
        EXPECT_EQ(std::fabs(force.x) + std::fabs(force.y) + std::fabs(force.z), 0.0f);
        EXPECT_EQ(std::fabs(torque.x) + std::fabs(torque.y) + std::fabs(torque.z), 0.0f);
        for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(mChassis->GetWheelAngularVelocity(int(i)), 0.0f) << "wheel " << i;
        const Sample first = tick();
        EXPECT_EQ(std::memcmp(&first, &placed, sizeof(Sample)), 0)
            << "rpm " << first.rpm << " against " << placed.rpm << ", rear spin " << first.spin[2] << " against "
            << placed.spin[2] << ", pitch rate " << first.w.x << " against " << placed.w.x;
    }
}

} // namespace

} // namespace ChassisHumanTests
