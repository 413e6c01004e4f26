// The timer service on the virtual clock, the shutdown list and the
// synchronous-task table.
#include "foundation/syslib/synctask.h"
#include "foundation/syslib/thread.h"
#include "foundation/syslib/timer.h"
#include "foundation/syslib/virtual_clock_test_support.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using SyslibTest::VirtualClock;

const OSTime kOneTick100Hz = OS_TIMER_CLOCK / 100;

TEST(SyslibTimer, RunsAtItsRateOnTheVirtualClock) {
    VirtualClock clock;
    EXPECT_EQ(TIMER_init(0), 100);
    EXPECT_EQ(TIMER_init(50), 100); // already running: unchanged
    u32 t0 = TIMER_gettick();
    u32 l0 = ToviSystem::libticks;
    PlatformClockAdvance(OSSecondsToTicks(1));
    EXPECT_EQ(TIMER_gettick() - t0, 100u);
    EXPECT_EQ(ToviSystem::libticks - l0, 100u);
    PlatformClockAdvance(kOneTick100Hz - 1);
    EXPECT_EQ(TIMER_gettick() - t0, 100u);
    PlatformClockAdvance(1);
    EXPECT_EQ(TIMER_gettick() - t0, 101u);

    bool registered = false;
    for (SYSTEMexitfunction f : exitfunctions) registered |= f == TIMER_restore;
    EXPECT_TRUE(registered);

    TIMER_restore();
    u32 stopped = TIMER_gettick();
    PlatformClockAdvance(OSSecondsToTicks(1));
    EXPECT_EQ(TIMER_gettick(), stopped);
    EXPECT_EQ(ToviSystem::TimesInited, 0);

    // A restart makes a new timer thread at the new rate.
    EXPECT_EQ(TIMER_init(200), 200);
    PlatformClockAdvance(OSSecondsToTicks(1));
    EXPECT_EQ(TIMER_gettick() - stopped, 200u);
    TIMER_restore();
    TIMER_restore(); // stopped already: nothing
    PlatformClockAdvance(0);
}

// A headless run advances the clock as its driver: a 100 Hz tick costs at
// most a wake of the timer thread, whose next wait hands the turn back. A
// hand-off that woke every waiter, or a wait that polled, would keep the
// counts right and show only as a slower race.
TEST(SyslibTimer, EachTickCostsOneWakeUpEachWay) {
    VirtualClock clock;
    PlatformClockSetDriver(OSGetCurrentThread());
    TIMER_init(100);
    PlatformClockAdvance(0); // the timer thread waits for its first tick
    const u32 t0 = TIMER_gettick();
    const u64 before = PlatformThreadWakeUps();
    PlatformClockAdvance(OSSecondsToTicks(1));
    const u64 wakeUps = PlatformThreadWakeUps() - before;
    EXPECT_EQ(TIMER_gettick() - t0, 100u);
    EXPECT_LE(wakeUps, 2u * 100u);
    TIMER_restore();
    PlatformClockAdvance(0);
    PlatformClockSetDriver(nullptr);
}

std::atomic<int> sSubscriberCalls{0};
std::atomic<int> sSubscriberOnDriver{0};
OSThread* sDriver = nullptr;
void CountingSubscriber() {
    ++sSubscriberCalls;
    if (OSGetCurrentThread() == sDriver) ++sSubscriberOnDriver;
}

// On the clock's driver the tick is counted as the alarm returns, the timer
// thread left asleep; a subscriber still runs on the timer thread, where it
// may block without stopping the clock.
TEST(SyslibTimer, TheDriverCountsTheTickItselfUnlessATickSubscriberRuns) {
    const bool withSubscriber[] = {false, true};
    for (bool subscribed : withSubscriber) {
        SCOPED_TRACE(subscribed ? "with a subscriber" : "no subscriber");
        VirtualClock clock;
        sDriver = OSGetCurrentThread();
        PlatformClockSetDriver(sDriver);
        sSubscriberCalls = 0;
        sSubscriberOnDriver = 0;
        ToviSystem::tmrsub[0] = subscribed ? CountingSubscriber : nullptr;
        TIMER_init(100);
        PlatformClockAdvance(0);
        const u32 t0 = TIMER_gettick();
        const u64 before = PlatformThreadWakeUps();
        PlatformClockAdvance(OSSecondsToTicks(1));
        EXPECT_EQ(TIMER_gettick() - t0, 100u);
        EXPECT_EQ(sSubscriberCalls.load(), subscribed ? 100 : 0);
        EXPECT_EQ(sSubscriberOnDriver.load(), 0);
        if (subscribed) EXPECT_GE(PlatformThreadWakeUps() - before, 100u);
        else EXPECT_EQ(PlatformThreadWakeUps() - before, 0u);
        TIMER_restore();
        PlatformClockAdvance(0);
        ToviSystem::tmrsub[0] = nullptr;
        PlatformClockSetDriver(nullptr);
    }
}

