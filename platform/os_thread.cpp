// Host threads, message queues and recursive mutexes behind the console calls.
// Each console thread is a detached host thread that waits at a start gate
// until resumed; waits go through one host lock and condition variable, which
// also lets the virtual clock see when every started thread is waiting.
#include "platform/os_interrupt.h"
#include "platform/os_internal.h"
#include "platform/os_report.h"
#include "platform/os_time.h"

#include <pthread.h>
#include <sched.h>
#include <chrono>
#include <climits>
#include <cstring>

namespace PlatformOs {

namespace {
struct Shared {
    std::mutex mLock;
    std::condition_variable mWake;
    std::condition_variable mSettled; // a started thread began to wait or ended
    OSThread* mLive = nullptr;        // started threads that have not ended
    OSThread* mSleeping = nullptr;    // threads asleep on any thread queue
    // Created threads woken by OSWakeupThread since PlatformWaitWokenThreads last ran.
    static constexpr int kMaxWoken = 32;
    OSThread* mWoken[kMaxWoken] = {};
    int mWokenCount = 0;
    // The interrupt lock: the thread that has interrupts disabled, or null.
    OSThread* mInterruptOwner = nullptr;
};
// Never destroyed: detached host threads may still wait on it while the process exits.
Shared& State() {
    static Shared* sShared = new Shared;
    return *sShared;
}
} // namespace

std::mutex& Lock() { return State().mLock; }
std::condition_variable& Wake() { return State().mWake; }

} // namespace PlatformOs

