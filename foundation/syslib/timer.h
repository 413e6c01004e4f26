// The 100 Hz timer service: a periodic alarm posts a message to the timer
// thread, which advances the tick counters that clock the synchronous tasks.
// Also the shutdown list that services register their restore functions in.
#pragma once
#include "platform/os_types.h"

#include <atomic>

enum TIMERMSG : u32 {
    TIMERMSG_TICK = 0,
    TIMERMSG_VBL = 1,  // nothing sends it; the timer thread still handles it
    TIMERMSG_STOP = 2,
};

namespace ToviSystem {
// Written only by the timer thread; read anywhere without a lock.
extern std::atomic<u32> ticks;
extern std::atomic<u32> libticks; // clocks the synchronous tasks
extern std::atomic<u32> vblticks;
extern int TIMERhz;
typedef void (*TimerSubscriber)();
extern TimerSubscriber tmrsub[8];    // called in slot order on each tick (none are registered)
extern TimerSubscriber vbltmrsub[8];
extern int TimesInited;
} // namespace ToviSystem

// Starts the service and returns the rate in force: 0 means 100 Hz, and a
// service already running keeps its rate.
int TIMER_init(int hz);
void TIMER_restore();
u32 TIMER_gettick();
void ttInit(); // counted: the first call starts the timer thread
void ttKill(); // the last call stops it
void ttMsg(TIMERMSG m); // dropped when 32 messages are pending

// Adds fn unless already there; a full list (64) ignores it. The console never
// runs the list; the host runs it once when the program ends.
typedef void (*SYSTEMexitfunction)();
constexpr int kSystemExitCount = 64;
extern SYSTEMexitfunction exitfunctions[kSystemExitCount];
void SYSTEM_addexit(SYSTEMexitfunction fn);
// Runs the exit functions, last added first, and empties the list. The host
// calls it before main returns, so that no worker thread (file devices, timer)
// still runs while the program's statics are destroyed.
void SYSTEM_runexits();
