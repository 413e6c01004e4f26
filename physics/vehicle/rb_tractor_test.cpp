// The tractor's hitch on two test cars whose bounds carry a "5THWHEEL" node:
// a hitched pair never collides, tipping or a wheel off the ground too long
// lets the trailer go with its brakes off, and placing the tractor hitches the
// trailer again behind it.
#include "physics/vehicle/rb_tractor.h"

#include "physics/collision_bounds.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/chassis.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_system.h"
#include "tools/attrib/sample_vaults.h"
#include "world/world_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace RBTractorTests {

namespace {

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;
using CollisionGeometry::Bounds;

constexpr float kStep = 1.0f / 60.0f;

// Offers no ground, barriers or instances, so a collision flagged in these tests can't come from
// the world. The bodies are free to fall while they are ticked.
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

// A root node and its hitch node (millimetres; the tractor's marked as the
// joint's first side, the trailer's as its second), in static storage so that
// the nodes' 4-byte collection slots can hold the view's address.
struct HitchBounds {
    Bounds mNodes[2];
    CollisionGeometry::Collection mView{mNodes, 2, nullptr, 0};
    // Both hitch nodes sit 500 mm up, so their y offsets cancel in Pose and the trailer is set
    // down at the tractor's own height. Only z and the joint flag differ between the two cars:
    // -1500 becomes 1.5 m behind the centre, 2000 becomes 2.0 m ahead.
    void Make(s16 hitchZ, u16 jointFlag) {
        mNodes[0] = Bounds{};
        // The root's single child is entry 1 of the same array; the hitch node ends the chain with
        // -1.
        mNodes[0].mChildIndex = 1;
        mNodes[0].mNumChildren = 1;
        mNodes[0].mPCloudIndex = -1;
        mNodes[1] = Bounds{};
        mNodes[1].mChildIndex = -1;
        mNodes[1].mPCloudIndex = -1;
        mNodes[1].mPosition = CollisionGeometry::_V3c{0, 500, hitchZ};
        mNodes[1].mNameHash = RBTractor::kHitchNode;
        mNodes[1].mKey = RBTractor::kHitchNode.GetValue();
        mNodes[1].mFlags = jointFlag;
        // Every node needs the view, since a search may start from any of them. The view points
        // back into mNodes, so a HitchBounds must stay where it was built.
        for (Bounds& b : mNodes) b.mCollection.Set(&mView);
    }
};
HitchBounds gTractorBounds, gTrailerBounds;

class Wheels : public SimTest::ChassisStub {
public:
    explicit Wheels(UCOM::Object* owner) : SimTest::ChassisStub(owner) {}
    unsigned GetNumWheels() const override { return 4; }
    unsigned GetNumWheelsOnGround() const override { return mOnGround; }
    // Set directly by the tests to lift wheels; at 4 the off-ground timer stays at zero.
    unsigned mOnGround = 4;
};

// Keeps the two brake values so a test can play the driver on the tractor's car and read what
// arrived on the trailer's.
class Pedals : public IInput {
public:
    explicit Pedals(UCOM::Object* owner) : IInput(owner) {}
    void ClearInput() override {}
    float GetControlBrake() const override { return mBrake; }
    float GetControlGas() const override { return 0.0f; }
    float GetControlSteering() const override { return 0.0f; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return mHandBrake; }
    void SetControlBrake(float b) override { mBrake = b; }
    void SetControlHandBrake(float b) override { mHandBrake = b; }
    float mBrake = 0.0f, mHandBrake = 0.0f;
};

// Stands in for a whole vehicle. The wheels and pedals are built with the car as their owner,
// which is how the tractor finds them from the car's object. The rigid body is made separately by
// the fixture and must exist before the car is posed.
class Car : public UCOM::Object, public ISimable, public IVehicle {
public:
    Car() : UCOM::Object(16), ISimable(this), IVehicle(this), mWheels(this), mPedals(this) {}
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return mBody; }
    void GetLinearVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override { mKilled = true; }
    bool Attach(UCOM::IUnknown*) override { return true; }
    u32 GetSimableType() const override { return 1; }
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return false; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    // OnTask calls UpdateTrailer only for an active trailer.
    bool IsActive() const override { return true; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return 0; }
    void SetDriverClass(int) override {}
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override {}
    // Set down with its forward axis along heading, up the world's y.
    bool SetVehicleOnGround(const Vector3& at, const Vector3& heading, bool) override {
        // Kept so tests can check the exact request made by Pose, apart from where the body ends
        // up.
        mPlacedAt = at;
        mPlacedHeading = heading;
        Matrix4 m = Matrix4::kIdentity;
        m.v2 = Vector4{heading.x, heading.y, heading.z, 0.0f};
        // Completes a right-handed frame for a level heading: (0, 0, 1) gives the x axis (1, 0,
        // 0), the identity, and (1, 0, 0) gives (0, 0, -1), the same as the matrix used in the
        // placing test. A sloping heading would not give a proper rotation.
        m.v0 = Vector4{heading.z, 0.0f, -heading.x, 0.0f}; // up x forward
        mBody->PlaceObject(m, at);
        return true;
    }

