// Globals resolved on demand: a read of an undefined "E..." name becomes a
// function that fires that event, an "M..." name the posting function of that
// message kind; other names go to the registered binders. Resolved functions
// are stored as ordinary globals until the next heap reset.
#include "foundation/base/ptr32.h"
#include "luavm/lua.h"
#include "platform/os_report.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_event_binding.h"
#include "script/runtime/lua_runtime.h"
#include "script/runtime/message_keys.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_registry.h"

#include <cmath>
#include <cstring>

namespace {

constexpr u32 kStaticDataBytes = 256;

// The static data block of the event being fired. The slack past the block
// keeps a conversion wider than its field's stated size inside the buffer.
alignas(8) u8 sStaticData[kStaticDataBytes + 8];

// Texts handed to events by address. The event may run after a heap reset
// has rewritten the script's own copy, so it gets one from here instead: one
// copy per distinct text for the life of the program, in static memory (so
// its address fits the 4-byte field).
class EventTextStore {
public:
    static constexpr u32 kBytes = 8192;

    // The stored copy of text, or null when the store is full.
    const char* Intern(const char* text) {
        const size_t length = std::strlen(text) + 1;
        for (u32 at = 0; at < mUsed; at += u32(std::strlen(mBytes + at)) + 1)
            if (std::memcmp(mBytes + at, text, length) == 0) return mBytes + at;
        if (length > kBytes - mUsed) return nullptr;
        char* copy = mBytes + mUsed;
        std::memcpy(copy, text, length);
        mUsed += u32(length);
        return copy;
    }

private:
    char mBytes[kBytes];
    u32 mUsed = 0;
};
EventTextStore sEventTexts;

s64 NumberToInt64(lua_Number n) {
    if (std::isnan(n)) return 0;
    if (n <= -9223372036854775808.0f) return INT64_MIN;
    if (n >= 9223372036854775808.0f) return INT64_MAX;
    return s64(n);
}

u64 NumberToUInt64(lua_Number n) {
    if (!(n > 0.0f)) return 0;
    if (n >= 18446744073709551616.0f) return UINT64_MAX;
    return u64(n);
}

template <class T>
void Put(u8* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// Converts argument idx by the field's type into `at`; false for a type that
// scripts cannot give (the call then fires nothing).
bool ConvertField(lua_State* L, int idx, u32 typeKey, u8* at) {
    using namespace EventSys::FieldType;
    switch (typeKey) {
    case kF32: Put(at, float(lua_tonumber(L, idx))); return true;
    case kF64: Put(at, double(lua_tonumber(L, idx))); return true;
    case kI32: Put(at, s32(Script::NumberToInt(lua_tonumber(L, idx)))); return true;
    case kU32: Put(at, u32(Script::NumberToUnsigned(lua_tonumber(L, idx)))); return true;
    case kI16:
    case kU16: Put(at, u16(NumberToInt64(lua_tonumber(L, idx)))); return true;
    case kI8:
    case kU8: Put(at, u8(NumberToInt64(lua_tonumber(L, idx)))); return true;
    case kI64: Put(at, NumberToInt64(lua_tonumber(L, idx))); return true;
    case kU64: Put(at, NumberToUInt64(lua_tonumber(L, idx))); return true;
    case kHash32: Put(at, EventSys::Hash32(lua_tostring(L, idx)).GetValue()); return true;
    case kHash64: Put(at, EventSys::Hash64(lua_tostring(L, idx))); return true;
    case kText: {
        const char* text = lua_tostring(L, idx);
        const char* copy = text != nullptr ? sEventTexts.Intern(text) : nullptr;
        if (text != nullptr && copy == nullptr) {
            OSReport("script: no room left for the text of an event; the event is not fired\n");
            return false;
        }
        Ptr32<const char> p;
        if (!p.TrySet(copy)) return false;
        Put(at, p.Raw());
        return true;
    }
    default: return false;
    }
}

} // namespace

int LuaEventBinding(lua_State* L) {
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    if (name == nullptr || name[0] != 'E') return 0;
    const EventSys::EventDefinition* def = EventSys::Registry::LookupEvent(EventSys::Hash32(name));
    if (def == nullptr || def->mFire == nullptr || (def->mFlags & EventSys::kEventScriptable) == 0) return 0;
    if (lua_gettop(L) != int(def->mFieldCount) || def->mRecordSize > kStaticDataBytes) return 0;

    Put(sStaticData, def->mKey);
    u32 at = 4;
    for (u32 i = 0; i < def->mFieldCount; ++i) {
        const EventSys::EventFieldDescription& field = def->mFields[i];
        if (at + field.mSize > kStaticDataBytes) return 0;
        if (!ConvertField(L, int(i) + 1, field.mTypeKey, sStaticData + at)) return 0;
        at += field.mSize;
    }
    EventSys::DynamicData context;
    def->mFire(reinterpret_cast<const EventSys::StaticData*>(sStaticData), &context);
    return 0;
}

int LuaRuntimeBase::HandleGlobalIndex(lua_State* L) {
    const int type = lua_type(L, 2);
    // A number key counts as its text; no number's text starts with E or M.
    const char* name = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, 2) : nullptr;
    if (name != nullptr && name[0] == 'E') {
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, LuaEventBinding, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -2);
        lua_rawset(L, 1);
        return 1;
    }
    if (name != nullptr && name[0] == 'M') {
        const GMessageKey* row = FindMessageKey(EventSys::Hash32(name).GetValue());
        if (row != nullptr && row->mPostFunction != nullptr) {
            lua_pushvalue(L, 2);
            lua_pushcclosure(L, row->mPostFunction, 1);
            lua_pushvalue(L, 2);
            lua_pushvalue(L, -2);
            lua_rawset(L, 1);
            return 1;
        }
    }
    const int n = LuaBindery::DoCustomLookup(L);
    if (n > 0) return n;
    lua_pushnil(L);
    return 1;
}
