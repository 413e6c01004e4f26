// The event system's allocator, TheEventAllocator (small blocks from gFastMem),
// and the one set-up that the game, the tests and the benchmarks start the
// queues with.
#pragma once
#include "sim/events/event.h"

class EventAllocator : public EventSys::IAllocator {
public:
    void* Alloc(u32 size, const char* name) override; // null for size 0
    void Free(void* block, u32 size, const char* name) override; // nothing for null
};
// Static data: it outlives every start, since the next start frees the old queues through it.
extern EventAllocator TheEventAllocator;

constexpr u32 kEventBufferSizes[EventSys::kQueueCount] = {16384, 16384};

namespace EventSys {
// Settings on TheEventAllocator with the queue sizes given (the game's by
// default); no sequencer and no message system unless the caller adds them.
InitParameters DefaultParameters(u32 queue0 = kEventBufferSizes[0], u32 queue1 = kEventBufferSizes[1]);
// Init with the settings, then queue 1 depends on queue 0, as the game runs them.
void Start(const InitParameters& parameters);
} // namespace EventSys
