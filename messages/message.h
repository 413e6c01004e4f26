// The message record: a 16-byte header (kind, port, size, id) followed by the
// fields of its kind, delivered to the handlers of one (kind, port) pair at
// once (Send) or through an event queue (Enqueue).
#pragma once
#include "platform/os_types.h"
#include "sim/events/event_keys.h"

namespace Verude {

// Printed port keys: the stringhash32 of "Gameplay" and "Frontend".
inline constexpr EventSys::Hash32 kPortGameplay{0x20D60DBFu};
inline constexpr EventSys::Hash32 kPortFrontend{0x4B505784u};

// A plain record that the sender owns (usually a local). Kinds derive from it,
// set kKind to the stringhash32 of their class name and pass sizeof themselves;
// their fields follow the header. Records are copied byte for byte, so kinds
// hold no virtual functions and nothing that needs a destructor.
class Message {
public:
    // Delivers to every handler of (kind, port) before returning; deliveries
    // nest. Nothing happens when the pair has no handler.
    void Send(EventSys::Hash32 port);
    // Copies the record into `queue` (every sender passes 0) behind a postman
    // event that sends the copy when the queue runs it. Dropped silently when
    // the queue has no room.
    void Enqueue(EventSys::Hash32 port, int queue);
    // Enqueue, and also copies the text that each listed text field points to
    // into the same queue entry, pointing the copy's field at it: a sender
    // whose texts may be gone by the flush (script strings) queues this way.
    // `textOffsets` are byte offsets of Ptr32<const char> fields in the record.
    // A text without room in the queue arrives as a null text.
    void EnqueueCopyingTexts(EventSys::Hash32 port, int queue, const u32* textOffsets, unsigned count);

    u32 GetKind() const { return mKind; }
    EventSys::Hash32 GetPort() const { return EventSys::Hash32(mPort); }
    u32 GetSize() const { return mSize; }
    u32 GetID() const { return mID; }
    // Addresses the message to one simulation object (its world id).
    void SetID(u32 id) { mID = id; }

protected:
    Message(u32 kind, u32 size) : mKind(kind), mPort(0), mSize(size), mID(0) {}

private:
    u32 mKind; // stringhash32 of the kind's class name
    u32 mPort; // the port it was last sent or queued to; 0 until then
    u32 mSize; // bytes of the whole record, header included
    u32 mID;   // 0, or the world id of the one object addressed
};
static_assert(sizeof(Message) == 16);

} // namespace Verude
