// The message system's single object: the port table from (kind, port) pair
// keys to their handler lists, and the handle map from handler handles to the
// pair that holds them. Started by the event system's start-up.
#pragma once
#include "messages/port_message.h"
#include "sim/events/vechashmap64.h"
#include "sim/events/event.h"

#include <functional>
#include <map>
#include <new>

namespace Verude {

// Starts the message system (once; later calls keep the object there is).
void Init();

// An STL allocator over the event system's allocator. A refusal stops the
// program: the containers that use it cannot report one.
template <class T>
struct EventStlAllocator {
    typedef T value_type;
    static constexpr const char* kTag = "EventSequencer::stl";

    EventStlAllocator() = default;
    template <class U>
    EventStlAllocator(const EventStlAllocator<U>&) {}

    T* allocate(size_t n);
    void deallocate(T* p, size_t n) { EventSys::Internal::Free(p, n * sizeof(T), kTag); }
    template <class U>
    bool operator==(const EventStlAllocator<U>&) const { return true; }
};
[[noreturn]] void EventStlOutOfMemory(unsigned long bytes);
template <class T>
T* EventStlAllocator<T>::allocate(size_t n) {
    void* p = EventSys::Internal::Alloc(n * sizeof(T), kTag);
    if (p == nullptr) EventStlOutOfMemory(n * sizeof(T));
    return static_cast<T*>(p);
}

// What the handle map holds for a handle: the pair and its list.
struct PortKey {
    u64 mKey;
    PortMessage* mList;
};

class System {
public:
    static constexpr u32 kTableSlots = 383;
    static constexpr unsigned kMaxSearch = 32;

    // Port-table slots come from the event system's allocator.
    struct TablePolicy : EventSys::Internal::vechashmap_policy {
        static constexpr const char* kTag = "Verude::System::TablePolicy";
        static void* Alloc(unsigned long bytes) { return EventSys::Internal::Alloc(bytes, kTag); }
        static void Free(void* block, unsigned long bytes) { EventSys::Internal::Free(block, bytes, kTag); }
    };
    // Slots are 24 bytes here (native value pointer), 16 on the console.
    typedef EventSys::Internal::vechashmap64<PortMessage, TablePolicy, kMaxSearch> PortTable;
    typedef std::map<HHANDLER, PortKey, std::less<HHANDLER>, EventStlAllocator<std::pair<HHANDLER const, PortKey>>>
        PortKeyMap;

    // The one object, set by Init; null before.
    static System* mObj;
    static void Init();

    explicit System(u32 slots = kTableSlots) : mTable(slots) {}

    // Bit 2i of the key is bit i of the port, bit 2i + 1 bit i of the kind.
    static constexpr u64 CreateKey(EventSys::Hash32 port, EventSys::Hash32 kind) {
        return Spread(port.GetValue()) | (Spread(kind.GetValue()) << 1);
    }

    // Null for key 0 and for keys without a pair.
    PortMessage* FindPortMessage(u64 key) const { return mTable.Find(key); }
    // Adds the pair, rebuilding the table when a chain grew past kMaxSearch;
    // false when the key is present or a full table has no slot for it.
    bool AddPortMessage(u64 key, PortMessage* list) { return mTable.Add(key, list); }
    void RemovePortMessage(u64 key) { mTable.RemoveIndex(mTable.FindIndex(key)); }
    PortKeyMap& GetPortKeyMap() { return mPortKeys; }
    const PortTable& GetTable() const { return mTable; }

    // Every pair in slot order, each with its handlers (release-print channel).
    void Print() const;

private:
    // Moves bit i of the word to bit 2i.
    static constexpr u64 Spread(u32 word) {
        u64 x = word;
        x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
        x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
        x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
        x = (x | (x << 2)) & 0x3333333333333333ull;
        x = (x | (x << 1)) & 0x5555555555555555ull;
        return x;
    }

    PortTable mTable;
    PortKeyMap mPortKeys;
};

} // namespace Verude
