// Tactic choice, collision resolution on crafted records, record merging,
// lane nudges, the nitrous stage rule, and the drag, draft, block and pass
// rules that do not need a car.
#include "ai/tactics/racecraft/ai_tactics.h"
#include "ai/tactics/racecraft/racecraft.h"
#include "ai/driveline/ai_heap.h"
#include "ai/driveline/optimize_gates.h"
#include "gameplay/race/race_parameters.h"
#include "sim/sim/sim_random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AI::CollisionInfo;

// A tactic with a set score that logs what the strategy asks of it.
class FakeTactic : public AITactic {
public:
    // The base class gets three null parameters, so no car or driver is needed. The log is held by
    // reference and must outlive the tactic, which is why the tests declare it ahead of the
    // strategy.
    FakeTactic(std::vector<std::string>& log, const char* name, float score)
        : AITactic(AITacticParams{nullptr, nullptr, nullptr}), mLog(log), mName(name), mScore(score) {}
    float GetScore() override { return mScore; }
    void BeginTactic() override { mLog.push_back(mName + " begin"); }
    void FinishTactic() override { mLog.push_back(mName + " finish"); }
    void Update(float) override { mLog.push_back(mName + " update"); }
    std::vector<std::string>& mLog;
    std::string mName;
    // Public so that a test can change a tactic's bid between two runs of the strategy.
    float mScore;
};

TEST(Tactics, TheStrictlyBestScoreAboveZeroRunsAndTiesGoToTheEarlier) {
    std::vector<std::string> log;
    AITacticStrategy strategy(AIStrategyParams{nullptr, nullptr});
    auto* race = new FakeTactic(log, "race", 0.1f);
    auto* pass = new FakeTactic(log, "pass", 1.0f);
    auto* draft = new FakeTactic(log, "draft", 1.0f);
    ASSERT_TRUE(strategy.Adopt(race) && strategy.Adopt(pass) && strategy.Adopt(draft));
    strategy.DoStrategy(0.1f);
    EXPECT_EQ(strategy.GetCurrentTactic(), pass);
    // Begin comes before the first update, and both happen within one DoStrategy call. Draft bids
    // the same 1.0 but was adopted later, so it logs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"pass begin", "pass update"}));

    log.clear();
    // With pass at 0, draft's 1.0 beats race's 0.1. The expected log also fixes the order of a
    // change: the old tactic finishes before the new one begins.
    pass->mScore = 0.0f;
    strategy.DoStrategy(0.1f);
    EXPECT_EQ(strategy.GetCurrentTactic(), draft);
    EXPECT_EQ(log, (std::vector<std::string>{"pass finish", "draft begin", "draft update"}));

    // Nothing above 0: the current tactic is dropped without being finished.
    log.clear();
    race->mScore = draft->mScore = 0.0f;
    strategy.DoStrategy(0.1f);
    EXPECT_EQ(strategy.GetCurrentTactic(), nullptr);
    // An empty log rules out an update of the dropped tactic as well as a finish.
    EXPECT_TRUE(log.empty());
}

TEST(Tactics, AStrategyDestroyedWhileATacticRunsFinishesThatTacticAlone) {
    std::vector<std::string> log;
    {
        AITacticStrategy strategy(AIStrategyParams{nullptr, nullptr});
        ASSERT_TRUE(strategy.Adopt(new FakeTactic(log, "race", 0.1f)) &&
                    strategy.Adopt(new FakeTactic(log, "drag", 1.0f)));
        strategy.DoStrategy(0.1f);
        // Drops drag's begin and update, so whatever the log holds after the closing brace was
        // written by the strategy's destructor.
        log.clear();
    }
    // Race was adopted too but lost the bidding, so it never began and must not be finished.
    EXPECT_EQ(log, (std::vector<std::string>{"drag finish"}));
    // One that never chose a tactic finishes none.
    {
        AITacticStrategy idle(AIStrategyParams{nullptr, nullptr});
        ASSERT_TRUE(idle.Adopt(new FakeTactic(log, "idle", 0.0f)));
        // A score of exactly 0.0 is not above zero, so the tactic is never begun.
        idle.DoStrategy(0.1f);
    }
    // The log still holds the one entry from the first block; the idle strategy added nothing to
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"drag finish"}));
}

