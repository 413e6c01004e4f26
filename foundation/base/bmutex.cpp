// Thread shims of the base library.
#include "foundation/base/bmutex.h"

#include "foundation/syslib/thread.h"

void bThreadYield(int ms) { THREAD_yield(ms); }
bool bIsMainThread() { return THREAD_iscurrent(nullptr) != 0; }