SIGNAL sGate;
std::atomic<int> sBlockOnce{0};
void BlockingSubscriber() {
    if (sBlockOnce.exchange(0)) SIGNAL_wait(&sGate);
}

// The timer thread is held inside a tick subscriber while 40 more ticks are
// posted: the queue keeps 32 of them and drops the rest.
TEST(SyslibTimer, AFullQueueDropsTicks) {
    VirtualClock clock;
    SIGNAL_create(&sGate);
    sBlockOnce = 1;
    ToviSystem::tmrsub[0] = BlockingSubscriber;
    ttInit();
    const u32 t0 = TIMER_gettick();
    const u32 v0 = ToviSystem::vblticks;
    ttMsg(TIMERMSG_TICK);
    PlatformClockAdvance(0); // the timer thread now waits in the subscriber
    for (int i = 0; i < 40; ++i) ttMsg(TIMERMSG_TICK);
    SIGNAL_set(&sGate);
    PlatformClockAdvance(0);
    EXPECT_EQ(TIMER_gettick() - t0, 1u + 32u);
    ttMsg(TIMERMSG_VBL);
    PlatformClockAdvance(0);
    EXPECT_EQ(ToviSystem::vblticks - v0, 1u);
    ttKill();
    PlatformClockAdvance(0);
    ToviSystem::tmrsub[0] = nullptr;
}

template <size_t I>
void ExitFn() {}
template <size_t... I>
std::vector<SYSTEMexitfunction> ExitFns(std::index_sequence<I...>) {
    return {ExitFn<I>...};
}

TEST(SyslibTimer, ShutdownListKeepsOneOfEachAndIgnoresAFullList) {
    SYSTEMexitfunction saved[kSystemExitCount];
    std::memcpy(saved, exitfunctions, sizeof(saved));
    std::memset(exitfunctions, 0, sizeof(exitfunctions));
    std::vector<SYSTEMexitfunction> fns = ExitFns(std::make_index_sequence<kSystemExitCount + 1>());
    SYSTEM_addexit(fns[0]);
    SYSTEM_addexit(fns[0]);
    EXPECT_EQ(exitfunctions[1], nullptr);
    for (int i = 1; i <= kSystemExitCount; ++i) SYSTEM_addexit(fns[i]);
    for (int i = 0; i < kSystemExitCount; ++i) EXPECT_EQ(exitfunctions[i], fns[i]) << i;
    std::memcpy(exitfunctions, saved, sizeof(saved));
}

struct Record {
    int mCalls = 0;
    int mLastLate = -1;
    std::vector<int>* mOrder = nullptr;
    int mId = 0;
};

template <int I>
void Task(void* user, int late) {
    auto* r = static_cast<Record*>(user);
    ++r->mCalls;
    r->mLastLate = late;
    if (r->mOrder) r->mOrder->push_back(r->mId);
}

// The table empty, the tick counter set by the test (no timer thread runs).
class SyslibSyncTask : public ::testing::Test {
protected:
    void SetUp() override {
        TIMER_restore();
        PlatformClockUseVirtual(true, 0);
        PlatformClockAdvance(0); // a stopped timer thread has ended
        PlatformClockUseVirtual(false);
        THREAD_init();
        std::memset(systemtasksubs, 0, sizeof(systemtasksubs));
        ToviSystem::libticks = 1000;
    }
    void TearDown() override { std::memset(systemtasksubs, 0, sizeof(systemtasksubs)); }
    static void Tick(u32 n) { ToviSystem::libticks += n; }
};

TEST_F(SyslibSyncTask, PeriodsRunAsNormalised) {
    struct Step {
        u32 mTicks;
        int mRuns;
        int mCalls;    // after the step
        int mLastLate;
    };
    struct Case {
        const char* mName;
        int mPeriod;
        int mDelay;
        std::vector<Step> mSteps;
    } cases[] = {
        {"-1: every run once due", -1, 0, {{0, 3, 3, 0}, {2, 1, 4, 2}}},
        {"0: once per tick", 0, 0, {{0, 3, 1, 0}, {1, 2, 2, 0}, {0, 2, 2, 0}, {3, 1, 3, 2}}},
        {"3 with delay 2", 3, 2, {{0, 1, 0, -1}, {2, 1, 1, 0}, {2, 1, 1, 0}, {1, 1, 2, 0}, {5, 1, 3, 2}}},
    };
    for (const Case& c : cases) {
        std::memset(systemtasksubs, 0, sizeof(systemtasksubs));
        Record r;
        SYNCTASK_add(Task<0>, c.mPeriod, c.mDelay, &r);
        int stepIndex = 0;
        for (const Step& s : c.mSteps) {
            Tick(s.mTicks);
            for (int i = 0; i < s.mRuns; ++i) SYNCTASK_run();
            EXPECT_EQ(r.mCalls, s.mCalls) << c.mName << " step " << stepIndex;
            EXPECT_EQ(r.mLastLate, s.mLastLate) << c.mName << " step " << stepIndex;
            ++stepIndex;
        }
    }
}

