// Events: small objects placed by value in one of two queues and run in the
// order they were queued. Queue 0 is the general queue, queue 1 carries the
// simulation frame and depends on queue 0 (every pending queue-0 event runs
// before each queue-1 event). An event acts when constructed (fired), in its
// destructor (run), both or neither.
#pragma once
#include "platform/os_types.h"

#include <cstring>
#include <type_traits>

namespace EventSys {

inline constexpr int kQueueGeneral = 0;
inline constexpr int kQueueSimFrame = 1;
inline constexpr int kQueueCount = 2;
inline constexpr u32 kEventAlignment = 16;

// The room an event of `size` bytes takes in its queue (1-16 take 16, 17 take 32).
constexpr u32 AlignedEventSize(u32 size) { return (size + (kEventAlignment - 1)) & ~(kEventAlignment - 1); }

// The memory interface of the event system (queues, sequencer, keyed maps).
class IAllocator {
public:
    virtual void* Alloc(u32 size, const char* name) = 0; // a block or null
    virtual void Free(void* block, u32 size, const char* name) = 0;
    virtual ~IAllocator() = default;
};

struct DynamicData; // the firing context of events fired from data (the event sequencer's)

// The stored record of one event: its name key, then its field values packed
// in the order of its definition's fields, each as many bytes as it is wide.
// Records keep no alignment, so this is a byte record read by copying out.
struct StaticData {
    u8 mEventKey[4];

    u32 GetEventKey() const { return Read<u32>(0); }
    const u8* GetFields() const { return mEventKey + sizeof mEventKey; }
    // The field value `offset` bytes into the fields.
    template <class T>
    T ReadField(u32 offset) const {
        return Read<T>(sizeof mEventKey + offset);
    }

private:
    template <class T>
    T Read(u32 at) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        // From the record's start: the fields lie past the key array's end.
        std::memcpy(&value, reinterpret_cast<const u8*>(this) + at, sizeof value);
        return value;
    }
};
static_assert(alignof(StaticData) == 1);

// The base of every event. Events are never deleted: the queue runs the
// destructor in place and reuses the memory.
//
// Sizes on this host: the header (8-byte table pointer and the u32 size) is
// 12 bytes where the console's is 8, so an event takes 16 bytes of its queue
// with up to 4 bytes of fields (console: 8) and 32 bytes with up to 20 (console:
// 24). The frame events (one float: 16 bytes; a frame record of five words: 32)
// take the same room as on the console.
class Event {
public:
    virtual ~Event() = default; // the action of events that act when run
    // Debug report; returns the address just past the event, where the next
    // event of its queue begins.
    virtual const void* Print() const;
    // The name from the class's event definition.
    virtual const char* GetEventName() const = 0;

    u32 GetSize() const { return mSize; }

    // Room for an event of `size` bytes at the write end of the queue, or null
    // (size 0, or the queue is full; then the pending events are listed with
    // Print first). The caller constructs the event there.
    static void* Allocate(u32 size, int queue);

    // Called from this event's constructor while it is the last one placed in
    // `queue`: copies `size` bytes behind the event, grows the event's size and
    // returns the copy. Null, copying nothing, for null data, size 0 or a full
    // queue.
    void* EmbedField(int queue, const void* data, u32 size);

protected:
    explicit Event(u32 classSize) : mSize(AlignedEventSize(classSize)) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

private:
    u32 mSize; // bytes taken in the queue: the class's aligned size plus its embedded blocks
};
static_assert(sizeof(Event) == 16 && alignof(Event) <= kEventAlignment);

// Start-up settings. The constructor clears every field.
struct InitParameters {
    IAllocator* mAllocator = nullptr;
    u32 mBufferSizes[kQueueCount] = {0, 0}; // bytes of queue 0 and queue 1
    int mSequencerCapacity = 0;             // 0 or less starts no sequencer
    bool mStartMessages = false;            // start the message system
    bool mSequencerStringsOff = false;      // the sequencer receives its negation
};

// Starts the event system: the queues (from the allocator, which stops the
// program when exhausted), the data resolvers, then the event sequencer and
// the message system when they are linked in and asked for. Starting again
// gives the previous queues back to the allocator that made them.
void Init(const InitParameters* parameters);

// Installed by the sequencer and the message system (built on the queues)
// when they are linked in; Init calls them in this order.
using SequencerStart = void (*)(int capacity, bool keepStrings);
using MessagesStart = void (*)();
void SetSequencerStart(SequencerStart start);
void SetMessagesStart(MessagesStart start);

// Makes `queue` depend on `other` (-1: none). A chain must not loop.
void SetQueueDependancy(int queue, int other);
// Negative: every queue. Rewinds the queue without running its events.
void ClearQueues(int queue);
// Runs at most one event (of a depended-on queue first); 1 when one ran.
int Pop(int queue);
// Pops until nothing is left; the number of events run, depended-on included.
int Flush(int queue);

// Fires an event described by a stored record through the event registry;
// unknown keys and events without Fire do nothing. With report set, the new
// event is printed.
void FireEvent(const StaticData* record, const DynamicData* context, bool report);

namespace Data {
struct EventList;
}
namespace Internal {
// Fires every event of a stored event list in order. The list's offsets are
// trusted: lists come from sequence blocks, whose registration checked them.
void FireEventList(const Data::EventList* list, const DynamicData* context, bool report);

// Memory of the event system's allocator; the size is passed back on release.
void* Alloc(unsigned long size, const char* tag);
void Free(void* block, unsigned long size, const char* tag);
} // namespace Internal

} // namespace EventSys
