// The console's time base: a 64-bit counter at a quarter of the bus clock.
// A virtual clock replaces the host clock for tests: time moves only when the
// test advances it, and advance listeners (alarms) fire as it passes.
#pragma once
#include "platform/os_types.h"

struct OSThread;

constexpr u32 OS_BUS_CLOCK = 243000000u; // Hz
constexpr u32 OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;

constexpr OSTime OSSecondsToTicks(s64 s) { return s * OS_TIMER_CLOCK; }
constexpr OSTime OSMillisecondsToTicks(s64 ms) { return ms * (OS_TIMER_CLOCK / 1000); }
constexpr OSTime OSMicrosecondsToTicks(s64 us) { return us * OS_TIMER_CLOCK / 1000000; }

OSTime OSGetTime();
OSTick OSGetTick();

// Switches between the host clock and the virtual clock. Entering virtual mode
// sets the time to `start`.
void PlatformClockUseVirtual(bool enable, OSTime start = 0);
bool PlatformClockIsVirtual();
// Advances the virtual clock; listeners run with the time reached. No effect in host mode.
// The advance steps through the alarms due on the way (each sees its own time),
// and before each step lets started threads run until they wait (os_thread.h).
void PlatformClockAdvance(OSTime ticks);

// The thread that drives the virtual clock (the program's main thread in a
// headless run). Its sleeps advance the clock instead of waiting, and each
// time it wakes a started thread (a message, a mutex handed on, a resume) it
// waits until every started thread waits again: threads then take turns, so
// a run's steps do not depend on the host's scheduling. While the virtual
// clock has a driver, the process's threads all keep to the CPU the driver
// was on (turns are taken one at a time, and a wake-up on another CPU costs
// far more than a turn); the CPUs they had come back when it is cleared or
// the clock goes back to the host's. Null: no driver.
void PlatformClockSetDriver(OSThread* thread);
bool PlatformClockIsDriver(const OSThread* thread); // false when the clock is not virtual

// Listeners are told each time the virtual clock moves (the alarm service hooks in here).
typedef void (*PlatformClockListener)(OSTime now, void* user);
void PlatformClockAddListener(PlatformClockListener listener, void* user);
void PlatformClockRemoveListener(PlatformClockListener listener, void* user);