TEST(Tactics, TheGripStrategyRacesItsLineWhenNoOtherTacticBids) {
    // Registered by name, in the order race, pass, draft, block.
    AIGripStrategy grip(AIStrategyParams{nullptr, nullptr});
    ASSERT_EQ(grip.GetTacticCount(), 4u);
    EXPECT_NE(dynamic_cast<AIRaceTactic*>(grip.GetTactic(0)), nullptr);
    EXPECT_NE(dynamic_cast<AIPassTactic*>(grip.GetTactic(1)), nullptr);
    EXPECT_NE(dynamic_cast<AIDraftTactic*>(grip.GetTactic(2)), nullptr);
    EXPECT_NE(dynamic_cast<AIBlockTactic*>(grip.GetTactic(3)), nullptr);
    // Without a car the draft tactic has to bid nothing rather than fail on the null parameters.
    EXPECT_EQ(grip.GetTactic(2)->GetScore(), 0.0f);
    grip.DoStrategy(0.1f);
    // The race tactic must bid above zero even with no car, since a strategy with no positive bid
    // has no current tactic at all.
    EXPECT_EQ(grip.GetCurrentTactic(), grip.GetTactic(0));
    AIDragStrategy drag(AIStrategyParams{nullptr, nullptr});
    ASSERT_EQ(drag.GetTacticCount(), 1u);
    EXPECT_NE(dynamic_cast<AIDragTactic*>(drag.GetTactic(0)), nullptr);
}

// Two cars 4 m long each, the own one heading +z with its X axis along +x.
CollisionInfo Record(float gap, float ownRired, float otherRired) {
    // Fields not set here keep their CollisionInfo defaults, among them the rooms, the clearances
    // and the previous resolution; a test sets the ones it depends on.
    CollisionInfo r;
    r.own.half_length = r.other.half_length = 2.0f;
    r.own.half_width = r.other.half_width = 1.0f;
    r.gap = gap;
    r.own.rired = ownRired;
    r.other.rired = otherRired;
    r.start_time = 1.0f;
    r.end_time = 3.0f;
    r.hit_time = 1.0f;
    return r;
}
// Both cars do 20 m/s, so nothing is closing unless a test changes a speed.
racecraft::ResolveContext Context(float otherX, float otherZ) {
    racecraft::ResolveContext c;
    c.other_pos = {otherX, otherZ};
    c.margin = 1.0f;
    c.own_speed = 20.0f;
    c.other_speed = 20.0f;
    return c;
}

TEST(Resolve, ALevelCarIsPassedOnTheSideAwayFromItForAtMostFourTenths) {
    for (float x : {2.0f, -2.0f}) {
        CollisionInfo r = Record(0.0f, 20.0f, 20.0f);
        // Widens the window to 4 s, from 1 to 5, so that the cut to 1.4 is plain to see.
        r.end_time = 5.0f;
        racecraft::ResolveCollision(r, Context(x, 0.0f));
        // A car at x = 2 is on the right and is passed on the left; at x = -2 the sides swap.
        EXPECT_EQ(r.resolution, x > 0.0f ? CollisionInfo::kPassLeft : CollisionInfo::kPassRight) << x;
        EXPECT_FLOAT_EQ(r.end_time, r.start_time + 0.4f);
    }
    // Well behind: ignored, and a car behind moving off gets no strength.
    CollisionInfo r = Record(-2.5f, 20.0f, 20.0f);
    // A pass left over from before must not survive once the other car has dropped behind.
    r.resolution = CollisionInfo::kPassLeft;
    racecraft::ResolveCollision(r, Context(0.0f, -6.0f));
    EXPECT_EQ(r.resolution, CollisionInfo::kIgnore);
    EXPECT_EQ(r.strength, 0.0f);
}

TEST(Resolve, ACarAheadPullingAwayByOverFivePercentIsIgnoredWhateverTheRoom) {
    // 21.1 / 20 is 5.5 % faster, just over the limit. The second record's 20.9 / 20 is 4.5 %, just
    // under it, so there the lack of room decides.
    CollisionInfo r = Record(10.0f, 20.0f, 21.1f);
    r.room_left = r.room_right = 0.2f; // boxed in: would brake behind
    racecraft::ResolveCollision(r, Context(0.0f, 10.0f));
    EXPECT_EQ(r.resolution, CollisionInfo::kIgnore);
    r = Record(10.0f, 20.0f, 20.9f);
    r.room_left = r.room_right = 0.2f;
    racecraft::ResolveCollision(r, Context(0.0f, 10.0f));
    EXPECT_EQ(r.resolution, CollisionInfo::kBrakeBehind);
    // With equal speeds in the context there is no closing speed to take anything off the full
    // strength of 1.
    EXPECT_EQ(r.strength, 1.0f);
}

