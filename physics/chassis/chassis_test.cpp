// The chassis base on a four-wheel car of stand-ins: the state snapshot,
// sleep, slip limits, Ackermann steering, the spring estimate, the anti-lock
// level, the centre of gravity, aerodynamics and wind, and the car's side of
// drafting through the drafting pass.
#include "physics/chassis/chassis.h"
#include "physics/chassis/chassis_human.h"
#include "sim/sim/sim_collision.h"

#include "physics/drafting.h"
#include "physics/performance/vehicle_info.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"
#include "sim/iface/spikeable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/body_test_stubs.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ChassisTests {

namespace {

using UMath::Vector3;
using UMath::Vector4;
constexpr float kPi = 3.14159265f;
// GetWheelRoadNormal returns a reference, so the zero vector needs storage that outlives the call.
const Vector4 kZero4{0.0f, 0.0f, 0.0f, 0.0f};

// A body that does not integrate anything: it hands out what the test wrote into its fields and
// sums the forces it is given. Its velocity therefore stays put between calls, however much force
// the chassis applies.
struct Body : SimTest::RigidBodyStub {
    using RigidBodyStub::RigidBodyStub;
    const Vector3& GetPosition() const override { return mPosition; }
    const Vector3& GetLinearVelocity() const override { return mVelocity; }
    const Vector3& GetAngularVelocity() const override { return mAngular; }
    // The speed is the length of the whole velocity, so it is positive when the car rolls
    // backwards; direction has to be read from the velocity itself.
    float GetRired() const override { return std::sqrt(UMath::fpu::LengthSquare(mVelocity)); }
    float GetMass() const override { return 1300.0f; }
    void GetForwardVector(Vector3& out) const override { out = Vector3{0.0f, 0.0f, 1.0f}; }
    // The matrix carries no translation, so a position found in a Chassis::State must have been
    // put there from GetPosition.
    void GetMatrix4(UMath::Matrix4& out) const override { out = UMath::Matrix4::kIdentity; }
    const Vector3& GetDimension() const override { return mDimension; }
    void ConvertWorldToLocal(Vector3&, bool) const override {} // unturned body
    // Sums the force and ignores the point of attack, so torque cannot be tested with this body.
    // The call count is kept apart from the sum because it shows how many terms were applied even
    // when they cancel or are zero.
    void ResolveForce(const Vector3& f, const Vector3&) override {
        mForce.x += f.x, mForce.y += f.y, mForce.z += f.z;
        ++mForces;
    }
    Vector3 mPosition{0.0f, 0.0f, 0.0f}, mVelocity{0.0f, 0.0f, 0.0f}, mAngular{0.0f, 0.0f, 0.0f};
    Vector3 mDimension{0.9f, 0.65f, 2.2f}, mForce{0.0f, 0.0f, 0.0f};
    int mForces = 0;
};

// Keeps the centre of gravity that Chassis::SetCOG hands over, which is how the tests read its
// result. Gravity is negative, in line with loads counted as negative when they press down.
struct Collision : SimTest::CollisionBodyStub {
    using CollisionBodyStub::CollisionBodyStub;
    void SetCenterOfGravity(const Vector3& c) override { mCog = c; }
    const Vector3& GetCenterOfGravity() const override { return mCog; }
    bool HasHadCollision() const override { return mHit; }
    float GetGravity() const override { return -9.81f; }
    Vector3 mCog{0.0f, 0.0f, 0.0f};
    bool mHit = false;
};

// One object that offers three interfaces on the same owner. The torques and the boost are
// constants that turn up unchanged in the state snapshot; gear, throttle and the blown flag are
// fields so that a test can change them between two calls.
struct Powertrain : IEngine, ITransmission, IEngineDamage {
    explicit Powertrain(UCOM::Object* o) : IEngine(o), ITransmission(o), IEngineDamage(o) {}
    float GetNOSBoost() const override { return 1.2f; }
    float GetThrottle() const override { return mThrottle; }
    GearID GetGear() const override { return mGear; }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return 400.0f; }
    float GetEngineBrakingTorque() const override { return 20.0f; }
    float GetTorqueSplit() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.25f; }
    bool IsBlown() const override { return mBlown; }
    GearID mGear = G_FIRST;
    float mThrottle = 0.0f;
    bool mBlown = false;
};

struct Tyres : ISpikeable {
    using ISpikeable::ISpikeable;
    // Wheel 3 is blown (2), wheel 1 is merely punctured (1) and the other two are whole, so one
    // snapshot can show that the lower damage level is not counted.
    int GetTireDamage(unsigned wheel) const override { return wheel == 3 ? 2 : wheel == 1 ? 1 : 0; }
};

