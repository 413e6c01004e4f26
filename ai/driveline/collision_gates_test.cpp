// Collision prediction and handling on crafted gate rings: straight roads
// along +z with a gate every 3 m, the band [-5, 5], the line in the middle.
#include "ai/driveline/collision_gates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using driveline::gate_vector;
using driveline::road_gate;
using driveline::vec2;

gate_vector<78> LaneStraight(unsigned count, float rired = 10.0f) {
    gate_vector<78> gates;
    for (unsigned k = 0; k < count; ++k) {
        road_gate g{};
        g.pos = {0.0f, 3.0f * float(k)};
        g.dir = {1.0f, 0.0f};  // forward is +z
        g.left = g.road_left = -5.0f;
        g.right = g.road_right = 5.0f;
        g.line_a = -4.0f;
        g.line_b = 4.0f;
        g.rired = rired;
        g.rired_limit = 100.0f;
        gates.push_back(g);
    }
    return gates;
}

// A 2 m by 4 m car at (x, z) facing +z, its prediction starting at gate 0.
AIVehicleFutureInfo Car(gate_vector<78>& gates, float x, float z, float rired, IVehicleAI* id) {
    AIVehicleFutureInfo f;
    f.ai = id;
    f.position = {x, z};
    f.heading = {0.0f, 1.0f};
    f.gates = &gates;
    f.rired = rired;
    f.half_width = 1.0f;
    f.half_length = 2.0f;
    return f;
}

IVehicleAI* Id(int n) { return reinterpret_cast<IVehicleAI*>(std::uintptr_t(16 * n)); }

struct FakeHost : driveline::CollisionPassHost {
    AI::CollisionInfo* FindRecord(const IVehicleAI* other) override {
        for (auto& r : mRecords)
            if (r.other.ai == other) return &r;
        return nullptr;
    }
    AI::CollisionInfo* NewRecord() override {
        if (mRecords.size() >= mRoom) return nullptr;
        mRecords.emplace_back();
        return &mRecords.back();
    }
    void MeasureGap(AI::CollisionInfo& r, const AIVehicleFutureInfo&, float t) override { r.hit_time = t; }
    void RaiseRiredLevel() override { ++mRaised; }
    void KeepGatesOptimised(unsigned gate) override { mKeep = gate; }
    void BrakeBehind(const AIVehicleFutureInfo&, const AIVehicleFutureInfo&, float, float, float, float) override {
        ++mBrakes;
    }
    vec2 OwnPosition() override { return mOwnAt; }
    vec2 CurrentPosition(const IVehicleAI*) override { return mOtherAt; }

    std::vector<AI::CollisionInfo> mRecords = std::vector<AI::CollisionInfo>();
    size_t mRoom = 8;
    int mRaised = 0, mBrakes = 0;
    unsigned mKeep = 0;
    vec2 mOwnAt{0.0f, 0.0f}, mOtherAt{0.0f, 0.0f};

    FakeHost() { mRecords.reserve(8); }
};

TEST(CollisionPrediction, ContactNeedsRangeAndTheOtherCarAhead) {
    gate_vector<78> a = LaneStraight(40), b = LaneStraight(40);
    const struct {
        const char* name;
        float x, z;  // the other car; the own car stands at (0, 10)
        bool hit;
    } cases[] = {
        {"just ahead", 0.0f, 14.0f, true},
        {"beside, another lane", 3.0f, 12.0f, true},
        {"more than 15 m ahead", 0.0f, 25.5f, false},
        {"more than 15 m aside", 15.5f, 10.5f, false},
        {"level", 0.0f, 10.0f, false},  // the rear ends match: not a margin behind
        {"behind", 0.0f, 5.0f, false},
    };
    const AIVehicleFutureInfo own = Car(a, 0.0f, 10.0f, 20.0f, Id(1));
    for (const auto& c : cases)
        EXPECT_EQ(driveline::DetectCarCollision(own, Car(b, c.x, c.z, 10.0f, Id(2)), 0.5f, 0.5f, 0.0f), c.hit) << c.name;
}