TEST(Resolve, APassNeedsMoreWorthAfterABrakeBehind) {
    // Worth 1 (nothing clear yet) + 2.5 x 0.8 (8 % slower ahead) = 3.0.
    CollisionInfo r = Record(10.0f, 20.0f, 18.4f);
    // Clearances of opposite sign mean the other car straddles the own path: 1 m is missing on
    // either side. Being equal, they favour neither side, so the fresh case below accepts both.
    r.clear_left = -1.0f;
    r.clear_right = 1.0f;
    const racecraft::ResolveContext c = Context(0.0f, 10.0f);
    EXPECT_NEAR(racecraft::PassWorth(r, c, CollisionInfo::kPassLeft), 3.0f, 1e-4f);
    CollisionInfo fresh = r;
    racecraft::ResolveCollision(fresh, c);
    EXPECT_TRUE(fresh.resolution == CollisionInfo::kPassLeft || fresh.resolution == CollisionInfo::kPassRight);
    CollisionInfo braking = r;
    // The only difference from the fresh record is the earlier decision. A worth of 3.0 is enough
    // for a new pass but not to give up braking, which keeps the choice from flipping back and
    // forth between updates.
    braking.resolution = CollisionInfo::kBrakeBehind;
    racecraft::ResolveCollision(braking, c);
    EXPECT_EQ(braking.resolution, CollisionInfo::kBrakeBehind);
    // Below 2.75 even a fresh decision brakes.
    CollisionInfo slow = Record(10.0f, 20.0f, 19.2f);
    slow.clear_left = -1.0f;
    slow.clear_right = 1.0f;
    racecraft::ResolveCollision(slow, c);
    EXPECT_EQ(slow.resolution, CollisionInfo::kBrakeBehind);
}

TEST(Resolve, LastTimesSideKeepsABonus) {
    // Slightly less to move to the left; a much slower car ahead is worth passing.
    CollisionInfo r = Record(10.0f, 20.0f, 10.0f);
    r.start_time = 0.5f;
    // Going left takes 1.0 m of movement, going right 1.1 m. Without a history the shorter way
    // wins.
    r.clear_left = -1.0f;
    r.clear_right = 1.1f;
    const racecraft::ResolveContext c = Context(0.0f, 10.0f);
    CollisionInfo fresh = r;
    racecraft::ResolveCollision(fresh, c);
    EXPECT_EQ(fresh.resolution, CollisionInfo::kPassLeft);
    CollisionInfo wasRight = r;
    // The bonus for the earlier side outweighs the extra 0.1 m, so a small change in the figures
    // does not make the car swap sides in the middle of a pass.
    wasRight.resolution = CollisionInfo::kPassRight;
    racecraft::ResolveCollision(wasRight, c);
    EXPECT_EQ(wasRight.resolution, CollisionInfo::kPassRight);
    // Closing at 10 m/s from 10 m: strength 1 - 10 / 10 / 10.
    racecraft::ResolveContext closing = c;
    closing.other_speed = 10.0f;
    // Resolves the same record again, now carrying its pass on the left; only the other car's
    // speed in the context has changed.
    racecraft::ResolveCollision(fresh, closing);
    EXPECT_NEAR(fresh.strength, 0.9f, 1e-5f);
}

TEST(Resolve, ACarAlreadyClearOnASideWithRoomIsPassedThere) {
    CollisionInfo r = Record(10.0f, 20.0f, 19.0f);
    // Both clearances are positive, so the other car lies wholly to the right of the own path and
    // the left is already free. The second record mirrors this with both negative.
    r.clear_left = 0.5f;
    r.clear_right = 2.0f;
    racecraft::ResolveCollision(r, Context(0.0f, 10.0f));
    EXPECT_EQ(r.resolution, CollisionInfo::kPassLeft);
    r = Record(10.0f, 20.0f, 19.0f);
    r.clear_left = -2.0f;
    r.clear_right = -0.5f;
    racecraft::ResolveCollision(r, Context(0.0f, 10.0f));
    EXPECT_EQ(r.resolution, CollisionInfo::kPassRight);
}

