// Threads and signals of the system library, on the virtual clock where a
// wake-up time matters.
#include "foundation/syslib/thread.h"
#include "foundation/syslib/virtual_clock_test_support.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>
#include <atomic>

namespace {

using SyslibTest::VirtualClock;

// Runs real platform threads through the library calls and checks priorities, handles, cancelling,
// timed yields and signals. The threads report through atomics or a context on the test's own
// stack, and they all run on this one buffer. Each test therefore sees its thread ended before it
// returns or starts another. The yield and signal tests hold a VirtualClock, so their wake-ups
// depend on PlatformClockAdvance and not on the machine's speed.
unsigned char sThreadStack[4096];

} // namespace

TEST(SyslibThread, PrioritiesMapToThePlatformScale) {
    struct Case {
        int mLibrary;
        // The last three cases, 7, -9 and 4, lie outside -3..3 and get 16, the same as priority 0.
        int mPlatform;
    } cases[] = {{3, 0}, {2, 5}, {1, 10}, {0, 16}, {-1, 20}, {-2, 25}, {-3, 31}, {7, 16}, {-9, 16}, {4, 16}};
    for (const Case& c : cases) EXPECT_EQ(ThreadToviPriority2NativePriority(c.mLibrary), c.mPlatform) << c.mLibrary;

    // The mapping is what a created thread gets, and what THREAD_setpriority sets.
    THREAD t;
    // Keeps the thread alive in SIGNAL_wait while its priority is read and changed.
    SIGNAL hold;
    SIGNAL_create(&hold);
    ASSERT_EQ(THREAD_create(&t, [](void* s) -> int {
        SIGNAL_wait(static_cast<SIGNAL*>(s));
        return 0;
    }, &hold, sThreadStack, sizeof(sThreadStack), 2), 1);
    EXPECT_EQ(OSGetThreadPriority(&t.mOs), 5);
    EXPECT_EQ(t.mOs.mStackTop, sThreadStack + sizeof(sThreadStack)); // the top of the stack is passed
    THREAD_setpriority(&t, -3);
    EXPECT_EQ(OSGetThreadPriority(&t.mOs), 31);
    SIGNAL_set(&hold);
    // The thread uses t, hold and the shared stack, so it has to end before they go out of scope
    // or are used again.
    EXPECT_EQ(THREAD_waitexit(&t, 0), 1);
}

TEST(SyslibThread, HandlesForTheMainAndTheCallingThread) {
    THREAD_init();
    EXPECT_EQ(THREAD_iscurrent(nullptr), 1);
    EXPECT_EQ(THREAD_iscurrent(kThreadSelf), 1);
    EXPECT_EQ(THREAD_testexit(nullptr), 0);

    struct Ctx {
        THREAD mThread;
        // Starting at -1 tells an answer of 0 from a thread that never stored one.
        std::atomic<int> mMain{-1}, mSelf{-1}, mOwn{-1};
    } ctx;
    ASSERT_EQ(THREAD_create(&ctx.mThread, [](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        c->mMain = THREAD_iscurrent(nullptr);
        c->mSelf = THREAD_iscurrent(kThreadSelf);
        c->mOwn = THREAD_iscurrent(&c->mThread);
        return 3;
    }, &ctx, sThreadStack, sizeof(sThreadStack), 0), 1);
    THREAD_waitexit(&ctx.mThread, 0);
    // The worker is neither the thread that called THREAD_init, so null gives 0, nor a stranger to
    // its own handle: kThreadSelf and its record both give 1.
    EXPECT_EQ(ctx.mMain.load(), 0);
    EXPECT_EQ(ctx.mSelf.load(), 1);
    EXPECT_EQ(ctx.mOwn.load(), 1);
    EXPECT_EQ(THREAD_testexit(&ctx.mThread), 1);
    EXPECT_EQ(THREAD_iscurrent(&ctx.mThread), 0);
    THREAD_destroy(nullptr); // cancels nothing
    THREAD_destroy(&ctx.mThread); // already ended: nothing
}

