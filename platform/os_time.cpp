// Host and virtual time base.
#include "platform/os_time.h"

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
}

bool PlatformClockIsVirtual() { return sVirtual; }

void PlatformClockAdvance(OSTime ticks) {
    if (!sVirtual) return;
    OSTime now = sVirtualNow += ticks;
    Listener copy[kMaxListeners];
    int count;
    {
        std::lock_guard<std::mutex> lock(sListenerLock);
        count = sListenerCount;
        for (int i = 0; i < count; ++i) copy[i] = sListeners[i];
    }
    for (int i = 0; i < count; ++i) copy[i].mFn(now, copy[i].mUser);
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