TEST_F(SyslibSyncTask, ReArmKeepsTheSlotAndReplacesTheRest) {
    Record a, b;
    SYNCTASK_add(Task<0>, 5, 0, &a);
    SYNCTASK_add(Task<1>, 5, 0, &b);
    Tick(7);
    SYNCTASK_add(Task<0>, 0, 4, &b);
    EXPECT_EQ(systemtasksubs[0].mFunction, Task<0>);
    EXPECT_EQ(systemtasksubs[0].mUser, &b);
    EXPECT_EQ(systemtasksubs[0].mPeriod, 1);
    EXPECT_EQ(systemtasksubs[0].mDue, 1011);
    EXPECT_EQ(systemtasksubs[2].mFunction, nullptr);
    SYNCTASK_del(Task<5>); // not registered: ignored
    SYNCTASK_del(Task<1>);
    EXPECT_EQ(systemtasksubs[1].mFunction, nullptr);
    EXPECT_EQ(systemtasksubs[1].mUser, &b); // the other words stay
}

template <int... I>
void AddAll(std::integer_sequence<int, I...>, Record* records) {
    (SYNCTASK_add(Task<I>, -1, 0, &records[I]), ...);
}

TEST_F(SyslibSyncTask, SeventeenthFunctionIsRefused) {
    Record records[kSyncTaskCount + 1];
    AddAll(std::make_integer_sequence<int, kSyncTaskCount + 1>(), records);
    for (int i = 0; i < kSyncTaskCount; ++i) EXPECT_EQ(systemtasksubs[i].mUser, &records[i]);
    SYNCTASK_run();
    for (int i = 0; i < kSyncTaskCount; ++i) EXPECT_EQ(records[i].mCalls, 1) << i;
    EXPECT_EQ(records[kSyncTaskCount].mCalls, 0);
}

TEST_F(SyslibSyncTask, RunsOnlyOnTheMainThread) {
    Record r;
    SYNCTASK_add(Task<0>, -1, 0, &r);
    THREAD worker;
    static unsigned char stack[4096];
    ASSERT_EQ(THREAD_create(&worker, [](void*) -> int {
        SYNCTASK_run();
        return 0;
    }, nullptr, stack, sizeof(stack), 0), 1);
    while (!THREAD_testexit(&worker)) OSYieldThread();
    EXPECT_EQ(r.mCalls, 0);
    SYNCTASK_run();
    EXPECT_EQ(r.mCalls, 1);
}

void ReentrantTask(void* user, int) {
    ++static_cast<Record*>(user)->mCalls;
    SYNCTASK_run(); // as a blocking file wait would
}

TEST_F(SyslibSyncTask, ATaskThatReentersIsNotRunAgain) {
    Record self, other;
    SYNCTASK_add(ReentrantTask, -1, 0, &self);
    SYNCTASK_add(Task<1>, 1, 0, &other);
    SYNCTASK_run();
    EXPECT_EQ(self.mCalls, 1);
    EXPECT_EQ(other.mCalls, 1); // ran inside the re-entered run; not due again in the outer one
    EXPECT_EQ(systemtasksubs[0].mBusy, 0);
}

TEST_F(SyslibSyncTask, ReaddedTaskTakesTheFirstFreeSlot) {
    std::vector<int> order;
    Record r1{0, -1, &order, 1}, r2{0, -1, &order, 2}, r3{0, -1, &order, 3};
    SYNCTASK_add(Task<1>, -1, 0, &r1);
    SYNCTASK_add(Task<2>, -1, 0, &r2);
    SYNCTASK_add(Task<3>, -1, 0, &r3);
    SYNCTASK_del(Task<1>);
    SYNCTASK_del(Task<3>);
    SYNCTASK_add(Task<3>, -1, 0, &r3);
    SYNCTASK_run();
    EXPECT_EQ(order, (std::vector<int>{3, 2})); // slot order, not registration order
}

// With the real timer: a period of 10 ticks runs once every 100 ms of virtual time.
TEST_F(SyslibSyncTask, TimerTicksClockTheTasks) {
    PlatformClockUseVirtual(true, 0);
    TIMER_init(100);
    Record r;
    SYNCTASK_add(Task<0>, 10, 0, &r);
    for (int ms = 0; ms < 1000; ms += 10) {
        SYNCTASK_run();
        PlatformClockAdvance(OSMillisecondsToTicks(10));
    }
    EXPECT_EQ(r.mCalls, 10);
    TIMER_restore();
    PlatformClockAdvance(0);
    PlatformClockUseVirtual(false);
}

} // namespace