CollisionInfo PassRecord(float start, float end, float left, float right) {
    CollisionInfo r;
    // The record must already hold a pass, as it is pass records that get merged. Left and right
    // are the two ends of the sideways span the other car takes up.
    r.resolution = CollisionInfo::kPassLeft;
    r.start_time = start;
    r.end_time = end;
    r.clear_left = left;
    r.clear_right = right;
    return r;
}

TEST(Resolve, OverlappingPassRecordsMergeIntoTheLaterOne) {
    CollisionInfo early = PassRecord(0.5f, 1.5f, -2.0f, -0.5f);
    early.room_left = 0.2f;
    CollisionInfo late = PassRecord(1.0f, 2.0f, -0.3f, 1.0f); // 0.2 m apart
    late.room_right = 0.2f;
    // Listed in the wrong order on purpose: the call has to sort the caller's array by start time,
    // which the check on records[0] confirms.
    CollisionInfo* records[] = {&late, &early};
    racecraft::MergePassRecords(records, 2);
    EXPECT_EQ(records[0], &early);
    // The later record takes the union of both spans: -2.0 from the early one and its own 1.0, so
    // the two cars are passed as one wide obstacle.
    EXPECT_EQ(late.clear_left, -2.0f);
    EXPECT_EQ(late.clear_right, 1.0f);
    // The left room comes over from the early record, while the right room stays the late one's
    // own 0.2.
    EXPECT_EQ(late.room_left, 0.2f);
    EXPECT_EQ(late.room_right, 0.2f);
    // The earlier record keeps its own span; merging works in one direction.
    EXPECT_EQ(early.clear_right, -0.5f);

    struct Case {
        float start, left;
        bool merged;
    } cases[] = {
        {1.6f, -0.3f, false},  // starts after the first ends
        {1.0f, 0.0f, false},   // 0.5 m apart
        {1.0f, -0.21f, true},  // 0.29 m apart
    };
    for (const Case& k : cases) {
        CollisionInfo a = PassRecord(0.5f, 1.5f, -2.0f, -0.5f);
        CollisionInfo b = PassRecord(k.start, 2.0f, k.left, 1.0f);
        CollisionInfo* list[] = {&a, &b};
        racecraft::MergePassRecords(list, 2);
        // None of the cases gives b a left end of -2.0 itself, so finding that value there shows
        // that the merge took place.
        EXPECT_EQ(b.clear_left == -2.0f, k.merged) << k.start << " " << k.left;
    }
}

TEST(Lanes, NudgesPastTheBandAreReflectedBackIntoIt) {
    struct Case {
        float offset, width, u, expected;
    } cases[] = {
        {0.1f, 4.0f, 0.0f, 0.4f},    // -0.5 -> -0.4 -> 0.4
        {0.9f, 4.0f, 0.999f, 0.601f}, // +0.499 -> 1.399 -> 0.601
        {0.3f, 0.5f, 0.0f, 0.7f},    // narrow: shift limited to a whole band
        {0.5f, 4.0f, 0.5f, 0.5f},
    };
    // The draw u runs from 0 to 1 and 0.5 means no shift. On a band 4 m wide the ends are worth
    // half a band each way. On the 0.5 m band the shift stops at one whole band: 0.3 - 1 = -0.7,
    // reflected to 0.7.
    for (const Case& k : cases)
        EXPECT_NEAR(racecraft::Nudge(k.offset, k.width, k.u), k.expected, 1e-3f) << k.offset << " " << k.u;
}

TEST(Lanes, TheLaneFractionIsClampedAndHalfOnADegenerateBand) {
    driveline::road_gate g{};
    g.pos = {0.0f, 0.0f};
    g.dir = {1.0f, 0.0f};
    g.line_a = -2.0f;
    g.line_b = 2.0f;
    // The point is projected on the gate's direction, so z = 5 does not count: (1 + 2) / 4 = 0.75.
    // At x = 9 the result would be 2.75 and is clamped to 1.
    EXPECT_FLOAT_EQ(racecraft::LaneFraction(g, {1.0f, 5.0f}), 0.75f);
    EXPECT_FLOAT_EQ(racecraft::LaneFraction(g, {9.0f, 0.0f}), 1.0f);
    // A band of no width would mean a division by zero; the middle is returned instead and the
    // optional flag tells the caller.
    g.line_b = g.line_a;
    bool flat = false;
    EXPECT_FLOAT_EQ(racecraft::LaneFraction(g, {1.0f, 0.0f}, &flat), 0.5f);
    EXPECT_TRUE(flat);
}

