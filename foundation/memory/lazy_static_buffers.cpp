// The platform's static buffers.
#include "foundation/memory/lazy_static_buffers.h"

#include "foundation/memory/heap.h"

// One shared table is filled from the heap in index order; a set first slot makes later calls
// return.
LazyStaticBuffers sLazyStaticBuffers;

void LazyStaticBuffers::Allocate() {
    if (mBuffers[0]) return;
    for (int i = 0; i < kCount; ++i) {
        const int flags = i == 0 ? (0x800 | bMemoryGetPoolRevMEM2()) : 0x800;
        mBuffers[i] = bMalloc(kSizes[i], flags);
    }
}
