// A car's side of drafting over the drafting pass: the value earned behind a
// car, its linger after leaving the cone, the drafted value of the car ahead,
// records of cars that have gone, and the drafting push.
#include "sim/sim/body_test_stubs.h"
#include "physics/chassis/draft_situations.h"

#include "physics/chassis/draft_zone.h"
#include "physics/drafting.h"
#include "sim/iface/drafter.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace DraftSituationsTests {

namespace {

using UMath::Vector3;

// A car that drafts the way a chassis does: its zone, its situations.
class DraftingCar : public UCOM::Object, public ISimable, public SimTest::RigidBodyStub, public IDrafter {
public:
    DraftingCar(Vector3 position, Vector3 velocity)
        : UCOM::Object(3), ISimable(this), SimTest::RigidBodyStub(this), IDrafter(this), mPosition(position), mVelocity(velocity) {
        // Joining this list is what brings the car into the UpdateDrafters pass, both as a
        // follower and as a car whose cone others are tested against.
        AddToList(DRAFTABLE_ALL);
    }
    const Vector3& GetPosition() const override { return mPosition; }
    void SetPosition(const Vector3& p) override { mPosition = p; }
    IRigidBody* GetRigidBody() override { return this; }
    void GetLinearVelocity(Vector3& v) const override { v = mVelocity; }
    void GetAngularVelocity(Vector3& v) const override { v = Vector3{0.0f, 0.0f, 0.0f}; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    const Vector3& GetLinearVelocity() const override { return mVelocity; }
    const Vector3& GetAngularVelocity() const override { return Vector3::kZero; }
    // The matrix stays at identity whatever the velocity, so the body always faces +z. UpdateCones
    // uses it for the up vector, and for the heading only below 1 m/s.
    void GetMatrix4(UMath::Matrix4& m) const override { m = UMath::Matrix4::kIdentity; }
    const Vector3& GetDimension() const override { return Vector3::kZero; }
    WCollider* GetWCollider() const override { return nullptr; }

    void UpdateDraftZone() override { mZone.UpdateCones(this); }
    bool IsBeingDrafted() const override { return mDrafted > 0.0f; }
    bool IsDrafting() const override { return mDrafting > 0.0f; }
    // The value is stored here, so GetDraftingValue answers with the result of the last pass and
    // does not follow a position changed since.
    void UpdateDrafting(float) override { mDrafting = mSituations.UpdateDrafting(); }
    float GetDraftingValue() const override { return mDrafting; }
    // This reads the record for one cone and not mDrafting. The car ahead is then credited only
    // with what is earned behind it, without the linger or the other cones.
    float GetDraftingValueInDraftedZone(HSIMABLE other) const override { return mSituations.GetValue(other); }
    float GetDraftedValue() const override { return mDrafted; }
    void UpdateDrafted(const IDrafter* self, float) override {
        mDrafted = DraftSituations::ComputeDrafted(self, GetInstanceHandle());
    }
    const DraftZone* GetDraftZone() const override { return &mZone; }
    const SituationInDraftZone* GetSituationInDraftZone(const IDrafter& other) const override {
        // Records are keyed by handle, so a drafter without a simable has nothing to look up and
        // gets null.
        return other.GetSimable() ? mSituations.Find(other.GetSimable()->GetInstanceHandle()) : nullptr;
    }
    void UpdateSituationInDraftZone(HSIMABLE other, float dT) override {
        mTime += dT;
        mSituations.Update(other, mPosition, dT, mTime);
    }
    // The fixed mass of 1000, full gas and race factor of 0.9 come back as factors in the push
    // expected by NoDraftOutlivesTheCarAhead.
    void ComputeDraftingForce(Vector3& f) override { mSituations.ComputeDraftingForce(mPosition, 1000.0f, 1.0f, 0.9f, f); }
    ISimable* GetSimable() const override { return const_cast<DraftingCar*>(this); }

    Vector3 mPosition, mVelocity;
    DraftZone mZone;
    DraftSituations mSituations;
    float mDrafting = 0.0f, mDrafted = 0.0f, mTime = 0.0f;
};

constexpr float kTick = 1.0f / 60.0f;

void RunTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) UpdateDrafters(kTick);
}

// A new zone's axis still swings round behind its car: settle it first.
void Settle(DraftingCar& car) {
    // A new axis points along +x and keeps 0.8 of its old direction per update. After 80 updates
    // the sideways remainder is far below 1e-6, so points on the centre line measure as such.
    for (int i = 0; i < 80; ++i) car.UpdateDraftZone();
}

// The draft cone's length at a speed, and a point's value on its centre line.
float ConeLength(float speed) { return 35.0f * (1.0f + (speed - 1.0f) / 69.0f); }

