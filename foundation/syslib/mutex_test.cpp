// The two mutex classes: recursion, the try-once timeout, and the checks that
// report, with a wrong unlock refused.
#include "foundation/syslib/mutex.h"
#include "foundation/syslib/thread.h"
#include "platform/os_report.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <vector>

namespace {

// Its address also serves as the hook's context, which lets RecordAssertion check that the context
// is handed through unchanged.
std::vector<std::string> sAssertions;
void RecordAssertion(const char* text, void* context) {
    sAssertions.push_back(text);
    EXPECT_EQ(context, &sAssertions);
}

// Lives for one test: it starts with an empty list and removes the hook even when an ASSERT leaves
// the test early.
struct AssertionHook {
    AssertionHook() {
        sAssertions.clear();
        Uq::Thread::gpAssertionFailureFunction = RecordAssertion;
        Uq::Thread::gpAssertionFailureContext = &sAssertions;
    }
    ~AssertionHook() {
        Uq::Thread::gpAssertionFailureFunction = nullptr;
        Uq::Thread::gpAssertionFailureContext = nullptr;
    }
};

// One stack for all the tests, so only one extra thread may run at a time; each test waits for its
// thread to end before going on.
unsigned char sMutexStack[4096];

// Runs fn(arg) on another thread and waits for it to end.
void OnOtherThread(int (*fn)(void*), void* arg) {
    // The thread record is on this function's stack, so the wait below must finish before
    // returning.
    THREAD t;
    ASSERT_EQ(THREAD_create(&t, fn, arg, sMutexStack, sizeof(sMutexStack), 0), 1);
    while (!THREAD_testexit(&t)) OSYieldThread();
}

const unsigned kForever = Uq::Thread::kMutexWaitForever;
const unsigned kTryOnce = 0;

} // namespace

TEST(UqMutex, LockCountsAndTryOnceFailsWhileAnotherOwns) {
    Uq::Thread::Mutex m;
    EXPECT_EQ(m.Lock(kForever), 1);
    // A single try by the owner succeeds too, because the mutex is recursive.
    EXPECT_EQ(m.Lock(kTryOnce), 2);
    EXPECT_EQ(m.GetLockCount(), 2);
    struct Ctx {
        Uq::Thread::Mutex* mMutex;
        int mResult = 0;
    } ctx{&m};
    OnOtherThread([](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        c->mResult = c->mMutex->Lock(kTryOnce);
        return 0;
    }, &ctx);
    EXPECT_EQ(ctx.mResult, Uq::Thread::kMutexBusy);
    // Two locks need two unlocks; only the second lets the other thread in.
    EXPECT_EQ(m.Unlock(), 1);
    EXPECT_EQ(m.Unlock(), 0);
    OnOtherThread([](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        c->mResult = c->mMutex->Lock(kTryOnce);
        // Unlocks before the thread ends, so the mutex isn't still held when it is destroyed.
        c->mMutex->Unlock();
        return 0;
    }, &ctx);
    EXPECT_EQ(ctx.mResult, 1);
}

TEST(UqMutex, WrongUnlocksAreReportedAndRefused) {
    AssertionHook hook;
    Uq::Thread::Mutex m;
    EXPECT_EQ(m.Unlock(), 0); // not locked
    ASSERT_FALSE(sAssertions.empty());
    // Only the last message is compared, since the owner check may have reported before the count
    // check.
    EXPECT_EQ(sAssertions.back(), "mMutexData.mMutex.count > 0");
    EXPECT_EQ(m.GetLockCount(), 0);

    m.Lock(kForever);
    sAssertions.clear();
    struct Ctx {
        Uq::Thread::Mutex* mMutex;
        int mResult = -1;
    } ctx{&m};
    OnOtherThread([](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        c->mResult = c->mMutex->Unlock();
        return 0;
    }, &ctx);
    // The count is 1 at this moment, so the count check passes and the owner message comes alone.
    EXPECT_EQ(sAssertions, std::vector<std::string>{"mMutexData.mMutex.thread == Uq::Thread::GetThreadId()"});
    EXPECT_EQ(ctx.mResult, 1); // refused: still held once
    EXPECT_EQ(m.GetLockCount(), 1);
    EXPECT_EQ(m.Unlock(), 0); // the owner's own unlock still works
    EXPECT_EQ(sAssertions.size(), 1u);
}