// The owner on which the parts meet: body, collision, powertrain, tyres and later the chassis are
// all built with a pointer to this object, and the chassis finds them by interface. A chassis made
// on a car must be destroyed before the car.
class Car : public UCOM::Object, public ISimable, public IVehicle, public IInput {
public:
    explicit Car(bool powertrain = true)
        : UCOM::Object(12), ISimable(this), IVehicle(this), IInput(this), mBody(this), mCollision(this),
          mAttributes(stringhash32(kltools::kSampleCarName), 0) {
        // The comma joins both assignments under the one if, so a car made without a powertrain
        // lacks the tyre damage interface as well.
        if (powertrain) mPowertrain = std::make_unique<Powertrain>(this), mTyres = std::make_unique<Tyres>(this);
    }
    // ISimable.
    const Vector3& GetPosition() const override { return mBody.mPosition; }
    IRigidBody* GetRigidBody() override { return &mBody; }
    void GetLinearVelocity(Vector3& v) const override { v = mBody.mVelocity; }
    void GetAngularVelocity(Vector3& v) const override { v = mBody.mAngular; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    // The chassis gets its vehicle record by way of these attributes, so a test that wants another
    // record has to replace mAttributes before it builds the chassis.
    const Attrib::Instance* GetAttributes() const override { return &mAttributes; }
    // IVehicle.
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return mStaging; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return 0; }
    void SetDriverClass(int) override {}
    int GetDriverStyle() const override { return mStyle; }
    void Deactivate() override {}
    // IInput.
    void ClearInput() override {}
    float GetControlBrake() const override { return mBrake; }
    float GetControlGas() const override { return mGas; }
    float GetControlSteering() const override { return mSteer; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return mHandBrake; }

    // Members are destroyed before the UCOM::Object base, so the parts built on this car go while
    // the object they refer to still stands.
    Body mBody;
    Collision mCollision;
    std::unique_ptr<Powertrain> mPowertrain;
    std::unique_ptr<Tyres> mTyres;
    Attrib::Gen::pvehicle mAttributes;
    bool mStaging = false;
    int mStyle = 0;
    float mGas = 0.0f, mBrake = 0.0f, mHandBrake = 0.0f, mSteer = 0.0f;
};

