// Start-up of the message system and the walk over its pairs. The event
// system starts it through a hook: it sits on top of the queues.
#include "messages/message_system.h"

#include "foundation/base/bprintf.h"
#include "platform/os_report.h"

namespace Verude {

System* System::mObj = nullptr;

namespace {
constexpr const char* kSystemTag = "Verude::System";
const bool sStart = (EventSys::SetMessagesStart(&Verude::Init), true);
} // namespace

void EventStlOutOfMemory(unsigned long bytes) {
    OSPanic(__FILE__, __LINE__, "%s: no memory for %lu bytes", EventStlAllocator<char>::kTag, bytes);
}

void Init() { System::Init(); }

// Created once; it lives until the program ends.
void System::Init() {
    (void)sStart;
    if (mObj != nullptr) return;
    void* at = EventSys::Internal::Alloc(sizeof(System), kSystemTag);
    if (at == nullptr) OSPanic(__FILE__, __LINE__, "%s: no memory for the message system", kSystemTag);
    mObj = new (at) System(kTableSlots);
}

void System::Print() const {
    bReleasePrintf("Verude: %u pair(s), %u handler(s), table %u slots\n", mTable.Count(), TotalNumVerudeHandlers,
                   mTable.Capacity());
    for (u32 slot = 0; slot < mTable.Capacity(); ++slot) {
        const PortTable::Node& node = mTable.GetNode(slot);
        if (node.IsValid()) node.Get()->Print(node.Key());
    }
}

} // namespace Verude