TEST(UqMutex, DestroyingALockedMutexIsReported) {
    AssertionHook hook;
    {
        // The inner block destroys the mutex while the hook is still installed; without it the
        // hook, declared first, would still outlive the mutex but the check would run too early.
        Uq::Thread::Mutex m;
        m.Lock(kForever);
    }
    EXPECT_EQ(sAssertions, std::vector<std::string>{"mMutexData.mMutex.count == 0"});
}

TEST(UqMutex, LockingAtTheCountLimitIsReportedAndCarriesOn) {
    AssertionHook hook;
    Uq::Thread::Mutex m;
    // The limit is tested before each lock, so the last of these sees 99999 and stays silent. The
    // next one sees 100000, is reported, and still returns 100001.
    for (int i = 0; i < 100000; ++i) m.Lock(kForever);
    EXPECT_TRUE(sAssertions.empty());
    EXPECT_EQ(m.Lock(kForever), 100001);
    EXPECT_EQ(sAssertions, std::vector<std::string>{"mMutexData.mMutex.count < 100000"});
    while (m.GetLockCount() > 0) m.Unlock();
}

TEST(UqMutex, InitAndAssertionPrintWithoutAHook) {
    // With useDefaults false the constructor only zeroes the record, so Init has to succeed before
    // the first Lock.
    Uq::Thread::Mutex later(nullptr, false);
    EXPECT_EQ(later.Init(nullptr), 0);
    Uq::Thread::MutexParameters params;
    EXPECT_EQ(later.Init(&params), 1);
    EXPECT_EQ(later.Lock(kForever), 1);
    EXPECT_EQ(later.Unlock(), 0);

    // Static so that the lambda can reach it without a capture, which it needs to convert to a
    // plain function pointer.
    static std::string printed;
    printed.clear();
    PlatformReportSink old = PlatformSetReportSink([](const char* text) { printed += text; });
    Uq::Thread::AssertionFailure("x > 0");
    PlatformSetReportSink(old);
    EXPECT_EQ(printed, "Uq::Thread::AssertionFailure: x > 0\n");
}

TEST(UqMutex, ThreadIdAndTime) {
    EXPECT_EQ(Uq::Thread::GetThreadId(), OSGetCurrentThread());
    // The virtual clock stands at 5 s and 3 ms, which gives exactly 5003; the real clock is
    // switched back on for later tests.
    PlatformClockUseVirtual(true, OSSecondsToTicks(5) + OSMillisecondsToTicks(3));
    EXPECT_EQ(Uq::Thread::GetThreadTime(), 5003u);
    PlatformClockUseVirtual(false);
}

TEST(ToviMutex, RecursiveAndExclusive) {
    ToviSystem::Mutex m;
    m.Create();
    m.Lock();
    m.Lock();
    // Two locks and one unlock leave the mutex held once, so the other thread must block.
    m.Unlock();
    std::atomic<int> stage{0};
    struct Ctx {
        ToviSystem::Mutex* mMutex;
        std::atomic<int>* mStage;
    } ctx{&m, &stage};
    THREAD t;
    ASSERT_EQ(THREAD_create(&t, [](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        c->mMutex->Lock();
        c->mStage->store(1);
        c->mMutex->Unlock();
        return 0;
    }, &ctx, sMutexStack, sizeof(sMutexStack), 0), 1);
    PlatformThreadsSettle(); // the other thread now waits for the mutex
    // The store comes after Lock in the other thread, so a 0 here shows that it hasn't got in.
    EXPECT_EQ(stage.load(), 0);
    m.Unlock();
    while (!THREAD_testexit(&t)) OSYieldThread();
    EXPECT_EQ(stage.load(), 1);
    m.Destroy();
}
