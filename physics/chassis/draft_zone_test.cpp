// Drafting: cone bounds and soft walls, the zone trailing a car, the order of
// the per-tick pass, and the wind's gusts.
#include "sim/sim/body_test_stubs.h"
#include "physics/chassis/draft_zone.h"

#include "physics/drafting.h"
#include "sim/iface/drafter.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace DraftZoneTests {

namespace {

using UMath::Vector3;

// The apex is at the origin and the axis is -z, so a point at z = -20 is simply 20 m out. With the
// side along +x, negative x gives negative angles.
Cone DraftCone() {
    Cone c;
    c.mLength = 35.0f;
    c.mAngle = 0.22f;
    c.mMinDistance = 10.0f;
    c.mDirection = {0.0f, 0.0f, -1.0f};
    c.mSide = {1.0f, 0.0f, 0.0f};
    return c;
}

TEST(Cone, BoundsAreInclusiveAndTheApexNeedsNoMinimumDistance) {
    const Cone c = DraftCone();
    // The failing cases miss a bound by a hair, 35.001 against 35 and 0.1101 against 0.11, so a
    // change between inclusive and exclusive bounds shows up.
    struct Case {
        float d, a;
        bool inside;
    } cases[] = {
        {35.0f, 0.11f, true},  {35.0f, -0.11f, true}, {10.0f, 0.0f, true},   {35.001f, 0.0f, false},
        {20.0f, 0.1101f, false}, {9.999f, 0.0f, false}, {0.0f, 0.0f, false},
    };
    for (const Case& k : cases) EXPECT_EQ(c.IsInside(k.d, k.a), k.inside) << k.d << ", " << k.a;

    // Both start at 1, so the zeros checked below must have been written by the call.
    float d = 1.0f, a = 1.0f;
    c.GetCylindricalCoordinates(c.mApex, d, a);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(a, 0.0f);
    Cone stable = c;
    // Distances are never negative, so a minimum of -2 rejects nothing and the apex, at distance
    // 0, passes.
    stable.mMinDistance = -2.0f;
    EXPECT_FALSE(c.IsInside(c.mApex)) << "the draft cone starts 10 m out";
    EXPECT_TRUE(stable.IsInside(c.mApex));

    // The side vector gives the angle its sign.
    c.GetCylindricalCoordinates(Vector3{-1.0f, 0.0f, -20.0f}, d, a);
    EXPECT_LT(a, 0.0f);
    // One metre across at 20 m out is atan(1 / 20), about 0.05 rad, negative because the point
    // lies against the side vector.
    EXPECT_NEAR(a, -std::atan2(1.0f, 20.0f), 1e-5f);
}

TEST(Cone, MeasuresAndSoftWalls) {
    const Cone c = DraftCone();
    EXPECT_EQ(c.GetNormalizedAlignmentAngle(Vector3{0.0f, 0.0f, 40.0f}), 1.0f) << "outside";
    EXPECT_FLOAT_EQ(c.GetNormalizedDistanceToCenter(Vector3{0.0f, 0.0f, -17.5f}), 0.5f);
    EXPECT_EQ(c.GetNormalizedAlignmentAngle(Vector3{0.0f, 0.0f, -17.5f}), 0.0f);
    // The angle here is pi, beyond a right angle, so the nearest part is taken to be the apex and
    // the plain distance comes back.
    EXPECT_FLOAT_EQ(c.GetApproximatedDistance(Vector3{0.0f, 0.0f, 5.0f}), 5.0f) << "behind the apex";
    EXPECT_FLOAT_EQ(c.GetApproximatedDistance(Vector3{0.0f, 0.0f, -45.0f}), 10.0f) << "past the far end";
    // The side is 34 x 0.11 = 3.74 m away and the end 1 m, and the smaller of the two is returned.
    EXPECT_FLOAT_EQ(c.GetApproximatedDistance(Vector3{0.0f, 0.0f, -34.0f}), 1.0f) << "near the far end";

    // The cone runs from 10 to 35 m. The points fall in the last 0.5 m, just short of the start,
    // in the band from 10 to 20 m, and past it. A direction of -z pushes deeper into the cone, +z
    // back to the apex.
    struct Case {
        Vector3 point;
        Vector3 direction;
        float angle;
        const char* what;
    } cases[] = {
        {{0.0f, 0.0f, -34.8f}, {0.0f, 0.0f, -1.0f}, 0.01570796f, "the far end"},
        {{0.0f, 0.0f, -9.9f}, {0.0f, 0.0f, 0.0f}, 0.0f, "short of the minimum distance: no push"},
        {{0.0f, 0.0f, -15.0f}, {0.0f, 0.0f, -1.0f}, 1.4f, "the front band"},
        {{0.0f, 0.0f, -25.0f}, {0.0f, 0.0f, 1.0f}, 0.7f, "further back"},
    };
    for (const Case& k : cases) {
        Vector3 dir;
        float angle;
        c.GetDirectionAndAngleFromSoftWalls(k.point, dir, angle);
        // The angles are copied from the cone's fields and not computed, so exact comparison
        // holds.
        EXPECT_EQ(angle, k.angle) << k.what;
        EXPECT_EQ(dir.z, k.direction.z) << k.what;
    }
    // Close to the apex, within the side range: pushed sideways, towards its own side.
    Cone wide = c;
    // Both changes are needed. The point is 5.1 m out and 0.197 rad off the axis, so the original
    // minimum of 10 m and half angle of 0.11 would each leave it outside, with no push.
    wide.mMinDistance = 0.0f;
    wide.mAngle = 1.0f;
    Vector3 dir;
    float angle;
    wide.GetDirectionAndAngleFromSoftWalls(Vector3{-1.0f, 0.0f, -5.0f}, dir, angle);
    EXPECT_EQ(angle, 0.01570796f);
    EXPECT_EQ(dir.x, -1.0f);
}

// A car as the zone sees it: a simable with a body.
class Car : public UCOM::Object, public ISimable, public SimTest::RigidBodyStub {
public:
    Car() : UCOM::Object(2), ISimable(this), SimTest::RigidBodyStub(this) {}
    const Vector3& GetPosition() const override { return mPosition; }
    void SetPosition(const Vector3& p) override { mPosition = p; }
    // UpdateCones does nothing for a simable without a body, so the car has to hand itself out as
    // one.
    IRigidBody* GetRigidBody() override { return this; }
    void GetLinearVelocity(Vector3& v) const override { v = mVelocity; }
    void GetAngularVelocity(Vector3& v) const override { v = Vector3{0.0f, 0.0f, 0.0f}; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    const Vector3& GetLinearVelocity() const override { return mVelocity; }
    const Vector3& GetAngularVelocity() const override { return Vector3::kZero; }
    // Identity means forward along +z and up along +y. The forward row decides the heading while
    // the car is slower than 1 m/s, as it is at the start of the zone test.
    void GetMatrix4(UMath::Matrix4& m) const override { m = UMath::Matrix4::kIdentity; }
    const Vector3& GetDimension() const override { return Vector3::kZero; }
    WCollider* GetWCollider() const override { return nullptr; }

    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Vector3 mVelocity{0.0f, 0.0f, 0.0f};
};

TEST(DraftZone, ConesTrailTheCarAndGrowWithSpeed) {
    Car car; // faces +z
    DraftZone zone;
    zone.UpdateCones(nullptr); // nothing to follow
    // The null call returned before touching anything, so the axis still has its initial +x.
    EXPECT_EQ(zone.GetDraftCone().mDirection.x, 1.0f);

    // From the initial axis (+x) a fifth of the way to straight behind (-z).
    zone.UpdateCones(&car);
    // This is a reference into the zone, so it shows the state after the latest update.
    const Vector3& d = zone.GetDraftCone().mDirection;
    // The direction is normalised, which hides the step of a fifth. The ratio of two components
    // survives normalisation, so it is compared instead.
    EXPECT_FLOAT_EQ(d.x / d.z, 0.8f / -0.2f);
    EXPECT_EQ(zone.GetDraftCone().mLength, 35.0f) << "standing: 35 m";
    EXPECT_EQ(zone.GetDraftCone().mMinDistance, 10.0f);
    EXPECT_EQ(zone.GetStableCone().mMinDistance, -2.0f);
    // Near the end the sideways part shrinks by 0.8 per update, so 60 of them leave an error well
    // inside the 1e-5 allowed.
    for (int i = 0; i < 60; ++i) zone.UpdateCones(&car);
    EXPECT_NEAR(zone.GetDraftCone().mDirection.z, -1.0f, 1e-5f);
    // The apex is the position minus offset times axis: 0 - 10 x (-1) = 10 for the draft cone, and
    // 0 + 2 x (-1) = -2 for the stable one.
    EXPECT_NEAR(zone.GetDraftCone().mApex.z, 10.0f, 1e-3f) << "the draft cone starts ahead of the car";
    EXPECT_NEAR(zone.GetStableCone().mApex.z, -2.0f, 1e-3f);
    // Counted from the apex at z = 10 the point is 30 m out, between the minimum of 10 and the
    // length of 35.
    EXPECT_TRUE(zone.GetDraftCone().IsInside(Vector3{0.0f, 0.0f, -20.0f})) << "20 m behind";

    // A sudden turn: the old axis fades by 0.8 a tick before normalisation.
    car.mVelocity = {-20.0f, 0.0f, 0.0f}; // now heading -x: behind is +x
    // A copy is needed here, because the next update overwrites the direction inside the zone.
    Vector3 before = zone.GetDraftCone().mDirection;
    zone.UpdateCones(&car);
    Vector3 after = zone.GetDraftCone().mDirection;
    EXPECT_NEAR(after.z / after.x, 0.8f * before.z / 0.2f, 1e-3f);
    for (int i = 0; i < 3; ++i) zone.UpdateCones(&car);
    // After four updates x has reached about 0.74, so a follower straight behind the new heading
    // is not yet on the axis.
    EXPECT_LT(zone.GetDraftCone().mDirection.x, 0.9f) << "still swinging after four ticks";

    // 0.5 m/s would make the growth factor negative and 120 m/s would take it past 1, and both are
    // clamped. The length is not smoothed like the axis, so one update per speed is enough.
    struct Case {
        float speed, length;
    } cases[] = {{0.5f, 35.0f}, {35.5f, 52.5f}, {70.0f, 70.0f}, {120.0f, 70.0f}};
    for (const Case& c : cases) {
        car.mVelocity = {0.0f, 0.0f, c.speed};
        zone.UpdateCones(&car);
        EXPECT_FLOAT_EQ(zone.GetDraftCone().mLength, c.length) << c.speed;
        EXPECT_EQ(zone.GetStableCone().mLength, 10.0f);
    }
}

// Records the calls of the drafting pass.
class Recorder : public UCOM::Object, public IDrafter {
public:
    // All recorders write to one shared log, so it shows the order of calls across drafters as
    // well as within one.
    Recorder(std::vector<std::string>& log, ISimable* simable, const char* name)
        : UCOM::Object(1), IDrafter(this), mLog(log), mSimable(simable), mName(name) {
        AddToList(DRAFTABLE_ALL);
    }
    void UpdateDraftZone() override { mLog.push_back(mName + ".zone"); }
    bool IsBeingDrafted() const override { return false; }
    bool IsDrafting() const override { return false; }
    void UpdateDrafting(float) override { mLog.push_back(mName + ".drafting"); }
    float GetDraftingValue() const override { return 0.0f; }
    float GetDraftingValueInDraftedZone(HSIMABLE) const override { return 0.0f; }
    float GetDraftedValue() const override { return 0.0f; }
    void UpdateDrafted(const IDrafter* self, float) override {
        // The self argument is compared with this object to prove that the pass hands each drafter
        // itself.
        mLog.push_back(mName + (self == this ? ".drafted(self)" : ".drafted(other)"));
    }
    const DraftZone* GetDraftZone() const override { return nullptr; }
    const SituationInDraftZone* GetSituationInDraftZone(const IDrafter&) const override { return nullptr; }
    void UpdateSituationInDraftZone(HSIMABLE other, float) override {
        // The handle is logged as "car" only if it equals mSeen, which the test sets beforehand.
        // Any other handle reads "?".
        mLog.push_back(mName + ".situation(" + (other == mSeen ? "car" : "?") + ")");
    }
    void ComputeDraftingForce(Vector3& f) override { f = Vector3{0.0f, 0.0f, 0.0f}; }
    ISimable* GetSimable() const override { return mSimable; }

