// The damage behaviours and the attachment system on a test car that offers
// a vehicle, a rigid body, a collision body and a chassis, its zone stimuli
// recorded: slow contacts, zones from collisions, the stimulus sequences,
// tyres, the police upright check and props, the overall damage and its
// message to the handling penalty.
#include "physics/damage/attachment_system.h"
#include "physics/damage/damage_vehicle.h"

#include "data/dal_manager.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_params.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/cause.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_system.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace DamageVehicleTests {

namespace {

using UMath::Vector3;
using Info = Sim::Collision::Info;

constexpr float kStep = 1.0f / 60.0f;
// Severity is an impulse divided by this unit: a 1500-kg car whose speed changes by 20 m/s takes
// 30000 N s, which is severity 3.
constexpr float kUnit = 10000.0f; // the default damagespecs' hit-point unit, N s

// An unrotated body: the axis getters and ConvertWorldToLocal agree with each other, so a
// collision arm given in world axes is also the point in car axes. Turning mUp alone tips the car
// for the roll-over check and leaves the impact points where they were.
class Body : public SimTest::RigidBodyStub {
public:
    explicit Body(UCOM::Object* owner) : SimTest::RigidBodyStub(owner) {}
    float GetMass() const override { return mMass; }
    void GetDimension(Vector3& d) const override { d = mHalf; }
    const Vector3& GetDimension() const override { return mHalf; }
    void GetUpVector(Vector3& v) const override { v = mUp; }
    void GetForwardVector(Vector3& v) const override { v = Vector3{0, 0, 1}; }
    void GetRightVector(Vector3& v) const override { v = Vector3{1, 0, 0}; }
    void ConvertWorldToLocal(Vector3&, bool) const override {} // the car stands on the world axes
    float mMass = 1500.0f;
    // Half sizes, which Classify halves again: the front begins beyond z = 1.1 and the right side
    // beyond x = 0.45. The front hits in these tests, at z = 2.0, therefore clear the limit by a
    // wide margin.
    Vector3 mHalf{0.9f, 0.7f, 2.2f};
    Vector3 mUp{0, 1, 0};
};

class Collider : public SimTest::CollisionBodyStub {
public:
    explicit Collider(UCOM::Object* owner) : SimTest::CollisionBodyStub(owner) {}
    bool IsModeling() const override { return true; }
    const Vector3& GetUpVector() const override { return mUp; }
    const UMath::Vector4& GetGroundNormal() const override { return mGround; }
    // Separate from Body::mUp. The police upright tests turn this one over, the roll-over test of
    // the attachment system turns the body's, so a test has to flip the vector that its subject
    // reads.
    Vector3 mUp{0, 1, 0};
    UMath::Vector4 mGround{0, 1, 0, 0};
};

class Wheels : public SimTest::ChassisStub {
public:
    explicit Wheels(UCOM::Object* owner) : SimTest::ChassisStub(owner) {}
    unsigned GetNumWheels() const override { return 4; }
    unsigned GetNumWheelsOnGround() const override { return mOnGround; }
    // The police tests set this to 0 together with a downward mUp to put the car off its wheels,
    // and back to 4 to put it on them again.
    unsigned mOnGround = 4;
};

class Car : public UCOM::Object, public ISimable, public IVehicle {
public:
    // The bases are built before the members, so the interface object is ready when the three
    // stubs take the car as their owner. Behaviours made on the car then reach body, collider and
    // chassis through it.
    explicit Car(int driverClass = 0)
        : UCOM::Object(16), ISimable(this), IVehicle(this), mBody(this), mCollider(this), mWheels(this),
          mDriverClass(driverClass) {}
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return &mBody; }
    void GetLinearVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 GetSimableType() const override { return 1; }
    bool IsPlayer() const override { return mPlayer; }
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
    int GetDriverClass() const override { return mDriverClass; }
    void SetDriverClass(int c) override { mDriverClass = c; }
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override {}
    IModel* GetModel() override { return mModel; }
    const IModel* GetModel() const override { return mModel; }

