#include "save/memcard_thread.h"

namespace Uq::Memcard {

int MemcardThread::Release() {
    if (--mRefCount > 0) return mRefCount;
    delete this;
    return 0;
}

void MemcardThread::Begin(int (*entry)(void*)) {
    mEntry = entry;
    delete[] mStack;
    mStack = new u8[mStackSize];
    mStarted = THREAD_create(&mThread, &EntryProc, this, mStack, int(mStackSize), mPriority) != 0;
    mActive = true;
}

int MemcardThread::EntryProc(void* self) {
    MemcardThread* t = static_cast<MemcardThread*>(self);
    while (!t->mActive.load()) THREAD_yield(1);
    t->mEntry(t);
    return 0;
}

void MemcardThread::WaitForEnd(int timeout) {
    if (mStarted) THREAD_waitexit(&mThread, timeout);
    delete[] mStack;
    mStack = nullptr;
    mActive = false;
}

void MemcardThread::SetPriority(int) {
    mPriority = 0;
    if (mStarted) THREAD_setpriority(&mThread, mPriority);
}

MemcardThread::~MemcardThread() {
    if (mActive) {
        WaitForEnd(0);
        THREAD_destroy(&mThread);
    }
    delete[] mStack;
}

int MemcardMutex::Release() {
    if (--mRefCount > 0) return mRefCount;
    delete this;
    return 0;
}

} // namespace Uq::Memcard

namespace MemcardAlloc {
// Inverted: the card library's buffers last only as long as a save or a
// load, so its plain requests take the heap's top end and leave no holes
// among the blocks made at the low end.
constinit bMemoryAllocator gMemcardMemoryAllocator("gMemcardMemoryAllocator", 0, true);
Uq::Allocator::IAllocator* GetDefaultAllocator() { return &gMemcardMemoryAllocator; }
} // namespace MemcardAlloc
