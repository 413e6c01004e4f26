// Threads, queues, recursive mutexes and alarms, mostly on the virtual clock
// so that every wake-up happens at a known tick.
#include "platform/os_internal.h"
#include "platform/os_interrupt.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <atomic>
#include <string>
#include <thread>

namespace {

std::string sReported;
void CaptureReport(const char* text) { sReported += text; }

struct ReportCapture {
    PlatformReportSink mOld;
    ReportCapture() : mOld(PlatformSetReportSink(CaptureReport)) { sReported.clear(); }
    ~ReportCapture() { PlatformSetReportSink(mOld); }
};

struct VirtualClock {
    VirtualClock() { PlatformClockUseVirtual(true, 1000); }
    ~VirtualClock() { PlatformClockUseVirtual(false); }
};

// A thread that runs `fn(arg)` and is waited for when the fixture ends.
struct TestThread {
    OSThread mThread;
    u8 mStack[4096];
    bool Start(OSThreadEntry fn, void* arg, s32 priority = 16) {
        if (!OSCreateThread(&mThread, fn, arg, mStack + sizeof(mStack), sizeof(mStack), priority, OS_THREAD_ATTR_DETACH))
            return false;
        OSResumeThread(&mThread);
        return true;
    }
    void Join() {
        while (!OSIsThreadTerminated(&mThread)) OSYieldThread();
    }
};

// Starts `holder` with interrupts disabled until a message comes on `go`: the
// other thread whose held interrupts a turn taken on the driver must respect.
bool StartInterruptHolder(TestThread& holder, OSMessageQueue* go) {
    return holder.Start([](void* p) -> void* {
        const bool level = OSDisableInterrupts();
        OSReceiveMessage(static_cast<OSMessageQueue*>(p), nullptr, OS_MESSAGE_BLOCK);
        OSRestoreInterrupts(level);
        return nullptr;
    }, go);
}

} // namespace

TEST(OsMutex, IsRecursiveWithOwnerAndCount) {
    OSMutex m;
    OSInitMutex(&m);
    OSLockMutex(&m);
    EXPECT_TRUE(OSTryLockMutex(&m));
    EXPECT_EQ(m.mCount, 2);
    EXPECT_EQ(m.mThread, OSGetCurrentThread());

    struct Probe {
        OSMutex* mMutex;
        bool mGot;
    } probe{&m, true};
    TestThread other;
    ASSERT_TRUE(other.Start([](void* p) -> void* {
        auto* pr = static_cast<Probe*>(p);
        pr->mGot = OSTryLockMutex(pr->mMutex);
        return nullptr;
    }, &probe));
    other.Join();
    EXPECT_FALSE(probe.mGot);

    EXPECT_TRUE(OSUnlockMutex(&m));
    EXPECT_EQ(m.mCount, 1);
    EXPECT_TRUE(OSUnlockMutex(&m));
    EXPECT_EQ(m.mThread, nullptr);
}

// A thread's turn taken on another thread may take a lock only where the
// thread itself would have got it at once: held by anyone, the caller
// included, the lock is refused and its holder's count left as it was.
TEST(OsMutex, TryLockFreeTakesOnlyAMutexNobodyHolds) {
    OSMutex m;
    OSInitMutex(&m);
    ASSERT_TRUE(PlatformTryLockFreeMutex(&m));
    EXPECT_EQ(m.mThread, OSGetCurrentThread());
    EXPECT_EQ(m.mCount, 1);
    EXPECT_FALSE(PlatformTryLockFreeMutex(&m)) << "held by the caller";
    EXPECT_EQ(m.mCount, 1);

    struct Probe {
        OSMutex* mMutex;
        bool mGot;
    } probe{&m, true};
    auto tryLock = [](void* p) -> void* {
        auto* pr = static_cast<Probe*>(p);
        pr->mGot = PlatformTryLockFreeMutex(pr->mMutex);
        if (pr->mGot) OSUnlockMutex(pr->mMutex);
        return nullptr;
    };
    TestThread other;
    ASSERT_TRUE(other.Start(tryLock, &probe));
    other.Join();
    EXPECT_FALSE(probe.mGot) << "held by another thread";
    EXPECT_EQ(m.mThread, OSGetCurrentThread());
    EXPECT_EQ(m.mCount, 1);

    EXPECT_TRUE(OSUnlockMutex(&m));
    TestThread again;
    ASSERT_TRUE(again.Start(tryLock, &probe));
    again.Join();
    EXPECT_TRUE(probe.mGot) << "free";
    EXPECT_EQ(m.mThread, nullptr);
}

