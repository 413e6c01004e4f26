// The handler list of one (kind, port) pair, in registration order, and the
// delivery of one message to it.
#pragma once
#include "messages/handler.h"
#include "foundation/utl/vector.h"

namespace Verude {

class PortMessage {
public:
    static constexpr unsigned kInitialRoom = 8; // doubled whenever a registration finds it full

    PortMessage();
    ~PortMessage();
    PortMessage(const PortMessage&) = delete;
    PortMessage& operator=(const PortMessage&) = delete;

    // Calls every record that accepts the message, by position, reading the
    // length before each step: handlers appended during the delivery are
    // called in it. A handler removed during the delivery is not called
    // after its removal, and every handler that was registered before the
    // delivery and is still registered is called exactly once.
    void HandleMessage(const Message* message);

    // Appends a copy of the record.
    void RegisterHandler(const Handler& record);
    // Removes the first record with the handle, keeping the order of the
    // rest; false when none has it.
    bool UnregisterHandler(HHANDLER handle);
    void SetIDFilter(HHANDLER handle, bool on);

    u32 Count() const { return mHandlers.size(); }
    u32 Room() const { return mHandlers.capacity(); }
    const Handler& operator[](u32 i) const { return mHandlers[i]; }
    void Print(u64 key) const;

    // Frees a list that left the port table: at once, or, while a delivery
    // still walks it, when the last walk ends.
    static void Release(PortMessage* list);
    // Memory of a new list object (tag "Verude::PortMessage"); null when the
    // allocator has none.
    static PortMessage* Make();

private:
    // Storage from the event system's allocator, tag "EventSequencer::stl".
    class HandlerArray : public UTL::Vector<Handler, 8> {
    public:
        ~HandlerArray() override { clear(); }

    protected:
        Handler* AllocVectorSpace(size_type count, unsigned alignment) override;
        void FreeVectorSpace(Handler* data, size_type count) override;
        size_type GetGrowSize(size_type wanted) const override;
    };

    // One delivery in progress over this list (deliveries of the same pair
    // nest); lives on the delivering call's stack.
    struct Walk {
        u32 mNext;    // position of the next record to visit
        Walk* mOuter; // the delivery this one is nested in, or null
    };

    HandlerArray mHandlers;
    Walk* mWalks = nullptr;       // innermost delivery walking the list, or null
    bool mReleasePending = false; // released while walked: freed when the last walk ends
};

} // namespace Verude