TEST(CollisionPrediction, ACarInAnotherLaneIsDetectedWithItsSideClear) {
    gate_vector<78> a = LaneStraight(40), b = LaneStraight(40);
    for (bool speedRace : {false, true}) {
        FakeHost host;
        CollisionHandlingData cars[1];
        cars[0].future = Car(b, 3.0f, 5.0f, 8.0f, Id(2));
        driveline::CollisionPassSettings s;
        s.step = 0.25f;
        s.speed_race = speedRace;
        driveline::DetectAlongGates(Car(a, -3.0f, 1.0f, 20.0f, Id(1)), cars, 1, s, host);
        ASSERT_EQ(host.mRecords.size(), 1u);
        const AI::CollisionInfo& r = host.mRecords[0];
        EXPECT_EQ(cars[0].info, &r);
        EXPECT_EQ(r.other.ai, Id(2));
        EXPECT_EQ(r.start_time, 0.0f);
        EXPECT_GE(r.end_time, r.start_time);
        EXPECT_GT(r.clear_left, 0.0f);  // the other car lies wholly to the right
        EXPECT_GT(r.clear_right, 0.0f);
        EXPECT_EQ(r.room_left, 1.2f);
        // Widened, it reaches the right edge: no room there, except in a speed race.
        EXPECT_EQ(r.room_right, speedRace ? 1.2f : 0.2f);
        EXPECT_EQ(r.resolution, 0);
        EXPECT_EQ(r.strength, 1.0f);
    }
}

TEST(CollisionPrediction, ARecordTheHeapCannotGiveLeavesThatCarOut) {
    gate_vector<78> a = LaneStraight(40), b = LaneStraight(40), c = LaneStraight(40);
    FakeHost host;
    host.mRoom = 1;
    CollisionHandlingData cars[2];
    cars[0].future = Car(b, 0.0f, 14.0f, 8.0f, Id(2));
    cars[1].future = Car(c, 1.0f, 13.0f, 8.0f, Id(3));
    driveline::CollisionPassSettings s;
    driveline::DetectAlongGates(Car(a, 0.0f, 10.0f, 20.0f, Id(1)), cars, 2, s, host);
    ASSERT_EQ(host.mRecords.size(), 1u);
    EXPECT_EQ(host.mRecords[0].other.ai, Id(2));
    EXPECT_EQ(cars[1].info, nullptr);
    EXPECT_TRUE(cars[1].marked);
}

TEST(CollisionPrediction, RecordsNotDetectedGoUnlessNoTimePassed) {
    for (float dt : {0.0f, 0.1f}) {
        std::vector<AI::CollisionInfo> store(3);
        AI::CollisionInfo* records[3] = {&store[0], &store[1], &store[2]};
        driveline::AgeCollisionRecords(records, 3, dt);
        store[1].contact_timer = 0.0f;  // detected again
        int released = 0;
        const unsigned kept = driveline::KeepDetectedRecords(records, 3, [&](AI::CollisionInfo*) { ++released; });
        EXPECT_EQ(kept, dt == 0.0f ? 3u : 1u);
        EXPECT_EQ(records[0], dt == 0.0f ? &store[0] : &store[1]);
        EXPECT_EQ(released, dt == 0.0f ? 0 : 2);
    }
}

TEST(CollisionHandling, APassWindowOfFourStepsRaisesTheSpeedLevelByFour) {
    gate_vector<78> a = LaneStraight(40), b = LaneStraight(40);
    FakeHost host;
    AI::CollisionInfo r;
    r.other.ai = Id(2);
    r.resolution = AI::CollisionInfo::kPassLeft;
    r.start_time = 0.5f;
    r.end_time = 2.0f;  // 0.5, 1.0, 1.5 and the last, shortened step's start
    CollisionHandlingData cars[1];
    cars[0].info = &r;
    cars[0].future = Car(b, 0.0f, 20.0f, 8.0f, Id(2));
    driveline::CollisionPassSettings s;
    s.step = 0.5f;
    s.horizon = 1.75f;  // steps start at 0, 0.5, 1.0, 1.5
    const unsigned last = driveline::HandleAlongGates(Car(a, 0.0f, 10.0f, 20.0f, Id(1)), cars, 1, s, host);
    EXPECT_EQ(host.mRaised, 3);  // 0.5, 1.0 and 1.5 lie in the window
    EXPECT_LT(last, a.count);
    r.start_time = 0.0f;
    FakeHost again;
    cars[0].future = Car(b, 0.0f, 20.0f, 8.0f, Id(2));
    driveline::HandleAlongGates(Car(a, 0.0f, 10.0f, 20.0f, Id(1)), cars, 1, s, again);
    EXPECT_EQ(again.mRaised, 4);
    // A pass on the other car's left narrows the own right limit.
    bool cut = false;
    for (unsigned k = 0; k < a.count; ++k) cut = cut || a[k].right < a[k].road_right;
    EXPECT_TRUE(cut);
}