TEST(OsMutex, BlockedLockerGetsTheMutexOnRelease) {
    OSMutex m;
    OSInitMutex(&m);
    OSLockMutex(&m);
    std::atomic<int> stage{0};
    struct Ctx {
        OSMutex* mMutex;
        std::atomic<int>* mStage;
    } ctx{&m, &stage};
    TestThread other;
    ASSERT_TRUE(other.Start([](void* p) -> void* {
        auto* c = static_cast<Ctx*>(p);
        c->mStage->store(1);
        OSLockMutex(c->mMutex);
        c->mStage->store(2);
        OSUnlockMutex(c->mMutex);
        return nullptr;
    }, &ctx));
    while (stage.load() == 0) OSYieldThread();
    ASSERT_TRUE(PlatformThreadsSettle()); // the other thread now waits for the mutex
    EXPECT_EQ(stage.load(), 1);
    OSUnlockMutex(&m);
    other.Join();
    EXPECT_EQ(stage.load(), 2);
}

// An unlock that the caller has no right to make is reported and changes nothing.
TEST(OsMutex, UnlockByNonOwnerOrWhenFreeIsRefused) {
    ReportCapture capture;
    OSMutex m;
    OSInitMutex(&m);
    EXPECT_FALSE(OSUnlockMutex(&m));
    EXPECT_NE(sReported.find("not locked"), std::string::npos);

    OSLockMutex(&m);
    struct Ctx {
        OSMutex* mMutex;
        bool mResult;
    } ctx{&m, true};
    sReported.clear();
    TestThread other;
    ASSERT_TRUE(other.Start([](void* p) -> void* {
        auto* c = static_cast<Ctx*>(p);
        c->mResult = OSUnlockMutex(c->mMutex);
        return nullptr;
    }, &ctx));
    other.Join();
    EXPECT_FALSE(ctx.mResult);
    EXPECT_NE(sReported.find("held by another thread"), std::string::npos);
    EXPECT_EQ(m.mThread, OSGetCurrentThread());
    EXPECT_EQ(m.mCount, 1);
    EXPECT_TRUE(OSUnlockMutex(&m));
}

