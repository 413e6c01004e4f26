// Registration and removal of handlers, id filters and the handle counter.
#include "messages/handler.h"

#include "messages/message_system.h"

namespace Verude {

// Starts at 1 because 0 is the null handle. The Handler constructor advances it before
// registration is tried, so a refused registration uses up a number too.
u32 Handler::mKeyNext = 1;
u32 TotalNumVerudeHandlers = 0;

HHANDLER Handler::_AddToPort(EventSys::Hash32 port) const {
    System* system = System::mObj;
    if (mHandle == nullptr || system == nullptr) return nullptr;
    const u64 key = System::CreateKey(port, EventSys::Hash32(mKind));
    PortMessage* list = system->FindPortMessage(key);
    if (list == nullptr) {
        list = PortMessage::Make();
        if (list == nullptr) return nullptr;
        // Refused only by a full table that cannot grow (never near in play:
        // far fewer pairs than slots).
        if (!system->AddPortMessage(key, list)) {
            // The list never got into the table and no handle maps to it yet, so this is the last
            // pointer to it.
            PortMessage::Release(list);
            return nullptr;
        }
    }
    // Keeps the key beside the list, so Destroy can remove the pair from the handle alone.
    system->GetPortKeyMap()[mHandle] = PortKey{key, list};
    list->RegisterHandler(*this);
    return mHandle;
}

void Handler::Destroy(HHANDLER handle) {
    System* system = System::mObj;
    if (handle == nullptr || system == nullptr) return;
    System::PortKeyMap& map = system->GetPortKeyMap();
    auto entry = map.find(handle);
    if (entry == map.end()) return;
    // Copied out because erasing the entry destroys the PortKey it holds.
    const PortKey pair = entry->second;
    map.erase(entry);
    pair.mList->UnregisterHandler(handle);
    if (pair.mList->Count() != 0) return;
    // The pair leaves the table before its list is released, so no later lookup can return a
    // released list.
    system->RemovePortMessage(pair.mKey);
    PortMessage::Release(pair.mList);
}

void Handler::SetIDFilter(HHANDLER handle, bool on) {
    System* system = System::mObj;
    if (handle == nullptr || system == nullptr) return;
    System::PortKeyMap& map = system->GetPortKeyMap();
    auto entry = map.find(handle);
    if (entry == map.end()) return;
    // The filter flag sits in the list's own copy of the record, so the change goes through the
    // list.
    entry->second.mList->SetIDFilter(handle, on);
}

void Handler::Print() {
    if (System::mObj != nullptr) System::mObj->Print();
}

} // namespace Verude
