/*
 * Checks the neighbour lists that a refresh builds against overlaps worked out directly from
 * positions and radii. The tests set public fields on simple bodies, call the refresh by hand and
 * read the lists back, so no simulation or manager task is involved. Bodies enter the shared
 * avoidable list when constructed and leave it when destroyed, so each test's locals are its whole
 * scene. Several tests refresh twice, because the first pass inserts new grid entries and later
 * ones re-sort existing entries.
 */
#include "ai/tactics/avoidable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// A body whose reported footprint is whatever the test last wrote to its fields. Changes reach the
// grid only at the next refresh.
struct Body : AIAvoidable {
    Body() : AIAvoidable(nullptr) {}
    bool OnUpdateAvoidable(UMath::Vector3& position, float& radius) override {
        position = mAt;
        radius = mRadius;
        return mActive;
    }
    UMath::Vector3 mAt{0.0f, 0.0f, 0.0f};
    float mRadius = 1.0f;
    bool mActive = true;
};

// List order depends on the sweep, so both sides of a comparison are sorted by address and
// compared as sets.
std::vector<const AIAvoidable*> Sorted(const AIAvoidable::Neighbours& n) {
    std::vector<const AIAvoidable*> v(n.begin(), n.end());
    std::sort(v.begin(), v.end());
    return v;
}

// Square footprints overlap, bounds inclusive, computed the same way the grid's bounds are.
std::vector<const AIAvoidable*> Oracle(const std::vector<std::unique_ptr<Body>>& bodies, const Body& me) {
    std::vector<const AIAvoidable*> v;
    if (!me.mActive) return v;
    for (const auto& b : bodies) {
        if (b.get() == &me || !b->mActive) continue;
        const bool x = b->mAt.x - b->mRadius <= me.mAt.x + me.mRadius && me.mAt.x - me.mRadius <= b->mAt.x + b->mRadius;
        const bool z = b->mAt.z - b->mRadius <= me.mAt.z + me.mRadius && me.mAt.z - me.mRadius <= b->mAt.z + b->mRadius;
        if (x && z) v.push_back(b.get());
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Whole-metre places and radii make touching footprints and points common.
TEST(Avoidables, NeighbourListsEqualTheOverlapOracleOnRandomScenes) {
    // Fixed seeds make a failing scene repeatable, and the failure message names the seed and the
    // refresh.
    for (unsigned seed : {1u, 7u, 42u, 1234u}) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> place(0, 24), radius(0, 3), move(-1, 1), coin(0, 9);
        std::vector<std::unique_ptr<Body>> bodies;
        for (int i = 0; i < 40; ++i) {
            bodies.push_back(std::make_unique<Body>());
            bodies.back()->mAt = UMath::Vector3{float(place(rng)), 0.0f, float(place(rng))};
            bodies.back()->mRadius = float(radius(rng));
        }
        for (int refresh = 0; refresh < 12; ++refresh) {
            AIAvoidable::UpdateAllAvoidables(0.1f);
            for (const auto& b : bodies) {
                ASSERT_EQ(Sorted(b->GetAvoidableNeighbors()), Oracle(bodies, *b)) << "seed " << seed << " refresh " << refresh;
                EXPECT_EQ(b->HasGridEntry(), b->mActive);
            }
            EXPECT_TRUE(AIAvoidable::ListsMatchOverlaps());
            // Small moves (the incremental sort's case), some bodies going inactive and back.
            for (auto& b : bodies) {
                // A step of at most one metre per axis can still create or break contacts, since
                // bounds lie on whole metres.
                b->mAt.x += float(move(rng));
                b->mAt.z += float(move(rng));
                if (coin(rng) == 0) b->mActive = !b->mActive;
                if (coin(rng) == 0) b->mRadius = float(radius(rng));
            }
        }
    }
}

TEST(Avoidables, TouchingAndPointBodiesOverlapAndNoneIsItsOwnNeighbour) {
    Body a, b, point, apart;
    a.mAt = {0.0f, 0.0f, 0.0f};
    b.mAt = {2.0f, 0.0f, 0.0f};  // bounds meet at x = 1
    // The point lies at x = -1, z = 1. It touches a, which spans -1 to 1 on both axes, but not b,
    // which starts at x = 1, so b and the point each have a as their single neighbour.
    point.mAt = {-1.0f, 0.0f, 1.0f};  // a's corner
    point.mRadius = 0.0f;
    apart.mAt = {10.0f, 0.0f, 10.0f};
    for (int i = 0; i < 2; ++i) {  // a fresh grid, then the re-sort
        AIAvoidable::UpdateAllAvoidables(0.0f);
        std::vector<const AIAvoidable*> want{&b, &point};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Sorted(a.GetAvoidableNeighbors()), want);
        EXPECT_EQ(b.GetAvoidableNeighbors().size(), 1u);
        EXPECT_EQ(point.GetAvoidableNeighbors().size(), 1u);
        EXPECT_TRUE(apart.GetAvoidableNeighbors().empty());
    }
}

TEST(Avoidables, AnInactiveOrDestroyedBodyLeavesEveryList) {
    Body a, b;
    auto c = std::make_unique<Body>();
    b.mAt.x = 1.0f;
    c->mAt.z = 1.0f;
    AIAvoidable::UpdateAllAvoidables(0.0f);
    // All three footprints overlap one another, so a starts with both b and c. Deactivating b then
    // leaves only c.
    ASSERT_EQ(a.GetAvoidableNeighbors().size(), 2u);
    b.mActive = false;
    AIAvoidable::UpdateAllAvoidables(0.0f);
    EXPECT_EQ(a.GetAvoidableNeighbors().size(), 1u);
    EXPECT_TRUE(b.GetAvoidableNeighbors().empty());
    EXPECT_FALSE(b.HasGridEntry());
    c.reset();  // between refreshes: gone from a's list at once
    EXPECT_TRUE(a.GetAvoidableNeighbors().empty());
}

TEST(Avoidables, SweepsTheAxisWithFewerNestedIntervals) {
    std::vector<std::unique_ptr<Body>> bodies;
    // On x all five intervals are 2 to 4 and nest. On z they are 10 apart with radius 1 and stay
    // disjoint, so z has fewer nested intervals.
    for (int i = 0; i < 5; ++i) {
        bodies.push_back(std::make_unique<Body>());
        bodies.back()->mAt = UMath::Vector3{3.0f, 0.0f, 10.0f * float(i)};
    }
    AIAvoidable::UpdateAllAvoidables(0.0f);  // the first refresh only inserts
    AIAvoidable::UpdateAllAvoidables(0.0f);
    EXPECT_FALSE(AIAvoidable::LastSweptAlongX());
    for (auto& b : bodies) std::swap(b->mAt.x, b->mAt.z);
    // This refresh still counts nesting in the order from before the swap and sorts afterwards.
    // Only the next one sees x as the axis with fewer nested intervals.
    AIAvoidable::UpdateAllAvoidables(0.0f);
    AIAvoidable::UpdateAllAvoidables(0.0f);
    EXPECT_TRUE(AIAvoidable::LastSweptAlongX());
    for (auto& b : bodies) EXPECT_TRUE(b->GetAvoidableNeighbors().empty());
}

} // namespace