namespace {

using PlatformOs::State;
using PlatformOs::Shared;
typedef std::unique_lock<std::mutex> Guard;

thread_local OSThread* tCurrent = nullptr; // set for threads made by OSCreateThread
thread_local OSThread tAdopted;            // the record of any other host thread

constexpr s32 kAdoptedPriority = 16;

OSThread* Current() {
    if (tCurrent) return tCurrent;
    if (tAdopted.mState == OS_THREAD_STATE_NONE) {
        tAdopted.mState = OS_THREAD_STATE_RUNNING;
        tAdopted.mPriority = kAdoptedPriority;
        tAdopted.mHost = static_cast<u64>(pthread_self());
    }
    return &tAdopted;
}

void AddLive(OSThread* t) {
    t->mLivePrev = nullptr;
    t->mLiveNext = State().mLive;
    if (t->mLiveNext) t->mLiveNext->mLivePrev = t;
    State().mLive = t;
}

void RemoveLive(OSThread* t) {
    if (t->mLivePrev) t->mLivePrev->mLiveNext = t->mLiveNext;
    else if (State().mLive == t) State().mLive = t->mLiveNext;
    if (t->mLiveNext) t->mLiveNext->mLivePrev = t->mLivePrev;
    t->mLiveNext = t->mLivePrev = nullptr;
}

// True when no started thread other than `self` can make progress: each is
// waiting for something that has not happened yet.
bool AllWaiting(const OSThread* self) {
    for (const OSThread* t = State().mLive; t; t = t->mLiveNext) {
        if (t == self) continue;
        if (t->mState != OS_THREAD_STATE_WAITING) return false;
        if (t->mCancelRequested || t->mWaitReady(t->mWait)) return false;
    }
    return true;
}

[[noreturn]] void ExitCancelled(Guard& lock) {
    lock.unlock();
    pthread_exit(nullptr); // unwinds the thread's frames; the trampoline's guard marks it ended
}

void CheckCancel(Guard& lock, OSThread* self) {
    if (self->mCreated && self->mCancelRequested) ExitCancelled(lock);
}

// Blocks the caller until ready() holds, leaving it as a cancellation point.
// The condition is published so that the virtual clock can tell a thread that
// has been woken, but not yet scheduled, from one that still waits.
template <class Ready>
void WaitUntil(Guard& lock, OSThread* self, const Ready& ready) {
    CheckCancel(lock, self);
    if (ready()) return;
    // The clock's driver cannot wait for the clock: it lets the other threads
    // run, then moves the clock to the next alarm, until what it waits for holds.
    while (PlatformClockIsDriver(self) && !PlatformOs::AlarmFiringOn(self)) {
        lock.unlock();
        PlatformThreadsSettle();
        OSTime due = PlatformOs::AlarmNextDue();
        lock.lock();
        if (ready()) return;
        if (due == INT64_MAX) break; // nothing can wake it: wait as any thread would
        lock.unlock();
        OSTime now = OSGetTime();
        PlatformClockAdvance(due > now ? due - now : 0);
        lock.lock();
        if (ready()) return;
    }
    self->mWaitReady = [](const void* r) { return (*static_cast<const Ready*>(r))(); };
    self->mWait = &ready;
    self->mState = OS_THREAD_STATE_WAITING;
    if (self->mCreated) State().mSettled.notify_all();
    while (!ready() && !(self->mCreated && self->mCancelRequested)) State().mWake.wait(lock);
    self->mState = OS_THREAD_STATE_RUNNING;
    self->mWaitReady = nullptr;
    self->mWait = nullptr;
    CheckCancel(lock, self);
}

void UnlinkSleeper(OSThread* t) {
    if (t->mSleepPrev) t->mSleepPrev->mSleepNext = t->mSleepNext;
    else if (State().mSleeping == t) State().mSleeping = t->mSleepNext;
    if (t->mSleepNext) t->mSleepNext->mSleepPrev = t->mSleepPrev;
    t->mSleepNext = t->mSleepPrev = nullptr;
    if (t->mSleepingOn) --const_cast<OSThreadQueue*>(t->mSleepingOn)->mSleepers;
    t->mSleepingOn = nullptr;
}

// Marks the thread ended on every way out of its entry, cancellation included.
struct EndGuard {
    OSThread* mThread;
    ~EndGuard() {
        Guard lock(State().mLock);
        if (mThread->mSleepingOn) UnlinkSleeper(mThread); // cancelled while asleep
        if (State().mInterruptOwner == mThread) State().mInterruptOwner = nullptr;
        if (mThread->mState != OS_THREAD_STATE_SUSPENDED) RemoveLive(mThread);
        mThread->mState = OS_THREAD_STATE_TERMINATED;
        State().mWake.notify_all();
        State().mSettled.notify_all();
        // The record belongs to the caller again from here on: touch it no more.
    }
};

void* Trampoline(void* p) {
    OSThread* t = static_cast<OSThread*>(p);
    tCurrent = t;
    EndGuard end{t};
    {
        Guard lock(State().mLock);
        while (t->mState == OS_THREAD_STATE_SUSPENDED && !t->mCancelRequested) State().mWake.wait(lock);
        if (t->mCancelRequested) return nullptr; // cancelled before it was resumed
    }
    void* result = t->mEntry(t->mParam);
    t->mResult = result;
    return nullptr;
}

bool ValidPriority(s32 p) { return p >= OS_PRIORITY_MIN && p <= OS_PRIORITY_MAX; }

// The clock's driver has woken a thread: let it run to its next wait before
// the driver goes on. Not from inside an alarm handler: the woken thread may
// need the alarm the handler belongs to, and the clock settles after it anyway.
void TakeTurns(OSThread* self) {
    if (!PlatformClockIsDriver(self)) return;
    {
        Guard lock(State().mLock);
        if (PlatformOs::AlarmFiringOn(self)) return;
    }
    PlatformThreadsSettle();
}

} // namespace

bool OSCreateThread(OSThread* thread, OSThreadEntry func, void* param, void* stack, u32 stackSize,
                    s32 priority, u16 attr) {
    if (!thread || !func || !ValidPriority(priority)) return false;
    std::memset(thread, 0, sizeof(*thread));
    thread->mEntry = func;
    thread->mParam = param;
    thread->mStackTop = stack;
    thread->mStackSize = stackSize;
    thread->mPriority = priority;
    thread->mAttr = attr;
    thread->mState = OS_THREAD_STATE_SUSPENDED;
    thread->mCreated = 1;

    pthread_attr_t hostAttr;
    if (pthread_attr_init(&hostAttr) != 0) return false;
    pthread_attr_setdetachstate(&hostAttr, PTHREAD_CREATE_DETACHED);
    pthread_t host;
    int rc = pthread_create(&host, &hostAttr, Trampoline, thread);
    pthread_attr_destroy(&hostAttr);
    if (rc != 0) {
        thread->mState = OS_THREAD_STATE_NONE;
        return false;
    }
    thread->mHost = static_cast<u64>(host);
    return true;
}

