// Shared between the platform's thread, alarm and clock files only.
// One host lock guards every thread, queue, mutex and alarm record, as the
// console guards them by disabling interrupts.
#pragma once
#include "platform/os_thread.h"

#include <sched.h>

#include <chrono>
#include <mutex>

namespace PlatformOs {

std::mutex& Lock();

// Blocks the calling host thread until ready(ctx) holds, re-checked under
// Lock() (held on entry and on return). With a deadline, returns false when it
// passed first. Whoever changes what a waiter may wait for calls WakeReady,
// which wakes only the waiters whose condition now holds.
bool Block(std::unique_lock<std::mutex>& lock, bool (*ready)(const void*), const void* ctx,
           const std::chrono::steady_clock::time_point* deadline = nullptr);
template <class Ready>
bool BlockUntil(std::unique_lock<std::mutex>& lock, const Ready& ready,
                const std::chrono::steady_clock::time_point* deadline = nullptr) {
    return Block(lock, [](const void* r) { return (*static_cast<const Ready*>(r))(); }, &ready, deadline);
}

// Waiters readied by a change, posted once the lock is dropped so that a
// woken thread does not at once block on the lock its waker still holds.
struct HostWaiter;
struct Wakes {
    static constexpr int kMax = 16;
    HostWaiter* mWaiters[kMax];
    int mCount = 0;
    void Post(); // without Lock()
};
void FindReady(Wakes& wakes); // Lock() held
// FindReady, then the posts with the lock dropped for them; held again on return.
void WakeReady(std::unique_lock<std::mutex>& lock);

// Host CPUs of the threads that take turns on the virtual clock: the driver
// (when not null) and every started console thread. False when the host
// refused one. JoinCpuShare gives a console thread starting now the CPU the
// others share, if they share one.
bool SetTurnTakersCpus(const OSThread* driver, const cpu_set_t& mask);
void JoinCpuShare();
// Where the turn takers move when the CPU they share is crowded: the CPU of
// `allowed` that idled most over the last look, given the share of that look
// the driver spent waiting for its CPU and each CPU's idle share (cpus
// entries, 0..1). -1 to stay: the driver seldom waited, or no other CPU idled
// for at least half of the look.
int CpuShareMoveTo(int current, double driverWaitShare, const double* idleShare, int cpus, const cpu_set_t& allowed);
// Called by the driver as the clock advances: now and then looks whether the
// shared CPU is crowded by other programs and moves the turn takers off it.
void RehomeCpuShare();

// Alarm service hooks for the virtual clock's stepping.
OSTime AlarmNextDue();          // earliest pending alarm time, or INT64_MAX
void AlarmFireDue(OSTime now);  // runs every alarm due at or before now
void AlarmClockChanged();       // the clock switched between host and virtual
bool AlarmFiringOn(const OSThread* thread); // an alarm handler runs on this thread now; Lock() held
// Takes the receivers' turns the alarm handler just returned on this thread
// handed over (PlatformSendMessageOrTakeTurn). Without the lock.
void TakeHeldMessages();

} // namespace PlatformOs
