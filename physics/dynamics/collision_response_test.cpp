#include "physics/dynamics/collision_response.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CollisionResponseTests {

namespace {

using Dynamics::Collision::Friction;
using Dynamics::Collision::Joint;
using Dynamics::Collision::Moment;
using Dynamics::Collision::Plane;
using UMath::Vector3;

Moment Body(float mass, Vector3 v, Vector3 position = {0, 0, 0}, Vector3 inertia = {1, 1, 1}) {
    return Moment(UMath::Matrix4::kIdentity, mass, inertia, Vector3{0, 0, 0}, v, Vector3{0, 0, 0}, position);
}
// A floor under the body's centre.
Plane Floor(Vector3 point = {0, -1, 0}, Friction friction = {0, 0}) { return Plane{point, {0, 1, 0}, friction}; }

void ExpectVec(const Vector3& v, Vector3 want, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, want.x, tol);
    EXPECT_NEAR(v.y, want.y, tol);
    EXPECT_NEAR(v.z, want.z, tol);
}

TEST(CollisionResponse, PassesAndSeparation) {
    Moment leaving = Body(10, {0, 2, 0});
    EXPECT_FALSE(leaving.React(Floor(), 16));
    ExpectVec(leaving.LinearVelocity, {0, 2, 0});
    ExpectVec(leaving.NormalVelocity, {0, 0, 0});

    Moment none = Body(10, {0, -2, 0});
    EXPECT_FALSE(none.React(Floor(), 0));
    ExpectVec(none.LinearVelocity, {0, -2, 0});

    Moment once = Body(10, {0, -2, 0});
    EXPECT_TRUE(once.React(Floor(), 1)); // records, changes nothing
    ExpectVec(once.LinearVelocity, {0, -2, 0});
    ExpectVec(once.NormalVelocity, {0, -2, 0});
    ExpectVec(once.NormalImpulse, {0, 0, 0});
}

TEST(CollisionResponse, HeadOnApproachLeftByPassCount) {
    struct Case {
        int passes;
        float restitution;
        float after; // vertical velocity after the reaction
        float tol;
    };
    const Case cases[] = {
        {2, 0.0f, -1.0f, 1e-6f},  // half the approach is left
        {16, 0.0f, 0.0f, 1e-5f},  // practically none
        {2, 0.5f, -0.5f, 1e-6f},  // the applied normal result grows by 1 + e
        {16, 1.0f, 2.0f, 1e-4f},  // e = 1 sends it back as fast
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes);
        Moment m = Body(10, {0, -2, 0});
        m.Restitution = c.restitution;
        ASSERT_TRUE(m.React(Floor(), c.passes));
        EXPECT_NEAR(m.LinearVelocity.y, c.after, c.tol);
        ExpectVec(m.AngularVelocity, {0, 0, 0});
    }
}

TEST(CollisionResponse, ZeroInertiaComponentsBlockRotation) {
    // Off-centre contact with a sliding component: the impulse would turn the
    // body about y and z, but only y has inertia.
    Moment m = Body(10, {1, -2, 0}, {0, 0, 0}, {0, 5, 0});
    ASSERT_TRUE(m.React(Plane{{1, -1, 0.5f}, {0, 1, 0}, {0.5f, 0.5f}}, 16));
    EXPECT_EQ(m.AngularVelocity.x, 0.0f);
    EXPECT_EQ(m.AngularVelocity.z, 0.0f);
    EXPECT_NE(m.AngularVelocity.y, 0.0f);
}

TEST(CollisionResponse, FrictionResults) {
    const Friction f{0.5f, 1.0f};
    const Vector3 n{0, 1, 0};
    Vector3 out;
    EXPECT_EQ(f.GetForce({3, 1, 0}, 1.0f, n, out), 0); // not approaching
    ExpectVec(out, {0, 0, 0});
    // Tangential 0.5 within static 1 x |vn| 1: cancelled.
    EXPECT_EQ(f.GetForce({0.5f, -1, 0}, -1.0f, n, out), 1);
    ExpectVec(out, {-0.5f, 0, 0});
    // Tangential 3 above it: kinetic 0.5 x |vn| 2 = 1 against the slide.
    EXPECT_EQ(f.GetForce({0, -2, 3}, -2.0f, n, out), 2);
    ExpectVec(out, {0, 0, -1});
}

