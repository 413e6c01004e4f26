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
