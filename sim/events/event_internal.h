// Inside sim/events only: the queue records and the kept allocator.
#pragma once
#include "sim/events/event.h"

namespace EventSys::Internal {

// One queue. Both positions lie between the buffer's first 16-byte-aligned
// address and its end; [read, write) holds the pending events back to back.
struct Queue {
    u8* mBuffer;     // owned: from the allocator, mCapacity bytes
    u8* mWrite;      // where the next event is placed
    u8* mRead;       // the next event to run
    u32 mCapacity;   // bytes of the buffer
    Event* mRunning; // the event whose action is running, null between events
    int mDependency; // the queue this one depends on, -1 for none
    int mPending;    // events queued and not yet run
    int mNumber;     // this queue's index

    u8* Start() const;
    u8* End() const { return mBuffer + mCapacity; }
};

extern Queue* Queues[kQueueCount]; // null before Init
extern IAllocator* Allocator;       // the allocator given to Init

} // namespace EventSys::Internal
