// Rigid bodies made from the sample attribute pack's "rigidbodyspecs"
// collections: construction, integration, gravity, drag, sleep, primitives.
#include "physics/rigid_body.h"

#include "foundation/math/bmath.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/simable.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace RigidBodyTests {

namespace {

using UMath::Matrix4;
using UMath::Vector3;

// Names a specs collection through an instance bound to it: the body then
// finds its collection by the owner's own key.
class Owner : public UCOM::Object, public ISimable {
public:
    explicit Owner(const char* specs = "default", u32 type = 2)
        : UCOM::Object(4), ISimable(this), mType(type), mAttributes(Attrib::FindCollection(
                                                            Attrib::Gen::kRigidBodySpecsClass, stringhash32(specs))) {}
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 GetSimableType() const override { return mType; }
    const Attrib::Instance* GetAttributes() const override { return mAttributes.IsValid() ? &mAttributes : nullptr; }

    u32 mType;
    Attrib::Instance mAttributes;
};

struct BodySpec {
    float mass = 1000.0f;
    Vector3 inertia{1000.0f, 1000.0f, 1000.0f};
    Vector3 dimension{1.0f, 0.5f, 2.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    Vector3 spin{0.0f, 0.0f, 0.0f};
    bool startActive = true;
};

struct Deleter {
    void operator()(Behavior* b) const { delete b; }
};
using BodyPtr = std::unique_ptr<RigidBody, Deleter>;

class RigidBodies : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
    }
    void TearDown() override {
        mBodies.clear();
        mOwners.clear();
        mPack.reset();
        Fixture::TearDown();
    }

    Behavior* Make(const BodySpec& desc, const char* specs = "default", u32 type = 2, u32 recordType = 0) {
        mOwners.push_back(std::make_unique<Owner>(specs, type));
        // Apart, so that the broad phase never pairs two bodies of a test.
        const Vector3 position{20.0f * float(mBodies.size()), 10.0f, 0.0f};
        RBComplexParams record(position, desc.velocity, desc.spin, Matrix4::kIdentity, desc.mass, desc.inertia,
                               desc.dimension, nullptr, desc.startActive, 0);
        BehaviorParams params{mOwners.back().get(), BEHAVIOR_MECHANIC_RIGIDBODY, 0,
                              {recordType ? recordType : RBComplexParams::kType, &record}};
        return RigidBody::Construct(params);
    }
    RigidBody* Body(const BodySpec& desc = {}, const char* specs = "default", u32 type = 2) {
        Behavior* b = Make(desc, specs, type);
        if (b == nullptr) return nullptr;
        mBodies.emplace_back(static_cast<RigidBody*>(b));
        return mBodies.back().get();
    }