TEST(Nitrous, FourStagesFireFromZeroFifteenFortyAndSixtyFivePercent) {
    struct Case {
        int left;
        float pct;
        bool allowed;
    } cases[] = {
        {4, 0.0f, true}, {3, 14.9f, false}, {3, 15.0f, true}, {2, 39.9f, false},
        {2, 40.0f, true}, {1, 64.9f, false}, {1, 65.0f, true}, {0, 100.0f, false},
    };
    // The number left tells which stage is next: 3 of 4 left means one is spent and the second
    // waits for 15 %. The limits themselves count as reached, and with 0 left nothing fires even
    // at 100 %.
    for (const Case& k : cases) EXPECT_EQ(racecraft::StageAllowed(4, k.left, k.pct), k.allowed) << k.left << " " << k.pct;
}

TEST(Drag, TheNitrousDecisionIsRolledAtEachShiftIntoSecondOrHigherUntilItSucceeds) {
    std::vector<float> draws{0.2f, 0.7f, 0.9f};
    unsigned used = 0;
    // Captures both variables by reference, so resetting them further down restarts this same
    // source. The count serves as the index too.
    auto draw = [&] { return draws[used++]; };
    bool decided = false;
    int last = 1;
    // The gear value is one above the gear's number: 2 is first, 3 second, 4 third. The repeated 3
    // is no shift and takes no draw, and the final 5 and 4 come after the decision is made.
    for (int gear : {2, 3, 3, 4, 5, 4}) {
        decided = racecraft::RollDragNos(gear, last, decided, 0.5f, draw);
        last = gear;
        if (gear == 3) { EXPECT_FALSE(decided); }
    }
    EXPECT_TRUE(decided);
    EXPECT_EQ(used, 2u); // into second (0.2: no), into third (0.7: yes), then kept
    used = 0;
    draws = {0.01f};
    // A draw must exceed the bar to succeed, so with a bar of 0.0 even 0.01 is enough.
    EXPECT_TRUE(racecraft::RollDragNos(3, 2, false, 0.0f, draw));
    // The list has one entry and it is already used, so a roll here would read past its end.
    EXPECT_FALSE(racecraft::RollDragNos(2, 1, false, 0.0f, draw)); // first gear never rolls
}

TEST(Drag, RaceTypesNineteenToTwentyOneNeverWeave) {
    for (int type = 17; type <= 23; ++type) EXPECT_EQ(racecraft::DragWeaves(type), type < 19 || type > 21) << type;
}

TEST(Drag, TheLaneFollowsTheCarWhenSlowOrWithAFrontWheelUp) {
    float lane = 0.6f, timer = 3.0f;
    // At 4.9 the lane jumps straight to the car's 0.3 and the timer restarts; true reports that
    // the lane was taken from the car.
    EXPECT_TRUE(racecraft::DragLaneStep(lane, timer, 4.9f, false, 0.3f, 0.1f));
    EXPECT_EQ(lane, 0.3f);
    EXPECT_EQ(timer, 0.0f);
    lane = 0.6f;
    // Speed is no longer the reason here; the raised wheel alone makes the lane follow the car.
    EXPECT_TRUE(racecraft::DragLaneStep(lane, timer, 20.0f, true, 0.4f, 0.1f));
    EXPECT_EQ(lane, 0.4f);
    lane = 0.6f;
    timer = 0.0f;
    EXPECT_FALSE(racecraft::DragLaneStep(lane, timer, 20.0f, false, 0.4f, 1.0f));
    // In normal running the lane moves by a hundredth of the way in this one-second step, 0.6 to
    // 0.6018, and the car's own 0.4 is not copied.
    EXPECT_FLOAT_EQ(lane, 0.99f * 0.6f + 0.01f * 0.78f);
    // The weave keeps within 0.15 and the band.
    EXPECT_FLOAT_EQ(racecraft::WeaveStep(0.14f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f), 0.15f);
    // With the lane at 0.95 only 0.05 is left to the edge of the band, which is tighter than the
    // general limit of 0.15.
    EXPECT_FLOAT_EQ(racecraft::WeaveStep(0.1f, 0.95f, 1.0f, 0.0f, 0.0f, 0.5f), 0.05f);
}

