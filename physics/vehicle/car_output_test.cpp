// The draw and sound behaviours on a test car whose chassis, engine, gearbox,
// input and damage the test sets, served by stand-in render and sound
// connections: packet wheel order, hiding, hidden parts, the rpm and power
// fractions, the drift angle; the rpm mapping, driven wheels, folded slip
// angles, engine state and the sound state's damage.
#include "physics/vehicle/draw_vehicle.h"
#include "physics/vehicle/sound_car.h"

#include "messages/message.h"
#include "messages/message_ports.h"
#include "physics/collision_bounds.h"
#include "physics/damage/attachment_system.h"
#include "physics/smackable_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/damageable.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_service.h"
#include "tools/attrib/vault_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace CarOutputTests {

namespace {

using UMath::Vector3;

// Single precision is enough here, because every comparison that uses it allows a tolerance of
// 1e-5 or looser, or compares by float ULPs.
constexpr float kPi = 3.14159265f;

// Stays open; the test asks it to serve like the render or sound side does.
class TestConn : public Sim::Connection {
public:
    // The behaviours open their connections through the factory, so the test never receives the
    // pointer directly. Recording the newest instance here is how the fixture gets at it, right
    // after it has built a behaviour.
    explicit TestConn(const Sim::ConnectionData& data) : Connection(data) { sLast = this; }
    static Sim::Connection* Construct(const Sim::ConnectionData& data) { return new TestConn(data); }
    // Only the constructor writes this, so closing an older connection leaves it pointing at the
    // newer one. It does not own the connection.
    static inline TestConn* sLast = nullptr;

protected:
    // The connection was made with new in Construct and frees itself when closed. The test must
    // therefore not delete it, nor use mConn once the behaviour that opened it is gone.
    void OnClose() override { delete this; }
    // 1 is the status DrawCar::IsRenderable compares with, so a car on this connection counts as
    // renderable for as long as it is open.
    int OnStatusCheck() override { return 1; }
};
// These two objects at namespace scope register TestConn under the render and sound connection
// classes during static initialisation, so the factory can already find it when the first
// behaviour opens its service.
const Sim::ConnectionFactory::Prototype sRenderConn(RenderConn::Pkt_Car_Open::kConnectionClass, &TestConn::Construct);
const Sim::ConnectionFactory::Prototype sSoundConn(SoundConn::Pkt_Car_Open::kConnectionClass, &TestConn::Construct);

// A chassis whose readings are either fixed or a function of the wheel index, so a value found in
// a packet shows which chassis wheel it came from. The wheel count and the slip angle are open for
// the tests to change.
class Wheels : public SimTest::ChassisStub {
public:
    explicit Wheels(UCOM::Object* owner) : SimTest::ChassisStub(owner) {}
    unsigned GetNumWheels() const override { return mCount; }
    bool IsWheelOnGround(unsigned) const override { return true; }
    // Each wheel's load and slip angle name it.
    float GetWheelLoad(unsigned w) const override { return 100.0f * float(w + 1); }
    // The same angle for all wheels, so the sound test can look at a single packet wheel without
    // minding the order.
    float GetWheelDynamicSlipAngle(unsigned) const override { return mSlipAngle; }
    // 0.05 turns is 18 degrees, or about 0.314 radians, well inside the half turn to which the
    // draw behaviour clamps.
    float GetWheelSteer(unsigned) const override { return 0.05f; } // turns
    unsigned mCount = 4;
    float mSlipAngle = 0.0f;
};

// One COM object that answers for most of the interfaces the behaviours look up on their owner.
// The chassis is not among its bases: it is the separate mWheels object, which receives the car as
// its owner. The getters the tests vary return public members, so a test sets a member and then
// builds or serves a behaviour.
class Car : public UCOM::Object,
            public ISimable,
            public IVehicle,
            public IInput,
            public IEngine,
            public ITransmission,
            public IEngineDamage {
public:
    Car()
        : UCOM::Object(24), ISimable(this), IVehicle(this), IInput(this), IEngine(this), ITransmission(this),
          IEngineDamage(this), mWheels(this) {}
    // ISimable
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(Vector3& v) const override { v = Vector3{0, 0, 0}; }
    void GetAngularVelocity(Vector3& v) const override { v = Vector3{0, 0, 0}; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    // IVehicle
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return mStaging; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    float GetRired() const override { return mSpeed; }
    float GetSlipAngle() const override { return mSlip; }
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return mDriverClass; }
    void SetDriverClass(int c) override { mDriverClass = c; }
    int GetDriverStyle() const override { return mStyle; }
    // Activate and Deactivate only flip the flag that DrawVehicle::IsHidden reads back through
    // IsActive, which lets the hiding test watch both directions.
    void Activate() override { mActive = true; }
    void Deactivate() override { mActive = false; }
    bool IsActive() const override { return mActive; }
    // IInput
    void ClearInput() override {}
    float GetControlBrake() const override { return 0.0f; }
    float GetControlGas() const override { return 0.0f; }
    float GetControlSteering() const override { return mSteering; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    bool IsAutomaticShift() const override { return mAutomatic; }
    // IEngine
    float GetRPM() const override { return mRPM; }
    float GetMinRPM() const override { return 1000.0f; }
    // The redline lies below the maximum so that the two possible rpm ranges differ: 1000 to 6000
    // spans 5000, and 1000 to 8000 spans 7000.
    float GetRedline() const override { return 6000.0f; }
    float GetMaxRPM() const override { return 8000.0f; }
    // 150 in a range of 100 to 300 is a quarter of the way, the 0.25 the power fraction is checked
    // against.
    float GetHorsePower() const override { return 150.0f; }
    float GetMinHorsePower() const override { return 100.0f; }
    float GetMaxHorsePower() const override { return 300.0f; }
    float GetNOSBoost() const override { return 1.0f; }
    float GetThrottle() const override { return 0.0f; }
    // ITransmission
    GearID GetGear() const override { return mGear; }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetTorqueSplit() const override { return mSplit; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    // IEngineDamage
    bool IsBlown() const override { return mBlown; }
    bool IsSabotaged() const override { return mSabotaged; }

    Wheels mWheels;
    // Class 1 has no case of its own in DrawRaceCar::UsageOf, so the render connection is opened
    // with the AI racer usage.
    int mDriverClass = 1;
    int mStyle = 0;
    bool mActive = true;
    bool mStaging = false;
    bool mAutomatic = true;
    bool mBlown = false, mSabotaged = false;
    // The speed has to stay above DrawCar::kDriftSpeed, or no drift case could succeed. Steering
    // and slip start at zero, whose product is not positive, so a test that leaves them alone gets
    // the chassis's own wheel angle.
    float mSpeed = 20.0f, mSlip = 0.0f, mSteering = 0.0f;
    float mRPM = 3000.0f;
    float mSplit = 0.0f;
    GearID mGear = G_THIRD;
};

// Lets unique_ptr own a behaviour through its Behavior base, the type the Construct functions
// return.
struct Deleter {
    void operator()(Behavior* b) const { delete b; }
};

// Holds one car and at most one behaviour on it. mCar is declared before mBehavior, so the car is
// built first and destroyed last, and the behaviour can rely on its owner throughout its life.
class CarOutput : public ::testing::Test {
protected:
    void SetUp() override {
        EventSys::InitParameters p = EventSys::DefaultParameters();
        // The message tests need message delivery running, so it is switched on over the default
        // parameters.
        p.mStartMessages = true;
        EventSys::Start(p);
    }
    void TearDown() override {
        // The behaviour goes first, while the event system it may be using is still in place, and
        // only then are the queues cleared.
        mBehavior.reset();
        EventSys::ClearQueues(-1);
    }

    // The car's race-car draw behaviour; its connection stands by.
    DrawCar& Draw() {
        // Construct runs before reset deletes the previous behaviour, so for a moment both exist
        // with a connection each. sLast already names the new one by then, which makes it correct
        // to read it on the following line even when a test calls Draw in a loop.
        mBehavior.reset(DrawRaceCar::Construct(BehaviorParams{&mCar, BEHAVIOR_MECHANIC_DRAW, 0, {}}));
        mConn = TestConn::sLast;
        return *static_cast<DrawCar*>(mBehavior.get());
    }
    // Replaces whatever behaviour the fixture held, a drawing one included, since both kinds share
    // mBehavior and mConn.
    SoundCar& Sound() {
        mBehavior.reset(SoundRacer::Construct(BehaviorParams{&mCar, BEHAVIOR_MECHANIC_AUDIO, 0, {}}));
        mConn = TestConn::sLast;
        return *static_cast<SoundCar*>(mBehavior.get());
    }
    // One rendered frame: whether the behaviour served the packet.
    bool Render(RenderConn::Pkt_Car_Service& packet) { return mConn->Service(&packet); }
    bool Hear(SoundConn::Pkt_Car_Service& packet) { return mConn->Service(&packet); }

    Car mCar;
    std::unique_ptr<Behavior, Deleter> mBehavior;
    TestConn* mConn = nullptr;
};

TEST_F(CarOutput, RenderWheelsRunInPacketOrderAndNeverPastFour) {
    // Six wheels test the limit. PacketWheel(4) is 1 and PacketWheel(5) is 0, so without the cap
    // at four the loads 500 and 600 would overwrite those of wheels 1 and 0.
    for (unsigned wheels : {4u, 6u}) {
        mCar.mWheels.mCount = wheels;
        DrawCar& draw = Draw();
        ASSERT_NE(draw.GetRenderService(), nullptr);
        RenderConn::Pkt_Car_Service packet(true, 12.0f);
        ASSERT_TRUE(Render(packet));
        EXPECT_EQ(packet.mLoad[0], 100.0f);
        EXPECT_EQ(packet.mLoad[1], 200.0f);
        EXPECT_EQ(packet.mLoad[2], 400.0f) << "chassis wheel 3 fills packet wheel 2";
        EXPECT_EQ(packet.mLoad[3], 300.0f) << "chassis wheel 2 fills packet wheel 3";
        // All wheels report ground contact, so the four packet bits are set and no bit above them.
        EXPECT_EQ(packet.mOnGround, 0xFu);
        // The packet carries the negated angle in radians: 0.05 turns times 2 pi is 0.314, sent as
        // -0.314.
        EXPECT_NEAR(packet.mSteering[0], -0.05f * 2.0f * kPi, 1e-5f);
        EXPECT_TRUE(draw.InView());
        EXPECT_EQ(draw.DistanceToView(), 12.0f);
    }
}

TEST_F(CarOutput, PausedCarsAreHiddenAndHidingThroughTheDrawBehaviourIsForGood) {
    DrawCar& draw = Draw();
    RenderConn::Pkt_Car_Service packet(true, 0.0f);
    // Pausing hides the car without touching the vehicle's active flag, so lifting the pause is
    // enough to make the next packet succeed.
    draw.Pause(true);
    EXPECT_FALSE(Render(packet));
    EXPECT_FALSE(draw.InView());
    draw.Pause(false);
    EXPECT_TRUE(Render(packet));
    // HideModel does two things: it sets the behaviour's own flag and deactivates the vehicle.
    // ShowModel undoes just the second, so the car is active again while the packet is still
    // refused.
    draw.HideModel();
    EXPECT_FALSE(mCar.IsActive());
    draw.ShowModel();
    EXPECT_TRUE(mCar.IsActive());
    EXPECT_FALSE(Render(packet)) << "the draw behaviour's own hiding stays";
    EXPECT_TRUE(draw.IsHidden());
}

TEST_F(CarOutput, APartHiddenTwiceNeedsTwoShows) {
    DrawCar& draw = Draw();
    const UCrc32 hood("HOOD");
    draw.HidePart(hood);
    // Hides are counted by name: two raise the count to 2, the first show leaves 1 and the part
    // stays hidden, and the second show removes the entry.
    draw.HidePart(hood);
    draw.ShowPart(hood);
    EXPECT_FALSE(draw.IsPartVisible(hood));
    RenderConn::Pkt_Car_Service packet(true, 0.0f);
    ASSERT_TRUE(Render(packet));
    EXPECT_FALSE(packet.IsPartVisible(hood));
    // A name that was never hidden has no entry in the packet's list and counts as visible.
    EXPECT_TRUE(packet.IsPartVisible(UCrc32("TRUNK")));
    draw.ShowPart(hood);
    draw.ShowPart(UCrc32("TRUNK")); // never hidden: ignored
    EXPECT_TRUE(draw.IsPartVisible(hood));
}

TEST_F(CarOutput, RpmAndPowerFractionsGoOutOnlyInFirstOrLowerOrWhileStaging) {
    struct Case {
        GearID gear;
        bool staging;
        bool sent;
    };
    // The condition in the code is a gear number of at most 1 or a staging vehicle. Neutral and
    // reverse meet it and G_FIRST does not, so first gear goes out without fractions unless the
    // car is staging.
    for (const Case& c : {Case{G_THIRD, false, false}, Case{G_FIRST, false, false}, Case{G_NEUTRAL, false, true},
                          Case{G_REVERSE, false, true}, Case{G_THIRD, true, true}}) {
        mCar.mGear = c.gear;
        mCar.mStaging = c.staging;
        Draw();
        RenderConn::Pkt_Car_Service packet(true, 0.0f);
        // Presetting -1, a value no fraction can take, tells a field the behaviour left alone from
        // one it set to 0.
        packet.mRPMFraction = packet.mPowerFraction = -1.0f; // the connection's defaults
        ASSERT_TRUE(Render(packet));
        EXPECT_EQ(packet.mGear, int(c.gear));
        // 3000 rpm in the range 1000 to 8000 gives 2000 / 7000, about 0.286. The whole range up to
        // the maximum is used here, not the redline.
        EXPECT_FLOAT_EQ(packet.mRPMFraction, c.sent ? 2000.0f / 7000.0f : -1.0f) << c.gear << c.staging;
        EXPECT_FLOAT_EQ(packet.mPowerFraction, c.sent ? 0.25f : -1.0f) << c.gear << c.staging;
    }
}

TEST_F(CarOutput, TheDriftAngleNeedsInputAndSlipOfOneSignAndEnoughSlip) {
    struct Case {
        float steering, slip;
        bool drift;
    };
    const float wheel = -0.05f * 2.0f * kPi; // the chassis's own, negated
    // The last two cases straddle the slip threshold: 0.0416667 is not enough and 0.042 is, with
    // half steering in both. The third has ample slip but opposite signs, so the product is
    // negative and the chassis angle is sent.
    for (const Case& c : {Case{1.0f, 0.05f, true}, Case{-1.0f, -0.05f, true}, Case{1.0f, -0.05f, false},
                          Case{0.5f, 0.0416667f, false}, Case{-0.5f, -0.042f, true}}) {
        mCar.mStyle = DrawCar::kDragDriverStyle;
        mCar.mSteering = c.steering;
        mCar.mSlip = c.slip;
        Draw();
        RenderConn::Pkt_Car_Service packet(true, 0.0f);
        ASSERT_TRUE(Render(packet));
        // Full steering gives a quarter of pi, 45 degrees, and half steering 22.5 degrees, negated
        // in the packet like the ordinary angle.
        const float expect = c.drift ? -c.steering * kPi * 0.25f : wheel;
        EXPECT_NEAR(packet.mSteering[0], expect, 1e-5f) << c.steering << " " << c.slip;
        EXPECT_NEAR(packet.mSteering[1], expect, 1e-5f);
    }
    // Full lock to either side must give the same size of angle with opposite sign.
    EXPECT_NEAR(DrawCar::DriftSteeringAngle(1.0f), -DrawCar::DriftSteeringAngle(-1.0f), 1e-6f);
}

TEST_F(CarOutput, SoundMapsRpmByGearboxAndReportsDrivenWheelsAndFoldedSlip) {
    struct Case {
        bool automatic;
        float split;
        float slipDegrees;
        float fraction;   // of the rpm range heard
        bool driven[4];   // packet wheels
        float sentDegrees;
    };
    // An automatic is heard over the range up to the redline, 2000 / 5000 = 0.4, and a manual up
    // to the maximum, 2000 / 7000. A torque split of 1 drives packet wheels 0 and 1, 0 drives
    // wheels 2 and 3, and 0.5 drives all four. Slip beyond 90 degrees is folded back with its sign
    // kept, so 100 becomes 80 and -100 becomes -80.
    for (const Case& c : {Case{true, 1.0f, 100.0f, 2000.0f / 5000.0f, {true, true, false, false}, 80.0f},
                          Case{false, 0.5f, -100.0f, 2000.0f / 7000.0f, {true, true, true, true}, -80.0f},
                          Case{true, 0.0f, 30.0f, 2000.0f / 5000.0f, {false, false, true, true}, 30.0f},
                          // 2 radians arrive as pi - 2 (1.1416), -2 as -1.1416.
                          Case{true, 0.0f, 114.591559f, 2000.0f / 5000.0f, {false, false, true, true}, 65.408441f},
                          Case{true, 0.0f, -114.591559f, 2000.0f / 5000.0f, {false, false, true, true}, -65.408441f}}) {
        mCar.mAutomatic = c.automatic;
        mCar.mSplit = c.split;
        mCar.mWheels.mSlipAngle = c.slipDegrees * kPi / 180.0f;
        SoundCar& sound = Sound();
        SoundConn::Pkt_Car_Service packet(0.5f);
        ASSERT_TRUE(Hear(packet));
        EXPECT_FLOAT_EQ(packet.mRPMFraction, c.fraction);
        // The 0.5 given to the packet comes back through the same range: 1000 + 5000 * 0.5 = 3500
        // for an automatic, 1000 + 7000 * 0.5 = 4500 for a manual.
        EXPECT_FLOAT_EQ(sound.GetRPM(), 1000.0f + (c.automatic ? 5000.0f : 7000.0f) * 0.5f);
        for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(packet.mDriven[i], c.driven[i]) << i;
        EXPECT_NEAR(packet.mWheelSlipAngle[2] * 180.0f / kPi, c.sentDegrees, 1e-3f);
        EXPECT_EQ(packet.mContext, Sound::CONTEXT_AI);
        // Chassis wheels 0, 1, 2, 3 arrive as packet wheels 0, 1, 3, 2.
        EXPECT_EQ(packet.mLoad[0], 100.0f);
        EXPECT_EQ(packet.mLoad[1], 200.0f);
        EXPECT_EQ(packet.mLoad[2], 400.0f);
        EXPECT_EQ(packet.mLoad[3], 300.0f);
    }
}

TEST_F(CarOutput, EngineStateAndPausedSound) {
    // With both flags set, sabotage takes precedence and the state is 2. Clearing it on the same
    // behaviour gives 1 for a blown engine, which shows that the state is read anew for each
    // packet.
    mCar.mBlown = mCar.mSabotaged = true;
    SoundCar& sound = Sound();
    SoundConn::Pkt_Car_Service packet(0.0f);
    ASSERT_TRUE(Hear(packet));
    EXPECT_EQ(packet.mEngineState, 2);
    mCar.mSabotaged = false;
    ASSERT_TRUE(Hear(packet));
    EXPECT_EQ(packet.mEngineState, 1);
    sound.Pause(true);
    EXPECT_FALSE(Hear(packet));
}

// The car's bent wheels: the one the test names.
class BentWheel : public IWheelDamage {
public:
    explicit BentWheel(UCOM::Object* owner) : IWheelDamage(owner) {}
    // 1 is the value DrawCar also takes as a damaged wheel; the other wheels report 0.
    int GetWheelDamage(unsigned wheel) const override { return wheel == mWheel ? 1 : 0; }
    unsigned GetNumDamagedWheels() const override { return 1; }
    void DamageWheel(unsigned wheel) override { mWheel = wheel; }
    unsigned mWheel = 0;
};

TEST_F(CarOutput, ABentWheelGoesOutAsTheDamagedStateTheCarAudioStateReads) {
    // Attached to the car before Sound builds the behaviour, so a lookup made during construction
    // can find it.
    BentWheel bent(&mCar);
    bent.mWheel = 2;
    Sound();
    SoundConn::Pkt_Car_Service packet(0.0f);
    ASSERT_TRUE(Hear(packet));
    // Chassis wheel 2 is packet wheel 3.
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(packet.mWheelFlags[i], i == 3 ? SoundConn::WHEEL_SOUND_DAMAGED : SoundConn::WHEEL_SOUND_INTACT) << i;
}

// The car's attachment system with a damage value the test sets.
class Damage : public AttachSystemInPhysicsSD {
public:
    explicit Damage(UCOM::Object* owner) : AttachSystemInPhysicsSD(owner) {}
    float GetCarDamageValue() const override { return mValue; }
    float mValue = 0.0f;
};

// Stands in for the audio side's damage call. A plain function pointer cannot carry a test object,
// so the arguments are kept in statics.
struct SoundState {
    static void Set(HSIMABLE car, float damage) {
        sCar = car;
        sDamage = damage;
    }
    static inline HSIMABLE sCar = nullptr;
    // Starts at -1, which neither expected value equals, so a message that never arrives fails the
    // check.
    static inline float sDamage = -1.0f;
};

TEST_F(CarOutput, DamageAndRepairMessagesSetTheSoundStatesDamage) {
    Damage damage(&mCar);
    Sound();
    // The call table is global and shared with other tests, so the old entry is put back at the
    // end. The checks in between are EXPECTs, which do not leave the function on failure, so the
    // restoring line is still reached.
    const auto saved = Sim::gAudioCalls.mSetCarSoundDamage;
    Sim::gAudioCalls.mSetCarSoundDamage = &SoundState::Set;
    const HSIMABLE car = mCar.GetInstanceHandle();

    damage.mValue = 1.5f;
    const u8 parts[31] = {};
    MNotifyCarDamage(car, parts, 0, 4, 0.0f, Vector3{0, 0, 0}).Send(Verude::kPortOverallDamage);
    EXPECT_EQ(SoundState::sCar, car);
    // A car damage value of 1.5 is expected at the audio side as 0.5.
    EXPECT_FLOAT_EQ(SoundState::sDamage, 0.5f);

    damage.mValue = 0.0f;
    MNotifyCarRepaired(car).Send(Verude::kPortGameplay);
    // The previous check left 0.5 behind, so 0 can come only from the repair message.
    EXPECT_FLOAT_EQ(SoundState::sDamage, 0.0f);
    Sim::gAudioCalls.mSetCarSoundDamage = saved;
}

// The car's bounds: a root and one loose part, the hood, in static storage
// so that the nodes' 4-byte collection slots can hold the view's address.
struct HoodBounds {
    // Node 0 is the root, whose single child is node 1. The hood has no children of its own, and
    // its name hash and attribute key come from differently cased strings, so the two lookups
    // cannot be mistaken for each other.
    CollisionGeometry::Bounds mNodes[2];
    CollisionGeometry::Collection mView{mNodes, 2, nullptr, 0};
    HoodBounds() {
        mNodes[0] = CollisionGeometry::Bounds{};
        mNodes[0].mChildIndex = 1;
        mNodes[0].mNumChildren = 1;
        mNodes[0].mPCloudIndex = -1;
        mNodes[1] = CollisionGeometry::Bounds{};
        mNodes[1].mChildIndex = -1;
        mNodes[1].mPCloudIndex = -1;
        mNodes[1].mHalfDimensions = CollisionGeometry::_V3c{700, 50, 600};
        mNodes[1].mNameHash = UCrc32("HOOD");
        // The key SpawnModel falls back on when it is given no attribute name. It must match the
        // collection the test writes into the vault.
        mNodes[1].mKey = stringhash32("hood");
        // Done last, because the assignments of a fresh Bounds above would wipe out a collection
        // pointer set earlier.
        for (CollisionGeometry::Bounds& b : mNodes) b.mCollection.Set(&mView);
    }
};
HoodBounds gHood;

// Gives a car the hood bounds. DrawVehicle asks for the node once, in its constructor, so this
// must be attached to the car before the draw behaviour is built.
class Boundable : public CollisionGeometry::IBoundable {
public:
    explicit Boundable(UCOM::Object* owner) : CollisionGeometry::IBoundable(owner) {}
    const CollisionGeometry::Bounds* GetGeometryNode() const override { return &gHood.mNodes[0]; }
    bool AddCollisionPrimitive(UCrc32, const Vector3&, float, const Vector3&, UCrc32, const UMath::Vector4&,
                               u16) override {
        return false;
    }
    bool AddCollisionMesh(UCrc32, const UMath::Vector4*, unsigned, UCrc32, u16, bool) override { return false; }
};

// Kept apart from CarOutput because it needs the attribute database the AttribTest fixture
// prepares.
class CarParts : public AttribTest::Fixture {};

TEST_F(CarParts, LoosePartsAreRefusedPastTheirLimitAndWithoutBoundsOrAttributes) {
    kltools::VaultWriter w("db");
    w.AddDatabase(1, {{"float", 4}});
    kltools::AttribClassSpec props;
    props.mKey = Attrib::Gen::kSmackableClass;
    props.mLayoutSize = sizeof(Attrib::Gen::SmackableLayout);
    w.AddClass(props);
    kltools::AttribCollectionSpec hood;
    hood.mKey = stringhash32("hood");
    hood.mClass = props.mKey;
    // A zeroed layout will do, since SpawnModel only asks whether the collection exists.
    hood.mLayout.assign(sizeof(Attrib::Gen::SmackableLayout), 0);
    w.AddCollection(hood);
    AttribTest::LoadedPack pack(kltools::WriteVaultPack({w.Build()}), "db");
    ASSERT_NE(pack.mVault, nullptr);

    Car car;
    Boundable bounds(&car);
    std::unique_ptr<Behavior, Deleter> draw(DrawRaceCar::Construct(BehaviorParams{&car, BEHAVIOR_MECHANIC_DRAW, 0, {}}));
    DrawCar& model = *static_cast<DrawCar*>(draw.get());
    const UCrc32 part("HOOD");
    EXPECT_EQ(model.SpawnModel(UCrc32("TRUNK"), UCrc32(), UCrc32()), nullptr) << "no bounds of that name";
    EXPECT_EQ(model.SpawnModel(part, UCrc32("nothing"), UCrc32()), nullptr) << "no prop attributes";
    std::vector<IModel*> parts;
    // Runs kMaxParts + 1 times, 73 in all. SpawnModel refuses only once the count is above
    // kMaxParts, so the part made at a count of 72 still succeeds and the next is refused.
    for (unsigned i = 0; i <= DrawVehicle::kMaxParts; ++i) {
        IModel* spawned = model.SpawnModel(part, UCrc32(), UCrc32());
        ASSERT_NE(spawned, nullptr) << "part " << i + 1;
        EXPECT_EQ(spawned->GetPartName(), part);
        EXPECT_EQ(spawned->GetParentModel(), static_cast<IModel*>(&model));
        parts.push_back(spawned);
    }
    EXPECT_EQ(DrawVehicle::GetNumParts(), DrawVehicle::kMaxParts + 1);
    EXPECT_EQ(model.SpawnModel(part, UCrc32(), UCrc32()), nullptr) << "the 74th part";
    for (IModel* p : parts) p->ReleaseModel();
    // Releasing a part does not destroy it at once. The count drops in the part's destructor, so
    // the garbage has to be collected before zero can be expected.
    UTL::GarbageNode<Sim::Model, 442>::Collect();
    EXPECT_EQ(DrawVehicle::GetNumParts(), 0u);
}

} // namespace

} // namespace CarOutputTests