    RigidBody* mBody = nullptr;
    Wheels mWheels;
    Pedals mPedals;
    bool mKilled = false;
    Vector3 mPlacedAt{0, 0, 0}, mPlacedHeading{0, 0, 0};
};

struct Deleter {
    void operator()(Behavior* b) const { delete b; }
};

class TractorHitch : public AttribTest::Fixture {
protected:
    // Sets the world and the clock before any body is made. The trailer isn't adopted here, so
    // each test starts with two separate bodies and chooses when to join them.
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        WCollisionSource::Install(&mWorld);
        Sim::Internal::mTime = 0.0f;
        // The tractor's hitch 1.5 m behind its centre, the trailer's 2.0 m ahead of its own.
        gTractorBounds.Make(-1500, CollisionGeometry::kBoundJointFirst);
        gTrailerBounds.Make(2000, CollisionGeometry::kBoundJointSecond);
        mTrailerBody = Make<RBTrailer>(mTrailerCar, Vector3{0, 50, -3.5f}, &gTrailerBounds.mNodes[0]);
        mTractor = static_cast<RBTractor*>(Make<RBTractor>(mTractorCar, Vector3{0, 50, 0}, &gTractorBounds.mNodes[0]));
        ASSERT_NE(mTractor, nullptr);
        ASSERT_NE(mTrailerBody, nullptr);
    }
    // Undoes SetUp in reverse: the bodies go while the world source and the attribute pack are
    // still there, and the cars, being members, are still alive for the tractor's destructor to
    // reach.
    void TearDown() override {
        mBodies.clear();
        WCollisionSource::Install(nullptr);
        mPack.reset();
        Fixture::TearDown();
    }
    // mBodies owns the result and car.mBody only points at it. The half size of 2.0 in z is what
    // Overlap counts on. Velocities start at zero and the orientation at identity.
    template <class T>
    RigidBody* Make(Car& car, const Vector3& at, const Bounds* bounds) {
        const Vector3 zero{0, 0, 0}, inertia{3000, 3000, 3000}, half{1.2f, 1.5f, 2.0f};
        RBComplexParams record(at, zero, zero, Matrix4::kIdentity, 3000.0f, inertia, half, bounds, true, 0);
        BehaviorParams params{&car, BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}};
        Behavior* b = T::Construct(params);
        // Returns before the car is given a body, so a failed construction shows up in the
        // caller's assertion.
        if (b == nullptr) return nullptr;
        mBodies.emplace_back(b);
        car.mBody = static_cast<RigidBody*>(b);
        return car.mBody;
    }
    void Tick() {
        // The clock moves before the bodies, so an update sees the time of the step it is
        // computing.
        Sim::Internal::mTime += kStep;
        RigidBody::Update(kStep);
    }
    // Both bodies overlapping, at rest.
    void Overlap() {
        // The centres are 3.5 m apart and each box reaches 2.0 m along z, 4.0 m together, so the
        // boxes share 0.5 m. Velocities are cleared so that neither body carries motion over from
        // earlier ticks.
        mTractor->SetPosition(Vector3{0, 50, 0});
        mTrailerBody->SetPosition(Vector3{0, 50, -3.5f});
        mTractor->SetLinearVelocity(Vector3{0, 0, 0});
        mTrailerBody->SetLinearVelocity(Vector3{0, 0, 0});
    }

    EmptyWorld mWorld;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    Car mTrailerCar, mTractorCar; // outlive the bodies
    std::vector<std::unique_ptr<Behavior, Deleter>> mBodies;
    RBTractor* mTractor = nullptr;
    RigidBody* mTrailerBody = nullptr;
};

