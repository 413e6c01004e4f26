// The car reset, the spike strip and the effects on a test car whose
// placement, body axes, wheels, road surfaces and attributes the test sets:
// the cookie trail, refused manual resets, the void and roof rules, reset
// zones, a failed placement, a strip crossed at speed; hit thresholds and
// intensity, the surface fallback, the car's underside and the scrape hold.
#include "physics/vehicle/chassis_tables.h"
#include "physics/vehicle/draw_vehicle.h"
#include "physics/vehicle/effects.h"
#include "physics/vehicle/reset_car.h"
#include "physics/vehicle/spike_strip.h"

#include "data/dal_manager.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "physics/dynamics/collision_geometry.h"
#include "physics/smackable_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/simable.h"
#include "sim/iface/spikeable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_system.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vault_writer.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"
#include "tools/track/track_data_writer.h"
#include "world/collision/collision_assets.h"
#include "world/roads/road_network.h"
#include "world/track/track_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace CarBehaviorsTests {

namespace {

using UMath::Vector3;

// The collision state the behaviours see: the body counts as modelling and stands upright on flat
// ground until a test writes to it. Roll turns the car over through mUp here; the up vector that
// Body reports stays {0, 1, 0}.
class Collider : public SimTest::CollisionBodyStub {
public:
    explicit Collider(UCOM::Object* owner) : SimTest::CollisionBodyStub(owner) {}
    bool IsModeling() const override { return true; }
    const Vector3& GetUpVector() const override { return mUp; }
    const UMath::Vector4& GetGroundNormal() const override { return mGround; }
    Vector3 mUp{0, 1, 0};
    UMath::Vector4 mGround{0, 1, 0, 0};
};

// Two counters describe four wheels by index: wheel w is on the ground while w < mOnGround, and
// over the void while w < mOffSurface. With mOnGround 3, wheels 0 to 2 touch and wheel 3 hangs.
// The counters are independent, so a wheel can be on the ground and over the void at once, as the
// void test has it.
class Wheels : public SimTest::ChassisStub {
public:
    explicit Wheels(UCOM::Object* owner) : SimTest::ChassisStub(owner) {}
    unsigned GetNumWheels() const override { return 4; }
    unsigned GetNumWheelsOnGround() const override { return mOnGround; }
    bool IsWheelOnGround(unsigned w) const override { return w < mOnGround; }
    const SimSurface& GetWheelRoadSurface(unsigned w) const override { return w < mOffSurface ? mVoid : mRoad; }
    UMath::Vector3 GetWheelCenterPos(unsigned w) const override { return mCentres[w]; }
    float GetWheelRadius(unsigned) const override { return 0.3f; }
    unsigned mOnGround = 4;
    unsigned mOffSurface = 0; // the first n wheels stand over the void
    SimSurface mRoad, mVoid;
    // Wheels 0 and 1 are the front axle (z 1.3), 2 and 3 the rear (z -1.3). With a radius of 0.3
    // and centres at y 0.3 the tyres just reach y 0. The strip test depends on these places.
    Vector3 mCentres[4] = {{-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
};

// A body with fixed world axes at the origin: its matrix and its up and forward vectors do not
// follow the car's mPosition or mHeading. A test that needs the car's pose must go through Car;
// the velocity is the one motion value set here, and Car::GetLinearVelocity returns the same one.
class Body : public SimTest::RigidBodyStub {
public:
    Body(UCOM::Object* owner, ISimable* simable) : SimTest::RigidBodyStub(owner), mSimable(simable) {}
    ISimable* GetOwner() const override { return mSimable; }
    const Vector3& GetLinearVelocity() const override { return mVelocity; }
    void GetMatrix4(UMath::Matrix4& m) const override { m = UMath::Matrix4::kIdentity; }
    void GetUpVector(Vector3& v) const override { v = Vector3{0, 1, 0}; }
    void GetForwardVector(Vector3& v) const override { v = Vector3{0, 0, 1}; }
    void GetDimension(Vector3& d) const override { d = mHalf; }
    const Vector3& GetDimension() const override { return mHalf; }
    // Half extents: x is half the width, y half the height, z half the length.
    Vector3 mHalf{0.9f, 0.7f, 2.0f};
    ISimable* mSimable;
    Vector3 mVelocity{0, 0, 0};
};

// One object answers for the whole car: its own interfaces come from the bases, while the
// collider, wheels and body are members built with the car as their owner. The bases are
// constructed first, so the UCOM object exists before the members are handed it. Tests steer
// behaviour by writing the public fields and read back what a behaviour did from the same fields.
class Car : public UCOM::Object, public ISimable, public IVehicle, public IRBVehicle, public ISpikeable {
public:
    explicit Car(int driverClass)
        : UCOM::Object(16), ISimable(this), IVehicle(this), IRBVehicle(this), ISpikeable(this), mCollider(this),
          mWheels(this), mBody(this, this), mDriverClass(driverClass) {}
    const Vector3& GetPosition() const override { return mPosition; }
    // Only the forward row (v2) and the position row (v3) follow the car; the other two stay those
    // of the identity, even when the heading is turned. Code under test can take place and
    // direction from this matrix, but not a turned side axis.
    void GetTransform(UMath::Matrix4& m) const override {
        m = UMath::Matrix4::kIdentity;
        m.v2 = UMath::Vector4{mHeading.x, mHeading.y, mHeading.z, 0};
        m.v3 = UMath::Vector4{mPosition.x, mPosition.y, mPosition.z, 1};
    }
    IRigidBody* GetRigidBody() override { return &mBody; }
    const Attrib::Instance* GetAttributes() const override { return mAttributes; }
    void GetLinearVelocity(Vector3& v) const override { v = mBody.mVelocity; }
    void GetAngularVelocity(Vector3& v) const override { v = Vector3{0, 0, 0}; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    // The interface asks for a mutable ISimable from a const method, hence the cast; the car is
    // its own simable.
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
    // With mCanPlace false the call changes nothing and reports failure. Otherwise the car takes
    // the place and heading exactly as given, with no ground search, so a test can compare the
    // position with a cookie directly. mPlacements counts successful placements alone.
    bool SetVehicleOnGround(const Vector3& position, const Vector3& heading, bool) override {
        if (!mCanPlace) return false;
        mPosition = position;
        mHeading = heading;
        ++mPlacements;
        return true;
    }
    void SetTargetPosition(const Vector3&) override {}
    void SetCollisionMass(float) override {}
    void SetCollisionCOG(const Vector3&) override {}
    void EnableObjectCollisions(bool) override {}
    bool AreObjectCollisionsEnabled() const override { return true; }
    // Mode and time are just recorded. Nothing here counts the time down, so the protection lasts
    // until a test sets mInvulnerability back itself.
    void SetInvulnerability(eInvulnerablitiy mode, float time) override {
        mInvulnerability = mode;
        mInvulnerableFor = time;
    }
    eInvulnerablitiy GetInvulnerability() const override { return mInvulnerability; }
    void SetReactions(int, const Attrib::Collection*) override {}
    const Attrib::Collection* GetReactions(int) const override { return nullptr; }
    int GetTireDamage(unsigned w) const override { return mTires[w]; }
    // Damage 1 is a puncture. A test can store 2 for a tyre already blown: a mistaken second
    // puncture would then show as a drop from 2 to 1.
    void Puncture(unsigned w) override { mTires[w] = 1; }

    Collider mCollider;
    Wheels mWheels;
    Body mBody;
    int mDriverClass;
    Vector3 mPosition{0, 0, 0};
    Vector3 mHeading{0, 0, 1};
    bool mCanPlace = true;
    int mPlacements = 0;
    eInvulnerablitiy mInvulnerability = INVULNERABLE_NONE;
    float mInvulnerableFor = 0.0f;
    int mTires[4] = {};
    const Attrib::Instance* mAttributes = nullptr;
};

// The least owner a spike strip needs in these tests: a simable with no rigid body, at the origin.
// The strip's shape reaches OnCollide as a separate geometry, so nothing here describes it.
class Prop : public UCOM::Object, public ISimable {
public:
    Prop() : UCOM::Object(4), ISimable(this) {}
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(Vector3& v) const override { v = Vector3{0, 0, 0}; }
    void GetAngularVelocity(Vector3& v) const override { v = Vector3{0, 0, 0}; }
    bool IsRigidBodySimple() const override { return true; }
    void Kill() override {}
};

// The world under the car as the test says (the car has no world position).
class TestReset : public ResetCar {
public:
    explicit TestReset(const BehaviorParams& params) : ResetCar(params) {}
    // Both flags start true, so a fresh reset behaves as on solid ground until a test clears one.
    // mOnSurface tells of the car's present place, mGround of a place it is about to be put.
    bool mOnSurface = true;
    bool mGround = true;

protected:
    bool IsOnSurface() const override { return mOnSurface; }
    bool HasGroundAt(const Vector3&) const override { return mGround; }
};

// Gives a test one car and its reset on sample attributes. The usual course is Make, a first Check
// to drop a cookie, then Drive or Roll, then ResetVehicle or a further Check. The car has no
// vehicle AI unless the test adds one.
class CarReset : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        // Must follow the loading of the pack: Make looks asphalt up among the surfaces, and they
        // come from the attributes just loaded.
        SimSurface::InitSystem();
        EventSys::Start(EventSys::DefaultParameters());
        Sim::Internal::mTime = 0.0f;
    }
    // Takes things down against their dependencies: the reset before the car it reads, the car
    // before the pack its road surface comes from. The served values are dropped too, so a
    // multiplayer flag does not leak into the next test.
    void TearDown() override {
        EventSys::ClearQueues(-1);
        gTheDALManager.UnserveAll();
        mReset.reset();
        mCar.reset();
        mPack.reset();
        SimSurface::InitSystem();
        Fixture::TearDown();
    }

    // Starts afresh with a new car at the origin, four wheels down on asphalt, and an empty trail.
    // Driver class 0 is the player's car in these tests, 1 another driver's. The earlier car and
    // reset are destroyed, so a reference from a previous call is dead.
    ResetCar& Make(int driverClass = 1) {
        mReset.reset(); // it reads its car when it goes
        mCar = std::make_unique<Car>(driverClass);
        mCar->mWheels.mRoad = SimSurface(SimSurface::Lookup(UCrc32(kltools::kSurfaceAsphalt)));
        BehaviorParams params{mCar.get(), BEHAVIOR_MECHANIC_RESET, 0, {}};
        // Built directly rather than through the factory, because the factory would make a plain
        // ResetCar without the two overridden ground tests.
        mReset.reset(new TestReset(params));
        return *mReset;
    }
    // Drives forward (+z) in steps of 0.5 m, one check each.
    void Drive(ResetCar& reset, float metres) {
        // The small margin keeps rounding in d from adding a step: 10 m gives exactly 20 moves and
        // 20 checks.
        for (float d = 0.0f; d < metres - 1e-4f; d += 0.5f) {
            mCar->mPosition.z += 0.5f;
            reset.Check(1.0f / 60.0f);
        }
    }
    // Turns the car over with no wheel down and leaves it so. The position does not change and the
    // state persists, so a second call continues the same roll: 4 s and then 0.5 s make 4.5 s in
    // the reset's eyes.
    void Roll(ResetCar& reset, float seconds, float step) {
        mCar->mCollider.mUp = Vector3{0, -1, 0};
        mCar->mWheels.mOnGround = 0;
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) reset.Check(step);
    }