    Body mBody;
    Collider mCollider;
    Wheels mWheels;
    // 2 stands for a police car here: the impact test expects the police stimulus from a striking
    // car of this class.
    int mDriverClass;
    // Stays false in these tests, so no expected sequence holds kStimulusCollisionPlayer. The roll
    // test marks the player's car by membership of VEHICLE_PLAYERS, not by this flag.
    bool mPlayer = false;
    IModel* mModel = nullptr; // not owned
};

// A car's model as far as its cause goes.
class CarModel : public Sim::Model {
public:
    CarModel() : Sim::Model(nullptr, nullptr, UCrc32(), 0) {}
    void OnProcessFrame(float) override {}
    void GetTransform(UMath::Matrix4& m) const override { m = UMath::Matrix4::kIdentity; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    Attrib::Instance mAttributes;

protected:
    bool OnDraw(Sim::Packet*) override { return false; }
};

// Whoever drives a car, as the cause of what the car sets in motion.
class Driver : public ICause {
public:
    // The cause is made on the car's own object, which ties the handle given to SetCausality to
    // the car that may be in the players' list.
    explicit Driver(Car& car) : ICause(&car) {}
    void OnCausedCollision(const Info&, ISimable*, ISimable*) override {}
    void OnCausedExplosion(IExplosion*, ISimable*) override {}
};

// A street prop moving as a real body (the police check asks it whether it is immobile).
class Prop : public UCOM::Object, public ISimable {
public:
    Prop() : UCOM::Object(4), ISimable(this) {}
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return mBody; }
    void GetLinearVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 GetSimableType() const override { return 2; }
    // Null until Bin has built the body, because the body needs the prop as its owner first. Owned
    // by the fixture's mBodies.
    RigidBody* mBody = nullptr;
};

// The zone stimuli a behaviour sends, in order.
template <class T>
class Recording : public T {
public:
    // Passes no extra interfaces. T's constructor is protected, so a derived class like this one
    // can call it where a test could not.
    explicit Recording(const BehaviorParams& params) : T(params, 0) {}
    std::vector<std::pair<unsigned, u32>> mSent; // (zone, stimulus)

protected:
    // Stands in for the owner's event sequencer, which the test car does not have. Returning true
    // reports that the zone's system exists; false would mean there is none.
    bool ProcessZoneStimulus(DamageZone::ID zone, u32 stimulus, float) override {
        mSent.emplace_back(zone, stimulus);
        return true;
    }
};

struct Deleter {
    void operator()(Behavior* b) const { delete b; }
};