TEST_F(TractorHitch, AHitchedPairNeverCollidesAndAnUnhitchedOneDoes) {
    EXPECT_EQ(mTractor->GetTrailer(), nullptr); // the test car names no "Trailer"
    mTractor->AdoptTrailer(&mTrailerCar);
    ASSERT_TRUE(mTractor->IsHitched());
    EXPECT_EQ(mTractor->OnQueryVehicleCache(&mTrailerCar, nullptr), 0);
    // Posed on the hitch: 1.5 m behind the tractor, 2.0 m ahead of the trailer's centre.
    EXPECT_NEAR(mTrailerCar.mPlacedAt.z, -3.5f, 1e-4f);
    EXPECT_FALSE(mTractor->CanCollideWith(*mTrailerBody));
    Overlap();
    // Half a second of overlap at 60 steps a second; a filter that failed on any one of these
    // ticks would leave the collision flag set.
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_FALSE(mTractor->HasHadObjectCollision());

    mTractor->SetHitch(false);
    EXPECT_FALSE(mTractor->IsHitched());
    EXPECT_TRUE(mTractor->CanCollideWith(*mTrailerBody));
    // The bodies have been simulated for 30 ticks, so the overlap is set up afresh before checking
    // the unhitched pair.
    Overlap();
    Tick();
    EXPECT_TRUE(mTractor->HasHadObjectCollision());
}

TEST_F(TractorHitch, TippingOrAWheelOffTheGroundTooLongLetsTheTrailerGo) {
    mTractor->AdoptTrailer(&mTrailerCar);
    ASSERT_TRUE(mTractor->IsHitched());
    // Two different values, so that mixing up the two brakes would show. UpdateTrailer is called
    // directly, which keeps the test apart from the task's timing.
    mTractorCar.mPedals.mBrake = 1.0f;
    mTractorCar.mPedals.mHandBrake = 0.5f;
    mTractor->UpdateTrailer(0.1f);
    EXPECT_EQ(mTrailerCar.mPedals.mBrake, 1.0f); // handed on while hitched
    EXPECT_EQ(mTrailerCar.mPedals.mHandBrake, 0.5f);

    // Rolled 45 degrees: up y 0.707.
    const float c = std::cos(0.785398f), s = std::sin(0.785398f);
    Matrix4 rolled = Matrix4::kIdentity;
    rolled.v0 = Vector4{c, s, 0, 0};
    rolled.v1 = Vector4{-s, c, 0, 0};
    // The tractor's up y of 0.707 is below the tip limit of 0.75. Against the upright trailer the
    // dot product is 0.707 too, below the twist limit of 0.8, so two checks fail in the same call
    // and the second must do nothing more.
    mTractor->SetOrientation(rolled);
    mTractor->UpdateTrailer(0.1f);
    EXPECT_FALSE(mTractor->IsHitched());
    // The driver's pedals are still pressed, so the zeros come from the unhitching and not from
    // the tractor's input.
    EXPECT_EQ(mTrailerCar.mPedals.mBrake, 0.0f);
    EXPECT_EQ(mTrailerCar.mPedals.mHandBrake, 0.0f);

    // Hitched again upright; the trailer on one wheel: let go after more than 2.0 s.
    mTractor->SetOrientation(Matrix4::kIdentity);
    mTractor->SetHitch(true);
    ASSERT_TRUE(mTractor->IsHitched());
    // One wheel is under the minimum of two, while the tractor keeps all four down: the trailer
    // alone is enough to run the timer.
    mTrailerCar.mWheels.mOnGround = 1;
    for (int i = 0; i < 5; ++i) mTractor->UpdateTrailer(0.3f); // 1.5 s
    mTrailerCar.mWheels.mOnGround = 2;                          // down again: the timer starts over
    mTractor->UpdateTrailer(0.3f);
    // Exact comparison is fine, because the timer is assigned zero and not counted down to it.
    EXPECT_EQ(mTractor->GetOffGroundTime(), 0.0f);
    mTrailerCar.mWheels.mOnGround = 1;
    // Without the reset this run would add to the earlier 1.5 s and pass the limit after two
    // calls. Counted from zero, six calls reach 1.8 s and the seventh crosses 2.0.
    for (int i = 0; i < 6; ++i) mTractor->UpdateTrailer(0.3f); // 1.8 s
    EXPECT_TRUE(mTractor->IsHitched());
    mTractor->UpdateTrailer(0.3f); // 2.1 s
    EXPECT_FALSE(mTractor->IsHitched());
}

