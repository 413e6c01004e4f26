// Car bodies on a test owner that offers a vehicle and, when asked, a chassis:
// invulnerability, reactions by driver class, collision mass, the multiplayer
// weighting, ground and world reactions, throttled world tests, staging and
// the ghost.
#include "physics/vehicle/rb_vehicle.h"

#include "data/dal_manager.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/chassis.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_util.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "world/world_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace RBVehicleTests {

namespace {

using Dynamics::Collision::Moment;
using Dynamics::Collision::Plane;
using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

constexpr float kStep = 1.0f / 60.0f;

// Nothing in the world: bodies meet only each other.
class EmptyWorld : public WCollisionSource {
public:
    void Gather(const Vector3&, float, u32, WCollisionObjectList&, WCollisionBarrierList&,
                WCollisionInstanceList&) override {}
    bool FindGround(const Vector3&, float, Vector4&, u32&) override { return false; }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionBarrierList&, WCollisionMgr::ICollisionHandler*,
                 void*, bool) override {
        return false;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&, WCollisionMgr::ICollisionHandler*,
                 void*) override {
        return false;
    }
};

class TestChassis : public SimTest::ChassisStub {
public:
    explicit TestChassis(UCOM::Object* owner) : SimTest::ChassisStub(owner) {}
    unsigned GetNumWheels() const override { return mWheels; }
    unsigned GetNumWheelsOnGround() const override { return mOnGround; }
    unsigned mWheels = 4, mOnGround = 0;
};

class Car : public UCOM::Object, public ISimable, public IVehicle {
public:
    Car() : UCOM::Object(4), ISimable(this), IVehicle(this) {}
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 GetSimableType() const override { return 1; }
    bool IsPlayer() const override { return mPlayer; }
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool a) override { mAnimating = a; }
    bool IsAnimating() const override { return mAnimating; }
    bool IsStaging() const override { return mStaging; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return mDestroyed; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return mDriverClass; }
    void SetDriverClass(int c) override { mDriverClass = c; }
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override {}
    const Attrib::Instance* GetAttributes() const override { return mAttributes.get(); }

    bool mPlayer = false, mAnimating = false, mStaging = false, mDestroyed = false;
    int mDriverClass = 0;
    std::unique_ptr<TestChassis> mChassis;
    std::unique_ptr<Attrib::Gen::pvehicle> mAttributes; // null: no attributes
};

// An object that is no car.
class Prop : public UCOM::Object, public ISimable {
public:
    Prop() : UCOM::Object(2), ISimable(this) {}
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
};

struct Deleter {
    void operator()(Behavior* b) const { delete b; }
};