TEST(Draft, OnlyACarLessThanFifteenMetresAheadIsACandidate) {
    CollisionInfo at15 = Record(15.0f, 30.0f, 30.0f);
    // Two cars with half lengths of 2 m overlap until the gap exceeds 4 m, so 3 m is beside, not
    // ahead.
    CollisionInfo level = Record(3.0f, 30.0f, 30.0f); // within L
    CollisionInfo* records[] = {&at15, &level};
    EXPECT_EQ(AIDraftTactic::Candidate(records, 2), nullptr);
    CollisionInfo near = Record(14.9f, 30.0f, 30.0f);
    CollisionInfo nearer = Record(8.0f, 30.0f, 30.0f);
    CollisionInfo* more[] = {&at15, &near, &nearer};
    // Both near cars qualify and the closer one wins, whatever its place in the list.
    EXPECT_EQ(AIDraftTactic::Candidate(more, 3), &nearer);
    // After a second of drafting the limits are 20 m and twice the window.
    EXPECT_FLOAT_EQ(AIDraftTactic::MaxDistance(0.0f), 15.0f);
    EXPECT_FLOAT_EQ(AIDraftTactic::MaxDistance(1.5f), 20.0f);
    EXPECT_FLOAT_EQ(AIDraftTactic::MaxRiredDifference(1.0f), 2.0f * AIDraftTactic::MaxRiredDifference(0.0f));
}

// n gates 3 m apart along +z from z0, across the road along +x, band [-5, 5],
// the line at x.
driveline::gate_vector<78> Straight(unsigned n, float z0, float x) {
    driveline::gate_vector<78> ring;
    for (unsigned k = 0; k < n; ++k) {
        driveline::road_gate g{};
        g.pos = {0.0f, z0 + 3.0f * float(k)};
        g.dir = {1.0f, 0.0f};
        g.left = g.road_left = -5.0f;
        g.right = g.road_right = 5.0f;
        // The line and its reference start out equal, so a gate has no pull to either side until
        // something moves it.
        g.line = g.line_ref = x;
        g.weight = 1.0f;
        ring.push_back(g);
    }
    return ring;
}

TEST(Draft, TheLineLeansTowardsTheTargetsLineAndNeverOntoTheBandsEdge) {
    // A car drafting a target 10 m ahead whose line runs 1 m to its right, as
    // the upkeep does every think: stiffness cleared, the lean, the optimiser
    // over the draft's 20 gates. The line bends over to the target's and back,
    // within half a metre of the two lines, never out to the band's edge.
    for (const float draftTime : {0.1f, 0.5f, 2.0f, 5.0f}) {
        driveline::gate_vector<78> own = Straight(30, 3.0f, 0.0f);
        const driveline::gate_vector<78> theirs = Straight(30, 13.0f, 1.0f);
        AIHeapRef heap;
        // The gates carry over from tick to tick, so a lean that grew a little each time would
        // show up after twenty rounds.
        for (int tick = 0; tick < 20; ++tick) {
            for (unsigned k = 0; k < own.count; ++k) own[k].stiffness = 0.0f;
            AIDraftTactic::LeanTowards(own, theirs, draftTime);
            driveline::zqf_optimize_gates(own, 20, {0.0f, 0.0f}, {0.0f, 1.0f}, 1.0f);
        }
        for (unsigned k = 0; k < own.count; ++k) {
            EXPECT_GE(own[k].line, -0.5f) << "gate " << k << " after " << draftTime << " s";
            EXPECT_LE(own[k].line, 1.5f) << "gate " << k << " after " << draftTime << " s";
        }
        // Staying within the bounds could also mean that nothing moved. Gate 6, at z = 21, must
        // have shifted towards the target.
        EXPECT_GT(own[6].line, 0.0f) << draftTime;
    }
}