    // Deletes through the base class, so the same deleter serves a TestReset and whatever a
    // Construct function or the factory returns as a Behavior.
    struct Deleter {
        void operator()(Behavior* b) const { delete b; }
    };
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<Car> mCar;
    std::unique_ptr<TestReset, Deleter> mReset;
};

// Covers spacing, capacity and use of the trail. A cookie falls every 2 m, so 0 to 10 m makes six
// of which four are kept; the reset goes back 6 m, to the oldest, and not to the newest.
TEST_F(CarReset, TenMetresStraightKeepFourCookiesAndTheResetUsesTheOldest) {
    ResetCar& reset = Make();
    reset.Check(1.0f / 60.0f); // the first cookie, at the start
    Drive(reset, 10.0f);
    ASSERT_EQ(reset.GetCookieCount(), 4u);
    // Cookies at 0, 2, ..., 10 m; the ring keeps 4..10 and the oldest is 4 m.
    EXPECT_FLOAT_EQ(reset.GetOldestCookie()->mPosition.z, 4.0f);
    // The flag asks for a road search, yet the car lands exactly at 4 m below: this fixture gives
    // it neither a vehicle AI nor a road network.
    EXPECT_EQ(reset.GetOldestCookie()->mFlags, ResetCookie::kFindRoad);

    ASSERT_TRUE(reset.ResetVehicle(false));
    EXPECT_FLOAT_EQ(mCar->mPosition.z, 4.0f);
    // A reset drops the later cookies and keeps the one it used, so another reset before any
    // driving has a place to return to.
    EXPECT_EQ(reset.GetCookieCount(), 1u);
    EXPECT_FLOAT_EQ(reset.GetOldestCookie()->mPosition.z, 4.0f);
    EXPECT_EQ(mCar->mInvulnerability, INVULNERABLE_FROM_RESET);
    EXPECT_FLOAT_EQ(mCar->mInvulnerableFor, 2.0f);
}

// The argument true marks a manual reset. The refusal hangs on the invulnerability still in force
// on the vehicle, not on distance: the second 4 m take 8 checks of 1/60 s, about 0.13 s of the 2
// s.
TEST_F(CarReset, AManualResetIsRefusedWhileTheLastResetStillProtectsTheCar) {
    ResetCar& reset = Make();
    reset.Check(0.0f);
    Drive(reset, 4.0f);
    ASSERT_TRUE(reset.ResetVehicle(true));
    EXPECT_EQ(mCar->mInvulnerability, INVULNERABLE_FROM_MANUAL_RESET);
    Drive(reset, 4.0f);
    EXPECT_FALSE(reset.ResetVehicle(true)); // within the 2 s
    EXPECT_EQ(mCar->mPlacements, 1);
    // The recorded mode does not run out by itself in the test car, so the test ends the
    // protection by hand.
    mCar->mInvulnerability = INVULNERABLE_NONE; // the body's countdown ran out
    EXPECT_TRUE(reset.ResetVehicle(true));
    EXPECT_EQ(mCar->mPlacements, 2);
}

// A car resets by itself when it is the player's and at least two of its wheels are over the void.
// One wheel is not enough, and for driver class 1 not even four are.
TEST_F(CarReset, OverTheVoidOnlyThePlayersCarResetsByItself) {
    struct Case {
        int driverClass;
        unsigned wheelsOff;
        bool resets;
    } cases[] = {{0, 2, true}, {0, 1, false}, {1, 2, false}, {1, 4, false}};
    for (const Case& c : cases) {
        ResetCar& reset = Make(c.driverClass);
        reset.Check(0.0f);
        // Leaves cookies at 0 and 2 m, so a case that expects no reset fails to reset because of
        // the rule and not for want of a place.
        Drive(reset, 3.0f);
        mCar->mWheels.mOffSurface = c.wheelsOff;
        mReset->mOnSurface = false;
        // One step means one check, so a reset can happen at most once per case.
        Drive(reset, 0.5f);
        EXPECT_EQ(mCar->mPlacements, c.resets ? 1 : 0) << c.driverClass << " " << c.wheelsOff;
    }
}

// The limit is strict: eight steps of 0.5 s reach 4.0 s and do nothing, the ninth reaches 4.5 s
// and resets. The single player run takes the same steps and stays on its roof.
TEST_F(CarReset, OnItsRoofOverFourSecondsOnlyAMultiplayerCarResets) {
    for (bool multiplayer : {true, false}) {
        // The served value outlives the car, so it is cleared at the start of each pass; otherwise
        // the second pass would still be multiplayer.
        gTheDALManager.UnserveAll();
        if (multiplayer) gTheDALManager.ServeInt(ResetCar::kMultiplayerEventKey, 1);
        ResetCar& reset = Make();
        reset.Check(0.0f);
        Drive(reset, 6.0f);
        Roll(reset, 4.0f, 0.5f);
        EXPECT_EQ(mCar->mPlacements, 0) << "at exactly 4 s";
        Roll(reset, 0.5f, 0.5f);
        EXPECT_EQ(mCar->mPlacements, multiplayer ? 1 : 0) << multiplayer;
        if (multiplayer) {
            EXPECT_FLOAT_EQ(mCar->mPosition.z, 0.0f); // the oldest of 0, 2, 4, 6
        }
    }
}

TEST_F(CarReset, AResetZonePlacesTheCarAtOnceAtItsPointAndDirection) {
    // Track coordinates are (z, -x): the zone's first outline point is its reset
    // point, its last the direction.
    kltools::ZoneSpec zone;
    zone.mKind = TRACK_PATH_ZONE_RESET;
    // In track coordinates the car at x 0, z 10 is (10, 0), which lies inside this outline. The
    // first point (4, 3) gives z 4 and x -3. The last point is taken as a vector and not as a
    // place: (0, 5) means z 0 and x -5, normalised to a heading of x -1.
    zone.mOutline = {{4, 3}, {20, -20}, {20, 20}, {0, 5}};
    kltools::ChunkWriter w;
    kltools::WriteTrackPath(w, {zone}, {});
    LoadedBundle bundle(w.Take());
    ResetCar& reset = Make();
    mCar->mPosition = Vector3{0, 0, 10};
    // The first check already resets, with no time passed and no driving beforehand: a zone needs
    // neither a trail nor a delay.
    reset.Check(0.0f);
    EXPECT_EQ(mCar->mPlacements, 1);
    EXPECT_FLOAT_EQ(mCar->mPosition.x, -3.0f);
    EXPECT_FLOAT_EQ(mCar->mPosition.z, 4.0f);
    EXPECT_NEAR(mCar->mHeading.x, -1.0f, 1e-6f);
    EXPECT_NEAR(mCar->mHeading.z, 0.0f, 1e-6f);
    EXPECT_EQ(mCar->mInvulnerability, INVULNERABLE_FROM_RESET);
}

// A reset that cannot set the car down must leave no trace: no move, no protection and no cookie
// used up, so that a later attempt has the same trail of 0, 2, 4 and 6 m.
TEST_F(CarReset, AFailedPlacementLeavesTheCarAndItsCookies) {
    ResetCar& reset = Make();
    reset.Check(0.0f);
    Drive(reset, 6.0f);
    mCar->mCanPlace = false;
    EXPECT_FALSE(reset.ResetVehicle(false));
    EXPECT_EQ(reset.GetCookieCount(), 4u);
    EXPECT_FLOAT_EQ(mCar->mPosition.z, 6.0f);
    EXPECT_EQ(mCar->mInvulnerability, INVULNERABLE_NONE);
    // Empties the trail. Placement works again after this, so the refusal below can come only from
    // having no cookie.
    reset.ClearResetPosition();
    mCar->mCanPlace = true;
    EXPECT_FALSE(reset.ResetVehicle(false)); // no cookie, no reset
}

// The placement moves a car it cannot set down to the asked place anyway, so
// a cookie over no ground is refused before the car is moved: from there the
// car fell through the world.
TEST_F(CarReset, APlaceWithNoGroundUnderItIsRefusedBeforeTheCarMoves) {
    ResetCar& reset = Make(0);
    reset.Check(0.0f);
    Drive(reset, 6.0f);
    // mCanPlace stays true, so any attempt to place the car would be counted. The count of 0 shows
    // that the ground is tested before the placement is asked for.
    mReset->mGround = false;
    EXPECT_FALSE(reset.ResetVehicle(false));
    EXPECT_EQ(mCar->mPlacements, 0);
    EXPECT_FLOAT_EQ(mCar->mPosition.z, 6.0f);
    EXPECT_EQ(reset.GetCookieCount(), 4u);
    EXPECT_EQ(mCar->mInvulnerability, INVULNERABLE_NONE);
    // Over the void the player's car keeps trying, and is put back once the place has ground.
    mCar->mWheels.mOffSurface = 2;
    mReset->mOnSurface = false;
    // The automatic reset fails here for lack of ground but is not given up: the next check, with
    // ground back, succeeds from the same trail.
    reset.Check(1.0f / 60.0f);
    EXPECT_EQ(mCar->mPlacements, 0);
    mReset->mGround = true;
    reset.Check(1.0f / 60.0f);
    EXPECT_EQ(mCar->mPlacements, 1);
}

// Calls the collision handler directly with a box and a body. At 30 m/s a wheel covers 0.5 m in a
// tick of 1/60 s; the rear wheels at z -1.3 are still well short of the strip's edge at 0.8 even
// with that sweep and their 0.3 m radius.
TEST_F(CarReset, AStripCrossedAtSpeedPuncturesEachSweptWheelAtOnce) {
    Make();
    // Declared before the behaviour it owns, so it is destroyed after it.
    Prop strip;
    BehaviorParams params{&strip, BEHAVIOR_MECHANIC_RIGIDBODY, 0, {}};
    std::unique_ptr<Behavior, Deleter> behavior(SpikeStrip::Construct(params));
    auto& spikes = *static_cast<SpikeStrip*>(behavior.get());
    // A strip mat across the road under the front axle only (z 0.8..1.8).
    const Dynamics::Collision::Geometry box(UMath::Matrix4::kIdentity, Vector3{0, 0.05f, 1.3f}, Vector3{3, 0.05f, 0.5f},
                                            Sim::Collision::kBox, UMath::Vector3::kZero);
    mCar->mBody.mVelocity = Vector3{0, 0, 30};
    mCar->mTires[1] = 2; // already blown: not tested again
    spikes.OnCollide(box, mCar->mBody, 1.0f / 60.0f);
    EXPECT_EQ(mCar->mTires[0], 1);
    EXPECT_EQ(mCar->mTires[1], 2);
    EXPECT_EQ(mCar->mTires[2], 0);
    EXPECT_EQ(mCar->mTires[3], 0);
    // A wheel in the air is not punctured.
    mCar->mTires[0] = 0;
    // The same crossing with the tyre whole again and no wheel down: being inside the strip's
    // reach is not enough without ground contact.
    mCar->mWheels.mOnGround = 0;
    spikes.OnCollide(box, mCar->mBody, 1.0f / 60.0f);
    EXPECT_EQ(mCar->mTires[0], 0);
}

// A car's AI in name only: a reset moves its cookies to the road.
class RoadDriver : public IVehicleAI {
public:
    // Attaches itself to the car's UCOM object, so it needs the car from Make first, and the reset
    // must be gone before this object is.
    explicit RoadDriver(UCOM::Object* car) : IVehicleAI(car) {}
    float GetRoadCurvature() const override { return 0.0f; }
    float GetRoadOffset() const override { return 0.0f; }
    void SetDriverStyle(int) override {}
    bool GetForceBrakeLightsOn() const override { return false; }
};

// The development circuit's roads and road faces, loaded as a track loads.
class CarResetOnCircuit : public CarReset {
protected:
    // The loading order matters: build the track, write its collision chunks, load them while a
    // hook catches the world map, then start the road network from that map. A failed step stops
    // the set-up, since the later ones need its result.
    void SetUp() override {
        CarReset::SetUp();
        std::string error;
        kltools::ChunkWriter track;
        ASSERT_TRUE(kltools::AppendDevelopmentTrack(track, &mBuilt, &error)) << error;
        const kltools::TrackCollision collision = kltools::BuildTrackCollision(mBuilt);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, collision.mMap);
        kltools::WriteIslandChunk(w, collision.mIsland);
        for (const kltools::CollisionPackSpec& p : collision.mPacks) kltools::WriteCollisionPackChunk(w, p);
        // Cleared first, so that a map left from an earlier test cannot satisfy the check after
        // loading.
        sMap = nullptr;
        void (*previous)(const UGroup*) = WCollisionAssets::gOnWorldMap;
        // The hook is a plain function pointer and takes a lambda without captures only, which is
        // why sMap is static. The previous hook is put back straight after loading.
        WCollisionAssets::gOnWorldMap = [](const UGroup* map) { sMap = map; };
        mWorld = std::make_unique<LoadedBundle>(w.Take());
        WCollisionAssets::gOnWorldMap = previous;
        ASSERT_NE(sMap, nullptr);
        DataFault fault;
        ASSERT_TRUE(WRoadNetwork::Init(sMap, fault)) << fault.mText;
        ASSERT_TRUE(WRoadNetwork::fValid);
    }
    // The road network goes first because it was started from the map inside mWorld; the bundles
    // follow, and the fixture beneath comes last.
    void TearDown() override {
        WRoadNetwork::Shutdown();
        mBarriers.reset();
        mWorld.reset();
        WCollisionAssets::Shutdown();
        CarReset::TearDown();
    }
    // Samples the built track at segment i, a fraction u along it and s metres to the left of its
    // middle line; u 0.5 is halfway.
    kltools::RoadSample Road(int i, float u, float s = 0.0f) const { return kltools::SampleRoad(mBuilt.mPoints, i, u, s); }
    // A cookie recorded with the car standing s metres left of the middle of segment i, facing along it.
    void RecordBeside(ResetCar& reset, int i, float s) {
        // The heading is the level direction between two points a tenth of a segment apart, both
        // at the same offset, so the car faces along the road. Height is left out so that a slope
        // does not tilt it.
        const kltools::RoadSample at = Road(i, 0.5f, s), ahead = Road(i, 0.6f, s);
        mCar->mPosition = Vector3{at.mX, at.mY, at.mZ};
        mCar->mHeading = Vector3{ahead.mX - at.mX, 0.0f, ahead.mZ - at.mZ};
        UMath::Normalize(mCar->mHeading);
        reset.Check(0.0f);
        // A failed assertion here leaves this helper but not the test that called it.
        ASSERT_EQ(reset.GetCookieCount(), 1u);
        mCar->mPosition = Vector3{at.mX + 40.0f, at.mY, at.mZ}; // wherever the car went since
    }

