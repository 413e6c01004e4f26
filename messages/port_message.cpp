// Handler lists: registration order, removal by handle, id filters and the
// delivery walk, which survives its list changing or being released under it.
#include "messages/port_message.h"

#include "messages/message_registry.h"
#include "messages/message_system.h"

#include "foundation/base/bprintf.h"

#include <new>

namespace Verude {
namespace {
// Records sit in one vector, and deliveries in progress form a chain of Walk cursors on the
// callers' stacks, headed by mWalks. HandleMessage links its cursor in, UnregisterHandler corrects
// the cursors in that chain, and Release reads the chain to choose between freeing at once and
// leaving that to the outermost HandleMessage. Blocks go back with the size and tag they were
// requested with.
constexpr const char* kListTag = "Verude::PortMessage";
} // namespace

Handler* PortMessage::HandlerArray::AllocVectorSpace(size_type count, unsigned) {
    return static_cast<Handler*>(
        EventSys::Internal::Alloc(static_cast<unsigned long>(count) * sizeof(Handler), EventStlAllocator<Handler>::kTag));
}

void PortMessage::HandlerArray::FreeVectorSpace(Handler* data, size_type count) {
    EventSys::Internal::Free(data, static_cast<unsigned long>(count) * sizeof(Handler), EventStlAllocator<Handler>::kTag);
}

// Doubles until the request fits: at capacity 8, a wanted size of 9 gives 16 and one of 40 gives
// 64. An empty array starts from kInitialRoom, since doubling zero would never end.
PortMessage::HandlerArray::size_type PortMessage::HandlerArray::GetGrowSize(size_type wanted) const {
    size_type room = capacity() == 0 ? kInitialRoom : capacity() * 2;
    while (room < wanted) room *= 2;
    return room;
}

PortMessage::PortMessage() { mHandlers.reserve(kInitialRoom); }

PortMessage::~PortMessage() = default;

PortMessage* PortMessage::Make() {
    void* at = EventSys::Internal::Alloc(sizeof(PortMessage), kListTag);
    return at != nullptr ? new (at) PortMessage : nullptr;
}

void PortMessage::Release(PortMessage* list) {
    if (list == nullptr) return;
    if (list->mWalks != nullptr) {
        list->mReleasePending = true;
        return;
    }
    // Make used placement new, so the destructor is run by hand, before the block that holds the
    // object is returned.
    list->~PortMessage();
    EventSys::Internal::Free(list, sizeof(PortMessage), kListTag);
}

void PortMessage::HandleMessage(const Message* message) {
    Walk walk{0, mWalks};
    mWalks = &walk;
    while (walk.mNext < mHandlers.size()) {
        // A copy: a registration made by the handler may move the list's storage.
        const Handler record = mHandlers[walk.mNext++];
        if (record.Accepts(*message)) record.Call(message);
    }
    // Unlinking comes first: Release defers while mWalks is set, so it frees only once the
    // outermost walk is gone. After that call this object no longer exists, and no member may be
    // touched.
    mWalks = walk.mOuter;
    if (mWalks == nullptr && mReleasePending) {
        mReleasePending = false;
        Release(this);
    }
}

void PortMessage::RegisterHandler(const Handler& record) {
    mHandlers.push_back(record);
    ++TotalNumVerudeHandlers;
}

// Example for the cursors: with mNext at 3, removing record 1 shifts old record 3 to position 2,
// so mNext drops to 2 and nothing is skipped. Removing record 3 itself leaves mNext alone.
bool PortMessage::UnregisterHandler(HHANDLER handle) {
    for (u32 i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i].GetHandle() != handle) continue;
        mHandlers.erase(mHandlers.begin() + i);
        --TotalNumVerudeHandlers;
        // Walks past the removed record step back with the records behind it.
        for (Walk* w = mWalks; w != nullptr; w = w->mOuter)
            if (i < w->mNext) --w->mNext;
        return true;
    }
    return false;
}

// The flag is stored inverted, as accept-all; an unknown handle changes nothing.
void PortMessage::SetIDFilter(HHANDLER handle, bool on) {
    for (Handler& record : mHandlers) {
        if (record.GetHandle() != handle) continue;
        record.SetAcceptAll(!on);
        return;
    }
}

void PortMessage::Print(u64 key) const {
    bReleasePrintf("Verude pair 0x%016I64x: %u handler(s)\n", static_cast<unsigned long long>(key), Count());
    for (const Handler& record : mHandlers) {
        const MessageDefinition* definition = Registry::LookupMessage(EventSys::Hash32(record.GetKind()));
        const char* name = definition != nullptr && definition->mName != nullptr ? definition->mName : "?";
        bReleasePrintf("  %s (0x%08x) handle %u id %u%s\n", name, record.GetKind(), HandleNumber(record.GetHandle()),
                       record.GetFilterID(), record.GetAcceptAll() ? " any id" : "");
    }
}

} // namespace Verude
