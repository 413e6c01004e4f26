// The system library's threads and signals over the console's.
// A THREAD handle of null means the main thread (recorded by THREAD_init),
// kThreadSelf (all ones) the calling thread.
#pragma once
#include "platform/os_thread.h"

#include <cstdint>

struct THREAD {
    OSThread mOs;
    int (*mEntry)(void* arg);
    void* mArg;
};

inline THREAD* const kThreadSelf = reinterpret_cast<THREAD*>(~static_cast<uintptr_t>(0));

extern OSThread* g_thMain;

// Library priorities run -3 (least urgent) .. 3 (most); platform 0 is the most urgent.
// 3 -> 0, 2 -> 5, 1 -> 10, 0 -> 16, -1 -> 20, -2 -> 25, -3 -> 31, anything else -> 16.
int ThreadToviPriority2NativePriority(int priority);

void THREAD_init();
// Creates a detached thread over stack..stack+stackSize at the mapped priority
// and starts it. 1 when the platform made the thread, else 0 (it does not start).
int THREAD_create(THREAD* t, int (*entry)(void*), void* arg, void* stack, int stackSize, int priority);
void THREAD_destroy(THREAD* t); // cancels a thread that has not ended; null cancels nothing
int THREAD_testexit(THREAD* t); // 1 when terminated
int THREAD_waitexit(THREAD* t, int); // polls every 10 ms until the thread has ended; 1
int THREAD_iscurrent(THREAD* t);
void THREAD_setpriority(THREAD* t, int priority);
void THREAD_yield(int ms);      // 0 only yields
void THREAD_yield64(s64 ticks); // time-base ticks; 0 only yields

// A wake-up with room for one setting: a second setting before a wait is lost.
struct SIGNAL {
    OSMessageQueue mQueue;
    OSMessage mSlot;
};

int SIGNAL_create(SIGNAL* s); // 1
void SIGNAL_set(SIGNAL* s);   // never blocks; callable from alarm handlers
void SIGNAL_wait(SIGNAL* s);
void SIGNAL_destroy(SIGNAL* s); // fills the record with 0xDEADBEEF