// Owns everything a test builds, so the references handed out by the helpers stay good until
// TearDown. The vectors hold pointers, so adding a second car does not move the first.
class CarDamage : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The attribute pack has to be in place before any behaviour is made, since the damage
        // behaviours hold a damagespecs accessor. Without a vault the rest of the set-up is
        // pointless, hence the ASSERT.
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        EventSys::InitParameters p = EventSys::DefaultParameters();
        // The overall damage travels as a queued message, so the event system is started with
        // messages on.
        p.mStartMessages = true;
        EventSys::Start(p);
        Sim::Internal::CreateCollisionDispatcher();
        Sim::Internal::mTime = 0.0f;
    }
    void TearDown() override {
        // Queued messages are dropped first, so that none is left for a handler whose behaviour is
        // about to be deleted.
        EventSys::ClearQueues(-1);
        // Takes back the damage option served by the racer test, which would otherwise carry over
        // into the next one.
        gTheDALManager.UnserveAll();
        // Users go before what they use: a damage behaviour keeps bare pointers to the attachment
        // system, the rigid body and the collision body, and the last two live inside the car. The
        // cars therefore go last.
        mBehaviors.clear();
        mSystems.clear();
        mBodies.clear();
        mProps.clear();
        mCars.clear();
        // After the behaviours and systems, which listen for collisions.
        Sim::Internal::DestroyCollisionDispatcher();
        // After the behaviours, whose attribute accessors refer to the loaded data.
        mPack.reset();
        Fixture::TearDown();
    }

    Car& NewCar(int driverClass = 0) {
        mCars.push_back(std::make_unique<Car>(driverClass));
        return *mCars.back();
    }
    template <class T>
    Recording<T>& Damage(Car& car) {
        // The record is left empty because the damage behaviours read nothing from it. The result
        // is owned by mBehaviors, and the caller gets a reference only.
        BehaviorParams params{&car, BEHAVIOR_MECHANIC_DAMAGE, 0, {}};
        auto* b = new Recording<T>(params);
        mBehaviors.emplace_back(b);
        return *b;
    }
    AttachSystemInPhysicsSD& Attach(Car& car) {
        // Cast down to the concrete system because the tests also drive OnCollision and SetPaused
        // directly.
        mSystems.emplace_back(static_cast<AttachSystemInPhysicsSD*>(DamagePublic::CreateAttachmentSystem(&car)));
        return *mSystems.back();
    }
    DamagePhysics& Handling(Car& car) {
        BehaviorParams params{&car, BEHAVIOR_MECHANIC_DAMAGEPHYSICS, 0, {}};
        // Goes through Construct because the constructor of DamagePhysics is private.
        Behavior* b = DamagePhysics::Construct(params);
        mBehaviors.emplace_back(b);
        return *static_cast<DamagePhysics*>(b);
    }
    Prop& Bin(float mass) {
        // The prop comes first, without a body: RigidBody::Construct takes it as owner, and only
        // then can mBody be filled in. The prop and its body are kept in separate vectors and
        // cleared body first.
        mProps.push_back(std::make_unique<Prop>());
        const Vector3 zero{0, 0, 0}, inertia{mass, mass, mass}, half{0.3f, 0.5f, 0.3f}, at{0, 50, 0};
        RBComplexParams record(at, zero, zero, UMath::Matrix4::kIdentity, mass, inertia, half, nullptr, true, 0);
        BehaviorParams params{mProps.back().get(), BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}};
        Behavior* b = RigidBody::Construct(params);
        mBodies.emplace_back(b);
        mProps.back()->mBody = static_cast<RigidBody*>(b);
        return *mProps.back();
    }
    // A wall hit on the middle of the right door: the normal points into the car.
    static Info DoorHit(const Car& car, float closing, float dv) {
        // The arm lies at z = 0 and y = 0, inside the front, rear, top and bottom limits, so
        // Classify falls through to its last line, where x = 0.9 gives the right side. closing
        // decides whether the contact counts at all, dv how severe it is.
        Info info;
        info.SetType(Info::kWorld);
        info.mObjA = car.GetInstanceHandle();
        info.mClosingVelocity = Vector3{closing, 0, 0};
        info.mNormal = Vector3{-1, 0, 0};
        info.mArmA = Vector3{0.9f, 0.0f, 0.0f};
        info.mObjADVel = dv;
        return info;
    }
    // A head-on hit of a (owner side A, travelling +z) into b.
    static Info HeadOn(const Car& a, const Car& b, float speed) {
        Info info;
        info.SetType(Info::kObject);
        info.mObjA = a.GetInstanceHandle();
        info.mObjB = b.GetInstanceHandle();
        info.mClosingVelocity = Vector3{0, 0, -speed};
        info.mNormal = Vector3{0, 0, -1};
        info.mArmA = Vector3{0, 0, 2.2f};
        info.mArmB = Vector3{0, 0, 2.2f};
        // Both cars get half the closing speed as their change of velocity, whatever their masses;
        // the mass difference comes from the bodies.
        info.mObjADVel = info.mObjBDVel = speed / 2.0f;
        return info;
    }

    // Declared in the order of construction, so the implicit destruction in reverse matches the
    // order in TearDown.
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<std::unique_ptr<Car>> mCars;
    std::vector<std::unique_ptr<Prop>> mProps;
    std::vector<std::unique_ptr<Behavior, Deleter>> mBodies;
    std::vector<std::unique_ptr<AttachSystemInPhysicsSD>> mSystems;
    std::vector<std::unique_ptr<Behavior, Deleter>> mBehaviors;
};