s32 OSResumeThread(OSThread* thread) {
    Guard lock(State().mLock);
    if (thread->mState != OS_THREAD_STATE_SUSPENDED) return 0;
    thread->mState = OS_THREAD_STATE_RUNNING;
    AddLive(thread);
    State().mWake.notify_all();
    lock.unlock();
    TakeTurns(Current());
    return 1;
}

void OSCancelThread(OSThread* thread) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    if (thread->mState == OS_THREAD_STATE_NONE || thread->mState == OS_THREAD_STATE_TERMINATED) return;
    if (!thread->mCreated) {
        lock.unlock();
        OSReport("OSCancelThread: thread %p was not made by OSCreateThread; left running\n", static_cast<void*>(thread));
        return;
    }
    thread->mCancelRequested = 1;
    if (thread == self) ExitCancelled(lock);
    State().mWake.notify_all();
    // The caller may reuse the record once this returns, so wait for the host thread to leave it.
    WaitUntil(lock, self, [thread] { return thread->mState == OS_THREAD_STATE_TERMINATED; });
}

bool OSIsThreadTerminated(OSThread* thread) {
    Guard lock(State().mLock);
    return thread->mState == OS_THREAD_STATE_NONE || thread->mState == OS_THREAD_STATE_TERMINATED;
}

void OSYieldThread() {
    {
        Guard lock(State().mLock);
        CheckCancel(lock, Current());
    }
    sched_yield();
}

bool OSSetThreadPriority(OSThread* thread, s32 priority) {
    if (!ValidPriority(priority)) return false;
    Guard lock(State().mLock);
    thread->mPriority = priority;
    return true;
}

s32 OSGetThreadPriority(OSThread* thread) {
    Guard lock(State().mLock);
    return thread->mPriority;
}

OSThread* OSGetCurrentThread() { return Current(); }

void OSInitMessageQueue(OSMessageQueue* mq, OSMessage* msgArray, s32 msgCount) {
    Guard lock(State().mLock);
    mq->mMsgArray = msgArray;
    mq->mMsgCount = msgCount > 0 ? msgCount : 0;
    mq->mFirstIndex = 0;
    mq->mUsedCount = 0;
    mq->mWaiters = 0;
}

bool OSSendMessage(OSMessageQueue* mq, OSMessage msg, s32 flags) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    auto hasRoom = [mq] { return mq->mUsedCount < mq->mMsgCount; };
    if (!hasRoom()) {
        if (flags != OS_MESSAGE_BLOCK || mq->mMsgCount == 0) return false;
        ++mq->mWaiters;
        WaitUntil(lock, self, hasRoom);
        --mq->mWaiters;
    }
    mq->mMsgArray[(mq->mFirstIndex + mq->mUsedCount) % mq->mMsgCount] = msg;
    ++mq->mUsedCount;
    State().mWake.notify_all();
    lock.unlock();
    TakeTurns(self);
    return true;
}

bool OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, s32 flags) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    auto hasMessage = [mq] { return mq->mUsedCount > 0; };
    if (!hasMessage()) {
        if (flags != OS_MESSAGE_BLOCK) return false;
        ++mq->mWaiters;
        WaitUntil(lock, self, hasMessage);
        --mq->mWaiters;
    }
    if (msg) *msg = mq->mMsgArray[mq->mFirstIndex];
    mq->mFirstIndex = (mq->mFirstIndex + 1) % mq->mMsgCount;
    --mq->mUsedCount;
    State().mWake.notify_all();
    lock.unlock();
    TakeTurns(self);
    return true;
}

void OSInitMutex(OSMutex* mutex) {
    Guard lock(State().mLock);
    mutex->mThread = nullptr;
    mutex->mCount = 0;
    mutex->mWaiters = 0;
}

void OSLockMutex(OSMutex* mutex) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    auto available = [mutex, self] { return mutex->mThread == nullptr || mutex->mThread == self; };
    if (!available()) {
        ++mutex->mWaiters;
        WaitUntil(lock, self, available);
        --mutex->mWaiters;
    }
    mutex->mThread = self;
    ++mutex->mCount;
}

