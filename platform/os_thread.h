// The console's threads, message queues, recursive mutexes and alarms.
// Every record lives in storage the caller owns; its fields are the platform's.
// Under the virtual clock, alarms fire only when the clock is advanced, and an
// advance first lets the started threads run until each of them waits.
#pragma once
#include "platform/os_types.h"

// Thread priorities: 0 is the most urgent, 31 the least.
constexpr s32 OS_PRIORITY_MIN = 0;
constexpr s32 OS_PRIORITY_MAX = 31;
constexpr u16 OS_THREAD_ATTR_DETACH = 0x0001;

typedef void* (*OSThreadEntry)(void* param);

enum OSThreadState : u16 {
    OS_THREAD_STATE_NONE = 0,       // never created (a zeroed record)
    OS_THREAD_STATE_SUSPENDED = 1,  // created, not yet resumed
    OS_THREAD_STATE_RUNNING = 2,    // running or ready
    OS_THREAD_STATE_WAITING = 4,    // blocked in a queue, mutex or sleep
    OS_THREAD_STATE_TERMINATED = 8, // returned from its entry or cancelled
};

struct OSThread {
    OSThreadEntry mEntry;
    void* mParam;
    void* mResult;        // the entry's return value once terminated
    void* mStackTop;      // recorded only: host threads run on host stacks
    u32 mStackSize;
    s32 mPriority;        // recorded; the host scheduler does not apply it
    u16 mAttr;
    u16 mState;           // OSThreadState
    u8 mCancelRequested;
    u8 mCreated;          // 1 for threads made by OSCreateThread, 0 for adopted host threads
    u8 mPad[2];
    u64 mHost;            // the host thread's id
    // While started: the list the virtual clock checks, and what the thread waits for.
    OSThread* mLiveNext;
    OSThread* mLivePrev;
    bool (*mWaitReady)(const void* wait);
    const void* mWait;
    // While asleep on a thread queue: the queue (null once woken) and the
    // links of the list of every sleeping thread.
    const struct OSThreadQueue* mSleepingOn;
    OSThread* mSleepNext;
    OSThread* mSleepPrev;
    // While blocked receiving: the message queue it waits on.
    const struct OSMessageQueue* mReceivingOn;
};

// Creates a suspended thread. `stack` is the top of the caller's stack
// (the console passes the initial stack pointer). Returns false for a priority
// outside 0..31, a null entry or when the host refuses the thread.
bool OSCreateThread(OSThread* thread, OSThreadEntry func, void* param, void* stack, u32 stackSize,
                    s32 priority, u16 attr);
// Starts a suspended thread. Returns the suspend count before the call (1 for a new thread).
s32 OSResumeThread(OSThread* thread);
// Stops a thread. Cancelling the calling thread does not return. Another thread stops
// at once when suspended or waiting, otherwise at its next call of this header;
// the call returns once it has stopped, so the record may then be reused.
// Only threads made by OSCreateThread can be cancelled (others are reported and left).
void OSCancelThread(OSThread* thread);
bool OSIsThreadTerminated(OSThread* thread); // true for a zeroed record too
void OSYieldThread();
bool OSSetThreadPriority(OSThread* thread, s32 priority); // false outside 0..31
s32 OSGetThreadPriority(OSThread* thread);
// The calling thread's record; a thread not made by OSCreateThread (the main
// thread, test threads) gets a record of its own, alive as long as that thread.
OSThread* OSGetCurrentThread();

// Message queues over a caller-owned array of messages.
typedef void* OSMessage;
constexpr s32 OS_MESSAGE_NOBLOCK = 0;
constexpr s32 OS_MESSAGE_BLOCK = 1;

struct OSMessageQueue {
    OSMessage* mMsgArray;
    s32 mMsgCount;
    s32 mFirstIndex;
    s32 mUsedCount;
    u32 mWaiters; // threads blocked on this queue
};