TEST(OsMessageQueue, KeepsOrderAndRefusesWhenFullOrEmpty) {
    OSMessage slots[2];
    OSMessageQueue q;
    OSInitMessageQueue(&q, slots, 2);
    OSMessage got = nullptr;
    EXPECT_FALSE(OSReceiveMessage(&q, &got, OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(OSSendMessage(&q, reinterpret_cast<OSMessage>(1), OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(OSSendMessage(&q, reinterpret_cast<OSMessage>(2), OS_MESSAGE_NOBLOCK));
    EXPECT_FALSE(OSSendMessage(&q, reinterpret_cast<OSMessage>(3), OS_MESSAGE_NOBLOCK));
    ASSERT_TRUE(OSReceiveMessage(&q, &got, OS_MESSAGE_NOBLOCK));
    EXPECT_EQ(got, reinterpret_cast<OSMessage>(1));
    EXPECT_TRUE(OSSendMessage(&q, reinterpret_cast<OSMessage>(4), OS_MESSAGE_NOBLOCK)); // wraps round the array
    ASSERT_TRUE(OSReceiveMessage(&q, &got, OS_MESSAGE_BLOCK));
    EXPECT_EQ(got, reinterpret_cast<OSMessage>(2));
    ASSERT_TRUE(OSReceiveMessage(&q, &got, OS_MESSAGE_BLOCK));
    EXPECT_EQ(got, reinterpret_cast<OSMessage>(4));
}

TEST(OsThread, StartsOnlyWhenResumedAndReportsItsEnd) {
    std::atomic<int> ran{0};
    OSThread t;
    u8 stack[1024];
    ASSERT_TRUE(OSCreateThread(&t, [](void* p) -> void* {
        static_cast<std::atomic<int>*>(p)->fetch_add(1);
        return reinterpret_cast<void*>(77);
    }, &ran, stack + sizeof(stack), sizeof(stack), 10, OS_THREAD_ATTR_DETACH));
    EXPECT_TRUE(PlatformThreadsSettle());
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(OSIsThreadTerminated(&t));
    EXPECT_EQ(OSResumeThread(&t), 1);
    while (!OSIsThreadTerminated(&t)) OSYieldThread();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(t.mResult, reinterpret_cast<void*>(77));

    OSThread zeroed{};
    EXPECT_TRUE(OSIsThreadTerminated(&zeroed));
}

TEST(OsThread, PrioritiesOutsideTheRangeAreRefused) {
    struct Case {
        s32 mPriority;
        bool mAccepted;
    } cases[] = {{-1, false}, {0, true}, {31, true}, {32, false}};
    for (const Case& c : cases) {
        OSThread t;
        u8 stack[256];
        bool made = OSCreateThread(&t, [](void*) -> void* { return nullptr; }, nullptr, stack + sizeof(stack),
                                   sizeof(stack), c.mPriority, 0);
        EXPECT_EQ(made, c.mAccepted) << c.mPriority;
        if (made) {
            EXPECT_EQ(OSGetThreadPriority(&t), c.mPriority);
            EXPECT_FALSE(OSSetThreadPriority(&t, 40));
            EXPECT_TRUE(OSSetThreadPriority(&t, 5));
            EXPECT_EQ(OSGetThreadPriority(&t), 5);
            OSCancelThread(&t);
            EXPECT_TRUE(OSIsThreadTerminated(&t));
        }
    }
}

// A cancelled thread never runs the code after the wait it was cancelled in.
TEST(OsThread, CancelStopsAWaitingThreadAndASuspendedOne) {
    OSMessage slot;
    OSMessageQueue q;
    OSInitMessageQueue(&q, &slot, 1);
    struct Ctx {
        OSMessageQueue* mQueue;
        std::atomic<int> mStage{0};
    } ctx{&q};
    TestThread waiter;
    ASSERT_TRUE(waiter.Start([](void* p) -> void* {
        auto* c = static_cast<Ctx*>(p);
        c->mStage = 1;
        OSReceiveMessage(c->mQueue, nullptr, OS_MESSAGE_BLOCK);
        c->mStage = 2;
        return nullptr;
    }, &ctx));
    while (ctx.mStage.load() == 0) OSYieldThread();
    ASSERT_TRUE(PlatformThreadsSettle());
    OSCancelThread(&waiter.mThread);
    EXPECT_TRUE(OSIsThreadTerminated(&waiter.mThread));
    EXPECT_EQ(ctx.mStage.load(), 1);

    OSThread suspended;
    u8 stack[256];
    ASSERT_TRUE(OSCreateThread(&suspended, [](void* p) -> void* {
        static_cast<Ctx*>(p)->mStage = 9;
        return nullptr;
    }, &ctx, stack + sizeof(stack), sizeof(stack), 16, 0));
    OSCancelThread(&suspended);
    EXPECT_TRUE(OSIsThreadTerminated(&suspended));
    EXPECT_EQ(OSResumeThread(&suspended), 0);
    EXPECT_TRUE(PlatformThreadsSettle());
    EXPECT_EQ(ctx.mStage.load(), 1);
}

TEST(OsThreadQueue, WakesEverySleeperOnceAndLosesWakesWithNone) {
    OSThreadQueue q;
    OSInitThreadQueue(&q);
    OSWakeupThread(&q); // nobody asleep: lost
    EXPECT_EQ(q.mWakes, 0u);
    struct Ctx {
        OSThreadQueue* mQueue;
        std::atomic<int> mWakes{0};
    } ctx{&q};
    auto sleeper = [](void* p) -> void* {
        auto* c = static_cast<Ctx*>(p);
        for (;;) {
            OSSleepThread(c->mQueue);
            ++c->mWakes;
        }
    };
    TestThread a, b;
    ASSERT_TRUE(a.Start(sleeper, &ctx));
    ASSERT_TRUE(b.Start(sleeper, &ctx));
    ASSERT_TRUE(PlatformThreadsSettle());
    EXPECT_EQ(ctx.mWakes.load(), 0); // the early wake did not carry over
    EXPECT_EQ(q.mSleepers, 2u);
    for (int i = 1; i <= 3; ++i) {
        OSWakeupThread(&q);
        ASSERT_TRUE(PlatformWaitWokenThreads()); // both asleep again before this returns
        EXPECT_EQ(ctx.mWakes.load(), 2 * i);
    }
    // Cancelling a sleeper ends it and takes it off the queue.
    OSCancelThread(&a.mThread);
    EXPECT_TRUE(OSIsThreadTerminated(&a.mThread));
    EXPECT_EQ(q.mSleepers, 1u);
    OSWakeupThread(&q);
    ASSERT_TRUE(PlatformWaitWokenThreads());
    EXPECT_EQ(ctx.mWakes.load(), 7);
    OSCancelThread(&b.mThread);
    EXPECT_EQ(q.mSleepers, 0u);
}

TEST(OsInterrupts, OneLockSwitchedPerThread) {
    EXPECT_TRUE(OSDisableInterrupts());  // were enabled
    EXPECT_FALSE(OSDisableInterrupts()); // already disabled: nothing more taken
    EXPECT_TRUE(PlatformInterruptsDisabled());

    std::atomic<int> stage{0};
    TestThread other;
    ASSERT_TRUE(other.Start([](void* p) -> void* {
        auto* st = static_cast<std::atomic<int>*>(p);
        bool level = OSDisableInterrupts();
        *st = 1;
        OSRestoreInterrupts(level);
        return nullptr;
    }, &stage));
    ASSERT_TRUE(PlatformThreadsSettle());
    EXPECT_EQ(stage.load(), 0); // blocked while this thread holds the lock

    // A handler re-enabling interrupts for a while lets the other thread in, then takes the lock back.
    EXPECT_FALSE(OSEnableInterrupts());
    other.Join();
    EXPECT_EQ(stage.load(), 1);
    EXPECT_FALSE(PlatformInterruptsDisabled());
    EXPECT_TRUE(OSRestoreInterrupts(false));
    EXPECT_TRUE(PlatformInterruptsDisabled());
    EXPECT_FALSE(OSRestoreInterrupts(true));
    EXPECT_FALSE(PlatformInterruptsDisabled());
}

TEST(OsThread, SelfCancelDoesNotReturn) {
    std::atomic<int> stage{0};
    TestThread t;
    ASSERT_TRUE(t.Start([](void* p) -> void* {
        auto* s = static_cast<std::atomic<int>*>(p);
        *s = 1;
        OSCancelThread(OSGetCurrentThread());
        *s = 2;
        return nullptr;
    }, &stage));
    t.Join();
    EXPECT_EQ(stage.load(), 1);
}

namespace {
struct AlarmLog {
    OSTime mTimes[256];
    int mCount = 0;
};
void LogAlarm(OSAlarm* a, OSContext*) {
    auto* log = static_cast<AlarmLog*>(OSGetAlarmUserData(a));
    if (log->mCount < 256) log->mTimes[log->mCount] = OSGetTime();
    ++log->mCount;
}
} // namespace

TEST(OsAlarm, OneShotFiresAtItsTickOnTheVirtualClock) {
    VirtualClock clock;
    AlarmLog log;
    OSAlarm a;
    OSCreateAlarm(&a);
    OSSetAlarmUserData(&a, &log);
    OSSetAlarm(&a, 500, LogAlarm);
    PlatformClockAdvance(499);
    EXPECT_EQ(log.mCount, 0);
    PlatformClockAdvance(10);
    ASSERT_EQ(log.mCount, 1);
    EXPECT_EQ(log.mTimes[0], 1500); // seen at its own time, not at the end of the advance
    EXPECT_EQ(OSGetTime(), 1509);
    PlatformClockAdvance(10000);
    EXPECT_EQ(log.mCount, 1);

    OSSetAlarm(&a, 100, LogAlarm);
    OSCancelAlarm(&a);
    PlatformClockAdvance(1000);
    EXPECT_EQ(log.mCount, 1);
}

TEST(OsAlarm, PeriodicAlarmFiresOncePerPeriodFromOnePeriodAfterNow) {
    VirtualClock clock;
    AlarmLog log;
    OSAlarm a;
    OSCreateAlarm(&a);
    OSSetAlarmUserData(&a, &log);
    const OSTime period = OS_TIMER_CLOCK / 100;
    OSSetPeriodicAlarm(&a, OSGetTime(), period, LogAlarm);
    PlatformClockAdvance(OSSecondsToTicks(1));
    EXPECT_EQ(log.mCount, 100);
    EXPECT_EQ(log.mTimes[0], 1000 + period);
    EXPECT_EQ(log.mTimes[99], 1000 + 100 * period);
    OSCancelAlarm(&a);
    PlatformClockAdvance(OSSecondsToTicks(1));
    EXPECT_EQ(log.mCount, 100);

    ReportCapture capture;
    OSSetPeriodicAlarm(&a, OSGetTime(), 0, LogAlarm);
    EXPECT_NE(sReported.find("refused"), std::string::npos);
    PlatformClockAdvance(OSSecondsToTicks(1));
    EXPECT_EQ(log.mCount, 100);
}

// A thread that sleeps on an alarm it sets itself: one long advance gives it
// every wake-up on the way, because the clock waits for it before each step.
TEST(OsAlarm, VirtualAdvanceWaitsForThreadsBetweenSteps) {
    VirtualClock clock;
    struct Ctx {
        std::atomic<int> mWakes{0};
    } ctx;
    TestThread sleeper;
    ASSERT_TRUE(sleeper.Start([](void* p) -> void* {
        auto* c = static_cast<Ctx*>(p);
        OSMessage slot;
        OSMessageQueue q;
        OSInitMessageQueue(&q, &slot, 1);
        OSAlarm a;
        OSCreateAlarm(&a);
        OSSetAlarmUserData(&a, &q);
        for (int i = 0; i < 10; ++i) {
            OSSetAlarm(&a, OSMillisecondsToTicks(10), [](OSAlarm* al, OSContext*) {
                OSSendMessage(static_cast<OSMessageQueue*>(OSGetAlarmUserData(al)), nullptr, OS_MESSAGE_NOBLOCK);
            });
            OSReceiveMessage(&q, nullptr, OS_MESSAGE_BLOCK);
            ++c->mWakes;
        }
        return nullptr;
    }, &ctx));
    PlatformClockAdvance(OSMillisecondsToTicks(95));
    EXPECT_EQ(ctx.mWakes.load(), 9);
    PlatformClockAdvance(OSMillisecondsToTicks(5));
    EXPECT_EQ(ctx.mWakes.load(), 10);
    sleeper.Join();
}

TEST(OsAlarm, HostClockFiresFromTheTimerThread) {
    PlatformClockUseVirtual(false);
    OSMessage slot;
    OSMessageQueue q;
    OSInitMessageQueue(&q, &slot, 1);
    OSAlarm a;
    OSCreateAlarm(&a);
    OSSetAlarmUserData(&a, &q);
    OSTime start = OSGetTime();
    OSSetAlarm(&a, OSMillisecondsToTicks(2), [](OSAlarm* al, OSContext*) {
        OSSendMessage(static_cast<OSMessageQueue*>(OSGetAlarmUserData(al)), nullptr, OS_MESSAGE_NOBLOCK);
    });
    ASSERT_TRUE(OSReceiveMessage(&q, nullptr, OS_MESSAGE_BLOCK));
    EXPECT_GE(OSGetTime() - start, OSMillisecondsToTicks(2));
}

// The clock's driver and the started threads take turns: what the driver
// wakes has run to its next wait when the call returns, and a driver that
// waits moves the clock to the alarm that ends its wait.
TEST(OsClockDriver, WokenThreadsRunBeforeTheDriverGoesOnAndItsWaitsMoveTheClock) {
    VirtualClock clock;
    PlatformClockSetDriver(OSGetCurrentThread());
    struct Ctx {
        OSMessage mSlots[4];
        OSMessageQueue mWork;
        int mDone = 0; // written by the worker, read by the driver only between turns
    } ctx;
    OSInitMessageQueue(&ctx.mWork, ctx.mSlots, 4);
    TestThread worker;
    ASSERT_TRUE(worker.Start([](void* p) -> void* {
        auto* c = static_cast<Ctx*>(p);
        for (;;) {
            OSMessage m;
            OSReceiveMessage(&c->mWork, &m, OS_MESSAGE_BLOCK);
            if (!m) return nullptr;
            ++c->mDone;
        }
    }, &ctx));
    const u64 wakeUps = PlatformThreadWakeUps();
    for (int i = 1; i <= 50; ++i) {
        OSSendMessage(&ctx.mWork, reinterpret_cast<OSMessage>(1), OS_MESSAGE_BLOCK);
        ASSERT_EQ(ctx.mDone, i);
    }
    // A turn costs one wake-up each way: the driver wakes the worker, the
    // worker's next wait wakes the driver. Nothing else is woken for it.
    EXPECT_LE(PlatformThreadWakeUps() - wakeUps, 2u * 50u);
    OSSendMessage(&ctx.mWork, nullptr, OS_MESSAGE_BLOCK);
    worker.Join();

    // A wait for an alarm 10 ms away returns with the clock at it.
    OSMessage slot;
    static OSMessageQueue sWake;
    OSInitMessageQueue(&sWake, &slot, 1);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    const OSTime start = OSGetTime();
    OSSetAlarm(&alarm, OSMillisecondsToTicks(10), [](OSAlarm*, OSContext*) {
        OSSendMessage(&sWake, nullptr, OS_MESSAGE_NOBLOCK);
    });
    EXPECT_TRUE(OSReceiveMessage(&sWake, nullptr, OS_MESSAGE_BLOCK));
    EXPECT_EQ(OSGetTime(), start + OSMillisecondsToTicks(10));
    PlatformClockSetDriver(nullptr);
}

// The audio frame runs as an interrupt handler holding the interrupt lock and
// wakes the sound driver's thread, which takes that lock in its pass. Woken
// at once it met the lock and gave the turn back; held until the handler
// returns, its pass is one turn. A driver that blocks inside a handler on a
// thread it woke releases it first rather than wait for it forever.
TEST(OsClockDriver, ThreadsWokenInAHandlerRunOnceItReturns) {
    VirtualClock clock;
    PlatformClockSetDriver(OSGetCurrentThread());
    struct Ctx {
        OSThreadQueue mQueue;
        OSMessage mSlots[2];
        OSMessageQueue mReplies;
        int mPasses = 0; // written by the sleeper, read by the driver between turns
    } ctx;
    OSInitThreadQueue(&ctx.mQueue);
    OSInitMessageQueue(&ctx.mReplies, ctx.mSlots, 2);
    TestThread sleeper;
    ASSERT_TRUE(sleeper.Start([](void* p) -> void* {
        auto* c = static_cast<Ctx*>(p);
        for (;;) {
            OSSleepThread(&c->mQueue);
            const bool level = OSDisableInterrupts();
            ++c->mPasses;
            OSRestoreInterrupts(level);
            OSSendMessage(&c->mReplies, nullptr, OS_MESSAGE_NOBLOCK);
        }
    }, &ctx));
    ASSERT_TRUE(PlatformThreadsSettle());
    const u64 wakeUps = PlatformThreadWakeUps();
    for (int frame = 1; frame <= 20; ++frame) {
        {
            PlatformInterruptHandlerScope handler;
            const bool level = OSDisableInterrupts();
            OSWakeupThread(&ctx.mQueue);
            OSRestoreInterrupts(level);
            ASSERT_EQ(ctx.mPasses, frame - 1); // not yet: the handler still runs
        }
        ASSERT_EQ(ctx.mPasses, frame); // its whole pass, in the handler's return
        ASSERT_TRUE(OSReceiveMessage(&ctx.mReplies, nullptr, OS_MESSAGE_NOBLOCK));
    }
    EXPECT_LE(PlatformThreadWakeUps() - wakeUps, 2u * 20u); // one each way a pass

    {
        PlatformInterruptHandlerScope handler;
        OSWakeupThread(&ctx.mQueue);
        EXPECT_TRUE(OSReceiveMessage(&ctx.mReplies, nullptr, OS_MESSAGE_BLOCK));
        EXPECT_EQ(ctx.mPasses, 21);
    }
    OSCancelThread(&sleeper.mThread);
    PlatformClockSetDriver(nullptr);
}

// A handler's wake whose turn the driver would only wait for is taken on the
// driver as it returns, the sleeper sleeping on: no wake-up either way. Where
// the sleeper's own turn would differ it is woken as before: the turn refused
// (a lock it needs is held), another thread with interrupts disabled, the
// driver blocking inside the handler (it must not wait on a thread it has not
// released), and a waker that is not the clock's driver.
TEST(OsClockDriver, AHandlersWakeIsTakenAsATurnOnTheDriverWhereItWouldOnlyWait) {
    enum Setup { kPlain, kTurnRefuses, kInterruptsHeld, kDriverBlocksInside, kNoDriver };
    struct Case {
        const char* mName;
        Setup mSetup;
        bool mOnCaller; // the turn runs on the waker, else the sleeper takes it
    };
    const Case cases[] = {
        {"on the clock's driver", kPlain, true},
        {"refused by the turn", kTurnRefuses, false},
        {"interrupts disabled by another thread", kInterruptsHeld, false},
        {"the driver blocks inside the handler", kDriverBlocksInside, false},
        {"no clock driver", kNoDriver, false},
    };
    struct Ctx {
        OSThreadQueue mQueue;
        OSMessage mSlots[4];
        OSMessageQueue mReplies;
        OSMessage mGoSlot;
        OSMessageQueue mGo;
        OSThread* mCaller = nullptr;
        bool mAccept = true;
        int mThreadPasses = 0; // by the sleeper, read between turns
        int mTurns = 0;
        int mTurnsElsewhere = 0; // taken on a thread other than the waker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        VirtualClock clock;
        if (c.mSetup != kNoDriver) PlatformClockSetDriver(OSGetCurrentThread());
        Ctx ctx;
        ctx.mCaller = OSGetCurrentThread();
        ctx.mAccept = c.mSetup != kTurnRefuses;
        OSInitThreadQueue(&ctx.mQueue);
        OSInitMessageQueue(&ctx.mReplies, ctx.mSlots, 4);
        OSInitMessageQueue(&ctx.mGo, &ctx.mGoSlot, 1);
        TestThread sleeper, holder;
        ASSERT_TRUE(sleeper.Start([](void* p) -> void* {
            auto* x = static_cast<Ctx*>(p);
            for (;;) {
                OSSleepThread(&x->mQueue);
                ++x->mThreadPasses;
                OSSendMessage(&x->mReplies, nullptr, OS_MESSAGE_NOBLOCK);
            }
        }, &ctx));
        if (c.mSetup == kInterruptsHeld) {
            ASSERT_TRUE(StartInterruptHolder(holder, &ctx.mGo));
        }
        ASSERT_TRUE(PlatformThreadsSettle());
        const u64 wakeUps = PlatformThreadWakeUps();
        constexpr int kFrames = 5;
        for (int frame = 1; frame <= kFrames; ++frame) {
            {
                PlatformInterruptHandlerScope handler;
                // As the audio frame does, the wake under the interrupt lock (the other thread has it in one case).
                const bool lock = c.mSetup != kInterruptsHeld;
                const bool level = lock && OSDisableInterrupts();
                PlatformWakeupOrTakeTurn(&ctx.mQueue, &sleeper.mThread, [](void* p) {
                    auto* x = static_cast<Ctx*>(p);
                    if (!x->mAccept) return false;
                    ++x->mTurns;
                    if (OSGetCurrentThread() != x->mCaller) ++x->mTurnsElsewhere;
                    return true;
                }, &ctx);
                if (lock) OSRestoreInterrupts(level);
                if (c.mSetup == kDriverBlocksInside) {
                    ASSERT_TRUE(OSReceiveMessage(&ctx.mReplies, nullptr, OS_MESSAGE_BLOCK));
                }
                ASSERT_EQ(ctx.mTurns, c.mOnCaller ? frame - 1 : 0) << "not while the handler runs";
            }
            ASSERT_TRUE(PlatformWaitWokenThreads());
            ASSERT_EQ(ctx.mTurns, c.mOnCaller ? frame : 0);
            ASSERT_EQ(ctx.mThreadPasses, c.mOnCaller ? 0 : frame);
            ASSERT_EQ(OSReceiveMessage(&ctx.mReplies, nullptr, OS_MESSAGE_NOBLOCK), !c.mOnCaller && c.mSetup != kDriverBlocksInside);
        }
        EXPECT_EQ(ctx.mTurnsElsewhere, 0);
        EXPECT_EQ(sleeper.mThread.mSleepingOn, &ctx.mQueue) << "asleep for the next frame";
        if (c.mOnCaller) {
            EXPECT_EQ(PlatformThreadWakeUps(), wakeUps) << "no thread woken";
        }
        if (c.mSetup == kInterruptsHeld) {
            OSSendMessage(&ctx.mGo, nullptr, OS_MESSAGE_BLOCK);
            holder.Join();
        }
        OSCancelThread(&sleeper.mThread);
        PlatformClockSetDriver(nullptr);
    }
}

// An alarm handler on the clock's driver posting to a thread blocked alone on
// an empty queue takes that thread's pass over the message as it returns;
// everywhere else the message is sent. Either way the messages arrive once
// each and in order, a message the handler sends itself after the held one too.
namespace {
struct HeldMessageCtx {
    OSMessage mSlots[8];
    OSMessageQueue mQueue;
    OSMessage mGoSlot;
    OSMessageQueue mGo;
    OSThread* mCaller = nullptr;
    const OSThread* mReceiver = nullptr;
    bool mAccept = true;
    bool mSendAfter = false;
    uintptr_t mNext = 0;
    uintptr_t mSeen[32] = {};
    int mSeenCount = 0;
    int mByReceiver = 0;
    int mTurnsElsewhere = 0;
};
HeldMessageCtx* sHeldMessageCtx = nullptr;
} // namespace

TEST(OsClockDriver, AnAlarmsMessageIsTakenAsTheReceiversTurnOnTheDriverWhereItWouldOnlyWait) {
    enum Setup { kPlain, kTurnRefuses, kInterruptsHeld, kHandlerSendsAfter, kNoDriver };
    struct Case {
        const char* mName;
        Setup mSetup;
        bool mOnCaller;
    };
    const Case cases[] = {
        {"on the clock's driver", kPlain, true},
        {"refused by the turn", kTurnRefuses, false},
        {"interrupts disabled by another thread", kInterruptsHeld, false},
        {"the handler sends to the queue after", kHandlerSendsAfter, false},
        {"no clock driver", kNoDriver, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        VirtualClock clock;
        if (c.mSetup != kNoDriver) PlatformClockSetDriver(OSGetCurrentThread());
        HeldMessageCtx ctx;
        sHeldMessageCtx = &ctx;
        ctx.mCaller = OSGetCurrentThread();
        ctx.mAccept = c.mSetup != kTurnRefuses;
        ctx.mSendAfter = c.mSetup == kHandlerSendsAfter;
        OSInitMessageQueue(&ctx.mQueue, ctx.mSlots, 8);
        OSInitMessageQueue(&ctx.mGo, &ctx.mGoSlot, 1);
        TestThread receiver, holder;
        ASSERT_TRUE(receiver.Start([](void* p) -> void* {
            auto* x = static_cast<HeldMessageCtx*>(p);
            for (;;) {
                OSMessage m;
                OSReceiveMessage(&x->mQueue, &m, OS_MESSAGE_BLOCK);
                x->mSeen[x->mSeenCount++] = reinterpret_cast<uintptr_t>(m);
                ++x->mByReceiver;
            }
        }, &ctx));
        if (c.mSetup == kInterruptsHeld) {
            ASSERT_TRUE(StartInterruptHolder(holder, &ctx.mGo));
        }
        ctx.mReceiver = &receiver.mThread;
        ASSERT_TRUE(PlatformThreadsSettle());
        const u64 wakeUps = PlatformThreadWakeUps();
        OSAlarm alarm;
        OSCreateAlarm(&alarm);
        constexpr int kFrames = 5;
        for (int frame = 1; frame <= kFrames; ++frame) {
            OSSetAlarm(&alarm, 10, [](OSAlarm*, OSContext*) {
                HeldMessageCtx* x = sHeldMessageCtx;
                PlatformSendMessageOrTakeTurn(&x->mQueue, reinterpret_cast<OSMessage>(++x->mNext), x->mReceiver,
                                              [](OSMessage m) {
                                                  HeldMessageCtx* y = sHeldMessageCtx;
                                                  if (!y->mAccept) return false;
                                                  y->mSeen[y->mSeenCount++] = reinterpret_cast<uintptr_t>(m);
                                                  if (OSGetCurrentThread() != y->mCaller) ++y->mTurnsElsewhere;
                                                  return true;
                                              });
                if (x->mSendAfter) OSSendMessage(&x->mQueue, reinterpret_cast<OSMessage>(++x->mNext), OS_MESSAGE_NOBLOCK);
            });
            PlatformClockAdvance(10);
            ASSERT_TRUE(PlatformThreadsSettle());
            ASSERT_EQ(ctx.mSeenCount, static_cast<int>(ctx.mNext)) << "frame " << frame;
            ASSERT_EQ(ctx.mByReceiver, c.mOnCaller ? 0 : ctx.mSeenCount);
        }
        for (int i = 0; i < ctx.mSeenCount; ++i) EXPECT_EQ(ctx.mSeen[i], static_cast<uintptr_t>(i + 1)) << "in order";
        EXPECT_EQ(ctx.mTurnsElsewhere, 0);
        EXPECT_EQ(receiver.mThread.mState, OS_THREAD_STATE_WAITING) << "blocked for the next frame";
        if (c.mOnCaller) {
            EXPECT_EQ(PlatformThreadWakeUps(), wakeUps) << "no thread woken";
        }
        if (c.mSetup == kInterruptsHeld) {
            OSSendMessage(&ctx.mGo, nullptr, OS_MESSAGE_BLOCK);
            holder.Join();
        }
        OSCancelThread(&receiver.mThread);
        PlatformClockSetDriver(nullptr);
    }
}

// Turns are taken one at a time, so while the clock has a driver the driver
// and every console thread keep to the driver's CPU: threads started before
// the driver took the clock as well as after. The CPUs they had come back once
// it is cleared. A host thread of its own (a GL driver's rasteriser) takes no
// turns and keeps every CPU.
TEST(OsClockDriver, ThreadsKeepToTheDriversCpuUntilItIsCleared) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    struct Ctx {
        OSMessage mSlot;
        OSMessageQueue mGo;
        cpu_set_t mSeen;
        int mSeenCpus = 0;
    };
    auto record = [](void* p) -> void* {
        auto* c = static_cast<Ctx*>(p);
        OSReceiveMessage(&c->mGo, nullptr, OS_MESSAGE_BLOCK);
        sched_getaffinity(0, sizeof(c->mSeen), &c->mSeen);
        c->mSeenCpus = CPU_COUNT(&c->mSeen);
        return nullptr;
    };
    Ctx early, late;
    OSInitMessageQueue(&early.mGo, &early.mSlot, 1);
    OSInitMessageQueue(&late.mGo, &late.mSlot, 1);
    TestThread first, second;
    std::atomic<int> hostStep{0};
    cpu_set_t hostSeen;
    std::thread host([&] {
        while (hostStep.load() == 0) std::this_thread::yield();
        sched_getaffinity(0, sizeof(hostSeen), &hostSeen);
        hostStep = 2;
    });
    {
        VirtualClock clock;
        ASSERT_TRUE(first.Start(record, &early)); // waits before the driver is set
        PlatformClockSetDriver(OSGetCurrentThread());
        cpu_set_t driver;
        ASSERT_EQ(sched_getaffinity(0, sizeof(driver), &driver), 0);
        EXPECT_EQ(CPU_COUNT(&driver), 1);
        ASSERT_TRUE(second.Start(record, &late));
        OSSendMessage(&early.mGo, nullptr, OS_MESSAGE_BLOCK);
        OSSendMessage(&late.mGo, nullptr, OS_MESSAGE_BLOCK);
        first.Join();
        second.Join();
        EXPECT_EQ(early.mSeenCpus, 1);
        EXPECT_TRUE(CPU_EQUAL(&early.mSeen, &driver));
        EXPECT_TRUE(CPU_EQUAL(&late.mSeen, &driver));
        hostStep = 1;
        while (hostStep.load() != 2) std::this_thread::yield();
        host.join();
        EXPECT_TRUE(CPU_EQUAL(&hostSeen, &before)) << "a host thread keeps its CPUs";
        PlatformClockSetDriver(nullptr);
    }
    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof(after), &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&after, &before));
}

// The turn takers leave their CPU only when the driver spent a good part of
// the last look waiting for it, and then for the allowed CPU that idled most,
// never for one that idled less than half the time.
TEST(OsClockDriver, CrowdedCpuShareMovesToTheIdlestAllowedCpu) {
    struct Case {
        const char* mWhat;
        double mWait;
        double mIdle[4];
        int mAllowed; // bit per CPU
        int mExpected;
    };
    const Case cases[] = {
        {"the driver seldom waited", 0.10, {0.0, 0.0, 0.9, 0.9}, 0xF, -1},
        {"crowded: the idlest other CPU", 0.50, {0.0, 0.6, 0.9, 0.7}, 0xF, 2},
        {"the idlest CPU is not allowed", 0.50, {0.0, 0.6, 0.9, 0.7}, 0xB, 3},
        {"no other CPU idled half the time", 0.90, {0.0, 0.4, 0.3, 0.49}, 0xF, -1},
        {"only the shared CPU itself idled", 0.90, {1.0, 0.1, 0.0, 0.0}, 0xF, -1},
        {"a CPU not idle at all is never a way out", 0.90, {0.0, 0.0, 0.0, 0.0}, 0xF, -1},
    };
    for (const Case& c : cases) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        for (int cpu = 0; cpu < 4; ++cpu)
            if (c.mAllowed & (1 << cpu)) CPU_SET(cpu, &allowed);
        EXPECT_EQ(PlatformOs::CpuShareMoveTo(0, c.mWait, c.mIdle, 4, allowed), c.mExpected) << c.mWhat;
    }
}