TEST_F(TractorHitch, PlacingTheTractorHitchesTheTrailerBehindIt) {
    mTractor->AdoptTrailer(&mTrailerCar);
    // Starts from an unhitched trailer, so PlaceObject has to make the joint again as well as move
    // the trailer.
    mTractor->SetHitch(false);
    ASSERT_FALSE(mTractor->IsHitched());
    // Facing +x at (10, 50, 10).
    Matrix4 east = Matrix4::kIdentity;
    east.v0 = Vector4{0, 0, -1, 0};
    east.v2 = Vector4{1, 0, 0, 0};
    // The trailer belongs 3.5 m behind along the new forward axis, +x, so x is 10 - 3.5 = 6.5 and
    // z stays 10. An offset left in world axes would give z 6.5 instead.
    mTractor->PlaceObject(east, Vector3{10, 50, 10});
    EXPECT_TRUE(mTractor->IsHitched());
    EXPECT_NEAR(mTrailerCar.mPlacedAt.x, 6.5f, 1e-4f);
    EXPECT_NEAR(mTrailerCar.mPlacedAt.z, 10.0f, 1e-4f);
    EXPECT_NEAR(mTrailerCar.mPlacedHeading.x, 1.0f, 1e-5f);
    EXPECT_NEAR(mTrailerCar.mPlacedHeading.z, 0.0f, 1e-5f);
    // Reads the trailer's real body, to show that it was turned and not merely asked to turn.
    EXPECT_NEAR(mTrailerBody->GetForwardVector().x, 1.0f, 1e-4f);

    // The invulnerability of a hitched tractor is the trailer's too.
    mTractor->SetInvulnerability(INVULNERABLE_FROM_RESET, 2.0f);
    IRBVehicle* trailer = nullptr;
    ASSERT_TRUE(mTrailerCar.ISimable::QueryInterface(&trailer));
    EXPECT_EQ(trailer->GetInvulnerability(), INVULNERABLE_FROM_RESET);
}

TEST_F(TractorHitch, ATrailerWithoutAHitchNodeStaysUnhitchedAndOnlyLosesItsBrakes) {
    Car plain;
    // With null bounds there is no node to join. At z -8 the body is also clear of the tractor at
    // 0 and of the other trailer at -3.5, given boxes 4.0 long.
    ASSERT_NE(Make<RBTrailer>(plain, Vector3{0, 50, -8}, nullptr), nullptr);
    mTractor->AdoptTrailer(&plain);
    EXPECT_EQ(mTractor->GetTrailer(), &plain);
    EXPECT_FALSE(mTractor->IsHitched());
    EXPECT_FALSE(mTractor->Pose());
    EXPECT_EQ(plain.mPlacedAt.z, 0.0f); // never posed
    mTractorCar.mPedals.mBrake = 1.0f;
    // Neither zero nor the tractor's 1.0, so the expected 0.0 can only come from the unhitched
    // branch of UpdateTrailer.
    plain.mPedals.mBrake = 0.6f;
    mTractor->UpdateTrailer(0.1f);
    EXPECT_EQ(plain.mPedals.mBrake, 0.0f);
    EXPECT_TRUE(mTractor->CanCollideWith(*plain.mBody));
    // This body was the last one added to mBodies. Its owner is a local that ends with the test,
    // before TearDown clears the rest.
    mBodies.pop_back(); // the body goes before its owner
    // Makes the tractor forget the local car; otherwise its destructor, run in TearDown, would
    // call into a car that no longer exists.
    mTractor->OnRemovedVehicleCache(&plain);
    EXPECT_EQ(mTractor->GetTrailer(), nullptr);
}

} // namespace

} // namespace RBTractorTests