// Builds the expected keys in the order PlanImpact writes them. impacts is a count, while damages
// lists levels starting from 1: Keys({c}, 3, {1, 2}) gives c, impact stimuli 0 to 2, then damage
// stimuli 0 and 1.
std::vector<u32> Keys(std::initializer_list<u32> head, unsigned impacts, std::initializer_list<unsigned> damages) {
    std::vector<u32> keys(head);
    for (unsigned i = 0; i < impacts; ++i) keys.push_back(DamageZone::GetImpactStimulus(i));
    for (unsigned d : damages) keys.push_back(DamageZone::GetDamageStimulus(d - 1));
    return keys;
}

// Drops the zones, so tests that care where a hit landed check them separately.
std::vector<u32> KeysOf(const std::vector<std::pair<unsigned, u32>>& sent) {
    std::vector<u32> keys;
    for (const auto& s : sent) keys.push_back(s.second);
    return keys;
}

TEST_F(CarDamage, SlowContactsChangeNothingAndDoorHitsGoToTheRightSide) {
    Car& car = NewCar();
    auto& damage = Damage<DamageVehicle>(car);
    // Below 1 m/s of closing speed: no impact at all.
    damage.OnCollision(DoorHit(car, 0.9f, 20.0f));
    EXPECT_TRUE(damage.mSent.empty());
    EXPECT_EQ(damage.GetZoneDamage(), 0u);

    // The same hit at 3 m/s, 20 m/s of speed change: severity 3 on the right side (zone 3).
    damage.OnCollision(DoorHit(car, 3.0f, 20.0f));
    ASSERT_FALSE(damage.mSent.empty());
    for (const auto& s : damage.mSent) EXPECT_EQ(s.first, unsigned(DamageZone::DZ_RIGHT));
    // 1500 kg times 20 m/s over 10000 is 3: three impact stimuli, but the level stops at 2, which
    // from a zone at 0 sends both damage stimuli.
    EXPECT_EQ(KeysOf(damage.mSent), Keys({DamageZone::kStimulusCollision}, 3, {1, 2}));
    EXPECT_EQ(DamageVehicle::ZoneLevel(damage.GetZoneDamage(), DamageZone::DZ_RIGHT), 2u);
}

TEST_F(CarDamage, ImpactSeveritiesSendTheirStimuliAndRaiseTheZone) {
    Car& car = NewCar();
    Car& cop = NewCar(2);
    auto& damage = Damage<DamageVehicle>(car);
    const Vector3 front{0, 0, 2.0f}, into{0, 0, -1};
    struct Step {
        float severity;
        std::vector<u32> want;
        unsigned level;
    } steps[] = {
        {1.9f, Keys({DamageZone::kStimulusCollision}, 1, {1}), 1},
        {5.0f, Keys({DamageZone::kStimulusCollision}, 5, {2}), 2},
        {9.0f, Keys({DamageZone::kStimulusCollision}, 6, {}), 2},
    };
    // The steps share one behaviour, so each starts from the level left by the one before. 1.9
    // truncates to 1 and raises the zone to 1; 5.0 sends only the second damage stimulus; 9.0 is
    // cut to six impacts and finds the zone already at 2.
    for (const Step& s : steps) {
        damage.mSent.clear();
        damage.OnImpact(front, into, s.severity * kUnit, 10.0f, SimSurface(), nullptr);
        EXPECT_EQ(KeysOf(damage.mSent), s.want) << s.severity;
        EXPECT_EQ(DamageVehicle::ZoneLevel(damage.GetZoneDamage(), DamageZone::DZ_FRONT), s.level) << s.severity;
    }
    // Struck by a police car: the vehicle and police stimuli; after Destroy no damage stimuli.
    damage.Destroy();
    EXPECT_EQ(DamageVehicle::ZoneLevel(damage.GetZoneDamage(), DamageZone::DZ_REAR), 6u);
    damage.mSent.clear();
    // 2.5 truncates to two impacts. The rear zone is at 6, so the level 2 of this hit neither
    // sends damage stimuli nor lowers the zone.
    damage.OnImpact(Vector3{0, 0, -2.0f}, Vector3{0, 0, 1}, 2.5f * kUnit, 10.0f, SimSurface(), &cop);
    EXPECT_EQ(KeysOf(damage.mSent), Keys({DamageZone::kStimulusCollision, DamageZone::kStimulusCollisionVehicle,
                                          DamageZone::kStimulusCollisionCop},
                                         2, {}));
    // A reset clears the zones.
    damage.ResetDamagePrivate();
    EXPECT_EQ(damage.GetZoneDamage(), 0u);
}

