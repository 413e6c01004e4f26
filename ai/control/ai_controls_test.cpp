// The AI controls on a stand-in car with the sample disc's attributes: the
// controllers' step lists, the simple steering and throttle, the PID
// steering's standstill, empty ring and look-ahead, and the PID throttle's
// brake cap, drag-race wait, shift chances and mends, and the drag
// throttle's nose-up shifting and wheelie nitrous.
#include "ai/control/ai_controls.h"

#include "ai/ai_test_car.h"
#include "ai/ai_vehicle.h"
#include "ai/control/ai_control_format.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/engine.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace N = AIControlNames;
constexpr float kDt = 1.0f / 60.0f;

// A body that stands where the test puts it.
class Body : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    float GetRired() const override { return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z); }
    float GetRiredXZ() const override { return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.z * mVelocity.z); }
    void GetForwardVector(UMath::Vector3& out) const override { out = mForward; }
    void GetRightVector(UMath::Vector3& out) const override { out = {mForward.z, 0.0f, -mForward.x}; }
    void GetUpVector(UMath::Vector3& out) const override { out = {0.0f, 1.0f, 0.0f}; }
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward{0.0f, 0.0f, 1.0f};
};

class Car : public AITest::Car {
public:
    Car(int style, const Attrib::Instance& attributes) : AITest::Car(3, style, attributes), mBody(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    const IRigidBody* GetRigidBody() const override { return &mBody; }
    float GetRired() const override { return mBody.mForward.x * mBody.mVelocity.x + mBody.mForward.z * mBody.mVelocity.z; }
    bool IsStaging() const override { return false; }
    void SetDriverAidLevel(int type, int level, bool) override {
        if (type == 0) mTractionLevel = level;
    }
    Body mBody;
    int mTractionLevel = -1;
};

// Wheels on the ground, a 45 degree lock.
class Chassis : public Behavior, public SimTest::ChassisStub {
public:
    explicit Chassis(const BehaviorParams& p) : Behavior(p, 0), ChassisStub(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new Chassis(p); }
    void Reset() override {}
    float GetCompression(unsigned) const override { return sCompression; }
    float GetMaxSteering() const override { return 0.125f; }
    float GetWheelRadius(unsigned) const override { return 0.3f; }
    static inline float sCompression = 0.1f;
};

// A six-speed box and its engine: shift points at 6000 rpm up, 3000 down, red line 7000.
class Drivetrain : public Behavior, public ITransmission, public IEngine {
public:
    explicit Drivetrain(const BehaviorParams& p)
        : Behavior(p, 0), ITransmission(p.mOwner->GetCOMObject()), IEngine(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new Drivetrain(p); }
    void Reset() override {}
    GearID GetGear() const override { return sGear; }
    GearID GetTopGear() const override { return G_SIXTH; }
    bool Shift(GearID g) override {
        sShifts.push_back(g);
        sGear = g;
        return true;
    }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    float GetShiftPoint(GearID from, GearID to) const override { return to > from ? sUpPoint : 3000.0f; }
    float GetRPM() const override { return sRpm; }
    float GetRedline() const override { return sRedline; }
    float GetMinRPM() const override { return 1000.0f; }
    float GetMaxRPM() const override { return 7500.0f; }
    float GetNOSBoost() const override { return 1.0f; }
    float GetThrottle() const override { return 0.0f; }
    bool HasNOS() const override { return sHasNOS; }
    bool IsNOSEngaged() const override { return sNOSEngaged; }
    static inline GearID sGear = G_FIRST;
    static inline bool sHasNOS = false;
    static inline bool sNOSEngaged = false;
    static inline float sRpm = 2000.0f;
    static inline float sUpPoint = 6000.0f;
    static inline float sRedline = 7000.0f;
    static inline std::vector<GearID> sShifts;
};

const BehaviorFactory::Prototype sChassis(UCrc32("CtlTestChassis"), &Chassis::Construct);
const BehaviorFactory::Prototype sDrivetrain(UCrc32("CtlTestDrivetrain"), &Drivetrain::Construct);

driveline::road_gate GateAt(float x, float z) {
    driveline::road_gate g{};
    g.pos = {x, z};
    g.dir = {1.0f, 0.0f};
    g.left = g.road_left = -5.0f;
    g.right = g.road_right = 5.0f;
    return g;
}

class AIControls : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        if (Sim::Exists()) Sim::Shutdown();
        Sim::Init(UCrc32(SimTest::kTopActivityName), false);
        Drivetrain::sGear = G_FIRST;
        Drivetrain::sRpm = 2000.0f;
        Drivetrain::sUpPoint = 6000.0f;
        Drivetrain::sRedline = 7000.0f;
        Drivetrain::sShifts.clear();
        Drivetrain::sHasNOS = Drivetrain::sNOSEngaged = false;
        Chassis::sCompression = 0.1f;
    }
    void TearDown() override {
        for (Car* c : mCars) c->Kill();
        if (GRaceStatus::fObj != nullptr) GRaceStatus::Shutdown();
        Sim::Shutdown();
        mPack.reset();
        Fixture::TearDown();
    }
    AIVehicle* NewDriver(int style, bool drivetrain = true) {
        const Attrib::Gen::pvehicle sample(stringhash32(kltools::kSampleCarName), 0);
        Car* car = new Car(style, sample);
        mCars.push_back(car);
        car->LoadBehavior(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32("CtlTestChassis"), Sim::Param());
        if (drivetrain) car->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, UCrc32("CtlTestDrivetrain"), Sim::Param());
        auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
        ai->ResetInternals(); // the interfaces loaded before it, and the controller of the style
        return ai;
    }
    Car* CarOf(const AIVehicle* ai) { return static_cast<Car*>(static_cast<AITest::Car*>(ai->GetOwner())); }
    void Drive(AIVehicle* ai, unsigned flags, int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            ai->DoDriving(flags);
            ai->GetController()->Update(kDt);
        }
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<Car*> mCars;
};