TEST(CollisionHandling, BrakingBehindCapsTheGateAGapBack) {
    const struct {
        float gap;
        unsigned index, count;
        std::vector<unsigned> capped;
    } cases[] = {
        {-3.0f, 6, 20, {0, 1, 2}},   // negative gap
        {30.0f, 6, 20, {0, 1, 2}},   // 10 gates back from gate 6: before the ring
        {7.0f, 6, 20, {4, 5, 6}},    // 2 gates back
        {-3.5f, 1, 2, {0}},          // a ring of two gates caps one
    };
    for (const auto& c : cases) {
        gate_vector<78> gates = LaneStraight(c.count), other = LaneStraight(c.count);
        AIVehicleFutureInfo own = Car(gates, 0.0f, 0.0f, 20.0f, Id(1));
        own.gate_index = c.index;
        driveline::BrakeBehindGates(gates, own, Car(other, 0.0f, 0.0f, 7.0f, Id(2)), c.gap);
        for (unsigned k = 0; k < c.count; ++k) {
            const bool want = std::find(c.capped.begin(), c.capped.end(), k) != c.capped.end();
            EXPECT_EQ(gates[k].rired_limit, want ? 7.0f : 100.0f) << "gap " << c.gap << " gate " << k;
        }
    }
}

TEST(CollisionHandling, CutsAreJoinedAndRampedBackWhereTheRingAllows) {
    gate_vector<78> gates = LaneStraight(78);
    gates[5].left = 1.0f;
    gates[10].left = -1.0f;  // 5 gates on: a straight ramp between
    gates[40].right = 0.0f;  // alone: back to the edge over 41..50
    gates[70].right = 2.0f;  // within the last 11: stays a step
    driveline::SmoothCutGates(gates);
    for (unsigned j = 6; j < 10; ++j) EXPECT_FLOAT_EQ(gates[j].left, 1.0f - 2.0f * float(j - 5) / 5.0f) << j;
    for (unsigned j = 11; j <= 20; ++j) EXPECT_FLOAT_EQ(gates[j].left, -1.0f - 4.0f * float(j - 10) / 11.0f) << j;
    EXPECT_EQ(gates[21].left, -5.0f);
    for (unsigned j = 41; j <= 50; ++j) EXPECT_FLOAT_EQ(gates[j].right, 5.0f * float(j - 40) / 11.0f) << j;
    EXPECT_EQ(gates[71].right, 5.0f);
    EXPECT_EQ(gates[69].right, 5.0f);
}

// A cut narrows one limit towards the other car's widened edge; where that
// leaves no room it closes the gate on the other limit, so the line is held
// inside the band (at its edge at worst) and never crosses an earlier cut.
TEST(CollisionHandling, ACutClosesAGateWithNoRoomOnItsOtherLimit) {
    gate_vector<78> other = LaneStraight(1);
    const struct {
        const char* name;
        float left, right;  // the gate's limits before the cut; its band is [-5, 5]
        float x, margin;    // the 2 m wide other car's centre offset, the margin
        bool cut_right;
        float blend;
        float want_left, want_right;
    } cases[] = {
        {"pass left of a car on the right", -5.0f, 5.0f, 2.0f, 1.5f, true, 1.0f, -5.0f, -0.5f},
        {"at half strength", -5.0f, 5.0f, 2.0f, 1.5f, true, 0.5f, -5.0f, 2.25f},
        {"no room left of it: closed on the left edge", -5.0f, 5.0f, -3.0f, 1.5f, true, 1.0f, -5.0f, -5.0f},
        {"no room right of it: closed on the right edge", -5.0f, 5.0f, 3.0f, 1.5f, false, 1.0f, 5.0f, 5.0f},
        {"closed on an earlier cut, not across it", 1.0f, 5.0f, 0.0f, 1.5f, true, 1.0f, 1.0f, 1.0f},
        {"a looser cut keeps the tighter one", -5.0f, 0.0f, 4.0f, 0.5f, true, 1.0f, -5.0f, 0.0f},
        {"a car beyond the band widens nothing", -5.0f, 5.0f, 8.0f, 0.5f, true, 1.0f, -5.0f, 5.0f},
    };
    for (const auto& c : cases) {
        road_gate g = LaneStraight(1)[0];
        g.left = c.left;
        g.right = c.right;
        EXPECT_TRUE(driveline::GatesCutter(g, Car(other, c.x, 0.0f, 5.0f, Id(2)), c.margin, c.cut_right, c.blend));
        EXPECT_FLOAT_EQ(g.left, c.want_left) << c.name;
        EXPECT_FLOAT_EQ(g.right, c.want_right) << c.name;
        EXPECT_EQ(g.road_left, -5.0f) << c.name;
        EXPECT_EQ(g.road_right, 5.0f) << c.name;
    }
}