    // A car pushed off-centre and a spinning prop over uneven steps, as a
    // captured run's are; the folded states after each step. nudgeAt: the
    // step before which the prop is moved by a micrometre (-1: never).
    std::vector<unsigned> RunAndFold(int nudgeAt) {
        BodySpec car;
        car.velocity = Vector3{12.0f, 3.0f, -4.0f};
        car.spin = Vector3{0.4f, 1.3f, -0.2f};
        RigidBody* a = Body(car, kltools::kSampleCarSpecsName, 1);
        BodySpec prop;
        prop.mass = 40.0f;
        prop.inertia = Vector3{2.0f, 3.0f, 1.0f};
        prop.spin = Vector3{5.0f, 0.0f, 2.0f};
        RigidBody* b = Body(prop);
        std::vector<unsigned> folds;
        for (int i = 0; i < 300; ++i) {
            if (i == nudgeAt) b->ModifyXPos(1.0e-6f);
            a->ResolveForce(Vector3{0.0f, 0.0f, 2000.0f}, Vector3{0.5f, 10.0f, 1.0f});
            RigidBody::Update(float(1 + (i * 7) % 5) / 120.0f);
            folds.push_back(RigidBody::FoldStates(0));
        }
        mBodies.clear();
        return folds;
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<std::unique_ptr<Owner>> mOwners;
    std::vector<BodyPtr> mBodies;
};

constexpr float kStep = 1.0f / 60.0f;

TEST_F(RigidBodies, IntegrationLimitsAndAxes) {
    // Falling for a long time stops at 300 m/s.
    RigidBody* falling = Body();
    for (int i = 0; i < 60 * 40; ++i) RigidBody::Update(kStep);
    EXPECT_EQ(falling->GetLinearVelocity().y, -300.0f);

    // 50 rad/s is 30 after the next integration.
    BodySpec spinning;
    spinning.spin = Vector3{0.0f, 50.0f, 0.0f};
    RigidBody* spinner = Body(spinning);
    RigidBody::Update(kStep);
    EXPECT_EQ(spinner->GetAngularVelocity().y, 30.0f);
    EXPECT_EQ(spinner->GetAngularVelocity().x, 0.0f);
}

TEST_F(RigidBodies, PositionAdvancesByTheUnclampedVelocity) {
    BodySpec fast;
    fast.velocity = Vector3{299.0f, 0.0f, 0.0f};
    RigidBody* body = Body(fast);
    RigidBody::Update(kStep); // gravity added; integration next step
    body->SetForce(Vector3{600.0f * 1000.0f, 0.0f, 0.0f});
    const float x0 = body->GetPosition().x;
    RigidBody::Update(kStep);
    const float unclamped = 299.0f + 600.0f * kStep;
    EXPECT_FLOAT_EQ(body->GetPosition().x - x0, unclamped * kStep);
    EXPECT_EQ(body->GetLinearVelocity().x, 300.0f);
}

TEST_F(RigidBodies, ZeroInertiaAxesNeverTurnAndMassScalesInertia) {
    BodySpec desc;
    desc.inertia = Vector3{0.0f, 5.0f, 0.0f};
    RigidBody* body = Body(desc);
    RigidBody::Update(kStep);
    body->SetTorque(Vector3{7.0f, 7.0f, 7.0f});
    RigidBody::Update(kStep);
    EXPECT_EQ(body->GetAngularVelocity().x, 0.0f);
    EXPECT_EQ(body->GetAngularVelocity().z, 0.0f);
    EXPECT_GT(body->GetAngularVelocity().y, 0.0f);

    RigidBody* heavy = Body();
    heavy->SetMass(2000.0f);
    EXPECT_EQ(heavy->GetPrincipalInertia().x, 2000.0f);
    EXPECT_EQ(heavy->GetPrincipalInertia().z, 2000.0f);
    EXPECT_EQ(heavy->GetOOMass(), 1.0f / 2000.0f);
    heavy->SetMass(-1.0f); // refused
    EXPECT_EQ(heavy->GetMass(), 2000.0f);
}

TEST_F(RigidBodies, StartAsleepAndGravitySwitches) {
    BodySpec asleep;
    asleep.startActive = false;
    asleep.velocity = Vector3{5.0f, 0.0f, 0.0f};
    RigidBody* sleeper = Body(asleep);
    EXPECT_TRUE(sleeper->IsSleeping());
    EXPECT_EQ(sleeper->GetLinearVelocity().x, 0.0f);
    for (int i = 0; i < 10; ++i) RigidBody::Update(kStep);
    EXPECT_EQ(sleeper->GetPosition().y, 10.0f);
    sleeper->ResolveForce(Vector3{0.0f, 0.0f, 1.0f}); // a force wakes it
    EXPECT_FALSE(sleeper->IsSleeping());

    RigidBody* attached = Body();
    attached->AttachedToWorld(true, 1.0f);
    RigidBody* frozen = Body();
    frozen->DisableIntegration();
    for (int i = 0; i < 10; ++i) RigidBody::Update(kStep);
    EXPECT_EQ(attached->GetForce().y, 0.0f);
    EXPECT_EQ(attached->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(frozen->GetForce().y, 0.0f);
    EXPECT_EQ(frozen->GetPosition().y, 10.0f);
}

TEST_F(RigidBodies, DragMatchesHandValues) {
    // The street bin's specs on a box of half extents (1, 0.5, 2). Moving
    // along z at 10 m/s: -0.5 x 1.225 x |v| x v x 4 dz^2 x 0.8.
    BodySpec moving;
    moving.velocity = Vector3{0.0f, 0.0f, 10.0f};
    RigidBody* mover = Body(moving, kltools::kSampleBinSpecsName);
    // Turning about x at 2 rad/s: lever area 4 dx sqrt(dy^2 + dz^2), coefficient 0.4.
    BodySpec turning;
    turning.spin = Vector3{2.0f, 0.0f, 0.0f};
    RigidBody* turner = Body(turning, kltools::kSampleBinSpecsName);
    RigidBody* attached = Body(moving, kltools::kSampleBinSpecsName);
    attached->AttachedToWorld(true, 0.0f);
    RigidBody::Update(kStep);
    EXPECT_FLOAT_EQ(mover->GetForce().z, -0.5f * 1.225f * 10.0f * 10.0f * 4.0f * 2.0f * 2.0f * 0.8f);
    EXPECT_EQ(mover->GetForce().x, 0.0f);
    EXPECT_FLOAT_EQ(turner->GetTorque().x, -0.5f * 1.225f * 2.0f * 2.0f * 4.0f * 1.0f * bSqrt(0.25f + 4.0f) * 0.4f);
    EXPECT_EQ(turner->GetTorque().y, 0.0f);
    EXPECT_EQ(attached->GetForce().z, 0.0f); // attached bodies feel no drag
}

TEST_F(RigidBodies, SleepNeedsThreeContactsBelowTheSleepSpeed) {
    for (unsigned contacts : {3u, 2u}) {
        SCOPED_TRACE(contacts);
        BodySpec desc;
        desc.velocity = Vector3{0.09f, 0.0f, 0.0f}; // the default sleep speed is 0.1
        RigidBody* body = Body(desc);
        body->AttachedToWorld(true, 0.0f); // no gravity to speed it up
        body->SetNumContactPoints(contacts);
        RigidBody::Update(kStep);
        EXPECT_EQ(body->IsSleeping(), contacts == 3);
    }
}

TEST_F(RigidBodies, ConstructionRefusals) {
    BodySpec weightless;
    weightless.mass = 0.0f;
    EXPECT_EQ(Make(weightless), nullptr);
    weightless.mass = -5.0f;
    EXPECT_EQ(Make(weightless), nullptr);
    EXPECT_EQ(Make(BodySpec{}, "default", 2, RBSimpleParams::kType), nullptr);
    EXPECT_EQ(RigidBody::mCount, 0u);

    for (unsigned i = 0; i < RigidBody::kMaxBodies; ++i) ASSERT_NE(Body(), nullptr) << i;
    EXPECT_EQ(RigidBody::AssignSlot(), -1);
    EXPECT_EQ(Make(BodySpec{}), nullptr); // the 65th
    mBodies.pop_back();
    EXPECT_NE(Body(), nullptr); // a freed slot is taken again
}

TEST_F(RigidBodies, DefaultPrimitives) {
    // The sample car's specs: a box with a margin of 0.02.
    RigidBody* car = Body(BodySpec{}, kltools::kSampleCarSpecsName, 1);
    ASSERT_EQ(car->GetPrimitives().mCount, 1u);
    const RigidBody::Primitive& box = *car->GetPrimitives().mItems[0];
    EXPECT_EQ(box.mFlags, 0x07u);
    EXPECT_EQ(box.mShape, Sim::Collision::kBox);
    EXPECT_FLOAT_EQ(box.mHalfExtents.z, 2.02f);
    EXPECT_NEAR(car->GetPrimitives().mRadius, std::sqrt(1.02f * 1.02f + 0.52f * 0.52f + 2.02f * 2.02f), 1e-5f);
    EXPECT_EQ(box.mHandle % 4, 0u);

    // DistributeMass without object primitives fails and clears the centre of gravity.
    RigidBody::Primitive& only = *car->GetPrimitives().mItems[0];
    only.mFlags &= ~u32(RigidBody::Primitive::kObjects);
    EXPECT_FALSE(car->DistributeMass());
    EXPECT_EQ(car->GetCenterOfGravity().y, 0.0f);

    // Resizing is seen by the broad-phase radius only once modifying ends.
    const float before = car->GetPrimitives().mRadius;
    car->BeginModifyPrimitives();
    const Vector3 bigger{3.0f, 3.0f, 3.0f};
    EXPECT_TRUE(car->ModifyPrimitive(box.mHandle, nullptr, &bigger));
    EXPECT_EQ(car->GetPrimitives().mRadius, before);
    car->EndModifyPrimitives();
    EXPECT_FLOAT_EQ(car->GetPrimitives().mRadius, std::sqrt(27.0f));

    // Another body's handle is refused.
    RigidBody* other = Body();
    const HCOLPRIM foreign = other->GetPrimitives().mItems[0]->mHandle;
    Vector3 extents{};
    EXPECT_FALSE(car->GetPrimitive(foreign, nullptr, nullptr, &extents, nullptr));
    EXPECT_FALSE(car->ModifyPrimitive(foreign, nullptr, &bigger));
    EXPECT_TRUE(car->GetPrimitive(box.mHandle, nullptr, nullptr, &extents, nullptr));
    EXPECT_EQ(extents.x, 3.0f);
}

TEST_F(RigidBodies, SpherePrimitivesAndBoundFlags) {
    // A body whose specs choose "SPHERE": one sphere of the largest half extent.
    Attrib::Collection* specs = Attrib::FindCollection(Attrib::Gen::kRigidBodySpecsClass, stringhash32("default"));
    ASSERT_NE(specs, nullptr);
    Attrib::Gen::RigidBodySpecsLayout& layout =
        *static_cast<Attrib::Gen::RigidBodySpecsLayout*>(specs->GetLayout());
    layout.DEFAULT_SHAPE = Attrib::Gen::kSphereShape;
    BodySpec desc;
    desc.dimension = Vector3{1.0f, 2.0f, 0.5f};
    RigidBody* ball = Body(desc);
    layout.DEFAULT_SHAPE = 0;
    ASSERT_EQ(ball->GetPrimitives().mCount, 1u);
    const RigidBody::Primitive& sphere = *ball->GetPrimitives().mItems[0];
    EXPECT_EQ(sphere.mShape, Sim::Collision::kSphere);
    EXPECT_EQ(sphere.mHalfExtents.x, 2.0f);
    EXPECT_EQ(sphere.mFlags, 0x13u); // world and objects, never the ground probes

    // Bounds entries: their flags map to primitive flags; one that names no
    // pass or no kind adds nothing.
    struct Case {
        u16 bound;
        bool added;
        u32 flags;
    };
    const Case cases[] = {
        {0x40 | 0x02, true, 0x01}, {0x40 | 0x04, true, 0x02}, {0x40 | 0x08 | 0x01, true, 0x0C},
        {0x80 | 0x04, true, 0x12}, {0x40 | 0x01, false, 0},   {0x02 | 0x04, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        const unsigned before = ball->GetPrimitives().mCount;
        EXPECT_EQ(ball->AddCollisionPrimitive(UCrc32("part"), Vector3{1, 1, 1}, 0.5f, Vector3{0, 0, 0}, UCrc32(),
                                              UMath::Vector4::kIdentity, c.bound),
                  c.added);
        ASSERT_EQ(ball->GetPrimitives().mCount, before + (c.added ? 1 : 0));
        if (!c.added) continue;
        // Spheres go to the front, boxes to the back.
        const RigidBody::Primitive& p = *ball->GetPrimitives().mItems[(c.bound & 0x80) ? 0 : before];
        EXPECT_EQ(p.mFlags, c.flags);
    }
    // Names switch groups; the null name is ignored.
    ball->EnableCollisionGeometries(UCrc32("part"), false);
    ball->EnableCollisionGeometries(UCrc32::kNull, false);
    unsigned disabled = 0;
    for (unsigned i = 0; i < ball->GetPrimitives().mCount; ++i)
        disabled += (ball->GetPrimitives().mItems[i]->mFlags & RigidBody::Primitive::kDisabled) ? 1 : 0;
    EXPECT_EQ(disabled, 4u);
}

TEST_F(RigidBodies, SampleCarFallsAtGravity) {
    RigidBody* car = Body(BodySpec{}, kltools::kSampleCarSpecsName, 1);
    EXPECT_EQ(car->GetGravity(), -9.81f);
    RigidBody::Update(kStep); // the first step adds the gravity the next integrates
    const float v0 = car->GetLinearVelocity().y;
    RigidBody::Update(kStep);
    // Drag is 0 at rest; after one step it acts from the next on.
    EXPECT_FLOAT_EQ(car->GetLinearVelocity().y - v0, -9.81f * kStep);
}

TEST_F(RigidBodies, FoldedStatesTellBodiesApart) {
    const unsigned empty = RigidBody::FoldStates(0);
    RigidBody* body = Body();
    const unsigned one = RigidBody::FoldStates(0);
    EXPECT_NE(one, empty);
    body->ModifyXPos(1.0e-3f);
    EXPECT_NE(RigidBody::FoldStates(0), one);
}

TEST_F(RigidBodies, RepeatedStepsFoldToTheSameStatesBitForBit) {
    const std::vector<unsigned> captured = RunAndFold(-1);
    EXPECT_EQ(RunAndFold(-1), captured);
    // A micrometre is seen at once.
    const std::vector<unsigned> drifted = RunAndFold(100);
    EXPECT_TRUE(std::equal(captured.begin(), captured.begin() + 100, drifted.begin()));
    EXPECT_NE(captured[100], drifted[100]);
}

} // namespace

} // namespace RigidBodyTests
