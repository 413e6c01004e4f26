// The rigid bodies end to end: the sample cars driven at a barrier and into
// each other on flat ground come to rest, every contact reaches the owners'
// listeners with its kind, the run repeats bit for bit, and a busy heap of
// bodies steps without allocating.
#include "tests/scenes/body_heap_scene.h"

#include "foundation/memory/allocation_counters_test_support.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/memory_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// Every plain heap allocation of this binary is counted, so that the step is
// also seen not to reach past the game's own allocators.
namespace {
std::atomic<unsigned long> gPlainAllocations{0};
}
void* operator new(std::size_t size) {
    ++gPlainAllocations;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++gPlainAllocations;
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Scenes::BodyHeapOptions;
using Scenes::BodyHeapScene;

struct Outcome {
    std::vector<u64> mHashes; // every 60 steps
    unsigned mRestStep = 0;   // first step ending a second in which no car moved 5 cm; 0 for never
    Scenes::ContactCounter mHeard;
    unsigned mEventsRun = 0;
};

Outcome Drive(unsigned steps) {
    Outcome run;
    BodyHeapScene scene(BodyHeapOptions{});
    // Resting boxes rock on their corner probes (one ground reaction a step)
    // and never fall asleep: at rest means no longer going anywhere.
    std::vector<UMath::Vector3> mark(scene.NumBodies());
    for (unsigned i = 1; i <= steps; ++i) {
        scene.Step();
        if (i % 60 != 0) continue;
        run.mHashes.push_back(scene.Hash());
        bool still = true;
        for (unsigned b = 0; b < scene.NumBodies(); ++b) {
            const UMath::Vector3& p = scene.Body(b).GetPosition();
            const float dx = p.x - mark[b].x, dz = p.z - mark[b].z;
            if (dx * dx + dz * dz > 0.05f * 0.05f) still = false;
            mark[b] = p;
        }
        if (still && run.mRestStep == 0 && i > 60) run.mRestStep = i;
    }
    run.mHeard = scene.Heard();
    run.mEventsRun = scene.EventsRun();
    return run;
}

TEST(BodyScene, CarsCrashComeToRestAndReplayExactly) {
    const Outcome first = Drive(900);
    EXPECT_NE(first.mRestStep, 0u) << "the cars were still going after 15 s";
    // Each kind of contact happened, and each record reached the listeners:
    // a body pair's record once for each of its two owners, the others once.
    const unsigned* kind = first.mHeard.mByKind;
    EXPECT_GT(kind[1], 0u) << "no car hit another";
    EXPECT_GT(kind[2], 0u) << "no car hit the barrier";
    EXPECT_GT(kind[3], 0u) << "no car touched the ground";
    EXPECT_EQ(kind[0], 0u);
    EXPECT_EQ(kind[1] % 2, 0u);
    EXPECT_EQ(first.mEventsRun, kind[1] / 2 + kind[2] + kind[3]);
    EXPECT_EQ(first.mHeard.mMisnamed, 0u);

    const Outcome again = Drive(900);
    EXPECT_EQ(again.mHashes, first.mHashes);
    EXPECT_EQ(again.mRestStep, first.mRestStep);
    EXPECT_EQ(again.mEventsRun, first.mEventsRun);
}

TEST(BodyScene, AFullHeapStepsWithoutAllocating) {
    // The benchmark's heap: 6 cars and 58 bins fill the 64 complex bodies,
    // with 42 simple props over them.
    BodyHeapOptions options;
    options.mBins = RigidBody::kMaxBodies - options.mCars;
    options.mSimple = 42;
    BodyHeapScene scene(options);
    ASSERT_EQ(scene.NumBodies(), RigidBody::kMaxBodies);
    scene.Step();
    const AllocationCounters before = TakeAllocationCounters();
    const unsigned long plainBefore = gPlainAllocations;
    for (int i = 0; i < 600; ++i) scene.Step();
    const unsigned long plainAfter = gPlainAllocations;
    EXPECT_EQ(plainAfter, plainBefore);
    EXPECT_EQ(TakeAllocationCounters(), before);
    EXPECT_GT(scene.Heard().mByKind[1], 0u);
}

} // namespace