class VehicleBodies : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        WCollisionSource::Install(&mWorld);
        Sim::Internal::mTime = 0.0f;
    }
    void TearDown() override {
        gTheDALManager.UnserveAll();
        WCollisionSource::Install(nullptr);
        mBodies.clear();
        mCars.clear();
        mPack.reset();
        Fixture::TearDown();
    }

    template <class Maker = RBVehicle>
    RBVehicle* Make(const Vector3& position, float mass = 1500.0f, bool chassis = false, u32 mask = 0) {
        mCars.push_back(std::make_unique<Car>());
        if (chassis) mCars.back()->mChassis = std::make_unique<TestChassis>(mCars.back().get());
        const Vector3 zero{0, 0, 0}, inertia{mass, mass, mass}, half{1, 0.7f, 2};
        RBComplexParams record(position, zero, zero, Matrix4::kIdentity, mass, inertia, half, nullptr, true, mask);
        BehaviorParams params{mCars.back().get(), BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}};
        Behavior* b = Maker::Construct(params);
        if (b == nullptr) return nullptr;
        mBodies.emplace_back(static_cast<RBVehicle*>(b));
        return mBodies.back().get();
    }
    // A sample car as a race builds it: its attributes a private copy, as a
    // car written from a ride has, its mass, and the box tensor and box of
    // its bounds' root; a racer (driver class 3).
    RBVehicle* MakeSampleCar(const Vector3& position, const Vector3& velocity, float yaw = 0.0f) {
        mCars.push_back(std::make_unique<Car>());
        Car& car = *mCars.back();
        car.mAttributes = std::make_unique<Attrib::Gen::pvehicle>(stringhash32(kltools::kSampleCarName), 0);
        if (!car.mAttributes->Modify(car.mAttributes->GenerateUniqueKey("TestRide"), 0)) return nullptr;
        car.mDriverClass = 3;
        const float mass = Attrib::Gen::vehicle(stringhash32(kltools::kSampleCarName), 0).GetLayout().MASS;
        const Vector3 zero{0, 0, 0}, half{0.9f, 0.7f, 2.25f};
        const Vector3 tensor = Util_GenerateCarTensor(mass, half.x, half.y, half.z, Vector3{1, 1, 1});
        Matrix4 heading = Matrix4::kIdentity;
        heading.v0 = Vector4{std::cos(yaw), 0, -std::sin(yaw), 0};
        heading.v2 = Vector4{std::sin(yaw), 0, std::cos(yaw), 0};
        RBComplexParams record(position, velocity, zero, heading, mass, tensor, half, nullptr, true, 0);
        BehaviorParams params{&car, BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}};
        Behavior* b = RBVehicle::Construct(params);
        if (b == nullptr) return nullptr;
        mBodies.emplace_back(static_cast<RBVehicle*>(b));
        return mBodies.back().get();
    }
    Car& OwnerOf(const RBVehicle* body) { return *static_cast<Car*>(body->GetOwner()); }
    void Tick() {
        Sim::Internal::mTime += kStep;
        RigidBody::Update(kStep);
        for (auto& b : mBodies) b->OnTaskSimulate(kStep);
    }
    static Moment MomentOf(const RBVehicle* body) { return Moment(static_cast<const Dynamics::IEntity*>(body)); }
    static const Attrib::Collection* Reactions(const char* name) {
        return Attrib::FindCollection(Attrib::Gen::kCollisionReactionsClass, stringhash32(name));
    }
    static const Attrib::Collection* MarkedReactions() { return Reactions(kltools::kTestReactionsName); }

    EmptyWorld mWorld;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<std::unique_ptr<Car>> mCars;
    std::vector<std::unique_ptr<RBVehicle, Deleter>> mBodies;
};

TEST_F(VehicleBodies, ConstructNeedsAVehicleOwner) {
    Prop plain;
    const Vector3 zero{0, 0, 0}, one{1, 1, 1};
    RBComplexParams record(zero, zero, zero, Matrix4::kIdentity, 1000.0f, one, one, nullptr, true, 0);
    BehaviorParams params{&plain, BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}};
    EXPECT_EQ(RBVehicle::Construct(params), nullptr);
    EXPECT_EQ(RigidBody::mCount, 0u);
    RBVehicle* car = Make({0, 50, 0});
    ASSERT_NE(car, nullptr);
    IRBVehicle* found = nullptr;
    EXPECT_TRUE(car->GetOwner()->QueryInterface(&found));
    EXPECT_EQ(found, static_cast<IRBVehicle*>(car));
}

TEST_F(VehicleBodies, InvulnerabilityLastsWhileOverlappingThenCountsDown) {
    RBVehicle* a = Make({0, 50, 0});
    RBVehicle* b = Make({1.5f, 50, 0});
    ASSERT_NE(b, nullptr);
    a->SetInvulnerability(INVULNERABLE_FROM_RESET, 2.0f);
    for (int i = 0; i < 6 * 60; ++i) Tick(); // six seconds of overlap
    EXPECT_EQ(a->GetInvulnerability(), INVULNERABLE_FROM_RESET);
    EXPECT_FALSE(a->HasHadObjectCollision());
    EXPECT_NEAR(b->GetPosition().x, 1.5f, 1e-5f); // passed through, not pushed
    b->SetPosition(Vector3{40, b->GetPosition().y, 0});
    const float last = Sim::GetTime();
    while (a->GetInvulnerability() != INVULNERABLE_NONE && Sim::GetTime() < last + 10.0f) Tick();
    EXPECT_NEAR(Sim::GetTime() - last, 3.0f, 2.5f * kStep);
    EXPECT_EQ(a->GetInvulnerabilityTime(), 0.0f);

    // Solid again: the next contact reacts.
    b->SetPosition(Vector3{1.5f, a->GetPosition().y, 0});
    Tick();
    EXPECT_TRUE(a->HasHadObjectCollision());
}