std::vector<std::string> StepNames(const AIVehicleController* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->GetNumControls(); ++i) out.push_back(c->GetControl(i)->GetName());
    return out;
}

TEST_F(AIControls, EachControllerBuildsItsStepsAndTheSameNameOnlyResets) {
    AIVehicle* ai = NewDriver(4);
    const struct {
        const char* mName;
        std::vector<std::string> mSteps;
    } cases[] = {
        {N::kControllerNone, {}},
        {N::kControllerSimple, {N::kControlSteering, N::kControlThrottle}},
        {N::kControllerPid, {N::kControlSteeringPid, N::kControlThrottlePid}},
        {N::kControllerDrift, {}}, // its one step has no factory entry
    };
    for (const auto& k : cases) {
        ai->SetController(k.mName);
        ASSERT_NE(ai->GetController(), nullptr) << k.mName;
        EXPECT_STREQ(ai->GetController()->GetName(), k.mName);
        EXPECT_EQ(StepNames(ai->GetController()), k.mSteps) << k.mName;
    }
    // The driver styles choose: 0..3 the PID, 4 the simple, others the empty one.
    for (auto [style, name] : {std::pair{0, N::kControllerPid}, {3, N::kControllerPid},
                               {4, N::kControllerSimple}, {5, N::kControllerNone}, {-1, N::kControllerNone}}) {
        ai->SetDriverStyle(style);
        EXPECT_STREQ(ai->GetController()->GetName(), name) << style;
    }
    // The current name again: the same controller and steps, its state reset.
    ai->SetDriverStyle(0);
    AIVehicleController* pid = ai->GetController();
    AIVehicleControl* throttle = pid->GetControl(1);
    Drive(ai, kAIDriveGasBrake, 3);
    ai->SetController(N::kControllerPid);
    EXPECT_EQ(ai->GetController(), pid);
    EXPECT_EQ(pid->GetControl(1), throttle);
    EXPECT_EQ(static_cast<AIVehicleControlThrottlePid*>(throttle)->GetShiftTimer(), -1.0f);
    // A name no factory knows adds nothing.
    EXPECT_FALSE(pid->AddControl(N::kControlDrift));
    EXPECT_EQ(pid->GetNumControls(), 2);
}