TEST(CollisionHandling, TheFirstGateSeesTheOtherCarFromTheEye) {
    gate_vector<78> gates = LaneStraight(4), other = LaneStraight(4);
    // The other car straddles gate 0: its front corners lie past it and count at its centre offset.
    const AIVehicleFutureInfo car = Car(other, 2.0f, -1.0f, 5.0f, Id(2));
    // Seen from (6, -10) the rear corners (1, -3) and (3, -3) cast onto z = 0
    // at 6 - 50/7 and 6 - 30/7; cast, the front ones would reach 6 - 30/11 > 2.
    const vec2 eye{6.0f, -10.0f};
    road_gate g = gates[0];
    driveline::FirstGatesCutter(g, car, car, eye, 0.5f, true, 1.0f);
    EXPECT_NEAR(g.right, 6.0f - 50.0f / 7.0f - 0.5f, 1e-5f);
    g = gates[0];
    driveline::FirstGatesCutter(g, car, car, eye, 0.5f, false, 1.0f);
    EXPECT_FLOAT_EQ(g.left, 2.0f + 0.5f);
    // Blend 0 leaves the road edge.
    g = gates[0];
    driveline::FirstGatesCutter(g, car, car, eye, 0.5f, true, 0.0f);
    EXPECT_EQ(g.right, 5.0f);
}

TEST(CollisionHandling, TheLineOffsetCarriesTheCutSideButNotFromTheLastTwoGates) {
    gate_vector<78> gates = LaneStraight(20);
    gates[8].left = 2.0f;  // the line must stay right of x = 2: fraction 0.75 of [-4, 4]
    float s = 0.0f;
    ASSERT_TRUE(driveline::LineOffsetFraction(gates, 8, s));
    EXPECT_FLOAT_EQ(s, 0.75f);
    gates[18].left = gates[17].left = 2.0f;
    EXPECT_FALSE(driveline::LineOffsetFraction(gates, 19, s));
    EXPECT_FALSE(driveline::LineOffsetFraction(gates, 18, s));
    EXPECT_FALSE(driveline::LineOffsetFraction(gates, 3, s));  // uncut: the line already lies inside
}

TEST(CollisionPrediction, TheWalkFollowsTheLineAtLinearlyChangingSpeed) {
    gate_vector<78> gates = LaneStraight(3, 10.0f);
    unsigned index = 0;
    UMath::Vector3 p{0.0f, 0.0f, -3.0f};
    float speed = 10.0f;
    EXPECT_TRUE(driveline::walk_timestep_along_driveline(gates, index, p, speed, 0.45f));
    EXPECT_EQ(index, 1u);
    EXPECT_NEAR(p.z, 1.5f, 1e-5f);
    EXPECT_FALSE(driveline::walk_timestep_along_driveline(gates, index, p, speed, 5.0f));
    EXPECT_EQ(index, 2u);  // the last gate
    EXPECT_EQ(p.z, 6.0f);
    // Standing on a gate with no planned speed: no 0/0.
    gate_vector<78> still = LaneStraight(2, 0.0f);
    index = 0;
    p = UMath::Vector3{0.0f, 0.0f, 0.0f};
    speed = 0.0f;
    driveline::walk_timestep_along_driveline(still, index, p, speed, 0.5f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(speed, 0.0f);
}

} // namespace
