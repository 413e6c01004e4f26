// The queued-message event.
#include "messages/postman.h"

#include "messages/message_registry.h"

namespace Verude {

// Keeps the message copy as a byte offset from the postman, with 0 meaning no copy. Carry embeds
// the bytes and sets the offset; GetMessage turns it back into a pointer for the destructor, which
// delivers, and for GetEventName. If embedding fails the offset stays unset, so destruction sends
// nothing.
bool EPostman::Carry(int queue, const Message& message) {
    void* copy = EmbedField(queue, &message, message.GetSize());
    if (copy == nullptr) return false;
    mCopyOffset = static_cast<u32>(static_cast<u8*>(copy) - reinterpret_cast<u8*>(this));
    return true;
}

const Message* EPostman::GetMessage() const {
    if (mCopyOffset == 0) return nullptr;
    return reinterpret_cast<const Message*>(reinterpret_cast<const u8*>(this) + mCopyOffset);
}

EPostman::~EPostman() {
    // The copy is the queue's memory: sending it does not change the sender's.
    Message* copy = const_cast<Message*>(GetMessage());
    if (copy != nullptr) copy->Send(copy->GetPort());
}

const void* EPostman::Print() const { return Event::Print(); }

const char* EPostman::GetEventName() const {
    // Without a copy, a registered kind or a name for it, the fixed name below is used.
    if (const Message* copy = GetMessage()) {
        const MessageDefinition* definition = Registry::LookupMessage(EventSys::Hash32(copy->GetKind()));
        if (definition != nullptr && definition->mName != nullptr) return definition->mName;
    }
    return "Hemes::EPostman";
}

} // namespace Verude
