// The timer thread and its periodic alarm.
#include "foundation/syslib/timer.h"

#include "platform/os_thread.h"
#include "platform/os_time.h"

namespace ToviSystem {
// Counts time in ticks: a periodic alarm sends messages to a queue, and the timer thread takes
// them one by one, advances the counters and calls the subscribers. When the platform lets the
// sender take the turn, TimerTurn does the same work on the alarm's thread, provided no subscriber
// is registered. TIMER_init and TIMER_restore switch the alarm, while ttInit and ttKill count the
// users of the thread beneath it. The exit list at the end lets services such as this one be
// stopped at shutdown.
std::atomic<u32> ticks{0};
std::atomic<u32> libticks{0};
std::atomic<u32> vblticks{0};
int TIMERhz = 100;
TimerSubscriber tmrsub[8];
TimerSubscriber vbltmrsub[8];
int TimesInited = 0;
} // namespace ToviSystem

SYSTEMexitfunction exitfunctions[kSystemExitCount];

namespace {

constexpr int kTimerThreadStack = 4096;
constexpr s32 kTimerThreadPriority = 4;
constexpr int kTimerQueueSize = 32;

OSThread sTimerThread;
alignas(16) u8 sTimerStack[kTimerThreadStack];
OSMessage sTimerMessages[kTimerQueueSize];
OSMessageQueue TimerThreadMsgQ;
OSAlarm sTimerAlarm;
// Tells whether the alarm is set. The thread can also run without it, through ttInit alone.
bool sTimerRunning = false;

void TickHandler() {
    // Counters move before the subscribers run, so a subscriber already sees the new tick.
    ToviSystem::ticks.fetch_add(1, std::memory_order_relaxed);
    ToviSystem::libticks.fetch_add(1, std::memory_order_relaxed);
    for (ToviSystem::TimerSubscriber fn : ToviSystem::tmrsub) {
        if (fn) fn();
    }
}

void VblHandler() {
    ToviSystem::vblticks.fetch_add(1, std::memory_order_relaxed);
    for (ToviSystem::TimerSubscriber fn : ToviSystem::vbltmrsub) {
        if (fn) fn();
    }
}

void* TimerThreadFunc(void*) {
    for (;;) {
        OSMessage msg;
        OSReceiveMessage(&TimerThreadMsgQ, &msg, OS_MESSAGE_BLOCK);
        u32 m = static_cast<u32>(reinterpret_cast<uintptr_t>(msg));
        // Messages arrive in order, so ticks queued ahead of the stop are still counted.
        if (m == TIMERMSG_STOP) return nullptr;
        if (m == TIMERMSG_TICK) TickHandler();
        else if (m == TIMERMSG_VBL) VblHandler();
    }
}

// The timer thread's pass over one message, taken by the thread whose alarm
// sent it. Not with a subscriber: it may block, or care which thread it runs on.
bool TimerTurn(OSMessage msg) {
    for (ToviSystem::TimerSubscriber fn : ToviSystem::tmrsub) {
        if (fn) return false;
    }
    for (ToviSystem::TimerSubscriber fn : ToviSystem::vbltmrsub) {
        if (fn) return false;
    }
    const u32 m = static_cast<u32>(reinterpret_cast<uintptr_t>(msg));
    if (m == TIMERMSG_TICK) TickHandler();
    else if (m == TIMERMSG_VBL) VblHandler();
    else return false;
    return true;
}

void AlarmHandler(OSAlarm*, OSContext*) {
    PlatformSendMessageOrTakeTurn(&TimerThreadMsgQ, reinterpret_cast<OSMessage>(static_cast<uintptr_t>(TIMERMSG_TICK)),
                                  &sTimerThread, TimerTurn);
}

} // namespace

void ttInit() {
    if (ToviSystem::TimesInited == 0) {
        // A thread stopped by ttKill may still be on its way out; its record is reused here.
        while (!OSIsThreadTerminated(&sTimerThread)) OSYieldThread();
        OSCreateThread(&sTimerThread, TimerThreadFunc, nullptr, sTimerStack + kTimerThreadStack, kTimerThreadStack,
                       kTimerThreadPriority, OS_THREAD_ATTR_DETACH);
        // The new thread stays suspended until OSResumeThread, so the queue is ready before its
        // first receive.
        OSInitMessageQueue(&TimerThreadMsgQ, sTimerMessages, kTimerQueueSize);
        OSResumeThread(&sTimerThread);
    }
    ++ToviSystem::TimesInited;
}

void ttKill() {
    if (ToviSystem::TimesInited <= 0) return;
    // Two ttInit calls need two ttKill calls; only the one that brings the count to 0 sends the
    // stop.
    if (--ToviSystem::TimesInited == 0) ttMsg(TIMERMSG_STOP);
}

void ttMsg(TIMERMSG m) {
    // The message is the number itself carried in a pointer, so a tick is a null pointer; the
    // receiver casts it back.
    OSSendMessage(&TimerThreadMsgQ, reinterpret_cast<OSMessage>(static_cast<uintptr_t>(m)), OS_MESSAGE_NOBLOCK);
}

int TIMER_init(int hz) {
    if (sTimerRunning) return ToviSystem::TIMERhz;
    ToviSystem::TIMERhz = hz ? hz : 100;
    const OSTime period = static_cast<OSTime>(static_cast<float>(OS_BUS_CLOCK / 4) * (1.0 / static_cast<float>(ToviSystem::TIMERhz)));
    // The queue must be set up before the alarm can send to it.
    ttInit();
    OSCreateAlarm(&sTimerAlarm);
    OSSetPeriodicAlarm(&sTimerAlarm, OSGetTime(), period, AlarmHandler);
    sTimerRunning = true;
    SYSTEM_addexit(TIMER_restore);
    return ToviSystem::TIMERhz;
}

void TIMER_restore() {
    if (!sTimerRunning) return;
    sTimerRunning = false;
    // Cancelled before ttKill, so the alarm posts no more ticks behind the stop message.
    OSCancelAlarm(&sTimerAlarm);
    ttKill();
}

u32 TIMER_gettick() { return ToviSystem::ticks.load(std::memory_order_relaxed); }

void SYSTEM_runexits() {
    for (int i = kSystemExitCount - 1; i >= 0; --i) {
        SYSTEMexitfunction fn = exitfunctions[i];
        // Cleared before the call, so a function that enters SYSTEM_runexits again is not run
        // twice.
        exitfunctions[i] = nullptr;
        if (fn) fn();
    }
}

void SYSTEM_addexit(SYSTEMexitfunction fn) {
    // The whole list is searched before a slot is taken, so restarting the timer does not add
    // TIMER_restore again.
    for (SYSTEMexitfunction f : exitfunctions) {
        if (f == fn) return;
    }
    for (SYSTEMexitfunction& f : exitfunctions) {
        if (!f) {
            f = fn;
            return;
        }
    }
}
