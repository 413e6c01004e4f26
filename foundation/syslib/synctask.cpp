// The synchronous-task table, polled from the main thread.
#include "foundation/syslib/synctask.h"

#include "foundation/syslib/thread.h"
#include "foundation/syslib/timer.h"

// A null mFunction marks a free slot; otherwise the function pointer is the key by which a task is
// found again.
SYNCTASKslot systemtasksubs[kSyncTaskCount];

namespace {
int LibTicks() { return static_cast<int>(ToviSystem::libticks.load(std::memory_order_relaxed)); }
} // namespace

void SYNCTASK_add(SYNCTASKfunction fn, int period, int delay, void* user) {
    // -1 becomes 0, due again on the very next run; 0 becomes one tick.
    if (period == -1) period = 0;
    else if (period == 0) period = 1;
    SYNCTASKslot* chosen = nullptr;
    // Looked up before any free slot is taken, since a deletion can leave a gap ahead of fn's own
    // slot.
    for (SYNCTASKslot& s : systemtasksubs) {
        if (s.mFunction == fn) {
            chosen = &s;
            break;
        }
    }
    if (!chosen) {
        for (SYNCTASKslot& s : systemtasksubs) {
            if (!s.mFunction) {
                chosen = &s;
                break;
            }
        }
    }
    if (!chosen) return;
    chosen->mFunction = fn;
    chosen->mUser = user;
    chosen->mPeriod = period;
    chosen->mDue = LibTicks() + delay;
    chosen->mBusy = 0;
}

void SYNCTASK_del(SYNCTASKfunction fn) {
    for (SYNCTASKslot& s : systemtasksubs) {
        if (s.mFunction == fn) {
            s.mFunction = nullptr;
            return;
        }
    }
}

void SYNCTASK_run() {
    if (!THREAD_iscurrent(nullptr)) return;
    for (SYNCTASKslot& s : systemtasksubs) {
        // mBusy stops a task that calls SYNCTASK_run itself from being re-entered.
        if (!s.mFunction || LibTicks() < s.mDue || s.mBusy) continue;
        s.mBusy = 1;
        s.mFunction(s.mUser, LibTicks() - s.mDue);
        // Counted from the task's return, so lateness shifts the schedule: period 10, finished at
        // 105, next due at 115.
        s.mDue = LibTicks() + s.mPeriod;
        s.mBusy = 0;
    }
}