TEST_F(VehicleBodies, ReactionsByPlaceOfContact) {
    RBVehicle* a = Make({0, 50, 0});
    RBVehicle* b = Make({0, 50, 10});
    a->SetReactions(3, MarkedReactions());
    ASSERT_EQ(a->GetReactions(3), MarkedReactions());
    EXPECT_EQ(a->GetReactions(10), nullptr);
    const Attrib::Gen::collisionreactions bound(MarkedReactions(), 0);
    const Attrib::Gen::CollisionReactionsLayout& r = bound.GetLayout();
    const float c80 = std::cos(80.0f * 3.14159265f / 180.0f), s80 = std::sin(80.0f * 3.14159265f / 180.0f);
    const Plane ahead{{0, 50, 1.5f}, {s80, 0, c80}, {0.5f, 0.4f}};
    const Plane behind{{0, 50, -1.5f}, {0, 0, 1}, {0.5f, 0.4f}};
    EXPECT_EQ(a->ChooseReaction(3, ahead).AddRestitution, r.FrontSide.AddRestitution);
    EXPECT_EQ(a->ChooseReaction(3, behind).AddRestitution, r.Rear.AddRestitution);

    // Through the contact: class 3 reacts, class 5 (nothing bound) does not.
    for (int c : {3, 5}) {
        OwnerOf(b).mDriverClass = c;
        Moment m = MomentOf(a);
        m.Restitution = 0.1f;
        a->ModifyCollision(*b, ahead, m);
        EXPECT_FLOAT_EQ(m.Restitution, c == 3 ? 0.1f + r.FrontSide.AddRestitution : 0.1f) << c;
    }
}

// A race car's attributes are a private copy under a key of its own: its
// body still takes the sample car's specs, which the sample car's attributes
// name; a car whose owner names none takes the "default" specs.
TEST_F(VehicleBodies, ARaceCarTakesItsOwnCarsBodySpecs) {
    const Attrib::Gen::rigidbodyspecs own(stringhash32(kltools::kSampleCarSpecsName), 0);
    const Attrib::Gen::rigidbodyspecs fallback(stringhash32("default"), 0);
    ASSERT_TRUE(own.IsValid() && fallback.IsValid());
    ASSERT_NE(own.GetLayout().GROUND_MOMENT_SCALE.x, fallback.GetLayout().GROUND_MOMENT_SCALE.x);
    RBVehicle* raceCar = MakeSampleCar({0, 50, 0}, {0, 0, 0});
    RBVehicle* bare = Make({10, 50, 0});
    ASSERT_TRUE(raceCar != nullptr && bare != nullptr);
    ASSERT_TRUE(OwnerOf(raceCar).mAttributes->IsDynamic());
    const struct {
        const char* name;
        const RBVehicle* body;
        const Attrib::Gen::rigidbodyspecs& specs;
    } cases[] = {{"race car", raceCar, own}, {"no attributes", bare, fallback}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Attrib::Gen::RigidBodySpecsLayout& got = c.body->GetSpecs().GetLayout();
        const Attrib::Gen::RigidBodySpecsLayout& want = c.specs.GetLayout();
        EXPECT_EQ(c.body->GetGroundMomentScale().x, want.GROUND_MOMENT_SCALE.x);
        EXPECT_EQ(got.OBJ_RESTITUTION.x, want.OBJ_RESTITUTION.x);
        EXPECT_EQ(got.BOX_MARGIN.x, want.BOX_MARGIN.x);
        EXPECT_EQ(got.ANGULAR_DRAG.y, want.ANGULAR_DRAG.y);
        EXPECT_EQ(got.SLEEP_SPEED, want.SLEEP_SPEED);
    }
}