TEST_F(AIControls, TheDriftAndEmptyControllersLeaveTheInputCleared) {
    AIVehicle* ai = NewDriver(4);
    for (const char* name : {N::kControllerDrift, N::kControllerNone}) {
        ai->SetController(name);
        ai->ClearInput();
        ai->SetDriveRired(20.0f);
        ai->SetDriveTarget({10.0f, 0.0f, 10.0f});
        Drive(ai, kAIDriveSteering | kAIDriveGasBrake | kAIDriveReverse, 10);
        EXPECT_EQ(ai->GetControlSteering(), 0.0f);
        EXPECT_EQ(ai->GetControlGas(), 0.0f);
        EXPECT_EQ(ai->GetControlBrake(), 0.0f);
        EXPECT_TRUE(Drivetrain::sShifts.empty());
    }
}

TEST_F(AIControls, SimpleStepsSteerTowardTheTargetAndTurnAroundOnFullLock) {
    AIVehicle* ai = NewDriver(4);
    Car* car = CarOf(ai);
    const unsigned both = kAIDriveSteering | kAIDriveGasBrake;
    // At rest with no speed wanted: no steering, whatever the target.
    ai->SetDriveRired(0.0f);
    ai->SetDriveTarget({20.0f, 0.0f, 5.0f});
    Drive(ai, both);
    EXPECT_EQ(ai->GetControlSteering(), 0.0f);
    EXPECT_EQ(ai->GetControlBrake(), 1.0f); // nothing wanted: brake

    // A target ahead and to the right: a partial right turn, gas.
    ai->SetDriveRired(10.0f);
    ai->SetDriveTarget({5.0f, 0.0f, 20.0f});
    Drive(ai, both);
    EXPECT_GT(ai->GetControlSteering(), 0.0f);
    EXPECT_LT(ai->GetControlSteering(), 1.0f);
    EXPECT_FALSE(ai->GetTurnAround());
    EXPECT_EQ(ai->GetControlGas(), 1.0f);

    // Behind, past about 101 degrees (dot below -0.2): full lock toward its side,
    // turn-around, and full gas with the hand brake.
    const struct {
        UMath::Vector3 mTarget;
        float mSteer;
        bool mTurn;
    } cases[] = {
        {{10.0f, 0.0f, -3.0f}, 1.0f, true},   // dot -0.29, right
        {{-10.0f, 0.0f, -3.0f}, -1.0f, true}, // left
        {{10.0f, 0.0f, -1.0f}, 1.0f, false},  // dot -0.1: not yet (the wheel is at its lock all the same)
    };
    for (const auto& k : cases) {
        ai->SetDriveTarget(k.mTarget);
        Drive(ai, both);
        EXPECT_EQ(ai->GetTurnAround(), k.mTurn) << k.mTarget.x << " " << k.mTarget.z;
        if (k.mTurn) {
            EXPECT_EQ(ai->GetControlSteering(), k.mSteer);
            EXPECT_EQ(ai->GetControlGas(), 1.0f);
            EXPECT_EQ(ai->GetControlHandBrake(), 1.0f);
        } else {
            EXPECT_EQ(ai->GetControlHandBrake(), 0.0f);
        }
    }
    (void)car;
}

TEST_F(AIControls, PidSteeringRestsAtAStandstillAndAimsAlongTheHeadingWithoutGates) {
    AIVehicle* ai = NewDriver(0);
    Car* car = CarOf(ai);
    auto* steering = static_cast<AIVehicleControlSteeringPid*>(ai->GetController()->GetControl(0));
    EXPECT_FLOAT_EQ(steering->GetFadeFactor(), 0.5f); // rating 80: (80 - 20) / 120
    ai->SetDriveTarget({30.0f, 0.0f, 0.0f});
    // Creeping at 0.02 m/s, sideways: nothing.
    car->mBody.mVelocity = {0.02f, 0.0f, 0.0f};
    Drive(ai, kAIDriveSteering, 5);
    EXPECT_EQ(ai->GetControlSteering(), 0.0f);

    // Moving along the heading with an empty ring: straight on, whatever the target.
    car->mBody.mVelocity = {0.0f, 0.0f, 15.0f};
    Drive(ai, kAIDriveSteering, 5);
    EXPECT_EQ(ai->GetControlSteering(), 0.0f);

    // Sliding: it steers into the velocity, and the error history is reset
    // every tick (one integral sample however long it runs).
    car->mBody.mVelocity = {3.0f, 0.0f, 15.0f};
    Drive(ai, kAIDriveSteering, 20);
    EXPECT_NE(ai->GetControlSteering(), 0.0f);
    EXPECT_EQ(steering->GetError().GetIntegral().GetCount(), 1);
    EXPECT_EQ(car->mTractionLevel, -1); // no grip or speed race: the traction aid is left alone
}

