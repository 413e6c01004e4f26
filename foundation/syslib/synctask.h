// Synchronous tasks: up to 16 functions that the main thread runs when due,
// clocked by the timer service's library tick counter.
#pragma once

typedef void (*SYNCTASKfunction)(void* user, int lateTicks);

struct SYNCTASKslot {
    SYNCTASKfunction mFunction; // null: the slot is free
    void* mUser;
    int mPeriod;                // ticks; 0 runs at every SYNCTASK_run once due
    int mDue;                   // compared with the tick counter as signed values
    int mBusy;                  // set while the function runs, so it is not entered again
};

constexpr int kSyncTaskCount = 16;
extern SYNCTASKslot systemtasksubs[kSyncTaskCount];

// Registers fn, or re-arms it when already registered (same slot; user, period
// and due tick replaced). Period -1 runs at every SYNCTASK_run once due, 0 at
// most once per tick, N every N ticks; the first run is `delay` ticks from now.
// With 16 other functions registered the call changes nothing.
void SYNCTASK_add(SYNCTASKfunction fn, int period, int delay, void* user);
void SYNCTASK_del(SYNCTASKfunction fn); // frees its slot; unknown functions are ignored
void SYNCTASK_run();                    // main thread only; elsewhere it runs nothing