// Two racers in sample cars touching as they do in a race, each with the
// reactions the race binds: the reaction is a rigid-body one. The pair's
// momentum and its angular momentum about the vertical (about a fixed point,
// through each contact arm crossed with the impulse) are kept, and the
// kinetic energy does not grow; the struck car gains lateral speed and yaw.
TEST_F(VehicleBodies, CarToCarContactKeepsMomentumAndEnergy) {
    struct Case {
        const char* name;
        Vector3 positionB, velocityA, velocityB;
        float yawB; // rad
    };
    // A at the origin heading +z; half extents 0.9 x 0.7 x 2.25 m.
    const Case cases[] = {
        // Side by side, B a metre ahead, closing sideways at 1 m/s.
        {"side by side", {1.79f, 0, 1.0f}, {0.5f, 0, 30.0f}, {-0.5f, 0, 32.0f}, 0.0f},
        // A's nose clips B's rear corner (0.3 m of width) closing at 2 m/s;
        // B turned a little, as a car ahead in a bend is.
        {"nose on rear corner", {-1.5f, 0, 4.49f}, {0, 0, 32.0f}, {0, 0, 30.0f}, 0.05f},
    };
    const Attrib::Collection* reactions = Reactions(kltools::kSampleReactionsName);
    ASSERT_NE(reactions, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RBVehicle* a = MakeSampleCar({0, 50, 0}, c.velocityA);
        RBVehicle* b = MakeSampleCar(Vector3{c.positionB.x, 50, c.positionB.z}, c.velocityB, c.yawB);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        a->SetReactions(3, reactions);
        b->SetReactions(3, reactions);
        Tick();
        ASSERT_TRUE(a->HasHadObjectCollision());
        double momentum[2] = {0, 0}, spin = 0, energy = 0;
        for (const auto& [body, before] : {std::pair{a, c.velocityA}, std::pair{b, c.velocityB}}) {
            const double m = body->GetMass();
            const Vector3& v = body->GetLinearVelocity();
            momentum[0] += m * (v.x - before.x);
            momentum[1] += m * (v.z - before.z);
            // Angular momentum about the origin, before and after, both at
            // the separated positions (separation moves, it does not push).
            Vector3 cg = body->GetCenterOfGravity();
            body->ConvertLocalToWorld(cg, true);
            spin += m * (cg.z * (v.x - before.x) - cg.x * (v.z - before.z));
            Vector3 w = body->GetAngularVelocity();
            body->ConvertWorldToLocal(w, false);
            const Vector3& inertia = body->GetInertiaTensor();
            Vector3 l{inertia.x * w.x, inertia.y * w.y, inertia.z * w.z};
            body->ConvertLocalToWorld(l, false);
            spin += l.y;
            energy += 0.5 * m * (v.x * v.x + v.z * v.z - before.x * before.x - before.z * before.z) +
                      0.5 * (inertia.x * w.x * w.x + inertia.y * w.y * w.y + inertia.z * w.z * w.z);
        }
        const double impulse = std::fabs(a->GetMass() * (a->GetLinearVelocity().x - c.velocityA.x)) +
                               std::fabs(a->GetMass() * (a->GetLinearVelocity().z - c.velocityA.z));
        EXPECT_GT(impulse, 300.0); // a real contact, not a graze
        EXPECT_NEAR(momentum[0], 0.0, 1.0);
        EXPECT_NEAR(momentum[1], 0.0, 1.0);
        EXPECT_NEAR(spin, 0.0, 1.0);
        EXPECT_LT(energy, 1.0);
        EXPECT_NE(b->GetAngularVelocity().y, 0.0f);
        mBodies.clear();
        mCars.clear();
    }
}