TEST(DraftSituations, ADraftLingersAfterLeavingTheCone) {
    DraftingCar leader({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f});
    DraftingCar follower({0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 50.0f});
    // Only the leader needs settling: the follower's value depends on the leader's cone, and the
    // two seconds must count from the first tick.
    Settle(leader);
    RunTicks(120); // two seconds straight behind
    const SituationInDraftZone* s = follower.mSituations.Find(leader.GetInstanceHandle());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->inside);
    // Two ticks of slack, about 0.033 s, cover rounding and whether the tick of entry counts.
    EXPECT_NEAR(s->timeInZone, 2.0f, 2.0f * kTick);
    // On the centre line 30 m into the cone behind a car at 50 m/s.
    EXPECT_NEAR(follower.GetDraftingValue(), (2.0f + 8.0f * (1.0f - 30.0f / ConeLength(50.0f))) / 10.0f, 1e-3f);
    // The follower's own cone starts 10 m ahead of it at z = -10 and opens towards -z, so the
    // leader at z = 0 lies behind its apex.
    EXPECT_FALSE(leader.IsDrafting());
    // The cone is 59.86 m long at 50 m/s, so the follower earns (2 + 8 x (1 - 30 / 59.86)) / 10,
    // about 0.6, and the leader is drafted by about 0.06.
    EXPECT_NEAR(leader.GetDraftedValue(), 0.1f * follower.GetDraftingValue(), 1e-6f);

    // Seen from the apex at z = 10 the follower is now 30 m across and 30 m back. That is 0.785
    // rad off the axis, against a half angle of 0.11.
    follower.mPosition.x = 30.0f; // out to the side
    RunTicks(1);
    EXPECT_EQ(follower.GetDraftingValue(), 1.0f) << "two seconds inside linger as min(time, 1)";
    // With the tick above this makes 90 ticks, or 1.5 s, outside. Of the 2 s gathered, 0.5 s is
    // left, which is below the cap of 1 and shows directly as the value.
    RunTicks(89);
    EXPECT_NEAR(follower.GetDraftingValue(), 0.5f, 2.0f * kTick) << "then fall by dT a tick";
    // The remaining 0.5 s is gone after 30 of these ticks. The other ten show that the time stops
    // at zero and does not turn negative.
    RunTicks(40);
    EXPECT_EQ(follower.GetDraftingValue(), 0.0f);
    EXPECT_EQ(leader.GetDraftedValue(), 0.0f);
}

TEST(DraftSituations, TheDraftedValueAddsATenthOfEachFollowerCappedAtOne) {
    DraftingCar leader({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 60.0f});
    std::vector<std::unique_ptr<DraftingCar>> followers;
    // Leader and followers fill the six places of the drafter list. The apex is 35 m away, so even
    // the outermost car, 1.2 m aside, is only 0.034 rad off the axis and inside the cone.
    for (int i = 0; i < 5; ++i)
        followers.push_back(std::make_unique<DraftingCar>(Vector3{0.3f * float(i), 0.0f, -25.0f}, Vector3{0.0f, 0.0f, 60.0f}));
    Settle(leader);
    RunTicks(2);
    float sum = 0.0f;
    for (const auto& f : followers) sum += 0.1f * f->GetDraftingValueInDraftedZone(leader.GetInstanceHandle());
    // After two ticks the follower on the centre line has earned about 0.37 and adds 0.037, so the
    // sum passes 0.1 only if several followers count.
    EXPECT_GT(sum, 0.1f);
    EXPECT_NEAR(leader.GetDraftedValue(), sum, 1e-6f);
    for (const auto& f : followers) EXPECT_LE(f->mSituations.Count(), DraftSituations::kMaxRecords);

    // Values large enough to pass the cap.
    for (const auto& f : followers) f->mSituations.Clear();
    // Overriding the value per cone bypasses the records, which lets the cap be tested without
    // steering cars into place.
    struct Strong : DraftingCar {
        using DraftingCar::DraftingCar;
        float GetDraftingValueInDraftedZone(HSIMABLE) const override { return 4.0f; }
    };
    // The list is full with six cars. The followers have to be destroyed before the three strong
    // ones can take their places.
    followers.clear();
    Strong a({0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 0.0f}), b({0.0f, 0.0f, -21.0f}, {0.0f, 0.0f, 0.0f}),
        c({0.0f, 0.0f, -22.0f}, {0.0f, 0.0f, 0.0f});
    // Three followers at 0.1 x 4 add up to 1.2, which the cap brings to exactly 1. No pass is run,
    // because ComputeDrafted asks the listed drafters directly.
    EXPECT_EQ(DraftSituations::ComputeDrafted(&leader, leader.GetInstanceHandle()), 1.0f);
    EXPECT_EQ(DraftSituations::ComputeDrafted(nullptr, leader.GetInstanceHandle()), 0.0f);
}

TEST(DraftSituations, NoDraftOutlivesTheCarAhead) {
    DraftingCar follower({0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 50.0f});
    {
        // The leader lives in an inner scope, so it is destroyed while the follower still holds a
        // record with its handle.
        DraftingCar leader({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f});
        Settle(leader);
        RunTicks(120);
        EXPECT_GT(follower.GetDraftingValue(), 0.2f);
        Vector3 push;
        // At 30 m from the apex the follower is past the front band, which ends at 20 m, so the
        // direction is back along the axis, +z. The size is 8820 x sin(0.7) x 50 / 100, about
        // 2841.
        follower.ComputeDraftingForce(push);
        // 30 m back the soft walls pull forward, at 0.7 rad, half strength at 50 m/s.
        EXPECT_NEAR(push.z, 9.8f * 1000.0f * 0.9f * std::sin(0.7f) * 0.5f, 1.0f);
    }
    // The record outlives the car until the next pass, where UpdateDrafting drops it before
    // working out the value.
    RunTicks(1);
    EXPECT_EQ(follower.mSituations.Count(), 0u) << "the record of a car that has gone is dropped";
    EXPECT_EQ(follower.GetDraftingValue(), 0.0f) << "and lingers for nothing";
    Vector3 push;
    follower.ComputeDraftingForce(push);
    EXPECT_EQ(push.z, 0.0f);
}

} // namespace

} // namespace DraftSituationsTests