bool OSTryLockMutex(OSMutex* mutex) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    if (mutex->mThread != nullptr && mutex->mThread != self) return false;
    mutex->mThread = self;
    ++mutex->mCount;
    return true;
}

bool OSUnlockMutex(OSMutex* mutex) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    if (mutex->mCount <= 0 || mutex->mThread == nullptr) {
        lock.unlock();
        OSReport("OSUnlockMutex: mutex %p is not locked; unlock refused\n", static_cast<void*>(mutex));
        return false;
    }
    if (mutex->mThread != self) {
        lock.unlock();
        OSReport("OSUnlockMutex: mutex %p is held by another thread; unlock refused\n", static_cast<void*>(mutex));
        return false;
    }
    if (--mutex->mCount == 0) {
        mutex->mThread = nullptr;
        if (mutex->mWaiters) {
            State().mWake.notify_all();
            lock.unlock();
            TakeTurns(self);
        }
    }
    return true;
}

void OSInitThreadQueue(OSThreadQueue* queue) {
    Guard lock(State().mLock);
    queue->mSleepers = 0;
    queue->mWakes = 0;
}

void OSSleepThread(OSThreadQueue* queue) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    CheckCancel(lock, self);
    self->mSleepingOn = queue;
    self->mSleepPrev = nullptr;
    self->mSleepNext = State().mSleeping;
    if (self->mSleepNext) self->mSleepNext->mSleepPrev = self;
    State().mSleeping = self;
    ++queue->mSleepers;
    WaitUntil(lock, self, [self] { return self->mSleepingOn == nullptr; });
}

void OSWakeupThread(OSThreadQueue* queue) {
    Guard lock(State().mLock);
    if (queue->mSleepers == 0) return;
    ++queue->mWakes;
    for (OSThread* t = State().mSleeping; t;) {
        OSThread* next = t->mSleepNext;
        if (t->mSleepingOn == queue) {
            UnlinkSleeper(t);
            Shared& s = State();
            if (t->mCreated && s.mWokenCount < Shared::kMaxWoken) s.mWoken[s.mWokenCount++] = t;
        }
        t = next;
    }
    State().mWake.notify_all();
    lock.unlock();
    TakeTurns(Current());
}

bool PlatformWaitWokenThreads() {
    Guard lock(State().mLock);
    Shared& s = State();
    auto settled = [&s] {
        for (int i = 0; i < s.mWokenCount; ++i) {
            const OSThread* t = s.mWoken[i];
            if (t->mState == OS_THREAD_STATE_TERMINATED || t->mState == OS_THREAD_STATE_SUSPENDED) continue;
            if (t->mState != OS_THREAD_STATE_WAITING || t->mCancelRequested || t->mWaitReady(t->mWait)) return false;
        }
        return true;
    };
    bool ok = s.mSettled.wait_for(lock, std::chrono::seconds(5), settled);
    s.mWokenCount = 0;
    if (!ok) {
        lock.unlock();
        OSReport("platform: woken threads still running after 5 s; going on\n");
    }
    return ok;
}

bool OSDisableInterrupts() {
    OSThread* self = Current();
    Guard lock(State().mLock);
    if (State().mInterruptOwner == self) return false;
    WaitUntil(lock, self, [] { return State().mInterruptOwner == nullptr; });
    State().mInterruptOwner = self;
    return true;
}

bool OSEnableInterrupts() {
    OSThread* self = Current();
    Guard lock(State().mLock);
    if (State().mInterruptOwner != self) return true;
    State().mInterruptOwner = nullptr;
    State().mWake.notify_all();
    lock.unlock();
    TakeTurns(self);
    return false;
}

bool OSRestoreInterrupts(bool level) {
    return level ? OSEnableInterrupts() : OSDisableInterrupts();
}

bool PlatformInterruptsDisabled() {
    OSThread* self = Current();
    Guard lock(State().mLock);
    return State().mInterruptOwner == self;
}

bool PlatformThreadsSettle() {
    OSThread* self = Current();
    Guard lock(State().mLock);
    bool settled = State().mSettled.wait_for(lock, std::chrono::seconds(5), [self] { return AllWaiting(self); });
    if (!settled) {
        lock.unlock();
        OSReport("platform: threads still running after 5 s; the virtual clock moves on\n");
    }
    return settled;
}