TEST(Block, NoBlockWithinTenSecondsOfTheLastNorInTheFirstTen) {
    // The second argument is the time of the last block. It is 0 when there was none, so the same
    // ten-second rule also covers the start of the race: 9.9 - 0 pauses, 10 - 0 does not, and 25 -
    // 16 = 9 does.
    EXPECT_TRUE(AIBlockTactic::Pausing(9.9f, 0.0f));
    EXPECT_FALSE(AIBlockTactic::Pausing(10.0f, 0.0f));
    EXPECT_TRUE(AIBlockTactic::Pausing(25.0f, 16.0f));
    CollisionInfo far = Record(-40.0f, 30.0f, 30.0f);
    CollisionInfo near = Record(-10.0f, 30.0f, 30.0f);
    CollisionInfo nearer = Record(-6.0f, 30.0f, 30.0f);
    CollisionInfo level = Record(-3.0f, 30.0f, 30.0f);
    CollisionInfo* records[] = {&far, &near, &level, &nearer};
    // The nearest car fully behind is chosen. The one at -3 m is closer still but overlaps the own
    // car's length.
    EXPECT_EQ(AIBlockTactic::Candidate(records, 4), &nearer);
}

TEST(Pass, ATargetWithinThreeAndAHalfMetresOfThePassingLimitIsNotPassed) {
    struct Case {
        int side;
        float q, p;
        bool laid;
        float h;
    } cases[] = {
        {1, 6.5f, 0.0f, true, 9.0f},    {1, 6.6f, 0.0f, false, 0.0f}, {1, 0.0f, 8.0f, true, 8.0f},
        {0, -6.5f, 0.0f, true, -9.0f},  {0, -6.6f, 0.0f, false, 0.0f}, {0, 0.0f, -9.5f, true, -9.0f},
    };
    for (const Case& k : cases) {
        float h = 0.0f;
        // The band is [-10, 10], so on the right the last target that can be passed sits at 10 -
        // 3.5 = 6.5. The offset stays 1 m inside the limit: -9.5 is pulled in to -9, while 8 is
        // kept.
        EXPECT_EQ(AIPassTactic::PassOffset(k.side, k.q, k.p, -10.0f, 10.0f, h), k.laid) << k.side << " " << k.q;
        if (k.laid) { EXPECT_FLOAT_EQ(h, k.h) << k.side << " " << k.q; }
    }
    // Each refusal changes one argument against an accepted call: a first value below 10, the
    // second flag set, or a count of only 4.
    EXPECT_FALSE(AIPassTactic::MayPass(9.9f, true, false, 78));
    EXPECT_TRUE(AIPassTactic::MayPass(10.0f, true, false, 78));
    EXPECT_FALSE(AIPassTactic::MayPass(100.0f, true, true, 78));
    EXPECT_FALSE(AIPassTactic::MayPass(100.0f, true, false, 4));
}

// A race whose checkpoints lie 100 m apart along x; it notes every checkpoint asked for.
class CheckpointRace : public GRaceParameters {
public:
    CheckpointRace() : GRaceParameters(0, nullptr) {}
    void GetCheckpointPosition(unsigned index, UMath::Vector3& out) override {
        // Noting the index lets the test see a request past the end of the list, which the
        // returned position alone would not reveal.
        mAsked.push_back(index);
        out = UMath::Vector3{100.0f * float(index + 1), 0.0f, 0.0f};
    }
    std::vector<unsigned> mAsked;
};

TEST(Nitrous, TheCheckpointAfterTheLastIsTheFinishNotOnePastTheList) {
    CheckpointRace race;
    UMath::Vector3 finish{};
    race.GetFinishPosition(finish);
    const UMath::Vector3 second = AITactics::CheckpointOrFinish(race, 1, 2);
    EXPECT_EQ(second.x, 200.0f);
    // At the last checkpoint (k + 1 = n) and past it the distance is measured to the finish.
    for (int k : {2, 3}) {
        const UMath::Vector3 p = AITactics::CheckpointOrFinish(race, k, 2);
        EXPECT_EQ(p.x, finish.x) << k;
        EXPECT_EQ(p.z, finish.z) << k;
    }
    // Only index 1 was ever requested, so the calls with 2 and 3 went to the finish without
    // touching the checkpoint list.
    EXPECT_EQ(race.mAsked, std::vector<unsigned>{1u});
}

TEST(Draws, ComeFromTheSimulationsGenerator) {
    SimRandom* random = Sim::GetRandom();
    random->Reset();
    const unsigned first = random->Generate();
    // Resetting again makes the generator repeat its first number, so Draw must yield that same
    // number scaled by 65536; a raw 32768 would give 0.5.
    random->Reset();
    EXPECT_FLOAT_EQ(racecraft::Draw(), float(first) / 65536.0f);
}

} // namespace
