// Shared between the platform's thread, alarm and clock files only.
// One host lock guards every thread, queue, mutex and alarm record, as the
// console guards them by disabling interrupts.
#pragma once
#include "platform/os_thread.h"

#include <condition_variable>
#include <mutex>

namespace PlatformOs {

std::mutex& Lock();
// Woken whenever a queue, mutex or thread changes in a way a waiter may need.
std::condition_variable& Wake();

// Alarm service hooks for the virtual clock's stepping.
OSTime AlarmNextDue();          // earliest pending alarm time, or INT64_MAX
void AlarmFireDue(OSTime now);  // runs every alarm due at or before now
void AlarmClockChanged();       // the clock switched between host and virtual
bool AlarmFiringOn(const OSThread* thread); // an alarm handler runs on this thread now; Lock() held

} // namespace PlatformOs
