// Host and virtual time base.
#include "platform/os_time.h"
#include "platform/os_internal.h"

#include "platform/os_report.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// The CPU they share is the one the driver happened to be on, and other
// programs may crowd it: two runs started together often land on the same
// CPU and, held there, each ran at half speed while another CPU idled. So the
// driver looks twice a second how long it waited for its CPU, and when that
// was long it moves the turn takers to the CPU that idled most meanwhile.
constexpr int kMaxLookedCpus = 256;
struct CpuShare {
    std::mutex mLock;
    bool mShared = false;
    cpu_set_t mBefore; // the driver's CPUs before, put back afterwards
    cpu_set_t mOne;    // the CPU they share
    int mCpu = -1;     // its number
    const OSThread* mPinned = nullptr; // the driver they share it with
    // The last look: when it was, the driver's run-queue wait and each CPU's idle time then.
    bool mLooked = false;
    std::chrono::steady_clock::time_point mLookedAt;
    std::chrono::steady_clock::time_point mNextLook;
    s64 mWaitNs = 0;
    u64 mIdle[kMaxLookedCpus] = {};
    int mWaitFd = -1; // the driver's /proc/thread-self/schedstat, opened on the driver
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
        if (share.mWaitFd >= 0) close(share.mWaitFd); // it was the driver's own
        share.mWaitFd = -1;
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
        share.mCpu = cpu;
        share.mLooked = false;
    }
}

// The calling thread's time spent waiting for a CPU so far, in ns; -1 when
// the host does not tell. fd: the thread's schedstat file (opened on first use).
s64 ReadRunQueueWaitNs(int& fd) {
    if (fd < 0) fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    const ssize_t n = pread(fd, text, sizeof(text) - 1, 0);
    if (n <= 0) return -1;
    text[n] = 0;
    unsigned long long run = 0, wait = 0;
    if (std::sscanf(text, "%llu %llu", &run, &wait) != 2) return -1;
    return static_cast<s64>(wait);
}

// Each CPU's idle time so far (idle and waiting for I/O, in the host's clock
// ticks) into idle[], 0 for CPUs not listed. False when the host does not tell.
bool ReadCpuIdle(u64* idle) {
    FILE* f = std::fopen("/proc/stat", "re");
    if (!f) return false;
    std::memset(idle, 0, sizeof(u64) * kMaxLookedCpus);
    char line[512];
    bool any = false;
    while (std::fgets(line, sizeof(line), f)) {
        int cpu;
        unsigned long long user, nice, system, idleTicks, iowait;
        if (std::strncmp(line, "cpu", 3) != 0 || line[3] < '0' || line[3] > '9') continue;
        if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu", &cpu, &user, &nice, &system, &idleTicks, &iowait) != 6)
            continue;
        if (cpu < 0 || cpu >= kMaxLookedCpus) continue;
        idle[cpu] = idleTicks + iowait;
        any = true;
    }
    std::fclose(f);
    return any;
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

int CpuShareMoveTo(int current, double driverWaitShare, const double* idleShare, int cpus, const cpu_set_t& allowed) {
    constexpr double kCrowded = 0.25; // the driver waited a quarter of the look for its CPU
    constexpr double kIdle = 0.5;     // a CPU worth moving to idled half of it
    if (driverWaitShare < kCrowded) return -1;
    int best = -1;
    for (int cpu = 0; cpu < cpus && cpu < CPU_SETSIZE; ++cpu) {
        if (cpu == current || !CPU_ISSET(cpu, &allowed) || idleShare[cpu] < kIdle) continue;
        if (best < 0 || idleShare[cpu] > idleShare[best]) best = cpu;
    }
    return best;
}

void RehomeCpuShare() {
    using namespace std::chrono;
    constexpr auto kLookEvery = milliseconds(500);
    CpuShare& share = TheCpuShare();
    std::lock_guard<std::mutex> lock(share.mLock);
    if (!share.mShared) return;
    const auto now = steady_clock::now();
    if (share.mLooked && now < share.mNextLook) return;
    u64 idle[kMaxLookedCpus];
    const s64 wait = ReadRunQueueWaitNs(share.mWaitFd);
    if (wait < 0 || !ReadCpuIdle(idle)) {
        share.mNextLook = now + hours(1); // the host does not tell: stay
        share.mLooked = true;
        return;
    }
    if (share.mLooked) {
        const double lookNs = double(duration_cast<nanoseconds>(now - share.mLookedAt).count());
        const double ticksPerNs = double(sysconf(_SC_CLK_TCK)) * 1e-9;
        double idleShare[kMaxLookedCpus];
        for (int cpu = 0; cpu < kMaxLookedCpus; ++cpu)
            idleShare[cpu] = lookNs > 0 && idle[cpu] > share.mIdle[cpu]
                                 ? double(idle[cpu] - share.mIdle[cpu]) / (lookNs * ticksPerNs)
                                 : 0.0;
        const double waitShare = lookNs > 0 ? double(wait - share.mWaitNs) / lookNs : 0.0;
        const int to = CpuShareMoveTo(share.mCpu, waitShare, idleShare, kMaxLookedCpus, share.mBefore);
        if (to >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(to, &one);
            if (SetTurnTakersCpus(share.mPinned, one)) {
                share.mOne = one;
                share.mCpu = to;
            } else {
                SetTurnTakersCpus(share.mPinned, share.mOne); // stay together where they were
            }
        }
    }
    share.mLooked = true;
    share.mLookedAt = now;
    share.mNextLook = now + kLookEvery;
    share.mWaitNs = wait;
    std::memcpy(share.mIdle, idle, sizeof(idle));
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
    if (PlatformClockIsDriver(OSGetCurrentThread())) PlatformOs::RehomeCpuShare();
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
