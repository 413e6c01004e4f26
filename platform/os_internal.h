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

// Alarm service hooks for the virtual clock's stepping.
OSTime AlarmNextDue();          // earliest pending alarm time, or INT64_MAX
void AlarmFireDue(OSTime now);  // runs every alarm due at or before now
void AlarmClockChanged();       // the clock switched between host and virtual
bool AlarmFiringOn(const OSThread* thread); // an alarm handler runs on this thread now; Lock() held

} // namespace PlatformOs
