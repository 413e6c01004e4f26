// The thread, mutex and allocator the game hands the memory-card library:
// prototypes whose CreateInstance makes the objects the library uses.
// Reference counts change on the main thread only.
#pragma once
#include "foundation/syslib/mutex.h"
#include "foundation/syslib/thread.h"
#include "save/memcard/tovimc_system.h"

#include <atomic>

namespace Uq::Memcard {

class MemcardThread : public Tovimc::IThread {
public:
    static constexpr unsigned kDefaultStackSize = 4096;

    Tovimc::IThread* CreateInstance() override { return new MemcardThread; }
    int AddRef() override { return ++mRefCount; }
    // Deletes the object when the count reaches 0 (and answers 0).
    int Release() override;
    void SetStackSize(unsigned size) override { mStackSize = size; }
    // Runs entry (given this object) on a new thread; it starts only once
    // the object is marked active, so it never sees a half-made one.
    void Begin(int (*entry)(void*)) override;
    void WaitForEnd(int timeout) override;
    void Sleep(int ms) override { THREAD_yield(ms); }
    // The library's priority is not used: the task thread always runs at 0.
    void SetPriority(int) override;
    // An active thread is waited for before the object goes.
    ~MemcardThread() override;

    bool IsActive() const { return mActive.load(); }
    int (*GetEntryFunc() const)(void*) { return mEntry; }
    int GetPriority() const { return mPriority; }

private:
    static int EntryProc(void* self);

    int mRefCount = 1;
    int (*mEntry)(void*) = nullptr;
    std::atomic<bool> mActive{false};
    unsigned mStackSize = kDefaultStackSize;
    int mPriority = 0;
    u8* mStack = nullptr; // owned while the thread runs
    THREAD mThread{};
    bool mStarted = false; // THREAD_create made mThread
};

class MemcardMutex : public Tovimc::IMutex {
public:
    MemcardMutex() { mMutex.Create(); }
    ~MemcardMutex() override { mMutex.Destroy(); }
    Tovimc::IMutex* CreateInstance() override { return new MemcardMutex; }
    int AddRef() override { return ++mRefCount; }
    int Release() override; // deletes the object at 0
    void Lock() override { mMutex.Lock(); }
    void Unlock() override { mMutex.Unlock(); }

private:
    ToviSystem::Mutex mMutex;
    int mRefCount = 1;
};

} // namespace Uq::Memcard

namespace MemcardAlloc {
// The pooled heap for the library's allocations, its ends swapped: plain
// requests come from the top end.
extern bMemoryAllocator gMemcardMemoryAllocator;
Uq::Allocator::IAllocator* GetDefaultAllocator();
} // namespace MemcardAlloc