TEST_F(VehicleBodies, ReactionRecords) {
    struct Case {
        float restitution, add, massScale, wantRestitution, wantMass;
    };
    const Case cases[] = {
        {0.5f, 0.8f, 0.0f, 1.0f, 1500.0f},
        {0.5f, -0.7f, -1.0f, 0.0f, 1500.0f},
        {0.2f, 0.1f, 2.0f, 0.3f, 3000.0f},
    };
    RBVehicle* a = Make({0, 50, 0});
    for (const Case& c : cases) {
        Moment m = MomentOf(a);
        m.Restitution = c.restitution;
        const Vector3 inertia = m.Inertia;
        RBVehicle::ApplyReaction(Attrib::Gen::CollisionReaction{c.add, 0.1f, -0.2f, c.massScale, {}}, m);
        EXPECT_FLOAT_EQ(m.Restitution, c.wantRestitution);
        EXPECT_FLOAT_EQ(m.Mass, c.wantMass);
        EXPECT_FLOAT_EQ(m.Inertia.x, inertia.x * c.wantMass / 1500.0f);
        EXPECT_FLOAT_EQ(m.CG.y, a->GetCenterOfGravity().y + 0.1f);
        EXPECT_FLOAT_EQ(m.CG.z, a->GetCenterOfGravity().z - 0.2f);
    }
}

TEST_F(VehicleBodies, CollisionMassAndMultiplayerWeighting) {
    RBVehicle* a = Make({0, 50, 0});
    RBVehicle* b = Make({0, 50, 10});
    const Plane plane{{0, 50, 1.5f}, {0, 0, -1}, {0.5f, 0.4f}};
    a->SetCollisionMass(3000.0f);
    Moment m = MomentOf(a);
    const Vector3 inertia = m.Inertia;
    a->ModifyCollision(*b, plane, m);
    EXPECT_FLOAT_EQ(m.Mass, 3000.0f);
    EXPECT_FLOAT_EQ(m.Inertia.y, 2.0f * inertia.y);
    OwnerOf(a).mAnimating = true; // an animating car is immobile: no collision mass
    m = MomentOf(a);
    a->ModifyCollision(*b, plane, m);
    EXPECT_TRUE(m.Immobile);
    EXPECT_FLOAT_EQ(m.Mass, 1500.0f);
    OwnerOf(a).mAnimating = false;
    a->SetCollisionMass(0.0f);

    ASSERT_TRUE(gTheDALManager.ServeInt(RBVehicle::kMultiplayerEventKey, 1));
    for (bool playerHits : {true, false}) {
        OwnerOf(b).mPlayer = playerHits;
        m = MomentOf(a);
        a->ModifyCollision(*b, plane, m);
        const float kx = playerHits ? 2.625f : 1.0f, ky = playerHits ? 1.75f : 1.0f;
        EXPECT_FLOAT_EQ(m.Inertia.x, inertia.x * kx);
        EXPECT_FLOAT_EQ(m.Inertia.y, inertia.y * ky);
        EXPECT_FLOAT_EQ(m.CG.y, a->GetCenterOfGravity().y - (playerHits ? 0.6f * 0.7f : 0.0f));
    }
    // A player's car is never weighted.
    OwnerOf(a).mPlayer = true;
    m = MomentOf(a);
    a->ModifyCollision(*b, plane, m);
    EXPECT_FLOAT_EQ(m.Inertia.x, inertia.x);
}