void OSInitMessageQueue(OSMessageQueue* mq, OSMessage* msgArray, s32 msgCount);
// NOBLOCK: false when the queue is full. BLOCK: waits for room. Callable from alarm handlers (NOBLOCK).
bool OSSendMessage(OSMessageQueue* mq, OSMessage msg, s32 flags);
// NOBLOCK: false when empty. BLOCK: waits for a message. `msg` may be null.
bool OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, s32 flags);
// OSSendMessage (NOBLOCK), except where the sender would only wait for the
// receiver's turn: inside an alarm handler on the virtual clock's driver,
// `receiver` blocked alone on the empty queue. There `turn(msg)` stands for
// `receiver` taking `msg` and waiting again, and is taken on the calling
// thread as the handler returns, `receiver` blocked throughout. It is taken
// only while `receiver` still waits alone on the empty queue and no thread
// has interrupts disabled; `turn` returns false when it cannot run as the
// thread would have, and then, as when the handler blocks or sends to the
// queue itself first, the message is sent instead. Returns false only when
// the queue is full.
bool PlatformSendMessageOrTakeTurn(OSMessageQueue* mq, OSMessage msg, const OSThread* receiver,
                                   bool (*turn)(OSMessage msg));

// Recursive mutexes: the owner may lock again and must unlock as often.
struct OSMutex {
    OSThread* mThread; // owner, null when free
    s32 mCount;        // nesting depth of the owner's locks
    u32 mWaiters;
};

void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
bool OSTryLockMutex(OSMutex* mutex);
// Takes the mutex only when no thread holds it, the caller included: false
// where a thread of its own would have waited for it.
bool PlatformTryLockFreeMutex(OSMutex* mutex);
// Refused (reported, returns false, mutex unchanged) when the caller is not the
// owner or the mutex is not locked.
bool OSUnlockMutex(OSMutex* mutex);

// Thread queues: threads sleep on a queue until another thread (or an
// interrupt handler) wakes every sleeper at once. A wake with no sleeper is
// lost; nothing is counted.
struct OSThreadQueue {
    u32 mSleepers; // threads asleep on the queue now
    u32 mWakes;    // wakes that found a sleeper
};

void OSInitThreadQueue(OSThreadQueue* queue);
// Blocks the caller until the queue is woken; a cancellation point, so
// OSCancelThread ends a thread asleep here.
void OSSleepThread(OSThreadQueue* queue);
void OSWakeupThread(OSThreadQueue* queue);
// OSWakeupThread, except where the waker would only wait for the woken
// thread's turn: inside an interrupt handler on the virtual clock's driver.
// There `turn(context)` stands for the turn of `sleeper` and is taken on the
// calling thread once the outermost handler has returned, `sleeper` sleeping
// on, which saves a wake-up and a wait each way. It is taken only while
// `sleeper` still sleeps alone on `queue` and no thread has interrupts
// disabled; `turn` returns false when it cannot run as the thread would have
// (a lock it takes is held), and then, as when the driver blocks inside the
// handler first, the queue is woken instead.
void PlatformWakeupOrTakeTurn(OSThreadQueue* queue, const OSThread* sleeper, bool (*turn)(void* context),
                              void* context);

// Alarms: one-shot or periodic callbacks on the time base. Handlers run in
// "interrupt context": keep them short and non-blocking (post a message, set a
// signal). Under the virtual clock they run on the thread advancing it; under
// the host clock on a host timer thread.
struct OSContext; // never dereferenced on this host; handlers receive null
struct OSAlarm;
typedef void (*OSAlarmHandler)(OSAlarm* alarm, OSContext* context);

struct OSAlarm {
    OSAlarmHandler mHandler; // null when not set
    OSTime mFire;            // next due time
    OSTime mPeriod;          // 0 for one-shot
    OSAlarm* mPrev;
    OSAlarm* mNext;
    void* mUserData;
};

void OSCreateAlarm(OSAlarm* alarm);
// Fires once, `tick` time-base ticks from now.
void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler);
// Fires at start, start + period, ... (a period of 0 or less is refused and reported).
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
// Removes a pending alarm; when its handler is running on another thread, waits for it.
void OSCancelAlarm(OSAlarm* alarm);
void OSSetAlarmUserData(OSAlarm* alarm, void* data);
void* OSGetAlarmUserData(const OSAlarm* alarm);

// Test support: waits until every started thread is waiting, suspended or ended
// (the virtual clock does this before each step). Returns false, after a report,
// when they have not settled within a few seconds of real time.
bool PlatformThreadsSettle();
// Deterministic pacing: waits until every thread made by OSCreateThread that
// OSWakeupThread woke since the last call waits again (asleep, blocked or
// ended), then forgets them. Returns false, after a report, when they have
// not within a few seconds of real time.
bool PlatformWaitWokenThreads();
// How often one host thread has woken another blocked in these calls since the
// process started: each turn of the virtual clock costs one each way.
u64 PlatformThreadWakeUps();
