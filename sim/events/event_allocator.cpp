// The event system's allocator and its shared set-up.
#include "sim/events/event_allocator.h"

#include "foundation/memory/fast_mem.h"

// Passes the event system's memory requests on to gFastMem, answering size 0 with null and
// ignoring a null block, and supplies the settings and the start call that put the queues on this
// allocator.
EventAllocator TheEventAllocator;

void* EventAllocator::Alloc(u32 size, const char* name) { return size ? gFastMem.Alloc(size, name) : nullptr; }

void EventAllocator::Free(void* block, u32 size, const char* name) {
    if (block) gFastMem.Free(block, size, name);
}

namespace EventSys {

InitParameters DefaultParameters(u32 queue0, u32 queue1) {
    InitParameters p;
    p.mAllocator = &TheEventAllocator;
    p.mBufferSizes[0] = queue0;
    p.mBufferSizes[1] = queue1;
    return p;
}

void Start(const InitParameters& parameters) {
    Init(&parameters);
    // Follows Init, which sets up the queues being linked.
    SetQueueDependancy(1, 0);
}

} // namespace EventSys