TEST_F(VehicleBodies, WorldAndGroundReactions) {
    RBVehicle* a = Make({0, 50, 0});
    const SimSurface surface(nullptr);
    const Plane ground{{0, 49.3f, 0}, {0, 1, 0}, {1.0f, 0.8f}};
    // Walls: a player's car without restitution, an AI car's centre of gravity on its floor.
    for (bool player : {true, false}) {
        OwnerOf(a).mPlayer = player;
        Moment m = MomentOf(a);
        m.Restitution = 0.5f;
        m.SetCG(Vector3{0.1f, 0.5f, 0.2f});
        a->ModifyCollision(surface, ground, m);
        EXPECT_FLOAT_EQ(m.Restitution, player ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(m.CG.y, player ? 0.1f : 0.0f);
    }
    // The ground never throws a car up faster than 4 m/s or than it rose.
    struct Rise {
        float before, after, want;
    };
    for (const Rise& r : {Rise{1, 6, 4}, Rise{5, 6, 5}, Rise{1, 3, 3}}) {
        a->SetLinearVelocity(Vector3{0, r.before, 0});
        a->SetAngularVelocity(Vector3{0, 0, 0});
        Moment m = MomentOf(a);
        m.LinearVelocity = Vector3{0, r.after, 0};
        a->ModifyGroundPostCollision(surface, 1, ground, m);
        EXPECT_FLOAT_EQ(m.LinearVelocity.y, r.want) << r.before << " " << r.after;
    }
    // Roll beyond 7 rad/s is not driven further; the result is clamped.
    struct Spin {
        Vector3 before, after, want;
    };
    const Spin spins[] = {
        {{0, 0, 8}, {0, 0, 11}, {0, 0, 8}},
        {{0, 0, 1}, {9, -9, 20}, {6, -6, 12}},
        {{0, 0, -8}, {0, 0, -6}, {0, 0, -6}},
    };
    for (const Spin& s : spins) {
        a->SetAngularVelocity(s.before);
        Moment m = MomentOf(a);
        m.AngularVelocity = s.after;
        a->ModifyGroundPostCollision(surface, 1, ground, m);
        EXPECT_FLOAT_EQ(m.AngularVelocity.x, s.want.x);
        EXPECT_FLOAT_EQ(m.AngularVelocity.y, s.want.y);
        EXPECT_FLOAT_EQ(m.AngularVelocity.z, s.want.z);
    }
    // No chassis: no wheel on the ground, so the centre of gravity is lifted
    // (upright: by 0.2 to 0.4 of the half height).
    a->SetLinearVelocity(Vector3{0, -1, 0});
    Moment m = MomentOf(a);
    a->ModifyGroundCollision(surface, 1, ground, m);
    EXPECT_GE(m.CG.y, 0.2f * 0.7f);
    EXPECT_LT(m.CG.y, 0.4f * 0.7f);
    EXPECT_EQ(a->GetNumContactPoints(), 0u);
}

TEST_F(VehicleBodies, ClassOneCarsTestTheWorldLessOften) {
    RBVehicle* a = Make({0, 50, 0});
    OwnerOf(a).mDriverClass = 1;
    OwnerOf(a).mPlayer = true; // the player rule answers true whenever the throttle lets it through
    struct Case {
        float speed;
        unsigned every;
    };
    for (const Case& c : {Case{1, 4}, Case{10, 2}, Case{15, 1}, Case{30, 1}}) {
        a->SetLinearVelocity(Vector3{c.speed, 0, 0});
        for (unsigned tick = 0; tick < 8; ++tick) {
            const bool tests = a->CanCollideWithWorld();
            EXPECT_EQ(tests, a->GetTickCount() % c.every == 0) << c.speed << " tick " << a->GetTickCount();
            a->OnTaskSimulate(kStep);
        }
    }
}

TEST_F(VehicleBodies, StagedCarHoldsItsPlace) {
    RBVehicle* a = Make({3, 50, 4});
    OwnerOf(a).mStaging = true;
    for (int i = 0; i < 30; ++i) {
        // The engine's push, above the centre of gravity, pitches it.
        const Vector3& p = a->GetPosition();
        a->ResolveForce(Vector3{0, 0, 20000.0f}, Vector3{p.x, p.y + 0.5f, p.z});
        Tick();
    }
    EXPECT_FLOAT_EQ(a->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(a->GetPosition().z, 4.0f);
    EXPECT_LT(a->GetPosition().y, 50.0f);
    EXPECT_NEAR(a->GetForwardVector().x, 0.0f, 1e-3f); // heading kept
    EXPECT_GT(std::fabs(a->GetForwardVector().y), 1e-4f); // but it pitches
}

TEST_F(VehicleBodies, GhostTouchesOnlyTheWorld) {
    RBVehicle* ghost = Make<RBGhost>({0, 50, 0});
    RBVehicle* other = Make({1.5f, 50, 0});
    ASSERT_NE(ghost, nullptr);
    ghost->SetInvulnerability(INVULNERABLE_FROM_RESET, 2.0f);
    EXPECT_EQ(ghost->GetInvulnerability(), INVULNERABLE_NONE);
    EXPECT_EQ(ghost->GetTriggerFlags(), 0u);
    Tick();
    EXPECT_FALSE(ghost->HasHadObjectCollision());
    EXPECT_FALSE(other->HasHadObjectCollision());
    EXPECT_TRUE(ghost->CanCollideWithGround());
}

TEST_F(VehicleBodies, CollisionFilters) {
    RBVehicle* a = Make({0, 50, 0});
    RBVehicle* b = Make({0, 50, 10});
    RBVehicle* shy = Make({0, 50, 20}, 1500.0f, false, 0x20); // no vehicle collisions
    EXPECT_TRUE(a->CanCollideWith(*b));
    EXPECT_FALSE(shy->CanCollideWith(*a));
    // Two cars that name no owner are not parts of one object.
    b->DisableIntegration();
    EXPECT_TRUE(a->CanCollideWith(*b));
    a->EnableObjectCollisions(false);
    EXPECT_FALSE(a->AreObjectCollisionsEnabled());
    EXPECT_FALSE(a->CanCollideWith(*b));
}

// A car standing on a wheel never sleeps, whatever its speed, except a
// destroyed computer car that has rested 2 s on more than half its wheels;
// then the rigid-body rule decides, its wheels counting as contacts. Off
// its wheels the rigid-body rule alone decides.
TEST_F(VehicleBodies, OnItsWheelsOnlyADestroyedComputerCarSleepsAfterTwoSeconds) {
    const struct {
        bool mDestroyed, mPlayer;
        unsigned mWheels; // of 4 on the ground
        float mSeconds;   // at rest
        bool mSleeps;
    } cases[] = {
        {true, false, 3, 2.5f, true},   {true, false, 4, 1.5f, false}, {true, false, 2, 2.5f, false},
        {false, false, 4, 2.5f, false}, {true, true, 4, 2.5f, false},  {false, false, 0, 0.0f, true},
    };
    float z = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mDestroyed << c.mPlayer << c.mWheels << " " << c.mSeconds);
        RBVehicle* car = Make({0, 50, z += 10.0f}, 1500.0f, true);
        OwnerOf(car).mDestroyed = c.mDestroyed;
        OwnerOf(car).mPlayer = c.mPlayer;
        OwnerOf(car).mChassis->mOnGround = c.mWheels;
        // Off its wheels (on its roof, say) its own ground contacts count.
        car->SetNumContactPoints(c.mWheels == 0 ? 4 : 0);
        for (float t = 0.0f; t < c.mSeconds; t += 0.5f) car->OnTaskSimulate(0.5f);
        EXPECT_EQ(car->ShouldSleep(), c.mSleeps);
    }
}