    static inline const UGroup* sMap = nullptr;
    kltools::BuiltTrack mBuilt;
    std::unique_ptr<LoadedBundle> mWorld, mBarriers;
};

// Three runs from the same cookie, 2 m beyond the road's edge: no vehicle AI, an AI, and an AI
// with a barrier in the way. The first and last must return the car to the cookie itself, the
// middle one must move it onto the road.
TEST_F(CarResetOnCircuit, AnAICarsCookieIsMovedOntoTheNearestLaneUnlessABarrierLiesBetween) {
    const int segment = 3;
    const float offRoad = 0.5f * mBuilt.mPoints[segment].mWidth + 2.0f; // on the verge
    const kltools::RoadSample centre = Road(segment, 0.5f), cookie = Road(segment, 0.5f, offRoad);
    const Vector3 along = [&] {
        const kltools::RoadSample ahead = Road(segment, 0.6f);
        Vector3 d{ahead.mX - centre.mX, 0.0f, ahead.mZ - centre.mZ};
        UMath::Normalize(d);
        return d;
    }();

    // Without a vehicle AI the car goes back where it was.
    {
        ResetCar& reset = Make(0);
        RecordBeside(reset, segment, offRoad);
        ASSERT_TRUE(reset.ResetVehicle(false));
        EXPECT_FLOAT_EQ(mCar->mPosition.x, cookie.mX);
        EXPECT_FLOAT_EQ(mCar->mPosition.z, cookie.mZ);
    }
    // With one, onto a lane of the road, facing along it; the used cookie keeps that place.
    {
        ResetCar& reset = Make(1);
        RoadDriver driver(mCar.get());
        RecordBeside(reset, segment, offRoad);
        ASSERT_TRUE(reset.ResetVehicle(false));
        const float fromCentre = std::hypot(mCar->mPosition.x - centre.mX, mCar->mPosition.z - centre.mZ);
        // The cookie lies half the width plus 2 m from the middle, so this bound fails if the car
        // is merely put back there.
        EXPECT_LT(fromCentre, 0.5f * mBuilt.mPoints[segment].mWidth) << "not on the road";
        // The dot product of two unit vectors: a tolerance of 0.02 allows about 11 degrees between
        // the car and the road.
        EXPECT_NEAR(mCar->mHeading.x * along.x + mCar->mHeading.z * along.z, 1.0f, 0.02f);
        EXPECT_NEAR(UMath::fpu::Length(mCar->mHeading), 1.0f, 1e-4f);
        EXPECT_EQ(mCar->mPlacements, 1);
        ASSERT_EQ(reset.GetCookieCount(), 1u);
        // The moved place is written back into the cookie, so a repeated reset starts from the
        // lane and not from the verge.
        EXPECT_FLOAT_EQ(reset.GetOldestCookie()->mPosition.x, mCar->mPosition.x);
        EXPECT_FLOAT_EQ(reset.GetOldestCookie()->mPosition.z, mCar->mPosition.z);
        mReset.reset(); // before its driver goes
    }
    // An enabled reset barrier between the cookie and the road keeps the cookie where it is.
    {
        // The wall runs 1 m inside the cookie and 1 m outside the road's edge, from 0.3 to 0.7 of
        // the segment, so it crosses the way from the cookie at 0.5 to the nearest lane.
        const kltools::RoadSample a = Road(segment, 0.3f, offRoad - 1.0f);
        const kltools::RoadSample b = Road(segment, 0.7f, offRoad - 1.0f);
        kltools::BarrierSpec wall;
        wall.mStart = bVector2(a.mZ, -a.mX); // track coordinates
        wall.mEnd = bVector2(b.mZ, -b.mX);
        wall.mGroup = "RESET_TEST";
        kltools::ChunkWriter w;
        kltools::WriteTrackPath(w, {}, {wall});
        // Held by the fixture and not by this block, so the barrier stays loaded until the
        // teardown. It is enabled by its group's name once loaded.
        mBarriers = std::make_unique<LoadedBundle>(w.Take());
        TheTrackPathManager.EnableBarriers("RESET_TEST");
        ResetCar& reset = Make(1);
        RoadDriver driver(mCar.get());
        RecordBeside(reset, segment, offRoad);
        ASSERT_TRUE(reset.ResetVehicle(false));
        EXPECT_FLOAT_EQ(mCar->mPosition.x, cookie.mX);
        EXPECT_FLOAT_EQ(mCar->mPosition.z, cookie.mZ);
        mReset.reset();
    }
}

