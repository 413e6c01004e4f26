// Synchronous and queued sending of one message.
#include "messages/message.h"

#include "messages/message_system.h"
#include "messages/postman.h"

#include "foundation/base/ptr32.h"

#include <cstring>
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

void Message::EnqueueCopyingTexts(EventSys::Hash32 port, int queue, const u32* textOffsets, unsigned count) {
    mPort = port.GetValue();
    void* at = EventSys::Event::Allocate(sizeof(EPostman), queue);
    if (at == nullptr) return;
    EPostman* postman = new (at) EPostman;
    if (!postman->Carry(queue, *this)) return;
    // The copy is the queue's memory until the postman runs.
    u8* copy = reinterpret_cast<u8*>(const_cast<Message*>(postman->GetMessage()));
    for (unsigned i = 0; i < count; ++i) {
        if (textOffsets[i] + sizeof(Ptr32<const char>) > mSize) continue;
        Ptr32<const char> slot;
        std::memcpy(&slot, copy + textOffsets[i], sizeof slot);
        const char* text = slot.Get();
        if (text == nullptr) continue;
        const void* kept = postman->EmbedField(queue, text, u32(std::strlen(text) + 1));
        // Never leave the copy pointing at the sender's text.
        if (kept == nullptr || !slot.TrySet(static_cast<const char*>(kept))) slot.SetRaw(0);
        std::memcpy(copy + textOffsets[i], &slot, sizeof slot);
    }
}

} // namespace Verude
