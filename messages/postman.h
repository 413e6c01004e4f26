// The event that carries one queued message: the copy follows the postman
// in the same queue, and running the postman sends the copy.
#pragma once
#include "messages/message.h"
#include "sim/events/event.h"

namespace Verude {

class EPostman : public EventSys::Event {
public:
    EPostman() : Event(sizeof(EPostman)) {}
    // Sends the copy to the port stored in it; the copy stays in the queue
    // until this returns.
    ~EPostman() override;
    const void* Print() const override;
    // The copy's kind name from the message registry, else "Hemes::EPostman".
    const char* GetEventName() const override;

    // Copies the message behind this postman (the postman must be the last
    // event placed in `queue`); false, keeping no copy, when it has no room.
    bool Carry(int queue, const Message& message);
    const Message* GetMessage() const;

private:
    // Bytes from this record to the copy; 0 while it carries none. An offset
    // rather than an address fits the event header's padding, so the postman
    // takes 16 bytes of its queue as on the console.
    u32 mCopyOffset = 0;
};
static_assert(sizeof(EPostman) == 16);

} // namespace Verude