// Checks the registry from both sides: names that can be created and base classes that must yield
// null, then that no name is missing or registered twice. The chassis and engine names are counted
// in the list but not constructed here.
TEST_F(CarReset, TheFactoryMakesTheseBehavioursByNameButNotTheirBases) {
    Make();
    struct Case {
        const char* name;
        bool made;
    } cases[] = {{"ResetCar", true},        {"SpikeStrip", true},      {"EffectsVehicle", true},
                 {"EffectsCar", true},      {"EffectsPlayer", true},   {"EffectsSmackable", true},
                 {"EffectsFragment", true}, {"Effects", false},        {"DrawCar", false},
                 {"SoundCar", false},       {"DrawPerformanceCar", false}, {"DrawVehicle", false},
                 {"DrawTraffic", true},     {"DrawNISCar", true},      {"DrawCopCar", true},
                 {"DrawRaceCar", true},     {"SoundRacer", true},      {"Dynometer", true}};
    for (const Case& c : cases) {
        BehaviorParams params{mCar.get(), BEHAVIOR_MECHANIC_EFFECTS, 0, {}};
        // The name alone picks the class; the mechanic passed is the effects one for every case. A
        // null result is fine for the pointer, which does not call its deleter then.
        std::unique_ptr<Behavior, Deleter> made(BehaviorFactory::CreateInstance(UCrc32(c.name), params));
        EXPECT_EQ(made != nullptr, c.made) << c.name;
    }
    // Every name a car's data may ask for has exactly one prototype, the
    // chassis and engine ones now among them.
    const char* const table[] = {"RigidBody",      "SimpleRigidBody", "RBVehicle",        "RBTractor",
                                 "RBTrailer",      "RBCop",           "RBGhost",          "EffectsVehicle",
                                 "EffectsCar",     "EffectsPlayer",   "EffectsSmackable", "EffectsFragment",
                                 "DamageVehicle",  "DamageRacer",     "DamageCopCar",     "DamagePhysics",
                                 "ChassisSimple",  "ChassisSpline",   "ChassisHuman",     "Engine",
                                 "DrawTraffic",    "DrawNISCar",      "DrawCopCar",       "DrawRaceCar",
                                 "SoundRacer",     "Dynometer",       "ResetCar",         "SpikeStrip"};
    for (const char* name : table) {
        unsigned found = 0;
        // Walks the linked list instead of asking the factory: a created instance would show that
        // a name exists, but not that two prototypes share it.
        for (const BehaviorFactory::Prototype* p = BehaviorFactory::Prototype::mHead; p != nullptr; p = p->GetNext())
            found += p->GetKey() == UCrc32(name) ? 1u : 0u;
        EXPECT_EQ(found, 1u) << name;
    }
    std::unique_ptr<Behavior, Deleter> reset(
        BehaviorFactory::CreateInstance(UCrc32("ResetCar"), BehaviorParams{mCar.get(), BEHAVIOR_MECHANIC_RESET, 0, {}}));
    // Getting an object is not enough: the cast shows that the name leads to the right class.
    EXPECT_NE(dynamic_cast<ResetCar*>(reset.get()), nullptr);
    std::unique_ptr<Behavior, Deleter> car(
        BehaviorFactory::CreateInstance(UCrc32("EffectsCar"), BehaviorParams{mCar.get(), BEHAVIOR_MECHANIC_EFFECTS, 0, {}}));
    EXPECT_NE(dynamic_cast<EffectsCar*>(car.get()), nullptr);
    std::unique_ptr<Behavior, Deleter> draw(
        BehaviorFactory::CreateInstance(UCrc32("DrawRaceCar"), BehaviorParams{mCar.get(), BEHAVIOR_MECHANIC_DRAW, 0, {}}));
    EXPECT_NE(dynamic_cast<DrawRaceCar*>(draw.get()), nullptr);
    // The chassis tuning built with the prototypes.
    EXPECT_FLOAT_EQ(ChassisTables::SteeringErrorModelGraph.GetValue(-25.0f), 32.5f);
    EXPECT_FLOAT_EQ(ChassisTables::TractionRangeTable.GetValue(0.5f), 0.8175f);
    // The rigid bodies' simulation subsystem is known by name.
    EXPECT_NE(Sim::SubSystem::Find(stringhash32("RigidBody"), true), nullptr);
}

} // namespace