TEST_F(CarDamage, RacerTyresAndTheDamageOption) {
    Car& car = NewCar();
    auto& racer = Damage<DamageRacer>(car);
    ISpikeable* spikes = nullptr;
    ASSERT_TRUE(car.ISimable::QueryInterface(&spikes));
    spikes->Puncture(1);
    // Must be ignored: the car has four wheels, and GetTireDamage(7) is checked to be 0 below.
    spikes->Puncture(7); // no such wheel
    for (int i = 1; i <= 10; ++i) {
        racer.OnTaskSimulate(kStep);
        // 1 is a punctured tyre that still holds, 2 a blown one. The change comes on the tenth
        // step.
        EXPECT_EQ(racer.GetTireDamage(1), i < 10 ? 1 : 2) << "step " << i;
    }
    EXPECT_EQ(racer.GetNumBlowouts(), 1u);
    EXPECT_EQ(racer.GetTireDamage(7), 0);

    // With the damage option off nothing shows, but tyres still go.
    gTheDALManager.ServeInt(DamageRacer::kDamageOptionKey, 0);
    racer.Destroy();
    // SetBits drops this call while visuals are off, so the light has to be damaged again once the
    // option is on.
    racer.DamageLight(0x3, true);
    EXPECT_EQ(racer.GetZoneDamage(), 0u);
    EXPECT_FALSE(racer.IsLightDamaged(0x1));
    spikes->Puncture(2);
    EXPECT_EQ(racer.GetTireDamage(2), 1);
    gTheDALManager.ServeInt(DamageRacer::kDamageOptionKey, 1);
    racer.Destroy();
    racer.DamageLight(0x3, true);
    EXPECT_EQ(DamageVehicle::ZoneLevel(racer.GetZoneDamage(), DamageZone::DZ_TOP), 6u);
    // Mask 0x3 set two lights; asking for one of them is enough.
    EXPECT_TRUE(racer.IsLightDamaged(0x1));
    racer.ResetDamagePrivate();
    EXPECT_EQ(racer.GetNumBlowouts(), 0u);
    EXPECT_EQ(racer.GetTireDamage(2), 0);
}

TEST_F(CarDamage, PoliceCarOnItsRoofIsWreckedAndBinsDoNoHarm) {
    Car& car = NewCar(2);
    auto& cop = Damage<DamageCopCar>(car);
    car.mCollider.mUp = Vector3{0, -1, 0};
    car.mWheels.mOnGround = 0;
    // 0.5 adds up without rounding, so twelve calls give exactly 6.0. The limit has to be
    // exceeded, not reached, and the thirteenth call at 6.5 s wrecks the car.
    for (int i = 0; i < 12; ++i) cop.CheckUpright(0.5f); // 6.0 s: not yet over
    EXPECT_EQ(cop.GetZoneDamage(), 0u);
    cop.CheckUpright(0.5f);
    EXPECT_EQ(DamageVehicle::ZoneLevel(cop.GetZoneDamage(), DamageZone::DZ_FRONT), 6u);
    // Back on its wheels the timer starts again.
    car.mWheels.mOnGround = 4;
    cop.CheckUpright(0.5f);
    EXPECT_EQ(cop.GetNotUprightTime(), 0.0f);
    // Clears the front zone from 6; otherwise the level 2 expected of the fixed bin below could
    // not show.
    cop.ResetDamagePrivate();

    // A 50-kg bin that moves does no damage; the same bin fixed in place does.
    Prop& bin = Bin(50.0f);
    const Vector3 front{0, 0, 2.0f}, into{0, 0, -1};
    cop.OnImpact(front, into, 3.0f * kUnit, 10.0f, SimSurface(), &bin);
    EXPECT_TRUE(cop.mSent.empty());
    // Only the attachment changes between the two impacts, so mass alone, far under the 2000-kg
    // limit, does not excuse a fixed prop.
    bin.mBody->AttachedToWorld(true, 1.0f);
    cop.OnImpact(front, into, 3.0f * kUnit, 10.0f, SimSurface(), &bin);
    EXPECT_EQ(DamageVehicle::ZoneLevel(cop.GetZoneDamage(), DamageZone::DZ_FRONT), 2u);
}

