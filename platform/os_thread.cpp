// Host threads, message queues and recursive mutexes behind the console calls.
// Each console thread is a detached host thread that waits at a start gate
// until resumed. Every wait is under one host lock, which also lets the
// virtual clock see when every started thread is waiting. A blocked host
// thread waits on a condition variable of its own with what it waits for
// published beside it, and a change wakes only the waiters it readies: under
// the virtual clock threads take turns several times a frame, and waking
// every waiter for every change cost hundreds of futex calls a frame.
#include "platform/os_interrupt.h"
#include "platform/os_internal.h"
#include "platform/os_report.h"
#include "platform/os_time.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>

namespace PlatformOs {

// One per host thread that has blocked, kept for it while it lives and then
// handed to the next. Never freed: a waker posts to it after dropping the
// lock, when the waiter may already have left, and that post must land on
// live memory (a stray post is a spurious wake, which every wait re-checks).
// The waiter sleeps on a futex word of its own without holding the lock, so
// a turn costs one wake-up each way and the lock stays uncontended.
struct HostWaiter {
    std::atomic<u32> mWord{0}; // bumped by every post; what the waiter sleeps on
    bool (*mReady)(const void*) = nullptr; // what the blocked thread waits for; null while not blocked
    const void* mCtx = nullptr;
    bool mPosted = false; // a wake is on its way: do not post again
    HostWaiter* mNext = nullptr; // blocked list, or the free list
    HostWaiter* mPrev = nullptr;
    HostWaiter* mMade = nullptr; // every waiter ever made, newest first: they live as long as the program
};

namespace {
struct Shared {
    std::mutex mLock;
    HostWaiter* mBlocked = nullptr;   // host threads blocked in Block()
    HostWaiter* mFreeWaiters = nullptr;
    // Also keeps a live thread's waiter, held otherwise only in its thread-local
    // slot, reachable (a leak check that reads no thread-local storage).
    HostWaiter* mMadeWaiters = nullptr;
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

namespace {
// Hands the thread's waiter back when the host thread ends.
struct WaiterSlot {
    HostWaiter* mWaiter = nullptr;
    ~WaiterSlot() {
        if (!mWaiter) return;
        std::lock_guard<std::mutex> lock(State().mLock);
        mWaiter->mNext = State().mFreeWaiters;
        State().mFreeWaiters = mWaiter;
    }
};
thread_local WaiterSlot tWaiter;

HostWaiter* OwnWaiter() { // Lock() held
    if (tWaiter.mWaiter) return tWaiter.mWaiter;
    Shared& s = State();
    HostWaiter* w = s.mFreeWaiters;
    if (w) s.mFreeWaiters = w->mNext;
    else {
        w = new HostWaiter;
        w->mMade = s.mMadeWaiters;
        s.mMadeWaiters = w;
    }
    w->mNext = w->mPrev = nullptr;
    tWaiter.mWaiter = w;
    return w;
}

std::atomic<u64> sWakeUps{0};

// Inside an interrupt handler on the clock's driver, the waiters a change
// readies are found and posted only as the handler ends (or the driver
// blocks, which must not wait on a thread not yet released).
thread_local int tHandlerDepth = 0;
thread_local bool tWakesHeld = false;

// Turns handed to the handler's end in place of a wake (PlatformWakeupOrTakeTurn).
struct HeldTurn {
    OSThreadQueue* mQueue;
    const OSThread* mSleeper;
    bool (*mTurn)(void*);
    void* mContext;
};
constexpr int kMaxHeldTurns = 4;
thread_local HeldTurn tHeldTurns[kMaxHeldTurns];
thread_local int tHeldTurnCount = 0;

// Messages an alarm handler handed to their receiver's turn (PlatformSendMessageOrTakeTurn).
struct HeldMessage {
    OSMessageQueue* mQueue;
    OSMessage mMsg;
    const OSThread* mReceiver;
    bool (*mTurn)(OSMessage);
};
thread_local HeldMessage tHeldMessages[kMaxHeldTurns];
thread_local int tHeldMessageCount = 0;

bool Enqueue(OSMessageQueue* mq, OSMessage msg) { // Lock() held
    if (mq->mUsedCount >= mq->mMsgCount) return false;
    mq->mMsgArray[(mq->mFirstIndex + mq->mUsedCount) % mq->mMsgCount] = msg;
    ++mq->mUsedCount;
    return true;
}

// Sends the held messages for `mq` (every queue when null) ahead of whatever
// follows them, in the order they were held. Lock() held; true when any was queued.
bool SendHeldMessages(const OSMessageQueue* mq) {
    bool sent = false;
    int kept = 0;
    for (int i = 0; i < tHeldMessageCount; ++i) {
        HeldMessage& h = tHeldMessages[i];
        if (mq && h.mQueue != mq) tHeldMessages[kept++] = h;
        else sent = Enqueue(h.mQueue, h.mMsg) || sent;
    }
    tHeldMessageCount = kept;
    return sent;
}

void PostWaiter(HostWaiter* w) {
    sWakeUps.fetch_add(1, std::memory_order_relaxed);
    w->mWord.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<u32*>(&w->mWord), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Sleeps until the word moves from `seen` (or at once when it has), a signal
// or the deadline. Without the lock.
void SleepWaiter(HostWaiter* w, u32 seen, const std::chrono::steady_clock::time_point* deadline) {
    timespec rel;
    timespec* timeout = nullptr;
    if (deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return;
        rel.tv_sec = static_cast<time_t>(left / 1000000000);
        rel.tv_nsec = static_cast<long>(left % 1000000000);
        timeout = &rel;
    }
    syscall(SYS_futex, reinterpret_cast<u32*>(&w->mWord), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
}
} // namespace

void Wakes::Post() {
    for (int i = 0; i < mCount; ++i) PostWaiter(mWaiters[i]);
    mCount = 0;
}

void FindReady(Wakes& wakes) {
    for (HostWaiter* w = State().mBlocked; w; w = w->mNext) {
        if (w->mPosted || !w->mReady(w->mCtx)) continue;
        w->mPosted = true;
        if (wakes.mCount < Wakes::kMax) wakes.mWaiters[wakes.mCount++] = w;
        else PostWaiter(w); // more than a turn ever readies: post under the lock
    }
}

bool WakeQueue(OSThreadQueue* queue); // Lock() held; false when nobody slept on it

void WakeReady(std::unique_lock<std::mutex>& lock) {
    Wakes wakes;
    FindReady(wakes);
    if (wakes.mCount == 0) return;
    lock.unlock();
    wakes.Post();
    lock.lock();
}

bool Block(std::unique_lock<std::mutex>& lock, bool (*ready)(const void*), const void* ctx,
           const std::chrono::steady_clock::time_point* deadline) {
    // A driver blocking inside a handler must not wait on a thread it has not
    // released yet: the turns it held become the wakes they stand for.
    for (int i = 0; i < tHeldTurnCount; ++i) tWakesHeld = WakeQueue(tHeldTurns[i].mQueue) || tWakesHeld;
    tHeldTurnCount = 0;
    tWakesHeld = SendHeldMessages(nullptr) || tWakesHeld;
    if (tWakesHeld) {
        tWakesHeld = false;
        WakeReady(lock);
    }
    if (ready(ctx)) return true;
    Shared& s = State();
    HostWaiter* w = OwnWaiter();
    w->mReady = ready;
    w->mCtx = ctx;
    w->mPosted = false;
    w->mPrev = nullptr;
    w->mNext = s.mBlocked;
    if (w->mNext) w->mNext->mPrev = w;
    s.mBlocked = w;
    bool ok = true;
    while (!ready(ctx)) {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            ok = false;
            break;
        }
        w->mPosted = false;
        const u32 seen = w->mWord.load(std::memory_order_acquire);
        lock.unlock();
        // A post that came while the lock was dropped needs no sleep.
        if (w->mWord.load(std::memory_order_acquire) == seen) SleepWaiter(w, seen, deadline);
        lock.lock();
    }
    if (w->mPrev) w->mPrev->mNext = w->mNext;
    else s.mBlocked = w->mNext;
    if (w->mNext) w->mNext->mPrev = w->mPrev;
    w->mNext = w->mPrev = nullptr;
    w->mReady = nullptr;
    w->mCtx = nullptr;
    return ok;
}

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

bool HoldingWakes();

// Wakes the waiters a change readied once the lock is dropped.
void WakeReadyAndUnlock(Guard& lock) {
    if (HoldingWakes()) {
        PlatformOs::tWakesHeld = true;
        lock.unlock();
        return;
    }
    PlatformOs::Wakes wakes;
    PlatformOs::FindReady(wakes);
    lock.unlock();
    wakes.Post();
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
    if (self->mCreated) PlatformOs::WakeReady(lock); // the clock's driver may wait for this
    const bool created = self->mCreated;
    PlatformOs::BlockUntil(lock, [&] { return ready() || (created && self->mCancelRequested); });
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
        // The record belongs to the caller again from here on: touch it no more.
        WakeReadyAndUnlock(lock);
    }
};

void* Trampoline(void* p) {
    OSThread* t = static_cast<OSThread*>(p);
    tCurrent = t;
    EndGuard end{t};
    {
        Guard lock(State().mLock);
        PlatformOs::BlockUntil(lock, [t] { return t->mState != OS_THREAD_STATE_SUSPENDED || t->mCancelRequested; });
        if (t->mCancelRequested) return nullptr; // cancelled before it was resumed
    }
    PlatformOs::JoinCpuShare();
    void* result = t->mEntry(t->mParam);
    t->mResult = result;
    return nullptr;
}

bool HoldingWakes() { return PlatformOs::tHandlerDepth > 0 && PlatformClockIsDriver(Current()); }

bool ValidPriority(s32 p) { return p >= OS_PRIORITY_MIN && p <= OS_PRIORITY_MAX; }

// The clock's driver has woken a thread: let it run to its next wait before
// the driver goes on. Not from inside an alarm handler: the woken thread may
// need the alarm the handler belongs to, and the clock settles after it anyway.
// Not from inside an interrupt handler either: its end takes the turn.
void TakeTurns(OSThread* self) {
    if (!PlatformClockIsDriver(self) || PlatformOs::tHandlerDepth > 0) return;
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
    WakeReadyAndUnlock(lock);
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
    PlatformOs::WakeReady(lock);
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
    PlatformOs::SendHeldMessages(mq); // they were sent first
    if (!PlatformOs::Enqueue(mq, msg)) {
        WakeReadyAndUnlock(lock);
        return false;
    }
    WakeReadyAndUnlock(lock);
    TakeTurns(self);
    return true;
}

namespace {
// The receiver would take the next message at once and wait again. Lock() held.
bool WaitsAloneToReceive(const OSMessageQueue* mq, const OSThread* receiver) {
    return receiver->mReceivingOn == mq && receiver->mState == OS_THREAD_STATE_WAITING &&
           !receiver->mCancelRequested && mq->mUsedCount == 0 && mq->mWaiters == 1 &&
           State().mInterruptOwner == nullptr;
}
} // namespace

bool PlatformSendMessageOrTakeTurn(OSMessageQueue* mq, OSMessage msg, const OSThread* receiver,
                                   bool (*turn)(OSMessage msg)) {
    OSThread* self = Current();
    if (PlatformClockIsDriver(self) && PlatformOs::tHandlerDepth == 0 &&
        PlatformOs::tHeldMessageCount < PlatformOs::kMaxHeldTurns) {
        Guard lock(State().mLock);
        if (PlatformOs::AlarmFiringOn(self) && PlatformOs::tHeldMessageCount == 0 && WaitsAloneToReceive(mq, receiver)) {
            PlatformOs::tHeldMessages[PlatformOs::tHeldMessageCount++] = {mq, msg, receiver, turn};
            return true;
        }
    }
    return OSSendMessage(mq, msg, OS_MESSAGE_NOBLOCK);
}

void PlatformOs::TakeHeldMessages() {
    HeldMessage held[kMaxHeldTurns];
    const int count = tHeldMessageCount;
    for (int i = 0; i < count; ++i) held[i] = tHeldMessages[i];
    tHeldMessageCount = 0;
    for (int i = 0; i < count; ++i) {
        const HeldMessage& h = held[i];
        bool alone;
        {
            Guard lock(State().mLock);
            alone = WaitsAloneToReceive(h.mQueue, h.mReceiver);
        }
        if (!alone || !h.mTurn(h.mMsg)) OSSendMessage(h.mQueue, h.mMsg, OS_MESSAGE_NOBLOCK);
    }
}

bool OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, s32 flags) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    auto hasMessage = [mq] { return mq->mUsedCount > 0; };
    if (!hasMessage()) {
        if (flags != OS_MESSAGE_BLOCK) return false;
        ++mq->mWaiters;
        self->mReceivingOn = mq;
        WaitUntil(lock, self, hasMessage);
        self->mReceivingOn = nullptr;
        --mq->mWaiters;
    }
    if (msg) *msg = mq->mMsgArray[mq->mFirstIndex];
    mq->mFirstIndex = (mq->mFirstIndex + 1) % mq->mMsgCount;
    --mq->mUsedCount;
    WakeReadyAndUnlock(lock);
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

bool PlatformTryLockFreeMutex(OSMutex* mutex) {
    OSThread* self = Current();
    Guard lock(State().mLock);
    if (mutex->mThread != nullptr) return false;
    mutex->mThread = self;
    mutex->mCount = 1;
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
            WakeReadyAndUnlock(lock);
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

bool PlatformOs::WakeQueue(OSThreadQueue* queue) {
    if (queue->mSleepers == 0) return false;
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
    return true;
}

void OSWakeupThread(OSThreadQueue* queue) {
    Guard lock(State().mLock);
    if (!PlatformOs::WakeQueue(queue)) return;
    WakeReadyAndUnlock(lock);
    TakeTurns(Current());
}

void PlatformWakeupOrTakeTurn(OSThreadQueue* queue, const OSThread* sleeper, bool (*turn)(void* context),
                              void* context) {
    if (!HoldingWakes() || PlatformOs::tHeldTurnCount == PlatformOs::kMaxHeldTurns) {
        OSWakeupThread(queue);
        return;
    }
    PlatformOs::tHeldTurns[PlatformOs::tHeldTurnCount++] = {queue, sleeper, turn, context};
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool ok = PlatformOs::BlockUntil(lock, settled, &deadline);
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
    WakeReadyAndUnlock(lock);
    TakeTurns(self);
    return false;
}

bool OSRestoreInterrupts(bool level) {
    return level ? OSEnableInterrupts() : OSDisableInterrupts();
}

void PlatformInterruptHandlerEnter() { ++PlatformOs::tHandlerDepth; }

void PlatformInterruptHandlerLeave() {
    if (PlatformOs::tHandlerDepth <= 0 || --PlatformOs::tHandlerDepth > 0) return;
    // Taken out before the held wakes take their turns: the driver blocks for
    // those, and a block inside would hand the held turns over as wakes.
    PlatformOs::HeldTurn turns[PlatformOs::kMaxHeldTurns];
    const int count = PlatformOs::tHeldTurnCount;
    for (int i = 0; i < count; ++i) turns[i] = PlatformOs::tHeldTurns[i];
    PlatformOs::tHeldTurnCount = 0;
    if (PlatformOs::tWakesHeld) {
        PlatformOs::tWakesHeld = false;
        {
            Guard lock(State().mLock);
            PlatformOs::WakeReady(lock);
        }
        TakeTurns(Current());
    }
    for (int i = 0; i < count; ++i) {
        const PlatformOs::HeldTurn& t = turns[i];
        bool asleep;
        {
            Guard lock(State().mLock);
            asleep = t.mSleeper->mSleepingOn == t.mQueue && t.mQueue->mSleepers == 1 &&
                     State().mInterruptOwner == nullptr;
        }
        if (!asleep || !t.mTurn(t.mContext)) OSWakeupThread(t.mQueue);
    }
}

bool PlatformInterruptsDisabled() {
    OSThread* self = Current();
    Guard lock(State().mLock);
    return State().mInterruptOwner == self;
}

bool PlatformOs::SetTurnTakersCpus(const OSThread* driver, const cpu_set_t& mask) {
    Guard lock(State().mLock); // a started thread cannot end while it is held
    bool ok = true;
    if (driver && pthread_setaffinity_np(static_cast<pthread_t>(driver->mHost), sizeof(mask), &mask) != 0) ok = false;
    for (const OSThread* t = State().mLive; t; t = t->mLiveNext) {
        if (t == driver || !t->mCreated) continue;
        if (pthread_setaffinity_np(static_cast<pthread_t>(t->mHost), sizeof(mask), &mask) != 0) ok = false;
    }
    return ok;
}

bool PlatformThreadsSettle() {
    OSThread* self = Current();
    Guard lock(State().mLock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool settled = PlatformOs::BlockUntil(lock, [self] { return AllWaiting(self); }, &deadline);
    if (!settled) {
        lock.unlock();
        OSReport("platform: threads still running after 5 s; the virtual clock moves on\n");
    }
    return settled;
}

u64 PlatformThreadWakeUps() { return PlatformOs::sWakeUps.load(std::memory_order_relaxed); }