namespace {

// A database of four surfaces (asphalt under road under "default", grass
// under "default"), three effects and a prop whose contact lists link them.
constexpr u32 kEffectClass = stringhash32("testeffect");
// These two classes exist only in the pack built below; their names need only agree between the
// pack and the lookups.
constexpr u32 kPropClass = stringhash32("testprop");

// Packs contact records as the raw bytes of an array attribute. A record is two references of 12
// bytes and two floats, 32 bytes in all, which must match the size declared in EffectsPack; the
// caller passes the number of records separately.
std::vector<uint8_t> Links(std::initializer_list<std::tuple<const char*, const char*, float, float>> links) {
    std::vector<uint8_t> bytes;
    for (const auto& [surface, effect, lo, hi] : links) {
        EffectLinkageRecord r{Attrib::RefSpec(SimSurface::kClassKey, stringhash32(surface)),
                              Attrib::RefSpec(kEffectClass, stringhash32(effect)), lo, hi};
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    return bytes;
}

std::vector<uint8_t> EffectsPack() {
    kltools::VaultWriter w("db");
    w.AddDatabase(3, {{"float", 4}, {"Attrib::RefSpec", 12}, {"EffectLinkageRecord", 32}});
    kltools::AttribClassSpec surfaces;
    surfaces.mKey = SimSurface::kClassKey;
    surfaces.mLayoutSize = SimSurface::kLayoutSize;
    w.AddClass(surfaces);
    // A chain of parents to test the fallback: asphalt, road, default on one side and grass,
    // default on the other. A parent key of 0 marks the root, and parents are listed before their
    // children.
    for (const auto& [name, parent] : {std::pair<const char*, const char*>{"default", nullptr}, {"road", "default"},
                                       {"asphalt", "road"}, {"grass", "default"}}) {
        kltools::AttribCollectionSpec c;
        c.mKey = stringhash32(name);
        c.mClass = SimSurface::kClassKey;
        c.mParent = parent != nullptr ? stringhash32(parent) : 0;
        // The layouts are all zero, so these surfaces differ in name and parent alone.
        c.mLayout.assign(SimSurface::kLayoutSize, 0);
        w.AddCollection(c);
    }
    kltools::AttribClassSpec effects;
    effects.mKey = kEffectClass;
    w.AddClass(effects);
    for (const char* name : {"sparks", "dust", "thud"}) {
        kltools::AttribCollectionSpec c;
        c.mKey = stringhash32(name);
        c.mClass = kEffectClass;
        w.AddCollection(c);
    }
    kltools::AttribClassSpec prop;
    prop.mKey = kPropClass;
    const u32 type = stringhash32("EffectLinkageRecord");
    // Three contact lists are defined. kOnHitGround is left out on purpose: a later test asks for
    // it to see what a missing list gives.
    for (u32 key : {EffectKeys::kOnHitWorld, EffectKeys::kOnScrapeGround, EffectKeys::kOnBottomScrape}) {
        Attrib::Definition d{};
        d.mKey = key;
        d.mType = type;
        d.mSize = 32;
        d.mFlags = Attrib::kDefArray;
        prop.mDefinitions.push_back(d);
    }
    w.AddClass(prop);
    kltools::AttribCollectionSpec c;
    c.mKey = stringhash32("prop");
    c.mClass = kPropClass;
    // The records name just default and road, so asphalt and grass can find an effect only through
    // their parents. The numbers are the range of the hit: 2 is the threshold, 10 the value of
    // full intensity.
    c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(
        EffectKeys::kOnHitWorld, type, 32, 2, Links({{"default", "thud", 2, 10}, {"road", "sparks", 2, 10}})));
    c.mEntries.push_back(
        kltools::AttribEntrySpec::ArrayOf(EffectKeys::kOnScrapeGround, type, 32, 1, Links({{"default", "dust", 1, 5}})));
    c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(EffectKeys::kOnBottomScrape, type, 32, 1,
                                                           Links({{"default", "sparks", 1, 5}})));
    w.AddCollection(c);
    return kltools::WriteVaultPack({w.Build()});
}

