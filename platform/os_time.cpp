// Host and virtual time base.
#include "platform/os_time.h"
#include "platform/os_internal.h"

#include "platform/os_report.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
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

// While a driver takes turns with the started threads, only one of them runs
// at a time, and every turn wakes another thread. Woken on another CPU, each
// costs a cross-CPU wake-up that takes far longer than the work of the turn
// (a headless race ran ten times slower for it). So for as long as the clock
// has a driver, the driver and every console thread keep to the CPU the
// driver was on when it took the clock; threads started later join them.
// Host threads of their own (the GL driver's rasterisers, the sound device's)
// take no turns and keep every CPU: a software rasteriser held to the
// simulation's CPU drew several times slower.
struct CpuShare {
    std::mutex mLock;
    bool mShared = false;
    cpu_set_t mBefore; // the driver's CPUs before, put back afterwards
    cpu_set_t mOne;    // the CPU they share
    const OSThread* mPinned = nullptr; // the driver they share it with
};
CpuShare& TheCpuShare() {
    static CpuShare* sShare = new CpuShare; // threads may outlive static destruction
    return *sShare;
}

void UpdateCpuShare() {
    CpuShare& share = TheCpuShare();
    std::lock_guard<std::mutex> lock(share.mLock);
    const OSThread* driver = sDriver.load();
    const bool want = sVirtual && driver != nullptr;
    if (share.mShared && (!want || driver != share.mPinned)) {
        PlatformOs::SetTurnTakersCpus(share.mPinned, share.mBefore);
        share.mShared = false;
        share.mPinned = nullptr;
    }
    if (want && !share.mShared) {
        if (sched_getaffinity(0, sizeof(share.mBefore), &share.mBefore) != 0) return;
        const int cpu = sched_getcpu();
        if (cpu < 0) return;
        CPU_ZERO(&share.mOne);
        CPU_SET(cpu, &share.mOne);
        if (!PlatformOs::SetTurnTakersCpus(driver, share.mOne)) {
            PlatformOs::SetTurnTakersCpus(driver, share.mBefore);
            OSReport("platform: the threads could not share CPU %d; they run where the host puts them\n", cpu);
            return;
        }
        share.mShared = true;
        share.mPinned = driver;
    }
}

} // namespace

OSTime OSGetTime() { return sVirtual ? sVirtualNow.load() : HostNow(); }
OSTick OSGetTick() { return static_cast<OSTick>(OSGetTime()); }

void PlatformClockUseVirtual(bool enable, OSTime start) {
    sVirtualNow = start;
    sVirtual = enable;
    PlatformOs::AlarmClockChanged();
    UpdateCpuShare();
}

bool PlatformClockIsVirtual() { return sVirtual; }

void PlatformClockSetDriver(OSThread* thread) {
    sDriver = thread;
    UpdateCpuShare();
}

namespace PlatformOs {
void JoinCpuShare() {
    CpuShare& share = TheCpuShare();
    std::lock_guard<std::mutex> lock(share.mLock);
    if (share.mShared) sched_setaffinity(0, sizeof(share.mOne), &share.mOne);
}
} // namespace PlatformOs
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
