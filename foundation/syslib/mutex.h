// The system library's two mutex classes over the console's recursive mutex:
// ToviSystem::Mutex (file system, loaders, the base library's bMutex) and
// Uq::Thread::Mutex (with lock-count and owner checks, for the music engine).
#pragma once
#include "platform/os_thread.h"

namespace ToviSystem {

class Mutex {
public:
    Mutex();
    void Create();
    void Destroy() {} // nothing to release
    void Lock();
    // An unlock by a thread that does not hold it is reported and refused.
    void Unlock();

private:
    OSMutex mMutex;
};

} // namespace ToviSystem

namespace Uq::Thread {

typedef OSThread* ThreadId;
ThreadId GetThreadId();
unsigned GetThreadTime(); // milliseconds of the time base, 32 bits

typedef void (*AssertionFailureFunction)(const char* text, void* context);
extern AssertionFailureFunction gpAssertionFailureFunction;
extern void* gpAssertionFailureContext;
// Calls the hook with the text and context, or prints "Uq::Thread::AssertionFailure: <text>".
void AssertionFailure(const char* text);

struct MutexParameters {
    int mReserved = 0; // no options on this platform
};

constexpr unsigned kMutexWaitForever = 0xFFFFFFFFu;
constexpr int kMutexBusy = -2;

class Mutex {
public:
    // p null with useDefaults: initialised with the defaults; p null without: Init must follow.
    explicit Mutex(const MutexParameters* p = nullptr, bool useDefaults = true);
    ~Mutex(); // reports when still locked
    int Init(const MutexParameters* p); // 1 when p is given (and the mutex initialised), else 0
    // kMutexWaitForever blocks; any other timeout tries once and returns kMutexBusy
    // when another thread owns the mutex. Otherwise the lock count after locking.
    int Lock(const unsigned& timeout);
    // The lock count after unlocking. An unlock by a non-owner, or of a mutex that
    // is not locked, is reported and refused (the count stays as it was).
    int Unlock();
    int GetLockCount() const { return mMutexData.mMutex.mCount; }

private:
    struct {
        OSMutex mMutex;
    } mMutexData;
};

} // namespace Uq::Thread