// Like CarReset but on the small database above, so that a test knows exactly which records exist.
// The car carries the prop's attributes, from which an effects behaviour reads its contact lists.
class CarEffects : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(EffectsPack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        SimSurface::InitSystem();
        mAttributes = std::make_unique<Attrib::Instance>(Attrib::FindCollection(kPropClass, stringhash32("prop")), 0);
        ASSERT_TRUE(mAttributes->IsValid());
        mCar = std::make_unique<Car>(1);
        mCar->mAttributes = mAttributes.get();
    }
    // The car holds a bare pointer to the attributes, and they belong to the pack, so destruction
    // runs from the behaviour down to the pack.
    void TearDown() override {
        mEffects.reset();
        mCar.reset();
        mAttributes.reset();
        mPack.reset();
        SimSurface::InitSystem();
        Fixture::TearDown();
    }
    // The cast holds because T::Construct makes a T. A second call destroys the behaviour that the
    // first one returned.
    template <class T>
    T& Make() {
        BehaviorParams params{mCar.get(), BEHAVIOR_MECHANIC_EFFECTS, 0, {}};
        mEffects.reset(T::Construct(params));
        return *static_cast<T*>(mEffects.get());
    }
    static SimSurface Surface(const char* name) {
        return SimSurface(Attrib::FindCollection(SimSurface::kClassKey, stringhash32(name)));
    }
    struct Deleter {
        void operator()(Behavior* b) const { delete b; }
    };
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<Attrib::Instance> mAttributes;
    std::unique_ptr<Car> mCar;
    std::unique_ptr<Behavior, Deleter> mEffects;
};