// Off its wheels with the first player's car as its last cause a police car
// is wrecked at once; with another's, or none, it waits out its 6 s; on its
// wheels nobody's cause wrecks it.
TEST_F(CarDamage, PoliceCarRolledByThePlayersCarIsWreckedAtOnce) {
    Car& player = NewCar(0);
    Car& other = NewCar(3);
    Car& car = NewCar(2);
    // The police check tells the player's car by this list, so other, which is not added, acts as
    // the control.
    player.AddToList(VEHICLE_PLAYERS);
    Driver playerDriver(player), otherDriver(other);
    CarModel model;
    car.mModel = &model;
    auto& cop = Damage<DamageCopCar>(car);
    struct Case {
        const char* what;
        HCAUSE cause;
        unsigned onGround;
        bool wrecked;
    };
    const Case cases[] = {
        {"no cause", nullptr, 0, false},
        {"another car's", otherDriver.GetInstanceHandle(), 0, false},
        {"the player's", playerDriver.GetInstanceHandle(), 0, true},
        {"the player's, on its wheels", playerDriver.GetInstanceHandle(), 4, false},
    };
    car.mCollider.mUp = Vector3{0, -1, 0};
    for (const Case& c : cases) {
        // The third case leaves the zones at 6, which would make the fourth look wrecked too. One
        // call of 0.5 s per case is far below the 6-s limit, so only the cause can wreck the car.
        cop.ResetDamagePrivate();
        car.mWheels.mOnGround = c.onGround;
        model.SetCausality(c.cause, 0.0f);
        cop.CheckUpright(0.5f);
        EXPECT_EQ(DamageVehicle::ZoneLevel(cop.GetZoneDamage(), DamageZone::DZ_FRONT), c.wrecked ? 6u : 0u) << c.what;
    }
    // Undoes AddToList while the car still exists.
    player.UnList();
}

// What arrived on "OverallDamage".
struct Heard {
    void OnDamage(const MNotifyCarDamage& m) {
        mMessages.push_back(m);
        // Copies the message and notes its size on arrival, for checking after the flush.
        mSizes.push_back(m.GetSize());
    }
    std::vector<MNotifyCarDamage> mMessages;
    std::vector<u32> mSizes;
};

