// The thread and mutex the game hands the memory-card library.
#include "save/memcard_thread.h"

#include "save/memcard/tovimc_interface_imp.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Uq::Memcard;

namespace {

// A fresh instance starts with a count of 1, so one AddRef makes 2 and two Release calls bring it
// to 1 and then 0. The prototype is a temporary that is gone at the end of its statement, so the
// instance cannot depend on it.
TEST(MemcardThread, ReleaseOfAFreshObjectDeletesItAndAddRefKeepsIt) {
    Tovimc::IThread* thread = MemcardThread().CreateInstance();
    EXPECT_EQ(thread->AddRef(), 2);
    EXPECT_EQ(thread->Release(), 1);
    EXPECT_EQ(thread->Release(), 0); // deleted (the sanitizer build checks it)
    Tovimc::IMutex* mutex = MemcardMutex().CreateInstance();
    EXPECT_EQ(mutex->Release(), 0);
}

// SetPriority drops its argument and stores 0, so 16 leaves no trace. The thread has not begun, so
// only the stored value is exercised.
TEST(MemcardThread, PriorityStaysZero) {
    MemcardThread thread;
    thread.SetPriority(16);
    EXPECT_EQ(thread.GetPriority(), 0);
}

// Both are shared between the test's thread and the entry: sGo holds the entry back, sSteps counts
// how far it got.
std::atomic<int> sSteps{0};
std::atomic<bool> sGo{false};

// Returning early when the object is not active leaves sSteps at 0, so the step count in the test
// below would show a thread that started too soon.
int SlowEntry(void* self) {
    // The entry sees the object that runs it, already active.
    if (!static_cast<MemcardThread*>(self)->IsActive()) return 1;
    while (!sGo.load()) THREAD_yield(1);
    // The sleeps stretch the work out, so a delete that did not wait would most likely find fewer
    // than five steps.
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
    // Begin sets the active flag before it returns, so this holds whether or not the new thread
    // has been scheduled yet.
    EXPECT_TRUE(thread->IsActive());
    EXPECT_EQ(thread->GetEntryFunc(), &SlowEntry);
    // The entry cannot finish before this point, so the delete meets a thread that still has its
    // steps to do.
    sGo = true;
    delete thread;
    EXPECT_EQ(sSteps.load(), 5);
}

TEST(MemcardThread, MutexLocksFromTwoThreads) {
    // Begin takes a plain function pointer, so the lambda cannot capture; the mutex and the
    // counter reach it through statics.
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
    // Waiting first makes the unlocked read of sCount below valid. It also clears the active flag,
    // so the destructor does not wait again.
    thread.WaitForEnd(0);
    EXPECT_FALSE(thread.IsActive());
    EXPECT_EQ(sCount, 2000);
}

// A back end over the library's base, counting its task clears.
struct CountingBackEnd : Tovimc::InterfaceImp {
    using InterfaceImp::InterfaceImp;
    // Static, so that the count can still be read after the back end has been deleted.
    static inline int sClears = 0;
    void ClearTask() override { ++sClears; }
    void TrcStartGame(const Tovimc::StartGameInfo&) override {}
    void TrcCardExists(Tovimc::CardID) override {}
    void TrcGetCardInfo(Tovimc::CardID) override {}
    void TrcLoadFile(Tovimc::CardID, const Tovimc::FileInfo&) override {}
    void TrcSaveFile(Tovimc::CardID, const Tovimc::FileInfo&, int, u32, u32) override {}
    void TrcDeleteFile(Tovimc::CardID, const Tovimc::FileInfo&) override {}
    void TrcListFiles(Tovimc::CardID, const Tovimc::FileInfo&, int) override {}
    void Read(Tovimc::OpenFileDescriptor, void*, u32) override {}
    void Write(Tovimc::OpenFileDescriptor, const void*, u32) override {}
    void Seek(Tovimc::OpenFileDescriptor, u32, int) override {}
    void FindFile(Tovimc::CardID, const char*, const char*) override {}
    const Tovimc::REVMessage* GetMessage(int) override { return nullptr; }
    void SendMessage(Tovimc::UserMessage, int) override {}
    u32 GetBlockSize(Tovimc::CardID) override { return 16384; }
    u32 CalcFileBlocks(Tovimc::CardID, const Tovimc::FileInfo&) override { return 1; }
    void Mount(Tovimc::CardID) override {}
    void Unmount(Tovimc::CardID) override {}
    bool CheckForAutosaveCardRemoval() override { return false; }
    void ResetAutosaveCardDetection() override {}
};

TEST(MemcardThread, TheBackEndHoldsThePrototypesUntilItsLastReleaseAndThenStopsBeingCurrent) {
    auto* thread = new MemcardThread;
    auto* mutex = new MemcardMutex;
    Tovimc::SystemInterface system;
    system.mThread = thread;
    system.mMutex = mutex;
    system.mAllocator = MemcardAlloc::GetDefaultAllocator();
    CountingBackEnd::sClears = 0;
    auto* backEnd = new CountingBackEnd(system);
    Tovimc::gInterface = backEnd;
    ASSERT_NE(backEnd->GetMutex(), nullptr);
    backEnd->GetMutex()->Lock();
    backEnd->GetMutex()->Unlock();
    // One from new, one held by the back end, one from this call; the Release that follows returns
    // the count to 2.
    EXPECT_EQ(thread->AddRef(), 3); // the back end's reference and this one
    thread->Release();
    EXPECT_EQ(backEnd->AddRef(), 2);
    EXPECT_EQ(backEnd->Release(), 1);
    EXPECT_EQ(Tovimc::gInterface, backEnd);
    EXPECT_EQ(backEnd->Release(), 0);
    EXPECT_EQ(CountingBackEnd::sClears, 2);
    EXPECT_EQ(Tovimc::gInterface, nullptr);
    // The game's own references are all that is left.
    EXPECT_EQ(thread->Release(), 0);
    // An answer of 0 shows that the back end gave back its own reference to the mutex.
    EXPECT_EQ(mutex->Release(), 0);
}

} // namespace