const Vector3 kUp{0, 1, 0};
const Vector3 kAt{0, 0, 0};

// Both limits are strict: a dV of exactly 2 and a closing speed of exactly 1 m/s stay silent. The
// upper value is no cut-off, for 50 still plays. Asphalt uses the record of its parent road.
TEST_F(CarEffects, HitsPlayAboveTheMinimumAndAFasterClosingSpeedThanOneMetrePerSecond) {
    auto& fx = Make<EffectsVehicle>();
    const SimSurface asphalt = Surface("asphalt");
    const Vector3 fast{0, -3, 0}, unit{0, -1, 0};
    struct Case {
        float dV;
        Vector3 closing;
        bool plays;
    } cases[] = {{2.0f, fast, false}, {2.5f, fast, true}, {10.0f, fast, true}, {50.0f, fast, true}, {10.0f, unit, false}};
    for (const Case& c : cases) EXPECT_EQ(fx.OnHitWorld(asphalt, c.dV, kAt, c.closing, kUp), c.plays) << c.dV;
    // Intensity is the place within the range: (10 - 2) / (10 - 2) = 1, and below (6 - 2) / (10 -
    // 2) = 0.5.
    EXPECT_FLOAT_EQ(fx.GetHitIntensity(asphalt, 10.0f, EffectKeys::kOnHitWorld), 1.0f);
    EXPECT_FLOAT_EQ(fx.GetHitIntensity(asphalt, 6.0f, EffectKeys::kOnHitWorld), 0.5f);
}

