// The base library's mutex and thread shims over the system library.
// bMutex is recursive: the pooled heap and the shared string pool rely on it.
#pragma once
#include "foundation/syslib/mutex.h"

class bMutex {
public:
    void Create() { mMutex.Create(); }
    void Destroy() { mMutex.Destroy(); }
    void Lock() { mMutex.Lock(); }
    void Unlock() { mMutex.Unlock(); } // a wrong unlock is reported and refused

private:
    ToviSystem::Mutex mMutex;
};

void bThreadYield(int ms); // THREAD_yield
bool bIsMainThread();