TEST_F(VehicleBodies, ChassisRules) {
    RBVehicle* a = Make({0, 50, 0}, 1500.0f, true);
    TestChassis& chassis = *OwnerOf(a).mChassis;
    ASSERT_EQ(a->GetOwnerChassis(), &chassis);
    chassis.mOnGround = 4;
    EXPECT_EQ(a->GetNumContactPoints(), 4u);
    EXPECT_TRUE(a->IsInGroundContact());
    EXPECT_FALSE(a->CanCollideWithGround()); // carried by its suspension
    EXPECT_FALSE(a->ShouldSleep());
    OwnerOf(a).mDestroyed = true;
    chassis.mOnGround = 3;
    for (int i = 0; i < 3; ++i) a->OnTaskSimulate(1.0f);
    EXPECT_FLOAT_EQ(a->GetRestTime(), 3.0f);
    chassis.mOnGround = 2; // not more than half
    a->OnTaskSimulate(1.0f);
    EXPECT_EQ(a->GetRestTime(), 0.0f);
    // Trigger flags: an AI police car.
    OwnerOf(a).mDriverClass = 2;
    EXPECT_EQ(a->GetTriggerFlags(), 0x40u | 0x20u | 0x8u | 0x20000u);
    // A trailer reacts against an immobile body.
    RBVehicle* t = Make<RBTrailer>({0, 50, 10});
    Moment m = MomentOf(t);
    OwnerOf(t).mAnimating = true;
    t->ModifyCollision(*a, Plane{{0, 50, 8}, {0, 0, 1}, {0.5f, 0.4f}}, m);
    EXPECT_TRUE(m.Immobile); // the other is not immobile: the hold stands
}

} // namespace

} // namespace RBVehicleTests