// On the sample circuit's own collision: a car's body dropped 1 m above the
// road on the grid, in a banked turn and on the hill comes to rest on it.
TEST(BodyScene, ACarDroppedOnTheSampleTrackComesToRestOnTheRoad) {
    const WCollisionMgr query(0, 3);
    struct Drop {
        const char* where;
        float x, z;
    } drops[] = {{"the grid's first slot", -2.8f, 49.0f}, {"the first banked turn", 190.99f, 590.99f},
                 {"the hill", 381.97f, 300.0f}};
    for (const Drop& d : drops) {
        BodyHeapOptions options;
        options.mSampleTrack = true;
        options.mDrops = {UMath::Vector3{d.x, 30.0f, d.z}};
        BodyHeapScene scene(options);
        float ground = 0.0f;
        ASSERT_TRUE(query.GetWorldHeightAtPointRigorous(UMath::Vector3{d.x, 30.0f, d.z}, ground, nullptr)) << d.where;
        // Placed 1 m above the road (its half height is 0.7 m).
        RigidBody& body = const_cast<RigidBody&>(scene.Body(0));
        body.SetPosition(UMath::Vector3{d.x, ground + 0.7f + 1.0f, d.z});
        // Resting boxes rock on their corner probes: at rest is staying on the road, going nowhere.
        float low = 1e9f, high = -1e9f;
        for (unsigned i = 0; i < 300; ++i) {
            scene.Step();
            if (i < 240) continue;
            const float y = scene.Body(0).GetPosition().y;
            low = y < low ? y : low;
            high = y > high ? y : high;
        }
        const UMath::Vector3& p = scene.Body(0).GetPosition();
        EXPECT_NEAR(low, ground + 0.7f, 0.12f) << d.where;
        EXPECT_NEAR(high, ground + 0.7f, 0.12f) << d.where;
        EXPECT_NEAR(p.x, d.x, 0.5f) << d.where;
        EXPECT_NEAR(p.z, d.z, 0.5f) << d.where;
        EXPECT_GT(scene.Heard().mByKind[3], 0u) << d.where << ": ground contacts reach the listeners";
    }
}

// The circuit's barriers face the road: a car thrown at the left wall from the
// road stops at it; one thrown from behind it passes through to the road.
TEST(BodyScene, TheSampleTracksBarriersStopCarsOnlyFromTheRoadSide) {
    // The straight: x = 0, the road 14 m wide, the wall 3 m beyond its left edge (x = -10).
    struct Throw {
        const char* what;
        float x, vx;
        bool stopped;
    } throws[] = {{"from the road", -6.0f, -20.0f, true}, {"from behind the wall", -13.0f, 20.0f, false}};
    for (const Throw& t : throws) {
        BodyHeapOptions options;
        options.mSampleTrack = true;
        options.mDrops = {UMath::Vector3{t.x, 0.75f, 125.0f}};
        BodyHeapScene scene(options);
        RigidBody& body = const_cast<RigidBody&>(scene.Body(0));
        body.SetLinearVelocity(UMath::Vector3{t.vx, 0.0f, 0.0f});
        for (unsigned i = 0; i < 30; ++i) scene.Step();
        const float x = scene.Body(0).GetPosition().x;
        if (t.stopped) {
            EXPECT_GT(x, -10.0f) << t.what;
            EXPECT_GT(scene.Heard().mByKind[2], 0u) << t.what << ": the wall contact reaches the listeners";
        } else {
            EXPECT_GT(x, -9.0f) << t.what << ": no push against the wall's normal";
        }
    }
}

// 64 bins heaped in layers, each layer set off to topple: the heap settles
// and stays put, and every bin standing on the ground on more than two
// corners is asleep (the sleep rule counts ground contacts only: a bin
// resting on another stays awake, but still).
TEST(BodyScene, AHeapOf64BinsSettlesAndTheGroundedOnesSleep) {
    BodyHeapOptions options;
    options.mCars = 0;
    options.mBins = RigidBody::kMaxBodies;
    BodyHeapScene scene(options);
    for (int i = 0; i < 60 * 15; ++i) scene.Step();
    std::vector<UMath::Vector3> settled;
    for (unsigned b = 0; b < scene.NumBodies(); ++b) settled.push_back(scene.Body(b).GetPosition());
    for (int i = 0; i < 60 * 5; ++i) scene.Step();
    unsigned grounded = 0, asleep = 0;
    for (unsigned b = 0; b < scene.NumBodies(); ++b) {
        const RigidBody& bin = scene.Body(b);
        const UMath::Vector3& p = bin.GetPosition();
        const float moved =
            std::fabs(p.x - settled[b].x) + std::fabs(p.y - settled[b].y) + std::fabs(p.z - settled[b].z);
        EXPECT_LT(moved, 0.01f) << "bin " << b << " still moving";
        if (bin.GetNumContactPoints() > 2) {
            ++grounded;
            asleep += bin.IsSleeping() ? 1u : 0u;
        }
    }
    EXPECT_GE(grounded, 30u) << "the heap did not spread on the ground";
    EXPECT_EQ(asleep, grounded);
}