TEST_F(CarDamage, OverallDamageReachesTheHandlingPenalty) {
    Heard heard;
    // Registered for any object on the port, next to the handling behaviour's own handler, so the
    // test sees the same messages; destroyed at the end because heard is a local.
    const Verude::HHANDLER h = Verude::Handler::Create<MNotifyCarDamage, Heard, Heard>(
        &heard, &Heard::OnDamage, Verude::kPortOverallDamage, 0);
    Car& car = NewCar();
    Car& heavy = NewCar();
    Car& light = NewCar();
    heavy.mBody.mMass = 3000.0f;
    light.mBody.mMass = 750.0f;
    AttachSystemInPhysicsSD& system = Attach(car);
    DamagePhysics& handling = Handling(car);
    IAttachmentSystem* found = nullptr;
    ASSERT_TRUE(car.ISimable::QueryInterface(&found));

    // 125 mph head-on into the light car: 0.5; queued, not delivered yet.
    system.OnCollision(HeadOn(car, light, 55.87875f));
    EXPECT_NEAR(found->GetCarDamageValue(), 0.5f, 1e-5f);
    EXPECT_TRUE(heard.mMessages.empty());
    EventSys::Flush(EventSys::kQueueGeneral);
    ASSERT_EQ(heard.mMessages.size(), 1u);
    EXPECT_EQ(heard.mSizes[0], 72u);
    EXPECT_EQ(heard.mMessages[0].GetObject(), car.GetInstanceHandle());
    EXPECT_EQ(heard.mMessages[0].GetPartCount(), 1u);
    // The arm is (0, 0, 2.2): a hit exactly on the centre line counts as left as well as front.
    EXPECT_EQ(heard.mMessages[0].GetImpactSides(), u32(OverallDamage::kLeft | OverallDamage::kFront));
    EXPECT_EQ(handling.GetLevel().GetDamageLevel(), 0);

    // Into the heavy car: 1.0, level 1; a weaker hit after it sends nothing.
    system.OnCollision(HeadOn(car, heavy, 55.87875f));
    // At 30 m/s the hit is weaker than the one just taken, so the value stays at 1.0 and two
    // messages in all have arrived.
    system.OnCollision(HeadOn(car, heavy, 30.0f));
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(heard.mMessages.size(), 2u);
    EXPECT_NEAR(found->GetCarDamageValue(), 1.0f, 1e-5f);
    EXPECT_EQ(handling.GetLevel().GetDamageLevel(), 1);
    EXPECT_EQ(handling.GetLevel().GetLoads(), 1u);
    // A slightly harder hit stays at level 1: the level-1 collection is not loaded again.
    system.OnCollision(HeadOn(car, heavy, 60.0f));
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(heard.mMessages.size(), 3u);
    EXPECT_EQ(handling.GetLevel().GetLoads(), 1u);
    EXPECT_FLOAT_EQ(handling.CalcDamagedDragCoef(0.3f), 0.3f * 1.1f);

    // A collision of two other cars is not this car's.
    system.OnCollision(HeadOn(heavy, light, 100.0f));
    // Hits up to the 32nd still send; the part count stops at 31.
    for (int i = 4; i <= 32; ++i) system.OnCollision(HeadOn(car, heavy, 60.0f + float(i)));
    EventSys::Flush(EventSys::kQueueGeneral);
    ASSERT_EQ(heard.mMessages.size(), 32u);
    EXPECT_EQ(heard.mMessages.back().GetPartCount(), 31u);
    Verude::Handler::Destroy(h);
}

TEST_F(CarDamage, RollingOverWrecksTheCarAndPausedOrDisabledSystemsHearNothing) {
    Car& car = NewCar();
    auto& damage = Damage<DamageVehicle>(car);
    AttachSystemInPhysicsSD& system = Attach(car);
    Info ground;
    ground.SetType(Info::kGround);
    ground.mObjA = car.GetInstanceHandle();
    system.OnCollision(ground);
    EXPECT_EQ(system.GetCarDamageValue(), 0.0f);
    // The car is turned over only while the system is paused, so the same contact gives nothing
    // now and the full 3.0 once the pause ends.
    system.SetPaused(true);
    car.mBody.mUp = Vector3{0, -1, 0};
    system.OnCollision(ground);
    EXPECT_EQ(system.GetCarDamageValue(), 0.0f);
    system.SetPaused(false);
    system.OnCollision(ground);
    EXPECT_EQ(system.GetCarDamageValue(), 3.0f);
    // The roll-over reaches the damage behaviour too: its bottom zone is at the destroyed level.
    EXPECT_EQ(DamageVehicle::ZoneLevel(damage.GetZoneDamage(), DamageZone::DZ_BOTTOM), 6u);

    // A damage reset through the system clears both.
    IDamageReset* reset = nullptr;
    ASSERT_TRUE(car.ISimable::QueryInterface(&reset));
    reset->ResetDamage();
    EXPECT_EQ(system.GetCarDamageValue(), 0.0f);
    EXPECT_EQ(damage.GetZoneDamage(), 0u);
    int called = 0;
    // The callback runs at once and its own result, the incremented count, is passed back.
    EXPECT_EQ(system.PostLoadRequest([](void* n) { return ++*static_cast<int*>(n); }, &called), 1);
    EXPECT_EQ(called, 1);
}

} // namespace

} // namespace DamageVehicleTests
