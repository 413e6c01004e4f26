// Inside sim/events only: the queue records, the kept allocator and the
// vectors whose storage comes from it.
#pragma once
#include "foundation/utl/vector.h"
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

// A vector whose storage comes from the event allocator under `name` (a
// static text). Plain-record elements, as every UTL::Vector.
template <class T>
class EventVector : public UTL::Vector<T> {
public:
    using typename UTL::Vector<T>::size_type;
    explicit EventVector(const char* name) : mName(name) {}
    ~EventVector() override { this->clear(); }

protected:
    T* AllocVectorSpace(size_type count, unsigned) override {
        return static_cast<T*>(Alloc(count * sizeof(T), mName));
    }
    void FreeVectorSpace(T* data, size_type count) override { Free(data, count * sizeof(T), mName); }

private:
    const char* mName;
};

} // namespace EventSys::Internal