// Asphalt has no record but road does, so sparks win over the thud of default. Grass reaches
// default directly. A list that the attributes lack gives null and no fallback effect.
TEST_F(CarEffects, ASurfaceWithoutARecordFallsBackAlongItsParentsThenToDefault) {
    auto& fx = Make<EffectsVehicle>();
    EXPECT_EQ(fx.ChooseHitEffect(Surface("asphalt"), EffectKeys::kOnHitWorld),
              Attrib::FindCollection(kEffectClass, stringhash32("sparks"))); // asphalt's parent road
    EXPECT_EQ(fx.ChooseHitEffect(Surface("grass"), EffectKeys::kOnHitWorld),
              Attrib::FindCollection(kEffectClass, stringhash32("thud"))); // "default"
    EXPECT_EQ(fx.ChooseHitEffect(Surface("grass"), EffectKeys::kOnHitGround), nullptr); // no list
}

// The sample disc's street bin: its contact lists end at "default" and pick
// sparks only where it scrapes the asphalt.
class SampleBinEffects : public AttribTest::Fixture {};

TEST_F(SampleBinEffects, TheBinsListsChooseBySurfaceAndEndAtDefault) {
    // Lives outside the inner block, so the attributes, the bin and its behaviour are gone before
    // the pack is.
    AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    SimSurface::InitSystem();
    {
        Attrib::Instance attributes(
            Attrib::FindCollection(Attrib::Gen::kSmackableClass, stringhash32(kltools::kSampleBinPropName)), 0);
        ASSERT_TRUE(attributes.IsValid());
        // The test car plays the bin: what makes it one is the attributes it is given, since the
        // contact lists are read from them.
        Car bin(1);
        bin.mAttributes = &attributes;
        struct Deleter {
            void operator()(Behavior* b) const { delete b; }
        };
        std::unique_ptr<Behavior, Deleter> made(
            EffectsSmackable::Construct(BehaviorParams{&bin, BEHAVIOR_MECHANIC_EFFECTS, 0, {}}));
        auto& fx = *static_cast<EffectsSmackable*>(made.get());
        const auto surface = [](const char* name) {
            return SimSurface(Attrib::FindCollection(SimSurface::kClassKey, stringhash32(name)));
        };
        const auto effect = [](const char* name) {
            return Attrib::FindCollection(stringhash32(kltools::kSampleEffectClassName), stringhash32(name));
        };
        // Without this, a missing effect would be null on both sides of the comparison below and
        // pass unnoticed.
        ASSERT_NE(effect("fx_hit"), nullptr);
        EXPECT_EQ(fx.ChooseHitEffect(surface("grass"), EffectKeys::kOnDetached), effect("fx_hit"));
        EXPECT_EQ(fx.ChooseHitEffect(surface("asphalt"), EffectKeys::kOnScrapeGround), effect("fx_sparks"));
        EXPECT_EQ(fx.ChooseHitEffect(surface("kerb"), EffectKeys::kOnScrapeGround), effect("fx_scrape"));
        EXPECT_EQ(fx.ChooseHitEffect(surface("kerb"), EffectKeys::kOnBottomOut), nullptr) << "a bin has no underside";
    }
    SimSurface::InitSystem();
}

// Three wheels down turn a ground scrape into one of the underside; with two it is an ordinary
// scrape. The key follows the latest contact, even with no tick between the two calls. Sliding at
// 4 lies within the 1 to 5 range of both records.
TEST_F(CarEffects, TheCarsUndersideScrapesWithThreeWheelsDownAndAScrapeHoldsForATick) {
    auto& fx = Make<EffectsCar>();
    const Vector3 sliding{0, 0, 4};
    mCar->mWheels.mOnGround = 3;
    fx.OnScrapeGround(Surface("asphalt"), kAt, sliding, kUp);
    EXPECT_EQ(fx.GetScrapeKey(), EffectKeys::kOnBottomScrape);
    mCar->mWheels.mOnGround = 2;
    fx.OnScrapeGround(Surface("asphalt"), kAt, sliding, kUp);
    EXPECT_EQ(fx.GetScrapeKey(), EffectKeys::kOnScrapeGround);
    ASSERT_TRUE(fx.IsScraping());
    // The hold outlasts a single step without new contact: it is still on after 0.19 s and over by
    // 0.21 s, so a short gap between contacts does not break the scrape.
    fx.OnTaskSimulate(0.19f);
    EXPECT_TRUE(fx.IsScraping());
    fx.OnTaskSimulate(0.02f);
    EXPECT_FALSE(fx.IsScraping());
}

} // namespace

} // namespace CarBehaviorsTests
