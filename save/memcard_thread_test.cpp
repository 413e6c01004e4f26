// The thread and mutex the game hands the memory-card library.
#include "save/memcard_thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Uq::Memcard;

namespace {

TEST(MemcardThread, ReleaseOfAFreshObjectDeletesItAndAddRefKeepsIt) {
    Tovimc::IThread* thread = MemcardThread().CreateInstance();
    EXPECT_EQ(thread->AddRef(), 2);
    EXPECT_EQ(thread->Release(), 1);
    EXPECT_EQ(thread->Release(), 0); // deleted (the sanitizer build checks it)
    Tovimc::IMutex* mutex = MemcardMutex().CreateInstance();
    EXPECT_EQ(mutex->Release(), 0);
}

TEST(MemcardThread, PriorityStaysZero) {
    MemcardThread thread;
    thread.SetPriority(16);
    EXPECT_EQ(thread.GetPriority(), 0);
}

std::atomic<int> sSteps{0};
std::atomic<bool> sGo{false};

int SlowEntry(void* self) {
    // The entry sees the object that runs it, already active.
    if (!static_cast<MemcardThread*>(self)->IsActive()) return 1;
    while (!sGo.load()) THREAD_yield(1);
    for (int i = 0; i < 5; ++i) {
        THREAD_yield(2);
        ++sSteps;
    }
    return 0;
}

TEST(MemcardThread, DestroyingAnActiveThreadWaitsForItsEnd) {
    sSteps = 0;
    sGo = false;
    auto* thread = new MemcardThread;
    thread->SetStackSize(MemcardThread::kDefaultStackSize);
    thread->Begin(&SlowEntry);
    EXPECT_TRUE(thread->IsActive());
    EXPECT_EQ(thread->GetEntryFunc(), &SlowEntry);
    sGo = true;
    delete thread;
    EXPECT_EQ(sSteps.load(), 5);
}

TEST(MemcardThread, MutexLocksFromTwoThreads) {
    static MemcardMutex* sMutex = nullptr;
    static int sCount = 0;
    MemcardMutex mutex;
    sMutex = &mutex;
    sCount = 0;
    MemcardThread thread;
    thread.Begin([](void*) {
        for (int i = 0; i < 1000; ++i) {
            sMutex->Lock();
            ++sCount;
            sMutex->Unlock();
        }
        return 0;
    });
    for (int i = 0; i < 1000; ++i) {
        mutex.Lock();
        ++sCount;
        mutex.Unlock();
    }
    thread.WaitForEnd(0);
    EXPECT_FALSE(thread.IsActive());
    EXPECT_EQ(sCount, 2000);
}

} // namespace
