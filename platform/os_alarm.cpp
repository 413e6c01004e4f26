// Alarms: one list ordered by due time. The virtual clock fires them as it
// steps; under the host clock a host timer thread sleeps until the first is due.
#include "platform/os_internal.h"
#include "platform/os_report.h"
#include "platform/os_time.h"

#include <chrono>
#include <condition_variable>
#include <climits>
#include <cstring>
#include <thread>

namespace {

typedef std::unique_lock<std::mutex> Guard;

OSAlarm* sHead = nullptr;          // pending alarms, earliest first
OSAlarm* sFiring = nullptr;        // the alarm whose handler runs now
OSThread* sFiringThread = nullptr; // the thread running it
bool sHostTimerStarted = false;

std::condition_variable& HostTimerWake() {
    static std::condition_variable* sWake = new std::condition_variable; // outlives the detached timer thread
    return *sWake;
}

bool IsQueued(const OSAlarm* a) { return a == sHead || a->mPrev != nullptr; }

void Unlink(OSAlarm* a) {
    if (!IsQueued(a)) return;
    if (a->mPrev) a->mPrev->mNext = a->mNext;
    else sHead = a->mNext;
    if (a->mNext) a->mNext->mPrev = a->mPrev;
    a->mPrev = a->mNext = nullptr;
}

// Alarms due at the same time keep the order in which they were set.
void Insert(OSAlarm* a) {
    OSAlarm* prev = nullptr;
    OSAlarm* at = sHead;
    while (at && at->mFire <= a->mFire) {
        prev = at;
        at = at->mNext;
    }
    a->mPrev = prev;
    a->mNext = at;
    if (prev) prev->mNext = a;
    else sHead = a;
    if (at) at->mPrev = a;
}

void HostTimerLoop() {
    Guard lock(PlatformOs::Lock());
    for (;;) {
        if (PlatformClockIsVirtual() || !sHead) {
            HostTimerWake().wait(lock);
            continue;
        }
        OSTime wait = sHead->mFire - OSGetTime();
        if (wait > 0) {
            // ticks to nanoseconds, split so the product stays in range
            s64 ns = (wait / OS_TIMER_CLOCK) * 1000000000 + (wait % OS_TIMER_CLOCK) * 1000000000 / OS_TIMER_CLOCK;
            HostTimerWake().wait_for(lock, std::chrono::nanoseconds(ns + 1));
            continue;
        }
        lock.unlock();
        PlatformOs::AlarmFireDue(OSGetTime());
        lock.lock();
    }
}

// Called with the lock held after the list changed.
void Rearm() {
    if (!PlatformClockIsVirtual() && !sHostTimerStarted) {
        sHostTimerStarted = true;
        std::thread(HostTimerLoop).detach();
    }
    HostTimerWake().notify_all();
}

} // namespace

namespace PlatformOs {

OSTime AlarmNextDue() {
    Guard lock(Lock());
    return sHead ? sHead->mFire : INT64_MAX;
}

void AlarmFireDue(OSTime now) {
    OSThread* self = OSGetCurrentThread();
    Guard lock(Lock());
    while (sHead && sHead->mFire <= now) {
        OSAlarm* a = sHead;
        Unlink(a);
        OSAlarmHandler handler = a->mHandler;
        if (a->mPeriod > 0) {
            a->mFire += a->mPeriod; // a late host timer fires each missed period in turn
            Insert(a);
        }
        if (!handler) continue;
        sFiring = a;
        sFiringThread = self;
        lock.unlock();
        handler(a, nullptr);
        // Still as the handler: a receiver's turn falling back to a send
        // must not settle the threads between two alarms.
        TakeHeldMessages();
        lock.lock();
        sFiring = nullptr;
        sFiringThread = nullptr;
        WakeReady(lock); // a canceller may wait for this handler
    }
}

bool AlarmFiringOn(const OSThread* thread) { return sFiring && sFiringThread == thread; }

void AlarmClockChanged() {
    Guard lock(Lock());
    HostTimerWake().notify_all();
}

} // namespace PlatformOs

void OSCreateAlarm(OSAlarm* alarm) { std::memset(alarm, 0, sizeof(*alarm)); }

void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler) {
    Guard lock(PlatformOs::Lock());
    Unlink(alarm);
    alarm->mHandler = handler;
    alarm->mPeriod = 0;
    alarm->mFire = OSGetTime() + (tick > 0 ? tick : 0);
    Insert(alarm);
    Rearm();
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler) {
    if (period <= 0) {
        OSReport("OSSetPeriodicAlarm: period %lld refused\n", static_cast<long long>(period));
        return;
    }
    Guard lock(PlatformOs::Lock());
    Unlink(alarm);
    alarm->mHandler = handler;
    alarm->mPeriod = period;
    // A start that is not in the future moves to the first period boundary after now,
    // so an alarm started "now" first fires one period later.
    OSTime now = OSGetTime();
    alarm->mFire = start > now ? start : start + ((now - start) / period + 1) * period;
    Insert(alarm);
    Rearm();
}

void OSCancelAlarm(OSAlarm* alarm) {
    OSThread* self = OSGetCurrentThread();
    Guard lock(PlatformOs::Lock());
    Unlink(alarm);
    alarm->mHandler = nullptr;
    // A handler cancelling its own alarm must not wait for itself.
    PlatformOs::BlockUntil(lock, [alarm, self] { return sFiring != alarm || sFiringThread == self; });
}

void OSSetAlarmUserData(OSAlarm* alarm, void* data) { alarm->mUserData = data; }
void* OSGetAlarmUserData(const OSAlarm* alarm) { return alarm->mUserData; }
