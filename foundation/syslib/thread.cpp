// Threads and signals of the system library.
#include "foundation/syslib/thread.h"

#include "foundation/syslib/mem.h"
#include "platform/os_time.h"

// Puts the library's handles, priorities and signals over the platform's threads, alarms and
// message queues. Handles go through Resolve, so a null one means nothing until THREAD_init has
// run on the main thread. A signal is a queue one message deep, and a timed yield waits on such a
// signal until an alarm sets it.
OSThread* g_thMain = nullptr;

namespace {

OSThread* Resolve(THREAD* t) {
    if (!t) return g_thMain;
    if (t == kThreadSelf) return OSGetCurrentThread();
    return &t->mOs;
}

void* ThreadEntry(void* p) {
    THREAD* t = static_cast<THREAD*>(p);
    return reinterpret_cast<void*>(static_cast<intptr_t>(t->mEntry(t->mArg)));
}

void WakeSleeper(OSAlarm* alarm, OSContext*) { SIGNAL_set(static_cast<SIGNAL*>(OSGetAlarmUserData(alarm))); }

} // namespace

int ThreadToviPriority2NativePriority(int priority) {
    switch (priority) {
    case 3: return 0;
    case 2: return 5;
    case 1: return 10;
    case 0: return 16;
    case -1: return 20;
    case -2: return 25;
    case -3: return 31;
    default: return 16;
    }
}

void THREAD_init() { g_thMain = OSGetCurrentThread(); }

int THREAD_create(THREAD* t, int (*entry)(void*), void* arg, void* stack, int stackSize, int priority) {
    t->mEntry = entry;
    t->mArg = arg;
    // The platform takes the high end of the stack, which grows downwards: 4096 bytes give stack +
    // 4096.
    void* top = static_cast<u8*>(stack) + stackSize;
    if (!OSCreateThread(&t->mOs, ThreadEntry, t, top, static_cast<u32>(stackSize),
                        ThreadToviPriority2NativePriority(priority), OS_THREAD_ATTR_DETACH))
        return 0;
    // A platform thread is created suspended and runs nothing until it is resumed.
    OSResumeThread(&t->mOs);
    return 1;
}

void THREAD_destroy(THREAD* t) {
    if (!t) return;
    OSThread* os = Resolve(t);
    if (!OSIsThreadTerminated(os)) OSCancelThread(os);
}

int THREAD_testexit(THREAD* t) {
    OSThread* os = Resolve(t);
    // Before THREAD_init a null handle resolves to null and the answer is 0.
    return os && OSIsThreadTerminated(os) ? 1 : 0;
}

int THREAD_waitexit(THREAD* t, int) {
    while (!THREAD_testexit(t)) THREAD_yield(10);
    return 1;
}

int THREAD_iscurrent(THREAD* t) {
    if (t == kThreadSelf) return 1;
    OSThread* os = Resolve(t);
    return os && os == OSGetCurrentThread() ? 1 : 0;
}

void THREAD_setpriority(THREAD* t, int priority) {
    OSThread* os = Resolve(t);
    if (os) OSSetThreadPriority(os, ThreadToviPriority2NativePriority(priority));
}

// The time base runs at a quarter of the bus clock, hence 4000 for one millisecond. Widening ms
// first keeps the product in 64 bits.
void THREAD_yield(int ms) { THREAD_yield64(static_cast<s64>(ms) * (OS_BUS_CLOCK / 4000)); }

void THREAD_yield64(s64 ticks) {
    if (ticks == 0) {
        OSYieldThread();
        return;
    }
    SIGNAL wake;
    SIGNAL_create(&wake);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarmUserData(&alarm, &wake);
    OSSetAlarm(&alarm, ticks, WakeSleeper);
    SIGNAL_wait(&wake);
    // Alarm and signal both live on this stack, so the alarm is cancelled before the signal it
    // points to is overwritten.
    OSCancelAlarm(&alarm);
    SIGNAL_destroy(&wake);
}

int SIGNAL_create(SIGNAL* s) {
    OSInitMessageQueue(&s->mQueue, &s->mSlot, 1);
    return 1;
}

void SIGNAL_set(SIGNAL* s) { OSSendMessage(&s->mQueue, nullptr, OS_MESSAGE_NOBLOCK); }

void SIGNAL_wait(SIGNAL* s) { OSReceiveMessage(&s->mQueue, nullptr, OS_MESSAGE_BLOCK); }

void SIGNAL_destroy(SIGNAL* s) { MEM_fill(s, 0xDEADBEEFu, sizeof(*s)); }
