// Start-up of the event system, the two queues and firing from stored data.
// Memory is reclaimed only when a queue empties and rewinds, so nothing here
// allocates after start-up.
#include "sim/events/event_data.h"
#include "sim/events/event_internal.h"
#include "sim/events/event_list_format.h"
#include "sim/events/event_registry.h"

#include "platform/os_report.h"

#include <cstdint>
#include <cstring>

namespace EventSys {
namespace Internal {

// An entry is null until Init fills it and again after FreeQueues. GetQueue passes that null on,
// so its callers check for it.
Queue* Queues[kQueueCount];
IAllocator* Allocator;

// The remainder is taken twice so that an aligned buffer skips nothing. With an alignment of 16,
// an address ending in hex 4 skips 12 bytes, while one ending in 0 gives 16 - 0, which the outer
// remainder turns into 0.
u8* Queue::Start() const {
    uintptr_t at = reinterpret_cast<uintptr_t>(mBuffer);
    return mBuffer + ((kEventAlignment - at % kEventAlignment) % kEventAlignment);
}

void* Alloc(unsigned long size, const char* tag) {
    if (Allocator == nullptr) OSPanic(__FILE__, __LINE__, "%s: event memory asked for before the event system started", tag);
    // A size beyond 32 bits is refused here, since the cast below would cut it down and hand out
    // too short a block.
    if (size > 0xFFFFFFFFul) return nullptr;
    return Allocator->Alloc(static_cast<u32>(size), tag);
}

void Free(void* block, unsigned long size, const char* tag) {
    if (block == nullptr || Allocator == nullptr) return;
    Allocator->Free(block, static_cast<u32>(size), tag);
}

} // namespace Internal

namespace {

using Internal::Queue;
constexpr const char* kQueueAllocName = "EventSys::Internal::Queue";

SequencerStart sSequencerStart;
MessagesStart sMessagesStart;

Queue* GetQueue(int queue) {
    if (queue < 0 || queue >= kQueueCount) return nullptr;
    return Internal::Queues[queue];
}

// Drops pending events without running them.
void Rewind(Queue& q) {
    q.mRead = q.mWrite = q.Start();
    q.mPending = 0;
}

// Whether `aligned` more bytes fit: the request must end strictly before the
// buffer's end. On a refusal the pending events are listed first.
bool Fits(Queue& q, u64 aligned) {
    // Counts from the buffer's start to the write position, so bytes skipped for alignment and
    // those of events already run still count as used. With a capacity of 64 and 48 used, 16 more
    // are refused, because 64 < 64 is false.
    u64 used = static_cast<u64>(q.mWrite - q.mBuffer);
    if (used + aligned < q.mCapacity) return true;
    // Events lie back to back and Print returns the address just past its event, which is where
    // the next one starts.
    for (const u8* p = q.mRead; p < q.mWrite;)
        p = static_cast<const u8*>(reinterpret_cast<const Event*>(p)->Print());
    return false;
}

void FreeQueues() {
    for (Queue*& q : Internal::Queues) {
        if (q == nullptr) continue;
        Internal::Allocator->Free(q->mBuffer, q->mCapacity, kQueueAllocName);
        Internal::Allocator->Free(q, sizeof(Queue), kQueueAllocName);
        q = nullptr;
    }
}

void* MustAlloc(u32 size) {
    void* block = Internal::Allocator->Alloc(size, kQueueAllocName);
    if (block == nullptr) OSPanic(__FILE__, __LINE__, "%s: no memory for %u bytes", kQueueAllocName, size);
    return block;
}

} // namespace

void SetSequencerStart(SequencerStart start) { sSequencerStart = start; }
void SetMessagesStart(MessagesStart start) { sMessagesStart = start; }

void Init(const InitParameters* parameters) {
    // The old queues go back to the allocator that served them, so this must come before Allocator
    // is replaced.
    if (Internal::Allocator != nullptr) FreeQueues();
    Internal::Allocator = parameters->mAllocator;
    for (int n = 0; n < kQueueCount; ++n) {
        Queue* q = static_cast<Queue*>(MustAlloc(sizeof(Queue)));
        // The block is raw memory on which no constructor has run, so the fields are set by hand.
        q->mBuffer = nullptr;
        q->mWrite = q->mRead = nullptr;
        q->mRunning = nullptr;
        q->mCapacity = parameters->mBufferSizes[n];
        q->mDependency = -1;
        q->mPending = 0;
        q->mNumber = n;
        q->mBuffer = static_cast<u8*>(MustAlloc(q->mCapacity));
        q->mRead = q->mWrite = q->Start();
        Internal::Queues[n] = q;
    }
    ClearQueues(-1);
    Data::Init();
    // The start functions are called from here, so they must be registered before Init; a null one
    // is skipped.
    if (parameters->mSequencerCapacity >= 1 && sSequencerStart != nullptr)
        sSequencerStart(parameters->mSequencerCapacity, !parameters->mSequencerStringsOff);
    if (parameters->mStartMessages && sMessagesStart != nullptr) sMessagesStart();
}

void SetQueueDependancy(int queue, int other) {
    // The other number is stored unchecked. Pop skips a negative one and gets 0 from one that
    // names no queue.
    if (Queue* q = GetQueue(queue)) q->mDependency = other;
}

void ClearQueues(int queue) {
    if (queue < 0) {
        for (Queue* q : Internal::Queues)
            if (q != nullptr) Rewind(*q);
        return;
    }
    if (Queue* q = GetQueue(queue)) Rewind(*q);
}

const void* Event::Print() const { return reinterpret_cast<const u8*>(this) + mSize; }

void* Event::Allocate(u32 size, int queue) {
    Queue* q = GetQueue(queue);
    if (q == nullptr || size == 0) return nullptr;
    // Rounds up in 64 bits, so a size near 4 GB does not wrap to a small one. The mask needs a
    // power of two: with 16, a size of 20 becomes (20 + 15) & ~15 = 32.
    u64 aligned = (u64(size) + (kEventAlignment - 1)) & ~u64(kEventAlignment - 1);
    if (!Fits(*q, aligned)) return nullptr;
    void* at = q->mWrite;
    q->mWrite += aligned;
    ++q->mPending;
    return at;
}

void* Event::EmbedField(int queue, const void* data, u32 size) {
    Queue* q = GetQueue(queue);
    if (q == nullptr || data == nullptr || size == 0) return nullptr;
    // The block must land right behind this event, or the queue would step
    // over whatever lies between.
    if (reinterpret_cast<u8*>(this) + mSize != q->mWrite)
        OSPanic(__FILE__, __LINE__, "%s: embedded block is not behind its event in queue %d", GetEventName(), queue);
    u64 aligned = (u64(size) + (kEventAlignment - 1)) & ~u64(kEventAlignment - 1);
    if (!Fits(*q, aligned)) return nullptr;
    void* copy = q->mWrite;
    std::memcpy(copy, data, size);
    // Event and queue grow by the same rounded amount, so Pop, which steps by the event's size,
    // lands on whatever follows the block. mPending stays as it is, because the block belongs to
    // this event.
    mSize += static_cast<u32>(aligned);
    q->mWrite += aligned;
    return copy;
}

int Pop(int queue) {
    Queue* q = GetQueue(queue);
    if (q == nullptr) return 0;
    // The dependency goes first, and one event run there ends this call. If it holds two events
    // and this queue one, the first two calls run the dependency's and the third runs this queue's
    // own.
    if (q->mDependency >= 0 && Pop(q->mDependency)) return 1;
    if (q->mRead >= q->mWrite) return 0;

    Event* event = reinterpret_cast<Event*>(q->mRead);
    q->mRunning = event;
    // The size is read before the action: once the destructor has run the
    // event's memory holds no live object.
    const u32 size = event->GetSize();
    // The destructor is what carries out the event's action. The read position moves on only
    // afterwards, so events the action adds are placed behind the running one.
    event->~Event();
    q->mRead += size;
    q->mRunning = nullptr;
    --q->mPending;
    if (q->mRead == q->mWrite) Rewind(*q);
    return 1;
}

// Events added while it runs are run and counted too, as are those of a queue this one depends on.
int Flush(int queue) {
    int run = 0;
    while (Pop(queue)) ++run;
    return run;
}

void FireEvent(const StaticData* record, const DynamicData* context, bool report) {
    const EventDefinition* definition = Registry::LookupEvent(Hash32(record->GetEventKey()));
    if (definition == nullptr || definition->mFire == nullptr) return;
    Event* event = definition->mFire(record, context);
    if (event != nullptr && report) event->Print();
}

namespace Internal {

void FireEventList(const Data::EventList* list, const DynamicData* context, bool report) {
    const Data::EventListEntry* entries = list->GetEntries();
    for (u32 i = 0; i < list->mCount; ++i) {
        const u8* entry = reinterpret_cast<const u8*>(&entries[i]);
        // The offset counts from the entry itself, not from the list: an entry at address 100 with
        // offset 24 has its record at 124.
        FireEvent(reinterpret_cast<const StaticData*>(entry + entries[i].mRecordOffset), context, report);
    }
}

} // namespace Internal
} // namespace EventSys