TEST(SyslibThread, DestroyCancelsAWaitingThreadAndSelfDestroyEnds) {
    struct Ctx {
        SIGNAL mSignal;
        std::atomic<int> mStage{0};
    } ctx;
    SIGNAL_create(&ctx.mSignal);
    THREAD t;
    ASSERT_EQ(THREAD_create(&t, [](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        c->mStage = 1;
        SIGNAL_wait(&c->mSignal);
        c->mStage = 2;
        return 0;
    }, &ctx, sThreadStack, sizeof(sThreadStack), 0), 1);
    while (ctx.mStage.load() == 0) THREAD_yield(0);
    // Stage 1 is stored before SIGNAL_wait, so seeing it does not yet show that the thread is
    // waiting.
    PlatformThreadsSettle();
    THREAD_destroy(&t);
    EXPECT_EQ(THREAD_testexit(&t), 1);
    // Still 1: the thread was cancelled inside its wait and never reached the store of 2.
    EXPECT_EQ(ctx.mStage.load(), 1);

    ctx.mStage = 0;
    // The record and the stack can be used again because the first thread has been seen to be
    // terminated.
    ASSERT_EQ(THREAD_create(&t, [](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        c->mStage = 1;
        THREAD_destroy(kThreadSelf);
        c->mStage = 2;
        return 0;
    }, &ctx, sThreadStack, sizeof(sThreadStack), 0), 1);
    THREAD_waitexit(&t, 0);
    // THREAD_destroy on the calling thread does not return, so the store of 2 after it is not
    // reached.
    EXPECT_EQ(ctx.mStage.load(), 1);
}

TEST(SyslibThread, YieldBlocksForItsMillisecondsOnTheVirtualClock) {
    VirtualClock clock;
    std::atomic<int> woke{0};
    THREAD t;
    ASSERT_EQ(THREAD_create(&t, [](void* p) -> int {
        THREAD_yield(0); // only yields: the clock does not have to move
        THREAD_yield(5);
        static_cast<std::atomic<int>*>(p)->store(1);
        return 0;
    }, &woke, sThreadStack, sizeof(sThreadStack), 0), 1);
    // One tick short of 5 ms the sleeper must still be blocked; the single tick that follows wakes
    // it.
    PlatformClockAdvance(OSMillisecondsToTicks(5) - 1);
    EXPECT_EQ(woke.load(), 0);
    PlatformClockAdvance(1);
    EXPECT_EQ(woke.load(), 1);
    EXPECT_EQ(THREAD_testexit(&t), 1); // the advance waited for it to run to its end
}

TEST(SyslibSignal, TwoSetsBeforeAWaitWakeOneWait) {
    VirtualClock clock;
    struct Ctx {
        SIGNAL mSignal;
        std::atomic<int> mWakes{0};
    } ctx;
    SIGNAL_create(&ctx.mSignal);
    SIGNAL_set(&ctx.mSignal);
    SIGNAL_set(&ctx.mSignal); // lost: one is already pending
    // Created after both sets, so the thread cannot take the first message before the second one
    // is sent.
    THREAD t;
    ASSERT_EQ(THREAD_create(&t, [](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        for (int i = 0; i < 2; ++i) {
            SIGNAL_wait(&c->mSignal);
            ++c->mWakes;
        }
        return 0;
    }, &ctx, sThreadStack, sizeof(sThreadStack), 0), 1);
    PlatformClockAdvance(0); // lets the thread run until it waits
    // The first wait takes the one pending message and the second blocks. Had both sets been kept,
    // this would be 2.
    EXPECT_EQ(ctx.mWakes.load(), 1);
    SIGNAL_set(&ctx.mSignal);
    PlatformClockAdvance(0);
    EXPECT_EQ(ctx.mWakes.load(), 2);
    THREAD_waitexit(&t, 0);

    SIGNAL_destroy(&ctx.mSignal);
    const unsigned* words = reinterpret_cast<const unsigned*>(&ctx.mSignal);
    for (size_t i = 0; i < sizeof(SIGNAL) / 4; ++i) EXPECT_EQ(words[i], 0xDEADBEEFu) << i;
}