TEST(CollisionResponse, TwoBodiesImmobilityReleaseAndAnchoring) {
    const Plane contact{{0, 0, 0}, {0, 1, 0}, {0, 0}}; // pushes A (above) up, B down
    struct Case {
        const char* name;
        bool immobileA, immobileB;
        float releaseA;
        float wantA, wantB; // vertical velocities after 2 passes
        bool stillImmobileA;
    };
    // A at rest above, B (mass 10) rising into it at 2 m/s.
    const Case cases[] = {
        {"both mobile, equal masses", false, false, 0, 0.5f, 1.5f, false},
        {"both immobile react as mobile", true, true, 0, 0.5f, 1.5f, true},
        {"immobile A stays, B reacts with its own mass", true, false, 0, 0.0f, 1.0f, true},
        // First-pass impulse is 10 x 2 = 20.
        {"released above its release impulse", true, false, 10, 0.5f, 1.5f, false},
        {"kept at its release impulse", true, false, 20, 0.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Moment a = Body(10, {0, 0, 0}, {0, 1, 0});
        Moment b = Body(10, {0, 2, 0}, {0, -1, 0});
        a.Immobile = c.immobileA;
        b.Immobile = c.immobileB;
        a.ReleaseImpulse = c.releaseA;
        ASSERT_TRUE(a.React(b, contact, 2));
        EXPECT_NEAR(a.LinearVelocity.y, c.wantA, 1e-6f);
        EXPECT_NEAR(b.LinearVelocity.y, c.wantB, 1e-6f);
        EXPECT_EQ(a.Immobile, c.stillImmobileA);
        EXPECT_NEAR(a.NormalImpulse.y, -b.NormalImpulse.y, 1e-6f);
    }

    // Anchored: hit off-centre, it turns but keeps its linear velocity.
    Moment a = Body(10, {0, 0, 0}, {0, 1, 0});
    Moment b = Body(10, {0, 2, 0}, {0, -1, 0});
    a.Anchored = true;
    ASSERT_TRUE(a.React(b, Plane{{0.5f, 0, 0}, {0, 1, 0}, {0, 0}}, 16));
    ExpectVec(a.LinearVelocity, {0, 0, 0});
    EXPECT_NE(a.AngularVelocity.z, 0.0f);
    EXPECT_LT(b.LinearVelocity.y, 2.0f);

    // Separating bodies: nothing changes.
    Moment c = Body(10, {0, 1, 0}, {0, 1, 0});
    Moment d = Body(10, {0, -1, 0}, {0, -1, 0});
    EXPECT_FALSE(c.React(d, contact, 32));
    ExpectVec(c.LinearVelocity, {0, 1, 0});
    ExpectVec(d.LinearVelocity, {0, -1, 0});
}

TEST(CollisionResponse, Joints) {
    // Pinned at its centre: each applied pass removes a share of the motion.
    Moment m = Body(10, {1, 0, 0});
    ASSERT_TRUE(m.React(Joint{{0, 0, 0}}, 2));
    ExpectVec(m.LinearVelocity, {0.5f, 0, 0});
    ExpectVec(m.NormalImpulse, {-10, 0, 0});

    Moment still = Body(10, {0, 0, 0});
    EXPECT_FALSE(still.React(Joint{{0, 0, 0}}, 32));

    Moment a = Body(10, {1, 0, 0}), b = Body(10, {-1, 0, 0});
    ASSERT_TRUE(a.React(b, Joint{{0, 0, 0}}, 2));
    ExpectVec(a.LinearVelocity, {0.5f, 0, 0});
    ExpectVec(b.LinearVelocity, {-0.5f, 0, 0});
    ExpectVec(a.NormalVelocity, {2, 0, 0});
    ExpectVec(b.NormalImpulse, {10, 0, 0});

    // Off the centre of a body, a pin also turns it.
    Moment lever = Body(10, {0, 1, 0});
    ASSERT_TRUE(lever.React(Joint{{1, 0, 0}}, 32));
    EXPECT_NE(lever.AngularVelocity.z, 0.0f);
}

} // namespace

} // namespace CollisionResponseTests
