// The system services the back end's tests hand the library: the heap as its
// allocator (every block counted, so a test sees what was left allocated),
// and a host thread and mutex as its prototypes.
#pragma once
#include "foundation/memory/allocator.h"

#include <cstdlib>
#include <map>

namespace TovimcTest {

class HeapAllocator : public Uq::Allocator::IAllocator {
public:
    void* Alloc(unsigned long size, const Uq::TagValuePair&) override {
        void* p = std::aligned_alloc(32, (size + 31) / 32 * 32);
        mBlocks[p] = size;
        return p;
    }
    void Free(void* p, unsigned long) override {
        mBlocks.erase(p);
        std::free(p);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    std::map<void*, unsigned long> mBlocks;
};

} // namespace TovimcTest

#include "save/memcard/tovimc_system.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace TovimcTest {

// A host thread and mutex as the library's prototypes.
class HostThread : public Tovimc::IThread {
public:
    Tovimc::IThread* CreateInstance() override { return new HostThread; }
    int AddRef() override { return ++mRefs; }
    int Release() override {
        if (--mRefs > 0) return mRefs;
        delete this;
        return 0;
    }
    void SetStackSize(unsigned) override {}
    void Begin(int (*entry)(void*)) override {
        mThread = std::thread([this, entry] { entry(this); });
    }
    void WaitForEnd(int) override {
        if (mThread.joinable()) mThread.join();
    }
    void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void SetPriority(int) override {}
    ~HostThread() override { WaitForEnd(0); }

private:
    int mRefs = 1; // a prototype on the stack keeps its own reference
    std::thread mThread;
};

class HostMutex : public Tovimc::IMutex {
public:
    Tovimc::IMutex* CreateInstance() override { return new HostMutex; }
    int AddRef() override { return ++mRefs; }
    int Release() override {
        if (--mRefs > 0) return mRefs;
        delete this;
        return 0;
    }
    void Lock() override { mMutex.lock(); }
    void Unlock() override { mMutex.unlock(); }

private:
    int mRefs = 1;
    std::mutex mMutex;
};

} // namespace TovimcTest
