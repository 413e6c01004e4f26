// Mutex classes of the system library.
#include "foundation/syslib/mutex.h"

#include "platform/os_report.h"
#include "platform/os_time.h"

#include <cstring>

namespace ToviSystem {

// Only zeroes the record. The platform's own initialisation happens in Create, which belongs
// before the first Lock.
Mutex::Mutex() { std::memset(&mMutex, 0, sizeof(mMutex)); }
void Mutex::Create() { OSInitMutex(&mMutex); }
void Mutex::Lock() { OSLockMutex(&mMutex); }
void Mutex::Unlock() { OSUnlockMutex(&mMutex); } // the platform reports and refuses a wrong unlock

} // namespace ToviSystem

namespace Uq::Thread {

AssertionFailureFunction gpAssertionFailureFunction = nullptr;
void* gpAssertionFailureContext = nullptr;

namespace {
constexpr int kLockCountLimit = 100000;
}

// The id is the thread's own record pointer, so Unlock can compare it directly with the owner
// stored in the mutex.
ThreadId GetThreadId() { return OSGetCurrentThread(); }

// The time base runs at a quarter of the bus clock, so bus clock / 4000 is its ticks per
// millisecond. The cast keeps 32 bits, which wrap after about 49.7 days.
unsigned GetThreadTime() { return static_cast<unsigned>(OSGetTime() / (OS_BUS_CLOCK / 4000)); }

// Returns to the caller in both cases, so a caller that must not go on has to refuse by itself, as
// Unlock does.
void AssertionFailure(const char* text) {
    if (gpAssertionFailureFunction) {
        gpAssertionFailureFunction(text, gpAssertionFailureContext);
        return;
    }
    OSReport("Uq::Thread::AssertionFailure: %s\n", text);
}

Mutex::Mutex(const MutexParameters* p, bool useDefaults) {
    // Zeroed first, so the destructor finds a count of 0 even if Init is never called.
    std::memset(&mMutexData, 0, sizeof(mMutexData));
    if (p) Init(p);
    else if (useDefaults) OSInitMutex(&mMutexData.mMutex);
}

Mutex::~Mutex() {
    if (mMutexData.mMutex.mCount != 0) AssertionFailure("mMutexData.mMutex.count == 0");
}

int Mutex::Init(const MutexParameters* p) {
    if (!p) return 0;
    OSInitMutex(&mMutexData.mMutex);
    return 1;
}

int Mutex::Lock(const unsigned& timeout) {
    // Only a report: the lock is still attempted, so the count can pass the limit.
    if (mMutexData.mMutex.mCount >= kLockCountLimit) AssertionFailure("mMutexData.mMutex.count < 100000");
    // The value isn't used as a duration: 5 behaves just like 0, a single try.
    if (timeout == kMutexWaitForever) OSLockMutex(&mMutexData.mMutex);
    else if (!OSTryLockMutex(&mMutexData.mMutex)) return kMutexBusy;
    return mMutexData.mMutex.mCount;
}

int Mutex::Unlock() {
    // Read once: another thread may be changing the record while we look.
    OSThread* owner = __atomic_load_n(&mMutexData.mMutex.mThread, __ATOMIC_RELAXED);
    int count = __atomic_load_n(&mMutexData.mMutex.mCount, __ATOMIC_RELAXED);
    bool refuse = false;
    // Both checks run before the refusal, so one call can report twice; the owner message then
    // comes first.
    if (owner != GetThreadId()) {
        AssertionFailure("mMutexData.mMutex.thread == Uq::Thread::GetThreadId()");
        refuse = true;
    }
    if (count <= 0) {
        AssertionFailure("mMutexData.mMutex.count > 0");
        refuse = true;
    }
    if (refuse) return count;
    OSUnlockMutex(&mMutexData.mMutex);
    return mMutexData.mMutex.mCount;
}

} // namespace Uq::Thread
