// The post office: connects the message system's "Gameplay" port to the
// scripted activities. Per message kind it lists the activities whose current
// state has a script handler for it, and hands every delivery to each in turn.
#pragma once
#include "messages/handler.h"
#include "messages/message_system.h"
#include "platform/os_types.h"

#include <cstddef>
#include <map>
#include <vector>

struct lua_State;
class GActivity;
class GHandler;

// Pushes the script table of one message kind (one value).
typedef void (*LuaMessageTableBuilder)(lua_State* L, const Verude::Message* message);

typedef std::vector<Verude::HHANDLER, Verude::EventStlAllocator<Verude::HHANDLER>> VerudeHandlerVector;

// One message on its way into the scripts; built on the stack by a kind's
// delivery function. Its life is one delivery of the runtime: constructing it
// begins the delivery, destroying it ends it (and may reset the heap).
struct LuaMessageDeliveryInfo {
    LuaMessageDeliveryInfo(u32 kind, const Verude::Message* message, LuaMessageTableBuilder builder);
    ~LuaMessageDeliveryInfo();
    LuaMessageDeliveryInfo(const LuaMessageDeliveryInfo&) = delete;
    LuaMessageDeliveryInfo& operator=(const LuaMessageDeliveryInfo&) = delete;

    // Pushes the message table the first time in this delivery (nil without a
    // builder); it stays on the script stack until the record is destroyed.
    void BuildMessageTable();

    u32 mKind;                        // UCrc32 of the message class name
    const Verude::Message* mMessage;  // not owned; may be null for local kinds
    LuaMessageTableBuilder mBuilder;  // null: the table is nil
    bool mTableBuilt = false;
    lua_State* mState = nullptr;      // set by RouteMessage
    GActivity* mActivity = nullptr;   // the activity being handed the message
    GHandler* mHandler = nullptr;     // the handler being run, set by the activity
};

class LuaPostOffice {
public:
    // Activities in registration order, each once. Not owned.
    typedef std::vector<GActivity*, Verude::EventStlAllocator<GActivity*>> ActivityList;
    typedef std::map<u32, ActivityList, std::less<u32>, Verude::EventStlAllocator<std::pair<const u32, ActivityList>>>
        RoutingTable;

    static LuaPostOffice* fObj;
    static void Init();
    static void Shutdown();

    // Has one handler made on "Gameplay" per script-visible kind, each taking
    // messages of any id.
    LuaPostOffice();
    ~LuaPostOffice();
    // The object comes from the main pool, as the runtime does.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    LuaPostOffice(const LuaPostOffice&) = delete;
    LuaPostOffice& operator=(const LuaPostOffice&) = delete;

    void RegisterHandler(u32 kind, GActivity* activity);
    void UnregisterHandler(u32 kind, GActivity* activity);
    // Hands the delivery to every activity registered for its kind when it
    // began; registrations made meanwhile count from the next delivery.
    void RouteMessage(LuaMessageDeliveryInfo* delivery);

    // Null when the kind was never seen.
    const ActivityList* FindActivities(u32 kind) const;
    const VerudeHandlerVector& GetHandlers() const { return mHandlers; }

private:
    RoutingTable mRouting;
    VerudeHandlerVector mHandlers;
};
