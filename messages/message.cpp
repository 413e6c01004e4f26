// Synchronous and queued sending of one message.
#include "messages/message.h"

#include "messages/message_system.h"
#include "messages/postman.h"

#include <new>

namespace Verude {

void Message::Send(EventSys::Hash32 port) {
    mPort = port.GetValue();
    const System* system = System::mObj;
    if (system == nullptr) return;
    PortMessage* list = system->FindPortMessage(System::CreateKey(port, EventSys::Hash32(mKind)));
    if (list == nullptr) return;
    list->HandleMessage(this);
}

void Message::Enqueue(EventSys::Hash32 port, int queue) {
    mPort = port.GetValue();
    void* at = EventSys::Event::Allocate(sizeof(EPostman), queue);
    if (at == nullptr) return;
    EPostman* postman = new (at) EPostman;
    // Without room for the copy the postman stays behind as an empty event.
    postman->Carry(queue, *this);
}

} // namespace Verude