    std::vector<std::string>& mLog;
    ISimable* mSimable;
    std::string mName;
    HSIMABLE mSeen = nullptr;
};

TEST(UpdateDrafters, ZonesThenSituationsAndDraftingThenDrafted) {
    std::vector<std::string> log;
    // The cars are declared outside the block because the recorders keep bare pointers to them and
    // must go first.
    Car carA, carB;
    {
        Recorder a(log, &carA, "a");
        UpdateDrafters(1.0f / 60.0f);
        // No situation entry appears, since a drafter is not tested against its own cone.
        EXPECT_EQ(log, (std::vector<std::string>{"a.zone", "a.drafting", "a.drafted(self)"})) << "alone";
        log.clear();

        Recorder b(log, &carB, "b");
        Recorder ghost(log, nullptr, "g"); // no simable: nobody asks about it
        a.mSeen = carB.GetInstanceHandle();
        // The ghost recognises only the first car, so its two situations read "car" and "?" and
        // reveal the order in which the others are visited.
        ghost.mSeen = b.mSeen = carA.GetInstanceHandle();
        UpdateDrafters(1.0f / 60.0f);
        // All zones come first, so every situation is judged against cones of the same tick. Each
        // drafter's situations precede its drafting value, which is built from them. The drafted
        // values come last, because they read what the other drafters have just earned.
        EXPECT_EQ(log, (std::vector<std::string>{"a.zone", "b.zone", "g.zone", "a.situation(car)", "a.drafting",
                                                 "b.situation(car)", "b.drafting", "g.situation(car)", "g.situation(?)",
                                                 "g.drafting", "a.drafted(self)", "b.drafted(self)",
                                                 "g.drafted(self)"}));
    }
    // The block has ended and destroyed the recorders. One left in the list would be called by the
    // next pass after its lifetime.
    EXPECT_EQ(IDrafter::Count(DRAFTABLE_ALL), 0u) << "destroyed drafters leave the list";
}

TEST(Wind, CalmAndGusts) {
    Wind calm;
    calm.SetWindCondition(0.0f, 0.0f, 45.0f);
    // These calls cover 20 s, ten times the gust interval, so a draw in calm air would have shown.
    for (int i = 0; i < 200; ++i) {
        const Vector3& v = calm.Update(0.1f, 30.0f);
        ASSERT_EQ(v.x + v.y + v.z, 0.0f);
    }

    Wind wind;
    // Equal lowest and highest speeds cancel the random part, 10 + r x 0, so the results can be
    // predicted.
    wind.SetWindCondition(10.0f, 10.0f, 90.0f); // from the side: along -x
    Vector3 v = wind.Update(0.1f, 20.0f);
    EXPECT_FLOAT_EQ(v.x, -5.0f) << "half the gust at 20 m/s";
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    // Between gusts the velocity holds, whatever the car does.
    for (int i = 0; i < 19; ++i) v = wind.Update(0.1f, 40.0f);
    // After 1.9 s of the 2 s interval the timer is still above zero, so the gust drawn at 20 m/s
    // stands although the car now does 40.
    EXPECT_FLOAT_EQ(v.x, -5.0f);
    // A step of 0.2 takes the timer clearly below zero. Another 0.1 would end so close to it that
    // rounding would decide.
    v = wind.Update(0.2f, 40.0f);
    EXPECT_FLOAT_EQ(v.x, -10.0f) << "the next gust, at full strength";
}

} // namespace

} // namespace DraftZoneTests
