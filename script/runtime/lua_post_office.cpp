// The post office and the delivery record: registrations per message kind,
// and the walk of one delivery over a copy of the kind's activities.
#include "script/runtime/lua_post_office.h"

#include "foundation/memory/heap.h"
#include "luavm/lua.h"
#include "script/runtime/lua_runtime.h"
#include "script/runtime/message_keys.h"
#include "script/runtime/script_gameplay_calls.h"
#include "sim/iface/hook_call.h"

#include <algorithm>

LuaPostOffice* LuaPostOffice::fObj = nullptr;

LuaMessageDeliveryInfo::LuaMessageDeliveryInfo(u32 kind, const Verude::Message* message, LuaMessageTableBuilder builder)
    : mKind(kind), mMessage(message), mBuilder(builder) {
    if (LuaRuntimeBase::mObj != nullptr) LuaRuntimeBase::mObj->BeginDelivery();
}

LuaMessageDeliveryInfo::~LuaMessageDeliveryInfo() {
    if (mTableBuilt && mState != nullptr) lua_pop(mState, 1);
    if (LuaRuntimeBase::mObj != nullptr) LuaRuntimeBase::mObj->EndDelivery();
}

void LuaMessageDeliveryInfo::BuildMessageTable() {
    if (mTableBuilt || mState == nullptr) return;
    if (mBuilder != nullptr)
        mBuilder(mState, mMessage);
    else
        lua_pushnil(mState);
    mTableBuilt = true;
}

void LuaPostOffice::Init() {
    if (fObj == nullptr) fObj = new LuaPostOffice();
}

void LuaPostOffice::Shutdown() {
    delete fObj;
    fObj = nullptr;
}

void* LuaPostOffice::operator new(std::size_t size) { return bMalloc(int(size), 0); }
void LuaPostOffice::operator delete(void* p) { bFree(p); }

LuaPostOffice::LuaPostOffice() {
    BindMessagesToLua(mHandlers);
    for (Verude::HHANDLER h : mHandlers) Verude::Handler::SetIDFilter(h, false);
}

LuaPostOffice::~LuaPostOffice() {
    for (Verude::HHANDLER h : mHandlers) Verude::Handler::Destroy(h);
    mHandlers.clear();
    mRouting.clear();
}

void LuaPostOffice::RegisterHandler(u32 kind, GActivity* activity) {
    ActivityList& list = mRouting[kind];
    if (std::find(list.begin(), list.end(), activity) == list.end()) list.push_back(activity);
}

void LuaPostOffice::UnregisterHandler(u32 kind, GActivity* activity) {
    auto entry = mRouting.find(kind);
    if (entry == mRouting.end()) return;
    ActivityList& list = entry->second;
    list.erase(std::remove(list.begin(), list.end(), activity), list.end());
}

const LuaPostOffice::ActivityList* LuaPostOffice::FindActivities(u32 kind) const {
    auto entry = mRouting.find(kind);
    return entry == mRouting.end() ? nullptr : &entry->second;
}

void LuaPostOffice::RouteMessage(LuaMessageDeliveryInfo* delivery) {
    // Looked up, not inserted: a kind no script listens for (its first
    // delivery may come at any tick of a race) leaves the table as it was.
    const ActivityList* listed = FindActivities(delivery->mKind);
    if (listed == nullptr || listed->empty()) return;
    const ActivityList& list = *listed;
    // Scripts may change the registrations while the delivery runs; the walk
    // goes over the activities listed when it began. Deliveries happen every
    // tick, so the usual few recipients are copied onto the stack.
    constexpr u32 kOnStack = 32;
    GActivity* onStack[kOnStack];
    const u32 count = u32(list.size());
    GActivity** copy = count <= kOnStack ? onStack : static_cast<GActivity**>(bMalloc(int(count * sizeof(GActivity*)), 0));
    std::copy(list.begin(), list.end(), copy);

    delivery->mState = LuaRuntimeBase::mObj != nullptr ? LuaRuntimeBase::mObj->GetState() : nullptr;
    for (u32 i = 0; i < count; ++i) {
        delivery->mActivity = copy[i];
        Sim::Call(Script::gGameplayCalls.mHandleMessage, copy[i], delivery);
    }
    if (copy != onStack) bFree(copy);
}
