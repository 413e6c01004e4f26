// What the memory-card library takes from the game instead of making it
// itself: a thread and a mutex (prototypes the library clones with
// CreateInstance), an allocator and the message-text callback.
#pragma once
#include "foundation/memory/allocator.h"
#include "platform/os_types.h"

namespace Tovimc {

class IThread {
public:
    virtual IThread* CreateInstance() = 0;
    virtual int AddRef() { return 0; }
    virtual int Release() { return 0; }
    virtual void SetStackSize(unsigned size) = 0;
    virtual void Begin(int (*entry)(void*)) = 0;
    virtual void WaitForEnd(int timeout) = 0;
    virtual void Sleep(int ms) = 0;
    virtual void SetPriority(int priority) = 0;
    virtual ~IThread() = default;
};

class IMutex {
public:
    virtual IMutex* CreateInstance() = 0;
    virtual int AddRef() { return 0; }
    virtual int Release() { return 0; }
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~IMutex() = default;
};

// A message id's wide text, or null when there is none.
typedef const char16_t* (*MessageTextCallback)(int id);

struct SystemInterface {
    Uq::Allocator::IAllocator* mAllocator = nullptr;
    IThread* mThread = nullptr;
    IMutex* mMutex = nullptr;
    MessageTextCallback mGetMessage = nullptr;
    void Clear() { *this = SystemInterface(); }
};

// The library's allocator; every allocation of the library goes through it.
extern Uq::Allocator::IAllocator* gAllocator;
void SetMemAllocator(Uq::Allocator::IAllocator* allocator);
// Null without an allocator.
void* AllocateMem(const char* name, unsigned size, int value);
void* AllocateMemSize(const char* name, unsigned size, int value);
void FreeMem(void* p);
void FreeMemSize(void* p, unsigned size);

} // namespace Tovimc
