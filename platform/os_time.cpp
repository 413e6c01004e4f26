// Host and virtual time base.
#include "platform/os_time.h"
#include "platform/os_internal.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

std::atomic<bool> sVirtual{false};
std::atomic<OSTime> sVirtualNow{0};

struct Listener {
    PlatformClockListener mFn;
    void* mUser;
};
constexpr int kMaxListeners = 16;
Listener sListeners[kMaxListeners];
int sListenerCount = 0;
std::mutex sListenerLock;
std::atomic<const OSThread*> sDriver{nullptr};

OSTime HostNow() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    s64 ns = duration_cast<nanoseconds>(steady_clock::now() - start).count();
    // ticks = ns * 60.75e6 / 1e9, split to keep the product in range
    return (ns / 1000000000) * OS_TIMER_CLOCK + (ns % 1000000000) * OS_TIMER_CLOCK / 1000000000;
}

} // namespace

OSTime OSGetTime() { return sVirtual ? sVirtualNow.load() : HostNow(); }
OSTick OSGetTick() { return static_cast<OSTick>(OSGetTime()); }

void PlatformClockUseVirtual(bool enable, OSTime start) {
    sVirtualNow = start;
    sVirtual = enable;
    PlatformOs::AlarmClockChanged();
}

bool PlatformClockIsVirtual() { return sVirtual; }

void PlatformClockSetDriver(OSThread* thread) { sDriver = thread; }
bool PlatformClockIsDriver(const OSThread* thread) { return sVirtual && thread && sDriver.load() == thread; }

namespace {
void NotifyListeners(OSTime now) {
    Listener copy[kMaxListeners];
    int count;
    {
        std::lock_guard<std::mutex> lock(sListenerLock);
        count = sListenerCount;
        for (int i = 0; i < count; ++i) copy[i] = sListeners[i];
    }
    for (int i = 0; i < count; ++i) copy[i].mFn(now, copy[i].mUser);
}
} // namespace

// Steps through the alarms due on the way: before each step the started threads
// run until they wait, so each alarm sees its own time and what it wakes runs
// before the next one fires.
void PlatformClockAdvance(OSTime ticks) {
    if (!sVirtual) return;
    const OSTime target = sVirtualNow + ticks;
    for (;;) {
        PlatformThreadsSettle();
        OSTime due = PlatformOs::AlarmNextDue();
        if (due > target) break;
        if (due > sVirtualNow) {
            sVirtualNow = due;
            NotifyListeners(due);
        }
        PlatformOs::AlarmFireDue(sVirtualNow);
    }
    sVirtualNow = target;
    NotifyListeners(target);
    PlatformThreadsSettle();
}

void PlatformClockAddListener(PlatformClockListener listener, void* user) {
    std::lock_guard<std::mutex> lock(sListenerLock);
    if (sListenerCount < kMaxListeners) sListeners[sListenerCount++] = {listener, user};
}

void PlatformClockRemoveListener(PlatformClockListener listener, void* user) {
    std::lock_guard<std::mutex> lock(sListenerLock);
    for (int i = 0; i < sListenerCount; ++i) {
        if (sListeners[i].mFn == listener && sListeners[i].mUser == user) {
            sListeners[i] = sListeners[--sListenerCount];
            return;
        }
    }
}