// A chassis whose own answers are stand-ins: four wheels, all down unless told.
class FourWheelChassis : public Chassis {
public:
    // The behaviour parameters name the car as owner, and that link is what lets the base reach
    // the body, the inputs and the powertrain.
    explicit FourWheelChassis(Car& car) : Chassis(BehaviorParams{&car, 0x511ABD7Bu, 0, {0, nullptr}}) {}
    void Reset() override {}
    unsigned GetNumWheels() const override { return 4; }
    // The count comes from mOnGround and is independent of IsWheelOnGround, which stays false
    // here. A test of code that asks wheel by wheel would need that override changed too.
    unsigned GetNumWheelsOnGround() const override { return mOnGround; }
    float GetWheelSkid(unsigned) const override { return 0.0f; }
    float GetWheelSteer(unsigned) const override { return 0.0f; }
    float GetWheelSlipRatio(unsigned) const override { return 0.0f; }
    float GetToleratedSlip(unsigned) const override { return 0.1f; }
    const SimSurface& GetWheelRoadSurface(unsigned) const override { return mSurface; }
    float GetWheelTraction(unsigned /*wheel*/) const override { return 0.0f; }
    float GetDragBoost() const override { return 0.0f; }
    const UMath::Vector3& GetWheelPos(unsigned /*wheel*/) const override { return UMath::Vector3::kZero; }
    const UMath::Vector3& GetWheelLocalPos(unsigned /*wheel*/) const override { return UMath::Vector3::kZero; }
    UMath::Vector3 GetWheelCenterPos(unsigned /*wheel*/) const override { return UMath::Vector3{0.0f, 0.0f, 0.0f}; }
    float GetWheelLoad(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelRoadHeight(unsigned /*wheel*/) const override { return 0.0f; }
    bool IsWheelOnGround(unsigned /*wheel*/) const override { return false; }
    float GetCompression(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelSlip(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelSlipAngle(unsigned /*wheel*/) const override { return 0.0f; }
    const UMath::Vector4& GetWheelRoadNormal(unsigned /*wheel*/) const override { return kZero4; }
    const UMath::Vector3& GetWheelVelocity(unsigned /*wheel*/) const override { return UMath::Vector3::kZero; }
    unsigned GetNumWheelsOnBand() const override { return 0; }
    float GetWheelAngularVelocity(int /*wheel*/) const override { return 0.0f; }
    void SetWheelAngularVelocity(int /*wheel*/, float /*value*/) override {}
    bool CalculateFFBSteeringState(FFBSteeringState& /*out*/) override { return false; }
    float GetSuspensionDigression(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelLateralForce(unsigned /*wheel*/) const override { return 0.0f; }
    float GetWheelRadius(unsigned /*wheel*/) const override { return 0.0f; }
    float GetMaxSteering() const override { return 0.0f; }
    void MatchRired(float /*speed*/) override {}

    unsigned mOnGround = 4;
    SimSurface mSurface;
};

class ChassisBase : public AttribTest::Fixture {
protected:
    // The base fixture is set up before the pack is loaded, and TearDown unwinds in the opposite
    // order, so the pack is gone before the base does its closing work.
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false; // a road surface instance outlives the fixture's count
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(ChassisBase, ReadsTheSampleCarAndStartsAtTheDefaultAntiLockLevel) {
    Car car;
    FourWheelChassis chassis(car);
    EXPECT_EQ(chassis.GetAttributes().GetLayout().MASS, 1300.0f);
    EXPECT_EQ(chassis.GetBaseAttributes().GetLayout().WHEELBASE, 2.6f);
    IChassis* found = nullptr;
    // The query starts from the car and must end at this very chassis, which shows that building
    // the chassis registered it on its owner.
    EXPECT_TRUE(static_cast<ISimable&>(car).QueryInterface(&found));
    EXPECT_EQ(found, static_cast<IChassis*>(&chassis));
    IDrafter* drafter = nullptr;
    EXPECT_TRUE(static_cast<ISimable&>(car).QueryInterface(&drafter));
    EXPECT_EQ(chassis.GetAntiBrakeLockLevel(), 2);
    const struct {
        int in, stored;
    } levels[] = {{5, 3}, {3, 3}, {1, 1}, {-1, -1}};
    for (const auto& l : levels) {
        chassis.SetAntiBrakeLockLevel(l.in);
        EXPECT_EQ(chassis.GetAntiBrakeLockLevel(), l.stored) << l.in;
    }
    // The interface's own answers.
    const IChassis& base = chassis;
    EXPECT_EQ(base.GetWheelPeakLongForceSlipRatio(0), 0.15f);
    EXPECT_EQ(base.GetStaticGripForRired(10.0f), 0.8f);
    EXPECT_FALSE(base.IsDriftAsssistOn());
    EXPECT_EQ(chassis.GetDragCoefficient(), 0.4f);   // the car's, not the interface's 0.3
    EXPECT_EQ(chassis.GetDownCoefficient(), 0.15f);
    EXPECT_EQ(chassis.GetRenderMotion(), 1.0f);
}

TEST_F(ChassisBase, AnOwnerWithoutAttributesDrivesOnTheDefaultCollection) {
    Car car;
    // Replacing the attributes before the chassis is built makes the lookup fail at construction.
    // The chassis then falls back to the default vehicle collection, whose mass is 0.
    car.mAttributes = Attrib::Gen::pvehicle(stringhash32("nosuchcar"), 0);
    FourWheelChassis chassis(car);
    EXPECT_EQ(chassis.GetAttributes().GetConstCollection(),
              Attrib::Gen::vehicle(Attrib::Gen::kDefaultVehicleCollection, 0).GetConstCollection());
    EXPECT_EQ(chassis.GetAttributes().GetLayout().MASS, 0.0f);
}

TEST_F(ChassisBase, TheStateSnapshotsBodyInputAndPowertrain) {
    Car car;
    FourWheelChassis chassis(car);
    car.mBody.mPosition = Vector3{5.0f, 1.0f, -3.0f};
    car.mBody.mVelocity = Vector3{1.0f, 0.0f, 10.0f};
    // Each input is put outside its range to show the clamping: gas and brake are held to 0 and 1,
    // steering to -1 and 1, and the hand brake passes through as it is.
    car.mGas = 1.5f, car.mBrake = -0.5f, car.mHandBrake = 2.0f, car.mSteer = -3.0f;
    Chassis::State s{};
    chassis.ComputeState(0.02f, s);
    EXPECT_EQ(s.matrix.v3.x, 5.0f);
    EXPECT_EQ(s.matrix.v3.w, 1.0f);
    EXPECT_EQ(s.gas, 1.0f);
    EXPECT_EQ(s.brake, 0.0f);
    EXPECT_EQ(s.handBrake, 2.0f); // unclamped
    EXPECT_EQ(s.steering, -1.0f);
    // The slip angle is stored in turns: 1 m/s sideways at 10 m/s forwards is about 0.0997 radian,
    // or 0.0159 of a turn.
    EXPECT_NEAR(s.slipAngle, std::atan2(1.0f, 10.0f) / (2.0f * kPi), 1e-6f);
    EXPECT_NEAR(s.rired, std::sqrt(101.0f), 1e-5f);
    EXPECT_EQ(s.groundFraction, 1.0f);
    EXPECT_EQ(s.mass, 1300.0f);
    EXPECT_EQ(s.nosBoost, 1.2f);
    EXPECT_EQ(s.gear, G_FIRST);
    EXPECT_EQ(s.clutch, 1.0f);
    EXPECT_EQ(s.driveTorque, 400.0f);
    EXPECT_EQ(s.launchError, 0.25f);
    EXPECT_EQ(s.blownTires, 1 << 3); // only a blown tyre counts, not a punctured one
    EXPECT_EQ(s.absLevel, 2);
    EXPECT_EQ(s.time, 0.02f);
    // The chassis keeps its own copy of the state it last computed, so later readers need no state
    // passed to them.
    EXPECT_EQ(chassis.GetLastState().gas, 1.0f);

    // A blown engine stops the car whatever the driver does.
    car.mPowertrain->mBlown = true;
    // The driver's inputs are unchanged from the first snapshot, so the full brakes and the closed
    // throttle can come from the blown engine alone.
    chassis.ComputeState(0.02f, s);
    EXPECT_EQ(s.brake, 1.0f);
    EXPECT_EQ(s.handBrake, 1.0f);
    EXPECT_EQ(s.gas, 0.0f);

    // Backwards, no slip angle; reverse allows any slip.
    car.mBody.mVelocity = Vector3{0.0f, 0.0f, -2.0f};
    car.mPowertrain->mGear = G_REVERSE;
    chassis.ComputeState(0.02f, s);
    EXPECT_EQ(s.slipAngle, 0.0f);
    EXPECT_EQ(Chassis::ComputeMaxSlip(s), 71.0f);
    EXPECT_EQ(Chassis::ComputeTractionScale(s), 1.0f);
}

TEST_F(ChassisBase, WithoutPowertrainTheCarIsInNeutralWithoutNitrous) {
    // Without the engine, transmission and tyre interfaces the snapshot must still be usable: the
    // boost is 1, which leaves a product unchanged, and the torque and the mask of blown tyres are
    // 0.
    Car car(false);
    FourWheelChassis chassis(car);
    Chassis::State s{};
    chassis.ComputeState(0.02f, s);
    EXPECT_EQ(s.gear, G_NEUTRAL);
    EXPECT_EQ(s.nosBoost, 1.0f);
    EXPECT_EQ(s.blownTires, 0);
    EXPECT_EQ(s.driveTorque, 0.0f);
}

TEST_F(ChassisBase, SlipAndGripScalesBySpeed) {
    Chassis::State s{};
    // The gear has to be a forward one, since reverse takes another path that returns a fixed
    // maximum slip and a traction scale of 1.
    s.gear = G_FIRST;
    // At 10 m/s the grip position is 10 / 37.99755 x 9 = 2.369, so it lies 0.369 of the way from
    // 0.756 to 0.773, about 0.7623. The rows at 71 and 200 are equal because the last value holds
    // beyond the range. A traction of -1 marks a value that is not checked.
    const struct {
        float speed, maxSlip, grip, traction;
    } cases[] = {{0.0f, 0.5f, 0.62475f, 0.68175f}, {10.0f, 0.5f, 0.756f + (0.773f - 0.756f) * (10.0f / 37.99755f * 9.0f - 2.0f), -1.0f},
                 {71.0f, 1.5f, 0.714f, 0.75f}, {200.0f, 1.5f, 0.714f, 0.75f}};
    for (const auto& c : cases) {
        s.rired = c.speed;
        EXPECT_FLOAT_EQ(Chassis::ComputeMaxSlip(s), c.maxSlip) << c.speed;
        EXPECT_NEAR(Chassis::ComputeLateralGripScale(s), c.grip, 1e-5f) << c.speed;
        if (c.traction >= 0.0f) { EXPECT_NEAR(Chassis::ComputeTractionScale(s), c.traction, 1e-5f) << c.speed; }
    }
}

TEST_F(ChassisBase, ABrakedStandingCarSleepsUnlessStaging) {
    Car car;
    FourWheelChassis chassis(car);
    car.mBrake = 1.0f;
    car.mPowertrain->mGear = G_NEUTRAL;
    Chassis::State s{};
    // This is the state the cases below depart from: foot brake full on, no speed or spin, no gas,
    // four wheels down and no collision.
    chassis.ComputeState(0.02f, s);
    EXPECT_EQ(chassis.DoSleep(s), 1);

    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers, and the table
        // needs no further type.
        void (*change)(Car&, FourWheelChassis&);
    } cases[] = {
        {"staging", [](Car& c, FourWheelChassis&) { c.mStaging = true; }},
        {"rolling", [](Car& c, FourWheelChassis&) { c.mBody.mVelocity = Vector3{0.0f, 0.0f, 0.5f}; }},
        {"gas", [](Car& c, FourWheelChassis&) { c.mGas = 0.1f; }},
        {"no brake", [](Car& c, FourWheelChassis&) { c.mBrake = 0.0f; }},
        {"a wheel up", [](Car&, FourWheelChassis& ch) { ch.mOnGround = 3; }},
        {"spinning", [](Car& c, FourWheelChassis&) { c.mBody.mAngular = Vector3{0.0f, 0.3f, 0.0f}; }},
        {"hit", [](Car& c, FourWheelChassis&) { c.mCollision.mHit = true; }},
    };
    for (const Case& c : cases) {
        Car other;
        FourWheelChassis ch(other);
        // The brake goes on before the change is applied, so that the "no brake" case can take it
        // off again.
        other.mBrake = 1.0f;
        c.change(other, ch);
        chassis.ComputeState(0.02f, s);
        // The snapshot is taken from the changed car, since DoSleep judges the state it is handed
        // as well as what it asks of the chassis and its owner.
        ch.ComputeState(0.02f, s);
        EXPECT_EQ(ch.DoSleep(s), 0) << c.what;
    }
    // The hand brake alone holds it too.
    Car held;
    FourWheelChassis ch(held);
    // This car stays in first gear with its foot brake off and sleeps all the same, so being in
    // gear is not what kept the cars above awake.
    held.mHandBrake = 1.0f;
    ch.ComputeState(0.02f, s);
    EXPECT_EQ(ch.DoSleep(s), 1);
}

TEST_F(ChassisBase, AckermannTurnsTheInnerWheelFully) {
    Car car;
    FourWheelChassis chassis(car);
    Chassis::State s{};
    chassis.ComputeState(0.02f, s);
    const float wb = 2.6f, tw = 1.52f;
    Vector4 left, right;
    // The steering goes in as turns and comes back in radians; the wheel vectors carry their
    // heading in x, y and z and their angle in w. For a quarter turn to the right the right wheel
    // is the inner one and gets the full angle.
    const float a = chassis.ComputeAckerman(0.25f, s, &left, &right, 0.0f);
    EXPECT_NEAR(a, kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(right.w, kPi / 2.0f, 1e-5f);
    // The outer wheel turns less, by wheelbase x angle / (track x angle + wheelbase): 4.084 /
    // 4.988, or about 0.819 radian against the inner 1.571.
    EXPECT_NEAR(left.w, wb * (kPi / 2.0f) / (tw * kPi / 2.0f + wb), 1e-5f);
    EXPECT_NEAR(right.x, 1.0f, 1e-5f); // heading right along x
    EXPECT_NEAR(right.z, 0.0f, 1e-5f);

    // Three quarters of a turn is the same heading as a quarter to the left, so the angle wraps to
    // -pi / 2 and the two wheels swap their roles.
    const float wrapped = chassis.ComputeAckerman(0.75f, s, &left, &right, 0.0f);
    EXPECT_NEAR(wrapped, -kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(left.w, -kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(right.w, -(wb * (kPi / 2.0f) / (tw * kPi / 2.0f + wb)), 1e-5f);

    // Toe opens both wheels outwards, by 0.017453 a degree.
    chassis.ComputeAckerman(0.0f, s, &left, &right, 1.0f);
    EXPECT_FLOAT_EQ(left.w, 0.017453f);
    EXPECT_FLOAT_EQ(right.w, -0.017453f);

    Vector3 ld, rd;
    float la = 0.0f, ra = 0.0f;
    // The static form takes radians and plain dimensions in place of the chassis state, and must
    // wrap in the same way: 1.5 pi becomes -pi / 2.
    EXPECT_NEAR(Chassis::ComputeAckerman(1.5f * kPi, UMath::Matrix4::kIdentity, wb, tw, 0.0f, ld, rd, la, ra),
                -kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(la, -kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(ra, -(wb * (kPi / 2.0f) / (tw * kPi / 2.0f + wb)), 1e-5f);
}

TEST_F(ChassisBase, TheSpringEstimateSolvesTheProgressiveSpring) {
    Car car;
    FourWheelChassis chassis(car);
    EXPECT_EQ(chassis.GuessCompression(0, 0.0f), 0.0f);
    // Loads that press down are negative, so a positive one unloads the spring and gives no
    // compression, just as zero does.
    EXPECT_EQ(chassis.GuessCompression(0, 500.0f), 0.0f);
    const float load = -1300.0f * 9.81f;
    for (unsigned wheel : {0u, 3u}) {
        // The estimate is checked by putting it back into k x (1 + p x) = f. In front k is about
        // 49036 and f is 3188, a quarter of the load, which gives x of about 0.058. The result may
        // miss the force by one percent.
        const float k = (wheel < 2 ? 280.0f : 250.0f) * 175.127f, p = 2.0f, f = -load / 4.0f;
        const float x = chassis.GuessCompression(wheel, load);
        EXPECT_NEAR(k * x * (1.0f + p * x), f, 1e-2f * f) << wheel;
    }
    EXPECT_FLOAT_EQ(chassis.GetRideHeight(0), 4.5f * 0.0254f);
    EXPECT_FLOAT_EQ(chassis.GetRideHeight(3), 4.7f * 0.0254f);
}

TEST_F(ChassisBase, ALinearOrMissingSpringStillGivesAnEstimate) {
    kltools::VaultWriter w("db");
    w.AddDatabase(3, {{"float", 4}, {"Attrib::RefSpec", 12}, {"Attrib::StringKey", 8}, {"UCrc32", 4}});
    kltools::AddVehicleClasses(w);
    kltools::VehicleSpec desc = kltools::SampleVehicleSpec();
    // The layout is edited as raw bytes inside the specification, so this must happen before
    // AddVehicleCollection writes it into the vault.
    auto& l = *reinterpret_cast<Attrib::Gen::VehicleLayout*>(desc.mLayout.data());
    // Without progression the squared term of the spring equation vanishes, and a general
    // quadratic solution would divide by zero, so this record exercises the linear case. The
    // second rate of 0 takes the spring away at the rear.
    l.SPRING_PROGRESSION = {0.0f, 0.0f};
    l.SPRING_RATE = {200.0f, 0.0f};
    kltools::AddVehicleCollection(w, desc);
    w.AddCollection(kltools::PVehicleCollectionSpec(kltools::SamplePVehicleSpec()));
    // The pack from SetUp is released first, so that two packs under the name "db" are not loaded
    // at the same time.
    mPack.reset();
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    Car car;
    FourWheelChassis chassis(car);
    // A quarter of 4000 over the rate, 1000 / 35025, is a compression of about 0.0286.
    EXPECT_NEAR(chassis.GuessCompression(0, -4000.0f), 1000.0f / (200.0f * 175.127f), 1e-6f); // load / rate
    EXPECT_EQ(chassis.GuessCompression(2, -4000.0f), 0.0f);                                   // no spring
}

TEST_F(ChassisBase, TheCentreOfGravitySitsOnTheWeightShare) {
    Car car;
    FourWheelChassis chassis(car);
    Chassis::State s{};
    chassis.ComputeState(0.02f, s);
    // The front axle is at 1.22 and the wheelbase is 2.6, which puts the rear axle at -1.38. The
    // front share of the weight is then measured forwards from there.
    const float rear = 1.22f - 2.6f;
    // The higher of the two ride heights sets the level: 4.7 x 0.0254 = 0.119, which puts the
    // centre at 0.508 - 0.769 = -0.261 below the body's origin.
    const float ride = std::max(4.5f, 4.7f) * 0.0254f;
    chassis.SetCOG(s, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(car.mCollision.mCog.z, rear + 0.53f * 2.6f, 1e-5f);
    EXPECT_NEAR(car.mCollision.mCog.y, 20.0f * 0.0254f - (0.65f + ride), 1e-5f);
    // The bias counts in percent of the weight, so 2 raises the front share from 0.53 to 0.55. The
    // last two arguments are plain offsets, 0.1 to the side and 0.05 forwards, added after the
    // share is applied.
    chassis.SetCOG(s, 2.0f, 0.0f, 0.1f, 0.05f);
    EXPECT_NEAR(car.mCollision.mCog.z, rear + 0.55f * 2.6f + 0.05f, 1e-5f);
    EXPECT_EQ(car.mCollision.mCog.x, 0.1f);

    chassis.SetCogLowered(true);
    chassis.SetCOG(s, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(car.mCollision.mCog.y, 20.0f * 0.0254f - 0.01f - (0.65f + ride), 1e-5f);
    chassis.SetCogLowered(false);

    // A drag car launching in first gear moves weight back by the sample
    // car's launch table (0, -5, -42 % by thirds of the throttle): none below
    // a third, all of it from two thirds on.
    s.driverStyle = 1;
    const struct {
        float mGas, mFrontShare;
    } launches[] = {{1.0f, 0.11f}, {0.75f, 0.11f}, {0.5f, 0.295f}, {0.2f, 0.53f}};
    for (const auto& l : launches) {
        s.gas = l.mGas;
        chassis.SetCOG(s, 0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_NEAR(car.mCollision.mCog.z, rear + l.mFrontShare * 2.6f, 1e-5f) << "gas " << l.mGas;
    }
    // Full throttle is restored so that the launch shift would apply on the ground; the even split
    // below thus shows that neither it nor the bias of 10 counts in the air.
    s.gas = 1.0f;

    // In the air the split is even whatever the bias.
    chassis.mOnGround = 0;
    chassis.SetCOG(s, 10.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(car.mCollision.mCog.z, rear + 0.5f * 2.6f, 1e-5f);
}

TEST_F(ChassisBase, DragDoublesOffTheThrottleAndCalmAirPushesNothing) {
    Car car;
    FourWheelChassis chassis(car);
    car.mBody.mVelocity = Vector3{0.0f, 0.0f, 30.0f};
    Chassis::State s{};
    chassis.ComputeState(0.02f, s);
    // The two lengths are the axle positions along z, 1.22 in front and 1.22 - 2.6 = -1.38 behind.
    chassis.DoAerodynamics(s, 1.22f, -1.38f, 0.1f, 1.0f);
    const int calm = car.mBody.mForces;
    EXPECT_EQ(calm, 3); // drag, side, downforce: no wind
    // Drag is speed squared times the coefficient, 900 x 0.4 = 360, doubled to 720 because the gas
    // is closed, and it points against the motion.
    EXPECT_NEAR(car.mBody.mForce.z, -30.0f * 30.0f * 0.4f * 2.0f, 1e-2f);
    EXPECT_LT(car.mBody.mForce.y, 0.0f); // downforce

    // Sum and count are both cleared, since the body goes on adding from one call to the next.
    car.mBody.mForce = Vector3{0.0f, 0.0f, 0.0f};
    car.mBody.mForces = 0;
    // The same state is used again, so the one extra force can only come from the wind.
    chassis.SetWindCondition(10.0f, 20.0f, 90.0f);
    chassis.DoAerodynamics(s, 1.22f, -1.38f, 0.1f, 1.0f);
    EXPECT_EQ(car.mBody.mForces, 4);

    // Barely moving: drag only, no wind.
    car.mBody.mVelocity = Vector3{0.0f, 0.0f, 0.5f};
    car.mBody.mForces = 0;
    chassis.ComputeState(0.02f, s);
    chassis.DoAerodynamics(s, 1.22f, -1.38f, 0.1f, 1.0f);
    EXPECT_LE(car.mBody.mForces, 3);
    // The switch is a global shared with the other tests, so it is turned back before the check
    // and cannot stay on.
    Tweak_DisableAerodynamics = true;
    car.mBody.mForces = 0;
    chassis.DoAerodynamics(s, 1.22f, -1.38f, 0.1f, 1.0f);
    Tweak_DisableAerodynamics = false;
    EXPECT_EQ(car.mBody.mForces, 0);
}

TEST_F(ChassisBase, TheDriveshaftTwistsOnlyARearDriveCarUnderThrottle) {
    Car car;
    FourWheelChassis chassis(car);
    EXPECT_EQ(chassis.GetDriveshaftTorqueEffect(), 0.0f); // no throttle
    car.mPowertrain->mThrottle = 1.0f;
    // Standing in first at full throttle: the launch term, capped at 0.013.
    EXPECT_FLOAT_EQ(chassis.GetDriveshaftTorqueEffect(), 0.013f);
    car.mPowertrain->mGear = G_REVERSE; // half the twist, the other way: -0.5 x 0.15 x 0.15
    // The sign follows the gear, and -0.01125 lies within the cap of 0.013, so here the computed
    // value itself comes through.
    EXPECT_FLOAT_EQ(chassis.GetDriveshaftTorqueEffect(), -0.01125f);
    // Part throttle already counts as none: at 0.69 the twist is exactly 0 and does not shrink in
    // proportion.
    car.mPowertrain->mThrottle = 0.69f;
    EXPECT_EQ(chassis.GetDriveshaftTorqueEffect(), 0.0f);
}

TEST_F(ChassisBase, NewAttributesTakeEffectOnlyWhenTheyNameACollection) {
    Car car;
    FourWheelChassis chassis(car);
    const Attrib::Collection* before = chassis.GetAttributes().GetConstCollection();
    // A name that finds no record must not replace the one in use, or the car would go on with the
    // default record and its mass of 0.
    chassis.SetAttributes(Attrib::Gen::pvehicle(stringhash32("nosuchcar"), 0));
    EXPECT_EQ(chassis.GetAttributes().GetConstCollection(), before);
    chassis.SetAttributes(car.mAttributes);
    EXPECT_EQ(chassis.GetAttributes().GetConstCollection(), before);
    EXPECT_EQ(chassis.GetBaseAttributes().GetConstCollection(), before);
}

constexpr float kTick = 1.0f / 60.0f;

// Moves the car and then computes its state, because the chassis' last state would otherwise still
// hold the old position. The state itself is thrown away; the copy inside the chassis is what
// remains.
void Place(Car& car, FourWheelChassis& chassis, Vector3 at, Vector3 velocity) {
    car.mBody.mPosition = at;
    car.mBody.mVelocity = velocity;
    Chassis::State s{};
    chassis.ComputeState(kTick, s);
}

TEST_F(ChassisBase, AFollowerKeepsItsDraftForAWhileAfterLeavingTheCone) {
    Car lead, follow;
    FourWheelChassis leader(lead), follower(follow);
    const Vector3 v{0.0f, 0.0f, 50.0f};
    Place(lead, leader, Vector3{0.0f, 0.0f, 0.0f}, v);
    // The follower sits 15 behind along z, the direction of travel, with the same velocity.
    // Updating the drafters does not move the bodies, so the gap stays fixed for the whole test.
    Place(follow, follower, Vector3{0.0f, 0.0f, -15.0f}, v);
    for (int i = 0; i < 120; ++i) UpdateDrafters(kTick); // 2 s in the cone
    EXPECT_GT(follower.GetDraftingValue(), 0.5f);
    EXPECT_TRUE(follower.IsDrafting());
    EXPECT_TRUE(leader.IsBeingDrafted());
    // The leader gains a tenth of what its follower draws from this particular zone; zones are
    // told apart by the instance handle of the car that leads them.
    EXPECT_NEAR(leader.GetDraftedValue(), 0.1f * follower.GetDraftingValueInDraftedZone(lead.GetInstanceHandle()), 1e-6f);
    const SituationInDraftZone* rec = follower.GetSituationInDraftZone(leader);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->inside);

    // The time is copied before the next update, since rec points at the follower's live record.
    const float inside = rec->timeInZone;
    EXPECT_GT(inside, 1.5f); // the new zone's axis takes a few ticks to swing behind its car
    Place(follow, follower, Vector3{30.0f, 0.0f, -15.0f}, v); // out to the side
    UpdateDrafters(kTick);
    EXPECT_FALSE(follower.GetSituationInDraftZone(leader)->inside);
    // The draft is the time built up in the zone, capped at 1. With more than 1.5 s in hand it
    // therefore stays at 1 for a while after the car has left, and then falls.
    EXPECT_NEAR(follower.GetDraftingValue(), std::min(inside - kTick, 1.0f), 1e-5f);
    float t = inside - kTick;
    int ticks = 0;
    // The tick limit ends the loop if the draft should fail to run out.
    while (follower.GetDraftingValue() > 0.0f && ticks < 400) {
        UpdateDrafters(kTick);
        t = std::max(t - kTick, 0.0f);
        ++ticks;
        ASSERT_NEAR(follower.GetDraftingValue(), std::min(t, 1.0f), 1e-4f) << ticks;
    }
    // One tick was already spent by the update before the loop: 1.75 s in the zone is 105 ticks,
    // which leaves 104 to count here. The margin of 1.5 covers rounding.
    EXPECT_NEAR(float(ticks), inside / kTick - 1.0f, 1.5f); // by dT a tick down to 0
    // The vector starts at 1 so that a zero afterwards proves that the call wrote to it.
    UMath::Vector3 push{1.0f, 1.0f, 1.0f};
    follower.ComputeDraftingForce(push);
    EXPECT_EQ(push.x, 0.0f);
}

TEST_F(ChassisBase, ASeventhChassisStaysOutOfTheDrafterList) {
    // The cars are declared first and so destroyed last, after the chassis that point to them.
    // Holding them by unique_ptr keeps their addresses fixed while the vectors grow.
    std::vector<std::unique_ptr<Car>> cars;
    std::vector<std::unique_ptr<FourWheelChassis>> chassis;
    for (int i = 0; i < 7; ++i) {
        cars.push_back(std::make_unique<Car>());
        chassis.push_back(std::make_unique<FourWheelChassis>(*cars.back()));
    }
    EXPECT_EQ(IDrafter::Count(DRAFTABLE_ALL), 6u);
    for (const IDrafter* d : IDrafter::GetList(DRAFTABLE_ALL)) EXPECT_NE(d, chassis.back().get());
    chassis.front().reset(); // leaves the list when it goes
    // The count falls to 5 and is not filled up again: the seventh chassis was turned away when it
    // was built and does not move up when a place comes free.
    EXPECT_EQ(IDrafter::Count(DRAFTABLE_ALL), 5u);
    chassis.clear();
    EXPECT_EQ(IDrafter::Count(DRAFTABLE_ALL), 0u);
}


// The player chassis' set-up on the sample car.
TEST_F(ChassisBase, PlayerChassisIsSetUpFromTheVehicleRecord) {
    Car car;
    ChassisHuman chassis(BehaviorParams{&car, 0x511ABD7Bu, 0, {0, nullptr}});
    const auto& l = chassis.GetAttributes().GetLayout();
    EXPECT_EQ(chassis.GetNumWheels(), 4u);
    ASSERT_NE(chassis.GetSteeringModel(), nullptr);
    EXPECT_EQ(chassis.GetSteeringModel()->GetSteeringType(), SteeringHuman::kRacing) << "racing at construction";
    for (unsigned i = 0; i < 4; ++i) {
        const UMath::Vector3 arm = chassis.GetWheelLocalPos(i);
        // Wheels 0 and 1 are the front axle, 2 and 3 the rear, and odd numbers are on the right,
        // at positive x.
        const unsigned axle = i / 2;
        // The arm ends at the middle of the tyre, so the tyre's width is taken off the track
        // before halving; the factor 0.001 brings the width to the unit of the track.
        const float half = 0.5f * (l.TRACK_WIDTH.At(axle) - 0.001f * l.TYRE_WIDTH.At(axle));
        EXPECT_FLOAT_EQ(arm.x, i % 2 ? half : -half) << i;
        EXPECT_FLOAT_EQ(arm.z, axle ? l.FRONT_AXLE_POSITION - l.WHEELBASE : l.FRONT_AXLE_POSITION) << i;
        EXPECT_FLOAT_EQ(chassis.GetWheelRadius(i), 0.5f * Physics::Info::WheelDiameter(chassis.GetAttributes(), i < 2));
        EXPECT_FLOAT_EQ(chassis.GetRideHeight(i), l.RIDE_HEIGHT.At(axle) * 0.0254f);
        // The start-up guess passes a quarter of the mass, which the base reads
        // as no downward load: the wheels find their compression on the ground.
        EXPECT_EQ(chassis.GetCompression(i), 0.0f);
        EXPECT_EQ(chassis.GetWheelSteer(i), 0.0f);
    }
    // The angles go in as radians and are read back in turns, 0.3 becoming about 0.0477. The rear
    // wheels do not steer.
    chassis.SetFrontSteerAngles(0.3f, 0.2f);
    EXPECT_FLOAT_EQ(chassis.GetWheelSteer(0), 0.3f / 6.2831855f);
    EXPECT_EQ(chassis.GetWheelSteer(2), 0.0f);
    EXPECT_FLOAT_EQ(chassis.GetMaxSteering(), 45.0f / 360.0f);

    // The level is cut to 4 at the top, while a value within the range is stored as given.
    chassis.SetStabilityManagementLevel(9);
    EXPECT_EQ(chassis.GetStabilityManagementLevel(), 4);
    chassis.SetStabilityManagementLevel(1);
    EXPECT_EQ(chassis.GetStabilityManagementLevel(), 1);

    // Tipped over and standing, but a wheel still touching: no static reset.
    for (unsigned i = 0; i < 4; ++i) chassis.ForceCompression(i, 0.0f);
    chassis.ForceCompression(3, 0.02f);
    EXPECT_FALSE(chassis.IsStaticResetCondition());
    EXPECT_EQ(chassis.GetNumWheelsOnGround(), 1u);
    EXPECT_TRUE(chassis.IsWheelOnGround(3));

    // The style picks the model; an unknown style keeps it.
    chassis.VerifySteeringType(2);
    EXPECT_EQ(chassis.GetSteeringModel()->GetSteeringType(), SteeringHuman::kDrift);
    // Style 7 is tried while the drift model is active, since after the racing style a silent
    // return to the starting model could not be told from keeping the present one.
    chassis.VerifySteeringType(7);
    EXPECT_EQ(chassis.GetSteeringModel()->GetSteeringType(), SteeringHuman::kDrift);
    chassis.VerifySteeringType(0);
    EXPECT_EQ(chassis.GetSteeringModel()->GetSteeringType(), SteeringHuman::kRacing);

    Sim::Collision::Info hit;
    hit.mImpulse = 25.0f;
    // The ground hit comes first, while the timer is still 0, and carries the same impulse as the
    // world hit after it, so the type alone decides whether the timer starts.
    hit.SetType(Sim::Collision::Info::kGround);
    chassis.OnCollision(hit);
    EXPECT_EQ(chassis.GetSteeringModel()->GetPostCollisionTimer(), 0.0f) << "ground contact";
    hit.SetType(Sim::Collision::Info::kWorld);
    chassis.OnCollision(hit);
    EXPECT_FLOAT_EQ(chassis.GetSteeringModel()->GetPostCollisionTimer(), 0.5f);

    chassis.MatchRired(10.0f);
    // Matching a speed sets the wheel's spin to speed over radius, so that the rim moves at 10
    // with no slip.
    EXPECT_FLOAT_EQ(chassis.GetWheelAngularVelocity(1), 10.0f / chassis.GetWheelRadius(1));
    EXPECT_FALSE(chassis.IsAntiBrakeLockOn());
}

} // namespace

} // namespace ChassisTests