TEST_F(AIControls, PidSteeringFollowsTheGatesLinePoints) {
    AIVehicle* ai = NewDriver(0);
    Car* car = CarOf(ai);
    car->mBody.mVelocity = {0.0f, 0.0f, 15.0f};
    driveline::gate_vector<78>& gates = ai->GetGates();
    for (int i = 0; i < 10; ++i) gates.push_back(GateAt(2.0f + 0.5f * float(i), 3.0f + 3.0f * float(i)));
    Drive(ai, kAIDriveSteering, 3);
    EXPECT_GT(ai->GetControlSteering(), 0.0f); // the line bends away to the right
    EXPECT_LE(ai->GetControlSteering(), 1.0f);
    // A wheel in the air on each side of the front: straight.
    Chassis::sCompression = 0.0f;
    Drive(ai, kAIDriveSteering);
    EXPECT_EQ(ai->GetControlSteering(), 0.0f);
}

TEST(AIGetTangentAhead, PastTheLastGateAndOnAStraightLine) {
    driveline::gate_vector<78> gates;
    UMath::Vector3 tangent{9.0f, 9.0f, 9.0f}, point{9.0f, 9.0f, 9.0f};
    float curvature = 7.0f;
    // Fewer than two gates: +z, the rest untouched.
    gates.push_back(GateAt(0.0f, 10.0f));
    GetTangentAhead(gates, {0.0f, 2.0f, 0.0f}, 5.0f, tangent, point, curvature);
    EXPECT_EQ(tangent.z, 1.0f);
    EXPECT_EQ(point.x, 9.0f);
    EXPECT_EQ(curvature, 7.0f);

    gates.push_back(GateAt(0.0f, 20.0f));
    gates.push_back(GateAt(0.0f, 30.0f));
    // Collinear: exactly the distance along the line, at the position's height.
    GetTangentAhead(gates, {0.0f, 2.0f, 0.0f}, 5.0f, tangent, point, curvature);
    EXPECT_FLOAT_EQ(point.x, 0.0f);
    EXPECT_FLOAT_EQ(point.z, 5.0f);
    EXPECT_EQ(point.y, 2.0f);
    EXPECT_FLOAT_EQ(tangent.z, 1.0f);
    EXPECT_EQ(tangent.y, 0.0f);
    // A later segment: the point along it.
    GetTangentAhead(gates, {0.0f, 0.0f, 0.0f}, 15.0f, tangent, point, curvature);
    EXPECT_FLOAT_EQ(point.z, 15.0f);
    // Past the last gate: its line point and the last segment's direction.
    gates[2] = GateAt(10.0f, 30.0f);
    GetTangentAhead(gates, {0.0f, 0.0f, 0.0f}, 500.0f, tangent, point, curvature);
    EXPECT_FLOAT_EQ(point.x, 10.0f);
    EXPECT_FLOAT_EQ(point.z, 30.0f);
    EXPECT_NEAR(tangent.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(tangent.z, std::sqrt(0.5f), 1e-5f);

    // A bend in the first stretch, 7.1 m from gate 0 on a road 10 m wide: a point on the circle through car and gates, its curvature.
    driveline::gate_vector<78> bend;
    bend.push_back(GateAt(5.0f, 5.0f)); // the quarter circle of radius 5 about (5, 0)
    bend.push_back(GateAt(10.0f, 0.0f));
    GetTangentAhead(bend, {0.0f, 0.0f, 0.0f}, 5.0f * 0.5f * 1.57079633f, tangent, point, curvature);
    EXPECT_NEAR(curvature, 0.2f, 1e-5f);
    EXPECT_NEAR(point.x, 5.0f - 5.0f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(point.z, 5.0f * std::sqrt(0.5f), 1e-3f);
    EXPECT_GT(tangent.x, 0.0f); // heading on round the bend
    EXPECT_GT(tangent.z, 0.0f);
}

// A car farther from gate 0's line point than the road is wide, beside it (at
// a side road's end): the look-ahead runs straight toward gate 0, not round the
// circle through gates 0 and 1, which would first run back along the line and
// swing out by half the way to gate 0. Within the road's width it bends onto the
// line along that circle.
TEST(AIGetTangentAhead, BesideTheRoadTheWayToGateZeroIsStraight) {
    driveline::gate_vector<78> line;
    line.push_back(GateAt(10.0f, 0.0f)); // the line runs along +z at x = 10 on a road 10 m wide
    line.push_back(GateAt(10.0f, 3.0f));
    line.push_back(GateAt(10.0f, 6.0f));
    struct Case {
        float x;     // the car's place, level with gate 0
        float ahead; // look-ahead distance, m
        bool straight;
    } const cases[] = {{-14.0f, 3.0f, true}, {-14.0f, 20.0f, true}, {-0.5f, 3.0f, true},
                       {0.5f, 3.0f, false},  {4.0f, 3.0f, false}};
    for (const Case& c : cases) {
        UMath::Vector3 tangent{9.0f, 9.0f, 9.0f}, point{9.0f, 9.0f, 9.0f};
        float curvature = 7.0f;
        GetTangentAhead(line, {c.x, 1.0f, 0.0f}, c.ahead, tangent, point, curvature);
        if (c.straight) {
            EXPECT_FLOAT_EQ(point.x, c.x + c.ahead) << c.x << " " << c.ahead;
            EXPECT_FLOAT_EQ(point.z, 0.0f) << c.x << " " << c.ahead;
            EXPECT_FLOAT_EQ(tangent.x, 1.0f) << c.x << " " << c.ahead;
            EXPECT_EQ(curvature, 7.0f) << c.x << " " << c.ahead;
        } else {
            // The circle through the car, (10, 0) and (10, 3).
            const float r = std::hypot(0.5f * (10.0f - c.x), 1.5f);
            EXPECT_NEAR(curvature, 1.0f / r, 1e-5f) << c.x;
            EXPECT_NEAR(std::hypot(point.x - 0.5f * (10.0f + c.x), point.z - 1.5f), r, 1e-3f) << c.x;
        }
    }
}

// Beside its road with gate 0 a cookie ahead of it: a car farther from the
// road than the road is wide (at a side road's end) runs straight to its
// line's start (itself held into gate 0's limits), not on the slant to gate 0
// that would cut through the side road's wall, then on to gate 0; a car nearer
// the road's edge than that takes the straight way to gate 0.
TEST(AIGetTangentAhead, FarFromTheRoadTheWayRunsToTheLinesStartThenOn) {
    driveline::gate_vector<78> line;
    line.push_back(GateAt(10.0f, 3.0f)); // gate 0 lies 3 m ahead of the car along the road
    line.push_back(GateAt(10.0f, 6.0f));
    line.push_back(GateAt(10.0f, 9.0f));
    const float lead = 19.0f;                   // from x = -14 to the left edge at x = 5
    const float slant = std::hypot(5.0f, 3.0f); // the line's start (5, 0) to gate 0 (10, 3)
    const float near = std::hypot(13.0f, 3.0f); // from x = -3 straight to gate 0
    const struct {
        float carX;
        float ahead;
        float x, z;   // the point ahead
        float tx, tz; // and the way's direction there
    } cases[] = {
        {-14.0f, 3.0f, -11.0f, 0.0f, 1.0f, 0.0f},
        {-14.0f, lead + 2.0f, 5.0f + 2.0f * 5.0f / slant, 2.0f * 3.0f / slant, 5.0f / slant, 3.0f / slant},
        {-3.0f, 3.0f, -3.0f + 3.0f * 13.0f / near, 3.0f * 3.0f / near, 13.0f / near, 3.0f / near},
    };
    for (const auto& c : cases) {
        UMath::Vector3 tangent{9.0f, 9.0f, 9.0f}, point{9.0f, 9.0f, 9.0f};
        float curvature = 7.0f;
        GetTangentAhead(line, {c.carX, 1.0f, 0.0f}, c.ahead, tangent, point, curvature);
        EXPECT_NEAR(point.x, c.x, 1e-4f) << c.carX << " " << c.ahead;
        EXPECT_NEAR(point.z, c.z, 1e-4f) << c.carX << " " << c.ahead;
        EXPECT_FLOAT_EQ(point.y, 1.0f);
        EXPECT_NEAR(tangent.x, c.tx, 1e-5f) << c.carX << " " << c.ahead;
        EXPECT_NEAR(tangent.z, c.tz, 1e-5f) << c.carX << " " << c.ahead;
        EXPECT_EQ(curvature, 7.0f) << "no circle: " << c.carX << " " << c.ahead;
    }
}

TEST_F(AIControls, PidThrottleBrakesAtMostFourFifths) {
    AIVehicle* ai = NewDriver(0);
    Car* car = CarOf(ai);
    ai->SetCanStart(true);
    for (float wanted : {0.0f, 5.0f, 20.0f}) {
        car->mBody.mVelocity = {0.0f, 0.0f, 40.0f};
        ai->SetDriveRired(wanted);
        Drive(ai, kAIDriveGasBrake, 30);
        EXPECT_LE(ai->GetControlBrake(), 0.8f) << wanted;
        EXPECT_GT(ai->GetControlBrake(), 0.0f) << wanted;
        EXPECT_EQ(ai->GetControlGas(), 0.0f) << wanted;
    }
    // Slow and wanting speed: gas, no brake.
    car->mBody.mVelocity = {0.0f, 0.0f, 2.0f};
    ai->SetDriveRired(20.0f);
    Drive(ai, kAIDriveGasBrake, 5);
    EXPECT_GT(ai->GetControlGas(), 0.0f);
    EXPECT_EQ(ai->GetControlBrake(), 0.0f);
}

TEST_F(AIControls, InADragRaceTheWaitingRacerOnlyFeathersOnTheHandBrake) {
    GRaceStatus::Init();
    GRaceFigures figures;
    figures.mType = 16;
    GRaceStatus::fObj->SetRaceFigures(figures);
    AIVehicle* ai = NewDriver(1);
    GRacerInfo* racer = GRaceStatus::fObj->AddSimablePlayer(ai->GetSimable());
    ASSERT_NE(racer, nullptr);
    ai->SetDriveRired(30.0f);
    for (int state : {3, 5, 6}) {
        racer->SetState(state);
        float most = 0.0f;
        for (int i = 0; i < 120; ++i) {
            Drivetrain::sRpm = 1000.0f + 50.0f * float(i % 100); // revving up and down
            Drive(ai, kAIDriveGasBrake);
            EXPECT_EQ(ai->GetControlHandBrake(), 1.0f) << state;
            most = std::max(most, ai->GetControlGas());
        }
        if (state == 6) {
            EXPECT_GT(most, 0.0f); // the feathering
            EXPECT_LE(most, 0.9f); // never beyond its pattern's 0.4 + 0.5
        } else {
            EXPECT_EQ(most, 0.0f) << state;
        }
    }
    racer->SetState(1); // released: the speed control drives
    Drive(ai, kAIDriveGasBrake, 3);
    EXPECT_EQ(ai->GetControlHandBrake(), 0.0f);
}

TEST_F(AIControls, WithTheNoseUpTheWheelieRunHoldsFirstGearTo83PercentOfTheRedLine) {
    // Shift point 5000 rpm, red line 7000 (83 % of it is 5810); a few ticks
    // after the go on the drag throttle: the box still in first or not, and
    // whether the driver holds half throttle to bring a drag run's nose down.
    const struct {
        const char* mName;
        int mType;
        float mCompression, mRpm;
        bool mShifts, mHalfThrottle;
    } cases[] = {
        {"wheelie run, nose up, past the shift point", 19, 0.0f, 5500.0f, false, false},
        {"wheelie run, nose up, past 83 % of the red line", 19, 0.0f, 5900.0f, true, false},
        {"wheelie run, wheels down", 19, 0.1f, 5500.0f, true, false},
        {"drag run, nose up: the shift point", 16, 0.0f, 5500.0f, true, true},
        {"drag run, nose up below the shift point", 16, 0.0f, 4000.0f, false, true},
    };
    GRaceStatus::Init();
    for (const auto& c : cases) {
        GRaceFigures figures;
        figures.mType = c.mType;
        GRaceStatus::fObj->SetRaceFigures(figures);
        Drivetrain::sGear = G_FIRST;
        Drivetrain::sUpPoint = 5000.0f;
        Drivetrain::sRpm = c.mRpm;
        Drivetrain::sShifts.clear();
        Chassis::sCompression = c.mCompression;
        AIVehicle* ai = NewDriver(1);
        ai->SetUseDragThrottle(true);
        ai->SetReadyToStart(true);
        ai->SetDriveRired(30.0f);
        Drive(ai, kAIDriveGasBrake, 12);
        EXPECT_EQ(Drivetrain::sShifts, c.mShifts ? std::vector<GearID>{G_SECOND} : std::vector<GearID>{}) << c.mName;
        EXPECT_EQ(ai->GetControlGas() == 0.5f, c.mHalfThrottle) << c.mName << ": gas " << ai->GetControlGas();
        mCars.back()->Kill();
        mCars.pop_back();
    }
}

TEST_F(AIControls, AFallingWheelieTakesTheNitrousInThirdGearOnly) {
    // (gear, nitrous fitted, already engaged) -> nitrous asked for, answer.
    const struct {
        GearID mGear;
        bool mFitted, mEngaged, mAsks, mAnswer;
    } cases[] = {
        {G_THIRD, true, false, true, true},
        {G_THIRD, true, true, false, true},   // already burning: it answers that
        {G_THIRD, false, false, false, false}, // nothing fitted
        {G_SECOND, true, false, false, false},
        {G_FOURTH, true, true, false, true},
    };
    AIVehicle* ai = NewDriver(1);
    auto* throttle = static_cast<AIVehicleControlThrottlePid*>(ai->GetController()->GetControl(1));
    ai->GetController()->Update(0.0f); // the step sees the car's interfaces
    for (const auto& c : cases) {
        Drivetrain::sGear = c.mGear;
        Drivetrain::sHasNOS = c.mFitted;
        Drivetrain::sNOSEngaged = c.mEngaged;
        ai->SetControlNOS(false);
        EXPECT_EQ(throttle->DoWheelieNOS(), c.mAnswer) << int(c.mGear) << c.mFitted << c.mEngaged;
        EXPECT_EQ(ai->GetControlNOS(), c.mAsks) << int(c.mGear) << c.mFitted << c.mEngaged;
    }
}

TEST_F(AIControls, TheUpshiftChanceGrowsWithTheWaitAndTheRevs) {
    using T = AIVehicleControlThrottlePid;
    const struct {
        float mRpm, mPoint, mRedline;
        int mWaiting, mChance;
    } up[] = {
        {5701.0f, 6000.0f, 7000.0f, 1, 2},  // just past shift point - 300
        {5701.0f, 6000.0f, 7000.0f, 4, 5},  // three ticks more
        {5801.0f, 6000.0f, 7000.0f, 1, 12}, // 100 rpm more
        {5901.0f, 6000.0f, 7000.0f, 1, 22},
        {6100.0f, 6000.0f, 7000.0f, 1, 32}, // past the shift point: n = 3 - 0
        {6400.0f, 6000.0f, 7000.0f, 1, 22}, // n = 3 - 1
        {6100.0f, 6000.0f, 6000.0f, 1, 2},  // no span to the red line: no urgency (mended)
    };
    for (const auto& k : up) EXPECT_EQ(T::UpshiftChance(k.mRpm, k.mPoint, k.mRedline, k.mWaiting), k.mChance) << k.mRpm;
    EXPECT_EQ(T::DownshiftChance(3299.0f, 3000.0f, 1000.0f, 1), 2);
    EXPECT_EQ(T::DownshiftChance(3100.0f, 3000.0f, 1000.0f, 1), 12);
    EXPECT_EQ(T::DownshiftChance(2000.0f, 3000.0f, 1000.0f, 1), 12); // n = 2 - 1
    EXPECT_EQ(T::DownshiftChance(2000.0f, 3000.0f, 3000.0f, 1), 2);  // no span: mended

    // On the car: the engine rising past 5700 rpm, waiting ticks counted
    // until a roll shifts; the roll's chance is the one added to the sum.
    AIVehicle* ai = NewDriver(0);
    ai->SetAutomaticShift(false);
    ai->SetCanStart(true);
    ai->SetDriveRired(30.0f);
    auto* throttle = static_cast<T*>(ai->GetController()->GetControl(1));
    Drivetrain::sRpm = 5600.0f;
    Drive(ai, kAIDriveGasBrake);
    int ticks = 0;
    while (throttle->GetShiftCount() == 0 && ticks < 200) {
        Drivetrain::sRpm = 5701.0f + 0.01f * float(++ticks);
        Drive(ai, kAIDriveGasBrake);
    }
    ASSERT_EQ(throttle->GetShiftCount(), 1);
    EXPECT_EQ(Drivetrain::sGear, G_SECOND);
    EXPECT_EQ(throttle->GetChanceSum(), double(1 + ticks)); // n = 0, ticks waited
    EXPECT_EQ(throttle->GetWaitingTicks(), 0);
    EXPECT_FLOAT_EQ(throttle->GetShiftTimer(), 1.0f - kDt);
}

TEST_F(AIControls, TheSameSeedGivesTheSameShifts) {
    std::vector<std::vector<GearID>> runs;
    for (int run = 0; run < 2; ++run) {
        bDefaultSeed = 0x2468ACEu;
        Drivetrain::sShifts.clear();
        Drivetrain::sGear = G_FIRST;
        AIVehicle* ai = NewDriver(0);
        ai->SetAutomaticShift(false);
        ai->SetCanStart(true);
        ai->SetDriveRired(30.0f);
        for (int i = 0; i < 300; ++i) {
            Drivetrain::sRpm = 5000.0f + 10.0f * float(i % 150);
            Drive(ai, kAIDriveGasBrake);
        }
        runs.push_back(Drivetrain::sShifts);
        mCars.back()->Kill();
        mCars.pop_back();
    }
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(AIControls, ACarWithoutMassHasNoBrakingAllowance) {
    const Attrib::Gen::vehicle sample(stringhash32(kltools::kSampleCarName), 0);
    ASSERT_GT(sample.GetLayout().MASS, 0.0f);
    // No pvehicle record: the default vehicle collection, whose MASS the test makes sure is 0.
    Car* car = new Car(0, Attrib::Instance());
    mCars.push_back(car);
    car->LoadBehavior(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32("CtlTestChassis"), Sim::Param());
    car->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, UCrc32("CtlTestDrivetrain"), Sim::Param());
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    ai->ResetInternals();
    ASSERT_EQ(Attrib::Gen::ResolveVehicle(car->GetAttributes()).GetLayout().MASS, 0.0f);
    ai->SetCanStart(true);
    car->mBody.mVelocity = {0.0f, 0.0f, 30.0f};
    ai->SetDriveRired(25.0f);
    Drive(ai, kAIDriveGasBrake, 30);
    EXPECT_TRUE(std::isfinite(ai->GetControlBrake()));
    EXPECT_TRUE(std::isfinite(ai->GetControlGas()));
    EXPECT_TRUE(std::isfinite(static_cast<AIVehicleControlThrottlePid*>(ai->GetController()->GetControl(1))
                                  ->GetSpeedController()
                                  .GetOutput()));
}

TEST_F(AIControls, ATickAllocatesNothing) {
    AIVehicle* ai = NewDriver(0);
    Car* car = CarOf(ai);
    car->mBody.mVelocity = {1.0f, 0.0f, 15.0f};
    ai->SetAutomaticShift(false);
    ai->SetCanStart(true);
    ai->SetDriveRired(10.0f); // slower than the car: the braking allowance is worked out too
    for (int i = 0; i < 10; ++i) ai->GetGates().push_back(GateAt(0.5f * float(i), 3.0f * float(i + 1)));
    const unsigned all = kAIDriveSteering | kAIDriveGasBrake;
    Drive(ai, all, 5);
    const AllocationCounters before = TakeAllocationCounters();
    Drive(ai, all, 60);
    EXPECT_TRUE(TakeAllocationCounters() == before);
    AIVehicle* simple = NewDriver(4);
    Drive(simple, all, 5);
    const AllocationCounters again = TakeAllocationCounters();
    Drive(simple, all, 60);
    EXPECT_TRUE(TakeAllocationCounters() == again);
}

} // namespace
